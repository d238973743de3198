/*
 * Scrolls content under a viewport by moving its anchored position, and keeps the scroll bars in
 * step. Content and view are compared as bounds in the view's local space, which UpdateBounds
 * refreshes before they are used because the content may have moved since. A canvas rebuild reads
 * which bars take room from the viewport, the layout passes size viewport and bars, and the
 * post-layout stage records the state that later frames are compared with. The frame step springs
 * or coasts the content, then updates the bars and raises the change event if position or bounds
 * differ from that record.
 */
#include "engine/ui_scroll.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace engine {

namespace {

// Axis 0 is x and any other value is y, which lets one piece of code serve both directions.
float At(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void SetAt(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

}  // namespace

// ---- scroll bar ----

void Scrollbar::Describe(TypeBuilder<Scrollbar>& t) {
  t.Field("handleRect", &Scrollbar::handleRect)
      .Field("direction", &Scrollbar::direction)
      .Field("numberOfSteps", &Scrollbar::numberOfSteps)
      .Field("value", &Scrollbar::value_)
      .Field("size", &Scrollbar::size_);
}

void Scrollbar::SetSize(float s) {
  // A size from a division by zero may be infinite or not a number; it counts as 0, since clamp
  // would let a NaN through.
  const float next = std::isfinite(s) ? std::clamp(s, 0.0f, 1.0f) : 0.0f;
  if (next == size_) return;
  size_ = next;
  UpdateVisuals();
}

void Scrollbar::Set(float v, bool notify) {
  if (!std::isfinite(v)) v = 0;  // a bad value from a division lands on the start
  v = std::clamp(v, 0.0f, 1.0f);
  // Rounding comes before the comparison below, so dragging within one step raises no event. With
  // 5 steps, 0.4 becomes 1.6, rounds to 2 and gives 0.5.
  if (numberOfSteps > 1) {
    const float steps = static_cast<float>(numberOfSteps - 1);
    v = std::round(v * steps) / steps;
  }
  if (v == value_) return;
  value_ = v;
  // Value and handle are both up to date before listeners run.
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(v);
}

void Scrollbar::OnEnabled() {
  Selectable::OnEnabled();
  UpdateVisuals();
}

// The track is the handle's direct parent; null when there is no handle or the parent is not a
// RectTransform.
RectTransform* Scrollbar::track() const {
  RectTransform* handle = handleRect.get();
  return handle ? dynamic_cast<RectTransform*>(handle->parent()) : nullptr;
}

void Scrollbar::UpdateVisuals() {
  RectTransform* handle = handleRect.get();
  if (!handle) return;
  const int a = axis();
  // The handle is placed by anchors, as fractions of the track. Value 0.5 with size 0.2 moves it
  // by 0.4, giving anchors 0.4 and 0.6; scaling by 1 - size_ makes value 1 end exactly at the
  // track's end.
  const float movement = std::clamp(value_, 0.0f, 1.0f) * (1 - size_);
  Vector2 lo(0, 0), hi(1, 1);
  if (reversed()) {
    SetAt(lo, a, 1 - movement - size_);
    SetAt(hi, a, 1 - movement);
  } else {
    SetAt(lo, a, movement);
    SetAt(hi, a, movement + size_);
  }
  handle->SetAnchorMin(lo);
  handle->SetAnchorMax(hi);
}

// Callers use the handle and the track unchecked after this returns true, so both are tested here.
bool Scrollbar::MayDrag(const PointerEventData& data) const {
  return IsInteractable() && data.button == InputButton::Left && handleRect && track();
}

void Scrollbar::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  grabbed_ = false;
  if (!MayDrag(data)) return;
  RectTransform* handle = handleRect.get();
  if (RectUtility::RectangleContainsScreenPoint(*handle, data.pressPosition, data.pressEventCamera())) return;
  // Beside the handle: one page (a handle's size) towards the press.
  RectTransform* t = track();
  Vector2 local;
  if (!RectUtility::ScreenPointToLocalPointInRectangle(*t, data.pressPosition, data.pressEventCamera(), local)) return;
  // The handle's centre is in its own space, so it goes through world space into the track's,
  // where the press was measured.
  const Vector3 hw = handle->PointToWorld(Vector3(handle->rect().center().x, handle->rect().center().y, 0));
  const Vector3 hl = t->PointToLocal(hw);
  const Vector2 handleLocal(hl.x, hl.y);
  const int a = axis();
  // On a reversed bar a higher coordinate means a lower value, so the comparison is flipped.
  const bool towardsEnd = (At(local, a) > At(handleLocal, a)) != reversed();
  SetValue(value_ + (towardsEnd ? size_ : -size_));
}

void Scrollbar::OnBeginDrag(PointerEventData& data) {
  grabbed_ = false;
  if (!MayDrag(data)) return;
  RectTransform* handle = handleRect.get();
  offset_ = Vector2();
  Vector2 local;
  // The press position is tested, not the present one, so a pointer that slid off the handle
  // before the drag began still holds it. A drag that started beside the handle leaves grabbed_
  // false and OnDrag ignores it.
  if (RectUtility::RectangleContainsScreenPoint(*handle, data.pressPosition, data.pressEventCamera()) &&
      RectUtility::ScreenPointToLocalPointInRectangle(*handle, data.pressPosition, data.pressEventCamera(), local)) {
    // Remembering where the handle was held keeps it from jumping its centre to the pointer.
    offset_ = local - handle->rect().center();
    grabbed_ = true;
  }
}

void Scrollbar::OnDrag(PointerEventData& data) {
  if (!grabbed_ || !MayDrag(data)) return;
  RectTransform* t = track();
  RectTransform* handle = handleRect.get();
  Vector2 local;
  if (!RectUtility::ScreenPointToLocalPointInRectangle(*t, data.position, data.pressEventCamera(), local)) return;
  const Rect tr = t->rect();
  const int a = axis();
  // Where the handle's low corner would be, from the track's low corner.
  const float centre = At(local - offset_, a) - At(Vector2(tr.x, tr.y), a);
  const float handleSize = At(handle->rect().size(), a);
  const float corner = centre - handleSize * 0.5f;
  // The low corner can travel only what the handle leaves free: a track of 200 with size 0.25
  // leaves 150, so a corner at 75 means value 0.5. A handle that fills the track has no travel to
  // divide by.
  const float remaining = At(Vector2(tr.width, tr.height), a) * (1 - size_);
  if (!(remaining > 0)) return;
  const float v = corner / remaining;
  SetValue(reversed() ? 1 - v : v);
}

// ---- the bars' room ----

void ScrollbarRoom::Read(const Transform& self, const RectTransform* view, const Scrollbar* h, bool hMode,
                         const Scrollbar* v, bool vMode) {
  const RectTransform* hr = h ? h->owner().rectTransform() : nullptr;
  const RectTransform* vr = v ? v->owner().rectTransform() : nullptr;
  // Only a viewport and bars side by side under the scroll view can share its room.
  const bool siblings = view && view->parent() == &self && (!hr || hr->parent() == &self) && (!vr || vr->parent() == &self);
  // Each flag needs the shared parent, the bar itself and the mode that asks for expanding.
  hExpand = siblings && hr && hMode;
  vExpand = siblings && vr && vMode;
  hHeight = hr ? hr->rect().height : 0;
  vWidth = vr ? vr->rect().width : 0;
}

// Gives each needed bar its room by shrinking the viewport. needed judges by what update last
// measured, so an update must run between a size change and the next question.
void ScrollbarRoom::LayOutViewport(RectTransform& view, float hSpacing, float vSpacing,
                                   const std::function<void(bool)>& update, const std::function<bool(int)>& needed) {
  // update may rebuild the content's layout; a call that comes back here through it returns at
  // once.
  if (!drivesViewport() || layingOut_) return;
  layingOut_ = true;
  // Starts from the parent's full area, so the room taken in an earlier pass does not count
  // towards whether a bar is needed now.
  view.SetAnchorMin(Vector2(0, 0));
  view.SetAnchorMax(Vector2(1, 1));
  view.SetSizeDelta(Vector2(0, 0));
  view.SetAnchoredPosition(Vector2(0, 0));
  update(true);
  if (vExpand && needed(1)) {
    // With stretched anchors a negative size delta is an inset: a bar 20 wide with spacing -3
    // makes the viewport 17 narrower than its parent.
    view.SetSizeDelta(Vector2(-(vWidth + vSpacing), view.sizeDelta().y));
    // A narrower view may change the content's own layout, so the content is rebuilt before its
    // width is judged.
    update(true);
  }
  if (hExpand && needed(0)) {
    view.SetSizeDelta(Vector2(view.sizeDelta().x, -(hHeight + hSpacing)));
    update(false);
  }
  // The horizontal bar's room may have made vertical scrolling needed after all.
  if (vExpand && needed(1) && view.sizeDelta().x == 0 && view.sizeDelta().y < 0)
    view.SetSizeDelta(Vector2(-(vWidth + vSpacing), view.sizeDelta().y));
  layingOut_ = false;
}

void ScrollbarRoom::LayOutBars(Scrollbar* h, Scrollbar* v, float hSpacing, float vSpacing, bool hNeeded,
                               bool vNeeded) const {
  // The horizontal bar's length depends on the vertical bar's room, and the other way round below,
  // so that they do not overlap in the corner. Each bar's thickness and its position across are
  // left as they were.
  if (vExpand && h)
    if (RectTransform* r = h->owner().rectTransform()) {
      r->SetAnchorMin(Vector2(0, r->anchorMin().y));
      r->SetAnchorMax(Vector2(1, r->anchorMax().y));
      r->SetAnchoredPosition(Vector2(0, r->anchoredPosition().y));
      // Shortened only while the vertical bar is needed; otherwise the bar runs the parent's full
      // width.
      r->SetSizeDelta(Vector2(vNeeded ? -(vWidth + vSpacing) : 0, r->sizeDelta().y));
    }
  if (hExpand && v)
    if (RectTransform* r = v->owner().rectTransform()) {
      r->SetAnchorMin(Vector2(r->anchorMin().x, 0));
      r->SetAnchorMax(Vector2(r->anchorMax().x, 1));
      r->SetAnchoredPosition(Vector2(r->anchoredPosition().x, 0));
      r->SetSizeDelta(Vector2(r->sizeDelta().x, hNeeded ? -(hHeight + hSpacing) : 0));
    }
}

// ---- scroll view ----

void ScrollRect::Describe(TypeBuilder<ScrollRect>& t) {
  // The bars are registered under names that differ from hBar_ and vBar_; renaming those members
  // must leave the strings unchanged.
  t.Field("m_Content", &ScrollRect::m_Content)
      .Field("m_Horizontal", &ScrollRect::m_Horizontal)
      .Field("m_Vertical", &ScrollRect::m_Vertical)
      .Field("m_MovementType", &ScrollRect::m_MovementType)
      .Field("m_Elasticity", &ScrollRect::m_Elasticity)
      .Field("m_Inertia", &ScrollRect::m_Inertia)
      .Field("m_DecelerationRate", &ScrollRect::m_DecelerationRate)
      .Field("m_ScrollSensitivity", &ScrollRect::m_ScrollSensitivity)
      .Field("m_Viewport", &ScrollRect::m_Viewport)
      .Field("m_HorizontalScrollbar", &ScrollRect::hBar_)
      .Field("m_VerticalScrollbar", &ScrollRect::vBar_)
      .Field("m_HorizontalScrollbarVisibility", &ScrollRect::m_HorizontalScrollbarVisibility)
      .Field("m_VerticalScrollbarVisibility", &ScrollRect::m_VerticalScrollbarVisibility)
      .Field("m_HorizontalScrollbarSpacing", &ScrollRect::m_HorizontalScrollbarSpacing)
      .Field("m_VerticalScrollbarSpacing", &ScrollRect::m_VerticalScrollbarSpacing);
}

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = m_Viewport.get()) return v;
  return owner().rectTransform();
}

