/*
 * Carries out three-component vector arithmetic in fixed point, from plain sums up to projection,
 * reflection and stepped movement. Lengths flow one way: sqrMagnitude feeds magnitude, which
 * Normalize and MoveTowards divide by, so rounding in the squares reaches each of them. The static
 * functions take their vectors by value and return a new one, while Set, the indexer and the
 * non-static Normalize and Scale change the object itself. Regrouping an expression can change the
 * low bits of a result.
 */
#pragma once
// Quarrin::Vector3: a point with a height. A battle point is (ground x, height, ground y).
// Rounding as for Vector2 (Fix operators in the order written). Unlike Vector2, normalising a
// vector of length 0 gives the zero vector.
#include <any>
#include <cstdint>
#include <string>

#include "battle_sim/math/fix.h"
#include "battle_sim/math/mathf.h"

namespace Quarrin {

struct Vector3 {
  Fix x;
  Fix y;
  Fix z;

  // Only declared here because the class is still incomplete at this point; the constexpr
  // definition follows the class. The functions below can build a Vector3 because their bodies are
  // compiled once the class is complete.
  static const Vector3 one;
  static constexpr Vector3 zero() { return {Fix::Zero, Fix::Zero, Fix::Zero}; }
  static constexpr Vector3 forward() { return {Fix::Zero, Fix::Zero, Fix::One}; }
  static constexpr Vector3 back() { return {Fix::Zero, Fix::Zero, -Fix::One}; }
  static constexpr Vector3 up() { return {Fix::Zero, Fix::One, Fix::Zero}; }
  static constexpr Vector3 down() { return {Fix::Zero, -Fix::One, Fix::Zero}; }
  static constexpr Vector3 left() { return {-Fix::One, Fix::Zero, Fix::Zero}; }
  static constexpr Vector3 right() { return {Fix::One, Fix::Zero, Fix::Zero}; }

  constexpr Vector3() = default;
  constexpr Vector3(Fix x_, Fix y_, Fix z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(Fix x_, Fix y_) : x(x_), y(y_) {}

  // 0, 1, 2 select x, y, z; any other index throws std::out_of_range "Invalid Vector3 index!".
  Fix& operator[](int index);
  Fix operator[](int index) const;
  constexpr void Set(Fix newX, Fix newY, Fix newZ) {
    x = newX;
    y = newY;
    z = newZ;
  }

  friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3 operator*(Vector3 a, Fix d) { return {a.x * d, a.y * d, a.z * d}; }
  friend constexpr Vector3 operator*(Fix d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
  friend constexpr Vector3 operator/(Vector3 a, Fix d) { return {a.x / d, a.y / d, a.z / d}; }
  friend constexpr bool operator==(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

  // Each square is rounded down before the sum, so a component under 64 raw adds nothing: 63 * 63
  // = 3969 is below 4096. Raw (63, 63, 63) therefore has length 0.
  constexpr Fix sqrMagnitude() const { return x * x + y * y + z * z; }
  static constexpr Fix SqrMagnitude(Vector3 v) { return v.sqrMagnitude(); }
  constexpr Fix magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
  static constexpr Fix Magnitude(Vector3 v) { return v.magnitude(); }

  static constexpr Vector3 Normalize(Vector3 v) {
    // The result can be longer than One for tiny vectors: raw (90, 0, 0) has square 1 and length
    // 64, giving raw 5760 instead of 4096.
    const Fix m = v.magnitude();
    return m > Fix::Zero ? v / m : zero();
  }
  constexpr Vector3 normalized() const { return Normalize(*this); }
  constexpr void Normalize() { *this = Normalize(*this); }

  static constexpr Fix Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Cross(right, up) is forward; swapping the operands negates the result.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  // Multiplies before it divides; a zero-length normal gives the zero vector.
  static constexpr Vector3 Project(Vector3 vector, Vector3 onNormal) {
    const Fix s = Dot(onNormal, onNormal);
    // Without this test the zero-divisor rule would return the undivided product. onNormal needs
    // no unit length: (3, 4, 0) on (2, 0, 0) is (12, 0, 0) / 4 = (3, 0, 0).
    if (s == 0) return zero();
    return (onNormal * Dot(vector, onNormal)) / s;
  }
  // The part of fromThat perpendicular to excludeThis: excluding (2, 0, 0) from (3, 4, 0) leaves
  // (0, 4, 0).
  static constexpr Vector3 Exclude(Vector3 excludeThis, Vector3 fromThat) {
    return fromThat - Project(fromThat, excludeThis);
  }
  // Radians, through Mathf::Acos of the clamped dot product of the normalised vectors.
  static Fix Angle(Vector3 from, Vector3 to);
  static constexpr Fix Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static constexpr Vector3 Min(Vector3 a, Vector3 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  static constexpr Vector3 Max(Vector3 a, Vector3 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  // k = Dot * -2 is the Fix-by-int product (raw times -2, unshifted).
  static constexpr Vector3 Reflect(Vector3 inDirection, Vector3 inNormal) {
    // inNormal must already have unit length. With (0, 1, 0), (1, -1, 0) gives k = 2 and becomes
    // (1, 1, 0); with (0, 2, 0) it would become (1, 7, 0).
    const Fix k = Dot(inNormal, inDirection) * -2;
    return (k * inNormal) + inDirection;
  }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  constexpr void Scale(Vector3 s) { *this = Scale(*this, s); }
  static constexpr Vector3 Lerp(Vector3 from, Vector3 to, Fix t) {
    if (t < Fix::Zero) return from;
    if (t > Fix::One) return to;
    // The product rounds down, so halfway from raw 0 to 3 is 1, but from 0 to -3 it is -2.
    return (to - from) * t + from;
  }
  // As Vector2::MoveTowards, in three components.
  static constexpr Vector3 MoveTowards(Vector3 current, Vector3 target, Fix maxDistanceDelta) {
    const Vector3 d = target - current;
    const Fix m = d.magnitude();
    // A nonzero d whose length rounds to 0 also lands on target. A negative maxDistanceDelta moves
    // away from it.
    if (m <= maxDistanceDelta || m == 0) return target;
    return {current.x + (d.x / m) * maxDistanceDelta, current.y + (d.y / m) * maxDistanceDelta,
            current.z + (d.z / m) * maxDistanceDelta};
  }
  static constexpr Vector3 ClampMagnitude(Vector3 v, Fix maxLength) {
    // Comparing squares spares the root for vectors within the limit. The direction is rounded
    // before scaling: (3, 4, 0) limited to 2 gives raw (4914, 6552, 0), slightly short.
    if (v.sqrMagnitude() > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
  }

  constexpr bool Equals(Vector3 other) const { return *this == other; }
  bool Equals(const std::any& other) const;
  constexpr int32_t GetHashCode() const {
    // The left shift is done unsigned so it cannot overflow; z is shifted right while still
    // signed, which drops its two lowest hash bits.
    return static_cast<int32_t>(static_cast<uint32_t>(x.GetHashCode()) ^
                                (static_cast<uint32_t>(y.GetHashCode()) << 2) ^
                                static_cast<uint32_t>(z.GetHashCode() >> 2));
  }
  // "(x,y,z)" without blanks.
  std::string ToString() const;
};

inline constexpr Vector3 Vector3::one{Fix::One, Fix::One, Fix::One};

}  // namespace Quarrin
