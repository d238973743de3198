/*
 * Lets gtest print failed comparisons of the math types through overloads it finds by
 * argument-dependent lookup, so they belong in the types' namespace.
 */
#pragma once
// Readable gtest output for the battle math types.
#include <ostream>

#include "battle_sim/math/fix.h"
#include "battle_sim/math/fraction.h"
#include "battle_sim/math/vector2.h"
#include "battle_sim/math/vector3.h"

namespace Quarrin {
// Raw integers keep values one step apart distinct; one half prints as raw 2048.
inline void PrintTo(Fix f, std::ostream* os) { *os << "raw " << f.RawValue(); }
inline void PrintTo(const Vector2& v, std::ostream* os) { *os << "(raw " << v.x.RawValue() << ", " << v.y.RawValue() << ")"; }
inline void PrintTo(const Vector3& v, std::ostream* os) {
  *os << "(raw " << v.x.RawValue() << ", " << v.y.RawValue() << ", " << v.z.RawValue() << ")";
}
inline void PrintTo(const Fraction& f, std::ostream* os) { *os << f.ToString(); }
}  // namespace Quarrin
