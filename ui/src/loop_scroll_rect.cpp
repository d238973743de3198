/*
 * Shows a long list with cells only for the part near the view, recycled through a pool. The
 * content's children stand for the item indices from itemTypeStart up to, not including,
 * itemTypeEnd, so both move as cells come and go. Input, scroll bars and the frame step move the
 * content and call UpdateBounds, which measures view and content, lets the vertical or horizontal
 * variant add or drop rows through FitSide, and lays the content out again. Where such a change
 * would move cells in view, the content is shifted to make up for it. Copies of the last reported
 * state decide when bars and listeners are told.
 */
#include "ui/loop_scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/console.h"
#include "engine/math/mathf.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform_pool/pool.h"

namespace Tolvane {

using engine::RectTransform;
using engine::Vector2;

namespace {

// Axis 0 is x and any other value is y; code that works on one axis at a time goes through these
// two helpers.
float At(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void SetAt(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

void Log(engine::Channel channel, const std::string& text) { engine::World::Current().console().Write(channel, text); }

}  // namespace

// ---- derived values ----

engine::GridLayoutGroup* LoopScrollRect::grid() {
  // A grid that was found is kept, while a missing one is looked up again on the next call.
  if (!grid_ && m_Content) grid_ = m_Content->owner().GetComponent<engine::GridLayoutGroup>();
  return grid_.get();
}

float LoopScrollRect::contentSpacing() {
  // A negative value marks the cache as empty. The grid is read last, so its spacing wins over
  // that of a line layout on the same object.
  if (cachedSpacing_ >= 0) return cachedSpacing_;
  cachedSpacing_ = 0;
  if (!m_Content) return cachedSpacing_;
  if (auto* line = m_Content->owner().GetComponent<engine::HorizontalOrVerticalLayoutGroup>()) cachedSpacing_ = line->spacing;
  if (engine::GridLayoutGroup* g = grid()) cachedSpacing_ = GetDimension(g->spacing);
  return cachedSpacing_;
}

int32_t LoopScrollRect::contentConstraintCount() {
  // The number of cells that make up one row across the scroll direction, 1 without a grid. Adding
  // and dropping work in rows of this many cells.
  if (cachedConstraintCount_ >= 1) return cachedConstraintCount_;
  cachedConstraintCount_ = 1;
  if (engine::GridLayoutGroup* g = grid()) {
    if (g->constraint == engine::GridLayoutGroup::Constraint::Flexible)
      Log(engine::Channel::Warning, "[LoopScrollRect] Flexible not supported yet");
    // A count below 1 would stall every row operation: one cell per row instead.
    cachedConstraintCount_ = std::max(1, g->constraintCount);
  }
  return cachedConstraintCount_;
}

RectTransform* LoopScrollRect::viewRect() {
  if (RectTransform* v = m_Viewport.get()) return v;
  return owner().rectTransform();
}

bool LoopScrollRect::IsActive() const { return activeAndEnabled() && static_cast<bool>(m_Content); }

// ---- cells ----

RectTransform* LoopScrollRect::InstantiateNextItem(int32_t itemIdx) {
  // Null means no cell was made. The callers then end the row early and leave the index window as
  // it was for that cell.
  pool::SpawnPool* p = cellPool.get();
  RectTransform* c = m_Content.get();
  if (!p || !c) {
    Log(engine::Channel::Error, "[LoopScrollRect] no cell pool or content to make cells with");
    return nullptr;
  }
  const std::string name = prefabDelegate ? prefabDelegate(itemIdx) : prefabName;
  engine::Transform* cell = p->Spawn(name, c);
  if (!cell) return nullptr;
  auto* rect = dynamic_cast<RectTransform*>(cell);
  if (!rect) {
    p->Despawn(cell);
    Log(engine::Channel::Error, "[LoopScrollRect] template " + name + " is no UI object");
    return nullptr;
  }
  rect->SetLocalPosition(engine::Vector3());
  rect->owner().SetActive(true);
  // The delegate fills the cell before the caller measures it, so a preferred size that depends on
  // the cell's data is already right when GetSize reads it.
  if (spawnDelegate) spawnDelegate(rect, itemIdx, false);
  return rect;
}

void LoopScrollRect::ReturnObject(engine::Transform* cell, int32_t index) {
  // The despawn delegate may destroy the cell, so a reference is held across the call and checked
  // before the raw pointer is used again.
  engine::Ref<engine::Transform> keep(cell);
  if (despawnDelegate) despawnDelegate(cell, index);
  if (!keep) return;
  pool::SpawnPool* p = cellPool.get();
  if (p && p->Despawn(cell)) return;
  // Not the pool's: it must still leave the content, or the walks over the children never end.
  cell->SetParent(nullptr, false);
  engine::Destroy(cell->owner());
}

void LoopScrollRect::Shift(Vector2 by) {
  // The last position and the drag's start position move along with the content. Without that, a
  // recycled row would look like a sudden jump: StepFrame would read it as speed, and the next
  // OnDrag would undo the shift.
  RectTransform* c = m_Content.get();
  c->SetAnchoredPosition(c->anchoredPosition() + by);
  prevPosition_ = prevPosition_ + by;
  contentStartPosition_ = contentStartPosition_ + by;
}

void LoopScrollRect::GrowThreshold(float size) {
  // Keeps the threshold at least a tenth larger than the largest row made. A row of 100 gives 110,
  // so a row just added to close a gap sticks out by at most 100 and is not dropped again on the
  // next update.
  if (size > 0 && size > threshold) threshold = size * 1.1f;
}

float LoopScrollRect::NewItemAtStart() {
  // Adds one whole row before the window. With 3 cells per row and itemTypeStart at 6, it makes
  // items 5, 4 and 3 in that order and leaves itemTypeStart at 3. A negative totalCount means an
  // endless list, so the check at the front is skipped and indices may go below 0.
  const int32_t cpr = contentConstraintCount();
  if (totalCount >= 0 && itemTypeStart - cpr < 0) return 0;
  float size = 0;
  for (int32_t i = 0; i < cpr; ++i) {
    --itemTypeStart;
    RectTransform* item = InstantiateNextItem(itemTypeStart);
    if (!item) {
      ++itemTypeStart;
      break;
    }
    // Items are made in falling order and each goes to the front, which leaves the children in
    // rising index order.
    item->SetSiblingIndex(0);
    size = std::max(GetSize(*item), size);
  }
  // In the normal direction a row at the start pushes the others along by its size, and the shift
  // holds them in place. In reverse direction the two end operations do this instead.
  if (!reverseDirection) Shift(GetVector(size));
  GrowThreshold(size);
  return size;
}

float LoopScrollRect::DeleteItemAtStart() {
  RectTransform* c = m_Content.get();
  const int32_t cpr = contentConstraintCount();
  if (c->childCount() == 0) return 0;
  // While the list is dragged or still gliding, no row is dropped at the start once the window has
  // reached the last items. DeleteItemAtEnd keeps the matching rule for the first row.
  const bool moving = dragging_ || !(velocity_ == Vector2());
  if (moving && totalCount >= 0 && itemTypeEnd >= totalCount - 1) return 0;
  float size = 0;
  for (int32_t i = 0; i < cpr; ++i) {
    // The size is read before the cell goes back, since the despawn delegate or the pool may
    // change it. The row counts as large as its largest cell.
    auto* old = dynamic_cast<RectTransform*>(c->child(0));
    if (old) size = std::max(GetSize(*old), size);
    ReturnObject(c->child(0), itemTypeStart);
    ++itemTypeStart;
    if (c->childCount() == 0) break;
  }
  if (!reverseDirection) Shift(GetVector(-size));
  return size;
}

float LoopScrollRect::NewItemAtEnd() {
  // Returns 0 at the end of the data, which is also what ends the loop in FitSide.
  if (totalCount >= 0 && itemTypeEnd >= totalCount) return 0;
  RectTransform* c = m_Content.get();
  const int32_t cpr = contentConstraintCount();
  float size = 0;
  // Fill the last row first (a grid may have a partial one).
  const int32_t count = cpr - (c->childCount() % cpr);
  // With 3 cells per row, 7 children leave a last row of one, so 2 cells are made to complete it;
  // 6 children give a full new row of 3. The loop stops early at totalCount, which is how a
  // partial last row comes about.
  for (int32_t i = 0; i < count; ++i) {
    RectTransform* item = InstantiateNextItem(itemTypeEnd);
    if (!item) break;
    size = std::max(GetSize(*item), size);
    ++itemTypeEnd;
    if (totalCount >= 0 && itemTypeEnd >= totalCount) break;
  }
  if (reverseDirection) Shift(GetVector(-size));
  GrowThreshold(size);
  return size;
}

float LoopScrollRect::DeleteItemAtEnd() {
  RectTransform* c = m_Content.get();
  const int32_t cpr = contentConstraintCount();
  if (c->childCount() == 0) return 0;
  const bool moving = dragging_ || !(velocity_ == Vector2());
  if (moving && totalCount >= 0 && itemTypeStart < cpr) return 0;
  float size = 0;
  for (int32_t i = 0; i < cpr; ++i) {
    engine::Transform* last = c->child(c->childCount() - 1);
    if (auto* old = dynamic_cast<RectTransform*>(last)) size = std::max(GetSize(*old), size);
    ReturnObject(last, itemTypeEnd - 1);
    --itemTypeEnd;
    // Ends the row at its first cell. With 3 cells per row and itemTypeEnd at 8, items 7 and 6 go
    // and the loop stops at 6. Going by the index rather than a fixed count removes just the
    // partial row, provided itemTypeStart is a multiple of the row size.
    if (itemTypeEnd % cpr == 0 || c->childCount() == 0) break;
  }
  if (reverseDirection) Shift(GetVector(size));
  return size;
}

void LoopScrollRect::RefillCells(int32_t startIdx) {
  RectTransform* c = m_Content.get();
  if (!c) return;
  // Restarts the window at startIdx, counted back from totalCount in reverse direction. Cells
  // already present are refilled in place and surplus ones go back; no cell is made here, as that
  // is left to the next UpdateBounds that updates items.
  StopMovement();
  itemTypeStart = reverseDirection ? totalCount - startIdx : startIdx;
  itemTypeEnd = itemTypeStart;
  for (int i = 0; i < c->childCount();) {
    engine::Transform* child = c->child(i);
    if (totalCount >= 0 && itemTypeEnd >= totalCount) {
      ReturnObject(child, i);  // the walk goes on at the same position
    } else {
      if (spawnDelegate) spawnDelegate(child, itemTypeEnd, false);
      ++itemTypeEnd;
      ++i;
    }
  }
  Vector2 pos = c->anchoredPosition();
  SetAt(pos, axis(), 0);
  c->SetAnchoredPosition(pos);
  Relayout();
}

void LoopScrollRect::Relayout() {
  // The content's size must follow its cells now: the next bounds update compares against it.
  if (RectTransform* c = m_Content.get()) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*c);
}

void LoopScrollRect::RefreshCells() {
  RectTransform* c = m_Content.get();
  if (!c || !IsActive()) return;
  // Keeps itemTypeStart and hands the cells present their data again, with the delegate's last
  // argument true to tell a refresh from a fresh fill. Callers that change totalCount use this to
  // bring the cells into line with it.
  itemTypeEnd = itemTypeStart;
  for (int i = 0; i < c->childCount();) {
    engine::Transform* child = c->child(i);
    if (itemTypeEnd < totalCount) {
      if (spawnDelegate) spawnDelegate(child, itemTypeEnd, true);
      ++itemTypeEnd;
      ++i;
    } else {
      ReturnObject(child, i);
    }
  }
  Relayout();
}

void LoopScrollRect::ClearCells() {
  RectTransform* c = m_Content.get();
  if (c) {
    // Walks from the last child to the first, so a removal does not move the children still to
    // come, and the index falls in step to give the despawn delegate each cell's item index.
    int32_t index = itemTypeEnd - 1;
    for (int i = c->childCount() - 1; i >= 0; --i, --index) ReturnObject(c->child(i), index);
  }
  // The total is reset too, so a caller that wants to fill the list again must set totalCount
  // after this call, not before.
  itemTypeStart = itemTypeEnd = totalCount = 0;
  Relayout();
}

// ---- bounds ----

LoopScrollRect::Bounds2 LoopScrollRect::ContentBoundsInView() {
  RectTransform* view = viewRect();
  RectTransform* c = m_Content.get();
  if (!view || !c) return {};
  // Turns the content's corners into the view's own space and takes their extremes, so content and
  // view can be compared even when the content is scaled or turned against the view. The first
  // corner seeds both ends, as starting from zero would wrongly draw the origin into the box.
  const auto corners = c->GetWorldCorners();
  Bounds2 b;
  bool first = true;
  for (const engine::Vector3& w : corners) {
    const engine::Vector3 l = view->PointToLocal(w);
    const Vector2 p(l.x, l.y);
    if (first) {
      b.min = b.max = p;
      first = false;
    } else {
      b.min = Vector2(std::min(b.min.x, p.x), std::min(b.min.y, p.y));
      b.max = Vector2(std::max(b.max.x, p.x), std::max(b.max.y, p.y));
    }
  }
  return b;
}

void LoopScrollRect::UpdateBounds(bool updateItems) {
  RectTransform* view = viewRect();
  if (!view) return;
  // Must run before anything that reads viewBounds_ or contentBounds_. With updateItems set it may
  // also make or return cells, which runs the delegates.
  const engine::Rect r = view->rect();
  viewBounds_ = Bounds2{Vector2(r.x, r.y), Vector2(r.x + r.width, r.y + r.height)};
  contentBounds_ = ContentBoundsInView();
  RectTransform* c = m_Content.get();
  if (!c) return;
  // Cells are fitted against the measured bounds, before CoverView adjusts them. When cells
  // changed, the layout has to be rebuilt before the second measurement, or it would still return
  // the old size.
  if (updateItems && UpdateItems(viewBounds_, contentBounds_)) {
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*c);
    engine::ForceUpdateCanvases();
    contentBounds_ = ContentBoundsInView();
  }
  contentBounds_ = engine::CoverView(contentBounds_, viewBounds_, c->pivot());
}

Vector2 LoopScrollRect::CalculateOffset(Vector2 delta) const {
  // The correction that would bring the content back over the view after a move by delta; zero
  // when nothing holds the content in place.
  if (m_MovementType == MovementType::Unrestricted) return {};
  return engine::OffsetToCover(contentBounds_, viewBounds_, delta, m_Horizontal, m_Vertical);
}

void LoopScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* c = m_Content.get();
  // A direction that does not scroll keeps its present coordinate. An unchanged position returns
  // at once, without a bounds update.
  const Vector2 now = c->anchoredPosition();
  if (!m_Horizontal) position.x = now.x;
  if (!m_Vertical) position.y = now.y;
  if (position == now) return;
  c->SetAnchoredPosition(position);
  UpdateBounds(true);
}

