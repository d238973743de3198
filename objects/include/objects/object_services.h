#pragma once
// The server objects' state of one client: the declaration tables, the scenes, views and main
// player, the config-id bindings and the handler of the server-object messages. The class-wide
// operations of NetObject, NetObjectManager and ServerEngineDataManager reach the instance
// installed for the thread (Tolvane::Current<ObjectServices>); destroying it is their reset.
// Main thread of its client.
#include <memory>

#include "objects/net_object.h"
#include "objects/server_engine_data_manager.h"

class NetObjectMessageHandler;

class ObjectServices {
 public:
  ObjectServices();
  ~ObjectServices();
  ObjectServices(const ObjectServices&) = delete;
  ObjectServices& operator=(const ObjectServices&) = delete;

  // The instance installed for this thread; without one, a new one owned by the current world
  // (until the world is torn down), for code that runs without a game context.
  static ObjectServices& Ensure();
  // As Ensure on the main thread while a world is current; null otherwise.
  static ObjectServices* Get();

  // The further source of property defaults (the config tables may plug in); null: none.
  void SetConfigDefaults(NetObject::ConfigDefaultsFn defaults) { declarations.configDefaults = std::move(defaults); }
  // What the network manager hands the server-object messages to.
  NetObjectMessageHandler& messages() { return *messages_; }
  // The same handler as the network session's port.
  INetObjectMessageHandler* messagePort();

  NetObject::Declarations declarations;
  NetObjectManager::State scenes;
  ServerEngineDataManager::State engineData;

 private:
  std::unique_ptr<NetObjectMessageHandler> messages_;
};
