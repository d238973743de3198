/*
 * Moves a city camera over a ground plane by drag, fling, zoom and focus on a building, and turns
 * touch gestures into those moves. MainCityMapClick filters pinch, drag and tap and calls
 * MainCityCameraMovement2, which works out a camera position, limits it and sets it directly or
 * through a tween. Positions come from sliding a looked-at point back along the view direction to
 * a given height, so that height doubles as the zoom distance. cameraState picks the rules for
 * range, tilt and timing, and the tween ids, where 0 means none, tell which motion is running.
 * Init has to run first, as it places the camera and derives the ranges from it.
 */
#include "city/main_city_camera.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/helper_parse.h"
#include "core/logger.h"
#include "core/mvc/facade.h"
#include "core/transform_util.h"
#include "engine/camera.h"
#include "engine/console.h"
#include "engine/input.h"
#include "engine/math/plane.h"
#include "engine/math/quaternion.h"
#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/type_registry.h"
#include "engine/world.h"
#include "tables/td_buildings.h"

using engine::Vector3;

namespace {

constexpr const char* kFacade = "MainCityFacade";

void SendToCity(const std::string& name) { Mevric::Patterns::Facade::GetInstance(kFacade)->SendNotification(name); }

// Below min gives min, else above max gives max: defined even when the bounds cross.
float ClampF(float v, float mn, float mx) { return v < mn ? mn : v > mx ? mx : v; }

void CanNotHit() { engine::World::Current().console().Write(engine::Channel::Plain, "Can not Hit"); }

float Pitch(const engine::SceneObject* o) { return o ? o->transform().eulerAngles().x : 0; }

// Pitches read back through a rotation differ from the degrees set in the last bits.
constexpr float kPitchEps = 1e-3f;

}  // namespace

// ---- geometry ----

tween::TweenRunner& MainCityCameraMovement2::Tweens() const { return tween::TweenRunner::Of(engine::World::Current()); }

float MainCityCameraMovement2::CameraHeight() const { return m_Camera ? m_Camera->transform().position().y : 0; }

float MainCityCameraMovement2::GroundY() const {
  return backGroundPlane ? backGroundPlane->transform().position().y : 0;
}

Vector3 MainCityCameraMovement2::GetHitWorldPos(const engine::Camera& camera, Vector3 screenPos, float y) const {
  const engine::Ray ray = camera.ScreenRay({screenPos.x, screenPos.y});
  const engine::Plane plane(Vector3::up, Vector3(0, y, 0));
  float d = 0;
  if (!plane.Intersect(ray, d)) CanNotHit();
  return ray.GetPoint(d);
}

// Finds where a camera at height y must stand to look at target: from target, go backwards along
// the view direction until that height. Pitched 45 degrees down and facing +z, a target at the
// origin with y = 10 gives (0, 10, -10). node lends its orientation in place of the live camera's;
// if the ray misses the plane, the orientation's own position comes back.
Vector3 MainCityCameraMovement2::CalCameraPos(Vector3 target, float y, const engine::SceneObject* node) const {
  const engine::Transform* t = node ? &node->transform() : m_Camera ? &m_Camera->transform() : nullptr;
  if (!t) return target;
  const engine::Ray ray(target, -t->forward());
  const engine::Plane plane(Vector3::down, Vector3(0, y, 0));
  float d = 0;
  if (plane.Intersect(ray, d)) return ray.GetPoint(d);
  return t->position();
}

// Pulls a view corner towards the world origin, axis by axis: with a distance of 5, x = 30 becomes
// 25 and x = -30 becomes -25. It works by sign, so it shrinks the range when the two corners lie
// on opposite sides of zero.
Vector3 MainCityCameraMovement2::CalRangeByDynaic(Vector3 v) const {
  const float d1 = p.moveBackDistance;
  const float d2 = cameraState == MaincityCameraState::Far ? p.farMoveBackDistance : p.moveBackDistance;
  v.x = v.x >= 0 ? v.x - d1 : v.x + d1;
  v.z = v.z >= 0 ? v.z - d2 : v.z + d2;
  return v;
}

