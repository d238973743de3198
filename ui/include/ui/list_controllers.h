#pragma once
// List helpers driven by scripted pages: a scroll bar turned into a pager that eases to the
// nearest page after release, a scroll view nested in one of the other direction, and jumps
// that centre an item or a point. Main thread.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/math/vector2.h"
#include "engine/ui_scroll.h"

class ScrollerController;

class AutoScrollView final : public engine::Component {
  ENGINE_COMPONENT(AutoScrollView, "AutoScrollView", engine::Component)

 public:
  static constexpr float SMOOTH_TIME = 0.2f;
  AutoScrollView() = default;
  int32_t m_PageCount = 0;
  engine::Ref<engine::Scrollbar> m_Scrollbar;
  std::function<void(int32_t)> actionCallBack;
  float mTargetValue = 0;
  float mMoveSpeed = 0;
  bool mNeedMove = false;
  int32_t m_Index = 0;
  std::vector<float> m_TargetValueList;
  std::vector<float> m_StopValueList;

  // Page i's target and switch values; a new count replaces the old pages (a second call does
  // not search the first call's values), and a single page sits at 0.
  void SetPageCount(int32_t count);
  void OnPointerDown() { mNeedMove = false; }
  void OnPointerUp();

 protected:
  void OnStep() override;
};

// A scroll view inside one that scrolls the other way: each drag decides at its start, by its
// first movement, whether it is this view's (along its own direction) or the outer one's.
class VHScrollRect final : public engine::ScrollRect {
  ENGINE_COMPONENT(VHScrollRect, "VHScrollRect", engine::ScrollRect)

 public:
  VHScrollRect() = default;
  engine::Ref<engine::ScrollRect> parentScroll;
  engine::Ref<ScrollerController> parentEnhanced;  // the outer recycling list's controller
  bool isVertical = false;
  bool isSelf = false;
  static void Describe(engine::TypeBuilder<VHScrollRect>& t);

  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;
};

namespace ScrollRectUtil {
// The horizontal normalised position that centres item idx of total in a viewport of width
// `viewport` over content of width `content`: 0 when the content is narrower than the view, or
// for idx < 0 or no items.
float Jump2ItemPosition(float viewport, float content, int32_t idx, int32_t total);
// The vertical twin: 1 when the content is lower than the view, or for idx < 0 or no items.
float Jump2ItemVPosition(float viewport, float content, int32_t idx, int32_t total);
// The same jumps on a scroll view (Jump2ItemH is Jump2Item).
void Jump2Item(engine::ScrollRect& scrollRect, int32_t idx, int32_t total);
inline void Jump2ItemH(engine::ScrollRect& scrollRect, int32_t idx, int32_t total) { Jump2Item(scrollRect, idx, total); }
void Jump2ItemV(engine::ScrollRect& scrollRect, int32_t idx, int32_t total);
// The normalised position that centres a point of the content (x from its left edge, y from
// its top edge, downwards negative); an axis without a scroll range goes to 0.
engine::Vector2 Jump2PosPosition(engine::Vector2 viewport, engine::Vector2 content, engine::Vector2 localPos);
void Jump2Pos(engine::ScrollRect& scrollRect, engine::Vector2 localPos);
}  // namespace ScrollRectUtil
