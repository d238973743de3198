/*
 * Does exact arithmetic on fractions of two 64-bit integers. A zero denominator marks NaN (0/0) or
 * an infinity with the numerator's sign. The operators divide out common factors through Gcd
 * before they multiply, and the Checked helpers throw on overflow instead of wrapping. No operator
 * calls Reduce, so code here must accept unreduced values and negative denominators. Parse and
 * TryParse share ParseFraction and differ in how they report failure.
 */
#include "battle_sim/math/fraction.h"

#include <limits>
#include <stdexcept>
#include <utility>

#include "math/errors.h"
#include "math/int_parse.h"

namespace Quarrin {

namespace {

[[noreturn]] void Overflow() { throw std::overflow_error("Fraction arithmetic overflow"); }

int64_t CheckedMul(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) Overflow();
  return r;
}

int64_t CheckedAdd(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) Overflow();
  return r;
}

int64_t CheckedNeg(int64_t a) {
  if (a == INT64_MIN) Overflow();
  return -a;
}

uint64_t Magnitude(int64_t v) {
  const uint64_t u = static_cast<uint64_t>(v);
  return v < 0 ? uint64_t{0} - u : u;
}

// Of the magnitudes, by Euclid's remainders; 1 when either magnitude is below 2.
int64_t Gcd(int64_t a, int64_t b) {
  uint64_t x = Magnitude(a);
  uint64_t y = Magnitude(b);
  // Answering 1 for zero as well lets callers divide by the result without a test.
  if (x < 2 || y < 2) return 1;
  // For 12 and 18 the pairs run (18, 12), (12, 6), (6, 0), so the answer is 6.
  while (y != 0) {
    const uint64_t t = x % y;
    x = y;
    y = t;
  }
  if (x > static_cast<uint64_t>(INT64_MAX)) Overflow();  // both are -2^63
  return static_cast<int64_t>(x);
}

// Orders the special values around the finite ones, which share rank 2. Two NaNs get equal ranks,
// so CompareTo answers 0 for them.
int32_t Rank(const Fraction& f) {
  if (f.Denominator != 0) return 2;
  if (f.Numerator == 0) return 1;  // NaN: above minus infinity, below everything else
  return f.Numerator > 0 ? 3 : 0;
}

enum class ParseStatus { Ok, BadShape, BadInteger, IntegerOutOfRange, ScaleOutOfRange };

}  // namespace

