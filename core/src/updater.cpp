/*
 * Passes the engine's step, late step and quit hooks on to subscribers, and runs delayed calls as
 * routines. A single component, made on first request and remembered in CoreServices, carries the
 * events and the two timers. Clear empties and destroys it, after which the next Instance call
 * builds a new one.
 */
#include "core/updater.h"

#include "core/core_services.h"
#include "core/world_owned.h"

#include "engine/scene_object.h"
#include "engine/world.h"

Updater::State& Updater::S() { return Tolvane::CurrentOrWorld<Tolvane::CoreServices>().updater; }

Updater* Updater::Instance() {
  if (Updater* u = S()._instance.get()) return u;
  auto& obj = engine::SceneObject::Create("Updater");
  auto& u = obj.AddComponent<Updater>();
  S()._instance = &u;
  engine::MarkPersistent(obj);
  return &u;
}

void Updater::Clear() {
  if (Updater* u = S()._instance.get()) {
    // The object goes at the end of the frame; nothing of the old run may fire before that.
    u->StopAllRoutines();
    u->OnUpdate.Clear();
    u->OnSecondUpdate.Clear();
    u->OnIntervalUpdate.Clear();
    u->OnAppQuit.Clear();
    u->OnLateUpdate.Clear();
    engine::Destroy(u->owner());
  }
  // Forgotten at once, so Instance does not hand out the object that is still waiting to be
  // destroyed.
  S()._instance = {};
}

void Updater::OnStep() {
  const float dt = engine::World::Current().time().frameTime();
  if (OnUpdate.HasHandlers()) OnUpdate.Invoke(dt);
  // At most one call of each per frame: a long frame's backlog is worked off a call a frame.
  if (OnSecondUpdate.HasHandlers()) {
    deltaTime += dt;
    if (deltaTime > 1.0f) {
      // Subtracting keeps the remainder: frames of 0.4 s reach 1.2, fire once and leave 0.2 for
      // the next second.
      deltaTime -= 1.0f;
      OnSecondUpdate.Invoke();
    }
  }
  if (OnIntervalUpdate.HasHandlers()) {
    intervalTime += dt;
    if (intervalTime > 0.1f) {
      intervalTime -= 0.1f;
      OnIntervalUpdate.Invoke();
    }
  }
}

void Updater::OnLateStep() {
  if (OnLateUpdate.HasHandlers()) OnLateUpdate.Invoke(engine::World::Current().time().frameTime());
}

void Updater::OnQuitting() {
  if (OnAppQuit.HasHandlers()) OnAppQuit.Invoke();
}

void Updater::CancelDelayCall(const engine::RoutineHandle& handle) {
  if (handle.running()) StopRoutine(handle);
}

void Updater::CallNextFrame(std::function<void()> action) { StartRoutine(NextFrameCall(std::move(action))); }

// The action is taken by value so that the routine owns it across the wait.
engine::Routine Updater::Delayed(float seconds, std::function<void()> action) {
  co_await engine::Seconds{seconds};
  if (action) action();
}

engine::Routine Updater::NextFrameCall(std::function<void()> action) {
  co_await engine::NextFrame{};
  if (action) action();
}
