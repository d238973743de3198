#pragma once
// The eleven entity kinds: which model, layer, movement and reactions each server object of a
// walk-around stage gets. The config tables bind config ids to the kinds while they load
// (through the server-engine data manager); the entity manager adds the kind by name. Main
// thread only.
//
// Layers: 11 selectable, 12 other players, 13 items and "State" 2, 16 the main player (tag
// "MainPlayer"), 17 air walls, 18 triggers, transfer points and "State" 1.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "entities/animation_blender.h"
#include "entities/base_entity.h"
#include "platform_gestures/gestures.h"

namespace engine {
class Camera;
class Collider;
class TypeRegistry;
}  // namespace engine
namespace Pellon {
class TDDrop;
class TDGodStone;
class TDHeroPro;
class TDTrigger;
}  // namespace Pellon

class PlayerEntity;

// What the player kind asks of the component that steers the main player ("MainPlayerController"
// by type name; it lives with the input layer and implements this).
class IMainPlayerInput {
 public:
  virtual ~IMainPlayerInput() = default;
  virtual void Initialize(engine::Camera* camera, PlayerEntity* player) = 0;
  // Walks to the entity and selects it.
  virtual void ClickObjectDown(BaseEntity* target) = 0;
  // Walks to the floor position and calls onStop on arrival.
  virtual void ClickObjectDown(engine::Vector3 floorPos, std::function<void()> onStop) = 0;
  // Refuses input moves for a second.
  virtual void LockMove() = 0;
  virtual void StopMove() = 0;
  virtual void ShowSelectEffect(bool show) = 0;
};

// What the player kind asks of the follow camera ("ArpgCameraController" by type name).
class IFollowCamera {
 public:
  virtual ~IFollowCamera() = default;
  virtual void Initialize(engine::Camera* camera, engine::Transform* target) = 0;
};

// The marker on a trigger model: the object whose animator plays the trigger's animation.
class TriggerComp final : public engine::Component {
  ENGINE_COMPONENT(TriggerComp, "TriggerComp", engine::Component)
 public:
  TriggerComp() = default;
  engine::Ref<engine::SceneObject> obj;
  int32_t triggerId = 0;
  bool isPlay = false;
  // Enables the animator of obj (when there is one) and marks the trigger playing.
  void PlayAnimator();
  static void Describe(engine::TypeBuilder<TriggerComp>& t) {
    t.Field("obj", &TriggerComp::obj).Field("triggerId", &TriggerComp::triggerId);
  }
};

// What a fog sequence component ("TriggerDenseFog" or "TriggerMoveDenseFog" by type name, from
// the stage layer) is given by the trigger that starts it.
class TriggerFogSequence : public engine::Component {
  ENGINE_COMPONENT(TriggerFogSequence, "TriggerFogSequence", engine::Component)
 public:
  int64_t id = 0;
  std::shared_ptr<const Pellon::TDTrigger> tdTrigger;
  engine::Ref<TriggerComp> triggerComp;
  virtual void PlayBeginEffect() = 0;

 protected:
  TriggerFogSequence() = default;
};

class PlayerEntity final : public BaseEntity {
  ENGINE_COMPONENT(PlayerEntity, "PlayerEntity", BaseEntity)

 public:
  static constexpr int32_t kFollowerEffectId = 602000011;
  PlayerEntity() = default;

  // Attaches the input controller and the follow camera and answers RpgPathfinding and
  // RpgStopMove from then on.
  void SetMainPlayer();
  bool IsMainPlayerSet() const { return m_MainPlayerSet; }
  void RushTo(engine::Vector3 position);
  void CancelSelectEffect();
  void ActivationCameraController(bool isEnable);
  void ActivationController(bool isEnable);

  float scale() const { return m_Scale; }
  const std::shared_ptr<const Pellon::TDHeroPro>& heroPro() const { return m_TDHeroPro; }
  // The bubble the player takes over at its next move (0: none).
  int32_t switchBubbleId() const { return m_SwitchBubbleId; }
  void SetSwitchBubbleId(int32_t id) { m_SwitchBubbleId = id; }
  // The bubble id, cleared: it is shown once.
  int32_t TakeSwitchBubbleId() { return std::exchange(m_SwitchBubbleId, 0); }
  EffectObject* followerEffect() const { return m_EffectObj.get(); }
  IMainPlayerInput* input() const;
  engine::Component* playerController() const { return m_PlayerController.get(); }
  engine::Component* cameraController() const { return m_CameraController.get(); }

