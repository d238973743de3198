#include "objects/entity_manager.h"

#include "core/mvc/facade.h"
#include "engine/camera.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace {
struct EntityManagerReset {
  static void Reset() { EntityManager::SetSceneSwitch(nullptr); }
};
}  // namespace
ENGINE_RESET_HOOK(&EntityManagerReset::Reset);

engine::Vector3 BaseEntity::Position() const { return transform().position(); }

void EntityManager::InitManager() {
  GameEventManager::RegisterEvent(GameEventTypes::OnCreateMediator, &EntityManager::OnCreateMediatorHandler);
  GameEventManager::RegisterEvent(GameEventTypes::OnLogout, &EntityManager::OnLogoutHandler);
}

void EntityManager::OnCreateMediatorHandler(GameEventTypes, const engine::ValueList&) {
  if (Mevric::Patterns::Facade::IsExitPopup()) GameEventManager::RaiseEvent(GameEventTypes::RpgStopMove, {});
}

void EntityManager::OnLogoutHandler(GameEventTypes, const engine::ValueList&) {
  if (s_sceneSwitch) s_sceneSwitch->OnLogout();
}

void EntityManager::CreateScene(int32_t sceneID) {
  if (s_sceneSwitch) s_sceneSwitch->StartLevel(sceneID);
}

engine::Routine EntityManager::WaitForMainPlayer() {
  for (;;) {
    if (!s_sceneSwitch || !s_sceneSwitch->IsStageRpg()) co_return;
    PlayerEntity* player = MainPlayer();
    if (player && player->Ready() && engine::Camera::Main()) {
      player->SetMainPlayer();
      co_return;
    }
    co_await engine::NextFrame{};
  }
}
