#pragma once
// The start-up managers' state of one client: the configuration service, the server-list and
// activity downloads, the start-up hooks and the restart. Their class-wide operations reach the
// instance installed for the thread (Tolvane::Current<StartupServices>), else one the current
// world keeps; destroying it is their reset. Main thread of its client.
#include "client_startup/app_config_manager.h"
#include "client_startup/default_startup.h"
#include "client_startup/serverlist_manager.h"
#include "client_startup/startup.h"

namespace Tolvane {

struct StartupServices {
  AppConfigManager::State appConfig;
  ServerlistManager::State serverlist;
  ActivityManager::State activity;
  DefaultStartup::State defaultStartup;
  Startup::State startup;
};

}  // namespace Tolvane
