/*
 * Checks the angle, distance, line and curve functions of Helper, mostly on the ground plane where
 * x and z matter and y is height. The functions take their input as arguments and share no state,
 * so the tests can run in any order. Many cases sit exactly on a limit, to fix whether the limit
 * itself belongs to the range.
 */
#include <cmath>

#include "core/helper_geometry.h"
#include "fixture.h"

namespace {

class GeometryTest : public PlainHelpersTest {};

TEST_F(GeometryTest, AngleNormalisation) {
  struct Case { float angle, fit, fit2; };
  // AngleFit maps to -180 up to but not including 180, AngleFit2 to 0 up to but not including 360.
  // So 540 becomes -180 in the first and 180 in the second.
  const Case cases[] = {{180, -180, 180}, {-180, -180, 180}, {-190, 170, 170}, {540, -180, 180},
                        {0, 0, 0},        {360, 0, 0},       {-10, -10, 350},  {179.5f, 179.5f, 179.5f},
                        {-720, 0, 0},     {725, 5, 5}};
  for (auto& c : cases) {
    EXPECT_FLOAT_EQ(Helper::AngleFit(c.angle), c.fit) << c.angle;
    EXPECT_FLOAT_EQ(Helper::AngleFit2(c.angle), c.fit2) << c.angle;
  }
  EXPECT_FLOAT_EQ(Helper::Angle2Radian(180), 3.1415926f);
  EXPECT_FLOAT_EQ(Helper::Radian2Angle(1), 57.29578f);
}

TEST_F(GeometryTest, LineHeadings) {
  struct Case { float x1, z1, x2, z2, want; };
  // Headings start at +z and grow towards +x, so +x is 90 and -x is 270. Identical points give 0,
  // and so does an x difference of 0.00005, which would otherwise read as 90.
  const Case cases[] = {{0, 0, 0, 1, 0},      {0, 0, 1, 0, 90},     {0, 0, 0, -1, 180}, {0, 0, -1, 0, 270},
                        {0, 0, 0, 0, 0},      {0, 0, 1, 1, 45},     {0, 0, -1, 1, 315}, {5, 5, 5.00005f, 5, 0},
                        {2, 3, 2, 10, 0},     {1, 1, 0, 0, 225}};
  for (auto& c : cases)
    EXPECT_NEAR(Helper::GetLineOrient(c.x1, c.z1, c.x2, c.z2), c.want, 1e-3) << c.x2 << "," << c.z2;
}

TEST_F(GeometryTest, DistancesAndDirections) {
  using engine::Vector3;
  const Vector3 a{0, 0, 0}, b{3, 10, 4};
  // Height is ignored: 3 and 4 give 5 although y differs by 10. The SQ form returns the square,
  // 25.
  EXPECT_FLOAT_EQ(Helper::Distance2D(a, b), 5);
  EXPECT_FLOAT_EQ(Helper::SQDistanceInXZ(a, b), 25);
  EXPECT_FLOAT_EQ(Helper::Distance(a, {3, 4, 0}), 5);
  EXPECT_FALSE(Helper::IsDistanceLonger(a, {3, 4, 0}, 5));  // exactly at the distance
  EXPECT_TRUE(Helper::IsDistanceLonger(a, {3, 4, 0}, 4.9f));
  // The limit is passed as a plain distance, although the name speaks of squares, and it is
  // inclusive, while IsDistanceLonger is strict.
  EXPECT_TRUE(Helper::IsInSQDistanceXZ(a, b, 5));  // exactly at the distance
  EXPECT_FALSE(Helper::IsInSQDistanceXZ(a, b, 4.9f));
  Vector3 off = Helper::GetOffsetPos({0, 5, 0}, 90, 2);
  EXPECT_FLOAT_EQ(off.x, 2);
  EXPECT_FLOAT_EQ(off.y, 5);
  // The cosine of 90 degrees is not exactly zero in floating point, so z is compared with a
  // tolerance.
  EXPECT_NEAR(off.z, 0, 1e-6);
  // A ground offset this small counts as no direction, which avoids dividing by a length near
  // zero.
  EXPECT_EQ(Helper::Direction2D(a, {0, 7, 0.000005f}), Vector3::zero);
  Vector3 d = Helper::Direction2D(a, {0, 7, -2});
  EXPECT_EQ(d, Vector3(0, 0, -1));
  EXPECT_EQ(Helper::IgnoreHeight(b), Vector3(3, 0, 4));
  EXPECT_TRUE(Helper::IsVector3Equal({1, 1, 1}, {1, 1, 1.0009f}));
  EXPECT_FALSE(Helper::IsVector3Equal({1, 1, 1}, {1, 1, 1.002f}));
}

TEST_F(GeometryTest, EulerTurnsCrossingsAndCurves) {
  using engine::Vector2;
  using engine::Vector3;
  // The target is moved by full turns to the short way round: 350 to 10 is +20, hence 370, and 10
  // to 350 is -20, hence -10.
  EXPECT_EQ(Helper::GetSmoothEulerDest({0, 350, 0}, {0, 10, 0}), Vector3(0, 370, 0));
  EXPECT_EQ(Helper::TrimEulerTarget({0, 10, 0}, {0, 350, 0}), Vector3(0, -10, 0));
  EXPECT_EQ(Helper::EulerFit({190, -190, 540}), Vector3(-170, 170, -180));

  struct Cross { Vector2 p1, p2, p3, p4; bool meets; Vector2 at; };
  const Cross crosses[] = {
      {{0, 0}, {1, 0}, {2, -1}, {2, 5}, true, {2, 0}},   // x axis and x = 2
      {{2, -1}, {2, 5}, {0, 0}, {1, 0}, true, {2, 0}},   // the same, vertical first
      {{0, 0}, {1, 1}, {0, 2}, {1, 1}, true, {1, 1}},
      {{0, 0}, {1, 1}, {5, 0}, {7, 2}, false, {}},       // parallel lines do not meet...
      {{1, 0}, {1, 1}, {2, 0}, {2, 1}, false, {}},       // ...nor do two vertical ones
      {{0, 0}, {1, 0}, {9, 9}, {10, 10}, true, {0, 0}},  // lines are unbounded
  };
  for (auto& c : crosses) {
    // A start value that no case expects shows whether the result was written.
    Vector2 r{-7, -7};
    bool meets = Helper::GetCrossPoint(c.p1, c.p2, c.p3, c.p4, r);
    EXPECT_EQ(meets, c.meets) << c.p1.ToString() << c.p3.ToString();
    if (meets) EXPECT_EQ(r, c.at) << c.p1.ToString() << c.p3.ToString();
    else EXPECT_EQ(r, Vector2(-7, -7));  // untouched
  }

  const Vector3 p0{0, 0, 0}, p1{1, 2, 0}, p2{2, 0, 0}, p3{3, 3, 3};
  // The parameter is clamped to 0..1, so 1.5 gives the end point and -1 the start.
  EXPECT_EQ(Helper::Bezier2Vector3(p0, p1, p2, 1.5f), p2);
  EXPECT_EQ(Helper::Bezier2Vector3(p0, p1, p2, -1), p0);
  // At 0.5 the weights are 0.25, 0.5 and 0.25, so x is 0.5 + 0.5 and y is 0.5 * 2.
  EXPECT_EQ(Helper::Bezier2Vector3(p0, p1, p2, 0.5f), Vector3(1, 1, 0));
  EXPECT_EQ(Helper::Bezier3Vector3(p0, p1, p2, p3, 1), p3);
  EXPECT_EQ(Helper::Bezier3Vector3(p0, p1, p2, p3, 0), p0);
  EXPECT_EQ(Helper::Cross({1, 0}, {0, 1}), 1);
}

TEST_F(GeometryTest, FloatComparisons) {
  EXPECT_TRUE(Helper::FloatEqual(1.5f, 1.5f));
  EXPECT_FALSE(Helper::FloatEqual(1.0f, std::nextafter(1.0f, 2.0f)));
  EXPECT_TRUE(Helper::IsFloatEqual(1.0f, 1.0000005f));
  // A difference of 0.000001 is already too large, in either direction; about half of that still
  // passes.
  EXPECT_FALSE(Helper::IsFloatEqual(0.0f, 0.000001f));
  EXPECT_FALSE(Helper::IsFloatEqual(0.0f, -0.000001f));
}

}  // namespace
