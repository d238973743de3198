#pragma once
// Soldier models as the sample content builds them (a baked animator with the battle states,
// "WeaponNode", "CenterNode", "DeadEffect", "Shadow") and two fixed cameras.
#include <memory>
#include <string>

#include "battle_view/units/army_unit.h"
#include "battle_view/units/sample_models.h"
#include "city/gpu_animator.h"
#include "engine/camera.h"
#include "engine/scene_object.h"
#include "engine/transform.h"

namespace units_test {

inline constexpr const char* kSoldierStates = R"({"states":[
  {"name":"idle","time":1.0,"frameCount":10,"loop":true},
  {"name":"run","time":0.8,"frameCount":25,"loop":true},
  {"name":"attack","time":0.5,"frameCount":16,"transition":"idle"},
  {"name":"die","time":1.2,"frameCount":20},
  {"name":"fightback","time":0.4,"frameCount":12,"transition":"idle"},
  {"name":"flownloop","time":0.5,"frameCount":10,"loop":true},
  {"name":"flownup","time":0.5,"frameCount":10,"transition":"idle"},
  {"name":"flownend","time":0.6,"frameCount":12}]})";

// A model: root "soldier_1001" with the animator's object "Model" and the named nodes, built
// as the sample content builds its soldiers, with the short state list above.
inline engine::SceneObject& MakeSoldier(const std::string& name = "soldier_1001") {
  return battle_view::MakeSampleSoldier(name, kSoldierStates);
}

// Two cameras: the battle camera and the UI camera, either one of the same kind placed apart.
struct Cameras {
  engine::Camera* world = nullptr;
  engine::Camera* ui = nullptr;
};
inline Cameras MakeCameras(bool orthographic, engine::Vector3 uiShift) {
  Cameras c;
  auto& w = engine::SceneObject::Create("BattleCamera");
  c.world = &w.AddComponent<engine::Camera>();
  c.world->orthographic = orthographic;
  w.transform().SetPosition({0, 0, -20});
  auto& u = engine::SceneObject::Create("UICamera");
  c.ui = &u.AddComponent<engine::Camera>();
  c.ui->orthographic = orthographic;
  u.transform().SetPosition(engine::Vector3(0, 0, -20) + uiShift);
  return c;
}

}  // namespace units_test
