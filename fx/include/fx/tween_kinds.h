/*
 * Specialises the TweenBase clock for single properties: the base advances time and mode,
 * CalcProcess turns it into progress, and each kind's TweenUpdate writes the result to its target.
 * RecordOrigin and RestoreOrigin bracket a run so that the authored state comes back. Because the
 * base calls the virtual Stop from OnDisabled, disabling a component ends its tween through the
 * same override. TweenAtlas and TweenDelay derive from Component instead and keep their own
 * timers.
 */
#pragma once
// The property tweens of effect templates: local transform (and the older world-space form),
// one material property through MaterialObject, sprite-sheet frames by texture offset, facing
// a camera; and two small components of the same family, a UI frame animation over a sprite
// list and a delayed enable. Each records its property when played, applies the progress in
// TweenUpdate and restores the property when stopped. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math/color.h"
#include "engine/math/gradient.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/render.h"
#include "fx/tween_base.h"

namespace engine {
class Image;
class Sprite;
class Transform;
}  // namespace engine

namespace Tolvane {

class MaterialObject;

class TweenTransform : public TweenBase {
  ENGINE_COMPONENT(TweenTransform, "Tolvane.TweenTransform", TweenBase)

 public:
  TweenTransform() = default;
  engine::Vector3 _posStart, _sclStart, _rotStart;
  // Offsets added to the start; the scale end is absolute.
  engine::Vector3 _posEnd, _rotEnd;
  // With a start position of (2, 0, 0), a _posEnd of (1, 0, 0) finishes at (3, 0, 0), while a
  // scale end of (1, 1, 1) finishes at unit scale whatever the start was. Hence the zero defaults
  // for the offsets and ones here.
  engine::Vector3 _sclEnd{1, 1, 1};
  // Each channel is opted into separately; all are off by default.
  bool _usePos = false, _useScl = false, _useRot = false;
  bool _stopped = true;

  void Play(engine::Vector3 rangePos, engine::Vector3 rangeRot) override;
  // Also reached when the component is disabled, through TweenBase::OnDisabled.
  void Stop() override;
  void RecordOrigin() override;
  void RestoreOrigin() override;
  void TweenUpdate() override;
  static void Describe(engine::TypeBuilder<TweenTransform>& t);
};

// Takes both ends from its fields and keeps the base's empty RecordOrigin, so unlike
// TweenTransform it captures no start pose. That is why the scale start needs a default of ones
// too.
class TweenTransformOld : public TweenBase {
  ENGINE_COMPONENT(TweenTransformOld, "Tolvane.TweenTransformOld", TweenBase)

 public:
  TweenTransformOld() = default;
  engine::Vector3 _posStart, _posEnd, _rotStart, _rotEnd;
  engine::Vector3 _sclStart{1, 1, 1}, _sclEnd{1, 1, 1};
  bool _usePos = false, _useScl = false, _useRot = false;

  void TweenUpdate() override;
  static void Describe(engine::TypeBuilder<TweenTransformOld>& t);
};

// Handles every property kind through one Vector4 path: from(), to(), ReadValue and WriteValue all
// exchange that type, and mPropertyType tells which typed fields stand behind it. A new kind has
// to be covered in each of them.
class TweenMaterial : public TweenBase {
  ENGINE_COMPONENT(TweenMaterial, "Tolvane.TweenMaterial", TweenBase)

 public:
  enum class PropertyTypes : int32_t { None = 0, Color = 1, Vector = 2, Float = 3, TexParam = 4 };
  enum class ColorLerpTypes : int32_t { Curve = 0, Gradient = 1 };
  TweenMaterial() = default;

  std::string propertyName;
  PropertyTypes mPropertyType = PropertyTypes::None;
  ColorLerpTypes colorLerpType = ColorLerpTypes::Curve;
  engine::Gradient colorGradient;
  engine::Color fromColor = engine::Color::white, toColor = engine::Color::white;
  engine::Vector4 fromVector, toVector;
  float fromFloat = 0, toFloat = 0;
  // The value to return to is kept in the property's own type, apart from the from and to pairs,
  // which may be edited while the tween is in use.
  engine::Color originColor;
  engine::Vector4 originVector;
  float originFloat = 0;
  bool _cached = false;
  int32_t _propID = 0;
  engine::Ref<MaterialObject> _matObj;
  engine::Vector4 _tempVector4ForGCNoGenerate;

  PropertyTypes PropertyType() const { return mPropertyType; }
  engine::Vector4 from() const;
  engine::Vector4 to() const;

  void ChangeProperty(const std::string& propName, PropertyTypes propType, engine::Vector4 from, engine::Vector4 to);
  void SetStartToCurrentValue();
  void SetEndToCurrentValue();
  void SetCurrentValueToStart();
  void SetCurrentValueToEnd();

  void RecordOrigin() override;
  void RestoreOrigin() override;
  void TweenUpdate() override { ApplyCurrent(); }
  static void Describe(engine::TypeBuilder<TweenMaterial>& t);

