// Cross-thread raise plus main-thread dispatch of 1,000 events, against a mutex-guarded deque
// carrying the same record. Each side has one producer thread that lives through the whole run
// and is woken once per batch, so thread start and join are outside both timings; the hand-over
// (wake the producer, wait for its batch) is the same on both sides. EventBusVersusMutexDeque
// times both sides in every iteration: ratio = bus time / deque time, target_max 2.
#include <benchmark/benchmark.h>

#include "bench/ratio.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "core/game_event_manager.h"
#include "engine/world.h"

namespace {

constexpr int kBatch = 1000;
constexpr double kTarget = 2.0;

struct Record {
  GameEventTypes type;
  engine::ValueList args;
};

// A thread that runs `batch` each time Run() is called and returns once the batch is done.
class Producer {
 public:
  explicit Producer(std::function<void()> batch) : batch_(std::move(batch)), thread_([this] { Loop(); }) {}
  ~Producer() {
    stop_ = true;
    Run();
    thread_.join();
  }
  void Run() {
    const int turn = go_.load() + 1;
    go_.store(turn);
    go_.notify_one();
    done_.wait(turn - 1);
  }

 private:
  void Loop() {
    int seen = 0;
    for (;;) {
      go_.wait(seen);
      seen = go_.load();
      if (!stop_) batch_();
      done_.store(seen);
      done_.notify_one();
      if (stop_) return;
    }
  }

  std::function<void()> batch_;
  std::atomic<int> go_{0};
  std::atomic<int> done_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct DequeSide {
  std::mutex m;
  std::deque<Record> q;
  int64_t sum = 0;
  Producer producer{[this] {
    for (int i = 0; i < kBatch; ++i) {
      std::lock_guard lock(m);
      q.push_back({GameEventTypes::EngineSetObjectProperty, {engine::Value(int32_t{i})}});
    }
  }};
  void Round() {
    producer.Run();
    std::deque<Record> local;
    {
      std::lock_guard lock(m);
      local.swap(q);
    }
    for (auto& r : local) sum += r.args[0].As<int32_t>();
  }
};

struct BusSide {
  engine::World& world;
  int64_t sum = 0;
  Producer producer{[] {
    for (int i = 0; i < kBatch; ++i)
      GameEventManager::RaiseEvent(GameEventTypes::EngineSetObjectProperty, {engine::Value(int32_t{i})});
  }};
  explicit BusSide(engine::World& w) : world(w) {
    GameEventManager::CreateInstance();
    GameEventManager::RegisterEvent(GameEventTypes::EngineSetObjectProperty,
                                    [this](GameEventTypes, const engine::ValueList& a) { sum += a[0].As<int32_t>(); });
  }
  void Round() {
    producer.Run();
    world.Step(1.0f / 30);
  }
};

engine::World::Options Quiet() {
  engine::World::Options o;
  o.echoConsole = false;
  return o;
}

void BM_MutexDequeBaseline(benchmark::State& state) {
  DequeSide side;
  for (auto _ : state) side.Round();
  benchmark::DoNotOptimize(side.sum);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_MutexDequeBaseline)->UseRealTime();

void BM_EventBusCrossThread(benchmark::State& state) {
  engine::World world(Quiet());
  BusSide side(world);
  for (auto _ : state) side.Round();
  benchmark::DoNotOptimize(side.sum);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_EventBusCrossThread)->UseRealTime();
GC_BENCH_RATIO(BM_EventBusCrossThread, BM_MutexDequeBaseline, "<=", 2);

void EventBusVersusMutexDeque(benchmark::State& state) {
  engine::World world(Quiet());
  BusSide bus(world);
  DequeSide deque;
  double busSecs = 0;
  double dequeSecs = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    bus.Round();
    const auto t1 = std::chrono::steady_clock::now();
    deque.Round();
    const auto t2 = std::chrono::steady_clock::now();
    busSecs += std::chrono::duration<double>(t1 - t0).count();
    dequeSecs += std::chrono::duration<double>(t2 - t1).count();
  }
  if (bus.sum != deque.sum) state.SkipWithError("the two sides delivered different events");
  const double n = static_cast<double>(state.iterations()) * kBatch;
  state.counters["bus_ns_per_event"] = busSecs * 1e9 / n;
  state.counters["deque_ns_per_event"] = dequeSecs * 1e9 / n;
  state.counters["ratio"] = dequeSecs > 0 ? busSecs / dequeSecs : 0;
  state.counters["target_max"] = kTarget;
}
BENCHMARK(EventBusVersusMutexDeque)->UseRealTime();

}  // namespace
