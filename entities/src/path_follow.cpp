/*
 * Moves an entity towards a point or another entity, in one of two modes behind a shared set of
 * MoveTo forms. A MoveTo form records the target or the stop callback and hands the destination to
 * the mode's StartMove. EntityAStarMovement asks a Seeker for a path and walks the waypoints
 * itself in Update, while EntityAStarAutoMovement lets a FollowerAgent steer towards a marker
 * object and only watches for arrival. OnEnter must run before StartMove or Update, because it
 * sets the owner transform and the pathing components both rely on. Arrival raises OnClickEntity
 * for a target, otherwise runs the stop callback, and then calls OnReachTarget.
 */
#include "entities/path_follow.h"

#include <cmath>

#include "core/mvc/facade.h"
#include "core/transform_util.h"
#include "engine/resources.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "entities/base_entity.h"
#include "entities/entity_kinds.h"
#include "entities/main_player_control.h"
#include "objects/net_object.h"
#include "tables/td_const_table.h"

namespace {

// Squared distance on the ground plane, with height ignored: (3, 10, 4) against the origin gives 9
// + 16 = 25. Compare it with a squared range, which saves the square root.
float SqrHorizontal(engine::Vector3 a, engine::Vector3 b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}

}  // namespace

// ---- move forms ----

void PathMovementBase::MoveTo(engine::Vector3 dest) {
  CancelSelect();
  StartMove(dest);
}

// Clears the target so that arrival runs cb instead of raising OnClickEntity. The callback has to
// be stored before StartMove.
void PathMovementBase::MoveTo(engine::Vector3 dest, std::function<void()> cb) {
  targetNpc = {};
  onStopCallBack = std::move(cb);
  StartMove(dest);
}

// A null target only clears targetNpc and starts nothing. OnTargetChosen comes before StartMove so
// that a mode can set its reach for this target first. The destination is the target's position at
// this moment; a target that walks off is not chased by a new StartMove from here.
void PathMovementBase::MoveTo(BaseEntity* target) {
  targetNpc = target;
  if (!target) return;
  OnTargetChosen(*target);
  StartMove(target->transform().localPosition());
}

// ---- AStar ----

float EntityAStarMovement::GetMoveSpeed() const { return owner->MoveSpeed(); }

// Starts idle: stopMove_ stays true until a path arrives. The Seeker's callback holds a Ref to the
// owner and tests it, since a path can finish after the entity is gone.
void EntityAStarMovement::OnEnter() {
  owner->SetAnimationBool(ControllerParameterName::RUN(), false);
  ownerTransform = &owner->transform();
  stopMove_ = true;
  engine::SceneObject& go = owner->owner();
  auto& seeker = SceneObjectUtil::SafeAddComponent<pathing::Seeker>(go);
  seeker_ = &seeker;
  seeker.pathCallback = [this, self = engine::Ref<BaseEntity>(owner)](const pathing::PathPtr& p) {
    // The mode lives as long as its entity's controller.
    if (self) OnPathComplete(p);
  };
  funnel_ = &SceneObjectUtil::SafeAddComponent<pathing::FunnelModifier>(go);
  m_MainPlayerPath = MainPlayerPath::Create();
}

// Detaches the callback from the Seeker, so a path finishing after the exit cannot call into a
// mode that has been left.
void EntityAStarMovement::OnExit() {
  StopMove();
  if (MainPlayerPath* display = m_MainPlayerPath.get()) display->Destory();
  m_MainPlayerPath = {};
  if (pathing::Seeker* s = seeker_.get()) s->pathCallback = nullptr;
}

// Only requests the path. The run animation begins at once, but the position does not follow the
// new path until OnPathComplete stores it and clears stopMove_.
void EntityAStarMovement::StartMove(engine::Vector3 dest) {
  isClickPos_ = false;
  if (pathing::Seeker* s = seeker_.get()) s->StartPath(ownerTransform->position(), dest);
  owner->SetAnimationBool(ControllerParameterName::RUN(), true);
}

// A missing, failed or empty path is ignored and leaves the current state as it was. Update
// indexes vectorPath without a check, so no empty path may get past this line.
void EntityAStarMovement::OnPathComplete(const pathing::PathPtr& p) {
  if (!p || p->error || p->vectorPath.empty()) return;
  currentWayPoint_ = 0;
  path_ = p;
  stopMove_ = false;
  isClickPos_ = false;
  if (MainPlayerPath* display = m_MainPlayerPath.get()) display->DrawPoints(p);
}

void EntityAStarMovement::StopMove() {
  stopMove_ = true;
  owner->SetAnimationBool(ControllerParameterName::RUN(), false);
  CancelSelect();
}

// Moves on to the next waypoint. After the last one it drops the path and sets stopMove_, so path_
// may be null once this returns: with 3 points, the third call makes the index 3 and ends the
// walk.
void EntityAStarMovement::Advance() {
  ++currentWayPoint_;
  if (currentWayPoint_ >= static_cast<int32_t>(path_->vectorPath.size())) {
    currentWayPoint_ = 0;
    stopMove_ = true;
    path_.reset();
  }
}

