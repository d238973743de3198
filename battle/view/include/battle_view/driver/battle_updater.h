#pragma once
// BattleUpdater: drives one battle. The battle thread steps the simulation through
// battle_headless::BattleLoop; the main thread's frame step applies what that thread handed
// over (unit views to add, drop and step, view actions, sounds, the remaining time) and runs
// the end-of-battle presentation. Instead of a thread, a manual pump can run the loop's passes
// on the main thread over a stepped clock (tests, stepped runs).
//
// Threads: the simulation's fields are plain; the main thread reads them only when no tick can
// run (the thread has ended, or the pump is the caller). What it needs mid-battle comes through
// the publish step between ticks (the unit list for a skip) or the queues.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "battle_headless/driver.h"
#include "battle_sim/battle/ports.h"
#include "battle_view/driver/game_unit.h"
#include "battle_view/driver/handover.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace Quarrin {
class BattleManager;
class BattleInfo;
struct Statistics;
}  // namespace Quarrin
class VelmoBattleSoundManager;
namespace engine {
class Console;
}

// What survives from battle to battle; the game context owns it and installs it with
// Tolvane::CurrentScope<BattleDriverState>.
struct BattleDriverState {
  BattleUpdater* instance = nullptr;  // the driver of the running battle
  int32_t lastTimeScale = 1;
  int64_t lastSetRole = 0;
  bool isManualBattle = true;
};

// The simulation's debug port: each message becomes an ordinary console line.
class TreeDebugger final : public Quarrin::IDebuger {
 public:
  void Log(std::string_view message) override;
};

class BattleUpdater : public engine::Component, public Quarrin::ISoundPlayer {
  ENGINE_COMPONENT(BattleUpdater, "BattleUpdater", engine::Component)

 public:
  static constexpr int32_t LOGIC_INTERVAL = 32;
  static constexpr int32_t BEHAVIOR_INTARVAL = 5;
  static constexpr int32_t kSkipTimeScale = 10;
  using UnitQueue = battle_view::HandoverQueue<IGameUnit*>;
  // Ring size of an action-unit queue: a frame's worth of actions at play speed 4 for 1,000
  // views stays in the ring.
  static constexpr size_t kActionRing = 16384;

  // ---- class-wide (through the installed BattleDriverState; none installed: null, 1, 0, true) ----
  static BattleUpdater* Instance();
  static int32_t lastTimeScale();
  static int64_t lastSetRole();
  static bool isManualBattle();
  static void SetLastTimeScale(int32_t v);
  static void SetIsManualBattle(bool v);
  // A new unnamed scene object with a new driver, which becomes Instance. Needs an installed
  // BattleDriverState. The set-up record is not used.
  static BattleUpdater& Create(const std::shared_ptr<Quarrin::BattleInfo>& info = nullptr);

  // ---- set-up (main thread, within the frame of creation) ----
  // Hands GameOver, TimeUpdate and this sound port to the manager, which becomes `manager`.
  void HookUp(Quarrin::BattleManager& battle);
  // Battle-thread clock (default: real time).
  void SetClock(std::shared_ptr<battle_view::BattleClock> clock);
  // No battle thread: the loop's passes run from Pump, on the caller's thread, over `clock`.
  // With `withFrames`, every frame step first pumps the frame's unscaled time.
  void UseManualPump(std::shared_ptr<battle_view::SteppedBattleClock> clock, bool withFrames = true);
  // Called on the battle thread after every tick with the manager (publish step, state hash).
  void SetTickObserver(std::function<void(const Quarrin::BattleManager&)> observer);
  // Ticks after which a battle that has not ended fails; 0 = none.
  void SetTickCap(int64_t ticks) { m_tickCap = ticks; }
  // Called on the battle thread just before each tick with the frame it makes (the rage
  // buttons' presses); set before the driver starts.
  void SetBeforeTick(std::function<void(Quarrin::BattleManager&, int32_t nextFrame)> hook) { m_beforeTick = std::move(hook); }

  // ---- manual pump (main thread) ----
  // Advances the stepped clock `ms` milliseconds one at a time, one loop pass each (the
  // thread's pause between passes); stops when the loop has ended.
  void Pump(int64_t ms);
  // One loop pass without moving the clock.
  void PumpPass();

  // ---- scripted layer (main thread) ----
  void SetPlaySpeed(int32_t scale);
  void Pause();
  void Resume();
  void SkipBattle();
  void SetAutoBattle(bool on);
  void ExitBattle();
  engine::RoutineHandle DelayCall(float seconds, std::function<void()> callback);
  void PlayWin(const std::string& animation, bool atkWin);
  // Focus lost pauses, regained resumes (also a pause the scripts asked for).
  void OnFocus(bool focused);

