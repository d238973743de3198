#pragma once
// Battle drivers: step a built battle the way the presentation's battle thread does. `Begin`
// once; then per tick `BehaviorUpdate` before logic frames 1, 6, 11 ... and `LogicUpdate`;
// when the game-over callback has run, the current pass ends the loop. After the loop the
// driver writes the frame count, clears the avoidance simulators and lets the path finder go.
// The result record is read only after the loop.
//
// InlineDriver runs the loop on the calling thread, back to back. ThreadedDriver runs it on a
// battle thread, paced by a stopwatch; the main thread reaches the battle only through Post,
// whose commands run on the battle thread between two ticks.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "battle_sim/battle/battle_manager.h"

namespace battle_headless {

// 64-bit FNV-1a over the battle state, chained per tick: the frame, then every logic unit's
// index, position, height and hit points (raw values, little-endian), and at the end the
// generator's whole state.
class StateHash {
 public:
  void AddTick(const Quarrin::BattleManager& manager);
  void AddGenerator(const Quarrin::Random& random);
  uint64_t value() const { return m_value; }
  static std::string Text(uint64_t value);  // 16 lower-case hex digits
  // One value's bytes, lowest first (int32_t and int64_t).
  template <class T>
  void Add(T v);

 private:
  uint64_t m_value = 14695981039346656037ull;
};

struct DriverOptions {
  // Real time between ticks at play speed 1; 0 runs the ticks back to back (skipping).
  int32_t logicIntervalMs = 0;
  // Ticks after which a battle that has not ended counts as failed; 0 = no cap.
  int64_t maxTicks = 0;
  // Called after every tick with the frame and the chained hash.
  std::function<void(int32_t frame, uint64_t hash)> trace;
  // The player casts rage skills by hand; otherwise a manual battle casts them by itself.
  bool manualCasting = false;
  // Called on the battle thread before each tick with the frame that tick makes (the player's
  // buttons of hand casts).
  std::function<void(Quarrin::BattleManager& manager, int32_t nextFrame)> beforeTick;
  // Progress and outcome lines; null = standard error.
  std::function<void(std::string_view line)> log;
};

struct DriveResult {
  bool ended = false;   // the game-over callback ran
  bool failed = false;  // an error ended the loop, or the tick cap was reached
  std::string error;
  int32_t frameCount = 0;
  uint64_t hash = 0;
  std::shared_ptr<Quarrin::Statistics> statistics;
};

// The loop shared by both drivers.
class BattleLoop {
 public:
  BattleLoop(Quarrin::BattleManager& manager, DriverOptions options);
  void Begin();
  void Tick();
  bool Done() const { return m_result.ended || m_result.failed; }
  bool CapReached() const { return m_options.maxTicks > 0 && m_ticks >= m_options.maxTicks; }
  void Fail(std::string message);
  // After the loop: frame count, simulators, path finder, final hash.
  DriveResult Finish();
  void Log(std::string_view line) const;
  const DriverOptions& options() const { return m_options; }

 private:
  Quarrin::BattleManager& m_manager;
  DriverOptions m_options;
  StateHash m_hash;
  DriveResult m_result;
  int32_t m_ticks = 0;
  int32_t m_behaviorCounter = 4;  // trees before the first tick and every fifth after it
};

class InlineDriver {
 public:
  InlineDriver(Quarrin::BattleManager& manager, DriverOptions options) : m_loop(manager, std::move(options)) {}
  DriveResult Run();

 private:
  BattleLoop m_loop;
};

class ThreadedDriver {
 public:
  ThreadedDriver(Quarrin::BattleManager& manager, DriverOptions options);
  ~ThreadedDriver();
  ThreadedDriver(const ThreadedDriver&) = delete;
  ThreadedDriver& operator=(const ThreadedDriver&) = delete;

  // Main thread: launches the battle thread.
  void Start();
  // Main thread: the command runs on the battle thread before the next tick; commands posted
  // after the loop ended are dropped.
  void Post(std::function<void(Quarrin::BattleManager&)> command);
  // The battle thread has finished its loop.
  bool IsOver() const { return m_over.load(std::memory_order_acquire); }
  // Main thread: blocks until the loop has ended by itself.
  DriveResult Wait();
  // Main thread (teardown): stops the loop after the current pass and waits for the thread.
  DriveResult Stop();

 private:
  void Run();
  void DrainCommands();

  Quarrin::BattleManager& m_manager;
  BattleLoop m_loop;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_over{false};
  std::mutex m_mutex;
  std::deque<std::function<void(Quarrin::BattleManager&)>> m_commands;
  DriveResult m_result;
};

}  // namespace battle_headless
