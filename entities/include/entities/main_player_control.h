#pragma once
// The main player's control in the walk-around stage: taps and drags on the ground and on
// entities become moves of the main player, with a destination marker and a selection ring;
// pinches become the zoom step the follow camera reads. MainPlayerPath shows the path the
// path-following mode walks as pooled ground markers; MovementObserver prepares a movement sync
// on every mode change and at an interval. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/component.h"
#include "engine/transform.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "net/quick_list.h"
#include "entities/entity_kinds.h"
#include "entities/entity_movement.h"
#include "platform_gestures/gestures.h"
#include "platform_pathing/pathing.h"
#include "platform_pool/pool.h"

class BaseEntity;
class EffectObject;

class MainPlayerController final : public engine::Component, public IMainPlayerInput {
  ENGINE_COMPONENT(MainPlayerController, "MainPlayerController", engine::Component)

 public:
  static constexpr int32_t kTargetEffectId = 602000012;  // destination marker
  static constexpr int32_t kSelectEffectId = 602000026;  // selection ring
  static constexpr int32_t kClickEffectId = 602000010;   // one-shot ground tap
  static constexpr int32_t kEntityMask = 2048;           // layer 11
  static constexpr int32_t kEntityOrItemMask = 10240;    // layers 11 and 13
  static constexpr int32_t kFloorMask = 256;             // layer 8
  static constexpr float kClickInterval = 0.2f;
  static constexpr float kLockTime = 1.0f;
  static constexpr float kPinchScale = 0.03f;

  MainPlayerController() = default;

  std::string horizontalAxisName = "Horizontal";
  std::string verticalAxisName = "Vertical";
  // The zoom step of the pinch in progress; 0 without one. The follow camera reads it.
  static float& PinchValue();

  void Initialize(engine::Camera* camera, BaseEntity* entity);
  void Initialize(engine::Camera* camera, PlayerEntity* player) override {
    Initialize(camera, static_cast<BaseEntity*>(player));
  }
  void SetCamera(engine::Camera* camera);
  void SetTarget(BaseEntity* entity);
  void ShowEffect(bool isShow);
  void ShowSelectEffect(bool isShow) override;
  void OnMouseClickDown(engine::SceneObject* obj, engine::Vector3 floorPos);
  void ClickObjectDown(BaseEntity* selectTarget) override;
  void ClickObjectDown(engine::Vector3 floorPos, std::function<void()> onStopCallBack) override;
  void LockMove() override;
  void StopMove() override;
  // Puts the destination marker at the point and shows it (made on first use).
  void PlayEffect(engine::Vector3 dest);

  // Picking through the scene's main camera: the entity under a screen point (layer 11 first,
  // then 11 and 13), and the floor point (invisiblePos without a hit).
  static engine::SceneObject* PickObject(engine::Vector2 screen);
  static engine::Vector3 PickFloor(engine::Vector2 screen);

  BaseEntity* target() const { return target_.get(); }
  bool inputEnabled() const { return m_InputEnable; }
  bool touchUsedUp() const { return m_MobileUpdateObjectTouched; }
  float onClickTime() const { return m_OnClickTime; }
  EffectObject* targetEffect() const { return m_TargetEffect.get(); }
  EffectObject* selectRing() const { return m_SelectEffect.get(); }
  gestures::PinchRecognizer* pinch() const { return m_Pinch.get(); }

 protected:
  void OnLateStep() override;
  void OnDestroyed() override;

 private:
  void TouchRoutine();
  void ClickGroundDown(engine::Vector3 floorPos);
  void SelectRing(BaseEntity* entity);
  void OnPinchGestue(const gestures::Gesture& gesture);
  static void ShowModel(EffectObject* effect, bool isShow);
  static bool IsFloor(engine::Vector3 p);

  engine::Ref<BaseEntity> target_;
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::Transform> camTrans;
  engine::Ref<engine::SceneObject> clickObj;
  bool m_InputEnable = true;
  bool m_MobileUpdateObjectTouched = true;
  float m_OnClickTime = 0;
  float m_IsStopTime = 0;
  engine::Vector3 m_OnMouseVec;
  std::shared_ptr<EffectObject> m_TargetEffect;
  std::shared_ptr<EffectObject> m_SelectEffect;
  engine::Ref<gestures::PinchRecognizer> m_Pinch;
  gestures::GestureRecognizer::ListenerId m_PinchListener = 0;
};

// The markers of the path being walked, from the spawn pool "MainPlayerPath"; one display at
// a time.
class MainPlayerPath final : public engine::Component {
  ENGINE_COMPONENT(MainPlayerPath, "MainPlayerPath", engine::Component)

 public:
  static constexpr float HIDE_THE_WAY_DIS = 0.2f;
  static constexpr float PATH_SPACING = 1.5f;
  static constexpr float SPACING_CHECK = 1.0f;
  static inline const std::string POOL_NAME = "MainPlayerPath";
  static inline const std::string POOL_GROUP_NAME = "MainPlayerPool";

  MainPlayerPath() = default;

  // A new display, or null while one exists.
  static MainPlayerPath* Create();
  void DrawPoints(const pathing::PathPtr& path);
  void CheckPathPoints(const pathing::PathPtr& path);
  void DrawLine();
  void HideTheWay(engine::Vector3 ownerPosition);
  void DespawnAllBox();
  void Destory();
  // A pooled marker of the template, or null when the pool has none of that name.
  engine::Transform* Spawn(const std::string& templateName);
  void Despawn(engine::Transform* marker);

  const std::vector<engine::Vector3>& pathList() const { return m_PathList; }
  const std::vector<engine::Ref<engine::Transform>>& pathTransformList() const { return m_PathTransformList; }
  pool::SpawnPool* spawnPool() const { return pool_.get(); }

  // The shared parent of path markers (the game root sets it); null: the scene root.
  static void SetPathRoot(engine::Transform* root);
  static engine::Transform* pathRoot();

 private:
  void SetupMarkerTemplate(const std::string& templateName);

  engine::Vector3 m_ParameterVecA, m_ParameterVecB;
  std::vector<engine::Vector3> m_PathList;
  std::vector<engine::Ref<engine::Transform>> m_PathTransformList;
  engine::Ref<pool::SpawnPool> pool_;
};

// Watches its entity's movement mode and prepares a sync on each change and every interval.
class MovementObserver final : public engine::Component {
  ENGINE_COMPONENT(MovementObserver, "MovementObserver", engine::Component)

 public:
  MovementObserver() = default;
  float syncInterval = 0.2f;
  int32_t syncCount() const { return syncs_; }
  const BoxedList& varList() const { return m_varList; }

  static void Describe(engine::TypeBuilder<MovementObserver>& t) { t.Field("syncInterval", &MovementObserver::syncInterval); }

 protected:
  void OnStarted() override;
  void OnStep() override;

 private:
  void Sync();

  engine::Ref<BaseEntity> m_entity;
  MovementMode m_lastMode = MovementMode::Invalid;
  BoxedList m_varList;
  QuickListWriter m_netData;
  float m_lastSyncTime = 0;
  int32_t syncs_ = 0;
};
