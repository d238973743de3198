#pragma once
// Components: behaviour attached to a scene object. The world calls the hooks; types declare
// themselves with ENGINE_COMPONENT (type_registry.h), which records the hooks they override.
//
// Lifecycle: OnCreated runs inside AddComponent when the object is active in the hierarchy,
// else at its first activation; then OnEnabled when enabled. OnStarted runs once at phase 2
// of the frame after (the same frame for components made at phases 0-1), before the first
// OnStep. Only components whose OnCreated ran get OnDestroyed (after OnDisabled).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/type_registry.h"
#include "engine/value.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
class Camera;
namespace detail {
struct RoutineState;
struct HookListAccess;
}

class Component : public EngineObject {
  ENGINE_COMPONENT(Component, "engine.Component", Component)

 public:
  SceneObject& owner() const { return *owner_; }
  Transform& transform() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, and created.
  bool activeAndEnabled() const;

  template <class T> T* GetComponent() const;

  // The first step runs here. On an object inactive in the hierarchy: an error, empty handle.
  RoutineHandle StartRoutine(Routine routine);
  RoutineHandle StartRoutine(std::shared_ptr<IRoutineSource> source);
  void StopRoutine(RoutineHandle handle);  // a routine stopping itself ends at its next wait
  void StopAllRoutines();

  // Timed calls of this component's by-name methods, in scaled time (t <= 0: next frame).
  void CallLater(std::string_view method, float seconds);
  void CallEvery(std::string_view method, float firstSeconds, float everySeconds);
  void CancelCalls(std::string_view method = {});  // empty: all of this component's
  bool IsCallPending(std::string_view method = {}) const;

  // Sends to every component of the owner that has the method (see SceneObject::CallByName).
  void CallByName(std::string_view method, const Value& arg = {}) const;

 protected:
  Component() = default;

  // Hooks: the world calls them; the defaults do nothing.
  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}
  virtual void OnStarted() {}
  virtual void OnFixedStep() {}
  virtual void OnStep() {}
  virtual void OnLateStep() {}
  virtual void OnDestroyed() {}
  virtual void OnFocusChanged(bool /*focused*/) {}
  virtual void OnPauseChanged(bool /*paused*/) {}
  virtual void OnQuitting() {}
  virtual void OnContactBegin(Collider& /*other*/) {}
  virtual void OnContactEnd(Collider& /*other*/) {}
  virtual void OnParentChanged() {}
  virtual void OnRectSizeChanged() {}
  virtual void OnVisibilityChanged(bool /*visible*/) {}
  virtual void OnAboutToDraw(Camera& /*camera*/) {}

 private:
  friend class SceneObject;
  friend struct detail::HookListAccess;

  SceneObject* owner_ = nullptr;
  uint64_t seq_ = 0;             // creation sequence, the tie-break of execution order
  bool enabled_ = true;
  bool created_ = false;         // OnCreated ran
  bool live_ = false;            // OnEnabled ran without a matching OnDisabled
  bool started_ = false;
  bool startQueued_ = false;
  bool destroying_ = false;
  uint32_t timedCalls_ = 0;      // pending timed calls (skips the sweep when zero)
  std::vector<detail::RoutineState*> routines_;
};

}  // namespace engine
