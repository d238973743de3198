#pragma once
// Quarrin::LogicMain: turns a set-up record into a running battle manager. Holds no state.
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/records.h"

namespace Quarrin {

// A set-up record that cannot become a battle; no manager is returned.
class SetupError : public std::runtime_error {
 public:
  explicit SetupError(const std::string& what) : std::runtime_error(what) {}
};

class LogicMain {
 public:
  // Main thread. Takes the record (and its workspace) over; throws SetupError.
  static std::unique_ptr<BattleManager> BeginBattle(std::unique_ptr<BattleInfo> info);
  // Turns the unit's set-up stats into its base values; once per unit.
  static void InitBaseAttribute(Unit& unit);
  // The first unit of every hero squad by config id, attackers first: how recorded and hand
  // casts name their heroes. Throws SetupError when two heroes share a config id.
  static std::map<int32_t, HeroUnit*> HeroesByConfigID(const BattleManager& manager);

 private:
  static void CreateHero(BattleManager& manager, HeroData& data);
  static void CreateArmyGroup(BattleManager& manager, ArmyGroupData& data);
  static void CreateWall(BattleManager& manager, ArmyGroupData& data);
  static void CreateWallStation(BattleManager& manager, ArmyGroupData& data);
  static void CreateVirtualWall(WallActor& wall);
  static void CreateTurret(BattleManager& manager, std::vector<TurretGroupData>& groups);
  static ActorPtr CreateActor(BattleManager& manager, AIType aiType, UnitList units);
  static void ReadSkillCastInfo(BattleManager& manager, const BattleInfo& info);
};

}  // namespace Quarrin
