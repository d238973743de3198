#pragma once
// Quarrin::Rect: an axis-aligned rectangle (a unit's body, the battle area). x and y are the
// corner with the smallest coordinates. The constructor and SetPos keep halfWidth = width / 2,
// halfHeight = height / 2 (Fix by int, toward zero) and m_Center = (x + halfWidth,
// y + halfHeight); the edge setters change only their own field and leave those stale until
// the next SetPos.
#include <string>

#include "battle_sim/math/fix.h"
#include "battle_sim/math/vector2.h"

namespace Quarrin {

struct Rect {
  Fix x;
  Fix y;
  Fix width;
  Fix height;
  Fix halfWidth;
  Fix halfHeight;
  Vector2 m_Center;

  constexpr Rect() = default;
  constexpr Rect(Fix left, Fix top, Fix width_, Fix height_)
      : x(left),
        y(top),
        width(width_),
        height(height_),
        halfWidth(width_ / 2),
        halfHeight(height_ / 2),
        m_Center(x + halfWidth, y + halfHeight) {}

  static constexpr Rect MinMaxRect(Fix minx, Fix miny, Fix maxx, Fix maxy) {
    return Rect(minx, miny, maxx - minx, maxy - miny);
  }

  // Moves the rectangle so that its centre is pos; the size stays.
  constexpr void SetPos(Vector2 pos) {
    m_Center = pos;
    x = pos.x - halfWidth;
    y = pos.y - halfHeight;
  }

  constexpr Vector2 center() const { return m_Center; }
  constexpr Fix xMin() const { return x; }
  constexpr void xMin(Fix value) { x = value; }
  constexpr Fix xMax() const { return x + width; }
  constexpr void xMax(Fix value) { width = value - x; }
  constexpr Fix yMin() const { return y; }
  constexpr void yMin(Fix value) { y = value; }
  constexpr Fix yMax() const { return y + height; }
  constexpr void yMax(Fix value) { height = value - y; }

  // Strict: rectangles that only touch do not overlap.
  constexpr bool Overlaps(const Rect& other) const {
    return other.xMax() > x && other.x < xMax() && other.yMax() > y && other.y < yMax();
  }
  // Inclusive on every edge.
  constexpr bool Contains(const Rect& rect) const {
    return rect.x >= x && rect.xMax() <= xMax() && rect.y >= y && rect.yMax() <= yMax();
  }
  // The low edges belong to the rectangle, the high edges do not.
  constexpr bool ContainsPoint(const Vector2& point) const {
    return x <= point.x && point.x < xMax() && y <= point.y && point.y < yMax();
  }

  // "[x,y,xMax,yMax]".
  std::string ToString() const;
};

}  // namespace Quarrin
