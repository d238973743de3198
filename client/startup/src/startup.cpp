/*
 * Prepares the client before its first scene and can run that preparation again for an in-game
 * restart. BeforeSceneLoad brings up the SDK, the settings, any pending repair and the
 * configuration manager, in an order where each step uses the earlier ones. Restart creates a
 * persistent object whose coroutine empties the scenes, drops the settings, calls BeforeSceneLoad
 * and loads scene 0. AppRepair passes a request from one start to the next through the
 * preferences.
 */
#include "client_startup/startup.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "core/app_config.h"
#include "core/world_owned.h"
#include "client_startup/startup_services.h"
#include "core/logger.h"
#include "core/singleton.h"
#include "core/startup_contants.h"
#include "client_startup/app_config_manager.h"
#include "engine/world.h"
#include "platform_sdk/android.h"
#include "resources/collection_manager.h"
#include "resources/native_bridges.h"
#include "resources/sdk_proxy_manager.h"
#include "resources/web_request.h"
#include "ui/native_edit_box.h"

namespace Tolvane {
namespace fs = std::filesystem;

void EnableUnhandledExceptionHandling() {
  // Process-wide, as the terminate handler is: the first client's start-up installs it.
  static std::atomic<bool> installed{false};
  // The exchange lets exactly one caller through, even when several worlds start at the same time.
  if (installed.exchange(true)) return;
  std::set_terminate([] {
    // There may be no current exception, for instance when std::terminate is called directly; the
    // text is then just "terminate".
    std::fprintf(stderr, "[CrashReporter] unhandled exception: %s\n",
                 std::current_exception() ? DescribeException(std::current_exception()).c_str() : "terminate");
    std::fflush(stderr);
    // A terminate handler must not return.
    std::abort();
  });
}

void Startup::BeforeSceneLoad() {
  auto& world = engine::World::Current();
  EnableUnhandledExceptionHandling();
  NativeEditBox::KeyboardHeightProvider() = &NativeEditBoxGlobalListener::KeyboardHeight;
  SDKProxyManager::Initialize();
  CollectionManager::StartupCollection().Report(StartupContants::game_start);
  // Both values come from the SDK, so they can be read only after its Initialize, and AppConfig
  // needs them to pick the product's settings and the locale.
  const std::string productCode = SDKProxyManager::Get("ProductCode");
  const std::string deviceLanguage = SDKProxyManager::Get("DeviceLanguage");
  Logger::Log("[Startup] ProductCode:" + productCode + " DeviceLanguage:" + deviceLanguage);
  AppConfig::Initialize(productCode, deviceLanguage);
  AppConfig* settings = AppConfig::Instance();
  WebRequestUtil::Locale() = settings ? settings->Locale() : std::string();
  // Runs after the settings are loaded, because GameCacheDir reads AndroidUseInternalStorage, and
  // before AppConfigManager::Initialize, so that the folders are deleted first.
  AppRepair::RepairImmediateIfNeeded();
  if (settings) {
    world.app().targetFrameRate = settings->StartupFPS;
    world.console().enabled = settings->UseLog;
    if (settings->StartupLockScreen) world.app().sleepTimeout = -1;
  }
  AppConfigManager::Initialize();
}

void Startup::Restart() {
  // A restart already under way swallows further calls; RestartRoutine clears the handle at its
  // end.
  if (S().s_restartObject) return;
  auto& obj = engine::SceneObject::Create("Startup");
  obj.AddComponent<Startup>();
  S().s_restartObject = &obj;
  // The routine lives on this object, which must survive the two Single-mode loads.
  engine::MarkPersistent(obj);
}

void Startup::OnStarted() {
  // Only the object made by Restart runs the routine; a Startup component placed elsewhere does
  // nothing here.
  if (S().s_restartObject.get() == &owner()) StartRoutine(RestartRoutine());
}

engine::Routine Startup::RestartRoutine() {
  auto& scenes = engine::World::Current().scenes();
  auto unload = scenes.LoadAsync(1, engine::LoadMode::Single);
  co_await unload;
  PersistentRoot::Destroy();
  // AppConfig::Initialize does nothing while a copy is loaded, so without this the restart would
  // keep the old settings and locale.
  AppConfig::Deinitialize();
  co_await engine::NextFrame{};
  BeforeSceneLoad();
  auto startup = scenes.LoadAsync(0, engine::LoadMode::Single);
  co_await startup;
  engine::Destroy(owner());
  S().s_restartObject = {};
}

// ---- repair ----

void AppRepair::RequestRepairOnRestart(RepairType type) {
  auto& prefs = engine::World::Current().prefs();
  prefs.Put(REPAIR_PREFS_KEY, static_cast<int32_t>(type));
  // Flushed at once so the request is still there if the process ends before the restart.
  prefs.Flush();
}

std::string AppRepair::GameCacheDir() {
  if (AppConfig::Instance() && AppConfig::Instance()->AndroidUseInternalStorage) {
    const std::string files = sdk::AndroidPlatform::InternalFilesDir();
    // An empty internal folder falls through to the persistent data path. Both results end in a
    // slash: "/f" gives "/f/gamecache/".
    if (!files.empty()) return files + "/gamecache/";
  }
  return engine::World::Current().app().persistentDataPath.string() + "/gamecache/";
}

namespace {
// Failures are logged and not thrown, so a missing or locked folder does not stop the start-up.
void RemoveTree(const std::string& dir) {
  std::error_code ec;
  const bool existed = fs::exists(dir, ec);
  if (!existed) {
    Logger::LogException(std::make_exception_ptr(std::runtime_error("[AppRepair] No directory " + dir)));
    return;
  }
  fs::remove_all(dir, ec);
  if (ec)
    Logger::LogException(std::make_exception_ptr(std::runtime_error("[AppRepair] Cannot delete " + dir + ": " + ec.message())));
  else
    Logger::Log("[AppRepair] Deleted " + dir);
}
}  // namespace

void AppRepair::RepairImmediateIfNeeded() {
  auto& prefs = engine::World::Current().prefs();
  const int32_t request = prefs.Int(REPAIR_PREFS_KEY, 0);
  std::string dir;
  // A stored 2 deletes the packages folder and then the game cache, which goes with every kind of
  // repair. The default 0 and unknown values return with nothing deleted.
  switch (request) {
    case 1: dir = AppConfigManager::PatchesPath(); break;
    case 2: dir = AppConfigManager::PackagesPath(); break;
    case 3: dir = AppConfigManager::PatchesHomePath(); break;
    default: return;
  }
  // Removed first, so a repair that fails half-way is not run again at every start.
  prefs.Erase(REPAIR_PREFS_KEY);
  prefs.Flush();
  Logger::Log("[AppRepair] Repair " + std::to_string(request));
  RemoveTree(dir);
  RemoveTree(GameCacheDir());
}

Startup::State& Startup::S() { return CurrentOrWorld<StartupServices>().startup; }

}  // namespace Tolvane
