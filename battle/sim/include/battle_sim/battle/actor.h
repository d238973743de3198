#pragma once
// Squads: the agents whose trees choose enemy squads and targets, move their units in formation,
// share targets out and walk them forward. Every search walks a list in stored order, compares
// squared distances with a strict "less than" and so keeps the first of equal candidates.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "battle_sim/battle/enums.h"
#include "battle_sim/battle/records.h"
#include "battle_sim/battle/siege_units.h"
#include "battle_sim/battle/statistics.h"
#include "battle_sim/battle/tree_agent.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/math/fix.h"

namespace Quarrin {

class BattleManager;
class IHpBar;

class Actor : public TreeAgent {
 public:
  static const Fix DEFAULT_SUMMON_DELAY;  // 2 s, raw 8192

  // A summoned squad: its units come later through SetSummonUnits and Init.
  explicit Actor(TreeWorkspace* workspace) : TreeAgent(workspace) {}
  // Init(units, manager, true).
  Actor(UnitList units, BattleManager* manager, TreeWorkspace* workspace);
  std::string_view AgentType() const override { return "Actor"; }

  int32_t index = 0;
  int32_t id = 0;
  Camp camp = Camp::Defender;
  int32_t row = 0;
  int32_t column = 0;
  int32_t rowNum = 0;
  int32_t columnNum = 0;
  AIType aiType = AIType::Figher;
  ArmyType armyType = ArmyType::Fighter;
  bool isHero = false;
  bool isAirForce = false;
  bool isLongRangeAtk = false;
  // Summoned squads are not counted in the statistics (they share the summoner's line).
  bool isSummon = false;
  // Set by the first-row rule; a piercing rush passes through first-row squads.
  bool isFirstRow = false;
  bool isAlive = true;
  bool isSecondLife = false;
  int32_t attackCount = 0;
  int64_t totalHp = 0;
  // The presentation's: texts floating above the squad.
  int32_t buffInfoCount = 0;
  std::vector<int32_t> floatBuffs;
  Fix summonDelay = DEFAULT_SUMMON_DELAY;
  UnitList units;
  BattleManager* manager = nullptr;
  IHpBar* hpBar = nullptr;
  Statistics::GroupInfo* info = nullptr;
  // The enemy squad this squad has chosen.
  Actor* target = nullptr;

  // Copies the group record's id, camp, cell and extent.
  void InitArmyData(const ArmyGroupData& data);
  void InitTurretGroupData(const TurretGroupData& data);
  // Adopts the units sorted by index and hands them to the manager's logic loop; summoned
  // squads come here on activation.
  virtual void Init(UnitList newUnits, BattleManager* battle, bool unitsActive);
  virtual void SetSummonUnits(UnitList newUnits);

  // Centre and total hit points; an empty squad keeps its last values.
  virtual void UpdateInfo();
  // Start loading what UpdateInfo reads, in three stages, each once the one before is in: the
  // squad's own lines, its list of units, the units' lines. Hints only.
  void PrefetchSelf() const;
  void PrefetchList() const;
  void PrefetchUnits() const;
  // Before the squad's tree runs (once its list is in): the runtime's state of the squad and
  // the units' first lines, which hold theirs.
  void PrefetchTrees() const;
  virtual bool IsDieOff() const;
  virtual void SetSecoundLife() { isSecondLife = true; }
  // This squad's nearest unit that can be attacked, as the unit to aim at.
  virtual Unit* GetNearestOne(const Unit& from);
  virtual void CalcIsFirstRow();
  virtual void Destory();

  // Puts every unit that is not stationed on the ground and gives it an avoidance agent.
  virtual void InitRVO();
  // Hands the units to the manager's behaviour list (appends on every call).
  virtual void BeginUnitBehavior();
  // A dying unit leaves the squad; the last one takes the squad with it.
  virtual void RemoveUnit(Unit& unit, Unit* attacker);

  // ---- state ----
  Vector2 Center() const { return m_Center; }
  Vector2 GetCenter() const { return m_Center; }
  Camp enemyCamp() const { return camp == Camp::Attacker ? Camp::Defender : Camp::Attacker; }
  int32_t GetStar() const;
  // At least one unit alive and not invincible.
  bool CanAttack() const;
  // Every unit flies (true for an empty squad).
  bool IsAllFlying() const;
  BattlePhase GetBattlePhase() const;

