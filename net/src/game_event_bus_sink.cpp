#include "game_event_bus_sink.h"

#include <optional>

#include "core/game_event_manager.h"
#include "core/world_owned.h"
#include "engine/world.h"

namespace {
// The sink's bus on the raising thread for one call.
struct OnBus {
  explicit OnBus(GameEventBus* bus) {
    if (bus) scope.emplace(*bus);
  }
  std::optional<Tolvane::CurrentScope<GameEventBus>> scope;
};
}  // namespace

GameEventBusSink::GameEventBusSink() : bus_(Tolvane::TryCurrentOrWorld<GameEventBus>()) {}

void GameEventBusSink::RaiseEvent(GameEventTypes eventType, engine::ValueList args) {
  if (!engine::World::TryCurrent()) return;
  OnBus on(bus_);
  GameEventManager::RaiseEvent(eventType, std::move(args));
}

void GameEventBusSink::RaiseEventSync(GameEventTypes eventType, engine::ValueList args) {
  RaiseEventSyncCancellable(eventType, std::move(args), {});
}

void GameEventBusSink::RaiseEventSyncCancellable(GameEventTypes eventType, engine::ValueList args,
                                                 std::stop_token cancel) {
  if (!engine::World::TryCurrent()) return;
  OnBus on(bus_);
  GameEventManager::RaiseEventSync(eventType, std::move(args), std::move(cancel));
}
