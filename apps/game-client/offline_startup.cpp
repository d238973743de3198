#include "offline_startup.h"

#include <memory>

#include "client_startup/startup_screen.h"
#include "core/app_config.h"
#include "core/logger.h"
#include "resources/load_operation.h"
#include "resources/resource_manager.h"

bool MountBuiltinPackage(const std::string& package) {
  const Tolvane::AppConfig* settings = Tolvane::AppConfig::Instance();
  Tolvane::ResourceManager::SetLocale(settings ? settings->Locale() : std::string());
  if (!package.empty()) Tolvane::ResourceManager::SetPackagePath(package);
  Tolvane::ResourceManager::Initialize();
  return Tolvane::ResourceManager::IsInitialized();
}

void OfflineStartup::OnStarted() {
  Tolvane::Logger::Log("[game-client] Offline: no configuration server, patches or server list");
  MountBuiltinPackage();
  const std::string scene(Tolvane::kDefaultStartScene);
  Tolvane::Logger::Log("[game-client] Loading the game scene " + scene);
  // The start-up scene goes when the game scene arrives: the operation holds itself until it has
  // called back, and is given back then.
  auto slot = std::make_shared<std::shared_ptr<Tolvane::LoadLevelOperation>>();
  *slot = Tolvane::ResourceManager::LoadLevelAsync(scene, false, [slot](engine::AssetPtr) {
    if (*slot) (*slot)->Unload();
    slot->reset();
  });
}
