// The grid terrain map:
// - the 30 x 30 shared-vertex grid mesh rebuilt on each cull-window move (the row culling
//   included), against a naive build of four vertices per cell into fresh arrays after the same
//   culling; µs per rebuild (median and p99 counters) and allocations per rebuild after warm-up;
// - the merged outlines of 100 army bases of 10 units, many overlapping, rebuilt into pooled
//   line strips; µs per rebuild (median and p99) and allocations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/counting_new.h"
#include "bench/frame_times.h"
#include "bench/ratio.h"
#include "engine/camera.h"
#include "engine/line_renderer.h"
#include "engine/math/quaternion.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "world/map_data.h"
#include "world/terrain_map.h"

namespace {

using Tolvane::TerrainMap;

// A 500 x 500 map with a 30 x 30 window, seen whole by a camera straight above, one cell in
// ten closed and a few coloured.
class Terrain {
 public:
  // The order matters: the types are registered before the template that uses them is built, and
  // Init sizes the map before any cell is set. map_ points at the instance's component, not the
  // template's.
  Terrain() {
    engine::World::Options o;
    o.echoConsole = false;
    world_ = std::make_unique<engine::World>(o);
    Tolvane::RegisterWorldMapTypes(world_->types());
    tmpl_ = engine::TemplateAsset::Build("terrain", [](engine::SceneObject& root) {
      auto& map = root.AddComponent<TerrainMap>();
      auto& camObj = engine::SceneObject::Create("camera");
      auto& cam = camObj.AddComponent<engine::Camera>();
      cam.orthographic = true;
      cam.orthographicSize = 30;
      map.m_camera = cam;
      auto& grid = engine::SceneObject::Create("grid");
      grid.transform().SetParent(&root.transform());
      grid.AddComponent<engine::MeshFilter>();
      grid.AddComponent<engine::MeshRenderer>();
      map.layers.emplace_back(&grid.AddComponent<Tolvane::TerrainMapLayerGrid>());
    });
    root_ = engine::Instantiate(*tmpl_->root());
    map_ = root_->GetComponent<TerrainMap>();
    map_->Init(500, 500, 1, 30, 30, 0.1f);
    // 7x + 3y divides by 10 exactly when x and y have the same last digit, so the closed cells
    // form diagonals: row 235 closes x = 205, 215 and 225 in the window at 200. A 30 x 30 window
    // has 3 closed cells in each row wherever it stands, so 810 of its 900 cells stay open and
    // both window positions cost about the same.
    for (int y = 0; y < 500; ++y)
      for (int x = 0; x < 500; ++x)
        if ((x * 7 + y * 3) % 10 == 0) map_->SetGridValid(x, y, false);
    map_->SetGridValueBatch(240, 240, 10, 10, 1);
  }
  // Moves the window to min cell (x, 235) with the camera over it.
  void Look(int x) {
    // The camera stands over the middle of the window: 15 cells in from (x, 235) is (x + 15, 250).
    map_->cam()->transform().SetPositionAndRotation({x + 15.0f, 20, 250}, engine::Quaternion::Euler(90, 0, 0));
    map_->Goto(x + 30.5f, 265.5f);
  }
  TerrainMap& map() { return *map_; }
  Tolvane::TerrainMapLayerGrid& grid() { return *map_->layers[0].As<Tolvane::TerrainMapLayerGrid>().get(); }

