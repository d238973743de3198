/*
 * Gives 2D float math on a plain pair of components that is passed and returned by value. The
 * arithmetic is inline and mostly constexpr, so constants can be folded at compile time, while the
 * operations declared without a body are defined elsewhere. Lengths build on the squared length,
 * and clamped interpolation on the unclamped form plus Clamp01. The 3D and 4D vector headers build
 * on this one.
 */
#pragma once
#include <string>

#include "engine/math/mathf.h"

namespace engine {

struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  // Declared const here because the struct is still incomplete at this point; the constexpr
  // definitions follow after its closing brace.
  static const Vector2 zero, one, up, down, left, right;

  float& operator[](int i);
  float operator[](int i) const;

  // Avoids the square root, which is enough for comparing lengths; compare against a squared
  // limit. Components beyond roughly 1.8e19 overflow to infinity here, and so in magnitude() too.
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Unit vector, or zero when the length is below 1e-5.
  Vector2 normalized() const;
  void Normalize() { *this = normalized(); }

  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b);
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t);
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  // Works per component, so the result may be neither input: (1, 5) and (3, 2) give (1, 2).
  static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y}; }
  static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }
  // Rotated 90 degrees counter-clockwise.
  static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
  static constexpr Vector2 Reflect(Vector2 dir, Vector2 normal);
  static Vector2 ClampMagnitude(Vector2 v, float maxLength);
  // Unsigned angle in degrees, [0, 180]; 0 when either vector is (nearly) zero.
  static float Angle(Vector2 from, Vector2 to);
  // As Angle, positive when `to` lies counter-clockwise of `from`.
  static float SignedAngle(Vector2 from, Vector2 to);

  // "(x, y)" with one decimal each.
  std::string ToString() const;
  // With another number format for the components ("F2", "G" ...).
  std::string ToString(const char* fmt) const;

  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
  // The divisor is a copy, so v /= v.x divides both components by the old x: (4, 2) becomes (1,
  // 0.5).
  constexpr Vector2& operator/=(float s) { x /= s; y /= s; return *this; }
  friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr Vector2 operator*(float s, Vector2 a) { return {a.x * s, a.y * s}; }
  friend constexpr Vector2 operator/(Vector2 a, float s) { return {a.x / s, a.y / s}; }
  // Exact comparison; see ApproxEqual.
  friend constexpr bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }
};

inline constexpr Vector2 Vector2::zero{0, 0};
inline constexpr Vector2 Vector2::one{1, 1};
inline constexpr Vector2 Vector2::up{0, 1};
inline constexpr Vector2 Vector2::down{0, -1};
inline constexpr Vector2 Vector2::left{-1, 0};
inline constexpr Vector2 Vector2::right{1, 0};

// With t = 1 rounding can miss b when the magnitudes differ widely: from 1e8 to 1 the difference
// rounds to -1e8 and the result is 0.
constexpr Vector2 Vector2::LerpUnclamped(Vector2 a, Vector2 b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
// The normal must have unit length, since it enters the product twice. Direction (1, -1) on normal
// (0, 1) gives f = 2 and (1, 1); normal (0, 2) would give (1, 7).
constexpr Vector2 Vector2::Reflect(Vector2 dir, Vector2 normal) {
  float f = -2.0f * Dot(normal, dir);
  return {f * normal.x + dir.x, f * normal.y + dir.y};
}

// Distance between a and b at most eps.
bool ApproxEqual(Vector2 a, Vector2 b, float eps = 1e-5f);

}  // namespace engine
