/*
 * Turns the server's net objects into scene entities and keeps them in a map by id that lives on
 * EntityServices, not on the manager, so look-ups work without a manager instance. An object
 * becomes an entity through CreateEntityFromNetObject, is placed, and is then entered with
 * AddEntity; RemoveEntity and RemoveAll take it out of the map before calling its Remove. The game
 * events drive the main player: EntityStageCreate picks the scene row, EnterScene builds the
 * player from that row and the saved positions, and WaitForMainPlayer attaches its controls once
 * it is ready. CreateMainPlayer does nothing until a scene row is set.
 */
#include "entities/entity_manager.h"

#include <cmath>

#include "core/helper_parse.h"
#include "core/mvc/facade.h"
#include "engine/camera.h"
#include "engine/format.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "objects/net_object.h"
#include "objects/server_engine_data_manager.h"
#include "entities_log.h"
#include "tables/td_scene.h"

using E = GameEventTypes;
using Mevric::Patterns::Facade;

namespace {
constexpr int32_t kReconnect = 1;

// The entities shown on this thread's services; null without a world.
std::map<int64_t, engine::Ref<BaseEntity>>* Registry() {
  // Reading uses Get and copes with null, whereas AddEntity uses Ensure, because storing an entity
  // needs the services to exist.
  EntityServices* services = EntityServices::Get();
  return services ? &services->entities() : nullptr;
}
}  // namespace

ISceneSwitch* EntityManager::sceneSwitch() {
  EntityServices* services = EntityServices::Get();
  return services ? services->sceneSwitch() : nullptr;
}

const std::map<int64_t, engine::Ref<BaseEntity>>& EntityManager::entities() {
  // Static, so the reference returned when there are no services stays valid after the call.
  static const std::map<int64_t, engine::Ref<BaseEntity>> kNone;
  auto* registry = Registry();
  return registry ? *registry : kNone;
}

void EntityManager::InitManager() {
  // The game context will wire this; until then the manager plugs itself in when it is made.
  NetObjectManager::SetEntities(&objectPort_);
  // Registered here and not in RegisterHandlers, because the restart handler itself calls
  // RegisterHandlers again.
  GameEventManager::RegisterEvent(E::GameRestart, GameEventCallback::Bind(this, &EntityManager::OnGameRestartHandler));
  RegisterHandlers();
}

void EntityManager::OnDestroyed() {
  // Cleared only while the port is still this manager's own; one that another has set in the
  // meantime stays in place.
  if (NetObjectManager::Entities() == &objectPort_) NetObjectManager::SetEntities(nullptr);
  ManagerTemplate<EntityManager>::OnDestroyed();
}

// With no scene switch the answer is -1.
int32_t EntityManager::ObjectPort::SceneType() const { return sceneSwitch() ? sceneSwitch()->SceneType() : -1; }

void EntityManager::ObjectPort::LoadStage(int32_t stageId) {
  if (sceneSwitch()) sceneSwitch()->LoadStage(stageId);
}

bool EntityManager::ObjectPort::ShowObject(const NetObjectPtr& object, engine::Vector3 position, float orient) {
  // False tells the caller that nothing is shown: the object was null, its config id has no entity
  // class, or that class is not an entity type.
  BaseEntity* entity = CreateEntityFromNetObject(object);
  if (!entity) return false;
  entity->SetPosition(position);
  entity->SetOrient(orient, true);
  AddEntity(entity);
  return true;
}

void EntityManager::RegisterHandlers() {
  GameEventManager::RegisterEvent(E::ExitScene, &EntityManager::OnExitScene);
  GameEventManager::RegisterEvent(E::EnterScene, GameEventCallback::Bind(this, &EntityManager::OnEnterSceneHandler));
  GameEventManager::RegisterEvent(E::CreateView, GameEventCallback::Bind(this, &EntityManager::OnViewEventHandler));
  GameEventManager::RegisterEvent(E::OnLogout, &EntityManager::OnLogoutHandler);
  GameEventManager::RegisterEvent(E::RpgSelectEffect, GameEventCallback::Bind(this, &EntityManager::OnSelectEffect));
  GameEventManager::RegisterEvent(E::EntityStageCreate,
                                  GameEventCallback::Bind(this, &EntityManager::OnEntityStageCreateHandler));
  GameEventManager::RegisterEvent(E::OnCloseLoading, GameEventCallback::Bind(this, &EntityManager::OnCloseLoadingHandler));
  GameEventManager::RegisterEvent(E::RpgRemoveStageObj, GameEventCallback::Bind(this, &EntityManager::OnRpgRemoveStageObj));
  GameEventManager::RegisterEvent(E::MainPlayerCreated,
                                  GameEventCallback::Bind(this, &EntityManager::MainPlayerCreatedHandler));
  GameEventManager::RegisterEvent(E::OnCreateMediator, &EntityManager::OnCreateMediatorHandler);
}

