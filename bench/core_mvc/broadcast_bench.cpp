// Broadcast of one notification to 1,000 mediators spread over 20 facades, against a plain loop
// of virtual calls to the same mediators. Target: the broadcast costs at most 3x the loop per
// delivery (items/s is deliveries per second; compare the two "ns per delivery" counters).
#include <benchmark/benchmark.h>

#include "bench/ratio.h"

#include <memory>
#include <string>
#include <vector>

#include "core/mvc/mvc.h"

namespace {

using namespace Mevric;
using namespace Mevric::Patterns;

// Measures what delivery through facades costs over calling the mediators directly. Setup
// registers the mediators and also keeps them in a list; two benchmarks broadcast, one reusing a
// notification and one by name, and the third calls the listed mediators through interface
// pointers. All three count kObservers deliveries per iteration, so their times compare directly.
constexpr int kFacades = 20;
// Must divide evenly by kFacades: 1000 / 20 puts 50 mediators on each facade, while a truncated
// division would register fewer than the counters assume.
constexpr int kObservers = 1000;

class CountingMediator : public Mediator {
 public:
  CountingMediator() { m_Notifications = {"Tick", "Other"}; }
  // The benchmarks send 1 as the body, so each delivery adds 1 and writes to the mediator it
  // reaches.
  void HandleNotification(const INotificationPtr& n) override { count += n->Body().kind() != engine::ValueKind::None; }
  int64_t count = 0;
};

struct Setup {
  std::vector<std::shared_ptr<CountingMediator>> mediators;
  Setup() {
    // Broadcasts are static calls, so their audience is class-wide state. Clearing it here and in
    // the destructor keeps one benchmark's facades out of the next one's deliveries.
    Facade::ResetClassState();
    for (int f = 0; f < kFacades; ++f) {
      auto facade = std::make_shared<Facade>();
      facade->Init("Facade" + std::to_string(f));
      for (int m = 0; m < kObservers / kFacades; ++m) {
        auto med = std::make_shared<CountingMediator>();
        facade->RegisterMediator("M" + std::to_string(m), med);
        mediators.push_back(med);
      }
    }
  }
  ~Setup() { Facade::ResetClassState(); }
};

void BM_Broadcast(benchmark::State& state) {
  Setup s;
  auto n = Notification::Make("Tick", 1);
  for (auto _ : state) Facade::BroadcastNotification(n);
  state.SetItemsProcessed(state.iterations() * kObservers);
  // Inverting the rate gives measured time over deliveries: an iteration of 10 µs works out at 10
  // µs / 1000 = 10 ns each.
  state.counters["ns_per_delivery"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kObservers), benchmark::Counter::kIsRate |
                                                                                  benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(s.mediators.front()->count);
}
BENCHMARK(BM_Broadcast);

// The same deliveries through a fresh notification each time, as SendNotification builds one.
void BM_BroadcastByName(benchmark::State& state) {
  Setup s;
  for (auto _ : state) Facade::BroadcastNotification("Tick", 1);
  state.SetItemsProcessed(state.iterations() * kObservers);
  state.counters["ns_per_delivery"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kObservers), benchmark::Counter::kIsRate |
                                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_BroadcastByName);

void BM_PlainVirtualLoop(benchmark::State& state) {
  Setup s;
  std::vector<Interfaces::IMediator*> targets;
  // The raw pointers stay valid because s owns the mediators until the function returns.
  for (auto& m : s.mediators) targets.push_back(m.get());
  auto n = Notification::Make("Tick", 1);
  for (auto _ : state) {
    for (auto* m : targets) m->HandleNotification(n);
    // Makes the compiler treat the counts as observed after each pass, so it cannot merge
    // increments across iterations.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kObservers);
  state.counters["ns_per_delivery"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kObservers), benchmark::Counter::kIsRate |
                                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainVirtualLoop);
GC_BENCH_RATIO(BM_Broadcast, BM_PlainVirtualLoop, "<=", 3);
GC_BENCH_RATIO(BM_BroadcastByName, BM_PlainVirtualLoop, "<=", 3);

}  // namespace
