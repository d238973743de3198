/*
 * Supplies time from the system or from a clock moved by hand, looks up zone offsets, and measures
 * spans with a stopwatch. Stopwatches and real time read the monotonic value, so setting a manual
 * clock's UTC time does not disturb them. Millisecond and second conversions of UTC round down,
 * before 1970 too.
 */
#include "engine/clock.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/time.h"
#include "engine/console.h"

namespace engine {

std::chrono::nanoseconds SystemClock::Monotonic() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

int64_t SystemClock::UtcMillis() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// With a step set, a read first moves both times and returns the moved value: at 100 with step 5
// it gives 105.
std::chrono::nanoseconds ManualClock::Monotonic() const {
  int64_t step = perRead_.load();
  if (step != 0) {
    utcNs_.fetch_add(step);
    return std::chrono::nanoseconds(monoNs_.fetch_add(step) + step);
  }
  return std::chrono::nanoseconds(monoNs_.load());
}

int64_t ManualClock::UtcMillis() const {
  int64_t ns = utcNs_.load();
  // Plain division would round towards zero: -1 ns must give -1 ms, not 0.
  return ns >= 0 ? ns / 1000000 : -((-ns + 999999) / 1000000);
}

void ManualClock::OnFrame(float dt) {
  if (!followFrames.load()) return;
  // A dt of 0.25 moves both times by 250,000,000 ns.
  Advance(std::chrono::nanoseconds(static_cast<int64_t>(std::llround(static_cast<double>(dt) * 1e9))));
}

void ManualClock::Advance(std::chrono::nanoseconds d) {
  monoNs_.fetch_add(d.count());
  utcNs_.fetch_add(d.count());
}

void ManualClock::SetUtc(int64_t utcMillis) { utcNs_.store(utcMillis * 1000000); }

RuleZone::RuleZone(int32_t initialOffsetSeconds, std::vector<Transition> transitions)
    : initial_(initialOffsetSeconds), transitions_(std::move(transitions)) {
  // The lookup needs ascending order. Being stable, the sort lets the last given of two
  // transitions at the same time win.
  std::stable_sort(transitions_.begin(), transitions_.end(),
                   [](const Transition& a, const Transition& b) { return a.fromUtcMillis < b.fromUtcMillis; });
}

int32_t RuleZone::OffsetSecondsAt(int64_t utcMillis) const {
  // Finds the first transition after the time and steps back one, so a transition counts from its
  // exact millisecond. With transitions at 1000 and 2000, 999 gives the initial offset and 1000
  // the first transition's.
  auto it = std::upper_bound(transitions_.begin(), transitions_.end(), utcMillis,
                             [](int64_t t, const Transition& tr) { return t < tr.fromUtcMillis; });
  if (it == transitions_.begin()) return initial_;
  return std::prev(it)->offsetSeconds;
}

int32_t SystemZone::OffsetSecondsAt(int64_t utcMillis) const {
  std::time_t t = static_cast<std::time_t>(utcMillis >= 0 ? utcMillis / 1000 : -((-utcMillis + 999) / 1000));
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return 0;
  return static_cast<int32_t>(tm.tm_gmtoff);
}

Stopwatch Stopwatch::StartNew(const Clock& clock) {
  Stopwatch s(clock);
  s.Start();
  return s;
}

void Stopwatch::Start() {
  // A second start is ignored, or it would drop the span already running.
  if (running_) return;
  startedAt_ = clock_->Monotonic();
  running_ = true;
}

void Stopwatch::Stop() {
  if (!running_) return;
  accumulated_ += clock_->Monotonic() - startedAt_;
  running_ = false;
}

void Stopwatch::Reset() {
  accumulated_ = std::chrono::nanoseconds(0);
  running_ = false;
}

void Stopwatch::Restart() {
  Reset();
  Start();
}

std::chrono::nanoseconds Stopwatch::Elapsed() const {
  return running_ ? accumulated_ + (clock_->Monotonic() - startedAt_) : accumulated_;
}

int64_t Stopwatch::ElapsedMilliseconds() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Elapsed()).count();
}

// ---- Time ----

double Time::realTime() const {
  if (!clock_) return 0;
  return static_cast<double>(clock_->Monotonic().count() - startNs_) * 1e-9;
}

void Time::SetScale(float scale) {
  // Written as a negation so that NaN fails too; a refused value leaves the old scale in place.
  if (!(scale >= 0) || !std::isfinite(scale)) {
    Console::Current().Write(Channel::Error, "[Time] Time scale must be finite and not negative");
    return;
  }
  scale_ = scale;
}

}  // namespace engine
