#include "fx/effect_manager.h"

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