void EntityManager::OnGameRestartHandler(GameEventTypes, const engine::ValueList&) {
  RegisterHandlers();
  // What was queued or selected before the restart refers to the old session's objects, so it is
  // dropped. The entity map itself is not touched here.
  delayNetObjectList.clear();
  delayBaseEntityList.clear();
  delayLastNetObject.reset();
  m_SelectBaseEntity = {};
}

// ---- look-ups ----

PlayerEntity* EntityManager::MainPlayer() const {
  // The player that was set explicitly wins; otherwise the one registered under the main player's
  // id is used, which may be null.
  if (PlayerEntity* set = m_MainPlayer.get()) return set;
  return GetEntity<PlayerEntity>(NetObjectManager::MainPlayerID());
}

PlayerEntity* EntityManager::MainPlayerEntity() {
  EntityManager* m = Instance();
  // The static form works without a manager too, but then knows only the map and the id.
  return m ? m->MainPlayer() : GetEntity<PlayerEntity>(NetObjectManager::MainPlayerID());
}

BaseEntity* EntityManager::GetEntity(int64_t id) {
  auto* registry = Registry();
  if (!registry) return nullptr;
  auto it = registry->find(id);
  // An entry can exist while its ref gives null, so IsExits can be false for an id that
  // EntityCount still counts.
  return it == registry->end() ? nullptr : it->second.get();
}

bool EntityManager::IsExits(int64_t id) { return GetEntity(id) != nullptr; }

size_t EntityManager::EntityCount() { return entities().size(); }

bool EntityManager::IsMainPlayer(const BaseEntity* entity) {
  // The zero test matters while no main player is known: an entity without an id would otherwise
  // match a main player id of 0.
  return entity && entity->ID() != 0 && entity->ID() == NetObjectManager::MainPlayerID();
}

bool EntityManager::IsMainPlayer(const engine::SceneObject* object) {
  PlayerEntity* player = MainPlayerEntity();
  return object && player && &player->owner() == object;
}

int32_t EntityManager::NpcIdOf(BaseEntity& e) {
  NetObject* o = e.GetNetObject();
  return o ? o->GetProperty<int32_t>("NpcId", 0) : 0;
}

bool EntityManager::ConfigIdIs(BaseEntity& e, int32_t configId) {
  NetObject* o = e.GetNetObject();
  return o && o->ConfigID() == configId;
}

bool EntityManager::TextPropertyIs(BaseEntity& e, std::string_view property, std::string_view value) {
  NetObject* o = e.GetNetObject();
  if (!o) return false;
  // The value is kept in a local because the text pointer below points into it.
  NetValue v = o->GetProperty(property);
  const std::string* text = v.TryGet<std::string>();
  return text && *text == value;
}

// ---- making and removing ----

BaseEntity* EntityManager::CreateEntityFromNetObject(const NetObjectPtr& object) {
  if (!object) return nullptr;
  EntityClass type = ServerEngineDataManager::GetEntityTypeByConfigID(object->ConfigID());
  if (!type) return nullptr;
  auto& go = engine::SceneObject::Create(std::string(type.typeName));
  auto* entity = dynamic_cast<BaseEntity*>(go.AddComponentByName(type.typeName));
  if (!entity) {
    entities_log::Error("[EntityManager] " + std::string(type.typeName) + " is not an entity type");
    // The scene object was created before the type could be checked, so it has to be destroyed
    // here or it would stay in the scene, empty.
    engine::DestroyNow(go);
    return nullptr;
  }
  entity->InitEntity(object);
  return entity;
}

void EntityManager::AddEntity(BaseEntity* entity) {
  if (!entity) return;
  const int64_t id = entity->ID();
  auto& registry = EntityServices::Ensure().entities();
  auto it = registry.find(id);
  if (it != registry.end()) {
    BaseEntity* old = it->second.get();
    // Adding the same entity again changes nothing; without this test it would be removed as its
    // own predecessor.
    if (old == entity) return;
    entities_log::Warn("[EntityManager] Entity " + std::to_string(id) + " shown again: the old one is replaced");
    // Erased before Remove, so that whatever Remove sets off no longer finds the old entity under
    // this id.
    registry.erase(it);
    if (old) old->Remove();
  }
  registry.emplace(id, engine::Ref<BaseEntity>(entity));
}

