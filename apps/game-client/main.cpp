// game-client: the client running headless on the sample package, logging to stdout.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/game_event_manager.h"
#include "core/logger.h"
#include "core/updater.h"
#include "core_startup/startup_loader.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace {

struct Args {
  uint64_t frames = 0;
  double seconds = 0;
  std::filesystem::path dataDir = "build/client-data";
};

bool ParseNumber(std::string_view text, double& out) {
  char* end = nullptr;
  std::string s(text);
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && out >= 0;
}

int Usage() {
  std::fprintf(stderr, "usage: game-client [--frames N] [--seconds S] [--data-dir DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    double n = 0;
    if (a == "--frames" && i + 1 < argc && ParseNumber(argv[i + 1], n)) {
      args.frames = static_cast<uint64_t>(n);
      ++i;
    } else if (a == "--seconds" && i + 1 < argc && ParseNumber(argv[i + 1], n)) {
      args.seconds = n;
      ++i;
    } else if (a == "--data-dir" && i + 1 < argc) {
      args.dataDir = argv[++i];
    } else {
      return Usage();
    }
  }

  std::error_code ec;
  std::filesystem::create_directories(args.dataDir, ec);
  engine::World::Options options;
  options.echoConsole = false;
  options.app.persistentDataPath = args.dataDir;
  options.app.temporaryCachePath = args.dataDir / "cache";
  engine::World world(options);
  world.console().AddSink([](const engine::ConsoleEntry& e) {
    const char* tag = e.channel == engine::Channel::Plain     ? ""
                      : e.channel == engine::Channel::Warning ? "warning: "
                                                              : "error: ";
    std::printf("%s%s\n", tag, e.text.c_str());
    std::fflush(stdout);
  });

  Tolvane::RegisterStartupTypes(world.types());
  world.scenes().Register(0, "startup", engine::SceneDesc::FromBuilder([] {
                            engine::SceneObject::Create("StartupLoader").AddComponent<Tolvane::StartupLoader>();
                          }));
  world.scenes().Register(1, "empty", {});

  GameEventManager::CreateInstance();
  Updater::Instance();
  world.Boot();
  engine::RealtimeRunner runner(world);
  uint64_t ran = runner.Run(args.frames, args.seconds);
  Tolvane::Logger::LogFormat("[game-client] stopped after {0} frames", {engine::Value(static_cast<int64_t>(ran))});
  return world.app().exitCode();
}