// Turns a finger step into a ground step against it, so the map follows the finger. At yaw 0 a
// step (dx, dy) gives (-dx * dragMultiZ, 0, -dy * dragMultiX): dragMultiX scales the vertical
// finger motion and dragMultiZ the horizontal one. Height stays untouched.
Vector3 MainCityCameraMovement2::CalCameraMoveDis(Vector3 step) const {
  const float yaw = m_Camera ? m_Camera->transform().eulerAngles().y : 0;
  const double theta = std::abs(360.0 - yaw) * std::numbers::pi / 180.0;
  const float s = static_cast<float>(std::sin(theta)), c = static_cast<float>(std::cos(theta));
  const float dx = step.x, dy = step.y;
  return Vector3(dy * s, 0, -dy * c) * p.dragMultiX - Vector3(dx * c, 0, dx * s) * p.dragMultiZ;
}

Vector3 MainCityCameraMovement2::ChangeCameraPos(Vector3 from, Vector3 to) const {
  const Vector3 cam = m_Camera ? m_Camera->transform().position() : Vector3();
  return cam + CalCameraMoveDis(to - from);
}

Vector3 MainCityCameraMovement2::GetTargetWPosByScreen(Vector3 screenPos) const {
  if (!m_Camera) return {};
  const engine::Rect r = m_Camera->pixelRect();
  const Vector3 vp(r.width > 0 ? (screenPos.x - r.x) / r.width : 0, r.height > 0 ? (screenPos.y - r.y) / r.height : 0,
                   screenPos.z);
  return CalCameraPos(m_Camera->ViewportToWorld(vp), CameraHeight());
}

// ---- bounds ----

void MainCityCameraMovement2::SetMoveRange(float y) {
  // viewMin and viewMax limit what is looked at; here they become limits for the camera itself at
  // height y. They depend on the camera's current rotation, so a tilt or height change calls for a
  // new range.
  moveMin = CalCameraPos(viewMin, y);
  moveMax = CalCameraPos(viewMax, y);
  changeFarLine = CalCameraPos({p.lineX, 0, viewMin.z}, CameraHeight());
}

void MainCityCameraMovement2::SetOriginalMoveRange(float y) {
  // Uses the orientation of originalCamera, so the range does not depend on a tilt in progress.
  // Without that object, CalCameraPos falls back to the live camera.
  const engine::SceneObject* o = originalCamera.get();
  moveMin = CalCameraPos(viewMin, y, o);
  moveMax = CalCameraPos(viewMax, y, o);
  changeFarLine = CalCameraPos({p.lineX, 0, viewMin.z}, CameraHeight(), o);
}

void MainCityCameraMovement2::Clamp(Vector3& v, Vector3 min, Vector3 max) {
  if (cameraState == MaincityCameraState::Far && useForMoveGO && farMaxCamera) {
    // This call uses useForMoveGO as scratch space too, so it has to finish before the object is
    // set up below. xFar is then the camera x from which farMaxCamera's angle shows farMaxViewPos.
    // The ordinary bounds are applied afterwards in every state, so the tighter upper limit on x
    // wins.
    SetFarMaxViewPos();
    engine::Transform& work = useForMoveGO->transform();
    TransformUtil::ResetPRS(work);
    work.SetPositionAndRotation(v, farMaxCamera->transform().rotation());
    const float xFar = CalCameraPos(farMaxViewPos, CameraHeight(), useForMoveGO.get()).x;
    if (v.x < min.x) v.x = min.x;
    else if (v.x > xFar) v.x = xFar;
  }
  v.x = ClampF(v.x, min.x, max.x);
  v.z = ClampF(v.z, min.z, max.z);
}

// Limits v to the inner range and reports whether it had to move. Clamp's outer range lets a drag
// overshoot, and this one is where the camera settles: with viewMax.x = 30 and moveBackDistance 5,
// the looked-at point may reach 30 but returns to 25.
bool MainCityCameraMovement2::ClampMoveBack(Vector3& v) const {
  Vector3 lo, hi;
  if (cameraState == MaincityCameraState::Far) {
    lo = farMinDynamicCameraPos;
    hi = farMaxDynamicCameraPos;
  } else {
    const float h = CameraHeight();
    lo = CalCameraPos(CalRangeByDynaic(viewMin), h);
    hi = CalCameraPos(CalRangeByDynaic(viewMax), h);
  }
  const Vector3 before = v;
  v.x = ClampF(v.x, lo.x, hi.x);
  v.z = ClampF(v.z, lo.z, hi.z);
  return v.x != before.x || v.z != before.z;
}

