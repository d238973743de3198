/*
 * Moves the city cameras for dragging, zooming and centring. MainCityCameraMovement turns screen
 * points into ground points, derives a camera position from them, and applies it directly or
 * through tweens whose ids it keeps so that a newer request can cancel an older one. Its pan
 * bounds depend on the zoom distance, so Reset has to run first and EndMove refreshes them after a
 * centring move. CameraMovements polls the mouse in Frame and moves its owner node through a drag,
 * a release and a glide. CameraMovements2 reuses those steps but tells a click from a drag first.
 */
#include "city/older_city_movers.h"

#include <cmath>

#include "core/logger.h"
#include "core/physics_util.h"
#include "engine/camera.h"
#include "engine/console.h"
#include "engine/input.h"
#include "engine/math/plane.h"
#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/world.h"

using engine::Vector3;

namespace {

// NaN passes through unchanged, because both comparisons are false for it; ZoomTo therefore tests
// the result for finiteness.
float ClampF(float v, float mn, float mx) { return v < mn ? mn : v > mx ? mx : v; }

tween::TweenRunner& Tweens() { return tween::TweenRunner::Of(engine::World::Current()); }

// Where the ray meets the plane at height y; "Can not Hit" and the plane test's point otherwise.
Vector3 OnPlane(const engine::Ray& ray, float y) {
  const engine::Plane plane(Vector3::up, Vector3(0, y, 0));
  float d = 0;
  if (!plane.Intersect(ray, d)) engine::World::Current().console().Write(engine::Channel::Plain, "Can not Hit");
  return ray.GetPoint(d);
}

}  // namespace

// ---- MainCityCameraMovement ----

Vector3 MainCityCameraMovement::Forward() const { return m_Camera ? m_Camera->transform().forward() : Vector3::forward; }

Vector3 MainCityCameraMovement::ScreenCentre() const {
  const engine::Application& app = engine::World::Current().app();
  return {float(app.screenWidth / 2), float(app.screenHeight / 2), 0};
}

// The camera's pose is recorded in startPosition and m_InitRotation before the camera is moved to
// kStartPosition, so the order of these steps matters.
void MainCityCameraMovement::Reset() {
  if (!m_Camera) m_Camera = engine::Ref<engine::Camera>(engine::Camera::Main());
  cameraState = MaincityCameraState::Normal;
  canUseMouse = true;
  if (m_Camera) {
    startPosition = m_Camera->transform().position();
    m_InitRotation = m_Camera->transform().eulerAngles();
  }
  zoomDistance = m_ZoomRange.y;
  // Reads zoomDistance, so it must come after the line that sets it.
  SetPanBounds();
  if (m_Camera) m_Camera->transform().SetPosition(kStartPosition);
}

// Turns the ground limits into camera limits by stepping back along the view direction. With
// forward (0, -0.6, 0.8), zoomDistance 50 and m_Min.z -20, back.z is 40 and m_CameraMin.z becomes
// -60.
void MainCityCameraMovement::SetPanBounds() {
  const Vector3 back = Forward() * zoomDistance;
  m_CameraMin = m_Min - back;
  m_CameraMax = m_Max - back;
}

// Leaves y alone: the height follows from the zoom distance, not from panning.
void MainCityCameraMovement::ClampPan(Vector3& p) const {
  p.x = ClampF(p.x, m_CameraMin.x, m_CameraMax.x);
  p.z = ClampF(p.z, m_CameraMin.z, m_CameraMax.z);
}

Vector3 MainCityCameraMovement::GroundOnPlane(Vector3 screenPos, float y) const {
  if (!m_Camera) return {};
  return OnPlane(m_Camera->ScreenRay({screenPos.x, screenPos.y}), y);
}

Vector3 MainCityCameraMovement::GroundByPhysics(Vector3 screenPos) const {
  if (!m_Camera) return {};
  const engine::Ray ray = m_Camera->ScreenRay({screenPos.x, screenPos.y});
  const auto hits = Helper::RaycastAllByLayer(ray, 10000, 256);
  if (!hits.empty()) {
    // The smallest distance is searched for, so the result does not depend on the order of the
    // hits.
    const engine::RayHit* nearest = &hits.front();
    for (const auto& h : hits)
      if (h.distance < nearest->distance) nearest = &h;
    return nearest->point;
  }
  Tolvane::Logger::LogError("background collider need larger!!!!");
  // The same ray is met with a flat plane instead, so the caller still gets a usable point.
  return OnPlane(ray, m_GroundBaseY);
}

// Ends a running move and reports it through OnMoveEnd; with no move running it reports nothing.
// The field is zeroed before the callback, so a callback that starts a new move does not have its
// id wiped.
void MainCityCameraMovement::ClearMoveTween() {
  if (!moveTween) return;
  const int id = moveTween;
  moveTween = 0;
  Tweens().Cancel(id);
  if (OnMoveEnd) OnMoveEnd();
}

