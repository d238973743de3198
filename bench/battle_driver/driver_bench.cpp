// The battle driver's hand-over and overhead.
// - QueueVersusMutexDeque/P: P long-lived producer threads push typed action records while the
//   consumer pops them, through HandoverQueue and through a mutex-guarded std::deque, both
//   timed in every iteration: ratio = queue / deque, target_max 0.5 at 2 producers.
// - DriverVersusThreadedDriver/R: a generated 100-unit battle stepped back to back (skip pacing,
//   over a clock that moves 1 ms a reading) by BattleUpdater on its battle thread, the main
//   thread stepping frames (R 0: back to back; R 1: resting 250 us after each), against
//   battle_headless::ThreadedDriver: ratio target_max 1.1.
// - MainThreadDrain: one frame step draining 1,000 views x 3 actions (a tick's worth at speed 4
//   is at most one tick per 8 ms); ns per frame and entries drained per frame, report only.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "battle_headless/battle_run.h"
#include "battle_headless/scenario_gen.h"
#include "battle_headless/tree_runtime.h"
#include "battle_view/driver/battle_updater.h"
#include "battle_view/skill_tables.h"
#include "core/current.h"
#include "core/game_event_manager.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace {

using Clock = std::chrono::steady_clock;

// A view action as the views queue it: which view, which action.
struct ActionRecord {
  IGameUnit* view = nullptr;
  int32_t kind = 0;
};

// An empty poll backs off for a moment, on both sides alike: a consumer hammering the line a
// producer is writing measures the spinning, not the hand-over.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

constexpr int kPerProducer = 20000;
// Large enough that a warm run stays in the ring (no overflow, no allocation).
constexpr size_t kRing = 1 << 16;

// Producers that live through the run; Start wakes them for one batch each, Wait waits for it.
class Producers {
 public:
  Producers(int n, std::function<void(int)> batch) : batch_(std::move(batch)) {
    for (int i = 0; i < n; ++i) threads_.emplace_back([this, i] { Loop(i); });
  }
  ~Producers() {
    stop_ = true;
    Start();
    for (auto& t : threads_) t.join();
  }
  void Start() {
    done_.store(0);
    go_.fetch_add(1);
    go_.notify_all();
  }
  void Wait() {
    for (int d = done_.load(); d < static_cast<int>(threads_.size()); d = done_.load()) done_.wait(d);
  }

 private:
  void Loop(int index) {
    int seen = 0;
    for (;;) {
      go_.wait(seen);
      seen = go_.load();
      if (stop_) return;
      batch_(index);
      done_.fetch_add(1);
      done_.notify_all();
    }
  }
  std::function<void(int)> batch_;
  std::atomic<int> go_{0};
  std::atomic<int> done_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

struct QueueSide {
  battle_view::HandoverQueue<ActionRecord> queue{kRing};
  int64_t sum = 0;
  Producers producers;
  explicit QueueSide(int n)
      : producers(n, [this](int) {
          for (int i = 0; i < kPerProducer; ++i) queue.Enqueue({nullptr, i});
        }) {}
  void Round(int n) {
    producers.Start();
    ActionRecord r;
    for (int64_t got = 0; got < static_cast<int64_t>(n) * kPerProducer;) {
      if (queue.TryDequeue(r)) {
        sum += r.kind;
        ++got;
      } else {
        CpuRelax();
      }
    }
    producers.Wait();
  }
};

struct DequeSide {
  std::mutex m;
  std::deque<ActionRecord> q;
  int64_t sum = 0;
  Producers producers;
  explicit DequeSide(int n)
      : producers(n, [this](int) {
          for (int i = 0; i < kPerProducer; ++i) {
            std::lock_guard lock(m);
            q.push_back({nullptr, i});
          }
        }) {}
  void Round(int n) {
    producers.Start();
    for (int64_t got = 0; got < static_cast<int64_t>(n) * kPerProducer;) {
      bool took = false;
      {
        std::lock_guard lock(m);
        if (!q.empty()) {
          sum += q.front().kind;
          q.pop_front();
          ++got;
          took = true;
        }
      }
      if (!took) CpuRelax();
    }
    producers.Wait();
  }
};


void QueueVersusMutexDeque(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  QueueSide queue(n);
  DequeSide deque(n);
  double queueSecs = 0, dequeSecs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    queue.Round(n);
    const auto t1 = Clock::now();
    deque.Round(n);
    const auto t2 = Clock::now();
    queueSecs += std::chrono::duration<double>(t1 - t0).count();
    dequeSecs += std::chrono::duration<double>(t2 - t1).count();
  }
  if (queue.sum != deque.sum) state.SkipWithError("the two sides delivered different records");
  const double ops = static_cast<double>(state.iterations()) * n * kPerProducer;
  state.counters["queue_ns_per_op"] = queueSecs * 1e9 / ops;
  state.counters["deque_ns_per_op"] = dequeSecs * 1e9 / ops;
  state.counters["ratio"] = dequeSecs > 0 ? queueSecs / dequeSecs : 0;
  state.counters["target_max"] = 0.5;
}
BENCHMARK(QueueVersusMutexDeque)->Arg(1)->Arg(2)->UseRealTime();

