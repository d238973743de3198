#pragma once
// The battle camera: CameraMovements3 pans the camera so that the ground under the finger
// follows it (within limits derived from a world box), glides after a quick release, moves it
// along its view axis between two heights and animates its field of view;
// BattleCameraController turns the ground's drag, pinch and tap gestures into those moves,
// follows a dragged group and lifts the camera back when the battle begins; ShakeCamera
// jitters the viewport when a skill shakes the screen. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/component.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/type_registry.h"
#include "platform_gestures/gestures.h"

namespace engine {
class Camera;
class Random;
class SceneObject;
class Transform;
}  // namespace engine

// An axis-aligned box by centre and size.
struct WorldBounds {
  static void Describe(engine::TypeBuilder<WorldBounds>& t);
  engine::Vector3 center;
  engine::Vector3 size{500, 0, 500};
  engine::Vector3 min() const { return center - size * 0.5f; }
  engine::Vector3 max() const { return center + size * 0.5f; }
  static WorldBounds FromMinMax(engine::Vector3 mn, engine::Vector3 mx) { return {(mn + mx) * 0.5f, mx - mn}; }
};

// On the battle scene's camera, whose rig holds its settings; the effect factory requests and
// steps it (without one in the scene the factory makes its own).
class ShakeCamera : public engine::Component {
  ENGINE_COMPONENT(ShakeCamera, "ShakeCamera", engine::Component)

 public:
  ShakeCamera() = default;
  static void Describe(engine::TypeBuilder<ShakeCamera>& t);

  bool isShake = false;
  float shakeLv = 3;
  float setShakeTime = 0.2f;
  float shakeFps = 45;
  float fps = 45;
  float shakeTime = 0.2f;
  float frameTime = 0.03f;
  float shakeDelta = 0.005f;
  engine::Ref<engine::Camera> selfCamers;
  engine::Rect changeRect{0, 0, 1, 1};
  // The right and top edges the jitter keeps (taken whole, so that they never drift).
  float rightEdge = 1, topEdge = 1;

  // A request: the level at once, the time only lengthens.
  void Request(float level, float seconds);
  // Once a frame, with the frame time and the engine's random source.
  void Step(float deltaTime, engine::Random& random);

 protected:
  // The remaining time starts at the set one; the camera is the object's own unless one is set.
  void OnCreated() override;
};

class CameraMovements3 : public engine::Component {
  ENGINE_COMPONENT(CameraMovements3, "CameraMovements3", engine::Component)

 public:
  CameraMovements3() = default;
  static void Describe(engine::TypeBuilder<CameraMovements3>& t);

  int32_t layerMask = 0;
  bool controlBySelf = false;
  bool dragEndTween = false;
  float minFOV = 20, maxFOV = 30;
  engine::Ref<engine::Camera> camera;
  engine::Vector3 cameraOrigin, screenOrigin, screenLast, screenLast2;
  bool isDraging = false;
  bool dontClampAxisY = true;
  WorldBounds worldBounds;
  engine::Vector3 minLimit{0, 0, 0}, maxLimit{500, 500, 500};
  std::function<void()> OnMoveEnd, OnMove;
  bool isDown = false;
  float muitl = 3;
  float minY = 0, maxY = 0;

  void SetCameraLimit(engine::Vector3 min, engine::Vector3 max);
  void SetCameraLimit(const WorldBounds& bounds) { SetCameraLimit(bounds.min(), bounds.max()); }
  void ResetCameraLimit() { SetCameraLimit(worldBounds); }
  bool ClampCameraPos(engine::Transform& cameraTransform, engine::Vector3 pos);
  void BeginDrag(engine::Vector3 screenPos);
  void DoDrag(engine::Vector3 screenPos);
  void EndDrag(engine::Vector3 screenPos);
  void EndDrag();
  void MoveForward(float distance);
  void ZoomTo(float fov, float time);
  void Zoom(float delta) { ZoomTo(CurrentFov() - delta, -1); }
  void ClearFovTween() { m_FovTween = {}; }
  void MoveToCenter(engine::Vector3 pos, float time);
  void ClearMoveTween();
  void StopMove();
  // The ground point under a screen point, on the plane at the box's bottom.
  engine::Vector3 GetHitWorldPos(engine::Vector3 screenPos) const;
  engine::Vector3 GetCenterWorldPos() const;
  bool moving() const { return m_Move.active; }
  // Advances the running tweens (the component's step does this with the frame time).
  void AdvanceTweens(float dt);