void MainCityCameraMovement2::SetFarMaxViewPos() {
  if (!m_Camera || !farMaxCamera) return;
  if (useForMoveGO) {
    engine::Transform& work = useForMoveGO->transform();
    TransformUtil::ResetPRS(work);
    // Finds the ground point seen from farMaxCamera's position with the live camera's rotation. If
    // the ray misses the ground, the previous farMaxViewPos stays.
    work.SetPositionAndRotation(farMaxCamera->transform().position(), m_Camera->transform().rotation());
    const engine::Ray ray(work.position(), work.forward());
    const engine::Plane ground(Vector3::up, Vector3(0, GroundY(), 0));
    float d = 0;
    if (ground.Intersect(ray, d)) farMaxViewPos = ray.GetPoint(d);
  }
  const float h = CameraHeight();
  farMinDynamicCameraPos = CalCameraPos(CalRangeByDynaic(viewMin), h);
  farMaxDynamicCameraPos = CalCameraPos(CalRangeByDynaic(viewMax), h);
  // The far edge on x comes from farMaxViewPos instead of viewMax, so the x computed just above is
  // replaced, again pulled towards zero.
  const Vector3 e = CalCameraPos(farMaxViewPos, h, farMaxCamera.get());
  farMaxDynamicCameraPos.x = e.x >= 0 ? e.x - p.farMoveBackDistance : e.x + p.farMoveBackDistance;
}

void MainCityCameraMovement2::SetCurDistance() {
  const float h = CameraHeight();
  curDistance = h < p.minDistance ? p.minDistance : h > p.maxDistance ? p.maxDistance : h;
}

// ---- set-up ----

void MainCityCameraMovement2::Init() {
  if (!m_Camera) m_Camera = engine::Ref<engine::Camera>(engine::Camera::Main());
  // Placing the camera comes first because the ranges and distances below are read from its height
  // and rotation.
  if (m_Camera && originalCamera)
    m_Camera->transform().SetPositionAndRotation(originalCamera->transform().position(),
                                                 originalCamera->transform().rotation());
  cameraState = MaincityCameraState::Normal;
  canUseMouse = true;
  const engine::Application& app = engine::World::Current().app();
  screenCenter = {app.screenWidth * 0.5f, app.screenHeight * 0.5f, 0};
  // Takes curDistance as it stands before SetCurDistance below matches it to the camera's height.
  cancelUpDistance = curDistance;
  startFarHeight = 0;
  InitPlatformData();
  // With the bounds equal (or crossed) every zoom lands on one height.
  if (!(p.minDistance < p.maxDistance))
    Tolvane::Logger::LogError("MainCityCameraMovement2: minDistance " + std::to_string(p.minDistance) +
                              " is not below maxDistance " + std::to_string(p.maxDistance));
  SetMoveRange(CameraHeight());
  SetCurDistance();
  SetFarMaxViewPos();
}

void MainCityCameraMovement2::OnDestroyed() {
  OnZoom = nullptr;
  OnMove = nullptr;
  OnMove2 = nullptr;
  // The tween callbacks capture this, so a tween that outlived the object would call into freed
  // memory.
  auto& tw = Tweens();
  for (int* id : {&moveTLDescr, &moveTLDescr2, &m_ZoomLTDescr}) {
    if (*id) tw.Cancel(*id);
    *id = 0;
  }
}

// ---- tweens ----

void MainCityCameraMovement2::ClearMoveTween() {
  auto& tw = Tweens();
  if (moveTLDescr) {
    tw.Pause(moveTLDescr);
    tw.Cancel(moveTLDescr);
    moveTLDescr = 0;
    // A move stopped halfway may leave the camera at a height between start and goal, so the zoom
    // distance is read back from where it stands.
    curDistance = CameraHeight();
  }
  if (moveTLDescr2) {
    tw.Pause(moveTLDescr2);
    tw.Cancel(moveTLDescr2);
    moveTLDescr2 = 0;
  }
}

void MainCityCameraMovement2::ClearZoomTween() {
  if (!m_ZoomLTDescr) return;
  auto& tw = Tweens();
  tw.Pause(m_ZoomLTDescr);
  tw.Cancel(m_ZoomLTDescr);
  m_ZoomLTDescr = 0;
}

