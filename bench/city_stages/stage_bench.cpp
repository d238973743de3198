// A generated stage description of about 2 MB read into records (the bounded SAX pass, the
// field checks and the act, action and link parsers), against a bare nlohmann-json parse of the
// same bytes, same run. Table-derived fields are left out: they are look-ups, not reading.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/ratio.h"
#include "city/stage_manager.h"

namespace {

// Built once and fetched by both benchmarks before their loops, so generating it is not timed. 16
// lists of 230 entries give 3,680 records.
const std::string& StageText() {
  static const std::string text = [] {
    const char* keys[] = {"recruit", "unlock",  "monster", "godSpring", "fortress",      "transfer", "godStone", "resourcePoint",
                          "strongHold", "airWall", "item",  "boss",      "points", "summonBarrack", "trigger",  "trap"};
    std::string s = R"({"id": 12, "sceneId": 40)";
    int id = 1;
    for (const char* k : keys) {
      s += std::string(", \"") + k + "\": [";
      // id runs on across the lists and so stays unique, while funcId starts again at 2000 in each
      // list.
      for (int i = 0; i < 230; ++i, ++id) {
        if (i) s += ",";
        // Numbers appear both bare and as strings, so the reader meets both forms: for i = 3, pos
        // is [3.25, "0.5", -3.75].
        s += "{\"id\": " + std::to_string(id) + ", \"funcId\": " + std::to_string(2000 + i) +
             ", \"animator\": \"idle\", \"group\": \"g" + std::to_string(i % 7) + "\", \"area\": 3" +
             ", \"pos\": [" + std::to_string(i) + ".25, \"0.5\", " + std::to_string(-i) + ".75]" +
             ", \"select\": 1, \"orientation\": 90, \"rotation\": \"0,90,0\", \"scale\": \"1.2,1,1\"" +
             ", \"action\": [{\"dialogueId\": \"101,1\"}, {\"animationId\": \"7,0\"}]" +
             ", \"triggerLink\": [\"2,15,1\"], \"die\": \"2,9\"" +
             ", \"selfFuncAct\": [{\"act\": \"1,idle,0;3,77,1;2,hello,0\"}, {\"time\": \"2.5\"}, {\"detectRage\": 8}]" +
             ", \"lastFuncAct\": [{\"act\": \"3,bye,1\"}, {\"time\": 1}]}";
      }
      s += "]";
    }
    return s + "}";
  }();
  return text;
}

void BM_StageRead(benchmark::State& state) {
  const std::string& text = StageText();
  for (auto _ : state) {
    // Fresh lists in each iteration, so creating and freeing the records is part of the measured
    // time, as it is for the document in BM_BareJsonParse.
    StageFileReader::Lists lists;
    auto r = StageFileReader::Read("bench", text, lists, false);
    // A failed read ends the run with its message instead of timing the error path.
    if (!r.ok) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(lists);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_BareJsonParse(benchmark::State& state) {
  const std::string& text = StageText();
  for (auto _ : state) {
    auto doc = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// Sorts a copy because the library passes the samples as const. With 15 repetitions the index is
// 15 * 0.99 = 14.85, cut to 14, so the result is the slowest one.
double P99(const std::vector<double>& v) {
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  return s.empty() ? 0 : s[std::min(s.size() - 1, static_cast<size_t>(static_cast<double>(s.size()) * 0.99))];
}

}  // namespace

// The p99 is for the printed report only; the ratio below is taken from the medians.
BENCHMARK(BM_StageRead)->Unit(benchmark::kMillisecond)->Repetitions(15)->ComputeStatistics("p99", P99);
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond)->Repetitions(15)->ComputeStatistics("p99", P99);
GC_BENCH_RATIO(BM_StageRead, BM_BareJsonParse, "<=", 2);
