// NetObjectManager and NetObjectUtil.
#include "core/game_event_manager.h"
#include "engine/world.h"
#include "objects/net_object.h"
#include "objects/object_services.h"
#include "net_object_messages.h"
#include "objects_log.h"

namespace qv = QVEngineProtocol;

// Goes through Ensure rather than Get, so callers can use the state without a null check.
NetObjectManager::State& NetObjectManager::St() { return ObjectServices::Ensure().scenes; }

void NetObjectManager::SetEntities(IObjectEntities* entities) { ObjectServices::Ensure().messages().SetEntities(entities); }

IObjectEntities* NetObjectManager::Entities() {
  ObjectServices* services = ObjectServices::Get();
  return services ? services->messages().Entities() : nullptr;
}

void NetObjectManager::InitManager() {
  St().client = std::make_shared<NetObject>();
  // A scene already in slot 0 is kept when this runs again; the client object above is replaced
  // each time.
  if (!St().netScenes[0]) St().netScenes[0] = std::make_shared<NetScene>(0);
  St().activeSceneIndex = 0;
  NetworkManager::SetObjectMessageHandler(&ObjectServices::Ensure().messages());
  GameEventManager::RegisterEvent(GameEventTypes::ConnectedToServer, &NetObjectManager::OnConnectedToServer);
  GameEventManager::RegisterEvent(GameEventTypes::GameRestart, &NetObjectManager::OnGameRestart);
  RegisterCustomHandlers();
}

// Every new connection starts without views; scenes stay.
void NetObjectManager::OnConnectedToServer(GameEventTypes, const engine::ValueList&) { St().netViews.clear(); }

// A restart empties the custom-message registry.
void NetObjectManager::OnGameRestart(GameEventTypes, const engine::ValueList&) { RegisterCustomHandlers(); }

// Runs at start and again on GameRestart, so a handler registered here survives a restart.
void NetObjectManager::RegisterCustomHandlers() {
  using Id = SERVER_CUSTOM_MESSAGE_ENUM;
  NetworkManager::RegisterServerCustom(Id::SERVER_CUSTOMMSG_VIRTUAL_RECORD_ADD, &NetObjectManager::OnVirtualRecordAdd);
  NetworkManager::RegisterServerCustom(Id::SERVER_CUSTOMMSG_VIRTUAL_RECORD_FINISH,
                                       &NetObjectManager::OnVirtualRecordFinish);
  NetworkManager::RegisterServerCustom(Id::SERVER_CUSTOMMSG_VIRTUAL_RECORD_CLEAR, &NetObjectManager::OnVirtualRecordClear);
}

// ---- Client objects, main player ----

NetObjectPtr NetObjectManager::CreateClientObject(int32_t configId) {
  // Counted in unsigned arithmetic because overflow of a signed counter would be undefined.
  const uint32_t n = static_cast<uint32_t>(St().clientObjectInstanceID) + 1u;
  St().clientObjectInstanceID = static_cast<int32_t>(n);
  // Setting the top bit before the signed conversion makes each client id negative, which keeps it
  // apart from positive ids. A count of 1 becomes 0x80000001, that is -2147483647.
  const auto id = static_cast<int64_t>(static_cast<int32_t>(n | 0x80000000u));
  return std::make_shared<NetObject>(id, configId);
}

NetScene* NetObjectManager::ActiveScene() {
  NetScene* s = St().netScenes[static_cast<size_t>(St().activeSceneIndex)].get();
  if (!s) objects_log::Error("NetObjectManager has an invalid active scene index");
  return s;
}

NetObject* NetObjectManager::MainPlayer() {
  // A cached player is returned without asking the scene again, so it must be dropped through
  // SetMainPlayerID when the object is replaced. A failed look-up caches null, and the next call
  // tries again.
  if (St().mainPlayerCache) return St().mainPlayerCache.get();
  St().mainPlayerCache = GetSceneObject(St().mainPlayerID);
  return St().mainPlayerCache.get();
}

void NetObjectManager::SetMainPlayerID(int64_t id) {
  St().mainPlayerID = id;
  // Dropped even when the id is the same: the message handler passes the same id again to get rid
  // of a replaced object.
  St().mainPlayerCache.reset();
}

// Id 0 stands for no player, so an object with id 0 does not match even while no main player id is
// set.
bool NetObjectManager::IsMainPlayer(const NetObject* object) {
  return object && object->ID() != 0 && object->ID() == St().mainPlayerID;
}

void NetObjectManager::ResetAllSceneSyncEnd() {
  for (auto& s : St().netScenes)
    if (s) s->SyncVisualDataEnd = false;
}

