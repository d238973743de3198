#pragma once
// How the start-up services mount their downloaded archives: whole files, each in front of the
// earlier mounts (the bundle manager's Mount and Unmount).
#include <string>

namespace Tolvane::startup_vfs {

bool Mount(const std::string& path);
bool Unmount(const std::string& path);

}  // namespace Tolvane::startup_vfs
