#pragma once
// Quarrin::Mathf: functions on Fix. Integer arithmetic only: the series, their term counts and
// each rounding step are part of every battle's result, so accuracy is what it is (PI is raw
// 12867 where the nearest raw would be 12868; Atan(1) is raw 3248 where the true value is
// 3217, about 0.43 degrees off near the diagonals). Angles are radians.
#include <array>
#include <bit>
#include <cstdint>

#include "battle_sim/math/fix.h"

namespace Quarrin {

class Mathf {
 public:
  static const Fix E;               // FromFraction(2718281, 1000000): raw 11134
  static const Fix PI;              // FromFraction(3141592, 1000000): raw 12867
  static const Fix NegativeNumber;  // -1

  static constexpr Fix Abs(Fix value) { return value < Fix::Zero ? -value : value; }
  // Ties give the first operand.
  static constexpr Fix Max(Fix val1, Fix val2) { return val1 >= val2 ? val1 : val2; }
  static constexpr Fix Min(Fix val1, Fix val2) { return val1 <= val2 ? val1 : val2; }
  // min is tested first, so crossed bounds give min.
  static constexpr Fix Clamp(Fix value, Fix min, Fix max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
  }
  static constexpr Fix Clamp01(Fix value) { return Clamp(value, Fix::Zero, Fix::One); }
  static constexpr Fix Lerp(Fix from, Fix to, Fix t) {
    if (t < Fix::Zero) return from;
    if (t > Fix::One) return to;
    return from + (to - from) * t;
  }
  static constexpr Fix Sign(Fix value) {
    if (value.RawValue() < 0) return Fix::FromInt(-1);
    if (value.RawValue() > 0) return Fix::One;
    return Fix::Zero;
  }
  static constexpr Fix MoveTowards(Fix current, Fix target, Fix maxDelta) {
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
  }

  // floor(sqrt(raw * 4096)) as a raw value: the square root rounded down to a multiple of
  // 1/4096. Defined for raw in [0, 2^51); above that the scaling wraps and the root is taken of
  // the wrapped value. Every negative input gives Zero, also one whose scaling wraps positive,
  // and so does a wrapped value that turns negative.
  //
  // Any exact integer root gives these bits; this one seeds two integer Newton steps from a
  // 256-entry table and then corrects to the floor, several times faster than the bitwise
  // digit-by-digit root (it runs for every length in the avoidance step).
  static constexpr Fix Sqrt(Fix value) {
    if (value.RawValue() <= 0) return Fix::Zero;
    const uint64_t n = static_cast<uint64_t>(value.RawValue()) << Fix::SHIFT_BITS;
    if (static_cast<int64_t>(n) <= 0) return Fix::Zero;
    return Fix::FromRaw(static_cast<int64_t>(FloorSqrt(n)));
  }
  // floor(sqrt(n)) for n in [0, 2^63).
  static constexpr uint64_t FloorSqrt(uint64_t n) {
    if (n == 0) return 0;
    const int length = 64 - std::countl_zero(n);
    const int shift = length > 8 ? ((length - 7) & ~1) : 0;  // even, leaves n >> shift < 256
    uint64_t x = (uint64_t{kSqrtSeed[n >> shift]} << (shift >> 1)) >> 4;
    if (x == 0) x = 1;
    // Each step about doubles the correct bits (8, 16, 32); Newton's integer steps never fall
    // below the floor root, so the correction only steps down.
    x = (x + n / x) >> 1;
    x = (x + n / x) >> 1;
    while (x * x > n) --x;
    return x;
  }

 private:
  // kSqrtSeed[i] = floor(16 * sqrt(i + 1/2)): the root of the top bits with 4 more bits.
  static constexpr std::array<uint8_t, 256> kSqrtSeed = [] {
    std::array<uint8_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t target = 256 * i + 128;
      uint32_t r = 0;
      while ((r + 1) * (r + 1) <= target) ++r;
      t[i] = static_cast<uint8_t>(r);
    }
    return t;
  }();

 public:
  // Taylor series to the 13th power after reduction to [-PI, PI].
  static Fix Sin(Fix angle);
  // Sin(half pi - angle), half pi being raw 6433.
  static Fix Cos(Fix angle);
  // Sin / Cos; where the cosine is exactly 0 the Fix rule gives the sine.
  static Fix Tan(Fix angle);
  // Series to the 61st power; |d| > 1 goes through 1/d.
  static Fix Atan(Fix d);
  // (0, 0) throws NotSupportedError. On the y axis: raw 6433 above, raw -6434 below.
  static Fix Atan2(Fix y, Fix x);
  // Outside [-1, 1] throws NotSupportedError.
  static Fix Asin(Fix d);
  static Fix Acos(Fix d);
};

inline constexpr Fix Mathf::E = Fix::FromFraction(2718281, 1000000);
inline constexpr Fix Mathf::PI = Fix::FromFraction(3141592, 1000000);
inline constexpr Fix Mathf::NegativeNumber = Fix::FromInt(-1);

}  // namespace Quarrin