void LoopScrollRect::EnsureLayoutHasRebuilt() {
  // The flag is set at the end of a canvas rebuild and cleared on disable, so the forced update is
  // needed just until the first rebuild after enabling.
  if (!hasRebuiltLayout_) engine::ForceUpdateCanvases();
}

void LoopScrollRect::UpdatePrevData() {
  // StepFrame compares against this snapshot to find changes and to derive the drag speed.
  prevPosition_ = m_Content ? m_Content->anchoredPosition() : Vector2();
  prevViewBounds_ = viewBounds_;
  prevContentBounds_ = contentBounds_;
  prevItemTypeStart_ = itemTypeStart;
}

// ---- normalised position ----

Vector2 LoopScrollRect::normalizedPosition() { return Vector2(horizontalNormalizedPosition(), verticalNormalizedPosition()); }

void LoopScrollRect::SetNormalizedPosition(Vector2 v) {
  SetNormalizedPosition(v.x, 0);
  SetNormalizedPosition(v.y, 1);
}

float LoopScrollRect::horizontalNormalizedPosition() {
  // Reading the position is no plain read: it updates the bounds and may add or drop cells.
  UpdateBounds(true);
  // Without a known total or without cells there is nothing to measure against, so the middle is
  // reported.
  if (totalCount <= 0 || itemTypeEnd <= itemTypeStart) return 0.5f;
  // Item sizes are estimated from the average of the cells present. Ten cells over 1000 units give
  // 100 each, so 100 items span 10000. With itemTypeStart at 20 and the content's left edge at
  // -50, item 0 would begin at -2050; a view from 0 to 500 is then at 2050 / 9500, about 0.216.
  const float element = contentBounds_.size().x / static_cast<float>(itemTypeEnd - itemTypeStart);
  const float total = element * static_cast<float>(totalCount);
  const float offset = contentBounds_.min.x - element * static_cast<float>(itemTypeStart);
  if (total <= viewBounds_.size().x) return viewBounds_.min.x > offset ? 1.0f : 0.0f;
  return (viewBounds_.min.x - offset) / (total - viewBounds_.size().x);
}

