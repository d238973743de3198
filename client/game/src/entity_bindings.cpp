// Scene entities as scripts reach them: found by id, by config id or by a property, the main
// player's entity, and an entity's id, server object, position and state.
#include "entity_bindings.h"

#include <string>
#include <vector>

#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "entities/base_entity.h"
#include "entities/entity_kinds.h"
#include "entities/entity_manager.h"

namespace {

BaseEntity& Need(BaseEntity* e) {
  if (!e) throw script::BindingError("the entity is null");
  return *e;
}

engine::ValueList Handles(const std::vector<BaseEntity*>& list) {
  engine::ValueList out;
  for (BaseEntity* e : list) out.push_back(engine::Value(engine::Ref<engine::EngineObject>(e)));
  return out;
}

}  // namespace

void RegisterEntityBindings(const std::shared_ptr<Tolvane::Script::AppDomain>& domain) {
  Tolvane::Script::BindingTable t(domain);
  t.Class("EntityManager")
      .Function("GetEntity", [](int64_t id) { return EntityManager::GetEntity(id); })
      .Function("MainPlayerEntity", []() -> BaseEntity* { return EntityManager::MainPlayerEntity(); })
      .Function("IsMainPlayer", [](BaseEntity* e) { return EntityManager::IsMainPlayer(e); })
      .Function("GetEntityList", [](std::string property, std::string value) {
        return Handles(EntityManager::GetEntityList<BaseEntity>(property, value));
      })
      .Function("FindEntitiesByConfigID", [](int32_t configId, int32_t maxCount) {
        std::vector<BaseEntity*> list;
        EntityManager::FindEntitiesByConfigID<BaseEntity>(&list, configId, maxCount);
        return Handles(list);
      });
  t.Class("BaseEntity")
      .Function("ID", [](BaseEntity* e) { return Need(e).ID(); })
      .Function("Ready", [](BaseEntity* e) { return Need(e).Ready(); })
      .Function("GetNetObject", [](BaseEntity* e) { return Need(e).GetNetObject(); })
      .Function("Position", [](BaseEntity* e) { return Need(e).Position(); })
      .Function("Orient", [](BaseEntity* e) { return Need(e).Orient(); })
      .Function("IsMoving", [](BaseEntity* e) { return Need(e).IsMoving(); })
      .Function("SetSelectEffect", [](BaseEntity* e, bool show) { Need(e).SetSelectEffect(show); });
}