  // ---- targets ----
  void SelectUnitTarget(Unit& unit);
  Unit* FindSingleTarget(Unit& unit);
  Actor* FindNearestEnemy() const;
  Actor* FindNearestTarget(ArmyType excludeType) const;
  Actor* FindNearestTargetOnlyType(ArmyType type) const;
  static Unit* FindNearestUnit(const Unit& from, const Actor& actor);
  Unit* FindNoneShooterTarget(const Unit& from);
  Unit* FindShooterTarget(const Unit& from);
  Actor* FindStationTarget() const;
  Unit* FindStationTarget(const Unit& from);
  Unit* GetNearestUnitTarget(const Unit& unit);
  Unit* FindMinAttackerUnit();
  Unit* GetMinAttackerTarget();
  int32_t GetTargetMaxAttackerCount() const;

  // ---- formation and movement (tree actions) ----
  TreeStatus RuleMove();
  TreeStatus IsTargetDieOff() const;
  void AverageDistribution();
  void CalcLinearMotionPos();
  TreeStatus LinearMotion();
  void StopBehavior();

 protected:
  // The enemy squads of this squad's side.
  const std::vector<std::shared_ptr<Actor>>* EnemyList() const;
  // Takes the units, sorted by index, into the squad without switching their agents.
  void AdoptUnits(UnitList newUnits, BattleManager* battle);
  // Makes one unit this squad's member in `manager`'s battle and counts its health.
  void AdoptUnit(const UnitPtr& u);

  Vector2 m_Center;
};

class Hero : public Actor {
 public:
  using Actor::Actor;
  Hero(UnitList units, BattleManager* manager, TreeWorkspace* workspace);
  std::string_view AgentType() const override { return "Hero"; }
  void InitData(const HeroData& data);
};

class Fighter : public Actor {
 public:
  using Actor::Actor;
  std::string_view AgentType() const override { return "Fighter"; }
  Actor* FindSameColumnEnemy() const;
};

class Shooter : public Actor {
 public:
  using Actor::Actor;
  // In a siege the units search their paths over the whole grid.
  Shooter(UnitList units, BattleManager* manager, TreeWorkspace* workspace);
  std::string_view AgentType() const override { return "Shooter"; }
  Actor* FindNearest3Column() const;
};

class AirForce : public Actor {
 public:
  explicit AirForce(TreeWorkspace* workspace);
  AirForce(UnitList units, BattleManager* manager, TreeWorkspace* workspace);
  std::string_view AgentType() const override { return "AirForce"; }

  bool isDiving = false;

  void SetSummonUnits(UnitList newUnits) override;
  void RemoveUnit(Unit& unit, Unit* attacker) override;
  virtual void TakeOff();
  void CheckIsFly();
  TreeStatus FindNearestAirForce();
  void FindNearestEnemyActor();
  void FindNearestLandTarget();
  void FindNearestStationTarget();
  void FindNearestWall();
  TreeStatus IsFlying() const;
  TreeStatus IsDiving() const { return isDiving ? TreeStatus::Success : TreeStatus::Failure; }
};

class WallActor : public Actor {
 public:
  explicit WallActor(TreeWorkspace* workspace) : Actor(workspace) {}
  // A defender squad over the wall units in the order given; its centre is fixed from here on.
  WallActor(UnitList units, BattleManager* manager, TreeWorkspace* workspace);
  std::string_view AgentType() const override { return "WallActor"; }
  void UpdateInfo() override {}
  // Down as soon as its wall unit is dead or invincible.
  bool IsDieOff() const override;
  // Every wall unit enters its second life.
  void SetSecoundLife() override;
  void CalcIsFirstRow() override { isFirstRow = false; }
  // A copy of the wall's first unit record, with its sub-unit points.
  ArmyData data;
};

class WallStationActor : public Actor {
 public:
  explicit WallStationActor(TreeWorkspace* workspace) : Actor(workspace) {}
  // A defender squad over the units sorted by index; their agents keep their active switch.
  WallStationActor(UnitList units, BattleManager* manager, TreeWorkspace* workspace);
  std::string_view AgentType() const override { return "WallStationActor"; }
  void CalcIsFirstRow() override { isFirstRow = false; }
};

// Groups every wall unit of a siege for target searches; its units are the walls' sub-units.
class VirtualWallActor : public Actor {
 public:
  VirtualWallActor(BattleManager* battle, TreeWorkspace* workspace) : Actor(workspace) { manager = battle; }
  std::string_view AgentType() const override { return "VirtualWallActor"; }
  void AddWallActor(WallActor& actor);
  // The least-attacked nearest wall sub-unit.
  Unit* GetNearestOne(const Unit& from) override;
  void Destory() override;

  std::vector<WallActor*> wallActors;
  std::vector<WallUnit*> walls;
  UnitList m_PriorityList;
};

using ActorPtr = std::shared_ptr<Actor>;
using ActorList = std::vector<ActorPtr>;

// Ascending index. Every sort of the battle is stable, so equal indexes keep their stored order
// on every device.
void SortUnitsByIndex(UnitList& list);
void SortActorsByIndex(ActorList& list);

}  // namespace Quarrin
