#pragma once
// Quarrin::FRandom: a seeded generator of the JKISS kind (Jones's variant of Marsaglia's KISS)
// with integer and fixed-point draws. Battles never draw from it (they use Quarrin::Random);
// it is kept for the scripts and tools. Not safe for concurrent use.
#include <cstdint>

#include "battle_sim/math/fix.h"

namespace Quarrin {

class FRandom {
 public:
  // Seeded from a millisecond tick counter.
  FRandom();
  explicit FRandom(int32_t seed);

  int32_t Seed() const { return seed; }

  // Draw modulo maxValue (unsigned). maxValue < 0 throws std::out_of_range; maxValue 0 gives
  // the draw itself as a signed value (a modulo by zero gives the dividend).
  int32_t Next(int32_t maxValue);
  // min + draw modulo (max - min); a range below 2 returns min without drawing.
  int32_t Next(int32_t min, int32_t max);
  // [min, max], both ends included: min + ((max - min) raw * Next(4097)) >> 12.
  Fix NextFixed(Fix min, Fix max);
  Fix NextFixed(Fix max) { return NextFixed(Fix::Zero, max); }
  // [0, One], both ends included.
  Fix NextFixed() { return Fix::FromRaw(Next(4097)); }

 private:
  uint32_t JKiss();

  int32_t seed = 0;
  uint32_t x = 0;
  uint32_t y = 987654321u;
  uint32_t z = 43219876u;
  uint32_t c = 6543217u;
};

}  // namespace Quarrin
