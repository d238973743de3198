/*
 * Forwards to ResourceManager with fixed arguments, so callers pass only an archive path.
 */
#include "startup_vfs.h"

#include "resources/resource_manager.h"

namespace Tolvane::startup_vfs {

bool Mount(const std::string& path) { return ResourceManager::Mount(path, 0, 0, ""); }
bool Unmount(const std::string& path) { return ResourceManager::Unmount(path, ""); }

}  // namespace Tolvane::startup_vfs
