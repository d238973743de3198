#include "engine/random.h"

#include "engine/math/vector3.h"

namespace engine {

namespace {
uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix64(x), b = SplitMix64(x);
  s_ = {static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
        static_cast<uint32_t>(b >> 32)};
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // the all-zero state is a fixed point
}

uint32_t Random::NextU32() {
  uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int32_t Random::Int(int32_t lo, int32_t hi) {
  if (lo == hi) return lo;
  // Width in 64 bits: hi - lo can exceed the int32 range.
  bool reversed = hi < lo;
  int64_t base = reversed ? int64_t{hi} + 1 : lo;
  uint64_t width = reversed ? uint64_t(int64_t{lo} - hi) : uint64_t(int64_t{hi} - lo);
  // Unbiased: reject the top partial bucket.
  uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % width);
  uint64_t r;
  do r = NextU32();
  while (r >= limit);
  return static_cast<int32_t>(base + static_cast<int64_t>(r % width));
}

float Random::Unit() {
  // 24 random bits over 2^24 - 1 steps: 0 and 1 both reachable, each step exact in a float.
  return static_cast<float>(NextU32() >> 8) * (1.0f / 16777215.0f);
}

float Random::Float(float lo, float hi) {
  float u = Unit();
  float v = lo + (hi - lo) * u;
  float mn = lo < hi ? lo : hi, mx = lo < hi ? hi : lo;
  if (u == 1.0f) v = hi;
  return v < mn ? mn : v > mx ? mx : v;
}

Vector3 Random::InBall() {
  for (;;) {
    Vector3 p{Float(-1, 1), Float(-1, 1), Float(-1, 1)};
    if (p.sqrMagnitude() <= 1) return p;
  }
}

}  // namespace engine
