#pragma once
// A package archive written for one test, with the resource manager started on it.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform_archivedrive/archivedrive.h"
#include "packer_lib/zip_writer.h"
#include "resources/resource_manager.h"

namespace test_support {

// Writes `files` (archive name, bytes) stored uncompressed to `pkg` and mounts it as the package;
// false, with the reason in `error` where writing failed, or when the manager did not start.
inline bool MountPackage(const std::filesystem::path& pkg, const std::vector<std::pair<std::string, std::string>>& files,
                         std::string* error) {
  ARCHIVEDRIVE_resetForTests();
  packer::ZipWriter w;
  if (!w.Open(pkg, error)) return false;
  for (const auto& [name, bytes] : files)
    if (!w.Add(name, bytes, archivedrive::Method::Stored, error)) return false;
  if (!w.Close(error)) return false;
  Tolvane::ResourceManager::SetPackagePath(pkg.string());
  Tolvane::ResourceManager::Initialize();
  return Tolvane::ResourceManager::IsInitialized();
}

}  // namespace test_support