void EntityAStarMovement::Update() {
  if (!path_ || stopMove_ || isClickPos_) return;
  const float dt = engine::World::Current().time().frameTime();
  // Copied by value because Advance below may release the path.
  const engine::Vector3 wp = path_->vectorPath[static_cast<size_t>(currentWayPoint_)];
  engine::Vector3 step = (wp - ownerTransform->position()).normalized() * (GetMoveSpeed() * dt);
  owner->SetOrient(step, false);
  const float d = (ownerTransform->localPosition() - wp).magnitude();
  // Close enough counts as reached: the owner is put exactly on the waypoint, so small errors do
  // not add up along the path.
  if (d < REACH_TRHESHOLD) {
    ownerTransform->SetLocalPosition(wp);
    Advance();
  } else {
    // A step longer than the remaining distance is cut to it, so the owner lands on the waypoint
    // rather than passing it. At speed 5 and a frame of 0.1 s the step is 0.5; with 0.3 left it
    // becomes 0.3.
    if (d < step.magnitude()) {
      step = step.normalized() * d;
      Advance();
    }
    ownerTransform->SetLocalPosition(ownerTransform->localPosition() + step);
  }
  MainPlayerPath* display = m_MainPlayerPath.get();
  if (display) display->HideTheWay(ownerTransform->localPosition());
  BaseEntity* target = targetNpc.get();
  const auto near = [&] {
    return target && SqrHorizontal(target->transform().localPosition(), ownerTransform->localPosition()) <
                         REACH_TARGET * REACH_TARGET;
  };
  // Coming within REACH_TARGET of the target ends the walk even with waypoints left. The test runs
  // after the step, so it uses this frame's position.
  if (near()) stopMove_ = true;
  if (!stopMove_) return;
  if (display) display->DespawnAllBox();
  // The walk can also end because the path ran out, hence the second test: the event needs a
  // target in range, and the callback covers the other endings.
  if (near()) GameEventManager::RaiseEvent(GameEventTypes::OnClickEntity, {engine::Value(target)});
  else if (onStopCallBack) onStopCallBack();
  OnReachTarget();
}

// ---- AStarAuto ----

EntityAStarAutoMovement::~EntityAStarAutoMovement() {
  // Covers destruction without OnExit, as the registered handler is bound to this object. It is
  // skipped when there is no current world.
  if (teleportHandler_ && engine::World::TryCurrent())
    GameEventManager::UnregisterEvent(GameEventTypes::Teleporting,
                                      GameEventCallback::Bind(this, &EntityAStarAutoMovement::OnTeleporting));
}

// The table's speed wins when it is positive; zero, the default for a missing entry, falls back to
// the entity's own speed.
float EntityAStarAutoMovement::GetMoveSpeed() const {
  const float speed = Pellon::TDConstTable::QueryFloat(Pellon::ConstType::LordMoveSpeed, 0);
  return speed > 0 ? speed : owner->MoveSpeed();
}

void EntityAStarAutoMovement::OnEnter() {
  // The marker is optional. If the template does not load or has no root, m_FollowTransform stays
  // empty and StartMove gives the agent the destination directly.
  if (auto marker = engine::World::Current().resources().Load<engine::TemplateAsset>("target/AStarTarget", engine::AssetKind::Template);
      marker && marker->root()) {
    if (engine::Ref<engine::SceneObject> made = engine::Instantiate(*marker->root())) {
      made->SetName("AStarTarget");
      m_FollowObject = made;
      m_FollowTransform = &made->transform();
    }
  }
  owner->SetAnimationBool(ControllerParameterName::RUN(), false);
  m_OwnerTransform = &owner->transform();
  m_StopMove = true;
  engine::SceneObject& go = owner->owner();
  auto& agent = SceneObjectUtil::SafeAddComponent<pathing::FollowerAgent>(go);
  agent.maxSpeed = GetMoveSpeed();
  agent.height = 2;
  agent.rotationSpeed = Pellon::TDConstTable::QueryFloat(Pellon::ConstType::LordRotationSpeed, 0);
  agent.repathRate = 0.1f;
  agent.maxAcceleration = 1000;
  // The agent may neither move nor search until StartMove switches both on.
  agent.canMove = false;
  agent.canSearch = false;
  agent_ = &agent;
  setter_ = &SceneObjectUtil::SafeAddComponent<pathing::DestinationSetter>(go);
  funnel_ = &SceneObjectUtil::SafeAddComponent<pathing::FunnelModifier>(go);
  // The flag keeps a repeated OnEnter from registering the handler twice.
  if (!teleportHandler_) {
    GameEventManager::RegisterEvent(GameEventTypes::Teleporting,
                                    GameEventCallback::Bind(this, &EntityAStarAutoMovement::OnTeleporting));
    teleportHandler_ = true;
  }
}

