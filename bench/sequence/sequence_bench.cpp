// A director evaluating 12 tracks of 50 clips each (600 clips) once a frame, against a plain
// loop doing the same [start, end) tests over the same clips and the same per-clip work. Target:
// ratio <= 3, and no allocations per frame.
#include <benchmark/benchmark.h>

#include "bench/counting_new.h"
#include "bench/ratio.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform_sequence/sequence.h"

namespace {

constexpr int kTracks = 12, kClipsPerTrack = 50;
constexpr double kFrame = 1.0 / 30;

// The per-clip work of both sides: counting starts, ends and frames.
struct Counts {
  int64_t starts = 0, ends = 0, frames = 0;
};

class Counting final : public sequence::ClipBehaviour {
 public:
  explicit Counting(Counts* c) : c_(c) {}
  void OnClipStart(const sequence::ClipContext&) override { ++c_->starts; }
  void OnClipEnd(const sequence::ClipContext&) override { ++c_->ends; }
  void OnClipFrame(const sequence::ClipContext&) override { ++c_->frames; }

 private:
  Counts* c_;
};

class CountingAsset final : public sequence::ClipAsset {
 public:
  explicit CountingAsset(Counts* c) : c_(c) {}
  std::unique_ptr<sequence::ClipBehaviour> CreateBehaviour(sequence::Director&) const override {
    return std::make_unique<Counting>(c_);
  }

 private:
  Counts* c_;
};

// Clips of 0.4 to 1.3 s, 0.2 s apart on each track and shifted per track, over a minute.
std::shared_ptr<sequence::SequenceAsset> MakeSequence(Counts* counts) {
  auto a = std::make_shared<sequence::SequenceAsset>();
  for (int t = 0; t < kTracks; ++t) {
    auto track = std::make_shared<sequence::TrackAsset>();
    double at = 0.05 * t;
    for (int c = 0; c < kClipsPerTrack; ++c) {
      const double length = 0.4 + 0.1 * ((c * 7 + t) % 10);
      track->clips.push_back({at, at + length, "", std::make_shared<CountingAsset>(counts)});
      at += length + 0.2;
    }
    a->tracks.push_back(track);
  }
  return a;
}

struct Scene {
  std::unique_ptr<engine::World> world;
  sequence::Director* director = nullptr;
  Counts counts;
  Scene() {
    engine::World::Options o;
    o.echoConsole = false;
    world = std::make_unique<engine::World>(o);
    director = &engine::SceneObject::Create("plot").AddComponent<sequence::Director>();
    director->playOnAwake = false;
    director->asset = MakeSequence(&counts);
    director->Play();
  }
};

void BM_DirectorEvaluate(benchmark::State& state) {
  Scene s;
  const double duration = s.director->duration();
  double t = 0;
  s.director->Evaluate();  // warm-up
  int64_t frames = 0, news = 0;
  for (auto _ : state) {
    t += kFrame;
    if (t >= duration) t = 0;
    alloc_count::Start();
    s.director->SetTime(t);
    s.director->Evaluate();
    news += alloc_count::Stop().news;
    ++frames;
  }
  benchmark::DoNotOptimize(s.counts.frames);
  state.counters["allocs_per_frame"] = static_cast<double>(news) / static_cast<double>(std::max<int64_t>(1, frames));
  state.counters["target_allocs"] = 0;
}

// The same tests and counts over flat copies of the clips' spans.
void BM_PlainLoop(benchmark::State& state) {
  Counts counts;
  auto a = MakeSequence(&counts);
  struct Span {
    double start, end;
    bool active;
  };
  std::vector<Span> spans;
  for (const auto& track : a->tracks)
    for (const auto& c : track->clips) spans.push_back({c.start, c.end, false});
  const double duration = a->duration();
  double t = 0;
  for (auto _ : state) {
    t += kFrame;
    if (t >= duration) t = 0;
    for (auto& s : spans)
      if (s.active && !(t >= s.start && t < s.end)) {
        s.active = false;
        ++counts.ends;
      }
    for (auto& s : spans) {
      if (!(t >= s.start && t < s.end)) continue;
      if (!s.active) {
        s.active = true;
        ++counts.starts;
      }
      ++counts.frames;
    }
    benchmark::DoNotOptimize(counts);
  }
}

}  // namespace

BENCHMARK(BM_DirectorEvaluate)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond)->Repetitions(5);
GC_BENCH_RATIO(BM_DirectorEvaluate, BM_PlainLoop, "<=", 3);
