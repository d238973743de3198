// CRC-32 throughput of the framework's checksum against zlib's crc32_z on the same 64 MiB buffer,
// fed in chunks of 1 KiB, 16 KiB (what the downloader sees), 64 KiB and 64 MiB. Each iteration
// times both sides back to back; counters: ratio = our time / zlib's time (target: at most 1.2)
// and both throughputs. The second argument is the start offset (1: a misaligned buffer).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <random>
#include <vector>

#include "resources/crc32.h"

namespace {

constexpr size_t kSize = 64u << 20;
constexpr double kTarget = 1.2;

const std::vector<uint8_t>& Data() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> v(kSize + 8);
    std::mt19937_64 gen(42);
    for (auto& b : v) b = static_cast<uint8_t>(gen());
    return v;
  }();
  return data;
}

uint32_t Ours(const uint8_t* p, size_t n, size_t chunk) {
  Tolvane::CRC32 crc;
  for (size_t off = 0; off < n; off += chunk) crc.Update(p + off, std::min(chunk, n - off));
  return crc.Final();
}

uint32_t Zlib(const uint8_t* p, size_t n, size_t chunk) {
  uLong crc = crc32_z(0L, Z_NULL, 0);
  for (size_t off = 0; off < n; off += chunk) crc = crc32_z(crc, p + off, std::min(chunk, n - off));
  return static_cast<uint32_t>(crc);
}

void Crc32VersusZlib(benchmark::State& state) {
  const auto chunk = static_cast<size_t>(state.range(0));
  const uint8_t* p = Data().data() + state.range(1);
  double ours = 0;
  double zlib = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const uint32_t a = Ours(p, kSize, chunk);
    const auto t1 = std::chrono::steady_clock::now();
    const uint32_t b = Zlib(p, kSize, chunk);
    const auto t2 = std::chrono::steady_clock::now();
    if (a != b) state.SkipWithError("checksums differ");
    ours += std::chrono::duration<double>(t1 - t0).count();
    zlib += std::chrono::duration<double>(t2 - t1).count();
  }
  const double mib = 64.0 * static_cast<double>(state.iterations());
  state.counters["ratio"] = zlib > 0 ? ours / zlib : 0;
  state.counters["target_max"] = kTarget;
  state.counters["framework_MiBps"] = ours > 0 ? mib / ours : 0;
  state.counters["zlib_MiBps"] = zlib > 0 ? mib / zlib : 0;
}
BENCHMARK(Crc32VersusZlib)
    ->ArgNames({"chunk", "offset"})
    ->ArgsProduct({{1 << 10, 16 << 10, 64 << 10, 64 << 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
