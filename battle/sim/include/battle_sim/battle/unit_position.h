#pragma once
// Quarrin::UnitPosition: a unit's position. It reads as a Vector2, and every write goes through
// its assignment, which tells the manager's nearest-unit index where the unit went: that index
// answers from its cells only because it sees every move.
#include <cstdint>

#include "battle_sim/math/vector2.h"

namespace Quarrin {

class NearestIndex;

class UnitPosition : public Vector2 {
 public:
  UnitPosition() = default;
  // A copy would carry the index slot along and report its own writes as this unit's moves:
  // copy the value (Vector2 p = unit.pos) instead.
  UnitPosition(const UnitPosition&) = delete;
  UnitPosition& operator=(const UnitPosition& other) { return *this = static_cast<const Vector2&>(other); }
  UnitPosition& operator=(const Vector2& v) {
    Vector2::operator=(v);
    // The index takes the value as given: read back from this just after the write, it would
    // wait for the two halves' stores to land.
    if (m_index) Moved(v);
    return *this;
  }
  // Writes in place would pass the index by.
  void Normalize() = delete;

  const Vector2& value() const { return *this; }

 private:
  friend class NearestIndex;
  void Moved(Vector2 at);
  NearestIndex* m_index = nullptr;
  uint32_t m_slot = 0;
};

}  // namespace Quarrin
