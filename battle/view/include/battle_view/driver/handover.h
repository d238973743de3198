#pragma once
// The hand-over kit between the battle thread and the main thread: one queue type for every
// direction, the battle clock (real or stepped) and the packed remaining-time value.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace battle_view {

// Many producers, one consumer; FIFO per producer. Each producer thread gets a ring of its own
// (up to kRings of them; later threads share the first), so producers never contend for a
// cache line. In a ring a push claims a position with one fetch_add and fills that
// position's slot, which carries the position it holds, so the consumer takes it without a
// lock. The consumer never writes a slot's mark: it hands slots back by publishing how far it
// has read, now and then, and a producer fills a slot only when that published head shows the
// slot's last lap was taken. When it is not (the ring full, or the head not published yet),
// the push goes to a locked overflow list under its claimed position instead, so nothing is
// lost, order holds, and a producer never waits on a consumer that may be waiting on it.
template <class T>
class HandoverQueue {
 public:
  explicit HandoverQueue(size_t capacity = 1024) : m_capacity(capacity) {
    m_rings[0].store(new Ring(capacity), std::memory_order_relaxed);
  }
  ~HandoverQueue() {
    for (auto& r : m_rings) delete r.load(std::memory_order_acquire);
  }
  HandoverQueue(const HandoverQueue&) = delete;
  HandoverQueue& operator=(const HandoverQueue&) = delete;

  // Any thread.
  void Enqueue(T value) { ProducerRing().Push(std::move(value)); }

  // Consumer only. False when nothing is ready (nothing queued, or a producer is still
  // writing the entry next in its ring).
  bool TryDequeue(T& out) {
    for (size_t k = 0; k < kRings; ++k) {
      const size_t i = (m_current + k) & (kRings - 1);
      Ring* r = m_rings[i].load(std::memory_order_acquire);
      if (!r || !r->Pop(out)) continue;
      // Stay on a ring for a burst (its lines are warm), then give the others their turn.
      if (i != m_current || ++m_burst >= kBurst) {
        m_current = i == m_current ? NextRing(i) : i;
        m_burst = 0;
      }
      return true;
    }
    return false;
  }

  // Consumer only: what is queued now (producers may add more meanwhile).
  size_t SizeApprox() const {
    size_t n = 0;
    for (auto& r : m_rings)
      if (const Ring* ring = r.load(std::memory_order_acquire)) n += ring->SizeApprox();
    return n;
  }