 protected:
  void OnSetupLayer() override;
  engine::Routine OnSetupAvatar() override;
  void OnSetupMovementMode() override;
  void OnEffect() override;
  void OnReady() override;
  void OnRemove() override;
  void OnCollider() override {}
  void OnDestroyed() override;

 private:
  void OnRpgPathfinding(GameEventTypes, const engine::ValueList& args);
  void OnRpgStopMove(GameEventTypes, const engine::ValueList& args);
  void UnhookEvents();

  std::shared_ptr<const Pellon::TDHeroPro> m_TDHeroPro;
  float m_Scale = 1;
  std::shared_ptr<EffectObject> m_EffectObj;
  engine::Ref<engine::Component> m_PlayerController;
  engine::Ref<engine::Component> m_CameraController;
  int32_t m_SwitchBubbleId = 0;
  bool m_MainPlayerSet = false;
  bool m_Hooked = false;
};

// Heroes and armies standing in a stage: layer by "State", the model of "ModelName".
class NpcEntity final : public BaseEntity {
  ENGINE_COMPONENT(NpcEntity, "NpcEntity", BaseEntity)
 public:
  NpcEntity() = default;

 protected:
  void OnSetupLayer() override;
};

class MonsterEntity final : public BaseEntity {
  ENGINE_COMPONENT(MonsterEntity, "MonsterEntity", BaseEntity)
 public:
  MonsterEntity() = default;

 protected:
  void OnSetupLayer() override { SetLayer(11); }
};

// A drop lying in the stage: on removal by the server it plays its pick-up.
class ItemEntity final : public BaseEntity {
  ENGINE_COMPONENT(ItemEntity, "ItemEntity", BaseEntity)
 public:
  ItemEntity() = default;
  static void Describe(engine::TypeBuilder<ItemEntity>& t) { t.Method("OnDelayRemove", &ItemEntity::OnDelayRemove); }
  const std::shared_ptr<const Pellon::TDDrop>& dropRow() const { return m_TdData; }
  void OnDelayRemove();

 protected:
  void OnSetupLayer() override { SetLayer(13); }
  engine::Routine OnSetupAvatar() override;
  void OnRemove() override;

 private:
  engine::Routine WaitNextFrame();
  std::shared_ptr<const Pellon::TDDrop> m_TdData;
  bool m_PickingUp = false;
};

// A trap or gate that the scripts open with its "show" animation.
class TrapEntity final : public BaseEntity {
  ENGINE_COMPONENT(TrapEntity, "TrapEntity", BaseEntity)
 public:
  TrapEntity() = default;
  static void Describe(engine::TypeBuilder<TrapEntity>& t) { t.Method("OnDelayOpen", &TrapEntity::OnDelayOpen); }
  // Opens the trap and calls openCallBack once it is open. A second call before the first has
  // finished tells the first callback too (so no script waits forever).
  void PlayOpen(std::function<void()> openCallBack);
  void OnDelayOpen();

 protected:
  void OnSetupLayer() override;

 private:
  engine::Routine WaitNextFrame();
  void CallOpenCallbacks();
  std::vector<std::function<void()>> m_OpenCallBacks;
  engine::Ref<AnimatorAirWall> m_Animator;
};

// A stage area that reports the main player's entry and taps and may run a fog sequence.
class TriggerEntity final : public BaseEntity {
  ENGINE_COMPONENT(TriggerEntity, "TriggerEntity", BaseEntity)
 public:
  enum class TriggerType : int32_t { None = 0, Fog = 1 };
  enum class ShowType : int32_t { AutoMode = 1, ManualMode = 2 };
  enum class CompleteEffectType : int32_t { DenseFog = 1, MoveDenseFog = 2 };

