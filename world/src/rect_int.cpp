/*
 * Keeps an inner window centred on a moving cell inside a larger outer one that follows only when
 * it must, with positions worked out in 64 bits and saturated to int32.
 */
#include "world/rect_int.h"

#include <limits>

#include "engine/type_registry.h"

namespace Tolvane {

namespace {
int32_t Clamp32(int64_t v) {
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}
}  // namespace

void RectInt::Describe(engine::TypeBuilder<RectInt>& t) {
  t.Field("x", &RectInt::x).Field("y", &RectInt::y).Field("width", &RectInt::width).Field("height", &RectInt::height);
}

void DoubleBuffer::Init(engine::Int2 innerSize, engine::Int2 outterSize, engine::Int2 centerPos) {
  m_Inner = {0, 0, innerSize.x, innerSize.y};
  m_Outer = {0, 0, outterSize.x, outterSize.y};
  halfSizeOffset_ = {(outterSize.x - innerSize.x) / 2, (outterSize.y - innerSize.y) / 2};
  UpdateInnerPos(centerPos);
  // UpdateInnerPos may find the inner window already inside the outer one, still at the origin,
  // and leave it there, so the outer one is placed once more.
  PlaceOuter();
}

void DoubleBuffer::PlaceOuter() {
  m_Outer.x = Clamp32(int64_t{m_Inner.x} - halfSizeOffset_.x);
  m_Outer.y = Clamp32(int64_t{m_Inner.y} - halfSizeOffset_.y);
}

bool DoubleBuffer::UpdateInnerPos(engine::Int2 c) {
  m_Inner.x = Clamp32(int64_t{c.x} - m_Inner.width / 2);
  m_Inner.y = Clamp32(int64_t{c.y} - m_Inner.height / 2);
  // Both corners must lie in the outer window, otherwise part of the inner one would be uncovered.
  if (m_Outer.Contains(m_Inner.xMin(), m_Inner.yMin()) && m_Outer.Contains(m_Inner.xMax(), m_Inner.yMax()))
    return false;
  PlaceOuter();
  return true;
}

}  // namespace Tolvane
