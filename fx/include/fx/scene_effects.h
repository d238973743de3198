/*
 * Declares effect components that work almost wholly through engine callbacks: the hook a class
 * overrides decides when it acts, whether on enabling, at start, on each step, on disabling or on
 * destruction. Describe registers the fields a template may set; the remaining public fields are
 * run-time state or references filled by code. The components hold engine::Ref references to scene
 * objects, and materials by shared pointer. The two managers at the end keep state for many users,
 * so their acquire and release calls have to come in pairs.
 */
#pragma once
// Small components that effect templates, scenes and pages carry (facing the camera, arcs,
// timed hide and destroy, random copies, clipping particles to a UI mask, named scene effect
// objects), and two managers: the material swapper (one instanced copy per source material and
// shader, counted by user) and the global fog keyword's user count. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "engine/component.h"
#include "engine/math/vector3.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "engine/ui_graphics.h"

namespace engine {
class Animator;
class Camera;
class LineRenderer;
class ParticleSystem;
class TrailRenderer;
}  // namespace engine

namespace Tolvane {

// Works only from OnDisabled. Describe registers nothing, so trail is not part of the described
// data and has to be set by code.
class TrailClear : public engine::Component {
  ENGINE_COMPONENT(TrailClear, "Tolvane.TrailClear", engine::Component)
 public:
  TrailClear() = default;
  engine::Ref<engine::TrailRenderer> trail;
  static void Describe(engine::TypeBuilder<TrailClear>&) {}

 protected:
  void OnDisabled() override;
};

// Carries speed as data and overrides no engine callback, so the component does not move anything
// by itself.
class ParticleMove : public engine::Component {
  ENGINE_COMPONENT(ParticleMove, "Tolvane.ParticleMove", engine::Component)
 public:
  ParticleMove() = default;
  float speed = 5;
  static void Describe(engine::TypeBuilder<ParticleMove>& t) { t.Field("speed", &ParticleMove::speed); }
};

class RotationInfinite : public engine::Component {
  ENGINE_COMPONENT(RotationInfinite, "Tolvane.RotationInfinite", engine::Component)
 public:
  RotationInfinite() = default;
  // A whole number, so fractional speeds cannot be expressed.
  int32_t m_Speed = 0;
  static void Describe(engine::TypeBuilder<RotationInfinite>& t) { t.Field("m_Speed", &RotationInfinite::m_Speed); }

 protected:
  void OnStep() override;
};

class RotateByRealTime : public engine::Component {
  ENGINE_COMPONENT(RotateByRealTime, "Tolvane.RotateByRealTime", engine::Component)
 public:
  RotateByRealTime() = default;
  int32_t frame = 30;
  int32_t step = 2;
  float delta = 0;
  float frameTime = 0;
  static void Describe(engine::TypeBuilder<RotateByRealTime>& t) {
    t.Field("frame", &RotateByRealTime::frame).Field("step", &RotateByRealTime::step);
  }

 protected:
  // Turns frame from thousandths into a fraction: the default 30 gives 30 / 1000 = 0.03. The cast
  // and the float divisor matter, because integer division would give 0. This is worked out once
  // at start, so changing frame later does not change frameTime.
  void OnStarted() override { frameTime = static_cast<float>(frame) / 1000.0f; }
  void OnStep() override;
};

class RandomPosition : public engine::Component {
  ENGINE_COMPONENT(RandomPosition, "Tolvane.RandomPosition", engine::Component)
 public:
  RandomPosition() = default;
  float range = 0;
  // Not registered by Describe, unlike range, so template data sets the range but not this
  // reference.
  engine::Ref<engine::Transform> effect;
  static void Describe(engine::TypeBuilder<RandomPosition>& t) { t.Field("range", &RandomPosition::range); }

