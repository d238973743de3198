#pragma once
// game-client --offline --battle: one battle of a set-up file fought by the battle driver in
// a world of its own, with no peers; prints battle-cli's outcome JSON plus the "BattleFacade"
// notifications.
#include <cstdint>
#include <optional>
#include <string>

struct OfflineBattleArgs {
  std::string setup;
  std::optional<int32_t> seed;
  int32_t fps = 30;
  int32_t speed = 1;
  std::optional<int32_t> pauseAt;
  std::optional<int32_t> resumeAt;
  std::optional<int32_t> skipAt;
  std::optional<int32_t> exitAt;
  bool stepped = false;
  // Where the per-frame view lines go ("-": standard output); empty: none.
  std::string viewLog;
};

// 0 ok, 1 battle error, 2 bad set-up (its line names the file and field).
int RunOfflineBattle(const OfflineBattleArgs& args);
