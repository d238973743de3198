#pragma once
// Scalar and vector helpers of the avoidance simulator, in fixed point. Products round toward
// minus infinity and quotients toward zero (a zero divisor returns the dividend), so every
// formula is written in one operand order and never rearranged.
#include "battle_sim/math/fix.h"
#include "battle_sim/math/mathf.h"
#include "battle_sim/math/vector2.h"

namespace RVO {

using Quarrin::Fix;
using Quarrin::Vector2;

// A directed line; velocities on its left side (det(direction, point - v) <= 0) satisfy it.
struct Line {
  Vector2 direction;
  Vector2 point;
};

class RVOMath {
 public:
  // Raw 4 (about 0.00098): determinants of this size or less count as parallel.
  static constexpr Fix RVO_EPSILON = Fix::FromFraction(1, 1000);

  static constexpr Fix sqr(Fix s) { return s * s; }
  static constexpr Fix absSq(Vector2 v) { return (v.x * v.x) + (v.y * v.y); }
  static constexpr Fix sqrt(Fix s) { return Quarrin::Mathf::Sqrt(s); }
  static constexpr Fix abs(Vector2 v) { return sqrt(absSq(v)); }
  static constexpr Fix det(Vector2 a, Vector2 b) { return (a.x * b.y) - (a.y * b.x); }
  static constexpr Fix dot(Vector2 a, Vector2 b) { return Vector2::Dot(a, b); }
  // Positive when c lies left of the line a -> b.
  static constexpr Fix leftOf(Vector2 a, Vector2 b, Vector2 c) { return det(a - c, b - a); }
  static constexpr Fix fabs(Fix s) { return s < Fix::Zero ? -s : s; }
  static constexpr Vector2 normalize(Vector2 v) {
    const Fix length = abs(v);
    return length == Fix::Zero ? v : v / length;
  }
  // Squared distance from c to the segment a-b.
  static constexpr Fix distSqPointLineSegment(Vector2 a, Vector2 b, Vector2 c) {
    const Fix r = dot(c - a, b - a) / absSq(b - a);
    if (r < Fix::Zero) return absSq(c - a);
    if (r > Fix::One) return absSq(c - b);
    return absSq(c - (a + r * (b - a)));
  }
};

}  // namespace RVO