  TriggerEntity() = default;
  // The fog sequence, when the object's "Unlock" is 1.
  void PlayEffect();
  // A tap its recognizer saw (click-to-show fog triggers only).
  void OnTap(const gestures::Gesture& gesture);
  gestures::TapRecognizer* tapRecognizer() const { return m_TapRecognizer.get(); }
  bool isEnterBox() const { return m_IsEnterBox; }
  const std::shared_ptr<const Pellon::TDTrigger>& triggerRow() const { return m_TDTrigger; }
  TriggerComp* triggerComp() const { return m_TriggerComp.get(); }

 protected:
  void OnSetupLayer() override { SetLayer(18); }
  void OnCollider() override;
  void OnReady() override;
  void OnRemove() override;
  void OnDestroyed() override;
  void OnContactBegin(engine::Collider& other) override;
  void OnContactEnd(engine::Collider& other) override;

 private:
  void OnReadyFog();
  void AddNetOjbectListen();
  void Unhook();
  void OnPlayEffect();
  void OnCloseLoading(GameEventTypes, const engine::ValueList&);
  void OnPropertyChangeHandler(NetObject* object, const std::string& name, const NetValue& oldValue,
                               const NetValue& newValue);

  std::shared_ptr<const Pellon::TDTrigger> m_TDTrigger;
  engine::Ref<TriggerComp> m_TriggerComp;
  engine::Ref<gestures::TapRecognizer> m_TapRecognizer;
  gestures::GestureRecognizer::ListenerId m_TapListener = 0;
  bool m_IsEnterBox = false;
  bool m_PropListening = false;
  bool m_LoadingListening = false;
};

// A transfer point: reports the main player's entry once per visit.
class TransferEntity final : public BaseEntity {
  ENGINE_COMPONENT(TransferEntity, "TransferEntity", BaseEntity)
 public:
  TransferEntity() = default;
  bool armed() const { return m_EnterEvent; }

 protected:
  void OnSetupLayer() override { SetLayer(18); }
  void OnSetType() override { m_EnterEvent = true; }
  void OnCollider() override;
  void OnContactBegin(engine::Collider& other) override;
  void OnContactEnd(engine::Collider& other) override;

 private:
  bool m_EnterEvent = false;
};

// A building whose layer follows its "State".
class BuildEntity final : public BaseEntity {
  ENGINE_COMPONENT(BuildEntity, "BuildEntity", BaseEntity)
 public:
  BuildEntity() = default;

 protected:
  void OnSetupLayer() override;
  void OnSetType() override { RegisterNetPropListener(); }
};

// A blocking object whose controller step loads an animator controller of its own. The base
// set-up has no controller step, so the block starts it itself once it is ready: by then the
// animator step has found the model's animator, whose controller the loaded one replaces.
class BlockEntity final : public BaseEntity {
  ENGINE_COMPONENT(BlockEntity, "BlockEntity", BaseEntity)
 public:
  BlockEntity() = default;

 protected:
  void OnSetupLayer() override { SetLayer(11); }
  engine::Routine OnSetupController() override;
  void OnReady() override { StartRoutine(OnSetupController()); }
};

// A god stone the player collects: on removal it plays its pick-up effect and lingers for the
// effect's lifetime.
class GodStoneEntity final : public BaseEntity {
  ENGINE_COMPONENT(GodStoneEntity, "GodStoneEntity", BaseEntity)
 public:
  GodStoneEntity() = default;
  static void Describe(engine::TypeBuilder<GodStoneEntity>& t) {
    t.Method("OnDelayRemove", &GodStoneEntity::OnDelayRemove);
  }
  const std::shared_ptr<const Pellon::TDGodStone>& stoneRow() const { return m_TdData; }
  EffectObject* pickUpEffect() const { return m_EffectObject.get(); }
  void OnDelayRemove();

 protected:
  void OnSetupLayer() override;
  engine::Routine OnSetupAvatar() override;
  void OnRemove() override;

 private:
  std::shared_ptr<const Pellon::TDGodStone> m_TdData;
  std::shared_ptr<EffectObject> m_EffectObject;
  bool m_PickingUp = false;
};

class AirWallEntity final : public BaseEntity {
  ENGINE_COMPONENT(AirWallEntity, "AirWallEntity", BaseEntity)
 public:
  AirWallEntity() = default;

 protected:
  void OnSetupLayer() override { SetLayer(17); }
};

// The entity kinds and the trigger marker, for making them by name.
void RegisterEntityKinds(engine::TypeRegistry& registry);
