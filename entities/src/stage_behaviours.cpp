/*
 * Runs the stage's contact and camera behaviours: timed self acts, two fog-clearing sequences, the
 * follow camera and the check that puts a fallen player back on the floor. The fog sequences take
 * control from the player, wait on Updater delays or camera tweens, then give control back and
 * send a stage event. Their m_Running flag makes each start and finish take effect once, and
 * delayed callbacks hold a Ref, so they do nothing after the object is destroyed. The camera
 * controller eases its distance each late step, and RpgCheckPos picks a position from the floor,
 * the saved place or the scene row.
 */
#include "entities/stage_behaviours.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/const_define.h"
#include "core/helper_parse.h"
#include "core/game_event_manager.h"
#include "core/mvc/facade.h"
#include "core/updater.h"
#include "engine/camera.h"
#include "engine/console.h"
#include "engine/math/quaternion.h"
#include "engine/math/ray.h"
#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "entities/entity_manager.h"
#include "entities/main_player_control.h"
#include "net/network_manager.h"
#include "objects/net_object.h"
#include "platform_tween/tween.h"
#include "tables/td_const_table.h"
#include "tables/td_scene.h"
#include "tables/td_walk_stage_objects.h"

namespace {

PlayerEntity* MainPlayerEntity() {
  EntityManager* m = EntityManager::Instance();
  return m ? m->MainPlayer() : nullptr;
}

void Hud(const char* note) { Mevric::Patterns::Facade::GetInstance("MainHudFacade")->SendNotification(note); }

void SendStageEvent(int64_t id) {
  NetworkManager::SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM::CLIENT_CUSTOMMSG_STAGE_EVENT, {engine::Value(id)});
}

void Log(const std::string& line) { engine::Console::Current().Write(engine::Channel::Plain, line); }

// A fog sequence holds the player: his input, with a flight his follow camera too, and the HUD.
void TakeControl(bool camera) {
  if (PlayerEntity* p = MainPlayerEntity()) {
    if (camera) p->ActivationCameraController(false);
    p->ActivationController(false);
  }
  Hud("HideUI");
}

// The follow camera first: it must hold the camera before the player can move again.
void GiveControlBack(bool camera) {
  if (PlayerEntity* p = MainPlayerEntity()) {
    if (camera) p->ActivationCameraController(true);
    p->ActivationController(true);
  }
  Hud("ShowUI");
}

// Takes the handle by reference and always empties it, so a second call does nothing. Without an
// Updater it only forgets the handle.
void CancelDelay(engine::RoutineHandle& call) {
  if (call)
    if (Updater* u = Updater::Instance()) u->CancelDelayCall(call);
  call = {};
}

}  // namespace

// Flight time in seconds, at least 0.5. A distance of 30 at speed 10 takes 3 s, while 2 at speed
// 10 would be 0.2 and becomes 0.5. Writing the test as !(speed > 0) also catches NaN, and the last
// check catches a quotient that overflows.
float FogFlightTime(float distance, float speed) {
  if (!(speed > 0) || !std::isfinite(distance)) return 0.5f;
  const float t = distance / speed;
  return std::isfinite(t) ? std::max(t, 0.5f) : 0.5f;
}

// ---- SelfFuncAct ----

void SelfFuncAct::OnCreated() {
  auto* sphere = owner().GetComponent<engine::SphereCollider>();
  m_SphereCollider = engine::Ref<engine::Component>(sphere);
  if (!sphere) return;
  // A kinematic body lets the trigger report contacts without physics pushing the object about.
  if (!owner().GetComponent<engine::RigidBody>()) owner().AddComponent<engine::RigidBody>().kinematic = true;
  sphere->trigger = true;
}

// The radius is read at start rather than at creation, so stageActfuncData has to be filled in by
// then.
void SelfFuncAct::OnStarted() {
  if (auto* sphere = dynamic_cast<engine::SphereCollider*>(m_SphereCollider.get())) sphere->radius = stageActfuncData.detectRage;
}

void SelfFuncAct::OnContactBegin(engine::Collider& other) {
  if (other.owner().CompareTag("MainPlayer")) PlayerEntered();
}

