#pragma once
// Quarrin::Fix: the battle's number type, a signed 64-bit raw value with 12 fraction bits
// (One = raw 4096). Every operation is integer arithmetic with fixed rounding, so the same
// battle gives the same bits on every device and on the server that re-simulates it:
//
//   Fix * Fix    low 64 bits of the raw product, then arithmetic shift: rounds toward -inf
//   Fix * int    raw * i, not shifted (the int is a plain count)
//   every /      truncates toward zero; x / Fix(0) gives x, x / 0 and i / Fix(0) give Zero
//   overflow     wraps modulo 2^64 (done on unsigned values: never signed overflow)
//
// Overflow is part of the defined result, so no build checks or clamps it. Floating point
// appears only in the conversions at the edges (tables, views, logs); their rounding is in
// their names. There is no implicit conversion from or to any arithmetic type, and mixing a
// Fix with a float or double does not compile.
#include <any>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace Quarrin {

class Fix {
 public:
  static constexpr int32_t SHIFT_BITS = 12;
  static constexpr int32_t SHIFT_NUMBER = 4096;

  // Reference values only: nothing checks or clamps against MaxValue / MinValue.
  static const Fix Epsilon;   // raw 1
  static const Fix MaxValue;  // raw 2^43 - 1
  static const Fix MinValue;  // raw -(2^43 - 1), not -2^43
  static const Fix Zero;
  static const Fix One;
  static const Fix Two;

  constexpr Fix() = default;

  // ---- construction -------------------------------------------------------------------
  static constexpr Fix FromRaw(int64_t raw) { return Fix(raw, RawTag{}); }
  static constexpr Fix FromInt(int32_t v) { return FromRaw(GetRawValueFromInt(v)); }
  // v * 4096 truncated toward zero; the scaling is exact. Beyond the int64 range the result is
  // the nearest limit; NaN gives Zero.
  static Fix FromFloatTowardZero(float f) { return FromDoubleTowardZero(static_cast<double>(f)); }
  static Fix FromDoubleTowardZero(double d);
  // (numerator * 4096) / denominator truncated toward zero; a zero denominator gives Zero.
  static constexpr Fix FromFractionTowardZero(int32_t numerator, int32_t denominator) {
    if (denominator == 0) return Fix();
    return FromRaw(GetRawValueFromInt(numerator) / denominator);
  }
  static Fix FromFloat(float f) { return FromFloatTowardZero(f); }
  static Fix FromDouble(double d) { return FromDoubleTowardZero(d); }
  static constexpr Fix FromFraction(int32_t numerator, int32_t denominator) {
    return FromFractionTowardZero(numerator, denominator);
  }

  // "1.05" -> raw 4300: whole part and fraction digits, the fraction's raw value truncated.
  // Throws FormatError on malformed text; TryParse gives false and Zero instead.
  static Fix Parse(std::string_view text);
  static bool TryParse(std::string_view text, Fix& result);

  // ---- reading back -------------------------------------------------------------------
  constexpr int64_t RawValue() const { return m_raw; }
  // int32(raw >> 12): rounds toward minus infinity (raw -1 gives -1).
  constexpr int32_t ToIntFloor() const { return static_cast<int32_t>(m_raw >> SHIFT_BITS); }
  // raw to double (nearest), times 2^-12 (exact).
  double ToDoubleNearest() const { return static_cast<double>(m_raw) * 0x1p-12; }
  // ToDoubleNearest, then rounded to single precision (nearest).
  float ToFloatNearest() const { return static_cast<float>(ToDoubleNearest()); }
  constexpr int32_t ToInt() const { return ToIntFloor(); }
  double ToDouble() const { return ToDoubleNearest(); }
  float ToFloat() const { return ToFloatNearest(); }

  // Text of the single-precision value (raw to float, times 2^-12 in float), for logs.
  // format: empty or "G" shortest round-trip, "G<n>" n significant digits, "F<n>" / "N<n>"
  // n decimals ("N" groups thousands with ","); anything else renders as "G".
  std::string ToString(std::string_view format = {}) const;
  // The exact decimal value raw / 4096, e.g. "-0.000244140625".
  std::string ToDecimalString() const;

