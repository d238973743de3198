#pragma once
// Quarrin::Buff: one buff carried by one unit, a tree agent whose tree (named by its config)
// holds every effect. The buff's own code decides when the tree runs, what each event hands it,
// how interval and duration run down, and how the buff ends. Buffs enter and leave units only
// through BuffLogic (buff_logic.h). Battle thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle_sim/battle/config_ports.h"
#include "battle_sim/battle/tree_agent.h"
#include "battle_sim/math/fix.h"

namespace Quarrin {

class IEffectObject;
class Skill;
class Unit;
class UnitAttribute;
enum class SkillType : int32_t;

// The event a buff's tree is run for; tree files and configs use the numbers.
enum class BuffStatus : int32_t {
  OnAttach = 0,
  OnAttack = 1,
  OnHit = 2,
  OwnerDie = 3,
  OnTick = 4,
  OnRemove = 5,
  PerformerDie = 6,
  KillTarget = 7,
  NormalAttack = 8,
  OnRushHit = 9,
  ExitRush = 10,
};

enum class BuffAttachType : int32_t { Hurt = 0, Skill = 1, Area = 2, Critical = 3 };
enum class BuffEffectType : int32_t { Debuff = 0, Buff = 1 };
// Vocabulary of the configuration data; no rule branches on these two.
enum class BuffSeriesType : int32_t {
  NormalParallel = 0,
  HurtParallel = 1,
  HurtSeries1 = 2,
  HurtSeries2 = 3,
  HurtSeries3 = 4,
  NormalHurtSeries1 = 5,
  NormalHurtSeries2 = 6,
  NormalHurtSeries3 = 7,
};
enum class SpecialBuffType : int32_t { Shield = 0, CannotMove = 1, CannotAttack = 2, CannotSkill = 3 };

// Name of an enumerator, or the number as text when it is none.
std::string BuffStatusName(int32_t value);
std::string BuffAttachTypeName(int32_t value);

}  // namespace Quarrin

// Whose attributes a buff's actions read and change; shared with the configuration layer.
enum class BuffValueSourceType : int32_t { BuffPerformer = 0, BuffOwner = 1 };

namespace Quarrin {

class Buff : public TreeAgent {
 public:
  explicit Buff(TreeWorkspace* workspace) : TreeAgent(workspace) {}
  std::string_view AgentType() const override { return "Buff"; }

  Unit* performer = nullptr;
  Skill* fromSkill = nullptr;
  BuffConfigPtr config;
  Fix damage;
  Unit* attacker = nullptr;
  bool damageIsBallistic = false;
  IEffectObject* effectObject = nullptr;
  IEffectObject* buffEffectObject = nullptr;
  bool m_IsRemoved = false;
  int32_t attack = 0;
  int32_t armyProNum = 0;
  bool isOver = false;
  Fix interval;
  int32_t superpositionCount = 1;
  std::vector<Unit*> targets;
  int32_t m_LastUnitDieCount = 0;
  int32_t m_TotalDieCount = 0;
  int32_t m_LastArmyProCount = 0;
  int32_t m_TotalArmyProCount = 0;
  int32_t m_CheckCriticalNum = 0;
  int32_t m_attackNum = 0;
  int32_t m_LastBuffCount = 0;
  int32_t m_RemainDamageAddTime = 0;
  BuffStatus status = BuffStatus::OnAttach;
  int32_t hp = 0;
  Fix time;
  Unit* owner = nullptr;
  bool isReachCondition = false;
  bool isTrigger = false;

  // The config id (copied at attach so that HasBuff and stacking compare it cheaply).
  int32_t id = 0;
  // Seconds between interval events (the config's interval, converted once at attach).
  Fix intervalTime;
  // The config's tree did not load: the buff runs as failure (logged once).
  bool treeMissing = false;

  bool destroyed() const { return m_destroyed || workspace() == nullptr; }
  // Inside its own tree run (a removal then keeps the object alive until the run is over).
  bool isRunning() const { return m_runDepth > 0; }

  // Runs the current tree once (success without running once destroyed), then shows the
  // trigger text when the last IsTrigger matched.
  virtual TreeStatus Run();
  void RunWith(BuffStatus s) {
    status = s;
    Run();
  }
  // The events.
  virtual void OnInterval();
  void OnOwnerDie() { RunWith(BuffStatus::OwnerDie); }
  void OnPerformetDie();
  // Ends the effect views (after the removal run).
  void OnRemove();
  // Releases the buff; a second call does nothing.
  void Destory();
  // Kept for the unit's battle-end release.
  void Destroy() { Destory(); }
  // Tree action: queue the buff's removal on its owner (done at the owner's next buff step).
  void Remove();