void EntityManager::RemoveEntity(int64_t id) {
  auto* registry = Registry();
  if (!registry) return;
  auto it = registry->find(id);
  if (it == registry->end()) return;
  BaseEntity* entity = it->second.get();
  EntityManager* m = Instance();
  // If the selected entity is going, the main player's select effect is taken down first, while
  // the entity can still be compared by id.
  if (m && entity && m->m_SelectBaseEntity && m->m_SelectBaseEntity->ID() == id)
    if (PlayerEntity* player = m->MainPlayer()) player->CancelSelectEffect();
  // Erased by id and not by the iterator found above, because the call into the player may have
  // changed the map in between.
  registry->erase(id);
  if (entity) entity->Remove();
}

void EntityManager::RemoveAll() {
  auto* registry = Registry();
  if (!registry) return;
  // The whole map is moved out first, so an entity whose Remove comes back to the manager cannot
  // upset this loop. After the move the map's content is unspecified, hence the clear.
  auto all = std::move(*registry);
  registry->clear();
  for (auto& [id, ref] : all)
    if (BaseEntity* e = ref.get()) e->Remove();
}

void EntityManager::CancelSelectEffect() {
  EntityManager* m = Instance();
  if (m && m->m_SelectBaseEntity) m->m_SelectBaseEntity->SetSelectEffect(true);
}


// ---- the main player ----

void EntityManager::CreateMainPlayer() {
  // Entering a stage twice does not make a second player, and without a scene row there is nowhere
  // to put one.
  if (MainPlayer() || !m_SceneData) return;
  NetObject* playerObject = NetObjectManager::MainPlayer();
  // Looked up again by id to get the shared pointer an entity needs. If that fails, the null runs
  // through CreateEntityFromNetObject into the error below, which then reports 0 for both ids.
  NetObjectPtr player = playerObject ? NetObjectManager::GetSceneObject(playerObject->ID()) : nullptr;
  BaseEntity* entity = CreateEntityFromNetObject(player);
  if (!entity) {
    entities_log::Error(engine::Format("Create entity failed. object id: {0} , config id: {1}",
                                      player ? player->ID() : int64_t{0}, player ? player->ConfigID() : 0));
    return;
  }
  const Pellon::TDScene& row = *m_SceneData;
  // The start position is settled in steps, each overriding the one before: the row's born
  // position, the saved position, then the fortress or main player position of scene 0.
  engine::Vector3 pos = row.GetBornPos();
  float orient = static_cast<float>(row.orientation());

  const int32_t stageId = player->GetProperty<int32_t>("StageId", 0);
  const std::string saved = player->GetProperty<std::string>("RpgPosition", std::string());
  if (!saved.empty()) {
    // The saved text is stage, position and an optional group, joined by underscores. With StageId
    // 12, a text that starts with 12 and ends in 3 restores its position and sets SceneGroup 3; if
    // StageId is 15, the position part is not used.
    auto parts = Helper::StringSplit(saved, '_');
    if (parts.size() >= 2) {
      int32_t savedStage = 0;
      if (Helper::TryParseInt32(parts[0], savedStage) && savedStage == stageId) pos = Helper::String2Vector3(parts[1]);
      int32_t group = row.area();
      // A group that does not parse falls back to the row's area, just as a missing one does.
      if (parts.size() > 2 && !Helper::TryParseInt32(parts[2], group)) group = row.area();
      player->SetProperty("SceneGroup", engine::Value(group));
    }
  }

  if (NetScene* scene0 = NetObjectManager::GetNetScene(0)) {
    const std::string fortress = scene0->GetProperty<std::string>("FortressPos", std::string());
    const std::string mainPos = scene0->GetProperty<std::string>("MainPlayerPos", std::string());
    // The fortress position goes before MainPlayerPos and also brings its own orientation and
    // group; MainPlayerPos changes the position alone.
    if (Helper::IsConfigStringValid(fortress)) {
      pos = Helper::String2Vector3(fortress);
      orient = static_cast<float>(scene0->GetProperty<int32_t>("Orientation", 0));
      player->SetProperty("SceneGroup", engine::Value(scene0->GetProperty<int32_t>("SceneGroup", 0)));
      // Overwritten once used, so the next creation does not start from the same fortress position
      // again.
      scene0->SetProperty("FortressPos", engine::Value(std::string("0")));
    } else if (Helper::IsConfigStringValid(mainPos)) {
      pos = Helper::String2Vector3(mainPos);
    }
  }
  // Checked last, so it covers every source above. With a posProtect of -5, a height of -20 sends
  // the player back to the born position, while -3 is kept. The orientation is not reset.
  if (pos.y < row.posProtect()) pos = row.GetBornPos();

  entity->SetPosition(pos);
  entity->SetOrient(orient, true);
  AddEntity(entity);
  // The position is saved only where the RpgFacade core already exists; asking for the instance
  // without it is avoided.
  if (Facade::HasCore("RpgFacade")) Facade::GetInstance("RpgFacade")->SendNotification("SavePlayerPos");
}

