#pragma once
// Set-up steps every offline sample run shares.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "client_game/game_context.h"
#include "engine/clock.h"
#include "engine/console.h"
#include "engine/world.h"
#include "platform_inputfile/input_file.h"
#include "resources/resource_manager.h"

namespace game_client {

// Everything but plain lines goes to standard error, after the program's name.
inline void EchoNoticesToStderr(engine::World& world) {
  world.console().AddSink([](const engine::ConsoleEntry& e) {
    if (e.channel != engine::Channel::Plain) std::fprintf(stderr, "game-client: %s\n", e.text.c_str());
  });
}

// The options of an offline sample's world: console lines stay off standard output, and a
// stepped run gets a manual clock that the sample advances itself.
inline engine::World::Options SampleOptions(const std::shared_ptr<engine::ManualClock>& clock) {
  engine::World::Options options;
  options.echoConsole = false;
  if (clock) options.clock = clock;
  return options;
}

// Every line on standard error, notices tagged by their channel ("warning: ", "error: "), for a
// sample whose standard output carries only its outcome.
inline void EchoAllToStderr(engine::World& world) {
  world.console().AddSink([](const engine::ConsoleEntry& e) {
    const char* tag = e.channel == engine::Channel::Plain     ? ""
                      : e.channel == engine::Channel::Warning ? "warning: "
                                                              : "error: ";
    std::fprintf(stderr, "%s%s\n", tag, e.text.c_str());
  });
}

// The world an offline sample runs in (notices go to standard error).
class SampleWorld {
 public:
  explicit SampleWorld(bool stepped)
      : clock_(stepped ? std::make_shared<engine::ManualClock>() : nullptr), world_(SampleOptions(clock_)) {
    EchoNoticesToStderr(world_);
  }
  engine::World& world() { return world_; }
  engine::ManualClock* manualClock() const { return clock_.get(); }  // null on the real clock

 private:
  std::shared_ptr<engine::ManualClock> clock_;
  engine::World world_;
};

// The same world owned by a game context of its own, for a sample that needs a client's
// managers (its table set, the deployment's state ...); every line goes to standard error.
class SampleContext {
 public:
  explicit SampleContext(bool stepped)
      : clock_(stepped ? std::make_shared<engine::ManualClock>() : nullptr), context_(SampleOptions(clock_)) {
    EchoAllToStderr(context_.world());
  }
  GameContext& context() { return context_; }
  engine::World& world() { return context_.world(); }
  engine::ManualClock* manualClock() const { return clock_.get(); }  // null on the real clock

 private:
  std::shared_ptr<engine::ManualClock> clock_;
  GameContext context_;
};

// Feeds the input file's entries to the world; answers the last frame that has one.
inline uint64_t InstallInput(engine::World& world, std::vector<inputfile::Entry> input) {
  uint64_t last = 0;
  for (const auto& e : input) last = std::max<uint64_t>(last, e.frame);
  inputfile::Install(world.input(), std::move(input));
  return last;
}

// Starts the resource manager on the sample package; false, with the line, when it cannot.
inline bool MountSamplePackage(const char* package) {
  Tolvane::ResourceManager::SetPackagePath(package);
  Tolvane::ResourceManager::Initialize();
  if (Tolvane::ResourceManager::IsInitialized()) return true;
  std::fprintf(stderr, "game-client: the sample package %s could not be mounted\n", package);
  return false;
}

}  // namespace game_client