void MainCityCameraMovement2::CleanCameraProcess() {
  ClearMoveTween();
  ClearZoomTween();
}

// ---- drag ----

void MainCityCameraMovement2::BeginDrag(Vector3 screenPos) {
  ClearMoveTween();
  m_NowScreenPos = m_PrevScreenPos = screenPos;
  isDraging = true;
}

void MainCityCameraMovement2::DoDrag(Vector3 screenPos) {
  if (!isDraging) return;
  if (screenPos != m_NowScreenPos) {
    Vector3 target = ChangeCameraPos(m_NowScreenPos, screenPos);
    // Has to precede DoMove: it may change the target's height, the camera's tilt and the move
    // range that DoMove clamps with.
    DoMoveByFar(m_NowScreenPos, screenPos, target);
    DoMove(target, -1);
  }
  // Shifts even when the finger has not moved, so holding still for one update makes the last step
  // zero and the release does not fling.
  m_PrevScreenPos = m_NowScreenPos;
  m_NowScreenPos = screenPos;
}

void MainCityCameraMovement2::DoMove(Vector3 target, float time) {
  Clamp(target, moveMin, moveMax);
  DragMoveCamera(target, time);
}

void MainCityCameraMovement2::DragMoveCamera(Vector3 target, float time) {
  if (!m_Camera) return;
  if (time > 0) {
    ClearMoveTween();
    tween::Tween& t = Tweens().Move(m_Camera->owner(), target, time);
    t.SetEase(movingEase);
    t.SetOnUpdateVector([this](const Vector3&) { DragMoveUpdate(); });
    const int id = t.id();
    t.SetOnComplete([this, id] {
      // The id check keeps a late completion from clearing the id of a newer tween. Clearing comes
      // before MoveBack, which would otherwise cancel this finished tween.
      if (moveTLDescr == id) moveTLDescr = 0;
      MoveBack();
    });
    moveTLDescr = id;
    return;
  }
  m_Camera->transform().SetPosition(target);
}

void MainCityCameraMovement2::DragMoveUpdate() {
  if (!m_Camera) return;
  Vector3 pos = m_Camera->transform().position();
  // A fling that leaves the inner range is cut short here and turned into the pull-back at once,
  // without running to its end.
  if (ClampMoveBack(pos)) {
    ClearMoveTween();
    MoveBack();
  }
}

void MainCityCameraMovement2::EndDrag() {
  if (!isDraging) return;
  isDraging = false;
  const Vector3 step = m_NowScreenPos - m_PrevScreenPos;
  // The squared length is compared, so dragMinDistance is in squared pixels: 25 means a last step
  // longer than 5. Such a step, scaled up, becomes a fling of 1.5 seconds.
  if (step.sqrMagnitude() > p.dragMinDistance) {
    const Vector3 end = ChangeCameraPos(screenCenter, screenCenter + step * p.dragScrollDistanceMulti);
    DoMove(end, 1.5f);
    return;
  }
  MoveBack();
}

void MainCityCameraMovement2::EndDrag(Vector3 screenPos) {
  // For a drag taken over by a pinch: it ends without fling, pull-back or EndMove.
  isDraging = false;
  if ((screenPos - m_NowScreenPos).sqrMagnitude() <= p.dragMinDistance) ClearMoveTween();
}

void MainCityCameraMovement2::StopMove() {
  ClearMoveTween();
  isDraging = false;
}

void MainCityCameraMovement2::MoveBack() {
  if (!m_Camera) return EndMove();
  Vector3 pos = m_Camera->transform().position();
  // A position already inside the inner range needs no pull-back. A moveBackTime that is zero,
  // negative or NaN jumps there; each of these paths closes with EndMove, as does the tween when
  // it completes.
  if (!ClampMoveBack(pos)) return EndMove();
  if (!(p.moveBackTime > 0)) {
    m_Camera->transform().SetPosition(pos);
    return EndMove();
  }
  ClearMoveTween();
  tween::Tween& t = Tweens().Move(m_Camera->owner(), pos, p.moveBackTime);
  const int id = t.id();
  t.SetOnComplete([this, id] {
    if (moveTLDescr == id) moveTLDescr = 0;
    EndMove();
  });
  moveTLDescr = id;
}

