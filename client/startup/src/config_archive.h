#pragma once
// How the configuration service reaches the package file system for its downloaded archive.
// These call the file system's own entry points until the bundle manager's Mount and Unmount
// take over; nothing else in the service touches the file system.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tolvane::config_archive {

// Adds the archive behind every earlier mount, so it can never shadow an entry of the
// built-in package or a patch. False (with `error`) when the file system refuses it.
bool Mount(const std::string& path, std::string* error);
// Removes the archive's mount; false when it was not mounted.
bool Unmount(const std::string& path);
// Whether the file system finds `entry` in the archive at `path` (its first holder is that
// archive), so an entry of the same name elsewhere is never taken for it.
bool HoldsEntry(const std::string& path, const std::string& entry);
// All bytes of an entry; null (with `error`) on failure.
std::optional<std::vector<uint8_t>> ReadEntry(const std::string& entry, std::string* error);

}  // namespace Tolvane::config_archive
