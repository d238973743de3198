// The map quadtree on 500 x 500 cells: 10,000 random 24 x 24 window searches over 25,000 and
// 250,000 placements, against scanning every placement with the same window test. Target: at
// least 10 times faster at 250,000. Also the build time of the tree.
#include <benchmark/benchmark.h>

#include "bench/ratio.h"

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

BENCHMARK(BM_QuadTreeBuild)->Arg(25000)->Arg(250000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BruteForceSearch)->Arg(25000)->Arg(250000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_QuadTreeSearch)->Arg(25000)->Arg(250000)->Unit(benchmark::kMillisecond)->Repetitions(5);
GC_BENCH_RATIO(BM_QuadTreeSearch, BM_BruteForceSearch, "<=", 0.1);

}  // namespace
