/*
 * Pins the generator's exact output for fixed seeds, then how many draws a call consumes, since
 * one extra or missing draw shifts every later result. Draw counts are compared by running two
 * generators from one seed and checking that their next values match.
 */
#include "battle_sim/math/frandom.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "print.h"

namespace Quarrin {
namespace {

TEST(FRandom, ReferenceSequence) {
  FRandom r(12345);
  EXPECT_EQ(r.Seed(), 12345);
  // Next(0) hands back the draw itself as a signed value.
  const std::vector<int32_t> want = {1753236477, 649876333, -900731224, -2042860512};
  for (int32_t w : want) EXPECT_EQ(r.Next(0), w);
  FRandom s(12345);
  // These are the draws above, taken as unsigned, modulo 7: 1753236477 leaves 6, and -900731224
  // read as 3394236072 leaves 3.
  const std::vector<int32_t> sevens = {6, 1, 3, 4, 6, 0};
  for (int32_t w : sevens) EXPECT_EQ(s.Next(7), w);
  FRandom z(0);
  EXPECT_EQ(static_cast<uint32_t>(z.Next(0)), 1557129256u);
  FRandom wide(12345);
  // The draw is offset from the minimum: 1753236477 - 2147483648 = -394247171.
  for (int32_t w : {-394247171, -1497607315, 1246752424}) EXPECT_EQ(wide.Next(INT32_MIN, INT32_MAX), w);
}

TEST(FRandom, NarrowRangesDoNotDraw) {
  FRandom a(99);
  FRandom b(99);
  EXPECT_EQ(a.Next(5, 6), 5);
  EXPECT_EQ(a.Next(5, 5), 5);
  EXPECT_EQ(a.Next(1), 0);  // a draw, modulo 1
  (void)b.Next(0);
  // Matches only if a has drawn exactly once, in Next(1).
  EXPECT_EQ(a.Next(0), b.Next(0));
}

TEST(FRandom, FixedDraws) {
  FRandom r(12345);
  // The first draw, 1753236477, leaves 3170 modulo 4097; 3170/4096 of a width of 2 is raw 6340.
  EXPECT_EQ(r.NextFixed(Fix::Zero, Fix::Two).RawValue(), 6340);
  FRandom a(5);
  FRandom b(5);
  const Fix v = Fix::FromRaw(-777);
  EXPECT_EQ(a.NextFixed(v, v), v);  // one draw, no spread
  (void)b.Next(0);
  EXPECT_EQ(a.Next(0), b.Next(0));
  // Both ends are reachable.
  FRandom c(77);
  bool sawZero = false;
  bool sawOne = false;
  // Fix has 4097 values from 0 to 1, so about 48 hits on either end are expected.
  for (int i = 0; i < 200000; ++i) {
    const Fix f = c.NextFixed();
    ASSERT_GE(f, Fix::Zero);
    ASSERT_LE(f, Fix::One);
    sawZero = sawZero || f == Fix::Zero;
    sawOne = sawOne || f == Fix::One;
    const Fix g = c.NextFixed(Fix::FromInt(-3), Fix::FromInt(5));
    ASSERT_GE(g, -3);
    ASSERT_LE(g, 5);
  }
  EXPECT_TRUE(sawZero);
  EXPECT_TRUE(sawOne);
  FRandom d(1);
  FRandom e(1);
  EXPECT_EQ(d.NextFixed(Fix::Two), e.NextFixed(Fix::Zero, Fix::Two));
}

TEST(FRandom, CrossedBounds) {
  FRandom r(1);
  // The unary plus turns the lambdas into function pointers, giving the list one element type.
  for (auto call : {+[](FRandom& f) { (void)f.Next(-1); }, +[](FRandom& f) { (void)f.Next(3, 2); },
                    +[](FRandom& f) { (void)f.NextFixed(Fix::One, Fix::Zero); }}) {
    try {
      call(r);
      ADD_FAILURE();
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "Maximum value is less than minimal value.");
    }
  }
}

}  // namespace
}  // namespace Quarrin
