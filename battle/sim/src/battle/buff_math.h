#pragma once
// Arithmetic shared by the attribute tables and the buff actions. Whole-number sums and
// products wrap like the battle's Fix arithmetic instead of overflowing.
#include <cstdint>

#include "battle_sim/math/fix.h"

namespace Quarrin::buffmath {

inline int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t WrapNeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

inline const Fix kTenThousand = Fix::FromInt(10000);
inline const Fix kThousand = Fix::FromInt(1000);

// Parts per ten thousand as a fraction: trunc(v * 4096 / 10000) raw.
inline Fix Pct(int32_t v) { return v / kTenThousand; }
// Milliseconds as seconds: trunc(v * 4096 / 1000) raw.
inline Fix Sec(int32_t v) { return v / kThousand; }

// (base raw * pct(v) raw * n) >> 12 with wrap; a Fix.
inline Fix Share(Fix base, int32_t v, int32_t n) {
  const uint64_t p = static_cast<uint64_t>(base.RawValue()) * static_cast<uint64_t>(Pct(v).RawValue()) *
                     static_cast<uint64_t>(static_cast<int64_t>(n));
  return Fix::FromRaw(static_cast<int64_t>(p) >> Fix::SHIFT_BITS);
}
// The same on a whole-number base; the whole result.
inline int32_t Share(int32_t base, int32_t v, int32_t n) {
  const uint64_t p = static_cast<uint64_t>(static_cast<int64_t>(base)) *
                     static_cast<uint64_t>(Pct(v).RawValue()) * static_cast<uint64_t>(static_cast<int64_t>(n));
  return static_cast<int32_t>(static_cast<int64_t>(p) >> Fix::SHIFT_BITS);
}

}  // namespace Quarrin::buffmath
