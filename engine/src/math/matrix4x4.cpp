/*
 * Builds, combines, inverts and applies 4x4 matrices for column vectors. Storage is column by
 * column, so row r of column c is m[c * 4 + r] and a translation lies in m[12] to m[14]. In a
 * product the right-hand matrix acts first. The camera functions fit together: WorldToCamera makes
 * the view look along negative z, and Perspective and Ortho expect that.
 */
#include "engine/math/matrix4x4.h"

#include <stdexcept>

#include "engine/format.h"
#include "engine/math/plane.h"

namespace engine {

Vector4 Matrix4x4::GetColumn(int i) const {
  if (i < 0 || i > 3) throw std::out_of_range("matrix column out of range");
  return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]};
}
Vector4 Matrix4x4::GetRow(int i) const {
  if (i < 0 || i > 3) throw std::out_of_range("matrix row out of range");
  // A row is spread through storage with a stride of 4, while a column is contiguous.
  return {m[i], m[4 + i], m[8 + i], m[12 + i]};
}
void Matrix4x4::SetColumn(int i, Vector4 v) {
  if (i < 0 || i > 3) throw std::out_of_range("matrix column out of range");
  m[i * 4] = v.x; m[i * 4 + 1] = v.y; m[i * 4 + 2] = v.z; m[i * 4 + 3] = v.w;
}
void Matrix4x4::SetRow(int i, Vector4 v) {
  if (i < 0 || i > 3) throw std::out_of_range("matrix row out of range");
  m[i] = v.x; m[4 + i] = v.y; m[8 + i] = v.z; m[12 + i] = v.w;
}

Quaternion Matrix4x4::rotation() const {
  // MultiplyVector leaves the translation out. The right axis is not consulted, so mirroring along
  // it does not show in the result.
  Vector3 f = MultiplyVector(Vector3::forward), u = MultiplyVector(Vector3::up);
  return Quaternion::LookRotation(f, u);
}

Matrix4x4 Matrix4x4::Translate(Vector3 v) {
  Matrix4x4 r = identity;
  r.m[12] = v.x; r.m[13] = v.y; r.m[14] = v.z;
  return r;
}

Matrix4x4 Matrix4x4::Rotate(Quaternion q) { return TRS(Vector3::zero, q, Vector3::one); }

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
  Matrix4x4 r = identity;
  r.m[0] = s.x; r.m[5] = s.y; r.m[10] = s.z;
  return r;
}

// Writes out translation * rotation * scale directly, so a point is scaled, then rotated, then
// moved. The quaternion must have unit length, or the rotation part will distort.
Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion q, Vector3 s) {
  float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
  float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
  float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Matrix4x4 r;
  // Each scale factor multiplies a whole column. A quarter turn about z has zz and wz equal to 1,
  // so m[0] is 0 and m[1] is s.x: the x axis turns onto y.
  r.m[0] = (1 - (yy + zz)) * s.x; r.m[1] = (xy + wz) * s.x; r.m[2] = (xz - wy) * s.x;
  r.m[4] = (xy - wz) * s.y; r.m[5] = (1 - (xx + zz)) * s.y; r.m[6] = (yz + wx) * s.y;
  r.m[8] = (xz + wy) * s.z; r.m[9] = (yz - wx) * s.z; r.m[10] = (1 - (xx + yy)) * s.z;
  // m[3], m[7] and m[11] are not written, so the result relies on a new matrix starting at zero.
  r.m[12] = pos.x; r.m[13] = pos.y; r.m[14] = pos.z; r.m[15] = 1;
  return r;
}

