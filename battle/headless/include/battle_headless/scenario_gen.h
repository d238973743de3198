#pragma once
// Generated battle set-ups: N units of one mix of kinds, laid out in squads of five, the
// attackers along the bottom of the area and the defenders along the top. The same options
// give the same file, byte for byte: the placement jitter comes from the seed, which is also
// the battle's seed. The units use the sample trees and skill rows (sample/battles).
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle_headless/setup.h"

namespace battle_headless {

enum class ScenarioMix { Melee, Ranged, Buffs, Siege, Air };

// "melee", "ranged", "buffs", "siege", "air"; false for anything else.
bool ParseScenarioMix(std::string_view text, ScenarioMix& mix);

struct ScenarioOptions {
  int32_t units = 10;  // both sides together, 2 to kMaxUnits
  ScenarioMix mix = ScenarioMix::Melee;
  int32_t seed = 1;
  // Battle length in whole seconds.
  int32_t seconds = 60;
  // The set-up's "trees" and "tables" folders, relative to where the file will be.
  std::string trees = "trees";
  std::string tables = "tables";
};

struct Scenario {
  nlohmann::ordered_json setup;
  // What was written in place of what was asked for, one line each (empty when the mix is
  // built as asked).
  std::vector<std::string> notes;
};

constexpr int32_t kMaxScenarioUnits = 5000;

// Throws std::invalid_argument for a unit count out of range.
Scenario GenerateScenario(const ScenarioOptions& options);

// A generated scenario read as a set-up, its trees and tables those of the `samples` folder
// (for programs that build battles without writing a file).
Setup ScenarioSetup(ScenarioOptions options, const std::filesystem::path& samples);

}  // namespace battle_headless