float LoopScrollRect::verticalNormalizedPosition() {
  UpdateBounds(true);
  if (totalCount <= 0 || itemTypeEnd <= itemTypeStart) return 0.5f;
  const float element = contentBounds_.size().y / static_cast<float>(itemTypeEnd - itemTypeStart);
  const float total = element * static_cast<float>(totalCount);
  // Here y grows upwards and the items run down, so the place of item 0 lies above the content's
  // top edge. The result is 0 at the top and 1 at the bottom.
  const float offset = contentBounds_.max.y + element * static_cast<float>(itemTypeStart);
  if (total <= viewBounds_.size().y) return offset > viewBounds_.max.y ? 1.0f : 0.0f;
  return (offset - viewBounds_.max.y) / (total - viewBounds_.size().y);
}

void LoopScrollRect::SetNormalizedPosition(float value, int ax) {
  RectTransform* c = m_Content.get();
  if (!c || !std::isfinite(value)) return;
  EnsureLayoutHasRebuilt();
  UpdateBounds(true);
  if (totalCount <= 0 || itemTypeEnd <= itemTypeStart) return;
  // Solves the getters' formula for the content position, with the same average item size. With
  // the horizontal numbers above and a value of 0.5, the content must move by 2050 - 4750 = -2700.
  const float count = static_cast<float>(itemTypeEnd - itemTypeStart);
  const float element = At(contentBounds_.size(), ax) / count;
  const float total = element * static_cast<float>(totalCount);
  const float viewSize = At(viewBounds_.size(), ax);
  const float current = At(Vector2(c->localPosition().x, c->localPosition().y), ax);
  float target;
  if (ax == 0) {
    const float offset = contentBounds_.min.x - element * static_cast<float>(itemTypeStart);
    target = current + viewBounds_.min.x - value * (total - viewSize) - offset;
  } else {
    const float offset = contentBounds_.max.y + element * static_cast<float>(itemTypeStart);
    target = current - (offset - value * (total - viewSize) - viewBounds_.max.y);
  }
  // Written as a negated comparison so that a target that is not a number also ends here.
  if (!(std::fabs(target - current) > 0.01f)) return;
  // A jump past the cells present starts the window afresh at the target row, so its cost is
  // that of the visible cells, not of every row passed over.
  const bool far = std::fabs(target - current) > viewSize + 2 * threshold && ax == axis() && !reverseDirection &&
                   totalCount > 0 && element > 0;
  if (far) {
    const int32_t cpr = contentConstraintCount();
    const float rowSize = element * static_cast<float>(cpr);
    const float along = std::clamp(value, 0.0f, 1.0f) * std::max(0.0f, total - viewSize);
    // With a value of 0.5 over a scroll range of 9500 and rows of 100, the distance is 4750: row
    // 47 comes first and 50 units of it are scrolled out of view.
    const float rowF = std::floor(along / rowSize);
    const int32_t lastRow = (totalCount - 1) / cpr;
    // A row beyond the int range (or no number at all) is read as the nearer end.
    const int32_t row = !(rowF > 0) ? 0 : rowF >= static_cast<float>(lastRow) ? lastRow : static_cast<int32_t>(rowF);
    const float into = along - static_cast<float>(row) * rowSize;
    // A leftover speed would carry the content on after the jump, and would also make the delete
    // operations hold back rows.
    velocity_ = Vector2();
    // Returned while itemTypeStart still has its old value, so the despawn delegate gets the right
    // item index. The window then begins at the first cell of a row.
    for (int i = c->childCount() - 1; i >= 0; --i) ReturnObject(c->child(i), itemTypeStart + i);
    itemTypeStart = itemTypeEnd = row * cpr;
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*c);
    // One row is enough to measure where the new window lies. Once the content is moved by the
    // measured difference, the UpdateBounds below fills the rest of the view.
    NewItemAtEnd();
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*c);
    const Bounds2 window = ContentBoundsInView();
    Vector2 pos = c->anchoredPosition();
    if (ax == 0) pos.x += (viewBounds_.min.x - into) - window.min.x;
    else pos.y += (viewBounds_.max.y + into) - window.max.y;
    c->SetAnchoredPosition(pos);
    UpdateBounds(true);
    return;
  }
  // A short move keeps the cells present and lets UpdateBounds recycle at the edges.
  engine::Vector3 lp = c->localPosition();
  (ax == 0 ? lp.x : lp.y) = target;
  c->SetLocalPosition(lp);
  SetAt(velocity_, ax, 0);
  UpdateBounds(true);
}

