#pragma once
// Map-scene input: CameraMovements4 keeps a perspective camera at a set distance back from the
// ground point it looks at (its target), pans it so that the ground under the finger stays
// under it, glides on release, zooms within a range of distances and moves it smoothly to a
// ground point inside a rectangle; TerrainMapClick feeds it the scene's pinch, drag and tap
// gestures and reports taps to the scripts; AutoGotoKingdom sends "EnterKingdom" once, one
// second after the first stage scene. Main thread only.
#include <cstdint>
#include <functional>

#include "core/game_event_types.h"
#include "engine/component.h"
#include "engine/value.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "platform_gestures/gestures.h"
#include "platform_tween/tween.h"

namespace engine {
class Camera;
class Collider;
class SceneObject;
class TypeRegistry;
}  // namespace engine

namespace Tolvane {

class CameraMovements4 final : public engine::Component {
  ENGINE_COMPONENT(CameraMovements4, "CameraMovements4", engine::Component)

 public:
  using Vector3 = engine::Vector3;
  // Ground layer 23 for the view axis, layers 11 and 23 for clicks.
  static constexpr int32_t kGroundMask = 0x800000;
  static constexpr int32_t kClickMask = 0x800800;

  CameraMovements4() = default;

  bool dragEndTween = false;
  float m_CurDistance = 30;
  engine::Vector2 m_DistanceRange{20, 30};
  float m_ZoomFactor = 1;
  float m_GroundBaseY = 0;
  float m_GroundTopY = 100;
  tween::Ease movingEase = tween::Ease::OutQuart;
  engine::Ref<engine::Camera> m_Camera;
  Vector3 m_OriginTargetWPos, cameraOrigin, screenOrigin, m_NowScreenPos, m_PrevScreenPos, m_CurTargetWPos;
  bool isDraging = false;
  bool m_NeedRecalcCameraPos = false;
  float muitl = 3;
  Vector3 m_Min{0, 0, 0}, m_Max{800, 0, 800};
  Vector3 m_ScreenCenter;
  std::function<void(Vector3, engine::SceneObject*)> OnClick;
  std::function<void()> OnMoveEnd;
  std::function<void()> OnMove;
  int m_ZoomLTDescr = 0, moveTLDescr = 0;  // tween ids, 0 for none

  // ---- the scripts ----
  void MoveToCenter(Vector3 pos, float time);
  void StopMove();
  Vector3 GetCenterWorldPos() const { return GetViewWPos(); }

  // ---- the gesture front end ----
  void BeginDrag(Vector3 screenPos);
  void DoDrag(Vector3 screenPos);
  void EndDrag();
  void EndDrag(Vector3 screenPos);
  void Zoom(float dt) { ZoomTo(m_CurDistance - m_ZoomFactor * dt, -1); }
  void ClearZoomTween();
  Vector3 GetTargetWPosByScreen(Vector3 screenPos) const;

  // ---- others ----
  void ZoomTo(float distance, float time);
  void ResetCamera();
  void ResetCameraLimit();
  Vector3 minLimit() const { return m_Min; }
  Vector3 maxLimit() const { return m_Max; }
  void SetMinLimit(Vector3 v) { m_Min = v; }
  void SetMaxLimit(Vector3 v) { m_Max = v; }

  Vector3 GetViewWPos(Vector3 position, Vector3 direction) const;
  Vector3 GetViewWPos() const;
  Vector3 GetWPosHeight(Vector3 wpos) const { return GetViewWPos({wpos.x, m_GroundTopY, wpos.z}, Vector3::down); }
  Vector3 GetHitWorldPos(Vector3 screenPos, float y) const;
  Vector3 CalcCameraPos(Vector3 target, bool set);
  // The end-of-frame placement (the component's late step runs it).
  void Recalculate();

 protected:
  void OnCreated() override { ResetCamera(); }
  void OnStarted() override;
  void OnLateStep() override { Recalculate(); }
  void OnDestroyed() override;

 private:
  void ClearMoveTween();
  void DoMoveByTarget(Vector3 from, Vector3 to, float time);
  void EndDragWithStep(Vector3 step);
  tween::TweenRunner& Tweens() const;
};

class TerrainMapClick final : public engine::Component {
  ENGINE_COMPONENT(TerrainMapClick, "TerrainMapClick", engine::Component)

 public:
  TerrainMapClick() = default;

  engine::Ref<CameraMovements4> drager;
  engine::Ref<engine::Camera> camera;
  std::function<void(engine::Vector3, engine::Collider*)> OnClick;
  engine::Ref<engine::SceneObject> SelecteArea;
  engine::Ref<gestures::PinchRecognizer> pinch;
  engine::Ref<gestures::DragRecognizer> drag;
  engine::Ref<gestures::TapRecognizer> tap;
  bool isPinch = false;
  bool isDrag = false;

  void HideSelectArea();
  engine::Vector3 GetHitWorldPos(const engine::Camera& cam, engine::Vector3 screenPos) const;

  void OnPinch(const gestures::Gesture& g);
  void OnDrag(const gestures::Gesture& g);
  void OnTap(const gestures::Gesture& g);
  // Whether a screen point is over the UI (the UI ray cast at that point, whatever the touch
  // state, so that a tap whose finger is already up still counts).
  static bool OverUi(engine::Vector2 screen);

 protected:
  void OnStarted() override;
  void OnStep() override;
  void OnDestroyed() override;

 private:
  gestures::GestureRecognizer::ListenerId pinchId_ = 0, dragId_ = 0, tapId_ = 0;
};

// What the scene layer answers: whether the current scene is a walk-around stage (types 0
// and 1). The game's scene manager plugs in; unplugged, no scene is one.
struct StageScenePort {
  std::function<bool()> isStageRpg;
  const void* owner = nullptr;  // who plugged in, so that only it unplugs
};

class AutoGotoKingdom final : public engine::Component {
  ENGINE_COMPONENT(AutoGotoKingdom, "AutoGotoKingdom", engine::Component)

 public:
  AutoGotoKingdom() = default;
  bool autoJump = false;
  bool waiting() const { return registered_; }

 protected:
  void OnStarted() override;
  void OnDestroyed() override;

 private:
  void OnEnterScene(GameEventTypes type, const engine::ValueList& args);
  void Unregister();
  bool registered_ = false;
};

void RegisterMapCameraTypes(engine::TypeRegistry& registry);

}  // namespace Tolvane