 protected:
  void OnEnabled() override;
};

// Hooks OnEnabled, so its timing belongs to each enabling: an object that was hidden and is shown
// again goes through it afresh. AutoDestroy hooks OnStarted instead, since an object is destroyed
// only once.
class AutoHide : public engine::Component {
  ENGINE_COMPONENT(AutoHide, "Tolvane.AutoHide", engine::Component)
 public:
  AutoHide() = default;
  float time = 0;
  bool isAutoPlay = false;
  void DoHide();
  static void Describe(engine::TypeBuilder<AutoHide>& t);

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
};

class ResetAutoHide : public engine::Component {
  ENGINE_COMPONENT(ResetAutoHide, "Tolvane.ResetAutoHide", engine::Component)
 public:
  ResetAutoHide() = default;
  static void Describe(engine::TypeBuilder<ResetAutoHide>&) {}

 protected:
  void OnEnabled() override;
};

// The counterpart of AutoHide that begins at start, so disabling and enabling the object again
// does not pass through OnStarted a second time. OnDisabled is hooked as well, because the object
// can go inactive before the time is up.
class AutoDestroy : public engine::Component {
  ENGINE_COMPONENT(AutoDestroy, "Tolvane.AutoDestroy", engine::Component)
 public:
  AutoDestroy() = default;
  float time = 0;
  bool isAutoPlay = false;
  void DoDestroy();
  static void Describe(engine::TypeBuilder<AutoDestroy>& t);

 protected:
  void OnStarted() override;
  void OnDisabled() override;
};

class SceneEffectObj : public engine::Component {
  ENGINE_COMPONENT(SceneEffectObj, "Tolvane.SceneEffectObj", engine::Component)
 public:
  SceneEffectObj() = default;
  std::string m_ObjectName;
  engine::Ref<engine::SceneObject> m_GameObj;
  engine::Ref<engine::Animator> m_Animator;
  // An exact, case-sensitive comparison; a name that differs only in case does not match.
  bool IsEqually(const std::string& name) const { return name == m_ObjectName; }
  void Show(bool isShow);
  void Play(const std::string& stateName);
  static void Describe(engine::TypeBuilder<SceneEffectObj>& t);
};

class SceneEffectObjArray : public engine::Component {
  ENGINE_COMPONENT(SceneEffectObjArray, "Tolvane.SceneEffectObjArray", engine::Component)
 public:
  SceneEffectObjArray() = default;
  bool hasArray = false;  // the array is set (an empty one is still set)
  // FindObj gives raw pointers to these components. The caller owns the returned vector but not
  // the components, so the pointers should be used at once and not kept across frames.
  std::vector<engine::Ref<SceneEffectObj>> m_SceneEffectObject;
  // Null when the array is not set.
  std::unique_ptr<std::vector<SceneEffectObj*>> FindObj(const std::string& name) const;
  static void Describe(engine::TypeBuilder<SceneEffectObjArray>&) {}
};

class MaterialRef : public engine::Component {
  ENGINE_COMPONENT(MaterialRef, "Tolvane.MaterialRef", engine::Component)
 public:
  MaterialRef() = default;
  // The shared pointer keeps the material alive at least as long as this component holds it.
  std::shared_ptr<engine::Material> mat;
  static void Describe(engine::TypeBuilder<MaterialRef>&) {}

 protected:
  void OnDestroyed() override;
};

class EffectComplete : public engine::Component {
  ENGINE_COMPONENT(EffectComplete, "Tolvane.EffectComplete", engine::Component)
 public:
  EffectComplete() = default;
  // Class-wide (per game context or world): called with the grandparent's name, null without one.
  static void SetOnEffectLoadComplete(std::function<void(const std::string*)> fn);
  static void Describe(engine::TypeBuilder<EffectComplete>&) {}

