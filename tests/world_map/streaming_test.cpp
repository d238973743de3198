// The ground and plant layers along a camera walk: after every move the spawned set equals a
// scan of every placement (touching the outer window, less plants on disabled cells), with
// overlapping placements and a kind whose footprint is empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/math/quaternion.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"
#include "platform_pool/pool.h"
#include "world/dynamic_layer.h"
#include "world/grid_util.h"

namespace world_map_test {
namespace {

using engine::Int2;
using Tolvane::GridUtil;
using Tolvane::MapPlantsInfoSo;
using Tolvane::RectInt;
using Tolvane::RectIntUtil;
using Tolvane::WorldMap;
using Tolvane::TerrainMap1::GroundLayer;
using Tolvane::TerrainMap1::PlantLayer;

Tolvane::MapPlantSo Kind(int cols, int rows, std::vector<uint8_t> cells, std::string prefab) {
  Tolvane::MapPlantSo k;
  k.Reset(cols, rows);
  k.blockList.data = std::move(cells);
  k.prefab = std::move(prefab);
  return k;
}

class StreamingTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Tolvane::RegisterWorldMapTypes(world().types());
    pool::RegisterPoolTypes(world().types());
    for (const char* name : {"kingdom/tree", "kingdom/hill", "kingdom/ghost"})
      world().resources().Add(name, engine::TemplateAsset::Build(name, [](engine::SceneObject&) {}));
    auto config = std::make_shared<Tolvane::MapConfigSo>();
    config->mapGSize = {60, 60};
    config->cullGSize = {6, 6};
    auto block = std::make_shared<Tolvane::MapBlockInfoSo>();
    block->Reset(60, 60);

    plants_ = std::make_shared<MapPlantsInfoSo>();
    plants_->assets = {Kind(2, 2, {1, 1, 0, 1}, "kingdom/tree"), Kind(3, 3, std::vector<uint8_t>(9, 1), "kingdom/hill"),
                       Kind(2, 1, {0, 0}, "kingdom/ghost")};
    std::mt19937 rng(70);
    std::uniform_int_distribution<int> pos(0, 57), kind(0, 2), scale(0, 2);
    for (int i = 0; i < 400; ++i) {
      MapPlantsInfoSo::Plant p;
      p.assetIndex = kind(rng);
      p.gpos = {pos(rng), pos(rng)};
      p.scale = static_cast<float>(scale(rng));
      p.angleY = 30;
      plants_->plants.push_back(p);
    }
    ground_ = std::make_shared<MapPlantsInfoSo>();
    ground_->assets = plants_->assets;
    ground_->plants.assign(plants_->plants.begin(), plants_->plants.begin() + 150);
    GridUtil::Install(config, block, plants_, ground_, nullptr);
  }
  void TearDown() override {
    pool::PoolManager::ResetClassState();
    WorldFixture::TearDown();
  }

  WorldMap& MakeMap() {
    auto tmpl = engine::TemplateAsset::Build("map", [&](engine::SceneObject& root) {
      auto& map = root.AddComponent<WorldMap>();
      auto& camObj = engine::SceneObject::Create("camera");
      camObj.transform().SetParent(&root.transform());
      auto& cam = camObj.AddComponent<engine::Camera>();
      cam.orthographic = true;
      map.camera = engine::Ref<engine::Camera>(&cam);
      map.layers.emplace_back(&root.AddComponent<GroundLayer>());
      map.layers.emplace_back(&root.AddComponent<PlantLayer>());
    });
    tmpl_ = tmpl;
    root_ = engine::Instantiate(*tmpl->root());
    return *root_->GetComponent<WorldMap>();
  }
  void MoveTo(WorldMap& map, Int2 cell) {
    map.camera->transform().SetPositionAndRotation({cell.x + 0.5f, 10, cell.y + 0.5f}, engine::Quaternion::Euler(90, 0, 0));
    map.Refresh();
  }
  std::set<int32_t> Expected(const MapPlantsInfoSo& info, const RectInt& w, const PlantLayer* plants) const {
    std::set<int32_t> out;
    for (size_t k = 0; k < info.plants.size(); ++k) {
      const auto& p = info.plants[k];
      const auto& kind = info.assets[static_cast<size_t>(p.assetIndex)];
      if (!RectIntUtil::ContainOrOverlap(w, RectInt(p.gpos.x, p.gpos.y, kind.cols, kind.rows))) continue;
      bool disabled = false;
      if (plants)
        for (int x = 0; x < kind.cols; ++x)
          for (int y = 0; y < kind.rows; ++y)
            if (!kind._IsEmpty(x, y) && plants->IsDisabled(p.gpos.x + x, p.gpos.y + y)) disabled = true;
      if (!disabled) out.insert(static_cast<int32_t>(k));
    }
    return out;
  }

