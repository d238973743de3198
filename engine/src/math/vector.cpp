/*
 * Implements the larger operations of the float vectors and of Int2: access by index, normalising,
 * angles, limited steps, projection and text. Steps and length limits are written once as
 * templates that the vector types forward to. Vectors too short to have a direction give a zero
 * vector or a zero angle instead of a division by almost nothing. Angles are computed in radians
 * and returned in degrees.
 */
#include <stdexcept>

#include "engine/format.h"
#include "engine/math/int2.h"
#include "engine/math/vector4.h"

namespace engine {
namespace {

// A plain length, unlike the squared limit below. Vector3::SlerpUnclamped uses it too, to decide
// whether its ends have a direction.
constexpr float kNormalizeMin = 1e-5f;
// Below this product of squared lengths an angle is taken to be 0.
constexpr float kAngleMinSqr = 1e-15f;

std::string Num(float v, const char* fmt) { return FormatValue(Value(v), fmt); }

// From (0, 0) towards (3, 4) with a step of 2, sqr is 25 and exceeds 4, so the result is (1.2,
// 1.6). A target within reach is returned exactly, without overshoot.
template <class V>
V MoveTowardsImpl(V current, V target, float maxDelta) {
  V d = target - current;
  float sqr = d.sqrMagnitude();
  // The sign is tested apart because squaring loses it: a negative maxDelta must not count as
  // arrival, it moves away from the target.
  if (sqr == 0 || (maxDelta >= 0 && sqr <= maxDelta * maxDelta)) return target;
  return current + d / std::sqrt(sqr) * maxDelta;
}

// The square root is taken only for a vector that is too long: (3, 4) limited to 1 becomes (0.6,
// 0.8).
template <class V>
V ClampMagnitudeImpl(V v, float maxLength) {
  float sqr = v.sqrMagnitude();
  if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
  return v;
}

// Being noreturn lets the index operators end in this call without returning a value.
[[noreturn]] void BadIndex() { throw std::out_of_range("vector component index out of range"); }

}  // namespace

// ---- Vector2

float& Vector2::operator[](int i) {
  switch (i) { case 0: return x; case 1: return y; }
  BadIndex();
}
// The cast only reuses the checked switch; the value is returned as a copy, so the const object
// cannot be written through it.
float Vector2::operator[](int i) const { return const_cast<Vector2&>(*this)[i]; }

Vector2 Vector2::normalized() const {
  float m = magnitude();
  return m > kNormalizeMin ? *this / m : zero;
}

float Vector2::Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
Vector2 Vector2::MoveTowards(Vector2 c, Vector2 t, float d) { return MoveTowardsImpl(c, t, d); }
Vector2 Vector2::ClampMagnitude(Vector2 v, float l) { return ClampMagnitudeImpl(v, l); }

float Vector2::Angle(Vector2 from, Vector2 to) {
  float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < std::sqrt(kAngleMinSqr)) return 0;
  // Rounding can push the quotient just past 1 or -1, where acos gives NaN, hence the clamp.
  return std::acos(Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  // The z part of the cross product: from (1, 0) to (0, 1) it is 1, so the angle is +90.
  float s = from.x * to.y - from.y * to.x;
  return Angle(from, to) * Sign(s);
}

std::string Vector2::ToString() const { return ToString("F1"); }
std::string Vector2::ToString(const char* fmt) const {
  return "(" + Num(x, fmt) + ", " + Num(y, fmt) + ")";
}

bool ApproxEqual(Vector2 a, Vector2 b, float eps) { return (a - b).sqrMagnitude() <= eps * eps; }

// ---- Vector3

float& Vector3::operator[](int i) {
  switch (i) { case 0: return x; case 1: return y; case 2: return z; }
  BadIndex();
}
float Vector3::operator[](int i) const { return const_cast<Vector3&>(*this)[i]; }

Vector3 Vector3::normalized() const {
  float m = magnitude();
  return m > kNormalizeMin ? *this / m : zero;
}

float Vector3::Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
Vector3 Vector3::MoveTowards(Vector3 c, Vector3 t, float d) { return MoveTowardsImpl(c, t, d); }
Vector3 Vector3::ClampMagnitude(Vector3 v, float l) { return ClampMagnitudeImpl(v, l); }

// n need not have unit length, as its squared length is divided out. For v = (2, 3, 0) and n = (0,
// 2, 0) the factor is 6 / 4 = 1.5 and the result (0, 3, 0).
Vector3 Vector3::Project(Vector3 v, Vector3 n) {
  float sqr = Dot(n, n);
  if (sqr < kAngleMinSqr) return zero;
  return n * (Dot(v, n) / sqr);
}

float Vector3::Angle(Vector3 from, Vector3 to) {
  float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denom < std::sqrt(kAngleMinSqr)) return 0;
  return std::acos(Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

// The axis only decides the sign; the size is the full angle between the vectors, not the one seen
// along the axis.
float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  return Angle(from, to) * Sign(Dot(axis, Cross(from, to)));
}

// Direction and length are blended separately: the direction turns at an even rate while the
// length runs linearly. Lengths 2 and 4 at t = 0.5 give 3.
Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
  float la = a.magnitude(), lb = b.magnitude();
  if (la <= kNormalizeMin || lb <= kNormalizeMin) return LerpUnclamped(a, b, t);
  Vector3 ua = a / la, ub = b / lb;
  float angle = std::acos(Clamp(Dot(ua, ub), -1.0f, 1.0f));
  // Nearly equal directions leave no reliable rotation axis, and a straight blend hardly differs.
  if (angle < 1e-5f) return LerpUnclamped(a, b, t);
  Vector3 axis = Cross(ua, ub);
  if (axis.sqrMagnitude() < 1e-12f) {
    // Opposite directions: any perpendicular axis turns one onto the other.
    axis = Cross(ua, std::fabs(ua.x) < 0.9f ? right : up);
  }
  axis = axis.normalized();
  // Rodrigues: rotate ua about the unit axis (perpendicular to ua) by angle * t.
  float th = angle * t;
  Vector3 dir = ua * std::cos(th) + Cross(axis, ua) * std::sin(th);
  return dir * (la + (lb - la) * t);
}

