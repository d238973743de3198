/*
 * Runs a battle to its end and folds its state into a 64-bit hash tick by tick, so that two runs
 * can be compared. BattleLoop holds the steps; InlineDriver takes them on the caller's thread,
 * ThreadedDriver on its own, paced by the clock and running posted commands between ticks. A
 * std::exception thrown by the battle's start, a tick or a command becomes a failed result through
 * Fail. Finish comes last and once, since it mixes the generator into the hash and releases the
 * path grid.
 */
#include "battle_headless/driver.h"

#include <array>
#include <bit>
#include <chrono>
#include <cstdio>

#include "battle_sim/battle/ports.h"
#include "battle_sim/prefetch.h"

namespace battle_headless {

using namespace Quarrin;

namespace {

constexpr uint64_t kFnvPrime = 1099511628211ull;

// kPrimePowers[k]: the prime to the k-th power, mod 2^64.
constexpr std::array<uint64_t, 9> kPrimePowers = [] {
  std::array<uint64_t, 9> p{};
  p[0] = 1;
  for (size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * kFnvPrime;
  return p;
}();

// FNV-1a over the low kBytes bytes of u, lowest first. A zero byte leaves the xor as it was,
// so the run of zero bytes above the highest set one is a single multiply by a power of the
// prime: the same value, fewer dependent multiplies (positions and hit points are small numbers
// in wide fields). Inlined into the tick's loop, which runs over every unit.
template <size_t kBytes>
[[gnu::always_inline]] inline uint64_t Fnv1a(uint64_t h, uint64_t u) {
  static_assert(kBytes < kPrimePowers.size());
  // Bytes up to the highest set one: 0 gives 0, 0xff gives (8+7)/8 = 1, 0x100 gives (9+7)/8 = 2.
  const size_t used = (static_cast<size_t>(std::bit_width(u)) + 7) / 8;
  for (size_t i = 0; i < used; ++i) {
    h ^= u & 0xffu;
    h *= kFnvPrime;
    u >>= 8;
  }
  // For u = 5 and kBytes = 4 the loop runs once and this multiplies by the prime cubed, for the
  // three zero bytes. u must fit in kBytes, or the index would wrap below zero.
  return h * kPrimePowers[kBytes - used];
}

}  // namespace

template <class T>
void StateHash::Add(T v) {
  // The unsigned type of the same width comes first, so that -1 as int32_t feeds four 0xff bytes
  // and is not sign-extended to eight.
  m_value = Fnv1a<sizeof(T)>(m_value, static_cast<std::make_unsigned_t<T>>(v));
}

template void StateHash::Add<int32_t>(int32_t);
template void StateHash::Add<int64_t>(int64_t);

void StateHash::AddTick(const BattleManager& manager) {
  // The order of the fields and of logicUnits is part of the value: changing either, or a field's
  // width, changes every hash.
  uint64_t h = Fnv1a<4>(m_value, static_cast<uint32_t>(manager.frame));
  const std::vector<UnitPtr>& units = manager.logicUnits;
  constexpr size_t kAhead = 8;
  for (size_t i = 0, n = units.size(); i < n; ++i) {
    if (i + kAhead < n) Quarrin::Prefetch(&units[i + kAhead]->pos);
    const UnitPtr& u = units[i];
    h = Fnv1a<4>(h, static_cast<uint32_t>(u->index));
    h = Fnv1a<8>(h, static_cast<uint64_t>(u->pos.x.RawValue()));
    h = Fnv1a<8>(h, static_cast<uint64_t>(u->pos.y.RawValue()));
    h = Fnv1a<8>(h, static_cast<uint64_t>(u->y.RawValue()));
    h = Fnv1a<4>(h, static_cast<uint32_t>(u->hp));
  }
  m_value = h;
}

void StateHash::AddGenerator(const Random& random) {
  random.VisitState([this](int32_t word) { Add<int32_t>(word); });
}

std::string StateHash::Text(uint64_t value) {
  // Sixteen digits with leading zeros, plus the terminator.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(value));
  return buf;
}

BattleLoop::BattleLoop(BattleManager& manager, DriverOptions options) : m_manager(manager), m_options(std::move(options)) {
  auto previous = std::move(manager.gameOver);
  // Wraps the handler already set, which still runs after the end is noted. The closure holds
  // this, so the loop must stay in place while the manager can call gameOver.
  manager.gameOver = [this, previous = std::move(previous)](Statistics& statistics) {
    m_result.ended = true;
    if (previous) previous(statistics);
  };
}

void BattleLoop::Log(std::string_view line) const {
  if (m_options.log) {
    m_options.log(line);
  } else {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

void BattleLoop::Begin() {
  // As the presentation's start does (a replay ignores it).
  if (m_manager.IsManualBattle()) m_manager.SetAutoRageSkill(!m_options.manualCasting);
  try {
    m_manager.Begin();
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

void BattleLoop::Tick() {
  try {
    if (m_options.beforeTick) m_options.beforeTick(m_manager, m_manager.frame + 1);
    // Behaviour updates come five ticks apart, ahead of the logic update of the same tick.
    if (++m_behaviorCounter == 5) {
      m_behaviorCounter = 0;
      m_manager.BehaviorUpdate();
    }
    m_manager.LogicUpdate();
  } catch (const std::exception& e) {
    // A tick that threw is neither counted nor hashed, so both describe the last whole tick.
    Fail(e.what());
    return;
  }
  ++m_ticks;
  m_hash.AddTick(m_manager);
  if (m_options.trace) m_options.trace(m_manager.frame, m_hash.value());
  // A battle that ends on the very tick that reaches the cap is not a failure.
  if (!m_result.ended && CapReached()) {
    Fail("the battle did not end within " + std::to_string(m_ticks) +
         " ticks (does the \"BattleManager\" tree call NotifyResult?)");
  }
}

void BattleLoop::Fail(std::string message) {
  // No stack trace to give in this build: the message stands alone.
  Log("battle thread error:" + message + " ");
  m_result.failed = true;
  m_result.error = std::move(message);
}

DriveResult BattleLoop::Finish() {
  if (m_manager.statistics) m_manager.statistics->frameCount = m_ticks;
  m_manager.ClearRVO();
  if (m_manager.pf) m_manager.pf->Destory(m_manager.h);
  // Tells apart runs whose units match but whose generators ended in different states.
  if (m_manager.random) m_hash.AddGenerator(*m_manager.random);
  m_result.frameCount = m_ticks;
  m_result.hash = m_hash.value();
  m_result.statistics = m_manager.statistics;
  const BattleResult result = m_manager.statistics ? m_manager.statistics->result : m_manager.result;
  Log("battle thread over  frameCount:" + std::to_string(m_ticks) + " 结果" + std::string(EnumName(result)));
  return m_result;
}

DriveResult InlineDriver::Run() {
  m_loop.Begin();
  while (!m_loop.Done()) m_loop.Tick();
  return m_loop.Finish();
}

ThreadedDriver::ThreadedDriver(BattleManager& manager, DriverOptions options)
    : m_manager(manager), m_loop(manager, std::move(options)) {}

// The thread must be joined before its member is destroyed: destroying a joinable std::thread
// terminates the process.
ThreadedDriver::~ThreadedDriver() { Stop(); }

void ThreadedDriver::Start() {
  if (m_thread.joinable() || m_over) return;
  m_thread = std::thread([this] { Run(); });
}

void ThreadedDriver::Post(std::function<void(BattleManager&)> command) {
  std::lock_guard lock(m_mutex);
  // Tested under the lock that Run holds while setting m_over, so no command is queued after the
  // final clear.
  if (!m_over) m_commands.push_back(std::move(command));
}

void ThreadedDriver::DrainCommands() {
  std::deque<std::function<void(BattleManager&)>> batch;
  {
    // Swapped out under the lock but run outside it: a command may itself call Post without
    // deadlock, and what it posts waits for the next drain.
    std::lock_guard lock(m_mutex);
    batch.swap(m_commands);
  }
  for (auto& c : batch) c(m_manager);
}

void ThreadedDriver::Run() {
  using Clock = std::chrono::steady_clock;
  const int32_t intervalMs = m_loop.options().logicIntervalMs;
  const auto interval = std::chrono::milliseconds(intervalMs);
  m_loop.Begin();
  auto last = Clock::now();
  while (!m_loop.Done() && !m_stop.load(std::memory_order_acquire)) {
    // An interval of 0 or less runs without pause. Otherwise last restarts from the present, so a
    // late tick is not made up by a burst of quick ones.
    if (intervalMs <= 0 || Clock::now() - last > interval) {
      last = Clock::now();
      try {
        DrainCommands();
      } catch (const std::exception& e) {
        m_loop.Fail(e.what());
        break;
      }
      m_loop.Tick();
    }
    if (intervalMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  m_result = m_loop.Finish();
  {
    std::lock_guard lock(m_mutex);
    m_commands.clear();
    m_over.store(true, std::memory_order_release);
  }
}

DriveResult ThreadedDriver::Wait() {
  if (m_thread.joinable()) m_thread.join();
  return m_result;
}

DriveResult ThreadedDriver::Stop() {
  // Seen at the loop's next test: a tick under way completes and Finish still runs, so the result
  // covers the ticks done so far.
  m_stop.store(true, std::memory_order_release);
  return Wait();
}

}  // namespace battle_headless
