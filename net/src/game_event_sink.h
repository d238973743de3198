#pragma once
// The frame codec's way onto the game-event bus. A port rather than a call into the bus itself,
// so the codec runs without the bus in tests and tools.
#include <stop_token>

#include "core/game_event_types.h"
#include "engine/value.h"

class IGameEventSink {
 public:
  virtual ~IGameEventSink() = default;
  // Hands the event to the main thread (queued when raised on another thread).
  virtual void RaiseEvent(GameEventTypes eventType, engine::ValueList args) = 0;
  // As RaiseEvent, and returns only once the main thread has run it and everything queued
  // before it.
  virtual void RaiseEventSync(GameEventTypes eventType, engine::ValueList args) = 0;
  // As above; the wait also ends once `cancel` is requested (the connection went away).
  virtual void RaiseEventSyncCancellable(GameEventTypes eventType, engine::ValueList args, std::stop_token cancel) {
    (void)cancel;
    RaiseEventSync(eventType, std::move(args));
  }
};