 protected:
  // Notification happens at start, so it comes once per component and not on each enabling. The
  // listener lives in FxSharedState as a single std::function, so there is one per context and it
  // has to be set before the effect starts.
  void OnStarted() override;
};

class BillBoard : public engine::Component {
  ENGINE_COMPONENT(BillBoard, "Tolvane.BillBoard", engine::Component)
 public:
  // The numbers are spelled out and form opposite pairs: 0 and 1, 2 and 3, 4 and 5. Add new values
  // at the end so that the existing ones keep their numbers.
  enum class AXIS_TYPE : int32_t { AXIS_FORWARD = 0, AXIS_BACK = 1, AXIS_RIGHT = 2, AXIS_LEFT = 3, AXIS_UP = 4, AXIS_DOWN = 5 };
  BillBoard() = default;
  engine::Ref<engine::Camera> m_Camera;
  AXIS_TYPE m_FrontAxis = AXIS_TYPE::AXIS_FORWARD;
  bool isFixedStand = false;
  bool isHide = false;
  void Face();
  static void Describe(engine::TypeBuilder<BillBoard>& t);

 protected:
  // Only records visibility. OnStep calls Face on every step whatever the flag says, so any
  // skipping while hidden has to be done inside Face.
  void OnVisibilityChanged(bool visible) override { isHide = !visible; }
  void OnStep() override { Face(); }
};

class BillBoard2D : public engine::Component {
  ENGINE_COMPONENT(BillBoard2D, "Tolvane.BillBoard2D", engine::Component)
 public:
  BillBoard2D() = default;
  engine::Ref<engine::Camera> m_Camera;
  // One flag per axis, all off by default, so they can be combined freely, unlike the single
  // choice of BillBoard::m_FrontAxis.
  bool isZeroAxisX = false, isZeroAxisY = false, isZeroAxisZ = false;
  bool isHide = false;
  void Face();
  static void Describe(engine::TypeBuilder<BillBoard2D>& t);

 protected:
  void OnVisibilityChanged(bool visible) override { isHide = !visible; }
  void OnStep() override { Face(); }
};

class ReplaceParticleColor : public engine::Component {
  ENGINE_COMPONENT(ReplaceParticleColor, "Tolvane.ReplaceParticleColor", engine::Component)
 public:
  ReplaceParticleColor() = default;
  // Tells a list that was never set from one that was set but is empty, as in SceneEffectObjArray.
  bool hasArray = false;
  std::vector<engine::Ref<engine::ParticleSystem>> m_Array;
  // A text that is not "#RRGGBB" is logged once per text and changes nothing.
  void SetColor(const std::string& colorStr);
  static void Describe(engine::TypeBuilder<ReplaceParticleColor>&) {}
};

// Holds the state of one flight in its fields, so an object can follow one arc at a time and a new
// Run takes over the same fields. Only speed is described; the two end points come as arguments of
// Run.
class Parabola : public engine::Component {
  ENGINE_COMPONENT(Parabola, "Tolvane.Parabola", engine::Component)
 public:
  static constexpr float g = 9.8f;
  Parabola() = default;
  engine::Vector3 m_SelfPos, m_targetPos;
  float speed = 4;
  float verticalSpeed = 0;
  engine::Vector3 moveDirection;
  float angleSpeed = 0, angle = 0, time = 0;
  // False until a flight begins, because OnStep is called from the moment the component is active,
  // long before Run may have supplied any positions.
  bool isRunning = false;
  void Run(engine::Vector3 startPos, engine::Vector3 endPos);
  static void Describe(engine::TypeBuilder<Parabola>& t) { t.Field("speed", &Parabola::speed); }

 protected:
  void OnStep() override;
};

class RandomPrefab : public engine::Component {
  ENGINE_COMPONENT(RandomPrefab, "Tolvane.RandomPrefab", engine::Component)
 public:
  RandomPrefab() = default;
  float delayTime = 0, repeatTime = 0;
  int32_t repeatCount = 0;
  engine::Ref<engine::SceneObject> prefab;
  engine::Vector3 randomRange, startPos;
  bool isAutoPlay = false;
  // Both OnStarted and OnEnabled are hooked, and the first enabling comes before the start. This
  // flag lets the two be told apart, so that the first activation need not count twice.
  bool m_IsStarted = false;
  // Run-time progress, to be set against the authored repeatCount.
  int32_t m_InvokeCount = 0;
  void Play();
  void AddInstance();
  static void Describe(engine::TypeBuilder<RandomPrefab>& t);

