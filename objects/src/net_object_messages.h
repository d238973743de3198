#pragma once
// The server-engine messages applied to the server objects and their entities: the network
// manager hands each one over (INetObjectMessageHandler), this applies it to NetObject,
// NetObjectManager, NetScene and NetView, and asks the entities' port (IObjectEntities) to show
// and remove what the scene shows. The object manager installs it when it is made. Main thread.
//
// A message whose target scene, view or object does not exist is ignored; one that names
// indexes outside the declarations is rejected whole by the object model with a warning.
// Network input never throws out of here.
#include "net/network_manager.h"
#include "objects/net_object.h"
#include "objects/object_entities.h"

class NetObjectMessageHandler final : public INetObjectMessageHandler {
 public:
  // The one handler the object manager installs.
  static NetObjectMessageHandler& Shared();
  // Forgets how many messages naming unknown objects, views or slots were dropped (their log
  // lines are rate-limited by that count).
  static void ResetDropCounts();

  // The scene entities' side; null: none (objects come and go without entities).
  void SetEntities(IObjectEntities* entities) { entities_ = entities; }
  IObjectEntities* Entities() const { return entities_; }

#define GC_HANDLER_OVERRIDE(Handler, Message, Event, Opcode, CompressedOpcode) \
  void Handler(const QVEngineProtocol::Message& msg) override;
  GC_SERVER_OBJECT_MESSAGES(GC_HANDLER_OVERRIDE)
#undef GC_HANDLER_OVERRIDE
  void ResetAllSceneSyncEnd() override { NetObjectManager::ResetAllSceneSyncEnd(); }

  // One new object, shared by the single and the multiple add: stored in its scene; the main
  // player's arrival sends the ready message; after a reconnect the main player's return is
  // announced (MainPlayerCreated, Reconnect) instead of building its entity; in the active
  // scene the object gets its entity (an entity shown for that id already is replaced).
  void AddSceneObject(const QVEngineProtocol::AddSceneObjectMsg& msg);
  void RemoveSceneObject(int32_t domain, int64_t id);

 private:
  int32_t CurrentSceneType() const;

  IObjectEntities* entities_ = nullptr;
};
