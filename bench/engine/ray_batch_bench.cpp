// Six probe rays a frame through a ray batch (0 and 4 workers) against a plain CastRay loop
// over the same scene, in one run. The batch pays for its snapshot and hand-over; the frame
// cost is small either way, so this reports the ratio rather than holding a target.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/engine.h"
#include "engine/jobs.h"
#include "engine/physics.h"

namespace {

using namespace engine;

struct Scene {
  explicit Scene(int workers) {
    World::Options o;
    o.clock = std::make_shared<ManualClock>();
    o.echoConsole = false;
    o.jobWorkers = workers;
    world = std::make_unique<World>(std::move(o));
    for (int i = 0; i < 64; ++i) {
      auto& go = SceneObject::Create("wall");
      go.transform().SetPosition({static_cast<float>(i % 8) * 3, 0, 10 + static_cast<float>(i / 8) * 3});
      go.AddComponent<BoxCollider>();
    }
    for (int i = 0; i < 6; ++i)
      queries.push_back({Ray({static_cast<float>(i) * 3, 0, 0}, {0, 0, 1}), 100, -1});
  }
  std::unique_ptr<World> world;
  std::vector<RayBatch::Query> queries;
};

void BM_ProbeRaysDirect(benchmark::State& state) {
  Scene s(0);
  size_t hits = 0;
  for (auto _ : state)
    for (const auto& q : s.queries) hits += physics().CastRay(q.ray, q.maxDistance, q.layerMask).has_value();
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_ProbeRaysDirect)->Unit(benchmark::kMicrosecond);

void BM_ProbeRaysBatch(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)));
  RayBatch batch(s.queries);
  JobSystem& jobs = JobSystem::Of(*s.world);
  for (auto _ : state) {
    batch.Schedule(jobs, 2).Complete();
    benchmark::DoNotOptimize(batch.hits().data());
  }
}
BENCHMARK(BM_ProbeRaysBatch)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
