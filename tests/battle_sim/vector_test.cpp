/*
 * Checks the fixed-point vector types and Rect against results worked out by hand, nearly all of
 * them exact to the last raw unit. Inputs are built from whole numbers or raw values, so the
 * expected numbers fix the rounding of each step and not just the rounded-off answer. A change in
 * the order of multiplying and dividing in the math code therefore shows up here as a difference
 * of one unit. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "battle_sim/math/rect.h"
#include "battle_sim/math/vector2.h"
#include "battle_sim/math/vector3.h"
#include "math/vector4.h"
#include "print.h"

namespace Quarrin {
namespace {

// One is 4096 raw units, so R(2048) is 0.5, R(6144) is 1.5 and R(10240) is 2.5.
constexpr Fix R(int64_t raw) { return Fix::FromRaw(raw); }
constexpr Fix I(int32_t v) { return Fix::FromInt(v); }
Vector2 V2(int32_t x, int32_t y) { return {I(x), I(y)}; }
Vector3 V3(int32_t x, int32_t y, int32_t z) { return {I(x), I(y), I(z)}; }

TEST(Vector2, Lengths) {
  EXPECT_EQ(Vector2(R(4096), R(0)).magnitude(), R(4096));
  EXPECT_EQ(V2(3, 4).magnitude(), I(5));
  EXPECT_EQ(V2(3, 4).sqrMagnitude(), I(25));
  EXPECT_EQ(Vector2::SqrMagnitude(V2(3, 4)), I(25));
  EXPECT_EQ(Vector2::Magnitude(V2(-3, 4)), I(5));
  // Each square is rounded before the sum: raw (1, 1) has length 0.
  EXPECT_EQ(Vector2(R(1), R(1)).magnitude(), Fix::Zero);
  EXPECT_EQ(Vector2::Distance(V2(1, 1), V2(4, 5)), I(5));
  EXPECT_EQ(Vector2::DistanceSquared(V2(1, 1), V2(4, 5)), I(25));
}

TEST(Vector2, Normalize) {
  Vector2 zero = Vector2::Zero;
  zero.Normalize();
  EXPECT_EQ(zero, Vector2::Zero);
  Vector2 tiny(R(1), R(1));
  tiny.Normalize();
  EXPECT_EQ(tiny, Vector2(R(1), R(1)));  // length 0: left as it is
  // 3 * 4096 / 5 is 2457.6 and 4 * 4096 / 5 is 3276.8; both lose their fraction, so a normalised
  // vector can be slightly shorter than One.
  EXPECT_EQ(Vector2::Normalize(V2(3, 4)), Vector2(R(2457), R(3276)));  // each quotient toward zero
  EXPECT_EQ(Vector2::Normalize(V2(0, -7)), Vector2(R(0), R(-4096)));
}

// A partial step goes through the rounded direction: a step of 2 gives 2 * 2457 = 4914 raw, where
// scaling before dividing would give 4915. A step that reaches the target returns the target
// itself, so no rounding is left at the end.
TEST(Vector2, MoveTowards) {
  EXPECT_EQ(Vector2::MoveTowards(V2(0, 0), V2(3, 4), I(1)), Vector2(R(2457), R(3276)));
  EXPECT_EQ(Vector2::MoveTowards(V2(0, 0), V2(3, 4), I(5)), V2(3, 4));
  EXPECT_EQ(Vector2::MoveTowards(V2(1, 2), V2(3, 4), Fix::Zero), V2(1, 2));
  // Start and target are equal, so the length is 0 and there is no direction to divide out; the
  // target comes back.
  EXPECT_EQ(Vector2::MoveTowards(V2(3, 4), V2(3, 4), Fix::Zero), V2(3, 4));
  // Direction rounded before scaling: a step of 2 from (0,0) toward (3,4).
  EXPECT_EQ(Vector2::MoveTowards(V2(0, 0), V2(3, 4), I(2)), Vector2(R(4914), R(6552)));
  // A target closer than one raw length step is reached exactly.
  EXPECT_EQ(Vector2::MoveTowards(V2(0, 0), Vector2(R(1), R(1)), Fix::Zero), Vector2(R(1), R(1)));
}

TEST(Vector2, ComponentOperators) {
  EXPECT_EQ(V2(3, 4) / Vector2(Fix::Zero, I(2)), V2(3, 2));  // zero divisor returns the dividend
  // The rule for a zero divisor holds per component: 1 / 2 gives 2048 raw, while 1 / 0 gives back
  // the One.
  EXPECT_EQ(Fix::One / Vector2(I(2), Fix::Zero), Vector2(R(2048), Fix::One));
  EXPECT_EQ(V2(3, 4) * V2(2, -1), V2(6, -4));
  EXPECT_EQ(V2(3, 4) * R(2048), Vector2(R(6144), I(2)));
  // The raw product -1 * 2048 is divided by 4096 and rounds down to -1, not to 0. Normalize
  // differs, as its quotients round toward zero.
  EXPECT_EQ(R(-1) * Vector2(R(1), R(2048)), Vector2(R(-1), R(-1)));  // toward minus infinity
  EXPECT_EQ(-V2(3, -4), V2(-3, 4));
  EXPECT_EQ(Vector2::Dot(V2(1, 2), V2(3, 4)), I(11));
  EXPECT_EQ(Vector2::Cross(V2(1, 2), V2(3, 4)), I(-2));
  EXPECT_EQ(Vector2::Min(V2(1, 5), V2(3, 4)), V2(1, 4));
  EXPECT_EQ(Vector2::Max(V2(1, 5), V2(3, 4)), V2(3, 5));
  EXPECT_EQ(Vector2(I(7)), V2(7, 7));
}

TEST(Vector2, CrossOfThreePoints) {
  // The third point is the origin of the other two, so the result is the cross product of their
  // offsets from it.
  EXPECT_EQ(Vector2::Cross(V2(1, 1), V2(2, 2), V2(0, 0)), Fix::Zero);  // collinear
  const Fix ccw = Vector2::Cross(V2(1, 0), V2(0, 1), V2(0, 0));
  EXPECT_GT(ccw, Fix::Zero);
  const Vector2 shift = V2(5, -3);
  // Moving all three points together changes nothing, since only differences enter. Swapping the
  // first two turns the sign, as the last check shows.
  EXPECT_EQ(Vector2::Cross(V2(1, 0) + shift, V2(0, 1) + shift, shift), ccw);
  EXPECT_LT(Vector2::Cross(V2(0, 1), V2(1, 0), V2(0, 0)), Fix::Zero);
}

TEST(Vector2, IdentityAndText) {
  // 399 is 1 * 397 xor 2, computed on the raw values.
  EXPECT_EQ(Vector2(R(1), R(2)).GetHashCode(), 399);
  // This fits a hash that folds the two 32-bit halves of the raw value together: for -1 both
  // halves are all ones and cancel to 0.
  EXPECT_EQ(Vector2(R(-1), R(0)).GetHashCode(), 0);
  EXPECT_TRUE(V2(1, 2).Equals(std::any(V2(1, 2))));
  // Equals needs the same type inside the std::any, so equal x and y in a Vector3 are not enough.
  // An empty one gives false instead of throwing.
  EXPECT_FALSE(V2(1, 2).Equals(std::any(V3(1, 2, 0))));
  EXPECT_FALSE(V2(1, 2).Equals(std::any()));
  EXPECT_EQ(Vector2(I(1), R(10240)).ToString(), "(1, 2.5)");
  EXPECT_EQ(Vector2(I(1), R(10240)).ToString("F1"), "(1.0, 2.5)");
  EXPECT_EQ(Vector2::One, V2(1, 1));
  EXPECT_EQ(Vector2::MaxValue.x, Fix::MaxValue);
  EXPECT_EQ(Vector2::MinValue.y, Fix::MinValue);
}

TEST(Vector3, LengthsAndNormalize) {
  EXPECT_EQ(V3(2, 3, 6).magnitude(), I(7));
  EXPECT_EQ(Vector3::SqrMagnitude(V3(2, 3, 6)), I(49));
  // The square of one raw unit rounds to 0, so the length is 0 although the vector is not. Code
  // that moves between the two vector types cannot count on the same outcome here.
  Vector3 tiny(R(1), R(1), R(1));
  tiny.Normalize();
  EXPECT_EQ(tiny, Vector3::zero());  // unlike Vector2
  EXPECT_EQ(Vector3::Normalize(Vector3::zero()), Vector3::zero());
  EXPECT_EQ(V3(0, 0, 5).normalized(), Vector3::forward());
  // Too long a vector is normalised and scaled, with the rounding that brings; one within the
  // limit comes back unchanged.
  EXPECT_EQ(Vector3::ClampMagnitude(V3(3, 4, 0), Fix::One), Vector3(R(2457), R(3276), Fix::Zero));
  EXPECT_EQ(Vector3::ClampMagnitude(V3(3, 4, 0), I(6)), V3(3, 4, 0));
  EXPECT_EQ(Vector3::Distance(V3(1, 1, 1), V3(3, 4, 7)), I(7));
}

TEST(Vector3, Indexer) {
  Vector3 v = V3(1, 2, 3);
  EXPECT_EQ(v[0], I(1));
  EXPECT_EQ(v[2], I(3));
  v[1] = I(9);
  EXPECT_EQ(v.y, I(9));
  // Both ends are tried, one past the last index and one below zero, and on the const indexer as
  // well, because it is a separate overload.
  for (int bad : {3, -1}) {
    try {
      (void)v[bad];
      ADD_FAILURE() << bad;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "Invalid Vector3 index!");
    }
    const Vector3& cv = v;
    EXPECT_THROW((void)cv[bad], std::out_of_range);
  }
  v.Set(I(4), I(5), I(6));
  EXPECT_EQ(v, V3(4, 5, 6));
}

TEST(Vector3, Operations) {
  struct Case { const char* what; Vector3 got; Vector3 want; };
  // Exclude takes the axis first, while Project takes it second. Lerp holds its factor between 0
  // and 1, so 1.5 gives the end and -1 the start. Reflect turns (1, -1, 0) about up into (1, 1,
  // 0): the dot product is -1, and twice up is added.
  const Case cases[] = {
      {"Cross", Vector3::Cross(Vector3::right(), Vector3::up()), Vector3(I(0), I(0), I(1))},
      {"Project", Vector3::Project(V3(2, 3, 0), V3(5, 0, 0)), V3(2, 0, 0)},
      {"Project on zero", Vector3::Project(V3(2, 3, 0), Vector3::zero()), Vector3::zero()},
      {"Exclude", Vector3::Exclude(V3(1, 0, 0), V3(2, 3, 0)), V3(0, 3, 0)},
      {"Reflect", Vector3::Reflect(V3(1, -1, 0), Vector3::up()), V3(1, 1, 0)},
      {"Scale", Vector3::Scale(V3(1, 2, 3), V3(2, 3, -1)), V3(2, 6, -3)},
      {"Lerp 0.5", Vector3::Lerp(Vector3::zero(), V3(10, 0, -4), R(2048)), V3(5, 0, -2)},
      {"Lerp 1.5", Vector3::Lerp(Vector3::zero(), V3(10, 0, -4), R(6144)), V3(10, 0, -4)},
      {"Lerp -1", Vector3::Lerp(V3(1, 1, 1), V3(10, 0, -4), I(-1)), V3(1, 1, 1)},
      {"MoveTowards", Vector3::MoveTowards(Vector3::zero(), V3(0, 3, 4), I(1)), Vector3(R(0), R(2457), R(3276))},
      {"MoveTowards reaches", Vector3::MoveTowards(Vector3::zero(), V3(0, 3, 4), I(5)), V3(0, 3, 4)},
      {"Min", Vector3::Min(V3(1, 5, 0), V3(3, 4, 0)), V3(1, 4, 0)},
      {"Max", Vector3::Max(V3(1, 5, 0), V3(3, 4, 0)), V3(3, 5, 0)},
      {"divide by zero keeps", V3(1, 2, 3) / Fix::Zero, V3(1, 2, 3)},
      {"two-argument constructor", Vector3(I(1), I(2)), V3(1, 2, 0)},
      {"directions", Vector3::left() + Vector3::down() + Vector3::back(), V3(-1, -1, -1)},
      {"one", Vector3::one, V3(1, 1, 1)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  Vector3 s = V3(1, 2, 3);
  // The member Scale changes the vector in place, unlike the static one in the table, which
  // returns a new vector.
  s.Scale(V3(2, 2, 2));
  EXPECT_EQ(s, V3(2, 4, 6));
  EXPECT_EQ(Vector3::Dot(V3(1, 2, 3), V3(4, -5, 6)), I(12));
}

TEST(Vector3, Angle) {
  EXPECT_EQ(Vector3::Angle(V3(1, 0, 0), V3(1, 0, 0)), Fix::Zero);
  // Angles are in radians with the fraction of the raw value dropped: half of pi is 6433.98 raw
  // units and pi is 12867.96.
  EXPECT_EQ(Vector3::Angle(V3(1, 0, 0), V3(0, 1, 0)).RawValue(), 6433);
  EXPECT_EQ(Vector3::Angle(V3(1, 0, 0), V3(-1, 0, 0)).RawValue(), 12867);
  // A zero vector normalises to zero: the dot product is 0 and the angle Acos(0).
  EXPECT_EQ(Vector3::Angle(V3(1, 2, 3), Vector3::zero()).RawValue(), 6433);
  // Equal vectors whose normalised dot product falls just short of One.
  const Vector3 v = V3(1, 1, 1);
  // Each component of the normalised vector is 2364 raw and its square 1364, so the sum is 4092
  // instead of 4096. The angle of a vector with itself is then above zero, and a test for exactly
  // 0 would miss equal vectors.
  const Fix dot = Vector3::Dot(v.normalized(), v.normalized());
  ASSERT_LT(dot, Fix::One);
  EXPECT_EQ(Vector3::Angle(v, v), Mathf::Acos(dot));
  EXPECT_GT(Vector3::Angle(v, v), Fix::Zero);
}

TEST(Vector3, IdentityAndText) {
  // y is shifted left by two and z right by two: 2 becomes 8 and 8 becomes 2.
  EXPECT_EQ(Vector3(R(1), R(2), R(8)).GetHashCode(), 1 ^ 8 ^ 2);
  // The z hash is shifted with its sign.
  EXPECT_EQ(Vector3(R(0), R(0), R(int64_t{1} << 31)).GetHashCode(), -536870912);
  EXPECT_TRUE(V3(1, 2, 3).Equals(std::any(V3(1, 2, 3))));
  EXPECT_FALSE(V3(1, 2, 3).Equals(std::any(V2(1, 2))));
  EXPECT_EQ(Vector3(I(1), R(10240), I(-3)).ToString(), "(1,2.5,-3)");
}

TEST(Vector4, ConversionsAndProducts) {
  // Widening fills the missing components with 0.
  const Vector4 a = V3(1, 2, 3);
  EXPECT_EQ(a, Vector4(I(1), I(2), I(3), Fix::Zero));
  EXPECT_EQ(Vector4(V2(1, 2)), Vector4(I(1), I(2), Fix::Zero, Fix::Zero));
  // Narrowing is implicit too and silently drops the components that do not fit.
  const Vector3 back = Vector4(I(1), I(2), I(3), I(4));
  EXPECT_EQ(back, V3(1, 2, 3));
  const Vector2 flat = Vector4(I(1), I(2), I(3), I(4));
  EXPECT_EQ(flat, V2(1, 2));
  const Vector4 b(I(1), I(2), I(3), I(4));
  EXPECT_EQ(Vector4::Dot(b, b), I(30));
  EXPECT_EQ(b.SqrMagnitude(), I(30));
  EXPECT_EQ(b + b, b * Fix::Two);
  EXPECT_EQ(b - Vector4(V3(1, 1, 1)), Vector4(I(0), I(1), I(2), I(4)));
  EXPECT_EQ(-b, Vector4(I(-1), I(-2), I(-3), I(-4)));
  EXPECT_EQ(b / Fix::Two, Vector4(R(2048), I(1), R(6144), I(2)));
  EXPECT_TRUE(b.Equals(std::any(b)));
  EXPECT_FALSE(b.Equals(std::any(V3(1, 2, 3))));
  EXPECT_EQ(b.GetHashCode(), Vector4(I(1), I(2), I(3), I(4)).GetHashCode());
}

TEST(Rect, EdgesAndCentre) {
  const Rect r(I(0), I(0), I(10), I(6));
  EXPECT_EQ(r.center(), V2(5, 3));
  EXPECT_EQ(r.xMax(), I(10));
  EXPECT_EQ(r.yMax(), I(6));
  EXPECT_EQ(r.xMin(), I(0));
  EXPECT_EQ(r.ToString(), "[0,0,10,6]");
  // The size is 3 by 6, so the centre lies half of that, (1.5, 3), from the corner.
  EXPECT_EQ(Rect::MinMaxRect(I(1), I(2), I(4), I(8)).center(), V2(1, 2) + Vector2(R(6144), I(3)));

  // Halves are rounded down, so odd raw sizes show where the lost unit goes: 3 gives 1 and 5 gives
  // 2.
  Rect odd(I(0), I(0), R(3), R(5));
  EXPECT_EQ(odd.halfWidth, R(1));
  EXPECT_EQ(odd.halfHeight, R(2));
  // SetPos places the centre and derives the corner from the halves. With x at -1 and a width of 3
  // the right edge is 2, so the rectangle reaches one raw unit further on the high side.
  odd.SetPos(Vector2::Zero);
  EXPECT_EQ(odd.x, R(-1));
  EXPECT_EQ(odd.xMax(), R(2));
  EXPECT_EQ(odd.y, R(-2));
  EXPECT_EQ(odd.center(), Vector2::Zero);

  Rect wide = r;
  wide.xMax(I(20));
  EXPECT_EQ(wide.width, I(20));
  EXPECT_EQ(wide.center(), V2(5, 3));  // stale until SetPos
  wide.yMax(I(2));
  EXPECT_EQ(wide.height, I(2));
  // The width stays at 20 while x goes to -1, so the right edge moves along to 19.
  wide.xMin(I(-1));
  wide.yMin(I(-2));
  EXPECT_EQ(wide.x, I(-1));
  EXPECT_EQ(wide.width, I(20));  // the low-edge setters move only the corner
  EXPECT_EQ(wide.y, I(-2));
}

TEST(Rect, ContainmentRules) {
  const Rect r(I(0), I(0), I(10), I(6));
  // The low edges belong to the rectangle and the high edges do not: (0, 0) is in, (10, 3) is out,
  // and one raw unit below (10, 6) is in again.
  struct PointCase { Vector2 p; bool in; };
  const PointCase points[] = {
      {V2(0, 0), true}, {V2(10, 3), false}, {V2(5, 6), false}, {Vector2(R(40959), R(24575)), true},
      {V2(-1, 3), false},
  };
  for (const auto& c : points) EXPECT_EQ(r.ContainsPoint(c.p), c.in) << c.p.ToString();
  // Overlap needs a shared area, so rectangles that only touch at an edge or corner do not count.
  // Containment allows shared edges, so a rectangle contains itself.
  struct RectCase { Rect other; bool overlaps; bool contained; };
  const RectCase rects[] = {
      {Rect(I(10), I(0), I(5), I(5)), false, false},                  // touching
      {Rect(Fix::Parse("9.99"), I(0), I(5), I(5)), true, false},
      {Rect(I(0), I(0), I(10), I(6)), true, true},                    // inclusive containment
      {Rect(I(1), I(1), I(2), I(2)), true, true},
      {Rect(I(-5), I(-5), I(5), I(5)), false, false},                 // corner touch
      {Rect(I(-1), I(1), I(2), I(2)), true, false},
  };
  for (const auto& c : rects) {
    EXPECT_EQ(r.Overlaps(c.other), c.overlaps) << c.other.ToString();
    EXPECT_EQ(r.Contains(c.other), c.contained) << c.other.ToString();
  }
}

}  // namespace
}  // namespace Quarrin
