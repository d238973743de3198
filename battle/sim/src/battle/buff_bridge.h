#pragma once
// What the buff rules need of skills, target searches and area units that those parts of the
// battle own. Each is one narrow function over the skill's own members and the skill searches,
// so the buff code does not depend on how the skill class or the searches are laid out.
#include <cstdint>
#include <vector>

#include "battle_sim/battle/config_ports.h"
#include "battle_sim/math/fix.h"
#include "battle_sim/math/vector2.h"

namespace Quarrin {

class Actor;
class Buff;
class Skill;
class Unit;
enum class Camp : int32_t;

namespace buffbridge {

int32_t TargetType(const Skill& skill);
int32_t RowTargetType(const Skill& skill);
// The row's config id: what same-kind stacking compares.
int32_t ConfigId(const Skill& skill);
bool IsCritical(const Skill& skill);
void SetExtraCriticalFactor(Skill& skill, int32_t value);
void SetExtendParam(Skill& skill, int32_t paramType, int32_t value);
// Sets or adds every pair in the skill's own parameter map; nothing when it keeps none.
void MergeValueTypes(Skill& skill, const ValueTypeMap& values);

// Living units of `camp` within `range` of `from`, in battle order, appended to `out`.
void FindUnitsInRange(const Unit& origin, Camp camp, Vector2 from, Fix range, std::vector<Unit*>& out);
// The buff-attach searches around `performer`: every unit of the camp, or the units of its
// non-hero squads, in range. With `leaders`, a non-hero squad all of whose units were in range
// is appended to it.
void FindAllForBuffAttach(const Unit& performer, std::vector<Unit*>& out, Fix range, Camp camp,
                          std::vector<Actor*>* leaders);
void FindArmyForBuffAttach(const Unit& performer, std::vector<Unit*>& out, Fix range, Camp camp,
                           std::vector<Actor*>* leaders);
void FindHero(const Unit& performer, std::vector<Unit*>& out, Fix range, Camp camp, bool containSelf);

// Builds the area unit of `config` for the buff's skill at `pos`; false when none was made.
bool MakeAreaUnit(Buff& buff, const BuffConfigPtr& config, Vector2 pos);

}  // namespace buffbridge
}  // namespace Quarrin
