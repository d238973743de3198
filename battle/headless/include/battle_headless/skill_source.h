#pragma once
// Where the headless battle's skill rows come from. The table engine is not part of the
// headless library: a program that links it installs a loader, which reads the tables folder
// a set-up names (Skill.txt, Buff.txt, SkillValueType.txt).
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "battle_headless/setup.h"
#include "battle_headless/unit_factory.h"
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

// Main thread, before any battle is built.
void SetSkillTableLoader(SkillTableLoader loader);

// The rows of the set-up's tables folder, loaded on the first call for that folder (later
// calls, from any thread, share them); the embedded rows of a resolved set-up (installed in
// Quarrin::Tables on the first call); an empty source when the set-up names neither.
// Throws SetupFileError when it names one and no loader is installed or loading fails.
SkillSource SkillSourceFor(const Setup& setup);

}  // namespace battle_headless
