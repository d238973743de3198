/*
 * Small components that effect models are built from. One shows a trail for a set time after a
 * delay, one copies another transform's placement, one spawns a random number of tweened copies
 * and reuses them, and one gives access to a renderer's material properties. Several of them also
 * work outside play mode, where they advance by a fixed step, destroy objects at once or change a
 * copied material.
 */
#include "fx/effect_parts.h"

#include <algorithm>

#include "core/logger.h"
#include "engine/math/mathf.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "fx/tween_base.h"

namespace Tolvane {

namespace {
bool Playing() { return engine::World::Current().app().isPlaying; }
}  // namespace

// ---- delayed trail ----

void TrailRendererEx::Describe(engine::TypeBuilder<TrailRendererEx>& t) {
  t.Field("duration", &TrailRendererEx::duration).Field("delayTime", &TrailRendererEx::delayTime);
}

void TrailRendererEx::OnCreated() {
  _trailRenderer = owner().GetComponent<engine::TrailRenderer>();
  _playedTime = 0;
  _isPlaying = false;
}

// Negative times are raised to 0 before the restart, so OnStep can compare against them directly.
void TrailRendererEx::OnEnabled() {
  duration = std::max(duration, 0.0f);
  delayTime = std::max(delayTime, 0.0f);
  Restart();
}

// The trail starts hidden even with no delay; OnStep turns it on in its first call after the delay
// has passed.
void TrailRendererEx::Restart() {
  if (auto* t = _trailRenderer.get()) t->SetEnabled(false);
  _playedTime = 0;
  _isPlaying = true;
}

void TrailRendererEx::Play() {
  if (auto* t = _trailRenderer.get()) t->SetEnabled(true);
}

void TrailRendererEx::Stop() {
  _isPlaying = false;
  if (auto* t = _trailRenderer.get()) t->SetEnabled(false);
}

// With delayTime 1 and duration 2, the trail stays off below 1 second, is on from 1 to 3 seconds,
// and is switched off in the first step past 3. After that _isPlaying is false and the steps do
// nothing until Restart.
void TrailRendererEx::OnStep() {
  if (!_isPlaying) return;
  const engine::Time& time = engine::World::Current().time();
  // Outside play mode the clock advances by the fixed step instead of the frame time.
  _playedTime += Playing() ? time.frameTime() : time.fixedStep;
  if (delayTime > 0 && delayTime > _playedTime) return;
  if (_playedTime > delayTime + duration) Stop();
  else Play();
}

// ---- follow ----

void TranformContraint::Describe(engine::TypeBuilder<TranformContraint>& t) {
  t.Field("target", &TranformContraint::target)
      .Field("useOffsetPos", &TranformContraint::useOffsetPos)
      .Field("offsetPos", &TranformContraint::offsetPos)
      .Field("useOffsetRot", &TranformContraint::useOffsetRot)
      .Field("offsetRot", &TranformContraint::offsetRot)
      .Field("useOffsetScl", &TranformContraint::useOffsetScl)
      .Field("offsetScl", &TranformContraint::offsetScl);
}

void TranformContraint::OnStarted() {
  __OT = &transform();
  Follow();
}

// Copies the target's placement once per call and does nothing without a target. It falls back to
// its own transform when OnStarted has not yet filled __OT.
void TranformContraint::Follow() {
  engine::Transform* t = target.get();
  engine::Transform* self = __OT.get();
  if (!t) return;
  if (!self) self = &transform();
  // The position offset is added along the world axes, so it does not turn with the target.
  self->SetPosition(t->position() + (useOffsetPos ? offsetPos : engine::Vector3()));
  self->SetRotation(t->rotation());
  // The target's rotation has to be set first, because the offset is added to the Euler angles
  // that result from it.
  if (useOffsetRot) self->SetEulerAngles(self->eulerAngles() + offsetRot);
  engine::Vector3 s = t->localScale();
  // The scale offset is a factor per axis: a target scale of (2, 2, 2) with an offset of (0.5, 1,
  // 1) gives (1, 2, 2).
  if (useOffsetScl) s = {s.x * offsetScl.x, s.y * offsetScl.y, s.z * offsetScl.z};
  self->SetLocalScale(s);
}

// ---- emitter ----

void RandomEmitter::Describe(engine::TypeBuilder<RandomEmitter>& t) {
  t.Field("minNumber", &RandomEmitter::minNumber)
      .Field("maxNumber", &RandomEmitter::maxNumber)
      .Field("rangePos", &RandomEmitter::rangePos)
      .Field("rangeRot", &RandomEmitter::rangeRot)
      .Field("targetObj", &RandomEmitter::targetObj);
}

// The added 1 gives maxNumber a share of the range as wide as the other counts: for 2 to 4 the
// range is 2 to 5, and u = 0.5 gives 3.5 before conversion. Working in double keeps the largest
// int from overflowing when 1 is added.
int32_t RandomEmitter::Count() const {
  const double u = engine::World::Current().random().Unit();
  const double lo = minNumber, hi = static_cast<double>(maxNumber) + 1;
  return engine::FloatToIntSaturate(lo + (hi - lo) * u);
}

void RandomEmitter::AutoStart() { CreateFormPool(Count()); }

// Replays the copies made earlier and instantiates only as many as are lacking: with 3 in the list
// and num = 5, indexes 0 to 2 are reused and 3 and 4 are new. An entry whose object is gone is
// skipped, not replaced.
void RandomEmitter::CreateFormPool(int32_t num) {
  // A template asking for millions of copies would exhaust memory: make at most a few hundred.
  constexpr int32_t kMaxCopies = 256;
  if (num > kMaxCopies) {
    Logger::LogErrorFormat("[RandomEmitter] {0}: {1} copies asked for, {2} made",
                           {engine::Value(owner().name()), engine::Value(num), engine::Value(kMaxCopies)});
    num = kMaxCopies;
  }
  for (int32_t i = 0; i < num; ++i) {
    if (static_cast<size_t>(i) < _genrated.size()) {
      TweenBase* copy = _genrated[static_cast<size_t>(i)].get();
      if (!copy) continue;
      copy->owner().SetActive(true);
      copy->Stop();
      copy->Play(rangePos, rangeRot);
      for (auto* t : copy->owner().GetComponents<TweenBase>()) t->Play({}, {});
      continue;
    }
    TweenBase* tmpl = targetObj.get();
    if (!tmpl) return;
    engine::Ref<engine::SceneObject> made = engine::Instantiate(tmpl->owner(), &transform(), false);
    if (!made) return;
    auto tweens = made->GetComponents<TweenBase>();
    auto mine = tmpl->owner().GetComponents<TweenBase>();
    // An object can carry several tweens, so the template's position among its siblings selects
    // the matching one on the copy: the third on the template means index 2 on the copy.
    auto at = static_cast<size_t>(std::find(mine.begin(), mine.end(), tmpl) - mine.begin());
    TweenBase* copy = at < tweens.size() ? tweens[at] : nullptr;
    if (!copy) return;
    copy->Play(rangePos, rangeRot);
    _genrated.emplace_back(copy);
  }
}

// Copies are hidden but kept in the list, so a later CreateFormPool can activate and replay them.
void RandomEmitter::OnDisabled() {
  for (auto& c : _genrated)
    if (auto* t = c.get()) t->owner().SetActive(false);
}

// Destroys the copies and empties the list, so the next creation starts from the template again.
// In play mode the ordinary Destroy is used; elsewhere the preview is stopped and the object is
// destroyed immediately.
void RandomEmitter::Clear() {
  for (auto it = _genrated.rbegin(); it != _genrated.rend(); ++it) {
    TweenBase* t = it->get();
    if (!t) continue;
    if (Playing()) {
      t->Stop();
      engine::Destroy(t->owner());
    } else {
      t->SimulateStop();
      engine::DestroyNow(t->owner());
    }
  }
  _genrated.clear();
}

// Marks the active copies as simulated and as not to be saved, so that preview objects do not end
// up in the stored scene.
void RandomEmitter::SimulateCreate() {
  CreateFormPool(Count());
  for (auto& c : _genrated)
    if (auto* t = c.get(); t && t->owner().active()) {
      t->simulated = true;
      t->owner().flags |= engine::SceneObject::kNotSaved;
    }
}

void RandomEmitter::SimulatePlay() {
  if (_genrated.empty()) SimulateCreate();
  for (auto& c : _genrated)
    if (auto* t = c.get(); t && t->owner().active()) t->SimulatePlay();
}

void RandomEmitter::SimulateStop() {
  // Runs from the back because entries of vanished copies are erased on the way, which shifts only
  // elements already visited. Live copies are hidden and kept for the next SimulatePlay.
  for (size_t i = _genrated.size(); i-- > 0;) {
    TweenBase* t = _genrated[i].get();
    if (!t) {
      _genrated.erase(_genrated.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    t->SimulateStop();
    t->owner().SetActive(false);
  }
}

void RandomEmitter::SimulatePause() {
  for (auto& c : _genrated)
    if (auto* t = c.get(); t && t->owner().active()) t->SimulatePause();
}

void RandomEmitter::SimulateUpdate() {
  for (auto& c : _genrated)
    if (auto* t = c.get(); t && t->owner().active()) t->SimulateUpdate();
}

// Existing copies stem from the template in prevObj, so a change of targetObj must either be
// undone or followed by Clear. During a preview it is undone with an error; otherwise the copies
// are dropped and the new target is remembered.
void RandomEmitter::OnValidate() {
  if (!Playing() && !_genrated.empty()) {
    targetObj = prevObj;
    if (prevObj) {
      Logger::LogError(engine::Value(std::string("动画预览中不许换Target，请先Stop")));
      return;
    }
  }
  if (targetObj != prevObj) {
    Clear();
    prevObj = targetObj;
  }
}

// ---- material access ----

void MaterialObject::Inits() {
  _renderer = owner().GetComponent<engine::Renderer>();
  _mat = nullptr;
  _instancing = false;
  engine::Renderer* r = _renderer.get();
  if (!r) {
    Logger::LogError(engine::Value(std::string("[MaterialObject.Inits] Renderer Component needed!")));
    return;
  }
  auto shared = r->sharedMaterial();
  if (!shared) {
    Logger::LogError(engine::Value(std::string("[MaterialObject.Inits] Renderer's material is empty!")));
    return;
  }
  if (shared->enableInstancing && engine::World::Current().app().supportsInstancing) {
    _instancing = true;
    r->GetPropertyBlock(_matPropBlock);
    return;
  }
  _mat = Playing() ? r->material() : shared;
}

void MaterialObject::SetSimulate(bool) {
  engine::Renderer* r = _renderer.get();
  if (Playing() || !r || !r->sharedMaterial()) return;
  // Outside play mode _mat is the shared material itself, so a copy is put on the renderer to keep
  // later writes away from the original.
  auto copy = engine::Material::Copy(*r->sharedMaterial());
  r->SetSharedMaterial(copy);
  _mat = copy;
}

bool MaterialObject::IsValidProperty(int32_t id) {
  if (!_mat) {
    Logger::LogWarningFormat("[MaterialObject], material is invalid ({0}).", {engine::Value(id)});
    return false;
  }
  if (!_mat->HasProperty(id)) {
    Logger::LogWarningFormat("[MaterialObject], property({0}) is not exist.", {engine::Value(id)});
    return false;
  }
  return true;
}

bool MaterialObject::IsValidProperty(std::string_view name) {
  if (!_mat || !_mat->HasProperty(name)) {
    Logger::LogWarningFormat("[MaterialObject], material is invalid ({0}).", {engine::Value(std::string(name))});
    return false;
  }
  return true;
}

// The instancing test has to come first, because _mat is null in that mode and IsValidProperty
// would reject each id. A failed check gives opaque black.
engine::Color MaterialObject::GetColor(int32_t id) {
  if (_instancing) {
    engine::Vector4 v = _matPropBlock.GetVector(id);
    return {v.x, v.y, v.z, v.w};
  }
  return IsValidProperty(id) ? _mat->GetColor(id) : engine::Color(0, 0, 0, 1);
}

void MaterialObject::SetColor(int32_t id, engine::Color c) {
  if (_instancing) return _matPropBlock.SetVector(id, {c.r, c.g, c.b, c.a});
  if (IsValidProperty(id)) _mat->SetColor(id, c);
}

engine::Vector4 MaterialObject::GetVector(int32_t id) {
  if (_instancing) return _matPropBlock.GetVector(id);
  return IsValidProperty(id) ? _mat->GetVector(id) : engine::Vector4();
}

void MaterialObject::SetVector(int32_t id, engine::Color c) { SetVector(id, engine::Vector4(c.r, c.g, c.b, c.a)); }

void MaterialObject::SetVector(int32_t id, engine::Vector4 v) {
  if (_instancing) return _matPropBlock.SetVector(id, v);
  if (IsValidProperty(id)) _mat->SetVector(id, v);
}

float MaterialObject::GetFloat(int32_t id) {
  if (_instancing) return _matPropBlock.GetFloat(id);
  return IsValidProperty(id) ? _mat->GetFloat(id) : 0.0f;
}

// In instancing mode the value reaches only the local block and shows on the renderer after Flush;
// otherwise it is written straight to the material.
void MaterialObject::SetFloat(int32_t id, float value) {
  if (_instancing) return _matPropBlock.SetFloat(id, value);
  if (IsValidProperty(id)) _mat->SetFloat(id, value);
}

// Hands all values collected in the block to the renderer in one call, so several setters can be
// followed by a single Flush. Without instancing there is nothing to hand over.
void MaterialObject::Flush() {
  if (!_instancing) return;
  if (auto* r = _renderer.get()) r->SetPropertyBlock(_matPropBlock);
}

// ---- Euler angles ----

engine::Vector3 TransformUtils::GetLocalEulerAngles(const engine::Transform& node) { return node.localEulerAngles(); }

void TransformUtils::SetLocalEulerAngles(engine::Transform& node, engine::Vector3 angles) {
  node.SetLocalEulerAngles(angles);
}

}  // namespace Tolvane
