// Effect churn: 7,000 active effects, 200 plays and 200 expiries a frame, 10 particle systems
// each; the frame's cost with 5,000 and 50,000 systems registered in the particle budget, with
// the indexed budget and look-ups against the linear scans (both in this run). Per-frame times
// give the median and p99. Find: 200 look-ups of ids at the end of the active list a frame.
// Ring: the same churn over a fixed ring of 500 counted effects while the rest of the counted
// ones stay shown, so that the list grows tenfold and the expired effects' age does not: the
// plain churn expires the oldest shown effect, which at 50,000 was shown 25 frames before and
// comes from memory, at 5,000 two frames before.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/frame_times.h"
#include "bench/ratio.h"
#include "core/game_event_manager.h"
#include "engine/bundle_format.h"
#include "engine/engine.h"
#include "fx/effect_manager.h"
#include "fx/fx_types.h"
#include "packer_lib/zip_writer.h"
#include "platform_archivedrive/archivedrive.h"
#include "resources/resource_manager.h"
#include "tables/gen/buff.h"
#include "tables/table_set.h"

namespace {

constexpr int kActive = 7000, kChurn = 200, kSystems = 10;
constexpr int32_t kCounted = 1, kExempt = 2, kSpread = 100;  // ids 100.. for the look-ups

std::string Template() {
  std::string objects = R"({"id":1,"parent":0,"name":"fx"})";
  for (int i = 0; i < kSystems; ++i)
    objects += R"(,{"id":)" + std::to_string(i + 2) + R"(,"parent":1,"name":"p","components":[{"type":"engine.ParticleSystem"}]})";
  return R"({"format":"engine-scene/1","kind":"template","objects":[)" + objects + "]}";
}

struct Churn {
  std::unique_ptr<engine::World> world;
  Pellon::ScopedTableSet tables;
  std::filesystem::path dir;
  std::deque<EffectObjectPtr> counted;  // shown and churned, in play order
  std::vector<EffectObjectPtr> kept;     // shown all along (ring runs)
  std::vector<double> frameUs;

  // ring: the counted effects the churn cycles through; 0: all of them.
  Churn(int registered, EffectManager::Lookup lookup, int ring = 0) {
    engine::World::Options o;
    o.echoConsole = false;
    o.clock = std::make_shared<engine::ManualClock>();
    world = std::make_unique<engine::World>(std::move(o));
    Tolvane::RegisterResourcesTypes(world->types());
    RegisterFxTypes(world->types());
    GameEventManager::CreateInstance();
    dir = std::filesystem::temp_directory_path() / ("fx_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Mount();
    std::string names = "Id\tAssetName\tBindPosId\tLifetime\tPriority";
    std::string rows = names + "\nint\tstring\tint\tfloat\tint\n" + names + "\n1\tfx\t0\t0\t1\n2\tfx\t0\t0\t2\n";
    for (int i = 0; i < kSpread; ++i) rows += std::to_string(kSpread + i) + "\tfx\t0\t0\t2\n";
    Pellon::TDEffectTable::ParseText(rows);
    EffectManager::CreateInstance();
    EffectManager& m = *EffectManager::Instance();
    m.lookup = lookup;
    m.EFFECT_POOL_SIZE = 2 * kChurn;
    const int shown = registered / kSystems;
    const int steady = ring > 0 && ring < shown ? shown - ring : 0;
    for (int i = 0; i < steady; ++i) kept.push_back(EffectManager::Play(kCounted, engine::Vector3()));
    for (int i = steady; i < shown; ++i) counted.push_back(EffectManager::Play(kCounted, engine::Vector3()));
    for (int i = shown; i < kActive - kChurn; ++i)
      EffectManager::Play(i >= kActive - kChurn - kSpread ? kSpread + (i % kSpread) : kExempt, engine::Vector3());
    for (int f = 0; f < 200 && m.particleSystemCount < registered; ++f) world->Step(1.0f / 30);
    // Warm the pool with the objects the churn reuses.
    for (int i = 0; i < kChurn; ++i) counted.push_back(EffectManager::Play(kCounted, engine::Vector3()));
    for (int f = 0; f < 5; ++f) Frame();
  }
  ~Churn() {
    world.reset();
    ARCHIVEDRIVE_resetForTests();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Mount() {
    auto text = [](const std::vector<std::byte>& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); };
    ARCHIVEDRIVE_resetForTests();
    packer::ZipWriter w;
    std::string error;
    w.Open(dir / "main.pkg", &error);
    w.Add("effect/fx", text(engine::BundleWriter("effect/fx").Add("fx", engine::AssetKind::Template, Template()).Finish()),
          archivedrive::Method::Stored, &error);
    auto manifest = engine::BundleWriter("main")
                        .Add("AssetBundleManifest", engine::AssetKind::Manifest, engine::WriteManifest({{"effect/fx", "", {}}}))
                        .Finish();
    w.Add("main", text(manifest), archivedrive::Method::Stored, &error);
    w.Close(&error);
    Tolvane::ResourceManager::SetPackagePath((dir / "main.pkg").string());
    Tolvane::ResourceManager::Initialize();
  }
  // One frame of churn: the oldest 200 shown effects expire, 200 new ones are played, and the
  // manager steps.
  void Frame() {
    for (int i = 0; i < kChurn; ++i) {
      counted.front()->StopImmediate();
      counted.pop_front();
    }
    for (int i = 0; i < kChurn; ++i) counted.push_back(EffectManager::Play(kCounted, engine::Vector3()));
    EffectManager::Instance()->Step(1.0f / 30);
  }
};

constexpr int kRing = 500;

void RunChurn(benchmark::State& state, EffectManager::Lookup lookup, int ring = 0) {
  Churn c(static_cast<int>(state.range(0)), lookup, ring);
  std::vector<double> us;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    c.Frame();
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["active"] = static_cast<double>(EffectManager::Instance()->activeEffects.size());
  state.counters["registered"] = EffectManager::Instance()->particleSystemCount;
  bench::ReportPercentiles(state, us);
}

void BM_ChurnIndexed(benchmark::State& state) { RunChurn(state, EffectManager::Lookup::Indexed); }
void BM_ChurnLinear(benchmark::State& state) { RunChurn(state, EffectManager::Lookup::Linear); }
BENCHMARK(BM_ChurnIndexed)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ChurnLinear)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond)->UseRealTime();
GC_BENCH_RATIO(BM_ChurnIndexed, BM_ChurnLinear, "<=", 0.1);

