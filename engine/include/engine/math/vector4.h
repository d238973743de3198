/*
 * Gives 4D float math in which w is an ordinary fourth component: lengths, dot products,
 * interpolation and the operators all include it. Nothing here divides by w or treats it as a
 * homogeneous coordinate; that meaning comes from the caller, such as the matrix code that takes
 * these as columns, rows and clip planes. Values are plain copies without shared state.
 */
#pragma once
#include <string>

#include "engine/math/vector3.h"

namespace engine {

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_ = 0, float w_ = 0) : x(x_), y(y_), z(z_), w(w_) {}
  // w defaults to 0, so a matrix product ignores the translation column, as suits a direction.
  // Pass 1 to transform a position.
  explicit constexpr Vector4(Vector3 v, float w_ = 0) : x(v.x), y(v.y), z(v.z), w(w_) {}
  explicit constexpr Vector4(Vector2 v, float z_ = 0, float w_ = 0) : x(v.x), y(v.y), z(z_), w(w_) {}

  static const Vector4 zero, one;

  constexpr Vector2 xy() const { return {x, y}; }
  // Drops w without dividing by it, so a projected result still needs its perspective divide.
  constexpr Vector3 xyz() const { return {x, y, z}; }
  float& operator[](int i);
  float operator[](int i) const;

  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  // Unit vector, or zero when the length is below 1e-5.
  Vector4 normalized() const;
  void Normalize() { *this = normalized(); }

  // With a plane (a, b, c, d) and a point whose w is 1 this yields a x + b y + c z + d: (0, 0, -1,
  // -0.5) with (0, 0, -2, 1) gives 1.5, the positive side.
  static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float Distance(Vector4 a, Vector4 b);
  static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  }
  static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
  static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta);
  static constexpr Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
  // A comparison with NaN is false, so the component of b is taken whenever either one is NaN; Max
  // does the same.
  static constexpr Vector4 Min(Vector4 a, Vector4 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, a.w < b.w ? a.w : b.w};
  }
  static constexpr Vector4 Max(Vector4 a, Vector4 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, a.w > b.w ? a.w : b.w};
  }
  // Projection onto the line of `onNormal`; zero when onNormal is (nearly) zero.
  static Vector4 Project(Vector4 v, Vector4 onNormal);

  // "(x, y, z, w)" with one decimal each.
  std::string ToString() const;
  std::string ToString(const char* fmt) const;

  constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
  constexpr Vector4& operator+=(Vector4 o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
  constexpr Vector4& operator-=(Vector4 o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
  constexpr Vector4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
  constexpr Vector4& operator/=(float s) { x /= s; y /= s; z /= s; w /= s; return *this; }
  friend constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
  // Two points with w = 1 subtract to w = 0, a direction, whereas adding them gives w = 2.
  friend constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
  friend constexpr Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
  friend constexpr Vector4 operator*(float s, Vector4 a) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
  // Divides w as well, so dividing by v.w turns a nonzero w into 1; a zero divisor is not checked
  // and gives infinities or NaN.
  friend constexpr Vector4 operator/(Vector4 a, float s) { return {a.x / s, a.y / s, a.z / s, a.w / s}; }
  // Exact comparison; see ApproxEqual.
  friend constexpr bool operator==(Vector4 a, Vector4 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }
};

inline constexpr Vector4 Vector4::zero{0, 0, 0, 0};
// w is 1 here too, unlike a Vector4 built from Vector3::one with the default w.
inline constexpr Vector4 Vector4::one{1, 1, 1, 1};

// Distance between a and b at most eps.
bool ApproxEqual(Vector4 a, Vector4 b, float eps = 1e-5f);

}  // namespace engine