  // The standard conversions: bool is raw != 0; integer targets take raw >> 12 and wrap to
  // their width; float and double as ToFloat / ToDouble; std::string as ToString; Fix itself
  // copies. Other targets (characters, dates...) do not compile.
  template <class T>
  T ToType() const;
  static constexpr int32_t GetTypeCode() { return 1; }  // "object"

  // ---- identity -----------------------------------------------------------------------
  static constexpr bool Equal(Fix a, Fix b) { return a.m_raw == b.m_raw; }
  constexpr bool Equals(Fix other) const { return m_raw == other.m_raw; }
  // True only for a boxed Fix with the same raw value (a boxed int 1 is not One).
  bool Equals(const std::any& other) const;
  constexpr int32_t CompareTo(Fix other) const { return m_raw < other.m_raw ? -1 : (m_raw > other.m_raw ? 1 : 0); }
  // Throws std::invalid_argument for anything that is not a boxed Fix.
  int32_t CompareTo(const std::any& other) const;
  constexpr int32_t GetHashCode() const {
    const uint64_t u = static_cast<uint64_t>(m_raw);
    return static_cast<int32_t>(static_cast<uint32_t>(u) ^ static_cast<uint32_t>(u >> 32));
  }
  // |a - b| below 16 raw units (about 0.0039), whatever the magnitudes.
  static constexpr bool Approximately(Fix a, Fix b) {
    const uint64_t d = static_cast<uint64_t>(a.m_raw) - static_cast<uint64_t>(b.m_raw);
    const uint64_t magnitude = (d >> 63) != 0 ? uint64_t{0} - d : d;
    return magnitude < 16;
  }

  // ---- arithmetic ---------------------------------------------------------------------
  friend constexpr Fix operator+(Fix a) { return a; }
  friend constexpr Fix operator-(Fix a) { return FromRaw(Wrap(uint64_t{0} - U(a.m_raw))); }

  friend constexpr Fix operator+(Fix a, Fix b) { return FromRaw(Wrap(U(a.m_raw) + U(b.m_raw))); }
  friend constexpr Fix operator+(Fix a, int32_t i) { return FromRaw(Wrap(U(a.m_raw) + U(GetRawValueFromInt(i)))); }
  friend constexpr Fix operator+(int32_t i, Fix a) { return a + i; }
  friend constexpr Fix operator-(Fix a, Fix b) { return FromRaw(Wrap(U(a.m_raw) - U(b.m_raw))); }
  friend constexpr Fix operator-(Fix a, int32_t i) { return FromRaw(Wrap(U(a.m_raw) - U(GetRawValueFromInt(i)))); }
  friend constexpr Fix operator-(int32_t i, Fix b) { return FromRaw(Wrap(U(GetRawValueFromInt(i)) - U(b.m_raw))); }

  // Low 64 bits of the product, then arithmetic shift right by 12 (not a 128-bit product:
  // the two differ once the product passes 2^63, and the server uses this one).
  friend constexpr Fix operator*(Fix a, Fix b) { return FromRaw(Wrap(U(a.m_raw) * U(b.m_raw)) >> SHIFT_BITS); }
  friend constexpr Fix operator*(Fix a, int32_t i) { return FromRaw(Wrap(U(a.m_raw) * U(int64_t{i}))); }
  friend constexpr Fix operator*(int32_t i, Fix a) { return a * i; }

  // b = 0 gives a. Otherwise (a << 12, wrapping) / b toward zero; INT64_MIN / -1 wraps.
  friend constexpr Fix operator/(Fix a, Fix b) {
    if (b.m_raw == 0) return a;
    return FromRaw(DivTowardZero(Wrap(U(a.m_raw) << SHIFT_BITS), b.m_raw));
  }
  // i = 0 gives Zero. Otherwise raw / i toward zero (the int is a plain count).
  friend constexpr Fix operator/(Fix a, int32_t i) {
    if (i == 0) return Fix();
    return FromRaw(DivTowardZero(a.m_raw, i));
  }
  // b = 0 gives Zero (not FromInt(i) as FromInt(i) / b would). Otherwise (i << 24) / b.
  friend constexpr Fix operator/(int32_t i, Fix b) {
    if (b.m_raw == 0) return Fix();
    return FromRaw(DivTowardZero(int64_t{i} * (int64_t{1} << (2 * SHIFT_BITS)), b.m_raw));
  }