// ---- Look-ups ----

bool NetObjectManager::ValidSlot(int32_t sceneIndex) {
  if (sceneIndex >= 0 && sceneIndex < kSceneSlots) return true;
  objects_log::Error("[NetObjectManager] Scene index " + std::to_string(sceneIndex) + " is outside the " +
                     std::to_string(kSceneSlots) + " scene slots");
  return false;
}

// A slot outside the range is logged as an error by ValidSlot, an empty one as a warning here;
// both give null.
NetScene* NetObjectManager::SceneOrWarn(int32_t sceneIndex) {
  if (!ValidSlot(sceneIndex)) return nullptr;
  NetScene* s = St().netScenes[static_cast<size_t>(sceneIndex)].get();
  if (!s) objects_log::Warn("[NetObjectManager] Scene slot " + std::to_string(sceneIndex) + " is empty");
  return s;
}

NetObjectPtr NetObjectManager::GetNetObject(qv::ObjectIDTypes type, int64_t id) {
  return GetNetObject(St().activeSceneIndex, type, id);
}

// The type decides what the id means. A Scene look-up ignores the id, and the two view types
// ignore the scene index.
NetObjectPtr NetObjectManager::GetNetObject(int32_t sceneIndex, qv::ObjectIDTypes type, int64_t id) {
  switch (type) {
    case qv::SceneObject: return GetSceneObject(sceneIndex, id);
    case qv::CViewObject: {
      // Low 32 bits: the view id; high 32 bits: the slot.
      const auto bits = static_cast<uint64_t>(id);
      // For example, 0x0000000300000028 splits into view 40 and slot 3.
      const auto viewId = static_cast<int32_t>(static_cast<uint32_t>(bits));
      const auto slot = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
      auto view = GetView(viewId);
      return view ? view->GetViewObject(slot) : nullptr;
    }
    case qv::Scene:
      if (!ValidSlot(sceneIndex)) return nullptr;
      return St().netScenes[static_cast<size_t>(sceneIndex)];
    case qv::CView: return GetView(id);
    default: return nullptr;
  }
}

NetObjectPtr NetObjectManager::GetNetObject(int32_t viewId, int32_t slot) {
  auto view = GetView(viewId);
  return view ? view->GetViewObject(slot) : nullptr;
}

namespace {
// Returns the first member whose property equals the id. A property without a value reads as 0, so
// searching for 0 can match a member that lacks it.
template <class T>
NetObjectPtr FirstMemberWith(const std::shared_ptr<NetView>& view, const char* property, T id) {
  if (!view) return nullptr;
  NetObjectPtr found;
  // The visitor returns true to go on and false to stop.
  view->EnumerateOcuppied([&](int32_t slot, NetObject* obj) {
    if (!obj || obj->GetProperty<T>(property, T{0}) != id) return true;
    // Taken from the view again because the enumeration hands out a bare pointer, while the caller
    // needs shared ownership.
    found = view->GetViewObject(slot);
    return false;
  });
  return found;
}
}  // namespace

// The width of the second argument picks the overload: an int64_t is a stage object id, an int32_t
// is a slot number.
NetObjectPtr NetObjectManager::GetNetObject(int32_t viewId, int64_t stageObjectId) {
  return FirstMemberWith<int64_t>(GetView(viewId), "StageNpcObj", stageObjectId);
}

// Relies on the NpcId property, which the message handler derives from StageIndex when a stage
// object enters the view.
NetObjectPtr NetObjectManager::GetStageNetObject(int32_t npcId) {
  return FirstMemberWith<int32_t>(GetView(E_VIEW_ID_DEF::VIEW_ID_STAGE), "NpcId", npcId);
}

NetObjectPtr NetObjectManager::GetSceneObject(int64_t id) { return GetSceneObject(St().activeSceneIndex, id); }

NetObjectPtr NetObjectManager::GetSceneObject(int32_t sceneIndex, int64_t id) {
  NetScene* s = SceneOrWarn(sceneIndex);
  return s ? s->GetSceneObject(id) : nullptr;
}

// False means the object found no scene to live in, and the message handler then makes no entity
// for it.
bool NetObjectManager::AddSceneObject(int32_t sceneIndex, NetObjectPtr object) {
  NetScene* s = SceneOrWarn(sceneIndex);
  if (!s || !object) return false;
  s->AddSceneObject(std::move(object));
  return true;
}

void NetObjectManager::RemoveSceneObject(int32_t sceneIndex, const NetObject* object) {
  if (object) RemoveSceneObject(sceneIndex, object->ID());
}

