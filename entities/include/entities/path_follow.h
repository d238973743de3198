#pragma once
// The path-following movement modes. AStar asks a path seeker for a way and walks its way
// points itself, showing the path with MainPlayerPath; AStarAuto (the main player's mode) hands
// planning and steering to a following agent that chases a marker object placed at each
// destination. Main thread only.
#include <functional>

#include "core/game_event_manager.h"
#include "engine/ref.h"
#include "engine/scene_object.h"
#include "entities/entity_movement.h"
#include "entities/main_player_control.h"
#include "platform_pathing/pathing.h"

// The move forms both path-following modes share: record the target and callback, then start.
class PathMovementBase : public EntityMovementBase {
 public:
  void MoveTo(engine::Vector3 dest) override;
  void MoveTo(BaseEntity* target) override;  // a null target starts nothing
  void MoveTo(engine::Vector3 dest, std::function<void()> onStopCallBack) override;

 protected:
  virtual void StartMove(engine::Vector3 dest) = 0;
  virtual void OnTargetChosen(BaseEntity& target) { (void)target; }
};

class EntityAStarMovement final : public PathMovementBase {
 public:
  static constexpr float REACH_TRHESHOLD = 0.1f;
  static constexpr float REACH_TARGET = 3.0f;

  void StopMove() override;
  void Update() override;
  void OnEnter() override;
  void OnExit() override;
  void OnReachTarget() override { StopMove(); }
  float GetMoveSpeed() const;
  void OnPathComplete(const pathing::PathPtr& path);

  const pathing::PathPtr& path() const { return path_; }
  int32_t currentWayPoint() const { return currentWayPoint_; }
  bool stopped() const { return stopMove_; }
  MainPlayerPath* pathDisplay() const { return m_MainPlayerPath.get(); }
  pathing::Seeker* seeker() const { return seeker_.get(); }

 private:
  void StartMove(engine::Vector3 dest) override;
  void Advance();

  engine::Ref<pathing::Seeker> seeker_;
  engine::Ref<pathing::FunnelModifier> funnel_;
  engine::Ref<MainPlayerPath> m_MainPlayerPath;
  engine::Transform* ownerTransform = nullptr;
  pathing::PathPtr path_;
  int32_t currentWayPoint_ = 0;
  bool stopMove_ = true;
  bool isClickPos_ = true;
};

class EntityAStarAutoMovement final : public PathMovementBase {
 public:
  static constexpr float kStartDelay = 0.2f;
  static constexpr float kPlanningDelay = 0.1f;

  ~EntityAStarAutoMovement() override;
  void StopMove() override;
  void Update() override;
  void OnEnter() override;
  void OnExit() override;
  void OnReachTarget() override;
  float GetMoveSpeed() const;

  float reachTarget() const { return m_ReachTarget; }
  bool stopped() const { return m_StopMove; }
  float timeDelay() const { return m_TimeDelay; }
  pathing::FollowerAgent* agent() const { return agent_.get(); }
  engine::SceneObject* marker() const { return m_FollowObject.get(); }

 private:
  void StartMove(engine::Vector3 dest) override;
  void OnTargetChosen(BaseEntity& target) override;
  void OnTeleporting(GameEventTypes type, const engine::ValueList& args);
  void PlaceMarkerAndOwner(engine::Vector3 position);

  float m_ReachTarget = 2;
  engine::Ref<pathing::FollowerAgent> agent_;
  engine::Ref<pathing::DestinationSetter> setter_;
  engine::Ref<pathing::FunnelModifier> funnel_;
  engine::Ref<MainPlayerController> m_MainPlayerController;
  engine::Transform* m_OwnerTransform = nullptr;
  engine::Ref<engine::Transform> m_FollowTransform;
  engine::Ref<engine::SceneObject> m_FollowObject;
  bool m_StopMove = true;
  float m_TimeDelay = 0;
  bool teleportHandler_ = false;
};