// ---- pointer events ----

void LoopScrollRect::OnInitializePotentialDrag(engine::PointerEventData& data) {
  if (!LeftButton(data)) return;
  // Pressing on a gliding list stops it, even if no drag follows.
  velocity_ = Vector2();
}

void LoopScrollRect::OnBeginDrag(engine::PointerEventData& data) {
  if (!LeftButton(data) || !IsActive()) return;
  UpdateBounds(true);
  pointerStartLocalCursor_ = Vector2();
  engine::RectUtility::ScreenPointToLocalPointInRectangle(*viewRect(), data.pressPosition, data.pressEventCamera(),
                                                          pointerStartLocalCursor_);
  // Taken after UpdateBounds, which may itself shift the content. OnDrag works from this position
  // and the pointer's start.
  contentStartPosition_ = m_Content->anchoredPosition();
  dragging_ = true;
}

void LoopScrollRect::OnEndDrag(engine::PointerEventData& data) {
  if (!LeftButton(data)) return;
  dragging_ = false;
}

void LoopScrollRect::OnDrag(engine::PointerEventData& data) {
  if (!LeftButton(data) || !IsActive()) return;
  Vector2 local;
  if (!engine::RectUtility::ScreenPointToLocalPointInRectangle(*viewRect(), data.position, data.pressEventCamera(), local))
    return;
  UpdateBounds(true);
  // The position is worked out from the start of the drag each time, so rounding and clamping do
  // not add up over many events.
  const Vector2 pointerDelta = local - pointerStartLocalCursor_;
  Vector2 position = contentStartPosition_ + pointerDelta;
  const Vector2 offset = CalculateOffset(position - m_Content->anchoredPosition());
  position = position + offset;
  if (m_MovementType == MovementType::Elastic) {
    // Turns an overshoot into a smaller one that grows ever more slowly and stays below the view
    // size. Pulling 100 units past the edge of a 500 unit view gives (1 - 1 / 1.11) * 500, about
    // 49.5, before rubberScale.
    auto rubber = [](float over, float viewSize) {
      if (viewSize <= 0) return 0.0f;
      return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
    };
    // The offset has already put the content back at the edge, and the damped part of it is now
    // given back.
    if (offset.x != 0) position.x -= rubber(offset.x, viewBounds_.size().x) * rubberScale;
    if (offset.y != 0) position.y -= rubber(offset.y, viewBounds_.size().y) * rubberScale;
  }
  SetContentAnchoredPosition(position);
}

