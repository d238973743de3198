#pragma once
// The engine's shared random generator: xoshiro128** seeded by splitmix64. Main thread.
// Not the battle's generator.
#include <array>
#include <cstdint>

#include "engine/math/vector3.h"

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 0) { Seed(seed); }
  void Seed(uint64_t seed);

  uint32_t NextU32();
  // [lo, hi); Int(a, a) == a; hi < lo gives (hi, lo].
  int32_t Int(int32_t lo, int32_t hi);
  // [lo, hi], both ends included (either order).
  float Float(float lo, float hi);
  // [0, 1], both ends included.
  float Unit();
  // A point in the unit ball.
  Vector3 InBall();

  using State = std::array<uint32_t, 4>;
  State state() const { return s_; }
  void SetState(const State& s) { s_ = s; }

 private:
  State s_{};
};

}  // namespace engine
