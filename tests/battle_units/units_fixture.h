#pragma once
// Soldier models as the sample content builds them (a baked animator with the battle states,
// "WeaponNode", "CenterNode", "DeadEffect", "Shadow") and two fixed cameras.
#include <memory>
#include <string>

#include "battle_view/units/army_unit.h"
#include "city/gpu_animator.h"
#include "engine/camera.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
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

// A model: root "soldier_1001" with the animator's object "Model" and the named nodes.
inline engine::SceneObject& MakeSoldier(const std::string& name = "soldier_1001") {
  engine::Shaders::Add(std::string(GpuAnimator::kGrayShader));
  auto& root = engine::SceneObject::Create(name);
  auto& model = engine::SceneObject::Create("Model");
  model.transform().SetParent(&root.transform(), false);
  model.SetActive(false);
  auto& r = model.AddComponent<engine::MeshRenderer>();
  r.SetSharedMaterial(std::make_shared<engine::Material>(engine::Shaders::Add("Pellon/GpuAnimation"), "soldier"));
  auto& a = model.AddComponent<GpuAnimator>();
  auto text = engine::TextAsset::FromText(kSoldierStates);
  text->SetName(name);
  a.SetConfig(text);
  a.AddAnimation("all", engine::Texture2D::Create("soldier_tex", 4, 4));
  a.render = &r;
  model.SetActive(true);
  a.Init();
  for (const char* child : {"WeaponNode", "CenterNode", "DeadEffect", "Shadow"}) {
    auto& c = engine::SceneObject::Create(child);
    c.transform().SetParent(&root.transform(), false);
    if (std::string(child) == "DeadEffect") c.SetActive(false);
  }
  return root;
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
