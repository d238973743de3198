/*
 * Applies the server's object messages to the client's scenes, views and records, which live in
 * NetObjectManager and NetObject. Handlers find their target by domain, id type and id; most
 * messages for a target the client lacks are counted and logged by Dropped, then ignored.
 * Declaration tables have to arrive before messages that refer to properties or records by index.
 * Visible entities are reached through entities_, which may be null, in which case the data is
 * still kept but nothing is shown. The single and multiple forms of adding and removing scene
 * objects share the two helpers at the end.
 */
#include "net_object_messages.h"

#include <exception>
#include <map>

#include "core/game_event_manager.h"
#include "core/helper_parse.h"
#include "core/logger.h"
#include "core/mvc/facade.h"
#include "engine/format.h"
#include "objects_log.h"

namespace qv = QVEngineProtocol;
using E = GameEventTypes;
using Mevric::Patterns::Facade;

namespace {

constexpr int32_t kFirstGameSceneId = 101;
constexpr int32_t kSceneTypeCreateCharacter = 6;
// Also what CurrentSceneType answers while no entities_ is set.
constexpr int32_t kSceneTypeNone = -1;

engine::Value Boxed(const NetObjectPtr& object) { return engine::Value::Payload(object); }

std::string ObjectName(int32_t domain, int64_t id) {
  return "object " + std::to_string(id) + " of domain " + std::to_string(domain);
}
std::string ViewName(int32_t viewId) { return "view " + std::to_string(viewId); }

}  // namespace

// A server out of step sends many messages naming what the client does not hold, so each message
// kind is logged at its 1st, 2nd, 4th, 8th ... drop, with the count so far.
void NetObjectMessageHandler::Dropped(const char* message, const std::string& what) {
  const uint64_t n = ++droppedCounts_[message];
  // n & (n - 1) is zero just for powers of two: 4 & 3 is 0 and gets logged, 6 & 5 is 4 and
  // returns.
  if ((n & (n - 1)) != 0) return;
  objects_log::Warn(std::string("[NetworkManager] Dropped ") + message + " for " + what +
                    ": the client does not know it (" + std::to_string(n) + (n == 1 ? " time" : " times") +
                    " so far)");
}

int32_t NetObjectMessageHandler::CurrentSceneType() const {
  return entities_ ? entities_->SceneType() : kSceneTypeNone;
}

// Property messages name properties by their index in this table, so one that comes before it
// fails the range check and is rejected.
void NetObjectMessageHandler::HandleDeclarePropertyTable(const qv::DeclareAttrDictMsg& msg) {
  NetObject::DeclareProperties(msg.attrtable());
}

void NetObjectMessageHandler::HandleDeclareRecordTable(const qv::DeclareRecDictMsg& msg) {
  NetObject::DeclareRecords(msg.recdict());
}

// Sets the first-player id (and for the walk-around domain the main-player id), makes or resets
// the scene, and for scene config ids of 101 and above switches the game scene.
void NetObjectMessageHandler::HandleEnterScene(const qv::EnterSceneMsg& msg) {
  const int32_t domain = msg.syncdatadomaintype();
  const bool rpg = E_SCENE_ID_DEF_Extension::Is(domain, E_SCENE_ID_DEF::SCENE_RPG);
  // The ids are set before AddScene because that raises AddNetScene, whose listeners may ask for
  // the player. They stay set even when the scene is rejected.
  NetObjectManager::SetFirstPlayerID(msg.objid());
  if (rpg) NetObjectManager::SetMainPlayerID(msg.objid());
  if (!NetObjectManager::AddScene(domain, msg.scenecfgid(), msg.objattrs())) return;
  // Reached only after AddScene has succeeded, so the game scene is not switched for a rejected
  // entry.
  if (rpg && msg.scenecfgid() >= kFirstGameSceneId && entities_) entities_->CreateScene(msg.scenecfgid());
}

void NetObjectMessageHandler::HandleLeaveScene(const qv::LeaveSceneMsg& msg) {
  // The scene is emptied but stays in its slot, ready for the next entry to the same domain.
  NetObjectManager::RemoveScene(msg.syncdatadomaintype());
}

void NetObjectMessageHandler::HandleAddSceneObject(const qv::AddSceneObjectMsg& msg) { AddSceneObject(msg); }

void NetObjectMessageHandler::HandleRemoveSceneObject(const qv::RemoveSceneObjectMsg& msg) {
  RemoveSceneObject(msg.syncdatadomaintype(), msg.objid());
}

