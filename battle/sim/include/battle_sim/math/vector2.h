#pragma once
// Quarrin::Vector2: a position, direction or velocity on the battle plane. Every operation is
// built from the Fix operators in the order written, so it inherits their rounding: products
// round toward minus infinity, quotients toward zero (a zero divisor returns the dividend
// component), lengths are Mathf::Sqrt of the sum of the already-rounded squares. Raw (1, 1)
// therefore has length 0.
#include <any>
#include <cstdint>
#include <string>
#include <string_view>

#include "battle_sim/math/fix.h"
#include "battle_sim/math/mathf.h"

namespace Quarrin {

struct Vector2 {
  Fix x;
  Fix y;

  static const Vector2 Zero;
  static const Vector2 One;
  static const Vector2 MaxValue;
  static const Vector2 MinValue;

  constexpr Vector2() = default;
  constexpr explicit Vector2(Fix value) : x(value), y(value) {}
  constexpr Vector2(Fix x_, Fix y_) : x(x_), y(y_) {}

  friend constexpr Vector2 operator+(Vector2 v, Vector2 w) { return {v.x + w.x, v.y + w.y}; }
  friend constexpr Vector2 operator-(Vector2 v, Vector2 w) { return {v.x - w.x, v.y - w.y}; }
  friend constexpr Vector2 operator+(Vector2 v) { return v; }
  friend constexpr Vector2 operator-(Vector2 v) { return {-v.x, -v.y}; }
  friend constexpr Vector2 operator*(Vector2 v, Fix s) { return {v.x * s, v.y * s}; }
  friend constexpr Vector2 operator*(Fix s, Vector2 v) { return {v.x * s, v.y * s}; }
  friend constexpr Vector2 operator*(Vector2 v, Vector2 w) { return {v.x * w.x, v.y * w.y}; }
  friend constexpr Vector2 operator/(Vector2 v, Fix s) { return {v.x / s, v.y / s}; }
  friend constexpr Vector2 operator/(Fix s, Vector2 v) { return {s / v.x, s / v.y}; }
  friend constexpr Vector2 operator/(Vector2 v, Vector2 w) { return {v.x / w.x, v.y / w.y}; }
  friend constexpr bool operator==(Vector2 v, Vector2 w) { return v.x == w.x && v.y == w.y; }

  constexpr Fix sqrMagnitude() const { return x * x + y * y; }
  constexpr Fix SqrMagnitude() const { return sqrMagnitude(); }
  static constexpr Fix SqrMagnitude(Vector2 v) { return v.sqrMagnitude(); }
  constexpr Fix magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
  constexpr Fix Magnitude() const { return magnitude(); }
  static constexpr Fix Magnitude(Vector2 v) { return v.magnitude(); }

  // In place; a vector of length 0 is left as it is.
  constexpr void Normalize() {
    const Fix m = magnitude();
    if (m != 0) {
      x = x / m;
      y = y / m;
    }
  }
  static constexpr Vector2 Normalize(Vector2 v) {
    v.Normalize();
    return v;
  }

  static constexpr Fix Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static constexpr Fix DistanceSquared(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude(); }
  static constexpr Fix Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static constexpr Fix Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
  // Cross product of p1 - p0 and p2 - p0: positive when p2 lies counter-clockwise of p1 as
  // seen from p0, zero when the three are collinear.
  static constexpr Fix Cross(Vector2 p1, Vector2 p2, Vector2 p0) {
    return (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
  }
  static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
  static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }

  // Target when within reach; otherwise one step whose direction is rounded before it is
  // scaled, so the step is not exactly maxDistanceDelta long (battles rely on that rounding).
  static constexpr Vector2 MoveTowards(Vector2 current, Vector2 target, Fix maxDistanceDelta) {
    const Vector2 d = target - current;
    const Fix m = d.magnitude();
    if (m <= maxDistanceDelta || m == 0) return target;
    return {current.x + (d.x / m) * maxDistanceDelta, current.y + (d.y / m) * maxDistanceDelta};
  }

  constexpr bool Equals(Vector2 other) const { return *this == other; }
  bool Equals(const std::any& other) const;
  constexpr int32_t GetHashCode() const {
    return static_cast<int32_t>((static_cast<uint32_t>(x.GetHashCode()) * 397u) ^
                                static_cast<uint32_t>(y.GetHashCode()));
  }
  // "(x, y)", each component in Fix's text with the given format.
  std::string ToString(std::string_view format = {}) const;
};

inline constexpr Vector2 Vector2::Zero{Fix::Zero, Fix::Zero};
inline constexpr Vector2 Vector2::One{Fix::One, Fix::One};
inline constexpr Vector2 Vector2::MaxValue{Fix::MaxValue, Fix::MaxValue};
inline constexpr Vector2 Vector2::MinValue{Fix::MinValue, Fix::MinValue};

}  // namespace Quarrin
