#pragma once
// Quarrin::Fraction: an exact rational number of two 64-bit integers, with not-a-number (0/0)
// and infinities (+-n/0). Values are not reduced automatically and the denominator's sign is
// not normalised, except by Reduce. Every construction replaces a component of exactly
// -2147483648 by -2147483647. Not used by battles (kept for the scripts and tools).
//
// Products and sums that overflow 64 bits throw std::overflow_error; parsing failures throw
// FormatError (TryParse gives false and NaN instead).
#include <any>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace Quarrin {

class Fraction {
 public:
  static constexpr int32_t NAN_NUMERATOR = 0;
  static constexpr int32_t POSITIVE_INFINITY_NUMERATOR = 1;
  static constexpr int32_t NEGATIVE_INFINITY_NUMERATOR = -1;

  static const Fraction NaN;
  static const Fraction PositiveInfinity;
  static const Fraction NegativeInfinity;
  static const Fraction Epsilon;
  static const Fraction MinValue;
  static const Fraction MaxValue;
  static const Fraction Zero;
  static const Fraction One;

  int64_t Numerator = 0;
  int64_t Denominator = 1;

  constexpr Fraction() = default;
  constexpr explicit Fraction(int32_t integer) : Fraction(int64_t{integer}, int64_t{1}) {}
  constexpr Fraction(int32_t numerator, int32_t denominator)
      : Fraction(int64_t{numerator}, int64_t{denominator}) {}

  // "a/b", then "123.45" (12345/100), then a plain integer "n" (n/1); not reduced.
  static Fraction Parse(std::string_view text);
  static bool TryParse(std::string_view text, Fraction& value);

  constexpr bool IsNaN() const { return Denominator == 0 && Numerator == 0; }
  constexpr bool IsInfinity() const { return Denominator == 0 && Numerator != 0; }
  constexpr bool IsPositiveInfinity() const { return Denominator == 0 && Numerator > 0; }
  constexpr bool IsNegativeInfinity() const { return Denominator == 0 && Numerator < 0; }

  // Minus infinity < NaN < every finite value < plus infinity; equal states compare equal, and
  // 1/2 equals 2/4 (and 3/-6 equals -1/2).
  int32_t CompareTo(const Fraction& other) const;
  // Throws std::invalid_argument for anything that is not a boxed Fraction.
  int32_t CompareTo(const std::any& other) const;
  bool Equals(const Fraction& other) const { return CompareTo(other) == 0; }
  bool Equals(const std::any& other) const;
  int32_t GetHashCode() const;
  std::string ToString() const;  // "n/d"

  void Reduce();
  void Inverse();
  // Truncated quotient, low 32 bits; a zero denominator throws std::invalid_argument.
  int32_t ToInt() const;
  // Single-precision quotient; over 0 it is NaN or an infinity by the numerator's sign.
  float ToFloat() const;

  friend Fraction operator+(const Fraction& a, const Fraction& b);
  friend Fraction operator-(const Fraction& a, const Fraction& b);
  friend Fraction operator*(const Fraction& a, const Fraction& b);
  friend Fraction operator/(const Fraction& a, const Fraction& b);
  friend Fraction operator+(const Fraction& a, int32_t b) { return a + Fraction(b); }
  friend Fraction operator+(int32_t a, const Fraction& b) { return Fraction(a) + b; }
  friend Fraction operator-(const Fraction& a, int32_t b) { return a - Fraction(b); }
  friend Fraction operator-(int32_t a, const Fraction& b) { return Fraction(a) - b; }
  friend Fraction operator*(const Fraction& a, int32_t b) { return a * Fraction(b); }
  friend Fraction operator*(int32_t a, const Fraction& b) { return Fraction(a) * b; }
  friend Fraction operator/(const Fraction& a, int32_t b) { return a / Fraction(b); }
  friend Fraction operator/(int32_t a, const Fraction& b) { return Fraction(a) / b; }
  friend Fraction operator-(const Fraction& a);
  friend Fraction operator+(const Fraction& a) { return a; }

  friend bool operator==(const Fraction& a, const Fraction& b) { return a.CompareTo(b) == 0; }
  friend bool operator==(const Fraction& a, int32_t b) { return a.CompareTo(Fraction(b)) == 0; }
  friend std::weak_ordering operator<=>(const Fraction& a, const Fraction& b) { return a.CompareTo(b) <=> 0; }
  friend std::weak_ordering operator<=>(const Fraction& a, int32_t b) { return a.CompareTo(Fraction(b)) <=> 0; }

 private:
  static constexpr int64_t Clean(int64_t v) { return v == INT32_MIN ? -int64_t{INT32_MAX} : v; }
  constexpr Fraction(int64_t numerator, int64_t denominator)
      : Numerator(Clean(numerator)), Denominator(Clean(denominator)) {}
};

inline constexpr Fraction Fraction::NaN{0, 0};
inline constexpr Fraction Fraction::PositiveInfinity{1, 0};
inline constexpr Fraction Fraction::NegativeInfinity{-1, 0};
inline constexpr Fraction Fraction::Epsilon{1, INT32_MAX};
inline constexpr Fraction Fraction::MinValue{-INT32_MAX, 1};
inline constexpr Fraction Fraction::MaxValue{INT32_MAX, 1};
inline constexpr Fraction Fraction::Zero{0, 1};
inline constexpr Fraction Fraction::One{1, 1};

}  // namespace Quarrin
