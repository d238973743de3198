#pragma once
// The world: every piece of engine state (objects, scenes, assets, clocks, input, console,
// prefs, random, subsystems), one live world per process. World::Step(dt) runs one frame:
//
//   0 Begin      clocks, frame count + 1, input snapshot, focus/pause events, Post queue,
//                native messages
//   1 Async      due operations complete in creation order; due scene loads activate
//   2 Start      OnStarted of components made before this pass
//   3 Input      (subsystems: event system, gestures)
//   4 Fixed      k fixed steps: OnFixedStep, then subsystems (physics) per step
//   5 Step       OnStep by (type execution order, creation sequence)
//   6 Resume     timed calls, timed destroys, routines waiting on frames/seconds/predicates/ops
//   7 Animate    (subsystems)
//   8 LateStep   OnLateStep
//   9 Canvas     (subsystems)
//  10 Render     (subsystems)
//  11 EndOfFrame routines waiting for the end of the frame
//  12 Destroy    deferred destroys in call order; everything destroyed this frame is freed
//  13 End        quit hooks when quitting; (subsystems: jobs)
//
// A phase walks a snapshot taken as it begins: additions wait a frame, objects destroyed at
// once are skipped, objects marked for deferred destroy still run. Subsystems run after the
// world's own work of each phase (once per fixed step in phase 4). Hooks, routines and
// callbacks that throw are logged on the console's exception channel; the frame goes on.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <typeindex>
#include <vector>

#include "engine/application.h"
#include "engine/clock.h"
#include "engine/console.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/scenes.h"
#include "engine/time.h"
#include "engine/type_registry.h"

namespace engine {

class Bundles;
class Component;
class SceneObject;
class Transform;
class Input;
class Layers;

enum class Phase : uint8_t {
  Begin, Async, Start, Input, Fixed, Step, Resume, Animate, LateStep, Canvas, Render, EndOfFrame, Destroy, End,
  Idle,  // between frames
};
inline constexpr int kPhaseCount = 14;
const char* PhaseName(Phase p);

// A later stage's per-frame work (physics, animation, canvas, rendering, audio, jobs).
class WorldSubsystem {
 public:
  virtual ~WorldSubsystem() = default;
  virtual void OnPhase(Phase phase, World& world) = 0;
};

class World {
 public:
  struct Options {
    std::shared_ptr<Clock> clock;        // default: SystemClock
    std::shared_ptr<TimeZone> timeZone;  // default: SystemZone
    Application app;                     // facts and paths (persistentDataPath holds prefs.json)
    std::filesystem::path resourcesPath; // built-in resources (and layers.json); empty: none
    std::filesystem::path buildList;     // scenes.json; empty: scenes registered in code
    uint64_t randomSeed = 0;
    int latency = 1;                     // frames an async operation takes
    int jobWorkers = 0;                  // job worker threads; 0 runs jobs at Complete()
    bool echoConsole = true;             // console lines to stderr
    // Called once the console is installed, before anything is loaded (tests attach captures).
    std::function<void(Console&)> onConsole;
  };

  World();
  explicit World(Options options);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world of this thread: the one made on it, or the one a ThreadScope names; on any
  // other thread the only live world (none while several live). A programming error when there
  // is none.
  static World& Current();
  static World* TryCurrent();
  // This thread made the current world (false when there is none).
  static bool IsMainThread();

  // A worker thread that serves one world (posts to it) names it for the scope, so it finds
  // that world while other worlds live on other threads; once the world is gone the worker
  // finds none. Main-thread calls stay refused on it. Null: none.
  class ThreadScope {
   public:
    explicit ThreadScope(World* world);
    ~ThreadScope();
    ThreadScope(const ThreadScope&) = delete;
    ThreadScope& operator=(const ThreadScope&) = delete;

   private:
    World* previous_;
  };

  // Runs the before-first-scene hooks, then loads build index 0 (active at the next frame).
  void Boot();
  // One frame with `dt` unscaled seconds.
  void Step(float dt);
  Phase phase() const { return phase_; }
  uint64_t frameCount() const { return time_.frameCount(); }

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Clock& clock() const { return *clock_; }
  const TimeZone& timeZone() const { return *zone_; }
  Console& console() { return console_; }
  Scenes& scenes() { return scenes_; }
  BuiltinResources& resources() { return resources_; }
  Bundles& bundles() { return *bundles_; }
  Prefs& prefs() { return prefs_; }
  Application& app() { return options_.app; }
  Input& input() { return *input_; }
  Random& random();
  TypeRegistry& types() { return types_; }
  Layers& layers() { return *layers_; }
  const Options& options() const { return options_; }

