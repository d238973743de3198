#pragma once
// Quarrin::Unit: one combatant. It holds hit points and stats, rage, its skills by trigger, the
// buffs on it by trigger, its capability flags and control states (UnitAttribute), its movement
// agent and its grid path. The manager steps it once per logic tick (LogicUpdate); its tree
// decides, the operations here carry the decisions out. Battle thread only.
//
// The virtual operations marked "view hook" are what the presentation's unit views override:
// an override calls the base first wherever the base does simulation work.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "battle_sim/battle/buff.h"
#include "battle_sim/battle/enums.h"
#include "battle_sim/battle/move_agent.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/statistics.h"
#include "battle_sim/battle/tree_agent.h"
#include "battle_sim/battle/unit_attribute.h"
#include "battle_sim/battle/unit_position.h"
#include "battle_sim/math/fix.h"
#include "battle_sim/math/rect.h"
#include "battle_sim/math/tween_descr.h"
#include "battle_sim/math/vector2.h"

namespace Quarrin {

class Actor;
class BattleManager;
class IPathFinder;

// The six resources a siege attacker carries off (what the wall's plunder rule reads); squad
// records carry them for their units.
struct PlunderAmounts {
  Fix silverPlunder;
  Fix woodPlunder;
  Fix foodPlunder;
  Fix ironPlunder;
  Fix crystalPlunder;
  Fix dragoncrystalPlunder;
};

// Handles of parts the unit holds in its own storage. Letting go of the agent (made in place)
// ends its life; letting go of the attribute (a member the unit destroys itself) drops the
// handle only.
struct EndInPlace {
  void operator()(IMoveAgent* part) const noexcept { part->~IMoveAgent(); }
};
struct KeepInPlace {
  void operator()(UnitAttribute*) const noexcept {}
};

class Unit : public TreeAgent, public PlunderAmounts {
 public:
  static const Fix LAND_HEIGHT;  // 0.6, raw 2457
  static const Fix decay;        // 0.2, raw 819: speed share a rusher loses per enemy hit
  static constexpr int32_t PATH_LEN = 200;

  explicit Unit(TreeWorkspace* workspace);
  // Start loading what LogicUpdate reads, in three stages: the unit's own lines, its attribute
  // and movement agent (in its own storage), and once the agent is in, its avoidance agent.
  // Hints only.
  void PrefetchLines() const;
  void PrefetchParts() const;
  void PrefetchAgent() const;
  ~Unit() override;
  std::string_view AgentType() const override { return "Unit"; }

  int32_t oriHp = 0;
  int32_t configID = 0;
  int32_t proID = 0;
  // What the per-tick walks read of every unit (the squads' centres, the state hash, the
  // units' own ticks and every target check), packed into as few cache lines as will hold it:
  // a large battle's units do not fit the cache, and each line a walk touches is a miss. The
  // battle's slab puts a unit's first byte half a line in, so the lines fall as grouped here:
  // position, height, hit points and index, the life flags and the attribute's handle; the
  // agent's handle, the target and tick buffs; the buff lists and the squad; then the agent
  // and the attribute themselves. Keep new fields out of this block.
  // Every write reaches the manager's nearest-unit index.
  UnitPosition pos;
  Fix y;
  int32_t hp = 0;
  int32_t index = 0;
  bool isAlive = true;
  bool invincible = false;
  bool moving = false;
  bool isLongRangeAtk = false;
  Camp camp = Camp::Attacker;
  // Both live in the unit itself (below): reset() only lets go of them.
  std::unique_ptr<UnitAttribute, KeepInPlace> attribute;
  std::unique_ptr<IMoveAgent, EndInPlace> mover;
  Unit* target = nullptr;
  Fix speed;
  Vector2 targetPos;
  std::vector<Buff*> tickTriggerBuffs;
  std::vector<std::shared_ptr<Buff>> allBuffs;
  std::vector<std::shared_ptr<Buff>> m_RemoveBuffs;
  Actor* leader = nullptr;
  UnitAtkType atkType = UnitAtkType::Fighter;
  ArmyType armyType = ArmyType::Fighter;