void LoopScrollRect::OnScroll(engine::PointerEventData& data) {
  if (!IsActive()) return;
  EnsureLayoutHasRebuilt();
  UpdateBounds(true);
  Vector2 delta = data.scrollDelta;
  delta.y *= -1;
  // A list that scrolls one way takes whichever wheel direction is stronger. On a vertical list a
  // scrollDelta of (3, 1) becomes (3, -1) and then moves y by 3.
  if (m_Vertical && !m_Horizontal) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (m_Horizontal && !m_Vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vector2 position = m_Content->anchoredPosition() + delta * m_ScrollSensitivity;
  // Just the clamped type is corrected here; an elastic list may overshoot and is pulled back by
  // StepFrame.
  if (m_MovementType == MovementType::Clamped) position = position + CalculateOffset(position - m_Content->anchoredPosition());
  SetContentAnchoredPosition(position);
  UpdateBounds(true);
}

// ---- scroll bars ----

void LoopScrollRect::Listen(engine::Scrollbar* bar, int ax, bool on) {
  engine::Ref<LoopScrollRect> self(this);
  engine::ListenToScrollbar(bar, ax == 0 ? hListener_ : vListener_, on, [self, ax](float v) {
    LoopScrollRect* s = self.get();
    // UpdateScrollbars sets the bars from the list; the flag keeps those changes from coming back
    // as scroll requests.
    if (s && !s->updatingBars_ && s->activeAndEnabled()) s->SetNormalizedPosition(v, ax);
  });
}

void LoopScrollRect::SetScrollbar(engine::Scrollbar* bar, int ax) {
  engine::Ref<engine::Scrollbar>& slot = ax == 0 ? hBar_ : vBar_;
  if (bar == slot.get()) return;
  // The old bar is let go before the slot changes. On an inactive list the new bar gets its
  // listener later, from OnEnabled.
  Listen(slot.get(), ax, false);
  slot = engine::Ref<engine::Scrollbar>(bar);
  if (activeAndEnabled()) Listen(bar, ax, true);
  SetDirtyCaching();
}

void LoopScrollRect::SetHorizontalScrollbarVisibility(ScrollbarVisibility v) {
  m_HorizontalScrollbarVisibility = v;
  SetDirtyCaching();
}

void LoopScrollRect::SetVerticalScrollbarVisibility(ScrollbarVisibility v) {
  m_VerticalScrollbarVisibility = v;
  SetDirtyCaching();
}

void LoopScrollRect::SetHorizontalScrollbarSpacing(float s) {
  m_HorizontalScrollbarSpacing = s;
  SetDirty();
}

void LoopScrollRect::SetVerticalScrollbarSpacing(float s) {
  m_VerticalScrollbarSpacing = s;
  SetDirty();
}

void LoopScrollRect::SetDirty() {
  if (!IsActive()) return;
  if (RectTransform* r = owner().rectTransform()) engine::LayoutRebuilder::MarkLayoutForRebuild(*r);
}

void LoopScrollRect::SetDirtyCaching() {
  if (!IsActive()) return;
  // Registers for a canvas rebuild, whose Prelayout stage reads the bars and their modes afresh. A
  // change of spacing needs just SetDirty, since the spacings are passed in at layout time.
  engine::RegisterCanvasElementForLayoutRebuild(*this);
  SetDirty();
}

bool LoopScrollRect::ScrollingNeeded(int ax) const {
  // Cells cover the view and not much more, so while items lie beyond them there is more to
  // scroll to, even when the cells present just fill the view.
  if (ax == axis() && (totalCount < 0 || itemTypeStart > 0 || itemTypeEnd < totalCount)) return true;
  return At(contentBounds_.size(), ax) > At(viewBounds_.size(), ax) + 0.01f;
}

// A bar's share is that of the cells present, scaled by how many of all items they are.
void LoopScrollRect::UpdateScrollbars(Vector2 offset) {
  updatingBars_ = true;
  const float present = static_cast<float>(itemTypeEnd - itemTypeStart);
  for (int a = 0; a < 2; ++a) {
    engine::Scrollbar* bar = (a == 0 ? hBar_ : vBar_).get();
    if (!bar) continue;
    // With a view of 500, content of 1000 and 10 of 100 items present, the bar covers 0.5 * 0.1 =
    // 0.05 of its track. An overshoot shortens it further. With no known total the bar fills its
    // track.
    const float c = At(contentBounds_.size(), a);
    if (c > 0 && totalCount >= 1)
      bar->SetSize(engine::Clamp01((At(viewBounds_.size(), a) - std::fabs(At(offset, a))) / c * present /
                                   static_cast<float>(totalCount)));
    else
      bar->SetSize(1);
    bar->SetValue(a == 0 ? horizontalNormalizedPosition() : verticalNormalizedPosition());
  }
  updatingBars_ = false;
}

void LoopScrollRect::UpdateScrollbarVisibility() {
  for (int a = 0; a < 2; ++a) {
    engine::Scrollbar* bar = (a == 0 ? hBar_ : vBar_).get();
    const ScrollbarVisibility mode = a == 0 ? m_HorizontalScrollbarVisibility : m_VerticalScrollbarVisibility;
    if (!bar || mode == ScrollbarVisibility::Permanent) continue;
    const bool needed = ScrollingNeeded(a);
    if (bar->owner().active() != needed) bar->owner().SetActive(needed);
  }
  // A bar that takes its room from the viewport and now shows or hides lays the view out again.
  if ((room_.hExpand && ScrollingNeeded(0) != laidOutNeed_[0]) ||
      (room_.vExpand && ScrollingNeeded(1) != laidOutNeed_[1]))
    SetDirty();
}

void LoopScrollRect::UpdateCachedData() {
  room_.Read(owner().transform(), viewRect(), hBar_.get(),
             m_HorizontalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport, vBar_.get(),
             m_VerticalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport);
}

// ---- frame and layout ----

void LoopScrollRect::Rebuild(engine::CanvasUpdate stage) {
  if (stage == engine::CanvasUpdate::Prelayout) UpdateCachedData();
  if (stage == engine::CanvasUpdate::PostLayout) {
    UpdateBounds(false);
    UpdateScrollbars(Vector2());
    // Taken last, so the next StepFrame does not report the state the layout has just settled on
    // as a change.
    UpdatePrevData();
    hasRebuiltLayout_ = true;
  }
}

void LoopScrollRect::SetLayoutHorizontal() {
  // A content change lays this object out without the canvas stages: read the bars afresh.
  UpdateCachedData();
  RectTransform* view = viewRect();
  if (!room_.drivesViewport() || !view) return;
  room_.LayOutViewport(
      *view, m_HorizontalScrollbarSpacing, m_VerticalScrollbarSpacing,
      [this](bool rebuildContent) {
        if (rebuildContent && m_Content) engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*m_Content);
        UpdateBounds(false);
      },
      [this](int a) { return ScrollingNeeded(a); });
  // Remembers which needs this layout was made for; UpdateScrollbarVisibility asks for a new one
  // when they differ.
  laidOutNeed_[0] = ScrollingNeeded(0);
  laidOutNeed_[1] = ScrollingNeeded(1);
}

