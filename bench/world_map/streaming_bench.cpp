// The kingdom map's streaming, queues and grid mesh:
// - a 1,000-step camera walk over the ground, plant, placed-object and instance layers (500 x
//   500 map, empty templates), µs per step, against recomputing each layer's set by a scan of
//   every item at every step; the list pools' size after warm-up is reported and must not grow;
// - a queue over 10,000 items whose callback busies 0.5 ms, on the real clock: items per frame
//   and the largest overrun past the 10 ms budget, in items (at most one) and in milliseconds;
// - the 20 x 20 grid mesh rebuilt in place, against rebuilding into fresh arrays; allocations
//   per rebuild after warm-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/counting_new.h"
#include "bench/ratio.h"
#include "engine/camera.h"
#include "engine/math/quaternion.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "objects/net_object.h"
#include "platform_pool/pool.h"
#include "world/dynamic_layer.h"
#include "world/grid_util.h"
#include "world/list_pool.h"
#include "world/map_layers.h"
#include "world/smooth_producer.h"

namespace {

using engine::Int2;
using Tolvane::GridUtil;
using Tolvane::MapPlantsInfoSo;
using Tolvane::MapPrefabsInfoSo;
using Tolvane::RectInt;
using Tolvane::RectIntUtil;
using Tolvane::WorldMap;
namespace Map = Tolvane::TerrainMap1;

constexpr int kMap = 500;
constexpr int kSteps = 1000;

// One world and map for every streaming case; rebuilt per benchmark so that each starts cold.
struct Kingdom {
  std::unique_ptr<engine::World> world;
  std::shared_ptr<MapPlantsInfoSo> plants, ground;
  std::shared_ptr<MapPrefabsInfoSo> prefabs;
  std::vector<RectInt> instanceRects;
  std::shared_ptr<engine::TemplateAsset> tmpl;
  engine::Ref<engine::SceneObject> root;
  std::vector<Int2> walk;