  // Consumer only: takes at most `limit` entries, and from each ring at most what it held
  // when the drain began (what was there when the frame began).
  template <class F>
  size_t Drain(size_t limit, F&& f) {
    size_t n = 0;
    T value{};
    for (auto& r : m_rings) {
      Ring* ring = r.load(std::memory_order_acquire);
      if (!ring) continue;
      for (size_t left = ring->SizeApprox(); left > 0 && n < limit && ring->Pop(value); --left) {
        ++n;
        f(value);
      }
      ring->Publish();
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
  static constexpr size_t kRings = 4;
  static constexpr size_t kBurst = 64;
  static constexpr size_t kMaxPublishEvery = 64;

  // Packed, not one a cache line: a cold line per push cost more than the sharing it avoided.
  struct Slot {
    std::atomic<size_t> mark{0};  // the position held, plus one
    T value{};
  };

  class Ring {
   public:
    explicit Ring(size_t capacity) {
      size_t c = 2;
      while (c < capacity) c <<= 1;
      m_mask = c - 1;
      size_t every = c / 8;  // often enough that a small ring rarely overflows
      if (every > kMaxPublishEvery) every = kMaxPublishEvery;
      m_publishMask = (every < 1 ? 1 : every) - 1;
      m_slots = std::make_unique<Slot[]>(c);
    }

    void Push(T value) {
      const size_t pos = m_tail.fetch_add(1, std::memory_order_relaxed);
      // The slot's previous lap (pos - capacity) is free once the consumer has read past it.
      if (pos - m_headSeen.load(std::memory_order_acquire) <= m_mask) {
        Slot& slot = m_slots[pos & m_mask];
        slot.value = std::move(value);
        slot.mark.store(pos + 1, std::memory_order_release);
        return;
      }
      std::lock_guard lock(m_overflowMutex);
      m_overflow.emplace(pos, std::move(value));
      m_overflowCount.fetch_add(1, std::memory_order_release);
    }

    bool Pop(T& out) {
      Slot& slot = m_slots[m_head & m_mask];
      if (slot.mark.load(std::memory_order_acquire) == m_head + 1) {
        out = std::move(slot.value);
        // What the moved-from value still holds goes now, not when the slot is next filled.
        if constexpr (!std::is_trivially_destructible_v<T>) slot.value = T{};
        Advance();
        return true;
      }
      if (m_overflowCount.load(std::memory_order_acquire) != 0 && TakeOverflow(out)) {
        Advance();
        return true;
      }
      // Idle: hand the whole ring back.
      Publish();
      return false;
    }

    size_t SizeApprox() const {
      const size_t tail = m_tail.load(std::memory_order_acquire);
      return tail > m_head ? tail - m_head : 0;
    }

    void Publish() {
      if (m_published == m_head) return;
      m_published = m_head;
      m_headSeen.store(m_head, std::memory_order_release);
    }

   private:
    void Advance() {
      ++m_head;
      if ((m_head & m_publishMask) == 0) Publish();
    }
    bool TakeOverflow(T& out) {
      std::lock_guard lock(m_overflowMutex);
      auto it = m_overflow.find(m_head);
      if (it == m_overflow.end()) return false;
      out = std::move(it->second);
      m_overflow.erase(it);
      m_overflowCount.fetch_sub(1, std::memory_order_relaxed);
      return true;
    }

    // Read-only after construction; then the producers' claim, the consumer's published head
    // and its own cursor, each on a cache line of its own.
    std::unique_ptr<Slot[]> m_slots;
    size_t m_mask = 0;
    size_t m_publishMask = 0;
    alignas(64) std::atomic<size_t> m_tail{0};
    alignas(64) std::atomic<size_t> m_headSeen{0};
    alignas(64) size_t m_head = 0;
    size_t m_published = 0;
    alignas(64) std::atomic<size_t> m_overflowCount{0};
    std::mutex m_overflowMutex;
    std::map<size_t, T> m_overflow;
  };
  static_assert(std::atomic<size_t>::is_always_lock_free);
  static_assert(std::atomic<std::thread::id>::is_always_lock_free);

  // The calling thread's ring: the one it claimed before, else a free one, else the first.
  Ring& ProducerRing() {
    const std::thread::id me = std::this_thread::get_id();
    for (size_t i = 0; i < kRings; ++i) {
      std::thread::id owner = m_owners[i].load(std::memory_order_acquire);
      if (owner == std::thread::id() &&
          m_owners[i].compare_exchange_strong(owner, me, std::memory_order_acq_rel)) {
        if (i != 0) m_rings[i].store(new Ring(m_capacity), std::memory_order_release);
        return *m_rings[i].load(std::memory_order_relaxed);
      }
      if (owner == me) return *m_rings[i].load(std::memory_order_acquire);
    }
    return *m_rings[0].load(std::memory_order_acquire);
  }

  size_t NextRing(size_t i) const {
    for (size_t k = 1; k < kRings; ++k) {
      const size_t j = (i + k) & (kRings - 1);
      if (m_rings[j].load(std::memory_order_relaxed)) return j;
    }
    return i;
  }

  // Read by every push, written once per producer thread.
  size_t m_capacity;
  std::atomic<std::thread::id> m_owners[kRings] = {};
  std::atomic<Ring*> m_rings[kRings] = {};
  // The consumer's own.
  alignas(64) size_t m_current = 0;
  size_t m_burst = 0;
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
