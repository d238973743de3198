// game-client: the client running headless, logging to stdout. It walks the start-up against
// the configuration server (and the CDN the configuration names) up to the game scene, with a
// headless player pressing the start-up screen's buttons; the game scene's root loads the script
// assembly and runs its entry, and the client stops there.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/app_config.h"
#include "core/game_event_manager.h"
#include "core/logger.h"
#include "core/updater.h"
#include "client_startup/headless_player.h"
#include "client_startup/startup.h"
#include "client_startup/startup_loader.h"
#include "client_startup/startup_screen.h"
#include "client_game/root.h"
#include "client_script/app_domain.h"
#include "client_script/bindings.h"
#include "client_script/resource_source.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "tables/table_set.h"
#include "platform_native/native.h"
#include "platform_widgets/widgets.h"
#include "resources/native_bridges.h"
#include "resources/resource_manager.h"
#include "resources/simple_sdk.h"
#include "ui/pages.h"

namespace {

#ifndef GC_SAMPLE_APP_PACKAGE
#define GC_SAMPLE_APP_PACKAGE ""
#endif
#ifndef GC_SAMPLE_RESOURCES
#define GC_SAMPLE_RESOURCES ""
#endif

struct Args {
  uint64_t frames = 0;
  double seconds = 0;
  std::filesystem::path dataDir = "build/client-data";
  std::filesystem::path appPackage = GC_SAMPLE_APP_PACKAGE;  // holds the built-in main.pkg
  std::filesystem::path resources = GC_SAMPLE_RESOURCES;     // settings and SDK configuration
  std::string configServer = "127.0.0.1:8870";
  bool stay = false;
  int fps = -1;  // -1: the settings' frame rate; 0: unpaced
};

bool ParseNumber(std::string_view text, double& out) {
  char* end = nullptr;
  std::string s(text);
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end && *end == '\0' && out >= 0;
}

constexpr const char* kUsage =
    "usage: game-client [--data-dir DIR] [--config-server HOST:PORT] [--frames N] [--seconds S]\n"
    "                   [--app-package FILE] [--resources DIR] [--fps N] [--stay]\n"
    "       game-client --list-bindings\n"
    "  the client, headless: walks the start-up against the configuration server (and the CDN\n"
    "  it names) to the game scene, runs the scripts' entry and stops there (--stay: keeps\n"
    "  running); --frames/--seconds bound the run, 0 for no bound; --fps 0: frames back to\n"
    "  back, unpaced; --list-bindings prints every compiled operation the scripts reach, one\n"
    "  form a line\n";

int Usage(std::string_view why) {
  std::fprintf(stderr, "game-client: %.*s\n%s", static_cast<int>(why.size()), why.data(), kUsage);
  return 2;
}

// Registers the whole script surface with a scratch domain and prints it.
int ListBindings() {
  Pellon::TableSet tables;
  Tolvane::CurrentScope<Pellon::TableSet> tablesScope(tables);
  engine::World::Options options;
  options.echoConsole = false;
  engine::World world(options);
  auto domain = Tolvane::Script::AppDomain::Create();
  Root::RegisterBindings(domain);
  const std::string list = Tolvane::Script::ListBindings(*domain);
  std::fputs(list.c_str(), stdout);
  std::fprintf(stderr, "[game-client] %zu bindings\n", domain->bindings().size());
  return 0;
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
    } else if (a == "--resources" && i + 1 < argc) {
      args.resources = argv[++i];
    } else if (a == "--config-server" && i + 1 < argc) {
      args.configServer = argv[++i];
    } else if (a == "--fps" && i + 1 < argc && ParseNumber(argv[i + 1], n) && n <= 1000 && n == static_cast<int>(n)) {
      args.fps = static_cast<int>(n);
      ++i;
    } else if (a == "--stay") {
      args.stay = true;
    } else if (a == "--list-bindings") {
      return ListBindings();
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--frames" || a == "--seconds") {
      return Usage(std::string(a) + " needs a number");
    } else if (a == "--fps") {
      return Usage("--fps needs a whole number from 0 to 1000");
    } else if (a == "--data-dir" || a == "--app-package" || a == "--resources" || a == "--config-server") {
      return Usage(std::string(a) + " needs a value");
    } else {
      return Usage((a.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + std::string(a));
    }
  }

