#pragma once
// The hand-over kit between the battle thread and the main thread: one queue type for every
// direction, the battle clock (real or stepped) and the packed remaining-time value.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace battle_view {

// Many producers, one consumer; FIFO per producer. A ring of slots with per-slot sequence
// numbers takes every push and pop without a lock or an allocation. When the ring is full a
// push goes to a locked overflow list instead (and keeps going there until the consumer has
// taken it), so nothing is lost and a producer never waits on a consumer that may be waiting
// on it.
template <class T>
class HandoverQueue {
 public:
  explicit HandoverQueue(size_t capacity = 1024) {
    size_t c = 2;
    while (c < capacity) c <<= 1;
    m_mask = c - 1;
    m_slots = std::make_unique<Slot[]>(c);
    for (size_t i = 0; i < c; ++i) m_slots[i].sequence.store(i, std::memory_order_relaxed);
  }
  HandoverQueue(const HandoverQueue&) = delete;
  HandoverQueue& operator=(const HandoverQueue&) = delete;

  // Any thread.
  void Enqueue(T value) {
    if (m_overflowCount.load(std::memory_order_acquire) == 0 && TryRing(value)) return;
    std::lock_guard lock(m_overflowMutex);
    m_overflow.push_back(std::move(value));
    m_overflowCount.fetch_add(1, std::memory_order_release);
  }

  // Consumer only. The ring first, then the overflow (which only holds what came after it).
  bool TryDequeue(T& out) {
    Slot& slot = m_slots[m_head & m_mask];
    const size_t seq = slot.sequence.load(std::memory_order_acquire);
    if (seq == m_head + 1) {
      out = std::move(slot.value);
      // What the moved-from value still holds goes now, not when the slot is next filled.
      if constexpr (!std::is_trivially_destructible_v<T>) slot.value = T{};
      slot.sequence.store(m_head + m_mask + 1, std::memory_order_release);
      ++m_head;
      return true;
    }
    if (m_overflowCount.load(std::memory_order_acquire) == 0) return false;
    std::lock_guard lock(m_overflowMutex);
    // A producer may have filled the ring slot between the check above and the lock, but any
    // producer that went to the overflow did so after its ring pushes: the ring still comes first.
    if (slot.sequence.load(std::memory_order_acquire) == m_head + 1) return TryDequeue(out);
    if (m_overflow.empty()) return false;
    out = std::move(m_overflow.front());
    m_overflow.pop_front();
    m_overflowCount.fetch_sub(1, std::memory_order_release);
    return true;
  }

  // Consumer only: what is queued now (producers may add more meanwhile).
  size_t SizeApprox() const {
    const size_t tail = m_tail.load(std::memory_order_acquire);
    return (tail > m_head ? tail - m_head : 0) + m_overflowCount.load(std::memory_order_acquire);
  }

  // Consumer only: takes at most `limit` entries (what was there when the frame began).
  template <class F>
  size_t Drain(size_t limit, F&& f) {
    size_t n = 0;
    T value{};
    while (n < limit && TryDequeue(value)) {
      ++n;
      f(value);
    }
    return n;
  }

  // Consumer only: discards everything queued.
  void Clear() {
    T value{};
    while (TryDequeue(value)) {
    }
  }

 private:
  // Packed, not one a cache line: a cold line per push cost more than the sharing it avoided
  // (the consumer mostly waits on the very slot being filled), at four times the memory.
  struct Slot {
    std::atomic<size_t> sequence{0};
    T value{};
  };
  static_assert(std::atomic<size_t>::is_always_lock_free);

  bool TryRing(T& value) {
    size_t pos = m_tail.load(std::memory_order_relaxed);
    for (;;) {
      Slot& slot = m_slots[pos & m_mask];
      const size_t seq = slot.sequence.load(std::memory_order_acquire);
      if (seq == pos) {
        if (m_tail.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
          slot.value = std::move(value);
          slot.sequence.store(pos + 1, std::memory_order_release);
          return true;
        }
      } else if (seq < pos) {
        return false;  // full
      } else {
        pos = m_tail.load(std::memory_order_relaxed);
      }
    }
  }

