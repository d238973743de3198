/*
 * Forwards each event to GameEventManager with the stored bus made current for that call, and
 * drops it when the calling thread finds no current world.
 */
#include "game_event_bus_sink.h"

#include "core/game_event_manager.h"
#include "core/world_owned.h"
#include "engine/world.h"

GameEventBusSink::GameEventBusSink() : bus_(Tolvane::TryCurrentOrWorld<GameEventBus>()) {}

void GameEventBusSink::RaiseEvent(GameEventTypes eventType, engine::ValueList args) {
  if (!engine::World::TryCurrent()) return;
  Tolvane::CurrentScope<GameEventBus> onBus(bus_);  // the sink's bus for this call
  GameEventManager::RaiseEvent(eventType, std::move(args));
}

void GameEventBusSink::RaiseEventSync(GameEventTypes eventType, engine::ValueList args) {
  // An empty stop_token can never be stopped, so this wait has no early way out; the world check
  // is left to the cancellable form.
  RaiseEventSyncCancellable(eventType, std::move(args), {});
}

void GameEventBusSink::RaiseEventSyncCancellable(GameEventTypes eventType, engine::ValueList args,
                                                 std::stop_token cancel) {
  if (!engine::World::TryCurrent()) return;
  Tolvane::CurrentScope<GameEventBus> onBus(bus_);  // the sink's bus for this call
  GameEventManager::RaiseEventSync(eventType, std::move(args), std::move(cancel));
}
