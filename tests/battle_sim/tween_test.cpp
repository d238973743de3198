/*
 * Steps tweens one Update at a time and compares them in raw fixed-point units, where 4096 is one.
 * With a positive time, an Update adds INTERVAL to passed, caps it at the total, derives
 * ratioPassed and lets the ease method set result. Durations that are multiples of 135 give exact
 * ratios, so the checks need no tolerance.
 */
#include "battle_sim/math/tween_descr.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "print.h"

namespace Quarrin {
namespace {

constexpr Fix R(int64_t raw) { return Fix::FromRaw(raw); }
constexpr EaseType kAll[] = {EaseType::EaseInOutCubic, EaseType::EaseInOutQuart, EaseType::EaseInOutQuint};

TEST(TweenDescr, Setup) {
  const TweenDescr t(Vector3(R(1), R(2), R(3)), Vector3(R(1), R(41), R(-4)), R(2048), EaseType::EaseInOutQuart);
  EXPECT_EQ(TweenDescr::INTERVAL.RawValue(), 135);
  EXPECT_EQ(t.diff, Vector3(R(0), R(39), R(-7)));
  EXPECT_EQ(t.diffDiv2, Vector3(R(0), R(19), R(-4)));  // halves toward minus infinity
  // Construction evaluates no position: result is zero, not from, until the first Update.
  EXPECT_EQ(t.result, Vector3::zero());
  EXPECT_EQ(t.passed, Fix::Zero);
  EXPECT_EQ(t.val, Fix::Zero);
}

TEST(TweenDescr, HalfSecondClimbEndsAtStepSixteen) {
  const Vector3 from(R(100), R(0), R(-50));
  const Vector3 to(R(100), Fix::FromInt(10), R(-50));
  for (EaseType e : kAll) {
    TweenDescr t(from, to, R(2048), e);
    int steps = 0;
    Fix lastHeight = from.y;
    // Fifteen steps of 135 reach 2025, short of 2048; the sixteenth would reach 2160, so passed is
    // capped and the ratio becomes exactly one.
    while (t.ratioPassed < Fix::One) {
      t.Update();
      ++steps;
      ASSERT_GE(t.result.y, lastHeight) << static_cast<int>(e);  // climbs monotonically
      lastHeight = t.result.y;
    }
    EXPECT_EQ(steps, 16) << static_cast<int>(e);
    EXPECT_EQ(t.passed, R(2048));
    // Exact because the height difference, 40960, is even; x and z do not move.
    EXPECT_EQ(t.result, to) << static_cast<int>(e);
    t.Update();  // stays at the end
    EXPECT_EQ(t.passed, R(2048));
    EXPECT_EQ(t.result, to);
  }
}

TEST(TweenDescr, OddDifferencesEndOneRawUnitLow) {
  for (EaseType e : kAll) {
    TweenDescr t(Vector3::zero(), Vector3(R(3), R(40961), R(-3)), R(135), e);
    t.Update();
    EXPECT_EQ(t.ratioPassed, Fix::One);
    // The end is from plus twice diffDiv2: 3 halves to 1 and ends at 2, while -3 halves to -2 and
    // ends at -4.
    EXPECT_EQ(t.result, Vector3(R(2), R(40960), R(-4))) << static_cast<int>(e);
  }
}

TEST(TweenDescr, HalfTimeIsTheMidpoint) {
  for (EaseType e : kAll) {
    TweenDescr t(Vector3(R(7), R(8), R(9)), Vector3(R(107), R(4008), R(-991)), R(270), e);
    t.Update();
    EXPECT_EQ(t.ratioPassed, R(2048));
    // The half differences are 50, 2000 and -500, so all three curves meet at (57, 2008, -491).
    EXPECT_EQ(t.result, t.from + t.diffDiv2) << static_cast<int>(e);
  }
}

TEST(TweenDescr, CurvesDifferBetweenTheHalves) {
  // Quarter time covers (1/2)^k / 2 of the distance (k = 3, 4, 5), three quarters the rest.
  struct Case { EaseType e; int64_t quarter; int64_t threeQuarters; };
  const Case cases[] = {
      {EaseType::EaseInOutCubic, 256, 3840},
      {EaseType::EaseInOutQuart, 128, 3968},
      {EaseType::EaseInOutQuint, 64, 4032},
  };
  for (const auto& c : cases) {
    // One step is a quarter of 540. For the cubic, (1/2)^3 / 2 is 1/16, and 4096 / 16 gives 256.
    TweenDescr t(Vector3::zero(), Vector3(R(0), R(4096), R(0)), R(540), c.e);
    t.Update();
    EXPECT_EQ(t.result.y.RawValue(), c.quarter) << static_cast<int>(c.e);
    t.Update();
    t.Update();
    EXPECT_EQ(t.result.y.RawValue(), c.threeQuarters) << static_cast<int>(c.e);
  }
}

TEST(TweenDescr, ZeroTimeStaysAtTheStart) {
  TweenDescr t(Vector3(R(5), R(6), R(7)), Vector3(R(500), R(600), R(700)), Fix::Zero, EaseType::EaseInOutCubic);
  for (int i = 0; i < 3; ++i) {
    t.Update();
    EXPECT_EQ(t.ratioPassed, Fix::Zero);
    EXPECT_EQ(t.result, t.from);
  }
}

TEST(TweenDescr, UnknownEaseType) {
  TweenDescr none(Vector3::zero(), Vector3::one, Fix::One, static_cast<EaseType>(7));
  EXPECT_EQ(none.easeMethod, nullptr);
  EXPECT_THROW(none.Update(), std::logic_error);
  TweenDescr kept(Vector3::zero(), Vector3::one, Fix::One, EaseType::EaseInOutQuint);
  const auto before = kept.easeMethod;
  // An unknown type keeps the method already set; in the constructor there was none to keep, hence
  // the null above.
  kept.SetEaseType(static_cast<EaseType>(-1));
  EXPECT_EQ(kept.easeMethod, before);
  // A copy steps on its own.
  TweenDescr copy = kept;
  copy.Update();
  EXPECT_EQ(kept.passed, Fix::Zero);
  EXPECT_EQ(copy.passed, R(135));
}

}  // namespace
}  // namespace Quarrin
