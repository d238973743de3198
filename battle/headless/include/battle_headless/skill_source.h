#pragma once
// Where the headless battle's skill rows come from. The table engine is not part of the
// headless library: a program that links it passes a loader, which reads the tables folder a
// set-up names (Skill.txt, Buff.txt, SkillValueType.txt). A loaded source holds read-only rows:
// battles that share it, on any threads, share those rows and nothing else.
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "battle_headless/setup.h"
#include "battle_headless/unit_factory.h"
#include "battle_sim/battle/battle_config.h"
#include "battle_sim/battle/config_ports.h"

namespace battle_headless {

struct SkillSource {
  std::shared_ptr<const Quarrin::ISkillTable> table;
  UnitFactory::BuffInit initBuff;
  // Resolved rows: the value types, and the ids of every row (for battle-cli resolve).
  std::shared_ptr<const Quarrin::ISkillValueTypeTable> valueTypes;
  std::vector<int32_t> skillIds;
  std::vector<int32_t> valueTypeIds;
};

// Reads the tables of a folder; throws SetupFileError naming the file, row and column.
using SkillTableLoader = std::function<SkillSource(const std::filesystem::path& folder)>;

// The embedded rows of a resolved set-up; the rows of its tables folder, read by `loader`; an
// empty source when the set-up names neither. Throws SetupFileError when it names a folder and
// there is no loader, or loading fails.
SkillSource SkillSourceFor(const Setup& setup, const SkillTableLoader& loader);

// The configuration of one battle of the set-up: the source's tables and the set-up's damage
// rule parameters.
Quarrin::BattleConfig ConfigFor(const Setup& setup, const SkillSource& skills);

}  // namespace battle_headless