  std::shared_ptr<MapPlantsInfoSo> plants_, ground_;
  std::shared_ptr<engine::TemplateAsset> tmpl_;
  engine::Ref<engine::SceneObject> root_;
};

TEST_F(StreamingTest, SpawnedSetEqualsAScanAlongAWalk) {
  WorldMap& map = MakeMap();
  auto* ground = map.GetLayer<GroundLayer>();
  auto* plants = map.GetLayer<PlantLayer>();
  ASSERT_TRUE(ground && plants);
  EXPECT_TRUE(ground->SpawnedKeys().empty());
  auto* plantPool = pool::PoolManager::Get(PlantLayer::kPoolName);
  ASSERT_NE(plantPool, nullptr);

  std::mt19937 rng(7);
  std::uniform_int_distribution<int> step(-2, 2), cell(0, 59), toggle(0, 9);
  Int2 at{30, 30};
  size_t most = 0;
  for (int move = 0; move < 500; ++move) {
    at = {std::clamp(at.x + step(rng), -5, 64), std::clamp(at.y + step(rng), -5, 64)};
    MoveTo(map, at);
    if (toggle(rng) == 0) plants->DisablePlant(cell(rng), cell(rng), 2, 2);
    if (toggle(rng) == 0) plants->EnablePlant(cell(rng), cell(rng), 3, 3);
    SCOPED_TRACE(::testing::Message() << "move " << move << " at " << at.x << "," << at.y);
    ASSERT_EQ(ground->SpawnedKeys(), Expected(*ground_, ground->outerWindow(), nullptr));
    ASSERT_EQ(plants->SpawnedKeys(), Expected(*plants_, plants->outerWindow(), plants));
    int32_t live = 0;
    for (const char* t : {"kingdom/tree", "kingdom/hill", "kingdom/ghost"}) live += plantPool->spawnedCount(t);
    ASSERT_EQ(live, static_cast<int32_t>(plants->SpawnedKeys().size()));
    most = std::max(most, plants->SpawnedKeys().size());
  }
  EXPECT_GT(most, 20u) << "the walk must cross populated windows";
}

TEST_F(StreamingTest, PlacementAndDisabledCells) {
  plants_->assets[0].prefab = "kingdom/tree";
  plants_->plants = {{0, {10, 10}, 0, 90}, {0, {13, 10}, 2.5f, 0}};
  GridUtil::Install(GridUtil::config(), GridUtil::block(), plants_, ground_, nullptr);
  WorldMap& map = MakeMap();
  auto* plants = map.GetLayer<PlantLayer>();
  plants->DisablePlant(14, 11, 1, 1);  // an occupied cell of the second plant
  MoveTo(map, {11, 11});
  EXPECT_EQ(plants->SpawnedKeys(), (std::set<int32_t>{0}));
  const auto& first = plants->instances().at(0);
  engine::Transform& t = first.instance->transform();
  EXPECT_EQ(t.localScale(), engine::Vector3(1, 1, 1));  // scale 0 means 1
  EXPECT_NEAR(t.position().x, 11, 1e-5);
  EXPECT_NEAR(t.position().z, 11, 1e-5);

  // One disabled cell of a 2x2 plant hides it whole; enabling it back needs every cell free.
  plants->DisablePlant(10, 10, 1, 1);
  plants->DisablePlant(11, 11, 1, 1);
  EXPECT_TRUE(plants->SpawnedKeys().empty());
  plants->EnablePlant(10, 10, 1, 1);
  EXPECT_TRUE(plants->SpawnedKeys().empty());
  plants->EnablePlant(11, 11, 1, 1);
  plants->EnablePlant(14, 11, 1, 1);
  EXPECT_EQ(plants->SpawnedKeys(), (std::set<int32_t>{0, 1}));
  EXPECT_NEAR(plants->instances().at(1).instance->transform().localScale().x, 2.5f, 1e-6);
  // A disabled cell the footprint leaves empty hides nothing.
  plants->DisablePlant(10, 11, 1, 1);
  EXPECT_EQ(plants->SpawnedKeys(), (std::set<int32_t>{0, 1}));
}

}  // namespace
}  // namespace world_map_test
