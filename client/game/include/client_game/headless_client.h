#pragma once
// One whole client as game-client runs it, headless, over a game context: the client's types,
// start-up screens and scenes, the pages' asset source, the managers the first frame needs, the
// run's requests to the scripts, the fake sound engine and a headless player that presses the
// start-up screen's buttons. Make it on the context's thread after the context's console sinks
// and before the world boots; it lives as long as the world steps.
#include <filesystem>
#include <functional>
#include <string>

#include "battle_view/setup_battle.h"
#include "client_game/game_context.h"
#include "client_game/run_sample.h"
#include "client_startup/headless_player.h"
#include "core/current.h"

struct HeadlessClientSetup {
  // Replaces the settings' configuration servers once the settings are loaded; empty: keeps them.
  std::string configServer;
  // Builds the start-up scene's objects instead of the start-up loader that walks against the
  // peers (an offline start-up); its component types are the caller's to register.
  std::function<void()> startupScene;
  // What the scripts show once in the game scene, and the account they log in as.
  RunSample run;
  // Where the scripts' sample battles are read from.
  std::filesystem::path battles;
  // The battle a --battle run asks for (outlives the client); null for none.
  battle_view::BattleSampleRun* battle = nullptr;
};

class HeadlessClient {
 public:
  HeadlessClient(GameContext& context, HeadlessClientSetup setup);
  HeadlessClient(const HeadlessClient&) = delete;
  HeadlessClient& operator=(const HeadlessClient&) = delete;

  Tolvane::HeadlessPlayer& player() { return *player_; }
  const RunSample& run() const { return run_; }

 private:
  RunSample run_;
  battle_view::BattleSampleFolder samples_;
  Tolvane::CurrentScope<RunSample> runScope_;
  Tolvane::CurrentScope<battle_view::BattleSampleFolder> samplesScope_;
  Tolvane::CurrentScope<battle_view::BattleSampleRun> battleScope_;
  Tolvane::HeadlessPlayer* player_ = nullptr;
};
