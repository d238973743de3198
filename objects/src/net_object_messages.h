#pragma once
// The server-engine messages applied to the server objects and their entities: the network
// manager hands each one over (INetObjectMessageHandler), this applies it to NetObject,
// NetObjectManager, NetScene and NetView, and asks the entities' port (IObjectEntities) to show
// and remove what the scene shows. Each client's ObjectServices holds one; the object manager
// installs it with the network manager when it is made. Main thread.
//
// A message whose target scene, view or object does not exist is ignored; one that names
// indexes outside the declarations is rejected whole by the object model with a warning.
// Network input never throws out of here.
#include <cstdint>
#include <map>
#include <string>

#include "net/network_manager.h"
#include "objects/net_object.h"
#include "objects/object_entities.h"

class NetObjectMessageHandler final : public INetObjectMessageHandler {
 public:
  // The scene entities' side; null: none (objects come and go without entities).
  void SetEntities(IObjectEntities* entities) { entities_ = entities; }
  IObjectEntities* Entities() const { return entities_; }

#define GC_HANDLER_OVERRIDE(Handler, Message, Event, Id, Opcode, CompressedOpcode) \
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
  // A message naming an object, view or slot the client does not hold is dropped with a
  // rate-limited warning.
  void Dropped(const char* message, const std::string& what);
  NetObjectPtr RecordTarget(const QVEngineProtocol::RecOpTarget& rec, const char* message);

  IObjectEntities* entities_ = nullptr;
  // Messages dropped so far, by message kind.
  std::map<std::string, uint64_t> droppedCounts_;
};
