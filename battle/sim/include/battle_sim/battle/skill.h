#pragma once
// Quarrin::Skill: one ability of a unit, an agent whose tree (named by its config row) holds
// the logic; the class holds the state the tree works on (targets, parameters, cooldown,
// delay, cast count, critical state, buff slots) and the actions the tree calls. SkillLogic
// holds the static rules shared with projectiles and buffs: configuration, target finders and
// damage. Battle thread only.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "battle_sim/battle/battle_effect.h"
#include "battle_sim/battle/config_ports.h"
#include "battle_sim/battle/enums.h"
#include "battle_sim/battle/tree_agent.h"
#include "battle_sim/battle/unit_attribute.h"
#include "battle_sim/math/fix.h"
#include "battle_sim/math/vector2.h"

namespace Quarrin {

class Actor;
class BattleManager;
class IEffectObject;
class IEffectObjectFactory;
class Unit;
struct SummonData;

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

// The row's reference-unit search.
enum class SkillFindTargetType : int32_t {
  FromPerformer = 1,
  FromNormalTarget = 2,
  FromNormalTargetMultiTarget = 3,
  FromMaximumGroupCenter = 4,
  HeroPriorityType = 5,
  FromAttacker = 6,
};

// The shape around the reference unit.
enum class SkillRangeType : int32_t {
  None = 0,
  NormalCircle = 1,
  NormalSector = 2,
  SkillCircle = 3,
  SkillSector = 4,
  NormalRectangle = 5,
  SkillRectangle = 6,
};

enum class TargetType : int32_t {
  EnemyAll = 0,
  EnemyHero = 1,
  EnemyArmy = 2,
  FriendlyAll = 3,
  FriendlyHero = 4,
  FriendlyHeroBufSelf = 5,
  FriendlyArmy = 6,
  NormalAttackTarget = 7,
  Self = 8,
  FriendlyButSelf = 9,
  Random = 10,
};

enum class SkillValueSourceType : int32_t { Performer = 0, Target = 1 };
enum class SkillAttributeSourceType : int32_t { Performer = 0, Target = 1 };
enum class AffectTargetType : int32_t {
  Performer = -1,
  Owner = 0,
  NormalAtkPerformer = 1,
  SkillAtkPerformer = 2,
  HitPerformer = 3,
  AOECenterTarget = 4,
  EnemyAll = 5,
  FriendlyALl = 6,
};
// Keys of a skill's extended parameters; only IsNtkAoe has a rule of its own.
enum class SkillParam : int32_t {
  SpecialAttack = 0,
  IsNtkAoe = 1,
  Roar = 2,
  NormalAtkExecute = 3,
  CheckHpUnderConfig = 4,
  NormalAtkArea = 5,
};
enum class SkillStatus : int32_t { Running = 0, Wait = 1 };
enum class HeroType : int32_t { None = 0, Defense = 1, Combat = 2, Shooter = 3, Master = 4, Support = 5 };
// How a limited summon's cap is given; tree files name it, no rule of the battle reads it.
enum class LimtSummonParamType : int32_t { Config = 0, TreeNodeParam = 1, None = 2 };

// The enumeration name of a value type, empty for a code without one.
std::string_view SkillValueTypeName(SkillValueType type);
std::string_view EnumName(SkillFindTargetType v);
std::string_view EnumName(SkillRangeType v);

// Extended parameters, in insertion order.
using SkillParamMap = OrderedValueMap<SkillParam>;

using ValueTypeMapPtr = std::shared_ptr<ValueTypeMap>;

class Skill : public TreeAgent, public std::enable_shared_from_this<Skill> {
 public:
  static const Fix DENOMINATOR;     // 10000
  static const Fix drParam;         // 0.8, raw 3276
  static const Fix criDamageFactor;  // 2

  explicit Skill(TreeWorkspace* workspace);
  ~Skill() override;
  std::string_view AgentType() const override { return "Skill"; }

