/*
 * Moves and turns an entity through interchangeable modes, at most one of which is current. The
 * controller owns the modes: EnableMode creates one, SetMode makes it current, and from then on
 * move requests, stops and updates are forwarded to it; with no current mode they do nothing. The
 * run mode walks straight toward a stored destination, and rush builds on it but takes a single
 * destination per entry before falling back to run. Turning belongs to the controller and goes on
 * whatever the mode is.
 */
#include "entities/entity_movement.h"

#include <algorithm>

#include "core/game_event_manager.h"
#include "core/transform_util.h"
#include "engine/animation.h"
#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "entities/base_entity.h"
#include "entities/entity_services.h"
#include "objects/net_object.h"
#include "entities/path_follow.h"

// Has to run before RUN() is used, since RUN() reads the stored hash without computing it.
void ControllerParameterName::Initialize() { EntityServices::Ensure().runHash = engine::Animator::Hash("run"); }
int32_t ControllerParameterName::RUN() { return EntityServices::Ensure().runHash; }

// ---- modes ----

void EntityMovementBase::Init(EntityMovementController* c) {
  controller = c;
  owner = c->Owner();
}

// Target and callback are dropped together, so an earlier selection cannot act on the arrival of a
// later move.
void EntityMovementBase::CancelSelect() {
  targetNpc = {};
  onStopCallBack = nullptr;
}

float EntityRunMovement::GetMoveSpeed() const { return owner->MoveSpeed(); }

void EntityRunMovement::OnEnter() {
  // Starting as arrived keeps Update idle until StartMove, so a destination left from an earlier
  // spell in this mode is not resumed.
  reachDest = true;
  owner->SetAnimationBool(ControllerParameterName::RUN(), false);
  controller->SetMovementAgentType(EntityMovementController::MovementAgentType::NavMeshAgent);
}

void EntityRunMovement::StartMove(engine::Vector3 dest) {
  owner->SetAnimationBool(ControllerParameterName::RUN(), true);
  reachDest = false;
  destination = dest;
}

void EntityRunMovement::MoveTo(engine::Vector3 dest) {
  CancelSelect();
  StartMove(dest);
}

void EntityRunMovement::MoveTo(engine::Vector3 dest, std::function<void()>) {
  // The run modes never call a stop callback, so none is kept.
  targetNpc = {};
  StartMove(dest);
}

void EntityRunMovement::MoveTo(BaseEntity* target) {
  // Null clears the stored target but does not stop a move already under way.
  targetNpc = engine::Ref<BaseEntity>(target);
  if (!target) return;
  // The position is sampled once. Update does not refresh it, so a target that walks away is not
  // followed.
  StartMove(target->transform().localPosition());
}

void EntityRunMovement::StopMove() {
  // The guard spares the animator a second write when the owner already stands; the selection is
  // cleared either way.
  if (!reachDest) {
    reachDest = true;
    owner->SetAnimationBool(ControllerParameterName::RUN(), false);
  }
  CancelSelect();
}

void EntityRunMovement::Update() {
  if (reachDest) return;
  const float dt = engine::World::Current().time().frameTime();
  engine::Vector3 dir = destination - owner->Position();
  // Height is left out of direction and distance, so a destination on another level counts as
  // reached once the owner is above or below it.
  dir.y = 0;
  const float remaining = dir.magnitude();
  dir = dir.normalized();
  // The cap prevents overshooting and swinging back: at speed 5 and a frame of 0.1 the step is
  // 0.5, but with 0.2 left it is 0.2.
  const float step = std::min(GetMoveSpeed() * dt, remaining);
  owner->SetOrient(dir, false);
  owner->SetPosition(owner->Position() + dir * step + engine::Vector3(0, -1, 0) * (SMALL_FALL_SPEED * dt));
  engine::Vector3 remain = destination - owner->Position();
  remain.y = 0;
  BaseEntity* target = targetNpc.get();
  // Both limits are squared to match sqrMagnitude. With a target the owner stops at REACH_TARGET
  // from it instead of walking onto its position.
  const float limit = target ? REACH_TARGET * REACH_TARGET : REACH_TRHESHOLD * REACH_TRHESHOLD;
  if (remain.sqrMagnitude() >= limit) return;
  // Raised before OnReachTarget, so handlers run while reachDest is still false.
  if (target) GameEventManager::RaiseEvent(GameEventTypes::OnClickEntity, {engine::Value(target)});
  OnReachTarget();
}

