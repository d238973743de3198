// The effect factory's frame with many live projectiles and a steady churn: 200 flights end and
// 200 start every frame, at 200 and 2,000 live. The update list takes objects off in O(1)
// keeping its order; the baseline takes them off by searching the list, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

#include "battle_sim/battle/battle_effect.h"
#include "battle_sim/battle/unit.h"
#include "battle_view/effects/battle_effect_factory.h"
#include "bench/counting_new.h"
#include "bench/ratio.h"
#include "engine/clock.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform_pool/pool.h"
#include "tables/gen/buff.h"
#include "tables/table_set.h"

namespace {

using Quarrin::Fix;

// Flights ended and flights started in one frame. A field's live count must be at least this,
// since Churn draws from the list until 200 are gone: at 200 live the last draw has one flight
// left to pick.
constexpr int kChurn = 200;
constexpr int32_t kArrow = 1;

// A factory held at a steady number of live flights. live and liveRecords are parallel: one index
// gives a flight's view object and its record, so a change to one list must be made to the other.
// world is declared first and so is destroyed last.
struct Field {
  std::unique_ptr<engine::World> world;
  Pellon::ScopedTableSet tables;
  BattleEffectFactory* factory = nullptr;
  Quarrin::Unit performer{nullptr};
  std::vector<std::unique_ptr<Quarrin::BallisticEffect>> records;  // one a live flight, reused
  std::vector<Quarrin::IEffectObject*> live;
  std::vector<Quarrin::BallisticEffect*> liveRecords;
  std::vector<Quarrin::BallisticEffect*> freeRecords;
  // The fixed seed gives the indexed and the by-search run the same sequence of landings.
  std::mt19937 rng{7};

  Field(int count, bool bySearch) {
    engine::World::Options o;
    o.echoConsole = false;
    o.clock = std::make_shared<engine::ManualClock>();
    world = std::make_unique<engine::World>(std::move(o));
    pool::RegisterPoolTypes(world->types());
    const std::string names = "Id\tAssetName\tBindPosId\tLifetime\tPriority";
    // The text is a names line, a types line, the names again, then one row. Its Id is kArrow, and
    // its AssetName matches the name of the template pool below.
    Pellon::TDEffectTable::ParseText(names + "\nint\tstring\tint\tfloat\tint\n" + names + "\n1\tArrow\t0\t0\t0\n");
    factory = BattleEffectFactory::Create();
    factory->removalBySearch = bySearch;
    factory->pool->keepLog = false;
    auto& arrow = engine::SceneObject::Create("Arrow");
    arrow.SetActive(false);
    pool::TemplatePoolSettings s;
    s.name = "Arrow";
    s.original = &arrow;
    s.preloadAmount = count + 2 * kChurn;
    factory->pool->CreateTemplatePool(std::move(s));
    // Two churns' worth beyond the live count: for 200 live, 600 records are made and 400 are free
    // between frames, so Launch doesn't find the free list empty.
    for (int i = 0; i < count + 2 * kChurn; ++i) {
      auto r = std::make_unique<Quarrin::BallisticEffect>();
      r->performer = &performer;
      r->speed = Fix::FromInt(10);
      r->targetPos = Quarrin::Vector3(Fix::FromInt(100), Fix::Zero, Fix::FromInt(i % 50));
      freeRecords.push_back(r.get());
      records.push_back(std::move(r));
    }
    live.reserve(count + kChurn);
    liveRecords.reserve(count + kChurn);
    for (int i = 0; i < count; ++i) Launch();
    for (int i = 0; i < 3; ++i) Frame();  // warm: every queue and list at its size
  }
  ~Field() {
    // Runs before the members are destroyed, while the records given to the live effect objects
    // still exist.
    if (factory) factory->Clear();
  }

  void Launch() {
    Quarrin::IEffectObject* v = factory->SpawnEffect(Quarrin::EffectType::BALLISTIC, kArrow);
    // Takes the record freed last, so a flight started by Churn reuses one that landed in the same
    // frame. The list must not be empty here.
    Quarrin::BallisticEffect* r = freeRecords.back();
    freeRecords.pop_back();
    r->effectObject = v;
    v->totalTime(Fix::FromInt(1000));
    v->SetEffect(r);
    live.push_back(v);
    liveRecords.push_back(r);
  }

  // The simulation's side of a frame: 200 flights land anywhere in the list, 200 start.
  void Churn() {
    for (int i = 0; i < kChurn; ++i) {
      const size_t at = std::uniform_int_distribution<size_t>(0, live.size() - 1)(rng);
      auto* obj = static_cast<BattleEffectObject*>(live[at]);
      obj->RequestDespawn();
      obj->Over(false);
      freeRecords.push_back(liveRecords[at]);
      // The last flight fills the gap in both lists, so the benchmark's own removal costs no
      // search at either size.
      live[at] = live.back();
      live.pop_back();
      liveRecords[at] = liveRecords.back();
      liveRecords.pop_back();
    }
    for (int i = 0; i < kChurn; ++i) Launch();
  }

  // One frame; its step's time in nanoseconds.
  double Frame() {
    // Churn stays outside the clock: the time returned is the factory's step alone, without the
    // spawn and despawn calls.
    Churn();
    const auto t0 = std::chrono::steady_clock::now();
    factory->Step(1.0f / 30);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count();
  }
};

void Run(benchmark::State& state, bool bySearch) {
  const int count = static_cast<int>(state.range(0));
  Field f(count, bySearch);
  double ns = 0;
  int64_t frames = 0;
  // Counting spans the whole loop, so allocs_per_frame takes in Churn's launches and landings
  // although step_ns leaves them out. The set-up and warm frames come before it.
  alloc_count::Start();
  for (auto _ : state) {
    const double step = f.Frame();
    state.SetIterationTime(step * 1e-9);
    ns += step;
    ++frames;
  }
  const alloc_count::Counts a = alloc_count::Stop();
  state.counters["step_ns"] = ns / static_cast<double>(frames);
  state.counters["ns_per_projectile"] = ns / static_cast<double>(frames) / count;
  state.counters["allocs_per_frame"] = static_cast<double>(a.news) / static_cast<double>(frames);
  state.counters["listed"] = static_cast<double>(f.factory->updateCount());
}

void BM_FactoryStepIndexed(benchmark::State& state) { Run(state, false); }
void BM_FactoryStepBySearch(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_FactoryStepIndexed)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_FactoryStepBySearch)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Repetitions(5);

GC_BENCH_RATIO(BM_FactoryStepIndexed, BM_FactoryStepBySearch, "<=", 1.0);

}  // namespace
