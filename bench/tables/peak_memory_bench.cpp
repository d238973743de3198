// Peak memory of reading one large table file, against the file's size: the process's peak
// resident set (reset before each read, Linux `clear_refs`) above what it held before the file's
// text was made, over the text's bytes. The file counts once: a reader that keeps one buffer and
// cells as views, and rows that hold their cells once, stay near 2; target at most 3.
//
//   reader:     the cursor reader alone, every cell read by its column's type
//   generated:  a generated table (Push: Id, Type, Setting, On), every column declared
//   undeclared: the same table from a file with three more columns, kept per row by name
//   schemaless: the schema-less table over the first file
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "tables/data_stream_reader.h"
#include "tables/table_set.h"
#include "tables/td_interface.h"
#include "tables/td_universally.h"

namespace {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"), -1 when it cannot be read.
int64_t StatusBytes(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1)) * 1024;
  return -1;
}

// Starts a new peak at the current resident set.
bool ResetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

// About `bytes` of rows: an id, a small number, a short text and a flag, then `extra` undeclared
// columns of small numbers (the shape of most config tables: many short cells).
std::string File(size_t bytes, int extra) {
  std::string names = "Id\tType\tSetting\tOn", types = "int\tint\tstring\tint";
  for (int e = 0; e < extra; ++e) {
    names += "\tExtra" + std::to_string(e);
    types += "\tint";
  }
  std::string text = names + "\n" + types + "\n" + names + "\n";
  text.reserve(bytes + 256);
  for (int32_t id = 1; text.size() < bytes; ++id) {
    text += std::to_string(id);
    text += '\t';
    text += std::to_string(id % 7);
    text += "\tpush_";
    text += std::to_string(id % 97);
    text += '\t';
    text += id % 2 ? '1' : '0';
    for (int e = 0; e < extra; ++e) {
      text += '\t';
      text += std::to_string((id + e) % 50);
    }
    text += '\n';
  }
  return text;
}

template <class Read>
void PeakOf(benchmark::State& state, int extra, Read read) {
  const size_t bytes = static_cast<size_t>(state.range(0)) << 20;
  Pellon::ScopedTableSet tables;
  double ratio = 0, peakMb = 0, fileMb = 0;
  for (auto _ : state) {
    malloc_trim(0);
    const int64_t before = StatusBytes("VmRSS");
    if (before < 0 || !ResetPeak()) {
      state.SkipWithError("no /proc/self/status or clear_refs");
      return;
    }
    {
      const std::string text = File(bytes, extra);
      read(text);
      fileMb = static_cast<double>(text.size()) / (1 << 20);
    }
    const int64_t peak = StatusBytes("VmHWM") - before;
    peakMb = static_cast<double>(peak) / (1 << 20);
    ratio = peakMb / fileMb;
    Pellon::TDPushTable::ClearTable();
    malloc_trim(0);
  }
  state.counters["file_mb"] = fileMb;
  state.counters["peak_mb"] = peakMb;
  state.counters["ratio"] = ratio;
  state.counters["target_max"] = 3;
}

void BM_PeakReader(benchmark::State& state) {
  PeakOf(state, 0, [](const std::string& text) {
    Pellon::DataStreamReader reader(text);
    int64_t sum = 0;
    const auto& types = reader.fieldTypes();
    for (int32_t r = 0; r < reader.GetRowCount(); ++r)
      for (int32_t c; (c = reader.MoreFieldOnRow()) != -1;) {
        if (types[c] == Pellon::DataStreamReader::FieldType::String) sum += static_cast<int64_t>(reader.ReadString().size());
        else sum += reader.ReadInt();
      }
    benchmark::DoNotOptimize(sum);
  });
}

void BM_PeakGeneratedTable(benchmark::State& state) {
  PeakOf(state, 0, [](const std::string& text) { Pellon::TDPushTable::ParseText(text); });
}

void BM_PeakUndeclaredColumns(benchmark::State& state) {
  PeakOf(state, 3, [](const std::string& text) { Pellon::TDPushTable::ParseText(text); });
}

void BM_PeakSchemaless(benchmark::State& state) {
  PeakOf(state, 0, [](const std::string& text) {
    Pellon::TDUniversallyTable table("PeakBench");
    table.Parse(text);
  });
}

}  // namespace

BENCHMARK(BM_PeakReader)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakGeneratedTable)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakUndeclaredColumns)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeakSchemaless)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