void EntityManager::SwitchMainPlayerEntity(engine::Vector3 position, float orient) {
  PlayerEntity* player = MainPlayerEntity();
  if (!player || !IsExits(player->ID())) return;
  // Taken before the removal, because the old entity must not be relied on afterwards and the new
  // one is built from the same net object.
  NetObjectPtr object = player->netObject();
  RemoveEntity(player->ID());
  BaseEntity* entity = CreateEntityFromNetObject(object);
  if (!entity) return;
  entity->SetPosition(position);
  entity->SetOrient(orient, true);
  AddEntity(entity);
  if (EntityManager* m = Instance()) m->StartRoutine(m->WaitForSwitchMainPlayer());
}

engine::Routine EntityManager::WaitForMainPlayer() {
  for (;;) {
    // Checked on every pass, so the wait ends by itself when the player leaves the walking stage
    // instead of polling on.
    if (!sceneSwitch() || !sceneSwitch()->IsStageRpg()) co_return;
    PlayerEntity* player = MainPlayer();
    // All three must hold in the same frame: SetMainPlayer passes the main camera to the input and
    // camera components when it initializes them.
    if (player && player->Ready() && engine::Camera::Main()) {
      player->SetMainPlayer();
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

// ---- handlers ----

void EntityManager::OnExitScene(GameEventTypes, const engine::ValueList&) { RemoveAll(); }

void EntityManager::OnEnterSceneHandler(GameEventTypes, const engine::ValueList&) {
  if (!sceneSwitch() || !sceneSwitch()->IsStageRpg()) return;
  CreateMainPlayer();
  CheckStageViewID();
}

void EntityManager::OnCreateMediatorHandler(GameEventTypes, const engine::ValueList&) {
  // An open popup stops the player. Sent without arguments, the event stops the movement but does
  // not lock it.
  if (Facade::IsExitPopup()) GameEventManager::RaiseEvent(E::RpgStopMove, {});
}

void EntityManager::OnLogoutHandler(GameEventTypes, const engine::ValueList&) {
  if (sceneSwitch()) sceneSwitch()->OnLogout();
  RemoveAll();
}

void EntityManager::OnSelectEffect(GameEventTypes, const engine::ValueList& args) {
  // Exactly two arguments are expected, though only the first is read here.
  if (args.size() != 2) return;
  // The old selection gets true before the new one gets false, so selecting the same entity again
  // leaves it with false. A first argument that is not an entity ends with nothing selected.
  if (BaseEntity* old = m_SelectBaseEntity.get()) old->SetSelectEffect(true);
  auto* ref = args[0].TryGet<engine::Ref<engine::EngineObject>>();
  m_SelectBaseEntity = engine::Ref<BaseEntity>(ref ? dynamic_cast<BaseEntity*>(ref->get()) : nullptr);
  if (BaseEntity* now = m_SelectBaseEntity.get()) now->SetSelectEffect(false);
}

void EntityManager::OnEntityStageCreateHandler(GameEventTypes, const engine::ValueList&) {
  if (!sceneSwitch()) return;
  const int32_t sceneId = sceneSwitch()->DefaultStageSceneId();
  if (sceneId == 0) return;
  // Stored even when the row is missing. CreateMainPlayer then refuses to build a player instead
  // of using the previous stage's row.
  m_SceneData = Pellon::TDSceneTable::GetData(sceneId);
  if (m_SceneData) sceneSwitch()->StartLevel(sceneId);
}

void EntityManager::MainPlayerCreatedHandler(GameEventTypes, const engine::ValueList& args) {
  if (args.empty()) return;
  const int32_t* kind = args[0].TryGet<int32_t>();
  if (!kind || *kind != kReconnect) return;
  // Only a walk-around stage can build the main player again here; elsewhere the network road
  // has already replaced the entities of the objects the server sent again.
  if (!m_SceneData) return;
  if (NetScene* scene0 = NetObjectManager::GetNetScene(0)) {
    // Both positions are emptied before CreateMainPlayer reads them, so values left from before
    // the reconnect do not place the player.
    scene0->SetProperty("FortressPos", engine::Value(std::string()));
    scene0->SetProperty("MainPlayerPos", engine::Value(std::string()));
  }
  // Must come before CreateMainPlayer, which returns at once while a main player is still
  // registered.
  RemoveAll();
  CreateMainPlayer();
  if (MainPlayer() && m_SceneData) StartRoutine(WaitForSwitchMainPlayer());
}

void EntityManager::CreateScene(int32_t sceneID) {
  if (sceneSwitch()) sceneSwitch()->StartLevel(sceneID);
}