void EntityAStarAutoMovement::OnExit() {
  if (teleportHandler_) {
    GameEventManager::UnregisterEvent(GameEventTypes::Teleporting,
                                      GameEventCallback::Bind(this, &EntityAStarAutoMovement::OnTeleporting));
    teleportHandler_ = false;
  }
  if (engine::SceneObject* marker = m_FollowObject.get()) engine::Destroy(*marker);
  m_FollowObject = {};
  m_FollowTransform = {};
  StopMove();
}

void EntityAStarAutoMovement::StartMove(engine::Vector3 dest) {
  pathing::DestinationSetter* setter = setter_.get();
  // The setter is tied to the marker once; later moves only shift the marker.
  if (setter && !setter->target && m_FollowTransform) setter->target = m_FollowTransform;
  if (!m_MainPlayerController) m_MainPlayerController = owner->owner().GetComponent<MainPlayerController>();
  if (pathing::FollowerAgent* a = agent_.get()) {
    a->canMove = true;
    a->canSearch = true;
    // Without a marker the agent is pointed at the destination itself.
    if (!m_FollowTransform) a->destination = dest;
  }
  if (engine::Transform* marker = m_FollowTransform.get()) marker->SetPosition(dest);
  // Restarts the countdown in Update, which is also what clears m_StopMove for this move.
  m_TimeDelay = kStartDelay;
  owner->SetAnimationBool(ControllerParameterName::RUN(), true);
  auto* player = dynamic_cast<PlayerEntity*>(owner);
  if (player && player->switchBubbleId() != 0) {
    Mevric::Patterns::Facade::BroadcastNotification("CreateBubbleMainPlayer", engine::Value(player->TakeSwitchBubbleId()));
    if (NetObject* o = owner->GetNetObject()) o->SetProperty("IsSwitch", engine::Value(false));
  }
}

// Larger targets are reached from further away: a size scale of 2 gives a reach of 5.
void EntityAStarAutoMovement::OnTargetChosen(BaseEntity& target) { m_ReachTarget = target.SizeScale() + 3; }

void EntityAStarAutoMovement::StopMove() {
  m_StopMove = true;
  owner->SetAnimationBool(ControllerParameterName::RUN(), false);
  CancelSelect();
}

void EntityAStarAutoMovement::Update() {
  const float dt = engine::World::Current().time().frameTime();
  // While the delay is above kPlanningDelay, no arrival test runs. This gives the agent time to
  // plan before reachedEndOfPath is read.
  if (m_TimeDelay > kPlanningDelay) {
    m_TimeDelay -= dt;
    m_StopMove = false;
    return;
  }
  BaseEntity* target = targetNpc.get();
  // Full 3D distance, unlike the horizontal test of EntityAStarMovement. It precedes the
  // end-of-path test, so a target in reach gets its event and the stop callback is not run.
  if (target && (target->transform().localPosition() - m_OwnerTransform->localPosition()).magnitude() <= m_ReachTarget) {
    GameEventManager::RaiseEvent(GameEventTypes::OnClickEntity, {engine::Value(target)});
    OnReachTarget();
    return;
  }
  pathing::FollowerAgent* a = agent_.get();
  if (a && a->reachedEndOfPath() && !m_StopMove) {
    if (onStopCallBack) onStopCallBack();
    OnReachTarget();
  }
}

void EntityAStarAutoMovement::PlaceMarkerAndOwner(engine::Vector3 position) {
  if (engine::Transform* marker = m_FollowTransform.get()) marker->SetPosition(position);
  m_OwnerTransform->SetPosition(position);
}

void EntityAStarAutoMovement::OnReachTarget() {
  // Copied first because StopMove calls CancelSelect; the turn towards the target below uses this
  // copy.
  engine::Ref<BaseEntity> target = targetNpc;
  StopMove();
  if (MainPlayerController* c = m_MainPlayerController.get()) c->ShowEffect(false);
  // Pulls the marker back to the owner, so the setter's target no longer lies ahead of an entity
  // that has stopped.
  PlaceMarkerAndOwner(m_OwnerTransform->position());
  if (pathing::FollowerAgent* a = agent_.get()) {
    a->canMove = false;
    a->canSearch = false;
  }
  if (BaseEntity* t = target.get()) m_OwnerTransform->FaceTowards(t->transform(), engine::Vector3::up);
  GameEventManager::RaiseEvent(GameEventTypes::RpgStopped, {});
}

// Expects the new position as a Vector3 in the first argument and ignores the event otherwise.
// Marker, owner and agent are all moved, so the agent does not continue from its old place.
void EntityAStarAutoMovement::OnTeleporting(GameEventTypes, const engine::ValueList& args) {
  if (args.empty()) return;
  const engine::Vector3* p = args[0].TryGet<engine::Vector3>();
  if (!p) return;
  PlaceMarkerAndOwner(*p);
  if (pathing::FollowerAgent* a = agent_.get()) a->Teleport(*p);
}
