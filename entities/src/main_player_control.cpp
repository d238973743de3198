/*
 * Turns the first touch into commands for the target entity, and lays a trail of pooled markers
 * along a path. On each late step a tap picks an object or a floor point, while a drag keeps
 * sending the target to the floor under the finger; the walking itself is left to the entity. The
 * trail code thins a path into spaced points, puts markers on them, and takes them away from the
 * front as the owner gets near, so points and markers have to be trimmed together. The observer
 * runs a sync timer that restarts when the movement mode changes.
 */
#include "entities/main_player_control.h"

#include <algorithm>
#include <cmath>

#include "core/const_define.h"
#include "core/game_event_manager.h"
#include "core/helper_format.h"
#include "core/helper_scene.h"
#include "core/transform_util.h"
#include "engine/camera.h"
#include "engine/event_system.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "fx/effect_manager.h"
#include "entities/base_entity.h"
#include "entities/entity_manager.h"
#include "entities/entity_services.h"
#include "objects/net_object.h"
#include "entities/scene_components.h"
#include "platform_pool/pool.h"
#include "resources/resource_manager.h"

float& MainPlayerController::PinchValue() { return EntityServices::Ensure().pinchValue; }
void MainPlayerPath::SetPathRoot(engine::Transform* root) { EntityServices::Ensure().pathRoot = root; }
engine::Transform* MainPlayerPath::pathRoot() { return EntityServices::Ensure().pathRoot.get(); }