void ScrollRect::Listen(Scrollbar* bar, int axis, bool on) {
  // The listener holds a Ref and looks it up on each call, so a bar that outlives this view
  // reaches nothing. updatingBars_ keeps values set by UpdateScrollbars from coming back as scroll
  // requests.
  Ref<ScrollRect> self(this);
  ListenToScrollbar(bar, axis == 0 ? hListener_ : vListener_, on, [self, axis](float v) {
    ScrollRect* s = self.get();
    if (s && !s->updatingBars_ && s->activeAndEnabled()) s->SetNormalizedPosition(v, axis);
  });
}

void ScrollRect::SetHorizontalScrollbar(Scrollbar* bar) {
  if (bar == hBar_.get()) return;
  // The old bar is released while hBar_ still names it; afterwards the single listener slot serves
  // the new one. An inactive view attaches its bars in OnEnabled instead.
  Listen(hBar_.get(), 0, false);
  hBar_ = Ref<Scrollbar>(bar);
  if (activeAndEnabled()) Listen(bar, 0, true);
  SetDirtyCaching();
}

void ScrollRect::SetVerticalScrollbar(Scrollbar* bar) {
  if (bar == vBar_.get()) return;
  Listen(vBar_.get(), 1, false);
  vBar_ = Ref<Scrollbar>(bar);
  if (activeAndEnabled()) Listen(bar, 1, true);
  SetDirtyCaching();
}

