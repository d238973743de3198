// Battle movement: the avoidance step and grid path searches, each with its target.
//   doStep: ns per agent-step at 100, 500 and 1000 agents; target <= 2000 ns at 1000.
//   searches on a 200x200 grid with 10 % of the cells blocked: searches/s for random pairs and
//   for goals within 30 cells; target >= 10,000 short searches/s.
// The closing table gives each figure divided by its target: at most 1 meets a time target, at
// least 1 a rate target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>
#include <cstdint>
#include <memory>
#include <random>

#include "battle_sim/path_finder.h"
#include "battle_sim/rvo/circle_swap.h"
#include "platform_astar/bind.h"

namespace {

using Quarrin::Fix;

// A circle swap as dense as the 64-agent check (about 2 units of circle per agent), restarted
// whenever everybody has had time to arrive, so the timing averages a whole crossing.
void DoStep(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  RVO::CircleSwap::Settings settings;
  settings.count = count;
  settings.circleRadius = Fix::FromFraction(count * 20, 64);
  const int restartAfter = 40 * count / 64 + 400;
  std::unique_ptr<RVO::Simulator> sim;
  std::unique_ptr<RVO::CircleSwap> swap;
  int steps = restartAfter;
  for (auto _ : state) {
    if (steps == restartAfter) {
      state.PauseTiming();
      swap.reset();
      sim = std::make_unique<RVO::Simulator>();
      swap = std::make_unique<RVO::CircleSwap>(*sim, settings);
      steps = 0;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(swap->Step());
    ++steps;
  }
  const double agentSteps = static_cast<double>(state.iterations()) * count;
  state.counters["agent_steps_per_s"] = benchmark::Counter(agentSteps, benchmark::Counter::kIsRate);
}
BENCHMARK(DoStep)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

constexpr int32_t kSide = 200;

void Searches(benchmark::State& state) {
  const bool shortSearches = state.range(0) != 0;
  Quarrin::PathFinder pf(astar::Bind<Quarrin::AstarLibrary>());
  const int32_t h = pf.Create(1, kSide, kSide, 0, 0);
  std::mt19937 gen(11);
  std::uniform_int_distribution<int32_t> cell(0, kSide - 1);
  for (int32_t blocked = 0; blocked < kSide * kSide / 10;) {
    const int32_t x = cell(gen), y = cell(gen);
    if (pf.GetBlockByPos(h, x + 0.5, y + 0.5) == 0) {
      pf.AddBlock(h, x, y);
      ++blocked;
    }
  }
  std::uniform_int_distribution<int32_t> near(-30, 30);
  struct Query {
    double sx, sz, tx, tz;
  };
  std::vector<Query> queries;
  for (int i = 0; i < 1024; ++i) {
    const int32_t sx = cell(gen), sz = cell(gen);
    int32_t tx = cell(gen), tz = cell(gen);
    if (shortSearches) {
      tx = std::clamp(sx + near(gen), 0, kSide - 1);
      tz = std::clamp(sz + near(gen), 0, kSide - 1);
    }
    queries.push_back({sx + 0.5, sz + 0.5, tx + 0.5, tz + 0.5});
  }
  std::array<double, Quarrin::PathFinder::SIZE> path{};
  size_t i = 0;
  for (auto _ : state) {
    const Query& q = queries[i++ % queries.size()];
    int32_t count = 0;
    benchmark::DoNotOptimize(pf.FindPath(h, q.sx, q.sz, q.tx, q.tz, path, Quarrin::PathFinder::SIZE, count));
    benchmark::DoNotOptimize(path.data());
  }
  const double searches = static_cast<double>(state.iterations());
  state.counters["searches_per_s"] = benchmark::Counter(searches, benchmark::Counter::kIsRate);
}
BENCHMARK(Searches)->ArgName("within30")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The usual table, then each figure beside its target.
class TargetReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      if (const auto it = run.counters.find("agent_steps_per_s"); it != run.counters.end() && it->second.value > 0) {
        const double ns = 1e9 / it->second.value;
        if (name == "DoStep/1000") {
          m_lines.push_back(Line(name, ns, "ns/agent-step", "<= 2000", ns / 2000));
        } else {
          m_lines.push_back(Line(name, ns, "ns/agent-step", "-", 0));
        }
      }
      if (const auto it = run.counters.find("searches_per_s"); it != run.counters.end()) {
        const double rate = it->second.value;
        if (name == "Searches/within30:1") {
          m_lines.push_back(Line(name, rate, "searches/s", ">= 10000", rate / 10000));
        } else {
          m_lines.push_back(Line(name, rate, "searches/s", "-", 0));
        }
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-22s %12s %-14s %-10s %s\n", "benchmark", "figure", "unit", "target", "ratio");
    for (const std::string& line : m_lines) std::printf("%s\n", line.c_str());
  }

 private:
  static std::string Line(const std::string& name, double figure, const char* unit, const char* target, double ratio) {
    char buffer[160];
    if (ratio > 0) {
      std::snprintf(buffer, sizeof buffer, "%-22s %12.1f %-14s %-10s %.2f", name.c_str(), figure, unit, target, ratio);
    } else {
      std::snprintf(buffer, sizeof buffer, "%-22s %12.1f %-14s %-10s -", name.c_str(), figure, unit, target);
    }
    return buffer;
  }

  std::vector<std::string> m_lines;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