void MainCityCameraMovement2::EndMove() {
  SetOriginalMoveRange(CameraHeight());
  SetCurDistance();
  // Tweens are cleared before the callbacks, so a move started from OnMove or OnMove2 is not
  // cancelled here. hasCancelBuild, which blocks pinch and drag, is released last.
  ClearZoomTween();
  ClearMoveTween();
  if (OnMove) OnMove();
  if (OnMove2) OnMove2(0);
  hasCancelBuild = false;
}

// ---- far view ----

void MainCityCameraMovement2::SendRefreshUIScale() {
  Mevric::Patterns::Facade::GetInstance(kFacade)->SendNotification("RefreshUIScale", engine::Value(0.0f));
}

void MainCityCameraMovement2::DoMoveByFar(Vector3 from, Vector3 to, Vector3& target) {
  // Crossing changeFarLine enters the far view and records the height at which it began, the upper
  // end of the height blend in ChangeCameraFarHigh. The tilt must change before the height, as the
  // height is computed from the new pitch.
  if (target.x > changeFarLine.x && cameraState != MaincityCameraState::Far) {
    cameraState = MaincityCameraState::Far;
    farMaxCameraY = farMaxCamera ? farMaxCamera->transform().position().y : 0;
    startFarHeight = CameraHeight();
    SendRefreshUIScale();
  }
  if (cameraState != MaincityCameraState::Far) return;
  const float dy = to.y - from.y;
  ChangeCameraRotation(dy);
  ChangeCameraFarHigh(target);
  if (dy < 0) CheckFar2Normal();
  SetMoveRange(CameraHeight());
}

void MainCityCameraMovement2::ChangeCameraRotation(float dy) {
  if (!m_Camera) return;
  const float m = startFarHeight < p.farRotXSecondDistance ? p.farRotXMulti : p.farRotXSecondMulti;
  // dy·m³ as the scripts' factor has always been applied.
  const Vector3 e = m_Camera->transform().eulerAngles();
  // With m = 0.5 and dy = 8 the pitch drops by 8 * 0.125 = 1 degree. The result stays between
  // farMaxCamera's and originalCamera's pitch, and snaps to the latter when within kPitchEps.
  float pitch = e.x - dy * m * m * m;
  if (pitch <= Pitch(farMaxCamera.get())) pitch = Pitch(farMaxCamera.get());
  if (pitch >= Pitch(originalCamera.get()) - kPitchEps) pitch = Pitch(originalCamera.get());
  m_Camera->transform().SetEulerAngles({pitch, e.y, e.z});
}

void MainCityCameraMovement2::ChangeCameraFarHigh(Vector3& target) const {
  if (!(target.y > farMaxCameraY)) return;
  const float farPitch = Pitch(farMaxCamera.get()), normalPitch = Pitch(originalCamera.get());
  const float pitch = m_Camera ? m_Camera->transform().eulerAngles().x : normalPitch;
  // r tells how far the pitch is from the far view (0) to the normal one (1), and the height
  // follows it. With pitches 30 and 50, a current 40 gives 0.5, so heights 20 and 60 blend to 40.
  // Equal pitches would divide by zero and count as normal.
  const float r = normalPitch == farPitch ? 1 : (pitch - farPitch) / (normalPitch - farPitch);
  target.y = farMaxCameraY + r * (startFarHeight - farMaxCameraY);
  if (target.y < farMaxCameraY) target.y = farMaxCameraY;
}

void MainCityCameraMovement2::CheckFar2Normal() {
  if (!m_Camera) return;
  if (m_Camera->transform().eulerAngles().x - Pitch(originalCamera.get()) >= -kPitchEps) {
    cameraState = MaincityCameraState::Normal;
    if (originalCamera) m_Camera->transform().SetRotation(originalCamera->transform().rotation());
    SendRefreshUIScale();
  }
}

// ---- zoom ----