  // The built-in package holds the start-up's own content: without it nothing can start.
  std::error_code ec;
  if (!args.appPackage.empty() && !std::filesystem::is_regular_file(args.appPackage, ec)) {
    std::printf("error: [game-client] The app package %s is missing%s%s\n", args.appPackage.string().c_str(),
                ec ? ": " : "", ec ? ec.message().c_str() : "");
    return 1;
  }
  std::filesystem::create_directories(args.dataDir, ec);
  const std::string dataDirProblem =
      ec ? "cannot create the data directory " + args.dataDir.string() + ": " + ec.message() : std::string();
  // The client's config tables, current on this thread for the whole run (made before the
  // world, so they outlive what the world holds); the game context will own them.
  Pellon::TableSet tables;
  Tolvane::CurrentScope<Pellon::TableSet> tablesScope(tables);
  engine::World::Options options;
  options.echoConsole = false;
  options.app.persistentDataPath = args.dataDir;
  options.app.temporaryCachePath = args.dataDir / "cache";
  options.app.dataPath = args.appPackage;
  options.resourcesPath = args.resources;
  engine::World world(options);
  world.console().AddSink([](const engine::ConsoleEntry& e) {
    const char* tag = e.channel == engine::Channel::Plain     ? ""
                      : e.channel == engine::Channel::Warning ? "warning: "
                                                              : "error: ";
    std::printf("%s%s\n", tag, e.text.c_str());
    std::fflush(stdout);
  });

  if (!dataDirProblem.empty()) Tolvane::Logger::LogError("[game-client] " + dataDirProblem);

  auto& types = world.types();
  Tolvane::RegisterStartupTypes(types);
  Tolvane::RegisterResourcesTypes(types);
  Tolvane::RegisterSimpleSdkTypes(types);
  Tolvane::RegisterSettingsTypes(types);
  Tolvane::RegisterNativeBridgeTypes(types);
  widgets::RegisterWidgetTypes(types);
  native::RegisterNativeTypes(types);
  RegisterGameTypes(types);
  Tolvane::AddStartupScreens(world.resources());
  // Pages load their assets from the bundles.
  Pellon::UI::UIPage::SetAssetSource(std::make_shared<Tolvane::Script::BundlePageAssetSource>());
  world.scenes().Register(0, "startup", engine::SceneDesc::FromBuilder([] {
                            engine::SceneObject::Create("StartupLoader").AddComponent<Tolvane::StartupLoader>();
                          }));
  world.scenes().Register(1, "empty", {});
  const std::string configServer = args.configServer;
  world.scenes().BeforeFirstScene([configServer] {
    Tolvane::Startup::BeforeSceneLoad();
    // The configuration servers of the run (the settings' list read once the settings loaded).
    if (auto* settings = Tolvane::AppConfig::Instance()) settings->DomainList = {configServer};
  });

  GameEventManager::CreateInstance();
  Updater::Instance();
  Root::loadConfigTables = true;
  int exitCode = 0;
  auto& player = Tolvane::HeadlessPlayer::Create();
  player.onDone = [&](bool reached, const std::string& where) {
    Tolvane::Logger::Log(reached ? "[game-client] Start-up done: the game scene " + where + " is loaded"
                                 : "[game-client] Start-up stopped at " + where);
    if (!reached) exitCode = 1;
    if (!reached || !args.stay) world.app().Quit(exitCode);
  };
  world.Boot();
  engine::RealtimeRunner runner(world);
  runner.fps = args.fps;
  uint64_t ran = runner.Run(args.frames, args.seconds);
  Tolvane::Logger::LogFormat("[game-client] stopped after {0} frames", {engine::Value(static_cast<int64_t>(ran))});
  if (!player.done() && (args.frames || args.seconds)) {
    const std::string& fault = player.lastDownloadFault();
    Tolvane::Logger::LogError("[game-client] The start-up did not reach the game scene in time" +
                              (fault.empty() ? std::string() : "; last download fault: " + fault));
    return 1;
  }
  return world.app().exitCode();
}
