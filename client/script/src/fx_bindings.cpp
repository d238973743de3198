// The effect player, its effect objects, the effect controller and event delegates, as the
// scripts call them.
#include <memory>
#include <string>

#include "client_script/bindings.h"
#include "client_script/type_names.h"
#include "engine/transform.h"
#include "fx/effect_manager.h"
#include "fx/event_delegate.h"
#include "fx/tween_base.h"
#include "tables/gen/buff.h"

// Exposes effects, tweens and event delegates to scripts by filling a binding table with small
// lambdas. Each lambda turns its script arguments into engine objects through the helpers in the
// unnamed namespace, then forwards to the engine call or field. Effects arrive as untyped values
// and are unwrapped on every call, while controllers, tweens and delegates arrive as typed
// pointers that are checked for null. A bad argument raises a BindingError before the engine
// object is touched. BindEffects keeps no state of its own, so everything it registers works on
// objects passed in or on the static EffectManager.
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::TweenReset)
TOLVANE_SCRIPT_ENGINE_OBJECT(Tolvane::TweenBase)

namespace Tolvane::Script {

TOLVANE_SCRIPT_TYPE_NAME(Tolvane::TweenReset, "Tolvane.TweenReset")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::TweenBase, "Tolvane.TweenBase")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::EventDelegate, "Tolvane.EventDelegate")

namespace {

using engine::Value;

// An effect object as Play returns it (the shared handle) or as a load callback hands it over.
EffectObject& Effect(const Value& v) {
  // The returned reference owns nothing, so callers use it within a single expression, while their
  // own Value argument is still alive.
  if (auto p = v.PayloadShared<EffectObject>()) return *p;
  // In this form the payload is a box holding a raw pointer, so both the box and the pointer
  // inside it must be non-null. An empty box falls through to the error.
  if (auto p = v.PayloadShared<EffectObject*>(); p && *p) return **p;
  throw script::BindingError("an effect object expected");
}

// Turns a pointer from a script into a reference, or throws with the name given in what: a null
// tween reports "the tween is null".
template <class T> T& Need(T* p, const char* what) {
  if (!p) throw script::BindingError(std::string(what) + " is null");
  return *p;
}

// Counterpart of Need for delegates held by shared_ptr. The reference is valid while the caller's
// shared_ptr parameter lives, which covers the whole lambda body.
Tolvane::EventDelegate& Del(const std::shared_ptr<Tolvane::EventDelegate>& d) {
  if (!d) throw script::BindingError("the delegate is null");
  return *d;
}

// Picks the EffectManager::Play overload from the runtime type of where. Every match returns at
// once, so cb is moved from at most once.
EffectObjectPtr PlayAt(int32_t id, const Value& where, EffectLoadCallback cb) {
  if (const auto* p = where.TryGet<engine::Vector3>()) return EffectManager::Play(id, *p, std::move(cb));
  if (const auto* r = where.TryGet<engine::Ref<engine::EngineObject>>()) {
    engine::EngineObject* o = r->get();
    // A null reference needs no separate test: dynamic_cast on a null pointer gives null, so all
    // three casts fail and control reaches the throw below. Transform comes first so that a
    // transform is used directly, and the other two cases go through transform().
    if (auto* t = dynamic_cast<engine::Transform*>(o)) return EffectManager::Play(id, *t, std::move(cb));
    if (auto* go = dynamic_cast<engine::SceneObject*>(o)) return EffectManager::Play(id, go->transform(), std::move(cb));
    if (auto* c = dynamic_cast<engine::Component*>(o)) return EffectManager::Play(id, c->transform(), std::move(cb));
  }
  throw script::BindingError("a position (Vector3) or a transform expected");
}

}  // namespace

