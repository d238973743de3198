#pragma once
// The earlier camera movers, which only their own engine hooks drive when a scene holds them:
// MainCityCameraMovement (the first main-city camera: zoom as a distance along the line of
// sight, drags that grab the ground) and CameraMovements / CameraMovements2 (drag movers of an
// orthographic camera that read the mouse themselves). Main thread only.
#include <cstdint>
#include <functional>

#include "city/main_city_camera.h"
#include "engine/component.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "platform_tween/tween.h"

namespace engine {
class Camera;
class SceneObject;
class TypeRegistry;
}  // namespace engine

class MainCityCameraMovement final : public engine::Component {
  ENGINE_COMPONENT(MainCityCameraMovement, "MainCityCameraMovement", engine::Component)

 public:
  using Vector3 = engine::Vector3;
  // Where the camera starts.
  static constexpr Vector3 kStartPosition{515.63f, 460.36f, -526.35f};
  MainCityCameraMovement() = default;

  int32_t layerMask = 0;
  bool controlBySelf = false, dragEndTween = false;
  tween::Ease movingEase = tween::Ease::OutQuart;
  engine::Ref<engine::Camera> m_Camera;
  engine::Ref<engine::SceneObject> backGroundPlane;
  Vector3 m_CameraMin{0, 0, 0}, m_CameraMax{800, 0, 800};
  Vector3 m_InitRotation;
  Vector3 m_Min{0, 0, 0}, m_Max{800, 0, 800};
  float m_GroundBaseY = 50, m_buildDistance = 240, m_cancelNearDistance = 270;
  engine::Vector2 m_ZoomRange{20, 30};
  float dragMinDistance = 25, dragDistanceMulti = 3, zoomDistance = 25, zoomDistanceMulti = 3;
  float nameInfoMulti = 3, progressMulti = 3, tipMulti = 3;
  float nameInfoMinScale = 0.3f, nameInfoMaxScale = 0.3f, progressMinScale = 0.3f, progressMaxScale = 0.3f,
        tipMinScale = 0.3f, tipMaxScale = 0.3f, soundMulti = 0;
  MaincityCameraState cameraState = MaincityCameraState::None;
  float groungY = 0;
  Vector3 dragCameraOrigin, dragScreenOrigin, dragNow, dragPrev, zoomCenter, startPosition;
  std::function<void(Vector3, engine::SceneObject*)> OnClick;
  std::function<void(float)> OnStretch;
  std::function<void()> OnMoveEnd, OnMove;
  bool hasSelectBuild = false, canUseMouse = false;
  int moveTween = 0, zoomTween = 0;

  engine::Vector2 ZoomRange() const { return m_ZoomRange; }
  float ZoomDistance() const { return zoomDistance; }
  MaincityCameraState CameraState() const { return cameraState; }
  void SetCameraState(MaincityCameraState s) { cameraState = s; }

  void Reset();
  void BeginZoom();
  void ZoomTo(float distance, float time);
  void ZoomByLt(float time);
  void BeginDrag(Vector3 screenPos);
  void DoDrag(Vector3 screenPos);
  void EndDrag();
  void EndDrag(Vector3 screenPos);
  void MoveToCenter2(Vector3 pos, float time);
  void EndMove();
  void StopMove();
  // The ground under a screen point by a physics ray (layer 8); without a hit, an error line and
  // the plane at m_GroundBaseY.
  Vector3 GroundByPhysics(Vector3 screenPos) const;
  Vector3 GroundOnPlane(Vector3 screenPos, float y) const;

 protected:
  void OnStarted() override { Reset(); }
  void OnDestroyed() override;

 private:
  Vector3 Forward() const;
  Vector3 ScreenCentre() const;
  void SetPanBounds();
  void ClampPan(Vector3& p) const;
  void Glide(Vector3 step, bool byPhysics);
  void MoveTween(Vector3 to, float time, std::function<void()> done);
  void ClearMoveTween();
};

// Drag movers of an orthographic camera over the plane y = 0, read from the mouse each frame.
class CameraMovements : public engine::Component {
  ENGINE_COMPONENT(CameraMovements, "CameraMovements", engine::Component)

 public:
  using Vector3 = engine::Vector3;
  CameraMovements() = default;

  engine::Ref<engine::Camera> _camera;
  float panSpeed = 2, zoomMin = 1, zoomMax = 15, zoomAmount = 1, moveSmooth = 0.1f, smoothTime = 0.3f;
  float cameraStopSpeed = 10;
  Vector3 minLimit{0, 0, 0}, maxLimit{500, 500, 500};
  float x = 0, y = 0, width = 0, height = 0;  // the viewport rectangle taken at the start
  Vector3 dragOrigin, dragLast;
  Vector3 speed;
  bool hasSpeed = false;
  bool tweenEnd = false;
  bool dragging = false;

  void SetCameraLimit(Vector3 min, Vector3 max);
  Vector3 GroundPoint(engine::Vector2 screen) const;
  bool ClampNode(Vector3& p) const;
  // One frame of the mover (its late step runs it).
  virtual void Frame();

 protected:
  // How many steps ahead a release glides.
  virtual float GlideSteps() const { return 10; }
  void OnCreated() override { TakeViewport(); }
  void OnStarted() override { TakeViewport(); }
  void OnLateStep() override { Frame(); }
  void TakeViewport();
  void DragStep(engine::Vector2 mouse);
  void Release(engine::Vector2 mouse);
  void GlideStep();
  Vector3 glideTarget_;
  engine::Vector2 prevMouse_;
};

class CameraMovements2 final : public CameraMovements {
  ENGINE_COMPONENT(CameraMovements2, "CameraMovements2", CameraMovements)

 public:
  CameraMovements2() = default;
  bool CheckDrag = true;
  int32_t layerMask = -1, touchLayerMask = 0;
  bool tweenEndWorldPos = false;
  bool isDown = false;
  std::function<void(Vector3, engine::SceneObject*)> OnClick;

  void MoveToCenter(Vector3 pos);
  void Frame() override;

 protected:
  float GlideSteps() const override { return 5; }

 private:
  engine::Vector2 pressAt_;
};

void RegisterOlderCityMoverTypes(engine::TypeRegistry& registry);
