#pragma once
// One client: its world and the managers that keep the client's state, made in one order and
// destroyed in the reverse one. Destroying the context is the client's reset.
//
// The class-wide operations the scripts and the layers call (GameEventManager::RaiseEvent,
// NetworkManager::Connect, ServerTimeManager::GetServerTime, ...) forward to the instances
// the context installs (Tolvane::Current) on the thread that makes it; the world it owns runs
// on that thread too. Two contexts on two threads never see each other's state. Make, step and
// destroy a context on one thread.
#include <memory>
#include <thread>

#include "battle_view/driver/battle_updater.h"
#include "client_game/game_services.h"
#include "client_script/script_services.h"
#include "client_startup/startup_services.h"
#include "core/core_services.h"
#include "core/current.h"
#include "core/language_lookup.h"
#include "entities/entity_services.h"
#include "entities/stage_object_index.h"
#include "objects/object_services.h"
#include "tables/table_services.h"
#include "tables/table_set.h"
#include "ui/pages.h"
#include "core/game_event_manager.h"
#include "core/singleton.h"
#include "engine/world.h"
#include "net/network_manager.h"
#include "net/server_time_manager.h"
#include "resources/resource_services.h"

class GameContext {
 public:
  // What the client's managers talk to; a test passes fakes.
  struct Collaborators {
    // Where client messages leave; null: the game socket the network manager makes.
    std::shared_ptr<IClientMessageSink> messageSink;
    // The server objects' port; null: the context's own object services.
    INetObjectMessageHandler* objectMessages = nullptr;
  };

  explicit GameContext(engine::World::Options options = {});
  GameContext(engine::World::Options options, Collaborators collaborators);
  ~GameContext();
  GameContext(const GameContext&) = delete;
  GameContext& operator=(const GameContext&) = delete;

  engine::World& world() { return *world_; }
  GameEventBus& events() { return events_; }
  NetworkSession& network() { return network_; }
  ServerClock& serverClock() { return serverClock_; }
  Tolvane::ResourceServices& resources() { return resources_; }
  Pellon::TableSet& tables() { return tables_; }
  Pellon::TableServices& tableServices() { return tableServices_; }
  ObjectServices& objects() { return objects_; }
  EntityServices& entities() { return entities_; }
  Tolvane::StartupServices& startup() { return startup_; }

 private:
  std::thread::id thread_;

  // ---- Managers, in the order they are made (each may use those above it) ----

  // The single-instance managers of the world (by type), its persistent root, its kept objects.
  Tolvane::SingletonRegistry singletons_;
  Tolvane::CurrentScope<Tolvane::SingletonRegistry> singletonsScope_;
  // The event bus: every layer raises and handles its events here.
  GameEventBus events_;
  Tolvane::CurrentScope<GameEventBus> eventsScope_;
  // The MVC facades, models, views and controllers, the script domain and the updater.
  Tolvane::CoreServices core_;
  Tolvane::CurrentScope<Tolvane::CoreServices> coreScope_;
  // The game-server connection and the custom-message registry.
  NetworkSession network_;
  Tolvane::CurrentScope<NetworkSession> networkScope_;
  // The server clock (reads the connection's state).
  ServerClock serverClock_;
  Tolvane::CurrentScope<ServerClock> serverClockScope_;
  // Bundles and loads, the development sync, the updater, telemetry and the SDK bridge.
  Tolvane::ResourceServices resources_;
  Tolvane::CurrentScope<Tolvane::ResourceServices> resourcesScope_;

  // The configuration tables: every loaded row of this client, read-only after the load and
  // shared with battles through their configuration.
  Pellon::TableSet tables_;
  Tolvane::CurrentScope<Pellon::TableSet> tablesScope_;
  // The tables' ports (entity binder, main-player reader), random source and schema-less tables.
  Pellon::TableServices tableServices_;
  Tolvane::CurrentScope<Pellon::TableServices> tableServicesScope_;
  // Core's localised texts (durations, amounts), read from this client's language table.
  Tolvane::LanguageLookup::Source language_;
  Tolvane::CurrentScope<Tolvane::LanguageLookup::Source> languageScope_;
  // The replicated server objects; their message handler is the session's object port unless
  // the collaborators name another.
  ObjectServices objects_;
  Tolvane::CurrentScope<ObjectServices> objectsScope_;
  // The walk-around stages as the entities look them up: StageManager's look-up and
  // RpgAIManager's run-time type.
  StageObjectIndex stageIndex_;
  // The scene entities; the scene layer and the stages plug in when they are made.
  EntityServices entities_;
  Tolvane::CurrentScope<EntityServices> entitiesScope_;
  // The scripted pages: their registries and asset source.
  Pellon::UI::PageRegistry pages_;
  Tolvane::CurrentScope<Pellon::UI::PageRegistry> pagesScope_;
  // What the battle driver keeps from battle to battle.
  BattleDriverState battleDriver_;
  Tolvane::CurrentScope<BattleDriverState> battleDriverScope_;
  // The start-up managers: configuration, server list, activities, hooks and restart.
  Tolvane::StartupServices startup_;
  Tolvane::CurrentScope<Tolvane::StartupServices> startupScope_;
  // The script support: JSON mapping, behaviour trees, pools, asset source, translation.
  Tolvane::Script::ScriptServices script_;
  Tolvane::CurrentScope<Tolvane::Script::ScriptServices> scriptScope_;
  // The scene switch, the root's camera and UI root, the scene roots.
  GameServices game_;
  Tolvane::CurrentScope<GameServices> gameScope_;

  // ---- The world, made last and destroyed first: its objects go before the state they use ----
  std::unique_ptr<engine::World> world_;
};
