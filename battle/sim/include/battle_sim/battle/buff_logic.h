#pragma once
// The rules through which every buff enters and leaves a unit: the attach rule with mutual
// exclusion and same-kind stacking, the entry into the unit's lists, the removal rule, the
// performer-side attach (chance, target pick, filters), the skill-side attach, a buff's summon
// and the one-line log of a buff config. No state of its own: it all lives on units and buffs.
// Battle thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle_sim/battle/buff.h"
#include "battle_sim/battle/config_ports.h"

namespace Quarrin {

class Actor;
class BattleManager;
class Skill;
class Unit;

class BuffLogic {
 public:
  BuffLogic() = delete;

  // The attach rule: true when a new buff was put on the unit. Draws nothing, filters nothing.
  static bool AttachBuff(Unit* performer, Unit* unit, const BuffConfigPtr& config, Skill* skill,
                         bool showBuffTextToLeader);
  // The performer-side form: one chance draw, target pick, filters, then the attach rule.
  static void AttachBuff(const BuffConfigPtr& buffConfig, Unit* performer, Skill* fromSkill);
  static void AddBuffToUnit(Unit& unit, const std::shared_ptr<Buff>& buff, bool showBuffTextToLeader, Skill* skill);
  // The removal rule; ignores a missing unit or buff, a cleared unit and a destroyed buff.
  static void RemoveBuffFromUnit(Unit* unit, Buff* buff);
  static int32_t CountBuffByType(int32_t type, const Unit& unit);
  static bool IsReachLimitNum(const Unit& unit, const IBuffConfig& config, const Skill* skill);
  // False (logged) without the ArmyID1 parameter: nothing is summoned then.
  static bool DoSummon(Buff& buff, int32_t effect);
  static std::string FormatBuff(const IBuffConfig& config, std::string_view flag);
  static void LogBuff(const BattleManager& battle, const IBuffConfig& config, std::string_view flag);

  // Shared by both attach forms: whether a buff's texts go to squad leaders (skill may be null).
  static bool IsShowBuffTextToLeader(const IBuffConfig& buffConfig, const Skill* skill);
  // The performer form of the target pick.
  static void CalcBuffTargets(Unit& performer, const IBuffConfig& buffConfig, std::vector<Unit*>& targets,
                              bool showBuffTextToLeader, std::vector<Actor*>* leaders);
  // The race, army-type and quality filters; true when the unit passes.
  static bool PassesFilters(const IBuffConfig& config, const Unit& unit);
  // Step 5 and 6 of both chance forms: filters, attach rule with the leader flag, leader texts.
  static bool AttachToPicked(Unit* performer, const BuffConfigPtr& config, Skill* skill,
                             const std::vector<Unit*>& targets, bool toLeaders, std::vector<Actor*>& leaders);

 private:
  static bool CheckMutex(Unit& unit, const IBuffConfig& newBuffConfig);
  static bool CalcSameTypeBuff(Unit& unit, const BuffConfigPtr& newBuffConfig, Skill* skill, bool showBuffTextToLeader);
  static bool CalcSameTypeBuffLimitType1(Unit& unit, const IBuffConfig& newBuffConfig, Skill* skill);
  static bool CalcSameTypeBuffLimitType2(Unit& unit, const BuffConfigPtr& newBuffConfig, Skill* skill,
                                         bool showBuffTextToLeader);
};

// The skill side of attaching: chance per buff, target pick, filters and leader texts.
class SkillBuffLogic {
 public:
  SkillBuffLogic() = delete;

  static bool AttachBuff(Skill& skill, const BuffConfigPtr& buffConfig, Unit* hurtTarget);
  static bool AttachBuffBySeriesType(Skill& skill);
  static void AttachSkillBuffToTarget(Skill& skill, Unit& target);
  static void AttachSkillBuff(Skill& skill, const BuffConfigPtr& buffConfig, Unit& target);
  // The hit buffs of a skill that just damaged `target`: all five on a critical hit, otherwise
  // those whose attach type is not Critical.
  static void AttachHurtBuffs(Skill& skill, Unit& target, bool criticalHit);
  static void CalcBuffTargets(Skill& skill, const IBuffConfig& buffConfig, std::vector<Unit*>& targets,
                              Unit* hurtTarget, bool showBuffTextToLeader, std::vector<Actor*>* leaders);
};

}  // namespace Quarrin
