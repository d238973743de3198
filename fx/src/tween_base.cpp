/*
 * Keeps the clock of a tween and the controller that drives whole lists of them. TweenBase turns
 * elapsed time into a fraction, lets TweenUpdate draw it and fires the finish callbacks; Play and
 * Stop bracket a run by recording and restoring the origin. TweenReset advances its own timer in
 * ResetStep and sends operations through Apply to tweens, particles, trails, animations and timed
 * objects. The methods that create a simulation make a copy and switch the original object off.
 */
#include "fx/tween_base.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/logger.h"
#include "engine/animation.h"
#include "engine/curve_field.h"
#include "engine/particles.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace Tolvane {

namespace {

bool Playing() { return engine::World::Current().app().isPlaying; }

// The frame's time: scaled or not, and the fixed step outside play mode.
float FrameTime(bool unscaled) {
  const engine::Time& t = engine::World::Current().time();
  if (Playing()) return unscaled ? t.unscaledFrameTime() : t.frameTime();
  return unscaled ? t.fixedStep : t.fixedStep * t.scale();
}

const char* OpName(TweenReset::OperationType op) {
  switch (op) {
    case TweenReset::OperationType::Hide: return "Hide";
    case TweenReset::OperationType::Show: return "Show";
    case TweenReset::OperationType::Play: return "Play";
    case TweenReset::OperationType::Stop: return "Stop";
    case TweenReset::OperationType::Pause: return "Pause";
    case TweenReset::OperationType::Resume: return "Resume";
  }
  return "?";
}

// The component of the same type and place on a copy of its object.
template <class T> T* Counterpart(const T& self, engine::SceneObject& copy) {
  auto mine = self.owner().template GetComponents<T>();
  auto theirs = copy.GetComponents<T>();
  // The position among components of type T on the original is used as the index on the copy: the
  // second of three tweens maps to index 1. Both lists must come back in the same order.
  auto at = std::find(mine.begin(), mine.end(), &self) - mine.begin();
  return at < static_cast<ptrdiff_t>(theirs.size()) ? theirs[static_cast<size_t>(at)] : nullptr;
}

}  // namespace

void TweenUtils::ErrorReport(const engine::EngineObject* hostObject, const std::string& errorMessage) {
  if (!hostObject) return;
  Logger::LogErrorFormat("[Tween Error] errorMsg = {0}", {engine::Value(errorMessage)});
}

// ---- tween ----

void TweenBase::Describe(engine::TypeBuilder<TweenBase>& t) {
  t.Field("_style", &TweenBase::_style)
      .Field("_aniCurve", &TweenBase::_aniCurve)
      .Field("duration", &TweenBase::duration)
      .Field("delay", &TweenBase::delay)
      .Field("ignoreTimeScale", &TweenBase::ignoreTimeScale)
      .Method("Pause", &TweenBase::Pause)
      .Method("Stop", &TweenBase::Stop);
}

float TweenBase::_deltaTime() const { return FrameTime(ignoreTimeScale); }

void TweenBase::OnStarted() {
  TweenReset* reset = owner().GetComponentAbove<TweenReset>();
  if (reset) Play(reset->rangePos, reset->rangeRot);
  else Play({}, {});
}

void TweenBase::Play(engine::Vector3 rangePos, engine::Vector3 rangeRot) {
  // Just a stopped tween records an origin, and it does so before the random offsets are added, so
  // the origin stays free of them. A paused tween only has its flags cleared.
  if (isStop) {
    RecordOrigin();
    AddRandomPos(rangePos);
    AddRandomRot(rangeRot);
  }
  isPause = false;
  isStop = false;
}

void TweenBase::Stop() {
  if (!isStop) RestoreOrigin();
  _startedTime = 0;
  isPause = true;
  isStop = true;
}

// Subtracts the random offset instead of restoring a saved pose, so other movement is kept: 5
// shifted to 5.3 and then moved to 6.3 returns to 6. Zeroing the offsets makes a second call
// change nothing.
void TweenBase::RestoreOrigin() {
  engine::Transform& t = transform();
  t.SetLocalPosition(t.localPosition() - _curRdmPos);
  t.SetLocalEulerAngles(t.localEulerAngles() - _curRdmRot);
  _curRdmPos = {};
  _curRdmRot = {};
}