 protected:
  void OnStarted() override;
  void OnEnabled() override;
};

// Draws nothing; a rect mask above it clips the particle renderers below it through
// "_ClipRect" on one shared property block.
class EffectClip : public engine::MaskableGraphic {
  ENGINE_COMPONENT(EffectClip, "Tolvane.EffectClip", engine::MaskableGraphic)
 public:
  EffectClip() = default;
  std::vector<engine::Ref<engine::Renderer>> m_Renderers;
  // Null until the block is made, so it must exist before anything is written to it.
  std::unique_ptr<engine::MaterialPropertyBlock> m_Block;
  // Called from the masking side with the rectangle to clip to; clipRect has meaning only when
  // validRect is true.
  void Cull(engine::Rect clipRect, bool validRect) override;
  static void Describe(engine::TypeBuilder<EffectClip>&) {}

 protected:
  void OnCreated() override;
};

class CameraDepthTexture : public engine::Component {
  ENGINE_COMPONENT(CameraDepthTexture, "Tolvane.CameraDepthTexture", engine::Component)
 public:
  CameraDepthTexture() = default;
  // Start is the only hook here, so a value written after the component has started is not applied
  // by itself.
  int32_t mode = 0;
  static void Describe(engine::TypeBuilder<CameraDepthTexture>& t) { t.Field("mode", &CameraDepthTexture::mode); }

 protected:
  void OnStarted() override;
};

// Each ReplaceMaterial needs one matching ReleaseMateral. Two renderers with the same source
// material and shader share one copy with a count of 2; the first release leaves 1, and only the
// second ends the use of the copy.
class MaterialManager : public ManagerTemplate<MaterialManager> {
  ENGINE_COMPONENT(MaterialManager, "MaterialManager", ManagerTemplate<MaterialManager>)
 public:
  MaterialManager() = default;
  // In all three maps the key is a bare address used for identity and owns nothing; the shared
  // pointers in the values keep materials alive. Remove entries together, since a stale key could
  // match a new material allocated at the same address.
  std::map<const engine::Material*, std::shared_ptr<engine::Material>> oldMatMap;
  std::map<const engine::Material*, std::shared_ptr<engine::Material>> newMatMap;
  std::map<const engine::Material*, int32_t> refCountMap;

  void ReplaceMaterial(engine::Renderer* renderer, const std::string& shaderName);
  void ReleaseMateral(const std::shared_ptr<engine::Material>& newMat);
  static void Describe(engine::TypeBuilder<MaterialManager>&) {}

 protected:
  // Nothing to prepare: the maps start empty and are filled as materials are replaced.
  void InitManager() override {}
};

// Counts users so that several fogs can overlap: with two enabled the count is 2, and when one
// goes the other still needs the keyword. Every enable therefore has to be matched by exactly one
// disable.
class FogManager : public ManagerTemplate<FogManager> {
  ENGINE_COMPONENT(FogManager, "FogManager", ManagerTemplate<FogManager>)
 public:
  // Has to match the keyword in the shaders letter for letter.
  static constexpr const char* FOG_KEY = "QV_ENABLE_FOG";
  FogManager() = default;
  int32_t m_FogCount = 0;

  static void TryEnableFog();
  static void TryDisableFog();
  static void EnableFog();
  static void DisableFog();
  void _TryEnableFog();
  void _TryDisableFog();
  static void Describe(engine::TypeBuilder<FogManager>&) {}

 protected:
  void InitManager() override;
  void OnDestroyed() override;
};

}  // namespace Tolvane
