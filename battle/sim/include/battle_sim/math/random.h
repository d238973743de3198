#pragma once
// Quarrin::Random: the battle's one random generator, a subtractive generator after Knuth with
// 55 state entries. Every device that replays a battle from the same set-up record draws the
// same numbers in the same order, so seeding, sampling and range mapping are fixed to the bit.
// The seeding arithmetic wraps in 32 bits (seeds beyond +-161803398 overflow it; the wrapped
// values are the reference), done on unsigned values.
//
// Battle thread only: not thread-safe, and needs no lock because nothing else draws from it.
#include <array>
#include <cstddef>
#include <cstdint>

namespace Quarrin {

class Random {
 public:
  static constexpr int32_t MBIG = 2147483647;
  static constexpr int32_t MSEED = 161803398;

  // Seeds s and -s give the same sequence; the smallest int behaves like the largest.
  explicit Random(int32_t seed);

  // [min, max - 1], or min when min == max; consumes one internal sample (two when the range
  // exceeds MBIG). min > max throws std::out_of_range.
  int32_t Next(int32_t min, int32_t max);
  // [0, MBIG - 1]: one internal sample.
  int32_t Next();
  // [0, max - 1]; max < 0 throws std::out_of_range.
  int32_t Next(int32_t max);
  // [0, 1).
  double NextDouble();

  // The whole generator state (entries 1 to 55, then the two cursors), for state hashes that
  // compare battles; reading it draws nothing.
  template <class F>
  void VisitState(F&& visit) const {
    for (std::size_t i = 1; i < m_SeedArray.size(); ++i) visit(m_SeedArray[i]);
    visit(m_Inext);
    visit(m_Inextp);
  }

 private:
  int32_t InternalSample();
  // The internal sample times the double nearest 1/MBIG: a product, not a quotient (the two
  // can differ in the last bit).
  double Sample();
  double GetSampleForLargeRange();

  std::array<int32_t, 56> m_SeedArray{};  // entry 0 unused
  int32_t m_Inext = 0;
  int32_t m_Inextp = 21;
};

}  // namespace Quarrin
