// An idle UI: a frame over 10 open pages of 50 graphics each, nothing changing, against the same
// frame with those canvases disabled; and picking over 30 open pages against a plain loop over
// the same rectangles.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/ratio.h"
#include "engine/engine.h"
#include "engine/event_system.h"
#include "engine/rect_transform.h"
#include "engine/ui_canvas.h"
#include "engine/ui_graphics.h"

namespace {

using namespace engine;

// One root canvas with a number of pages on it, each page a canvas of its own. The constructor
// records each graphic's rectangle as it places it, so the picking baseline tests the same
// geometry that the event system sees.
struct UiWorld {
  std::unique_ptr<World> world;
  std::vector<Canvas*> canvases;
  EventSystem* events = nullptr;
  std::vector<Rect> rects;  // every graphic's screen rect, for the baseline

  UiWorld(int pages, int graphics) {
    World::Options o;
    o.clock = std::make_shared<ManualClock>();
    o.echoConsole = false;
    world = std::make_unique<World>(std::move(o));
    SceneObject& root = SceneObject::CreateWithRect("Root");
    root.rectTransform()->SetSizeDelta({1334, 750});
    // Half of the root's size, which puts the root's lower left corner at the origin if it is
    // anchored there and pivots on its centre.
    root.rectTransform()->SetAnchoredPosition({667, 375});
    root.AddComponent<Canvas>();
    auto& scaler = root.AddComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1334, 750};
    events = &SceneObject::Create("EventSystem").AddComponent<EventSystem>();
    for (int p = 0; p < pages; ++p) {
      SceneObject& page = SceneObject::CreateWithRect("Page");
      page.transform().SetParent(&root.transform(), false);
      auto* prt = page.rectTransform();
      prt->SetAnchorMin({0, 0});
      prt->SetAnchorMax({1, 1});
      prt->SetSizeDelta({0, 0});
      auto& c = page.AddComponent<Canvas>();
      c.overrideSorting = true;
      // Each page gets its own sorting order, a hundred apart: page 0 has 9100 and page 9 has
      // 10000, so later pages rank higher.
      c.sortingOrder = 9100 + 100 * p;
      page.AddComponent<GraphicRayCaster>();
      canvases.push_back(&c);
      for (int g = 0; g < graphics; ++g) {
        SceneObject& o = SceneObject::CreateWithRect("G");
        o.transform().SetParent(&page.transform(), false);
        auto* rt = o.rectTransform();
        // With anchors and pivot in the page's lower left corner, the anchored position is the
        // graphic's own lower left corner, and the same point can go into rects unchanged.
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        // The remainders scatter the graphics but keep them inside the root: x is at most 1199 and
        // y at most 699, so with a size of 60 x 30 the far edges reach 1259 and 729. Graphic 13 of
        // page 2 lands at (61, 51).
        Vector2 at(float((g * 97) % 1200), float((g * 53 + p * 31) % 700));
        rt->SetSizeDelta({60, 30});
        rt->SetAnchoredPosition(at);
        // Of 50 graphics, 17 are texts and 33 are images.
        if (g % 3 == 0) o.AddComponent<Text>().text = "label";
        else o.AddComponent<Image>();
        rects.push_back(Rect(at, {60, 30}));
      }
    }
    world->Step(1.0f / 30);  // settle the start pass
  }
};

void BM_IdleUiFrame(benchmark::State& state) {
  UiWorld ui(10, 50);
  for (auto _ : state) ui.world->Step(1.0f / 30);
}
BENCHMARK(BM_IdleUiFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_FrameWithCanvasesOff(benchmark::State& state) {
  UiWorld ui(10, 50);
  for (Canvas* c : ui.canvases) c->SetEnabled(false);
  // One untimed frame takes in the disabling before measuring starts. The root's canvas is not in
  // the list and stays enabled.
  ui.world->Step(1.0f / 30);
  for (auto _ : state) ui.world->Step(1.0f / 30);
}
BENCHMARK(BM_FrameWithCanvasesOff)->Unit(benchmark::kMicrosecond)->Repetitions(5);
GC_BENCH_RATIO(BM_IdleUiFrame, BM_FrameWithCanvasesOff, "<=", 1.3);

void BM_PickAll(benchmark::State& state) {
  UiWorld ui(30, 50);
  PointerEventData p;
  p.position = {640, 360};
  std::vector<RaycastResult> hits;
  for (auto _ : state) {
    ui.events->PickAll(p, hits);
    benchmark::DoNotOptimize(hits.data());
  }
}
BENCHMARK(BM_PickAll)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_PlainRectLoop(benchmark::State& state) {
  // Builds the same 30 pages as the picking benchmark, although only the 1,500 recorded rectangles
  // are used.
  UiWorld ui(30, 50);
  Vector2 at(640, 360);
  std::vector<const Rect*> hits;
  for (auto _ : state) {
    // Clearing keeps the vector's storage, so the baseline stops allocating once the vector has
    // grown to fit the hits.
    hits.clear();
    for (const Rect& r : ui.rects)
      if (r.Contains(at)) hits.push_back(&r);
    benchmark::DoNotOptimize(hits.data());
  }
}
BENCHMARK(BM_PlainRectLoop)->Unit(benchmark::kMicrosecond)->Repetitions(5);
GC_BENCH_RATIO(BM_PickAll, BM_PlainRectLoop, "<=", 2);

}  // namespace
