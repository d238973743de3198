/*
 * Adds archives to and removes them from the drive's search path; both calls return success as a
 * bool, and a failed mount is also logged.
 */
#include "core_startup/startup_vfs.h"

#include "core/logger.h"
#include "platform_archivedrive/archivedrive.h"

namespace Tolvane::startup_vfs {

bool Mount(const std::string& path) {
  if (ARCHIVEDRIVE_addToSearchPath(path.c_str(), /*appendToPath=*/0, 0, 0, "")) return true;
  Logger::LogError("[ResourceManager] Failed to mount: " + path);
  return false;
}

bool Unmount(const std::string& path) { return ARCHIVEDRIVE_removeFromSearchPath(path.c_str(), "") != 0; }

}  // namespace Tolvane::startup_vfs
