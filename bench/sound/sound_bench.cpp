// The sound layer's call cost: 10,000 PostEvent calls through a global AudioSourceObject (with
// the manager's id and engine look-ups) against the same calls made directly on the fake
// engine, both timed in every iteration: ratio = through the source / direct, target_max 1.5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/engine.h"
#include "fx/audio.h"

namespace {

using namespace Tolvane::Audio;

constexpr int kCalls = 10000;

void PostEventThroughSourceVersusDirect(benchmark::State& state) {
  engine::World::Options o;
  o.clock = std::make_shared<engine::ManualClock>();
  o.echoConsole = false;
  engine::World world(std::move(o));
  SoundLayer::Get().downloadedPackages = [] { return std::vector<std::string>{}; };
  auto fake = std::make_shared<FakeSoundEngine>();
  AudioManager::Initialize(fake);
  AudioSourceObject* voice = AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::UI_VOICE);
  if (!voice) {
    state.SkipWithError("the sound layer did not start");
    return;
  }
  const uint64_t id = voice->ID();
  double layer = 0, direct = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) voice->PostEvent(7);
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(fake->PostEvent(7, id));
    const auto t2 = std::chrono::steady_clock::now();
    layer += std::chrono::duration<double, std::micro>(t1 - t0).count();
    direct += std::chrono::duration<double, std::micro>(t2 - t1).count();
    state.PauseTiming();
    fake->Clear();  // the call log would otherwise grow without bound
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["source_us"] = layer / n;
  state.counters["direct_us"] = direct / n;
  state.counters["ratio"] = direct > 0 ? layer / direct : 0;
  state.counters["target_max"] = 1.5;
  AudioManager::Deinitialize();
}
BENCHMARK(PostEventThroughSourceVersusDirect)->Unit(benchmark::kMillisecond);

}  // namespace