 private:
  // The movement agent's and the attribute's own storage, on the lines right after the block
  // above: a tick reads the agent and the attribute's flags of every unit, and from here they
  // come in with the unit's other lines instead of from wherever the heap had put them.
  alignas(8) std::byte m_moverBody[sizeof(AirForceUnitMoveAgent)];
  UnitAttribute m_attributeBody;

 public:
  Fix defense;
  Fix attack;
  Fix battleLevel = Fix::One;
  Fix selfDrFactor;
  int32_t critical = 0;
  int32_t tenacity = 0;
  int32_t dodge = 0;
  int32_t hit = 0;
  Fix adTakeCure;
  Fix level = Fix::One;
  Fix attackSpeed;
  Fix attackRange;
  int32_t quality = 0;
  int32_t star = 0;
  bool hasRestrain = false;
  bool isMultiRestrain = false;
  Fix restrainVal;
  std::vector<Fix> restrainVals;
  std::vector<int32_t> restrainArmyTypes;
  int32_t restrainArmyType = -1;
  int32_t subArmyType = 0;
  Fix realDamage;
  Fix realDefense;
  Fix attackRangeSquare;
  Fix radius;
  Fix unitSpace;
  Rect rect;
  UnitType unitType = UnitType::Small;
  int32_t phyleType = 0;
  bool findFullPath = false;
  IPathFinder* pf = nullptr;
  int32_t h = 0;
  BattleManager* manager = nullptr;
  Vector2 dir;
  bool haveCorpse = true;
  // The grid path as x, z pairs; pathLen doubles in use. The port speaks doubles; every value
  // crosses as raw / 4096 and comes back truncated.
  std::unique_ptr<std::array<double, PATH_LEN>> path;
  int32_t pathLen = 0;
  int32_t pathIndex = 0;
  Fix lastFindPathTime = Fix::FromInt(-100);
  Fix lastDelta = Fix::FromInt(2);
  int32_t attackerCount = 0;
  Vector2 m_CurTargetPos;
  bool isSuperArmor = false;
  bool isEnterSkillExe = false;
  TreeStatus normalAttackStatus = TreeStatus::Failure;
  Skill* rageSkill = nullptr;
  Skill* enterSkill = nullptr;
  Skill* hitSkill = nullptr;
  Skill* enemyArmyDieSkill = nullptr;
  Skill* armyNumChangeSkill = nullptr;
  Skill* rushSkill = nullptr;
  Skill* beKonckSkill = nullptr;
  Skill* specialSkill = nullptr;
  Skill* killTargetSkill = nullptr;
  Skill* enemyHeroDieSkill = nullptr;
  Skill* selfDieSkill = nullptr;
  Skill* beginRushSkill = nullptr;
  // Created with the first passive skill.
  std::unique_ptr<std::vector<Skill*>> passiveSkills;
  // Every skill added, in order of adding (null once destroyed).
  std::unique_ptr<std::vector<Skill*>> skills;
  std::vector<Buff*> attackTriggerBuffs;
  std::vector<Buff*> hitTriggerBuffs;
  std::vector<Buff*> dieTriggerBuffs;
  std::vector<Buff*> performerDieTriggerBuffs;
  std::vector<Buff*> killTargetTriggerBuffs;
  std::vector<Buff*> normalAtkTriggerBuffs;
  std::vector<Buff*> onRushHitTriggerBuffs;
  std::vector<Buff*> exitRushTriggerBuffs;
  bool rejectAllBuff = false;
  bool receiveBuff = true;
  bool receiveDebuff = true;
  bool isAirForce = false;
  bool isStation = false;
  bool checkRage = false;
  int32_t m_FindPathRetry = 0;
  bool isHitEffecting = false;
  std::optional<TweenDescr> tweenDescr;
  Vector2 pathPos;
  Fix rushAngle;
  Fix totalRushAngle;
  Fix maxRushX;
  Fix minRuashX;
  Fix maxRushY;
  Fix minRushY;
  TreeStatus dieSkillStatus = TreeStatus::Invalid;
  Unit* killer = nullptr;
  bool isClear = false;
  TreeStatus m_RushSkillStatus = TreeStatus::Success;
  bool isPierce = false;
  Fix rage;
  Skill* normalAttack = nullptr;

  // The squad's result line (not owned; set by the statistics).
  Statistics::GroupInfo* info = nullptr;
  // Set once the set-up stats have been turned into base values.
  bool baseAttributeReady = false;
  // The skills the unit owns (the slots and lists above refer into it).
  std::vector<std::shared_ptr<Skill>> ownedSkills;

  // ---- virtual operations, in slot order ----
  virtual void OnDestroy();
  virtual Vector2 PathToPos() { return pos; }
  virtual void InitMover();
  virtual void AddHp(int32_t value, Unit* performer);         // view hook
  virtual void Hurt(int32_t& damage, Unit* attacker, Skill* skill);  // view hook (wall)
  virtual void PlayAnimation(std::string_view animation) { (void)animation; }
  virtual void PlayAttackAnimation(std::string_view animation) { (void)animation; }
  virtual void HitAction(int32_t& damage, bool isNormalAttack, bool isCritical, Unit* attacker, bool isBallistic);
  virtual void AttackAction(Unit* target, int32_t damage);
  virtual void SkillHitAction(int32_t& damage, bool isCritical, Unit* attacker) {
    HitAction(damage, false, isCritical, attacker, false);
  }
  virtual void HideAction() {}
  virtual void Die(Unit* attacker);
  virtual void MoveAction();
  virtual void StandAction();
  virtual void PauseAction() {}
  virtual void ResumeAction() {}
  virtual void KnockbackAction(Fix knockBackDis, Vector2 from);
  virtual void KnockflyAction(Fix flyDis, Vector2 from);
  virtual void ExitKnockback();
  virtual void FlownupAction() {}
  virtual void ExitKnockfly();
  virtual void SetCanMove(bool canMove);
  virtual void LogicUpdate();
  virtual void OnInterval();
  virtual void SetDir(Vector2 d);
  virtual void SetManager(BattleManager* battle);
  virtual void Cleanup();
  virtual void KillEnemyAction() {}
  virtual Unit* GetAttackUnit() { return this; }
  virtual void ShowAction() {}
  virtual Skill* GetSkill(SkillType skillType) const;
  virtual void ExecuteKillTargetSkill();
  virtual void AddSkill(SkillType skillType, Skill* skill);
  virtual void RageChange(int32_t num);
  virtual void AddRage(Fix value);
  virtual void OnStoneEffect(bool isOn) { (void)isOn; }
  virtual void OnSuprtArmorEffect(bool isOn, bool showEffect) {
    (void)showEffect;
    isSuperArmor = isOn;
  }
  virtual void OnInvisibility(bool isOn) { invincible = isOn; }
  virtual void BeginTakeOff();
  virtual void MissAction() {}
  virtual Vector2 MyTelportPos();
  virtual void TelportTo(Vector2 telportPos);
  virtual void Log();

