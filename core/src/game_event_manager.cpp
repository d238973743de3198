#include "core/game_event_manager.h"

#include <map>
#include <stop_token>

#include "core/logger.h"
#include "engine/world.h"

namespace {

struct BusState {
  std::mutex mapLock;  // eventMap, workCallbackListStack
  std::map<int32_t, std::vector<GameEventCallback>> eventMap;
  std::vector<std::vector<GameEventCallback>> workCallbackListStack;

  std::mutex queueLock;  // eventQueue, the swap, eventPool
  std::deque<std::unique_ptr<GameEventManager::GameEvent>> eventQueue;
  ObjectPool<GameEventManager::GameEvent> eventPool{20};

  // Main thread only.
  std::deque<std::unique_ptr<GameEventManager::GameEvent>> eventBackQueue;
};

BusState& State() {
  static BusState s;
  return s;
}

}  // namespace

struct GameEventManagerReset {
  static void Reset() { GameEventManager::ResetClassState(); }
};
ENGINE_RESET_HOOK(&GameEventManagerReset::Reset);

void SyncWaiter::Signal() {
  {
    std::lock_guard lock(mutex);
    done = true;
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
  auto& s = State();
  std::lock_guard lock(s.mapLock);
  s.eventMap[static_cast<int32_t>(eventType)].push_back(std::move(callback));
}

void GameEventManager::UnregisterEvent(GameEventTypes eventType, const GameEventCallback& callback) {
  auto& s = State();
  std::lock_guard lock(s.mapLock);
  auto it = s.eventMap.find(static_cast<int32_t>(eventType));
  if (it == s.eventMap.end()) return;
  auto& list = it->second;
  for (auto r = list.rbegin(); r != list.rend(); ++r)
    if (*r == callback) {
      list.erase(std::next(r).base());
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

void GameEventManager::RaiseEventSync(GameEventTypes eventType, engine::ValueList args) {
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
  std::unique_lock lock(waiter->mutex);
  waiter->cv.wait(lock, shutdown, [&] { return waiter->done; });
}

void GameEventManager::RaiseEventNow(GameEventTypes eventType, const engine::ValueList& args) {
  auto& s = State();
  std::vector<GameEventCallback> snapshot;
  {
    std::lock_guard lock(s.mapLock);
    if (!s.workCallbackListStack.empty()) {
      snapshot = std::move(s.workCallbackListStack.back());
      s.workCallbackListStack.pop_back();
    }
    auto it = s.eventMap.find(static_cast<int32_t>(eventType));
    if (it != s.eventMap.end()) snapshot.assign(it->second.begin(), it->second.end());
  }
  for (const auto& cb : snapshot) {
    try {
      cb(eventType, args);
    } catch (...) {
      engine::Console::Current().Write(engine::Channel::Error, Tolvane::DescribeException(std::current_exception()));
    }
  }
  snapshot.clear();
  std::lock_guard lock(s.mapLock);
  s.workCallbackListStack.push_back(std::move(snapshot));
}

void GameEventManager::QueueEvent(GameEventTypes eventType, engine::ValueList args,
                                  std::shared_ptr<SyncWaiter> waiter) {
  auto& s = State();
  std::lock_guard lock(s.queueLock);
  auto record = s.eventPool.Fetch();
  record->eventType = eventType;
  record->args = std::move(args);
  record->waiter = std::move(waiter);
  s.eventQueue.push_back(std::move(record));
}

// After an event's handlers ran: wake its synchronous raiser, recycle the record.
void GameEventManager::Finish(std::unique_ptr<GameEvent> record) {
  if (record->waiter) record->waiter->Signal();
  auto& s = State();
  std::lock_guard lock(s.queueLock);
  s.eventPool.Put(std::move(record));
}

void GameEventManager::ClearOldGameEvent() {
  auto& s = State();
  std::lock_guard lock(s.mapLock);
  for (auto& [id, list] : s.eventMap)
    if (id >= static_cast<int32_t>(GameEventTypes::EnterScene)) list.clear();
}

size_t GameEventManager::HandlerCount(GameEventTypes eventType) {
  auto& s = State();
  std::lock_guard lock(s.mapLock);
  auto it = s.eventMap.find(static_cast<int32_t>(eventType));
  return it == s.eventMap.end() ? 0 : it->second.size();
}

size_t GameEventManager::QueuedCount() {
  auto& s = State();
  std::lock_guard lock(s.queueLock);
  return s.eventQueue.size() + s.eventBackQueue.size();
}

void GameEventManager::InitManager() {
  auto& s = State();
  std::lock_guard lock(s.mapLock);
  for (int32_t id = 0; id <= static_cast<int32_t>(GameEventTypes::OnTimeHitZeroOClock); ++id) s.eventMap[id];
}

void GameEventManager::OnStep() {
  auto& s = State();
  // Records left from an earlier frame (firing was held mid-way) go first.
  while (EnableEventFiring.load() && !s.eventBackQueue.empty()) {
    auto record = std::move(s.eventBackQueue.front());
    s.eventBackQueue.pop_front();
    RaiseEventNow(record->eventType, record->args);
    Finish(std::move(record));
  }
  if (!EnableEventFiring.load()) return;
  {
    std::lock_guard lock(s.queueLock);
    if (s.eventQueue.empty()) return;
    std::swap(s.eventQueue, s.eventBackQueue);
  }
  while (!s.eventBackQueue.empty()) {
    RaiseEventNow(s.eventBackQueue.front()->eventType, s.eventBackQueue.front()->args);
    auto record = std::move(s.eventBackQueue.front());
    s.eventBackQueue.pop_front();
    Finish(std::move(record));
    if (!EnableEventFiring.load()) break;
  }
}

void GameEventManager::ResetClassState() {
  auto& s = State();
  std::deque<std::unique_ptr<GameEvent>> pending;
  {
    std::lock_guard lock(s.queueLock);
    pending.swap(s.eventQueue);
    for (auto& r : s.eventBackQueue) pending.push_back(std::move(r));
    s.eventBackQueue.clear();
    s.eventPool.Clear();
  }
  for (auto& r : pending)
    if (r->waiter) r->waiter->Signal();
  {
    std::lock_guard lock(s.mapLock);
    s.eventMap.clear();
    s.workCallbackListStack.clear();
  }
  EnableEventFiring = true;
}
