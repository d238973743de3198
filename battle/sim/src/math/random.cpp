/*
 * Produces repeatable pseudo-random numbers with a subtractive generator. The constructor spreads
 * the seed over a table, and InternalSample subtracts one entry from another, stores the
 * difference and moves both cursors on. The shown draws all end in InternalSample, so one extra or
 * missing call shifts every later number for that seed.
 */
#include "battle_sim/math/random.h"

#include <stdexcept>

namespace Quarrin {

namespace {

// 32-bit wrapping arithmetic without signed overflow.
constexpr int32_t Sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t Add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr double kInverseMbig = 1.0 / 2147483647.0;  // 4.656612875245797e-10

}  // namespace

Random::Random(int32_t seed) {
  // INT32_MIN has no positive counterpart, so it is replaced before negation could overflow. A
  // seed and its negative give the same sequence.
  const int32_t subtraction = (seed == INT32_MIN) ? MBIG : (seed < 0 ? -seed : seed);
  int32_t mj = Sub(MSEED, subtraction);
  m_SeedArray[55] = mj;
  int32_t mk = 1;
  for (int32_t i = 1; i < 55; ++i) {
    // 21 and 55 share no factor, so i = 1 to 54 reaches each slot from 1 to 54 once: 21, 42, 8 and
    // so on. Slot 0 is not used.
    const int32_t ii = (21 * i) % 55;
    m_SeedArray[static_cast<size_t>(ii)] = mk;
    mk = Sub(mj, mk);
    if (mk < 0) mk = Add(mk, MBIG);
    mj = m_SeedArray[static_cast<size_t>(ii)];
  }
  for (int k = 1; k < 5; ++k) {
    for (size_t i = 1; i < 56; ++i) {
      int32_t& entry = m_SeedArray[i];
      entry = Sub(entry, m_SeedArray[1 + (i + 30) % 55]);
      if (entry < 0) entry = Add(entry, MBIG);
    }
  }
  m_Inext = 0;
  m_Inextp = 21;
}

int32_t Random::InternalSample() {
  int32_t locINext = m_Inext + 1;
  if (locINext >= 56) locINext = 1;
  int32_t locINextp = m_Inextp + 1;
  if (locINextp >= 56) locINextp = 1;
  int32_t r = Sub(m_SeedArray[static_cast<size_t>(locINext)], m_SeedArray[static_cast<size_t>(locINextp)]);
  // Keeps the result below MBIG, so Sample stays below 1 and Next(max) below a positive max.
  if (r == MBIG) r = MBIG - 1;
  if (r < 0) r = Add(r, MBIG);
  m_SeedArray[static_cast<size_t>(locINext)] = r;
  m_Inext = locINext;
  m_Inextp = locINextp;
  return r;
}

double Random::Sample() { return InternalSample() * kInverseMbig; }

double Random::GetSampleForLargeRange() {
  // Takes two draws, one for the size and one for the sign, then shifts and scales the signed
  // value into 0 up to but excluding 1.
  int32_t result = InternalSample();
  if (InternalSample() % 2 == 0) result = -result;
  double d = result;
  d += MBIG - 1;
  d /= 2.0 * MBIG - 1;
  return d;
}

int32_t Random::Next(int32_t min, int32_t max) {
  if (min > max) throw std::out_of_range("Next: min is greater than max");
  // Widened first because max - min can exceed an int32_t. For Next(3, 7) the range is 4, and a
  // sample of 0.9 gives 3 + 3 = 6.
  const int64_t range = int64_t{max} - min;
  if (range <= MBIG) return static_cast<int32_t>(Sample() * static_cast<double>(range)) + min;
  return static_cast<int32_t>(static_cast<int64_t>(GetSampleForLargeRange() * static_cast<double>(range)) + min);
}

int32_t Random::Next() { return InternalSample(); }

int32_t Random::Next(int32_t max) {
  if (max < 0) throw std::out_of_range("Next: max is negative");
  return static_cast<int32_t>(Sample() * max);
}

double Random::NextDouble() { return Sample(); }

}  // namespace Quarrin