void NetObjectManager::RemoveSceneObject(int32_t sceneIndex, int64_t id) {
  if (NetScene* s = SceneOrWarn(sceneIndex)) s->RemoveSceneObject(id);
}

// ---- Views ----

void NetObjectManager::AddView(std::shared_ptr<NetView> view) {
  if (!view) return;
  const int64_t id = view->ID();
  // A view with the same id is replaced, not merged.
  St().netViews.insert_or_assign(id, std::move(view));
}

void NetObjectManager::RemoveView(const NetView* view) {
  if (view) RemoveView(view->ID());
}

void NetObjectManager::RemoveView(int64_t viewId) { St().netViews.erase(viewId); }

std::shared_ptr<NetView> NetObjectManager::GetView(int64_t viewId) {
  auto it = St().netViews.find(viewId);
  return it == St().netViews.end() ? nullptr : it->second;
}

// ---- Scenes ----

bool NetObjectManager::AddScene(int32_t sceneIndex, int32_t configId,
                                const google::protobuf::RepeatedPtrField<qv::SetAttrEntry>& entries) {
  if (!ValidSlot(sceneIndex)) return false;
  std::string why;
  // Checked before the old scene is emptied, so a rejected entry leaves the slot as it was.
  if (!NetObject::CheckProperties(entries, &why)) {
    objects_log::Warn("[NetObjectManager] Rejected the entry to scene " + std::to_string(sceneIndex) + ": " + why);
    return false;
  }
  std::shared_ptr<NetScene> scene = St().netScenes[static_cast<size_t>(sceneIndex)];
  if (scene) {
    // Entering a slot again reuses the same NetScene: RemoveScene announces and empties it but
    // leaves it in the slot, so pointers to it stay good.
    RemoveScene(sceneIndex);
  } else {
    scene = std::make_shared<NetScene>(sceneIndex);
    St().netScenes[static_cast<size_t>(sceneIndex)] = scene;
  }
  // Set before the properties, so that a change callback reading a default gets the one for the
  // new config id.
  scene->SetConfigID(configId);
  scene->SetProperites(entries);
  scene->SyncVisualDataEnd = false;
  // Raised last, when the config id, the properties and the cleared sync flag are all in place for
  // listeners.
  GameEventManager::RaiseEvent(GameEventTypes::AddNetScene, {engine::Value(sceneIndex), engine::Value::Payload(scene)});
  return true;
}

// Puts the scene straight into the slot, with no event and no clearing of the one before. A null
// scene empties the slot.
void NetObjectManager::AddScene(int32_t sceneIndex, std::shared_ptr<NetScene> scene) {
  if (ValidSlot(sceneIndex)) St().netScenes[static_cast<size_t>(sceneIndex)] = std::move(scene);
}

void NetObjectManager::RemoveScene(int32_t sceneIndex) {
  if (!ValidSlot(sceneIndex)) return;
  // This copy of the shared pointer keeps the scene alive even if a listener changes the slot.
  std::shared_ptr<NetScene> scene = St().netScenes[static_cast<size_t>(sceneIndex)];
  if (!scene) return;
  // Raised before the objects are cleared, so listeners can still look at them.
  GameEventManager::RaiseEvent(GameEventTypes::RemoveNetScene,
                               {engine::Value(sceneIndex), engine::Value::Payload(scene)});
  scene->ClearSceneObjects();
}

// For callers that expect empty slots: unlike SceneOrWarn, an empty one gives null without a
// warning.
NetScene* NetObjectManager::GetNetScene(int32_t sceneIndex) {
  if (!ValidSlot(sceneIndex)) return nullptr;
  return St().netScenes[static_cast<size_t>(sceneIndex)].get();
}

bool NetObjectManager::SetSceneProperties(int32_t sceneIndex,
                                          const google::protobuf::RepeatedPtrField<qv::SetAttrEntry>& entries) {
  NetScene* s = SceneOrWarn(sceneIndex);
  return s && s->SetProperites(entries);
}

// ---- The main player's client records ----

