#pragma once
// Areas: an invisible unit that carries one area buff at a point. Nobody can
// target, hurt, heal or knock it; it copies its caster's side and fighting
// values, is stepped every logic tick like any unit and leaves the simulated
// units when its buff's time is up.
#include <memory>

#include "battle_sim/battle/config_ports.h"
#include "battle_sim/battle/unit.h"

namespace Quarrin {

class AreaSkillUnit : public Unit {
 public:
  // Makes the area for `skill` (its performer is the caster) carrying `config`,
  // hands it to the caster's battle and runs its buff's attach once. Place it
  // with Init.
  static std::shared_ptr<AreaSkillUnit> Create(Skill& skill, const BuffConfigPtr& config, TreeWorkspace* workspace);

  AreaSkillUnit(Skill& skill, TreeWorkspace* workspace);
  std::string_view AgentType() const override { return "AreaSkillUnit"; }

  Unit* performer = nullptr;
  std::shared_ptr<Buff> buff;

  // Places the area; shows the buff's effect when it has one and the battle a
  // factory.
  void Init(Vector2 position, Fix height);

  void AddHp(int32_t value, Unit* performer) override;
  void Die(Unit* attacker) override;
  void LogicUpdate() override;
  void OnInterval() override;
  void ExecuteKillTargetSkill() override;

 protected:
  void Attach(Skill& skill, const BuffConfigPtr& config, TreeWorkspace* workspace);
  std::weak_ptr<AreaSkillUnit> m_self;
};

// Black-hole areas: the same as the base.
class BlackHoleUnit : public AreaSkillUnit {
 public:
  static std::shared_ptr<BlackHoleUnit> Create(TreeWorkspace* workspace, Skill& skill, const BuffConfigPtr& config);
  BlackHoleUnit(TreeWorkspace* workspace, Skill& skill) : AreaSkillUnit(skill, workspace) {}
  std::string_view AgentType() const override { return "BlackHoleUnit"; }
  void LogicUpdate() override { AreaSkillUnit::LogicUpdate(); }
};

}  // namespace Quarrin