void NetObjectMessageHandler::HandleSetSceneProperty(const qv::SetSceneAttrMsg& msg) {
  // An empty slot is passed over without being counted as a drop.
  if (NetScene* scene = NetObjectManager::GetNetScene(msg.syncdatadomaintype())) scene->SetProperites(msg.objattrs());
}

void NetObjectMessageHandler::HandleSetObjectProperty(const qv::SetObjectAttrMsg& msg) {
  const auto& info = msg.setattrinfo();
  // The id type decides whether objid means a scene object, a view, a slot in a view or the scene
  // itself.
  if (auto target = NetObjectManager::GetNetObject(msg.syncdatadomaintype(), msg.objidtype(), info.objid())) {
    target->SetProperites(info.objattrs());
  } else {
    Dropped("SetObjectAttrMsg", ObjectName(msg.syncdatadomaintype(), info.objid()));
  }
}

void NetObjectMessageHandler::HandleCreateView(const qv::CreateCViewMsg& msg) {
  auto view = NetView::Create(msg.cviewid(), msg.cap());
  if (!view) return;
  // Properties go in before the view is filed and announced, so CreateView listeners find it
  // complete.
  view->SetProperites(msg.objattrs());
  NetObjectManager::AddView(view);
  GameEventManager::RaiseEvent(E::CreateView, {engine::Value(msg.cviewid())});
}

void NetObjectMessageHandler::HandleDeleteView(const qv::DeleteCViewMsg& msg) {
  NetObjectManager::RemoveView(int64_t{msg.cviewid()});
  // Raised after the removal, so listeners can no longer look the view up, and raised even for a
  // view the client did not hold.
  GameEventManager::RaiseEvent(E::RemoveView, {engine::Value(msg.cviewid())});
}

void NetObjectMessageHandler::HandleSetViewPropery(const qv::SetViewAttrMsg& msg) {
  if (auto view = NetObjectManager::GetView(int64_t{msg.cviewid()})) {
    view->SetProperites(msg.objattrs());
  } else {
    Dropped("SetViewAttrMsg", ViewName(msg.cviewid()));
  }
}

void NetObjectMessageHandler::HandleViewAdd(const qv::CViewAddMsg& msg) {
  auto view = NetObjectManager::GetView(int64_t{msg.cviewid()});
  if (!view) return Dropped("CViewAddMsg", ViewName(msg.cviewid()));
  // Slots count from 1: a capacity of 20 accepts 1 to 20 and drops 0 and 21.
  if (msg.objindex() < 1 || msg.objindex() > view->Capacity()) {
    return Dropped("CViewAddMsg",
                   "slot " + std::to_string(msg.objindex()) + " of " + ViewName(msg.cviewid()));
  }
  // The object starts out with the view's id as its own, so members of a view share one id unless
  // the stage branch below gives them another.
  auto object = std::make_shared<NetObject>(int64_t{msg.cviewid()}, msg.configid());
  object->SetViewID(msg.cviewid());
  // Must come before the stage branch, which reads StageNpcObj and StageIndex from these
  // properties.
  object->SetProperites(msg.objattrs());
  if (msg.cviewid() == static_cast<int32_t>(E_VIEW_ID_DEF::VIEW_ID_STAGE)) {
    // A stage object goes by its stage id, so that its entity is found by the object's id.
    const int64_t stageNpc = object->GetProperty<int64_t>("StageNpcObj", int64_t{0});
    if (stageNpc != 0) {
      object->SetObjID(stageNpc);
      object->SetProperty("ObjIndex", engine::Value(msg.objindex()));
      const std::string stageIndex = object->GetProperty<std::string>("StageIndex", std::string());
      if (!stageIndex.empty()) {
        std::vector<int32_t> parts = Helper::String2IntArray(stageIndex, "_");
        // The third part is the npc id: "1_2_305" gives 305. With fewer than three parts NpcId
        // stays unset, and GetStageNetObject has nothing to match.
        if (parts.size() > 2) object->SetProperty("NpcId", engine::Value(parts[2]));
      }
    }
  }
  // Added last, so that the object enters the view with its final id and derived properties.
  view->AddViewObject(msg.objindex(), std::move(object));
}