namespace {
// A uniform offset inside +-range on each axis; zero when there is no range.
engine::Vector3 RandomOffset(engine::Vector3 range) {
  if (range == engine::Vector3()) return {};
  auto& r = engine::World::Current().random();
  engine::Vector3 d;
  d.x = r.Float(-range.x, range.x);
  d.y = r.Float(-range.y, range.y);
  d.z = r.Float(-range.z, range.z);
  return d;
}
}  // namespace

void TweenBase::AddRandomPos(engine::Vector3 range) {
  _curRdmPos = RandomOffset(range);
  if (range != engine::Vector3()) transform().SetLocalPosition(transform().localPosition() + _curRdmPos);
}

void TweenBase::AddRandomRot(engine::Vector3 range) {
  _curRdmRot = RandomOffset(range);
  if (range != engine::Vector3()) transform().SetLocalEulerAngles(transform().localEulerAngles() + _curRdmRot);
}

float TweenBase::CalcProcess() const {
  // A Once tween's ending step shows its end value, as the transform tweens expect.
  if (m_OnceEnding) return _aniCurve.Evaluate(1);
  // A stopped tween reads 0, its start value, whatever _percent still holds. The curve's output is
  // not clamped here.
  if (isStop) return 0;
  return _aniCurve.Evaluate(_percent);
}

void TweenBase::TweenStep() {
  if (isPause) return;
  _startedTime += _deltaTime();
  // Holds the clock down so that small float steps still register. 100 durations are 50 full
  // there-and-back periods: with duration 2 and no delay, 201 becomes 1, the same phase.
  if (duration > 0 && _startedTime > 100 * duration) _startedTime -= 100 * duration;
  if (_startedTime < delay) return;
  float t = 0;
  if (duration > 0) {
    t = _startedTime - delay;
    // The reduction into (0, 2 × duration] in one step: a tiny duration against a long clock
    // would take the subtraction loop billions of rounds.
    const float period = 2 * duration;
    if (t > period) {
      float r = std::fmod(t, period);
      // An exact multiple becomes period, not 0, so _percent is 2 and still counts as past the
      // end. With duration 1.5, a t of 7 becomes 1 and a t of 6 becomes 3.
      t = r > 0 ? r : period;
    }
    _percent = t / duration;
  }
  switch (_style) {
    case PlayTypes::Hold:
      if (duration == 0 || _percent > 1) {
        // Hold draws its last pose and pauses but leaves isStop false, so the origin is kept for a
        // later Stop. The callbacks come last, so a Play called from one is not overwritten.
        TweenUpdate();
        isPause = true;
        transform().changed = false;
        RunFinished();
        return;
      }
      TweenUpdate();
      break;
    case PlayTypes::Once:
      if (duration == 0 || _percent > 1) {
        isPause = true;
        isStop = true;
        // The flags are set before the callbacks run, and the last drawing follows them. With
        // isStop already true CalcProcess would return 0, so m_OnceEnding makes it return the
        // curve at 1 for this one update.
        RunFinished();
        m_OnceEnding = true;
        TweenUpdate();
        m_OnceEnding = false;
        return;
      }
      TweenUpdate();
      break;
    case PlayTypes::Loop:
      if (_percent > 1) _percent -= 1;
      TweenUpdate();
      break;
    case PlayTypes::PingPong:
      // The second half runs backwards: with duration 2 and t = 3 the fraction is 2 - 1.5 = 0.5.
      if (duration > 0 && t > duration) _percent = 2 - t / duration;
      TweenUpdate();
      break;
  }
}

void TweenBase::RunFinished() {
  if (onFinished.empty()) return;
  _onEDBuffer.clear();
  // The swap lets a callback add to onFinished without changing the list being executed. Callbacks
  // left in the buffer are put back unless an equal one was added, so if A adds B while running,
  // the list ends as B, A.
  std::swap(onFinished, _onEDBuffer);
  EventDelegate::Execute(&_onEDBuffer);
  for (auto& d : _onEDBuffer) {
    if (!d) continue;
    bool there = std::any_of(onFinished.begin(), onFinished.end(),
                             [&](const std::shared_ptr<EventDelegate>& o) { return o == d || (o && o->Equals(*d)); });
    if (!there) onFinished.push_back(d);
  }
  _onEDBuffer.clear();
}