  // ---- state, in the order the rules describe it ----
  std::map<UnitStatus, int32_t> m_DamageMultiplyStatus;
  BattleManager* manager = nullptr;
  IEffectObjectFactory* effectFactory = nullptr;
  SkillConfigPtr config;
  Fix m_LastUseTime = Fix::FromInt(-100);
  std::vector<Unit*> targets;
  Actor* summonActor = nullptr;
  Fix buffDamage;
  std::unique_ptr<std::map<int32_t, std::vector<IEffectObject*>>> m_ManualEffects;
  bool needExecuteWhenDelayOver = true;
  bool isSubSkill = false;
  SkillParamMap extendParams;
  std::unique_ptr<std::vector<Unit*>> summonUnits;
  int32_t hitDamage = 0;
  Unit* whoKnockMe = nullptr;
  bool isDelaying = false;
  ValueTypeMapPtr valueTypes;
  BuffConfigPtr buffConfig1, buffConfig2, buffConfig3, buffConfig4, buffConfig5;
  BuffConfigPtr hurtBuffConfig1, hurtBuffConfig2, hurtBuffConfig3, hurtBuffConfig4, hurtBuffConfig5;
  Unit* attacker = nullptr;
  std::unique_ptr<std::map<int32_t, SkillParamMap>> subSkillParams;
  ValueTypeMapPtr subSkillValueTypes;
  std::unique_ptr<std::vector<HeroType>> typePriority;
  bool isIgnoreHaveTargets = false;
  bool isCleanUp = false;
  Fix m_SkillFactor = Fix::One;
  Fix damageFactor = Fix::One;
  int32_t extraCriticalFactor = 0;
  bool isCritical = false;
  std::vector<Unit*> refTargets;
  bool m_ReadMultiNormalFindValue = false;
  bool m_MultiNormalFront = false;
  int32_t m_MultiNormalNum = 1;
  bool m_IsReadHalfSectorAngle = false;
  int32_t m_HalfSectorAngle = 90;
  // The eight fields trees read and write.
  Fix range;
  int32_t attackCount = 0;
  Fix cd;
  TargetType targetType = TargetType::Self;
  int32_t ntkTime = 0;
  int32_t castCount = 0;
  Unit* performer = nullptr;
  Fix delayTime;

  // The row's id and skill type, cached by the configuration (what the unit reads).
  int32_t configId = 0;
  SkillType skillType = SkillType::NormalAttack;

  // ---- configuration ----
  void SetConfig(SkillConfigPtr row);
  // As SetConfig, sharing damageParams as the value map when given.
  void SetSubSkillConfig(SkillConfigPtr row, ValueTypeMapPtr damageParams);

  // ---- life cycle ----
  virtual void Cleanup();
  // Only the agent goes: units and bullets call it when they are destroyed.
  virtual void Destroy() { DropWorkspace(); }
  void Destory() { Destroy(); }

  // ---- cooldown, delays, casts ----
  TreeStatus isCoolDown() const;
  void addCD();
  void SetDelayTime(int32_t timeMs);
  void BeginWaitDelay();
  void SetAttackDeply(int32_t factor);
  void playAction(std::string_view animation, int32_t delay);
  TreeStatus WaitDelay() const { return delayTime > Fix::Zero ? TreeStatus::Running : TreeStatus::Success; }
  virtual TreeStatus OnDelayOver();
  void GetCastCount();
  void DeductCastCount() { --castCount; }
  void DeductRage(int32_t num);

  // ---- sub-skills ----
  void ExecuteSkill();
  void ExecuteSubTree();

  // ---- parameters ----
  Fix SkillFactor();
  virtual Fix DamageFactor(const Unit& target) const;
  void SetExtendParam(SkillParam type, int32_t value) { extendParams.Set(type, value); }
  int32_t GetExtendParam(SkillParam type) const;
  void ChangeSkillParamItSelf(SkillParam paramType, int32_t value) { SetExtendParam(paramType, value); }
  void ChangeSkillParam(SkillType type, SkillParam paramType, int32_t value);
  void ChangeSubSkillParam(SkillType type, int32_t subSkilllID, SkillParam skillParam, int32_t value);
  void ChangeDamageParam(SkillType type);
  void ChangeSubSkillDamageParam(SkillType type);
  void ReadExtraCriticalFactor();
  void ResetExtraCriticalFactor() { extraCriticalFactor = 0; }
  bool IsCritical() const { return isCritical; }
  static std::string SkillParamToString(const ValueTypeMap& map);
  // The value of a type in the skill's map.
  const int32_t* Value(SkillValueType type) const { return valueTypes ? valueTypes->Find(type) : nullptr; }

