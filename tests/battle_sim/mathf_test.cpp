/*
 * Pins the fixed-point maths to exact raw values, where one is raw 4096, because a last-bit
 * difference would change simulation results. Square roots are checked against the definition of a
 * floor root and against a slower reference loop; the trigonometry is checked against tables. The
 * closing tests cover arguments without an answer, which throw, and extreme raws, which must
 * simply return.
 */
#include "battle_sim/math/mathf.h"

#include <gtest/gtest.h>

#include <random>

#include "math/errors.h"
#include "print.h"

namespace Quarrin {
namespace {

constexpr Fix R(int64_t raw) { return Fix::FromRaw(raw); }
constexpr Fix I(int32_t v) { return Fix::FromInt(v); }

// The root as first written: two loops, starting from b = 2^62.
int64_t ReferenceSqrtRaw(int64_t raw) {
  // The root in raw units is sqrt(raw * 4096), hence the shift by 12. It is done unsigned so that
  // large inputs wrap instead of overflowing a signed value.
  int64_t n = static_cast<int64_t>(static_cast<uint64_t>(raw) << 12);
  // For a negative n, b shrinks to 0 and 0 > n still holds, so the loop never ends; callers must
  // skip such inputs.
  int64_t b = int64_t{1} << 62;
  while (b > n) b >>= 2;
  int64_t r = 0;
  // Settles one binary digit of the root per round. For n = 4: b = 4 fits, leaving n = 0 and r =
  // 4; at b = 1 nothing fits and r halves to 2, the root.
  while (b != 0) {
    if (n >= r + b) {
      n -= r + b;
      r = (r >> 1) + b;
    } else {
      r >>= 1;
    }
    b >>= 2;
  }
  return r;
}

TEST(Mathf, Constants) {
  // Truncated, not rounded: pi * 4096 is about 12867.96. The odd value matters below, because half
  // of it is not whole.
  EXPECT_EQ(Mathf::E.RawValue(), 11134);
  EXPECT_EQ(Mathf::PI.RawValue(), 12867);
  EXPECT_EQ(Mathf::NegativeNumber.RawValue(), -4096);
}

TEST(Mathf, SimpleFunctions) {
  // The limits are the point here: a Lerp factor outside 0 to 1 is clamped, and INT64_MIN has no
  // positive counterpart, so Abs returns it unchanged.
  struct Case { const char* what; Fix got; Fix want; };
  const Case cases[] = {
      {"Sign(raw -1)", Mathf::Sign(R(-1)), -Fix::One},
      {"Sign(raw 1)", Mathf::Sign(R(1)), Fix::One},
      {"Sign(0)", Mathf::Sign(Fix::Zero), Fix::Zero},
      {"MoveTowards(0, 10, 3)", Mathf::MoveTowards(I(0), I(10), I(3)), I(3)},
      {"MoveTowards(0, 2, 3)", Mathf::MoveTowards(I(0), I(2), I(3)), I(2)},
      {"MoveTowards(5, 0, 2)", Mathf::MoveTowards(I(5), I(0), I(2)), I(3)},
      {"Clamp(5, 7, 3): crossed bounds give min", Mathf::Clamp(I(5), I(7), I(3)), I(7)},
      {"Clamp(2, 0, 1)", Mathf::Clamp(I(2), I(0), I(1)), I(1)},
      {"Clamp01(-1)", Mathf::Clamp01(I(-1)), Fix::Zero},
      {"Clamp01(raw 5)", Mathf::Clamp01(R(5)), R(5)},
      {"Lerp(0, 10, 1.5)", Mathf::Lerp(I(0), I(10), R(6144)), I(10)},
      {"Lerp(0, 10, -1)", Mathf::Lerp(I(0), I(10), I(-1)), I(0)},
      {"Lerp(0, 10, 0.5)", Mathf::Lerp(I(0), I(10), R(2048)), I(5)},
      {"Abs(-3)", Mathf::Abs(I(-3)), I(3)},
      {"Abs(INT64_MIN) wraps", Mathf::Abs(R(INT64_MIN)), R(INT64_MIN)},
      {"Max", Mathf::Max(I(2), I(3)), I(3)},
      {"Min", Mathf::Min(I(2), I(3)), I(2)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Mathf, SqrtExamples) {
  // Roots round down: sqrt(2) * 4096 is about 5792.6 and gives 5792. The smallest positive input,
  // raw 1, gives sqrt(4096) = 64.
  struct Case { Fix in; int64_t raw; };
  const Case cases[] = {
      {I(1), 4096}, {I(2), 5792}, {I(25), 20480}, {R(1), 64}, {Fix::Zero, 0}, {I(4), 8192},
      {R(-1), 0}, {R(INT64_MIN), 0}, {I(-25), 0},  // negative input: 0 instead of an endless loop
      // Negative raws whose scaling by 4096 wraps to a positive value: still 0, not a root.
      {R(-INT64_MAX), 0}, {R(INT64_MIN + 1), 0}, {R(-(int64_t{1} << 51) - 1), 0}, {R(INT64_MIN / 2 - 1), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Mathf::Sqrt(c.in).RawValue(), c.raw) << c.in.RawValue();
}

TEST(Mathf, SqrtIsTheFloorRootOverAMillionRaws) {
  std::mt19937_64 gen(20240611);
  for (int i = 0; i < 1000000; ++i) {
    // Every magnitude equally often: a random bit length, then a random value of that length.
    const int bits = static_cast<int>(gen() % 52);
    // Setting the top bit fixes the length: 3 bits give 4 to 7. Zero bits are handled apart
    // because a shift by 64 is undefined. Lengths stop at 51, so the scaling by 4096 stays below
    // 2^63.
    const int64_t raw = bits == 0 ? 0 : static_cast<int64_t>((gen() >> (64 - bits)) | (uint64_t{1} << (bits - 1)));
    const uint64_t n = static_cast<uint64_t>(raw) << 12;
    const uint64_t r = static_cast<uint64_t>(Mathf::Sqrt(R(raw)).RawValue());
    // Together the two bounds allow only the floor root. r stays below 2^32, so the squares fit in
    // 64 bits.
    ASSERT_LE(r * r, n) << raw;
    ASSERT_GT((r + 1) * (r + 1), n) << raw;
  }
}

TEST(Mathf, SqrtMatchesTheTwoLoopRootOnWrappedInputs) {
  // From 2^51 on the scaling wraps; the result must still be the same bits as the loops give.
  std::mt19937_64 gen(7);
  for (int i = 0; i < 100000; ++i) {
    const int64_t raw = static_cast<int64_t>(gen() >> 1);
    // The same scaling as in the reference, computed first to spot the inputs on which it would
    // hang.
    const int64_t scaled = static_cast<int64_t>(static_cast<uint64_t>(raw) << 12);
    if (scaled < 0) continue;  // the loops never end there
    ASSERT_EQ(Mathf::Sqrt(R(raw)).RawValue(), ReferenceSqrtRaw(raw)) << raw;
  }
}

TEST(Mathf, FloorSqrtIsExact) {
  // ASSERT inside the lambda leaves only the lambda, so the loops carry on after a failure.
  const auto check = [](uint64_t n) {
    const uint64_t r = Mathf::FloorSqrt(n);
    ASSERT_LE(r * r, n) << n;
    ASSERT_GT((r + 1) * (r + 1), n) << n;
  };
  for (uint64_t n = 1; n <= (uint64_t{1} << 20); ++n) check(n);
  // Around perfect squares of every size, and the ends of the domain.
  std::mt19937_64 gen(3);
  for (int i = 0; i < 200000; ++i) {
    // The varying shift spreads k over many magnitudes. k ends between 1 and 3037000499, whose
    // square plus one still fits below INT64_MAX.
    const uint64_t k = (gen() >> (gen() % 33 + 31)) % 3037000499u + 1;
    check(k * k - 1);
    check(k * k);
    check(k * k + 1);
  }
  for (uint64_t n : {uint64_t{INT64_MAX}, uint64_t{INT64_MAX} - 1, uint64_t{1} << 62, (uint64_t{1} << 62) - 1,
                     uint64_t{3037000499} * 3037000499}) {
    check(n);
  }
  EXPECT_EQ(Mathf::FloorSqrt(uint64_t{INT64_MAX}), 3037000499u);
  EXPECT_EQ(Mathf::FloorSqrt(0), 0u);
}

TEST(Mathf, Trigonometry) {
  // Half pi is 6433 when 12867 / 2 is truncated, but halving -12867 downward gives -6434, hence
  // the uneven Asin(1) and Asin(-1). Whole turns are raw 25734: Sin(100) drops 15 of them, 409600
  // - 386010 = 23590.
  struct Case { const char* what; Fix got; int64_t raw; };
  const Case cases[] = {
      {"Sin(0)", Mathf::Sin(Fix::Zero), 0},
      {"Sin(half pi)", Mathf::Sin(R(6433)), 4096},
      {"Sin(PI)", Mathf::Sin(Mathf::PI), 1},
      {"Sin(1)", Mathf::Sin(I(1)), 3448},
      {"Sin(10)", Mathf::Sin(I(10)), -2231},
      {"Sin(-half pi)", Mathf::Sin(R(-6433)), -4096},
      {"Sin(100) reduces by whole turns", Mathf::Sin(I(100)), Mathf::Sin(R(100 * 4096 - 15 * 25734)).RawValue()},
      {"Sin(-10) is odd", Mathf::Sin(I(-10)), 2231},
      {"Cos(0)", Mathf::Cos(Fix::Zero), 4096},
      {"Cos(PI)", Mathf::Cos(Mathf::PI), -4096},
      {"Cos(half pi)", Mathf::Cos(R(6433)), 0},
      {"Tan(half pi): zero cosine gives the sine", Mathf::Tan(R(6433)), 4096},
      {"Atan(1)", Mathf::Atan(I(1)), 3248},
      {"Atan(0.5)", Mathf::Atan(R(2048)), 1899},
      {"Atan(2)", Mathf::Atan(I(2)), 4534},
      {"Atan(-2)", Mathf::Atan(I(-2)), -4534},
      {"Atan(-10) uses the negated half pi", Mathf::Atan(I(-10)), -6433 - Mathf::Atan(R(-409)).RawValue()},
      {"Atan2(1, 1)", Mathf::Atan2(I(1), I(1)), 3248},
      {"Atan2(1, -1)", Mathf::Atan2(I(1), I(-1)), 9619},
      {"Atan2(-1, -1)", Mathf::Atan2(I(-1), I(-1)), -9619},
      {"Atan2(0, -1)", Mathf::Atan2(I(0), I(-1)), 12867},
      {"Atan2(1, 0)", Mathf::Atan2(I(1), I(0)), 6433},
      {"Atan2(-1, 0) is half of minus pi", Mathf::Atan2(I(-1), I(0)), -6434},
      {"Asin(0.5)", Mathf::Asin(R(2048)), 2145},
      {"Asin(1)", Mathf::Asin(Fix::One), 6433},
      {"Asin(-1)", Mathf::Asin(-Fix::One), -6434},
      {"Acos(1)", Mathf::Acos(Fix::One), 0},
      {"Acos(0)", Mathf::Acos(Fix::Zero), 6433},
      {"Acos(-1) is PI", Mathf::Acos(-Fix::One), 12867},
      {"Acos(raw 4095)", Mathf::Acos(R(4095)), 90},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.RawValue(), c.raw) << c.what;
}

TEST(Mathf, UndefinedAnglesThrow) {
  EXPECT_THROW((void)Mathf::Atan2(Fix::Zero, Fix::Zero), NotSupportedError);
  // One raw unit beyond 1 is already refused; there is no tolerance for rounding in the caller.
  EXPECT_THROW((void)Mathf::Asin(R(4097)), NotSupportedError);
  EXPECT_THROW((void)Mathf::Asin(R(-4097)), NotSupportedError);
  EXPECT_THROW((void)Mathf::Acos(I(2)), NotSupportedError);
}

// The results are discarded because returning at all is what is tested. None of the raws is zero,
// so Atan2 does not meet its undefined case.
TEST(Mathf, ExtremeInputsStayDefined) {
  // No trap and no endless loop on any raw value (UBSan builds check the arithmetic).
  for (int64_t raw : {INT64_MIN, INT64_MAX, INT64_MIN + 1, int64_t{1} << 51, -(int64_t{1} << 51)}) {
    (void)Mathf::Sin(R(raw));
    (void)Mathf::Cos(R(raw));
    (void)Mathf::Tan(R(raw));
    (void)Mathf::Atan(R(raw));
    (void)Mathf::Atan2(R(raw), R(raw));
    (void)Mathf::Sqrt(R(raw));
  }
}

}  // namespace
}  // namespace Quarrin
