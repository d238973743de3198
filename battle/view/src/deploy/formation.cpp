/*
 * Places the soldier models of a deployment group and makes battle units for them. LoadCharacter
 * fetches the model template, PlaceFormation copies it once per soldier through PlaceOne, and
 * MakeSoldierViews then binds a unit to each live model, using the factory that ViewFactory
 * returns when units are wanted. DeployClassState supplies that factory and also remembers which
 * formation gaps have been logged.
 */
#include "formation.h"

#include <cmath>

#include "battle_view/deploy/deploy_figures.h"
#include "battle_view/deploy/deploy_state.h"
#include "battle_view/units/game_unit_factory.h"
#include "battle_sim/battle/unit.h"
#include "city/gpu_animator.h"
#include "engine/bundles.h"
#include "engine/console.h"
#include "engine/format.h"
#include "engine/math/quaternion.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "resources/resource_manager.h"

namespace deploy_detail {

namespace {

constexpr int kGroundLayer = 21;

// Walks the whole hierarchy, so that the child objects of a model end up on the same layer as its
// root.
void SetLayerBelow(engine::SceneObject& o, int layer) {
  o.SetLayer(layer);
  for (engine::Transform* c : o.transform().children()) SetLayerBelow(c->owner(), layer);
}

}  // namespace

// Returns null when no copy could be made. The position is set after parenting and in world space,
// while the scale is local and so combines with that of the parent.
engine::SceneObject* PlaceOne(const engine::SceneObject& tmpl, engine::Vector3 pos, bool mirrored, engine::Transform* parent,
                              float scale) {
  engine::SceneObject* model = engine::Instantiate(tmpl, parent).get();
  if (!model) return nullptr;
  model->SetActive(true);
  model->transform().SetPositionAndRotation(pos, engine::Quaternion::Euler(0, mirrored ? 180.0f : 0.0f, 0));
  // A scale that is not positive would turn the model inside out or hide it.
  const float s = scale > 0 && std::isfinite(scale) ? scale : 1.0f;
  model->transform().SetLocalScale({s, s, s});
  SetLayerBelow(*model, kGroundLayer);
  return model;
}

void PlaceFormation(const engine::SceneObject& tmpl, const std::vector<std::array<float, 2>>& offsets, int32_t num,
                    const Formation& f, std::vector<engine::Ref<engine::SceneObject>>& out) {
  // insert().second is true only the first time a group and count pair is seen, which limits the
  // warning to one. Without a deployment state nothing is logged, but the models are still placed.
  if (static_cast<int64_t>(offsets.size()) < num)
    if (DeployClassState* s = DeployClassState::Get(); s && s->missingFormations.insert({f.group, num}).second)
      engine::Console::Current().Write(engine::Channel::Warning,
                                       "[RpgArmyGroup] formation group " + std::to_string(f.group) + " has " +
                                           std::to_string(offsets.size()) + " of " + std::to_string(num) +
                                           " positions; the rest stand at (0, 0)");
  for (int32_t i = 0; i < num; ++i) {
    const auto off = static_cast<size_t>(i) < offsets.size() ? offsets[static_cast<size_t>(i)] : std::array<float, 2>{0, 0};
    // Mirroring flips the depth inside the footprint and leaves x alone. With base z 10, height 4
    // and an offset of 1, a mirrored soldier stands at 13 instead of 11.
    const engine::Vector3 pos = f.mirrored ? engine::Vector3(f.base.x + off[0], f.base.y, f.base.z + f.height - off[1])
                                           : engine::Vector3(f.base.x + off[0], f.base.y, f.base.z + off[1]);
    engine::SceneObject* model = PlaceOne(tmpl, pos, f.mirrored, f.parent, f.scale);
    if (!model) continue;
    out.emplace_back(model);
    if (GpuAnimator* a = model->GetComponentBelow<GpuAnimator>()) a->Init();
    model->AddComponent<ArmyDeployIdle>();
  }
}

const engine::SceneObject* LoadCharacter(const std::string& abName, const std::string& asset, const std::string& who) {
  // Returns null without a log line when the resource manager is not running; a model that cannot
  // be found is logged as an error.
  if (!Tolvane::ResourceManager::IsInitialized()) return nullptr;
  const std::string bundle = engine::Format("characters/{0}", abName);
  auto tmpl = Tolvane::ResourceManager::LoadAsset<engine::TemplateAsset>(bundle, asset, engine::AssetKind::Template);
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(bundle);
  if (!tmpl || !tmpl->root()) {
    engine::Console::Current().Write(engine::Channel::Error, "[" + who + "] no model \"" + asset + "\" in " + bundle);
    return nullptr;
  }
  return tmpl->root();
}

GameUnitFactory* ViewFactory() {
  DeployClassState* s = DeployClassState::Get();
  return s && s->needInitUnit ? s->unitFactory.get() : nullptr;
}

void MakeSoldierViews(GameUnitFactory& factory, const std::vector<engine::Ref<engine::SceneObject>>& models,
                      const Pellon::TDArmy* army, const Pellon::TDArmyInst* inst,
                      const std::shared_ptr<const Pellon::TDArmyPro>& pro, Quarrin::Fix y, Quarrin::Camp camp,
                      std::optional<Quarrin::Fix> level, std::vector<Quarrin::Unit*>& units) {
  if (!pro || (!army && !inst)) return;
  for (const auto& m : models) {
    engine::SceneObject* model = m.get();
    if (!model) continue;
    // The army row wins when both are given. The check at the top guarantees that inst is set
    // whenever army is not.
    Quarrin::Unit* u = army ? factory.CreateArmyUnit(model, *army, pro, 1) : factory.CreateArmyInstUnit(model, *inst, pro, 1);
    // Skipped models and failed units leave no gap, so positions in `units` need not match those
    // in `models`.
    if (!u) continue;
    u->y = y;
    u->camp = camp;
    // With no level given, the unit keeps the one it had on leaving the factory.
    if (level) u->level = *level;
    units.push_back(u);
  }
}

}  // namespace deploy_detail