void EntityRushMovement::OnEnter() {
  EntityRunMovement::OnEnter();
  canSetMoveDest = true;
}

void EntityRushMovement::MoveTo(engine::Vector3 dest) {
  // Once a rush has its destination, further ones are ignored until OnEnter arms the flag again.
  if (!canSetMoveDest) return;
  canSetMoveDest = false;
  CancelSelect();
  owner->SetAnimationBool("rush", true);
  StartMove(dest);
}

void EntityRushMovement::StopMove() {
  EntityRunMovement::StopMove();
  owner->SetAnimationBool("rush", false);
  // Asks for the run mode through SetMode, which refuses if a mode switch is already in progress.
  controller->ResetToDefaultMode();
}

float EntityRushMovement::GetMoveSpeed() const {
  NetObject* o = owner->GetNetObject();
  return o ? o->GetProperty<float>("RushSpeed", 10.0f) : 10.0f;
}

// ---- controller ----

EntityMovementController::EntityMovementController(BaseEntity& entity)
    : owner_(&entity), transCache_(&entity.transform()) {}

EntityMovementController::~EntityMovementController() = default;

EntityMovementBase* EntityMovementController::Mode(MovementMode mode) const {
  const auto i = static_cast<int32_t>(mode);
  // Also covers the -1 that SetMode stores when no mode is current.
  if (!movementModes_ || i < 0 || i >= static_cast<int32_t>(MovementMode::Max)) return nullptr;
  return (*movementModes_)[static_cast<size_t>(i)].get();
}

EntityMovementBase* EntityMovementController::Current() const { return Mode(CurrentMode()); }

void EntityMovementController::EnableMode(MovementMode mode) {
  if (!movementModes_) movementModes_ = std::make_unique<std::array<std::unique_ptr<EntityMovementBase>, 5>>();
  const auto i = static_cast<int32_t>(mode);
  if (i < 0 || i >= static_cast<int32_t>(MovementMode::Max)) return;
  auto& slot = (*movementModes_)[static_cast<size_t>(i)];
  if (slot) return;
  switch (mode) {
    case MovementMode::Run: slot = std::make_unique<EntityRunMovement>(); break;
    case MovementMode::Rush: slot = std::make_unique<EntityRushMovement>(); break;
    case MovementMode::AStar: slot = std::make_unique<EntityAStarMovement>(); break;
    case MovementMode::AStarAuto: slot = std::make_unique<EntityAStarAutoMovement>(); break;
    default: return;
  }
  slot->Init(this);
  slot->enabled = true;
}

void EntityMovementController::DisableMode(MovementMode mode) {
  if (auto* m = Mode(mode)) m->enabled = false;
}

bool EntityMovementController::SetMode(MovementMode mode) {
  // The transition flag stops recursion: an OnExit or OnEnter that asks for another mode gets
  // false.
  if (static_cast<int32_t>(mode) == curMovemntModeIndex_ || inModeTransition_) return false;
  inModeTransition_ = true;
  if (auto* cur = Current()) cur->OnExit();
  if (auto* next = Mode(mode)) {
    // Set before OnEnter, so code called from there already sees the new mode as current.
    curMovemntModeIndex_ = static_cast<int32_t>(mode);
    next->OnEnter();
    inModeTransition_ = false;
    return true;
  }
  // The requested mode was never enabled. The old one has already exited, so none stays current.
  curMovemntModeIndex_ = -1;
  inModeTransition_ = false;
  return false;
}

void EntityMovementController::ResetToDefaultMode() {
  auto* run = Mode(MovementMode::Run);
  if (run && run->enabled) SetMode(MovementMode::Run);
}