void LoopScrollRect::SetLayoutVertical() {
  room_.LayOutBars(hBar_.get(), vBar_.get(), m_HorizontalScrollbarSpacing, m_VerticalScrollbarSpacing,
                   ScrollingNeeded(0), ScrollingNeeded(1));
  UpdateBounds(false);
}

void LoopScrollRect::OnLateStep() { StepFrame(engine::World::Current().time().unscaledFrameTime()); }

void LoopScrollRect::StepFrame(float dt) {
  RectTransform* c = m_Content.get();
  if (!c) return;
  // The order matters: the offset below depends on fresh bounds, and the bounds need a content
  // that has been laid out.
  EnsureLayoutHasRebuilt();
  UpdateScrollbarVisibility();
  UpdateBounds(true);
  Vector2 offset = CalculateOffset(Vector2());
  if (!dragging_ && (!(offset == Vector2()) || !(velocity_ == Vector2()))) {
    Vector2 position = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      // An elastic list outside its limits is drawn back to the edge, with the velocity as the
      // spring's running state between frames. This comes before inertia, so glide does not fight
      // the pull.
      if (m_MovementType == MovementType::Elastic && At(offset, a) != 0) {
        float speed = At(velocity_, a);
        SetAt(position, a,
              engine::SmoothDamp(At(c->anchoredPosition(), a), At(c->anchoredPosition(), a) + At(offset, a), speed,
                                 m_Elasticity, engine::kInfinity, dt));
        SetAt(velocity_, a, speed);
      } else if (m_Inertia) {
        // The rate is what remains after one second, so slowing does not depend on the frame rate:
        // a rate of 0.25 over half a second halves the speed. Below 1 unit per second it is set to
        // 0, which lets the list come to rest.
        float v = At(velocity_, a) * std::pow(m_DecelerationRate, dt);
        if (std::fabs(v) < 1) v = 0;
        SetAt(velocity_, a, v);
        SetAt(position, a, At(position, a) + v * dt);
      } else {
        SetAt(velocity_, a, 0);
      }
    }
    if (!(velocity_ == Vector2())) {
      if (m_MovementType == MovementType::Clamped) {
        offset = CalculateOffset(position - c->anchoredPosition());
        position = position + offset;
      }
      SetContentAnchoredPosition(position);
    }
  }
  // A zero frame time gives no velocity sample (it would divide by zero).
  if (dragging_ && m_Inertia && dt > 0) {
    const Vector2 sample = (c->anchoredPosition() - prevPosition_) * (1 / dt);
    // Blends towards the newest sample to smooth out jerky input. A frame of 0.02 s takes a fifth
    // of the difference; from 0.1 s on the sample replaces the old speed.
    const float t = std::clamp(dt * 10, 0.0f, 1.0f);
    velocity_ = velocity_ + (sample - velocity_) * t;
  }
  // A jump that restarts the window may leave the content where it was: the window counts too.
  if (!(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) ||
      !(c->anchoredPosition() == prevPosition_) || itemTypeStart != prevItemTypeStart_) {
    UpdateScrollbars(offset);
    onValueChanged_.Invoke(normalizedPosition());
    // Taken after the listeners have run, so a move they make themselves is part of the snapshot
    // and is not reported again next frame.
    UpdatePrevData();
  }
}

