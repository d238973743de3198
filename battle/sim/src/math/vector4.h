#pragma once
// Quarrin::Vector4: a four-component value offered for completeness (nothing in the battle uses
// it). Converts implicitly to and from Vector2 and Vector3, dropping or zero-filling components.
#include <any>
#include <cstdint>

#include "battle_sim/math/fix.h"
#include "battle_sim/math/vector2.h"
#include "battle_sim/math/vector3.h"

namespace Quarrin {

struct Vector4 {
  Fix x;
  Fix y;
  Fix z;
  Fix w;

  constexpr Vector4() = default;
  constexpr Vector4(Fix x_, Fix y_, Fix z_, Fix w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vector4(Fix x_, Fix y_, Fix z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector4(Fix x_, Fix y_) : x(x_), y(y_) {}
  constexpr Vector4(Vector3 v) : x(v.x), y(v.y), z(v.z) {}  // NOLINT: implicit by design
  constexpr Vector4(Vector2 v) : x(v.x), y(v.y) {}          // NOLINT: implicit by design
  constexpr operator Vector3() const { return {x, y, z}; }  // NOLINT: implicit by design
  constexpr operator Vector2() const { return {x, y}; }     // NOLINT: implicit by design

  friend constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
  friend constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
  friend constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
  friend constexpr Vector4 operator*(Vector4 a, Fix d) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
  friend constexpr Vector4 operator*(Fix d, Vector4 a) { return {a.x * d, a.y * d, a.z * d, a.w * d}; }
  friend constexpr Vector4 operator/(Vector4 a, Fix d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
  friend constexpr bool operator==(Vector4 a, Vector4 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }

  // Sum of the four products, left to right.
  static constexpr Fix Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static constexpr Fix SqrMagnitude(Vector4 v) { return Dot(v, v); }
  constexpr Fix SqrMagnitude() const { return Dot(*this, *this); }

  constexpr bool Equals(Vector4 other) const { return *this == other; }
  bool Equals(const std::any& other) const;
  constexpr int32_t GetHashCode() const {
    return static_cast<int32_t>(static_cast<uint32_t>(x.GetHashCode()) ^
                                (static_cast<uint32_t>(y.GetHashCode()) << 2) ^
                                static_cast<uint32_t>(z.GetHashCode() >> 2) ^
                                static_cast<uint32_t>(w.GetHashCode() >> 1));
  }
};

}  // namespace Quarrin