void MainCityCameraMovement2::ZoomTo(float distance, float time) {
  if (!m_Camera) return;
  float d = ClampF(distance, p.minDistance, p.maxDistance);
  if (!std::isfinite(d)) return;
  if (std::abs(d - curDistance) <= 0.1f) return;
  if (cameraState == MaincityCameraState::Far) {
    // In the far view, a camera above farMaxCameraY may only come down, and one at or below it may
    // rise no higher than that: at 15 with farMaxCameraY 20, a request for 25 becomes 20.
    if (curDistance > farMaxCameraY) {
      if (d >= curDistance) return;
    } else if (d >= farMaxCameraY) {
      d = farMaxCameraY;
    }
  }
  if (d == curDistance) return;
  SetMoveRange(d);
  // Keeps the ground point at the screen centre fixed, so the zoom slides the camera along its
  // line of sight.
  const Vector3 g = GetHitWorldPos(*m_Camera, screenCenter, GroundY());
  const Vector3 to = CalCameraPos(g, d);
  if (time > 0) {
    ClearZoomTween();
    tween::Tween& t = Tweens().Move(m_Camera->owner(), to, time);
    t.SetEase(movingEase);
    const int id = t.id();
    t.SetOnComplete([this, id] {
      if (m_ZoomLTDescr == id) m_ZoomLTDescr = 0;
      EndZoom();
    });
    m_ZoomLTDescr = id;
  } else {
    m_Camera->transform().SetPosition(to);
    hasCancelBuild = false;
  }
  curDistance = d;
  if (OnZoom) OnZoom(time);
}

void MainCityCameraMovement2::BeginZoom() {
  if (m_Camera) {
    const engine::Application& app = engine::World::Current().app();
    (void)GetHitWorldPos(*m_Camera, Vector3(float(app.screenWidth / 2), float(app.screenHeight / 2), 0), GroundY());
  }
  // Stops any running move and matches curDistance to the camera's height, the base that pinch
  // steps add to.
  EndMove();
}

void MainCityCameraMovement2::EndZoom() {
  SetMoveRange(CameraHeight());
  ClearZoomTween();
  if (cameraState == MaincityCameraState::CancelChoose) cameraState = MaincityCameraState::Normal;
  hasCancelBuild = false;
}

void MainCityCameraMovement2::ZoomByLt(float time) {
  BeginZoom();
  // This call releases the selected building but leaves cameraState alone, so the test below still
  // sees CancelChoose and replaces the caller's time.
  const float d = CalZoomDistance();
  if (cameraState == MaincityCameraState::CancelChoose && m_Camera)
    time = static_cast<float>(CalSelectTime(CalCameraPos(GetHitWorldPos(*m_Camera, screenCenter, GroundY()), d)));
  ZoomTo(d, time);
}

// ---- focus ----

float MainCityCameraMovement2::CalZoomDistance() {
  // Not a plain getter: the first call in CancelChoose drops the selection and returns
  // cancelUpDistance, while a second finds no row and returns the current height.
  if (cameraState == MaincityCameraState::CancelChoose && tdBuild) {
    hasSelectBuild = false;
    tdBuild = nullptr;
    selectBuildID = 0;
    return cancelUpDistance;
  }
  return CameraHeight();
}

double MainCityCameraMovement2::CalSelectTime(Vector3 target) const {
  const Vector3 cam = m_Camera ? m_Camera->transform().position() : Vector3();
  const double dx = double(target.x) - cam.x, dy = double(target.y) - cam.y, dz = double(target.z) - cam.z;
  const double s = dx * dx + dy * dy + dz * dz;
  const bool choose = cameraState == MaincityCameraState::Choose;
  const double a = choose ? p.chooseAcc : p.cancelAcc;
  const double u = choose ? p.chooseOriginalSpeed : p.cancelOriginalSpeed;
  // No start speed would never arrive: move at once.
  if (!(u > 0)) return 0;
  // With acceleration, this solves u*t + a*t*t/2 = 1, so the time does not depend on the distance:
  // u = 1 and a = 4 give (3 - 1) / 4 = 0.5. Without it, the squared distance counts: s = 400 and u
  // = 0.1 give 0.4. A negative root yields NaN, which becomes 0 below.
  const double t = a == 0 ? s * 0.0001 / u : (std::sqrt(u * u + 2 * a) - u) / a;
  return std::isfinite(t) && t > 0 ? t : 0;
}

