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
#include "world/map_layers.h"

namespace world_map_test {
namespace {

using engine::Int2;
using Tolvane::GridUtil;
using Tolvane::MapPlantsInfoSo;
using Tolvane::RectInt;
using Tolvane::RectIntUtil;
using Tolvane::WorldMap;
using Tolvane::GridLayer;
using Tolvane::MapPrefabsInfoSo;
using Tolvane::TerrainMap1::GroundLayer;
using Tolvane::TerrainMap1::InstanceLayer;
using Tolvane::TerrainMap1::PlantLayer;
using Tolvane::TerrainMap1::PrefabsLayer;

// `cells` is row by row, x fastest, and replaces what Reset laid out, so it needs cols * rows
// bytes. {1, 1, 0, 1} for a 2 x 2 kind leaves local cell (0, 1) empty, at index 1 * 2 + 0.
Tolvane::MapPlantSo Kind(int cols, int rows, std::vector<uint8_t> cells, std::string prefab) {
  Tolvane::MapPlantSo k;
  k.Reset(cols, rows);
  k.blockList.data = std::move(cells);
  k.prefab = std::move(prefab);
  return k;
}

class StreamingTest : public engine::testing::WorldFixture {
 protected:
  // Builds the shared data but no map. A test may still change the lists or dropRects_ before it
  // calls MakeMap, which reads them while it builds the template.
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
    // The third kind has no occupied cell. It still spawns when its 2 x 1 rectangle touches the
    // window, and no disabled cell can hide it.
    plants_->assets = {Kind(2, 2, {1, 1, 0, 1}, "kingdom/tree"), Kind(3, 3, std::vector<uint8_t>(9, 1), "kingdom/hill"),
                       Kind(2, 1, {0, 0}, "kingdom/ghost")};
    // The fixed seed repeats the same placements on every run with one standard library. The
    // distributions may give other values with another library, so the expectations are computed
    // from the stored lists rather than written down.
    std::mt19937 rng(70);
    // The largest kind is 3 cells wide, so a position of at most 57 keeps each plant on the 60 x
    // 60 map: 57 + 3 = 60.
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
    // The first 150 plants are reused with the same kinds, so each assetIndex stays valid and a
    // key below 150 names the same placement in both layers.
    ground_->plants.assign(plants_->plants.begin(), plants_->plants.begin() + 150);
    GridUtil::Install(config, block, plants_, ground_, nullptr);

    // Placed objects with fractional positions and offsets, some overlapping, some empty.
    prefabs_ = std::make_shared<MapPrefabsInfoSo>();
    // Some positions lie just outside the map, down to -1.5, so a footprint can begin at a
    // negative cell.
    std::uniform_real_distribution<float> fpos(-1.5f, 59.5f);
    std::uniform_int_distribution<int> side(0, 3);
    for (int i = 0; i < 120; ++i) {
      MapPrefabsInfoSo::Prefab p;
      p.pos = {fpos(rng), 0, fpos(rng)};
      p.offset = {0.5f * static_cast<float>(side(rng)), 0.25f};
      // The width runs from 0 to 3 while the height is at least 1, which gives some rectangles
      // without any area. They go through the same overlap rule in the layer and in the scan.
      p.cols = side(rng);
      p.rows = side(rng) + 1;
      p.scale = {2, 2, 2};
      p.angle = {0, 45, 0};
      p.prefab = i % 2 ? "kingdom/tree" : "kingdom/hill";
      prefabs_->plants.push_back(p);
    }
    // Here it is the height that can be 0. The order in which the four arguments draw from rng is
    // left to the compiler, which does no harm because the scan reads the stored rectangles.
    for (int i = 0; i < 40; ++i) instanceRects_.emplace_back(pos(rng), pos(rng), side(rng) + 1, side(rng));
  }
  // The pools are reached through static calls, so their state would outlast the fixture and leak
  // into the next test. It is reset while the world still exists.
  void TearDown() override {
    pool::PoolManager::ResetClassState();
    WorldFixture::TearDown();
  }

