/*
 * Checks Fraction through its printed numerator and denominator as well as its comparisons,
 * because 1/2 and 2/4 compare equal and only the text shows whether a result was reduced. The
 * tables run from named values and ordering through arithmetic to conversion and parsing, with
 * zero denominators followed along the way as infinities and NaN. The tests share nothing but the
 * F shorthand.
 */
#include "battle_sim/math/fraction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "math/errors.h"
#include "print.h"

namespace Quarrin {
namespace {

// A zero denominator is legal input: F(5, 0) builds an infinity instead of failing.
Fraction F(int32_t n, int32_t d) { return Fraction(n, d); }

TEST(Fraction, NamedValuesAndConstruction) {
  EXPECT_EQ(Fraction::NaN.ToString(), "0/0");
  EXPECT_EQ(Fraction::PositiveInfinity.ToString(), "1/0");
  EXPECT_EQ(Fraction::NegativeInfinity.ToString(), "-1/0");
  EXPECT_EQ(Fraction::Epsilon.ToString(), "1/2147483647");
  EXPECT_EQ(Fraction::MinValue.ToString(), "-2147483647/1");
  EXPECT_EQ(Fraction::MaxValue.ToString(), "2147483647/1");
  EXPECT_EQ(Fraction::Zero.ToString(), "0/1");
  EXPECT_EQ(Fraction::One.ToString(), "1/1");
  // INT32_MIN is pulled up to -2147483647 in either part, so a part can be negated without
  // overflow. The next check also shows that construction leaves a negative sign in the
  // denominator.
  EXPECT_EQ(Fraction(INT32_MIN).Numerator, -2147483647);
  EXPECT_EQ(F(3, INT32_MIN).Denominator, -2147483647);
  EXPECT_EQ(Fraction(7).ToString(), "7/1");
  EXPECT_TRUE(Fraction::NaN.IsNaN());
  EXPECT_FALSE(Fraction::NaN.IsInfinity());
  EXPECT_TRUE(Fraction::PositiveInfinity.IsPositiveInfinity());
  EXPECT_TRUE(Fraction::NegativeInfinity.IsNegativeInfinity());
  EXPECT_TRUE(F(-5, 0).IsInfinity());
}

TEST(Fraction, Ordering) {
  // want is the exact result of a.CompareTo(b). NaN has a fixed place in the order, above negative
  // infinity and below MinValue, so sorting stays well defined.
  struct Case { Fraction a, b; int32_t want; };
  const Case cases[] = {
      {F(1, 2), F(2, 4), 0},
      {Fraction::NaN, Fraction::NaN, 0},
      {Fraction::PositiveInfinity, Fraction::MaxValue, 1},
      {Fraction::NegativeInfinity, Fraction::MinValue, -1},
      {Fraction::NaN, Fraction::Zero, -1},
      {Fraction::NaN, Fraction::NegativeInfinity, 1},
      {Fraction::NaN, Fraction::MinValue, -1},
      {F(5, 0), Fraction::PositiveInfinity, 0},
      {F(1, 3), F(1, 2), -1},
      {F(-1, 3), F(-1, 2), 1},
      // Denominators of either sign order correctly.
      {F(3, -6), Fraction::Zero, -1},
      {F(1, -2), F(-1, 2), 0},
      {F(-1, -2), F(1, 3), 1},
      {F(1, -3), F(1, -2), 1},
  };
  // Both directions are compared, so a rule that looks at only one operand's sign or NaN state
  // shows up as a broken mirror.
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.CompareTo(c.b), c.want) << c.a.ToString() << " vs " << c.b.ToString();
    EXPECT_EQ(c.b.CompareTo(c.a), -c.want) << c.b.ToString() << " vs " << c.a.ToString();
  }
  EXPECT_TRUE(F(1, 2) == F(2, 4));
  // Unlike a float NaN, this one equals itself.
  EXPECT_TRUE(Fraction::NaN == Fraction::NaN);
  EXPECT_TRUE(Fraction::NaN < Fraction::Zero);
  EXPECT_TRUE(F(3, 2) > 1);
  EXPECT_TRUE(1 < F(3, 2));
  EXPECT_TRUE(F(2, 2) == 1);
  EXPECT_TRUE(F(1, 2) <= F(2, 4));
  EXPECT_TRUE(F(1, 2) != F(1, 3));
}

TEST(Fraction, BoxedIdentityAndHash) {
  // Equality through std::any needs a Fraction inside: a boxed int 1 is not equal to 1/1, although
  // the operators accept plain ints. Equals answers false on a foreign type, where CompareTo
  // throws.
  EXPECT_TRUE(F(1, 2).Equals(std::any(F(2, 4))));
  EXPECT_FALSE(F(1, 1).Equals(std::any(1)));
  EXPECT_FALSE(F(1, 1).Equals(std::any()));
  EXPECT_EQ(F(1, 2).CompareTo(std::any(F(1, 3))), 1);
  EXPECT_THROW((void)F(1, 2).CompareTo(std::any(0.5)), std::invalid_argument);
  EXPECT_EQ(F(1, 2).GetHashCode(), 399);
}