void NetObjectMessageHandler::HandleViewRemove(const qv::CViewRemoveMsg& msg) {
  auto view = NetObjectManager::GetView(int64_t{msg.cviewid()});
  if (!view) return Dropped("CViewRemoveMsg", ViewName(msg.cviewid()));
  if (msg.cviewid() == static_cast<int32_t>(E_VIEW_ID_DEF::VIEW_ID_STAGE)) {
    NetObjectPtr object = view->GetViewObject(msg.objindex());
    // Set before the question below, so an object that stays in its slot is already marked as
    // dead.
    if (object) object->SetProperty("IsDie", engine::Value(true));
    // A stage object with a last act to play stays in its slot until the act is over.
    if (entities_ && !entities_->IsRemoveStageObj(object.get())) return;
    // Sent while the object is still in its slot, so receivers can find it through the view.
    if (object) Facade::GetInstance("RpgFacade")->SendNotification("EntityDieEvent", Boxed(object));
  }
  view->RemoveViewObject(msg.objindex());
}

void NetObjectMessageHandler::HandleViewChange(const qv::ObjInCViewPosChangeMsg& msg) {
  if (auto view = NetObjectManager::GetView(int64_t{msg.cviewid()})) {
    // Moves within one view; the range of the two slots is not checked here.
    view->MoveViewObject(msg.oldobjindex(), msg.newobjindex());
  } else {
    Dropped("ObjInCViewPosChangeMsg", ViewName(msg.cviewid()));
  }
}

// Shared look-up of the record handlers. The drop is counted under the caller's message name, so a
// null result needs no further logging.
NetObjectPtr NetObjectMessageHandler::RecordTarget(const qv::RecOpTarget& rec, const char* message) {
  auto target = NetObjectManager::GetNetObject(rec.syncdatadomaintype(), rec.objidtype(), rec.objid());
  if (!target) Dropped(message, ObjectName(rec.syncdatadomaintype(), rec.objid()));
  return target;
}

void NetObjectMessageHandler::HandleRecordAddRow(const qv::RecAddRowMsg& msg) {
  if (auto target = RecordTarget(msg.rec(), "RecAddRowMsg"))
    target->AddRecordRow(msg.rec().recindex(), msg.row(), msg.rowcount(), msg.data().args());
}

void NetObjectMessageHandler::HandleRecordRemoveRow(const qv::RecRmRowMsg& msg) {
  if (auto target = RecordTarget(msg.rec(), "RecRmRowMsg")) target->RemoveRecordRow(msg.rec().recindex(), msg.row());
}

void NetObjectMessageHandler::HandleRecordSetValue(const qv::RecChangeMsg& msg) {
  // Every cell is checked before the first is written.
  if (auto target = RecordTarget(msg.rec(), "RecChangeMsg")) target->SetRecordValues(msg.rec().recindex(), msg.data());
}

void NetObjectMessageHandler::HandleRecordClear(const qv::ClearRecMsg& msg) {
  if (auto target = RecordTarget(msg.rec(), "ClearRecMsg")) target->ClearRecord(msg.rec().recindex());
}

// The inner messages' own domains are ignored in the multiple forms: the outer one holds.
void NetObjectMessageHandler::HandleSetMultiObjectProp(const qv::SetMultiObjAttrsMsg& msg) {
  // Each entry is handled on its own: an unknown object adds one drop, and the rest are still
  // applied.
  for (const auto& inner : msg.setobjectattrmsgs()) {
    const auto& info = inner.setattrinfo();
    if (auto target = NetObjectManager::GetNetObject(msg.syncdatadomaintype(), inner.objidtype(), info.objid())) {
      target->SetProperites(info.objattrs());
    } else {
      Dropped("SetMultiObjAttrsMsg", ObjectName(msg.syncdatadomaintype(), info.objid()));
    }
  }
}

void NetObjectMessageHandler::HandleAddMultiSceneObject(const qv::AddMoreObjectMsg& msg) {
  for (const auto& inner : msg.addsceneobjmsgs()) {
    // Copied because the inner message is const and its domain must be overwritten before
    // AddSceneObject reads it.
    qv::AddSceneObjectMsg one = inner;
    one.set_syncdatadomaintype(msg.syncdatadomaintype());
    AddSceneObject(one);
  }
}

void NetObjectMessageHandler::HandleRemoveMultiSceneObject(const qv::RemoveMoreObjectMsg& msg) {
  for (const auto& inner : msg.removesceneobjmsgs()) RemoveSceneObject(msg.syncdatadomaintype(), inner.objid());
}

void NetObjectMessageHandler::HandleSyncVisualDataEnd(const qv::SyncVisualDataEndMsg& msg) {
  NetScene* scene = NetObjectManager::GetNetScene(msg.syncdatadomaintype());
  if (!scene) return;
  // Set before the event, so listeners that check the flag find the sync finished.
  scene->SyncVisualDataEnd = true;
  // The event carries shared ownership. shared_from_this works here because the scene slot holds
  // the scene in a shared pointer, and the cast restores the NetScene type.
  auto shared = std::static_pointer_cast<NetScene>(scene->shared_from_this());
  GameEventManager::RaiseEvent(E::SyncVisualDataEnd, {engine::Value::Payload(shared)});
}