 protected:
  void OnStarted() override;
  void OnStep() override;
  void OnDestroyed() override;

 private:
  float CurrentFov() const;
  void DoMove(engine::Vector3 screenOld, engine::Vector3 screenNow, engine::Vector3 cameraOld, float time);
  engine::Vector3 ScreenCenter() const;
  // Quartic ease-out moves, stepped here so that the stepped clock gives exact numbers.
  struct MoveTween {
    bool active = false;
    engine::Vector3 from, to;
    float time = 0, duration = 0;
  } m_Move;
  struct FovTween {
    bool active = false;
    float from = 0, to = 0, time = 0, duration = 0;
  } m_FovTween;
};

class BattleCameraController : public engine::Component {
  ENGINE_COMPONENT(BattleCameraController, "BattleCameraController", engine::Component)

 public:
  BattleCameraController() = default;
  static void Describe(engine::TypeBuilder<BattleCameraController>& t);
  // The controller of a rig in the loaded scenes, its rig made active (it waits inactive, so that
  // neither the scene switch nor a deployment moves or uses its camera); null without one.
  static BattleCameraController* FromScene();

  // Gesture states as the recognisers give them.
  enum class State : int32_t { Ready = 0, Started = 1, InProgress = 2, Failed = 3, Ended = 4 };

  engine::Ref<engine::Camera> gameCamera;
  engine::Ref<engine::SceneObject> ground;
  engine::Ref<engine::Transform> m_CameraTranform;
  engine::Ref<CameraMovements3> movement;
  engine::Vector3 m_Delta;
  bool m_Draging = false;
  bool pinching = false;
  bool isRpgMode = false;
  // A deploy group is being dragged (the group sets it; Init clears it).
  bool isArmyDraging = false;
  std::function<void()> beginDragAction, endDragAction;
  bool isFollow = false;
  // Stand-in for the dragged group until groups exist: a transform to keep in view.
  engine::Ref<engine::Transform> followObj;
  engine::Vector3 followPos, cameraPos;
  engine::Vector3 centerView{0.5f, 0.5f, 0.5f};
  // Whether the pointer is over the UI (scripts or tests set it; none: never).
  std::function<bool()> isOverUi;
  // A tap on the ground ("OnArmyGroupSelect" false to the facade); set by the owner.
  std::function<void()> onGroundTap;

  void Init(engine::Camera& camera, engine::SceneObject& ground);
  void EnableDrag(bool enable) { m_DragEnabled = enable; }
  void SetCanDrage(bool can) { m_DragEnabled = can; }
  bool dragEnabled() const { return m_DragEnabled; }
  void Follow(bool follow, engine::Transform* target);
  void BeginBattle();
  bool movingBack() const { return m_MoveBack; }

  // The gesture handlers, with the gesture's state and positions (screen pixels).
  void OnDrag(State state, engine::Vector2 startPosition, engine::Vector2 position, bool startedOnSelectedGroup = false);
  void OnDrag(const gestures::Gesture& g);
  void OnPinch(State state, float delta);
  void OnTap(bool onOwnObject);
  // One frame of the follow and the lift (the component's step).
  void FollowStep();
  void MoveBackStep();

 protected:
  void OnStep() override;
  void OnDestroyed() override;

 private:
  bool OverUi() const { return isOverUi && isOverUi(); }
  void Unhook();
  bool m_DragEnabled = true;
  bool m_MoveBack = false;

 public:
  engine::Ref<gestures::DragRecognizer> drag;
  engine::Ref<gestures::PinchRecognizer> pinch;
  engine::Ref<gestures::TapRecognizer> tap;

 private:
  gestures::GestureRecognizer::ListenerId m_DragId = 0, m_PinchId = 0, m_TapId = 0;
};

// The camera rig's components, for the battle scenes that hold them.
void RegisterBattleCameraTypes(engine::TypeRegistry& registry);