// Does nothing without a sphere collider or while an act is running. Leaving and re-entering the
// sphere therefore sends no second event until OnComplete clears m_IsRun.
void SelfFuncAct::PlayerEntered() {
  if (!m_SphereCollider || m_IsRun) return;
  auto body = std::make_shared<FuncActDataVO>(FuncActDataVO{stageActfuncData, baseEntity});
  const auto* entity = dynamic_cast<const BaseEntity*>(baseEntity.get());
  Log("[SelfFuncAct] self act of entity " + std::to_string(entity ? entity->ID() : 0) + " due for " +
      engine::Format("{0}", stageActfuncData.time) + " s");
  Mevric::Patterns::Facade::BroadcastNotification("RpgSelfFuncActEvent", engine::Value::Payload(body));
  m_IsRun = true;
  engine::Ref<SelfFuncAct> self(this);
  if (Updater* u = Updater::Instance())
    m_DelayCall = u->DelayCall(stageActfuncData.time, [self] {
      if (SelfFuncAct* a = self.get()) a->OnComplete();
    });
}

void SelfFuncAct::OnComplete() {
  m_IsRun = false;
  CancelDelay(m_DelayCall);
}

// A pending completion must not outlive the act.
void SelfFuncAct::OnDestroyed() { CancelDelay(m_DelayCall); }

// ---- TriggerDenseFog ----

void TriggerDenseFog::PlayBeginEffect() {
  // A second call during a run is ignored; otherwise it would take control again and replace the
  // handle of the pending delay.
  if (!tdTrigger || m_Running) return;
  m_Running = true;
  TakeControl(false);
  Log("[TriggerDenseFog] trigger " + std::to_string(tdTrigger->id()) + " clears in place for " +
      engine::Format("{0}", tdTrigger->stopTime()) + " s");
  if (TriggerComp* comp = triggerComp.get()) comp->PlayAnimator();
  engine::Ref<TriggerDenseFog> self(this);
  if (Updater* u = Updater::Instance())
    m_Coroutine = u->DelayCall(tdTrigger->stopTime(), [self] {
      if (TriggerDenseFog* f = self.get()) f->OnOver();
    });
}

// Clearing m_Running before anything else means a repeated call, or a later OnDestroyed, does not
// hand back control or send the event a second time.
void TriggerDenseFog::OnOver() {
  if (!m_Running) return;
  m_Running = false;
  GiveControlBack(false);
  Log("[TriggerDenseFog] trigger " + std::to_string(tdTrigger ? tdTrigger->id() : 0) + " over: stage event for object " +
      std::to_string(id));
  SendStageEvent(id);
  OnCancelCoroutine();
}

void TriggerDenseFog::OnCancelCoroutine() { CancelDelay(m_Coroutine); }

// Destroyed mid-run: the player gets control and the HUD back, and the server hears nothing.
void TriggerDenseFog::OnDestroyed() {
  OnCancelCoroutine();
  if (!m_Running) return;
  m_Running = false;
  GiveControlBack(false);
}

// ---- TriggerMoveDenseFog ----

void TriggerMoveDenseFog::PlayBeginEffect() {
  // First step of the chain: fly to the fog, OnCompeled plays the animation and waits,
  // OnPlayEndEffect flies back, OnOver finishes. Each later step checks m_Running and stops if the
  // run has ended.
  if (!tdTrigger || m_Running) return;
  m_Running = true;
  TakeControl(true);
  engine::Camera* cam = engine::Camera::Main();
  // Read after TakeControl has switched off the follow camera, as this is the point the camera
  // returns to.
  m_CameraOldPos = cam ? cam->transform().position() : engine::Vector3{};
  const engine::Vector3 target = Helper::String2Vector3(tdTrigger->cameraPos());
  const float speed = Pellon::TDConstTable::QueryFloat(Pellon::ConstType::RpgViewMoveSpeed, 0);
  // Kept in a member because the flight back uses the same duration. A missing speed entry reads
  // as 0 and gives 0.5 s.
  m_MoveTime = FogFlightTime((target - m_CameraOldPos).magnitude(), speed);
  Log("[TriggerMoveDenseFog] trigger " + std::to_string(tdTrigger->id()) + " flies the camera to " + target.ToString() +
      " in " + engine::Format("{0}", m_MoveTime) + " s");
  // With no main camera the flight is skipped, but the animation, the wait and the stage event
  // still happen.
  if (cam) LtweenMove(cam->owner(), target, m_MoveTime, &TriggerMoveDenseFog::OnCompeled);
  else OnCompeled();
}

void TriggerMoveDenseFog::LtweenMove(engine::SceneObject& obj, engine::Vector3 position, float time,
                                     void (TriggerMoveDenseFog::*callback)()) {
  // One tween at a time: an earlier flight is cancelled before the new one starts.
  CancelTween();
  engine::Ref<TriggerMoveDenseFog> self(this);
  tween::Tween& t = tween::TweenRunner::Of(engine::World::Current()).Move(obj, position, time);
  t.SetEase(tween::Ease::Linear).SetOnComplete([self, callback] {
    if (TriggerMoveDenseFog* f = self.get()) {
      // Reset before the callback runs, since both callbacks begin with CancelTween and would
      // otherwise cancel the tween that is just completing.
      f->m_Tween = 0;
      (f->*callback)();
    }
  });
  m_Tween = t.id();
}

