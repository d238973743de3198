#pragma once
// The soldiers of a deployment group in formation, shared by the stage and siege groups.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "battle_sim/math/fix.h"

#include "engine/math/vector3.h"
#include "engine/ref.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace Pellon {
class TDArmy;
class TDArmyInst;
class TDArmyPro;
}  // namespace Pellon
namespace Quarrin {
class Unit;
enum class Camp : int32_t;
}  // namespace Quarrin
class GameUnitFactory;

namespace deploy_detail {

struct Formation {
  engine::Vector3 base;  // the group's origin (already lowered by a cell for a mirrored group)
  float height = 0;      // the footprint's depth
  bool mirrored = false;
  engine::Transform* parent = nullptr;
  float scale = 1;
  int32_t group = 0;     // the formation row's group, for the missing-pairs line
};

// `num` copies of the template, each on layer 21 with its baked animator started and an
// entry-idle component; missing pairs stand at (0, 0), logged once per group and count.
void PlaceFormation(const engine::SceneObject& tmpl, const std::vector<std::array<float, 2>>& offsets, int32_t num,
                    const Formation& f, std::vector<engine::Ref<engine::SceneObject>>& out);
// One model at a point, with the facing and layer rules.
engine::SceneObject* PlaceOne(const engine::SceneObject& tmpl, engine::Vector3 pos, bool mirrored, engine::Transform* parent,
                              float scale);
// The model template "characters/{abName}" / asset, the bundle released at once; null (logged).
const engine::SceneObject* LoadCharacter(const std::string& abName, const std::string& asset, const std::string& who);

// The unit factory the loaders make views through while the deployment's state asks for
// views; null otherwise (models only).
GameUnitFactory* ViewFactory();
// One soldier view per live model through the factory, bound to it, standing at height `y`
// on `camp` (with `level` when given); appended to `units`. A missing row makes none.
void MakeSoldierViews(GameUnitFactory& factory, const std::vector<engine::Ref<engine::SceneObject>>& models,
                      const Pellon::TDArmy* army, const Pellon::TDArmyInst* inst,
                      const std::shared_ptr<const Pellon::TDArmyPro>& pro, Quarrin::Fix y, Quarrin::Camp camp,
                      std::optional<Quarrin::Fix> level, std::vector<Quarrin::Unit*>& units);

}  // namespace deploy_detail