std::string Vector3::ToString() const { return ToString("F1"); }
std::string Vector3::ToString(const char* fmt) const {
  return "(" + Num(x, fmt) + ", " + Num(y, fmt) + ", " + Num(z, fmt) + ")";
}

bool ApproxEqual(Vector3 a, Vector3 b, float eps) { return (a - b).sqrMagnitude() <= eps * eps; }

// ---- Vector4

float& Vector4::operator[](int i) {
  switch (i) { case 0: return x; case 1: return y; case 2: return z; case 3: return w; }
  BadIndex();
}
float Vector4::operator[](int i) const { return const_cast<Vector4&>(*this)[i]; }

Vector4 Vector4::normalized() const {
  float m = magnitude();
  return m > kNormalizeMin ? *this / m : zero;
}

float Vector4::Distance(Vector4 a, Vector4 b) { return (a - b).magnitude(); }
Vector4 Vector4::MoveTowards(Vector4 c, Vector4 t, float d) { return MoveTowardsImpl(c, t, d); }

Vector4 Vector4::Project(Vector4 v, Vector4 n) {
  float sqr = Dot(n, n);
  if (sqr < kAngleMinSqr) return zero;
  return n * (Dot(v, n) / sqr);
}

std::string Vector4::ToString() const { return ToString("F1"); }
std::string Vector4::ToString(const char* fmt) const {
  return "(" + Num(x, fmt) + ", " + Num(y, fmt) + ", " + Num(z, fmt) + ", " + Num(w, fmt) + ")";
}

bool ApproxEqual(Vector4 a, Vector4 b, float eps) { return (a - b).sqrMagnitude() <= eps * eps; }

// ---- Int2

float Int2::Distance(Int2 a, Int2 b) {
  // Widened before subtracting: 2000000000 minus -2000000000 does not fit in 32 bits.
  double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}
// The engine:: prefix is required, since inside the class the member of the same name hides the
// free function.
Int2 Int2::FloorToInt(Vector2 v) { return {engine::FloorToInt(v.x), engine::FloorToInt(v.y)}; }
Int2 Int2::CeilToInt(Vector2 v) { return {engine::CeilToInt(v.x), engine::CeilToInt(v.y)}; }
Int2 Int2::RoundToInt(Vector2 v) { return {engine::RoundToInt(v.x), engine::RoundToInt(v.y)}; }
std::string Int2::ToString() const { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

}  // namespace engine
