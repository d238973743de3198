// The bundle manager's synchronous asset load from a mounted archive (direct-file query, bundle
// open, index check, asset read; collected again each time, so nothing is cached) against
// reading the same bytes from a plain file with std::ifstream (both sides open their file each
// time: the bundle manager opens the archive for every bundle it loads); and the direct-file query of one
// entry among 100,000 mounted entries. "ratio" is archive time over ifstream time (target
// at most 1.5).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/bundle_format.h"
#include "engine/world.h"
#include "packer_lib/zip_writer.h"
#include "platform_archivedrive/archivedrive.h"
#include "resources/archive_drive.h"
#include "resources/resource_manager.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 100000;

// Builds, once per process, a package and matching plain files in a temporary directory named
// after the process id, so parallel runs do not share files. The world is created before the
// resource manager is initialized at the end of the constructor.
struct Fixture {
  fs::path dir;
  std::unique_ptr<engine::World> world;
  std::vector<std::string> names;

  Fixture() {
    dir = fs::temp_directory_path() / ("resources_bundles_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    engine::World::Options o;
    o.echoConsole = false;
    world = std::make_unique<engine::World>(o);
    std::string error;
    packer::ZipWriter zip;
    bool ok = zip.Open(dir / "main.pkg", &error);
    // Each step is chained with "ok &&", so after the first failure no later step runs and the
    // error text still describes that failure. The entries are stored uncompressed, which lets a
    // bundle be opened in place inside the archive from a file path and an offset.
    ok = ok && zip.Add("main", Text(engine::BundleWriter("main").Add("AssetBundleManifest", engine::AssetKind::Manifest,
                                                                       R"({"bundles":[]})").Finish()),
                       archivedrive::Method::Stored, &error);
    // Each size yields a pair with the same payload: 64 KiB gives plain65536 and bundle65536, 1
    // MiB gives plain1048576 and bundle1048576. The benchmarks rebuild these names from the size,
    // so the naming must stay in step with them.
    for (size_t size : {size_t{64} << 10, size_t{1} << 20}) {
      std::string data(size, '\0');
      // Seeding with the size makes the payload the same on every run.
      std::mt19937 rng(static_cast<unsigned>(size));
      for (auto& c : data) c = static_cast<char>(rng());
      // The temporary stream is destroyed at the end of this statement, which flushes and closes
      // the file before anything reads it.
      std::ofstream(dir / ("plain" + std::to_string(size)), std::ios::binary) << data;
      std::string name = "bundle" + std::to_string(size);
      ok = ok && zip.Add(name, Text(engine::BundleWriter(name).Add(name, engine::AssetKind::Text, data).Finish()),
                         archivedrive::Method::Stored, &error);
    }
    for (int i = 0; i < kEntries; ++i) {
      // Spreads the entries over 100 directories; i = 12345 becomes assets/d45/entry12345.bytes.
      names.push_back("assets/d" + std::to_string(i % 100) + "/entry" + std::to_string(i) + ".bytes");
      ok = ok && zip.Add(names.back(), "12345678", archivedrive::Method::Stored, &error);
    }
    // The archive has to be closed before the resource manager is pointed at it below, since
    // closing completes the file.
    ok = ok && zip.Close(&error);
    if (!ok) {
      std::fprintf(stderr, "bench set-up failed: %s\n", error.c_str());
      std::abort();
    }
    // Lookups then do not follow the order in which the entries were added; the fixed seed keeps
    // the sequence equal between runs.
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    Tolvane::ResourceManager::SetPackagePath((dir / "main.pkg").string());
    Tolvane::ResourceManager::Initialize();
  }
  // The world goes first, while its files still exist. The error_code overload keeps a failed
  // removal from throwing out of a destructor.
  ~Fixture() {
    world.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Copies by pointer and length, so zero bytes inside a bundle do not cut the string short.
  static std::string Text(const std::vector<std::byte>& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }
};

// The first caller pays for the whole set-up. The benchmarks call this ahead of their loops, which
// keeps that cost out of the timing.
Fixture& F() {
  static Fixture f;
  return f;
}

// The size is read before the bundle is unloaded, and a load that yields no asset counts as 0
// bytes. Unloading and collecting belong to the measured cost, and they must stay here so that the
// next call starts from an unloaded bundle.
size_t LoadFromArchive(const std::string& name) {
  auto asset = Tolvane::ResourceManager::LoadAsset<engine::TextAsset>(name, name, engine::AssetKind::Text);
  size_t n = asset ? asset->bytes().size() : 0;
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(name);
  Tolvane::ResourceManager::GC();
  return n;
}

// Finds the size by seeking to the end, then reads the file in one call; the result is the number
// of bytes actually read.
size_t ReadPlain(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(0, std::ios::end);
  std::vector<char> buf(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
  return static_cast<size_t>(in.gcount());
}

// Both loads run back to back in each iteration, so slow drifts of the machine affect both sides
// of the ratio alike. The time the library itself reports covers the two together; the counters
// separate them.
void BM_SyncLoadAgainstIfstream(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  Fixture& f = F();
  const std::string name = "bundle" + std::to_string(size);
  const fs::path plain = f.dir / ("plain" + std::to_string(size));
  double archive = 0, stream = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(LoadFromArchive(name));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(ReadPlain(plain));
    auto t2 = Clock::now();
    archive += std::chrono::duration<double, std::nano>(t1 - t0).count();
    stream += std::chrono::duration<double, std::nano>(t2 - t1).count();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["archive_ns"] = archive / n;
  state.counters["ifstream_ns"] = stream / n;
  state.counters["ratio"] = stream > 0 ? archive / stream : 0;
  state.counters["target_max"] = 1.5;
  // Doubled because each iteration reads the payload twice, once from the archive and once from
  // the plain file.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size) * 2);
}
BENCHMARK(BM_SyncLoadAgainstIfstream)->Arg(64 << 10)->Arg(1 << 20);

void BM_DirectFileLookupAmong100k(benchmark::State& state) {
  Fixture& f = F();
  // One buffer serves all lookups, so its construction is not part of the measured query.
  Tolvane::TextBuffer buffer(256);
  uint64_t offset = 0;
  size_t i = 0;
  for (auto _ : state) {
    auto answer = Tolvane::ArchiveDrive::GetDirectFile(f.names[i], buffer, offset);
    benchmark::DoNotOptimize(answer);
    // Wraps by comparison, not by a division, to add little to a very short loop body.
    if (++i == f.names.size()) i = 0;
  }
  // Rate and inversion together give the elapsed time divided by the number of lookups.
  state.counters["ns_per_lookup"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DirectFileLookupAmong100k);

}  // namespace
namespace {
// Where the archive path's time goes: query, bundle open, asset read, close.
void BM_SyncLoadParts(benchmark::State& state) {
  Fixture& f = F();
  // The 64 KiB bundle from the fixture: 64 << 10 is 65536.
  const std::string name = "bundle65536";
  Tolvane::TextBuffer buffer(256);
  uint64_t offset = 0;
  Tolvane::ArchiveDrive::GetDirectFile(name, buffer, offset);
  // Copied out because the timed query writes into the same buffer again in every iteration.
  std::string real = buffer.ToString();
  double q = 0, o = 0, l = 0, c = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    Tolvane::ArchiveDrive::GetDirectFile(name, buffer, offset);
    auto t1 = Clock::now();
    // Uses the offset that the query just before it wrote, so the query has to come first.
    auto b = f.world->bundles().OpenFile(real, 0, offset);
    auto t2 = Clock::now();
    auto a = b->Load(name, engine::AssetKind::Text);
    auto t3 = Clock::now();
    // The bundle is closed before the asset and the bundle handles are dropped. All three lie
    // between t3 and t4, so releasing the memory is charged to "close".
    b->Close(false);
    a.reset();
    b.reset();
    auto t4 = Clock::now();
    q += std::chrono::duration<double, std::nano>(t1 - t0).count();
    o += std::chrono::duration<double, std::nano>(t2 - t1).count();
    l += std::chrono::duration<double, std::nano>(t3 - t2).count();
    c += std::chrono::duration<double, std::nano>(t4 - t3).count();
  }
  double n = static_cast<double>(state.iterations());
  state.counters["query"] = q / n;
  state.counters["open"] = o / n;
  state.counters["load"] = l / n;
  state.counters["close"] = c / n;
}
BENCHMARK(BM_SyncLoadParts);
}  // namespace
