/*
 * Builds a small kingdom map as JSON, packs it into a zip in the test's data folder and starts the
 * resource manager on it, so tests load map assets by the manager's own path. MapFiles holds the
 * fields with working defaults. A test changes what it needs and hands them to MapFixture's Start,
 * which wraps each asset in a bundle and writes the package before initialising the manager. The
 * manager and the archive layer keep state outside the world, so the fixture resets them around
 * each test and on Fresh.
 */
#pragma once
// A world with the map's data types, the bundle manager over a package written at test time,
// and the small map the tests share: 10 columns by 20 rows with a few blocking cells, two plant
// kinds, and three lands (0 and 2 share an area, 1 has a square hole).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/bundle_format.h"
#include "engine_testing/testing.h"
#include "nlohmann/json.hpp"
#include "packer_lib/zip_writer.h"
#include "platform_archivedrive/archivedrive.h"
#include "resources/resource_manager.h"
#include "world/grid_util.h"
#include "world/map_data.h"

namespace world_map_test {

using json = nlohmann::json;

// Four corners as one flat list of x, y pairs, going round from (x0, y0) by way of (x1, y0).
inline json Square(float x0, float y0, float x1, float y1) { return json::array({x0, y0, x1, y0, x1, y1, x0, y1}); }

// Blocks are stored as Base64 text and heights as plain numbers. Both lists are row by row and
// should hold cols * rows entries; nothing here checks that, so a test can pass a wrong length on
// purpose.
inline json GridFields(int cols, int rows, const std::vector<uint8_t>& blocks, const std::vector<float>& heights) {
  return {{"cols", cols},
          {"rows", rows},
          {"blockList", Tolvane::EncodeBase64(blocks)},
          {"heightList", heights}};
}

// The five assets' fields, which a test may break before writing the package.
struct MapFiles {
  json config = {{"mapGSize", {10, 20}}, {"cullGSize", {6, 6}}, {"gridSize", 1.0}, {"floorHeight", 0.5}};
  json block;
  json plants;
  json ground;
  json mesh;

  MapFiles() {
    std::vector<uint8_t> blocks(200, 1);
    // A cell's index is column + row * 10, so these are cells (3, 0), (4, 0) and (5, 1). The rest
    // keep the value 1.
    blocks[3 + 0 * 10] = 100;
    blocks[4 + 0 * 10] = 99;
    blocks[5 + 1 * 10] = 108;
    std::vector<float> heights(200);
    // Each cell has a height of its own, so a mix-up of column and row shows: cell (5, 1) has
    // index 15 and height 0.15.
    for (size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<float>(i) * 0.01f;
    block = GridFields(10, 20, blocks, heights);
    // The one 0 is at index 2, which is column 0 of row 1 in this 2 x 2 footprint.
    json kind2 = GridFields(2, 2, {1, 1, 0, 1}, {0, 0, 0, 0});
    kind2["prefab"] = "kingdom/tree";
    kind2["plantType"] = 9;
    json kind3 = GridFields(3, 3, std::vector<uint8_t>(9, 1), std::vector<float>(9));
    kind3["prefab"] = "kingdom/hill";
    kind3["plantType"] = 101;
    json placements = json::array();
    // The pattern spreads 30 plants over columns 0 to 7 and rows 0 to 14, alternating the two
    // kinds. For i = 13 that is kind 1 at (5, 6), scale 1, angle 195. Every third plant has scale
    // 0, and angles go past 360, up to 435.
    for (int i = 0; i < 30; ++i)
      placements.push_back({{"assetIndex", i % 2}, {"gpos", {i % 8, i / 2}}, {"scale", i % 3}, {"angleY", 15 * i}});
    plants = {{"assets", {kind2, kind3}}, {"plants", placements}};
    ground = {{"assets", {kind3}}, {"plants", json::array({{{"assetIndex", 0}, {"gpos", {1, 1}}}})}};
    json lands = json::array();
    lands.push_back({{"id", 10}, {"areaId", 1}, {"vertices", Square(0, 0, 10, 10)}});
    lands.push_back({{"id", 11},
                     {"areaId", 2},
                     {"vertices", Square(20, 0, 30, 10)},
                     {"obstacles", json::array({{{"vertices", Square(24, 4, 26, 6)}}})}});
    lands.push_back({{"id", 12}, {"areaId", 1}, {"vertices", Square(40, 0, 50, 10)}});
    mesh = {{"Lands", lands}, {"Tunnels", json::array()}};
  }
};

class MapFixture : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    ARCHIVEDRIVE_resetForTests();
    Tolvane::RegisterResourcesTypes(world().types());
    Tolvane::RegisterWorldMapTypes(world().types());
  }
  // A new world over the same folders, for a table of cases that each need a fresh start.
  void Fresh() {
    // The manager is shut down before the world is replaced, the same order as in TearDown. The
    // new world starts with an empty type registry, so both registrations are repeated.
    if (Tolvane::ResourceManager::IsInitialized()) Tolvane::ResourceManager::Deinitialize();
    Restart();
    ARCHIVEDRIVE_resetForTests();
    Tolvane::RegisterResourcesTypes(world().types());
    Tolvane::RegisterWorldMapTypes(world().types());
  }
  void TearDown() override {
    if (Tolvane::ResourceManager::IsInitialized()) Tolvane::ResourceManager::Deinitialize();
    WorldFixture::TearDown();
    ARCHIVEDRIVE_resetForTests();
  }