// Divides the transposed cofactors by the determinant. A matrix that cannot be inverted gives the
// zero matrix, which callers can test for.
Matrix4x4 Matrix4x4::inverse() const {
  // Worked in double, because the products of three elements cancel heavily and float would lose
  // much of the result.
  double a[16];
  for (int i = 0; i < 16; ++i) a[i] = m[i];
  // Cofactor expansion (the layout is symmetric in rows and columns, so storage order is fine).
  double inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Reuses the cofactors already computed, so the determinant costs four products. For Scale(2, 4,
  // 1), inv[0] is 4 and det is 8, so m[0] of the result is 0.5.
  double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  // Also catches NaN or infinite elements that reach the determinant.
  if (det == 0 || !std::isfinite(det)) return zero;
  Matrix4x4 r;
  for (int i = 0; i < 16; ++i) r.m[i] = static_cast<float>(inv[i] / det);
  return r;
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) r(c, row) = (*this)(row, c);
  return r;
}

float Matrix4x4::determinant() const {
  auto d = [this](int r, int c) { return static_cast<double>((*this)(r, c)); };
  // Expansion by 2x2 minors of the first two rows.
  double s0 = d(0, 0) * d(1, 1) - d(1, 0) * d(0, 1), s1 = d(0, 0) * d(1, 2) - d(1, 0) * d(0, 2);
  // The s values come from rows 0 and 1, the c values from rows 2 and 3. Each s is paired with the
  // c of the two columns it does not use: s0 takes columns 0 and 1, c5 takes 2 and 3.
  double s2 = d(0, 0) * d(1, 3) - d(1, 0) * d(0, 3), s3 = d(0, 1) * d(1, 2) - d(1, 1) * d(0, 2);
  double s4 = d(0, 1) * d(1, 3) - d(1, 1) * d(0, 3), s5 = d(0, 2) * d(1, 3) - d(1, 2) * d(0, 3);
  double c5 = d(2, 2) * d(3, 3) - d(3, 2) * d(2, 3), c4 = d(2, 1) * d(3, 3) - d(3, 1) * d(2, 3);
  double c3 = d(2, 1) * d(3, 2) - d(3, 1) * d(2, 2), c2 = d(2, 0) * d(3, 3) - d(3, 0) * d(2, 3);
  double c1 = d(2, 0) * d(3, 2) - d(3, 0) * d(2, 2), c0 = d(2, 0) * d(3, 1) - d(3, 0) * d(2, 1);
  return static_cast<float>(s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0);
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4(p, 1);
  // A w of 0 has no finite point to divide out, so the undivided coordinates are returned.
  if (r.w == 0) return r.xyz();
  return r.xyz() / r.w;
}

// Skips the bottom row and the divide. It agrees with MultiplyPoint when that row is (0, 0, 0, 1),
// as TRS builds it, but not for a perspective projection.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// For directions: the translation column is ignored, while scale still applies.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// Maps camera z -zNear to depth -1 and -zFar to depth 1 after the divide by w. With near 1 and far
// 3, the third row is -2 and -3, so z -1 gives -1 / 1 and z -3 gives 3 / 3. aspect must not be
// zero, nor zNear equal zFar.
Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
  float f = 1.0f / std::tan(fovDegrees * kDeg2Rad * 0.5f);
  float depth = zNear - zFar;
  Matrix4x4 r;
  r(0, 0) = f / aspect;
  r(1, 1) = f;
  r(2, 2) = (zFar + zNear) / depth;
  r(2, 3) = 2.0f * zFar * zNear / depth;
  // Copies -z into w, which makes the later divide shrink distant points.
  r(3, 2) = -1.0f;
  return r;
}

// Maps the box to -1..1 on each axis and leaves w at 1, so there is no foreshortening. With left 0
// and right 10, x 5 becomes 0.2 * 5 - 1 = 0. Opposite sides must differ, since their differences
// are divisors.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 r = identity;
  r(0, 0) = 2.0f / (right - left);
  r(1, 1) = 2.0f / (top - bottom);
  r(2, 2) = -2.0f / (zFar - zNear);
  r(0, 3) = -(right + left) / (right - left);
  r(1, 3) = -(top + bottom) / (top - bottom);
  r(2, 3) = -(zFar + zNear) / (zFar - zNear);
  return r;
}

