/*
 * Runs tweens from creation to completion. The starters go through Add and capture the start
 * value, Advance moves each tween's clock, ApplyAt turns the time fraction into a value for the
 * target and the callbacks, and Finish ends it. Ending a tween only marks it done; the outermost
 * Advance frees it later, so callbacks may start, cancel or advance tweens while the list is being
 * walked.
 */
#include "platform_tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/scenes.h"
#include "engine/transform.h"
#include "engine/ui_canvas.h"
#include "engine/ui_graphics.h"
#include "engine/world.h"

namespace tween {

using engine::Vector3;

float Evaluate(Ease ease, float t) {
  if (!(t > 0)) t = 0;  // NaN too
  if (t > 1) t = 1;
  switch (ease) {
    case Ease::OutQuart: {
      float u = 1 - t;
      return 1 - u * u * u * u;
    }
    // Rises past 1 and settles back: t = 0.5 gives about 1.088, and t = 1 gives exactly 1.
    case Ease::OutBack: {
      constexpr float c1 = 1.70158f, c3 = c1 + 1;
      float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - (-2 * t + 2) * (-2 * t + 2) / 2;
    case Ease::Linear:
    default: return t;
  }
}

Vector3 BezierChainPoint(const std::vector<Vector3>& points, float t) {
  if (points.empty()) return {};
  if (points.size() < 4 || (points.size() - 1) % 3 != 0) return points.front();
  const size_t segments = (points.size() - 1) / 3;
  if (!(t > 0)) return points.front();
  if (t >= 1) return points.back();
  float scaled = t * float(segments);
  // With 7 points and t = 0.75 there are 2 segments: scaled is 1.5, i is 1 and u is 0.5, so points
  // 3 to 6 are blended. The min keeps 3 * i + 3 within the list.
  size_t i = std::min(segments - 1, static_cast<size_t>(scaled));
  float u = scaled - float(i);
  const Vector3 &p0 = points[3 * i], &c0 = points[3 * i + 1], &c1 = points[3 * i + 2], &p1 = points[3 * i + 3];
  float v = 1 - u;
  return p0 * (v * v * v) + c0 * (3 * v * v * u) + c1 * (3 * v * u * u) + p1 * (u * u * u);
}

// ---- one tween ----

void Tween::ApplyAt(float fraction) {
  float e = Evaluate(ease_, fraction);
  // The last frame lands on the end value itself, not on a rounded lerp of it.
  auto lerp = [&](const Vector3& a, const Vector3& b) { return fraction >= 1 ? b : fraction <= 0 ? a : a + (b - a) * e; };
  // The path clamps its input, so an OutBack overshoot holds at the last point, whereas the lerp
  // carries it beyond to_.
  Vector3 v = kind_ == Kind::BezierMove ? BezierChainPoint(path_, e) : lerp(from_, to_);
  engine::SceneObject* obj = target_.get();
  if (obj) {
    engine::Transform& tr = obj->transform();
    switch (kind_) {
      case Kind::Move:
      case Kind::BezierMove: tr.SetPosition(v); break;
      case Kind::MoveLocal: tr.SetLocalPosition(v); break;
      case Kind::Scale: tr.SetLocalScale(v); break;
      case Kind::Rotate: tr.SetLocalEulerAngles(v); break;
      case Kind::Alpha:
        // The same order as in TweenRunner::Alpha, so the value written belongs to the component
        // the start was read from.
        if (auto* g = obj->GetComponent<engine::CanvasGroup>())
          g->alpha = v.x;
        else if (auto* gr = obj->GetComponent<engine::Graphic>())
          gr->color.a = v.x;
        break;
      case Kind::Value: break;
    }
  }
  // Runs with or without a target, which is how Value tweens deliver their result.
  if (onUpdate_) onUpdate_(v.x);
  if (onUpdateVector_) onUpdateVector_(v);
}

// ---- runner ----

TweenRunner& TweenRunner::Of(engine::World& world) {
  auto find = [](const engine::Scene& s) -> TweenRunner* {
    // Only root objects are searched; a runner on a child object is not found.
    for (engine::SceneObject* r : s.roots())
      if (auto* t = r->GetComponent<TweenRunner>(); t && t->alive()) return t;
    return nullptr;
  };
  if (auto* t = find(world.scenes().persistent())) return *t;
  for (engine::Scene* s : world.scenes().loaded())
    if (auto* t = find(*s)) return *t;
  engine::SceneObject& o = engine::SceneObject::Create("TweenRunner");
  engine::MarkPersistent(o);
  return o.AddComponent<TweenRunner>();
}

Tween& TweenRunner::Add(Kind kind, engine::SceneObject* target, float seconds) {
  // The constructor is private to Tween and its friend, so make_unique cannot call it.
  auto t = std::unique_ptr<Tween>(new Tween());
  t->id_ = ++lastId_;
  t->kind_ = kind;
  t->target_ = engine::Ref<engine::SceneObject>(target);
  // Remembered separately because target_ reads as null once the object is gone. Without it,
  // Advance could not tell that case from a Value tween that had no target to begin with.
  t->hasTarget_ = target != nullptr;
  t->duration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  // Each tween has its own allocation, so the returned reference survives growth of the vector. It
  // ends when the finished tween is swept.
  tweens_.push_back(std::move(t));
  return *tweens_.back();
}

Tween& TweenRunner::Value(float from, float to, float seconds) {
  Tween& t = Add(Kind::Value, nullptr, seconds);
  t.from_ = {from, 0, 0};
  t.to_ = {to, 0, 0};
  return t;
}

Tween& TweenRunner::Move(engine::SceneObject& target, const Vector3& to, float seconds) {
  Tween& t = Add(Kind::Move, &target, seconds);
  // Read at this call, not when a delay runs out: if the object moves during the delay, it jumps
  // back to this position.
  t.from_ = target.transform().position();
  t.to_ = to;
  return t;
}

Tween& TweenRunner::MoveLocal(engine::SceneObject& target, const Vector3& to, float seconds) {
  Tween& t = Add(Kind::MoveLocal, &target, seconds);
  t.from_ = target.transform().localPosition();
  t.to_ = to;
  return t;
}

Tween& TweenRunner::Scale(engine::SceneObject& target, const Vector3& to, float seconds) {
  Tween& t = Add(Kind::Scale, &target, seconds);
  t.from_ = target.transform().localScale();
  t.to_ = to;
  return t;
}

Tween& TweenRunner::Rotate(engine::SceneObject& target, const Vector3& toEuler, float seconds) {
  Tween& t = Add(Kind::Rotate, &target, seconds);
  // Angles are interpolated per component, not by the shortest turn: 350 to 10 passes through 180
  // halfway.
  t.from_ = target.transform().localEulerAngles();
  t.to_ = toEuler;
  return t;
}

Tween& TweenRunner::Alpha(engine::SceneObject& target, float to, float seconds) {
  Tween& t = Add(Kind::Alpha, &target, seconds);
  float from = 1;
  if (auto* g = target.GetComponent<engine::CanvasGroup>())
    from = g->alpha;
  else if (auto* gr = target.GetComponent<engine::Graphic>())
    from = gr->color.a;
  t.from_ = {from, 0, 0};
  t.to_ = {to, 0, 0};
  return t;
}

Tween& TweenRunner::MoveBezier(engine::SceneObject& target, std::vector<Vector3> points, float seconds) {
  Tween& t = Add(Kind::BezierMove, &target, seconds);
  // The object's current position is not used; it jumps to the first point when the tween first
  // applies.
  t.path_ = std::move(points);
  if (!t.path_.empty()) {
    t.from_ = t.path_.front();
    t.to_ = t.path_.back();
  }
  return t;
}

Tween* TweenRunner::Find(int id) {
  for (auto& t : tweens_)
    if (t->id_ == id && !t->done_) return t.get();
  return nullptr;
}

bool TweenRunner::IsTweening(int id) const { return const_cast<TweenRunner*>(this)->Find(id) != nullptr; }

bool TweenRunner::IsTweening(const engine::SceneObject& target) const {
  for (const auto& t : tweens_)
    if (!t->done_ && t->target_.get() == &target) return true;
  return false;
}

bool TweenRunner::Pause(int id) {
  Tween* t = Find(id);
  if (!t || t->paused_) return false;
  t->paused_ = true;
  return true;
}

bool TweenRunner::Resume(int id) {
  Tween* t = Find(id);
  if (!t || !t->paused_) return false;
  t->paused_ = false;
  return true;
}

void TweenRunner::Pause(const engine::SceneObject& target) {
  for (auto& t : tweens_)
    if (!t->done_ && t->target_.get() == &target) t->paused_ = true;
}

void TweenRunner::Resume(const engine::SceneObject& target) {
  for (auto& t : tweens_)
    if (!t->done_ && t->target_.get() == &target) t->paused_ = false;
}

void TweenRunner::Finish(Tween& t, bool callOnComplete) {
  if (t.done_) return;
  // Set before any callback, so one that cancels this same id finds nothing and cannot complete it
  // twice.
  t.done_ = true;
  if (callOnComplete) {
    t.ApplyAt(1);
    if (t.onComplete_) {
      // Moved to a local because the completion may call Advance, which can free this tween when
      // Finish was reached from Cancel outside a step.
      auto fn = std::move(t.onComplete_);
      fn();
    }
  }
}

void TweenRunner::Cancel(int id, bool callOnComplete) {
  if (Tween* t = Find(id)) Finish(*t, callOnComplete);
}

void TweenRunner::Cancel(const engine::SceneObject& target, bool callOnComplete) {
  // Ids first: a completion may start or cancel others.
  std::vector<int> ids;
  for (auto& t : tweens_)
    if (!t->done_ && t->target_.get() == &target) ids.push_back(t->id_);
  // Looks each id up again, so a tween already ended by an earlier completion is skipped.
  for (int id : ids) Cancel(id, callOnComplete);
}

void TweenRunner::CancelAll() {
  // Calls no completions and leaves the list intact, since a callback inside Advance may be the
  // caller.
  for (auto& t : tweens_) t->done_ = true;
}

size_t TweenRunner::count() const {
  size_t n = 0;
  // Paused and delayed tweens count too; finished ones still awaiting the sweep do not.
  for (const auto& t : tweens_) n += !t->done_;
  return n;
}

void TweenRunner::Advance(float dt) {
  // Time standing still (scale 0) moves nothing and calls nothing.
  if (!std::isfinite(dt) || dt <= 0) return;
  ++advancing_;
  // Tweens added by callbacks wait for the next step; finished ones are swept after.
  std::vector<int> ids;
  ids.reserve(tweens_.size());
  for (auto& t : tweens_) ids.push_back(t->id_);
  for (int id : ids) {
    Tween* t = Find(id);
    if (!t || t->paused_) continue;
    if (t->hasTarget_ && !t->target_) {  // the target is gone: drop quietly
      t->done_ = true;
      continue;
    }
    t->elapsed_ += dt;
    // elapsed_ includes the delay: delay 0.5, duration 2 and elapsed 1.5 give active 1, so the
    // fraction is 0.5.
    double active = t->elapsed_ - t->delay_;
    if (active < 0) continue;
    if (t->duration_ <= 0 || active >= t->duration_) {
      if (t->pingPong_ != 0) {
        // A leg ends: swap the ends and start the next one with what is left over.
        ++t->legs_;
        t->ApplyAt(1);
        // A count of 2 ends after 4 legs, back at the starting value. A negative count fails the
        // first test and keeps going.
        if (t->pingPong_ > 0 && t->legs_ >= 2 * t->pingPong_) {
          Finish(*t, true);
          continue;
        }
        std::swap(t->from_, t->to_);
        // Paths are read from path_, not from_ and to_, so the points must turn round as well. A
        // reversed chain keeps its 3n + 1 layout.
        if (t->kind_ == Kind::BezierMove) std::reverse(t->path_.begin(), t->path_.end());
        // The delay is kept in elapsed_ so it is not waited out again. With duration 1 and active
        // 1.25, the next leg starts 0.25 in.
        t->elapsed_ = t->delay_ + (t->duration_ > 0 ? std::fmod(active - t->duration_, double(t->duration_)) : 0);
        continue;
      }
      Finish(*t, true);
      continue;
    }
    t->ApplyAt(static_cast<float>(active / t->duration_));
  }
  // A callback that advances again must not free the tween its caller is still on.
  if (--advancing_ == 0) std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return t->done_; });
}

void TweenRunner::OnStep() { Advance(engine::World::Current().time().frameTime()); }

void RegisterTweenTypes(engine::TypeRegistry& registry) { registry.Add<TweenRunner>(); }

}  // namespace tween