void NetObjectMessageHandler::RemoveSceneObject(int32_t domain, int64_t id) {
  // Entities belong to the active scene alone, so without the domain test a removal elsewhere
  // could take an entity with the same id. The entity goes first, while its network object is
  // still in the scene.
  if (domain == NetObjectManager::ActiveSceneIndex() && entities_) entities_->RemoveEntity(id);
  NetObjectManager::RemoveSceneObject(domain, id);
}

// Fills the object completely, files it in its scene, handles the main player's arrival and only
// then shows an entity. Several early returns end the path before an entity is made, yet the
// object stays in the scene once it has been added.
void NetObjectMessageHandler::AddSceneObject(const qv::AddSceneObjectMsg& msg) {
  const int32_t domain = msg.syncdatadomaintype();
  auto object = std::make_shared<NetObject>(msg.objid(), msg.objcfgid());
  // Properties and records are loaded before the object is filed, so nobody finds a half-filled
  // one through the scene.
  object->SetProperites(msg.objattrs());
  object->SetRecords(msg.objrecs());
  const bool added = NetObjectManager::AddSceneObject(domain, object);

  const bool mainPlayer = NetObjectUtil::IsMainPlayer(object.get());
  if (mainPlayer) {
    // The object manager's cached main player is the object this one replaces.
    if (added) NetObjectManager::SetMainPlayerID(object->ID());
    // The server waits for the ready message wherever the main player arrives, also in a
    // domain the client never entered.
    NetworkManager::SendReady();
  }
  // An object of a domain never entered has no scene to live in: no entity, no HUD.
  if (!added) return;

  // After a reconnect only the main player's return is announced in place of its entity; the
  // other objects take the normal road.
  if (mainPlayer && NetworkManager::IsReconnected()) {
    const int32_t sceneType = CurrentSceneType();
    // Cleared whatever the scene type, so a later arrival of the main player is not taken for a
    // reconnect.
    NetworkManager::SetIsReconnected(false);
    // In character creation, or with no scene at all, there is no running game to return to, so
    // the normal road below is taken.
    if (sceneType != kSceneTypeCreateCharacter && sceneType != kSceneTypeNone) {
      GameEventManager::RaiseEvent(E::MainPlayerCreated,
                                   {engine::Value(static_cast<int32_t>(PlayerCreateType::Reconnect))});
      return;
    }
  }

  // Objects of other domains are kept as data without an entity.
  if (domain != NetObjectManager::ActiveSceneIndex()) return;
  // An object shown again replaces its old entity.
  if (entities_) entities_->RemoveEntity(object->ID());

  if (mainPlayer) {
    const int32_t stageId = object->GetProperty<int32_t>("StageId", 0);
    const int32_t firstRoundState = object->GetProperty<int32_t>("FirstRoundState", 0);
    // A HUD that cannot be made is logged and passed over, so that the event and the stage choice
    // below still happen.
    try {
      Facade::CreateMediator("MainHudFacade", "MainHudMediator", engine::Value());
    } catch (...) {
      objects_log::Warn("[NetworkManager] No main HUD: " + Tolvane::DescribeException(std::current_exception()));
    }
    GameEventManager::RaiseEvent(E::MainPlayerCreated,
                                 {engine::Value(static_cast<int32_t>(PlayerCreateType::SwitchRole))});
    // FirstRoundState and StageId pick one of three ways. State 0 with stage 5 loads that stage,
    // and state 1 broadcasts the entry to the main city; both return without showing an entity
    // here. Other combinations, such as state 0 with stage 0, go on to ShowObject.
    if (stageId != 0 && firstRoundState == 0) {
      if (entities_) entities_->LoadStage(stageId);
      return;
    }
    if (firstRoundState == 1) {
      Facade::BroadcastNotification("EnterMainCityHandle");
      return;
    }
  }

  if (!entities_) return;
  const auto& pos = msg.objpos();
  // A failure is logged only: the network object stays in the scene and keeps receiving its
  // updates.
  if (!entities_->ShowObject(object, {pos.x(), pos.y(), pos.z()}, pos.o())) {
    objects_log::Error(engine::Format("Create entity failed. object id: {0} , config id: {1}", object->ID(),
                                      object->ConfigID()));
  }
}
