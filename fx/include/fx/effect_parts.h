#pragma once
// Small components of effect templates: a trail shown after a delay for a set time, a node that
// copies another node's placement each frame, an emitter that shows a random number of copies
// of a tween template, and the material access through which material tweens read and write
// shader properties (a per-renderer property block on instanced materials, seen only after
// Flush; else the renderer's own material, written at once). Main thread only.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/ref.h"
#include "engine/render.h"

namespace engine {
class TrailRenderer;
class Transform;
}  // namespace engine

namespace Tolvane {

class TweenBase;

class TrailRendererEx : public engine::Component {
  ENGINE_COMPONENT(TrailRendererEx, "Tolvane.TrailRendererEx", engine::Component)

 public:
  TrailRendererEx() = default;
  float duration = 0;
  float delayTime = 0;
  engine::Ref<engine::TrailRenderer> _trailRenderer;
  float _playedTime = 0;
  bool _isPlaying = false;

  void Restart();
  void Play();
  void Stop();
  static void Describe(engine::TypeBuilder<TrailRendererEx>& t);

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnStep() override;
};

class TranformContraint : public engine::Component {
  ENGINE_COMPONENT(TranformContraint, "Tolvane.TranformContraint", engine::Component)

 public:
  TranformContraint() = default;
  engine::Ref<engine::Transform> __OT;
  engine::Ref<engine::Transform> target;
  bool followPosX = true, followPosY = true, followPosZ = true;
  bool followRotX = true, followRotY = true, followRotZ = true;
  bool followSclX = true, followSclY = true, followSclZ = true;
  bool useOffsetPos = false;
  engine::Vector3 offsetPos;
  bool useOffsetRot = false;
  engine::Vector3 offsetRot;
  bool useOffsetScl = false;
  engine::Vector3 offsetScl{1, 1, 1};

  void Follow();
  static void Describe(engine::TypeBuilder<TranformContraint>& t);

 protected:
  void OnStarted() override;
  void OnStep() override { Follow(); }
};

class RandomEmitter : public engine::Component {
  ENGINE_COMPONENT(RandomEmitter, "Tolvane.RandomEmitter", engine::Component)

 public:
  RandomEmitter() = default;
  int32_t minNumber = 1;
  int32_t maxNumber = 5;
  engine::Vector3 rangePos;
  engine::Vector3 rangeRot;
  engine::Ref<TweenBase> targetObj;
  engine::Ref<TweenBase> prevObj;
  std::vector<engine::Ref<TweenBase>> _genrated;

  // How many copies an enabling shows: each of minNumber .. maxNumber alike.
  int32_t Count() const;
  void AutoStart();
  void CreateFormPool(int32_t num);
  void Clear();
  void Play() { SimulatePlay(); }
  void Stop() { SimulateStop(); }
  void Pause() { SimulatePause(); }
  void SimulateCreate();
  void SimulatePlay();
  void SimulateStop();
  void SimulatePause();
  void SimulateUpdate();
  void Run() {}
  void OnValidate();
  static void Describe(engine::TypeBuilder<RandomEmitter>& t);

 protected:
  void OnEnabled() override { AutoStart(); }
  void OnDisabled() override;
};

class MaterialObject : public engine::Component {
  ENGINE_COMPONENT(MaterialObject, "Tolvane.MaterialObject", engine::Component)

 public:
  MaterialObject() = default;
  bool _instancing = false;
  std::shared_ptr<engine::Material> _mat;
  engine::MaterialPropertyBlock _matPropBlock;
  engine::Ref<engine::Renderer> _renderer;

  void Inits();
  void SetSimulate(bool sim);
  engine::Color GetColor(int32_t id);
  void SetColor(int32_t id, engine::Color value);
  engine::Vector4 GetVector(int32_t id);
  void SetVector(int32_t id, engine::Color value);
  void SetVector(int32_t id, engine::Vector4 value);
  float GetFloat(int32_t id);
  void SetFloat(int32_t id, float value);
  void Flush();
  bool IsValidProperty(int32_t id);
  bool IsValidProperty(std::string_view name);

 protected:
  void OnCreated() override { Inits(); }
};

class TransformUtils {
 public:
  TransformUtils() = delete;
  static engine::Vector3 GetLocalEulerAngles(const engine::Transform& node);
  static void SetLocalEulerAngles(engine::Transform& node, engine::Vector3 angles);
};

}  // namespace Tolvane
