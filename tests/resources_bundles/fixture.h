/*
 * Gives the bundle tests a fresh world and writes real package archives for the manager to mount.
 * Helpers turn manifests and text into bundle bytes, wrap them as package entries, and Package
 * zips those into the test's folder. Start joins these steps: it writes main.pkg, points the
 * manager at it and initializes. The package file system is process-wide state, so it is reset
 * around each test.
 */
#pragma once
// Shared set-up of the bundle manager tests: a world, a clean package file system, and package
// archives of bundles written at test time.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/bundles.h"
#include "engine_testing/testing.h"
#include "packer_lib/zip_writer.h"
#include "platform_archivedrive/archivedrive.h"
#include "resources/resource_manager.h"

namespace resources_test {

namespace fs = std::filesystem;
using engine::AssetKind;
using engine::Channel;
using Tolvane::ResourceManager;

// Binary mode keeps the bytes and offsets exact. A file that can't be opened reads as an empty
// string, without an error.
inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The size is passed along, so zero bytes inside a bundle survive.
inline std::string AsText(const std::vector<std::byte>& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// A bundle named `name` holding one text asset.
inline std::vector<std::byte> TextBundle(const std::string& name, const std::string& asset, const std::string& text) {
  return engine::BundleWriter(name).Add(asset, AssetKind::Text, text).Finish();
}

struct PackageEntry {
  std::string name;
  std::string bytes;
  bool deflate = false;
};

class ManagerTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    ARCHIVEDRIVE_resetForTests();
    Tolvane::RegisterResourcesTypes(world().types());
  }
  void TearDown() override {
    // The world goes first and the file system is reset after it, so mounts left by a test don't
    // reach the next one.
    WorldFixture::TearDown();
    ARCHIVEDRIVE_resetForTests();
  }

  // A package archive in the test's folder.
  fs::path Package(const std::string& file, const std::vector<PackageEntry>& entries) {
    fs::path path = dataDir() / file;
    packer::ZipWriter w;
    std::string error;
    EXPECT_TRUE(w.Open(path, &error)) << error;
    for (const auto& e : entries)
      EXPECT_TRUE(w.Add(e.name, e.bytes, e.deflate ? archivedrive::Method::Deflated : archivedrive::Method::Stored, &error))
          << error;
    EXPECT_TRUE(w.Close(&error)) << error;
    return path;
  }
  static PackageEntry Bundle(const std::vector<std::byte>& bytes, bool deflate = false) {
    // The entry's name is read back from the bundle's own index, so the name in the archive can't
    // differ from the one inside.
    engine::BundleIndex index;
    std::string error;
    EXPECT_TRUE(engine::ReadBundleIndex(bytes, bytes.size(), &index, &error)) << error;
    return {index.name, AsText(bytes), deflate};
  }
  static PackageEntry Manifest(const std::vector<engine::ManifestEntry>& entries) {
    return {"main", AsText(engine::testing::ManifestBundle(entries)), false};
  }
  static PackageEntry Text(const std::string& bundle, const std::string& text, bool deflate = false) {
    // The bundle's name also serves as the name of its only asset, so tests load it by that one
    // name.
    return {bundle, AsText(TextBundle(bundle, bundle, text)), deflate};
  }

  // Starts the bundle manager on a built-in package.
  void Start(const std::vector<PackageEntry>& entries, const std::string& locale = "") {
    // Path and locale are set before Initialize, which works from them. A failed ASSERT leaves
    // only this helper; the calling test runs on.
    ResourceManager::SetPackagePath(Package("main.pkg", entries).string());
    ResourceManager::SetLocale(locale);
    ResourceManager::Initialize();
    ASSERT_TRUE(ResourceManager::IsInitialized());
  }

  static std::string TextOf(const engine::AssetPtr& a) {
    auto t = std::dynamic_pointer_cast<engine::TextAsset>(a);
    return t ? std::string(t->text()) : "<none>";
  }
  // Whether the engine has the bundle open (the manager keeps it loaded).
  bool Open(const std::string& name) { return world().bundles().Find(name) != nullptr; }
};

}  // namespace resources_test
