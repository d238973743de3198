/*
 * Shows the start-up screen of the current locale by instantiating its template under the loader's
 * own transform, and registers the component types that start-up uses.
 */
#include "client_startup/startup_loader.h"

#include "core/app_config.h"
#include "core/logger.h"
#include "client_startup/default_startup.h"
#include "client_startup/headless_player.h"
#include "client_startup/serverlist_manager.h"
#include "client_startup/startup.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace Tolvane {

void StartupLoader::OnStarted() {
  Logger::Log("[StartupLoader] Start");
  const std::string locale = AppConfig::Instance() ? AppConfig::Instance()->Locale() : std::string();
  // Locale "en" gives "startup_en", the name AddStartupScreens stores the template under; the two
  // must keep the same prefix.
  const std::string name = "startup_" + locale;
  auto screen = engine::World::Current().resources().Load<engine::TemplateAsset>(name, engine::AssetKind::Template);
  // A locale without a template leaves no screen, only this error line.
  if (!screen || !screen->root()) {
    Logger::LogError("[StartupLoader] No start-up screen " + name);
    return;
  }
  engine::Instantiate(*screen->root(), &transform());
}

void RegisterStartupTypes(engine::TypeRegistry& registry) {
  registry.Add<StartupLoader>();
  registry.Add<Startup>();
  registry.Add<DefaultStartup>();
  registry.Add<ADBanner>();
  registry.Add<HeadlessPlayer>();
  RegisterServerlistTypes(registry);
}

}  // namespace Tolvane
