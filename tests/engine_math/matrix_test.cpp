/*
 * Checks 4x4 transforms from object placement through camera view to projection. The shared kTrs
 * table feeds the inverse and round-trip tests with placements that range from identity to a
 * mirroring scale. Vectors are columns, so products apply right to left and translation sits in
 * column 3. Camera space looks down -z, and projected depth runs from -1 at the near plane to 1 at
 * the far plane; the projection tests push known corners through to check this.
 */
#include <gtest/gtest.h>

#include "engine/math/matrix4x4.h"
#include "engine/math/plane.h"

namespace engine {
namespace {

struct Trs { Vector3 pos; Vector3 euler; Vector3 scale; };
// The rows grow harder: a plain yaw, a tilted uneven scale, a pitch of 89 near gimbal lock with
// large offsets, and a mirror with negative determinant.
const Trs kTrs[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{1, 2, 3}, {0, 90, 0}, {1, 1, 1}},
    {{-5, 0.5f, 12}, {30, -45, 10}, {2, 3, 4}},
    {{100, -200, 300}, {89, 179, -91}, {0.5f, 0.25f, 8}},
    {{0, 0, 0}, {0, 0, 0}, {-1, 1, 1}},
};

TEST(Matrix4x4, TrsTimesInverseIsIdentity) {
  for (const auto& t : kTrs) {
    Matrix4x4 m = Matrix4x4::TRS(t.pos, Quaternion::Euler(t.euler), t.scale);
    Matrix4x4 inv = m.inverse();
    EXPECT_TRUE(ApproxEqual(m * inv, Matrix4x4::identity, 1e-4f)) << t.euler.ToString() << "\n" << (m * inv).ToString();
    EXPECT_TRUE(ApproxEqual(inv * m, Matrix4x4::identity, 1e-4f)) << t.euler.ToString();
    // Rotation and translation leave volume alone, so the determinant is the product of the
    // scales, such as 2 * 3 * 4 = 24.
    EXPECT_NEAR(m.determinant(), t.scale.x * t.scale.y * t.scale.z, 1e-3f);
  }
  Matrix4x4 singular = Matrix4x4::Scale({1, 0, 1});
  // A matrix with no inverse yields the zero matrix, not an exception, so callers can detect it.
  EXPECT_EQ(singular.inverse(), Matrix4x4::zero);
  EXPECT_EQ(singular.determinant(), 0);
}

TEST(Matrix4x4, PointsAndDirectionsRoundTrip) {
  const Vector3 points[] = {{0, 0, 0}, {1, 2, 3}, {-7, 0.25f, 40}};
  for (const auto& t : kTrs) {
    Quaternion q = Quaternion::Euler(t.euler);
    Matrix4x4 m = Matrix4x4::TRS(t.pos, q, t.scale);
    Matrix4x4 inv = m.inverse();
    for (Vector3 p : points) {
      Vector3 world = m.MultiplyPoint3x4(p);
      // TRS scales first, then rotates, then translates; any other order fails on the uneven
      // scales.
      EXPECT_TRUE(ApproxEqual(world, t.pos + q * Vector3::Scale(t.scale, p), 1e-3f));
      // MultiplyPoint also divides by w, which is 1 for these matrices, so both calls must agree.
      EXPECT_TRUE(ApproxEqual(m.MultiplyPoint(p), world, 1e-3f));
      EXPECT_TRUE(ApproxEqual(inv.MultiplyPoint3x4(world), p, 1e-3f)) << p.ToString();
      // Directions ignore the translation.
      EXPECT_TRUE(ApproxEqual(m.MultiplyVector(p), q * Vector3::Scale(t.scale, p), 1e-3f));
    }
  }
  // Products apply right to left.
  Matrix4x4 a = Matrix4x4::TRS({1, 0, 0}, Quaternion::Euler(0, 90, 0), Vector3::one);
  Matrix4x4 b = Matrix4x4::Translate({0, 0, 5});
  // b moves the origin to (0, 0, 5), then a yaws that to (5, 0, 0) and adds 1 in x, giving 6.
  EXPECT_TRUE(ApproxEqual((a * b).MultiplyPoint3x4(Vector3::zero), Vector3(6, 0, 0)));
  EXPECT_TRUE(ApproxEqual((b * a).MultiplyPoint3x4(Vector3::zero), Vector3(1, 0, 5)));
}

TEST(Matrix4x4, LayoutTransposeAndRotation) {
  Matrix4x4 m = Matrix4x4::Translate({1, 2, 3});
  EXPECT_EQ(m.GetColumn(3), Vector4(1, 2, 3, 1));
  EXPECT_EQ(m.GetRow(0), Vector4(1, 0, 0, 1));
  // Indexing is row first, then column.
  EXPECT_EQ(m(1, 3), 2);
  EXPECT_EQ(m.GetPosition(), Vector3(1, 2, 3));
  EXPECT_EQ(m.transpose().GetRow(3), Vector4(1, 2, 3, 1));
  EXPECT_EQ(m.transpose().transpose(), m);
  // With the last row set to (0, 0, 0, 2), w is 2 and MultiplyPoint halves the translation (1, 2,
  // 3).
  m.SetRow(3, {0, 0, 0, 2});
  EXPECT_EQ(m.MultiplyPoint({0, 0, 0}), Vector3(0.5f, 1, 1.5f));
  EXPECT_THROW(m.GetColumn(4), std::out_of_range);
  Quaternion q = Quaternion::Euler(20, 200, -35);
  // rotation() must take out the uneven scale before it reads the quaternion.
  EXPECT_TRUE(ApproxEqual(Matrix4x4::TRS({4, 5, 6}, q, {2, 3, 4}).rotation(), q));
  EXPECT_TRUE(Matrix4x4::identity.isIdentity());
  EXPECT_TRUE(ApproxEqual(Matrix4x4::LookAt({1, 1, 1}, {1, 1, 11}, Vector3::up).MultiplyPoint3x4({0, 0, 10}),
                          Vector3(1, 1, 11)));
  Matrix4x4 look = Matrix4x4::LookAt(Vector3::zero, {5, 0, 0}, Vector3::up);
  EXPECT_TRUE(ApproxEqual(look.MultiplyVector(Vector3::forward), Vector3::right));
}

// Corners of the camera-space frustum (camera looking down -z) and their NDC images.
TEST(Matrix4x4, PerspectiveMapsFrustumCornersToNdc) {
  const float fov = 60, aspect = 16.0f / 9.0f, n = 0.3f, f = 1000;
  Matrix4x4 p = Matrix4x4::Perspective(fov, aspect, n, f);
  float tanHalf = std::tan(fov * 0.5f * kDeg2Rad);
  for (float depth : {n, f})
    for (float sx : {-1.0f, 1.0f})
      for (float sy : {-1.0f, 1.0f}) {
        // fov is the full vertical angle, so half the height at a given depth is depth * tanHalf,
        // and the width is that times the aspect.
        Vector3 corner(sx * depth * tanHalf * aspect, sy * depth * tanHalf, -depth);
        Vector3 ndc = p.MultiplyPoint(corner);
        EXPECT_TRUE(ApproxEqual(ndc, Vector3(sx, sy, depth == n ? -1.0f : 1.0f), 1e-4f)) << ndc.ToString("F5");
      }
  // The centre half way in depth lies between the planes, nearer the far one.
  float z = p.MultiplyPoint({0, 0, -(n + f) / 2}).z;
  EXPECT_GT(z, 0.99f);
  EXPECT_LT(z, 1.0f);
}

TEST(Matrix4x4, OrthographicMapsBoxCornersToNdc) {
  Matrix4x4 p = Matrix4x4::Ortho(-8, 8, -4.5f, 4.5f, 0.1f, 50);
  struct Case { Vector3 cam, ndc; };
  // Orthographic depth is linear, so -25.05, midway between 0.1 and 50, maps to 0.
  const Case cases[] = {
      {{-8, -4.5f, -0.1f}, {-1, -1, -1}}, {{8, 4.5f, -0.1f}, {1, 1, -1}},
      {{8, -4.5f, -50}, {1, -1, 1}},      {{0, 0, -25.05f}, {0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_TRUE(ApproxEqual(p.MultiplyPoint(c.cam), c.ndc, 1e-5f)) << c.cam.ToString();
  Matrix4x4 off = Matrix4x4::Ortho(0, 10, 0, 5, 1, 2);
  EXPECT_TRUE(ApproxEqual(off.MultiplyPoint({10, 5, -2}), {1, 1, 1}, 1e-5f));
}

TEST(Matrix4x4, WorldToCameraLooksAlongTheCameraForward) {
  Vector3 pos(1, 2, 3);
  Quaternion rot = Quaternion::Euler(20, 30, 5);
  Matrix4x4 view = Matrix4x4::WorldToCamera(pos, rot);
  // The view matrix flips only the forward axis: a point 7 ahead gets z = -7, while right and up
  // stay +x and +y.
  EXPECT_TRUE(ApproxEqual(view.MultiplyPoint3x4(pos + rot * Vector3::forward * 7), {0, 0, -7}, 1e-4f));
  EXPECT_TRUE(ApproxEqual(view.MultiplyPoint3x4(pos + rot * Vector3::right), {1, 0, 0}, 1e-4f));
  EXPECT_TRUE(ApproxEqual(view.MultiplyPoint3x4(pos + rot * Vector3::up), {0, 1, 0}, 1e-4f));
  // World frustum corner through view and projection.
  Matrix4x4 vp = Matrix4x4::Perspective(90, 2, 1, 100) * view;
  // With a 90 degree fov and aspect 2, the near plane at depth 1 is 2 wide and 1 high on each side
  // of the axis, so (2, 1, 1) is its corner.
  EXPECT_TRUE(ApproxEqual(vp.MultiplyPoint(pos + rot * Vector3(2, 1, 1)), {1, 1, -1}, 1e-4f));
}

TEST(Matrix4x4, ObliqueNearPlaneClipsAtThePlane) {
  for (Matrix4x4 proj : {Matrix4x4::Perspective(60, 1.5f, 0.3f, 100), Matrix4x4::Ortho(-5, 5, -3, 3, 0.3f, 100)}) {
    // Camera-space plane tilted through (0, 0, -5); the camera is on its negative side.
    Vector3 n = Vector3(0, 0.3f, -1).normalized();
    Vector3 onPlane(0, 0, -5);
    // The plane is stored as normal and offset, with dot(n, p) + w = 0 on it. The camera sits at
    // the origin, so a negative w puts it on the negative side.
    Vector4 clip(n, -Vector3::Dot(n, onPlane));
    Matrix4x4 ob = Matrix4x4::ObliqueNearPlane(proj, clip);
    // These offsets satisfy 0.3 * y = z, which keeps them in the plane; the assert below guards
    // that premise.
    for (Vector3 d : {Vector3(1, 0, 0), Vector3(0, 1, 0.3f), Vector3(-0.7f, -0.4f, -0.12f)}) {
      Vector3 p = onPlane + d;  // d is in the plane
      ASSERT_NEAR(Vector3::Dot(n, d), 0, 1e-6f);
      Vector3 a = ob.MultiplyPoint(p), b = proj.MultiplyPoint(p);
      EXPECT_NEAR(a.z, -1, 1e-4f) << p.ToString();
      // Only depth is remapped; a change in x or y would shift the picture.
      EXPECT_NEAR(a.x, b.x, 1e-5f);
      EXPECT_NEAR(a.y, b.y, 1e-5f);
    }
    // Beyond the plane is inside the depth range, before it is clipped.
    EXPECT_GT(ob.MultiplyPoint({0, 0, -20}).z, -1);
    EXPECT_LT(ob.MultiplyPoint({0, 0, -20}).z, 1);
    EXPECT_LT(ob.MultiplyPoint({0, 0, -2}).z, -1);
  }
  Matrix4x4 proj = Matrix4x4::Perspective(60, 1, 1, 10);
  // The projection comes back unchanged when the camera lies on the plane (w = 0) or on its
  // positive side (w = 5).
  EXPECT_EQ(Matrix4x4::ObliqueNearPlane(proj, {1, 0, 0, 0}), proj);
  EXPECT_EQ(Matrix4x4::ObliqueNearPlane(proj, {0, 0, 1, 5}), proj);
}

TEST(Matrix4x4, ReflectionMirrorsInThePlane) {
  Plane floor(Vector3::up, Vector3(0, 1, 0));
  Matrix4x4 r = Matrix4x4::Reflection(floor);
  // The mirror is at y = 1, so 3 maps to 2 * 1 - 3 = -1.
  EXPECT_TRUE(ApproxEqual(r.MultiplyPoint3x4({2, 3, -4}), {2, -1, -4}));
  EXPECT_TRUE(ApproxEqual(r.MultiplyVector({0, 1, 1}), {0, -1, 1}));
  EXPECT_TRUE(ApproxEqual(r * r, Matrix4x4::identity));
  // A determinant of -1 means handedness is reversed, which also reverses triangle winding.
  EXPECT_NEAR(r.determinant(), -1, 1e-6f);
}

}  // namespace
}  // namespace engine