  explicit Kingdom(bool gridOnly = false) {
    engine::World::Options o;
    o.echoConsole = false;
    world = std::make_unique<engine::World>(o);
    Tolvane::RegisterWorldMapTypes(world->types());
    pool::RegisterPoolTypes(world->types());
    for (const char* name : {"k/tree", "k/hill", "k/bush", "k/tower"})
      world->resources().Add(name, engine::TemplateAsset::Build(name, [](engine::SceneObject&) {}));
    auto config = std::make_shared<Tolvane::MapConfigSo>();
    config->mapGSize = {kMap, kMap};
    config->cullGSize = {20, 20};
    auto block = std::make_shared<Tolvane::MapBlockInfoSo>();
    block->Reset(kMap, kMap);
    auto kind = [](int c, int r, const char* prefab) {
      Tolvane::MapPlantSo k;
      k.Reset(c, r, 1);
      k.prefab = prefab;
      return k;
    };
    std::mt19937 rng(70);
    auto placements = [&](int n) {
      auto info = std::make_shared<MapPlantsInfoSo>();
      info->assets = {kind(2, 2, "k/tree"), kind(3, 3, "k/hill"), kind(1, 1, "k/bush")};
      std::uniform_int_distribution<int> pos(0, kMap - 3), a(0, 2);
      for (int i = 0; i < n; ++i) info->plants.push_back({a(rng), {pos(rng), pos(rng)}, 1, 0});
      return info;
    };
    plants = placements(40000);
    ground = placements(6000);
    prefabs = std::make_shared<MapPrefabsInfoSo>();
    std::uniform_real_distribution<float> fpos(0, kMap - 3);
    for (int i = 0; i < 1000; ++i) {
      MapPrefabsInfoSo::Prefab p;
      p.pos = {fpos(rng), 0, fpos(rng)};
      p.cols = 2;
      p.rows = 2;
      p.offset = {1, 1};
      p.prefab = "k/tower";
      prefabs->plants.push_back(p);
    }
    std::uniform_int_distribution<int> rpos(0, kMap - 4);
    for (int i = 0; i < 200; ++i) instanceRects.emplace_back(rpos(rng), rpos(rng), 3, 3);
    GridUtil::Install(config, block, plants, ground, nullptr);

    tmpl = engine::TemplateAsset::Build("map", [&](engine::SceneObject& r) {
      auto& map = r.AddComponent<WorldMap>();
      auto& camObj = engine::SceneObject::Create("camera");
      camObj.transform().SetParent(&r.transform());
      auto& cam = camObj.AddComponent<engine::Camera>();
      cam.orthographic = true;
      map.camera = engine::Ref<engine::Camera>(&cam);
      if (gridOnly) {
        auto& gridObj = engine::SceneObject::Create("grid");
        gridObj.transform().SetParent(&r.transform());
        gridObj.AddComponent<engine::MeshFilter>();
        map.layers.emplace_back(&gridObj.AddComponent<Tolvane::GridLayer>());
        return;
      }
      map.layers.emplace_back(&r.AddComponent<Map::GroundLayer>());
      map.layers.emplace_back(&r.AddComponent<Map::PlantLayer>());
      map.prefabInfo = engine::AssetRef<MapPrefabsInfoSo>(prefabs);
      map.layers.emplace_back(&r.AddComponent<Map::PrefabsLayer>());
      auto& inst = r.AddComponent<Map::InstanceLayer>();
      for (size_t i = 0; i < instanceRects.size(); ++i) {
        auto& obj = engine::SceneObject::Create("placed");
        obj.transform().SetParent(&r.transform());
        inst.sceneObjects.emplace_back(&obj);
      }
      inst.rects = instanceRects;
      map.layers.emplace_back(&inst);
    });
    root = engine::Instantiate(*tmpl->root());
    std::uniform_int_distribution<int> step(-2, 2);
    Int2 at{250, 250};
    for (int i = 0; i < kSteps; ++i) {
      at = {std::clamp(at.x + step(rng), 0, kMap - 1), std::clamp(at.y + step(rng), 0, kMap - 1)};
      walk.push_back(at);
    }
  }
  ~Kingdom() {
    if (root) engine::DestroyNow(*root);
    pool::PoolManager::ResetClassState();
  }
  WorldMap& map() const { return *root->GetComponent<WorldMap>(); }
  void MoveTo(Int2 c) const {
    map().camera->transform().SetPositionAndRotation({c.x + 0.5f, 10, c.y + 0.5f}, engine::Quaternion::Euler(90, 0, 0));
    map().Refresh();
  }
};

void BM_StreamingWalk(benchmark::State& state) {
  Kingdom k;
  // Warm-up: one whole walk fills the pools and lists.
  for (Int2 c : k.walk) k.MoveTo(c);
  const int32_t listsWarm = Map::ListPool<int32_t>::Instance().countAll;
  for (auto _ : state)
    for (Int2 c : k.walk) k.MoveTo(c);
  state.SetItemsProcessed(state.iterations() * kSteps);
  state.counters["lists_after_warmup"] = listsWarm;
  state.counters["lists_growth"] = Map::ListPool<int32_t>::Instance().countAll - listsWarm;
}

// Each step: every layer's set for the outer window around the centre, by a scan.
void BM_StreamingScan(benchmark::State& state) {
  Kingdom k;
  std::vector<RectInt> groundRects, plantRects, prefabRects;
  for (const auto* info : {k.ground.get(), k.plants.get()}) {
    auto& out = info == k.ground.get() ? groundRects : plantRects;
    for (const auto& p : info->plants) {
      const auto& kind = info->assets[static_cast<size_t>(p.assetIndex)];
      out.emplace_back(p.gpos.x, p.gpos.y, kind.cols, kind.rows);
    }
  }
  for (const auto& p : k.prefabs->plants) prefabRects.push_back(Map::PrefabsLayer::Footprint(p));
  std::vector<int32_t> found;
  found.reserve(4096);
  for (auto _ : state)
    for (Int2 c : k.walk) {
      const RectInt w(c.x - 12, c.y - 12, 24, 24);
      for (const auto* rects : {&groundRects, &plantRects, &prefabRects, &k.instanceRects}) {
        found.clear();
        for (size_t i = 0; i < rects->size(); ++i)
          if (RectIntUtil::ContainOrOverlap(w, (*rects)[i])) found.push_back(static_cast<int32_t>(i));
        benchmark::DoNotOptimize(found.data());
      }
    }
  state.SetItemsProcessed(state.iterations() * kSteps);
}

// The real clock and a callback that busies 0.5 ms: how many items a 10 ms frame takes, and how
// far past the budget a frame runs (at most one item: the one that crosses it).
void BM_QueueBudget(benchmark::State& state) {
  engine::World::Options o;
  o.echoConsole = false;
  engine::World world(o);
  Tolvane::RegisterWorldMapTypes(world.types());
  auto& queue = engine::SceneObject::Create("queue").AddComponent<KingdomSmoothProducer>();
  queue.MaxLoadingCount = 0;
  SmoothFPSManager& manager = *SmoothFPSManager::Instance();
  const double budget = static_cast<double>(queue.MaxMilliseconds);
  auto elapsedMs = [&] { return std::chrono::duration<double, std::milli>(manager.Stopwatch().Elapsed()).count(); };
  // The share of each item's own time that lies past the budget: an item begun after it counts
  // whole. Measured against the item's own time, a time slice the machine takes away in the
  // middle of an item does not make it count for more than one.
  double frameOverrun = 0;
  int64_t lateStarts = 0;
  queue.callback = [&](KingdomSmoothProducer::Item) {
    const double start = elapsedMs();
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(500);
    while (std::chrono::steady_clock::now() < until) {
    }
    const double end = elapsedMs();
    if (start >= budget) {
      frameOverrun += 1;
      ++lateStarts;
    } else if (end > budget) {
      frameOverrun += (end - budget) / (end - start);
    }
  };
  double frames = 0, items = 0, worstOverrunMs = 0, worstOverrunItems = 0;
  for (auto _ : state) {
    for (int64_t i = 0; i < 10000; ++i) queue.AddItem(std::make_shared<::NetObject>(i + 1));
    while (queue.Count() > 0) {
      manager.Stopwatch().Restart();
      frameOverrun = 0;
      items += queue.Produce();
      frames += 1;
      worstOverrunMs = std::max(worstOverrunMs, elapsedMs() - budget);
      worstOverrunItems = std::max(worstOverrunItems, frameOverrun);
    }
  }
  state.counters["items_per_frame"] = items / frames;
  state.counters["worst_overrun_items"] = worstOverrunItems;
  state.counters["target_max_overrun_items"] = 1;
  state.counters["late_starts"] = static_cast<double>(lateStarts);
  state.counters["worst_overrun_ms"] = worstOverrunMs;
  state.counters["callback_ms"] = 0.5;
}

// Grid rebuilds alternating between two windows: in place through the layer. Only the driver's
// refresh is counted (moving the camera allocates in the engine, on both sides alike).
void BM_GridMeshInPlace(benchmark::State& state) {
  Kingdom k(true);
  auto* grid = k.map().GetLayer<Tolvane::GridLayer>();
  for (int i = 0; i < 4; ++i) k.MoveTo({100 + i % 2, 100});
  int64_t rebuilds = 0, news = 0;
  for (auto _ : state)
    for (int x : {100, 101}) {
      k.map().camera->transform().SetPositionAndRotation({x + 0.5f, 10, 100.5f}, engine::Quaternion::Euler(90, 0, 0));
      alloc_count::Start();
      k.map().Refresh();
      news += alloc_count::Stop().news;
      ++rebuilds;
    }
  benchmark::DoNotOptimize(grid->mesh().get());
  state.SetItemsProcessed(rebuilds);
  state.counters["allocs_per_rebuild"] = static_cast<double>(news) / static_cast<double>(std::max<int64_t>(1, rebuilds));
}

// The same quads built into fresh arrays each time and handed to the mesh.
void BM_GridMeshFresh(benchmark::State& state) {
  Kingdom k(true);
  auto mesh = std::make_shared<engine::Mesh>();
  int64_t rebuilds = 0, news = 0;
  for (auto _ : state)
    for (int m : {100, 101}) {
      k.map().camera->transform().SetPositionAndRotation({m + 0.5f, 10, 100.5f}, engine::Quaternion::Euler(90, 0, 0));
      alloc_count::Start();
      std::vector<engine::Vector3> vertices;
      std::vector<engine::Vector2> uvs;
      std::vector<int32_t> triangles;
      int32_t index = 0;
      for (int gy = 0; gy < 20; ++gy)
        for (int gx = 0; gx < 20; ++gx) {
          for (auto [u, v] : {std::pair{gx, gy}, std::pair{gx + 1, gy}, std::pair{gx, gy + 1}, std::pair{gx + 1, gy + 1}}) {
            vertices.emplace_back(static_cast<float>(u + m), 0.0f, static_cast<float>(v + 90));
            uvs.emplace_back(static_cast<float>(u), static_cast<float>(v));
          }
          for (int32_t i : {index, index + 2, index + 1, index + 1, index + 2, index + 3}) triangles.push_back(i);
          index += 4;
        }
      mesh->Clear();
      mesh->vertices = std::move(vertices);
      mesh->uv0 = std::move(uvs);
      mesh->SetTriangles(std::move(triangles));
      mesh->RecalculateBounds();
      news += alloc_count::Stop().news;
      ++rebuilds;
    }
  state.SetItemsProcessed(rebuilds);
  state.counters["allocs_per_rebuild"] = static_cast<double>(news) / static_cast<double>(std::max<int64_t>(1, rebuilds));
}

BENCHMARK(BM_StreamingScan)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_StreamingWalk)->Unit(benchmark::kMillisecond)->Repetitions(5);
GC_BENCH_RATIO(BM_StreamingWalk, BM_StreamingScan, "<=", 0.1);
BENCHMARK(BM_QueueBudget)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_GridMeshFresh)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_GridMeshInPlace)->Unit(benchmark::kMicrosecond)->Repetitions(5);
GC_BENCH_RATIO(BM_GridMeshInPlace, BM_GridMeshFresh, "<=", 1.0);

}  // namespace
