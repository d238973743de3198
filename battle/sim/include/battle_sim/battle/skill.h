#pragma once
// Skills and simulated effects as the manager and the units step them: delayed skills count
// their delay down, effects update and complete. The skills' own rules (trees, targets, damage,
// buff attachment) come with the skill work; the unit reads and writes only what is declared
// here.
#include <cstdint>
#include <string_view>
#include <vector>

#include "battle_sim/battle/tree_agent.h"
#include "battle_sim/math/fix.h"

namespace Quarrin {

class BattleManager;
class Unit;

// The trigger of a skill (the row's skill type).
enum class SkillType : int32_t {
  NormalAttack = 0,
  Enter = 1,
  Rage = 2,
  Second = 3,
  Hit = 4,
  EnemyArmyDie = 5,
  OnRushEnemy = 6,
  BeKnock = 7,
  SelfArmyDie = 8,
  OnArmyNumChange = 9,
  Special = 10,
  KillTarget = 11,
  AirStrike = 12,
  Dive = 13,
  AttackStation = 14,
  EnemyHeroDie = 15,
  SelfDie = 16,
  BeginRush = 17,
  Passive = 18,
};

class Skill : public TreeAgent {
 public:
  using TreeAgent::TreeAgent;
  std::string_view AgentType() const override { return "Skill"; }

  Unit* performer = nullptr;
  BattleManager* manager = nullptr;
  // The config row's id and skill type.
  int32_t configId = 0;
  SkillType skillType = SkillType::NormalAttack;
  // Seconds left before the skill's tree runs again.
  Fix delayTime;
  // The cast delay is running.
  bool isDelaying = false;
  // The tree runs again when the cast delay ends.
  bool needExecuteWhenDelayOver = true;
  // The last hit was critical.
  bool isCritical = false;
  // Hit-skill inputs and output.
  int32_t hitDamage = 0;
  Unit* attacker = nullptr;
  Unit* whoKnockMe = nullptr;
  std::vector<Unit*> targets;
  // Reach in world units; cooldown in seconds, and the battle time of the last use.
  Fix range;
  Fix cd;
  Fix m_LastUseTime = Fix::FromInt(-100);

  // Failure while the performer waits for rage or less than `cd` has passed since the last use.
  TreeStatus isCoolDown() const;

  // Runs the skill's tree once its delay is over.
  virtual TreeStatus OnDelayOver() { return Exec(); }
  // Attaches the skill's hurt buffs to the unit it hit: all five on a critical hit, otherwise
  // those whose attach type is not Critical. Without buff configs there is nothing to attach.
  virtual void AttachHurtBuffs(Unit& target, bool criticalHit) {
    (void)target;
    (void)criticalHit;
  }
  // Destroyed with its performer's death: the tree no longer runs.
  virtual void Destroy() { DropWorkspace(); }
  // Battle end.
  virtual void Cleanup() { DropWorkspace(); }
};

class BattleEffect {
 public:
  virtual ~BattleEffect() = default;
  virtual void Update(Fix deltaTime) { (void)deltaTime; }
  virtual bool IsComplete() const { return complete; }
  bool complete = false;
};

}  // namespace Quarrin
