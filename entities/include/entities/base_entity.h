#pragma once
// The scene component that stands for one server object, and what it needs of the walk-around
// stage layer. The entity manager makes the scene object, adds the entity of the class bound
// to the object's config id and calls InitEntity; the entity then sets itself up over several
// frames (avatar root, the kind's model load, then type, layer, colliders, animator, movement
// modes, acts, default state, markers, guide) and raises EntityCreated. Removal tears it all
// down at once; destroying the scene object ends its routines and timed calls. Main thread.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_event_manager.h"
#include "engine/animation.h"
#include "engine/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "entities/entity_movement.h"
#include "objects/stage_records.h"

namespace engine {
class BoxCollider;
class Collider;
class CapsuleCollider;
class Renderer;
class Transform;
}  // namespace engine
namespace Tolvane {
class LoadOperation;
class LoadAssetOperation;
}  // namespace Tolvane

class NetObject;
class NetValue;
using NetObjectPtr = std::shared_ptr<NetObject>;
class EffectObject;
class AnimationBlenderBehaviour;


// What an entity asks of the walk-around stage layer, which lives above and plugs in here.
// Without one: no stage objects, the normal run-time type, no scene loading.
class IEntityStages {
 public:
  virtual ~IEntityStages() = default;
  // The stage object named by the object's "StageIndex", or null.
  virtual BaseStagePtr GetBaseStage(const NetObject& object) = 0;
  // RpgAIManager's run-time type: 0 normal, 1 plot.
  virtual int32_t RpgRuntimeType() const = 0;
  // A scene switch is loading.
  virtual bool IsLoading() const = 0;
};

// The self act's proximity trigger, on a child of the stage entity: the main player entering
// its sphere announces the act group ("RpgSelfFuncActEvent") once per `time` seconds and entry.
class SelfFuncAct final : public engine::Component {
  ENGINE_COMPONENT(SelfFuncAct, "SelfFuncAct", engine::Component)
 public:
  SelfFuncAct() = default;
  StageActFuncData stageActfuncData;
  engine::Ref<engine::Component> baseEntity;
  void PlayerEntered();
  void OnComplete();
  bool running() const { return m_IsRun; }
  bool hasVolume() const { return static_cast<bool>(m_SphereCollider); }

 protected:
  void OnCreated() override;
  void OnStarted() override;
  void OnDestroyed() override;
  void OnContactBegin(engine::Collider& other) override;

 private:
  engine::Ref<engine::Component> m_SphereCollider;  // the sphere trigger volume
  bool m_IsRun = false;
  engine::RoutineHandle m_DelayCall;
};

// The body of "RpgSelfFuncActEvent".
struct FuncActDataVO {
  StageActFuncData stageActfuncData;
  engine::Ref<engine::Component> baseEntity;
};

class BaseEntity : public engine::Component {
  ENGINE_COMPONENT(BaseEntity, "BaseEntity", engine::Component)

 public:
  static constexpr int32_t ANIMATION_LAYER_BASE = 0;
  static constexpr int32_t MAX_SKILL_NUM = 6;
  static constexpr int32_t MAX_ACTION_NUM_PER_SKILL = 5;
  static constexpr int32_t kSkillSlots = MAX_SKILL_NUM * MAX_ACTION_NUM_PER_SKILL;
  static constexpr float INVISIBLE_UPDATE_DELAY_TIME = 1;
  static constexpr int32_t kGuideEffectId = 602000033;

  struct SkillAnimationEntry {
    std::string clipName;  // empty: no clip
    bool loaded = false;
    std::shared_ptr<Tolvane::LoadAssetOperation> loadClipOperation;
    std::shared_ptr<engine::AnimationClipPlayable> clipPlayable;
  };

  ~BaseEntity() override;

