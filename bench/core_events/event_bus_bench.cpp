// Cross-thread raise plus main-thread dispatch, against a mutex-guarded deque carrying the
// same record. Target: the bus at most 2x the baseline.
#include <benchmark/benchmark.h>

#include <deque>
#include <mutex>
#include <thread>

#include "core/game_event_manager.h"
#include "engine/world.h"

namespace {

constexpr int kBatch = 1000;

struct Record {
  GameEventTypes type;
  engine::ValueList args;
};

void BM_MutexDequeBaseline(benchmark::State& state) {
  std::mutex m;
  std::deque<Record> q;
  int64_t sum = 0;
  for (auto _ : state) {
    std::thread producer([&] {
      for (int i = 0; i < kBatch; ++i) {
        std::lock_guard lock(m);
        q.push_back({GameEventTypes::EngineSetObjectProperty, {engine::Value(int32_t{i})}});
      }
    });
    producer.join();
    std::deque<Record> local;
    {
      std::lock_guard lock(m);
      local.swap(q);
    }
    for (auto& r : local) sum += r.args[0].As<int32_t>();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_MutexDequeBaseline)->UseRealTime();

void BM_EventBusCrossThread(benchmark::State& state) {
  engine::World::Options o;
  o.echoConsole = false;
  engine::World world(o);
  GameEventManager::CreateInstance();
  int64_t sum = 0;
  GameEventManager::RegisterEvent(GameEventTypes::EngineSetObjectProperty,
                                  [&](GameEventTypes, const engine::ValueList& a) { sum += a[0].As<int32_t>(); });
  for (auto _ : state) {
    std::thread producer([] {
      for (int i = 0; i < kBatch; ++i)
        GameEventManager::RaiseEvent(GameEventTypes::EngineSetObjectProperty, {engine::Value(int32_t{i})});
    });
    producer.join();
    world.Step(1.0f / 30);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_EventBusCrossThread)->UseRealTime();

}  // namespace