  // ---- tree conditions and small actions ----
  TreeStatus HaveTargets() const;
  TreeStatus HaveRefTargets() const;
  TreeStatus IsTargetsDie() const;
  TreeStatus IsSkilling() const;
  TreeStatus IsNormalTargetInAtkRange() const;
  TreeStatus IsDieHit() const;
  void ClearHitDamage() { hitDamage = 0; }
  TreeStatus CheckHpUnderConfig() const;
  void SetKiteAI(bool isOn);
  void SetInvincible(bool isOn);
  void OpenPierce();
  void SetDamageMultiplyStatus(UnitStatus status, int32_t time) { m_DamageMultiplyStatus[status] = time; }
  void Log(std::string_view msg) const;

  // ---- target searches ----
  void FindTargets() { FindTargets(targets); }
  void FindTargets(std::vector<Unit*>& findResult);
  Unit* GetReferTarget() const { return refTargets.empty() ? nullptr : refTargets.front(); }
  const std::vector<HeroType>& PriorityHeroList();
  int32_t SectorAngle();
  void CalcAoeTargetsByPos(Vector2 from);
  void FindFromPerfromer(std::vector<Unit*>& findResult);
  void FindFromNormalTarget(std::vector<Unit*>& findResult);
  void FindMultiNormalTarget(std::vector<Unit*>& findResult);
  void FindMaximumGroupCenter(std::vector<Unit*>& findResult, std::vector<Unit*>& refs);
  void FindHeroByTypePriority(std::vector<Unit*>& findResult, std::vector<Unit*>& refs);
  void FindFromAttakcer(std::vector<Unit*>& findResult);

  // ---- damage ----
  int32_t CalcDamage(Unit& target);
  void calcSkillDamage(int32_t hitEffect);
  void CalcNormalAttackDamage(int32_t hitEffect);
  void CalcDamage1(bool isSkill) { CalcDamageN(SkillValueType::DamageFactor1, isSkill); }
  void CalcDamage2(bool isSkill) { CalcDamageN(SkillValueType::DamageFactor2, isSkill); }
  void CalcDamage3(bool isSkill) { CalcDamageN(SkillValueType::DamageFactor3, isSkill); }
  void AoeDamage();
  void AoeDamage2();
  void AoeDamageFromPerformer();
  void CalcBuffDamage();
  void CalcPropertyDamage();
  int32_t DeathByHP(int32_t effect);
  TreeStatus CheckProbability();
  TreeStatus CheckAOEProb();
  TreeStatus CheckAOERate();
  TreeStatus CheckAoeSwitch() const;

  // Attaches the skill's hurt buffs to the unit it hit: all five on a critical hit, otherwise
  // those whose attach type is not Critical. Without buff configs there is nothing to attach.
  virtual void AttachHurtBuffs(Unit& target, bool criticalHit);

  // Buff attachment (skill side)
  // The five skill-buff slots and the five hit-buff slots, in slot order.
  std::array<const BuffConfigPtr*, 5> SkillBuffSlots() const;
  std::array<const BuffConfigPtr*, 5> HurtBuffSlots() const;
  // Tree action: the five skill buffs by their chances; an effect on the performer when any
  // was attached.
  void AttachBuff(int32_t effectToPerformer, bool isBind, int32_t rotateType);
  // Tree action: the five skill buffs on every unit of `targets`.
  void AttachBuffToTargets();
  // Tree action: the performer's skill of that kind takes this skill's ten buff slots.
  void ChangeSkillBuff(SkillType skillType);
  // The skill buffs of one attach type, in slot order (areas carry them).
  BuffConfigList GetBuffConfigsByAttachType(int32_t attachType) const;