void ScrollRect::SetHorizontalScrollbarVisibility(ScrollbarVisibility v) {
  m_HorizontalScrollbarVisibility = v;
  SetDirtyCaching();
}

void ScrollRect::SetVerticalScrollbarVisibility(ScrollbarVisibility v) {
  m_VerticalScrollbarVisibility = v;
  SetDirtyCaching();
}

void ScrollRect::SetHorizontalScrollbarSpacing(float s) {
  m_HorizontalScrollbarSpacing = s;
  // Spacing is read directly during layout, so a layout pass is enough; a visibility mode also
  // goes through the room_ data and needs the canvas stages.
  SetDirty();
}

void ScrollRect::SetVerticalScrollbarSpacing(float s) {
  m_VerticalScrollbarSpacing = s;
  SetDirty();
}

void ScrollRect::SetDirty() {
  if (!IsActive()) return;
  if (RectTransform* r = owner().rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}

void ScrollRect::SetDirtyCaching() {
  if (!IsActive()) return;
  RegisterCanvasElementForLayoutRebuild(*this);
  SetDirty();
}

// Content corners go through world space into the view's space, so the box encloses the content
// even when it is scaled or rotated.
ScrollRect::Bounds2 ScrollRect::ContentBoundsInView() const {
  RectTransform* view = viewRect();
  RectTransform* c = m_Content.get();
  if (!view || !c) return {};
  const auto corners = c->GetWorldCorners();
  Bounds2 b;
  for (size_t i = 0; i < corners.size(); ++i) {
    const Vector3 l = view->PointToLocal(corners[i]);
    const Vector2 p(l.x, l.y);
    // The first corner seeds the box; starting from zero would wrongly include the origin.
    if (i == 0) {
      b.min = b.max = p;
    } else {
      b.min = Vector2(std::min(b.min.x, p.x), std::min(b.min.y, p.y));
      b.max = Vector2(std::max(b.max.x, p.x), std::max(b.max.y, p.y));
    }
  }
  return b;
}

// Grows content smaller than the view to the view's size, keeping it in place at its pivot. In a
// view from 0 to 100, content from 40 to 100 with pivot 1 has centre 70; it moves by 40 * 0.5 to
// 50 and the result spans 0 to 100.
ScrollBounds CoverView(const ScrollBounds& content, const ScrollBounds& view, Vector2 pivot) {
  Vector2 size = content.size(), center = content.center();
  const Vector2 excess = view.size() - size;
  for (int a = 0; a < 2; ++a)
    if (At(excess, a) > 0) {
      SetAt(center, a, At(center, a) - At(excess, a) * (At(pivot, a) - 0.5f));
      SetAt(size, a, At(view.size(), a));
    }
  return ScrollBounds{center - size * 0.5f, center + size * 0.5f};
}

// Returns the correction that closes a gap after moving content by delta. For content from 0 to
// 300 in a view from 0 to 100, a delta of 20 opens a gap on the low side and gives -20. The
// content should already cover the view in size, as CoverView arranges, since only one side per
// axis is corrected.
Vector2 OffsetToCover(const ScrollBounds& content, const ScrollBounds& view, Vector2 delta, bool horizontal,
                      bool vertical) {
  Vector2 offset;
  Vector2 min = content.min, max = content.max;
  if (horizontal) {
    min.x += delta.x;
    max.x += delta.x;
    if (min.x > view.min.x) offset.x = view.min.x - min.x;
    else if (max.x < view.max.x) offset.x = view.max.x - max.x;
  }
  if (vertical) {
    min.y += delta.y;
    max.y += delta.y;
    if (max.y < view.max.y) offset.y = view.max.y - max.y;
    else if (min.y > view.min.y) offset.y = view.min.y - min.y;
  }
  return offset;
}

void ScrollRect::UpdateBounds() {
  RectTransform* view = viewRect();
  if (!view) return;
  const Rect r = view->rect();
  viewBounds_ = Bounds2{Vector2(r.x, r.y), Vector2(r.x + r.width, r.y + r.height)};
  RectTransform* c = m_Content.get();
  if (!c) {
    // Empty bounds make ScrollingNeeded false on both axes.
    contentBounds_ = {};
    return;
  }
  contentBounds_ = CoverView(ContentBoundsInView(), viewBounds_, c->pivot());
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  if (m_MovementType == MovementType::Unrestricted) return {};
  return OffsetToCover(contentBounds_, viewBounds_, delta, m_Horizontal, m_Vertical);
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* c = m_Content.get();
  if (!c) return;
  const Vector2 now = c->anchoredPosition();
  // A locked axis keeps its present position, whatever the caller worked out.
  if (!m_Horizontal) position.x = now.x;
  if (!m_Vertical) position.y = now.y;
  // One bad component rejects the whole move.
  if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
  if (position == now) return;
  c->SetAnchoredPosition(position);
  UpdateBounds();
}

void ScrollRect::EnsureLayoutHasRebuilt() {
  // Sizes are not settled before the first layout pass; Rebuild sets the flag in its post-layout
  // stage.
  if (!hasRebuiltLayout_) ForceUpdateCanvases();
}

void ScrollRect::UpdatePrevData() {
  prevPosition_ = m_Content ? m_Content->anchoredPosition() : Vector2();
  prevViewBounds_ = viewBounds_;
  prevContentBounds_ = contentBounds_;
}

// ---- normalised position ----

Vector2 ScrollRect::normalizedPosition() { return Vector2(horizontalNormalizedPosition(), verticalNormalizedPosition()); }

void ScrollRect::SetNormalizedPosition(Vector2 v) {
  SetNormalizedPosition(v.x, 0);
  SetNormalizedPosition(v.y, 1);
}

float ScrollRect::horizontalNormalizedPosition() {
  UpdateBounds();
  const float c = contentBounds_.size().x, v = viewBounds_.size().x;
  // With nothing hidden the result is just 0 or 1, which also avoids dividing by zero. Otherwise
  // content 300 wide in a view 100 wide, starting 50 before the view, gives 50 / 200 = 0.25.
  if (c <= v) return viewBounds_.min.x > contentBounds_.min.x ? 1.0f : 0.0f;
  return (viewBounds_.min.x - contentBounds_.min.x) / (c - v);
}

// 0 is the bottom and 1 the top: content 300 high whose top meets that of a view 100 high starts
// 200 below it, giving 200 / 200.
float ScrollRect::verticalNormalizedPosition() {
  UpdateBounds();
  const float c = contentBounds_.size().y, v = viewBounds_.size().y;
  if (c <= v) return viewBounds_.min.y > contentBounds_.min.y ? 1.0f : 0.0f;
  return (viewBounds_.min.y - contentBounds_.min.y) / (c - v);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  RectTransform* c = m_Content.get();
  if (!c || !std::isfinite(value)) return;
  EnsureLayoutHasRebuilt();
  UpdateBounds();
  const float hidden = At(contentBounds_.size(), axis) - At(viewBounds_.size(), axis);
  // The inverse of the getters: value 0.25 with 200 hidden puts the content's low edge 50 before
  // the view's. The value is not clamped here.
  const float minPosition = At(viewBounds_.min, axis) - value * hidden;
  Vector3 local = c->localPosition();
  const float current = axis == 0 ? local.x : local.y;
  const float target = current + minPosition - At(contentBounds_.min, axis);
  // Moves of 0.01 or less are ignored, and the negated test also rejects a NaN.
  if (!(std::fabs(target - current) > 0.01f)) return;
  (axis == 0 ? local.x : local.y) = target;
  c->SetLocalPosition(local);
  // Leftover speed would carry the content away from the position just set.
  SetAt(velocity_, axis, 0);
  UpdateBounds();
}

// ---- pointer events ----

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
  if (data.button != InputButton::Left) return;
  // A press stops coasting content even if no drag follows.
  velocity_ = Vector2();
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  if (data.button != InputButton::Left || !IsActive()) return;
  UpdateBounds();
  pointerStartLocalCursor_ = Vector2();
  // Measured in the view's space, which stays put while the content moves under the pointer.
  RectUtility::ScreenPointToLocalPointInRectangle(*viewRect(), data.pressPosition, data.pressEventCamera(),
                                                  pointerStartLocalCursor_);
  contentStartPosition_ = m_Content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
  if (data.button != InputButton::Left) return;
  dragging_ = false;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  if (data.button != InputButton::Left || !IsActive() || !dragging_) return;
  Vector2 local;
  if (!RectUtility::ScreenPointToLocalPointInRectangle(*viewRect(), data.position, data.pressEventCamera(), local))
    return;
  UpdateBounds();
  // Worked out from the start of the drag rather than from the last event, so corrections at the
  // edges do not add up.
  Vector2 position = contentStartPosition_ + (local - pointerStartLocalCursor_);
  const Vector2 offset = CalculateOffset(position - m_Content->anchoredPosition());
  position = position + offset;
  if (m_MovementType == MovementType::Elastic) {
    // Gives back part of the overshoot, less and less as it grows and never a full view size. An
    // offset of -50 in a view of 100 gives 1 - 1 / 1.275, about 0.216, so the content stays some
    // 21.6 units past the edge.
    auto rubber = [](float over, float viewSize) {
      if (!(viewSize > 0)) return 0.0f;
      return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
    };
    if (offset.x != 0) position.x -= rubber(offset.x, viewBounds_.size().x);
    if (offset.y != 0) position.y -= rubber(offset.y, viewBounds_.size().y);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(PointerEventData& data) {
  if (!IsActive()) return;
  EnsureLayoutHasRebuilt();
  UpdateBounds();
  Vector2 delta = data.scrollDelta;
  delta.y *= -1;
  // In a view that scrolls one way, the stronger wheel component drives that axis, so a vertical
  // wheel also moves a horizontal list.
  if (m_Vertical && !m_Horizontal) {
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (m_Horizontal && !m_Vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vector2 position = m_Content->anchoredPosition() + delta * m_ScrollSensitivity;
  // Elastic content may pass the edge here; StepFrame springs it back.
  if (m_MovementType == MovementType::Clamped) position = position + CalculateOffset(position - m_Content->anchoredPosition());
  SetContentAnchoredPosition(position);
  UpdateBounds();
}

// ---- bars, frame and layout ----

void ScrollRect::UpdateScrollbars(Vector2 offset) {
  // Held while the bars are set, so their events do not move the content.
  updatingBars_ = true;
  if (Scrollbar* h = hBar_.get()) {
    const float c = contentBounds_.size().x;
    // Overshoot shrinks the handle: a view of 100 with content of 400 gives 0.25, and 0.2 when
    // pulled 20 past the edge.
    h->SetSize(c > 0 ? Clamp01((viewBounds_.size().x - std::fabs(offset.x)) / c) : 1);
    h->SetValue(horizontalNormalizedPosition());
  }
  if (Scrollbar* v = vBar_.get()) {
    const float c = contentBounds_.size().y;
    v->SetSize(c > 0 ? Clamp01((viewBounds_.size().y - std::fabs(offset.y)) / c) : 1);
    v->SetValue(verticalNormalizedPosition());
  }
  updatingBars_ = false;
}

bool ScrollRect::ScrollingNeeded(int axis) const {
  // The small margin keeps rounding from switching a bar on when content and view are the same
  // size.
  return At(contentBounds_.size(), axis) > At(viewBounds_.size(), axis) + 0.01f;
}

void ScrollRect::UpdateScrollbarVisibility() {
  auto show = [](Scrollbar* bar, ScrollbarVisibility mode, bool needed) {
    // A permanent bar's active state is left alone.
    if (!bar || mode == ScrollbarVisibility::Permanent) return;
    if (bar->owner().active() != needed) bar->owner().SetActive(needed);
  };
  show(hBar_.get(), m_HorizontalScrollbarVisibility, ScrollingNeeded(0));
  show(vBar_.get(), m_VerticalScrollbarVisibility, ScrollingNeeded(1));
  // A bar that takes its room from the viewport and now shows or hides lays the view out again.
  if ((room_.hExpand && ScrollingNeeded(0) != laidOutNeed_[0]) || (room_.vExpand && ScrollingNeeded(1) != laidOutNeed_[1]))
    SetDirty();
}

void ScrollRect::UpdateCachedData() {
  room_.Read(owner().transform(), viewRect(), hBar_.get(),
             m_HorizontalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport, vBar_.get(),
             m_VerticalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport);
}

void ScrollRect::SetLayoutHorizontal() {
  // A content change lays this object out without the canvas stages: read the bars afresh.
  UpdateCachedData();
  RectTransform* view = viewRect();
  if (!room_.drivesViewport() || !view) return;
  // The first callback re-measures after each change and rebuilds the content only when asked; the
  // second reads the resulting bounds.
  room_.LayOutViewport(
      *view, m_HorizontalScrollbarSpacing, m_VerticalScrollbarSpacing,
      [this](bool rebuildContent) {
        if (rebuildContent && m_Content) LayoutRebuilder::ForceRebuildLayoutImmediate(*m_Content);
        UpdateBounds();
      },
      [this](int a) { return ScrollingNeeded(a); });
  // Records what this layout assumed. UpdateScrollbarVisibility compares against it and asks for a
  // new layout only when the need has changed, not every frame.
  laidOutNeed_[0] = ScrollingNeeded(0);
  laidOutNeed_[1] = ScrollingNeeded(1);
}

// Uses the room_ data that SetLayoutHorizontal reads.
void ScrollRect::SetLayoutVertical() {
  room_.LayOutBars(hBar_.get(), vBar_.get(), m_HorizontalScrollbarSpacing, m_VerticalScrollbarSpacing,
                   ScrollingNeeded(0), ScrollingNeeded(1));
  UpdateBounds();
}

void ScrollRect::Rebuild(CanvasUpdate stage) {
  if (stage == CanvasUpdate::Prelayout) UpdateCachedData();
  if (stage != CanvasUpdate::PostLayout) return;
  UpdateBounds();
  UpdateScrollbars(Vector2());
  // Recording the state here means the next StepFrame raises no change event for the rebuild
  // alone.
  UpdatePrevData();
  hasRebuiltLayout_ = true;
}

// Unscaled time keeps scrolling at its normal pace when game time is slowed or paused.
void ScrollRect::OnLateStep() { StepFrame(World::Current().time().unscaledFrameTime()); }

// Layout and bounds come first because all later steps read them. A dragged view skips the spring
// and coasting, and only its velocity is sampled.
void ScrollRect::StepFrame(float dt) {
  RectTransform* c = m_Content.get();
  if (!c) return;
  EnsureLayoutHasRebuilt();
  UpdateBounds();
  UpdateScrollbarVisibility();
  Vector2 offset = CalculateOffset(Vector2());
  if (!dragging_ && (!(offset == Vector2()) || !(velocity_ == Vector2()))) {
    Vector2 position = c->anchoredPosition();
    for (int a = 0; a < 2; ++a) {
      // Past an edge the spring takes over from inertia on that axis, aiming at the present
      // position plus the offset that closes the gap.
      if (m_MovementType == MovementType::Elastic && At(offset, a) != 0) {
        float speed = At(velocity_, a);
        SetAt(position, a,
              SmoothDamp(At(c->anchoredPosition(), a), At(c->anchoredPosition(), a) + At(offset, a), speed,
                         m_Elasticity, kInfinity, dt));
        SetAt(velocity_, a, speed);
      } else if (m_Inertia) {
        // Raising the rate to the frame time makes the slowdown independent of frame rate: at a
        // rate of 0.25, a speed of 800 falls to 400 in half a second.
        float v = At(velocity_, a) * std::pow(m_DecelerationRate, dt);
        // Decay alone approaches zero without end; the cut-off lets the view come to rest.
        if (std::fabs(v) < 1) v = 0;
        SetAt(velocity_, a, v);
        SetAt(position, a, At(position, a) + v * dt);
      } else {
        SetAt(velocity_, a, 0);
      }
    }
    if (!(velocity_ == Vector2())) {
      if (m_MovementType == MovementType::Clamped) {
        // The correction is worked out again for the new position, and UpdateScrollbars below
        // receives this later value.
        offset = CalculateOffset(position - c->anchoredPosition());
        position = position + offset;
      }
      SetContentAnchoredPosition(position);
    }
  }
  // A zero frame time gives no velocity sample (it would divide by zero).
  if (dragging_ && m_Inertia && dt > 0) {
    const Vector2 sample = (c->anchoredPosition() - prevPosition_) * (1 / dt);
    // Blends towards the latest drag speed for use after release. At 0.02 seconds a fifth of the
    // difference is taken, so a sample of 500 lifts 0 to 100; from 0.1 seconds the sample replaces
    // the old speed.
    velocity_ = velocity_ + (sample - velocity_) * Clamp01(dt * 10);
  }
  // The record is renewed only after the event, so a change a listener makes to the position
  // becomes part of it.
  if (!(viewBounds_ == prevViewBounds_) || !(contentBounds_ == prevContentBounds_) || !(c->anchoredPosition() == prevPosition_)) {
    UpdateScrollbars(offset);
    onValueChanged.Invoke(normalizedPosition());
    UpdatePrevData();
  }
}

void ScrollRect::OnEnabled() {
  Listen(hBar_.get(), 0, true);
  Listen(vBar_.get(), 1, true);
  RegisterCanvasElementForLayoutRebuild(*this);
  // Bars may take room from the viewport, which only a layout pass gives them.
  if (hBar_ || vBar_) SetDirty();
}

void ScrollRect::OnDisabled() {
  UnRegisterCanvasElementForRebuild(*this);
  Listen(hBar_.get(), 0, false);
  Listen(vBar_.get(), 1, false);
  // Makes the next use after enabling run a fresh layout pass first.
  hasRebuiltLayout_ = false;
  velocity_ = Vector2();
  // Marked directly because SetDirty does nothing once the view is inactive.
  if (RectTransform* r = owner().rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(*r);
}

void ScrollRect::OnRectSizeChanged() {
  // The post-layout stage then measures the bounds again and resizes the bars.
  if (IsActive()) RegisterCanvasElementForLayoutRebuild(*this);
}

}  // namespace engine
