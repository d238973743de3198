/*
 * Pins down, bit for bit, how the 64-bit fixed-point number Fix behaves with its 12 fractional
 * bits, where 1 is stored as raw 4096. Most tests loop over a table that pairs an input with its
 * expected raw result, while static assertions hold the rules that must already fail at compile
 * time. Products and integer conversions round down, but quotients and conversions from floating
 * point round toward zero. Arithmetic wraps on overflow, whereas conversion from floating point
 * clamps. The tests share no state and can run in any order.
 */
#include "battle_sim/math/fix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "math/errors.h"
#include "print.h"

namespace Quarrin {
namespace {

// Builds a Fix straight from its stored integer, so R(1) is 1 / 4096 and not 1.
constexpr Fix R(int64_t raw) { return Fix::FromRaw(raw); }

// Mixing a Fix with a float must not compile (it would silently truncate the float).
template <class A, class B>
concept Multipliable = requires(A a, B b) { a * b; };
// Tests only the operand order given, which is why both orders with double are asserted below.
template <class A, class B>
concept Comparable = requires(A a, B b) { a < b; };
// The positive check guards the negative ones: if multiplication were broken altogether, they
// would pass for the wrong reason.
static_assert(Multipliable<Fix, int>);
static_assert(!Multipliable<Fix, double>);
static_assert(!Multipliable<float, Fix>);
static_assert(!Comparable<Fix, double>);
static_assert(!Comparable<double, Fix>);
static_assert(!std::is_constructible_v<Fix, int64_t>);  // the raw constructor is private
// An int needs FromInt to become a Fix, even though the operators accept an int operand directly.
static_assert(!std::is_convertible_v<int, Fix>);
static_assert(sizeof(Fix) == 8 && std::is_trivially_copyable_v<Fix>);

TEST(Fix, NamedValues) {
  EXPECT_EQ(Fix::Epsilon.RawValue(), 1);
  // This is 2^43 - 1, one raw step below 2^31. The minimum mirrors it, so FromInt(INT32_MIN), raw
  // -2^43, lies one step below MinValue.
  EXPECT_EQ(Fix::MaxValue.RawValue(), 8796093022207);
  EXPECT_EQ(Fix::MinValue.RawValue(), -8796093022207);
  EXPECT_EQ(Fix::Zero.RawValue(), 0);
  EXPECT_EQ(Fix::One.RawValue(), 4096);
  EXPECT_EQ(Fix::Two.RawValue(), 8192);
  EXPECT_EQ(Fix().RawValue(), 0);
  // No saturation anywhere.
  EXPECT_EQ((Fix::MaxValue + Fix::Epsilon).RawValue(), int64_t{1} << 43);
  EXPECT_EQ(Fix::MinValue, -Fix::MaxValue);
}

TEST(Fix, FromIntAndFraction) {
  struct Case { int32_t n, d; int64_t raw; };
  // 33 * 4096 / 1000 = 135.168 becomes 135, and -5.12 becomes -5, so the fraction is dropped on
  // both sides of zero. A denominator of 0 gives 0. INT32_MIN / -1 needs 64-bit arithmetic, as
  // 2^31 does not fit in 32 bits.
  const Case cases[] = {
      {33, 1000, 135}, {1, 3, 1365}, {-1, 800, -5}, {1, 100000, 0}, {5, 0, 0}, {-1, 3, -1365},
      {INT32_MIN, -1, int64_t{1} << 43}, {INT32_MAX, 1, int64_t{INT32_MAX} * 4096},
  };
  for (const auto& c : cases) EXPECT_EQ(Fix::FromFraction(c.n, c.d).RawValue(), c.raw) << c.n << "/" << c.d;
  EXPECT_EQ(Fix::FromInt(INT32_MIN).RawValue(), int64_t{INT32_MIN} * 4096);
  EXPECT_EQ(Fix::FromInt(-3).RawValue(), -12288);
}

TEST(Fix, ArithmeticRounding) {
  struct Case { const char* what; Fix got; int64_t raw; };
  // A product is shifted right, which rounds down: -1 * 2048 >> 12 is -1. Adding an int scales it
  // first, 1 + 2 * 4096 = 8193, while multiplying by an int does not. Division by zero does not
  // trap, but its result depends on the operand types: One / Zero keeps One, One / 0 gives 0.
  const Case cases[] = {
      {"-1 * 2048 rounds toward -inf", R(-1) * R(2048), -1},
      {"1 * 1", R(1) * R(1), 0},
      {"-1 * 1", R(-1) * R(1), -1},
      {"Fix * int is not shifted", R(4096) * 3, 12288},
      {"int * Fix is not shifted", 3 * R(4096), 12288},
      {"Fix * Fix is shifted", R(4096) * R(3), 3},
      {"-1 / 2 (Fix by int) rounds toward zero", R(-1) / 2, 0},
      {"One / 3", Fix::One / Fix::FromInt(3), 1365},
      {"-One / 3", -Fix::One / Fix::FromInt(3), -1365},
      {"One / 3 (by int)", Fix::One / 3, 1365},
      {"One / Zero is One", Fix::One / Fix::Zero, 4096},
      {"One / 0 is Zero", Fix::One / 0, 0},
      {"5 / Zero is Zero", 5 / Fix::Zero, 0},
      {"5 / Two", 5 / Fix::Two, 10240},
      {"10000 ms share", 15000 / Fix::FromInt(10000), 6144},
      {"Fix + int", R(1) + 2, 8193},
      {"int + Fix", 2 + R(1), 8193},
      {"Fix - int", R(1) - 2, -8191},
      {"int - Fix", 2 - R(1), 8191},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.RawValue(), c.raw) << c.what;
}

// The cases where a careless port gives other bits than the reference.
TEST(Fix, WrapAroundIsDefined) {
  // The low 64 bits of the product before the shift, not a 128-bit product.
  const Fix big = R((int64_t{1} << 32) + 1);
  // The square is 2^64 + 2^33 + 1; the low 64 bits keep 2^33 + 1, and shifting by 12 leaves 2^21 =
  // 2097152.
  EXPECT_EQ((big * big).RawValue(), 2097152);
  EXPECT_EQ((R(INT64_MAX) * R(2)).RawValue(), -1);  // (2^64 - 2) wraps to -2, >> 12 gives -1
  // INT64_MIN / -1 wraps instead of trapping.
  EXPECT_EQ((R(INT64_MIN) / -1).RawValue(), INT64_MIN);
  EXPECT_EQ((R(int64_t{1} << 51) / R(-1)).RawValue(), INT64_MIN);  // 2^51 << 12 wraps to INT64_MIN
  EXPECT_EQ((R(INT64_MIN) / R(-1)).RawValue(), 0);                 // INT64_MIN << 12 is 0
  // The positive counterpart does not fit in 64 bits, so negation wraps back to the same value.
  EXPECT_EQ((-R(INT64_MIN)).RawValue(), INT64_MIN);
  EXPECT_EQ((R(INT64_MAX) + Fix::Epsilon).RawValue(), INT64_MIN);
  EXPECT_EQ((R(INT64_MIN) - Fix::Epsilon).RawValue(), INT64_MAX);
  EXPECT_EQ((R(INT64_MAX) * 2).RawValue(), -2);
  // The int is scaled to -2^43 first, and the sum then wraps past the lower end to 2^63 - 2^43.
  EXPECT_EQ((R(INT64_MIN) + INT32_MIN).RawValue(), INT64_MAX - (int64_t{1} << 43) + 1);
}

TEST(Fix, ToInt) {
  struct Case { int64_t raw; int32_t want; };
  // Rounds down and not toward zero: raw -1 gives -1, and -4097, just below -1, gives -2.
  const Case cases[] = {
      {-1, -1}, {-4096, -1}, {-4097, -2}, {4095, 0}, {4096, 1}, {0, 0},
      // raw >> 12 first, then 32 bits: large values keep their integer part.
      {int64_t{600000} * 4096, 600000}, {int64_t{-600000} * 4096 - 1, -600001},
      {int64_t{INT32_MAX} * 4096 + 4095, INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(R(c.raw).ToInt(), c.want) << c.raw;
  // The raw value is 2457600000, more than 32 bits can hold, so narrowing before the shift would
  // spoil the result.
  EXPECT_EQ(Fix::FromInt(600000).ToIntFloor(), 600000);
}

TEST(Fix, FromFloatingPoint) {
  struct Case { double d; int64_t raw; };
  // 0.1 * 4096 = 409.6 is cut to 409, and -0.5 to 0. Values out of range clamp to the nearest
  // limit and NaN gives 0. The last row is the near miss: 2^51 - 0.5 scales to 2^63 - 2048, which
  // still fits.
  const Case doubles[] = {
      {2.5, 10240}, {-2.5, -10240}, {0.1, 409}, {-0.1, -409}, {1.0 / 4096, 1}, {-1.0 / 8192, 0},
      {1e300, INT64_MAX}, {-1e300, INT64_MIN},
      {std::numeric_limits<double>::infinity(), INT64_MAX}, {-std::numeric_limits<double>::infinity(), INT64_MIN},
      {std::nan(""), 0},
      {0x1p51, INT64_MAX},        // scales to exactly 2^63: beyond the range
      {-0x1p51, INT64_MIN},       // scales to exactly -2^63: the limit itself
      {0x1p51 - 0x1p-1, INT64_MAX - 2047},
  };
  for (const auto& c : doubles) EXPECT_EQ(Fix::FromDouble(c.d).RawValue(), c.raw) << c.d;
  // -0.4096 raw must become 0; rounding down would give -1.
  EXPECT_EQ(Fix::FromFloat(-0.0001f).RawValue(), 0);
  EXPECT_EQ(Fix::FromFloat(std::nanf("")).RawValue(), 0);
  EXPECT_EQ(Fix::FromFloat(3.0e38f).RawValue(), INT64_MAX);  // float * 4096 would overflow float
  EXPECT_EQ(Fix::FromFloat(-1.5f).RawValue(), -6144);
  EXPECT_EQ(Fix::FromFloatTowardZero(0.99999f).RawValue(), 4095);
  EXPECT_EQ(Fix::FromDoubleTowardZero(-0.99999).RawValue(), -4095);
}

TEST(Fix, ToFloatingPoint) {
  // Exact comparison is fine here, because dividing by a power of two loses nothing.
  EXPECT_EQ(R(10240).ToDouble(), 2.5);
  EXPECT_EQ(R(-1).ToDouble(), -1.0 / 4096);
  EXPECT_EQ(R(135).ToFloat(), 135.0f / 4096.0f);
  // Through double: raw 2^53 + 1 rounds to 2^53 before scaling.
  EXPECT_EQ(R((int64_t{1} << 53) + 1).ToDouble(), 0x1p41);
  EXPECT_EQ(R(INT64_MIN).ToDouble(), -0x1p51);
}

TEST(Fix, ComparisonScalesInts) {
  EXPECT_TRUE(R(4096) == 1);
  // The int side is scaled by 4096, so the smallest positive Fix is not equal to 0, and R(4096),
  // not R(1), equals 1.
  EXPECT_FALSE(R(1) == 0);
  EXPECT_TRUE(1 == R(4096));
  EXPECT_TRUE(R(4095) < 1);
  EXPECT_TRUE(2 > R(8191));
  EXPECT_TRUE(R(8192) >= 2);
  EXPECT_TRUE(R(-1) < Fix::Zero);
  EXPECT_TRUE(R(INT64_MIN) < R(INT64_MAX));
  EXPECT_EQ(R(3).CompareTo(R(4)), -1);
  EXPECT_EQ(R(4).CompareTo(R(4)), 0);
  EXPECT_EQ(R(5).CompareTo(R(4)), 1);
  EXPECT_TRUE(Fix::Equal(R(7), R(7)));
  EXPECT_TRUE(Fix::One.Equals(R(4096)));
}

TEST(Fix, BoxedComparison) {
  EXPECT_TRUE(Fix::One.Equals(std::any(R(4096))));
  // Unlike the == operator, the boxed form does not scale an int: the held type must be Fix
  // itself.
  EXPECT_FALSE(Fix::One.Equals(std::any(1)));  // a boxed int 1 is not One
  EXPECT_FALSE(Fix::One.Equals(std::any()));
  EXPECT_EQ(Fix::One.CompareTo(std::any(Fix::Two)), -1);
  // A wrong type or an empty box makes Equals return false, but CompareTo has no answer to give
  // and throws.
  EXPECT_THROW((void)Fix::One.CompareTo(std::any(1)), std::invalid_argument);
  EXPECT_THROW((void)Fix::One.CompareTo(std::any()), std::invalid_argument);
}

TEST(Fix, HashAndApproximately) {
  EXPECT_EQ(R(-1).GetHashCode(), 0);
  EXPECT_EQ(R(4096).GetHashCode(), 4096);
  // The two 32-bit halves of the raw value are combined by exclusive or: 5 ^ 3 = 6. For -1 the
  // halves are equal and cancel to 0.
  EXPECT_EQ(R((int64_t{5} << 32) | 3).GetHashCode(), 6);
  struct Case { int64_t a, b; bool want; };
  // Two values count as close when they are fewer than 16 raw steps apart, in either order.
  // INT64_MIN against 0 is the trap: the absolute difference does not fit in 64 bits, yet the
  // answer must be false.
  const Case cases[] = {
      {0, 15, true}, {0, 16, false}, {15, 0, true}, {16, 0, false}, {0, -15, true},
      {int64_t{1} << 60, (int64_t{1} << 60) + 15, true}, {INT64_MIN, 0, false},
      {INT64_MIN, INT64_MAX, true},  // the difference wraps to 1
  };
  for (const auto& c : cases) EXPECT_EQ(Fix::Approximately(R(c.a), R(c.b)), c.want) << c.a << " " << c.b;
}

TEST(Fix, Parse) {
  struct Case { const char* text; int64_t raw; };
  // Digits beyond the raw resolution are cut: 1.05 * 4096 = 4300.8 gives 4300. In "-0.5" the sign
  // has to survive although the whole part is 0.
  const Case cases[] = {
      {"3", 12288}, {"1.05", 4300}, {"-1.5", -6144}, {"-0.5", -2048}, {"2.5", 10240}, {"0.0001", 0},
      {"-0", 0}, {" 7 ", 28672}, {"+1.5", 6144}, {"1.000244140625", 4097}, {"0.00024414", 0},
      {"-2147483648", int64_t{INT32_MIN} * 4096}, {"1.50", 6144}, {"1.00000000000001", 4096},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Fix::Parse(c.text).RawValue(), c.raw) << c.text;
    Fix f;
    EXPECT_TRUE(Fix::TryParse(c.text, f)) << c.text;
    EXPECT_EQ(f.RawValue(), c.raw) << c.text;
  }
  for (const char* bad : {"", "1.2.3", "."}) {
    try {
      (void)Fix::Parse(bad);
      // Reached only if Parse accepted the bad text; without it a missing exception would pass
      // unnoticed.
      ADD_FAILURE() << bad;
    } catch (const FormatError& e) {
      // "." must raise the same exception type, but its message is left open.
      if (std::string_view(bad) != ".") {
        EXPECT_STREQ(e.what(), "Invalid format") << bad;
      }
    }
  }
  EXPECT_THROW((void)Fix::Parse("abc"), FormatError);
  EXPECT_THROW((void)Fix::Parse("1."), FormatError);
  // One above INT32_MAX: the text is well formed but too large, so the exception type differs from
  // that for bad syntax. TryParse reports both kinds as false.
  EXPECT_THROW((void)Fix::Parse("2147483648"), std::out_of_range);
  for (const char* bad : {"abc", "", "1.2.3", "1.", "2147483648", "1e3"}) {
    // Starts at One, so the check for Zero proves that a failed TryParse overwrites its output.
    Fix f = Fix::One;
    EXPECT_FALSE(Fix::TryParse(bad, f)) << bad;
    EXPECT_EQ(f, Fix::Zero) << bad;
  }
}

TEST(Fix, Text) {
  struct Case { Fix f; const char* format; const char* want; };
  // The default format rounds: raw 1 is exactly 0.000244140625 but shows eight significant digits.
  // In "F0", -1.5 goes to -2.
  const Case cases[] = {
      {R(10240), "", "2.5"},        {R(-2048), "", "-0.5"},        {Fix::Zero, "", "0"},
      {R(1), "", "0.00024414062"},  {Fix::FromInt(1234567), "N2", "1,234,567.00"},
      {R(4300), "F2", "1.05"},      {R(-6144), "F0", "-2"},        {R(135), "G3", "0.033"},
      {Fix::FromInt(1000000000), "", "1E+09"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.f.ToString(c.format), c.want) << c.format;
  EXPECT_EQ(R(-1).ToDecimalString(), "-0.000244140625");
  EXPECT_EQ(R(10240).ToDecimalString(), "2.5");
  // ToDecimalString prints every digit without an exponent, even at the limit: 2^63 / 4096 = 2^51.
  EXPECT_EQ(R(INT64_MIN).ToDecimalString(), "-2251799813685248");
}

TEST(Fix, StandardConversions) {
  // Just below -1, so integer conversions round it down to -2 before narrowing. An unsigned byte
  // then keeps the low 8 bits, 256 - 2 = 254.
  const Fix f = R(-4097);
  EXPECT_TRUE(f.ToType<bool>());
  EXPECT_FALSE(Fix::Zero.ToType<bool>());
  EXPECT_EQ(f.ToType<int32_t>(), -2);
  EXPECT_EQ(f.ToType<uint8_t>(), 254);
  EXPECT_EQ(f.ToType<uint64_t>(), static_cast<uint64_t>(-2));
  // The whole part 70000 does not fit in 16 bits and wraps to 70000 - 65536 = 4464.
  EXPECT_EQ(R(int64_t{70000} * 4096).ToType<int16_t>(), static_cast<int16_t>(70000 - 65536));
  EXPECT_EQ(R(10240).ToType<double>(), 2.5);
  EXPECT_EQ(R(10240).ToType<std::string>(), "2.5");
  EXPECT_EQ(R(10240).ToType<Fix>(), R(10240));
  EXPECT_EQ(Fix::GetTypeCode(), 1);
}

}  // namespace
}  // namespace Quarrin