void BM_ChurnRingIndexed(benchmark::State& state) { RunChurn(state, EffectManager::Lookup::Indexed, kRing); }
void BM_ChurnRingLinear(benchmark::State& state) { RunChurn(state, EffectManager::Lookup::Linear, kRing); }
BENCHMARK(BM_ChurnRingIndexed)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ChurnRingLinear)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond)->UseRealTime();
GC_BENCH_RATIO(BM_ChurnRingIndexed, BM_ChurnRingLinear, "<=", 0.1);

// The ring's frame at 5,000 and at 50,000 in turns (blocks of frames, each size built afresh),
// so both see the same machine: `flat_ratio` is the median frame at 50,000 over that at 5,000.
void BM_ChurnRingFlat(benchmark::State& state) {
  constexpr int kFrames = 300;
  std::vector<double> small, large;
  for (auto _ : state) {
    for (const int registered : {5000, 50000}) {
      Churn c(registered, EffectManager::Lookup::Indexed, kRing);
      std::vector<double>& out = registered == 5000 ? small : large;
      for (int f = 0; f < kFrames; ++f) {
        auto t0 = std::chrono::steady_clock::now();
        c.Frame();
        out.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
      }
    }
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["p50_us_5000"] = median(small);
  state.counters["p50_us_50000"] = median(large);
  state.counters["flat_ratio"] = median(small) > 0 ? median(large) / median(small) : 0;
  state.counters["target_max"] = 1.1;
}
BENCHMARK(BM_ChurnRingFlat)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void RunFind(benchmark::State& state, EffectManager::Lookup lookup) {
  Churn c(5000, lookup);
  std::vector<double> us;
  int32_t id = kSpread;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kChurn; ++i) {
      benchmark::DoNotOptimize(EffectManager::Find(id));
      id = id + 1 < 2 * kSpread ? id + 1 : kSpread;
    }
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  bench::ReportPercentiles(state, us);
}
void BM_FindIndexed(benchmark::State& state) { RunFind(state, EffectManager::Lookup::Indexed); }
void BM_FindLinear(benchmark::State& state) { RunFind(state, EffectManager::Lookup::Linear); }
BENCHMARK(BM_FindIndexed)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FindLinear)->Unit(benchmark::kMicrosecond)->UseRealTime();
GC_BENCH_RATIO(BM_FindIndexed, BM_FindLinear, "<=", 0.1);

}  // namespace
