#pragma once
// Quarrin::Mathf: functions on Fix. Integer arithmetic only, no tables: the series, their
// term counts and each rounding step are part of every battle's result, so accuracy is what
// it is (PI is raw 12867 where the nearest raw would be 12868; Atan(1) is raw 3248 where the
// true value is 3217, about 0.43 degrees off near the diagonals). Angles are radians.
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
  // the wrapped value. A negative (wrapped) input gives Zero.
  static constexpr Fix Sqrt(Fix value) {
    const uint64_t scaled = static_cast<uint64_t>(value.RawValue()) << Fix::SHIFT_BITS;
    if (static_cast<int64_t>(scaled) <= 0) return Fix::Zero;
    // Digit-by-digit root, starting at the highest power of four not above the input.
    uint64_t rest = scaled;
    uint64_t bit = uint64_t{1} << ((63 - std::countl_zero(rest)) & ~1);
    uint64_t root = 0;
    while (bit != 0) {
      const uint64_t trial = root + bit;
      const uint64_t take = uint64_t{0} - static_cast<uint64_t>(rest >= trial);
      rest -= trial & take;
      root = (root >> 1) + (bit & take);
      bit >>= 2;
    }
    return Fix::FromRaw(static_cast<int64_t>(root));
  }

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
