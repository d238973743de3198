/*
 * Checks building, reading back, combining and interpolating rotations. Euler angles are in
 * degrees and compose as yaw * pitch * roll, and many later checks use Quaternion::Euler as their
 * reference, so a fault there shows up in several tests. A quaternion and its negation are the
 * same rotation, and the comparisons and short-way interpolation depend on treating them so.
 * Degenerate input, such as zero vectors or a zero quaternion, is expected to give identity.
 */
#include <gtest/gtest.h>

#include "engine/math/quaternion.h"

namespace engine {
namespace {

// Compares angles modulo a full turn, so 359.9999 matches 0, while the separate range checks still
// reject negative values and 360 itself.
void ExpectAngles(Vector3 got, Vector3 want, const std::string& what) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(got[i], 0.0f) << what;
    EXPECT_LT(got[i], 360.0f) << what;
    EXPECT_NEAR(DeltaAngle(got[i], want[i]), 0.0f, 2e-3f) << what << " got " << got.ToString("F4");
  }
}

TEST(Quaternion, EulerComposesYawPitchRoll) {
  const Vector3 angles[] = {{30, 45, 60}, {-20, 170, 5}, {80, -30, 200}, {0, 0, 0}};
  for (Vector3 e : angles) {
    // The rightmost factor acts first: roll about z, then pitch about x, then yaw about y.
    Quaternion want = Quaternion::AngleAxis(e.y, Vector3::up) * Quaternion::AngleAxis(e.x, Vector3::right) *
                      Quaternion::AngleAxis(e.z, Vector3::forward);
    EXPECT_TRUE(ApproxEqual(Quaternion::Euler(e), want)) << e.ToString();
  }
  // Positive yaw turns forward to the right, positive pitch looks down, positive roll turns
  // right towards up.
  EXPECT_TRUE(ApproxEqual(Quaternion::Euler(0, 90, 0) * Vector3::forward, Vector3::right));
  EXPECT_TRUE(ApproxEqual(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down));
  EXPECT_TRUE(ApproxEqual(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up));
}

TEST(Quaternion, EulerReadBackIsInZeroTo360) {
  struct Case { Vector3 set, read; };
  // Pitch alone cannot exceed 90 on read-back, so 100 becomes 180 - 100 = 80, with yaw and roll
  // each turned by 180.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{30, 45, 60}, {30, 45, 60}},
      {{-10, 0, 0}, {350, 0, 0}},
      {{0, -90, 0}, {0, 270, 0}},
      {{0, 0, 370}, {0, 0, 10}},
      {{45, 350, 720}, {45, 350, 0}},
      {{359.5f, 0.5f, 180}, {359.5f, 0.5f, 180}},
      // Pitch beyond 90 reads back as the equivalent with pitch in [0, 90] or [270, 360).
      {{100, 0, 0}, {80, 180, 180}},
      {{-100, 20, 0}, {280, 200, 180}},
      // Gimbal lock: roll reads 0 and yaw carries the turn.
      {{90, 30, 0}, {90, 30, 0}},
      {{270, 30, 0}, {270, 30, 0}},
  };
  for (const auto& c : cases) {
    Quaternion q = Quaternion::Euler(c.set);
    ExpectAngles(q.eulerAngles(), c.read, c.set.ToString());
    // A roll of 370 builds the negated quaternion of a roll of 10, so this comparison has to
    // accept both signs.
    EXPECT_TRUE(ApproxEqual(Quaternion::Euler(q.eulerAngles()), q, 1e-4f)) << c.set.ToString();
  }
  // A sweep: every read-back is in range and gives the same rotation back.
  for (float x = -180; x <= 180; x += 37)
    for (float y = -360; y <= 360; y += 53)
      for (float z = -180; z <= 180; z += 41) {
        Quaternion q = Quaternion::Euler(x, y, z);
        Vector3 e = q.eulerAngles();
        for (int i = 0; i < 3; ++i) {
          ASSERT_GE(e[i], 0.0f);
          ASSERT_LT(e[i], 360.0f);
        }
        ASSERT_TRUE(ApproxEqual(Quaternion::Euler(e), q, 1e-4f)) << x << " " << y << " " << z;
      }
}

