#pragma once
// The shared main-thread clock: per-frame, end-of-frame, about once a second, about ten times a
// second and quit handlers, and delayed or next-frame calls. One component on a hidden object
// "Updater" made on first use, surviving scene loads; Clear() drops it with every subscription
// and pending call. Subscribing is safe from any thread; everything else is main-thread only.
#include <concepts>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/delegate.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"

class Updater : public engine::Component {
  ENGINE_COMPONENT(Updater, "Updater", engine::Component)

 public:
  static Updater* Instance();
  // Destroys the clock's object (deferred) and forgets it; the next Instance() is a fresh clock.
  static void Clear();

  Tolvane::MulticastDelegate<void(float)> OnUpdate;
  Tolvane::MulticastDelegate<void()> OnSecondUpdate;
  Tolvane::MulticastDelegate<void()> OnIntervalUpdate;
  Tolvane::MulticastDelegate<void()> OnAppQuit;
  Tolvane::MulticastDelegate<void(float)> OnLateUpdate;

  // Calls `action` with the stored arguments after `seconds` of scaled game time (0 or less:
  // the next frame, never inside the call). An empty action makes the call a no-op.
  template <class F, class... Args>
    requires std::invocable<F&, Args&...>
  engine::RoutineHandle DelayCall(float seconds, F action, Args... args) {
    return StartRoutine(Delayed(seconds, [action = std::move(action), tup = std::make_tuple(std::move(args)...)]() mutable {
      if constexpr (std::is_constructible_v<bool, F&>) {
        if (!static_cast<bool>(action)) return;
      }
      std::apply(action, tup);
    }));
  }
  // A handle that is empty or already ran changes nothing.
  void CancelDelayCall(const engine::RoutineHandle& handle);
  void CallNextFrame(std::function<void()> action);

  // Accumulators towards the next once-per-second and ten-per-second calls.
  float deltaTime = 0;
  float intervalTime = 0;

 protected:
  void OnStep() override;
  void OnLateStep() override;
  void OnQuitting() override;

 private:
  engine::Routine Delayed(float seconds, std::function<void()> action);
  engine::Routine NextFrameCall(std::function<void()> action);

 public:
  // One client's updater.
  struct State {
    engine::Ref<Updater> _instance;
  };

 private:
  static State& S();
};
