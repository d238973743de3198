#include "core/game_event_manager.h"

#include <map>
#include <stop_token>

#include "core/logger.h"
#include "core/world_owned.h"
#include "engine/world.h"

using CallbackList = std::vector<GameEventCallback>;
using CallbackListPtr = std::shared_ptr<const CallbackList>;

struct GameEventBus::State {
  // Handler lists are replaced on change, never edited in place, so a dispatch snapshot is a
  // shared pointer taken under the lock.
  std::mutex mapLock;
  std::map<int32_t, CallbackListPtr> eventMap;

  CallbackListPtr* Slot(int32_t id) {
    auto it = eventMap.find(id);
    return it == eventMap.end() ? nullptr : &it->second;
  }

  // Records are held by value: a queued event costs its arguments and nothing else.
  std::mutex queueLock;  // eventQueue and the swap
  std::deque<GameEventManager::GameEvent> eventQueue;
  std::condition_variable queued;  // signalled with queueLock held when eventQueue grows

  // Main thread only.
  std::deque<GameEventManager::GameEvent> eventBackQueue;

  std::atomic<bool> firing{true};
};

namespace {
GameEventBus::State& State() { return Tolvane::CurrentOrWorld<GameEventBus>().state(); }
// Null where no client runs (a tool without a world): there is nothing to register with or
// dispatch to, so the class-wide calls do nothing there.
GameEventBus::State* TryState() {
  GameEventBus* bus = Tolvane::TryCurrentOrWorld<GameEventBus>();
  return bus ? &bus->state() : nullptr;
}
}  // namespace

GameEventBus::GameEventBus() : state_(std::make_unique<State>()) {}

GameEventBus::~GameEventBus() {
  State& s = *state_;
  std::deque<GameEventManager::GameEvent> pending;
  {
    std::lock_guard lock(s.queueLock);
    pending.swap(s.eventQueue);
    for (auto& r : s.eventBackQueue) pending.push_back(std::move(r));
    s.eventBackQueue.clear();
  }
  for (auto& r : pending)
    if (r.waiter) r.waiter->Signal();
}

// Without any bus (no client on this thread) firing reads as on, as a fresh bus has it.
bool EventFiringSwitch::load() const {
  GameEventBus* bus = Tolvane::TryCurrentOrWorld<GameEventBus>();
  return !bus || bus->state().firing.load();
}
void EventFiringSwitch::store(bool on) const {
  if (GameEventBus::State* bus = TryState()) bus->firing.store(on);
}

void SyncWaiter::Signal() {
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  cv.notify_all();
}

void SyncWaiter::Cancel() {
  {
    std::lock_guard lock(mutex);
    cancelled = true;
  }
  cv.notify_all();
}

void GameEventManager::GameEvent::Reset() {
  eventType = GameEventTypes::Inavlid;
  args.clear();
  waiter.reset();
}

void GameEventManager::RegisterEvent(GameEventTypes eventType, GameEventCallback callback) {
  if (!callback) return;
  GameEventBus::State* bus = TryState();
  if (!bus) return;
  auto& s = *bus;
  std::lock_guard lock(s.mapLock);
  CallbackListPtr& slot = s.eventMap[static_cast<int32_t>(eventType)];
  auto next = std::make_shared<CallbackList>(slot ? *slot : CallbackList{});
  next->push_back(std::move(callback));
  slot = std::move(next);
}

void GameEventManager::UnregisterEvent(GameEventTypes eventType, const GameEventCallback& callback) {
  GameEventBus::State* bus = TryState();
  if (!bus) return;
  auto& s = *bus;
  std::lock_guard lock(s.mapLock);
  CallbackListPtr* slot = s.Slot(static_cast<int32_t>(eventType));
  if (!slot || !*slot) return;
  const CallbackList& list = **slot;
  for (auto r = list.rbegin(); r != list.rend(); ++r)
    if (*r == callback) {
      auto next = std::make_shared<CallbackList>(list);
      next->erase(next->begin() + (std::distance(r, list.rend()) - 1));
      *slot = std::move(next);
      return;
    }
}

void GameEventManager::RaiseEvent(GameEventTypes eventType, engine::ValueList args) {
  if (engine::World::IsMainThread() && EnableEventFiring.load()) {
    RaiseEventNow(eventType, args);
    return;
  }
  QueueEvent(eventType, std::move(args), nullptr);
}