  // Builds a template from the fixture's lists and returns the map component of an instance of it,
  // not the template's own. tmpl_ and root_ hold both for the length of the test, and a second
  // call would replace them.
  WorldMap& MakeMap() {
    auto tmpl = engine::TemplateAsset::Build("map", [&](engine::SceneObject& root) {
      auto& map = root.AddComponent<WorldMap>();
      auto& camObj = engine::SceneObject::Create("camera");
      // Being a child of the root makes the camera part of what Instantiate copies.
      camObj.transform().SetParent(&root.transform());
      auto& cam = camObj.AddComponent<engine::Camera>();
      cam.orthographic = true;
      map.camera = engine::Ref<engine::Camera>(&cam);
      map.layers.emplace_back(&root.AddComponent<GroundLayer>());
      map.layers.emplace_back(&root.AddComponent<PlantLayer>());
      map.prefabInfo = engine::AssetRef<MapPrefabsInfoSo>(prefabs_);
      map.layers.emplace_back(&root.AddComponent<PrefabsLayer>());
      auto& instances = root.AddComponent<InstanceLayer>();
      // Object k belongs to rectangle k. The expected sets and the active checks rely on this
      // shared index.
      for (size_t i = 0; i < instanceRects_.size(); ++i) {
        auto& o = engine::SceneObject::Create("placed" + std::to_string(i));
        o.transform().SetParent(&root.transform());
        instances.sceneObjects.emplace_back(&o);
      }
      // With dropRects_ at 0 the lists match. With 1 the last rectangle is left off, giving 39
      // rectangles for 40 objects.
      instances.rects.assign(instanceRects_.begin(), instanceRects_.end() - static_cast<std::ptrdiff_t>(dropRects_));
      map.layers.emplace_back(&instances);
      auto& gridObj = engine::SceneObject::Create("grid");
      gridObj.transform().SetParent(&root.transform());
      gridObj.AddComponent<engine::MeshFilter>();
      map.layers.emplace_back(&gridObj.AddComponent<GridLayer>());
    });
    tmpl_ = tmpl;
    root_ = engine::Instantiate(*tmpl->root());
    return *root_->GetComponent<WorldMap>();
  }
  // Puts the camera above the middle of the cell, looking straight down, so cell (30, 30) gives
  // (30.5, 10, 30.5). Refresh applies the move at once, and the tests can check the layers without
  // stepping a frame.
  void MoveTo(WorldMap& map, Int2 cell) {
    map.camera->transform().SetPositionAndRotation({cell.x + 0.5f, 10, cell.y + 0.5f}, engine::Quaternion::Euler(90, 0, 0));
    map.Refresh();
  }
  // Reference result by brute force: the indices into info.plants that should be spawned. The
  // window is the one the layer reports, so this checks the set for that window and not where the
  // window lies. A null `plants` skips the disabled cells, as the ground layer needs.
  std::set<int32_t> Expected(const MapPlantsInfoSo& info, const RectInt& w, const PlantLayer* plants) const {
    std::set<int32_t> out;
    for (size_t k = 0; k < info.plants.size(); ++k) {
      const auto& p = info.plants[k];
      const auto& kind = info.assets[static_cast<size_t>(p.assetIndex)];
      // The rectangle comes from the kind's size in cells. p.scale plays no part, so a plant of
      // scale 2 covers no more cells than one of scale 1.
      if (!RectIntUtil::ContainOrOverlap(w, RectInt(p.gpos.x, p.gpos.y, kind.cols, kind.rows))) continue;
      bool disabled = false;
      // One disabled cell under an occupied cell hides the whole plant, while empty cells of the
      // kind are ignored.
      if (plants)
        for (int x = 0; x < kind.cols; ++x)
          for (int y = 0; y < kind.rows; ++y)
            if (!kind._IsEmpty(x, y) && plants->IsDisabled(p.gpos.x + x, p.gpos.y + y)) disabled = true;
      if (!disabled) out.insert(static_cast<int32_t>(k));
    }
    return out;
  }