// An id of 0 means no tween. The member is cleared before Cancel is called, and the runner is only
// looked up while a world exists.
void TriggerMoveDenseFog::CancelTween() {
  if (m_Tween == 0) return;
  const int id = m_Tween;
  m_Tween = 0;
  if (engine::World::TryCurrent()) tween::TweenRunner::Of(engine::World::Current()).Cancel(id);
}

void TriggerMoveDenseFog::OnCompeled() {
  CancelTween();
  if (!m_Running) return;
  if (TriggerComp* comp = triggerComp.get()) comp->PlayAnimator();
  Log("[TriggerMoveDenseFog] trigger " + std::to_string(tdTrigger->id()) + " clears for " +
      engine::Format("{0}", tdTrigger->stopTime()) + " s");
  engine::Ref<TriggerMoveDenseFog> self(this);
  if (Updater* u = Updater::Instance())
    m_Coroutine = u->DelayCall(tdTrigger->stopTime(), [self] {
      if (TriggerMoveDenseFog* f = self.get()) f->OnPlayEndEffect();
    });
}

// Runs when the fog's stop time has passed. Control is still held here and is returned only after
// the flight back.
void TriggerMoveDenseFog::OnPlayEndEffect() {
  if (!m_Running) return;
  Log("[TriggerMoveDenseFog] trigger " + std::to_string(tdTrigger->id()) + " flies the camera back");
  if (engine::Camera* cam = engine::Camera::Main())
    LtweenMove(cam->owner(), m_CameraOldPos, m_MoveTime, &TriggerMoveDenseFog::OnOver);
  else OnOver();
}

void TriggerMoveDenseFog::OnOver() {
  CancelTween();
  if (!m_Running) return;
  m_Running = false;
  GiveControlBack(true);
  Log("[TriggerMoveDenseFog] trigger " + std::to_string(tdTrigger->id()) + " over: stage event for object " +
      std::to_string(id));
  SendStageEvent(id);
  OnCancelCoroutine();
}

void TriggerMoveDenseFog::OnCancelCoroutine() { CancelDelay(m_Coroutine); }

// Either a delay or a flight may be pending, so both are cancelled. An interrupted run returns
// control without sending a stage event, and the camera is not flown back.
void TriggerMoveDenseFog::OnDestroyed() {
  OnCancelCoroutine();
  CancelTween();
  if (!m_Running) return;
  m_Running = false;
  GiveControlBack(true);
}

// ---- ArpgCameraController ----

void ArpgCameraController::Initialize(engine::Camera* camera, engine::Transform* target) {
  SetCamera(camera);
  SetTarget(target);
  distance = maxDistance;
  if (ISceneSwitch* scenes = EntityManager::sceneSwitch())
    if (auto row = Pellon::TDSceneTable::GetData(scenes->CurrentSceneId())) {
      yRotation = row->yRotation();
      xRotation = row->xRotation();
    }
}

// Refers to the owning scene object, and null clears it. Follow then skips its work when either
// the camera or the target is gone.
void ArpgCameraController::SetCamera(engine::Camera* camera) {
  m_Cam = engine::Ref<engine::SceneObject>(camera ? &camera->owner() : nullptr);
}

void ArpgCameraController::SetTarget(engine::Transform* target) {
  m_Target = engine::Ref<engine::SceneObject>(target ? &target->owner() : nullptr);
}

void ArpgCameraController::OnLateStep() { Follow(engine::World::Current().time().frameTime()); }

void ArpgCameraController::Follow(float dt) {
  engine::SceneObject* cam = m_Cam.get();
  engine::SceneObject* target = m_Target.get();
  if (!cam || !target) return;
  float pinch = MainPlayerController::PinchValue();
  // A NaN would pass through the clamp below and stay in distance for every later frame.
  if (!std::isfinite(pinch)) pinch = 0;
  distance = std::clamp(distance - pinch * zoomSpeed, minDistance, maxDistance);
  // Limited to 1 so that a long frame reaches the wanted distance without overshooting. With
  // realDistance 6, distance 10 and f 0.25, the new value is 7.
  const float f = std::clamp(dt * zoomDampSpeed, 0.0f, 1.0f);
  realDistance += (distance - realDistance) * f;
  constexpr float kDeg2Rad = 0.017453292f;
  const float x = xRotation * kDeg2Rad, y = yRotation * kDeg2Rad;
  // Turns pitch x and yaw y into a direction from the target to the camera, scaled by the eased
  // distance. Pitch 30, yaw 90 and distance 10 give about (0, 5, 8.66); pitch 90 would be straight
  // above.
  const engine::Vector3 offset =
      engine::Vector3(std::cos(x) * std::cos(y), std::sin(x), std::cos(x) * std::sin(y)) * realDistance;
  // Points from the camera to a spot lookAtHeight above the target's position, not to the position
  // itself.
  const engine::Vector3 look = -offset + engine::Vector3(0, lookAtHeight, 0);
  cam->transform().SetPositionAndRotation(target->transform().position() + offset,
                                          engine::Quaternion::LookRotation(look, engine::Vector3::up));
}