  // Producers, the consumer and the overflow mark each on a cache line of their own: every
  // push reads the mark, every pop writes the head.
  std::unique_ptr<Slot[]> m_slots;
  size_t m_mask = 0;
  alignas(64) std::atomic<size_t> m_tail{0};
  alignas(64) size_t m_head = 0;
  alignas(64) std::atomic<size_t> m_overflowCount{0};
  alignas(64) std::mutex m_overflowMutex;
  std::deque<T> m_overflow;
};

// Milliseconds for the battle thread's stopwatch and its pause between passes.
class BattleClock {
 public:
  virtual ~BattleClock() = default;
  virtual int64_t NowMs() const = 0;
  virtual void SleepMs(int32_t ms) = 0;
};

class RealBattleClock final : public BattleClock {
 public:
  int64_t NowMs() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
  void SleepMs(int32_t ms) override {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

// Moves only when told; a sleep only yields. The manual pump (or a test) advances it.
class SteppedBattleClock final : public BattleClock {
 public:
  int64_t NowMs() const override {
    const int64_t step = m_perRead.load(std::memory_order_relaxed);
    return step ? m_now.fetch_add(step, std::memory_order_acq_rel) + step : m_now.load(std::memory_order_acquire);
  }
  // A pause lets a thread that moves the clock run; no pause (a skip) goes straight on.
  void SleepMs(int32_t ms) override {
    if (ms > 0) std::this_thread::yield();
  }
  void Advance(int64_t ms) { m_now.fetch_add(ms, std::memory_order_acq_rel); }
  // Every reading moves the clock on by `ms` first (back-to-back passes, for measuring).
  void SetAdvancePerRead(int64_t ms) { m_perRead.store(ms, std::memory_order_relaxed); }

 private:
  mutable std::atomic<int64_t> m_now{0};
  std::atomic<int64_t> m_perRead{0};
  static_assert(std::atomic<int64_t>::is_always_lock_free);
};

// The battle thread's stopwatch over a battle clock: only that thread touches it.
class BattleStopwatch {
 public:
  void Restart(const BattleClock& clock) {
    m_start = clock.NowMs();
    m_accumulated = 0;
    m_running = true;
  }
  void Stop(const BattleClock& clock) {
    if (!m_running) return;
    m_accumulated += clock.NowMs() - m_start;
    m_running = false;
  }
  void Continue(const BattleClock& clock) {
    if (m_running) return;
    m_start = clock.NowMs();
    m_running = true;
  }
  int64_t ElapsedMs(const BattleClock& clock) const {
    return m_accumulated + (m_running ? clock.NowMs() - m_start : 0);
  }
  bool running() const { return m_running; }

 private:
  int64_t m_start = 0;
  int64_t m_accumulated = 0;
  bool m_running = false;
};

// A value and its "changed" mark in one atomic word, so that a reader never sees the mark of
// one value with another value, and a change is taken exactly once.
class PackedChange {
 public:
  // Writer: records `value` when it differs from the last one stored (0 at first).
  bool Store(int32_t value) {
    uint64_t old = m_word.load(std::memory_order_acquire);
    for (;;) {
      if (Value(old) == value) return false;
      const uint64_t word = kChanged | static_cast<uint32_t>(value);
      if (m_word.compare_exchange_weak(old, word, std::memory_order_acq_rel)) return true;
    }
  }
  // Reader: the value when it changed since the last take.
  std::optional<int32_t> Take() {
    uint64_t old = m_word.load(std::memory_order_acquire);
    while (old & kChanged) {
      if (m_word.compare_exchange_weak(old, old & ~kChanged, std::memory_order_acq_rel)) return Value(old);
    }
    return std::nullopt;
  }
  // The last value stored (0 before any).
  int32_t Last() const { return Value(m_word.load(std::memory_order_acquire)); }

 private:
  static constexpr uint64_t kChanged = 1ull << 32;
  static int32_t Value(uint64_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word & 0xffffffffu)); }
  std::atomic<uint64_t> m_word{0};
  static_assert(std::atomic<uint64_t>::is_always_lock_free);
};

}  // namespace battle_view
