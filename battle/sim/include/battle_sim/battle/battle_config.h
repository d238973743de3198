#pragma once
// What one battle reads that is not its set-up: the skill, value-type and buff tables, the
// damage rule's defence parameter, and the rules a game layer or a test may put in place of the
// usual ones. Handed in with the battle's BattleInfo and kept by its manager; units, skills,
// buffs and effects reach it through their battle. The tables behind the pointers are read-only,
// so battles on several threads may share them.
#include <cstdint>
#include <memory>

#include "battle_sim/battle/config_ports.h"
#include "battle_sim/math/fix.h"
#include "battle_sim/math/vector2.h"

namespace Quarrin {

class Skill;
class Unit;

// An area-skill unit for `skill` carrying `buff`, at a ground point and height.
void LayAreaSkillUnit(Skill& skill, const BuffConfigPtr& buff, Vector2 pos, Fix height);
// The unit attribute readers by value type.
bool ReadUnitAttribute(const Unit& source, SkillValueType type, int32_t value, Fix& amount);

struct BattleConfig {
  // Lays the area an area projectile leaves; null leaves none (said in the battle log).
  using AreaMaker = void (*)(Skill& skill, const BuffConfigPtr& buff, Vector2 pos, Fix height);
  // (unit, type, value) -> amount, for property damage; null reads nothing.
  using PropertyGetter = bool (*)(const Unit& source, SkillValueType type, int32_t value, Fix& amount);

  // Sub-skills look their rows up here; null: a sub-skill finds none.
  std::shared_ptr<const ISkillTable> skillTable;
  std::shared_ptr<const ISkillValueTypeTable> skillValueTable;
  std::shared_ptr<const IBuffTable> buffTable;
  // The damage rule's defence parameter (0: the reduction is its cap).
  Fix defParameter;
  AreaMaker areaMaker = &LayAreaSkillUnit;
  PropertyGetter propertyGetter = &ReadUnitAttribute;
};

}  // namespace Quarrin
