#pragma once
// Set-up steps every offline sample run shares.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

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

// The world an offline sample runs in: console lines stay off standard output (notices go to
// standard error), and a stepped run gets a manual clock that the sample advances itself.
class SampleWorld {
 public:
  explicit SampleWorld(bool stepped)
      : clock_(stepped ? std::make_shared<engine::ManualClock>() : nullptr), world_(OptionsFor(clock_)) {
    EchoNoticesToStderr(world_);
  }
  engine::World& world() { return world_; }
  engine::ManualClock* manualClock() const { return clock_.get(); }  // null on the real clock

 private:
  static engine::World::Options OptionsFor(const std::shared_ptr<engine::ManualClock>& clock) {
    engine::World::Options options;
    options.echoConsole = false;
    if (clock) options.clock = clock;
    return options;
  }
  std::shared_ptr<engine::ManualClock> clock_;
  engine::World world_;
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