// Places an object at from and turns it towards to. This is an object-to-world matrix; the view
// matrix comes from WorldToCamera.
Matrix4x4 Matrix4x4::LookAt(Vector3 from, Vector3 to, Vector3 up) {
  return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one);
}

Matrix4x4 Matrix4x4::WorldToCamera(Vector3 position, Quaternion rotation) {
  // The inverse brings world points into the camera's own frame, and the scale on its left then
  // negates z. A point 5 units ahead ends at z -5, where Perspective expects it.
  return Scale({1, 1, -1}) * TRS(position, rotation, Vector3::one).inverse();
}

Matrix4x4 Matrix4x4::ObliqueNearPlane(const Matrix4x4& projection, Vector4 clipPlane) {
  // The clip-space corner opposite the plane, back in camera space; scaling the plane so that
  // this corner lands on the far plane keeps the far plane as close to the original as can be.
  if (!(clipPlane.w < 0)) return projection;  // camera not behind the plane: nothing to clip by
  auto sgn = [](float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); };
  Vector4 q = projection.inverse() * Vector4(sgn(clipPlane.x), sgn(clipPlane.y), 1.0f, 1.0f);
  float d = Vector4::Dot(clipPlane, q);
  // A projection that cannot be inverted makes q zero, so d is 0 and the projection comes back
  // unchanged.
  if (d == 0 || !std::isfinite(d)) return projection;
  Vector4 c = clipPlane * (2.0f / d);
  Matrix4x4 r = projection;
  // With row 2 plus row 3 equal to c, points on the plane get z = -w, which is the near limit. At
  // q, c gives 2 and w is 1, so z is 1, the far limit. The other rows stay, so screen positions do
  // not move.
  r.SetRow(2, c - projection.GetRow(3));
  return r;
}

// Mirrors points across the plane where dot(n, p) + d = 0; the normal must have unit length. For n
// (0, 1, 0) and d -2, the y row is -1 and 4, so y 5 maps to -1, the same distance below 2.
Matrix4x4 Matrix4x4::Reflection(const Plane& plane) {
  Vector3 n = plane.normal;
  float d = plane.distance;
  Matrix4x4 r = identity;
  r(0, 0) = 1 - 2 * n.x * n.x; r(0, 1) = -2 * n.x * n.y;    r(0, 2) = -2 * n.x * n.z;    r(0, 3) = -2 * d * n.x;
  r(1, 0) = -2 * n.y * n.x;    r(1, 1) = 1 - 2 * n.y * n.y; r(1, 2) = -2 * n.y * n.z;    r(1, 3) = -2 * d * n.y;
  r(2, 0) = -2 * n.z * n.x;    r(2, 1) = -2 * n.z * n.y;    r(2, 2) = 1 - 2 * n.z * n.z; r(2, 3) = -2 * d * n.z;
  return r;
}

std::string Matrix4x4::ToString() const {
  std::string out;
  for (int row = 0; row < 4; ++row) {
    // Prints by row although storage is by column. The last row ends with a newline too.
    for (int c = 0; c < 4; ++c) out += FormatValue(Value((*this)(row, c)), "F5") + (c < 3 ? "\t" : "\n");
  }
  return out;
}

// a * b applies b first, then a, and the order matters.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row)
      r(row, c) = a(row, 0) * b(0, c) + a(row, 1) * b(1, c) + a(row, 2) * b(2, c) + a(row, 3) * b(3, c);
  return r;
}

Vector4 operator*(const Matrix4x4& a, Vector4 v) {
  return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
          a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
          a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
          a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int i = 0; i < 16; ++i)
    if (a.m[i] != b.m[i]) return false;
  return true;
}

bool ApproxEqual(const Matrix4x4& a, const Matrix4x4& b, float eps) {
  for (int i = 0; i < 16; ++i)
    if (!(std::fabs(a.m[i] - b.m[i]) <= eps)) return false;
  return true;
}

}  // namespace engine