  // Projectiles (tree actions). `gravity` and `shakeTime` arrive as raw fixed-point; the view
  // alone reads them.
  TreeStatus Ballistic(int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, Fix gravity);
  TreeStatus Ballistic2(int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, bool attachBuff,
                        Fix gravity);
  void MultiBallistic(int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, Fix gravity);
  void MultiBallistic2(int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, bool attachBuff,
                       Fix gravity);
  void BallisticArea(int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, Fix gravity);
  void BallisticAOE(int32_t effect, bool isSkill, int32_t speed, int32_t effectToMainTarget, Fix gravity);
  void NewBallistic(int32_t effect, int32_t speed, int32_t hitEffect, Fix gravity, bool aoe, bool attachBuff,
                    bool area, bool critical);
  void BezierBallistic(int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, bool shakeCamera,
                       int32_t shakeLev, Fix shakeTime);
  void MultiBezierBallistic(int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect,
                            bool shakeCamera, int32_t shakeLev, Fix shakeTime);
  void SingleTargetMultiBezierBallistic(int32_t effect, bool isAoe, int32_t speed, int32_t hitEffect,
                                        bool shakeCamera, int32_t num, bool area, bool attachBuff);
  void ReboundBallistic(int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, Fix gravity,
                        int32_t reboundRang, int32_t decayFactor);
  void ShuttleBallistic(int32_t effect, int32_t speed);
  void LaserEffect(int32_t effect, int32_t hitEffect);

  // ---- field actions: areas, summons, knocks, movement, taunt, rush damage, heals ----
  void MakeAreaToTarget();
  void MakeAreaToRefTargets();
  void MakeAreaToSkillTargets();
  void MakeAreaFromPerformer(int32_t num, int32_t radius);
  void Summon(int32_t effect);
  void LimitNumSummon(int32_t effect, bool isLimit, int32_t maxNum);
  void KnockFlyTargets(bool isReadDisFromNode, int32_t dis);
  void KnockBackTargets(bool isReadDisFromNode, int32_t dis);
  void KnockbackTarget();
  void RemoveKnockStatus();
  void TeleportToRefTarget();
  void TeleportToTarget();
  void TakeOff(int32_t height, int32_t timeMs);
  void Landfall(int32_t timeMs);
  void DiveToTarget(int32_t speed);
  TreeStatus WaitDiveComplete() const;
  void TauntEnemy();
  void RushDamage(int32_t hitEffect);
  void FaceToAttakcer();
  void FaceToTarget();
  void FaceToWhoKnockMe();
  void HpRecovery();
  void HpRecoveryToPerformer();

  // ---- presentation actions ----
  void PlayAttackAnimation(std::string_view animation, int32_t delayFacor);
  void PlayEffectToPerformer(int32_t effectID, bool isBind, bool isManual, int32_t instanceID, int32_t rotateType);
  void PlayEffectToTargets(int32_t effectID, int32_t instanceID, bool isManual, bool ignoreY, int32_t rotateType);
  void PlayEffectToReferTarget(int32_t effectID, bool isBind, bool isManual, int32_t instanceID, int32_t rotateType);
  void StopManualEffect(int32_t instanceID, bool fadeOut) { ClearManualEffect(instanceID, fadeOut); }

 protected:
  // The log line prefix of configuration errors: row id and tree name.
  std::string RowText() const;

 private:
  void PrepareFromRow(ValueTypeMapPtr damageParams);
  void EnterDelayList();
  void CalcDamageN(SkillValueType factorType, bool isSkill);
  void FindFromUnit(Unit& from, std::vector<Unit*>& findResult);
  void Take(Unit* u, std::vector<Unit*>& findResult);
  void FindInCircle(Unit& from, Fix findRange, std::vector<Unit*>& findResult);
  void FindInSector(Unit& from, Fix findRange, std::vector<Unit*>& findResult);
  void FindInRectangle(Fix findRange, std::vector<Unit*>& findResult);
  // The running part of a normal-attack area run, shared by the chance and the count forms:
  // true when it decided the answer.
  bool ContinueAoeRun(TreeStatus& answer);
  // Makes a sub-skill of this skill's workspace, battle and performer.
  std::shared_ptr<Skill> NewSubSkill() const;
  // The row of a sub-skill from this battle's skill table; null without a battle or table.
  SkillConfigPtr SubSkillRow(int32_t id) const;

