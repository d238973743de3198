/*
 * Logs that the start-up scene has loaded and registers the loader's component type.
 */
#include "core_startup/startup_loader.h"

#include "core/logger.h"

namespace Tolvane {

void StartupLoader::OnStarted() { Logger::Log("[StartupLoader] start-up scene loaded"); }

void RegisterStartupTypes(engine::TypeRegistry& registry) { registry.Add<StartupLoader>(); }

}  // namespace Tolvane