void NetObjectManager::ApplyVirtualRows(const BoxedList& args, bool finish) {
  // The arguments are the record name, the first row and the column count, followed by the cells
  // row by row. Rows the record already holds are overwritten and later ones appended: with 3 rows
  // held, first row 2 and 2 rows sent, row 2 is overwritten and row 3 added.
  const char* what = finish ? "VIRTUAL_RECORD_FINISH" : "VIRTUAL_RECORD_ADD";
  // Called for its side effect of filling the cache read on the next line.
  MainPlayer();
  NetObjectPtr player = St().mainPlayerCache;  // kept alive through the callbacks below
  if (!player) {
    objects_log::Warn(std::string("[NetObjectManager] ") + what + " without a main player");
    return;
  }
  std::string name;
  int32_t first = 0;
  int32_t cols = 0;
  // Reading throws on missing or mistyped arguments. The three header values are read before any
  // row is touched, so a bad header changes nothing.
  try {
    QuickListReader reader(&args);
    name = reader.ReadNextString();
    first = reader.ReadNextInt32();
    cols = reader.ReadNextInt32();
  } catch (const std::exception& e) {
    objects_log::Warn(std::string("[NetObjectManager] ") + what + " with bad arguments: " + e.what());
    return;
  }
  // A column count of 0 would also divide by zero below.
  if (cols < 1 || first < 0) {
    objects_log::Warn(std::string("[NetObjectManager] ") + what + " of record " + name + " with first row " +
                      std::to_string(first) + " and column count " + std::to_string(cols));
    return;
  }
  // Taken once, before rows are added, so it splits overwriting from appending and later marks
  // where the old rows ended.
  const int32_t held = player->GetRecordRowNum(name);
  // The 3 header arguments are taken off, and an incomplete last row is dropped: 7 cells in 3
  // columns give 2 rows.
  const int32_t rows = (args.Count() - 3) / cols;
  for (int32_t i = 0; i < rows; ++i) {
    const int64_t r = int64_t{first} + i;
    // Row i begins after the header: with 3 columns, row 1 starts at argument 6.
    const int32_t start = 3 + i * cols;
    if (r < held) {
      player->SetRecordRow(name, static_cast<int32_t>(r), args, start, cols);
    } else {
      player->AddRecordRow(name, args, start, cols);
    }
  }
  // An ADD message stops here; trimming and the refresh notice wait for FINISH, so a long record
  // can come in several messages.
  if (!finish) return;
  const int64_t end = int64_t{first} + rows;
  // Cuts old rows past the last one sent. The index stays at end because the following rows move
  // up after each removal: with 6 held and end 4, row 4 is removed twice.
  for (int64_t k = end; k < held; ++k) player->RemoveRecordRow(name, static_cast<int32_t>(end));
  player->OnClientRecordRefreshed(name);
}

void NetObjectManager::OnVirtualRecordAdd(SERVER_CUSTOM_MESSAGE_ENUM, const BoxedList& args) { ApplyVirtualRows(args, false); }

void NetObjectManager::OnVirtualRecordFinish(SERVER_CUSTOM_MESSAGE_ENUM, const BoxedList& args) { ApplyVirtualRows(args, true); }

void NetObjectManager::OnVirtualRecordClear(SERVER_CUSTOM_MESSAGE_ENUM, const BoxedList& args) {
  // Fills the cache as in ApplyVirtualRows; the shared copy below keeps the player alive while its
  // record is cleared.
  MainPlayer();
  NetObjectPtr player = St().mainPlayerCache;
  if (!player) {
    objects_log::Warn("[NetObjectManager] VIRTUAL_RECORD_CLEAR without a main player");
    return;
  }
  try {
    QuickListReader reader(&args);
    player->ClearRecord(std::string_view(reader.ReadNextString()));
  } catch (const std::exception& e) {
    objects_log::Warn(std::string("[NetObjectManager] VIRTUAL_RECORD_CLEAR with bad arguments: ") + e.what());
  }
}

// ---- NetObjectUtil ----

int32_t NetObjectUtil::GetViewObjectIndex(const NetObject* object) {
  if (!object) return -1;
  auto view = NetObjectManager::GetView(object->ViewId());
  return view ? view->IndexOf(object) : -1;
}

// The caller's default serves both a null object and a missing property.
int32_t NetObjectUtil::Level(NetObject* object, int32_t def) {
  return object ? object->GetProperty<int32_t>("Level", def) : def;
}
int32_t NetObjectUtil::Guild(NetObject* object) { return object ? object->GetProperty<int32_t>("Guild", 0) : 0; }
int64_t NetObjectUtil::RGuid(NetObject* object) {
  return object ? object->GetProperty<int64_t>("RGuid", int64_t{0}) : 0;
}
// Falls back to 1, not 0 as Guild and RGuid do.
int32_t NetObjectUtil::MarchHuntLevel(NetObject* object) {
  return object ? object->GetProperty<int32_t>("MarchHuntLevel", 1) : 1;
}
NetObjectPtr NetObjectUtil::GetViewNetObject(int32_t viewId, int64_t stageObjectId) {
  return NetObjectManager::GetNetObject(viewId, stageObjectId);
}