void MainCityCameraMovement2::SetUseForMove(Vector3 pos, float h) {
  if (!useForMoveGO) return;
  engine::Transform& work = useForMoveGO->transform();
  TransformUtil::ResetPRS(work);
  if (!originalCamera) return;
  const engine::Transform& o = originalCamera->transform();
  const engine::Ray ray(pos, -o.forward());
  const engine::Plane plane(Vector3::down, Vector3(0, h, 0));
  float d = 0;
  if (plane.Intersect(ray, d)) work.SetPosition(ray.GetPoint(d));
  work.SetRotation(o.rotation());
}

// Returns false only when three parts are present and one is not a finite number. No row, an empty
// text or another number of parts returns true with out empty: "10,20,5" gives a position, "10,20"
// gives none, "10,x,5" fails. MoveToCenter2 uses the value as an absolute camera position, not as
// an offset.
bool MainCityCameraMovement2::ChooseBuildOffset(std::optional<Vector3>& out) const {
  out.reset();
  if (!tdBuild) return true;
  const std::string_view text = tdBuild->cameraChoosePos();
  if (text.empty()) return true;
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 3) return true;
  float v[3];
  for (int i = 0; i < 3; ++i)
    if (!Helper::TryParseFloat(parts[i], v[i]) || !std::isfinite(v[i])) {
      Tolvane::Logger::LogError("MainCityCameraMovement2: CameraChoosePos \"" + std::string(text) + "\" of building " +
                                std::to_string(tdBuild->id()) + " is not three numbers");
      return false;
    }
  out = Vector3(v[0], v[1], v[2]);
  return true;
}

void MainCityCameraMovement2::MoveToCenter2(Vector3 pos) {
  if (!m_Camera) return;
  // A choose position that does not parse stops the move before anything changes; in
  // CancelChoose the row is released below, so its position is never used.
  std::optional<Vector3> offset;
  if (cameraState != MaincityCameraState::CancelChoose && !ChooseBuildOffset(offset)) return;
  ClearMoveTween();
  ClearZoomTween();
  const float h = CalZoomDistance();
  SetUseForMove(pos, h);
  if (!useForMoveGO) return;
  engine::Transform& work = useForMoveGO->transform();
  if (offset) work.SetPosition(*offset);
  SetOriginalMoveRange(work.position().y);
  // A copy, because in the far view Clamp reuses this same scratch object and overwrites its
  // position; the limited value is then written back.
  Vector3 to = work.position();
  Clamp(to, moveMin, moveMax);
  work.SetPosition(to);
  const float t = static_cast<float>(CalSelectTime(pos));
  const Vector3 euler = work.eulerAngles();
  if (!(t > 0)) {
    m_Camera->transform().SetPositionAndRotation(to, work.rotation());
    return EndMove();
  }
  auto& tw = Tweens();
  tween::Tween& move = tw.Move(m_Camera->owner(), to, t);
  const int id = move.id();
  // Completing the move ends the whole focus; the turn beside it has the same length and merely
  // clears its own id.
  move.SetOnComplete([this, id] {
    if (moveTLDescr == id) moveTLDescr = 0;
    EndMove();
  });
  moveTLDescr = id;
  tween::Tween& turn = tw.Rotate(m_Camera->owner(), euler, t);
  const int turnId = turn.id();
  turn.SetOnComplete([this, turnId] {
    if (moveTLDescr2 == turnId) moveTLDescr2 = 0;
  });
  moveTLDescr2 = turnId;
}

// ---- building choice ----

bool MainCityCameraMovement2::SetSelectBuildByPos(std::string_view colliderName) {
  int32_t pos = 0;
  // The first character is skipped, so "b12" gives position 12. The empty check must come first,
  // since substr(1) on an empty view throws. A failure leaves the earlier selection in place.
  if (colliderName.empty() || !Helper::TryParseInt32(colliderName.substr(1), pos)) {
    Tolvane::Logger::LogError("MainCityCameraMovement2: collider name \"" + std::string(colliderName) +
                              "\" is not a letter and a building position");
    return false;
  }
  tdBuild = Pellon::TDBuildingTable::GetTDBuildingByPostId(pos);
  // A position without a row clears the selection and still returns true: the result says that the
  // name was readable, not that a building was found.
  selectBuildID = tdBuild ? tdBuild->id() : 0;
  return true;
}

void MainCityCameraMovement2::SetSelectBuildByBuildID(int32_t id) {
  selectBuildID = id;
  tdBuild = Pellon::TDBuildingTable::GetData(id);
}