void BindEffects(BindingTable& t) {
  // The two-argument Play passes an empty callback, so both overloads share the type dispatch in
  // PlayAt.
  t.Class("EffectManager")
      // At a position, or bound to a transform (a scene object stands for its transform).
      .Overloads(
          "Play", [](int32_t id, Value where) { return PlayAt(id, where, {}); },
          [](int32_t id, Value where, EffectLoadCallback cb) { return PlayAt(id, where, std::move(cb)); })
      .Function("ClearSpecialEffect", [](int32_t id) { EffectManager::ClearSpecialEffect(id); })
      .Function("SetMaxEffectCount", [](int32_t n) { EffectManager::SetMaxEffectCount(n); })
      .Function("CacheEffect", [](int32_t id, int32_t n) { EffectManager::CacheEffect(id, n); })
      .Function("Find", [](int32_t id) { return EffectManager::Find(id); });

  // These take a plain Value because an effect may come in either of the two forms that Effect
  // accepts; a typed parameter would fit only one. State is cast to int32_t, so scripts compare
  // numbers, and Model hands out the raw pointer without passing on ownership.
  t.Class("EffectObject")
      .Function("Destroy", [](Value e) { Effect(e).Destroy(); })
      .Function("StopImmediate", [](Value e) { Effect(e).StopImmediate(); })
      .Function("Stop", [](Value e) { Effect(e).Stop(); })
      .Function("SetScale", [](Value e, float s) { Effect(e).SetScale(s); })
      .Function("SetPos", [](Value e, engine::Vector3 p) { Effect(e).SetPos(p); })
      .Function("SetAngle", [](Value e, float a) { Effect(e).SetAngle(a); })
      .Function("Model", [](Value e) { return Effect(e).Model.get(); })
      .Function("IsLoaded", [](Value e) { return Effect(e).IsLoaded(); })
      .Function("IsLoop", [](Value e) { return Effect(e).IsLoop(); })
      .Function("Expired", [](Value e) { return Effect(e).Expired(); })
      .Function("State", [](Value e) { return static_cast<int32_t>(Effect(e).State()); })
      .Function("EffectID", [](Value e) { return Effect(e).EffectID; })
      .Function("ScaleValue", [](Value e) { return Effect(e).ScaleValue; })
      .Function("Config", [](Value e) { return Effect(e).Config(); });

  // isPlaying and timer are bound as functions that read the field, so a script gets the value at
  // the time of the call and must call again to see a change.
  t.Class("Tolvane.TweenReset")
      .Function("Play", [](Tolvane::TweenReset* r) { Need(r, "the controller").Play(); })
      .Function("Pause", [](Tolvane::TweenReset* r) { Need(r, "the controller").Pause(); })
      .Function("Resume", [](Tolvane::TweenReset* r) { Need(r, "the controller").Resume(); })
      .Function("Stop", [](Tolvane::TweenReset* r) { Need(r, "the controller").Stop(); })
      .Function("isPlaying", [](Tolvane::TweenReset* r) { return Need(r, "the controller").isPlaying; })
      .Function("timer", [](Tolvane::TweenReset* r) { return Need(r, "the controller").timer; });

  t.Class("Tolvane.TweenBase")
      // Adds a delegate to the tween's finished list (once per target and method).
      .Function("AddFinished",
                [](Tolvane::TweenBase* tw, std::shared_ptr<Tolvane::EventDelegate> d) {
                  // Need and Del both run before Add is entered, so a null tween or delegate
                  // leaves the finished list unchanged.
                  Tolvane::EventDelegate::Add(&Need(tw, "the tween").onFinished, Del(d));
                })
      .Function("finishedCount", [](Tolvane::TweenBase* tw) {
        // The size is narrowed from an unsigned type to the int32_t used for integers throughout
        // these bindings.
        return static_cast<int32_t>(Need(tw, "the tween").onFinished.size());
      });

  t.Class("Tolvane.EventDelegate")
      .Function("New",
                [](engine::Component* target, std::string method) {
                  // The delegate is created under shared ownership, matching the shared_ptr that
                  // the other delegate functions and AddFinished take. ToString below returns an
                  // empty string when the delegate yields no text, so scripts need not handle a
                  // missing value.
                  return std::make_shared<Tolvane::EventDelegate>(target, std::move(method));
                })
      .Function("Execute", [](std::shared_ptr<Tolvane::EventDelegate> d) { return Del(d).Execute(); })
      .Function("isValid", [](std::shared_ptr<Tolvane::EventDelegate> d) { return Del(d).isValid(); })
      .Function("set_oneShot", [](std::shared_ptr<Tolvane::EventDelegate> d, bool v) { Del(d).oneShot = v; })
      .Function("ToString", [](std::shared_ptr<Tolvane::EventDelegate> d) { return Del(d).ToString().value_or(""); });
}

}  // namespace Tolvane::Script
