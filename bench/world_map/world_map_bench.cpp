// The map quadtree on 500 x 500 cells: 10,000 random 24 x 24 window searches over 25,000 and
// 250,000 placements, against scanning every placement with the same window test. Target: at
// least 10 times faster at 250,000. Also the build time of the tree, and both sides timed in turns
// on the thread's CPU clock.
#include <benchmark/benchmark.h>

#include "bench/ratio.h"

#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "engine/world.h"
#include "world/quad_tree.h"
#include "world/rect_int.h"

namespace {

using Tolvane::RectInt;
using Tolvane::RectIntUtil;
using Tolvane::TerrainMap1::QuadTree;

engine::World& BenchWorld() {
  static engine::World world([] {
    engine::World::Options o;
    o.echoConsole = false;
    return o;
  }());
  return world;
}

std::vector<RectInt> Items(int n) {
  std::mt19937 rng(70);
  std::uniform_int_distribution<int> pos(0, 496), size(1, 4);
  std::vector<RectInt> out;
  out.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) out.emplace_back(pos(rng), pos(rng), size(rng), size(rng));
  return out;
}

std::vector<RectInt> Windows() {
  std::mt19937 rng(7070);
  std::uniform_int_distribution<int> pos(-10, 486);
  std::vector<RectInt> out;
  for (int i = 0; i < 10000; ++i) out.emplace_back(pos(rng), pos(rng), 24, 24);
  return out;
}

std::unique_ptr<QuadTree> Build(const std::vector<RectInt>& items) {
  auto tree = std::make_unique<QuadTree>(QuadTree::DepthFor({500, 500}), RectInt(0, 0, 500, 500));
  for (size_t k = 0; k < items.size(); ++k)
    tree->Insert(static_cast<int32_t>(k), items[k].min(), items[k].width, items[k].height);
  return tree;
}

void BM_QuadTreeBuild(benchmark::State& state) {
  BenchWorld();
  const auto items = Items(static_cast<int>(state.range(0)));
  std::vector<int32_t> found;
  for (auto _ : state) {
    auto tree = Build(items);
    // The first search lays the items out for the searches after it: part of the build.
    tree->Search(RectInt(0, 0, 1, 1), found);
    found.clear();
    benchmark::DoNotOptimize(tree.get());
  }
}

// Time per window search (the 10,000 windows per iteration).
void BM_QuadTreeSearch(benchmark::State& state) {
  BenchWorld();
  const auto items = Items(static_cast<int>(state.range(0)));
  const auto windows = Windows();
  auto tree = Build(items);
  std::vector<int32_t> found;
  found.reserve(1024);
  for (auto _ : state) {
    for (const RectInt& w : windows) {
      found.clear();
      tree->Search(w, found);
      benchmark::DoNotOptimize(found.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(windows.size()));
}

void BM_BruteForceSearch(benchmark::State& state) {
  const auto items = Items(static_cast<int>(state.range(0)));
  const auto windows = Windows();
  std::vector<int32_t> found;
  found.reserve(1024);
  for (auto _ : state) {
    for (const RectInt& w : windows) {
      found.clear();
      for (size_t k = 0; k < items.size(); ++k)
        if (RectIntUtil::ContainOrOverlap(w, items[k])) found.push_back(static_cast<int32_t>(k));
      benchmark::DoNotOptimize(found.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(windows.size()));
}

// Both sides in turns, window by window, on the thread's CPU clock: a time slice the machine
// takes away counts for neither, so the ratio holds on a loaded machine too. The scan takes
// long, so this runs the first 1,000 windows.
int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

void BM_QuadTreeAgainstScan(benchmark::State& state) {
  BenchWorld();
  const auto items = Items(static_cast<int>(state.range(0)));
  auto windows = Windows();
  windows.resize(1000);
  auto tree = Build(items);
  std::vector<int32_t> found, scanned;
  found.reserve(1024);
  scanned.reserve(1024);
  int64_t treeNs = 0, scanNs = 0;
  size_t differ = 0;
  for (auto _ : state)
    for (const RectInt& w : windows) {
      found.clear();
      scanned.clear();
      const int64_t t0 = ThreadCpuNs();
      tree->Search(w, found);
      const int64_t t1 = ThreadCpuNs();
      for (size_t k = 0; k < items.size(); ++k)
        if (RectIntUtil::ContainOrOverlap(w, items[k])) scanned.push_back(static_cast<int32_t>(k));
      const int64_t t2 = ThreadCpuNs();
      treeNs += t1 - t0;
      scanNs += t2 - t1;
      differ += found != scanned;
    }
  const double searches = static_cast<double>(state.iterations()) * static_cast<double>(windows.size());
  state.counters["tree_us"] = static_cast<double>(treeNs) / searches / 1000;
  state.counters["scan_us"] = static_cast<double>(scanNs) / searches / 1000;
  state.counters["ratio"] = scanNs > 0 ? static_cast<double>(treeNs) / static_cast<double>(scanNs) : 0;
  state.counters["target_max"] = 0.1;
  // Both sides must find the same keys, or the times compare nothing.
  state.counters["differ"] = static_cast<double>(differ);
}

BENCHMARK(BM_QuadTreeBuild)->Arg(25000)->Arg(250000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BruteForceSearch)->Arg(25000)->Arg(250000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_QuadTreeSearch)->Arg(25000)->Arg(250000)->Unit(benchmark::kMillisecond)->Repetitions(5);
GC_BENCH_RATIO(BM_QuadTreeSearch, BM_BruteForceSearch, "<=", 0.1);
BENCHMARK(BM_QuadTreeAgainstScan)->Arg(25000)->Arg(250000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace
