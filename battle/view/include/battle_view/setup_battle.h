#pragma once
// A battle built from a set-up file: the set-up reader, its trees, the skill rows of its tables
// folder (read as battle-cli reads them) and the headless unit and army factories. Main thread;
// the battle is stepped by a driver and cleaned up when this goes (after the driver has ended).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "battle_headless/battle_run.h"
#include "battle_headless/setup.h"
#include "battle_headless/skill_source.h"
#include "battle_headless/tree_runtime.h"

namespace battle_view {

// Where a program keeps its sample battle set-ups (the scripts' sample reads it through a
// binding); installed with Tolvane::CurrentScope.
struct BattleSampleFolder {
  std::filesystem::path folder;
};

class SetupBattle {
 public:
  // Throws battle_headless::SetupFileError naming the file and field.
  SetupBattle(const std::filesystem::path& file, std::optional<int32_t> seed, Quarrin::IDebuger* debuger = nullptr,
              battle_headless::UnitMaker makeUnit = {});
  ~SetupBattle();
  SetupBattle(const SetupBattle&) = delete;
  SetupBattle& operator=(const SetupBattle&) = delete;

  Quarrin::BattleManager& manager() { return m_battle->manager(); }
  const battle_headless::Setup& setup() const { return m_setup; }
  int32_t seed() const { return m_seed; }
  // More ticks than the battle can take when its manager tree works.
  int64_t tickCap() const { return battle_headless::TickCap(m_setup); }

 private:
  battle_headless::Setup m_setup;
  int32_t m_seed = 0;
  std::unique_ptr<battle_headless::TreeLibrary> m_trees;
  battle_headless::SkillSource m_skills;
  std::unique_ptr<battle_headless::Battle> m_battle;
};

}  // namespace battle_view
