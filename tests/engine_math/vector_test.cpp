/*
 * Checks the float vectors and Int2 against small inputs whose results can be worked out by hand.
 * Exact equality is used where the arithmetic comes out exact, and a tolerance or ApproxEqual
 * where angles and roots bring in rounding. The static_assert lines run at compile time, so the
 * operations in them must stay usable in constant expressions. The tests share no state and may
 * run in any order.
 */
#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

#include "engine/math/int2.h"
#include "engine/math/vector4.h"

namespace engine {
namespace {

TEST(Vector3, AxesAreLeftHanded) {
  // Each pair of axes gives the third in cyclic order. Swapping the operands of a cross product
  // flips its sign, so a reversed argument order in Cross would fail here.
  EXPECT_EQ(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
  EXPECT_EQ(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up);
  EXPECT_EQ(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
  static_assert(Vector3::Dot({1, 2, 3}, {4, 5, 6}) == 32);
  static_assert(-Vector3::back == Vector3::forward && -Vector3::left == Vector3::right);
}

TEST(Vector3, LengthsAndNormalisation) {
  EXPECT_EQ(Vector3(3, 4, 0).magnitude(), 5);
  // 9 + 16 + 144 = 169, the square of the length 13, with no root taken.
  EXPECT_EQ(Vector3(3, 4, 12).sqrMagnitude(), 169);
  EXPECT_EQ(Vector3(0, 0, 7).normalized(), Vector3::forward);
  // Tiny vectors normalise to zero rather than to noise.
  EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero);
  EXPECT_EQ(Vector2(1e-6f, 0).normalized(), Vector2::zero);
  EXPECT_EQ(Vector4(0, 0, 0, 1e-6f).normalized(), Vector4::zero);
  Vector3 v(2, 0, 0);
  v.Normalize();
  EXPECT_EQ(v, Vector3::right);
  EXPECT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5);
  // The length 10 is over the limit 2, so the vector is scaled by 2/10. The next line is already
  // within the limit and must come back unchanged.
  EXPECT_EQ(Vector3::ClampMagnitude({0, 10, 0}, 2), Vector3(0, 2, 0));
  EXPECT_EQ(Vector3::ClampMagnitude({0, 1, 0}, 2), Vector3(0, 1, 0));
}

TEST(Vector3, ProjectionsAndReflection) {
  Vector3 v(3, 4, 5);
  // The axis need not have unit length: the dot product 8 over the axis' squared length 4 gives 2,
  // and 2 * (0, 2, 0) = (0, 4, 0).
  EXPECT_EQ(Vector3::Project(v, {0, 2, 0}), Vector3(0, 4, 0));
  // A zero axis would mean dividing by zero; the result must be zero instead.
  EXPECT_EQ(Vector3::Project(v, Vector3::zero), Vector3::zero);
  EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::up), Vector3(3, 0, 5));
  EXPECT_EQ(Vector3::Reflect({1, -1, 0}, Vector3::up), Vector3(1, 1, 0));
  EXPECT_EQ(Vector3::Scale({1, 2, 3}, {4, 5, 6}), Vector3(4, 10, 18));
  EXPECT_EQ(Vector3::Min({1, 5, 3}, {4, 2, 6}), Vector3(1, 2, 3));
  EXPECT_EQ(Vector3::Max({1, 5, 3}, {4, 2, 6}), Vector3(4, 5, 6));
}

TEST(Vector3, Angles) {
  // Angle is unsigned, from 0 to 180, while SignedAngle takes its sign from the turn about the
  // given axis. A zero vector has no direction and counts as 0 degrees.
  struct Case { Vector3 from, to; float angle, signedAboutUp; };
  const Case cases[] = {
      {Vector3::forward, Vector3::right, 90, 90},
      {Vector3::forward, Vector3::left, 90, -90},
      {Vector3::forward, Vector3::back, 180, 180},
      {Vector3::forward, {1, 0, 1}, 45, 45},
      {Vector3::forward, Vector3::forward * 3, 0, 0},
      {Vector3::zero, Vector3::right, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-3f) << c.to.ToString();
    EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, Vector3::up), c.signedAboutUp, 1e-3f) << c.to.ToString();
  }
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90, 1e-3f);
  EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::down), -90, 1e-3f);
}

TEST(Vector3, InterpolationAndSteps) {
  EXPECT_EQ(Vector3::Lerp(Vector3::zero, {2, 4, 6}, 0.5f), Vector3(1, 2, 3));
  // Lerp clamps the factor 2 to 1 and stops at the end point; LerpUnclamped goes on to twice the
  // distance.
  EXPECT_EQ(Vector3::Lerp(Vector3::zero, {2, 4, 6}, 2), Vector3(2, 4, 6));
  EXPECT_EQ(Vector3::LerpUnclamped(Vector3::zero, {2, 4, 6}, 2), Vector3(4, 8, 12));
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero, {10, 0, 0}, 3), Vector3(3, 0, 0));
  // A step longer than the remaining distance lands on the target and does not overshoot.
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero, {1, 0, 0}, 3), Vector3(1, 0, 0));
  EXPECT_EQ(Vector2::MoveTowards(Vector2::zero, {0, 5}, 2), Vector2(0, 2));
  // Slerp turns at a steady rate and lerps the length, also between opposite directions.
  EXPECT_TRUE(ApproxEqual(Vector3::Slerp(Vector3::forward, Vector3::right * 3, 0.5f),
                          Vector3(1, 0, 1).normalized() * 2));
  // Opposite directions leave the plane of the turn open, so only the length and the right angle
  // to the start are checked, not a particular axis.
  Vector3 half = Vector3::Slerp(Vector3::forward, Vector3::back, 0.5f);
  EXPECT_NEAR(half.magnitude(), 1, 1e-5f);
  EXPECT_NEAR(Vector3::Dot(half, Vector3::forward), 0, 1e-5f);
  EXPECT_TRUE(ApproxEqual(Vector3::Slerp(Vector3::forward, Vector3::right, 1), Vector3::right));
}

