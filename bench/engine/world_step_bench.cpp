// World::Step with many idle components and many waiting routines: the frame must not walk
// components that have no per-frame work.
#include <benchmark/benchmark.h>

#include "engine/engine.h"

namespace {

using namespace engine;

class Idle : public Component {
  ENGINE_COMPONENT(Idle, "Bench.Idle", Component)
};

class Waiter : public Component {
  ENGINE_COMPONENT(Waiter, "Bench.Waiter", Component)
};

Routine WaitLong() {
  for (;;) co_await Seconds{1e6f};
}

void BM_WorldStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  World::Options o;
  o.clock = std::make_shared<ManualClock>();
  o.echoConsole = false;
  World world(std::move(o));
  for (int i = 0; i < n; ++i) SceneObject::Create("idle").AddComponent<Idle>();
  auto& host = SceneObject::Create("host").AddComponent<Waiter>();
  for (int i = 0; i < n; ++i) host.StartRoutine(WaitLong());
  world.Step(1.0f / 30);  // settle the start pass
  for (auto _ : state) world.Step(1.0f / 30);
  // Per idle component (the routines waiting alongside are included in the time).
  state.counters["ns_per_component"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["target_max_ns"] = 50;
}
BENCHMARK(BM_WorldStep)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Components that do step, for comparison.
class Stepper : public Component {
  ENGINE_COMPONENT(Stepper, "Bench.Stepper", Component)

 public:
  int n = 0;

 protected:
  void OnStep() override { benchmark::DoNotOptimize(++n); }
};

void BM_WorldStepActive(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  World::Options o;
  o.clock = std::make_shared<ManualClock>();
  o.echoConsole = false;
  World world(std::move(o));
  for (int i = 0; i < n; ++i) SceneObject::Create("s").AddComponent<Stepper>();
  world.Step(1.0f / 30);
  for (auto _ : state) world.Step(1.0f / 30);
  state.counters["ns_per_component"] = benchmark::Counter(
      static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["target_max_ns"] = 50;
}
BENCHMARK(BM_WorldStepActive)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