  // ---- non-virtual operations ----
  void SetAttack(int32_t value) { attack = Fix::FromInt(value); }
  void SetDefense(int32_t value) { defense = Fix::FromInt(value); }
  void SetAttack(Fix value) { attack = value; }
  void SetDefense(Fix value) { defense = value; }
  Camp enemyCamp() const { return camp == Camp::Attacker ? Camp::Defender : Camp::Attacker; }
  Fix GetRestrainVal(int32_t subArmyType) const;
  bool IsAlive() const { return isAlive && !invincible; }
  bool IsDead() const { return !isAlive || invincible; }
  void SetIsAlive(bool alive) { isAlive = alive; }
  void IncAttackerCount() { ++attackerCount; }
  void DecAttackerCount() {
    if (attackerCount > 0) --attackerCount;
  }
  void SetTarget(Unit* unit);
  void NormalAttackAction(Unit* target, int32_t damage);
  void OnRushHit(int32_t& damage);
  void WillRemoveBuff(Buff* buff);
  bool HasBuff(int32_t buffID) const;
  bool IsSkilling() const;
  void ExecutePassiveSkills();
  void ExecuteEnemyArmyDieSkill();
  void ExecuteEnemyHeroDieSkill();
  void OnArmyNumChange();
  void ExecuteBeginRushSkill();
  void EnterLineMove() { MoveAction(); }
  void LeaveLineMove() { StandAction(); }
  // Takes a skill into the unit's keeping and puts it into its slot.
  Skill* AddOwnedSkill(std::shared_ptr<Skill> skill);
  // Takes a buff into the unit's keeping: allBuffs and the list of its trigger type.
  void AttachBuff(std::shared_ptr<Buff> buff, int32_t triggerType);
  // Takes a buff off the unit (refused once the unit's death has been carried out).
  virtual void RemoveBuff(Buff* buff);
  // Releases the grid cells the unit's movement agent blocks.
  void RemoveBlockPos();

 protected:
  // Makes the movement agent in the unit's own storage (in place of any before it).
  template <class Agent>
  void PlaceMover();

 public:

  // ---- movement ----
  void LinearMotion(Vector2 vector);
  bool IsArriveMotionPos() const;
  void ContinueLinearMotion();
  void InnerFindPath(Vector2 goal);
  void InnerFindFullPath(Vector2 goal);
  void FindPath();
  TreeStatus Navigate();
  int32_t GetPathDistance() const { return pathLen; }
  // The battle's single-target choice for this unit, through SetTarget.
  virtual void FindNearestSingeTarget();
  bool IsInAttackRange() const;

  // ---- tree actions (the unit's vocabulary toward its tree files) ----
  void FindSingeTarget();
  void FindTargetInAtkRange();
  void FindTagetByType(ArmyType type);
  void FaceToTarget();
  TreeStatus IsKiteOn() const;
  TreeStatus Fire();
  void GetNearestUnit();
  void CloseToTarget();
  TreeStatus IsTargetAlive() const;
  TreeStatus TargetIsPriorType(ArmyType priorType) const;
  TreeStatus IsTargetInRange(int32_t range) const;
  void Log(std::string_view msg);
  TreeStatus ExecuteEnterSkill();
  TreeStatus IsAtkCooldown() const;
  void Flee();
  void FindTargetInSpecialRange();
  void Show() { ShowAction(); }
  void Hide() { HideAction(); }
  TreeStatus FindPriorTargetInAtkRange(ArmyType armyType, bool isContinue, int32_t rangeFactor);
  BattlePhase GetBattlePhase() const;
  void Stand();
  TreeStatus ExecuteSpecialSkill();
  TreeStatus LinearMotion();
  void FindTargetInRange(int32_t range);

  // ---- rush and knocks ----
  void EnterRush(int32_t speedFactor, int32_t rushEffect, int32_t targetNum);
  void CheckRush(Unit* other);
  void OnRushEnemy(Unit* enemy);
  void Beknock(Unit* enemy, bool isKnockFly);
  bool CheckRushOver() const;
  void ExitRush();
  TreeStatus Rush();

  // Logs through the battle's debug log (nothing before the unit joins a battle).
  void Report(std::string_view message) const;

 protected:
  // Runs the buff tick.
  void Buffinterval();
  void ClimbStep();
  void DiveStep();
  void Landed();
  // Follows a path just found: its second point, or its only one (false then).
  bool TakeNewPath(int32_t pointCount);

 private:
  bool m_knockRefused(bool canKnock) const;
  void BeginKnock(Vector2 from);
};

class HeroUnit : public Unit {
 public:
  using Unit::Unit;
  std::string_view AgentType() const override { return "HeroUnit"; }
  static constexpr int32_t MAX_RAGE = 100;

  // A HeroType value; the unit factory sets it from the hero's row.
  int32_t heroType = static_cast<int32_t>(HeroType::Defense);
  Fix timeAddRage;