TweenBase* TweenBase::SimulateCreate() {
  engine::Ref<engine::SceneObject> copy = engine::Instantiate(owner(), transform().parent(), false);
  if (!copy) return nullptr;
  TweenBase* tween = Counterpart(*this, *copy);
  if (tween) tween->simulated = true;
  owner().SetActive(false);
  return tween;
}

void TweenBase::SimulatePlay() {
  for (auto* t : owner().GetComponents<TweenBase>()) t->Play({}, {});
}
void TweenBase::SimulateUpdate() {
  for (auto* t : owner().GetComponents<TweenBase>()) t->TweenStep();
}
void TweenBase::SimulateStop() {
  for (auto* t : owner().GetComponents<TweenBase>()) t->Stop();
}
void TweenBase::SimulatePause() {
  for (auto* t : owner().GetComponents<TweenBase>()) t->Pause();
}

// ---- controller ----

void HideItem::Describe(engine::TypeBuilder<HideItem>& t) {
  t.Field("sceneObject", &HideItem::sceneObject).Field("duration", &HideItem::duration);
}

void TweenReset::Describe(engine::TypeBuilder<TweenReset>& t) {
  t.Field("endAction", &TweenReset::endAction)
      .Field("duration", &TweenReset::duration)
      .Field("effects", &TweenReset::effects)
      .Field("particleSystems", &TweenReset::particleSystems)
      .Field("trailRenderers", &TweenReset::trailRenderers)
      .Field("hideList", &TweenReset::hideList)
      .Field("animations", &TweenReset::animations)
      .Field("rangePos", &TweenReset::rangePos)
      .Field("rangeRot", &TweenReset::rangeRot)
      .Field("offsetTime", &TweenReset::offsetTime)
      .Method("Play", &TweenReset::Play)
      .Method("Pause", &TweenReset::Pause)
      .Method("Resume", &TweenReset::Resume)
      .Method("Stop", &TweenReset::Stop);
}

void TweenReset::OnStarted() {
  _isStarted = true;
  isPause = false;
  _trailRenderersTime.clear();
}

void TweenReset::OnEnabled() {
  if (simulated) {
    engine::Destroy(owner());
    return;
  }
  // The first enable comes before OnStarted and does nothing. Later ones rewind the tweens with
  // Show, and Resume then plays them, since OnDisabled left isPause set.
  if (!_isStarted) return;
  Apply(OperationType::Show);
  if (isPause) Resume();
}

void TweenReset::OnDisabled() {
  // Sets the flag directly, because Pause returns early on an inactive component. Zeroing the
  // timer makes the next enable a full new run.
  isPause = true;
  timer = 0;
}

void TweenReset::Play() {
  if (!isPlaying) {
    Apply(OperationType::Play);
  }
  isPause = false;
  isPlaying = true;
}

void TweenReset::Pause() {
  if (isPause || !activeAndEnabled()) return;
  isPause = true;
  Apply(OperationType::Pause);
}

void TweenReset::Resume() {
  if (!isPause || !activeAndEnabled()) return;
  isPause = false;
  Apply(OperationType::Resume);
}

void TweenReset::Stop() {
  isPause = true;
  isPlaying = false;
}

void TweenReset::FillAll() {
  auto refs = [](auto list) {
    using T = std::remove_pointer_t<typename decltype(list)::value_type>;
    std::vector<engine::Ref<T>> out;
    for (auto* c : list) out.emplace_back(c);
    return out;
  };
  effects = refs(owner().GetComponentsBelow<TweenBase>(true));
  particleSystems = refs(owner().GetComponentsBelow<engine::ParticleSystem>(true));
  trailRenderers = refs(owner().GetComponentsBelow<engine::TrailRenderer>(true));
  animations = refs(owner().GetComponentsBelow<engine::ClipAnimation>(true));
}

TweenReset* TweenReset::SimulatePlay() {
  engine::Ref<engine::SceneObject> copy = engine::Instantiate(owner(), transform().parent(), false);
  if (!copy) return nullptr;
  TweenReset* c = Counterpart(*this, *copy);
  if (c) {
    c->simulated = true;
    // The lists are gathered afresh so that operations reach the copy's own children.
    c->FillAll();
  }
  owner().SetActive(false);
  return c;
}

void TweenReset::Report(OperationType op) {
  TweenUtils::ErrorReport(&owner(), std::string("script:TweenReset, list:effect, operation:") + OpName(op));
}

