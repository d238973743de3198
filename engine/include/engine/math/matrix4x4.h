#pragma once
// 4x4 matrix for column vectors (p' = M * p), stored column by column.
//
// Camera conventions used by the projection helpers: camera space looks down -z with y up
// (WorldToCamera flips the world's +z forward), and clip space maps the near plane to NDC z = -1
// and the far plane to +1.
#include <string>

#include "engine/math/quaternion.h"
#include "engine/math/vector4.h"

namespace engine {

struct Plane;

struct Matrix4x4 {
  // m[col * 4 + row].
  float m[16] = {};

  static const Matrix4x4 zero, identity;

  constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
  constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
  Vector4 GetColumn(int i) const;
  Vector4 GetRow(int i) const;
  void SetColumn(int i, Vector4 v);
  void SetRow(int i, Vector4 v);
  // The translation column.
  Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }
  // Rotation of a TRS matrix with positive scale.
  Quaternion rotation() const;

  static Matrix4x4 Translate(Vector3 v);
  static Matrix4x4 Rotate(Quaternion q);
  static Matrix4x4 Scale(Vector3 s);
  // Translate(pos) * Rotate(q) * Scale(s).
  static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s);

  // General inverse (computed in double); a singular matrix gives zero.
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  float determinant() const;
  bool isIdentity() const { return *this == identity; }

  // Full transform with the perspective divide (w of the result 0 leaves x, y, z undivided).
  Vector3 MultiplyPoint(Vector3 p) const;
  // Affine transform: the last row is taken to be (0, 0, 0, 1).
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  // Upper 3x3 only (no translation).
  Vector3 MultiplyVector(Vector3 v) const;

  // Perspective projection: vertical field of view in degrees, aspect = width / height.
  static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
  // Orthographic projection of the camera-space box [left, right] x [bottom, top] x [-zNear, -zFar].
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  // Placement (local-to-world) of an object at `from` whose forward points at `to`.
  static Matrix4x4 LookAt(Vector3 from, Vector3 to, Vector3 up);
  // World-to-camera matrix of a camera placed at position with rotation (see above).
  static Matrix4x4 WorldToCamera(Vector3 position, Quaternion rotation);
  // `projection` with its near plane replaced by `clipPlane` (a, b, c, d in camera space:
  // a x + b y + c z + d = 0, the kept side positive and the camera on the negative side).
  // Points on the plane then map to NDC z = -1. A plane that does not have the camera strictly
  // on its negative side (d >= 0) leaves the projection unchanged.
  static Matrix4x4 ObliqueNearPlane(const Matrix4x4& projection, Vector4 clipPlane);
  // Mirror in a plane: upper 3x3 = I - 2 n n^T, translation -2 d n.
  static Matrix4x4 Reflection(const Plane& plane);

  std::string ToString() const;

  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
  friend Vector4 operator*(const Matrix4x4& a, Vector4 v);
  friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);
};

inline constexpr Matrix4x4 Matrix4x4::zero{};
inline constexpr Matrix4x4 Matrix4x4::identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Every element within eps.
bool ApproxEqual(const Matrix4x4& a, const Matrix4x4& b, float eps = 1e-5f);

}  // namespace engine
