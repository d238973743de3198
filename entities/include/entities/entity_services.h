#pragma once
// The scene entities' state of one client: the entities shown, by id, and the scene layer's
// ports. EntityManager's and BaseEntity's class-wide operations reach the instance installed
// for the thread (Tolvane::Current<EntityServices>); destroying it forgets every entity and
// port. Main thread of its client.
#include <cstdint>
#include <map>

#include "engine/ref.h"
#include "engine/transform.h"
#include "entities/base_entity.h"
#include "entities/selection_define.h"

class ISceneSwitch;

class EntityServices {
 public:
  explicit EntityServices(IEntityStages* stages = nullptr) : stages_(stages) {}
  EntityServices(const EntityServices&) = delete;
  EntityServices& operator=(const EntityServices&) = delete;

  // The instance installed for this thread; without one, a new one owned by the current world
  // (until the world is torn down), for code that runs without a game context.
  static EntityServices& Ensure();
  // As Ensure on the main thread while a world is current; null otherwise.
  static EntityServices* Get();

  // The scene layer is made after the entities and plugs in then; null unplugs.
  void SetSceneSwitch(ISceneSwitch* sceneSwitch) { sceneSwitch_ = sceneSwitch; }
  ISceneSwitch* sceneSwitch() const { return sceneSwitch_; }
  // The walk-around stage layer; null: none.
  void SetStages(IEntityStages* stages) { stages_ = stages; }
  IEntityStages* stages() const { return stages_; }

  std::map<int64_t, engine::Ref<BaseEntity>>& entities() { return entities_; }
  // The selection marker's scale rule.
  SelectionDefine::Scale selection;
  // The zoom step of the main player's pinch in progress (0 without one), the path markers'
  // shared parent, and the animators' hashed "run" flag (0 until it is looked up).
  float pinchValue = 0;
  engine::Ref<engine::Transform> pathRoot;
  int32_t runHash = 0;

 private:
  IEntityStages* stages_ = nullptr;
  ISceneSwitch* sceneSwitch_ = nullptr;
  std::map<int64_t, engine::Ref<BaseEntity>> entities_;
};
