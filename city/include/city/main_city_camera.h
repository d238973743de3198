#pragma once
// The main city's camera: MainCityCameraMovement2 pans the scene camera over the city ground
// (glide after a quick release, spring back into the bounds), zooms it along its line of sight
// to another height, tilts it into a far view past a line near one side of the city, and
// focuses it on a chosen building. MainCityMapClick turns the city's pinch, drag and tap
// gestures into those calls and reports taps on the building layer (8). Moves run on the tween
// library; main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "platform_gestures/gestures.h"
#include "platform_tween/tween.h"

namespace engine {
class Camera;
class SceneObject;
class TypeRegistry;
}  // namespace engine

namespace Pellon {
class TDBuilding;
}

enum class MaincityCameraState : int32_t { None = 0, Choose = 1, Normal = 2, Far = 3, CancelChoose = 4 };

class MainCityCameraMovement2 final : public engine::Component {
  ENGINE_COMPONENT(MainCityCameraMovement2, "MainCityCameraMovement2", engine::Component)

 public:
  using Vector3 = engine::Vector3;
  MainCityCameraMovement2() = default;

  // One parameter set (the active one, and the two stored copies).
  struct Params {
    float moveBackDistance = 0.9f, farMoveBackDistance = 0.9f, moveBackTime = 0;
    float chooseAcc = 0.4f, chooseOriginalSpeed = 0.4f, cancelAcc = 0.4f, cancelOriginalSpeed = 0.4f;
    float minDistance = 0, maxDistance = 0;
    float zoomDistanceMulti = 60, dragMultiX = 3, dragMultiZ = 3, dragDistanceMultiX = 3, dragDistanceMultiZ = 3;
    float dragScrollDistanceMulti = 3, dragMinDistance = 25, lineX = 25;
    float farRotXMulti = 0.03f, farRotXSecondMulti = 0.03f, farRotXSecondDistance = 200;
  };

  engine::Ref<engine::Camera> m_Camera;
  engine::Ref<engine::SceneObject> farMaxCamera, originalCamera, backGroundPlane, useForMoveGO;
  tween::Ease movingEase = tween::Ease::OutQuart;
  bool canUseMouse = false;
  bool hasSelectBuild = false;
  bool hasCancelBuild = false;
  bool isDraging = false;
  Vector3 viewMin{0, 0, 0}, viewMax{800, 0, 800};
  Params p;  // the active set: the scripts read and write each value by name
  Vector3 moveMin, moveMax;
  float curDistance = 0;
  float cancelUpDistance = 0;
  float farMaxCameraY = 0;
  float startFarHeight = 0;

  // Name-plate parameters, for the scripts only.
  float chooseScale = 3, farScale = 3, originalNameScale = 3, originalLevelScale = 3, originalProgressScale = 3,
        originalTipScale = 3, nameInfoMulti = 3, levelMulti = 3, progressMulti = 3, tipMulti = 3;
  float nameInfoMinScale = 0.3f, nameInfoMaxScale = 0.3f, levelInfoMinScale = 0.3f, levelInfoMaxScale = 0.3f,
        progressMinScale = 0.3f, progressMaxScale = 0.3f, tipMinScale = 0.3f, tipMaxScale = 0.3f;
  float soundMulti = 0;

  std::function<void(float)> OnZoom;
  std::function<void()> OnMove;
  std::function<void(float)> OnMove2;
  int32_t selectBuildID = 0;
  MaincityCameraState cameraState = MaincityCameraState::None;
  Vector3 m_NowScreenPos, m_PrevScreenPos;
  std::shared_ptr<const Pellon::TDBuilding> tdBuild;
  Vector3 screenCenter;
  Vector3 changeFarLine;
  Vector3 farMaxViewPos;
  Vector3 farMinDynamicCameraPos, farMaxDynamicCameraPos;
  Params mobile_, pc_;  // the stored sets; Init takes the mobile one, the pc one is never read
  int moveTLDescr = 0, moveTLDescr2 = 0, m_ZoomLTDescr = 0;  // tween ids, 0 for none

