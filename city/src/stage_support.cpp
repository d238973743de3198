/*
 * Raises guide events for buttons and switches the material on a background renderer. A goal
 * object announces its parent shortly after being enabled, while RegisterGuideGoal walks a tree
 * and announces the buttons named in the guide table; both raise AddGuideUI with a name and a weak
 * transform reference. The two camera controllers look up their renderer on start, one changing
 * its material on request and the other on each flip of a flag.
 */
#include "city/stage_support.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/game_event_manager.h"
#include "engine/render.h"
#include "engine/ui_graphics.h"
#include "tables/td_guide.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"

void GuideGoal::OnEnabled() { StartRoutine(Announce()); }

// Waits a tenth of a second before reading the parent, then announces the parent rather than this
// object. Without a parent nothing is raised.
engine::Routine GuideGoal::Announce() {
  co_await engine::Seconds{0.1f};
  engine::Transform* parent = transform().parent();
  if (!parent) co_return;
  GameEventManager::RaiseEvent(GameEventTypes::AddGuideUI,
                               {engine::Value(parent->owner().name()), engine::Value(engine::Ref<engine::Transform>(parent))});
}

// The root itself is not announced, only objects below it.
void GuideGoal::RegisterGuideGoal(engine::Transform& root) {
  const std::vector<std::string>& goals = Pellon::TDGuideTable::GetGuideGoals();
  // Held weakly: an announcement may change or destroy the tree under the walk.
  std::vector<engine::Ref<engine::Transform>> children;
  for (engine::Transform* child : root.children()) children.emplace_back(child);
  for (const auto& held : children) {
    engine::Transform* child = held.get();
    if (!child) continue;
    engine::SceneObject& o = child->owner();
    if (o.GetComponent<engine::Button>() && std::find(goals.begin(), goals.end(), o.name()) != goals.end())
      GameEventManager::RaiseEvent(GameEventTypes::AddGuideUI,
                                   {engine::Value(o.name()), engine::Value(engine::Ref<engine::Transform>(child))});
    // The event above may have destroyed the child, so the reference is tested again. The descent
    // does not depend on a match, as goals may sit under plain objects.
    if (held) RegisterGuideGoal(*held.get());
  }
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
    // Setting one flag and clearing the other lets the next flip of isShowPlayer assign again.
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
