#pragma once
// Skill rows carried inside a set-up file ("resolvedTables"): exactly what the battle reads
// through its table ports (skill rows with their built buff slots, value types), so a program
// without the table engine runs a table-driven battle. `battle-cli resolve` writes them from a
// tables folder; ParseSetup reads them back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle_headless/skill_source.h"

namespace battle_headless {

struct Setup;

// The rows of a source as JSON: every skill of `skillIds` as GetData gives it, its buff slots
// filled by the source's initBuff for no performer; every value type of `valueTypeIds`.
nlohmann::ordered_json ResolveTables(const SkillSource& source, const std::vector<int32_t>& skillIds,
                                     const std::vector<int32_t>& valueTypeIds);

// The in-memory ports of a "resolvedTables" object; throws the set-up's error naming the
// field for anything malformed.
SkillSource ReadResolvedTables(const Setup& setup, const nlohmann::json& tables, const std::string& path);

}  // namespace battle_headless