// ---- RpgCheckPos ----

engine::Vector3 RpgCheckPos::GetMouseRayHitFloorPos(engine::Vector3 origin) {
  const engine::Ray ray(engine::Vector3(origin.x, 500, origin.z), engine::Vector3::down);
  auto hit = engine::physics().CastRay(ray, engine::Physics::kInfinity, kFloorMask);
  return hit ? hit->point : ConstDefine::invisiblePos;
}

// Chooses where the player belongs, or nothing if he should stay. A floor hit decides alone: above
// height 0 it is used, at 0 or below the result is empty. Only on a miss are the saved place and
// then the scene's born position tried.
std::optional<engine::Vector3> RpgCheckPos::PlaceFor(engine::Vector3 player, int32_t stageId,
                                                     std::string_view rpgPosition, int32_t sceneId) {
  const engine::Vector3 floor = GetMouseRayHitFloorPos(player);
  if (floor != ConstDefine::invisiblePos) {
    if (floor.y > 0) return floor;
    return std::nullopt;
  }
  // The saved text is a stage id, an underscore and three comma-separated numbers. For stage 12,
  // "12_3,0,4.5" gives (3, 0, 4.5); for stage 7 the same text is passed over and the born position
  // is used.
  const std::vector<std::string> parts = Helper::String2ListString(rpgPosition, "_");
  if (parts.size() >= 2) {
    int32_t saved = 0;
    if (!Helper::TryParseInt32(parts[0], saved)) {
      engine::Console::Current().Write(engine::Channel::Error,
                                       "[RpgCheckPos] RpgPosition \"" + std::string(rpgPosition) + "\": expected a stage id first");
      return std::nullopt;
    }
    if (saved == stageId) {
      // A saved position that is not three finite numbers falls back to the born position.
      const std::vector<std::string> xyz = Helper::String2ListString(parts[1], ",");
      float v[3] = {0, 0, 0};
      bool sound = xyz.size() == 3;
      // Stops at the first part that does not parse or is not finite, and the size test keeps the
      // index inside xyz.
      for (size_t i = 0; sound && i < 3; ++i) sound = Helper::TryParseFloat(xyz[i], v[i]) && std::isfinite(v[i]);
      if (sound) return engine::Vector3(v[0], v[1], v[2]);
    }
  }
  if (auto row = Pellon::TDSceneTable::GetData(sceneId)) return row->GetBornPos();
  return std::nullopt;
}

void RpgCheckPos::OnStarted() {
  if (!owner().GetComponent<engine::RigidBody>()) owner().AddComponent<engine::RigidBody>().kinematic = true;
}

void RpgCheckPos::OnContactBegin(engine::Collider& other) {
  if (other.owner().CompareTag("MainPlayer")) PlayerEntered();
}

void RpgCheckPos::PlayerEntered() {
  PlayerEntity* p = MainPlayerEntity();
  if (!p) return;
  NetObject* o = NetObjectManager::MainPlayer();
  // Without a net object the stage id is 0.
  const int32_t stageId = o ? o->GetProperty<int32_t>("StageId", 0) : 0;
  const std::string saved = o ? o->GetProperty<std::string>("RpgPosition", std::string()) : std::string();
  ISceneSwitch* scenes = EntityManager::sceneSwitch();
  // An empty result leaves the player where he is.
  if (auto to = PlaceFor(p->Position(), stageId, saved, scenes ? scenes->CurrentSceneId() : 0))
    p->transform().SetPosition(*to);
}

// SelfFuncAct is not in this list because RegisterObjectsTypes adds it.
void RegisterStageBehaviours(engine::TypeRegistry& registry) {
  registry.Add<TriggerDenseFog>();
  registry.Add<TriggerMoveDenseFog>();
  registry.Add<ArpgCameraController>();
  registry.Add<RpgCheckPos>();
}