void GameEventManager::RaiseEventSync(GameEventTypes eventType, engine::ValueList args, std::stop_token cancel) {
  if (engine::World::IsMainThread()) {
    RaiseEventNow(eventType, args);
    return;
  }
  engine::World* world = engine::World::TryCurrent();
  if (!world) {
    Tolvane::Logger::LogError("[GameEventManager] RaiseEventSync without a running world");
    return;
  }
  std::stop_token shutdown = world->shutdownToken();
  auto waiter = std::make_shared<SyncWaiter>();
  QueueEvent(eventType, std::move(args), waiter);
  // Runs at once when the cancel was requested already.
  std::stop_callback onCancel(cancel, [&waiter] { waiter->Cancel(); });
  std::unique_lock lock(waiter->mutex);
  waiter->cv.wait(lock, shutdown, [&] { return waiter->done || waiter->cancelled; });
}

void GameEventManager::RaiseEventNow(GameEventTypes eventType, const engine::ValueList& args) {
  GameEventBus::State* bus = TryState();
  if (!bus) return;
  auto& s = *bus;
  CallbackListPtr snapshot;
  {
    std::lock_guard lock(s.mapLock);
    if (CallbackListPtr* slot = s.Slot(static_cast<int32_t>(eventType))) snapshot = *slot;
  }
  if (!snapshot) return;
  for (const auto& cb : *snapshot) {
    try {
      cb(eventType, args);
    } catch (...) {
      engine::Console::Current().Write(engine::Channel::Error, Tolvane::DescribeException(std::current_exception()));
    }
  }
}

void GameEventManager::QueueEvent(GameEventTypes eventType, engine::ValueList args,
                                  std::shared_ptr<SyncWaiter> waiter) {
  GameEvent record;
  record.eventType = eventType;
  record.args = std::move(args);
  record.waiter = std::move(waiter);
  GameEventBus::State* bus = TryState();
  if (!bus) {
    // Nothing will ever dispatch it: a synchronous raiser must not wait for it.
    if (record.waiter) record.waiter->Signal();
    return;
  }
  auto& s = *bus;
  std::lock_guard lock(s.queueLock);
  s.eventQueue.push_back(std::move(record));
  s.queued.notify_all();
}

// After an event's handlers ran: wake its synchronous raiser.
void GameEventManager::Finish(GameEvent& record) {
  if (record.waiter) record.waiter->Signal();
}

void GameEventManager::ClearOldGameEvent() {
  auto& s = State();
  std::lock_guard lock(s.mapLock);
  for (auto& [id, list] : s.eventMap)
    if (id >= static_cast<int32_t>(GameEventTypes::EnterScene)) list.reset();
}

size_t GameEventManager::HandlerCount(GameEventTypes eventType) {
  GameEventBus::State* bus = TryState();
  if (!bus) return 0;
  auto& s = *bus;
  std::lock_guard lock(s.mapLock);
  CallbackListPtr* slot = s.Slot(static_cast<int32_t>(eventType));
  return slot && *slot ? (*slot)->size() : 0;
}

size_t GameEventManager::QueuedCount() {
  GameEventBus::State* bus = TryState();
  if (!bus) return 0;
  auto& s = *bus;
  std::lock_guard lock(s.queueLock);
  return s.eventQueue.size() + s.eventBackQueue.size();
}

bool GameEventManager::WaitForQueued(std::chrono::nanoseconds timeout) {
  GameEventBus::State* bus = TryState();
  if (!bus) return false;
  auto& s = *bus;
  std::unique_lock lock(s.queueLock);
  if (!s.eventQueue.empty() || !s.eventBackQueue.empty()) return true;
  return s.queued.wait_for(lock, timeout, [&] { return !s.eventQueue.empty(); });
}

void GameEventManager::InitManager() {
  auto& s = State();
  std::lock_guard lock(s.mapLock);
  for (int32_t id = 0; id <= static_cast<int32_t>(GameEventTypes::OnTimeHitZeroOClock); ++id) s.eventMap[id];
}

void GameEventManager::OnStep() {
  auto& s = State();
  // Records left from an earlier frame (firing was held mid-way) go first.
  while (s.firing.load() && !s.eventBackQueue.empty()) {
    GameEvent record = std::move(s.eventBackQueue.front());
    s.eventBackQueue.pop_front();
    RaiseEventNow(record.eventType, record.args);
    Finish(record);
  }
  if (!s.firing.load()) return;
  {
    std::lock_guard lock(s.queueLock);
    if (s.eventQueue.empty()) return;
    std::swap(s.eventQueue, s.eventBackQueue);
  }
  while (!s.eventBackQueue.empty()) {
    GameEvent& front = s.eventBackQueue.front();
    RaiseEventNow(front.eventType, front.args);
    Finish(front);
    s.eventBackQueue.pop_front();
    if (!s.firing.load()) break;
  }
}

