/*
 * Snaps a paged scrollbar to the nearest page, works out normalized scroll positions that centre
 * an item or point, and shares drags between nested scroll views. SetPageCount builds the tables
 * from which OnPointerUp picks a page, and OnStep then eases the bar there and reports the index.
 * The Jump2 functions split the arithmetic from the code that applies it to a ScrollRect.
 * VHScrollRect chooses between itself and its outer view when a drag begins and keeps that choice
 * until the next one.
 */
#include "ui/list_controllers.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/rect_transform.h"
#include "engine/world.h"
#include "ui/widgets.h"

void AutoScrollView::SetPageCount(int32_t count) {
  m_TargetValueList.clear();
  m_StopValueList.clear();
  m_PageCount = std::max(0, count);
  // A single page is handled apart because the step below would divide by zero. Zero or negative
  // counts leave both lists empty.
  if (m_PageCount == 1) {
    m_TargetValueList.push_back(0);
    m_StopValueList.push_back(1);
    return;
  }
  if (m_PageCount < 1) return;
  const float step = 1.0f / static_cast<float>(m_PageCount - 1);
  for (int32_t i = 0; i < m_PageCount; ++i) {
    // Targets are evenly spaced and stops lie halfway to the next target. Five pages give targets
    // 0, 0.25, 0.5, 0.75, 1 and stops 0.125, 0.375, 0.625, 0.875, 1.125. The last target is
    // written as exactly 1 to avoid rounding error.
    const float target = i == 0 ? 0.0f : i == m_PageCount - 1 ? 1.0f : step * static_cast<float>(i);
    m_TargetValueList.push_back(target);
    m_StopValueList.push_back(step * static_cast<float>(i) + step / 2);
  }
}

void AutoScrollView::OnPointerUp() {
  mNeedMove = true;
  // Drops speed left from an earlier move, so the easing starts from rest.
  mMoveSpeed = 0;
  engine::Scrollbar* bar = m_Scrollbar.get();
  if (!bar || m_TargetValueList.empty()) return;
  const float v = bar->value();
  if (m_TargetValueList.size() == 1) {
    m_Index = 0;
    mTargetValue = 0;
  } else if (v <= 0) {
    m_Index = 0;
    mTargetValue = 0;
  } else if (v >= 1) {
    m_Index = static_cast<int32_t>(m_TargetValueList.size()) - 1;
    mTargetValue = 1;
  } else {
    for (size_t i = 0; i < m_StopValueList.size(); ++i)
      if (m_StopValueList[i] >= v) {
        m_Index = static_cast<int32_t>(i);
        mTargetValue = m_TargetValueList[i];
        break;
      }
  }
}

void AutoScrollView::OnStep() {
  engine::Scrollbar* bar = m_Scrollbar.get();
  if (!mNeedMove || !bar) return;
  if (std::fabs(bar->value() - mTargetValue) >= 0.01f) {
    const float dt = engine::World::Current().time().frameTime();
    // SmoothDamp updates mMoveSpeed, which carries the speed from one step to the next.
    bar->SetValue(engine::SmoothDamp(bar->value(), mTargetValue, mMoveSpeed, SMOOTH_TIME, engine::kInfinity, dt));
    return;
  }
  bar->SetValue(mTargetValue);
  // Cleared before the callback, so the callback can start another move without it being cancelled
  // here.
  mNeedMove = false;
  if (actionCallBack) actionCallBack(m_Index);
}

