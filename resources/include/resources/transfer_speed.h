#pragma once
// The download speed both downloaders report: bytes per second over the last few sampling
// periods, a sample (and a progress report) at most every kSampleMillis.
#include <array>
#include <cstddef>
#include <cstdint>

namespace Tolvane {

class TransferSpeed {
 public:
  static constexpr int64_t kSampleMillis = 200;
  static constexpr size_t kSamples = 5;

  // Whether a period has passed (or the transfer is complete) and a sample is due.
  static bool Due(int64_t elapsedMillis, bool complete) { return complete || elapsedMillis >= kSampleMillis; }
  // Records `bytes` received over `elapsedMillis` (nothing for a period under 1 ms).
  void Add(int64_t bytes, int64_t elapsedMillis) {
    if (elapsedMillis < 1) return;
    samples_[next_] = bytes * 1000 / elapsedMillis;
    next_ = (next_ + 1) % kSamples;
  }
  // The mean of the last kSamples samples, periods not yet sampled counting as 0.
  int64_t BytesPerSecond() const {
    int64_t sum = 0;
    for (int64_t s : samples_) sum += s;
    return sum / static_cast<int64_t>(kSamples);
  }
  void Clear() { *this = {}; }

 private:
  std::array<int64_t, kSamples> samples_{};
  size_t next_ = 0;
};

}  // namespace Tolvane
