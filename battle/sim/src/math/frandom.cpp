/*
 * Generates repeatable pseudo-random numbers from a seed. All ranged methods draw from JKiss, so
 * equal seeds give equal results only while the calls keep the same order and arguments.
 */
#include "battle_sim/math/frandom.h"

#include <chrono>
#include <stdexcept>

namespace Quarrin {

namespace {
[[noreturn]] void BadBounds() { throw std::out_of_range("Maximum value is less than minimal value."); }
}  // namespace

FRandom::FRandom()
    : FRandom(static_cast<int32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count())) {}

FRandom::FRandom(int32_t seed_) : seed(seed_), x(static_cast<uint32_t>(seed_)) {}

uint32_t FRandom::JKiss() {
  x = x * 314527869u + 1234567u;
  y ^= y << 5;
  y ^= y >> 7;
  y ^= y << 22;
  // Multiply-with-carry: the low half becomes the new z, the high half the carry for the next
  // draw.
  const uint64_t t = uint64_t{z} * 4294584393ULL + c;
  z = static_cast<uint32_t>(t);
  c = static_cast<uint32_t>(t >> 32);
  return x + y + z;
}

int32_t FRandom::Next(int32_t maxValue) {
  if (maxValue < 0) BadBounds();
  const uint32_t r = JKiss();
  // Zero means no limit: all 32 bits are returned, so the result may be negative.
  if (maxValue == 0) return static_cast<int32_t>(r);
  return static_cast<int32_t>(r % static_cast<uint32_t>(maxValue));
}

int32_t FRandom::Next(int32_t min, int32_t max) {
  if (max < min) BadBounds();
  const uint32_t range = static_cast<uint32_t>(max) - static_cast<uint32_t>(min);
  // Returns without a draw, so the sequence does not advance.
  if (range < 2) return min;
  return static_cast<int32_t>(static_cast<uint32_t>(min) + JKiss() % range);
}

Fix FRandom::NextFixed(Fix min, Fix max) {
  if (max < min) BadBounds();
  const uint64_t span = static_cast<uint64_t>((max - min).RawValue());
  // Next(4097) reaches 4096, which makes max itself a possible result.
  const int64_t step = static_cast<int64_t>(span * static_cast<uint64_t>(Next(4097))) >> Fix::SHIFT_BITS;
  return min + Fix::FromRaw(step);
}

}  // namespace Quarrin