int32_t Fraction::CompareTo(const Fraction& other) const {
  if (Denominator == 0 || other.Denominator == 0) {
    const int32_t a = Rank(*this);
    const int32_t b = Rank(other);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  // Dividing by the common factor keeps the products small. For 1/6 and 1/4, g is 2, left is 2 and
  // right is 3, so the first is smaller.
  const int64_t g = Gcd(Denominator, other.Denominator);
  const int64_t left = CheckedMul(Numerator, other.Denominator / g);
  const int64_t right = CheckedMul(other.Numerator, Denominator / g);
  int32_t result = left < right ? -1 : (left > right ? 1 : 0);
  // Cross-multiplying by denominators of opposite signs reverses the order.
  if ((Denominator < 0) != (other.Denominator < 0)) result = -result;
  return result;
}

int32_t Fraction::CompareTo(const std::any& other) const {
  const Fraction* f = std::any_cast<Fraction>(&other);
  if (f == nullptr) throw std::invalid_argument("Object must be of type Fraction");
  return CompareTo(*f);
}

bool Fraction::Equals(const std::any& other) const {
  const Fraction* f = std::any_cast<Fraction>(&other);
  return f != nullptr && Equals(*f);
}

int32_t Fraction::GetHashCode() const {
  const auto hash = [](int64_t v) {
    const uint64_t u = static_cast<uint64_t>(v);
    return static_cast<uint32_t>(u) ^ static_cast<uint32_t>(u >> 32);
  };
  // Unsigned multiplication wraps, where signed overflow would be undefined.
  return static_cast<int32_t>((hash(Numerator) * 397u) ^ hash(Denominator));
}

std::string Fraction::ToString() const { return std::to_string(Numerator) + "/" + std::to_string(Denominator); }

void Fraction::Reduce() {
  // Infinities and NaN stay as they are; dividing out factors has no meaning for them.
  if (Denominator == 0) return;
  if (Numerator == 0) {
    Denominator = 1;
    return;
  }
  const int64_t g = Gcd(Numerator, Denominator);
  Numerator /= g;
  Denominator /= g;
  // The sign moves to the numerator: 6/-8 becomes 3/-4 and then -3/4.
  if (Denominator < 0) {
    Numerator = CheckedNeg(Numerator);
    Denominator = CheckedNeg(Denominator);
  }
}

// Zero turns into an infinity and an infinity into zero; no exception is thrown.
void Fraction::Inverse() { std::swap(Numerator, Denominator); }

int32_t Fraction::ToInt() const {
  if (Denominator == 0) throw std::invalid_argument("Fraction::ToInt of an indeterminate value");
  // INT64_MIN / -1 does not fit in int64_t and would be undefined, so that pair is answered
  // directly. Other quotients truncate toward zero.
  const int64_t q = (Numerator == INT64_MIN && Denominator == -1) ? INT64_MIN : Numerator / Denominator;
  return static_cast<int32_t>(q);
}

float Fraction::ToFloat() const {
  if (Denominator == 0) {
    if (Numerator == 0) return std::numeric_limits<float>::quiet_NaN();
    return Numerator > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(Numerator) / static_cast<float>(Denominator);
}

Fraction operator+(const Fraction& a, const Fraction& b) {
  if (a.IsNaN() || b.IsNaN()) return Fraction::NaN;
  // A zero denominator gives g = 1 and a zero result denominator: infinities fall out.
  const int64_t g = Gcd(a.Denominator, b.Denominator);
  const int64_t d1 = a.Denominator / g;
  const int64_t d2 = b.Denominator / g;
  const int64_t numerator = CheckedAdd(CheckedMul(a.Numerator, d2), CheckedMul(b.Numerator, d1));
  const int64_t denominator = CheckedMul(CheckedMul(d1, d2), g);
  return Fraction(numerator, denominator);
}

Fraction operator-(const Fraction& a) {
  // The subtraction is unsigned because negating INT64_MIN as a signed value is undefined.
  return Fraction(static_cast<int64_t>(uint64_t{0} - static_cast<uint64_t>(a.Numerator)), a.Denominator);
}

Fraction operator-(const Fraction& a, const Fraction& b) { return a + (-b); }

Fraction operator*(const Fraction& a, const Fraction& b) {
  if (a.IsNaN() || b.IsNaN()) return Fraction::NaN;
  Fraction l = a;
  Fraction r = b;
  if (l.Denominator != 0 && r.Denominator != 0) {
    // Cross-reducing first avoids needless overflow: 4/9 * 3/8 becomes 1/3 * 1/2 = 1/6.
    const int64_t g1 = Gcd(l.Numerator, r.Denominator);
    l.Numerator /= g1;
    r.Denominator /= g1;
    const int64_t g2 = Gcd(r.Numerator, l.Denominator);
    r.Numerator /= g2;
    l.Denominator /= g2;
  }
  return Fraction(CheckedMul(l.Numerator, r.Numerator), CheckedMul(l.Denominator, r.Denominator));
}

// Multiplies by the reciprocal, so dividing a nonzero value by zero gives an infinity and 0/0
// gives NaN.
Fraction operator/(const Fraction& a, const Fraction& b) { return a * Fraction(b.Denominator, b.Numerator); }

namespace {

// Accepts "a/b", a decimal or a plain integer, and writes the outputs only on Ok. The slash is
// tested first, so "1.5/2" fails as a bad integer.
ParseStatus ParseFraction(std::string_view text, int64_t& numerator, int64_t& denominator) {
  const size_t slash = text.find('/');
  if (slash != std::string_view::npos) {
    if (text.find('/', slash + 1) != std::string_view::npos) return ParseStatus::BadShape;
    int32_t a = 0;
    int32_t b = 0;
    ParseStatus s = detail::ToStatus<ParseStatus>(detail::ParseInt32(text.substr(0, slash), a));
    if (s != ParseStatus::Ok) return s;
    s = detail::ToStatus<ParseStatus>(detail::ParseInt32(text.substr(slash + 1), b));
    if (s != ParseStatus::Ok) return s;
    numerator = a;
    denominator = b;
    return ParseStatus::Ok;
  }
  const size_t dot = text.find('.');
  if (dot != std::string_view::npos) {
    if (dot == 0 || dot + 1 == text.size()) return ParseStatus::BadShape;
    // With the dot removed the digits form one integer and the sign survives: "-1.25" gives -125
    // over 100, "-0.5" gives -5 over 10. A second dot stays in the text and makes it malformed.
    const std::string digits = std::string(text.substr(0, dot)) + std::string(text.substr(dot + 1));
    int32_t a = 0;
    const ParseStatus s = detail::ToStatus<ParseStatus>(detail::ParseInt32(digits, a));
    if (s != ParseStatus::Ok) return s;
    const size_t k = text.size() - dot - 1;
    // 10^18 is the largest power of ten an int64_t can hold.
    if (k > 18) return ParseStatus::ScaleOutOfRange;
    int64_t scale = 1;
    for (size_t i = 0; i < k; ++i) scale *= 10;
    numerator = a;
    denominator = scale;
    return ParseStatus::Ok;
  }
  int32_t n = 0;
  const ParseStatus s = detail::ToStatus<ParseStatus>(detail::ParseInt32(text, n));
  if (s != ParseStatus::Ok) return s;
  numerator = n;
  denominator = 1;
  return ParseStatus::Ok;
}

}  // namespace

Fraction Fraction::Parse(std::string_view text) {
  int64_t n = 0;
  int64_t d = 1;
  switch (ParseFraction(text, n, d)) {
    case ParseStatus::Ok: return Fraction(n, d);
    case ParseStatus::BadShape: throw FormatError("Invalid fraction");
    case ParseStatus::BadInteger: detail::ThrowIntParse(detail::IntParse::Malformed); break;
    case ParseStatus::IntegerOutOfRange: detail::ThrowIntParse(detail::IntParse::OutOfRange); break;
    case ParseStatus::ScaleOutOfRange: Overflow();
  }
  throw FormatError("Invalid fraction");
}

bool Fraction::TryParse(std::string_view text, Fraction& value) {
  int64_t n = 0;
  int64_t d = 1;
  if (ParseFraction(text, n, d) != ParseStatus::Ok) {
    // Failure leaves NaN, not zero, in the result.
    value = NaN;
    return false;
  }
  value = Fraction(n, d);
  return true;
}

}  // namespace Quarrin
