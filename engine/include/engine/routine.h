#pragma once
// Routines: C++20 coroutines owned by a component, resumed by the world's frame.
//
//   engine::Routine Hud::Blink(engine::Ref<engine::SceneObject> target) {
//     co_await engine::NextFrame{};          // phase 6 (Resume) of the next frame
//     co_await engine::Seconds{0.5f};        // scaled time; t <= 0 means the next frame
//     co_await engine::RealSeconds{1.0f};    // real time
//     co_await engine::EndOfFrame{};         // phase 11 of this frame
//     co_await engine::Until{[&] { return !target || target->active(); }};
//     co_await *op;                          // anything with `bool done() const`
//     co_await StartRoutine(Sub());          // nested: resumes after Sub ends
//   }
//   engine::RoutineHandle h = hud.StartRoutine(hud.Blink(obj));  // runs to its first wait here
//
// Awaiting something already done does not suspend; NextFrame, Seconds, RealSeconds and
// EndOfFrame always do. Waits are checked at phase 6 (11 for EndOfFrame) in start order, once
// per pass. A routine dies with its component and with its object's deactivation (not with a
// component disable); an exception ends that routine only and is logged.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/value.h"

namespace engine {

struct NextFrame {};
struct EndOfFrame {};
struct Seconds {
  float seconds = 0;
};
struct RealSeconds {
  float seconds = 0;
};
struct Until {
  std::function<bool()> predicate;
};

namespace detail {
struct RoutineState;
}

// Names a started routine; reads as finished once it ended or was stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool running() const;
  explicit operator bool() const { return running(); }
  friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

 private:
  friend class World;
  RoutineHandle(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

// A script iterator driven as a routine: Current() picks the wait after each MoveNext():
// a boxed Seconds, RealSeconds, EndOfFrame (Value::Payload), an AsyncOp (payload of
// std::shared_ptr<AsyncOp>), a RoutineHandle or an IRoutineSource (payloads) → that wait,
// anything else → the next frame. Dispose() runs when it ends or is stopped.
class IRoutineSource {
 public:
  virtual ~IRoutineSource() = default;
  virtual bool MoveNext() = 0;
  virtual Value Current() = 0;
  virtual void Dispose() {}
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct WaitAwaiter {
    bool ready;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };

  struct promise_type {
    detail::RoutineState* state = nullptr;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    WaitAwaiter await_transform(NextFrame);
    WaitAwaiter await_transform(EndOfFrame);
    WaitAwaiter await_transform(Seconds);
    WaitAwaiter await_transform(RealSeconds);
    WaitAwaiter await_transform(Until);
    WaitAwaiter await_transform(RoutineHandle);
    // A nested routine started on the same component.
    WaitAwaiter await_transform(Routine&& nested);
    template <class Op>
      requires requires(const Op& op) { { op.done() } -> std::convertible_to<bool>; }
    WaitAwaiter await_transform(Op& op) {
      if (op.done()) return {true};
      return WaitOn([p = &op] { return p->done(); });
    }
    template <class Op>
      requires requires(const Op& op) { { op.done() } -> std::convertible_to<bool>; }
    WaitAwaiter await_transform(const std::shared_ptr<Op>& op) {
      if (!op || op->done()) return {true};
      return WaitOn([op] { return op->done(); });
    }

   private:
    WaitAwaiter WaitOn(std::function<bool()> ready);
  };

  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();  // a routine never started is dropped unrun

 private:
  friend class World;
  friend class Component;
  explicit Routine(Handle h) : h_(h) {}
  Handle Release() { return std::exchange(h_, {}); }
  Handle h_;
};

}  // namespace engine
