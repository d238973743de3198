// The recycling list: a fling of 5,000 units a second over 600 frames, then a jump to the end,
// at 10,000 and 100,000 items (viewport 500, rows of 50). The cost of a frame should follow the
// visible cells, not the item count; allocations and spawns per frame are counted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/counting_new.h"
#include "bench/ratio.h"
#include "engine/engine.h"
#include "engine/ui_layout.h"
#include "platform_pool/pool.h"
#include "ui/loop_scroll_rect.h"

namespace {

using namespace engine;

// The list pointer is borrowed and must not be used once the world is gone.
struct ListScene {
  std::unique_ptr<World> world;
  Tolvane::LoopVerticalScrollRect* list = nullptr;
  int64_t spawns = 0;

  explicit ListScene(int total) {
    World::Options o;
    o.clock = std::make_shared<ManualClock>();
    o.echoConsole = false;
    world = std::make_unique<World>(std::move(o));
    auto& pool = SceneObject::Create("cells").AddComponent<pool::SpawnPool>();
    SceneObject& cell = SceneObject::CreateWithRect("cell");
    cell.rectTransform()->SetSizeDelta({100, 50});
    // With rows of 50 and forced expansion turned off on the layout group below, ten rows fill the
    // 500-unit viewport.
    cell.AddComponent<LayoutElement>().preferredHeightValue = 50;
    cell.SetActive(false);
    pool::TemplatePoolSettings s;
    s.name = "cell";
    s.original = &cell;
    pool.CreateTemplatePool(s);

    SceneObject& view = SceneObject::CreateWithRect("view");
    view.rectTransform()->SetSizeDelta({300, 500});
    SceneObject& content = SceneObject::CreateWithRect("content");
    content.transform().SetParent(&view.transform(), false);
    RectTransform& c = *content.rectTransform();
    // Anchored along the view's top edge with a zero width delta, the content takes the view's 300
    // units of width and hangs from the top. Its height comes from the size fitter below.
    c.SetAnchorMin({0, 1});
    c.SetAnchorMax({1, 1});
    c.SetPivot({0, 1});
    c.SetSizeDelta({0, 0});
    c.SetAnchoredPosition({0, 0});
    content.AddComponent<VerticalLayoutGroup>().childForceExpandHeight = false;
    content.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    list = &view.AddComponent<Tolvane::LoopVerticalScrollRect>();
    list->m_Content = &c;
    list->m_Horizontal = false;
    list->prefabName = "cell";
    list->cellPool = &pool;
    list->totalCount = total;
    // The delegate captures this, so a scene must stay where it was built: after a move the count
    // would go to the old object.
    list->spawnDelegate = [this](Transform*, int32_t, bool) { ++spawns; };
    // The list's content, pool, prefab name, count and delegate are all set before this first
    // fill. The spawns it causes are counted too, and Fling later subtracts them.
    list->RefillCells(0);
    world->Step(1.0f / 60);
  }
};

void Fling(benchmark::State& state, int total) {
  ListScene scene(total);
  // Warm-up: one whole run, so the pool holds every cell it will need.
  auto run = [&] {
    // At its starting speed the list covers 5000 / 60, about 83 units a frame, which is more than
    // one row, so cells have to be recycled all the time.
    scene.list->SetVelocity({0, 5000});
    for (int f = 0; f < 600; ++f) scene.world->Step(1.0f / 60);
    scene.list->SetVerticalNormalizedPosition(1);
    scene.world->Step(1.0f / 60);
  };
  run();
  scene.list->SetVerticalNormalizedPosition(0);
  int64_t frames = 0;
  int64_t ns = 0;
  // Taken after the warm-up, so the first fill and the warm-up's spawns stay out of the per-frame
  // figure.
  const int64_t spawnsBefore = scene.spawns;
  alloc_count::Start();
  for (auto _ : state) {
    // Pausing stops the library's timer only. The rewind and its settling step are also outside
    // the ns sum, since t0 is taken later, but the allocation and spawn counters keep running
    // through them.
    state.PauseTiming();
    scene.list->SetVerticalNormalizedPosition(0);
    scene.world->Step(1.0f / 60);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    run();
    ns += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0).count();
    // The 600 fling frames plus the one step after the jump to the end.
    frames += 601;
  }
  auto counts = alloc_count::Stop();
  state.counters["ns_per_frame"] = double(ns) / double(frames);
  state.counters["allocs_per_frame"] = double(counts.news) / double(frames);
  state.counters["spawns_per_frame"] = double(scene.spawns - spawnsBefore) / double(frames);
  state.counters["target_allocs"] = 0;
}

void BM_ListFling10000(benchmark::State& state) { Fling(state, 10000); }
void BM_ListFling100000(benchmark::State& state) { Fling(state, 100000); }
BENCHMARK(BM_ListFling10000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_ListFling100000)->Unit(benchmark::kMillisecond)->Repetitions(5);
// Ten times the items may cost at most a tenth more time: 20 ms at 10,000 items allows 22 ms at
// 100,000.
GC_BENCH_RATIO(BM_ListFling100000, BM_ListFling10000, "<=", 1.1);

}  // namespace