void TweenReset::Apply(OperationType op) {
  using O = OperationType;
  // ResetStep sends Hide on each running step, and Hide concerns the hide list alone; skipping the
  // tweens keeps a missing one from being reported every frame.
  if (op != O::Hide) {
    for (auto& ref : effects) {
      TweenBase* t = ref.get();
      if (!t) {
        Report(op);
        continue;
      }
      switch (op) {
        case O::Show:
          // Stop comes first so that the tween is back at its origin before BeforePlay gets the
          // offset and the object is shown.
          t->Stop();
          t->BeforePlay(offsetTime);
          if (!t->owner().active()) t->owner().SetActive(true);
          break;
        case O::Play:
          t->simulated = true;
          t->Play(rangePos, rangeRot);
          break;
        case O::Stop: t->Stop(); break;
        case O::Pause: t->Pause(); break;
        // A paused tween just continues; one that Show has stopped records a new origin and starts
        // over.
        case O::Resume: t->Play(rangePos, rangeRot); break;
        case O::Hide: break;
      }
    }
  }
  auto particles = [&] {
    if (op != O::Play && op != O::Pause && op != O::Resume) return;
    for (auto& ref : particleSystems) {
      engine::ParticleSystem* p = ref.get();
      if (!p) {
        Report(op);
        continue;
      }
      if (op == O::Play) p->Play(true);
      else if (op == O::Pause) p->Pause(false);
      else p->Play(false);
    }
  };
  auto trails = [&] {
    if (op != O::Show && op != O::Pause && op != O::Resume) return;
    if (op == O::Resume && _trailRenderersTime.empty()) return;
    for (auto& ref : trailRenderers) {
      engine::TrailRenderer* tr = ref.get();
      if (!tr) {
        Report(op);
        continue;
      }
      if (op == O::Show) tr->Clear();
      else if (op == O::Pause) {
        auto it = std::find_if(_trailRenderersTime.begin(), _trailRenderersTime.end(),
                               [&](auto& e) { return e.first.get() == tr; });
        // Saves the fade time and then sets it to FLT_MAX, so the trail does not fade during the
        // pause; a saved 0.5 is written back on resume.
        if (it != _trailRenderersTime.end()) it->second = tr->time;
        else _trailRenderersTime.emplace_back(tr, tr->time);
        tr->time = FLT_MAX;
      } else {
        for (auto& [r, saved] : _trailRenderersTime)
          if (r.get() == tr) tr->time = saved;
      }
    }
  };
  auto anims = [&] {
    if (op != O::Play && op != O::Pause && op != O::Resume) return;
    for (auto& ref : animations) {
      engine::ClipAnimation* a = ref.get();
      if (!a) {
        Report(op);
        continue;
      }
      if (op == O::Play) a->Play();
      else a->SetEnabled(op == O::Resume);
    }
  };
  // The order of the lists differs between pause and resume.
  if (op == O::Pause) trails(), particles(), anims();
  else particles(), trails(), anims();
  if (op == O::Show || op == O::Hide) {
    for (auto& item : hideList) {
      engine::SceneObject* go = item.sceneObject.get();
      if (!go) {
        Report(op);
        continue;
      }
      // An item with duration 2 is switched off on the first running step where timer has reached
      // 2, and Show switches it on again for the next run.
      if (op == O::Show) go->SetActive(true);
      else if (go->active() && item.duration <= timer) go->SetActive(false);
    }
  }
}

void TweenReset::ResetStep() {
  if (isPause) return;
  timer += FrameTime(false);
  // A negative duration never ends. With duration 3, a timer of 2.9 sends Hide and 3.0 ends the
  // effect, so a hide item timed at 3 or later is left to the end action.
  if (duration < 0 || timer < duration) Apply(OperationType::Hide);
  if (duration >= 0 && timer >= duration) {
    // The tweens stop before the object goes, so a destroyed effect reports no missing entry.
    Apply(OperationType::Stop);
    isPause = true;
    if (endAction == ENDACTION::HIDE) owner().SetActive(false);
    else if (Playing()) engine::Destroy(owner());
    else engine::DestroyNow(owner());
    return;
  }
  if (timer >= FLT_MAX) timer = 0;
}

}  // namespace Tolvane
