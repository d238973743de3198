#pragma once
// Squads: the agents whose trees choose targets and lead their units. The kinds the set-up
// creates are told apart here; their own rules come with the squad issue work.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "battle_sim/battle/enums.h"
#include "battle_sim/battle/records.h"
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
  // Summoned squads are not counted in the statistics.
  bool isSummon = false;
  // Set by the first-row rule; a piercing rush passes through first-row squads.
  bool isFirstRow = false;
  bool isAlive = true;
  Fix summonDelay = DEFAULT_SUMMON_DELAY;
  UnitList units;
  BattleManager* manager = nullptr;
  IHpBar* hpBar = nullptr;
  Statistics::GroupInfo* info = nullptr;

  // Copies the group record's id, camp, cell and extent.
  void InitArmyData(const ArmyGroupData& data);
  void InitTurretGroupData(const TurretGroupData& data);
  // Adopts the units sorted by index and hands them to the manager's logic loop; summoned
  // squads come here on activation.
  virtual void Init(UnitList newUnits, BattleManager* battle, bool unitsActive);
  virtual void SetSummonUnits(UnitList newUnits);

  virtual void UpdateInfo() {}
  virtual void CalcIsFirstRow() {}
  // Puts every unit that is not stationed on the ground and gives it an avoidance agent.
  virtual void InitRVO();
  // Hands the units to the manager's behaviour list (appends on every call).
  virtual void BeginUnitBehavior();
  virtual bool IsDieOff() const;
  // A dying unit leaves the squad; the last one takes the squad with it.
  virtual void RemoveUnit(Unit& unit, Unit* attacker);
  // The mean position of the units ((0, 0) without units).
  Vector2 GetCenter() const;
  virtual void Destory();
  BattlePhase GetBattlePhase() const;
};

class Hero : public Actor {
 public:
  using Actor::Actor;
  std::string_view AgentType() const override { return "Hero"; }
};

class Fighter : public Actor {
 public:
  using Actor::Actor;
  std::string_view AgentType() const override { return "Fighter"; }
};

class Shooter : public Actor {
 public:
  using Actor::Actor;
  std::string_view AgentType() const override { return "Shooter"; }
};

class AirForce : public Actor {
 public:
  explicit AirForce(TreeWorkspace* workspace);
  AirForce(UnitList units, BattleManager* manager, TreeWorkspace* workspace);
  std::string_view AgentType() const override { return "AirForce"; }
  virtual void TakeOff() {}
};

class WallActor : public Actor {
 public:
  using Actor::Actor;
  std::string_view AgentType() const override { return "WallActor"; }
  // A copy of the wall's first unit record, with its sub-unit points.
  ArmyData firstData;
};

class WallStationActor : public Actor {
 public:
  using Actor::Actor;
  std::string_view AgentType() const override { return "WallStationActor"; }
};

// Groups every wall unit of a siege for target searches.
class VirtualWallActor : public Actor {
 public:
  VirtualWallActor(BattleManager* battle, TreeWorkspace* workspace) : Actor(workspace) { manager = battle; }
  std::string_view AgentType() const override { return "VirtualWallActor"; }
  void AddWall(WallActor& wall);
};

using ActorPtr = std::shared_ptr<Actor>;
using ActorList = std::vector<ActorPtr>;

// Ascending index. Every sort of the battle is stable, so equal indexes keep their stored order
// on every device.
void SortUnitsByIndex(UnitList& list);
void SortActorsByIndex(ActorList& list);

}  // namespace Quarrin
