#include "ui/list_controllers.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"
#include "engine/world.h"

void AutoScrollView::SetPageCount(int32_t count) {
  m_TargetValueList.clear();
  m_StopValueList.clear();
  m_PageCount = std::max(0, count);
  if (m_PageCount == 1) {
    m_TargetValueList.push_back(0);
    m_StopValueList.push_back(1);
    return;
  }
  if (m_PageCount < 1) return;
  const float step = 1.0f / static_cast<float>(m_PageCount - 1);
  for (int32_t i = 0; i < m_PageCount; ++i) {
    const float target = i == 0 ? 0.0f : i == m_PageCount - 1 ? 1.0f : step * static_cast<float>(i);
    m_TargetValueList.push_back(target);
    m_StopValueList.push_back(step * static_cast<float>(i) + step / 2);
  }
}

void AutoScrollView::OnPointerUp() {
  mNeedMove = true;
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
    bar->SetValue(engine::SmoothDamp(bar->value(), mTargetValue, mMoveSpeed, SMOOTH_TIME, engine::kInfinity, dt));
    return;
  }
  bar->SetValue(mTargetValue);
  mNeedMove = false;
  if (actionCallBack) actionCallBack(m_Index);
}

namespace ScrollRectUtil {

float Jump2ItemPosition(float viewport, float content, int32_t idx, int32_t total) {
  if (idx < 0 || total == 0 || content < viewport || content == viewport) return 0;
  const float t = static_cast<float>(total);
  const float ratio = (viewport / 2 - (static_cast<float>(idx) / t + 0.5f / t) * content) / (viewport - content);
  return std::clamp(ratio, 0.0f, 1.0f);
}

float Jump2ItemVPosition(float viewport, float content, int32_t idx, int32_t total) {
  if (idx < 0 || total == 0 || content < viewport || content == viewport) return 1;
  return std::clamp(1 - Jump2ItemPosition(viewport, content, idx, total), 0.0f, 1.0f);
}

}  // namespace ScrollRectUtil
