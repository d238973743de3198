#pragma once
// Port: what the server-object messages ask of the scene entities, which live in the layer above
// and plug in here (the entity manager when it is made). Without one, objects come and go
// without entities. Main thread.
#include <cstdint>

#include "engine/math/vector3.h"
#include "objects/net_object.h"

class IObjectEntities {
 public:
  virtual ~IObjectEntities() = default;
  // The type of the current scene row; -1 without a row or scene switch.
  virtual int32_t SceneType() const = 0;
  // A walk-around scene of that config id was entered: its level starts.
  virtual void CreateScene(int32_t sceneConfigId) = 0;
  // Starts loading the walk-around stage of that id.
  virtual void LoadStage(int32_t stageId) = 0;
  // Whether a stage object leaving view 1 goes at once; false keeps it for its last act.
  virtual bool IsRemoveStageObj(NetObject* object) = 0;
  // Removes the entity shown for the id; nothing when there is none.
  virtual void RemoveEntity(int64_t id) = 0;
  // Shows the object by the entity class bound to its config id, placed and turned (angle in
  // radians from the x axis towards the z axis); false when no entity could be made.
  virtual bool ShowObject(const NetObjectPtr& object, engine::Vector3 position, float orient) = 0;
};
