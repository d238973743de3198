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

#include "core/current.h"
#include "core/game_event_manager.h"
#include "core/singleton.h"
#include "engine/world.h"
#include "net/network_manager.h"
#include "net/server_time_manager.h"

class GameContext {
 public:
  // What the client's managers talk to; a test passes fakes.
  struct Collaborators {
    // Where client messages leave; null: the game socket the network manager makes.
    std::shared_ptr<IClientMessageSink> messageSink;
    // The server objects' port; null until the objects are wired (see below).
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

 private:
  std::thread::id thread_;

  // ---- Managers, in the order they are made (each may use those above it) ----

  // The single-instance managers of the world (by type), its persistent root, its kept objects.
  Tolvane::SingletonRegistry singletons_;
  Tolvane::CurrentScope<Tolvane::SingletonRegistry> singletonsScope_;
  // The event bus: every layer raises and handles its events here.
  GameEventBus events_;
  Tolvane::CurrentScope<GameEventBus> eventsScope_;
  // The game-server connection and the custom-message registry.
  NetworkSession network_;
  Tolvane::CurrentScope<NetworkSession> networkScope_;
  // The server clock (reads the connection's state).
  ServerClock serverClock_;
  Tolvane::CurrentScope<ServerClock> serverClockScope_;

  // The configuration tables plug in here: the context's TableSet, read-only after load and
  // shared with battles through their configuration, installed with
  // Tolvane::CurrentScope<TableSet> so the static table accessors reach it.
  //
  // The replicated server objects and the scene entities plug in here, after the tables: their
  // managers as members with their scopes, and the objects' message port handed to the network
  // session in the constructor (network_.SetObjectMessageHandler), replacing the object
  // manager's own call to NetworkManager::SetObjectMessageHandler.

  // ---- The world, made last and destroyed first: its objects go before the state they use ----
  std::unique_ptr<engine::World> world_;
};
