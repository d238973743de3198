// Entry look-up among 100,000 mounted entries, and a whole-entry read of a stored entry through
// the package file system against std::ifstream over the same bytes in a plain file. The mount
// keeps its archive open, so the plain file is kept open too: both sides time the entry's
// length, seek and read, not an open of the file system's file. ReadStoredVersusPlainFile times
// both in each iteration: ratio = archive time / ifstream time, target_max 1.5.
#include <benchmark/benchmark.h>

#include "bench/ratio.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/console.h"
#include "packer_lib/zip_writer.h"
#include "platform_archivedrive/archivedrive.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 100000;
const std::vector<size_t> kSizes = {4 << 10, 64 << 10, 1 << 20};

struct Fixture {
  fs::path dir;
  std::vector<std::string> names;  // every entry, in random order

  Fixture() {
    engine::Console::Current().SetEchoToStderr(false);
    dir = fs::temp_directory_path() / ("archivedrive_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string error;
    packer::ZipWriter many;
    bool ok = many.Open(dir / "many.pkg", &error);
    for (int i = 0; i < kEntries; ++i) {
      names.push_back("assets/d" + std::to_string(i % 100) + "/entry" + std::to_string(i) + ".bytes");
      ok = ok && many.Add(names.back(), "12345678", archivedrive::Method::Stored, &error);
    }
    ok = ok && many.Close(&error);
    packer::ZipWriter big;
    ok = ok && big.Open(dir / "big.pkg", &error);
    for (size_t size : kSizes) {
      std::string data(size, '\0');
      std::mt19937 rng(static_cast<unsigned>(size));
      for (auto& c : data) c = static_cast<char>(rng());
      std::ofstream(dir / ("plain" + std::to_string(size)), std::ios::binary) << data;
      ok = ok && big.Add("stored" + std::to_string(size), data, archivedrive::Method::Stored, &error);
      ok = ok && big.Add("deflated" + std::to_string(size), data, archivedrive::Method::Deflated, &error);
    }
    ok = ok && big.Close(&error);
    ok = ok && ARCHIVEDRIVE_init("") && ARCHIVEDRIVE_addToSearchPath((dir / "many.pkg").c_str(), 0, 0, 0, "") &&
         ARCHIVEDRIVE_addToSearchPath((dir / "big.pkg").c_str(), 1, 0, 0, "");
    if (!ok) {
      std::fprintf(stderr, "bench set-up failed: %s %s\n", error.c_str(), ARCHIVEDRIVE_getLastError());
      std::abort();
    }
    // Queries in random order, but laid out one after another in memory: a caller's query is
    // hot, so the benchmark should not time its own cache misses on the query strings.
    std::vector<size_t> order(names.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::vector<std::string> shuffled;
    shuffled.reserve(names.size());
    for (size_t i : order) shuffled.push_back(names[i]);
    names = std::move(shuffled);
  }
  ~Fixture() {
    ARCHIVEDRIVE_deinit();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_LookupAmong100kEntries(benchmark::State& state) {
  auto& f = F();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ARCHIVEDRIVE_exists(f.names[i].c_str()));
    if (++i == f.names.size()) i = 0;
  }
  state.SetLabel("ns per lookup");
}
BENCHMARK(BM_LookupAmong100kEntries);

void BM_DirectFileAmong100kEntries(benchmark::State& state) {
  auto& f = F();
  size_t i = 0;
  char real[1024];
  uint64_t offset;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ARCHIVEDRIVE_getDirectFile(f.names[i].c_str(), real, sizeof real, &offset));
    if (++i == f.names.size()) i = 0;
  }
}
BENCHMARK(BM_DirectFileAmong100kEntries);

// The plain side: one stream, open for the whole run, read from its start each time.
struct PlainReader {
  std::ifstream in;
  explicit PlainReader(const fs::path& path) : in(path, std::ios::binary) {}
  void Read(std::vector<char>& buf) {
    in.clear();
    in.seekg(0, std::ios::end);
    buf.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
  }
};

void ReadArchiveEntry(const std::string& name, std::vector<char>& buf) {
  ARCHIVEDRIVE_File* h = ARCHIVEDRIVE_openRead(name.c_str());
  buf.resize(static_cast<size_t>(ARCHIVEDRIVE_fileLength(h)));
  benchmark::DoNotOptimize(ARCHIVEDRIVE_read(h, buf.data(), 1, static_cast<uint32_t>(buf.size())));
  ARCHIVEDRIVE_close(h);
}

void BM_ReadPlainFileIfstream(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  PlainReader plain(F().dir / ("plain" + std::to_string(size)));
  std::vector<char> buf;
  for (auto _ : state) {
    plain.Read(buf);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void ReadStoredVersusPlainFile(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  PlainReader plain(F().dir / ("plain" + std::to_string(size)));
  const std::string name = "stored" + std::to_string(size);
  std::vector<char> a, b;
  double archive = 0, stream = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    ReadArchiveEntry(name, a);
    const auto t1 = std::chrono::steady_clock::now();
    plain.Read(b);
    benchmark::DoNotOptimize(b.data());
    const auto t2 = std::chrono::steady_clock::now();
    archive += std::chrono::duration<double, std::nano>(t1 - t0).count();
    stream += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  if (a != b) state.SkipWithError("the two sides read different bytes");
  const auto n = static_cast<double>(state.iterations());
  state.counters["archive_ns"] = archive / n;
  state.counters["ifstream_ns"] = stream / n;
  state.counters["ratio"] = stream > 0 ? archive / stream : 0;
  state.counters["target_max"] = 1.5;
}
BENCHMARK(ReadStoredVersusPlainFile)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);

// As the bundle manager reads a whole entry: open, length, one read, close.
void ReadEntry(benchmark::State& state, const char* prefix) {
  F();
  const auto size = static_cast<size_t>(state.range(0));
  const std::string name = prefix + std::to_string(size);
  std::vector<char> buf;
  for (auto _ : state) ReadArchiveEntry(name, buf);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_ReadStoredEntry(benchmark::State& state) { ReadEntry(state, "stored"); }
void BM_ReadDeflatedEntry(benchmark::State& state) { ReadEntry(state, "deflated"); }

BENCHMARK(BM_ReadStoredEntry)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_ReadPlainFileIfstream)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);
GC_BENCH_RATIO(BM_ReadStoredEntry, BM_ReadPlainFileIfstream, "<=", 1.5);
BENCHMARK(BM_ReadDeflatedEntry)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);

}  // namespace

namespace {
// Mount (index build with every header checked) of the 100,000-entry archive.
void BM_Mount100kEntries(benchmark::State& state) {
  const std::string path = (F().dir / "many.pkg").string();
  for (auto _ : state) {
    ARCHIVEDRIVE_addToSearchPath(path.c_str(), 1, 0, 0, "bench");
    ARCHIVEDRIVE_removeFromSearchPath(path.c_str(), "bench");
  }
}
BENCHMARK(BM_Mount100kEntries)->Unit(benchmark::kMillisecond);
}  // namespace