  // Takes each rectangle from the layer's own Footprint, so the scan checks which rectangles are
  // chosen and not how fractional positions become cells.
  std::set<int32_t> ExpectedPrefabs(const RectInt& w) const {
    std::set<int32_t> out;
    for (size_t k = 0; k < prefabs_->plants.size(); ++k)
      if (RectIntUtil::ContainOrOverlap(w, PrefabsLayer::Footprint(prefabs_->plants[k]))) out.insert(static_cast<int32_t>(k));
    return out;
  }
  std::set<int32_t> ExpectedInstances(const RectInt& w) const {
    std::set<int32_t> out;
    for (size_t k = 0; k < instanceRects_.size(); ++k)
      if (RectIntUtil::ContainOrOverlap(w, instanceRects_[k])) out.insert(static_cast<int32_t>(k));
    return out;
  }
  // Cells of the cull window from the driver's min cell that lie on the map.
  static size_t GridCells(const WorldMap& map) {
    const Int2 m = map.MinGPos();
    size_t n = 0;
    for (int y = 0; y < map.config->cullGSize.y; ++y)
      for (int x = 0; x < map.config->cullGSize.x; ++x)
        if (m.x + x >= 0 && m.y + y >= 0 && m.x + x < map.config->mapGSize.x && m.y + y < map.config->mapGSize.y) ++n;
    return n;
  }

