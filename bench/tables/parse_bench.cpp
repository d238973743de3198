// Table parse speed: a synthetic 200,000-row, 40-column file read cell by cell through the
// cursor reader (typed reads by column name, strings unescaped) against a raw line-and-tab
// split of the same bytes. Reports rows/s and MB/s, and the ratio of the two timed in turns
// (target: at most 3).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tables/data_stream_reader.h"

namespace {

constexpr int kRows = 200000;
constexpr int kCols = 40;

const std::string& File() {
  static const std::string text = [] {
    std::string names, types;
    for (int c = 0; c < kCols; ++c) {
      names += (c ? "\t" : "") + std::string("Col") + std::to_string(c);
      types += (c ? "\t" : "") + std::string(c % 4 == 3 ? "string" : "int");
    }
    std::string t = names + "\n" + types + "\n" + names + "\n";
    t.reserve(static_cast<size_t>(kRows) * kCols * 6);
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        if (c) t += '\t';
        if (c % 4 == 3) t += "name_" + std::to_string(r % 97);
        else t += std::to_string(r * 7 + c);
      }
      t += '\n';
    }
    return t;
  }();
  return text;
}

// The cursor reader's pass: every cell read by its column's type, strings unescaped.
int64_t CursorPass(const std::string& text) {
  Pellon::DataStreamReader reader(text);
  int64_t sum = 0;
  const auto& types = reader.fieldTypes();
  for (int32_t r = 0; r < reader.GetRowCount(); ++r) {
    for (int32_t c; (c = reader.MoreFieldOnRow()) != -1;) {
      if (types[c] == Pellon::DataStreamReader::FieldType::String) sum += static_cast<int64_t>(reader.ReadString().size());
      else sum += reader.ReadInt();
    }
  }
  return sum;
}

// The baseline: every cell found by a plain line-and-tab split of the same bytes.
size_t RawSplitPass(const std::string& text) {
  size_t cells = 0, bytes = 0, start = 0;
  std::string_view all(text);
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == '\t' || all[i] == '\n') {
      std::string_view cell = all.substr(start, i - start);
      bytes += cell.size();
      ++cells;
      start = i + 1;
    }
  }
  benchmark::DoNotOptimize(bytes);
  return cells;
}

void BM_CursorReader(benchmark::State& state) {
  const std::string& text = File();
  for (auto _ : state) benchmark::DoNotOptimize(CursorPass(text));
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CursorReader)->Unit(benchmark::kMillisecond);

void BM_RawSplit(benchmark::State& state) {
  const std::string& text = File();
  for (auto _ : state) benchmark::DoNotOptimize(RawSplitPass(text));
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RawSplit)->Unit(benchmark::kMillisecond);

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Both passes in turns, one of each per round, timed in the thread's CPU seconds: a change in
// the load of a shared machine then hits both alike. Medians of the rounds; the ratio is the
// figure (target: at most 3).
void BM_CursorOverRawSplit(benchmark::State& state) {
  const std::string& text = File();
  std::vector<double> cursor, raw;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    benchmark::DoNotOptimize(CursorPass(text));
    const double t1 = ThreadSeconds();
    benchmark::DoNotOptimize(RawSplitPass(text));
    const double t2 = ThreadSeconds();
    cursor.push_back(t1 - t0);
    raw.push_back(t2 - t1);
  }
  const double c = Median(cursor), r = Median(raw);
  state.counters["cursor_ms"] = c * 1e3;
  state.counters["raw_ms"] = r * 1e3;
  state.counters["ratio"] = r > 0 ? c / r : 0;
  state.counters["target_max"] = 3;
}
BENCHMARK(BM_CursorOverRawSplit)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