 private:
  // Declared first so that it is destroyed last, after the template and the instance made in it.
  std::unique_ptr<engine::World> world_;
  std::shared_ptr<engine::TemplateAsset> tmpl_;
  engine::Ref<engine::SceneObject> root_;
  TerrainMap* map_ = nullptr;
};

void BM_TerrainGridShared(benchmark::State& state) {
  Terrain t;
  // Warm-up visits 200, 201, 200, 201, so both windows have been built before allocations count.
  // It ends on 201, which makes the loop's first look at 200 a real move.
  for (int i = 0; i < 4; ++i) {
    t.Look(200 + i % 2);
    t.map().MoveLayersIfDirty();
  }
  bench::FrameTimes times(1 << 20);
  int64_t rebuilds = 0, news = 0;
  for (auto _ : state)
    for (int x : {200, 201}) {
      // Moving the camera and window stays outside the counter and the inner timer, so the median,
      // p99 and allocation figures cover the rebuild alone. The benchmark's own time per iteration
      // still includes it, on both sides of the comparison.
      t.Look(x);
      alloc_count::Start();
      times.Time([&] { t.map().MoveLayersIfDirty(); });
      news += alloc_count::Stop().news;
      ++rebuilds;
    }
  benchmark::DoNotOptimize(t.grid().mesh().get());
  // An iteration makes two rebuilds, so the item rate is per rebuild while the iteration time
  // covers two.
  state.SetItemsProcessed(rebuilds);
  state.counters["quads"] = t.grid().quadCount();
  state.counters["vertices"] = static_cast<double>(t.grid().mesh()->vertices.size());
  // The max keeps the division defined when no rebuild ran.
  state.counters["allocs_per_rebuild"] = static_cast<double>(news) / static_cast<double>(std::max<int64_t>(1, rebuilds));
  times.Report(state);
}

// The same culling and cells, four vertices per cell, into fresh arrays each move.
void BM_TerrainGridNaive(benchmark::State& state) {
  Terrain t;
  const Tolvane::TerrainMapConfig& c = t.map().config();
  // Uses a cull of its own over the map's camera and config, both owned by t, which is declared
  // earlier and so outlives it. MoveLayersIfDirty is not called here, so the map's own grid
  // rebuild stays out of this side's time.
  Tolvane::TerrainMapCull cull(t.map().cam(), &c);
  auto mesh = std::make_shared<engine::Mesh>();
  bench::FrameTimes times(1 << 20);
  int64_t rebuilds = 0, news = 0;
  int32_t quads = 0;
  for (auto _ : state)
    for (int x : {200, 201}) {
      t.Look(x);
      alloc_count::Start();
      times.Time([&] {
        const Tolvane::GridCoord at = t.map().curPos();
        // Culling runs inside the timed part because the shared-vertex rebuild is charged for its
        // culling too.
        cull.Update(at);
        // The arrays start empty and unreserved on each move, so their growth is part of the
        // measured time and allocations.
        std::vector<engine::Vector3> vertices;
        std::vector<engine::Vector2> uvs;
        std::vector<engine::Color> colors;
        std::vector<int32_t> triangles;
        int32_t index = 0;
        for (int32_t i = 0; i < c.cullDim.y; ++i)
          for (int32_t j = 0; j < c.cullDim.x; ++j) {
            const Tolvane::GridCoord cell{at.x + j, at.y + i};
            if (!cull.IsPosVisible(cell) || !t.map().IsGridAvailable(cell)) continue;
            // Corner order fixes the index pattern below: +0 is the min corner, +1 one step in x,
            // +2 one step in y, +3 both.
            for (auto [u, v] : {std::pair{j, i}, std::pair{j + 1, i}, std::pair{j, i + 1}, std::pair{j + 1, i + 1}}) {
              vertices.emplace_back(static_cast<float>(u + at.x), 0.0f, static_cast<float>(v + at.y));
              // Positions are in map cells but UVs count from the window's min cell: with the
              // window at (200, 235), corner (2, 3) lies at x 202, z 238 and has UV (2, 3).
              uvs.emplace_back(static_cast<float>(u), static_cast<float>(v));
              // The colour is looked up by corner, so the last column and row read one cell past
              // the window, such as x = 230 for a window at 200. That is still well inside the
              // 500-cell map.
              colors.push_back(t.map().GetGirdValueColor(at.x + u, at.y + v));
            }
            // Two triangles share the diagonal +1 to +2 and wind the same way. The second quad,
            // with index 4, gives 4, 6, 5 and 5, 6, 7.
            for (int32_t k : {index, index + 2, index + 1, index + 1, index + 2, index + 3}) triangles.push_back(k);
            index += 4;
          }
        mesh->Clear();
        // The vertices go in before the triangles that index them.
        mesh->vertices = std::move(vertices);
        mesh->uv0 = std::move(uvs);
        mesh->colors = std::move(colors);
        mesh->SetTriangles(std::move(triangles));
        quads = index / 4;
      });
      news += alloc_count::Stop().news;
      ++rebuilds;
    }
  state.SetItemsProcessed(rebuilds);
  state.counters["quads"] = quads;
  state.counters["vertices"] = static_cast<double>(mesh->vertices.size());
  state.counters["allocs_per_rebuild"] = static_cast<double>(news) / static_cast<double>(std::max<int64_t>(1, rebuilds));
  times.Report(state);
}

// 100 bases of 10 units in clusters, so that a unit's bases overlap and merge.
void BM_ArmyBaseOutlines(benchmark::State& state) {
  engine::World::Options o;
  o.echoConsole = false;
  engine::World world(o);
  Tolvane::RegisterWorldMapTypes(world.types());
  auto tmpl = engine::TemplateAsset::Build("bases", [](engine::SceneObject& root) {
    root.AddComponent<Tolvane::TerrainMapArmyBaseAreaMgr>();
    auto& line = engine::SceneObject::Create(Tolvane::TerrainMapArmyBaseAreaMgr::kLineName);
    line.transform().SetParent(&root.transform());
    line.AddComponent<engine::LineRenderer>();
  });
  auto root = engine::Instantiate(*tmpl->root());
  auto& mgr = *root->GetComponent<Tolvane::TerrainMapArmyBaseAreaMgr>();
  std::mt19937 rng(71);
  std::uniform_int_distribution<int> jitter(-4, 4);
  for (int b = 0; b < 100; ++b) {
    const int unit = b % 10;
    // Unit u's bases start within 4 cells of (40u, 40), so two of the same unit are at most 8
    // apart on an axis, while different units start at least 32 apart in x. Merging therefore
    // happens within a unit, not between units.
    mgr.AddArmyBaseInfo("base" + std::to_string(b), unit, 40 * unit + jitter(rng), 40 + jitter(rng), 5, 5, 1);
  }
  mgr.SetSelfUnitId(3);
  // One rebuild before the loop, so the first build of the strips is not counted.
  mgr.RebuildIfDirty();
  bench::FrameTimes times(1 << 20);
  int64_t rebuilds = 0, news = 0;
  for (auto _ : state) {
    // Cycles 0 to 9, so each iteration names a different unit from the last one (the first follows
    // 3) and gives RebuildIfDirty a change to act on.
    mgr.SetSelfUnitId(static_cast<int32_t>(rebuilds % 10));
    alloc_count::Start();
    times.Time([&] { mgr.RebuildIfDirty(); });
    news += alloc_count::Stop().news;
    ++rebuilds;
  }
  state.SetItemsProcessed(rebuilds);
  state.counters["strips"] = static_cast<double>(mgr.linesUsing().size());
  state.counters["allocs_per_rebuild"] = static_cast<double>(news) / static_cast<double>(std::max<int64_t>(1, rebuilds));
  times.Report(state);
}

BENCHMARK(BM_TerrainGridNaive)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_TerrainGridShared)->Unit(benchmark::kMicrosecond)->Repetitions(5);
// Both sides make the same two moves per iteration, so their iteration times compare directly.
GC_BENCH_RATIO(BM_TerrainGridShared, BM_TerrainGridNaive, "<=", 1.0);
BENCHMARK(BM_ArmyBaseOutlines)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace
