/*
 * Moves, zooms and shakes the battle camera. BattleCameraController subscribes to gestures in
 * Init, filters them against pinching, UI and army dragging, and passes the rest to
 * CameraMovements3. That class projects screen points onto a ground plane, shifts the camera by
 * their difference and keeps drags between minLimit and maxLimit. Its tweens advance in its own
 * OnStep, while the controller's step follows a target and backs the camera up after BeginBattle.
 * ShakeCamera works apart from both and touches only the viewport rectangle.
 */
#include "battle_view/camera/battle_camera.h"

#include <algorithm>
#include <cmath>

#include "core/logger.h"
#include "engine/camera.h"
#include "engine/random.h"
#include "engine/scene_object.h"
#include "engine/scenes.h"
#include "engine/transform.h"
#include "engine/world.h"

using engine::Vector3;

// ---- ShakeCamera ----

void ShakeCamera::Describe(engine::TypeBuilder<ShakeCamera>& t) {
  t.Field("shakeLv", &ShakeCamera::shakeLv)
      .Field("setShakeTime", &ShakeCamera::setShakeTime)
      .Field("shakeFps", &ShakeCamera::shakeFps)
      .Field("shakeDelta", &ShakeCamera::shakeDelta)
      .Field("selfCamers", &ShakeCamera::selfCamers);
}

void ShakeCamera::OnCreated() {
  fps = shakeFps;
  shakeTime = setShakeTime;
  if (!selfCamers) selfCamers = owner().GetComponent<engine::Camera>();
}

// Overlapping requests take the newest level but the longer time: with 0.5 s left, a request for
// 0.2 s keeps 0.5, and one for 2 s raises it to 2.
void ShakeCamera::Request(float level, float seconds) {
  isShake = true;
  shakeLv = level;
  // NaN would stop the shake from ever ending.
  if (std::isfinite(seconds)) shakeTime = std::max(shakeTime, seconds);
}

void ShakeCamera::Step(float deltaTime, engine::Random& random) {
  // isShake stays set after a shake ends; the spent shakeTime is what stops later steps.
  if (!isShake || !(shakeTime > 0)) return;
  shakeTime -= deltaTime;
  engine::Camera* cam = selfCamers.get();
  if (shakeTime <= 0) {
    // The last step puts the unshaken rectangle back, otherwise the view would stay at its last
    // random offset.
    changeRect = engine::Rect::MinMaxRect(0, 0, rightEdge, topEdge);
    if (cam) cam->viewport = changeRect;
    return;
  }
  frameTime += deltaTime;
  // At a shakeFps of 20 a new offset is due once more than 0.05 s has gathered, so steps of 0.02 s
  // change it every third step.
  if (frameTime > 1.0f / shakeFps) {
    frameTime = 0;
    // Two separate statements fix the order of the draws; as call arguments their order would be
    // up to the compiler.
    const float r1 = random.Unit();
    const float r2 = random.Unit();
    // Only the lower corner moves. With shakeDelta 0.01 and shakeLv 3, a draw of 0 gives -0.01 and
    // a draw of 1 gives 0.02.
    changeRect = engine::Rect::MinMaxRect(shakeDelta * (shakeLv * r1 - 1), shakeDelta * (shakeLv * r2 - 1), rightEdge,
                                          topEdge);
    if (cam) cam->viewport = changeRect;
  }
}

// ---- CameraMovements3 ----

namespace {

// Clamps in place and tells whether the value is at or beyond a limit. For 0 to 10, 12 becomes 10
// and 10 stays, both true; 5 gives false.
bool ClampValue(float& v, float mn, float mx) {
  if (v <= mn) {
    v = mn;
    return true;
  }
  if (v >= mx) {
    v = mx;
    return true;
  }
  return false;
}

// Fast start, slow finish: half the time gives 1 - 0.5^4 = 0.9375 of the way. Times past the end
// count as 1.
float OutQuart(float t) {
  const float u = 1 - std::clamp(t, 0.0f, 1.0f);
  return 1 - u * u * u * u;
}

}  // namespace

void WorldBounds::Describe(engine::TypeBuilder<WorldBounds>& t) {
  t.Field("center", &WorldBounds::center).Field("size", &WorldBounds::size);
}

void CameraMovements3::Describe(engine::TypeBuilder<CameraMovements3>& t) {
  t.Field("layerMask", &CameraMovements3::layerMask)
      .Field("controlBySelf", &CameraMovements3::controlBySelf)
      .Field("dragEndTween", &CameraMovements3::dragEndTween)
      .Field("minFOV", &CameraMovements3::minFOV)
      .Field("maxFOV", &CameraMovements3::maxFOV)
      .Field("camera", &CameraMovements3::camera)
      .Field("dontClampAxisY", &CameraMovements3::dontClampAxisY)
      .Field("worldBounds", &CameraMovements3::worldBounds)
      .Field("muitl", &CameraMovements3::muitl)
      .Field("minY", &CameraMovements3::minY)
      .Field("maxY", &CameraMovements3::maxY);
}

void CameraMovements3::OnStarted() {
  if (!camera) camera = engine::Camera::Main();
  ResetCameraLimit();
}

void CameraMovements3::OnStep() { AdvanceTweens(engine::World::Current().time().frameTime()); }

void CameraMovements3::OnDestroyed() {
  // The callbacks go first and the tween is wiped directly, so destruction does not report a move
  // end as ClearMoveTween would.
  OnMoveEnd = nullptr;
  OnMove = nullptr;
  m_Move = {};
  m_FovTween = {};
}

float CameraMovements3::CurrentFov() const { return camera ? camera->fieldOfView : minFOV; }

Vector3 CameraMovements3::ScreenCenter() const {
  if (!camera) return {};
  const engine::Rect r = camera->pixelRect();
  return {r.width * 0.5f, r.height * 0.5f, 0};
}

// Meets the screen ray with the horizontal plane at the bottom of worldBounds. From height 50 with
// direction y -0.5 and the plane at 0, t is 100. A ray that is level or points away from the plane
// yields its own origin.
Vector3 CameraMovements3::GetHitWorldPos(Vector3 screenPos) const {
  if (!camera) return {};
  const engine::Ray ray = camera->ScreenRay({screenPos.x, screenPos.y});
  const float planeY = worldBounds.min().y;
  float t = 0;
  const bool hit = ray.direction.y != 0 && (t = (planeY - ray.origin.y) / ray.direction.y) >= 0;
  if (!hit) {
    Tolvane::Logger::Log("Can not Hit");
    if (!std::isfinite(t) || t < 0) t = 0;
  }
  return ray.origin + ray.direction * t;
}

Vector3 CameraMovements3::GetCenterWorldPos() const { return GetHitWorldPos(ScreenCenter()); }

void CameraMovements3::SetCameraLimit(Vector3 min, Vector3 max) {
  // Must be set before GetCenterWorldPos below, which takes its plane height from these bounds.
  worldBounds = WorldBounds::FromMinMax(min, max);
  if (!camera) return;
  engine::Transform& t = camera->transform();
  const Vector3 p = t.position();
  const Vector3 h = GetCenterWorldPos();
  // Turns ground bounds into camera bounds by the offset between the camera and the point it looks
  // at. A camera at x 10 looking at x 30, with bounds 0 to 100, may move from -20 to 80.
  minLimit = p + min - h;
  maxLimit = p + max - h;
  ClampCameraPos(t, p);
}

bool CameraMovements3::ClampCameraPos(engine::Transform& cameraTransform, Vector3 pos) {
  // Each axis gets its own statement because a chained && would stop at the first false and leave
  // later axes unclamped. The result is true only when all three are at a limit.
  const bool cx = ClampValue(pos.x, minLimit.x, maxLimit.x);
  const bool cy = ClampValue(pos.y, minLimit.y, maxLimit.y);
  const bool cz = ClampValue(pos.z, minLimit.z, maxLimit.z);
  if (dontClampAxisY) pos.y = cameraTransform.position().y;
  cameraTransform.SetPosition(pos);
  return cx && cy && cz;
}

void CameraMovements3::BeginDrag(Vector3 s) {
  isDraging = true;
  // DoDrag measures from this start point and camera position rather than from the last event, so
  // small errors do not add up.
  screenOrigin = screenLast = screenLast2 = s;
  if (camera) cameraOrigin = camera->transform().position();
}

void CameraMovements3::DoDrag(Vector3 s) {
  if (!isDraging) return;
  if (!(s == screenLast)) DoMove(screenOrigin, s, cameraOrigin, 0);
  // The last two positions are kept for the EndDrag without a position, which derives its final
  // step from them.
  screenLast2 = screenLast;
  screenLast = s;
}

void CameraMovements3::EndDrag(Vector3 s) {
  // Read before DoDrag, which overwrites screenLast and would make the step zero.
  const Vector3 last = screenLast;
  DoDrag(s);
  isDraging = false;
  const Vector3 step = s - last;
  // Only a final step longer than 5 pixels glides on: (6, 0) gives 36 and passes, (3, 4) gives 25
  // and does not. Without a glide OnMoveEnd fires here.
  if (dragEndTween && camera && step.sqrMagnitude() > 25) {
    const engine::Rect r = camera->pixelRect();
    const Vector3 c(static_cast<float>(static_cast<int32_t>(r.width) / 2),
                    static_cast<float>(static_cast<int32_t>(r.height) / 2), 0);
    MoveToCenter(GetHitWorldPos(c - step * muitl), 1);
  } else if (OnMoveEnd) {
    OnMoveEnd();
  }
}

void CameraMovements3::EndDrag() {
  // Lets StopMove call this freely: with no drag running there is no glide and no second
  // OnMoveEnd.
  if (!isDraging) return;
  const Vector3 step = screenLast - screenLast2;
  isDraging = false;
  if (dragEndTween && camera && step.sqrMagnitude() > 25) {
    MoveToCenter(GetHitWorldPos(ScreenCenter() - step * muitl), 1);
  } else if (OnMoveEnd) {
    OnMoveEnd();
  }
}

void CameraMovements3::DoMove(Vector3 screenOld, Vector3 screenNow, Vector3 cameraOld, float time) {
  if (!camera) return;
  engine::Transform& t = camera->transform();
  // The camera moves against the pointer so the ground seems to stick to it: a ground point going
  // from x 10 to 14 takes the camera from 0 to -4.
  Vector3 target = cameraOld - (GetHitWorldPos(screenNow) - GetHitWorldPos(screenOld));
  // Clamped before a tween starts, because AdvanceTweens sets positions without checking the
  // limits.
  ClampValue(target.x, minLimit.x, maxLimit.x);
  ClampValue(target.y, minLimit.y, maxLimit.y);
  ClampValue(target.z, minLimit.z, maxLimit.z);
  if (dontClampAxisY) target.y = t.position().y;
  if (target == t.position()) return;
  // A tween needs a positive duration, since AdvanceTweens divides by it; zero moves the camera at
  // once.
  if (time > 0) {
    m_Move = {true, t.position(), target, 0, time};
  } else {
    t.SetPosition(target);
  }
}

void CameraMovements3::MoveToCenter(Vector3 pos, float time) {
  // Ends a running move first, which fires its OnMoveEnd. Dropping the drag flags below keeps
  // later DoDrag calls from pulling against the new move.
  ClearMoveTween();
  isDown = false;
  isDraging = false;
  if (!camera) return;
  // The height of pos is ignored: the point at y 0 is treated as dragged to the middle of the
  // screen.
  const Vector3 screenOld = camera->WorldToScreen({pos.x, 0, pos.z});
  const engine::Rect r = camera->pixelRect();
  DoMove({screenOld.x, screenOld.y, 0}, {r.width * 0.5f, r.height * 0.5f, 0}, camera->transform().position(), time);
}

void CameraMovements3::ClearMoveTween() {
  if (!m_Move.active) return;
  // Wiped before the callback so that OnMoveEnd can start a new move without losing it. Finished
  // and interrupted moves both report through here.
  m_Move = {};
  if (OnMoveEnd) OnMoveEnd();
}

void CameraMovements3::StopMove() {
  ClearMoveTween();
  EndDrag();
}

void CameraMovements3::MoveForward(float distance) {
  if (!camera) return;
  engine::Transform& t = camera->transform();
  const Vector3 next = t.position() + t.forward() * distance;
  // A step that would leave the height band is refused whole, not shortened: at height 68 with
  // maxY 69, a rise of 2 leaves the camera at 68.
  if (next.y < minY || next.y > maxY) return;
  // Set before clamping, because with dontClampAxisY the clamp takes its height from the transform
  // and would undo the climb.
  t.SetPosition(next);
  ClampCameraPos(t, next);
}

void CameraMovements3::ZoomTo(float fov, float time) {
  // A running zoom stops here even if the new value is then rejected as not finite.
  m_FovTween = {};
  if (!camera || !std::isfinite(fov)) return;
  fov = std::clamp(fov, minFOV, maxFOV);
  if (time > 0) m_FovTween = {true, camera->fieldOfView, fov, 0, time};
  else camera->fieldOfView = fov;
}

void CameraMovements3::AdvanceTweens(float dt) {
  if (m_Move.active && camera) {
    m_Move.time += dt;
    // Moves ease out while the zoom below is linear: halfway through its time a move has covered
    // about 94 percent, a zoom 50.
    const float f = OutQuart(m_Move.time / m_Move.duration);
    camera->transform().SetPosition(Vector3::LerpUnclamped(m_Move.from, m_Move.to, f));
    if (OnMove) OnMove();
    if (m_Move.time >= m_Move.duration) ClearMoveTween();
  }
  if (m_FovTween.active && camera) {
    m_FovTween.time += dt;
    const float f = std::clamp(m_FovTween.time / m_FovTween.duration, 0.0f, 1.0f);
    camera->fieldOfView = m_FovTween.from + (m_FovTween.to - m_FovTween.from) * f;
    if (f >= 1) m_FovTween = {};
  }
}

// ---- BattleCameraController ----

void BattleCameraController::Describe(engine::TypeBuilder<BattleCameraController>& t) {
  t.Field("gameCamera", &BattleCameraController::gameCamera)
      .Field("ground", &BattleCameraController::ground)
      .Field("isRpgMode", &BattleCameraController::isRpgMode)
      .Field("centerView", &BattleCameraController::centerView);
}

// Returns the first living controller in the loaded scenes. Its object and every ancestor are
// switched on, since an object under an inactive parent stays inactive.
BattleCameraController* BattleCameraController::FromScene() {
  for (engine::Scene* scene : engine::World::Current().scenes().loaded())
    for (engine::SceneObject* root : scene->roots())
      for (BattleCameraController* c : root->GetComponentsBelow<BattleCameraController>(true)) {
        if (!c->alive()) continue;
        for (engine::Transform* t = &c->transform(); t; t = t->parent()) t->owner().SetActive(true);
        return c;
      }
  return nullptr;
}

void BattleCameraController::Init(engine::Camera& camera, engine::SceneObject& groundObj) {
  // Drops the subscriptions of an earlier Init, whose ids would be overwritten below and could no
  // longer be cancelled.
  Unhook();
  isArmyDraging = false;
  gameCamera = &camera;
  m_CameraTranform = &camera.transform();
  ground = &groundObj;
  auto* raycaster = gestures::ScreenRaycaster::FindFirst();
  drag = &groundObj.AddComponent<gestures::DragRecognizer>();
  pinch = &groundObj.AddComponent<gestures::PinchRecognizer>();
  tap = &groundObj.AddComponent<gestures::TapRecognizer>();
  for (gestures::GestureRecognizer* r :
       {static_cast<gestures::GestureRecognizer*>(drag.get()), static_cast<gestures::GestureRecognizer*>(pinch.get()),
        static_cast<gestures::GestureRecognizer*>(tap.get())}) {
    r->sendMessage = false;
    r->raycaster = raycaster;
  }
  m_DragId = drag->Subscribe([this](const gestures::Gesture& g) { OnDrag(g); });
  m_PinchId = pinch->Subscribe([this](const gestures::Gesture& g) {
    OnPinch(static_cast<State>(g.state), g.pinchDelta);
  });
  m_TapId = tap->Subscribe([this](const gestures::Gesture& g) {
    // Counts as a ground tap only when the gesture selected this controller's own object.
    OnTap(g.selection && g.selection.get() == &owner());
  });
  movement = owner().GetComponent<CameraMovements3>();
  if (!movement) movement = &owner().AddComponent<CameraMovements3>();
  movement->controlBySelf = false;
  movement->camera = &camera;
  movement->ResetCameraLimit();
  // Replaces the heights set on the component; MoveForward and MoveBackStep both work within this
  // band.
  movement->minY = 45;
  movement->maxY = 69;
}

void BattleCameraController::Follow(bool follow, engine::Transform* target) {
  // Asking to follow a null target switches following off.
  isFollow = follow && target;
  followObj = isFollow ? target : nullptr;
}

void BattleCameraController::BeginBattle() {
  // Backs up only from more than 1 below the top, the same mark at which MoveBackStep stops: under
  // 68 for a maxY of 69.
  if (m_CameraTranform && movement && m_CameraTranform->position().y < movement->maxY - 1) m_MoveBack = true;
}

void BattleCameraController::OnDrag(const gestures::Gesture& g) {
  OnDrag(static_cast<State>(g.state), g.startPosition, g.position);
}

void BattleCameraController::OnDrag(State state, engine::Vector2 start, engine::Vector2 pos, bool onSelectedGroup) {
  if (!movement || !m_DragEnabled) return;
  const Vector3 p(pos.x, pos.y, 0);
  if (pinching) {
    // The first drag event during a pinch closes the running drag, and later ones are ignored.
    // After the pinch, movement resumes only with a new Started.
    if (m_Draging) {
      m_Draging = false;
      movement->EndDrag(p);
    }
    return;
  }
  // The UI is tested only while no camera drag runs, so a drag begun on the ground continues
  // across UI elements.
  if (!m_Draging || isArmyDraging) {
    m_Draging = false;
    if (OverUi()) return;
  }
  if (onSelectedGroup || isArmyDraging) {
    m_Draging = false;
    return;
  }
  switch (state) {
    case State::Started:
      m_Draging = true;
      m_Delta.y = 0;
      movement->BeginDrag({start.x, start.y, 0});
      if (beginDragAction) beginDragAction();
      break;
    case State::InProgress:
      if (m_Draging) movement->DoDrag(p);
      break;
    case State::Ended:
      m_Draging = false;
      movement->EndDrag(p);
      if (endDragAction) endDragAction();
      break;
    default:
      break;
  }
}

void BattleCameraController::OnPinch(State state, float delta) {
  if (!movement) return;
  switch (state) {
    case State::Ended:
      pinching = false;
      break;
    case State::InProgress:
      pinching = true;
      // A pinch delta of 10 moves the camera 2 units along its view; a non-finite delta is
      // skipped.
      if (std::isfinite(delta)) movement->MoveForward(delta * 0.2f);
      break;
    case State::Started:
      pinching = true;
      break;
    default:
      break;
  }
}

void BattleCameraController::OnTap(bool onOwnObject) {
  if (!onOwnObject || OverUi()) return;
  if (onGroundTap) onGroundTap();
}

void BattleCameraController::FollowStep() {
  if (!isFollow || !followObj || !gameCamera || !movement) return;
  const Vector3 target = followObj->position();
  const Vector3 vp = gameCamera->WorldToViewport(target);
  // No correction while the target is within the middle 60 percent of the view on both axes, so
  // small movements do not shift the camera.
  if (vp.x >= 0.2f && vp.x <= 0.8f && vp.y >= 0.2f && vp.y <= 0.8f) return;
  // The ground point at the view centre.
  const Vector3 g = movement->GetHitWorldPos({gameCamera->pixelRect().width * centerView.x,
                                              gameCamera->pixelRect().height * centerView.y, 0});
  engine::Transform& t = gameCamera->transform();
  const Vector3 c = t.position();
  // Each step covers 5 percent of the remaining gap: 20 units off moves 1, then 0.95, slowing
  // without overshoot. The height is restored afterwards, so following never zooms.
  Vector3 next = Vector3::LerpUnclamped(c, c + (target - g), 0.05f);
  next.y = c.y;
  movement->ClampCameraPos(t, next);
}

void BattleCameraController::MoveBackStep() {
  if (!m_MoveBack || !m_CameraTranform || !movement) return;
  engine::Transform& t = *m_CameraTranform;
  const float maxY = movement->maxY;
  if (t.position().y >= maxY - 1) {
    m_MoveBack = false;
    return;
  }
  Vector3 next = t.position() + t.forward() * -3.5f;
  if (next.y > maxY || next.y < movement->minY) {
    // The last step stops at the top instead of being refused forever.
    const Vector3 along = t.forward() * -3.5f;
    // Scales the step to land on the limit. At height 67.5 with maxY 69 and a rise of 2.8 per
    // step, room is 1.5, so about 0.54 of the step is taken. A level view has no rise to divide by
    // and stays put.
    const float room = (next.y > maxY ? maxY : movement->minY) - t.position().y;
    next = along.y != 0 ? t.position() + along * (room / along.y) : t.position();
    t.SetPosition(next);
    movement->ClampCameraPos(t, next);
    m_MoveBack = false;
    return;
  }
  movement->MoveForward(-3.5f);
}

void BattleCameraController::OnStep() {
  FollowStep();
  MoveBackStep();
}

void BattleCameraController::Unhook() {
  // Id 0 means not subscribed. The recognizers sit on the ground object and may be gone first,
  // hence the pointer tests; zeroing the ids makes a second call harmless.
  if (drag && m_DragId) drag->Unsubscribe(m_DragId);
  if (pinch && m_PinchId) pinch->Unsubscribe(m_PinchId);
  if (tap && m_TapId) tap->Unsubscribe(m_TapId);
  m_DragId = m_PinchId = m_TapId = 0;
}

void BattleCameraController::OnDestroyed() {
  m_MoveBack = false;
  beginDragAction = nullptr;
  endDragAction = nullptr;
  // The handlers capture this, so they must be cancelled before the controller goes away.
  Unhook();
}

void RegisterBattleCameraTypes(engine::TypeRegistry& registry) {
  registry.Add<ShakeCamera>();
  registry.Add<CameraMovements3>();
  registry.Add<BattleCameraController>();
}
