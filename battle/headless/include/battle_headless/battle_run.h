#pragma once
// One battle built from a set-up file and the shape of its outcome, shared by battle-cli and
// the tests.
#include <cstdint>
#include <memory>

#include "battle_sim/path_finder.h"
#include <nlohmann/json.hpp>
#include <optional>

#include "battle_headless/driver.h"
#include "battle_headless/setup.h"
#include "battle_headless/unit_factory.h"
#include "battle_headless/skill_source.h"
#include "battle_headless/tree_runtime.h"
#include "battle_sim/battle/battle_manager.h"

namespace battle_headless {

class ArmyFactory;

// The seed the battle runs with: the command line's, else the set-up's; none is a set-up error.
int32_t SeedFor(const Setup& setup, std::optional<int32_t> commandLine);
// More ticks than any battle of the set-up's length can take when its manager tree works.
int64_t TickCap(const Setup& setup);

// What a battle may be told to report besides its outcome; neither is owned, both outlive it.
struct BattleHooks {
  // The battle's own log lines; none drops them.
  Quarrin::IDebuger* debuger = nullptr;
  // Every method the battle's trees call, from set-up on.
  bt::CallObserver* calls = nullptr;
  // Makes the troop units (the client's views); empty: bare units. Never changes the battle.
  UnitMaker makeUnit;
};

// Units made, LogicMain run, the manager's BeginBattle done; cleaned up when destroyed (after
// any driver of it has ended). Throws SetupFileError.
class Battle {
 public:
  // The skill rows come from `skills` (see SkillSourceFor), shared with whoever else holds them;
  // an empty source stands for the set-up's resolved rows (a tables folder is then an error).
  Battle(const Setup& setup, const TreeLibrary& trees, int32_t seed, const SkillSource& skills,
         BattleHooks hooks = {});
  // A set-up without a tables folder: its resolved rows, or none.
  Battle(const Setup& setup, const TreeLibrary& trees, int32_t seed, BattleHooks hooks = {});
  ~Battle();
  Battle(const Battle&) = delete;
  Battle& operator=(const Battle&) = delete;

  Quarrin::BattleManager& manager() { return *m_manager; }
  TreeRuntime& runtime() { return m_runtime; }
  // Driver options for this battle: the tick cap set.
  DriverOptions Options() const;

 private:
  // Siege: this battle's plunder factors and the station squads' trees.
  void SiegeAfterSetup(const SiegeDef& siege);

  const Setup& m_setup;
  TreeRuntime m_runtime;
  // The battle's grid path finder: the set-up's area and cell, with its blocks put down.
  std::unique_ptr<Quarrin::PathFinder> m_pathFinder;
  std::unique_ptr<Quarrin::BattleManager> m_manager;
  // Summons: builds the squads of the set-up's summon prototypes.
  std::unique_ptr<ArmyFactory> m_armies;
};

// {"result", "frameCount", "battleTime", "seed", "statistics", "hash"}; battleTime as its raw value.
nlohmann::ordered_json OutcomeJson(const DriveResult& result, int32_t seed);

}  // namespace battle_headless