  std::shared_ptr<MapPlantsInfoSo> plants_, ground_;
  std::shared_ptr<MapPrefabsInfoSo> prefabs_;
  std::vector<RectInt> instanceRects_;
  // How many rectangles to leave off the end of the instance layer's list. Set it before MakeMap,
  // and to no more than the 40 that exist.
  size_t dropRects_ = 0;
  std::shared_ptr<engine::TemplateAsset> tmpl_;
  engine::Ref<engine::SceneObject> root_;
};

TEST_F(StreamingTest, SpawnedSetEqualsAScanAlongAWalk) {
  WorldMap& map = MakeMap();
  auto* ground = map.GetLayer<GroundLayer>();
  auto* plants = map.GetLayer<PlantLayer>();
  ASSERT_TRUE(ground && plants);
  // Building the map spawns nothing by itself; the first MoveTo does.
  EXPECT_TRUE(ground->SpawnedKeys().empty());
  auto* plantPool = pool::PoolManager::Get(PlantLayer::kPoolName);
  ASSERT_NE(plantPool, nullptr);

  std::mt19937 rng(7);
  std::uniform_int_distribution<int> step(-2, 2), cell(0, 59), toggle(0, 9);
  Int2 at{30, 30};
  size_t most = 0, mostPrefabs = 0, mostInstances = 0;
  for (int move = 0; move < 500; ++move) {
    // The clamp lets the camera go 5 cells past either side of the 0 to 59 range, so the walk also
    // covers windows that are partly off the map.
    at = {std::clamp(at.x + step(rng), -5, 64), std::clamp(at.y + step(rng), -5, 64)};
    MoveTo(map, at);
    // The toggles come after the refresh and before the comparison, so the layer has to update its
    // plants at once rather than on the next move. Near cell 59 the rectangles reach beyond the
    // map.
    if (toggle(rng) == 0) plants->DisablePlant(cell(rng), cell(rng), 2, 2);
    if (toggle(rng) == 0) plants->EnablePlant(cell(rng), cell(rng), 3, 3);
    SCOPED_TRACE(::testing::Message() << "move " << move << " at " << at.x << "," << at.y);
    ASSERT_EQ(ground->SpawnedKeys(), Expected(*ground_, ground->outerWindow(), nullptr));
    ASSERT_EQ(plants->SpawnedKeys(), Expected(*plants_, plants->outerWindow(), plants));
    // Counting in the pool as well catches a plant that left the layer's keys but was never handed
    // back. The ground layer's objects, made from the same templates, must not show up in this
    // count.
    int32_t live = 0;
    for (const char* t : {"kingdom/tree", "kingdom/hill", "kingdom/ghost"}) live += plantPool->spawnedCount(t);
    ASSERT_EQ(live, static_cast<int32_t>(plants->SpawnedKeys().size()));
    most = std::max(most, plants->SpawnedKeys().size());

    auto* placed = map.GetLayer<PrefabsLayer>();
    ASSERT_EQ(placed->SpawnedKeys(), ExpectedPrefabs(placed->outerWindow()));
    for (const auto& [k, inst] : placed->instances()) {
      const auto& p = prefabs_->plants[static_cast<size_t>(k)];
      // The object stands at pos.x itself, without the placement's offset added.
      ASSERT_NEAR(inst.instance->transform().position().x, p.pos.x, 1e-4);
      ASSERT_EQ(inst.instance->transform().localScale(), p.scale);
    }
    auto* instances = map.GetLayer<InstanceLayer>();
    const std::set<int32_t> shown = ExpectedInstances(instances->outerWindow());
    ASSERT_EQ(instances->ActiveKeys(), shown);
    // Placed objects are switched on and off instead of spawned, so the hidden ones are checked
    // too.
    for (size_t k = 0; k < instances->sceneObjects.size(); ++k)
      ASSERT_EQ(instances->sceneObjects[k]->active(), shown.count(static_cast<int32_t>(k)) != 0) << k;
    auto* grid = map.GetLayer<GridLayer>();
    // Cells share no corners in this mesh: each has 4 vertices and 6 indices.
    ASSERT_EQ(grid->mesh()->vertices.size(), 4 * GridCells(map));
    ASSERT_EQ(grid->mesh()->subMeshes().at(0).size(), 6 * GridCells(map));
    mostPrefabs = std::max(mostPrefabs, placed->SpawnedKeys().size());
    mostInstances = std::max(mostInstances, shown.size());
  }
  // Without these minimums the loop could pass by comparing empty sets all the way.
  EXPECT_GT(most, 20u) << "the walk must cross populated windows";
  EXPECT_GT(mostPrefabs, 3u);
  EXPECT_GT(mostInstances, 1u);
}

TEST_F(StreamingTest, GridMeshFollowsTheWindow) {
  WorldMap& map = MakeMap();
  auto* grid = map.GetLayer<GridLayer>();
  auto* plants = map.GetLayer<PlantLayer>();
  ASSERT_TRUE(grid && grid->mesh());
  EXPECT_TRUE(grid->mesh()->dynamic());
  // At the map's min corner only the cells on the map get quads: with a 6 x 6 window centred on
  // (1, 1) the window starts at (-2, -2), so 4 x 4 cells remain.
  MoveTo(map, {1, 1});
  // This reference is used again after later moves, so the layer must refill the same mesh object
  // and not replace it.
  const auto& mesh = *grid->mesh();
  ASSERT_EQ(mesh.vertices.size(), 16u * 4);
  EXPECT_EQ(mesh.vertices[0], engine::Vector3(0, 0, 0));
  EXPECT_EQ(mesh.vertices[3], engine::Vector3(1, 0, 1));
  // The texture coordinate counts from the window's min corner, while the vertex is in map
  // coordinates: 0 - (-2) = 2.
  EXPECT_EQ(mesh.uv0[0], engine::Vector2(2, 2));
  EXPECT_EQ(std::vector<int32_t>(mesh.subMeshes()[0].begin(), mesh.subMeshes()[0].begin() + 6),
            (std::vector<int32_t>{0, 2, 1, 1, 2, 3}));
  EXPECT_EQ(mesh.bounds().min(), engine::Vector3(0, 0, 0));
  EXPECT_EQ(mesh.bounds().max(), engine::Vector3(4, 0, 4));

  // One cell toward larger coordinates: only the grid is rebuilt.
  MoveTo(map, {20, 20});
  const auto before = plants->SpawnedKeys();
  // The outer window stays put for a one-cell move, so the spawned set must not change although
  // the grid is built once more.
  const RectInt outer = plants->outerWindow();
  const int32_t builds = grid->builds();
  MoveTo(map, {21, 20});
  EXPECT_EQ(grid->builds(), builds + 1);
  EXPECT_EQ(plants->outerWindow(), outer);
  EXPECT_EQ(plants->SpawnedKeys(), before);
  EXPECT_EQ(mesh.vertices.size(), 36u * 4);

  // Wholly off the map: an empty mesh.
  MoveTo(map, {-10, -10});
  EXPECT_TRUE(mesh.vertices.empty());
  EXPECT_TRUE(mesh.subMeshes().empty() || mesh.subMeshes()[0].empty());
}

TEST_F(StreamingTest, InstanceLayerNeedsMatchingLists) {
  // Must come before MakeMap, which copies the rectangles. The mismatch turns off all 40 objects,
  // not just the one without a rectangle.
  dropRects_ = 1;  // one rectangle short: nothing is ever shown
  WorldMap& map = MakeMap();
  auto* instances = map.GetLayer<InstanceLayer>();
  ASSERT_NE(instances, nullptr);
  for (Int2 at : {Int2{10, 10}, Int2{30, 30}, Int2{50, 50}}) {
    MoveTo(map, at);
    EXPECT_TRUE(instances->ActiveKeys().empty());
    for (const auto& o : instances->sceneObjects) EXPECT_FALSE(o->active());
  }
}

TEST_F(StreamingTest, PlacementAndDisabledCells) {
  plants_->assets[0].prefab = "kingdom/tree";
  // Two 2 x 2 plants, on columns 10 to 11 and 13 to 14. The changed list is installed again before
  // the map is built.
  plants_->plants = {{0, {10, 10}, 0, 90}, {0, {13, 10}, 2.5f, 0}};
  GridUtil::Install(GridUtil::config(), GridUtil::block(), plants_, ground_, nullptr);
  WorldMap& map = MakeMap();
  auto* plants = map.GetLayer<PlantLayer>();
  // Disabled before the first refresh, so the layer has to remember the cell until the plant comes
  // into the window.
  plants->DisablePlant(14, 11, 1, 1);  // an occupied cell of the second plant
  MoveTo(map, {11, 11});
  EXPECT_EQ(plants->SpawnedKeys(), (std::set<int32_t>{0}));
  const auto& first = plants->instances().at(0);
  engine::Transform& t = first.instance->transform();
  EXPECT_EQ(t.localScale(), engine::Vector3(1, 1, 1));  // scale 0 means 1
  // The object stands at the middle of its footprint: 10 + 2 / 2 = 11.
  EXPECT_NEAR(t.position().x, 11, 1e-5);
  EXPECT_NEAR(t.position().z, 11, 1e-5);

  // One disabled cell of a 2x2 plant hides it whole; enabling it back needs every cell free.
  plants->DisablePlant(10, 10, 1, 1);
  plants->DisablePlant(11, 11, 1, 1);
  EXPECT_TRUE(plants->SpawnedKeys().empty());
  plants->EnablePlant(10, 10, 1, 1);
  EXPECT_TRUE(plants->SpawnedKeys().empty());
  plants->EnablePlant(11, 11, 1, 1);
  // Frees the second plant, which has been hidden since before the first move, so both keys appear
  // now.
  plants->EnablePlant(14, 11, 1, 1);
  EXPECT_EQ(plants->SpawnedKeys(), (std::set<int32_t>{0, 1}));
  EXPECT_NEAR(plants->instances().at(1).instance->transform().localScale().x, 2.5f, 1e-6);
  // A disabled cell the footprint leaves empty hides nothing.
  plants->DisablePlant(10, 11, 1, 1);
  EXPECT_EQ(plants->SpawnedKeys(), (std::set<int32_t>{0, 1}));
}

}  // namespace
}  // namespace world_map_test
