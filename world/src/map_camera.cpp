/*
 * Keeps a camera aimed at a ground point from a set distance along its view line, and turns
 * gestures into movement. Drags shift the camera directly, while glides and zooms run as tweens
 * whose ids are kept so that a newer action can cancel them. Zooming alters just the stored
 * distance and raises m_NeedRecalcCameraPos; Recalculate applies it to the transform.
 * TerrainMapClick passes pinches and drags to its drager and reports taps through OnClick.
 * Separately, AutoGotoKingdom waits for a stage scene, broadcasts one notification and destroys
 * itself.
 */
#include "world/map_camera.h"

#include "world/fov_scale.h"

#include <cmath>

#include "core/current.h"
#include "core/game_event_manager.h"
#include "core/mvc/facade.h"
#include "core/world_owned.h"
#include "engine/camera.h"
#include "engine/console.h"
#include "engine/event_system.h"
#include "engine/input.h"
#include "engine/math/plane.h"
#include "engine/physics.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/world.h"
#include "drag_routing.h"

namespace Tolvane {

using engine::Vector3;

namespace {

void CanNotHit() { engine::World::Current().console().Write(engine::Channel::Plain, "Can not Hit"); }

// Every layer but "Ignore Raycast" (2).
constexpr int32_t kDefaultRaycastLayers = ~(1 << 2);

float ClampF(float v, float mn, float mx) { return v < mn ? mn : v > mx ? mx : v; }

Vector3 ScreenCenterOf(const engine::World& world) {
  const engine::Application& app = const_cast<engine::World&>(world).app();
  return {float(app.screenWidth / 2), float(app.screenHeight / 2), 0};
}

}  // namespace

// ---- CameraMovements4 ----

tween::TweenRunner& CameraMovements4::Tweens() const { return tween::TweenRunner::Of(engine::World::Current()); }

void CameraMovements4::ResetCamera() {
  if (!m_Camera) m_Camera = engine::Ref<engine::Camera>(engine::Camera::Main());
}

void CameraMovements4::OnStarted() {
  ResetCamera();
  ResetCameraLimit();
  m_ScreenCenter = ScreenCenterOf(engine::World::Current());
}

void CameraMovements4::OnDestroyed() {
  // The callbacks go first because ClearMoveTween calls OnMoveEnd, which must not reach listeners
  // during teardown. The tweens are then cancelled, since their callbacks hold a raw this.
  OnClick = nullptr;
  OnMoveEnd = nullptr;
  ClearZoomTween();
  ClearMoveTween();
}

// A solid collider on the ground mask within 300 units gives the point; otherwise the level plane
// at m_GroundBaseY does. A trigger hit also falls back to the plane, without a search behind it.
Vector3 CameraMovements4::GetViewWPos(Vector3 position, Vector3 direction) const {
  const engine::Ray ray(position, direction);
  if (auto hit = engine::physics().CastRay(ray, 300, kGroundMask); hit && hit->collider && !hit->collider->trigger)
    return hit->point;
  const engine::Plane plane(Vector3::up, Vector3(0, m_GroundBaseY, 0));
  float d = 0;
  plane.Intersect(ray, d);
  return ray.GetPoint(d);
}

Vector3 CameraMovements4::GetViewWPos() const {
  if (!m_Camera) return {};
  const engine::Transform& t = m_Camera->transform();
  return GetViewWPos(t.position(), t.forward());
}

Vector3 CameraMovements4::GetTargetWPosByScreen(Vector3 screenPos) const {
  if (!m_Camera) return {};
  const engine::Ray ray = m_Camera->ScreenRay({screenPos.x, screenPos.y});
  return GetViewWPos(ray.origin, ray.direction);
}

Vector3 CameraMovements4::GetHitWorldPos(Vector3 screenPos, float y) const {
  if (!m_Camera) return {};
  const engine::Ray ray = m_Camera->ScreenRay({screenPos.x, screenPos.y});
  const engine::Plane plane(Vector3::up, Vector3(0, y, 0));
  float d = 0;
  if (!plane.Intersect(ray, d)) CanNotHit();
  return ray.GetPoint(d);
}

// Steps back from the target against the view direction. With a distance of 40 and a camera facing
// straight down, a target at height 2 puts the camera at height 42.
Vector3 CameraMovements4::CalcCameraPos(Vector3 target, bool set) {
  if (!m_Camera) return target;
  const Vector3 pos = target - m_Camera->transform().forward() * m_CurDistance;
  if (set) m_Camera->transform().SetPosition(pos);
  return pos;
}

// The ground point is measured before the camera moves, so a changed distance slides the camera
// along its view line without shifting what it looks at. Without a camera the flag stays raised
// for a later call.
void CameraMovements4::Recalculate() {
  if (!m_NeedRecalcCameraPos || !m_Camera) return;
  const Vector3 target = GetViewWPos();
  m_CurTargetWPos = target;
  CalcCameraPos(target, true);
  m_NeedRecalcCameraPos = false;
}

void CameraMovements4::ClearMoveTween() {
  if (!moveTLDescr) return;
  const int id = moveTLDescr;
  // Zeroed before Cancel and OnMoveEnd, so a handler that comes back into ClearMoveTween returns
  // at the guard instead of ending the move twice.
  moveTLDescr = 0;
  Tweens().Cancel(id);
  if (OnMoveEnd) OnMoveEnd();
}

void CameraMovements4::ClearZoomTween() {
  if (!m_ZoomLTDescr) return;
  const int id = m_ZoomLTDescr;
  m_ZoomLTDescr = 0;
  Tweens().Cancel(id);
}

void CameraMovements4::StopMove() {
  ClearMoveTween();
  isDraging = false;
  m_NeedRecalcCameraPos = true;
}

void CameraMovements4::BeginDrag(Vector3 screenPos) {
  ClearMoveTween();
  ClearZoomTween();
  screenOrigin = screenPos;
  isDraging = true;
  m_OriginTargetWPos = m_CurTargetWPos;
  cameraOrigin = m_Camera ? m_Camera->transform().position() : Vector3();
  m_NowScreenPos = m_PrevScreenPos = screenPos;
  m_NeedRecalcCameraPos = true;
}

void CameraMovements4::DoDrag(Vector3 screenPos) {
  if (!isDraging || !m_Camera) return;
  if (screenPos != m_NowScreenPos) {
    const float y = m_OriginTargetWPos.y;
    // Measured from the drag's start, so small errors do not add up from call to call. Both points
    // are cast from the present camera, whose sideways shift cancels in the subtraction, and both
    // lie at height y, so the camera's height is kept.
    m_Camera->transform().SetPosition(cameraOrigin + (GetHitWorldPos(screenOrigin, y) - GetHitWorldPos(screenPos, y)));
    if (OnMove) OnMove();
  }
  // Updated even when the position is unchanged: a finger held still makes both equal, and EndDrag
  // then sees a zero step.
  m_PrevScreenPos = m_NowScreenPos;
  m_NowScreenPos = screenPos;
  m_NeedRecalcCameraPos = true;
}

void CameraMovements4::EndDragWithStep(Vector3 step) {
  if (dragEndTween) {
    const Vector3 target = GetTargetWPosByScreen(m_ScreenCenter - step * muitl);
    // The glide field is the map's fixed 0..800, whatever the limits.
    const bool outside = target.x < 0 || target.x > 800 || target.z < 0 || target.z > 800;
    // 25 is the square of 5, so a last step of (3, 4) pixels does not glide while (6, 0) does. A
    // target outside the field glides whatever the step, and DoMoveByTarget clamps it.
    if (outside || step.sqrMagnitude() > 25) {
      MoveToCenter(target, 1);
      return;
    }
  }
  if (OnMoveEnd) OnMoveEnd();
}

void CameraMovements4::EndDrag() {
  if (!isDraging) return;
  isDraging = false;
  m_NeedRecalcCameraPos = true;
  EndDragWithStep(m_NowScreenPos - m_PrevScreenPos);
}

void CameraMovements4::EndDrag(Vector3 screenPos) {
  const Vector3 before = m_NowScreenPos;
  DoDrag(screenPos);
  isDraging = false;
  m_NeedRecalcCameraPos = true;
  EndDragWithStep(screenPos - before);
}

void CameraMovements4::MoveToCenter(Vector3 pos, float time) {
  ClearMoveTween();
  isDraging = false;
  m_NeedRecalcCameraPos = true;
  DoMoveByTarget(GetViewWPos(), GetWPosHeight(pos), time);
}

// Glides the looked-at point to a target clamped to the limits. The tween runs a fraction from 0
// to 1: going from x 100 to 200, a fraction of 0.25 gives 125. Each update reads m_CurDistance
// afresh, so a zoom can run alongside.
void CameraMovements4::DoMoveByTarget(Vector3 from, Vector3 to, float time) {
  to.x = ClampF(to.x, m_Min.x, m_Max.x);
  to.z = ClampF(to.z, m_Min.z, m_Max.z);
  if (from.x == to.x && from.z == to.z) return;
  if (!(time > 0)) {
    CalcCameraPos(GetWPosHeight(to), true);
    return;
  }
  tween::Tween& t = Tweens().Value(0, 1, time);
  t.SetEase(movingEase);
  t.SetOnUpdate([this, from, to](float f) {
    CalcCameraPos(GetWPosHeight(from + (to - from) * f), true);
    if (OnMove) OnMove();
  });
  const int id = t.id();
  t.SetOnComplete([this, id] {
    // A late completion from a replaced tween must not clear the id of its successor.
    if (moveTLDescr != id) return;
    moveTLDescr = 0;
    if (OnMoveEnd) OnMoveEnd();
  });
  moveTLDescr = id;
}

void CameraMovements4::ZoomTo(float distance, float time) {
  ClearZoomTween();
  // ClampF returns a NaN unchanged because both of its comparisons fail, which is why the result
  // is tested with isfinite below.
  const float d = ClampF(distance, m_DistanceRange.x, m_DistanceRange.y);
  m_NeedRecalcCameraPos = true;
  if (!std::isfinite(d) || d == m_CurDistance) return;
  if (!(time > 0)) {
    m_CurDistance = d;
    return;
  }
  tween::Tween& t = Tweens().Value(m_CurDistance, d, time);
  t.SetOnUpdate([this](float v) {
    m_CurDistance = v;
    m_NeedRecalcCameraPos = true;
  });
  const int id = t.id();
  t.SetOnComplete([this, id] {
    if (m_ZoomLTDescr == id) m_ZoomLTDescr = 0;
  });
  m_ZoomLTDescr = id;
}

void CameraMovements4::ResetCameraLimit() {
  if (!m_Camera) return;
  const Vector3 target = GetViewWPos();
  Vector3 clamped = target;
  clamped.x = ClampF(clamped.x, m_Min.x, m_Max.x);
  clamped.z = ClampF(clamped.z, m_Min.z, m_Max.z);
  if (clamped.x != target.x || clamped.z != target.z) CalcCameraPos(GetWPosHeight(clamped), true);
}

// ---- TerrainMapClick ----

void TerrainMapClick::OnStarted() {
  if (pinch) pinchId_ = pinch->Subscribe([this](const gestures::Gesture& g) { OnPinch(g); });
  if (drag) dragId_ = drag->Subscribe([this](const gestures::Gesture& g) { OnDrag(g); });
  if (tap) tapId_ = tap->Subscribe([this](const gestures::Gesture& g) { OnTap(g); });
}

void TerrainMapClick::OnDestroyed() {
  if (pinch && pinchId_) pinch->Unsubscribe(pinchId_);
  if (drag && dragId_) drag->Unsubscribe(dragId_);
  if (tap && tapId_) tap->Unsubscribe(tapId_);
  pinchId_ = dragId_ = tapId_ = 0;
  camera = {};
  OnClick = nullptr;
  drager = {};
  pinch = {};
  drag = {};
  tap = {};
}

void TerrainMapClick::HideSelectArea() {
  if (SelecteArea) SelecteArea->SetActive(false);
}

Vector3 TerrainMapClick::GetHitWorldPos(const engine::Camera& cam, Vector3 screenPos) const {
  const engine::Ray ray = cam.ScreenRay({screenPos.x, screenPos.y});
  const engine::Plane plane(Vector3::up, Vector3(0, 0, 0));
  float d = 0;
  if (!plane.Intersect(ray, d)) CanNotHit();
  const Vector3 p = ray.GetPoint(d);
  engine::World::Current().console().Write(
      engine::Channel::Plain, "hit pos: " + Vector3(screenPos).ToString() + " " + p.ToString() + " " + std::to_string(d));
  return p;
}

bool TerrainMapClick::OverUi(engine::Vector2 screen) {
  engine::EventSystem* events = engine::EventSystem::current();
  return events && !events->PickAll(screen).empty();
}

void TerrainMapClick::OnPinch(const gestures::Gesture& g) {
  switch (g.state) {
    case gestures::GestureState::Started:
      isPinch = true;
      // A pinch must not also pan the map, so the drag recognizer is made to fail as the pinch
      // starts.
      if (drag) drag->ForceFail();
      else gestures::ForceFailFirstActive<gestures::DragRecognizer>();
      break;
    case gestures::GestureState::InProgress:
      if (drager) drager->Zoom(g.pinchDelta * 0.03f);
      break;
    default: isPinch = false; break;
  }
}

void TerrainMapClick::OnDrag(const gestures::Gesture& g) { Tolvane::RouteDrag(g, isPinch, isDrag, drager.get()); }

void TerrainMapClick::OnTap(const gestures::Gesture& g) {
  if (g.state != gestures::GestureState::Ended) return;
  const engine::Application& app = engine::World::Current().app();
  const engine::Vector2 p = g.position;
  if (OverUi(p)) return;
  if (!(p.x > 0 && p.x < float(app.screenWidth) && p.y > 0 && p.y < float(app.screenHeight))) return;
  // The point and the collider come from separate lookups, so the collider may stand above the
  // ground point. OnClick gets a null collider without a hit and a zero point without a drager.
  const Vector3 w = drager ? drager->GetTargetWPosByScreen({p.x, p.y, 0}) : Vector3();
  engine::Collider* hit = nullptr;
  if (camera)
    if (auto h = engine::physics().CastRay(camera->ScreenRay(p), 2048, kDefaultRaycastLayers)) hit = h->collider;
  if (OnClick) OnClick(w, hit);
}

void TerrainMapClick::OnStep() {
  engine::World& world = engine::World::Current();
  const engine::Input& in = world.input();
  bool down = in.GetMouseButtonDown(0);
  engine::Vector2 at = in.mousePosition();
  for (const engine::Touch& t : in.touches())
    if (t.phase == engine::TouchPhase::Began) {
      down = true;
      at = t.position;
      break;
    }
  // A press halts a running glide. StopMove also clears isDraging, so it is skipped during a drag,
  // which it would break off.
  if (down && !isDrag && drager && !OverUi(at)) drager->StopMove();
}

// ---- AutoGotoKingdom ----

void AutoGotoKingdom::OnStarted() {
  if (!autoJump) return;
  engine::MarkPersistent(owner());
  GameEventManager::RegisterEvent(GameEventTypes::EnterScene, GameEventCallback::Bind(this, &AutoGotoKingdom::OnEnterScene));
  registered_ = true;
}

void AutoGotoKingdom::OnEnterScene(GameEventTypes, const engine::ValueList&) {
  const StageScenePort* port = TryCurrentOrWorld<StageScenePort>();
  if (!port || !port->isStageRpg || !port->isStageRpg()) return;
  // Unregistering first keeps another scene event during the one-second wait from starting a
  // second routine.
  Unregister();
  // The reference is a parameter because parameters are copied into the coroutine frame, whereas
  // lambda captures would die with the temporary closure after this statement. It is tested after
  // the wait, as the object may be gone by then.
  StartRoutine([](engine::Ref<AutoGotoKingdom> me) -> engine::Routine {
    co_await engine::Seconds{1};
    if (!me) co_return;
    Mevric::Patterns::Facade::BroadcastNotification("EnterKingdom");
    engine::Destroy(*me);
  }(engine::Ref<AutoGotoKingdom>(this)));
}

// Reached from both OnEnterScene and OnDestroyed; the flag makes a repeated call do nothing.
void AutoGotoKingdom::Unregister() {
  if (!registered_) return;
  registered_ = false;
  GameEventManager::UnregisterEvent(GameEventTypes::EnterScene, GameEventCallback::Bind(this, &AutoGotoKingdom::OnEnterScene));
}

void AutoGotoKingdom::OnDestroyed() { Unregister(); }

void RegisterMapCameraTypes(engine::TypeRegistry& registry) {
  registry.Add<FOVScale>();
  registry.Add<CameraMovements4>();
  registry.Add<TerrainMapClick>();
  registry.Add<AutoGotoKingdom>();
}

}  // namespace Tolvane
