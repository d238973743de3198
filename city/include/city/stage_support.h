#pragma once
// Small stage-scene pieces: the guide hook that announces its parent UI element to the tutorial,
// and the two switchers of a background screen's material. Main thread.
#include <memory>

#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"

namespace engine {
class Material;
class Renderer;
class SceneObject;
}  // namespace engine

// Each time it is enabled, raises AddGuideUI (81) with its parent's name and transform 0.1 s
// later, when it still has a parent.
class GuideGoal final : public engine::Component {
  ENGINE_COMPONENT(GuideGoal, "GuideGoal", engine::Component)
 public:
  GuideGoal() = default;
  // Announces every button below the root (depth first) whose object name is one of the guide
  // table's goals, as AddGuideUI (81) with the name and its transform.
  static void RegisterGuideGoal(engine::Transform& root);

 protected:
  void OnEnabled() override;

 private:
  engine::Routine Announce();
};

class StageCameraStateController final : public engine::Component {
  ENGINE_COMPONENT(StageCameraStateController, "StageCameraStateController", engine::Component)
 public:
  StageCameraStateController() = default;
  engine::Ref<engine::SceneObject> backGroundScreenObj;
  std::shared_ptr<engine::Material> playerMat, staticTexMat;
  void ShowPlayer();
  void ShowStaticBgTex();

 protected:
  void OnStarted() override;

 private:
  engine::Ref<engine::Renderer> bgRender;
};

class CameraStateController final : public engine::Component {
  ENGINE_COMPONENT(CameraStateController, "CameraStateController", engine::Component)
 public:
  CameraStateController() = default;
  engine::Ref<engine::SceneObject> backGroundScreenObj;
  std::shared_ptr<engine::Material> mat_bgScreen, mat_UV;
  bool isShowPlayer = true;
  bool bHasBgScreenMat = false, bHasUVMat = false;

 protected:
  void OnStarted() override;
  void OnStep() override;

 private:
  engine::Ref<engine::Renderer> bgRender;
};

void RegisterStageSupportTypes(engine::TypeRegistry& registry);
