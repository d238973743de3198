#include "fx/effect_manager.h"

#include <algorithm>
#include <string>

#include "engine/transform.h"
#include "engine/world.h"

namespace {
struct EffectManagerReset {
  static void Reset() { EffectManager::ResetClassState(); }
};
}  // namespace
ENGINE_RESET_HOOK(&EffectManagerReset::Reset);

void EffectObject::Destroy() {
  if (auto* go = sceneObject.get()) engine::DestroyNow(*go);
  sceneObject = {};
}

void EffectObject::StopImmediate() {
  auto self = std::find_if(EffectManager::activeEffects.begin(), EffectManager::activeEffects.end(),
                           [this](const EffectObjectPtr& e) { return e.get() == this; });
  if (auto* go = sceneObject.get()) {
    go->SetActive(false);
    go->transform().SetParent(nullptr, false);
  }
  if (self != EffectManager::activeEffects.end()) {
    EffectManager::pool.push_back(*self);
    EffectManager::activeEffects.erase(self);
  }
}

void EffectObject::SetPos(engine::Vector3 position) {
  if (auto* go = sceneObject.get()) go->transform().SetLocalPosition(position);
}

void EffectObject::SetScale(float scale) {
  ScaleValue = scale;
  if (auto* m = Model.get()) m->transform().SetLocalScale({scale, scale, scale});
}

namespace {
EffectObjectPtr MakeEffect(int32_t effectId) {
  if (effectId <= 0) return nullptr;
  auto e = std::make_shared<EffectObject>();
  e->EffectID = effectId;
  auto& holder = engine::SceneObject::Create("Effect " + std::to_string(effectId));
  auto& model = engine::SceneObject::Create("model");
  model.transform().SetParent(&holder.transform(), false);
  e->sceneObject = engine::Ref<engine::SceneObject>(&holder);
  e->Model = engine::Ref<engine::SceneObject>(&model);
  EffectManager::activeEffects.push_back(e);
  return e;
}
}  // namespace

EffectObjectPtr EffectManager::Play(int32_t effectId, engine::Vector3 position) {
  auto e = MakeEffect(effectId);
  if (e) e->sceneObject->transform().SetPosition(position);
  return e;
}

EffectObjectPtr EffectManager::Play(int32_t effectId, engine::Transform& target) {
  auto e = MakeEffect(effectId);
  if (e) e->sceneObject->transform().SetParent(&target, false);
  return e;
}

void EffectManager::InitManager() {
  GameEventManager::RegisterEvent(GameEventTypes::GameRestart, &EffectManager::OnGameRestartHandler);
  RegisterClearHandlers();
}

void EffectManager::RegisterClearHandlers() {
  GameEventManager::RegisterEvent(GameEventTypes::ExitScene,
                                  static_cast<void (*)(GameEventTypes, const engine::ValueList&)>(&EffectManager::Clear));
  GameEventManager::RegisterEvent(GameEventTypes::ClearEffectAll,
                                  static_cast<void (*)(GameEventTypes, const engine::ValueList&)>(&EffectManager::Clear));
}

void EffectManager::OnGameRestartHandler(GameEventTypes, const engine::ValueList&) { RegisterClearHandlers(); }

void EffectManager::Clear(GameEventTypes, const engine::ValueList&) { Clear(); }

void EffectManager::Clear() {
  auto active = std::move(activeEffects);
  auto pooled = std::move(pool);
  activeEffects.clear();
  pool.clear();
  for (auto& e : active) e->Destroy();
  for (auto& e : pooled) e->Destroy();
}

void EffectManager::ResetClassState() {
  activeEffects.clear();
  pool.clear();
}
