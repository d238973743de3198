// 5,000 baked animators stepped for one frame by their manager, against a loop that only writes
// the same property-block values to the same renderers; allocations per step are counted.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/counting_new.h"
#include "bench/ratio.h"
#include "city/gpu_animator.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/texture.h"

namespace {

using namespace engine;

constexpr int kAnimators = 5000;

// The scene both benchmarks run on. blocks[i] belongs to renderers[i]. The world is declared first
// and so destroyed last, after the lists that refer to its objects.
struct Crowd {
  std::unique_ptr<World> world;
  GpuAnimatorManager* manager = nullptr;
  std::vector<MeshRenderer*> renderers;
  std::vector<MaterialPropertyBlock> blocks;

  Crowd() {
    World::Options o;
    o.clock = std::make_shared<ManualClock>();
    o.echoConsole = false;
    world = std::make_unique<World>(std::move(o));
    // 25 frames in 0.8 s make one baked frame 0.032 s, which kStep must stay above; change the two
    // together.
    auto config = TextAsset::FromText(
        R"({"states":[{"name":"run","time":0.8,"frameCount":25,"loop":true,"M":4,"N":1,"rowOffset":2}]})");
    auto material = std::make_shared<Material>(Shaders::Add("Pellon/GpuAnimation"), "soldier");
    auto texture = Texture2D::Create("run", 8, 8);
    for (int i = 0; i < kAnimators; ++i) {
      auto& go = SceneObject::Create("soldier");
      // The object stays inactive until its components are added and the config, animation and
      // renderer are set; Init and Play come after activation.
      go.SetActive(false);
      auto& r = go.AddComponent<MeshRenderer>();
      r.SetSharedMaterial(material);
      auto& a = go.AddComponent<GpuAnimator>();
      a.SetConfig(config);
      a.AddAnimation("run", texture);
      a.render = &r;
      go.SetActive(true);
      a.Init();
      a.Play("run", 1);
      renderers.push_back(&r);
      blocks.emplace_back();
      // Filled from the renderer after Play, so the write-only loop changes the frame value in an
      // already prepared block.
      r.GetPropertyBlock(blocks.back());
    }
    manager = &GpuAnimatorManager::Instance();
    world->Step(1.0f / 30);
  }
};

// A frame time above one baked frame, so every animator advances and uploads on every step.
constexpr float kStep = 0.04f;

void BM_ManagerStep5000(benchmark::State& state) {
  Crowd crowd;
  // One step ahead of the counter keeps first-step allocations out of the figure. Stop comes
  // before the counters are filled, since adding those can allocate too.
  crowd.manager->Advance(kStep);
  alloc_count::Start();
  for (auto _ : state) crowd.manager->Advance(kStep);
  auto counts = alloc_count::Stop();
  state.counters["allocs_per_step"] = double(counts.news) / double(state.iterations());
  state.counters["target_allocs"] = 0;
}
BENCHMARK(BM_ManagerStep5000)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_PropertyWritesOnly5000(benchmark::State& state) {
  Crowd crowd;
  const int32_t frameId = GpuAnimator::FrameId();
  float frame = 0;
  for (auto _ : state) {
    // Runs 1, 2 ... 23, then 0 again, so each write differs from the one before.
    frame = frame >= 23 ? 0 : frame + 1;
    for (size_t i = 0; i < crowd.renderers.size(); ++i) {
      crowd.blocks[i].SetFloat(frameId, frame);
      crowd.renderers[i]->SetPropertyBlock(crowd.blocks[i]);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PropertyWritesOnly5000)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Both sides use five repetitions, so the closing table compares medians: a manager step may take
// at most twice the bare writes.
GC_BENCH_RATIO(BM_ManagerStep5000, BM_PropertyWritesOnly5000, "<=", 2.0);

}  // namespace