  static std::string DataAsset(const std::string& type, const json& fields) {
    return json{{"type", type}, {"fields", fields}}.dump();
  }

  // Writes the package (a bundle left out of `types` is left out) and starts the manager.
  void Start(const MapFiles& f, std::map<std::string, std::string> typeOverride = {}) {
    // Pairs each bundle with the type name its data is written under. An entry in typeOverride
    // replaces that name: an empty one drops the bundle from the package, another one keeps the
    // fields but labels them as a different type. Bundles without an entry are written as listed.
    const std::vector<std::pair<std::string, std::pair<std::string, json>>> assets = {
        {"game/kingdom/mapconfig", {"Tolvane.MapConfigSo", f.config}},
        {"game/kingdom/mapblockinfo", {"Tolvane.MapBlockInfoSo", f.block}},
        {"game/kingdom/mapplantsinfo", {"Tolvane.MapPlantsInfoSo", f.plants}},
        {"game/kingdom/mapgroundinfo", {"Tolvane.MapPlantsInfoSo", f.ground}},
        {"game/kingdom/mapmeshinfo", {"Tolvane.MapMeshSo", f.mesh}},
    };
    std::filesystem::path path = dataDir() / "main.pkg";
    packer::ZipWriter w;
    std::string error;
    ASSERT_TRUE(w.Open(path, &error)) << error;
    auto add = [&](const std::string& name, const std::vector<std::byte>& bytes) {
      ASSERT_TRUE(w.Add(name, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                        archivedrive::Method::Stored, &error))
          << error;
    };
    add("main", engine::testing::ManifestBundle({}));
    for (const auto& [bundle, typed] : assets) {
      std::string type = typed.first;
      if (auto it = typeOverride.find(bundle); it != typeOverride.end()) type = it->second;
      if (type.empty()) continue;
      // The asset is named after the last part of the bundle's path: "game/kingdom/mapconfig"
      // holds "mapconfig".
      const std::string asset = bundle.substr(bundle.rfind('/') + 1);
      add(bundle, engine::BundleWriter(bundle).Add(asset, engine::AssetKind::Data, DataAsset(type, typed.second)).Finish());
    }
    // A zip's directory is written on closing, so the package can't be read until this has
    // succeeded. The path and the locale are then set before Initialize.
    ASSERT_TRUE(w.Close(&error)) << error;
    Tolvane::ResourceManager::SetPackagePath(path.string());
    Tolvane::ResourceManager::SetLocale("");
    Tolvane::ResourceManager::Initialize();
    ASSERT_TRUE(Tolvane::ResourceManager::IsInitialized());
  }
};

}  // namespace world_map_test
