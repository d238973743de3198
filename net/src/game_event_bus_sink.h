#pragma once
// The game-event bus as the network layer's event sink: events raised on pool threads are
// queued for the main thread, those raised on the main thread run at once.
#include "game_event_sink.h"

class GameEventBus;

class GameEventBusSink final : public IGameEventSink {
 public:
  // Raises on the bus current where the sink is made (the pool threads have none of their own).
  GameEventBusSink();
  // Dropped once no world is running (the application is quitting).
  void RaiseEvent(GameEventTypes eventType, engine::ValueList args) override;
  void RaiseEventSync(GameEventTypes eventType, engine::ValueList args) override;
  void RaiseEventSyncCancellable(GameEventTypes eventType, engine::ValueList args, std::stop_token cancel) override;

 private:
  GameEventBus* bus_;
};
