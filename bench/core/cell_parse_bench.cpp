// Cell parsing over a 10 MB corpus of config-table cells, against std::from_chars doing the
// same cutting and filling the same vectors. Target: Helper at most 1.5x the baseline.
#include <benchmark/benchmark.h>

#include "bench/ratio.h"

#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/helper_parse.h"

namespace {

// Times the Helper list parsers and a from_chars loop over one shared corpus, so the two sides of
// a pair differ only in the parser. Cells builds the int or the decimal corpus on first use, Run
// hands each cell to a callable and drops the vector it returns, and BaselineSplit is the
// reference splitter. The ratio lines at the end pair the registered benchmarks.
constexpr size_t kCorpusBytes = 10u << 20;

// Cells of the shapes tables hold: short int lists and decimal lists, as in id and ratio columns.
const std::vector<std::string>& Cells(bool decimals) {
  static std::vector<std::string> ints, floats;
  auto& cells = decimals ? floats : ints;
  if (!cells.empty()) return cells;
  // The fixed seed repeats the same cells from run to run, so timings stay comparable.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> count(1, 8), small(-1, 9999), big(0, 2000000000), frac(0, 999);
  size_t bytes = 0;
  while (bytes < kCorpusBytes) {
    std::string cell;
    int n = count(rng);
    for (int i = 0; i < n; ++i) {
      if (i) cell += ',';
      // In int cells every third piece is drawn from the big range: a cell of four holds small,
      // small, big, small.
      if (decimals) cell += std::to_string(small(rng)) + "." + std::to_string(frac(rng));
      else cell += std::to_string(i % 3 == 2 ? big(rng) : small(rng));
    }
    // The extra byte stands for a separator between cells. Run leaves it out of its total, so
    // throughput is based on a little less than kCorpusBytes.
    bytes += cell.size() + 1;
    cells.push_back(std::move(cell));
  }
  return cells;
}

// A piece that fails to parse keeps the zero of its value-initialised v, so "5," gives {5, 0}; an
// empty cell gives an empty vector.
template <class T>
std::vector<T> BaselineSplit(std::string_view cell, char sep) {
  std::vector<T> out;
  if (cell.empty()) return out;
  out.reserve(Helper::CountPieces(cell, sep));
  size_t start = 0;
  for (;;) {
    size_t end = cell.find(sep, start);
    std::string_view piece = cell.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    T v{};
    std::from_chars(piece.data(), piece.data() + piece.size(), v);
    out.push_back(v);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

template <class F>
void Run(benchmark::State& state, bool decimals, F&& parse) {
  // Fetched before the timed loop, so building the corpus is not measured.
  const auto& cells = Cells(decimals);
  size_t bytes = 0;
  for (auto& c : cells) bytes += c.size();
  for (auto _ : state) {
    for (auto& c : cells) {
      auto v = parse(c);
      benchmark::DoNotOptimize(v.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}

void BM_HelperListInt(benchmark::State& s) {
  Run(s, false, [](const std::string& c) { return Helper::String2ListInt(c, ","); });
}
void BM_BaselineListInt(benchmark::State& s) {
  Run(s, false, [](const std::string& c) { return BaselineSplit<int32_t>(c, ','); });
}
void BM_HelperListFloat(benchmark::State& s) {
  Run(s, true, [](const std::string& c) { return Helper::String2ListFloat(c, ","); });
}
void BM_BaselineListFloat(benchmark::State& s) {
  Run(s, true, [](const std::string& c) { return BaselineSplit<float>(c, ','); });
}

BENCHMARK(BM_BaselineListInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HelperListInt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineListFloat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HelperListFloat)->Unit(benchmark::kMillisecond);
// The macro turns its arguments into text, so they must match the function names given to
// BENCHMARK.
GC_BENCH_RATIO(BM_HelperListInt, BM_BaselineListInt, "<=", 1.5);
GC_BENCH_RATIO(BM_HelperListFloat, BM_BaselineListFloat, "<=", 1.5);

}  // namespace
