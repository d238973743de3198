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

  void HandleDeclarePropertyTable(const QVEngineProtocol::DeclareAttrDictMsg& msg) override;
  void HandleDeclareRecordTable(const QVEngineProtocol::DeclareRecDictMsg& msg) override;
  // Sets the first-player id (and for the walk-around domain the main-player id), makes or
  // resets the scene, and for scene config ids of 101 and above switches the game scene.
  void HandleEnterScene(const QVEngineProtocol::EnterSceneMsg& msg) override;
  void HandleLeaveScene(const QVEngineProtocol::LeaveSceneMsg& msg) override;
  void HandleAddSceneObject(const QVEngineProtocol::AddSceneObjectMsg& msg) override;
  void HandleRemoveSceneObject(const QVEngineProtocol::RemoveSceneObjectMsg& msg) override;
  void HandleSetSceneProperty(const QVEngineProtocol::SetSceneAttrMsg& msg) override;
  void HandleSetObjectProperty(const QVEngineProtocol::SetObjectAttrMsg& msg) override;
  void HandleCreateView(const QVEngineProtocol::CreateCViewMsg& msg) override;
  void HandleDeleteView(const QVEngineProtocol::DeleteCViewMsg& msg) override;
  void HandleSetViewPropery(const QVEngineProtocol::SetViewAttrMsg& msg) override;
  void HandleViewAdd(const QVEngineProtocol::CViewAddMsg& msg) override;
  void HandleViewRemove(const QVEngineProtocol::CViewRemoveMsg& msg) override;
  void HandleViewChange(const QVEngineProtocol::ObjInCViewPosChangeMsg& msg) override;
  void HandleRecordAddRow(const QVEngineProtocol::RecAddRowMsg& msg) override;
  void HandleRecordRemoveRow(const QVEngineProtocol::RecRmRowMsg& msg) override;
  void HandleRecordSetValue(const QVEngineProtocol::RecChangeMsg& msg) override;
  void HandleRecordClear(const QVEngineProtocol::ClearRecMsg& msg) override;
  // The inner messages' own domains are ignored: the outer one holds.
  void HandleSetMultiObjectProp(const QVEngineProtocol::SetMultiObjAttrsMsg& msg) override;
  void HandleAddMultiSceneObject(const QVEngineProtocol::AddMoreObjectMsg& msg) override;
  void HandleRemoveMultiSceneObject(const QVEngineProtocol::RemoveMoreObjectMsg& msg) override;
  void HandleSyncVisualDataEnd(const QVEngineProtocol::SyncVisualDataEndMsg& msg) override;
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