void EntityMovementController::SetMovementAgentType(MovementAgentType type) {
  if (type == agentType_) return;
  // The outgoing component is disabled rather than removed, so the two do not drive the object
  // together and it can be enabled again later.
  if (agentType_ == MovementAgentType::NavMeshAgent) {
    if (auto* a = navMeshAgent_.get()) a->SetEnabled(false);
  } else if (agentType_ == MovementAgentType::CharacterController) {
    if (auto* c = characterController_.get()) c->SetEnabled(false);
  }
  agentType_ = type;
  engine::SceneObject& go = owner_->owner();
  if (type == MovementAgentType::NavMeshAgent) {
    auto& agent = SceneObjectUtil::SafeAddComponent<engine::NavAgent>(go);
    navMeshAgent_ = engine::Ref<engine::NavAgent>(&agent);
    // The agent writes position only, leaving facing to the rotation code here.
    agent.updateRotation = false;
    agent.updatePosition = true;
    agent.SetEnabled(true);
  } else if (type == MovementAgentType::CharacterController) {
    // Has to be asked before SafeAddComponent, after which the component exists either way. One
    // that was already there keeps its own dimensions.
    bool made = !go.GetComponent<engine::CharacterController>();
    auto& cc = SceneObjectUtil::SafeAddComponent<engine::CharacterController>(go);
    characterController_ = engine::Ref<engine::CharacterController>(&cc);
    if (made) {
      cc.height = 2;
      cc.radius = owner_->Radius();
      // With height 2, a centre at 1 puts the bottom of the capsule at the object's origin: 1 - 2
      // / 2 = 0.
      cc.center = {0, 1, 0};
    }
    cc.SetEnabled(true);
  }
}

void EntityMovementController::DisableNavmeshAgent() {
  if (auto* a = navMeshAgent_.get()) a->SetEnabled(false);
}

void EntityMovementController::SetNavmeshAgentNoWalk() {
  if (auto* a = navMeshAgent_.get()) a->areaMask = static_cast<int32_t>(NavAreaMask::NotWalkable);
}

void EntityMovementController::SetPosition(engine::Vector3 position) {
  engine::NavAgent* agent = owner_->owner().GetComponent<engine::NavAgent>();
  if (!agent) {
    transCache_->SetPosition(position);
    return;
  }
  engine::Vector3 delta = position - owner_->Position();
  // The limit is a squared distance, so it stands for 3 units: a shift of 2 gives 4 and uses Move,
  // a shift of 3 gives 9 and warps.
  if (delta.sqrMagnitude() < 9) agent->Move(delta);
  else agent->Warp(position);
}

void EntityMovementController::MoveTo(engine::Vector3 dest) {
  if (auto* m = Current()) m->MoveTo(dest), moving_ = true;
}

void EntityMovementController::MoveTo(engine::Vector3 dest, std::function<void()> cb) {
  if (auto* m = Current()) m->MoveTo(dest, std::move(cb)), moving_ = true;
}

void EntityMovementController::MoveTo(BaseEntity* target) {
  if (auto* m = Current()) m->MoveTo(target), moving_ = true;
}

void EntityMovementController::StopMove() {
  // A stop ends in the same OnReachTarget call that run makes on arrival.
  if (auto* m = Current()) m->OnReachTarget(), moving_ = false;
}

void EntityMovementController::Rotate(engine::Quaternion to, float speed) {
  srcRotation_ = transCache_->rotation();
  dstRotation_ = to;
  rotateBeginTime_ = engine::World::Current().time().gameTime();
  rotateSpeed_ = speed;
  rotating_ = true;
}

void EntityMovementController::Rotate(engine::Quaternion from, engine::Quaternion to, float speed) {
  // Must come first, because the other overload takes the current rotation as its start.
  transCache_->SetRotation(from);
  Rotate(to, speed);
}

void EntityMovementController::RotateImmediately(engine::Quaternion to) {
  transCache_->SetRotation(to);
  srcRotation_ = dstRotation_ = to;
  rotateBeginTime_ = engine::World::Current().time().gameTime();
  rotating_ = false;
}

void EntityMovementController::UpdateRotation() {
  if (!rotating_) return;
  const float angle = engine::Quaternion::Angle(srcRotation_, dstRotation_);
  const double elapsed = engine::World::Current().time().gameTime() - rotateBeginTime_;
  // The turn lasts angle / speed: 90 at speed 180 takes 0.5, so after 0.25 t is 0.5. Raising the
  // speed to at least 1 avoids dividing by zero.
  const double t = angle > 0 ? elapsed / (angle / std::max(1.0f, rotateSpeed_)) : 1.0;
  if (angle == 0 || t >= 1) {
    // Writes the exact goal, so no interpolation error remains.
    transCache_->SetRotation(dstRotation_);
    rotating_ = false;
    return;
  }
  transCache_->SetRotation(engine::Quaternion::Slerp(srcRotation_, dstRotation_, static_cast<float>(std::clamp(t, 0.0, 1.0))));
}

void EntityMovementController::Update() {
  UpdateRotation();
  if (auto* m = Current()) m->Update();
}

void EntityMovementController::FixedUpdate() {
  if (auto* m = Current()) m->FixedUpdate();
}