// A move already under way is ended first, so its OnMoveEnd comes before anything the new move
// reports.
void MainCityCameraMovement::MoveTween(Vector3 to, float time, std::function<void()> done) {
  ClearMoveTween();
  if (!m_Camera) return;
  // Written as a negation so that NaN, like zero and negative times, takes the immediate jump.
  // OnMove and done then run before this call returns.
  if (!(time > 0)) {
    m_Camera->transform().SetPosition(to);
    if (OnMove) OnMove();
    if (done) done();
    return;
  }
  tween::Tween& t = Tweens().Move(m_Camera->owner(), to, time);
  t.SetEase(movingEase);
  t.SetOnUpdateVector([this](const Vector3&) {
    if (OnMove) OnMove();
  });
  const int id = t.id();
  t.SetOnComplete([this, id, done = std::move(done)] {
    // Clears the field only if it still holds this tween: if 7 completes after 8 was stored, 8
    // stays. It runs before done, which may itself start another move.
    if (moveTween == id) moveTween = 0;
    if (done) done();
  });
  moveTween = id;
}

void MainCityCameraMovement::StopMove() { ClearMoveTween(); }

// The callbacks are dropped first so that cancelling the move notifies nobody. Both tweens must be
// cancelled because their handlers capture this.
void MainCityCameraMovement::OnDestroyed() {
  OnMoveEnd = nullptr;
  OnMove = nullptr;
  OnStretch = nullptr;
  ClearMoveTween();
  if (zoomTween) Tweens().Cancel(zoomTween);
  zoomTween = 0;
}

// Fixes the ground point at the screen centre that ZoomTo measures from; without a fresh call
// ZoomTo works from the previous centre.
void MainCityCameraMovement::BeginZoom() { zoomCenter = GroundOnPlane(ScreenCentre(), groungY); }

// Places the camera d units behind zoomCenter along the view direction. For a range of 10 to 40, a
// request for 55 becomes 40, and nothing happens if zoomDistance is already 40.
void MainCityCameraMovement::ZoomTo(float distance, float time) {
  if (!m_Camera) return;
  const float d = ClampF(distance, m_ZoomRange.x, m_ZoomRange.y);
  if (!std::isfinite(d) || d == zoomDistance) return;
  const Vector3 to = zoomCenter - Forward() * d;
  if (zoomTween) Tweens().Cancel(zoomTween);
  zoomTween = 0;
  if (time > 0) {
    tween::Tween& t = Tweens().Move(m_Camera->owner(), to, time);
    t.SetEase(movingEase);
    const int id = t.id();
    t.SetOnComplete([this, id] {
      if (zoomTween == id) zoomTween = 0;
    });
    zoomTween = id;
  } else {
    m_Camera->transform().SetPosition(to);
  }
  // Holds the target from the start of the tween, so a repeated request for the same distance
  // returns early while the camera is still moving.
  zoomDistance = d;
  if (OnStretch) OnStretch(time);
}

// Uses cameraState once and then returns it to Normal. In other states the request is 0, which
// ZoomTo clamps into m_ZoomRange, giving 10 for a range of 10 to 40.
void MainCityCameraMovement::ZoomByLt(float time) {
  const float d = cameraState == MaincityCameraState::CancelChoose ? m_cancelNearDistance
                  : cameraState == MaincityCameraState::Choose     ? m_buildDistance
                                                                   : 0;
  BeginZoom();
  ZoomTo(d, time);
  cameraState = MaincityCameraState::Normal;
}

void MainCityCameraMovement::BeginDrag(Vector3 screenPos) {
  ClearMoveTween();
  groungY = backGroundPlane ? backGroundPlane->transform().position().y : groungY;
  dragCameraOrigin = m_Camera ? m_Camera->transform().position() : Vector3();
  // All three start equal, so a release with no drag in between has a zero step and does not
  // glide.
  dragScreenOrigin = dragNow = dragPrev = screenPos;
}

// Works from the position at the start of the drag rather than adding up frame steps. If the
// grabbed ground point was at x 10 and the pointer now meets x 7, the camera goes 3 to the right
// of its origin, which keeps the grabbed ground under the pointer.
void MainCityCameraMovement::DoDrag(Vector3 screenPos) {
  if (!m_Camera || !canUseMouse) return;
  Vector3 p = dragCameraOrigin + (GroundOnPlane(dragScreenOrigin, groungY) - GroundOnPlane(screenPos, groungY));
  ClampPan(p);
  m_Camera->transform().SetPosition(p);
  if (OnMove) OnMove();
  // The last two pointer positions are kept because EndDrag takes their difference as the release
  // step.
  dragPrev = dragNow;
  dragNow = screenPos;
}