engine::World::Options Quiet() {
  engine::World::Options o;
  o.echoConsole = false;
  return o;
}

battle_headless::Setup HundredUnits() {
  battle_headless::ScenarioOptions o;
  o.units = 100;
  o.mix = battle_headless::ScenarioMix::Melee;
  o.seed = 7;
  return battle_headless::ScenarioSetup(o, GC_SAMPLE_BATTLES);
}

// A quiet world with the driver's state installed, and the 100-unit battle's set-up, trees and
// skill rows, from which each round builds a fresh battle.
struct HundredUnitBench {
  engine::World world{Quiet()};
  BattleDriverState driverState;
  Tolvane::CurrentScope<BattleDriverState> scope{driverState};
  const battle_headless::Setup setup = HundredUnits();
  battle_headless::TreeLibrary trees{setup.trees, [](std::string_view) {}};
  const battle_headless::SkillSource skills = battle_headless::SkillSourceFor(setup, battle_view::SkillTableLoader());

  HundredUnitBench() { GameEventManager::CreateInstance(); }
  std::unique_ptr<battle_headless::Battle> NewBattle() const {
    return std::make_unique<battle_headless::Battle>(setup, trees, *setup.battle.seed, skills);
  }
};

// Arg 0: the main thread steps frames back to back; arg 1: it rests 250 us after each frame, as
// a paced client's main thread is idle most of a frame (a spinning one takes the core that the
// machine's other load would otherwise leave to the battle thread).
void DriverVersusThreadedDriver(benchmark::State& state) {
  const std::chrono::microseconds rest(state.range(0) ? 250 : 0);
  HundredUnitBench bench;
  engine::World& world = bench.world;
  double driverSecs = 0, threadedSecs = 0;
  uint64_t driverHash = 0, threadedHash = 0;
  for (auto _ : state) {
    {
      const auto battle = bench.NewBattle();
      BattleUpdater& u = BattleUpdater::Create();
      u.HookUp(battle->manager());
      u.SetTickCap(battle_headless::TickCap(bench.setup));
      // Skip pacing without the 1 ms a skipped tick waits for: every clock reading is 1 ms on.
      auto clock = std::make_shared<battle_view::SteppedBattleClock>();
      clock->SetAdvancePerRead(1);
      u.SetClock(clock);
      u.SkipBattle();
      const auto t0 = Clock::now();
      while (!u.threadFinished()) {
        world.Step(1.0f / 30);
        if (rest.count() > 0) std::this_thread::sleep_for(rest);
      }
      driverSecs += std::chrono::duration<double>(Clock::now() - t0).count();
      driverHash = u.driveResult().hash;
      engine::DestroyNow(u.owner());
    }
    {
      const auto battle = bench.NewBattle();
      battle_headless::DriverOptions o = battle->Options();
      o.log = [](std::string_view) {};
      battle_headless::ThreadedDriver d(battle->manager(), o);
      const auto t0 = Clock::now();
      d.Start();
      threadedHash = d.Wait().hash;
      threadedSecs += std::chrono::duration<double>(Clock::now() - t0).count();
    }
  }
  if (driverHash != threadedHash) state.SkipWithError("the two drivers fought different battles");
  state.counters["driver_ms"] = driverSecs * 1e3 / static_cast<double>(state.iterations());
  state.counters["threaded_ms"] = threadedSecs * 1e3 / static_cast<double>(state.iterations());
  state.counters["ratio"] = threadedSecs > 0 ? driverSecs / threadedSecs : 0;
  state.counters["target_max"] = 1.1;
}
BENCHMARK(DriverVersusThreadedDriver)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

class CountingView final : public IGameUnit {
 public:
  void SceneObjectUpdate() override {}
  void doActions() override { ++ran; }
  engine::SceneObject* obj() override { return nullptr; }
  void Play(std::string_view) override {}
  void BattleOver() override {}
  Quarrin::Unit* GetUnit() override { return nullptr; }
  int64_t ran = 0;
};

void MainThreadDrain(benchmark::State& state) {
  HundredUnitBench bench;
  engine::World& world = bench.world;
  const auto battle = bench.NewBattle();
  BattleUpdater& u = BattleUpdater::Create();
  u.HookUp(battle->manager());
  u.actionUnits = std::make_shared<BattleUpdater::UnitQueue>(4096);
  u.UseManualPump(nullptr, false);  // only the drain runs
  u.SetPlaySpeed(4);
  world.Step(1.0f / 30);
  std::vector<CountingView> views(1000);
  int64_t drained = 0;
  double secs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int a = 0; a < 3; ++a)
      for (auto& v : views) u.actionUnits->Enqueue(&v);
    const int64_t before = views[0].ran;
    state.ResumeTiming();
    const auto t0 = Clock::now();
    world.Step(1.0f / 30);
    secs += std::chrono::duration<double>(Clock::now() - t0).count();
    drained += (views[0].ran - before) * static_cast<int64_t>(views.size());
  }
  state.counters["ns_per_frame"] = secs * 1e9 / static_cast<double>(state.iterations());
  state.counters["drained_per_frame"] = static_cast<double>(drained) / static_cast<double>(state.iterations());
  engine::DestroyNow(u.owner());
}
BENCHMARK(MainThreadDrain)->UseRealTime();

}  // namespace
