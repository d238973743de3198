#pragma once
// Rage casts by hand and battle replays for the headless runner.
//
// A hand cast "HERO@F" is the player's button for the hero with config id HERO, pressed just
// before logic frame F: the request goes through the manager's request queue and, when the
// hero's rage is full, fires in frame F.
//
// A replay file holds a battle's set-up, its seed and the rage casts its result record lists:
//   {"format": 1, "seed": 7, "setup": {...a set-up...},
//    "rageSkillCastInfos": [{"heroID": 1001, "index": 1, "frame": 120, "isIgnoreHaveTargets": true}]}
// The set-up's folders are relative to the replay file. A replay file is outside input: every
// error names the file and the field.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle_headless/setup.h"
#include "battle_sim/battle/battle_manager.h"

namespace battle_headless {

struct HandCast {
  int32_t heroID = 0;
  int32_t frame = 0;
};

// "HERO@F" with a hero id and a frame of 1 or more; none for anything else.
std::optional<HandCast> ParseHandCast(std::string_view text);

// The battle types whose heroes the player may cast by hand.
bool IsManualBattleType(Quarrin::BattleType type);

// Presses the buttons of `casts` on a built battle: the result goes into DriverOptions::beforeTick.
// Heroes are found by config id, attackers first, as a replay finds them; an id that is on the
// field twice, or not at all, is a SetupFileError.
std::function<void(Quarrin::BattleManager&, int32_t nextFrame)> HandCastRequests(
    Quarrin::BattleManager& manager, const std::vector<HandCast>& casts, const Setup& setup);

// The replay file text of a battle run from `setupFile` (its folders rewritten relative to
// `replayFile`'s folder). Throws SetupFileError when the set-up cannot be read.
std::string ReplayText(const std::filesystem::path& setupFile, const std::filesystem::path& replayFile, int32_t seed,
                       const std::vector<Quarrin::Statistics::RageSkillCastInfo>& casts);

struct Replay {
  Setup setup;  // isPlayBack set, the casts in rageSkillCastInfos
  int32_t seed = 0;
};

// Parses replay text; `baseDir` resolves the set-up's folders (which must exist when checkTrees).
Replay ParseReplay(std::string_view text, std::string_view fileName, const std::filesystem::path& baseDir,
                   bool checkTrees = true);
Replay ReadReplay(const std::filesystem::path& file);

}  // namespace battle_headless