namespace ScrollRectUtil {

float Jump2ItemPosition(float viewport, float content, int32_t idx, int32_t total) {
  // Content that fits the viewport has nowhere to scroll, and equal sizes would divide by zero
  // below.
  if (idx < 0 || total == 0 || content < viewport || content == viewport) return 0;
  const float t = static_cast<float>(total);
  // Puts the item's centre in the middle of the viewport. With viewport 400, content 1000 and item
  // 5 of 10, the centre is at 550 and the ratio is (200 - 550) / -600 = 0.583. Item 0 gives -0.25,
  // which clamps to 0.
  const float ratio = (viewport / 2 - (static_cast<float>(idx) / t + 0.5f / t) * content) / (viewport - content);
  return std::clamp(ratio, 0.0f, 1.0f);
}

float Jump2ItemVPosition(float viewport, float content, int32_t idx, int32_t total) {
  if (idx < 0 || total == 0 || content < viewport || content == viewport) return 1;
  // Vertical positions count from the bottom, with 1 at the top, so the ratio is mirrored: 0.583
  // becomes 0.417.
  return std::clamp(1 - Jump2ItemPosition(viewport, content, idx, total), 0.0f, 1.0f);
}

namespace {

engine::Vector2 SizeOf(const engine::RectTransform* r) { return r ? r->rect().size() : engine::Vector2(); }

}  // namespace

void Jump2Item(engine::ScrollRect& scrollRect, int32_t idx, int32_t total) {
  // Set first, so a negative index or an empty list leaves the view at its start.
  scrollRect.SetHorizontalNormalizedPosition(0);
  if (idx < 0 || total == 0) return;
  scrollRect.SetHorizontalNormalizedPosition(
      Jump2ItemPosition(SizeOf(scrollRect.viewRect()).x, SizeOf(scrollRect.content()).x, idx, total));
}

void Jump2ItemV(engine::ScrollRect& scrollRect, int32_t idx, int32_t total) {
  scrollRect.SetVerticalNormalizedPosition(1);
  if (idx < 0 || total == 0) return;
  scrollRect.SetVerticalNormalizedPosition(
      Jump2ItemVPosition(SizeOf(scrollRect.viewRect()).y, SizeOf(scrollRect.content()).y, idx, total));
}

engine::Vector2 Jump2PosPosition(engine::Vector2 viewport, engine::Vector2 content, engine::Vector2 localPos) {
  // Adding the content height turns a y that runs down from the top edge into a height above the
  // bottom. For y = -300, content 1000 and viewport 400, that is 700, less 200 for half the
  // viewport, so 500 / 600 = 0.833.
  const engine::Vector2 p = engine::Vector2(localPos.x, localPos.y + content.y) - viewport * 0.5f;
  const engine::Vector2 d = content - viewport;
  // An axis with no room to scroll, or a position that is not finite, gives 0.
  auto axis = [](float p, float d) { return d > 0 && std::isfinite(p) ? std::clamp(p / d, 0.0f, 1.0f) : 0.0f; };
  return engine::Vector2(axis(p.x, d.x), axis(p.y, d.y));
}

void Jump2Pos(engine::ScrollRect& scrollRect, engine::Vector2 localPos) {
  scrollRect.SetNormalizedPosition(engine::Vector2(1, 1));
  scrollRect.SetNormalizedPosition(
      Jump2PosPosition(SizeOf(scrollRect.viewRect()), SizeOf(scrollRect.content()), localPos));
}

}  // namespace ScrollRectUtil

// ---- nested scroll views ----

void VHScrollRect::Describe(engine::TypeBuilder<VHScrollRect>& t) {
  t.Field("parentScroll", &VHScrollRect::parentScroll)
      .Field("parentEnhanced", &VHScrollRect::parentEnhanced)
      .Field("isVertical", &VHScrollRect::isVertical);
}

void VHScrollRect::OnBeginDrag(engine::PointerEventData& data) {
  const float dx = std::fabs(data.delta.x), dy = std::fabs(data.delta.y);
  // Decided once per drag, so begin, move and end reach the same scroll view. An exact diagonal
  // goes to the outer one.
  isSelf = isVertical ? dx < dy : dx > dy;
  if (isSelf) ScrollRect::OnBeginDrag(data);
  else if (engine::ScrollRect* outer = parentScroll.get()) outer->OnBeginDrag(data);
}

void VHScrollRect::OnDrag(engine::PointerEventData& data) {
  if (isSelf) {
    ScrollRect::OnDrag(data);
    return;
  }
  if (ScrollerController* c = parentEnhanced.get())
    if (scroller::Scroller* list = c->myScroller.get())
      list->SetScrollPosition(list->ScrollPosition() + (isVertical ? -data.delta.x : data.delta.y));
  if (engine::ScrollRect* outer = parentScroll.get()) outer->OnDrag(data);
}

void VHScrollRect::OnEndDrag(engine::PointerEventData& data) {
  if (isSelf) ScrollRect::OnEndDrag(data);
  else if (engine::ScrollRect* outer = parentScroll.get()) outer->OnEndDrag(data);
}
