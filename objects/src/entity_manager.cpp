/*
 * Turns network objects into scene entities and keeps them in a static map keyed by object id.
 * CreateEntityFromNetObject builds the component configured for an object's config id and binds it
 * through InitEntity; filing it with AddEntity is a separate step that needs the id set by then.
 * Removal takes the entry out of the map before the entity destroys its scene object. The map
 * holds handles that can turn null while their entry remains, so look-ups must expect null. Scene
 * changes go through a switch pointer that may be unset.
 */
#include "objects/entity_manager.h"

#include <cmath>

#include "core/mvc/facade.h"
#include "engine/camera.h"
#include "engine/format.h"
#include "engine/math/quaternion.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "objects/net_object.h"
#include "objects/server_engine_data_manager.h"
#include "objects_log.h"

// Lets go of the static state when the engine resets. Clearing the map calls no Remove() on the
// entities.
struct EntityManagerReset {
  static void Reset() {
    EntityManager::SetSceneSwitch(nullptr);
    EntityManager::entityMap.clear();
  }
};
ENGINE_RESET_HOOK(&EntityManagerReset::Reset);

// ---- BaseEntity ----

void BaseEntity::InitEntity(NetObjectPtr object) {
  // A null object is stored too; the id, the name and the ready flag then stay as they were.
  m_NetObject = std::move(object);
  if (!m_NetObject) return;
  m_ID = m_NetObject->ID();
  owner().SetName(engine::Format("{0} - {1}", m_NetObject->ConfigID(), m_ID));
  // Nothing to load yet: the entity is ready at once.
  m_Ready = true;
}

void BaseEntity::Remove() { OnRemove(); }

void BaseEntity::OnRemove() { engine::DestroyNow(owner()); }

engine::Vector3 BaseEntity::Position() const { return transform().position(); }

void BaseEntity::SetPosition(engine::Vector3 position) { transform().SetPosition(position); }

void BaseEntity::SetOrient(engine::Vector3 direction, bool /*immediate*/) {
  // Height is dropped so that the entity turns in the horizontal plane. A direction of (0, 5, 0)
  // becomes zero, has no heading and leaves the rotation alone.
  direction.y = 0;
  if (direction.x == 0 && direction.z == 0) return;
  transform().SetRotation(engine::Quaternion::LookRotation(direction, engine::Vector3::up));
}

void BaseEntity::SetOrient(float angle, bool immediate) {
  // The angle is in radians from the x axis toward z: 0 faces +x, a quarter turn faces +z.
  SetOrient(engine::Vector3{std::cos(angle), 0, std::sin(angle)}, immediate);
}

// ---- EntityManager ----

void EntityManager::InitManager() {
  GameEventManager::RegisterEvent(GameEventTypes::OnCreateMediator, &EntityManager::OnCreateMediatorHandler);
  GameEventManager::RegisterEvent(GameEventTypes::OnLogout, &EntityManager::OnLogoutHandler);
}

// A player set explicitly wins; otherwise the entity filed under the main player's id is looked up
// anew at each call.
PlayerEntity* EntityManager::MainPlayer() const {
  if (PlayerEntity* set = m_MainPlayer.get()) return set;
  return GetEntity<PlayerEntity>(NetObjectManager::MainPlayerID());
}

BaseEntity* EntityManager::CreateEntityFromNetObject(const NetObjectPtr& object) {
  if (!object) return nullptr;
  EntityClass type = ServerEngineDataManager::GetEntityTypeByConfigID(object->ConfigID());
  if (!type) return nullptr;
  auto& go = engine::SceneObject::Create(std::string(type.typeName));
  auto* entity = dynamic_cast<BaseEntity*>(go.AddComponentByName(type.typeName));
  if (!entity) {
    objects_log::Error("[EntityManager] " + std::string(type.typeName) + " is not an entity type");
    // The scene object already exists here and would stay behind in the world without its entity.
    engine::DestroyNow(go);
    return nullptr;
  }
  entity->InitEntity(object);
  return entity;
}

void EntityManager::AddEntity(BaseEntity* entity) {
  if (!entity) return;
  const int64_t id = entity->ID();
  auto it = entityMap.find(id);
  if (it != entityMap.end()) {
    BaseEntity* old = it->second.get();
    if (old == entity) return;
    objects_log::Warn("[EntityManager] Entity " + std::to_string(id) + " shown again: the old one is replaced");
    // Erased first, so that code run by Remove() no longer finds the old entity, and because
    // emplace below would not overwrite an existing key.
    entityMap.erase(it);
    if (old) old->Remove();
  }
  entityMap.emplace(id, engine::Ref<BaseEntity>(entity));
}

bool EntityManager::IsExits(int64_t id) {
  auto it = entityMap.find(id);
  return it != entityMap.end() && it->second.get() != nullptr;
}

void EntityManager::RemoveEntity(int64_t id) {
  auto it = entityMap.find(id);
  if (it == entityMap.end()) return;
  BaseEntity* entity = it->second.get();
  entityMap.erase(it);
  if (entity) entity->Remove();
}

BaseEntity* EntityManager::GetEntity(int64_t id) {
  auto it = entityMap.find(id);
  return it == entityMap.end() ? nullptr : it->second.get();
}

// Counts entries whose handle has gone null as well, so it can exceed the number of ids for which
// IsExits is true.
size_t EntityManager::EntityCount() { return entityMap.size(); }

bool EntityManager::IsRemoveStageObj(NetObject* /*object*/) { return true; }

void EntityManager::OnCreateMediatorHandler(GameEventTypes, const engine::ValueList&) {
  if (Mevric::Patterns::Facade::IsExitPopup()) GameEventManager::RaiseEvent(GameEventTypes::RpgStopMove, {});
}

void EntityManager::OnLogoutHandler(GameEventTypes, const engine::ValueList&) {
  if (s_sceneSwitch) s_sceneSwitch->OnLogout();
}

void EntityManager::CreateScene(int32_t sceneID) {
  if (s_sceneSwitch) s_sceneSwitch->StartLevel(sceneID);
}

engine::Routine EntityManager::WaitForMainPlayer() {
  for (;;) {
    // Tested again each frame, so leaving the RPG stage ends the wait without marking a main
    // player.
    if (!s_sceneSwitch || !s_sceneSwitch->IsStageRpg()) co_return;
    PlayerEntity* player = MainPlayer();
    if (player && player->Ready() && engine::Camera::Main()) {
      player->SetMainPlayer();
      co_return;
    }
    co_await engine::NextFrame{};
  }
}
