// The battle HUD's end-of-frame work: 400 unit bars and 40 squad bars of 30 with 100 hits a
// frame, against a loop doing only the two projections per bar; and 500 floating numbers with
// a burst of 300 in one frame, against the same frame with the pool warm and no burst.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/unit.h"
#include "battle_view/driver/game_unit.h"
#include "battle_view/hud/damage_text.h"
#include "battle_view/hud/hp_bar.h"
#include "bench/counting_new.h"
#include "bench/ratio.h"
#include "engine/engine.h"

namespace {

using namespace engine;

// The world and the two cameras that both fixtures build on. As a base class it is constructed
// before their members and destroyed after them, so what the fixtures own goes before the world
// does.
struct HudWorld {
  std::unique_ptr<World> world;
  Camera* battleCam = nullptr;
  Camera* uiCam = nullptr;
  HudWorld() {
    World::Options o;
    o.clock = std::make_shared<ManualClock>();
    o.echoConsole = false;
    world = std::make_unique<World>(std::move(o));
    auto& b = SceneObject::Create("BattleCamera");
    battleCam = &b.AddComponent<Camera>();
    b.transform().SetPosition({0, 40, -30});
    b.transform().FaceTowards(Vector3(0, 0, 0), {0, 1, 0});
    auto& u = SceneObject::Create("UICamera");
    uiCam = &u.AddComponent<Camera>();
    uiCam->orthographic = true;
    u.transform().SetPosition({0, 0, -1000});
  }
};

// 400 unit bars, each given its own scene object to follow, and 40 squad bars, each given a shared
// snapshot. Hits calls the unit bars directly but changes the squads' hit points through the
// snapshots alone.
struct Bars : HudWorld {
  std::vector<HpBar*> unitBars;
  std::vector<Transform*> targets;
  std::vector<std::shared_ptr<battle_view::SquadSnapshot>> snaps;
  std::vector<ArmyHpBar*> squadBars;
  std::vector<std::unique_ptr<Quarrin::Actor>> squads;
  Bars() {
    for (int s = 0; s < 40; ++s) squads.push_back(std::make_unique<Quarrin::Actor>(nullptr));
    for (int i = 0; i < 400; ++i) {
      auto& unit = SceneObject::Create("unit");
      unit.transform().SetPosition({float(i % 20), 0, float(i / 20)});
      auto& go = SceneObject::CreateWithRect("hpbar");
      auto& bar = go.AddComponent<HpBar>();
      bar.m_MainCamera = battleCam;
      bar.m_UICamera = uiCam;
      bar.Init(1000, &unit.transform());
      bar.SetShow(true);
      unitBars.push_back(&bar);
      targets.push_back(&unit.transform());
    }
    for (int s = 0; s < 40; ++s) {
      auto snap = std::make_shared<battle_view::SquadSnapshot>();
      snap->totalHp = 30 * 1000;
      snap->centreX = float(s);
      auto* bar = ArmyHpBar::CreateSummonHpBar(*squads[static_cast<size_t>(s)], {}, snap, true, false);
      bar->m_MainCamera = battleCam;
      bar->m_UICamera = uiCam;
      bar->SetMaxHp(30 * 1000);
      snaps.push_back(snap);
      squadBars.push_back(bar);
    }
    // One frame before any timing, so the first step after the bars are made isn't measured.
    world->Step(1.0f / 30);
  }
  int hit = 0;
  void Hits() {
    for (int k = 0; k < 100; ++k) {
      // 13 shares no factor with 400, so the 100 hits of a frame land on 100 different bars, and
      // the 37 shifts the start from frame to frame. Frame 0 hits bars 0, 13, 26 and on, wrapping
      // to 3 at k = 31; frame 1 starts at 37.
      HpBar* b = unitBars[static_cast<size_t>((hit * 37 + k * 13) % 400)];
      // Stays within 101 to 1000, so no bar reaches zero or passes the 1000 given to Init.
      b->SetHp(1000 - (hit + k) % 900);
      b->ShowHpBar();
    }
    // Falls by one a frame from 30000 to 29001 and then starts again, so the total differs from
    // the last frame's every time.
    for (auto& s : snaps) s->totalHp = 30 * 1000 - (hit % 1000);
    ++hit;
  }
};

void BM_BarsFrame(benchmark::State& state) {
  Bars bars;
  int64_t hitAllocs = 0, hits = 0;
  for (auto _ : state) {
    // Only Hits is counted, not the frame step. The 100 added to hits below must follow the loop
    // count in Hits, or allocs_per_hit is off.
    alloc_count::Start();
    bars.Hits();
    hitAllocs += alloc_count::Stop().news;
    hits += 100;
    bars.world->Step(1.0f / 30);
  }
  state.counters["allocs_per_hit"] = double(hitAllocs) / double(hits);
  state.counters["target_allocs"] = 0;
}
BENCHMARK(BM_BarsFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_BarsProjectionsOnly(benchmark::State& state) {
  Bars bars;
  for (auto _ : state) {
    // The same hits as in the measured frame, so their cost is on both sides of the ratio and the
    // rest of the gap is what the world's step does beyond the projections.
    bars.Hits();
    for (size_t i = 0; i < bars.unitBars.size(); ++i) {
      const Vector3 p = bars.uiCam->ViewportToWorld(bars.battleCam->WorldToViewport(bars.targets[i]->position() + Vector3(0, 3, 0)));
      bars.unitBars[i]->transform().SetPosition(p);
    }
    for (size_t i = 0; i < bars.squadBars.size(); ++i) {
      const Vector3 p = bars.uiCam->ViewportToWorld(bars.battleCam->WorldToViewport({float(i), 5, 0}));
      bars.squadBars[i]->transform().SetPosition(p);
    }
    // Makes the compiler treat the written positions as read, so the stores can't be dropped.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BarsProjectionsOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5);
GC_BENCH_RATIO(BM_BarsFrame, BM_BarsProjectionsOnly, "<=", 2.0);

// One object that is both the simulation's unit and its view, so GetUnit returns itself. It only
// points to its scene object and doesn't own it.
class Target final : public Quarrin::Unit, public IGameUnit {
 public:
  explicit Target(SceneObject& o) : Quarrin::Unit(nullptr), object(&o) {}
  void SceneObjectUpdate() override {}
  void doActions() override {}
  SceneObject* obj() override { return object; }
  void Play(std::string_view) override {}
  void BattleOver() override {}
  Quarrin::Unit* GetUnit() override { return this; }
  float Height() const override { return 3; }
  SceneObject* object;
};

struct Texts : HudWorld {
  DamageTexts texts;
  std::vector<std::unique_ptr<Target>> targets;
  int live = 0;
  Texts() {
    texts.m_MainCamera = battleCam;
    texts.m_UICamera = uiCam;
    texts.Cache();
    for (int i = 0; i < 100; ++i) {
      auto& o = SceneObject::Create("unit");
      o.transform().SetPosition({float(i % 10), 0, float(i / 10)});
      targets.push_back(std::make_unique<Target>(o));
    }
    // Grow the pool to what the run needs at most, then let it all come back.
    for (int i = 0; i < 900; ++i) Show(i);
    for (int f = 0; f < 40; ++f) world->Step(1.0f / 30);
  }
  void Show(int i) {
    // i picks one of the 100 targets and also the value: for i below 900 that is 1000 to 1899, so
    // the numbers all have four digits.
    texts.ShowDamage(*targets[static_cast<size_t>(i % 100)], {1000 + i, DamageText::TextType::Normal, {}, nullptr});
  }
  // Tops the live numbers up to `live` (outside the timed part).
  void TopUp(int live = 500) {
    // Made less free is live. With 900 made and 700 free, 200 are live, and the loop shows 300
    // more, i from 200 to 499. If enough are live already it shows none.
    const int freeNow = static_cast<int>(texts.freeTexts());
    const int liveNow = static_cast<int>(texts.madeTexts()) - freeNow;
    for (int i = liveNow; i < live; ++i) Show(i);
  }
};

// The timed parts, kept out of line so that a profile can collect them alone
// (valgrind --tool=callgrind --toggle-collect='*TimedBurst*').
[[gnu::noinline]] void TimedBurst(Texts& t) {
  // On top of the 500 from TopUp this puts 800 numbers in the step, below the 900 shown at set-up,
  // so the burst can draw on texts made earlier.
  for (int i = 0; i < 300; ++i) t.Show(i);
  t.world->Step(1.0f / 30);
}
[[gnu::noinline]] void TimedWarm(Texts& t) { t.world->Step(1.0f / 30); }

void BM_TextsBurstFrame(benchmark::State& state) {
  Texts t;
  int64_t allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    t.TopUp();
    state.ResumeTiming();
    alloc_count::Start();
    TimedBurst(t);
    allocs += alloc_count::Stop().news;
    state.PauseTiming();
    for (int f = 0; f < 40; ++f) t.world->Step(1.0f / 30);  // the burst comes back
    state.ResumeTiming();
  }
  state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
  state.counters["made"] = double(t.texts.madeTexts());
}
BENCHMARK(BM_TextsBurstFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_TextsWarmFrame(benchmark::State& state) {
  Texts t;
  for (auto _ : state) {
    state.PauseTiming();
    t.TopUp();
    state.ResumeTiming();
    TimedWarm(t);
    state.PauseTiming();
    for (int f = 0; f < 40; ++f) t.world->Step(1.0f / 30);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TextsWarmFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5);
// The burst frame ends with 800 numbers against 500 in the warm one, 1.6 times as many, so a limit
// of 1.5 is tighter than plain proportion.
GC_BENCH_RATIO(BM_TextsBurstFrame, BM_TextsWarmFrame, "<=", 1.5);

// The same 800 numbers as the burst frame ends with, all shown before the frame: what the burst
// itself costs beyond moving the numbers it adds.
void BM_TextsWarmFrame800(benchmark::State& state) {
  Texts t;
  for (auto _ : state) {
    state.PauseTiming();
    t.TopUp(800);
    state.ResumeTiming();
    TimedWarm(t);
    state.PauseTiming();
    for (int f = 0; f < 40; ++f) t.world->Step(1.0f / 30);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TextsWarmFrame800)->Unit(benchmark::kMicrosecond)->Repetitions(5);
GC_BENCH_RATIO(BM_TextsBurstFrame, BM_TextsWarmFrame800, "<=", 1.5);

}  // namespace