  constexpr Fix& operator+=(Fix b) { return *this = *this + b; }
  constexpr Fix& operator-=(Fix b) { return *this = *this - b; }
  constexpr Fix& operator*=(Fix b) { return *this = *this * b; }
  constexpr Fix& operator/=(Fix b) { return *this = *this / b; }

  // ---- comparison (raw values; an int is scaled by 4096 first) ------------------------
  friend constexpr bool operator==(Fix a, Fix b) { return a.m_raw == b.m_raw; }
  friend constexpr bool operator==(Fix a, int32_t i) { return a.m_raw == GetRawValueFromInt(i); }
  friend constexpr std::strong_ordering operator<=>(Fix a, Fix b) { return a.m_raw <=> b.m_raw; }
  friend constexpr std::strong_ordering operator<=>(Fix a, int32_t i) { return a.m_raw <=> GetRawValueFromInt(i); }

  // No float paths: these would otherwise convert the float to int silently.
  friend Fix operator+(Fix, double) = delete;
  friend Fix operator+(double, Fix) = delete;
  friend Fix operator-(Fix, double) = delete;
  friend Fix operator-(double, Fix) = delete;
  friend Fix operator*(Fix, double) = delete;
  friend Fix operator*(double, Fix) = delete;
  friend Fix operator/(Fix, double) = delete;
  friend Fix operator/(double, Fix) = delete;
  friend bool operator==(Fix, double) = delete;
  friend std::strong_ordering operator<=>(Fix, double) = delete;
  friend Fix operator+(Fix, float) = delete;
  friend Fix operator+(float, Fix) = delete;
  friend Fix operator-(Fix, float) = delete;
  friend Fix operator-(float, Fix) = delete;
  friend Fix operator*(Fix, float) = delete;
  friend Fix operator*(float, Fix) = delete;
  friend Fix operator/(Fix, float) = delete;
  friend Fix operator/(float, Fix) = delete;
  friend bool operator==(Fix, float) = delete;
  friend std::strong_ordering operator<=>(Fix, float) = delete;

 private:
  struct RawTag {};
  constexpr Fix(int64_t raw, RawTag) : m_raw(raw) {}

  static constexpr int64_t GetRawValueFromInt(int32_t v) { return int64_t{v} * SHIFT_NUMBER; }
  static constexpr uint64_t U(int64_t v) { return static_cast<uint64_t>(v); }
  static constexpr int64_t Wrap(uint64_t v) { return static_cast<int64_t>(v); }
  // Truncating division without the INT64_MIN / -1 trap (that quotient wraps to INT64_MIN).
  static constexpr int64_t DivTowardZero(int64_t n, int64_t d) {
    if (d == -1) return Wrap(uint64_t{0} - U(n));
    return n / d;
  }

  int64_t m_raw = 0;
};

inline constexpr Fix Fix::Epsilon = Fix::FromRaw(1);
inline constexpr Fix Fix::MaxValue = Fix::FromRaw((int64_t{1} << 43) - 1);
inline constexpr Fix Fix::MinValue = Fix::FromRaw(-((int64_t{1} << 43) - 1));
inline constexpr Fix Fix::Zero = Fix::FromRaw(0);
inline constexpr Fix Fix::One = Fix::FromRaw(4096);
inline constexpr Fix Fix::Two = Fix::FromRaw(8192);

template <class T>
T Fix::ToType() const {
  if constexpr (std::is_same_v<T, bool>) {
    return m_raw != 0;
  } else if constexpr (std::is_same_v<T, Fix>) {
    return *this;
  } else if constexpr (std::is_same_v<T, float>) {
    return ToFloat();
  } else if constexpr (std::is_same_v<T, double>) {
    return ToDouble();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return ToString();
  } else {
    static_assert(std::is_same_v<T, int8_t> || std::is_same_v<T, uint8_t> || std::is_same_v<T, int16_t> ||
                      std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, uint32_t> ||
                      std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t>,
                  "Fix converts to bool, the fixed-width integers, float, double, std::string and Fix only");
    return static_cast<T>(m_raw >> SHIFT_BITS);
  }
}

}  // namespace Quarrin
