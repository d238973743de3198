#pragma once
// The battle-wide queries the skill searches ask, read straight from the manager's lists in
// stored order (squads, then their units). Walls take part once the wall units carry their
// sub-unit range tests; until then a siege search sees the wall-station squads only.
#include <cstdint>
#include <vector>

#include "battle_sim/battle/enums.h"
#include "battle_sim/math/fix.h"
#include "battle_sim/math/vector2.h"

namespace Quarrin {

class BattleManager;
class Unit;
enum class HeroType : int32_t;

namespace SkillQueries {

// Living units of the camp within range (plus their radius) of the point; appends.
void FindTargetsByRange(const BattleManager& battle, Camp camp, Vector2 point, Fix range, std::vector<Unit*>& out);
// Living units of the main target's camp, then of the wall stations, other than the main
// target, in range of it; stops once the list holds n entries.
void FindSecondaryTargetsByRange(const BattleManager& battle, Fix range, std::vector<Unit*>& out, const Unit& main,
                                 int32_t n);
// The unit nearest the centre of the camp's squad with the most units (of one army type when
// given); null without one.
Unit* FindMaximumGroup(const BattleManager& battle, Camp camp);
Unit* FindMaximumGroup(const BattleManager& battle, Camp camp, ArmyType armyType);
Unit* FindHpLowestHero(const BattleManager& battle, Camp camp);
Unit* FindHeroByTypePriority(const BattleManager& battle, const std::vector<HeroType>& priority, const Unit& from);

}  // namespace SkillQueries
}  // namespace Quarrin
