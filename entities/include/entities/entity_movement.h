#pragma once
// How a scene entity moves: one controller per entity keeps a mode object per MovementMode,
// switches between them (leaving the old before entering the new), turns the entity towards a
// wanted rotation over time, and chooses what moves the transform (the transform itself, the
// navigation agent or the character controller). Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"

namespace engine {
class NavAgent;
class CharacterController;
class Transform;
}  // namespace engine

class BaseEntity;
class EntityMovementController;

enum class MovementMode : int32_t { Invalid = -1, Run = 0, ServerAction = 1, Rush = 2, AStar = 3, AStarAuto = 4, Max = 5 };

enum class NavAreaMask : int32_t { Walkable = 1, NotWalkable = 2, Jump = 3 };

// The hashed name of the animator's "run" flag; 0 until Initialize runs.
class ControllerParameterName {
 public:
  static void Initialize();
  static int32_t RUN();
};

class EntityMovementBase {
 public:
  virtual ~EntityMovementBase() = default;
  virtual void Init(EntityMovementController* controller);
  virtual void MoveTo(engine::Vector3 dest) = 0;
  virtual void MoveTo(BaseEntity* target) = 0;
  virtual void MoveTo(engine::Vector3 dest, std::function<void()> onStopCallBack) = 0;
  virtual void StopMove() = 0;
  virtual void Update() = 0;
  virtual void OnEnter() = 0;
  virtual void OnExit() = 0;
  virtual void FixedUpdate() {}
  virtual void OnReachTarget() {}
  void CancelSelect();

  bool enabled = false;
  engine::Ref<BaseEntity> targetNpc;
  std::function<void()> onStopCallBack;
  EntityMovementController* controller = nullptr;
  BaseEntity* owner = nullptr;
};

// Runs in a straight line over the ground to a point or another entity.
class EntityRunMovement : public EntityMovementBase {
 public:
  static constexpr float REACH_TRHESHOLD = 0.1f;
  static constexpr float REACH_TARGET = 2.0f;
  static constexpr float SMALL_FALL_SPEED = 2.0f;

  void MoveTo(engine::Vector3 dest) override;
  void MoveTo(BaseEntity* target) override;
  void MoveTo(engine::Vector3 dest, std::function<void()> onStopCallBack) override;
  void StopMove() override;
  void Update() override;
  void OnEnter() override;
  void OnExit() override { StopMove(); }
  void OnReachTarget() override { StopMove(); }
  virtual float GetMoveSpeed() const;

  engine::Vector3 destination;
  bool reachDest = true;

 protected:
  void StartMove(engine::Vector3 dest);
};

// A run to one point at the owner's "RushSpeed", then back to Run.
class EntityRushMovement final : public EntityRunMovement {
 public:
  void MoveTo(engine::Vector3 dest) override;
  using EntityRunMovement::MoveTo;
  void StopMove() override;
  void OnEnter() override;
  float GetMoveSpeed() const override;

  bool canSetMoveDest = true;
};

class EntityMovementController {
 public:
  enum class MovementAgentType : int32_t { Transform = 0, NavMeshAgent = 1, CharacterController = 2 };

  explicit EntityMovementController(BaseEntity& entity);
  ~EntityMovementController();

  BaseEntity* Owner() const { return owner_; }
  MovementMode CurrentMode() const { return static_cast<MovementMode>(curMovemntModeIndex_); }
  EntityMovementBase* Mode(MovementMode mode) const;
  MovementAgentType agentType() const { return agentType_; }
  bool rotating() const { return rotating_; }

  void EnableMode(MovementMode mode);
  void DisableMode(MovementMode mode);
  bool SetMode(MovementMode mode);
  void ResetToDefaultMode();
  void SetMovementAgentType(MovementAgentType type);
  void DisableNavmeshAgent();
  void SetNavmeshAgentNoWalk();
  void SetPosition(engine::Vector3 position);
  void MoveTo(engine::Vector3 dest);
  void MoveTo(engine::Vector3 dest, std::function<void()> onStopCallBack);
  void MoveTo(BaseEntity* target);
  void StopMove();
  void Rotate(engine::Quaternion to, float speed);
  void Rotate(engine::Quaternion from, engine::Quaternion to, float speed);
  void RotateImmediately(engine::Quaternion to);
  void Update();
  void FixedUpdate();

 private:
  EntityMovementBase* Current() const;
  void UpdateRotation();

  BaseEntity* owner_;
  std::unique_ptr<std::array<std::unique_ptr<EntityMovementBase>, static_cast<size_t>(MovementMode::Max)>> movementModes_;
  int32_t curMovemntModeIndex_ = -1;
  engine::Quaternion srcRotation_, dstRotation_;
  double rotateBeginTime_ = 0;
  float rotateSpeed_ = 0;
  bool rotating_ = false;
  bool moving_ = false;
  bool inModeTransition_ = false;
  MovementAgentType agentType_ = MovementAgentType::Transform;
  engine::Ref<engine::NavAgent> navMeshAgent_;
  engine::Ref<engine::CharacterController> characterController_;
  engine::Transform* transCache_;
};