// Carries the drag on after release. A step of 10 pixels with dragDistanceMulti 5 compares the
// ground at the screen centre with the ground 50 pixels against the drag, and moves the camera by
// that difference. The camera must exist; both EndDrag overloads check this.
void MainCityCameraMovement::Glide(Vector3 step, bool byPhysics) {
  const Vector3 c = ScreenCentre();
  const Vector3 from = byPhysics ? GroundByPhysics(c) : GroundOnPlane(c, groungY);
  const Vector3 to = byPhysics ? GroundByPhysics(c - step * dragDistanceMulti)
                               : GroundOnPlane(c - step * dragDistanceMulti, groungY);
  Vector3 target = m_Camera->transform().position() + (to - from);
  ClampPan(target);
  MoveTween(target, 1, [this] {
    if (OnMoveEnd) OnMoveEnd();
  });
}

void MainCityCameraMovement::EndDrag() {
  const Vector3 step = dragNow - dragPrev;
  // The length is squared, so a step must exceed 5 pixels: (3, 4) does not glide, (4, 4) does.
  // When it glides, OnMoveEnd is left to the end of that move.
  if (m_Camera && dragEndTween && step.sqrMagnitude() > 25) return Glide(step, false);
  if (OnMoveEnd) OnMoveEnd();
}

// Applies the final pointer position first, so the step runs from the last drag position to the
// release. dragMinDistance is compared with a squared length: 100 means 10 pixels.
void MainCityCameraMovement::EndDrag(Vector3 screenPos) {
  DoDrag(screenPos);
  const Vector3 step = dragNow - dragPrev;
  if (m_Camera && dragEndTween && step.sqrMagnitude() > dragMinDistance) return Glide(step, true);
  if (OnMoveEnd) OnMoveEnd();
}

void MainCityCameraMovement::MoveToCenter2(Vector3 pos, float time) {
  if (!m_Camera) return;
  // Where the camera would stand at the far end of the zoom range: with m_ZoomRange.y 40 and
  // zoomDistance 15, 25 units further back. The ray from there through pos gives the ground point
  // to centre on.
  const Vector3 top = m_Camera->transform().position() - Forward() * (m_ZoomRange.y - zoomDistance);
  const Vector3 ground = OnPlane(engine::Ray(top, pos - top), groungY);
  const float d = cameraState == MaincityCameraState::Choose         ? m_buildDistance
                  : cameraState == MaincityCameraState::CancelChoose ? m_cancelNearDistance
                                                                     : 0;
  MoveTween(ground - Forward() * d, time, [this, d] {
    const bool keep = cameraState == MaincityCameraState::Choose || cameraState == MaincityCameraState::CancelChoose;
    // Must precede EndMove, which derives the pan bounds from zoomDistance.
    if (keep) zoomDistance = d;
    EndMove();
  });
}

void MainCityCameraMovement::EndMove() {
  SetPanBounds();
  if (OnStretch) OnStretch(0);
}

// ---- CameraMovements ----

void CameraMovements::TakeViewport() {
  if (!_camera) _camera = engine::Ref<engine::Camera>(engine::Camera::Main());
  if (!_camera) return;
  const float size = _camera->orthographicSize;
  x = 0;
  y = 0;
  // orthographicSize is half the view height, so size 5 with aspect 2 gives a view 20 wide and 10
  // high.
  width = 2 * size * _camera->aspect();
  height = 2 * size;
}

Vector3 CameraMovements::GroundPoint(engine::Vector2 screen) const {
  if (!_camera) return {};
  return OnPlane(_camera->ScreenRay(screen), 0);
}

void CameraMovements::SetCameraLimit(Vector3 min, Vector3 max) {
  if (!_camera) return;
  const engine::Application& app = engine::World::Current().app();
  // The distance from the looked-at ground point to the camera turns ground limits into position
  // limits. A camera at (0, 30, -20) looking at (0, 0, 10) gives (0, 30, -30), so min (-50, 0,
  // -50) becomes (-50, 30, -80).
  const Vector3 offset =
      _camera->transform().position() - GroundPoint({app.screenWidth * 0.5f, app.screenHeight * 0.5f});
  minLimit = offset + min;
  maxLimit = offset + max;
  Vector3 p = owner().transform().position();
  ClampNode(p);
  owner().transform().SetPosition(p);
}

// Returns true only when all three axes sit on or past a limit. Equality counts, so an axis whose
// two limits are equal always counts, while x on its limit with z free returns false.
bool CameraMovements::ClampNode(Vector3& p) const {
  bool all = true;
  for (int i = 0; i < 3; ++i) {
    float& v = i == 0 ? p.x : i == 1 ? p.y : p.z;
    const float lo = i == 0 ? minLimit.x : i == 1 ? minLimit.y : minLimit.z;
    const float hi = i == 0 ? maxLimit.x : i == 1 ? maxLimit.y : maxLimit.z;
    if (v <= lo) v = lo;
    else if (v >= hi) v = hi;
    else all = false;
  }
  return all;
}

