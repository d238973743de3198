// The committed world set: every file read from disk and parsed by its registered table, against
// only reading the same files' bytes. The ratio of the two (target: at most 4) is the figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/current.h"
#include "core/date_format_helper.h"
#include "core/game_event_manager.h"
#include "core/helper_format.h"
#include "core/language_lookup.h"
#include "engine/console.h"
#include "tables/table_config.h"
#include "tables/table_services.h"
#include "tables/table_set.h"

namespace {

// A text file whose name matches no catalog entry keeps a null table. It is still read in both
// passes of the benchmark and counted under "files", but it is never parsed and adds no rows.
struct WorldFile {
  std::filesystem::path path;
  const Pellon::TableCatalogEntry* table = nullptr;
};

// The list is built on the first call and then kept for the whole process, so both passes walk the
// same files in the same order, and a file added to the directory later is not seen.
const std::vector<WorldFile>& Files() {
  static const std::vector<WorldFile> files = [] {
    std::vector<WorldFile> out;
    for (auto& f : std::filesystem::directory_iterator(TABLES_WORLD_DIR)) {
      if (f.path().extension() != ".txt") continue;
      WorldFile wf{f.path()};
      for (const auto& e : Pellon::TableCatalog()) {
        // Only the catalog's name is lowered, not the file's stem, so an entry "Hero" matches
        // hero.txt but not Hero.txt. The lambda takes unsigned char because std::tolower is
        // undefined for negative values.
        std::string lower(e.file);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower == f.path().stem().string()) wf.table = &e;
      }
      out.push_back(wf);
    }
    return out;
  }();
  return files;
}

std::string Read(const std::filesystem::path& p) {
  // Binary mode stops newline translation, so size() is the size on disk. A file that can't be
  // opened gives an empty string and adds zero bytes, with no error raised.
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Quiet() {
  // Static because its address stays installed as the current console after this function returns.
  static engine::Console quiet;
  quiet.SetEchoToStderr(false);
  quiet.enabled = false;
  engine::Console::SetCurrent(&quiet);
}

// Both sides in each iteration: reading the bytes only, then reading and parsing them.
void BM_WorldSetLoad(benchmark::State& state) {
  Quiet();
  // What a client hands its tables (the load hooks read helper words and raise events).
  GameEventBus bus;
  Tolvane::CurrentScope<GameEventBus> busScope(bus);
  Pellon::TableServices services;
  Tolvane::CurrentScope<Pellon::TableServices> servicesScope(services);
  Helper::AmountUnitWords units;
  Tolvane::CurrentScope<Helper::AmountUnitWords> unitsScope(units);
  DateFormatHelper::Words words;
  Tolvane::CurrentScope<DateFormatHelper::Words> wordsScope(words);
  Tolvane::LanguageLookup::Source language;
  Tolvane::CurrentScope<Tolvane::LanguageLookup::Source> languageScope(language);
  // Declared last, so it is destroyed first, while the services and their scopes above are still
  // in place.
  Pellon::ScopedTableSet tables;
  using Clock = std::chrono::steady_clock;
  double readSeconds = 0, loadSeconds = 0;
  int64_t bytes = 0, rows = 0;
  for (auto _ : state) {
    // Reset on each iteration, so after the loop both hold the totals of one pass, however many
    // iterations ran.
    bytes = rows = 0;
    auto t0 = Clock::now();
    for (const auto& f : Files()) bytes += static_cast<int64_t>(Read(f.path).size());
    auto t1 = Clock::now();
    for (const auto& f : Files()) {
      // Read before the null check, so this pass does the same file reading as the first one and
      // the difference between them is parsing.
      std::string text = Read(f.path);
      if (!f.table) continue;
      f.table->parseText(text);
      rows += f.table->count();
    }
    auto t2 = Clock::now();
    readSeconds += std::chrono::duration<double>(t1 - t0).count();
    loadSeconds += std::chrono::duration<double>(t2 - t1).count();
    benchmark::DoNotOptimize(rows);
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["files"] = static_cast<double>(Files().size());
  state.counters["rows"] = static_cast<double>(rows);
  // Both times are sums over the iterations: 10 ms of reading against 35 ms of loading gives 3.5,
  // inside the target of 4.
  state.counters["ratio"] = readSeconds > 0 ? loadSeconds / readSeconds : 0;
  state.counters["target_max"] = 4;
}
BENCHMARK(BM_WorldSetLoad)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace
