#include "battle_sim/math/random.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace Quarrin {
namespace {

std::vector<int32_t> Draws(int32_t seed, int count, int32_t min, int32_t max) {
  Random r(seed);
  std::vector<int32_t> out;
  for (int i = 0; i < count; ++i) out.push_back(r.Next(min, max));
  return out;
}

std::vector<int32_t> Samples(int32_t seed, int count) {
  Random r(seed);
  std::vector<int32_t> out;
  for (int i = 0; i < count; ++i) out.push_back(r.Next());
  return out;
}

using Seq = std::vector<int32_t>;

TEST(Random, ReferenceSequences) {
  struct Case { int32_t seed; Seq samples; Seq chances; };
  const Case cases[] = {
      {0, {1559595546, 1755192844, 1649316166, 1198642031, 442452829}, {7262, 8173, 7680, 5581, 2060}},
      {12345, {143337951, 150666398, 1663795458, 1097663221, 1712597933}, {667, 701, 7747, 5111, 7974}},
      {-12345, {143337951, 150666398, 1663795458, 1097663221, 1712597933}, {667, 701, 7747, 5111, 7974}},
      // The seeding wraps in 32 bits: the third sample tells it from a 64-bit seeding (...166).
      {2147483647, {1559595546, 1755192844, 1649316172, 1198642031, 442452829}, {7262, 8173, 7680, 5581, 2060}},
      {INT32_MIN, {1559595546, 1755192844, 1649316172, 1198642031, 442452829}, {7262, 8173, 7680, 5581, 2060}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Samples(c.seed, 5), c.samples) << c.seed;
    EXPECT_EQ(Draws(c.seed, 5, 0, 10000), c.chances) << c.seed;
  }
  // Long runs: s and -s, and the smallest int and the largest, stay identical.
  EXPECT_EQ(Samples(987654, 500), Samples(-987654, 500));
  EXPECT_EQ(Samples(INT32_MIN, 500), Samples(INT32_MAX, 500));
  EXPECT_NE(Samples(1, 50), Samples(2, 50));
}

TEST(Random, BattleRanges) {
  Random r(7);
  EXPECT_EQ(r.Next(5, 9), 6);
  EXPECT_EQ(r.Next(-23, 23), 17);
  EXPECT_EQ(r.Next(500, 1500), 1160);
  EXPECT_EQ(r.Next(0, 1), 0);
  EXPECT_EQ(r.Next(5, 5), 5);
  EXPECT_EQ(r.Next(0, 100), 67);
}

TEST(Random, EveryCallConsumesOneSample) {
  // Next(0, 1) and Next(5, 5) return their only value but still advance the sequence.
  Random a(42);
  Random b(42);
  EXPECT_EQ(a.Next(0, 1), 0);
  EXPECT_EQ(a.Next(5, 5), 5);
  (void)b.Next();
  (void)b.Next();
  EXPECT_EQ(a.Next(), b.Next());
}

TEST(Random, LargeRangesTakeTwoSamples) {
  EXPECT_EQ(Draws(7, 4, INT32_MIN, INT32_MAX), (Seq{822959690, -1419354886, -786909591, -91104739}));
  Random a(3);
  Random b(3);
  (void)a.Next(-2, INT32_MAX);  // range MBIG + 2
  (void)b.Next();
  (void)b.Next();
  EXPECT_EQ(a.Next(), b.Next());
}

// The boundary between the two paths: a range of exactly the modulus still takes one sample,
// one more takes two. Re-simulation on the server depends on where the line is drawn.
TEST(Random, ARangeOfExactlyTheModulusTakesOneSample) {
  struct Case {
    int32_t min, max;
    int samples;
  };
  const Case cases[] = {{0, INT32_MAX, 1}, {-1, INT32_MAX - 1, 1}, {-1, INT32_MAX, 2}, {INT32_MIN, -1, 1}, {INT32_MIN, 0, 2}};
  for (const Case& c : cases) {
    Random a(11);
    Random b(11);
    const int32_t v = a.Next(c.min, c.max);
    EXPECT_GE(v, c.min);
    EXPECT_LE(v, c.max);
    for (int i = 0; i < c.samples; ++i) (void)b.Next();
    EXPECT_EQ(a.Next(), b.Next()) << c.min << ".." << c.max;
  }
  // One sample: the plain scaled draw.
  Random a(11);
  Random b(11);
  EXPECT_EQ(a.Next(0, INT32_MAX), static_cast<int32_t>(b.NextDouble() * 2147483647.0));
}

TEST(Random, ChanceDrawsStayBelowTheBound) {
  Random r(20240611);
  int32_t lowest = 10000;
  int32_t highest = -1;
  for (int i = 0; i < 1000000; ++i) {
    const int32_t d = r.Next(0, 10000);
    ASSERT_LT(d, 10000);
    ASSERT_GE(d, 0);
    lowest = std::min(lowest, d);
    highest = std::max(highest, d);
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 9999);
}

TEST(Random, OtherDraws) {
  Random a(11);
  Random b(11);
  const double d = a.NextDouble();
  EXPECT_GE(d, 0.0);
  EXPECT_LT(d, 1.0);
  EXPECT_EQ(d, b.Next() * (1.0 / 2147483647.0));
  EXPECT_EQ(a.Next(100), static_cast<int32_t>(b.NextDouble() * 100));
  EXPECT_EQ(a.Next(0), 0);
}

TEST(Random, CrossedBoundsAreProgrammingErrors) {
  Random r(1);
  EXPECT_THROW((void)r.Next(5, 4), std::out_of_range);
  EXPECT_THROW((void)r.Next(-1), std::out_of_range);
}

}  // namespace
}  // namespace Quarrin
