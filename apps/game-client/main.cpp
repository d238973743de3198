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
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "resources/archive_drive.h"
#include "resources/resource_manager.h"

namespace {

#ifndef GC_SAMPLE_APP_PACKAGE
#define GC_SAMPLE_APP_PACKAGE ""
#endif

struct Args {
  uint64_t frames = 0;
  double seconds = 0;
  std::filesystem::path dataDir = "build/client-data";
  std::filesystem::path appPackage = GC_SAMPLE_APP_PACKAGE;  // holds the built-in main.pkg
};

// Mounts the built-in package of the application package and reads the sample's welcome text.
void MountBuiltinPackage() {
  using Tolvane::ResourceManager;
  ResourceManager::SetLocale("en");
  ResourceManager::Initialize();
  if (Tolvane::ArchiveDrive::GetSearchPath().empty()) {
    Tolvane::Logger::LogError("[game-client] No built-in package mounted");
    return;
  }
  Tolvane::Logger::Log("[game-client] Built-in package mounted: " + ResourceManager::PackagePath().value_or("") +
                       " at " + std::to_string(ResourceManager::PackageOffset()) + ", " +
                       std::to_string(ResourceManager::PackageSize()) + " bytes");
  auto welcome = ResourceManager::LoadAsset<engine::TextAsset>("config/welcome", "welcome", engine::AssetKind::Text);
  if (!welcome) return;
  Tolvane::Logger::Log("[game-client] " + std::string(welcome->text()));
  ResourceManager::UnloadSyncLoadedBundle("config/welcome");
}

bool ParseNumber(std::string_view text, double& out) {
  char* end = nullptr;
  std::string s(text);
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && out >= 0;
}

int Usage() {
  std::fprintf(stderr, "usage: game-client [--frames N] [--seconds S] [--data-dir DIR] [--app-package FILE]\n");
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
    } else if (a == "--app-package" && i + 1 < argc) {
      args.appPackage = argv[++i];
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
  options.app.dataPath = args.appPackage;
  engine::World world(options);
  world.console().AddSink([](const engine::ConsoleEntry& e) {
    const char* tag = e.channel == engine::Channel::Plain     ? ""
                      : e.channel == engine::Channel::Warning ? "warning: "
                                                              : "error: ";
    std::printf("%s%s\n", tag, e.text.c_str());
    std::fflush(stdout);
  });

  Tolvane::RegisterStartupTypes(world.types());
  Tolvane::RegisterResourcesTypes(world.types());
  world.scenes().Register(0, "startup", engine::SceneDesc::FromBuilder([] {
                            engine::SceneObject::Create("StartupLoader").AddComponent<Tolvane::StartupLoader>();
                          }));
  world.scenes().Register(1, "empty", {});

  GameEventManager::CreateInstance();
  Updater::Instance();
  MountBuiltinPackage();
  world.Boot();
  engine::RealtimeRunner runner(world);
  uint64_t ran = runner.Run(args.frames, args.seconds);
  Tolvane::Logger::LogFormat("[game-client] stopped after {0} frames", {engine::Value(static_cast<int64_t>(ran))});
  return world.app().exitCode();
}
