#pragma once
// The deployment's class-wide state: the cached grids, the group registry and the drag arrow.
// One per client (its context installs it) or per world (Tolvane::CurrentOrWorld).
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "engine/ref.h"

namespace engine {
class LineRenderer;
class SceneObject;
}  // namespace engine
class GameUnitFactory;
class RpgArmyGroup;
class RpgDeployGridGroup;
class RpgGridGroupCreator;

struct DeployClassState {
  engine::Ref<RpgDeployGridGroup> playerGrid, enemyGrid;
  // The scene's grid creator (the first one created while none lives).
  engine::Ref<RpgGridGroupCreator> creator;

  bool PlayerIsAttacker = true;
  bool needLoadAsset = true;
  bool needInitUnit = true;
  // The unit factory the loaders make their views and bars through; none: models only.
  engine::Ref<GameUnitFactory> unitFactory;
  // Registered player groups in registration order; none until the first Create.
  std::unique_ptr<std::vector<engine::Ref<RpgArmyGroup>>> playerGroup;
  std::vector<engine::Ref<RpgArmyGroup>> withdrawGroups;
  engine::Ref<engine::SceneObject> selectObj;
  engine::Ref<engine::SceneObject> DeployArrow;
  engine::Ref<engine::LineRenderer> arrowLine;
  bool arrowMissingLogged = false;
  engine::Vector3 beginDragPos;
  std::vector<engine::Vector3> pointList;
  // Formation rows already reported as missing pairs (group, count).
  std::set<std::pair<int32_t, int32_t>> missingFormations;

  // This client's (or world's) state; null without either.
  static DeployClassState* Get();
};
