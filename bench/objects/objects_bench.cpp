// Server property messages applied to 10,000 objects with one change callback each, against
// the same number of std::unordered_map assignments plus one indirect call. Both report ns per
// property update ("ns_per_update"); target: the objects at most 4x the baseline.
#include <benchmark/benchmark.h>

#include "bench/ratio.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "core/current.h"
#include "objects/net_object.h"
#include "objects/object_services.h"

namespace {

namespace qv = QVEngineProtocol;

// One timed round is 10,000 objects times 4 properties, or 40,000 updates, on both sides.
constexpr int kObjects = 10000;
constexpr int kDeclared = 40;
constexpr int kPerMessage = 4;

std::string NameOf(int i) { return "Prop" + std::to_string(i); }

struct Counter {
  int64_t sum = 0;
  // Values that hold no int32_t are skipped, so the sum grows only by integers that really reached
  // the callback.
  void OnChange(NetObject*, const std::string&, const NetValue&, const NetValue& v) {
    if (const int32_t* p = v.TryGet<int32_t>()) sum += *p;
  }
};

void Report(benchmark::State& state) {
  const double updates = static_cast<double>(kObjects) * kPerMessage;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(updates));
  // An iteration-invariant rate is multiplied by the iterations and divided by the time, and the
  // inversion turns it into time per update. The 1e-9 factor makes the result nanoseconds: an
  // iteration of 2 ms gives 0.002 / (40,000 * 1e-9) = 50.
  state.counters["ns_per_update"] =
      benchmark::Counter(updates * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_UnorderedMapBaseline(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < kDeclared; ++i) names.push_back(NameOf(i));
  std::vector<std::unordered_map<std::string, int32_t>> objects(kObjects);
  // The keys are filled in before the timing, so the timed assignments overwrite entries and do
  // not pay for inserting nodes.
  for (auto& o : objects)
    for (auto& n : names) o[n] = 0;
  Counter counter;
  void (*notify)(Counter&, int32_t) = [](Counter& c, int32_t v) { c.sum += v; };
  // Hides the pointer's value from the optimizer; otherwise the lambda could be inlined and the
  // baseline would lose its indirect call.
  benchmark::DoNotOptimize(notify);
  int32_t round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < kObjects; ++i) {
      for (int k = 0; k < kPerMessage; ++k) {
        // Steps of 7 modulo 40 give four different names per object. With i = 39 and round = 1
        // they are 0, 7, 14 and 21.
        const std::string& name = names[static_cast<size_t>((i + k * 7 + round) % kDeclared)];
        objects[static_cast<size_t>(i)][name] = round + k;
        notify(counter, round + k);
      }
    }
  }
  benchmark::DoNotOptimize(counter.sum);
  Report(state);
}
BENCHMARK(BM_UnorderedMapBaseline)->Unit(benchmark::kMillisecond);

void BM_SetProperitesWithOneCallback(benchmark::State& state) {
  // The objects' state alone, without a world.
  ObjectServices services;
  // Declared after the services and before the objects, so destruction runs in the order objects,
  // scope, services.
  Tolvane::CurrentScope<ObjectServices> scope(services);
  qv::DeclareAttrDictMsg decl;
  for (int i = 0; i < kDeclared; ++i) {
    auto* e = decl.add_attrtable();
    e->set_attrname(NameOf(i));
    e->set_attrtype(qv::DWORD);
  }
  // Table position i holds "Prop" + i, the numbering that the attribute indices in the messages
  // below rely on.
  NetObject::DeclareProperties(decl.attrtable());

  Counter counter;
  std::vector<std::shared_ptr<NetObject>> objects;
  objects.reserve(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    auto o = std::make_shared<NetObject>(i + 1, 100);
    // The callback keeps a pointer to the counter, which is declared before the objects and so
    // outlives them.
    o->RegisterPropertyChange(NetObjectPropChangeCallback::Bind(&counter, &Counter::OnChange));
    objects.push_back(std::move(o));
  }
  // The messages of one round, built ahead (the codec's parse is not measured here).
  std::vector<google::protobuf::RepeatedPtrField<qv::SetAttrEntry>> messages(kDeclared);
  for (int r = 0; r < kDeclared; ++r) {
    for (int k = 0; k < kPerMessage; ++k) {
      auto* e = messages[static_cast<size_t>(r)].Add();
      // Message r touches the properties the baseline picks when (i + round) % 40 is r. For r = 39
      // these are 39, 6, 13 and 20, with the values 39 to 42.
      e->set_attridx((r + k * 7) % kDeclared);
      e->mutable_attrdata()->set_intval(r + k);
    }
  }
  int32_t round = 0;
  for (auto _ : state) {
    ++round;
    // Moving on by one message per round makes successive writes to a property differ: Prop21
    // receives 3, 9, 15 and 21 in turn, so no write repeats the value before it.
    for (int i = 0; i < kObjects; ++i)
      objects[static_cast<size_t>(i)]->SetProperites(messages[static_cast<size_t>((i + round) % kDeclared)]);
  }
  benchmark::DoNotOptimize(counter.sum);
  Report(state);
}
BENCHMARK(BM_SetProperitesWithOneCallback)->Unit(benchmark::kMillisecond);
GC_BENCH_RATIO(BM_SetProperitesWithOneCallback, BM_UnorderedMapBaseline, "<=", 4);

}  // namespace
