#pragma once
// List helpers driven by scripted pages: a scroll bar turned into a pager that eases to the
// nearest page after release, and the centring arithmetic of a jump to an item. Main thread.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/ui_scroll.h"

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

namespace ScrollRectUtil {
// The horizontal normalised position that centres item idx of total in a viewport of width
// `viewport` over content of width `content`: 0 when the content is narrower than the view, or
// for idx < 0 or no items.
float Jump2ItemPosition(float viewport, float content, int32_t idx, int32_t total);
// The vertical twin: 1 when the content is lower than the view, or for idx < 0 or no items.
float Jump2ItemVPosition(float viewport, float content, int32_t idx, int32_t total);
}  // namespace ScrollRectUtil
