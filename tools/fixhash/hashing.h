#pragma once
// The determinism programs' hash (64-bit FNV-1a over little-endian bytes) and their operand
// source (splitmix64), shared so that every pinned value is taken the same way.
#include <bit>
#include <cstdint>
#include <string>

#include "battle_sim/math/fix.h"
#include "battle_sim/math/vector2.h"
#include "battle_sim/math/vector3.h"

namespace fixhash {

using Quarrin::Fix;
using Quarrin::Vector2;
using Quarrin::Vector3;

class Hash {
 public:
  void Add(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      m_h ^= (v >> (8 * i)) & 0xff;
      m_h *= 0x100000001b3ULL;
    }
  }
  void Add(Fix f) { Add(static_cast<uint64_t>(f.RawValue())); }
  void Add(Vector2 v) {
    Add(v.x);
    Add(v.y);
  }
  void Add(Vector3 v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(double d) { Add(std::bit_cast<uint64_t>(d)); }
  void Add(float f) { Add(uint64_t{std::bit_cast<uint32_t>(f)}); }
  void Add(const std::string& s) {
    for (char c : s) Add(static_cast<uint64_t>(static_cast<unsigned char>(c)));
  }
  uint64_t value() const { return m_h; }

 private:
  uint64_t m_h = 0xcbf29ce484222325ULL;
};

class SplitMix {
 public:
  explicit SplitMix(uint64_t seed) : m_state(seed) {}
  uint64_t Bits() {
    uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // Uniform enough in [0, n) for test data.
  uint64_t Below(uint64_t n) { return Bits() % n; }

 private:
  uint64_t m_state;
};

}  // namespace fixhash
