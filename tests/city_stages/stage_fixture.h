/*
 * Writes bundles built in memory to a zip package and starts ResourceManager on it, so stage tests
 * load through the real bundle path. TextBundle and TemplateBundle turn asset text into entries,
 * which a test hands to StartPackage once SetUp has run. Tests that need no package skip that
 * call, and teardown allows for a manager that was never started.
 */
#pragma once
// A world with a table set and the bundle manager over a package written at test time, for the
// walk-around stage layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/bundle_format.h"
#include "engine_testing/testing.h"
#include "packer_lib/zip_writer.h"
#include "platform_archivedrive/archivedrive.h"
#include "resources/resource_manager.h"
#include "tables/table_set.h"

namespace city_stages_test {

using Tolvane::ResourceManager;

inline std::string AsText(const std::vector<std::byte>& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

struct Entry {
  std::string bundle;
  std::string bytes;
};

inline Entry TextBundle(const std::string& bundle, const std::string& asset, const std::string& text) {
  return {bundle, AsText(engine::BundleWriter(bundle).Add(asset, engine::AssetKind::Text, text).Finish())};
}
inline Entry TemplateBundle(const std::string& bundle, const std::string& asset, const std::string& json) {
  return {bundle, AsText(engine::BundleWriter(bundle).Add(asset, engine::AssetKind::Template, json).Finish())};
}

class StageWorld : public engine::testing::WorldFixture {
 protected:
  Pellon::ScopedTableSet tableSet_;

  void SetUp() override {
    WorldFixture::SetUp();
    ARCHIVEDRIVE_resetForTests();
    Tolvane::RegisterResourcesTypes(world().types());
  }
  void TearDown() override {
    // The manager is shut down before the base teardown, while the world still stands.
    if (ResourceManager::IsInitialized()) ResourceManager::Deinitialize();
    WorldFixture::TearDown();
    ARCHIVEDRIVE_resetForTests();
  }
  void StartPackage(std::vector<Entry> entries) {
    // Adds an empty manifest as "main", so callers pass only their own bundles.
    entries.push_back({"main", AsText(engine::testing::ManifestBundle({}))});
    const std::filesystem::path path = dataDir() / "main.pkg";
    packer::ZipWriter w;
    std::string error;
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(w.Open(path, &error)) << error;
    for (const auto& e : entries) ASSERT_TRUE(w.Add(e.bundle, e.bytes, archivedrive::Method::Stored, &error)) << error;
    ASSERT_TRUE(w.Close(&error)) << error;
    ResourceManager::SetPackagePath(path.string());
    ResourceManager::Initialize();
    ASSERT_TRUE(ResourceManager::IsInitialized());
  }
};

}  // namespace city_stages_test
