#pragma once
// Rotations. Euler angles are degrees: x pitch, y yaw, z roll, applied roll first, then pitch,
// then yaw (Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward)).
// Positive yaw turns forward towards right; positive pitch turns forward towards down.
#include <string>

#include "engine/math/vector3.h"

namespace engine {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static const Quaternion identity;

  static Quaternion AngleAxis(float degrees, Vector3 axis);
  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(Vector3 angles) { return Euler(angles.x, angles.y, angles.z); }
  // Euler angles of this rotation, each in [0, 360). Pitch is kept in [0, 90] or [270, 360);
  // at +-90 pitch (gimbal lock) the roll reads 0 and the yaw takes the whole turn.
  Vector3 eulerAngles() const;
  // Angle in degrees [0, 360] and unit axis; the identity gives 0 about +x.
  void ToAngleAxis(float& degrees, Vector3& axis) const;

  // Rotation whose forward is `forward` and whose up lies in the plane of forward and `up`.
  // A zero forward gives the identity; an up parallel to forward gives the shortest turn of +z
  // onto forward.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up);
  // Shortest rotation taking the direction of `from` onto that of `to`; opposite directions
  // turn 180 degrees about an axis perpendicular to `from`; a zero vector gives the identity.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);

  // Both interpolate the short way round and return unit quaternions; t is clamped.
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  // Turns `from` towards `to` by at most maxDegrees (a negative value turns away).
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);

  static Quaternion Inverse(Quaternion q);
  static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Angle in degrees [0, 180] between two rotations.
  static float Angle(Quaternion a, Quaternion b);
  // Unit quaternion, or the identity when the length is (nearly) zero.
  static Quaternion Normalize(Quaternion q);
  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }

  // "(x, y, z, w)" with one decimal each.
  std::string ToString() const;
  std::string ToString(const char* fmt) const;

  // a * b rotates by b first, then by a.
  friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  constexpr Quaternion& operator*=(Quaternion b) { return *this = *this * b; }
  // Rotates a vector (q is taken to be unit length).
  friend constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return {(1 - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
            (xy + wz) * v.x + (1 - (xx + zz)) * v.y + (yz - wx) * v.z,
            (xz - wy) * v.x + (yz + wx) * v.y + (1 - (xx + yy)) * v.z};
  }
  // Exact, component by component (q and -q differ here; ApproxEqual treats them as equal).
  friend constexpr bool operator==(Quaternion a, Quaternion b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }
};

inline constexpr Quaternion Quaternion::identity{0, 0, 0, 1};

// Same rotation: unit forms equal within eps per component, up to sign (q and -q are one
// rotation).
bool ApproxEqual(Quaternion a, Quaternion b, float eps = 1e-5f);

}  // namespace engine