namespace {

// Distance on the ground plane; a difference in height does not count.
float Horizontal(engine::Vector3 a, engine::Vector3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

std::optional<engine::RayHit> CastFromMain(engine::Vector2 screen, int32_t mask) {
  // Rays come from the engine's main camera, not from the one given to SetCamera, and without it
  // nothing is hit.
  engine::Camera* cam = engine::Camera::Main();
  if (!cam) return std::nullopt;
  return engine::physics().CastRay(cam->ScreenRay(screen), engine::Physics::kInfinity, mask);
}

}  // namespace

// ---- controller ----

void MainPlayerController::Initialize(engine::Camera* camera, BaseEntity* entity) {
  SetCamera(camera);
  SetTarget(entity);
  if (m_Pinch) return;  // a second Initialize only retargets
  auto& pinch = owner().AddComponent<gestures::PinchRecognizer>();
  pinch.raycaster = gestures::ScreenRaycaster::FindFirst();
  m_Pinch = &pinch;
  // The weak reference lets a late gesture find the controller gone and do nothing.
  m_PinchListener = pinch.Subscribe([self = engine::Ref<MainPlayerController>(this)](const gestures::Gesture& g) {
    if (self) self->OnPinchGestue(g);
  });
}

void MainPlayerController::SetCamera(engine::Camera* camera) {
  cam = camera;
  camTrans = camera ? &camera->transform() : nullptr;
}

void MainPlayerController::SetTarget(BaseEntity* entity) {
  // The old target is stopped first, or it would go on walking to its last destination with nobody
  // steering it.
  if (BaseEntity* old = target_.get()) old->StopMove();
  target_ = entity;
}

bool MainPlayerController::IsFloor(engine::Vector3 p) {
  // Two values stand for "no floor": zero, and the invisiblePos that PickFloor returns on a miss.
  return !(p == engine::Vector3::zero) && !(p == ConstDefine::invisiblePos);
}

void MainPlayerController::ShowModel(EffectObject* effect, bool isShow) {
  if (!effect) return;
  engine::SceneObject* model = effect->Model.get();
  if (model && model->active() != isShow) model->SetActive(isShow);
}

void MainPlayerController::ShowEffect(bool isShow) { ShowModel(m_TargetEffect.get(), isShow); }

void MainPlayerController::ShowSelectEffect(bool isShow) {
  ShowModel(m_SelectEffect.get(), isShow);
  // Hiding also cancels the selection in EntityManager, even when no ring effect was ever created.
  if (!isShow) EntityManager::CancelSelectEffect();
}

void MainPlayerController::OnLateStep() {
  const float dt = engine::World::Current().time().frameTime();
  // Counts on while input is locked, so the lock does not prolong the wait between ground clicks.
  m_OnClickTime += dt;
  if (m_InputEnable) {
    if (target_ && cam) TouchRoutine();
    return;
  }
  // A lock ends by itself after kLockTime. Touches are read again from the next step, as this
  // branch does not reach TouchRoutine.
  m_IsStopTime += dt;
  if (m_IsStopTime >= kLockTime) m_InputEnable = true;
}

void MainPlayerController::TouchRoutine() {
  const engine::Input& input = engine::World::Current().input();
  if (input.touchCount() == 0) return;
  const engine::Touch& touch = input.GetTouch(0);
  if (engine::EventSystem* es = engine::EventSystem::current(); es && es->PointerOverUi(touch.fingerId)) return;
  const engine::Vector3 at(touch.position.x, touch.position.y, 0);
  switch (touch.phase) {
    case engine::TouchPhase::Began:
      // The flag means that this touch has been dealt with. Ended sets it, and so does StopMove,
      // which makes the rest of a running drag ineffective until a new touch begins.
      m_MobileUpdateObjectTouched = false;
      m_OnMouseVec = at;
      break;
    case engine::TouchPhase::Ended: {
      if (m_MobileUpdateObjectTouched) break;
      engine::SceneObject* obj = PickObject(touch.position);
      const engine::Vector3 floor = PickFloor(touch.position);
      OnMouseClickDown(obj, floor);
      // The target marker is for floor taps; a tap on an object shows the selection ring instead.
      if (!obj) PlayEffect(floor);
      m_MobileUpdateObjectTouched = true;
      break;
    }
    case engine::TouchPhase::Moved:
    case engine::TouchPhase::Stationary: {
      ShowEffect(false);
      ShowSelectEffect(false);
      // A finger still at its starting point is not a drag, so it does not steer.
      if (at == m_OnMouseVec || m_MobileUpdateObjectTouched) break;
      const engine::Vector3 floor = PickFloor(touch.position);
      if (IsFloor(floor))
        if (BaseEntity* t = target_.get()) t->MoveTo(floor);
      break;
    }
    case engine::TouchPhase::Canceled: break;
  }
}

engine::SceneObject* MainPlayerController::PickObject(engine::Vector2 screen) {
  auto hit = CastFromMain(screen, kEntityMask);
  // The wider mask is tried only after the first misses, so an entity wins over an item even if
  // the item is nearer.
  if (!hit) hit = CastFromMain(screen, kEntityOrItemMask);
  return hit && hit->collider ? &hit->collider->owner() : nullptr;
}

engine::Vector3 MainPlayerController::PickFloor(engine::Vector2 screen) {
  auto hit = CastFromMain(screen, kFloorMask);
  return hit ? hit->point : ConstDefine::invisiblePos;
}

void MainPlayerController::OnMouseClickDown(engine::SceneObject* obj, engine::Vector3 floorPos) {
  if (obj) {
    clickObj = obj;
    if (auto* entity = obj->GetComponent<BaseEntity>()) {
      ClickObjectDown(entity);
    } else if (auto* spot = obj->GetComponent<ArrayPos>()) {
      // The object may be destroyed before the walk ends, hence the weak reference. Whether the
      // callback runs is up to the movement mode; the run mode discards it.
      ClickObjectDown(spot->GetPos(), [picked = engine::Ref<engine::SceneObject>(obj)] {
        if (picked) GameEventManager::RaiseEvent(GameEventTypes::OnClickGameObj, {engine::Value(picked)});
      });
    }
    // A hit object uses up the tap, even if it has neither component, so the ground behind it is
    // not clicked.
    return;
  }
  if (!(floorPos == engine::Vector3::zero)) ClickGroundDown(floorPos);
}

void MainPlayerController::ClickGroundDown(engine::Vector3 floorPos) {
  // Ground clicks closer together than kClickInterval are dropped, and a dropped one does not
  // restart the timer.
  if (m_OnClickTime <= kClickInterval) return;
  m_OnClickTime = 0;
  // Raised before the floor test, so listeners also hear of taps that hit no floor.
  GameEventManager::RaiseEvent(GameEventTypes::OnClickFloor, {});
  if (!IsFloor(floorPos)) return;
  if (BaseEntity* t = target_.get()) t->MoveTo(floorPos);
  EffectManager::Play(kClickEffectId, floorPos);
}

void MainPlayerController::ClickObjectDown(BaseEntity* selectTarget) {
  if (!EntityManager::MainPlayerEntity() || !selectTarget) return;
  // The ring moves even when the repeat check below suppresses the walk.
  SelectRing(selectTarget);
  NetObject* object = selectTarget->GetNetObject();
  const float now = static_cast<float>(engine::World::Current().time().realTime());
  if (object) {
    // The time of the last accepted click is kept on the object itself, so quick clicks on
    // different objects do not block one another. A missing value reads as 0, meaning not clicked
    // yet.
    const float last = object->GetProperty<float>("Realtime", 0.0f);
    if (last > 0 && now - last < kClickInterval) return;
    object->SetProperty("Realtime", engine::Value(now));
  }
  if (BaseEntity* t = target_.get()) t->MoveTo(selectTarget);
}

void MainPlayerController::ClickObjectDown(engine::Vector3 floorPos, std::function<void()> onStopCallBack) {
  if (!EntityManager::MainPlayerEntity()) return;
  if (BaseEntity* t = target_.get()) t->MoveTo(floorPos, std::move(onStopCallBack));
}

void MainPlayerController::SelectRing(BaseEntity* entity) {
  if (!entity) return ShowSelectEffect(false);
  const float scale = entity->SelectScale();
  GameEventManager::RaiseEvent(GameEventTypes::RpgSelectEffect, {engine::Value(entity), engine::Value(true)});
  if (m_SelectEffect) {
    // A scale of 0 marks an entity without a ring, so one left from the previous selection is
    // hidden.
    if (scale == 0) return ShowSelectEffect(false);
    m_SelectEffect->SetPos(entity->Position());
    m_SelectEffect->SetScale(scale);
    ShowSelectEffect(true);
    return;
  }
  if (scale == 0) return ShowSelectEffect(false);
  // If this gives null, the next selection simply tries again.
  m_SelectEffect = EffectManager::Play(kSelectEffectId, entity->Position());
  if (m_SelectEffect) m_SelectEffect->SetScale(scale);
}

void MainPlayerController::PlayEffect(engine::Vector3 dest) {
  if (m_TargetEffect) {
    // One marker effect is reused; it has to be shown again because dragging hides it.
    m_TargetEffect->SetPos(dest);
    ShowEffect(true);
    return;
  }
  m_TargetEffect = EffectManager::Play(kTargetEffectId, dest);
}

void MainPlayerController::LockMove() {
  m_InputEnable = false;
  // Locking again restarts the full wait.
  m_IsStopTime = 0;
}

void MainPlayerController::StopMove() {
  m_MobileUpdateObjectTouched = true;
  if (BaseEntity* t = target_.get()) t->StopMove();
}

void MainPlayerController::OnPinchGestue(const gestures::Gesture& gesture) {
  switch (gesture.state) {
    case gestures::GestureState::Started: break;
    case gestures::GestureState::InProgress: PinchValue() = gesture.pinchDelta * kPinchScale; break;
    // Any state other than started or in progress clears the value, so no zoom carries on after
    // the fingers lift.
    default: PinchValue() = 0; break;
  }
}

void MainPlayerController::OnDestroyed() {
  m_InputEnable = false;
  if (m_TargetEffect) m_TargetEffect->StopImmediate();
  if (auto* p = m_Pinch.get()) p->Unsubscribe(m_PinchListener);
}

// ---- path markers ----

MainPlayerPath* MainPlayerPath::Create() {
  // One trail exists at a time. A second call gets null until Destory has given up the pool name.
  if (pool::PoolManager::Contains(POOL_NAME)) return nullptr;
  pool::SpawnPool& spawnPool = pool::PoolManager::Create(POOL_NAME);
  engine::SceneObject& group = spawnPool.owner();
  group.SetName(POOL_GROUP_NAME);
  group.transform().SetParent(pathRoot(), false);
  auto& path = group.AddComponent<MainPlayerPath>();
  // Has to precede SetupMarkerTemplate, which registers nothing without a pool.
  path.pool_ = &spawnPool;
  path.SetupMarkerTemplate(POOL_NAME);
  return &path;
}

void MainPlayerPath::SetupMarkerTemplate(const std::string& templateName) {
  std::string lower = templateName;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // A template called "Marker" is loaded from "effect/marker", under the asset name "marker".
  const std::string bundlePath = Helper::SafeFormat("effect/{0}", lower);
  auto asset = Tolvane::ResourceManager::LoadAsset<engine::TemplateAsset>(bundlePath, lower, engine::AssetKind::Template);
  if (asset && pool_) {
    pool::TemplatePoolSettings settings;
    settings.name = templateName;
    settings.asset = asset;
    settings.preloadAmount = 10;
    settings.cullDespawned = false;
    settings.limitInstances = false;
    pool_->CreateTemplatePool(settings);
  }
  Tolvane::ResourceManager::UnloadSyncLoadedBundle(bundlePath);
}

engine::Transform* MainPlayerPath::Spawn(const std::string& templateName) {
  pool::SpawnPool* p = pool_.get();
  return p ? p->Spawn(templateName) : nullptr;
}

void MainPlayerPath::Despawn(engine::Transform* marker) {
  if (pool::SpawnPool* p = pool_.get()) p->Despawn(marker);
}

void MainPlayerPath::DrawPoints(const pathing::PathPtr& path) {
  CheckPathPoints(path);
  DrawLine();
}

void MainPlayerPath::CheckPathPoints(const pathing::PathPtr& path) {
  // An unusable path leaves the previous points in place, and DrawPoints then draws those again.
  if (!path || path->error || path->vectorPath.empty()) return;
  const auto& wp = path->vectorPath;
  m_PathList.clear();
  for (size_t i = 0; i + 1 < wp.size(); ++i) {
    const engine::Vector3 a = wp[i], b = wp[i + 1];
    m_PathList.push_back(a);
    if (Horizontal(a, b) <= PATH_SPACING) continue;
    const engine::Vector3 d = b - a;
    const float length = d.magnitude();
    const engine::Vector3 dir = d.normalized();
    // With a spacing of 2, a segment of length 5 gives n = 2 and extra points at 2 and 4. The cap
    // keeps the conversion to int in range for huge lengths.
    const int n = static_cast<int>(std::min(std::floor(length / PATH_SPACING), 1e6f));
    // When the length is an exact multiple, the last point falls on b, which the next segment adds
    // again; the thinning below removes such pairs.
    for (int k = 1; k <= n; ++k) m_PathList.push_back(a + dir * (PATH_SPACING * static_cast<float>(k)));
  }
  const engine::Vector3 last = wp.back();
  const auto removeByValue = [this](engine::Vector3 v) {
    auto it = std::find(m_PathList.begin(), m_PathList.end(), v);
    if (it != m_PathList.end()) m_PathList.erase(it);
  };
  if (!m_PathList.empty()) {
    // Runs from the back, so an erase does not disturb the pairs still to be compared. With a
    // single point the loop does not start.
    for (size_t i = m_PathList.size() - 1; i >= 1; --i) {
      if (i < m_PathList.size() && Horizontal(m_PathList[i], m_PathList[i - 1]) <= SPACING_CHECK) removeByValue(m_PathList[i]);
    }
    // A point crowding the end is dropped in favour of the end itself, which is appended in any
    // case.
    if (!m_PathList.empty() && Horizontal(m_PathList.back(), last) <= SPACING_CHECK) removeByValue(m_PathList.back());
  }
  m_PathList.push_back(last);
}

void MainPlayerPath::DrawLine() {
  if (m_PathList.empty()) return;
  // The old markers go back to the pool first, so they can be reused for the new trail.
  DespawnAllBox();
  for (const engine::Vector3& p : m_PathList) {
    engine::Transform* marker = Spawn(POOL_NAME);
    if (!marker) continue;
    Helper::SetParent(&marker->owner(), pathRoot());
    // Position must be set after this reset, which would otherwise wipe it. Points are applied as
    // local positions under the path root.
    TransformUtil::ResetPRS(*marker);
    marker->SetLocalPosition(p);
    m_PathTransformList.emplace_back(marker);
  }
}

void MainPlayerPath::HideTheWay(engine::Vector3 ownerPosition) {
  if (m_PathList.empty()) return;
  m_ParameterVecA = ownerPosition;
  m_ParameterVecB = m_PathList.front();
  // Only the front point is tested, so a call removes one point at most and the trail vanishes in
  // walking order.
  if ((m_ParameterVecA - m_ParameterVecB).magnitude() > HIDE_THE_WAY_DIS) return;
  m_PathList.erase(m_PathList.begin());
  if (m_PathTransformList.empty()) return;
  Despawn(m_PathTransformList.front().get());
  m_PathTransformList.erase(m_PathTransformList.begin());
}

void MainPlayerPath::DespawnAllBox() {
  for (auto& t : m_PathTransformList)
    if (t) Despawn(t.get());
  m_PathTransformList.clear();
}

void MainPlayerPath::Destory() {
  // Markers are not despawned one by one, because the whole pool is destroyed below.
  m_PathTransformList.clear();
  pool_ = {};
  pool::PoolManager::Destroy(POOL_NAME);
}

// ---- movement observer ----

void MovementObserver::OnStarted() {
  auto* entity = owner().GetComponent<BaseEntity>();
  if (!entity) {
    SetEnabled(false);
    return;
  }
  m_entity = entity;
  m_varList = BoxedList();
  // The writer is given the address of m_varList, so the list is set up first.
  m_netData = QuickListWriter(&m_varList);
}

void MovementObserver::OnStep() {
  BaseEntity* entity = m_entity.get();
  if (!entity) return;
  const MovementMode mode = entity->CurMovementMode();
  // Zeroing the timer makes the subtraction below turn it negative, so a mode change syncs in the
  // same step instead of waiting out the interval.
  if (mode != m_lastMode) m_lastSyncTime = 0;
  m_lastMode = mode;
  m_lastSyncTime -= engine::World::Current().time().frameTime();
  if (m_lastSyncTime < 0) {
    // The overshoot is not carried over: with an interval of 0.1 and frames of 0.04 the timer runs
    // 0.06, 0.02, -0.02, so syncs come every 0.12.
    m_lastSyncTime = syncInterval;
    Sync();
  }
}

void MovementObserver::Sync() {
  m_varList.Clear();
  m_netData.SetData(&m_varList, 0);
  ++syncs_;
}
