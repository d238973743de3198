/*
 * Picks the skill tables for a battle in a fixed order and copies them into its config: resolved
 * tables win, no table names gives an empty source, otherwise the loader must exist.
 */
#include "battle_headless/skill_source.h"

namespace battle_headless {

SkillSource SkillSourceFor(const Setup& setup, const SkillTableLoader& loader) {
  if (setup.resolvedTables) return *setup.resolvedTables;
  if (setup.tables.empty()) return {};
  if (!loader) throw setup.Error("tables", "this program reads no table files");
  return loader(setup.tables);
}

Quarrin::BattleConfig ConfigFor(const Setup& setup, const SkillSource& skills) {
  Quarrin::BattleConfig config;
  config.skillTable = skills.table;
  config.skillValueTable = skills.valueTypes;
  config.defParameter = setup.battle.defParameter;
  return config;
}

}  // namespace battle_headless