  // Every pair of the map in order as "Name,value;".
  static std::string BuffParamToString(const ValueTypeMap& valueTypes);

  // ---- actions (tree vocabulary) ----
  void AoeDamage();
  void AoeDamageByTargetProperty();
  void AddDamageFactorByTime();
  void CalcHpFromProperty();
  void CalcHpFromPropertyToPerformer();
  void ReduceHpFromProperty();
  void CalcArmyProNumChangeAttribute();
  void TauntEnemy();
  void MakeArea();
  void ReturnDamage();
  void AttachBuffToOwner();
  void AttachBuffToTargets();
  void AttachSeriesBuff();
  void ChangeAttributeByBuffCount();
  void CalcBuffHp();
  void CheckNormalAtkCritical();
  void CheckAtkTime();
  void CheckAddDamageFactorTime();
  void TauntFromPerfomer();
  void ClearDamage() { damage = Fix::Zero; }
  void DamageDecution();
  void DamageToHp();
  void IsTrigger();

  void ChangeAtkByProID(bool isAdd);
  void Twine(bool isAdd);
  void ChangeCritical(bool isAdd);
  void ChangeDefense(bool isAdd);
  void ChangeAtkRange(bool isAdd);
  void ChangeAtk(bool isAdd);
  void ChangeAtkSpeed(bool isAdd);
  void ChangeDr(bool isAdd);
  void ChangeHitRate(bool isAdd);
  void ChangeRage(bool isAdd);
  void ChangeTimeAddRage(bool isAdd);
  void ChangeTenacity(bool isAdd);
  void ChangeDodge(bool isAdd);
  void ChangeDa(bool isAdd);
  void ChangeHpMax(bool isAdd);
  void ChangeHp(bool isAdd);
  void ChangeSpeed(bool isAdd);
  void ChangeRealDefense(bool isAdd);
  void ChangeRealDamage(bool isAdd);
  void ChangeAdTakeCure(bool isAdd);
  void ChangeAttribute(bool isAdd);
  void ChangeSelfDrFactor(bool isAdd);
  void Invincible(bool isAdd);

  void SuperArmorEffect(bool isAdd, bool showEffect);
  void PlaySound(std::string_view sound);
  void StopSound(std::string_view sound);
  void Freeze(bool isFreeze);
  void Dizzy(bool isDizzy);
  void Stone(bool isStone);
  void PlayEffectToOwner(int32_t effect, bool isBind);
  void PlayEffectToPerformer(int32_t effect, bool isBind);
  void AttachMaterialEffect(std::string_view name);
  void ChangeMaterialAlphaEffect(int32_t index, std::string_view paramName, int32_t value);
  void ChangeSkillParam(SkillType skillType, int32_t paramType, int32_t value);
  void ChangeSkillDamageParam(SkillType skillType);
  void ChangeSkillDamageFactorByHp(SkillType skillType);
  void ChangeRageByUnitDieNum(bool isAdd, int32_t type);
  void ChangeAttributeByUnitDieNum(int32_t type);
  void KnockFly(bool isReadDisFromNode, int32_t dis);
  void KnockBack(bool isReadDisFromNode, int32_t dis);
  void AddBuffInArea(bool isFriendly);
  void SummonUnit(int32_t effect);

 private:
  // The unit whose attributes the actions read and change.
  Unit* GetAttribuSource() const;
  const int32_t* Param(SkillValueType type) const;
  // Flat key, else per-cent key, of the attribute-change actions.
  template <class Flat, class Per>
  void ChangeByKeys(bool isAdd, SkillValueType flatKey, SkillValueType perKey, Flat flat, Per per);
  // The common case: a flat amount, or a per-cent share of the base value, added to one stat.
  void ChangeStat(bool isAdd, SkillValueType flatKey, SkillValueType perKey, Fix Unit::*stat,
                  Fix UnitAttribute::*base);
  void WriteAll(Unit& target, int32_t times);
  bool FirstReaderValue(const Unit& unit, Fix& value) const;
  Fix ReaderSum(const Unit& unit) const;
  void FindInRange(bool ownCamp, Fix range);
  bool m_loggedFailure = false;
  bool m_destroyed = false;
  bool m_dropPending = false;
  int32_t m_runDepth = 0;
};

}  // namespace Quarrin