// dragOrigin is a screen point and is projected anew on each call. The node covers the fraction
// moveSmooth of the gap, so while the camera moves with the node, a gap of 8 at 0.5 shrinks to 4
// and then 2.
void CameraMovements::DragStep(engine::Vector2 mouse) {
  Vector3 p = owner().transform().position() + (GroundPoint({dragOrigin.x, dragOrigin.y}) - GroundPoint(mouse)) * moveSmooth;
  ClampNode(p);
  owner().transform().SetPosition(p);
}

// Takes the pointer's movement since the previous frame as the release speed. More than one pixel
// starts a glide towards a point GlideSteps() such movements ahead.
void CameraMovements::Release(engine::Vector2 mouse) {
  dragging = false;
  const engine::Vector2 step = mouse - prevMouse_;
  hasSpeed = step.magnitude() > 1;
  speed = GroundPoint(prevMouse_) - GroundPoint(mouse);
  glideTarget_ = owner().transform().position() + speed * GlideSteps();
}

void CameraMovements::GlideStep() {
  Vector3 p = owner().transform().position();
  const Vector3 step = (glideTarget_ - p) * moveSmooth;
  p = p + step;
  const bool atLimits = ClampNode(p);
  owner().transform().SetPosition(p);
  if (atLimits || step.sqrMagnitude() <= cameraStopSpeed) {
    hasSpeed = false;
    tweenEnd = true;
  }
}

void CameraMovements::Frame() {
  const engine::Input& in = engine::World::Current().input();
  const engine::Vector2 mouse = in.mousePosition();
  if (in.GetMouseButtonDown(0)) {
    dragging = true;
    hasSpeed = false;
    dragOrigin = {mouse.x, mouse.y, 0};
  } else if (dragging && in.GetMouseButton(0)) {
    DragStep(mouse);
  } else if (dragging) {
    Release(mouse);
  } else if (hasSpeed) {
    GlideStep();
  }
  // Updated last, because Release needs the pointer position of the frame before.
  prevMouse_ = mouse;
}

// ---- CameraMovements2 ----

void CameraMovements2::MoveToCenter(Vector3 pos) {
  if (!_camera) return;
  const engine::Application& app = engine::World::Current().app();
  const Vector3 under = GroundPoint({app.screenWidth * 0.5f, app.screenHeight * 0.5f});
  // pos.y is replaced by 0 to match GroundPoint's plane, so the shift is horizontal and the camera
  // keeps its height.
  _camera->transform().SetPosition(_camera->transform().position() + (Vector3(pos.x, 0, pos.z) - under));
}

void CameraMovements2::Frame() {
  const engine::Input& in = engine::World::Current().input();
  const engine::Vector2 mouse = in.mousePosition();
  if (in.GetMouseButtonDown(0)) {
    hasSpeed = false;  // a press stops any glide
    isDown = true;
    pressAt_ = mouse;
    dragOrigin = {mouse.x, mouse.y, 0};
  } else if (isDown && in.GetMouseButton(0)) {
    // The pointer must leave the press point by more than 5 pixels to become a drag. Once it has,
    // returning to the press point does not make it a click again.
    if (!dragging && (mouse - pressAt_).sqrMagnitude() > 25) dragging = true;
    if (dragging) DragStep(mouse);
  } else if (isDown) {
    isDown = false;
    if (dragging) {
      Release(mouse);
    } else if (OnClick && _camera) {
      const auto hits = Helper::RaycastAllByLayer(_camera->ScreenRay(mouse), engine::Physics::kInfinity, layerMask);
      engine::SceneObject* first = hits.empty() ? nullptr : &hits.front().collider->owner();
      const int layer = first ? first->layer() : 0;
      // A zero touchLayerMask accepts every layer. Layers outside 0 to 31 are refused before the
      // shift, which would be undefined for them. With mask 256 only layer 8 passes; a refused
      // object is reported as null together with the ground point.
      if (first && touchLayerMask != 0 && (layer < 0 || layer > 31 || (touchLayerMask & (1u << layer)) == 0)) first = nullptr;
      OnClick(GroundPoint(mouse), first);
    }
  } else if (hasSpeed) {
    GlideStep();
  }
  prevMouse_ = mouse;
}

void RegisterOlderCityMoverTypes(engine::TypeRegistry& registry) {
  registry.Add<MainCityCameraMovement>();
  registry.Add<CameraMovements>();
  registry.Add<CameraMovements2>();
}