TEST(Vectors, EqualityIsExactApproxIsSeparate) {
  Vector3 a(1, 2, 3), b(1, 2, 3.000001f);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(ApproxEqual(a, b));
  EXPECT_FALSE(ApproxEqual(a, {1, 2, 3.001f}));
  EXPECT_TRUE(ApproxEqual(a, {1, 2, 3.001f}, 0.01f));
  EXPECT_TRUE(ApproxEqual(Vector2(1, 1), Vector2(1, 1.000001f)));
  EXPECT_TRUE(ApproxEqual(Vector4(1, 1, 1, 1), Vector4(1, 1, 1, 1.000001f)));
}

TEST(Vectors, TextHasOneDecimalHalvesAwayFromZero) {
  // 1.25, 0.75 and 1000.25 are exact in binary, so they are true ties; rounding halves to even
  // would print 1.25 as 1.2. 2.449 must not be rounded twice, through 2.45 to 2.5.
  struct Case { Vector3 v; const char* want; };
  const Case cases[] = {
      {{0, 0, 0}, "(0.0, 0.0, 0.0)"},
      {{1.25f, -1.25f, 0.75f}, "(1.3, -1.3, 0.8)"},
      {{12.34f, -0.75f, 1000.25f}, "(12.3, -0.8, 1000.3)"},
      {{100.5f, 2.449f, -7}, "(100.5, 2.4, -7.0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.v.ToString(), c.want);
  EXPECT_EQ(Vector2(0.25f, -3).ToString(), "(0.3, -3.0)");
  EXPECT_EQ(Vector4(1, 2, 3, 4.5f).ToString(), "(1.0, 2.0, 3.0, 4.5)");
  EXPECT_EQ(Vector3(1.234f, 0, 0).ToString("F2"), "(1.23, 0.00, 0.00)");
  EXPECT_EQ(Int2(-3, 7).ToString(), "(-3, 7)");
}

TEST(Vectors, ComponentIndexing) {
  Vector3 v(1, 2, 3);
  v[1] = 5;
  EXPECT_EQ(v, Vector3(1, 5, 3));
  EXPECT_EQ(Vector4(1, 2, 3, 4)[3], 4);
  EXPECT_THROW((void)v[3], std::out_of_range);
  EXPECT_THROW((void)Vector2()[-1], std::out_of_range);
}

TEST(Vectors, ConversionsAreExplicit) {
  Vector3 v(Vector2(1, 2), 3);
  EXPECT_EQ(v, Vector3(1, 2, 3));
  EXPECT_EQ(v.xy(), Vector2(1, 2));
  EXPECT_EQ(Vector4(v, 1).xyz(), v);
  // is_convertible_v looks at implicit conversions only, so a Vector3 cannot silently lose its z
  // when passed as a Vector2.
  static_assert(!std::is_convertible_v<Vector3, Vector2>);
  static_assert(!std::is_convertible_v<Vector2, Vector3>);
}

TEST(Int2, WrapsInsteadOfOverflowingAndRoundsSaturating) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  // Signed overflow is undefined behaviour in C++, so the wrap has to be made on purpose. The
  // minimum has no positive counterpart and negates to itself.
  EXPECT_EQ(Int2(kMax, 0) + Int2(1, 0), Int2(kMin, 0));
  EXPECT_EQ(-Int2(kMin, 1), Int2(kMin, -1));
  // The sum of squares needs 64 bits: it is just under 2^63 here.
  EXPECT_EQ(Int2(kMax, kMax).sqrMagnitude(), 2 * int64_t{kMax} * kMax);
  EXPECT_EQ(Int2::FloorToInt({-0.5f, 1.5f}), Int2(-1, 1));
  EXPECT_EQ(Int2::CeilToInt({-0.5f, 1.5f}), Int2(0, 2));
  // Halves go to the even neighbour: 2.5 to 2, and -3.5 to -4.
  EXPECT_EQ(Int2::RoundToInt({2.5f, -3.5f}), Int2(2, -4));
  // A value beyond the range stops at the nearest limit, and NaN becomes 0.
  EXPECT_EQ(Int2::FloorToInt({1e20f, std::numeric_limits<float>::quiet_NaN()}), Int2(kMax, 0));
  EXPECT_EQ(Int2::Distance({0, 0}, {3, 4}), 5);
  std::unordered_set<Int2> cells{{0, 0}, {0, 1}, {1, 0}, {0, 0}};
  EXPECT_EQ(cells.size(), 3u);
}

}  // namespace
}  // namespace engine
