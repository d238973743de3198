#pragma once
// game-client --battle: the scripts fight the battle of a set-up file on the battle driver (after
// an offline start-up, or after the login); the program steps the frames, gives the command
// line's battle commands at their logic frames and prints battle-cli's outcome JSON plus the
// "BattleFacade" notifications.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "battle_headless/replay.h"

namespace engine {
class World;
}
namespace battle_view {
struct BattleSampleRun;
}

struct BattleSampleArgs {
  std::string setup;
  std::optional<int32_t> seed;
  int32_t fps = 30;
  int32_t speed = 1;
  std::optional<int32_t> pauseAt;
  std::optional<int32_t> resumeAt;
  std::optional<int32_t> skipAt;
  std::optional<int32_t> exitAt;
  bool stepped = false;
  bool stay = false;       // --stay: a deployment that did not open leaves the client in its scene
  std::string effectsLog;  // --effects-log FILE
  std::string viewLog;     // --view-log FILE ("-": standard output)
  bool manual = false;     // --manual
  std::vector<battle_headless::HandCast> casts;  // --cast HERO@F
};

// Reads the set-up once before anything starts: false after writing the reason (file and field)
// to standard error; with `casts`, also when its battle type takes no hand casts.
bool CheckBattleSetup(const std::string& file, bool casts = false);

// Steps the booted world until the scripts' battle is over (paced in real time unless stepped;
// an online run is paced until the battle begins, the peers' replies take real time) and prints
// the outcome. `startupFailed` tells when the start-up stopped short of the game scene.
// 0 ok, 1 battle or start-up error, 2 a set-up the scripts could not build.
int RunBattleSample(engine::World& world, battle_view::BattleSampleRun& run, const BattleSampleArgs& args,
                    bool online, const std::function<bool()>& startupFailed);
