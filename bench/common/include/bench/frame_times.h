#pragma once
// Per-step wall times, kept in room reserved before the timing starts so that recording them
// allocates nothing, reported as the p50_us and p99_us counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace bench {

// The median and 99th percentile of the times (µs) as counters; nothing for none.
inline void ReportPercentiles(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

struct FrameTimes {
  std::vector<double> us;
  explicit FrameTimes(size_t room) { us.reserve(room); }
  template <class F>
  void Time(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  void Report(benchmark::State& state) { ReportPercentiles(state, us); }
};

}  // namespace bench
