/*
 * Sorts unit and actor lists in place by ascending index. Stable sorting keeps entries with equal
 * indexes in their earlier order. Entries must not be null.
 */
#include <algorithm>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/move_agent.h"
#include "battle_sim/battle/unit.h"

namespace Quarrin {

void SortUnitsByIndex(UnitList& list) {
  std::stable_sort(list.begin(), list.end(), [](const UnitPtr& a, const UnitPtr& b) { return a->index < b->index; });
}

void SortActorsByIndex(ActorList& list) {
  std::stable_sort(list.begin(), list.end(), [](const ActorPtr& a, const ActorPtr& b) { return a->index < b->index; });
}

}  // namespace Quarrin
