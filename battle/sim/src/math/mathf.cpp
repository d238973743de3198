#include "battle_sim/math/mathf.h"

#include "math/errors.h"

namespace Quarrin {

namespace {

// Derived from PI where used. The two negative counterparts of half pi differ by one raw unit
// and are not interchangeable: Atan's inversion uses the negated one, Atan2 and Asin on the
// negative axis use half of minus pi (the arithmetic shift rounds toward minus infinity).
constexpr Fix HalfPi() { return Fix::FromRaw(Mathf::PI.RawValue() >> 1); }        // 6433
constexpr Fix NegatedHalfPi() { return -HalfPi(); }                                  // -6433
constexpr Fix HalfOfMinusPi() { return Fix::FromRaw((-Mathf::PI).RawValue() >> 1); }  // -6434
constexpr Fix TwoPi() { return Mathf::PI * 2; }                                      // 25734

// A raw value divided by a whole number, truncated toward zero.
constexpr Fix DivRaw(Fix value, int64_t divisor) { return Fix::FromRaw(value.RawValue() / divisor); }

}  // namespace

Fix Mathf::Sin(Fix angle) {
  const int64_t twoPi = TwoPi().RawValue();
  const int64_t pi = PI.RawValue();
  int64_t reduced = angle.RawValue() % twoPi;  // keeps the angle's sign
  if (reduced > pi) {
    reduced -= twoPi;
  } else if (reduced < -pi) {
    reduced += twoPi;
  }
  const Fix r = Fix::FromRaw(reduced);
  const Fix x2 = r * r;
  const Fix p3 = x2 * r;
  const Fix p5 = p3 * x2;
  const Fix p7 = p5 * x2;
  const Fix p9 = p7 * x2;
  const Fix p11 = p9 * x2;
  const Fix p13 = p11 * x2;
  return r - DivRaw(p3, 6) + DivRaw(p5, 120) - DivRaw(p7, 5040) + DivRaw(p9, 362880) - DivRaw(p11, 39916800) +
         DivRaw(p13, 6227020800LL);
}

Fix Mathf::Cos(Fix angle) { return Sin(HalfPi() - angle); }

Fix Mathf::Tan(Fix angle) { return Sin(angle) / Cos(angle); }

Fix Mathf::Atan(Fix d) {
  const bool inverted = Abs(d) > Fix::One;
  const Fix x = inverted ? Fix::One / d : d;
  const Fix x2 = x * x;
  Fix sum = x;
  Fix p = x;
  for (int64_t k = 3; k <= 59; k += 4) {
    p = p * x2;
    sum = sum - DivRaw(p, k);
    p = p * x2;
    sum = sum + DivRaw(p, k + 2);
  }
  if (!inverted) return sum;
  return sum.RawValue() >= 1 ? HalfPi() - sum : NegatedHalfPi() - sum;
}

Fix Mathf::Atan2(Fix y, Fix x) {
  if (x > Fix::Zero) return Atan(y / x);
  if (x < Fix::Zero) return y >= Fix::Zero ? Atan(y / x) + PI : Atan(y / x) - PI;
  if (y > Fix::Zero) return HalfPi();
  if (y < Fix::Zero) return HalfOfMinusPi();
  throw NotSupportedError();
}

Fix Mathf::Asin(Fix d) {
  if (d > Fix::One || d < -Fix::One) throw NotSupportedError();
  if (d == Fix::One) return HalfPi();
  if (d == -Fix::One) return HalfOfMinusPi();
  const Fix s = Sqrt(Fix::One - d * d);
  return Atan(d / s);
}

Fix Mathf::Acos(Fix d) { return HalfPi() - Asin(d); }

}  // namespace Quarrin
