// 500 name plates placed in the overlay page's late update (two projections each: the main
// camera's viewport point, then the UI camera's world point), against a loop doing only the two
// projections for the same points. Target: ratio <= 1.5, and no allocations per frame once every
// plate exists.
#include <benchmark/benchmark.h>

#include "bench/counting_new.h"
#include "bench/ratio.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/camera.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "ui/ui_root.h"
#include "world/world_ui.h"

namespace {

// Fills a grid of 25 columns by 20 rows; both benchmarks handle this many points per iteration.
constexpr int kPlates = 500;

// The scene both benchmarks build afresh, so they project the same points through the same
// cameras. The world is declared first and destroyed last; the camera and transform pointers are
// plain ones and must not be used after it.
struct Scene {
  std::unique_ptr<engine::World> world;
  engine::Camera* main = nullptr;
  engine::Camera* ui = nullptr;
  std::vector<engine::Transform*> followed;
  std::shared_ptr<WorldUIPage> page;

  Scene() {
    engine::World::Options o;
    o.echoConsole = false;
    world = std::make_unique<engine::World>(o);
    auto& cam = engine::SceneObject::Create("camera");
    // The page is not handed a camera here: the tag marks this one as the main camera, and UIRoot
    // holds the UI one.
    cam.SetTag("MainCamera");
    main = &cam.AddComponent<engine::Camera>();
    // 20 up, 20 back and pitched down 45 degrees, the view axis meets the ground at the origin, in
    // the middle of the front row.
    cam.transform().SetPosition({0, 20, -20});
    cam.transform().SetEulerAngles({45, 0, 0});
    auto& rootObj = engine::SceneObject::Create("UIRoot");
    auto& uiCam = engine::SceneObject::Create("UICamera");
    uiCam.transform().SetParent(&rootObj.transform(), false);
    ui = &uiCam.AddComponent<engine::Camera>();
    rootObj.AddComponent<UIRoot>().m_UICamera = engine::Ref<engine::Camera>(ui);
    auto& panel = engine::SceneObject::Create("plates");
    page = std::make_shared<WorldUIPage>();
    for (int i = 0; i < kPlates; ++i) {
      auto& entity = engine::SceneObject::Create("entity");
      // Plate 0 stands at (-12, 0, 0) and plate 499 at (12, 0, 19).
      entity.transform().SetPosition({static_cast<float>(i % 25) - 12, 0, static_cast<float>(i / 25)});
      followed.push_back(&entity.transform());
      auto& plate = engine::SceneObject::Create("plate");
      plate.transform().SetParent(&panel.transform(), false);
      auto overlay = std::make_shared<WorldUI>(&plate);
      // The {0, 2, 0} offset is repeated by hand in BM_TwoProjections; change both together or the
      // two sides project different points.
      overlay->BindObject(&entity.transform(), {0, 2, 0}, {0, 30});
      page->m_WorldUIList.push_back(overlay);
    }
  }
};

void BM_PlatesLateUpdate(benchmark::State& state) {
  Scene s;
  s.page->LateUpdate(1.0f / 30);  // warm-up: every plate placed once
  int64_t frames = 0, news = 0;
  for (auto _ : state) {
    alloc_count::Start();
    s.page->LateUpdate(1.0f / 30);
    news += alloc_count::Stop().news;
    ++frames;
  }
  benchmark::DoNotOptimize(s.page->m_WorldUIList.front()->m_LastViewPos);
  state.counters["allocs_per_frame"] = static_cast<double>(news) / static_cast<double>(std::max<int64_t>(1, frames));
  // Reported beside the measured value for comparison; nothing here fails when it is exceeded.
  state.counters["target_allocs"] = 0;
}

void BM_TwoProjections(benchmark::State& state) {
  Scene s;
  engine::Vector3 sum;
  for (auto _ : state) {
    for (engine::Transform* t : s.followed) {
      // The viewport point from the main camera is fed straight to the UI camera, with no plate
      // transform written.
      engine::Vector3 v = s.main->WorldToViewport(t->position() + engine::Vector3{0, 2, 0});
      sum = sum + s.ui->ViewportToWorld(v);
    }
    // Summing the results and exposing the sum keeps the compiler from dropping the projections.
    benchmark::DoNotOptimize(sum);
  }
}

}  // namespace

BENCHMARK(BM_PlatesLateUpdate)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_TwoProjections)->Unit(benchmark::kMicrosecond)->Repetitions(5);
GC_BENCH_RATIO(BM_PlatesLateUpdate, BM_TwoProjections, "<=", 1.5);