 protected:
  // Shares ApplyCurrent with TweenUpdate, so the property is written on enabling and does not wait
  // for the first step of the clock.
  void OnEnabled() override { ApplyCurrent(); }

 private:
  void Cache();
  void ResolveId(bool restore);
  engine::Vector4 ReadValue();
  void WriteValue(engine::Vector4 v);
  void ApplyCurrent();
};

class TweenSprite : public TweenBase {
  ENGINE_COMPONENT(TweenSprite, "Tolvane.TweenSprite", TweenBase)

 public:
  TweenSprite() = default;
  int32_t fps = 5;
  int32_t startIdx = 0;
  int32_t cols = 1, rows = 1, totalFrames = 1;
  bool randomMode = false;
  int32_t _curIdx = 0, _played = 0;
  float _aniTimer = 0, _timeInterval = 0;
  // Built with a fixed seed, so every instance begins with the same random sequence.
  engine::Random _rd{0x5eed};
  engine::Vector2 _tileSize{1, 1};
  // Offset (0, 0) with scale (1, 1) maps the whole texture, a neutral value to restore before any
  // origin has been recorded.
  engine::Vector2 _originOffset{0, 0};
  engine::Vector2 _originScale{1, 1};
  std::shared_ptr<engine::Material> _material;

  void InitState();
  void PrevFrame();
  void NextFrame();
  void Play(engine::Vector3 rangePos, engine::Vector3 rangeRot) override;
  void Stop() override;
  void RecordOrigin() override;
  void RestoreOrigin() override;
  void TweenUpdate() override;
  // The sheet sizes and rate as used: values below 1 count as 1.
  int32_t Cols() const { return cols < 1 ? 1 : cols; }
  // The fields keep the raw template values. Divide or take remainders through these getters only:
  // rows = 0 would divide by zero, whereas Rows() gives 1.
  int32_t Rows() const { return rows < 1 ? 1 : rows; }
  int32_t Frames() const { return totalFrames < 1 ? 1 : totalFrames; }
  int32_t Fps() const { return fps < 1 ? 1 : fps; }
  static void Describe(engine::TypeBuilder<TweenSprite>& t);

 protected:
  void OnStarted() override;

 private:
  engine::Material* Mat();
  void MoveTexture();
};

class TweenBillboard : public TweenBase {
  ENGINE_COMPONENT(TweenBillboard, "Tolvane.TweenBillboard", TweenBase)

 public:
  enum class LookAtType : int32_t { Normal = 0 };
  enum class BaseAxis : int32_t { None = 0, X = 1, Y = 2, Z = 3 };
  TweenBillboard() = default;

  // The class-wide look target (per world or game context); wins over lookTarget when set.
  static engine::Transform* customLookTarget();
  // One call affects every billboard tween of the current context, since the target is kept in
  // FxSharedState and not per component.
  static void SetCustomLookTarget(engine::Transform* t);
  engine::Ref<engine::Transform> lookTarget;
  engine::Vector3 _originPos;
  engine::Quaternion _originRot;
  LookAtType lookAtType = LookAtType::Normal;
  BaseAxis baseAxis = BaseAxis::None;

  void TweenUpdate() override;
  void Stop() override;
  static void Describe(engine::TypeBuilder<TweenBillboard>& t);

 protected:
  void OnCreated() override;
};

// Not a TweenBase, so TweenReset's list of effects cannot hold it and playing or stopping a
// template does not reach it through that list.
class TweenAtlas : public engine::Component {
  ENGINE_COMPONENT(TweenAtlas, "Tolvane.TweenAtlas", engine::Component)

 public:
  TweenAtlas() = default;
  float FPS = 5;
  std::vector<engine::AssetRef<engine::Sprite>> SpriteFrames;
  bool AutoPlay = false, Loop = false;
  engine::Ref<engine::Image> _imageSource;
  int32_t _currentFrameIndex = 0;
  float _timeSinceLastFrameChanged = 0;
  bool _isPlaying = false;
  bool _forwardOrder = true;

  int32_t frameCount() const { return static_cast<int32_t>(SpriteFrames.size()); }
  // Only raises the flag; the frame index and timer stay as they are, so playback carries on from
  // the current frame.
  void Play() { _isPlaying = true; }
  static void Describe(engine::TypeBuilder<TweenAtlas>& t);

 protected:
  void OnCreated() override;
  // Overwrites the flag, so with AutoPlay off a Play call has to come after the start to take
  // effect.
  void OnStarted() override { _isPlaying = AutoPlay; }
  void OnStep() override;

 private:
  void Show();
};

class TweenDelay : public engine::Component {
  ENGINE_COMPONENT(TweenDelay, "Tolvane.TweenDelay", engine::Component)

 public:
  TweenDelay() = default;
  engine::Ref<engine::Component> targetObject;
  float delayTime = 0;
  // Its own clock, set against delayTime; it has no link to TweenBase::delay.
  float _elapsedTime = 0;
  static void Describe(engine::TypeBuilder<TweenDelay>& t);

 protected:
  void OnEnabled() override;
  void OnStep() override;
};

}  // namespace Tolvane