// ---- MainCityMapClick ----

void MainCityMapClick::OnStarted() {
  // The handlers capture this, so OnDestroyed has to unsubscribe with the ids kept here.
  if (pinch) pinchId_ = pinch->Subscribe([this](const gestures::Gesture& g) { OnPinch(g); });
  if (tap) tapId_ = tap->Subscribe([this](const gestures::Gesture& g) { OnTap(g); });
  if (drag) dragId_ = drag->Subscribe([this](const gestures::Gesture& g) { OnDrag(g); });
}

void MainCityMapClick::OnDestroyed() {
  if (pinch && pinchId_) pinch->Unsubscribe(pinchId_);
  if (tap && tapId_) tap->Unsubscribe(tapId_);
  if (drag && dragId_) drag->Unsubscribe(dragId_);
  pinchId_ = tapId_ = dragId_ = 0;
  OnClick = nullptr;
}

void MainCityMapClick::OnPinch(const gestures::Gesture& g) {
  MainCityCameraMovement2* m = movement.get();
  if (!m || m->hasSelectBuild || m->hasCancelBuild) return;
  SendToCity("HideCityBuildName");
  switch (g.state) {
    case gestures::GestureState::InProgress:
      // A positive pinchDelta lowers the camera: 10 with a multiplier of 1 asks for 0.3 less. A
      // delta of 3 asks for 0.09, which falls within ZoomTo's 0.1 dead band and changes nothing.
      m->ZoomTo(m->curDistance + g.pinchDelta * -0.03f * m->p.zoomDistanceMulti, -1);
      break;
    case gestures::GestureState::Started:
      // OnDrag and OnTap read this flag, so it is set before the other two recognisers are made to
      // fail.
      isPinch = true;
      if (drag) drag->ForceFail();
      if (tap) tap->ForceFail();
      m->BeginZoom();
      break;
    default:
      isPinch = false;
      m->EndZoom();
      break;
  }
}

void MainCityMapClick::OnDrag(const gestures::Gesture& g) {
  MainCityCameraMovement2* m = movement.get();
  if (!m || m->hasSelectBuild || m->hasCancelBuild || !m->canUseMouse) return;
  const Vector3 pos(g.position.x, g.position.y, 0);
  switch (g.state) {
    case gestures::GestureState::Started:
      isDrag = !isPinch;
      if (!isPinch) SendToCity("ShowCityBuildName");
      if (isDrag) m->BeginDrag(pos);
      break;
    case gestures::GestureState::InProgress: {
      if (!isDrag) return;
      // A pinch during a drag ends the camera's part of it. isDrag stays set, but DoDrag and
      // EndDrag then return early, so the camera stays put until a new drag starts.
      if (isPinch) {
        m->EndDrag(pos);
        m->StopMove();
        return;
      }
      const engine::Application& app = engine::World::Current().app();
      // Points off the screen are dropped, so the drag goes on from the last point inside it.
      if (pos.x < 0 || pos.y < 0 || pos.x > float(app.screenWidth) || pos.y > float(app.screenHeight)) return;
      m->DoDrag(pos);
      break;
    }
    case gestures::GestureState::Ended:
      if (!isDrag) return;
      SendToCity("HideCityBuildName");
      isDrag = false;
      m->EndDrag();
      break;
    default:
      // A drag that stops in another way than Ended gets neither fling nor pull-back.
      if (isDrag) {
        isDrag = false;
        m->StopMove();
      }
      break;
  }
}

void MainCityMapClick::OnTap(const gestures::Gesture& g) {
  if (engine::World::Current().input().touchCount() > 1 || isPinch || g.state != gestures::GestureState::Ended) return;
  engine::SceneObject* hitObject = nullptr;
  if (camera) {
    const auto hit = engine::physics().CastRay(camera->ScreenRay(g.position), 100000, 256);
    if (hit && hit->collider) hitObject = &hit->collider->owner();
  }
  // Listeners get a null object when the ray hits nothing or no camera is set.
  if (OnClick) OnClick(hitObject);
}

void RegisterMainCityCameraTypes(engine::TypeRegistry& registry) {
  registry.Add<MainCityCameraMovement2>();
  registry.Add<MainCityMapClick>();
}
