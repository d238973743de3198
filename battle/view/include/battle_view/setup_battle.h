#pragma once
// A battle built from a set-up file: the set-up reader, its trees, the skill rows of its tables
// folder (read as battle-cli reads them) and the headless unit and army factories. Main thread;
// the battle is stepped by a driver and cleaned up when this goes (after the driver has ended).
#include "battle_headless/replay.h"
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle_headless/battle_run.h"
#include "battle_headless/setup.h"
#include "battle_headless/skill_source.h"
#include "battle_headless/tree_runtime.h"

namespace battle_headless {
class CallLog;
}

namespace battle_view {

// Where a program keeps its sample battle set-ups (the scripts' sample reads it through a
// binding); installed with Tolvane::CurrentScope.
struct BattleSampleFolder {
  std::filesystem::path folder;
};

class SetupBattle;

// The battle a program asks its scripts to fight (game-client --battle), installed with
// Tolvane::CurrentScope: what to fight, and what the scripts report back while they fight it.
struct BattleSampleRun {
  std::filesystem::path setup;
  std::optional<int32_t> seed;
  int32_t speed = 1;
  bool stepped = false;  // the battle runs through the driver's manual pump

  // Filled by the scripts: the battle they built (held until the program is done with it), the
  // "BattleFacade" notifications and the result page's opening in order, and why they could not
  // build the battle.
  std::shared_ptr<SetupBattle> battle;
  std::vector<std::string> notices;
  bool resultShown = false;
  std::string refused;
  // --effects-log: where the effect factory's port calls go (empty: nowhere), and the log the
  // scripts' factory keeps.
  std::filesystem::path effectsLog;
  std::shared_ptr<battle_headless::CallLog> effectCalls;
  // --manual and --cast: the player casts by hand, and these presses reach the driver's
  // before-tick hook when the battle starts.
  bool manual = false;
  std::vector<battle_headless::HandCast> casts;
  // --sample deploy=STAGE: the stage the scripts deploy (0: none), where the deployment's set-up
  // is written, and the sample battles' folder (its trees and tables). `playDeployInput` feeds
  // the input file's touches from the current frame on and answers the frame after the last;
  // the program calls `afterDeployInput` once that frame has been stepped. `deployFailed`: why
  // no deployment opened (the program stops with it).
  int32_t deployStage = 0;
  std::filesystem::path deploySetup, samples;
  std::function<uint64_t()> playDeployInput;
  uint64_t deployInputEnd = 0;
  std::function<void()> afterDeployInput;
  std::string deployFailed;
};

class SetupBattle {
 public:
  // Throws battle_headless::SetupFileError naming the file and field.
  SetupBattle(const std::filesystem::path& file, std::optional<int32_t> seed, Quarrin::IDebuger* debuger = nullptr,
              battle_headless::UnitMaker makeUnit = {});
  // A battle the scripts put together: the file gives the unit types, trees, tables and area,
  // and `chosen` which of its heroes and squads fight and where. Each hero record names a
  // hero of the file by id and each army group a squad by id; the record's camp, index and
  // placement replace the file's, a non-empty ai replaces its tree, and a group with army
  // records fields that many of the squad's units, first first. The seed is the record's
  // randomSeed when not 0, else the file's. Throws SetupFileError naming the record.
  SetupBattle(const std::filesystem::path& file, const Quarrin::BattleInfo& chosen,
              Quarrin::IDebuger* debuger = nullptr, battle_headless::UnitMaker makeUnit = {});
  ~SetupBattle();
  SetupBattle(const SetupBattle&) = delete;
  SetupBattle& operator=(SetupBattle&&) = delete;
  SetupBattle& operator=(const SetupBattle&) = delete;

  Quarrin::BattleManager& manager() { return m_battle->manager(); }
  const battle_headless::Setup& setup() const { return m_setup; }
  int32_t seed() const { return m_seed; }
  // More ticks than the battle can take when its manager tree works.
  int64_t tickCap() const { return battle_headless::TickCap(m_setup); }

 private:
  void Build(Quarrin::IDebuger* debuger, battle_headless::UnitMaker makeUnit);

  battle_headless::Setup m_setup;
  int32_t m_seed = 0;
  std::unique_ptr<battle_headless::TreeLibrary> m_trees;
  battle_headless::SkillSource m_skills;
  std::unique_ptr<battle_headless::Battle> m_battle;
};

}  // namespace battle_view
