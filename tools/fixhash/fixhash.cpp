// fixhash: prints one 64-bit FNV-1a hash over a million mixed battle-math operations (fixed
// point, math functions, vectors, both generators, tweens, fractions, float conversions).
// Builds from different compilers, optimisation levels and machines must print the same hash:
// that is what lets a phone and the server agree on a battle. Operands come from a fixed
// integer generator and span every magnitude, wrap-around included.
//
// Usage: fixhash [operations]   (default 1000000)
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "battle_sim/math/fix.h"
#include "battle_sim/math/fraction.h"
#include "battle_sim/math/frandom.h"
#include "battle_sim/math/mathf.h"
#include "battle_sim/math/random.h"
#include "battle_sim/math/rect.h"
#include "battle_sim/math/tween_descr.h"
#include "battle_sim/math/vector2.h"
#include "battle_sim/math/vector3.h"
#include "hashing.h"

namespace {

using Quarrin::Fix;
using Quarrin::Mathf;
using Quarrin::Vector2;
using Quarrin::Vector3;
using fixhash::Hash;
using fixhash::SplitMix;

// The operand source, independent of everything under test.
class Operands : public SplitMix {
 public:
  // The fixed seed gives each run the same operands; another seed means another hash.
  Operands() : SplitMix(0x5eed) {}
  // A raw value of a random bit length (0 to 64) and sign: small, battle-sized and huge alike.
  int64_t Raw() {
    const uint64_t b = Bits();
    // The low bits of one draw choose both length and sign. For b = 67 the length is 67 % 65 = 2
    // and bit 6 is set, so the top two bits of the next draw give 0 to 3, negated to 0 to -3.
    const int length = static_cast<int>(b % 65);
    // Length 0 is handled apart because shifting a 64-bit value by 64 is undefined. The negation
    // below is done unsigned so that it wraps even at full length.
    const uint64_t magnitude = length == 0 ? 0 : (Bits() >> (64 - length));
    return static_cast<int64_t>((b & 64) != 0 ? uint64_t{0} - magnitude : magnitude);
  }
  // Battle-sized: within +-2^30 raw (about +-262144 units).
  int64_t Small() { return static_cast<int64_t>(Bits() % (uint64_t{1} << 31)) - (int64_t{1} << 30); }
  Fix F() { return Fix::FromRaw(Raw()); }
  Fix S() { return Fix::FromRaw(Small()); }
  int32_t I() { return static_cast<int32_t>(static_cast<uint32_t>(Bits())); }
  // From -1000 to 1000 with zero included, so zero divisors and zero denominators can reach the
  // code under test.
  int32_t Count() { return static_cast<int32_t>(Bits() % 2001) - 1000; }