  // Later stages plug in here; called in addition order, destroyed in reverse.
  template <class T, class... A> T& AddSubsystem(A&&... args) {
    auto p = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *p;
    subsystems_.push_back({std::type_index(typeid(T)), std::move(p)});
    return ref;
  }
  template <class T> T* GetSubsystem() const {
    for (auto& s : subsystems_)
      if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.ptr.get());
    return nullptr;
  }

  // Any thread: runs at phase 0 of the next frame, in post order.
  void Post(std::function<void()> fn);
  // Any thread: delivered at phase 0 of the next frame, in order, to the first active object
  // of that name, to each of its components whose method table has the method (string
  // argument). No receiver: a warning.
  void PostNativeMessage(std::string objectName, std::string method, std::string text);
  // Any thread: focus and pause changes, delivered at phase 0.
  void QueueFocusChanged(bool focused);
  void QueuePauseChanged(bool paused);

  // Any thread: requested when the world is torn down (releases cross-thread waiters).
  std::stop_token shutdownToken() const { return shutdown_.get_token(); }
  // A reset run at teardown, after every object is destroyed, in reverse registration order
  // (before the static ENGINE_RESET_HOOKs, which run last, also in reverse).
  void OnReset(std::function<void()> fn);

  // An engine operation completing at phase 1 after `latencyFrames` (the world's latency
  // when negative): `complete` runs, then the operation reads done and its callbacks run.
  void Schedule(std::shared_ptr<AsyncOp> op, std::function<void()> complete, int latencyFrames = -1);
  // Completes a scheduled operation now (reading a request's result early).
  void CompleteNow(AsyncOp& op);

  // Logs an exception caught from a hook, routine or callback on the exception channel.
  void LogException(std::string_view where, const EngineObject* context = nullptr);

  // Counters for tests and benchmarks.
  size_t objectCount() const;
  size_t routineCount() const;

  // Engine sources only.
  struct Impl;
  Impl& internals() { return *impl_; }

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;
  friend class Scenes;
  friend class BuiltinResources;
  friend class TemplateAsset;
  friend class Asset;
  friend class RoutineHandle;
  friend struct Routine::promise_type;

  struct SubsystemEntry {
    std::type_index type;
    std::unique_ptr<WorldSubsystem> ptr;
  };

  Options options_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<TimeZone> zone_;
  std::thread::id mainThread_;
  Console console_;
  Time time_;
  TypeRegistry types_;
  Scenes scenes_;
  BuiltinResources resources_;
  Prefs prefs_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Layers> layers_;
  Random random_;
  std::stop_source shutdown_;
  std::vector<SubsystemEntry> subsystems_;
  std::unique_ptr<Bundles> bundles_;
  std::unique_ptr<Impl> impl_;
  Phase phase_ = Phase::Idle;
};

// Layer names (layers.json in the built-in resources: {"layers":{"8":"Ground"}}); the
// engine's defaults: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI".
class Layers {
 public:
  Layers();
  int NameToLayer(std::string_view name) const;  // unknown: -1
  std::string_view LayerToName(int layer) const;  // unknown: ""
  void Set(int layer, std::string name);
  void Load(const std::filesystem::path& file);  // missing: defaults kept
  static constexpr int kCount = 32;

 private:
  std::string names_[kCount];
};

// Drives a world in real time for programs: Step with measured time at the target frame rate
// until the application quits or a bound is reached. Tests never use it.
class RealtimeRunner {
 public:
  explicit RealtimeRunner(World& world) : world_(world) {}
  // 0: unbounded. Returns the number of frames run.
  uint64_t Run(uint64_t maxFrames = 0, double maxSeconds = 0);

  // Frames a second: below 0 the application's target frame rate, 0 frames back to back (a
  // headless run that nothing watches; waits on seconds still follow the clock).
  int fps = -1;

 private:
  World& world_;
};

namespace detail {
struct ResetHookRegistrar {
  explicit ResetHookRegistrar(void (*fn)());
};
[[noreturn]] void WrongThread(const char* file, int line, const char* function);
}  // namespace detail

#define ENGINE_DETAIL_CONCAT2(a, b) a##b
#define ENGINE_DETAIL_CONCAT(a, b) ENGINE_DETAIL_CONCAT2(a, b)
// Registers a class-wide reset at static initialisation, run when the last live world goes.
// Put it in the source file that defines the state it resets.
#define ENGINE_RESET_HOOK(fn) \
  static const ::engine::detail::ResetHookRegistrar ENGINE_DETAIL_CONCAT(engineResetHook_, __LINE__){fn}

// Logs the call site and terminates when called off the live world's main thread.
#define ENGINE_MAIN_THREAD()                                                      \
  do {                                                                            \
    if (::engine::World::TryCurrent() && !::engine::World::IsMainThread())        \
      ::engine::detail::WrongThread(__FILE__, __LINE__, __func__);                \
  } while (0)

}  // namespace engine
