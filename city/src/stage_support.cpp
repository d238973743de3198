#include "city/stage_support.h"

#include "core/game_event_manager.h"
#include "engine/render.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"

void GuideGoal::OnEnabled() { StartRoutine(Announce()); }

engine::Routine GuideGoal::Announce() {
  co_await engine::Seconds{0.1f};
  engine::Transform* parent = transform().parent();
  if (!parent) co_return;
  GameEventManager::RaiseEvent(GameEventTypes::AddGuideUI,
                               {engine::Value(parent->owner().name()), engine::Value(engine::Ref<engine::Transform>(parent))});
}

void StageCameraStateController::OnStarted() {
  if (engine::SceneObject* o = backGroundScreenObj.get()) bgRender = engine::Ref<engine::Renderer>(o->GetComponent<engine::Renderer>());
}

void StageCameraStateController::ShowPlayer() {
  if (engine::Renderer* r = bgRender.get()) r->SetSharedMaterial(playerMat);
}

void StageCameraStateController::ShowStaticBgTex() {
  if (engine::Renderer* r = bgRender.get()) r->SetSharedMaterial(staticTexMat);
}

void CameraStateController::OnStarted() {
  if (engine::SceneObject* o = backGroundScreenObj.get()) bgRender = engine::Ref<engine::Renderer>(o->GetComponent<engine::Renderer>());
}

// Each switch assigns its material once.
void CameraStateController::OnStep() {
  engine::Renderer* r = bgRender.get();
  if (!r) return;
  if (isShowPlayer) {
    if (bHasBgScreenMat) return;
    r->SetSharedMaterial(mat_bgScreen);
    bHasBgScreenMat = true;
    bHasUVMat = false;
  } else {
    if (bHasUVMat) return;
    r->SetSharedMaterial(mat_UV);
    bHasUVMat = true;
    bHasBgScreenMat = false;
  }
}

void RegisterStageSupportTypes(engine::TypeRegistry& registry) {
  registry.Add<GuideGoal>();
  registry.Add<StageCameraStateController>();
  registry.Add<CameraStateController>();
}