 private:
};

// Operands are drawn into locals one statement at a time: the evaluation order of function
// arguments is left to the compiler, and g++ and clang choose differently.
uint64_t Run(long operations) {
  Hash h;
  Operands o;
  // Both generators keep their state across iterations, so a wrong step in one also shows in its
  // later draws.
  Quarrin::Random battle(12345);
  Quarrin::FRandom aux(-777);
  for (long i = 0; i < operations; ++i) {
    // These seven draws are made for every operation, used or not, and some cases draw more.
    // Adding, removing or reordering a draw shifts all later operands and changes the hash.
    const Fix a = o.F();
    const Fix b = o.F();
    const Fix p = o.S();
    const Fix q = o.S();
    const Fix r = o.S();
    const int32_t n = o.I();
    const int32_t c = o.Count();
    // The cases take turns, so a run of fewer than 24 operations does not reach them all. With the
    // default million, cases 0 to 15 run 41667 times and the rest 41666 times.
    switch (i % 24) {
      case 0: h.Add(a + b); h.Add(a - b); h.Add(-a); h.Add(p + n); h.Add(n - q); break;
      case 1: h.Add(a * b); h.Add(p * q); break;
      case 2: h.Add(a / b); h.Add(p / q); break;
      case 3: h.Add(a * n); h.Add(a / n); h.Add(n / b); h.Add(a / c); h.Add(c * p); break;
      case 4: h.Add(Mathf::Sqrt(a)); h.Add(Mathf::Sqrt(Mathf::Abs(p))); break;
      case 5: h.Add(Mathf::Sin(a)); h.Add(Mathf::Cos(p)); h.Add(Mathf::Tan(q)); break;
      case 6: h.Add(Mathf::Atan(a)); h.Add(Mathf::Atan(p)); break;
      case 7: {
        // The origin has no angle, so that pair is left out.
        if (p != Fix::Zero || q != Fix::Zero) h.Add(Mathf::Atan2(p, q));
        // One unit is 4096 raw, so the remainder stays within -1 to 1, the domain of Asin and
        // Acos. It keeps the sign of r: raw 5000 gives 903 and -5000 gives -903.
        const Fix d = Fix::FromRaw(r.RawValue() % 4097);
        h.Add(Mathf::Asin(d));
        h.Add(Mathf::Acos(d));
        break;
      }
      case 8: {
        Vector2 v(p, q);
        h.Add(v.magnitude());
        // Normalize changes v in place, so the length is hashed first and the calls below build a
        // new vector from p and q.
        v.Normalize();
        h.Add(v);
        const Vector2 target(r, o.S());
        const Fix step = o.S();
        h.Add(Vector2::MoveTowards(Vector2(p, q), target, step));
        h.Add(Vector2::Cross(Vector2(p, q), target, Vector2(r, p)));
        break;
      }
      case 9: {
        const Vector3 u(p, q, r);
        const Fix x = o.S();
        const Fix y = o.S();
        const Fix z = o.S();
        const Vector3 w(x, y, z);
        h.Add(Vector3::Angle(u, w));
        h.Add(Vector3::Cross(u, w));
        h.Add(Vector3::Reflect(u, w.normalized()));
        h.Add(Vector3::Project(u, w));
        h.Add(Vector3::MoveTowards(u, w, r));
        break;
      }
      case 10: {
        const int32_t chance = battle.Next(0, 10000);
        const int32_t knock = battle.Next(-23, 23);
        h.Add(static_cast<uint64_t>(chance));
        // Going through uint32_t keeps the sign from spreading into the upper half: -1 is hashed
        // as 0x00000000ffffffff.
        h.Add(static_cast<uint64_t>(static_cast<uint32_t>(knock)));
        break;
      }
      case 11: {
        // Puts the bounds in order: n = 5 and c = -3 give lo = -3 and hi = 5. As n can be any
        // int32_t, the span can exceed INT32_MAX, as with n = -2147483648 and c = 1000.
        const int32_t lo = n < c ? n : c;
        const int32_t hi = n < c ? c : n;
        h.Add(static_cast<uint64_t>(static_cast<uint32_t>(battle.Next(lo, hi))));
        h.Add(battle.NextDouble());
        break;
      }
      case 12: {
        h.Add(static_cast<uint64_t>(static_cast<uint32_t>(aux.Next(0))));
        // Adding the absolute value keeps the upper bound from falling below p.
        h.Add(aux.NextFixed(p, p + Mathf::Abs(q)));
        h.Add(static_cast<uint64_t>(static_cast<uint32_t>(aux.Next(c < 0 ? -c : c))));
        break;
      }
      case 13: {
        // Arbitrary bit patterns: NaNs, infinities, subnormals and huge values.
        const double d = std::bit_cast<double>(o.Bits());
        const float f = std::bit_cast<float>(static_cast<uint32_t>(o.Bits()));
        h.Add(Fix::FromDouble(d));
        h.Add(Fix::FromFloat(f));
        // Unless the raw value is a multiple of three, the quotient has no exact binary form, so
        // this tests the conversion of ordinary, inexact doubles.
        h.Add(Fix::FromDouble(static_cast<double>(p.RawValue()) / 3.0));
        break;
      }
      case 14: h.Add(a.ToDouble()); h.Add(a.ToFloat()); h.Add(static_cast<uint64_t>(static_cast<uint32_t>(a.ToInt()))); break;
      case 15: h.Add(Fix::FromFraction(n, c)); h.Add(Mathf::MoveTowards(p, q, r)); break;
      // c may be zero here, so the fraction's zero denominator is part of the hash.
      case 16: h.Add(Mathf::Lerp(p, q, Fix::FromRaw(r.RawValue() % 6000))); h.Add(Mathf::Clamp(a, p, q)); break;
      // The remainder lies between -5999 and 5999 raw, about -1.46 to 1.46, so Lerp also gets
      // factors outside 0 to 1. p and q are not sorted, so Clamp gets its bounds in either order.
      case 17: {
        Quarrin::Rect rect(p, q, r, a);
        const Fix x = o.S();
        const Fix y = o.S();
        rect.SetPos(Vector2(x, y));
        h.Add(rect.center());
        const Quarrin::Rect other(q, r, p, x);
        // Packs three answers into bits 0, 1 and 2: overlapping and containing the other rectangle
        // but not the point gives 1 | 4 = 5.
        h.Add(uint64_t{rect.Overlaps(other)} | (uint64_t{rect.ContainsPoint(Vector2(r, y))} << 1) |
              (uint64_t{rect.Contains(other)} << 2));
        break;
      }
      case 18: {
        const Fix x = o.S();
        const Fix y = o.S();
        const Fix z = o.S();
        // The mask keeps this argument between 0 and 65535 raw, just under 16 units and never
        // negative. Only one draw is made inside the call, so argument evaluation order cannot
        // matter.
        Quarrin::TweenDescr t(Vector3(p, q, r), Vector3(x, y, z), Fix::FromRaw(z.RawValue() & 0xffff),
                              static_cast<Quarrin::EaseType>(o.Bits() % 3));
        for (int k = 0; k < 4; ++k) t.Update();
        h.Add(t.result);
        break;
      }
      case 19: {
        const int32_t c2 = o.Count();
        const int32_t c3 = o.Count();
        const int32_t c4 = o.Count();
        Quarrin::Fraction f(c, c2);
        const Quarrin::Fraction g(c3, c4);
        const Quarrin::Fraction sum = f + g;
        const Quarrin::Fraction product = f * g;
        h.Add(static_cast<uint64_t>(sum.Numerator));
        h.Add(static_cast<uint64_t>(product.Denominator));
        h.Add(static_cast<uint64_t>(static_cast<uint32_t>(f.CompareTo(g))));
        // Reduce changes f, so the sum, product and comparison are taken before it.
        f.Reduce();
        h.Add(static_cast<uint64_t>(f.Numerator) ^ static_cast<uint64_t>(f.Denominator));
        h.Add(f.ToFloat());
        break;
      }
      case 20: {
        // Both this test and i % 24 == 20 must hold, which happens once in 3000 operations: at 20,
        // 3020, 6020 and so on.
        if (i % 1000 == 20) h.Add(a.ToString());
        h.Add(static_cast<uint64_t>(static_cast<uint32_t>(a.GetHashCode())));
        break;
      }
      case 21: {
        Fix parsed;
        // The digits after the point are not padded: c = -7 and a draw of 42 give "-7.42".
        const std::string text = std::to_string(c) + "." + std::to_string(o.Bits() % 100000);
        // A statement of its own, because TryParse must have written parsed before the next line
        // hashes it.
        h.Add(uint64_t{Fix::TryParse(text, parsed)});
        h.Add(parsed);
        break;
      }
      case 22: h.Add(uint64_t{Fix::Approximately(a, b)}); h.Add(p * q * r / a); break;
      // Reached only for remainder 23.
      default: h.Add(Vector2(p, q).magnitude() + Vector3(q, r, p).magnitude()); break;
    }
  }
  // The generators' positions belong to the result too.
  h.Add(static_cast<uint64_t>(static_cast<uint32_t>(battle.Next())));
  h.Add(static_cast<uint64_t>(static_cast<uint32_t>(aux.Next(0))));
  return h.value();
}

constexpr const char* kUsage =
    "usage: fixhash [operations]   (default 1000000)\n"
    "  prints one 64-bit FNV-1a hash over the results of that many mixed battle-math operations\n"
    "  (fixed point, math functions, vectors, generators, tweens, fractions, conversions): builds\n"
    "  that must agree on a battle print the same hash\n";

}  // namespace

int main(int argc, char** argv) {
  long operations = 1000000;
  if (argc > 1) {
    const std::string a = argv[1];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    char* end = nullptr;
    operations = std::strtol(argv[1], &end, 10);
    // No digits at all, trailing text such as "12x", a negative count and a second argument are
    // all refused. Zero is accepted and hashes only the generators' final draws.
    if (argc > 2 || end == argv[1] || *end != '\0' || operations < 0) {
      const std::string bad = argc > 2 ? argv[2] : a;
      // Chooses the wording: "-x" is called an unknown option, while "-5" or a lone "-" is called
      // a bad number.
      if (bad.rfind("-", 0) == 0 && bad.size() > 1 && !std::isdigit(static_cast<unsigned char>(bad[1])))
        std::fprintf(stderr, "fixhash: unknown option %s\n", bad.c_str());
      else
        std::fprintf(stderr, "fixhash: not a number of operations: %s\n", bad.c_str());
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  // The hash alone goes to stdout, padded to 16 hex digits, so outputs of two builds can be
  // compared as text.
  std::printf("%016llx\n", static_cast<unsigned long long>(Run(operations)));
  return 0;
}
