// CRC-32 throughput over 64 MiB: the framework's slicing-by-4 against zlib's crc32 on the same
// buffer. Crc32VersusZlib times both in each iteration and reports ours / zlib's time as "ratio"
// (target: at most 2).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <random>
#include <vector>

#include "resources/crc32.h"

namespace {

constexpr size_t kSize = 64u << 20;

const std::vector<uint8_t>& Data() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> v(kSize + 8);
    std::mt19937_64 gen(42);
    for (auto& b : v) b = static_cast<uint8_t>(gen());
    return v;
  }();
  return data;
}

uint32_t Ours(const uint8_t* p, size_t n) {
  Tolvane::CRC32 crc;
  crc.Update(p, n);
  return crc.Final();
}

uint32_t Zlib(const uint8_t* p, size_t n) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), p, static_cast<uInt>(n)));
}

void Crc32Framework(benchmark::State& state) {
  const uint8_t* p = Data().data() + state.range(0);
  for (auto _ : state) benchmark::DoNotOptimize(Ours(p, kSize));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}
BENCHMARK(Crc32Framework)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void Crc32Zlib(benchmark::State& state) {
  const uint8_t* p = Data().data() + state.range(0);
  for (auto _ : state) benchmark::DoNotOptimize(Zlib(p, kSize));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}
BENCHMARK(Crc32Zlib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void Crc32VersusZlib(benchmark::State& state) {
  const uint8_t* p = Data().data();
  double ours = 0;
  double zlib = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const uint32_t a = Ours(p, kSize);
    const auto t1 = std::chrono::steady_clock::now();
    const uint32_t b = Zlib(p, kSize);
    const auto t2 = std::chrono::steady_clock::now();
    if (a != b) state.SkipWithError("checksums differ");
    ours += std::chrono::duration<double>(t1 - t0).count();
    zlib += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = zlib > 0 ? ours / zlib : 0;
  state.counters["framework_MiBps"] = ours > 0 ? 64.0 * static_cast<double>(state.iterations()) / ours : 0;
  state.counters["zlib_MiBps"] = zlib > 0 ? 64.0 * static_cast<double>(state.iterations()) / zlib : 0;
}
BENCHMARK(Crc32VersusZlib)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