void LoopScrollRect::OnEnabled() {
  Listen(hBar_.get(), 0, true);
  Listen(vBar_.get(), 1, true);
  engine::RegisterCanvasElementForLayoutRebuild(*this);
  // Bars may take room from the viewport, which only a layout pass gives them.
  if (hBar_ || vBar_) SetDirty();
}

void LoopScrollRect::OnDisabled() {
  engine::UnRegisterCanvasElementForRebuild(*this);
  Listen(hBar_.get(), 0, false);
  Listen(vBar_.get(), 1, false);
  // Makes the first use after enabling force a canvas update again.
  hasRebuiltLayout_ = false;
  velocity_ = Vector2();
  // Marked directly, because SetDirty does nothing when the list is not active.
  if (RectTransform* r = owner().rectTransform()) engine::LayoutRebuilder::MarkLayoutForRebuild(*r);
}

void LoopScrollRect::OnRectSizeChanged() {
  if (IsActive()) engine::RegisterCanvasElementForLayoutRebuild(*this);
}

void LoopScrollRect::OnStarted() {
  if (!initOnStart) return;
  RectTransform* c = m_Content.get();
  if (!c) return;
  StopMovement();
  // Takes over cells already placed under the content as the first items, or from totalCount on in
  // reverse direction, and returns those beyond the total.
  itemTypeStart = itemTypeEnd = reverseDirection ? totalCount : 0;
  for (int i = 0; i < c->childCount();) {
    engine::Transform* child = c->child(i);
    if (totalCount >= 0 && itemTypeEnd >= totalCount) {
      ReturnObject(child, i);
    } else {
      if (spawnDelegate) spawnDelegate(child, itemTypeEnd, false);
      ++itemTypeEnd;
      ++i;
    }
  }
  Vector2 pos = c->anchoredPosition();
  SetAt(pos, axis(), 0);
  c->SetAnchoredPosition(pos);
}