  // ---- identity and geometry ----
  int64_t ID() const { return m_ID; }
  void SetID(int64_t id) { m_ID = id; }
  bool Ready() const { return m_Ready; }
  // The set-up routine sets it; tests of other layers set it on a bare entity.
  void SetReady(bool ready) { m_Ready = ready; }
  const NetObjectPtr& netObject() const { return m_NetObject; }
  NetObject* GetNetObject() const { return m_NetObject.get(); }
  engine::Vector3 Position() const;
  engine::Quaternion Rotation() const;
  engine::Vector3 Forward() const;
  // Radians from the x axis towards the z axis.
  float Orient() const;
  float Radius() const { return 0.4f; }
  float height();
  engine::Transform* AvatarRoot() const;
  engine::Transform* AvatarModel() const;
  float SizeScale() const { return m_ColliderScale; }
  float SelectScale() const;
  MovementMode CurMovementMode() const;
  bool IsMoving() { return GetAnimationBool(ControllerParameterName::RUN()); }
  virtual float MoveSpeed() const { return m_MoveSpeed; }
  virtual float RotateSpeed() const { return 800; }
  virtual void BindAvatarTo(engine::Transform* target, bool bindPosition, bool bindRotation);
  // Visits the renderers in order until the predicate says false.
  void ApplyOnRenderers(const std::function<bool(engine::Renderer&)>& predicate);
  const std::vector<engine::Ref<engine::Renderer>>& Renderers() const { return m_Renderers; }
  engine::CapsuleCollider* capsuleCollider() const;
  engine::BoxCollider* boxCollider() const;
  engine::Animator* animator() const { return m_Animator.get(); }
  EntityMovementController* movementController() const { return m_MovementController.get(); }
  EffectObject* selectEffect() const { return m_EffectObject.get(); }
  EffectObject* guideEffect() const { return m_GuidSeleEffeObj.get(); }
  int32_t updateCount() const { return m_UpdateCount; }

  // ---- lifecycle and acts ----
  // Binds the entity to its object, names its scene object "{config id} - {object id}" and
  // begins the set-up (its first part runs here).
  virtual void InitEntity(NetObjectPtr object);
  // Runs OnRemove at once.
  void Remove();
  // Waits until Ready, then runs OnRemove.
  void RemoveAll();
  void DisConnectHandle();
  void OnLastFuncAct();
  void OnAnimatorDefault();
  void PlayGuideEffect();
  void CancelGuideSelectEffect();
  void SetSelectEffect(bool show);
  // Path-graph updates around the entity's collider (the capsule, else the box): AddGraphs asks
  // the active graph to read the obstacles inside its bounds again; RemoveGraphs destroys that
  // collider and asks for the update inside the bounds it had. Nothing without a collider or a
  // graph.
  void AddGraphs();
  void RemoveGraphs();

  // ---- movement ----
  void SetPosition(engine::Vector3 position);
  void SetOrient(engine::Vector3 direction, bool immediate);
  void SetOrient(float angle, bool immediate);
  void SetOrient(const BaseStage* stage);
  void SetMovementMode(MovementMode mode);
  void EnableMovementMode(MovementMode mode);
  void DisableMovementMode(MovementMode mode);
  void DisableNavmeshAgent();
  void SetNavmeshAgentNoWalk();
  void HookCanInputMove(std::function<bool(BaseEntity&)> predicate);
  bool CanInputMove();
  void MoveTo(engine::Vector3 dest);
  void MoveTo(engine::Vector3 dest, std::function<void()> onStop);
  void MoveTo(BaseEntity* target);
  void StopMove();
  void ResetAvatarBinding();
  void SetAvatarLocalTransform(engine::Vector3 localPosition, engine::Quaternion localRotation);

  // ---- animation ----
  bool GetAnimationBool(std::string_view name) { return GetAnimationBool(engine::Animator::Hash(name)); }
  bool GetAnimationBool(int32_t hash);
  void SetAnimationBool(std::string_view name, bool value) { SetAnimationBool(engine::Animator::Hash(name), value); }
  void SetAnimationBool(int32_t hash, bool value);
  void SetAnimationFloat(std::string_view name, float value) { SetAnimationFloat(engine::Animator::Hash(name), value); }
  void SetAnimationFloat(int32_t hash, float value);
  void SetAnimationTrigger(std::string_view name) { SetAnimationTrigger(engine::Animator::Hash(name)); }
  void SetAnimationTrigger(int32_t hash);
  void PlayAction(std::string_view state);
  void PlayAdditveHit();
  void PlayDeadAnimation();
  void StopDeadAnimation();
  void SetSkillAction(int32_t skillIndex, int32_t actionIndex, const std::string& clipName);
  void PlaySkillAction(int32_t skillIndex, int32_t actionIndex);
  void CrossFadeSkillAction(int32_t skillIndex, int32_t actionIndex, float crossFadeTime);
  void StopSkillAction();
  // True while a skill clip is still loading (and without an animator).
  bool CheckSkillClipLoading();
  // The skill graph: a mixer with one input per skill slot and the blender on it.
  void BuildSkillGraph();
  const SkillAnimationEntry* SkillSlot(int32_t slot) const;
  int32_t lastSkillActionSlot() const { return m_LastSkillActionSlot; }
  AnimationBlenderBehaviour* skillBlender() const { return m_SkillBlender.get(); }
  const std::shared_ptr<engine::PlayableGraph>& skillGraph() const { return m_SkillGraph; }
  size_t delayedAnimatorOpCount() const { return m_DelayedAnimatorOps.size(); }

