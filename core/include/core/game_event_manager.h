#pragma once
// The game-event bus and the one hand-over from other threads to the main thread. Events
// raised off the main thread (or while firing is held) are queued under a lock and dispatched
// by the manager's per-frame step; handlers always run on the main thread, on a snapshot of the
// handler list, so they may register and unregister freely.
//
// Each client has its own bus (GameEventBus, owned by its game context); the class-wide
// operations below work on the bus installed on this thread, else on the current world's.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

#include "core/delegate.h"
#include "core/game_event_types.h"
#include "core/object_pool.h"
#include "core/singleton.h"
#include "engine/value.h"

using GameEventCallback = Tolvane::Delegate<void(GameEventTypes, const engine::ValueList&)>;

// One client's handler lists, queue of events from other threads and firing switch.
class GameEventBus {
 public:
  GameEventBus();
  ~GameEventBus();  // a synchronous raiser still waiting is released
  GameEventBus(const GameEventBus&) = delete;
  GameEventBus& operator=(const GameEventBus&) = delete;

  struct State;
  State& state() { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

// GameEventManager::EnableEventFiring: reads and writes the current bus's switch, so the
// scripts' and tests' `GameEventManager::EnableEventFiring = false` keeps its form.
struct EventFiringSwitch {
  bool load() const;
  void store(bool on) const;
  operator bool() const { return load(); }  // NOLINT: reads as the flag it stands for
  const EventFiringSwitch& operator=(bool on) const {
    store(on);
    return *this;
  }
};

class GameEventManager : public ManagerTemplate<GameEventManager> {
  ENGINE_COMPONENT(GameEventManager, "GameEventManager", ManagerTemplate<GameEventManager>)

 public:
  // A queued event.
  struct GameEvent : IPoolableObject {
    GameEventTypes eventType = GameEventTypes::Inavlid;
    engine::ValueList args;
    std::shared_ptr<struct SyncWaiter> waiter;  // set by RaiseEventSync off the main thread
    void Reset() override;
  };

  // The same callback may be registered twice and is then called twice. Lists are made on
  // demand, so registering before the manager exists works.
  static void RegisterEvent(GameEventTypes eventType, GameEventCallback callback);
  // Removes the most recently added equal callback.
  static void UnregisterEvent(GameEventTypes eventType, const GameEventCallback& callback);

  // Main thread with firing enabled: dispatches now. Otherwise queues for the per-frame step.
  static void RaiseEvent(GameEventTypes eventType, engine::ValueList args = {});
  // Main thread: dispatches now, whatever EnableEventFiring says. Other threads: queues and
  // returns once the main thread has run this event's handlers, the world shuts down or
  // `cancel` is requested (the raiser's connection went away); the event stays queued.
  static void RaiseEventSync(GameEventTypes eventType, engine::ValueList args = {}, std::stop_token cancel = {});
  // Dispatches on the calling (main) thread; a throwing handler is logged, the rest still run.
  static void RaiseEventNow(GameEventTypes eventType, const engine::ValueList& args);

  // Empties the handler lists of every id from EnterScene (41) up.
  void ClearOldGameEvent();

  // While false nothing is dispatched except by RaiseEventSync on the main thread.
  static constexpr EventFiringSwitch EnableEventFiring{};

  static size_t HandlerCount(GameEventTypes eventType);
  static size_t QueuedCount();  // main thread
  // Main thread: blocks until an event is queued for the next step or `timeout` passes, so an
  // idle loop can sleep on its connections instead of spinning. True when one is waiting.
  static bool WaitForQueued(std::chrono::nanoseconds timeout);

 protected:
  void InitManager() override;
  void OnStep() override;

 private:
  static void QueueEvent(GameEventTypes eventType, engine::ValueList args, std::shared_ptr<SyncWaiter> waiter);
  static void Finish(GameEvent& record);
};

// Signalled when the handlers of one synchronously raised event have run.
struct SyncWaiter {
  std::mutex mutex;
  std::condition_variable_any cv;
  bool done = false;
  bool cancelled = false;
  void Signal();
  void Cancel();
};
