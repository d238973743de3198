#pragma once
// Integer cell rectangles (max edges excluded) and the window tests the streaming layers use.
#include <cstdint>

#include "engine/math/int2.h"

namespace engine {
template <class T> class TypeBuilder;
}

namespace Tolvane {

struct RectInt {
  int32_t x = 0, y = 0, width = 0, height = 0;
  constexpr RectInt() = default;
  constexpr RectInt(int32_t x_, int32_t y_, int32_t w, int32_t h) : x(x_), y(y_), width(w), height(h) {}
  static RectInt MinMax(engine::Int2 mn, engine::Int2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
  // 64-bit edges: a rectangle near the int32 limits does not wrap.
  int64_t xMin() const { return x; }
  int64_t yMin() const { return y; }
  int64_t xMax() const { return int64_t{x} + width; }
  int64_t yMax() const { return int64_t{y} + height; }
  engine::Int2 min() const { return {x, y}; }
  engine::Int2 size() const { return {width, height}; }
  // Half-open cell test of a point given by 64-bit coordinates.
  bool Contains(int64_t px, int64_t py) const { return px >= xMin() && px < xMax() && py >= yMin() && py < yMax(); }
  friend bool operator==(const RectInt&, const RectInt&) = default;
  // Fields x, y, width, height, so that scene components can hold rectangles.
  static void Describe(engine::TypeBuilder<RectInt>& t);
};

class RectIntUtil {
 public:
  RectIntUtil() = delete;
  // Edges that only touch do not overlap.
  static bool Overlaps(const RectInt& a, const RectInt& b) {
    return b.xMin() < a.xMax() && a.xMin() < b.xMax() && b.yMin() < a.yMax() && a.yMin() < b.yMax();
  }
  static bool Contains(const RectInt& a, const RectInt& b) {
    return a.Contains(b.xMin(), b.yMin()) && a.Contains(b.xMax(), b.yMax());
  }
  // Overlaps, or a holds b's min corner, or b's (excluded) max corner.
  static bool ContainOrOverlap(const RectInt& a, const RectInt& b) {
    return Overlaps(a, b) || a.Contains(b.xMin(), b.yMin()) || a.Contains(b.xMax(), b.yMax());
  }
};

// An inner window that follows the centre and an outer one that moves only once the inner
// window leaves it.
class DoubleBuffer {
 public:
  void Init(engine::Int2 innerSize, engine::Int2 outterSize, engine::Int2 centerPos);
  // True when the outer window moved.
  bool UpdateInnerPos(engine::Int2 centerPos);
  const RectInt& GetOuter() const { return m_Outer; }
  const RectInt& GetInner() const { return m_Inner; }
  engine::Int2 halfSizeOffset() const { return halfSizeOffset_; }

 private:
  void PlaceOuter();
  RectInt m_Inner;
  RectInt m_Outer;
  engine::Int2 halfSizeOffset_;
};

}  // namespace Tolvane