  // The walk-around stage layer of this thread's entity services (EntityServices::SetStages);
  // null without one.
  static IEntityStages* stages();

 protected:
  BaseEntity() = default;

  // The set-up steps, in order; a kind overrides the ones it does differently.
  // Layer and tag of the scene object: unchanged by default.
  virtual void OnSetupLayer() {}
  virtual void OnSetType() {}
  // The model: the one named by the object's "ModelName" by default.
  virtual engine::Routine OnSetupAvatar() { return LoadModelByName(); }
  // The animator controller: none by default.
  virtual engine::Routine OnSetupController() { co_return; }
  // The movement modes: none by default.
  virtual void OnSetupMovementMode() {}
  virtual void OnEffect() {}
  virtual void OnSetupShadowQuality() {}
  virtual void OnUpdate() {}
  virtual void OnReady() {}
  virtual void OnRemove();
  virtual void OnCollider();
  virtual void OnPropertyChange(NetObject* object, const std::string& name, const NetValue& oldValue,
                                const NetValue& newValue);

  void SetAvatar(engine::SceneObject& model);
  void ResetAvatarModelPRS();
  void OnRendererChange();
  void SetLayer(int32_t layer);
  void SetTag(const std::string& tag);
  void AutoUnloadAsset(std::shared_ptr<Tolvane::LoadOperation> op);
  void RegisterNetPropListener();
  void UnregisterListener();
  // Loads a model template from a bundle (the kinds' avatar step): the instance under the
  // avatar root, or nothing after a warning when the bundle or asset is missing.
  engine::Routine LoadAvatarModel(std::string bundleName, std::string assetName);
  void SetAnimatorController(std::shared_ptr<engine::AnimatorController> controller);
  // The model step most kinds share: the model of the object's "ModelName" from the bundle
  // "characters/{name}"; no model for an empty name or when the kind says no (`load` false).
  engine::Routine LoadModelByName(bool load = true);
  bool removed() const { return m_Removed; }

  void OnStep() override;
  void OnFixedStep() override;
  void OnDestroyed() override;

 private:
  engine::Routine SetupRoutine();
  engine::Collider* GraphCollider() const;
  void AnimatorStep();
  void SelectionMarkerStep();
  void SelfActStep();
  void GuideMarkerStep();
  void UnloadAllSkillClips();
  void EmptySkillSlot(SkillAnimationEntry& entry);
  bool AnimatorValid() const;
  void Defer(std::function<void()> op);
  void ReplayDeferred();
  void OnSyncPlayerDataEndAfter(GameEventTypes, const engine::ValueList& args);
  void OnRpgRuntime(GameEventTypes, const engine::ValueList& args);

  engine::Transform* avatarBindingTarget_ = nullptr;
  bool avatarBindingPosition_ = true;
  bool avatarBindingRotation_ = true;
  int32_t m_LastSkillActionSlot = -1;
  std::unique_ptr<std::array<SkillAnimationEntry, kSkillSlots>> m_SkillAnimations;
  std::shared_ptr<engine::PlayableGraph> m_SkillGraph;
  std::shared_ptr<engine::AnimationMixerPlayable> m_SkillMixer;
  std::shared_ptr<AnimationBlenderBehaviour> m_SkillBlender;
  std::vector<std::function<void()>> m_DelayedAnimatorOps;
  int64_t m_ID = 0;
  bool m_Ready = false;
  std::vector<engine::Ref<engine::Renderer>> m_Renderers;
  engine::Ref<engine::SceneObject> m_AvatarRoot;
  engine::Ref<engine::SceneObject> m_AvatarModel;
  NetObjectPtr m_NetObject;
  engine::Ref<engine::Animator> m_Animator;
  engine::Ref<engine::CapsuleCollider> m_CapsuleCollider;
  engine::Ref<engine::BoxCollider> m_BoxCollider;
  std::shared_ptr<EffectObject> m_EffectObject;
  BaseStagePtr m_BaseStage;
  std::string m_StageIndex;
  std::shared_ptr<EffectObject> m_GuidSeleEffeObj;
  float m_MoveSpeed = 10;
  float m_Height = 3.5f;
  float m_SizeScale = 1;
  float m_ColliderScale = 0;
  float invisibleUpdateDelay = 0;
  std::vector<std::shared_ptr<Tolvane::LoadOperation>> loadOps;
  std::unique_ptr<EntityMovementController> m_MovementController;
  std::vector<std::function<bool(BaseEntity&)>> canInputMoveHookFuncs;
  bool m_Listening = false;
  bool m_SyncHandler = false;
  bool m_PlotHandler = false;
  bool m_Removed = false;
  int32_t m_UpdateCount = 0;
};