  // The hero's own rage request (rage, preparation and alive checks), then the manager's.
  virtual void BeginRageSkill();
  // Starts a queued rage cast; anything but Failure counts as started.
  virtual TreeStatus BeginCastRage(bool isIgnoreHaveTargets);

  // ---- rage over time and the rage-cast state machine (hero_unit.cpp) ----
  // Battle time gathered toward the next rage gain.
  Fix m_deltaTime;
  // A cast has been requested and has not finished.
  bool isRagePrepare = false;
  // The rage skill is being cast; the scripts may read it on the main thread.
  std::atomic<bool> isCastRageing{false};
  // The next casting step is the first of a cast.
  bool isBeginCast = true;

  void LogicUpdate() override;
  void OnInterval() override;
  void TelportTo(Vector2 position) override;
  void Log() override;
  virtual void BeginJump() {}
  virtual void EndJump();
  // View hook at the first casting step.
  virtual void BeginCastRageSkill() {}

  // Tree vocabulary.
  TreeStatus RageSkill();
  void DeductRage(int32_t num);
  TreeStatus IsRageFull();
  TreeStatus IsRagePrepare() const { return isCastRageing ? TreeStatus::Success : TreeStatus::Failure; }
  TreeStatus IsHaveRageSkill() const { return rageSkill ? TreeStatus::Success : TreeStatus::Failure; }
};

// The siege kinds (turret, wall, wall point, stationed soldier) are in siege_units.h.

// A member of an air squad: flies straight with its own agent.
class AirForceUnit : public Unit {
 public:
  using Unit::Unit;
  std::string_view AgentType() const override { return "AirForceUnit"; }
  void InitMover() override;

  // ---- flying, diving and strikes (air_force_unit.cpp) ----
  static const Fix Four;  // 4, raw 16384

  bool isReady = false;
  bool isAirStrikeStatus = false;
  Skill* airStrikeSkill = nullptr;
  Skill* diveSkill = nullptr;
  Skill* attackStationSkill = nullptr;
  bool isAttackStationStatus = false;
  Vector2 divePos;
  bool m_IsRvoEnable = false;
  Fix m_DiveAreaRadius;
  bool m_IsInitDiveArea = false;

  void OnDestroy() override;
  void StandAction() override;
  void SetManager(BattleManager* battle) override;
  void Cleanup() override;
  Skill* GetSkill(SkillType skillType) const override;
  void AddSkill(SkillType skillType, Skill* skill) override;
  virtual void DiveAction();

  void FlyToTarget();
  void Landfall(int32_t speed);
  bool IsDiveComplete() const;
  void EnableRVO();
  void BeginAirStrike();
  void EnterAttackStationStatus() { isAttackStationStatus = true; }
  void ExitAttackStationStatus() { isAttackStationStatus = false; }
  void ExitAirStrikeStatus() { isAirStrikeStatus = false; }
  void ClearTarget();

  TreeStatus IsFlying() const;
  TreeStatus AirStrikeStatus() const;
  TreeStatus IsAttackStationStatus() const;
  TreeStatus IsTakeoffStatus() const;
  TreeStatus HasDiveSkill() const;
  TreeStatus HasAirStrikeSkill() const;
  TreeStatus IsSiegeBattle() const;
  TreeStatus IsAttaker() const;
  TreeStatus IsInAttackStationSkillRange() const;
  TreeStatus IsInAirStrikeRange() const;

  TreeStatus FindNoneShooterTarget();
  TreeStatus FindShooterTarget();
  TreeStatus FindStationTarget();
  TreeStatus FireStationTarget();
  TreeStatus ExecuteDiveSkill();
  TreeStatus ExecuteAirStrikeSkill();
  // Chooses and reserves a landing place; Running while none is free.
  TreeStatus CalcDivePos();

 private:
  bool FindDivePos();
  void DropAirSkills();
};

using UnitPtr = std::shared_ptr<Unit>;
using UnitList = std::vector<UnitPtr>;

}  // namespace Quarrin
