#pragma once
// Injectable clocks and time zones. Reads are thread-safe.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace engine {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::nanoseconds Monotonic() const = 0;
  virtual int64_t UtcMillis() const = 0;  // ms since 1970-01-01 UTC
  // 100 ns units since 0001-01-01 UTC.
  int64_t UtcTicks() const { return UtcMillis() * 10000 + kUnixEpochTicks; }
  // Called by World::Step with the frame's unscaled time (the manual clock follows frames).
  virtual void OnFrame(float /*dt*/) {}

  static constexpr int64_t kUnixEpochTicks = 621355968000000000;
};

// steady_clock and system_clock.
class SystemClock final : public Clock {
 public:
  std::chrono::nanoseconds Monotonic() const override;
  int64_t UtcMillis() const override;
};

// Starts at monotonic 0 and 2024-01-01 00:00:00 UTC unless set.
class ManualClock final : public Clock {
 public:
  std::chrono::nanoseconds Monotonic() const override;
  int64_t UtcMillis() const override;
  void OnFrame(float dt) override;

  void Advance(std::chrono::nanoseconds d);  // both readings
  void SetUtc(int64_t utcMillis);
  // Each Monotonic() read advances both readings by `d` (frame-budget tests).
  void SetAdvancePerRead(std::chrono::nanoseconds d) { perRead_.store(d.count()); }
  // World::Step(dt) advances both readings by dt.
  std::atomic<bool> followFrames{true};

  static constexpr int64_t kDefaultUtcMillis = 1704067200000;  // 2024-01-01T00:00:00Z

 private:
  mutable std::atomic<int64_t> monoNs_{0};
  mutable std::atomic<int64_t> utcNs_{kDefaultUtcMillis * 1000000};
  std::atomic<int64_t> perRead_{0};
};

class TimeZone {
 public:
  virtual ~TimeZone() = default;
  // Offset from UTC in force at the instant (seconds east of UTC).
  virtual int32_t OffsetSecondsAt(int64_t utcMillis) const = 0;
  int64_t ToLocalMillis(int64_t utcMillis) const {
    return utcMillis + int64_t{OffsetSecondsAt(utcMillis)} * 1000;
  }
};

class FixedOffsetZone final : public TimeZone {
 public:
  explicit FixedOffsetZone(int32_t offsetSeconds) : offset_(offsetSeconds) {}
  int32_t OffsetSecondsAt(int64_t) const override { return offset_; }

 private:
  int32_t offset_;
};

// Offsets that change at given instants (daylight saving in tests).
class RuleZone final : public TimeZone {
 public:
  struct Transition {
    int64_t fromUtcMillis;  // in force from this instant on
    int32_t offsetSeconds;
  };
  RuleZone(int32_t initialOffsetSeconds, std::vector<Transition> transitions);
  int32_t OffsetSecondsAt(int64_t utcMillis) const override;

 private:
  int32_t initial_;
  std::vector<Transition> transitions_;  // sorted by instant
};

// The host's zone (localtime_r).
class SystemZone final : public TimeZone {
 public:
  int32_t OffsetSecondsAt(int64_t utcMillis) const override;
};

// Milliseconds on a clock's monotonic reading. One owner thread.
class Stopwatch {
 public:
  explicit Stopwatch(const Clock& clock) : clock_(&clock) {}
  static Stopwatch StartNew(const Clock& clock);
  void Start();
  void Stop();
  void Reset();
  void Restart();
  bool IsRunning() const { return running_; }
  std::chrono::nanoseconds Elapsed() const;
  int64_t ElapsedMilliseconds() const;

 private:
  const Clock* clock_;
  std::chrono::nanoseconds accumulated_{0};
  std::chrono::nanoseconds startedAt_{0};
  bool running_ = false;
};

}  // namespace engine
