/*
 * Checks the scalar helpers that round, saturate, wrap, interpolate and damp floats. Tables hold
 * the awkward inputs: ties, neighbours of a tie, values past the int32 range, infinities, negative
 * times and zero lengths. NaN results need a separate isnan check because NaN never equals itself.
 * The damping test is stateful: the velocity passed to SmoothDamp carries over from step to step.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/math/mathf.h"

namespace engine {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

TEST(Mathf, RoundHalfEven) {
  struct Case { float in, want; };
  // 2.4999998 and 2.5000002 are the floats on either side of the tie at 2.5. 8388609 is 2^23 + 1,
  // where floats have no fraction left, so adding 0.5 and flooring could change it.
  const Case cases[] = {
      {0.5f, 0},         {1.5f, 2},        {2.5f, 2},          {3.5f, 4},       {-0.5f, 0},
      {-1.5f, -2},       {-2.5f, -2},      {2.4999998f, 2},    {2.5000002f, 3}, {-3.7f, -4},
      {8388609.0f, 8388609.0f},           {1e30f, 1e30f},     {kInf, kInf},    {-kInf, -kInf},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.want) << c.in;
  EXPECT_TRUE(std::isnan(RoundHalfEven(kNaN)));
  EXPECT_EQ(RoundHalfEven(0.5), 0.0);
  EXPECT_EQ(RoundHalfEven(-4.5), -4.0);
  EXPECT_EQ(RoundHalfEven(4503599627370497.0), 4503599627370497.0);  // odd integer near 2^52
}

TEST(Mathf, FloatToIntSaturate) {
  struct Case { float in; int32_t want; };
  // 2147483520 is the largest float below 2^31 and must convert exactly, while 2^31 itself
  // saturates. A plain cast of NaN or an out-of-range value is undefined in C++.
  const Case cases[] = {
      {kNaN, 0},           {kInf, kIntMax},          {-kInf, kIntMin},    {3e9f, kIntMax},
      {-3e9f, kIntMin},    {1e38f, kIntMax},         {2147483648.0f, kIntMax},
      {2147483520.0f, 2147483520},                   {-2147483648.0f, kIntMin},
      {1.9f, 1},           {-1.9f, -1},              {-0.0f, 0},          {0.99999994f, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToIntSaturate(c.in), c.want) << c.in;
  EXPECT_EQ(FloatToIntSaturate(2147483647.9), kIntMax);
  EXPECT_EQ(FloatToIntSaturate(-2147483648.9), kIntMin);
  EXPECT_EQ(FloatToIntSaturate(std::numeric_limits<double>::quiet_NaN()), 0);
  // Evaluating this at compile time requires the conversion to stay constexpr.
  static_assert(FloatToIntSaturate(-7.5f) == -7);
  EXPECT_EQ(RoundToInt(2.5f), 2);
  EXPECT_EQ(RoundToInt(-3.5f), -4);
  EXPECT_EQ(RoundToInt(kNaN), 0);
  EXPECT_EQ(RoundToInt(1e10f), kIntMax);
  EXPECT_EQ(FloorToInt(-0.5f), -1);
  EXPECT_EQ(FloorToInt(-kInf), kIntMin);
  EXPECT_EQ(CeilToInt(-0.5f), 0);
  EXPECT_EQ(CeilToInt(2.000001f), 3);
}

TEST(Mathf, ClampLerpAndSteps) {
  static_assert(Clamp(5, 0, 3) == 3 && Clamp(-1.0f, 0.0f, 1.0f) == 0.0f);
  EXPECT_EQ(Clamp01(1.5f), 1);
  EXPECT_EQ(Lerp(10, 20, 0.25f), 12.5f);
  EXPECT_EQ(Lerp(10, 20, -1), 10);
  EXPECT_EQ(LerpUnclamped(10, 20, 2), 30);
  EXPECT_EQ(InverseLerp(10, 20, 12.5f), 0.25f);
  EXPECT_EQ(InverseLerp(10, 20, 30), 1);
  // An empty range gives 0 instead of dividing by zero.
  EXPECT_EQ(InverseLerp(5, 5, 7), 0);
  EXPECT_EQ(MoveTowards(0, 10, 3), 3);
  EXPECT_EQ(MoveTowards(0, -10, 3), -3);
  EXPECT_EQ(MoveTowards(9, 10, 3), 10);
  // Zero counts as positive, so Sign never yields 0 here.
  EXPECT_EQ(Sign(0), 1);
  EXPECT_EQ(Sign(-0.1f), -1);
  EXPECT_TRUE(Approximately(1.0f, 1.0000001f));
  EXPECT_FALSE(Approximately(1.0f, 1.00001f));
  EXPECT_TRUE(Approximately(0.0f, 0.0f));
  // Close to zero the tolerance is tiny: even 1e-30 is not treated as 0.
  EXPECT_FALSE(Approximately(0.0f, 1e-30f));
}

TEST(Mathf, WrappingAndAngles) {
  struct Case { float t, length, repeat, pingPong; };
  // Negative times wrap upwards: Repeat(-4, 3) = -4 + 6 = 2. PingPong has a period of twice the
  // length, so 4 with length 3 folds to 6 - 4 = 2.
  const Case cases[] = {
      {0, 3, 0, 0},     {1, 3, 1, 1},     {3, 3, 0, 3},      {4, 3, 1, 2},
      {7, 3, 1, 1},     {-1, 3, 2, 1},    {-4, 3, 2, 2},     {5.5f, 2, 1.5f, 1.5f},
      {1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(Repeat(c.t, c.length), c.repeat) << c.t << " " << c.length;
    EXPECT_FLOAT_EQ(PingPong(c.t, c.length), c.pingPong) << c.t << " " << c.length;
  }
  struct AngleCase { float a, b, delta; };
  // The result lies in (-180, 180]: a half turn stays +180, and 181 becomes -179.
  const AngleCase angles[] = {
      {0, 90, 90}, {350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {0, 181, -179}, {720, 45, 45}, {-90, 90, 180},
  };
  for (const auto& c : angles) EXPECT_FLOAT_EQ(DeltaAngle(c.a, c.b), c.delta) << c.a << " " << c.b;
  // The result is not wrapped: 350 + 20 * 0.5 = 360, not 0.
  EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(LerpAngle(10, 350, 0.5f), 0);
  EXPECT_FLOAT_EQ(LerpAngle(10, 350, 2), -10);
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 20, 15), 365);
  // The 30 degrees left fit within the step, so the target itself is returned, 20 and not 380.
  EXPECT_FLOAT_EQ(MoveTowardsAngle(350, 20, 45), 20);
}

TEST(Mathf, SmoothDampApproachesWithoutOvershoot) {
  float pos = 0, vel = 0;
  float last = pos;
  for (int i = 0; i < 200; ++i) {
    // vel is passed by reference and updated, so the same variable must be handed back on the next
    // step.
    pos = SmoothDamp(pos, 10, vel, 0.3f, kInf, 1.0f / 30);
    ASSERT_GE(pos, last);
    ASSERT_LE(pos, 10);
    last = pos;
  }
  EXPECT_NEAR(pos, 10, 1e-3f);
  // Roughly smoothTime to get most of the way there.
  pos = 0, vel = 0;
  // Nine steps of 1/30 second make 0.3 seconds, exactly one smoothTime.
  for (int i = 0; i < 9; ++i) pos = SmoothDamp(pos, 10, vel, 0.3f, kInf, 1.0f / 30);
  EXPECT_GT(pos, 5);
  EXPECT_LT(pos, 9);
  // A speed cap slows the approach.
  float capped = 0, cvel = 0;
  for (int i = 0; i < 9; ++i) capped = SmoothDamp(capped, 10, cvel, 0.3f, 5, 1.0f / 30);
  EXPECT_LT(capped, pos);
  // At most 5 units per second for 0.3 seconds is 1.5 units.
  EXPECT_LE(capped, 5 * 0.3f + 1e-3f);
  // No time, or already there: nothing moves and the velocity stays a number.
  vel = 2;
  // A zero time step must not be used as a divisor for the new velocity, or vel would turn into
  // NaN or infinity and spoil later steps.
  EXPECT_EQ(SmoothDamp(3, 10, vel, 0.3f, kInf, 0), 3);
  EXPECT_EQ(vel, 2);
  vel = 0;
  EXPECT_EQ(SmoothDamp(10, 10, vel, 0.3f, kInf, 0), 10);
  EXPECT_EQ(SmoothDamp(10, 10, vel, 0, kInf, 1.0f / 30), 10);
  EXPECT_EQ(vel, 0);
}

}  // namespace
}  // namespace engine