TEST(Quaternion, LookRotationOnAxes) {
  struct Case { Vector3 forward, up, euler; };
  // Inputs need not be unit length. With forward kept and up pointing right, the roll is 270,
  // because positive roll would turn up towards left.
  const Case cases[] = {
      {Vector3::forward, Vector3::up, {0, 0, 0}},
      {Vector3::right, Vector3::up, {0, 90, 0}},
      {Vector3::back, Vector3::up, {0, 180, 0}},
      {Vector3::left, Vector3::up, {0, 270, 0}},
      {{1, 0, 1}, Vector3::up, {0, 45, 0}},
      {Vector3::down, Vector3::forward, {90, 0, 0}},
      {Vector3::up, Vector3::back, {270, 0, 0}},
      {Vector3::forward, Vector3::right, {0, 0, 270}},
      {Vector3::forward * 5, Vector3::up * 3, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    EXPECT_TRUE(ApproxEqual(q, Quaternion::Euler(c.euler))) << c.forward.ToString() << c.up.ToString();
    EXPECT_TRUE(ApproxEqual(q * Vector3::forward, c.forward.normalized()));
  }
  // A zero forward has no direction, so the result is identity.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
  // Up parallel to forward: the shortest turn of +z onto forward.
  Quaternion q = Quaternion::LookRotation(Vector3::up, Vector3::up);
  EXPECT_TRUE(ApproxEqual(q * Vector3::forward, Vector3::up));
  EXPECT_TRUE(ApproxEqual(q, Quaternion::FromToRotation(Vector3::forward, Vector3::up)));
  // A skew up is made perpendicular to forward, staying on its side.
  q = Quaternion::LookRotation({1, 0, 0}, {0.3f, 1, 0.2f});
  EXPECT_TRUE(ApproxEqual(q * Vector3::up, Vector3(0, 1, 0.2f).normalized()));
}

TEST(Quaternion, FromToRotationOnAxes) {
  struct Case { Vector3 from, to; float angle; };
  // Opposite vectors have a zero cross product and so no unique axis; any perpendicular one will
  // do, and for them the loop checks only where the vector ends up and how far it turned.
  const Case cases[] = {
      {Vector3::forward, Vector3::right, 90},  {Vector3::right, Vector3::up, 90},
      {Vector3::up, {0, 1, 1}, 45},            {Vector3::forward, Vector3::forward * 2, 0},
      {Vector3::forward, Vector3::back, 180},  {Vector3::up, Vector3::down, 180},
      {Vector3::right, Vector3::left * 4, 180}, {{1, 2, 3}, {-3, 0.5f, 2}, 0},
  };
  for (const auto& c : cases) {
    Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    EXPECT_TRUE(ApproxEqual(q * c.from.normalized(), c.to.normalized())) << c.from.ToString() << c.to.ToString();
    // The turn must equal the angle between the vectors, which rules out extra twist about the
    // target.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), Vector3::Angle(c.from, c.to), 1e-2f);
    EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-6f);
  }
  EXPECT_TRUE(ApproxEqual(Quaternion::FromToRotation(Vector3::forward, Vector3::right), Quaternion::Euler(0, 90, 0)));
  EXPECT_TRUE(ApproxEqual(Quaternion::FromToRotation(Vector3::right, Vector3::up), Quaternion::Euler(0, 0, 90)));
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero, Vector3::up), Quaternion::identity);
}

TEST(Quaternion, InterpolationTakesTheShortWay) {
  Quaternion a = Quaternion::identity, b = Quaternion::Euler(0, 90, 0);
  // Same rotation as b with the opposite sign. Its dot product with a is negative, so without a
  // sign flip the interpolation would go the long way round.
  Quaternion negB{-b.x, -b.y, -b.z, -b.w};
  Quaternion mid = Quaternion::Euler(0, 45, 0);
  EXPECT_TRUE(ApproxEqual(Quaternion::Slerp(a, b, 0.5f), mid));
  EXPECT_TRUE(ApproxEqual(Quaternion::Slerp(a, negB, 0.5f), mid));
  EXPECT_TRUE(ApproxEqual(Quaternion::Lerp(a, negB, 0.5f), mid));
  EXPECT_TRUE(ApproxEqual(Quaternion::Slerp(a, b, 3), b));
  // Twice the 90 degree turn gives 180, while the clamped Slerp above stops at b.
  EXPECT_TRUE(ApproxEqual(Quaternion::SlerpUnclamped(a, b, 2), Quaternion::Euler(0, 180, 0)));
  // At such a small angle the sine that Slerp normally divides by is almost 0, so precision must
  // hold here.
  EXPECT_TRUE(ApproxEqual(Quaternion::Slerp(a, Quaternion::Euler(0, 0.01f, 0), 0.5f), Quaternion::Euler(0, 0.005f, 0)));
  EXPECT_TRUE(ApproxEqual(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0)));
  // A step larger than the remaining 90 degrees lands on b without overshooting.
  EXPECT_EQ(Quaternion::RotateTowards(a, b, 100), b);
  EXPECT_NEAR(Quaternion::Angle(a, b), 90, 1e-3f);
  // Angle has to ignore the sign of the dot product, otherwise b and its negation would read as a
  // full turn apart.
  EXPECT_EQ(Quaternion::Angle(b, negB), 0);
}

TEST(Quaternion, AlgebraAndText) {
  Quaternion a = Quaternion::Euler(10, 20, 30), b = Quaternion::Euler(-40, 5, 70);
  Vector3 v(1, -2, 3);
  // Multiplying quaternions first must match rotating the vector by b and then by a.
  EXPECT_TRUE(ApproxEqual((a * b) * v, a * (b * v), 1e-5f));
  EXPECT_TRUE(ApproxEqual(a * Quaternion::Inverse(a), Quaternion::identity));
  EXPECT_TRUE(ApproxEqual(Quaternion::Inverse(a) * (a * v), v, 1e-5f));
  // A zero quaternion cannot be scaled to unit length, so identity stands in for it.
  EXPECT_EQ(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::identity);
  EXPECT_EQ(Quaternion::Normalize({0, 0, 0, 2}), Quaternion::identity);
  // Equality must be tight enough to tell apart rolls that differ by 0.001 degrees.
  EXPECT_FALSE(a == Quaternion::Euler(10, 20, 30.001f));
  float deg;
  Vector3 axis;
  // The axis (0, 2, 0) is normalized on the way in, so it reads back as the unit up vector.
  Quaternion::AngleAxis(72, {0, 2, 0}).ToAngleAxis(deg, axis);
  EXPECT_NEAR(deg, 72, 1e-4f);
  EXPECT_TRUE(ApproxEqual(axis, Vector3::up));
  EXPECT_EQ(Quaternion::identity.ToString(), "(0.0, 0.0, 0.0, 1.0)");
}

}  // namespace
}  // namespace engine