// ---- the variants ----

template <class T>
void LoopScrollRect::DescribeFields(engine::TypeBuilder<T>& t) {
  // Shared by both variants. The two scroll bars are registered under names that differ from their
  // members, so renaming a member must leave the string alone.
  t.Field("prefabName", &T::prefabName)
      .Field("totalCount", &T::totalCount)
      .Field("initOnStart", &T::initOnStart)
      .Field("threshold", &T::threshold)
      .Field("reverseDirection", &T::reverseDirection)
      .Field("rubberScale", &T::rubberScale)
      .Field("m_Content", &T::m_Content)
      .Field("m_Horizontal", &T::m_Horizontal)
      .Field("m_Vertical", &T::m_Vertical)
      .Field("m_MovementType", &T::m_MovementType)
      .Field("m_Elasticity", &T::m_Elasticity)
      .Field("m_Inertia", &T::m_Inertia)
      .Field("m_DecelerationRate", &T::m_DecelerationRate)
      .Field("m_ScrollSensitivity", &T::m_ScrollSensitivity)
      .Field("m_Viewport", &T::m_Viewport)
      .Field("m_HorizontalScrollbar", &T::hBar_)
      .Field("m_VerticalScrollbar", &T::vBar_)
      .Field("m_HorizontalScrollbarVisibility", &T::m_HorizontalScrollbarVisibility)
      .Field("m_VerticalScrollbarVisibility", &T::m_VerticalScrollbarVisibility)
      .Field("m_HorizontalScrollbarSpacing", &T::m_HorizontalScrollbarSpacing)
      .Field("m_VerticalScrollbarSpacing", &T::m_VerticalScrollbarSpacing);
}

void LoopVerticalScrollRect::Describe(engine::TypeBuilder<LoopVerticalScrollRect>& t) { DescribeFields(t); }
void LoopHorizontalScrollRect::Describe(engine::TypeBuilder<LoopHorizontalScrollRect>& t) { DescribeFields(t); }

void LoopVerticalScrollRect::OnCreated() {
  // Rows are built from a fixed number of cells, which for vertical scrolling is the column count.
  // Another constraint is reported but does not stop the list.
  if (engine::GridLayoutGroup* g = grid(); g && g->constraint != engine::GridLayoutGroup::Constraint::FixedColumnCount)
    Log(engine::Channel::Error, "[LoopVerticalScrollRect] unsupported GridLayoutGroup constraint");
}

void LoopHorizontalScrollRect::OnCreated() {
  if (engine::GridLayoutGroup* g = grid(); g && g->constraint != engine::GridLayoutGroup::Constraint::FixedRowCount)
    Log(engine::Channel::Error, "[LoopHorizontalScrollRect] unsupported GridLayoutGroup constraint");
}

float LoopVerticalScrollRect::GetSize(RectTransform& item) {
  // The spacing is counted in, so a cell of 90 with a spacing of 10 stands for the 100 units its
  // row adds to the content.
  float size = contentSpacing();
  if (engine::GridLayoutGroup* g = grid()) size += g->cellSize.y;
  else size += engine::LayoutUtility::GetPreferredSize(item, 1);
  return size;
}

float LoopHorizontalScrollRect::GetSize(RectTransform& item) {
  float size = contentSpacing();
  if (engine::GridLayoutGroup* g = grid()) size += g->cellSize.x;
  else size += engine::LayoutUtility::GetPreferredSize(item, 0);
  return size;
}

// `gap` is how far the view reaches past the content on one side: past it,
// items are added until it is covered; short of it by more than the threshold,
// items are dropped until it is not.
bool LoopScrollRect::FitSide(float gap, bool atEnd) {
  float total = 0;
  if (gap > 0) {
    float size;
    // Sizes are summed instead of measuring again, because the layout is rebuilt only after both
    // sides are fitted. A gap of 250 with rows of 100 adds three.
    do {
      size = atEnd ? NewItemAtEnd() : NewItemAtStart();
      total += size;
    } while (size > 0 && gap > total);
  } else if (-gap > threshold) {
    float size;
    // With 350 units sticking out, a threshold of 110 and rows of 100, three rows go and 50 units
    // still stick out. A size of 0 ends the loop when a delete operation refuses.
    do {
      size = atEnd ? DeleteItemAtEnd() : DeleteItemAtStart();
      total += size;
    } while (size > 0 && -gap > threshold + total);
  }
  return total > 0;
}

bool LoopVerticalScrollRect::UpdateItems(const Bounds2& view, const Bounds2& content) {
  // The end of a vertical list is its lower edge. The second FitSide stands before the || so that
  // it runs even when the first has already changed something.
  bool changed = FitSide(content.min.y - view.min.y, true);
  return FitSide(view.max.y - content.max.y, false) || changed;
}

bool LoopHorizontalScrollRect::UpdateItems(const Bounds2& view, const Bounds2& content) {
  bool changed = FitSide(view.max.x - content.max.x, true);
  return FitSide(content.min.x - view.min.x, false) || changed;
}

}  // namespace Tolvane