TEST(Fraction, Arithmetic) {
  // want is text so that unreduced results stay visible: 1/3 + 1/6 becomes 2/6 + 1/6 and stays
  // 3/6, while in 1/2 * 2/3 the twos cancel first. 2/0 is still positive infinity, since any
  // positive numerator over zero is.
  struct Case { const char* what; Fraction got; const char* want; };
  const Case cases[] = {
      {"1/3 + 1/6 is not reduced", F(1, 3) + F(1, 6), "3/6"},
      {"1/2 * 2/3 is cross-reduced", F(1, 2) * F(2, 3), "1/3"},
      {"1/2 / 3/4", F(1, 2) / F(3, 4), "2/3"},
      {"1/2 - 1/3", F(1, 2) - F(1, 3), "1/6"},
      {"int + fraction", 1 + F(1, 2), "3/2"},
      {"fraction - int", F(1, 2) - 1, "-1/2"},
      {"int * fraction", 3 * F(1, 6), "1/2"},
      {"fraction / int", F(3, 4) / 3, "1/4"},
      {"int / fraction", 2 / F(4, 3), "3/2"},
      {"unary minus", -F(3, 4), "-3/4"},
      {"unary plus", +F(3, 4), "3/4"},
      {"infinity + finite", Fraction::PositiveInfinity + F(1, 2), "2/0"},
      {"infinity + -infinity", Fraction::PositiveInfinity + Fraction::NegativeInfinity, "0/0"},
      {"NaN + x", Fraction::NaN + F(1, 2), "0/0"},
      {"NaN * x", F(1, 2) * Fraction::NaN, "0/0"},
      {"infinity * 2", Fraction::PositiveInfinity * F(2, 1), "2/0"},
      {"x / 0", F(1, 2) / Fraction::Zero, "1/0"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.ToString(), c.want) << c.what;
  // An overflow must throw instead of wrapping; the check leaves open which operation in the chain
  // does so.
  EXPECT_THROW((void)(Fraction::MaxValue * Fraction::MaxValue * Fraction::MaxValue), std::overflow_error);
  EXPECT_THROW((void)(F(1, INT32_MAX) * F(1, INT32_MAX) + F(1, INT32_MAX - 1) * F(1, INT32_MAX - 2)),
               std::overflow_error);
}

TEST(Fraction, ReduceInverseAndConversions) {
  struct Case { Fraction f; const char* reduced; };
  const Case cases[] = {
      {F(2, 4), "1/2"}, {F(3, -6), "-1/2"}, {F(-3, -6), "1/2"}, {F(0, 5), "0/1"}, {F(5, 0), "5/0"}, {F(7, 1), "7/1"},
  };
  // Taken by value because Reduce changes the fraction in place and the table is const.
  for (auto c : cases) {
    c.f.Reduce();
    EXPECT_EQ(c.f.ToString(), c.reduced);
  }
  Fraction f = F(2, 3);
  f.Inverse();
  EXPECT_EQ(f.ToString(), "3/2");
  // Conversion truncates toward zero: -7/2 is -3.5 and gives -3, where flooring would give -4.
  EXPECT_EQ(F(7, 2).ToInt(), 3);
  EXPECT_EQ(F(-7, 2).ToInt(), -3);
  // An int has no infinity, so ToInt throws where ToFloat returns the matching float value.
  EXPECT_THROW((void)Fraction::PositiveInfinity.ToInt(), std::invalid_argument);
  EXPECT_EQ(F(1, 4).ToFloat(), 0.25f);
  EXPECT_TRUE(std::isnan(Fraction::NaN.ToFloat()));
  EXPECT_EQ(F(3, 0).ToFloat(), INFINITY);
  EXPECT_EQ(F(-3, 0).ToFloat(), -INFINITY);
}

TEST(Fraction, Parse) {
  struct Case { const char* text; const char* want; };
  const Case cases[] = {
      {"3/4", "3/4"}, {"1.25", "125/100"}, {"7", "7/1"}, {"-0.5", "-5/10"}, {"0.05", "5/100"},
      {"-2147483648", "-2147483647/1"}, {" 3 / 4 ", "3/4"},
  };
  // Parse and TryParse must agree on the same text. Decimals keep their power of ten, so "1.25" is
  // 125/100.
  for (const auto& c : cases) {
    EXPECT_EQ(Fraction::Parse(c.text).ToString(), c.want) << c.text;
    Fraction f;
    EXPECT_TRUE(Fraction::TryParse(c.text, f)) << c.text;
    EXPECT_EQ(f.ToString(), c.want) << c.text;
  }
  // f starts as One to prove that a failed parse overwrites it with NaN. The last text has 19
  // decimals and would need a denominator of 10^19.
  for (const char* bad : {"1/2/3", ".5", "5.", "1.2.3", "abc", "", "1/x", "0.0000000000000000001"}) {
    Fraction f = Fraction::One;
    EXPECT_FALSE(Fraction::TryParse(bad, f)) << bad;
    EXPECT_TRUE(f.IsNaN()) << bad;
  }
  // Malformed text and a well-formed number too large for 32 bits raise different exceptions.
  EXPECT_THROW((void)Fraction::Parse("1/2/3"), FormatError);
  EXPECT_THROW((void)Fraction::Parse(".5"), FormatError);
  EXPECT_THROW((void)Fraction::Parse("x"), FormatError);
  EXPECT_THROW((void)Fraction::Parse("99999999999"), std::out_of_range);
}

}  // namespace
}  // namespace Quarrin
