#pragma once
// The one nearest search of the battle: walk the list in stored order from the largest value and
// replace the best only on a strictly smaller squared distance, so the first of equals wins.
#include <cstdint>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/math/fix.h"
#include "battle_sim/math/vector2.h"

namespace Quarrin::nearest {

constexpr Fix kFar = Fix::FromRaw((int64_t{1} << 43) - 1);  // Fix::MaxValue

inline bool Any(const Unit&) { return true; }
inline bool AnyActor(const Actor&) { return true; }

// The unit of the list nearest to `from` among those `keep` accepts.
template <class Pred>
Unit* OfUnits(const UnitList& list, Vector2 from, Pred keep) {
  Unit* best = nullptr;
  Fix bestDistance = kFar;
  for (const UnitPtr& u : list) {
    if (!keep(*u)) continue;
    const Fix d = Vector2::SqrMagnitude(u->pos - from);
    if (d < bestDistance) {
      best = u.get();
      bestDistance = d;
    }
  }
  return best;
}

// The squad of the list whose centre is nearest to `from` among those `keep` accepts.
template <class Pred>
Actor* Squad(const ActorList& list, Vector2 from, Pred keep) {
  Actor* best = nullptr;
  Fix bestDistance = kFar;
  for (const ActorPtr& a : list) {
    if (!keep(*a)) continue;
    const Fix d = Vector2::SqrMagnitude(a->Center() - from);
    if (d < bestDistance) {
      best = a.get();
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace Quarrin::nearest