  // ---- battle thread (the simulation's callbacks and sound port) ----
  void GameOver(Quarrin::Statistics& statisics);
  void TimeUpdate(int32_t remainTime);
  void PlaySound(std::string_view eventID) override;
  void StopSound(std::string_view eventID) override;
  void PlayHeroSound(std::string_view filenName) override;

  // ---- state the scripts read ----
  bool isOver() const { return m_isOver.load(std::memory_order_acquire); }
  bool isSkipping() const { return isSkip.load(std::memory_order_acquire); }
  // A tick threw: the battle ended without a result.
  bool failed() const { return m_failed; }
  const std::string& error() const { return m_error; }
  // The loop's outcome (frame count, hash, statistics) once the battle thread has ended.
  const battle_headless::DriveResult& driveResult() const { return m_drive; }
  bool threadFinished() const { return m_finished.load(std::memory_order_acquire); }
  int32_t logicIntervalMs() const { return logicInterval.load(std::memory_order_relaxed); }
  int32_t threadSleepMs() const { return threadSleep.load(std::memory_order_relaxed); }
  bool running() const { return run.load(std::memory_order_acquire); }

  // ---- fields the scripted layer fills ----
  int32_t timeScale = 1;
  Quarrin::BattleManager* manager = nullptr;
  std::shared_ptr<UnitQueue> actionUnits;
  UnitQueue removeUnits;
  UnitQueue addUnits;
  std::vector<IGameUnit*> aliveUnits;
  Quarrin::BattleResult m_result = Quarrin::BattleResult::Lose;
  battle_view::HandoverQueue<uint32_t> m_PlaySound;
  battle_view::HandoverQueue<uint32_t> m_StopSound;
  battle_view::HandoverQueue<std::string> m_HeroSound;
  VelmoBattleSoundManager* soundManager = nullptr;
  std::function<void(int32_t)> timeUpdateHandler;
  // Battle thread, after the views published each tick (the unit factory's summon hand-over).
  std::function<void()> betweenTicks;
  std::atomic<int32_t> frameCount{0};  // logic ticks done (written by the loop)
  std::shared_ptr<Quarrin::Statistics> statisics;
  engine::RoutineHandle resultRoutine;

  // Hides the scene objects of these units' views (skip).
  static void HideViews(const std::vector<IGameUnit*>& views);

 protected:
  void OnStarted() override;
  void OnStep() override;
  void OnDestroyed() override;
  void OnQuitting() override;

 private:
  // Main → battle thread, run between two ticks.
  struct Command {
    enum class Kind : uint8_t { None, AutoRage, Snapshot } kind = Kind::None;
    bool on = false;
  };

  // Between ticks (battle thread, or the main thread before it starts): every view copies the
  // simulation state its main-thread side reads.
  void PublishViews();
  void ThreadBody();
  bool Pass();  // false once the loop has ended
  void BeginLoop();
  void FinishLoop();
  void RunCommands();
  void EndOfBattle();
  void ShowResultUI();
  void OnFailed();
  engine::Routine WaitShow();
  engine::Routine Delay(float seconds, std::function<void()> callback);
  void SetEngineTimeScale(float scale);
  void ClearSounds();
  void LogLine(std::string_view line, bool error) const;
  void JoinThread();

  std::atomic<bool> run{false};
  std::atomic<bool> notPause{true};
  std::atomic<int32_t> logicInterval{LOGIC_INTERVAL};
  std::atomic<int32_t> threadSleep{1};
  std::atomic<bool> isSkip{false};
  std::atomic<bool> m_isOver{false};
  std::atomic<bool> m_finished{false};
  std::atomic<bool> m_snapshotRequested{false};
  battle_view::PackedChange m_RemainBattleTime;
  static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free);

  std::shared_ptr<battle_view::BattleClock> m_clock;
  std::shared_ptr<battle_view::SteppedBattleClock> m_pumpClock;
  bool m_manualPump = false;
  bool m_pumpWithFrames = true;
  double m_pumpCarryMs = 0;
  std::thread thread;
  std::unique_ptr<battle_headless::BattleLoop> m_loop;
  battle_view::BattleStopwatch wather;  // battle thread's
  bool m_begun = false;                 // battle thread's
  std::function<void(const Quarrin::BattleManager&)> m_tickObserver;
  int64_t m_tickCap = 0;
  std::function<void(Quarrin::BattleManager&, int32_t)> m_beforeTick;
  battle_headless::DriveResult m_drive;
  battle_view::HandoverQueue<Command> m_commands{64};
  battle_view::HandoverQueue<std::shared_ptr<std::vector<IGameUnit*>>> m_published{16};
  void ReleaseSoundNames();
  VelmoBattleSoundManager* m_namesHeld = nullptr;  // the player whose names the thread reads
  bool m_endDone = false;
  bool m_failed = false;
  bool m_failHandled = false;
  std::string m_error;
  engine::Console* m_console = nullptr;
};
