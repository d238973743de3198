#pragma once
// Behaviours of a walk-around stage that act on the main player: the fog sequences a trigger
// starts (input locked, the HUD hidden, the trigger animation, an optional camera flight, then
// the stage event 272 to the server), the follow camera, and the safety volume that puts a
// player who left the floor back on it. Main thread.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "entities/entity_kinds.h"

namespace engine {
class Camera;
class SceneObject;
class Transform;
}  // namespace engine

class PlayerEntity;

// The flight time of a camera move: distance over speed, at least 0.5 s; a speed of 0 or less
// (the constant unset) flies for 0.5 s.
float FogFlightTime(float distance, float speed);

// In place: the trigger animation runs for the row's stopTime with the player locked.
class TriggerDenseFog final : public TriggerFogSequence {
  ENGINE_COMPONENT(TriggerDenseFog, "TriggerDenseFog", TriggerFogSequence)

 public:
  TriggerDenseFog() = default;
  void PlayBeginEffect() override;
  void OnOver();
  void OnCancelCoroutine();
  bool running() const { return m_Running; }

 protected:
  void OnDestroyed() override;

 private:
  engine::RoutineHandle m_Coroutine;
  bool m_Running = false;
};

// With a camera flight to the row's cameraPos and back around the animation.
class TriggerMoveDenseFog final : public TriggerFogSequence {
  ENGINE_COMPONENT(TriggerMoveDenseFog, "TriggerMoveDenseFog", TriggerFogSequence)

 public:
  TriggerMoveDenseFog() = default;
  void PlayBeginEffect() override;
  void LtweenMove(engine::SceneObject& obj, engine::Vector3 position, float time, void (TriggerMoveDenseFog::*callback)());
  void OnCompeled();
  void OnPlayEndEffect();
  void OnOver();
  void OnCancelCoroutine();
  float moveTime() const { return m_MoveTime; }
  bool running() const { return m_Running; }

 protected:
  void OnDestroyed() override;

 private:
  void CancelTween();
  int m_Tween = 0;  // the running camera tween's id, 0 when none
  engine::Vector3 m_CameraOldPos;
  float m_MoveTime = 0.5f;
  engine::RoutineHandle m_Coroutine;
  bool m_Running = false;
};

// The main player's follow camera: on a sphere around the player at the scene row's yaw and
// pitch, at a distance that pinches change and that eases towards its target.
class ArpgCameraController final : public engine::Component, public IFollowCamera {
  ENGINE_COMPONENT(ArpgCameraController, "ArpgCameraController", engine::Component)

 public:
  ArpgCameraController() = default;
  float lookAtHeight = 1;
  float minDistance = 50;
  float maxDistance = 60;
  float zoomDampSpeed = 3;
  float zoomSpeed = 4;
  float yRotation = 0;
  float xRotation = 40;
  float distance = 0;
  float realDistance = 8;

  void Initialize(engine::Camera* camera, engine::Transform* target) override;
  void SetCamera(engine::Camera* camera);
  void SetTarget(engine::Transform* target);
  // One frame of the follow (the late step calls it with the frame time).
  void Follow(float dt);

 protected:
  void OnLateStep() override;

 private:
  engine::Ref<engine::SceneObject> m_Cam;
  engine::Ref<engine::SceneObject> m_Target;
};

// The safety volume: the main player entering it is put back on the floor (layer 8) below him,
// else at his saved stage position, else at the scene's born position.
class RpgCheckPos final : public engine::Component {
  ENGINE_COMPONENT(RpgCheckPos, "RpgCheckPos", engine::Component)

 public:
  static constexpr int32_t kFloorMask = 256;
  RpgCheckPos() = default;
  // The floor point under the point, or ConstDefine::invisiblePos.
  static engine::Vector3 GetMouseRayHitFloorPos(engine::Vector3 origin);
  // Where the player goes, or none when he stays.
  static std::optional<engine::Vector3> PlaceFor(engine::Vector3 player, int32_t stageId, std::string_view rpgPosition,
                                                 int32_t sceneId);
  void PlayerEntered();

 protected:
  void OnStarted() override;
  void OnContactBegin(engine::Collider& other) override;
};

void RegisterStageBehaviours(engine::TypeRegistry& registry);
