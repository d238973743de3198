/*
 * Supplies the concrete tweens: transform, material, sprite sheet and billboard build on
 * TweenBase, while the atlas player and the delay run on timers of their own. The transform,
 * material and sprite kinds record what they are about to change when a stopped tween plays, and
 * write it back on stop. Transform and material values follow CalcProcess, whereas the sprite
 * sheet counts frames itself. Material access goes through Cache, which finds the MaterialObject
 * and the property id on first use. One look target in FxSharedState overrides the targets of
 * individual billboards.
 */
#include "fx/tween_kinds.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <limits>

#include "core/world_owned.h"
#include "engine/camera.h"
#include "engine/texture.h"
#include "engine/transform.h"
#include "engine/ui_graphics.h"
#include "engine/world.h"
#include "fx/effect_parts.h"
#include "fx/fx_state.h"

namespace Tolvane {

FxSharedState& FxSharedState::Current() { return CurrentOrWorld<FxSharedState>(); }

namespace {
bool Playing() { return engine::World::Current().app().isPlaying; }
float Clamp01(float p) { return p < 0 ? 0 : (p > 1 ? 1 : p); }
engine::Vector3 Lerp3(engine::Vector3 a, engine::Vector3 b, float p) { return engine::Vector3::Lerp(a, b, p); }
const int32_t kMainTexST = engine::ShaderIds::Of("_MainTex_ST");
}  // namespace

// ---- transform ----

void TweenTransform::Describe(engine::TypeBuilder<TweenTransform>& t) {
  t.Field("_posEnd", &TweenTransform::_posEnd)
      .Field("_rotEnd", &TweenTransform::_rotEnd)
      .Field("_sclEnd", &TweenTransform::_sclEnd)
      .Field("_usePos", &TweenTransform::_usePos)
      .Field("_useScl", &TweenTransform::_useScl)
      .Field("_useRot", &TweenTransform::_useRot);
}

void TweenTransform::Play(engine::Vector3 rangePos, engine::Vector3 rangeRot) {
  TweenBase::Play(rangePos, rangeRot);
  if (_stopped) RecordOrigin();
  _stopped = false;
}

void TweenTransform::Stop() {
  if (_stopped) return;
  TweenBase::Stop();
  // A Once tween that ended set its stop flag without restoring: restore now.
  RestoreOrigin();
  _stopped = true;
}

void TweenTransform::RecordOrigin() {
  if (!isStop) return;
  engine::Transform& t = transform();
  _posStart = t.localPosition();
  _rotStart = t.localEulerAngles();
  _sclStart = t.localScale();
  _hasRecorded = true;
}

void TweenTransform::RestoreOrigin() {
  if (!_hasRecorded) return;
  engine::Transform& t = transform();
  t.SetLocalPosition(_posStart);
  t.SetLocalEulerAngles(_rotStart);
  t.SetLocalScale(_sclStart);
  _hasRecorded = false;
  // The recorded pose was taken before the random offsets, so they are cleared with it and not
  // subtracted as well.
  _curRdmPos = {};
  _curRdmRot = {};
}

void TweenTransform::TweenUpdate() {
  if (_style == PlayTypes::Once && _percent > 1) {
    _percent = 1;
    isPause = true;
  }
  const float p = Clamp01(CalcProcess());
  engine::Transform& t = transform();
  if (_usePos) {
    // _posEnd and _rotEnd are distances from the start, while _sclEnd is the final scale. With
    // start 5, random offset 0.5, _posEnd 10 and p 0.5, the position is halfway from 5.5 to 15.5,
    // which is 10.5.
    const engine::Vector3 from = _posStart + _curRdmPos;
    t.SetLocalPosition(Lerp3(from, from + _posEnd, p));
  }
  if (_useScl) t.SetLocalScale(Lerp3(_sclStart, _sclEnd, p));
  if (_useRot) {
    // Component by component, so 350 -> 370 turns 20 degrees, not back 340.
    const engine::Vector3 from = _rotStart + _curRdmRot;
    t.SetLocalEulerAngles(Lerp3(from, from + _rotEnd, p));
  }
}

void TweenTransformOld::Describe(engine::TypeBuilder<TweenTransformOld>& t) {
  t.Field("_usePos", &TweenTransformOld::_usePos)
      .Field("_useScl", &TweenTransformOld::_useScl)
      .Field("_useRot", &TweenTransformOld::_useRot);
}

void TweenTransformOld::TweenUpdate() {
  // Here the end values are absolute, and position and rotation are in world space while scale is
  // local. Rotation blends two orientations, so whole extra turns between the angles are not
  // shown.
  const float p = Clamp01(CalcProcess());
  engine::Transform& t = transform();
  if (_usePos) t.SetPosition(Lerp3(_posStart, _posEnd, p));
  if (_useScl) t.SetLocalScale(Lerp3(_sclStart, _sclEnd, p));
  if (_useRot) t.SetRotation(engine::Quaternion::Lerp(engine::Quaternion::Euler(_rotStart), engine::Quaternion::Euler(_rotEnd), p));
}

// ---- material ----

void TweenMaterial::Describe(engine::TypeBuilder<TweenMaterial>& t) {
  t.Field("propertyName", &TweenMaterial::propertyName)
      .Field("mPropertyType", &TweenMaterial::mPropertyType)
      .Field("fromFloat", &TweenMaterial::fromFloat)
      .Field("toFloat", &TweenMaterial::toFloat);
}

engine::Vector4 TweenMaterial::from() const {
  // Packs the start value into four numbers so that one write path serves the different types; a
  // float travels in x and the rest stay 0.
  switch (mPropertyType) {
    case PropertyTypes::Color: return {fromColor.r, fromColor.g, fromColor.b, fromColor.a};
    case PropertyTypes::Float: return {fromFloat, 0, 0, 0};
    case PropertyTypes::Vector:
    case PropertyTypes::TexParam: return fromVector;
    default: return {};
  }
}

engine::Vector4 TweenMaterial::to() const {
  switch (mPropertyType) {
    case PropertyTypes::Color: return {toColor.r, toColor.g, toColor.b, toColor.a};
    case PropertyTypes::Float: return {toFloat, 0, 0, 0};
    case PropertyTypes::Vector:
    case PropertyTypes::TexParam: return toVector;
    default: return {};
  }
}

void TweenMaterial::ResolveId(bool restore) {
  // Restoring has to happen while _propID still names the old property. For TexParam the id is
  // that of the scale and offset vector: _MainTex becomes _MainTex_ST.
  if (restore) RestoreOrigin();
  std::string name = propertyName;
  if (mPropertyType == PropertyTypes::TexParam) name += "_ST";
  _propID = engine::ShaderIds::Of(name);
}

void TweenMaterial::Cache() {
  if (_cached) return;
  // Set before the work below, because ResolveId can write a recorded value back, and writing
  // calls Cache again. Without a Renderer _matObj stays empty: reads give a default vector and
  // writes do nothing.
  _cached = true;
  if (owner().GetComponent<engine::Renderer>()) {
    MaterialObject* m = owner().GetComponent<MaterialObject>();
    if (!m) m = &owner().AddComponent<MaterialObject>();
    else m->Inits();
    m->SetSimulate(simulated);
    _matObj = m;
  }
  ResolveId(true);
}

engine::Vector4 TweenMaterial::ReadValue() {
  Cache();
  MaterialObject* m = _matObj.get();
  if (!m) return {};
  switch (mPropertyType) {
    case PropertyTypes::Color: {
      engine::Color c = m->GetColor(_propID);
      return {c.r, c.g, c.b, c.a};
    }
    case PropertyTypes::Vector:
    case PropertyTypes::TexParam: return m->GetVector(_propID);
    case PropertyTypes::Float: return {m->GetFloat(_propID), 0, 0, 0};
    default: return {};
  }
}

void TweenMaterial::WriteValue(engine::Vector4 v) {
  Cache();
  MaterialObject* m = _matObj.get();
  if (!m) return;
  switch (mPropertyType) {
    case PropertyTypes::Color: m->SetColor(_propID, engine::Color(v.x, v.y, v.z, v.w)); break;
    case PropertyTypes::Float: m->SetFloat(_propID, v.x); break;
    case PropertyTypes::Vector:
    case PropertyTypes::TexParam: m->SetVector(_propID, v); break;
    default: return;
  }
  m->Flush();
}

void TweenMaterial::ApplyCurrent() {
  const float p = Clamp01(CalcProcess());
  switch (mPropertyType) {
    case PropertyTypes::Color: {
      engine::Color c = colorLerpType == ColorLerpTypes::Gradient ? colorGradient.Evaluate(p)
                                                                 : engine::Color::Lerp(fromColor, toColor, p);
      WriteValue({c.r, c.g, c.b, c.a});
      break;
    }
    case PropertyTypes::Vector:
    case PropertyTypes::TexParam: WriteValue(engine::Vector4::Lerp(fromVector, toVector, p)); break;
    case PropertyTypes::Float:
      _tempVector4ForGCNoGenerate.x = fromFloat + (toFloat - fromFloat) * p;
      WriteValue(_tempVector4ForGCNoGenerate);
      break;
    default: break;
  }
}

void TweenMaterial::RecordOrigin() {
  if (!isStop) return;
  if (mPropertyType != PropertyTypes::None) {
    engine::Vector4 v = ReadValue();
    // One reading is kept in three forms. originVector alone is enough for RestoreOrigin, since it
    // holds a colour as r, g, b, a and a float in x.
    originColor = engine::Color(v.x, v.y, v.z, v.w);
    originVector = v;
    originFloat = v.x;
  }
  _hasRecorded = true;
}

void TweenMaterial::RestoreOrigin() {
  TweenBase::RestoreOrigin();
  if (!_hasRecorded) return;
  // Clear first: writing goes through Cache, which restores when it resolves the id.
  _hasRecorded = false;
  WriteValue(originVector);
}

void TweenMaterial::ChangeProperty(const std::string& propName, PropertyTypes propType, engine::Vector4 f,
                                   engine::Vector4 t) {
  // The old property gets its value back under the old id first. ResolveId(false) then skips the
  // restore, and in gradient mode f and t are ignored.
  RestoreOrigin();
  propertyName = propName;
  mPropertyType = propType;
  ResolveId(false);
  if (propType == PropertyTypes::Color && colorLerpType == ColorLerpTypes::Gradient) return;
  switch (propType) {
    case PropertyTypes::Color:
      fromColor = engine::Color(f.x, f.y, f.z, f.w);
      toColor = engine::Color(t.x, t.y, t.z, t.w);
      break;
    case PropertyTypes::Float:
      fromFloat = f.x;
      toFloat = t.x;
      break;
    default:
      fromVector = f;
      toVector = t;
  }
}

void TweenMaterial::SetStartToCurrentValue() {
  engine::Vector4 v = ReadValue();
  fromColor = engine::Color(v.x, v.y, v.z, v.w), fromVector = v, fromFloat = v.x;
}
void TweenMaterial::SetEndToCurrentValue() {
  engine::Vector4 v = ReadValue();
  toColor = engine::Color(v.x, v.y, v.z, v.w), toVector = v, toFloat = v.x;
}
void TweenMaterial::SetCurrentValueToStart() { WriteValue(from()); }
void TweenMaterial::SetCurrentValueToEnd() { WriteValue(to()); }

// ---- sprite sheet ----

void TweenSprite::Describe(engine::TypeBuilder<TweenSprite>& t) {
  t.Field("fps", &TweenSprite::fps)
      .Field("startIdx", &TweenSprite::startIdx)
      .Field("cols", &TweenSprite::cols)
      .Field("rows", &TweenSprite::rows)
      .Field("totalFrames", &TweenSprite::totalFrames)
      .Field("randomMode", &TweenSprite::randomMode);
}

void TweenSprite::OnStarted() {
  TweenBase::OnStarted();
  InitState();
}

void TweenSprite::InitState() {
  _curIdx = startIdx;
  _timeInterval = 1.0f / static_cast<float>(Fps());
  _tileSize = {1.0f / static_cast<float>(Cols()), 1.0f / static_cast<float>(Rows())};
  _played = 0;
}

engine::Material* TweenSprite::Mat() {
  if (_material) return _material.get();
  auto* r = owner().GetComponent<engine::Renderer>();
  if (!r) return nullptr;
  // In play mode material() gives the renderer its own instance. Otherwise the shared material is
  // copied and the copy assigned, so the sheet's tiling does not change other objects that share
  // it.
  if (Playing()) {
    _material = r->material();
  } else if (auto shared = r->sharedMaterial()) {
    _material = engine::Material::Copy(*shared);
    r->SetSharedMaterial(_material);
  }
  return _material.get();
}

void TweenSprite::MoveTexture() {
  engine::Material* m = Mat();
  if (!m) return;
  const int32_t c = Cols(), r = Rows();
  // A negative start index must not make a negative row.
  int32_t idx = _curIdx % Frames();
  if (idx < 0) idx += Frames();
  const int32_t col = idx % c, row = idx / c;
  const float ox = _tileSize.x * static_cast<float>(col);
  // Frames are numbered from the top left, while texture v grows upwards, hence the flipped row.
  // On a 4 by 2 sheet frame 5 is column 1, row 1, giving offsets 0.25 and 0.5 * (2 - 1 - 1) = 0.
  const float oy = _tileSize.y * static_cast<float>(r - row - 1);
  m->SetVector("_MainTex_ST", engine::Vector4(_tileSize.x, _tileSize.y, ox, oy));
}

void TweenSprite::Play(engine::Vector3 rangePos, engine::Vector3 rangeRot) {
  TweenBase::Play(rangePos, rangeRot);
  InitState();
}

void TweenSprite::Stop() {
  if (!isStop) RestoreOrigin();
  _startedTime = 0;
  isPause = true;
  isStop = true;
  InitState();
}

void TweenSprite::RecordOrigin() {
  engine::Material* m = Mat();
  if (!m) return;
  engine::Vector4 st = m->GetVector("_MainTex_ST", engine::Vector4(1, 1, 0, 0));
  _originScale = {st.x, st.y};
  _originOffset = {st.z, st.w};
}

void TweenSprite::RestoreOrigin() {
  if (engine::Material* m = Mat())
    m->SetVector("_MainTex_ST", engine::Vector4(_originScale.x, _originScale.y, _originOffset.x, _originOffset.y));
}

void TweenSprite::TweenUpdate() {
  _aniTimer += _deltaTime();
  const int32_t n = Frames();
  // duration × fps as a whole count, saturated: a huge or NaN duration must not overflow.
  const double limitD = std::floor(static_cast<double>(duration) * Fps());
  const int32_t limit = !(limitD > 0) ? 0 : (limitD > 2e9 ? 2000000000 : static_cast<int32_t>(limitD));
  const bool holds = _style == PlayTypes::Hold || _style == PlayTypes::Once;
  // A long frame catches up: with an interval of 0.1 and a timer of 0.35, three frames pass and
  // about 0.05 is carried over.
  while (_aniTimer > _timeInterval) {
    _aniTimer -= _timeInterval;
    // Hold and Once stop counting after duration * fps frames, 15 for 1.5 seconds at 10 fps. The
    // timer is cleared so waiting time does not pile up.
    if (holds && _played >= limit) {
      _aniTimer = 0;
      break;
    }
    if (_played < std::numeric_limits<int32_t>::max() - 1) ++_played;
    if (randomMode) {
      // The loop below draws until the frame differs, which could never happen with a single
      // frame.
      if (n >= 2) {
        int32_t next = _curIdx;
        while (next == _curIdx) next = _rd.Int(0, n);
        _curIdx = next;
      }
    } else if (_style == PlayTypes::PingPong) {
      // Maps the running count to a there-and-back walk from frame 0. With 4 frames, counts 1 to 8
      // give 1, 2, 3, 3, 2, 1, 0, 0, so both end frames last twice as long.
      const int32_t m = static_cast<int32_t>(static_cast<int64_t>(_played) % (2 * int64_t(n)));
      _curIdx = m < n ? m : 2 * n - 1 - m;
    } else {
      _curIdx = static_cast<int32_t>((static_cast<int64_t>(_curIdx) + 1) % n);
    }
  }
  // The remainder keeps its sign in C++: -1 with 8 frames stays -1 and is lifted to 7.
  _curIdx %= n;
  if (_curIdx < 0) _curIdx += n;
  MoveTexture();
}

void TweenSprite::PrevFrame() {
  const int64_t n = Frames();
  // In 64 bits: a start index at either end of the range must not overflow.
  int64_t idx = static_cast<int64_t>(_curIdx) - 1;
  // Stepping back past startIdx wraps to the end of the run. With startIdx 2 and 8 frames, going
  // back from 2 gives 1 and then 9, which MoveTexture draws as tile 1.
  if (idx < startIdx) idx += n;
  _curIdx = static_cast<int32_t>(std::clamp<int64_t>(idx, INT32_MIN, INT32_MAX));
  MoveTexture();
}

void TweenSprite::NextFrame() {
  const int32_t n = Frames();
  if (randomMode) {
    _curIdx = _rd.Int(0, n);
  } else {
    int64_t idx = static_cast<int64_t>(_curIdx) + 1;
    if (idx >= static_cast<int64_t>(startIdx) + n) idx -= n;
    _curIdx = static_cast<int32_t>(std::clamp<int64_t>(idx, INT32_MIN, INT32_MAX));
  }
  MoveTexture();
}

// ---- billboard ----

engine::Transform* TweenBillboard::customLookTarget() { return FxSharedState::Current().customLookTarget.get(); }
void TweenBillboard::SetCustomLookTarget(engine::Transform* t) { FxSharedState::Current().customLookTarget = t; }

void TweenBillboard::Describe(engine::TypeBuilder<TweenBillboard>& t) {
  t.Field("lookAtType", &TweenBillboard::lookAtType).Field("baseAxis", &TweenBillboard::baseAxis);
}

void TweenBillboard::OnCreated() {
  // The pose is taken once at creation, and Stop returns to it, whatever the random offsets or the
  // facing did meanwhile.
  _originPos = transform().localPosition();
  _originRot = transform().localRotation();
  if (!lookTarget) {
    if (engine::Camera* cam = engine::Camera::Main()) lookTarget = &cam->transform();
  }
}

void TweenBillboard::TweenUpdate() {
  // The shared target wins over this billboard's own, and CalcProcess plays no part, so the facing
  // is the same at any point of the tween.
  engine::Transform* target = customLookTarget();
  if (!target) target = lookTarget.get();
  if (target && lookAtType == LookAtType::Normal) {
    transform().FaceTowards(*target, engine::Vector3::up);
    baseAxis = BaseAxis::None;
  }
}

void TweenBillboard::Stop() {
  TweenBase::Stop();
  transform().SetLocalPosition(_originPos);
  transform().SetLocalRotation(_originRot);
}

// ---- atlas ----

void TweenAtlas::Describe(engine::TypeBuilder<TweenAtlas>& t) {
  t.Field("FPS", &TweenAtlas::FPS).Field("AutoPlay", &TweenAtlas::AutoPlay).Field("Loop", &TweenAtlas::Loop);
}

void TweenAtlas::OnCreated() { _imageSource = owner().GetComponent<engine::Image>(); }

void TweenAtlas::OnStep() {
  if (!_isPlaying || SpriteFrames.empty()) return;
  _timeSinceLastFrameChanged += engine::World::Current().time().frameTime();
  // A rate of 0 or below (or NaN) never steps.
  if (!(FPS > 0) || !(_timeSinceLastFrameChanged > 1.0f / FPS)) return;
  _currentFrameIndex += _forwardOrder ? 1 : -1;
  // The excess time is dropped, so one call moves one frame at most: at FPS 10 a 0.25 second frame
  // still advances by one.
  _timeSinceLastFrameChanged = 0;
  const int32_t n = frameCount();
  if (_currentFrameIndex >= n) {
    // Without Loop the index goes back to the end it ran past, and playing stops before Show; with
    // Loop it jumps to the opposite end.
    if (!Loop) {
      _currentFrameIndex = n - 1;
      _isPlaying = false;
      return;
    }
    _currentFrameIndex = 0;
  } else if (_currentFrameIndex < 0) {
    if (!Loop) {
      _currentFrameIndex = 0;
      _isPlaying = false;
      return;
    }
    _currentFrameIndex = n - 1;
  }
  Show();
}

void TweenAtlas::Show() {
  engine::Image* img = _imageSource.get();
  if (!img) return;
  // The index must be inside SpriteFrames, which OnStep ensures by refusing an empty list and
  // bringing the index into range.
  img->sprite = SpriteFrames[static_cast<size_t>(_currentFrameIndex)];
  img->SetNativeSize();
}

// ---- delay ----

void TweenDelay::Describe(engine::TypeBuilder<TweenDelay>& t) { t.Field("delayTime", &TweenDelay::delayTime); }

void TweenDelay::OnEnabled() {
  // A delay of 0, below 0 or NaN leaves the target enabled at once; a positive one switches it off
  // until OnStep has counted delayTime.
  if (engine::Component* c = targetObject.get()) c->SetEnabled(!(delayTime > 0));
  _elapsedTime = 0;
}

void TweenDelay::OnStep() {
  engine::Component* c = targetObject.get();
  if (!c || c->enabled()) return;
  _elapsedTime += engine::World::Current().time().frameTime();
  if (delayTime <= _elapsedTime) c->SetEnabled(true);
}

}  // namespace Tolvane
