#include "battle_view/setup_battle.h"

#include "battle_view/skill_tables.h"
#include "engine/console.h"

namespace battle_view {

SetupBattle::SetupBattle(const std::filesystem::path& file, std::optional<int32_t> seed, Quarrin::IDebuger* debuger,
                         battle_headless::UnitMaker makeUnit)
    : m_setup(battle_headless::ReadSetup(file)), m_seed(battle_headless::SeedFor(m_setup, seed)) {
  m_trees = std::make_unique<battle_headless::TreeLibrary>(
      m_setup.trees, [](std::string_view line) { engine::Console::Current().Write(engine::Channel::Plain, line); });
  m_skills = battle_headless::SkillSourceFor(m_setup, SkillTableLoader());
  battle_headless::BattleHooks hooks;
  hooks.debuger = debuger;
  hooks.makeUnit = std::move(makeUnit);
  m_battle = std::make_unique<battle_headless::Battle>(m_setup, *m_trees, m_seed, m_skills, hooks);
}

SetupBattle::~SetupBattle() = default;

}  // namespace battle_view
