#pragma once
// 2D rectangle as position (its minimum corner) and size. Setting a min edge keeps the max edge
// where it is (the size changes); setting a max edge keeps the min edge.
#include <string>

#include "engine/math/vector2.h"

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
  constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr void SetXMin(float v) { float mx = xMax(); x = v; width = mx - v; }
  constexpr void SetYMin(float v) { float my = yMax(); y = v; height = my - v; }
  constexpr void SetXMax(float v) { width = v - x; }
  constexpr void SetYMax(float v) { height = v - y; }

  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr Vector2 min() const { return {xMin(), yMin()}; }
  constexpr Vector2 max() const { return {xMax(), yMax()}; }
  constexpr void SetPosition(Vector2 p) { x = p.x; y = p.y; }
  constexpr void SetSize(Vector2 s) { width = s.x; height = s.y; }
  constexpr void SetCenter(Vector2 c) { x = c.x - width * 0.5f; y = c.y - height * 0.5f; }
  constexpr void SetMin(Vector2 v) { SetXMin(v.x); SetYMin(v.y); }
  constexpr void SetMax(Vector2 v) { SetXMax(v.x); SetYMax(v.y); }

  // Min edges inclusive, max edges exclusive. A rect of negative size contains nothing unless
  // allowInverse, which treats it as the rect between its edges.
  bool Contains(Vector2 p, bool allowInverse = false) const;
  // Interiors overlap (touching edges do not count).
  bool Overlaps(const Rect& o, bool allowInverse = false) const;

  // Point at normalised coordinates (0..1 clamped) and back.
  static Vector2 NormalizedToPoint(const Rect& r, Vector2 normalized);
  static Vector2 PointToNormalized(const Rect& r, Vector2 point);

  // "(x:0.00, y:0.00, width:0.00, height:0.00)".
  std::string ToString() const;

  friend constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }
};

}  // namespace engine