  // Field and presentation actions.
  void MakeAreasAt(const std::vector<Unit*>& units);
  void MakeArea(const BuffConfigPtr& buff, Vector2 position, Fix height);
  void AddManualEffect(int32_t instanceID, IEffectObject* view);
  void ClearManualEffect(int32_t instanceID, bool fadeOut);
};

// The skill fired with a turret bullet: its damage factor has restrains by army type.
class BulletSkill : public Skill {
 public:
  struct Restrain {
    ArmyType armyType = ArmyType::Fighter;
    std::vector<int32_t> qualitys;
    Fix factor;
  };
  using Skill::Skill;
  void AddRestrain(Restrain restrain) { m_Restrains.push_back(std::move(restrain)); }
  Fix DamageFactor(const Unit& target) const override;

  std::vector<Restrain> m_Restrains;
};

// Static rules shared by skills, projectiles and buffs.
class SkillLogic {
 public:
  SkillLogic() = delete;
  static const Fix ThirtyPercent;  // raw 1228
  static const Fix SeventyPercent;  // raw 2867

  // Row to skill: cooldown, target type, range, value map (a copy unless damageParams is
  // given), the ten buff slots, and a normal attack's own cooldown value.
  static void PrepareConfig(Skill& skill, ValueTypeMapPtr damageParams = nullptr);
  // A row's whole world units as Fix, -1 meaning unlimited (999).
  static Fix RangeOf(int32_t rowRange);
  // Config milliseconds in seconds.
  static Fix MsToSeconds(int32_t ms);
  // Config parts per ten thousand as a fraction.
  static Fix Share(int32_t perTenThousand);

  static int32_t CalcDamage(Fix skillFactor, Skill& skill, Unit& target);
  static Fix LevelFactor(const Unit& attakcer, const Unit& target);
  static void CalcNormalAtkDamage(Skill& skill, Unit* target, bool isBallistic, int32_t hitEffect);
  static void CalcAOEDamage(Skill& skill);
  static void AoeDamage(Skill& skill, const std::vector<Unit*>& list);

  static void FindAll(const Unit& from, std::vector<Unit*>& targets, Fix range, Camp camp);
  static void FindHero(const Unit& from, std::vector<Unit*>& targets, Fix range, Camp camp, bool containSelf);
  static void FindArmy(const Unit& from, std::vector<Unit*>& targets, Fix range, Camp camp);
  static void FindAllInSector(const Unit& from, std::vector<Unit*>& targets, Fix range, int32_t halfAngle, Camp camp);
  static void FindHeroInSector(const Unit& from, std::vector<Unit*>& targets, Fix range, int32_t halfAngle, Camp camp,
                               bool containSelf);
  static void FindArmyInSector(const Unit& from, std::vector<Unit*>& targets, Fix range, int32_t halfAngle, Camp camp);
  static void FindAllForBuffAttach(const Unit& from, std::vector<Unit*>& targets, Fix range, Camp camp,
                                   bool showBuffTextToLeader, std::vector<Actor*>& leaders);
  static void FindArmyForBuffAttach(const Unit& from, std::vector<Unit*>& targets, Fix range, Camp camp,
                                    bool showBuffTextToLeader, std::vector<Actor*>& leaders);

  // Summons: at the first targets' positions, or at up to `num` free cells near the performer.
  // The squad the army factory made, or null.
  static Actor* DoSummon(Skill& skill, int32_t effect);
  static Actor* DoSummon(Skill& skill, int32_t num, int32_t effect);
  // After the army factory's call: the squad it made (if any) takes the next squad index, stays
  // out of the statistics, counts for the performer's squad and waits for its summon delay.
  static Actor* AdoptSummon(BattleManager& battle, Unit* performer, SummonData& data);

  // Projectile builders: the record made, set up and started.
  static std::shared_ptr<BallisticEffect> InstanceBallistic(Skill& skill, Unit& target, int32_t asset, bool damage,
                                                            bool isAoe, int32_t speed, int32_t hitEffect, Fix gravity);
  static void InstanceBallisticAOEEffect(Skill& skill, Unit& target, int32_t asset, bool isSkill, int32_t speed,
                                         int32_t hitEffect, Fix gravity);
  static std::shared_ptr<BezierBallisticEffect> InstanceBezierBallsticEffect(Skill& skill, Unit& target, int32_t asset,
                                                                             bool isSkill, bool isAoe, int32_t speed,
                                                                             int32_t hitEffect, bool shakeCamera);
};

}  // namespace Quarrin
