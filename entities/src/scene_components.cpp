/*
 * Holds small scene components and the registration of the entity types with the engine. A
 * LocalSceneObject starts with a property map of its own and switches to its net object's map when
 * SetNetObject supplies one.
 */
#include "entities/scene_components.h"

#include "entities/animation_blender.h"
#include "entities/entity_kinds.h"
#include "entities/entity_manager.h"
#include "entities/main_player_control.h"
#include "objects/server_engine_data_manager.h"
#include "entities_log.h"

void ArrayObj::Show() {
  for (auto& r : m_ObjectArray)
    if (auto* o = r.get()) o->SetActive(true);
}

void ArrayObj::Hide() {
  for (auto& r : m_ObjectArray)
    if (auto* o = r.get()) o->SetActive(false);
}

void LocalSceneObject::OnCreated() { m_ArrayDict = std::make_shared<PropertyMap>(); }

// A null object is logged and leaves the current binding in place.
void LocalSceneObject::SetNetObject(NetObjectPtr object) {
  if (!object) {
    entities_log::Error("[LocalSceneObject] SetNetObject without an object");
    return;
  }
  netObj = std::move(object);
  // This pointer shares ownership with netObj while pointing at its property map, so the map stays
  // valid as long as m_ArrayDict is held.
  m_ArrayDict = std::shared_ptr<PropertyMap>(netObj, &netObj->Properties());
}

void RegisterObjectsTypes(engine::TypeRegistry& registry) {
  registry.Add<ArrayObj>();
  registry.Add<ArrayPos>();
  registry.Add<LocalSceneObject>();
  registry.Add<NetObjectManager>();
  registry.Add<ServerEngineDataManager>();
  registry.Add<BaseEntity>();
  RegisterEntityKinds(registry);
  registry.Add<AnimatorAirWall>();
  registry.Add<SelfFuncAct>();
  registry.Add<EntityManager>();
  registry.Add<MainPlayerController>();
  registry.Add<MainPlayerPath>();
  registry.Add<MovementObserver>();
}