  // ---- the scripts ----
  void MoveToCenter2(Vector3 pos);
  void ZoomByLt(float time);
  void CleanCameraProcess();
  void SetCameraState(MaincityCameraState state) { cameraState = state; }
  MaincityCameraState CameraState() const { return cameraState; }
  // The collider name is a letter and the building position ("a12"): false, with an error line
  // naming it, when the rest is not a whole number (nothing changes then).
  bool SetSelectBuildByPos(std::string_view colliderName);
  void SetSelectBuildByBuildID(int32_t id);
  float CurDistance() const { return curDistance; }
  float MinDistance() const { return p.minDistance; }
  float MaxDistance() const { return p.maxDistance; }

  // ---- the gesture front end ----
  void BeginDrag(Vector3 screenPos);
  void DoDrag(Vector3 screenPos);
  void EndDrag();
  void EndDrag(Vector3 screenPos);
  void StopMove();
  void BeginZoom();
  void ZoomTo(float distance, float time);
  void EndZoom();

  // ---- others ----
  void Init();
  void InitPlatformData() { p = mobile_; }
  void EndMove();
  void Zoom(float dt) { ZoomTo(curDistance - p.zoomDistanceMulti * dt, -1); }
  Vector3 GetTargetWPosByScreen(Vector3 screenPos) const;
  void StartMoveBack() {}

  // Geometry, public for the older mover and tests.
  Vector3 GetHitWorldPos(const engine::Camera& camera, Vector3 screenPos, float y) const;
  // The camera position at height y whose line of sight (with node's orientation, the scene
  // camera's when null) passes through target.
  Vector3 CalCameraPos(Vector3 target, float y, const engine::SceneObject* node = nullptr) const;
  Vector3 CalRangeByDynaic(Vector3 v) const;
  Vector3 CalCameraMoveDis(Vector3 step) const;
  Vector3 ChangeCameraPos(Vector3 from, Vector3 to) const;
  void SetMoveRange(float y);
  void SetOriginalMoveRange(float y);
  void Clamp(Vector3& v, Vector3 min, Vector3 max);
  bool ClampMoveBack(Vector3& v) const;
  void SetFarMaxViewPos();
  // Seconds of a focus move to target (0: at once).
  double CalSelectTime(Vector3 target) const;
  float CalZoomDistance();

 protected:
  void OnStarted() override { Init(); }
  void OnDestroyed() override;

 private:
  float CameraHeight() const;
  float GroundY() const;
  void DoMove(Vector3 target, float time);
  void DragMoveCamera(Vector3 target, float time);
  void DragMoveUpdate();
  void MoveBack();
  void DoMoveByFar(Vector3 from, Vector3 to, Vector3& target);
  void ChangeCameraRotation(float dy);
  void ChangeCameraFarHigh(Vector3& target) const;
  void CheckFar2Normal();
  void SetCurDistance();
  void ClearMoveTween();
  void ClearZoomTween();
  void SendRefreshUIScale();
  void SetUseForMove(Vector3 pos, float h);
  // The chosen row's three-part choose position; none when empty or not three parts; false
  // (logged) when a part is not a number.
  bool ChooseBuildOffset(std::optional<Vector3>& out) const;
  tween::TweenRunner& Tweens() const;
};

class MainCityMapClick final : public engine::Component {
  ENGINE_COMPONENT(MainCityMapClick, "MainCityMapClick", engine::Component)

 public:
  MainCityMapClick() = default;

  engine::Ref<MainCityCameraMovement2> movement;
  engine::Ref<engine::Camera> camera;
  std::function<void(engine::SceneObject*)> OnClick;
  engine::Ref<gestures::PinchRecognizer> pinch;
  engine::Ref<gestures::TapRecognizer> tap;
  engine::Ref<gestures::DragRecognizer> drag;
  bool isPinch = false;
  bool isDrag = false;

  // The recognisers' handlers (the subscriptions made before the first frame call them).
  void OnPinch(const gestures::Gesture& g);
  void OnDrag(const gestures::Gesture& g);
  void OnTap(const gestures::Gesture& g);

 protected:
  void OnStarted() override;
  void OnDestroyed() override;

 private:
  gestures::GestureRecognizer::ListenerId pinchId_ = 0, tapId_ = 0, dragId_ = 0;
};

void RegisterMainCityCameraTypes(engine::TypeRegistry& registry);
