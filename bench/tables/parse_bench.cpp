// Table parse speed: a synthetic 200,000-row, 40-column file read cell by cell through the
// cursor reader (typed reads by column name, strings unescaped) against a raw line-and-tab
// split of the same bytes. Reports rows/s and MB/s; the ratio of the two is the figure to watch.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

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

void BM_CursorReader(benchmark::State& state) {
  const std::string& text = File();
  for (auto _ : state) {
    Pellon::DataStreamReader reader(text);
    int64_t sum = 0;
    const auto& types = reader.fieldTypes();
    for (int32_t r = 0; r < reader.GetRowCount(); ++r) {
      for (int32_t c; (c = reader.MoreFieldOnRow()) != -1;) {
        if (types[c] == Pellon::DataStreamReader::FieldType::String) sum += static_cast<int64_t>(reader.ReadString().size());
        else sum += reader.ReadInt();
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CursorReader)->Unit(benchmark::kMillisecond);

void BM_RawSplit(benchmark::State& state) {
  const std::string& text = File();
  for (auto _ : state) {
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
    benchmark::DoNotOptimize(cells);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RawSplit)->Unit(benchmark::kMillisecond);

}  // namespace
