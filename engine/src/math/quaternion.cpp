/*
 * Builds rotations from angles, axes and directions, reads them back as degrees, and blends and
 * compares them. Angles enter and leave in degrees and are halved and turned into radians inside.
 * Nearly all paths end in or begin with Normalize, which turns a vanishing quaternion into
 * identity, so degenerate input gives a usable rotation instead of a division by zero. Because q
 * and -q are the same rotation, blending and comparing first bring both operands to the same sign.
 */
#include "engine/math/quaternion.h"

#include "engine/format.h"

namespace engine {
namespace {

// Degrees in double wrapped into [0, 360) as float, -0 read as 0.
float WrapDegrees(double deg) {
  // fmod keeps the sign of its dividend: -90 stays -90 here and is lifted to 270 by the next line.
  double r = std::fmod(deg, 360.0);
  if (r < 0) r += 360.0;
  float f = static_cast<float>(r) + 0.0f;
  // Narrowing can round up to the limit: 359.99999999 becomes 360.0f, which has to read as 0.
  return f >= 360.0f ? 0.0f : f;
}

// Rotation from an orthonormal basis (the columns of the rotation matrix).
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 fwd) {
  float m00 = right.x, m01 = up.x, m02 = fwd.x;
  float m10 = right.y, m11 = up.y, m12 = fwd.y;
  float m20 = right.z, m21 = up.z, m22 = fwd.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch gets one component from the diagonal and divides by s, four times that component.
  // Choosing a large one keeps the division accurate: trace > 0 means s > 2. The identity basis
  // has trace 3, so s = 4 and w = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Quaternion::Normalize(q);
}

}  // namespace

// A 90 degree turn about a unit y axis has a half angle of 45 and gives (0, 0.7071, 0, 0.7071). An
// axis too short to normalise gives identity.
Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.normalized();
  if (n == Vector3::zero) return identity;
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  float hx = x * kDeg2Rad * 0.5f, hy = y * kDeg2Rad * 0.5f, hz = z * kDeg2Rad * 0.5f;
  Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
  Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
  Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
  // The order must stay y, x, z: eulerAngles decomposes exactly this product.
  return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
  // Rotation matrix entries of R = Ry(yaw) Rx(pitch) Rz(roll), in double for the read-back.
  double qx = x, qy = y, qz = z, qw = w;
  double n = qx * qx + qy * qy + qz * qz + qw * qw;
  if (n == 0) return Vector3::zero;
  // Dividing by the squared length lets a quaternion of any non-zero length read back the same
  // angles.
  double s = 2.0 / n;
  double m02 = s * (qx * qz + qw * qy), m22 = 1 - s * (qx * qx + qy * qy);
  double m12 = s * (qy * qz - qw * qx);
  double m10 = s * (qx * qy + qw * qz), m11 = 1 - s * (qx * qx + qz * qz);
  double m00 = 1 - s * (qy * qy + qz * qz), m20 = s * (qx * qz - qw * qy);
  constexpr double kToDeg = 57.29577951308232;
  // Never negative, so pitch lies in [-90, 90] before wrapping; -30 is returned as 330.
  double cosPitch = std::hypot(m02, m22);
  double pitch = std::atan2(-m12, cosPitch);
  double yaw, roll;
  if (cosPitch > 1e-6) {
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {
    // At a pitch of 90 or -90, yaw and roll turn about the same line and only their combination is
    // known. Roll is set to 0 and yaw takes the whole turn.
    yaw = std::atan2(-m20, m00);
    roll = 0;
  }
  return {WrapDegrees(pitch * kToDeg), WrapDegrees(yaw * kToDeg), WrapDegrees(roll * kToDeg)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
  Quaternion q = Normalize(*this);
  float cw = Clamp(q.w, -1.0f, 1.0f);
  degrees = 2.0f * std::acos(cw) * kRad2Deg;
  float s = std::sqrt(1.0f - cw * cw);
  // With almost no turn the axis is undefined and the division would blow up, so a fixed axis is
  // returned.
  if (s < 1e-6f) {
    axis = Vector3::right;
  } else {
    axis = Vector3(q.x / s, q.y / s, q.z / s);
  }
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f == Vector3::zero) return identity;
  Vector3 r = Vector3::Cross(up, f);
  // The cross product vanishes when up is zero or parallel to f. The shortest turn onto f then
  // stands in, with no say about roll.
  if (r.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward, f);
  r = r.normalized();
  // Recomputed so that the basis is orthonormal even if the given up was only roughly upright.
  Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  if (a == Vector3::zero || b == Vector3::zero) return identity;
  float d = Vector3::Dot(a, b);
  if (d >= 1.0f - 1e-7f) return identity;
  // For opposite directions the half-way quaternion shrinks to zero. A half turn about any
  // perpendicular axis does it; the helper vector changes when a lies near the x axis, so the
  // cross product keeps its length.
  if (d <= -1.0f + 1e-6f) {
    Vector3 axis = Vector3::Cross(a, std::fabs(a.x) < 0.9f ? Vector3::right : Vector3::up).normalized();
    return {axis.x, axis.y, axis.z, 0};
  }
  // Half-way quaternion: (a x b, 1 + a.b) normalised is the rotation by the angle between them.
  Vector3 c = Vector3::Cross(a, b);
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  a = Normalize(a);
  b = Normalize(b);
  float d = Dot(a, b);
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float wa, wb;
  // Below about 1.8 degrees sin(theta) is too small to divide by, and linear weights are
  // practically equal.
  if (d > 0.9995f) {
    wa = 1.0f - t;
    wb = t;
  } else {
    float theta = std::acos(d);
    float s = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  float u = 1.0f - t;
  return Normalize({a.x * u + b.x * t, a.y * u + b.y * t, a.z * u + b.z * t, a.w * u + b.w * t});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float angle = Angle(from, to);
  // Also keeps the division below from seeing zero. With 90 degrees to go and a limit of 30, t is
  // 1/3; a negative limit turns away from the target.
  if (angle == 0 || maxDegrees >= angle) return to;
  return SlerpUnclamped(from, to, maxDegrees / angle);
}

Quaternion Quaternion::Inverse(Quaternion q) {
  float n = Dot(q, q);
  if (n == 0) return identity;
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::fabs(Dot(Normalize(a), Normalize(b)));
  // Rounding can leave d slightly above 1, where acos gives NaN.
  if (d >= 1.0f - 1e-7f) return 0;
  return 2.0f * std::acos(d) * kRad2Deg;
}

Quaternion Quaternion::Normalize(Quaternion q) {
  float m = std::sqrt(Dot(q, q));
  if (m < 1e-7f) return identity;
  return {q.x / m, q.y / m, q.z / m, q.w / m};
}

std::string Quaternion::ToString() const { return ToString("F1"); }
std::string Quaternion::ToString(const char* fmt) const {
  return "(" + FormatValue(Value(x), fmt) + ", " + FormatValue(Value(y), fmt) + ", " +
         FormatValue(Value(z), fmt) + ", " + FormatValue(Value(w), fmt) + ")";
}

bool ApproxEqual(Quaternion a, Quaternion b, float eps) {
  a = Quaternion::Normalize(a);
  b = Quaternion::Normalize(b);
  if (Quaternion::Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps &&
         std::fabs(a.w - b.w) <= eps;
}

}  // namespace engine
