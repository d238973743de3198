/*
 * Builds a small soldier model in code and fills in what a loaded model lacks, so that the unit
 * views can animate it and turn it gray. MakeSampleSoldier makes the whole object from a state
 * table, while the two Prepare functions work on an existing model and replace nothing that is
 * already set. In each path shaders and materials are put in place before the animator's Init.
 */
#include "battle_view/units/sample_models.h"

#include <memory>

#include "battle_view/units/hero_unit.h"
#include "city/gpu_animator.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/transform.h"

namespace battle_view {

// rowOffset is the state's first row in the animation texture, and frameCount the rows it uses:
// idle has rows 0 to 29, run starts at 30 and attack at 30 + 25 = 55. The last state ends at 210 +
// 19 = 229, the height of the texture made below, so the two must change together. Shoot and throw
// reuse attack's rows, and cast reuses run's.
const char* const kSampleSoldierStates = R"({"states":[
  {"name":"idle","time":1.0,"frameCount":30,"loop":true,"M":64,"N":32,"rowOffset":0,"dataIndex":0},
  {"name":"run","time":0.8,"frameCount":25,"loop":true,"M":64,"N":32,"rowOffset":30,"dataIndex":0},
  {"name":"attack","time":0.5,"frameCount":16,"transition":"idle","M":64,"N":32,"rowOffset":55,"dataIndex":0},
  {"name":"shoot","time":0.5,"frameCount":16,"transition":"idle","M":64,"N":32,"rowOffset":55,"dataIndex":0},
  {"name":"cast","time":0.8,"frameCount":25,"transition":"idle","M":64,"N":32,"rowOffset":30,"dataIndex":0},
  {"name":"throw","time":0.5,"frameCount":16,"transition":"idle","M":64,"N":32,"rowOffset":55,"dataIndex":0},
  {"name":"hit","time":0.3,"frameCount":10,"transition":"idle","M":64,"N":32,"rowOffset":71,"dataIndex":0},
  {"name":"die","time":1.2,"frameCount":38,"M":64,"N":32,"rowOffset":81,"dataIndex":0},
  {"name":"win","time":1.5,"frameCount":47,"loop":true,"M":64,"N":32,"rowOffset":119,"dataIndex":0},
  {"name":"fightback","time":0.4,"frameCount":12,"transition":"idle","M":64,"N":32,"rowOffset":166,"dataIndex":0},
  {"name":"flownloop","time":0.5,"frameCount":16,"loop":true,"M":64,"N":32,"rowOffset":178,"dataIndex":0},
  {"name":"flownup","time":0.5,"frameCount":16,"transition":"idle","M":64,"N":32,"rowOffset":194,"dataIndex":0},
  {"name":"flownend","time":0.6,"frameCount":19,"M":64,"N":32,"rowOffset":210,"dataIndex":0}]})";

engine::SceneObject& MakeSampleSoldier(const std::string& name, const char* states) {
  engine::Shaders::Add(std::string(GpuAnimator::kGrayShader));
  auto& root = engine::SceneObject::Create(name);
  auto& model = engine::SceneObject::Create("Model");
  model.transform().SetParent(&root.transform(), false);
  model.SetActive(false);  // configured before its creation step, as a model asset is
  auto& filter = model.AddComponent<engine::MeshFilter>();
  filter.SetMesh(std::make_shared<engine::Mesh>("soldier"));
  auto& r = model.AddComponent<engine::MeshRenderer>();
  r.SetSharedMaterial(std::make_shared<engine::Material>(engine::Shaders::Add("Pellon/GpuAnimation"), "soldier"));
  auto& a = model.AddComponent<GpuAnimator>();
  auto config = engine::TextAsset::FromText(states);
  config->SetName(name);
  // Config, animation and renderer are handed over while the model is inactive; activation and
  // Init follow.
  a.SetConfig(config);
  a.AddAnimation("soldier", engine::Texture2D::Create("soldier_anim", 64, 229));
  a.render = &r;
  model.SetActive(true);
  a.Init();
  // These hang from the root, not from "Model", because the views look them up from the object
  // they are given. DeadEffect starts hidden, since a turret's death is what switches it on.
  for (const char* child : {"WeaponNode", "CenterNode", "DeadEffect", "Shadow"}) {
    auto& c = engine::SceneObject::Create(child);
    c.transform().SetParent(&root.transform(), false);
    if (std::string(child) == "DeadEffect") c.SetActive(false);
  }
  return root;
}

void PrepareBakedModel(engine::SceneObject& model) {
  engine::Shaders::Add(std::string(GpuAnimator::kGrayShader));
  for (auto* r : model.GetComponentsBelow<engine::MeshRenderer>())
    if (!r->sharedMaterial()) r->SetSharedMaterial(std::make_shared<engine::Material>(engine::Shaders::Add("Pellon/GpuAnimation"), model.name()));
  for (auto* a : model.GetComponentsBelow<GpuAnimator>()) {
    // A template's renderer reference may be left out: the animator's own object's renderer.
    if (!a->render) a->render = a->owner().GetComponent<engine::MeshRenderer>();
    a->Init();
  }
}

void PrepareKindModel(engine::SceneObject& model) {
  // A single GpuAnimator below the model is enough to treat the whole model as baked.
  if (!model.GetComponentsBelow<GpuAnimator>().empty()) return PrepareBakedModel(model);
  engine::Shaders::Add(HeroUnit::kGrayShader);  // what a hero's death greys to
  // The hero shader matters beyond looks: a hero's death turns gray only those skinned materials
  // that use it. Plain mesh parts get "Standard" below and are not part of that change.
  for (auto* r : model.GetComponentsBelow<engine::SkinnedMeshRenderer>())
    if (!r->sharedMaterial())
      r->SetSharedMaterial(std::make_shared<engine::Material>(engine::Shaders::Add(HeroUnit::kHeroShader), model.name()));
  for (auto* r : model.GetComponentsBelow<engine::MeshRenderer>())
    if (!r->sharedMaterial())
      r->SetSharedMaterial(std::make_shared<engine::Material>(engine::Shaders::Add("Standard"), model.name()));
}

}  // namespace battle_view
