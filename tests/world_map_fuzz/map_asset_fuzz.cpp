// Any bytes read as a map asset either give an asset the map code may use (its lists as long
// as its sizes say, its indices in range, its outlines in pairs) or a refusal naming the
// field. Never a crash, hang or unbounded allocation. The grid terrain map's asset and block
// grids go through its own checks and every read and write of its byte grid.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/world.h"
#include "platform_kingdommap/kingdommap.h"
#include "world/map_data.h"
#include "world/map_layers.h"
#include "world/quad_tree.h"
#include "world/terrain_map_data.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

engine::World& FuzzWorld() {
  static engine::World world([] {
    engine::World::Options o;
    o.echoConsole = false;
    return o;
  }());
  static const bool registered = (Tolvane::RegisterWorldMapTypes(world.types()), true);
  (void)registered;
  return world;
}

void Exercise(const Tolvane::MapBlockGrid& g) {
  Check(g.Consistent());
  int32_t v = 0;
  for (int32_t y = -1; y <= g.rows && y < 8; ++y)
    for (int32_t x = -1; x <= g.cols && x < 8; ++x) g.Get(x, y, v);
  g.IsAvailable(0, 0, g.cols, g.rows);
}

// The byte grid whatever its size says: reads and writes stay inside what it holds.
void Exercise(Tolvane::TerrainMapBlockInfoVo& g) {
  int32_t v = 0;
  for (int32_t y = -1; y <= g.rows && y < 8; ++y)
    for (int32_t x = -1; x <= g.cols && x < 8; ++x) {
      g.Get(x, y, v);
      g.Set(x, y, x * 31 + y);
    }
  g.Set(1, 1, g.cols, g.rows, 101);
  g.IsAvailable(0, 0, g.cols, g.rows);
  Tolvane::TerrainMapBlockInfoVo small;
  small.Reset(6, 6, 100);
  small.IsAvailable(1, 1, g);
  small.Set(-2, -2, g);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::World& world = FuzzWorld();
  const auto* loader = world.resources().FindLoader(engine::AssetKind::Data);
  Check(loader != nullptr);
  std::vector<std::byte> bytes(reinterpret_cast<const std::byte*>(data), reinterpret_cast<const std::byte*>(data) + size);
  engine::AssetPtr asset = (*loader)("fuzz", std::move(bytes));
  auto* d = dynamic_cast<engine::DataAsset*>(asset.get());
  if (!d) return 0;
  std::string error;
  if (auto* t = dynamic_cast<Tolvane::TerrainMapInfo*>(d)) {
    if (!Tolvane::ValidateTerrainMapInfo(*t, &error)) Check(!error.empty());
    Exercise(t->blockInfo);
    return 0;
  }
  if (!Tolvane::ValidateMapAsset(*d, &error)) {
    Check(!error.empty());
    return 0;
  }
  if (auto* b = dynamic_cast<Tolvane::MapBlockInfoSo*>(d)) {
    Exercise(*b);
    auto shared = std::dynamic_pointer_cast<Tolvane::MapBlockInfoSo>(asset);
    Tolvane::TerrainMapBlockInfoVo grid;
    grid.Reset(8, 8, 0);
    grid.IsAvailable(1, 1, shared);
    grid.Set(3, 3, shared);
  }
  if (auto* p = dynamic_cast<Tolvane::MapPlantsInfoSo*>(d)) {
    for (const auto& k : p->assets) Exercise(k);
    for (size_t i = 0; i < p->plants.size(); ++i) {
      Check(p->plants[i].assetIndex >= 0 && static_cast<size_t>(p->plants[i].assetIndex) < p->assets.size());
      p->GetPrefab(static_cast<int32_t>(i));
    }
  }
  if (auto* o = dynamic_cast<Tolvane::MapPrefabsInfoSo*>(d)) {
    // Footprints of any accepted record go into the map's quadtree; each window finds exactly
    // what a scan finds.
    using Tolvane::RectInt;
    using Tolvane::RectIntUtil;
    Tolvane::TerrainMap1::QuadTree tree(4, RectInt(0, 0, 40, 40));
    std::vector<RectInt> rects;
    for (size_t i = 0; i < o->plants.size() && i < 256; ++i) {
      Check(o->plants[i].cols >= 0 && o->plants[i].rows >= 0);
      rects.push_back(Tolvane::TerrainMap1::PrefabsLayer::Footprint(o->plants[i]));
      tree.Insert(static_cast<int32_t>(i), rects.back().min(), rects.back().width, rects.back().height);
    }
    for (const RectInt& w : {RectInt(0, 0, 40, 40), RectInt(40, 0, 8, 40), RectInt(-8, -8, 8, 8), RectInt(10, 40, 5, 5)}) {
      std::vector<int32_t> found, expected;
      tree.Search(w, found);
      for (size_t i = 0; i < rects.size(); ++i)
        if (RectIntUtil::ContainOrOverlap(tree.node.rect, rects[i]) && RectIntUtil::ContainOrOverlap(w, rects[i]))
          expected.push_back(static_cast<int32_t>(i));
      Check(found == expected);
    }
  }
  if (auto* m = dynamic_cast<Tolvane::MapMeshSo*>(d)) {
    CSclear();
    for (const auto& land : m->Lands) {
      Check(land.vertices.size() % 2 == 0);
      CSaddland(land.vertices.data(), static_cast<int32_t>(land.vertices.size()));
      for (const auto& o : land.obstacles)
        CSaddland_obstacle(land.id, o.vertices.data(), static_cast<int32_t>(o.vertices.size()));
    }
    CSInAnyMesh(1, 1);
    CStest(0.5f, 0.5f);
    CSclear();
  }
  return 0;
}
