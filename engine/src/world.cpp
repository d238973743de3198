/*
 * Runs one game world: builds it, advances it frame by frame and tears it down. A World belongs to
 * the thread that made it; thread-local pointers, a locked list of live worlds and a published
 * sole world let a thread find the right one. Other threads hand in work through mutex-guarded
 * queues, which Step empties in its Begin phase before it walks the later phases in a fixed order.
 * Scheduled operations finish in the Async phase, deferred destroys in the Destroy phase.
 * RealtimeRunner calls Step repeatedly against a clock, and Layers maps layer numbers to names.
 */
#include "engine/world.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <exception>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "engine/bundles.h"
#include "engine/input.h"
#include "engine/transform.h"
#include "world_impl.h"

namespace engine {
namespace {

// The world made on this thread, and the one a worker thread serves (World::ThreadScope).
thread_local World* t_current = nullptr;
thread_local World* t_served = nullptr;
// Set once the world made on this thread has ended: what the thread still runs (its client's
// managers going after their world) must not reach the only live world, another client's.
thread_local bool t_ended = false;
// The object table of such a thread: always empty, so its handles resolve to nothing.
thread_local std::vector<detail::SlotEntry> t_noObjects;
// The only live world, for threads that no world runs (null while none or several live).
std::atomic<World*> g_sole{nullptr};
// Counts worlds made in this process and spaces out their handle generations: the first world
// starts at (1 << 12) | 1 = 4097, the second at 8193.
std::atomic<uint32_t> g_worldSerial{0};

struct LiveWorlds {
  std::mutex mutex;
  std::vector<World*> all;
};
LiveWorlds& Live() {
  static LiveWorlds live;
  return live;
}

// Caller holds Live().mutex.
void PublishSole(const std::vector<World*>& all) {
  // With two worlds there is no right answer for an unattached thread, so nothing is published;
  // when one of them ends, the other becomes the sole world again.
  World* sole = all.size() == 1 ? all.front() : nullptr;
  g_sole.store(sole, std::memory_order_release);
  Console::SetSole(sole ? &sole->console() : nullptr);
  detail::g_soleSlots.store(sole ? &sole->internals().slots : nullptr, std::memory_order_release);
}

// A function-local static is built on first use, so a ResetHookRegistrar that runs during static
// initialisation finds the list ready whatever the order of source files.
std::vector<void (*)()>& StaticResets() {
  static std::vector<void (*)()> resets;
  return resets;
}

// The demangler returns a malloc'd buffer or null, hence free, which accepts null. If demangling
// fails, the raw name is returned.
std::string Demangle(const char* name) {
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string s = status == 0 && out ? out : name;
  std::free(out);
  return s;
}

}  // namespace

// The table is indexed by the enum value, so its order must follow Phase exactly; a value beyond
// the table gives "?".
const char* PhaseName(Phase p) {
  static const char* const names[] = {"Begin",    "Async",  "Start",      "Input",   "Fixed",
                                      "Step",     "Resume", "Animate",    "LateStep", "Canvas",
                                      "Render",   "EndOfFrame", "Destroy", "End",     "Idle"};
  auto i = static_cast<size_t>(p);
  return i < sizeof names / sizeof names[0] ? names[i] : "?";
}

namespace detail {
ResetHookRegistrar::ResetHookRegistrar(void (*fn)()) { StaticResets().push_back(fn); }

// Does not return: it reports to the console and stderr, then terminates the process.
void WrongThread(const char* file, int line, const char* function) {
  std::string text = std::string("[World] Main-thread call from another thread: ") + function + " (" + file + ":" +
                     std::to_string(line) + ")";
  Console::Current().Write(Channel::Error, text);
  std::fprintf(stderr, "%s\n", text.c_str());  // fatal: shown even when the console does not echo
  std::terminate();
}

// A thread for which TryCurrent finds no world passes the check, since there is no main thread to
// compare with.
void CheckMainThread(const char* file, int line, const char* function) {
  if (World::TryCurrent() && !World::IsMainThread()) WrongThread(file, line, function);
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Construction and teardown

World::World() : World(Options{}) {}

World::World(Options options)
    : options_(std::move(options)),
      scenes_(*this),
      resources_(*this),
      input_(std::make_unique<Input>()),
      layers_(std::make_unique<Layers>()),
      impl_(std::make_unique<Impl>(*this)) {
  mainThread_ = std::this_thread::get_id();
  // One world per thread; worlds on other threads each keep their own main thread.
  if (t_current) throw std::logic_error("a World is already live");
  // The check above comes before this thread's pointer and the live list are touched: a
  // constructor that throws gets no destructor call to undo them.
  t_current = this;
  t_ended = false;
  console_.SetEchoToStderr(options_.echoConsole);
  Console::SetThreadCurrent(&console_);
  // The callback gets the console before the files below are loaded, so it can catch the messages
  // they cause.
  if (options_.onConsole) options_.onConsole(console_);

  clock_ = options_.clock ? options_.clock : std::make_shared<SystemClock>();
  zone_ = options_.timeZone ? options_.timeZone : std::make_shared<SystemZone>();
  // A raw pointer: clock_ shares ownership and keeps the clock alive for time_.
  time_.clock_ = clock_.get();
  time_.startNs_ = clock_->Monotonic().count();

  // Generations start per world at a different base, so a stale handle from an earlier world
  // does not name an object of this one.
  impl_->generationBase = ((g_worldSerial.fetch_add(1) + 1) << 12) | 1;
  // Both tables get an empty entry at index 0, which keeps their indexes aligned.
  impl_->slots.push_back({});
  impl_->owned.emplace_back();
  detail::g_slots = &impl_->slots;
  {
    // Publishing hands the address of this world's slots to other threads, so the table is set up
    // first.
    std::lock_guard lock(Live().mutex);
    Live().all.push_back(this);
    PublishSole(Live().all);
  }

  RegisterEngineTypes(types_);
  scenes_.Init();
  resources_.SetRoot(options_.resourcesPath);
  bundles_ = std::make_unique<Bundles>(*this);
  // Each empty path skips its file; the layer names then stay at the built-in defaults.
  if (!options_.resourcesPath.empty()) layers_->Load(options_.resourcesPath / "layers.json");
  if (!options_.buildList.empty()) scenes_.LoadBuildList(options_.buildList);
  if (!options_.app.persistentDataPath.empty()) prefs_.Open(options_.app.persistentDataPath / "prefs.json");
  random_.Seed(options_.randomSeed);
}

// Teardown goes from users to what they use: objects, routines and pending work, then subsystems,
// resources and bundles, then reset hooks. The thread's pointers are cleared last, so code run
// along the way still finds this world.
World::~World() {
  Impl& im = *impl_;
  im.tearingDown = true;
  shutdown_.request_stop();
  phase_ = Phase::Destroy;

  // Every object, hooks included, while the game's class-wide state is still valid.
  for (Scene* s : scenes_.all()) {
    // Works on a copy, because destroying a root may change the scene's own list. The alive check
    // skips roots that went down with an earlier one.
    std::vector<SceneObject*> roots = s->roots_;
    for (SceneObject* r : roots)
      if (r->alive()) im.DestroyObjectNow(*r);
  }
  // Again a copy, so the list may change while routines are killed.
  for (detail::RoutineState* s : std::vector<detail::RoutineState*>(im.routines))
    if (!s->dead) im.Kill(s);
  im.timedCalls.clear();
  im.ops.clear();
  im.FreeGraves();
  im.CompactRoutines();
  // Subsystems then go in reverse order of their place in the list, so a later one may still use
  // an earlier one while it is destroyed.
  prefs_.Flush();

  while (!subsystems_.empty()) subsystems_.pop_back();
  resources_.Clear();
  bundles_->Clear();

  // Hooks run newest first, and one that throws is logged without stopping the rest.
  for (auto it = im.resets.rbegin(); it != im.resets.rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
      LogException("reset hook");
    }
  }
  // Class-wide state is shared by every live world: only the last one to go resets it, so a
  // world ending on one thread never resets what a world on another still uses.
  bool last = false;
  {
    std::lock_guard lock(Live().mutex);
    std::erase(Live().all, this);
    PublishSole(Live().all);
    last = Live().all.empty();
  }
  // The hooks run outside the lock, so they may themselves look up worlds without blocking on the
  // mutex.
  if (last) {
    auto& statics = StaticResets();
    for (auto it = statics.rbegin(); it != statics.rend(); ++it) {
      try {
        (*it)();
      } catch (...) {
        LogException("reset hook");
      }
    }
  }
  // A second pass for whatever the reset hooks may have left to free.
  im.FreeGraves();
  scenes_.Clear();
  // Handles that outlive the world on this thread now look into an empty table instead of a
  // destroyed one.
  if (detail::g_slots == &im.slots) detail::g_slots = &t_noObjects;
  if (t_current == this) {
    t_current = nullptr;
    t_ended = true;
    Console::SetThreadCurrent(nullptr);
  }
}

World& World::Current() {
  World* w = TryCurrent();
  if (!w) throw std::logic_error("no live World");
  return *w;
}
// The order of the tests decides: the world made here wins, then the one this thread serves, then
// the sole live one. A thread whose own world has ended stops before that last step and gets null.
World* World::TryCurrent() {
  if (t_current) return t_current;
  if (t_served) {
    // A worker may outlive its world: then it serves none.
    std::lock_guard lock(Live().mutex);
    return std::find(Live().all.begin(), Live().all.end(), t_served) != Live().all.end() ? t_served : nullptr;
  }
  if (t_ended) return nullptr;
  return g_sole.load(std::memory_order_acquire);
}
// False on a worker that serves a world, and also where no world is found.
bool World::IsMainThread() {
  World* w = TryCurrent();
  return w && w->mainThread_ == std::this_thread::get_id();
}

// Scopes nest: each puts back the world served before it. Entry and exit must be on the same
// thread, as t_served is thread-local.
World::ThreadScope::ThreadScope(World* world) : previous_(t_served) { t_served = world; }
World::ThreadScope::~ThreadScope() { t_served = previous_; }

Random& World::random() {
  ENGINE_MAIN_THREAD();
  return random_;
}

size_t World::objectCount() const { return impl_->allObjects.size(); }
size_t World::routineCount() const { return impl_->liveRoutines; }

// These hooks belong to this world and run in its destructor, before the class-wide ones.
void World::OnReset(std::function<void()> fn) { impl_->resets.push_back(std::move(fn)); }

// Call it from inside a catch block, as it reads the exception in flight. The message wins over
// the type name: a runtime_error("bad index") from a posted call logs "bad index (in World.Post)",
// while a thrown int logs "int (in World.Post)".
void World::LogException(std::string_view where, const EngineObject* context) {
  std::string type = "unknown exception";
  if (auto* t = abi::__cxa_current_exception_type()) type = Demangle(t->name());
  std::string what;
  try {
    if (std::current_exception()) std::rethrow_exception(std::current_exception());
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  std::string text = what.empty() ? type : what;
  text += " (in ";
  text += where;
  text += ")";
  console_.Write(Channel::Exception, text, context);
}

// ---------------------------------------------------------------------------------------------
// Cross-thread queues

void World::Post(std::function<void()> fn) {
  // The function only waits here. The Begin phase of a later Step runs it on the main thread, in
  // the order posted.
  std::lock_guard lock(impl_->queueMutex);
  impl_->posted.push_back(std::move(fn));
}

// The receiver is looked up by name on delivery, not now, so the object need not exist yet.
void World::PostNativeMessage(std::string objectName, std::string method, std::string text) {
  std::lock_guard lock(impl_->queueMutex);
  impl_->natives.push_back({std::move(objectName), std::move(method), std::move(text)});
}

// The first flag marks the kind, true for focus and false for pause. One shared queue keeps the
// two kinds in the order they arrived.
void World::QueueFocusChanged(bool focused) {
  std::lock_guard lock(impl_->queueMutex);
  impl_->focusPause.emplace_back(true, focused);
}

void World::QueuePauseChanged(bool paused) {
  std::lock_guard lock(impl_->queueMutex);
  impl_->focusPause.emplace_back(false, paused);
}

// ---------------------------------------------------------------------------------------------
// Operations

void World::Schedule(std::shared_ptr<AsyncOp> op, std::function<void()> complete, int latencyFrames) {
  if (!op) return;
  // A negative argument selects the configured latency. An operation scheduled at frame 10 with
  // latency 2 is due at frame 12. With latency 0, one scheduled after the Async phase still waits
  // for frame 11.
  int latency = latencyFrames < 0 ? options_.latency : latencyFrames;
  if (latency < 0) latency = 0;
  op->startFrame_ = time_.frameCount();
  op->dueFrame_ = time_.frameCount() + static_cast<uint64_t>(latency);
  op->done_ = false;
  impl_->ops.push_back({std::move(op), std::move(complete)});
}

// Does nothing for an operation that is not in the list or is already done. The finished entry
// stays in the list until the Async phase sweeps it out.
void World::CompleteNow(AsyncOp& op) {
  for (auto& p : impl_->ops) {
    if (p.op.get() != &op || op.done_) continue;
    auto keep = p.op;  // the entry may move while callbacks run
    auto complete = std::move(p.complete);
    // Set before any callback runs, so a nested CompleteNow on the same operation has no effect
    // and a late OnDone is called at once.
    op.done_ = true;
    if (complete) {
      try {
        complete();
      } catch (...) {
        LogException("operation completion");
      }
    }
    // Moved out first, so the loop does not walk a list that a callback could alter.
    auto callbacks = std::move(op.onDone_);
    for (auto& cb : callbacks) {
      try {
        cb(op);
      } catch (...) {
        LogException("operation callback");
      }
    }
    // Must leave here: the callbacks may have scheduled more operations, which can reallocate the
    // list under this loop.
    return;
  }
}

// Measures frames, not work. Started at 10 and due at 14, it gives 0.25 at frame 11. Until the
// operation is done the result stops at 0.99, so 1 always means finished, even when it is held
// past its due frame.
float AsyncOp::progress() const {
  if (done_) return 1;
  World* w = World::TryCurrent();
  if (!w || dueFrame_ <= startFrame_) return 0;
  double p = double(w->frameCount() - startFrame_) / double(dueFrame_ - startFrame_);
  return p >= 1 ? 0.99f : static_cast<float>(p);
}

// On a finished operation the callback runs immediately, inside this call; otherwise it is stored
// until completion.
void AsyncOp::OnDone(std::function<void(AsyncOp&)> fn) {
  if (!fn) return;
  if (done_) {
    fn(*this);
    return;
  }
  onDone_.push_back(std::move(fn));
}

// ---------------------------------------------------------------------------------------------
// The frame

void World::Boot() {
  ENGINE_MAIN_THREAD();
  // Copied, so a hook may register another without upsetting the loop; the new one is not run in
  // this pass.
  auto hooks = scenes_.beforeFirst_;
  for (auto& fn : hooks) {
    try {
      fn();
    } catch (...) {
      LogException("Scenes.BeforeFirstScene");
    }
  }
  if (scenes_.buildListCount() > 0) scenes_.Load(0);
  else console_.Write(Channel::Error, "[Scenes] The build list is empty: no scene 0 to load");
}

// One frame, from Begin to Idle. In most phases the engine's own work comes first and the
// subsystems follow, so they see its results.
void World::Step(float dt) {
  ENGINE_MAIN_THREAD();
  Impl& im = *impl_;
  // Written as a negation so that NaN, which fails every comparison, is caught along with negative
  // values.
  if (!(dt >= 0) || !std::isfinite(dt)) {
    console_.Write(Channel::Error, "[World] Step: frame time must be finite and not negative; using 0");
    dt = 0;
  }
  auto runSubsystems = [&](Phase p) {
    // The size is read again each turn, so a subsystem added during OnPhase still gets this phase.
    for (size_t i = 0; i < subsystems_.size(); ++i) {
      try {
        subsystems_[i].ptr->OnPhase(p, *this);
      } catch (...) {
        LogException(std::string("subsystem ") + PhaseName(p));
      }
    }
  };
  using HLA = detail::HookListAccess;
  // Who takes a hook: focus/pause go to every live component, the step hooks only to started ones.
  auto live = [](Component& c) { return HLA::Live(c); };
  auto running = [](Component& c) { return HLA::Live(c) && HLA::started(c); };

  // 0 Begin
  phase_ = Phase::Begin;
  clock_->OnFrame(dt);
  ++time_.frameCount_;
  time_.unscaledFrameTime_ = dt;
  // Scale affects game time only: at scale 0.5 a 0.02 s frame adds 0.01 to gameTime_ and 0.02 to
  // unscaledTime_.
  time_.frameTime_ = dt * time_.scale_;
  time_.gameTime_ += time_.frameTime_;
  time_.unscaledTime_ += dt;
  // Each frame moves a fifth of the way to the new time: from 0.020, a frame of 0.030 gives 0.022.
  // The first frame has no history and is taken whole.
  time_.smoothFrameTime_ =
      time_.frameCount_ == 1 ? dt : time_.smoothFrameTime_ + 0.2f * (dt - time_.smoothFrameTime_);
  im.frameRealTime = time_.realTime();
  console_.SetFrame(time_.frameCount_);
  input_->Snapshot(time_.frameCount_);
  {
    std::vector<std::pair<bool, bool>> focusPause;
    std::vector<std::function<void()>> posted;
    std::vector<Impl::NativeMessage> natives;
    {
      // The lock is held only for the swaps. Callbacks run without it, so they may call Post
      // themselves; what they add waits for the next frame.
      std::lock_guard lock(im.queueMutex);
      focusPause.swap(im.focusPause);
      posted.swap(im.posted);
      natives.swap(im.natives);
    }
    for (const auto& entry : focusPause) {
      const bool isFocus = entry.first;
      const bool value = entry.second;
      if (isFocus)
        im.RunHooks(Impl::kFocus, "OnFocusChanged", live, [&](Component& c) { HLA::FocusChanged(c, value); });
      else
        im.RunHooks(Impl::kPause, "OnPauseChanged", live, [&](Component& c) { HLA::PauseChanged(c, value); });
    }
    for (auto& fn : posted) {
      try {
        fn();
      } catch (...) {
        LogException("World.Post");
      }
    }
    for (auto& m : natives) {
      SceneObject* target = SceneObject::FindByName(m.object);
      if (!target || !target->HasMethod(m.method)) {
        console_.Write(Channel::Warning,
                       "[World] Native message " + m.object + "." + m.method + " has no receiver");
        continue;
      }
      target->CallByName(m.method, Value(m.text));
    }
  }
  runSubsystems(Phase::Begin);

  // 1 Async
  phase_ = Phase::Async;
  {
    // The count is fixed up front, so operations scheduled by a completion wait for a later frame.
    // The second bound covers a list that shrinks meanwhile.
    size_t n = im.ops.size();
    for (size_t i = 0; i < n && i < im.ops.size(); ++i) {
      auto op = im.ops[i].op;
      if (!op->done_ && !op->held_ && op->dueFrame_ <= time_.frameCount_) CompleteNow(*op);
    }
    std::erase_if(im.ops, [](const Impl::PendingOp& p) { return p.op->done_; });
  }
  runSubsystems(Phase::Async);

  // 2 Start
  phase_ = Phase::Start;
  {
    // Two buffers swapped back and forth keep their capacity: starts queued while these run
    // wait for the next frame.
    std::vector<Component*>& queue = im.startRunning;
    queue.clear();
    queue.swap(im.startQueue);
    for (Component* c : queue) {
      // Cleared before the skips below, so a component passed over now can be queued again.
      HLA::startQueued(*c) = false;
      if (!c->alive() || HLA::started(*c) || !HLA::Live(*c)) continue;
      // Set even when the type has no OnStarted hook, because the fixed, step and late hooks go
      // only to started components.
      HLA::started(*c) = true;
      if (c->type().Has(kHookStarted)) im.Guard(*c, "OnStarted", [&] { HLA::Started(*c); });
    }
    queue.clear();
  }
  runSubsystems(Phase::Start);

  // 3 Input
  phase_ = Phase::Input;
  runSubsystems(Phase::Input);

  // 4 Fixed
  phase_ = Phase::Fixed;
  if (time_.scale_ > 0 && time_.fixedStep > 0) {
    // The cap limits how many steps a long frame can cause. With a step of 0.0625 and a cap of
    // 0.25, a 0.5 s frame runs four steps, not eight. Time short of a full step stays in the
    // accumulator for the next frame.
    double add = std::min<double>(time_.frameTime_, time_.maxStepTime);
    time_.fixedAccumulator_ += add;
    while (time_.fixedAccumulator_ >= time_.fixedStep) {
      time_.fixedAccumulator_ -= time_.fixedStep;
      time_.fixedTime_ += time_.fixedStep;
      time_.inFixed_ = true;
      im.RunHooks(Impl::kFixed, "OnFixedStep", running, [](Component& c) { HLA::FixedStep(c); });
      runSubsystems(Phase::Fixed);
      time_.inFixed_ = false;
    }
  }

  // 5 Step
  phase_ = Phase::Step;
  im.RunHooks(Impl::kStep, "OnStep", running, [](Component& c) { HLA::Step(c); });
  runSubsystems(Phase::Step);

  // 6 Resume
  phase_ = Phase::Resume;
  im.RunTimedCalls();
  im.RunTimedDestroys();
  im.ResumeRoutines();
  runSubsystems(Phase::Resume);

  // 7 Animate
  phase_ = Phase::Animate;
  runSubsystems(Phase::Animate);

  // 8 LateStep
  phase_ = Phase::LateStep;
  im.RunHooks(Impl::kLate, "OnLateStep", running, [](Component& c) { HLA::LateStep(c); });
  runSubsystems(Phase::LateStep);

  // 9 Canvas, 10 Render
  phase_ = Phase::Canvas;
  runSubsystems(Phase::Canvas);
  phase_ = Phase::Render;
  runSubsystems(Phase::Render);

  // 11 EndOfFrame
  phase_ = Phase::EndOfFrame;
  im.ResumeEndOfFrame();
  runSubsystems(Phase::EndOfFrame);

  // 12 Destroy
  phase_ = Phase::Destroy;
  // Indexed, with the pair copied out, because a destroy may append to the list; such additions
  // are handled in this same pass.
  for (size_t i = 0; i < im.deferred.size(); ++i) {
    auto [slot, gen] = im.deferred[i];
    const auto& e = im.slots[slot];
    // The generation must still match: an entry whose slot has since passed to another object is
    // skipped.
    if (e.generation == gen && e.object) DestroyNow(*e.object);
  }
  im.deferred.clear();
  runSubsystems(Phase::Destroy);
  // Comes after the Destroy subsystems, so they run before the graves are emptied.
  im.FreeGraves();
  im.CompactRoutines();

  // 13 End
  phase_ = Phase::End;
  if (options_.app.quitRequested_ && !options_.app.quitHooksRan_) {
    // Marked first, so the quit hooks run in one frame only. They go to each created component,
    // without the Live test the other hooks use.
    options_.app.quitHooksRan_ = true;
    im.RunHooks(Impl::kQuit, "OnQuitting", [](Component& c) { return HLA::created(c); },
                [](Component& c) { HLA::Quitting(c); });
  }
  runSubsystems(Phase::End);
  phase_ = Phase::Idle;
}

// ---------------------------------------------------------------------------------------------
// Application, layers, runner

void Application::Quit(int exitCode) {
  ENGINE_MAIN_THREAD();
  // The first request wins: later calls do not change the exit code.
  if (quitRequested_) return;
  quitRequested_ = true;
  exitCode_ = exitCode;
}

const char* ReachabilityName(Reachability r) {
  switch (r) {
    case Reachability::NotReachable: return "NotReachable";
    case Reachability::ViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case Reachability::ViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
  }
  return "NotReachable";
}

// Index 3 gets no name here and stays an empty string.
Layers::Layers() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
}

int Layers::NameToLayer(std::string_view name) const {
  // Unnamed layers hold empty strings, so without this test an empty name would match the first of
  // them.
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (names_[i] == name) return i;
  return -1;
}

// The view points into the table, so it is good only until Set or Load changes that name. Out of
// range looks the same as unnamed.
std::string_view Layers::LayerToName(int layer) const {
  if (layer < 0 || layer >= kCount) return {};
  return names_[layer];
}

void Layers::Set(int layer, std::string name) {
  if (layer < 0 || layer >= kCount) return;
  names_[layer] = std::move(name);
}

void Layers::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return;  // optional
  // With exceptions turned off, a syntax error yields a discarded value, which the next test
  // catches.
  auto doc = nlohmann::json::parse(in, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("layers") || !doc["layers"].is_object()) {
    Console::Current().Write(Channel::Error, "[Layers] Malformed layer file: " + file.string());
    return;
  }
  for (auto& [key, value] : doc["layers"].items()) {
    char* end = nullptr;
    // Keys are layer numbers as text, so "3" names layer 3. An empty key or one like "3x" is
    // rejected, and the other entries still load over the defaults.
    long i = std::strtol(key.c_str(), &end, 10);
    if (end == key.c_str() || *end || i < 0 || i >= kCount || !value.is_string()) {
      Console::Current().Write(Channel::Warning, "[Layers] Ignored layer entry \"" + key + "\"");
      continue;
    }
    names_[i] = value.get<std::string>();
  }
}

// Returns the number of frames run. A limit of zero means no limit, and a quit request ends the
// loop in either case.
uint64_t RealtimeRunner::Run(uint64_t maxFrames, double maxSeconds) {
  using namespace std::chrono;
  auto& app = world_.app();
  auto period = [&] {
    // Evaluated for each paced frame, so a changed rate takes effect at once. A positive fps wins,
    // then the app's target, then 30, which is about 33.3 ms.
    int rate = fps > 0 ? fps : app.targetFrameRate > 0 ? app.targetFrameRate : 30;
    return duration_cast<steady_clock::duration>(duration<double>(1.0 / rate));
  };
  uint64_t frames = 0;
  auto start = world_.clock().Monotonic();
  auto last = start;
  // Pacing follows the real steady clock, while dt comes from the world's clock, which the options
  // can replace.
  auto deadline = steady_clock::now();
  // No earlier frame exists to measure, so the first one is given a full period.
  float dt = static_cast<float>(duration<double>(period()).count());
  while (!app.quitRequested()) {
    world_.Step(dt);
    ++frames;
    if (app.quitRequested()) break;
    if (maxFrames && frames >= maxFrames) break;
    auto now = world_.clock().Monotonic();
    if (maxSeconds > 0 && duration<double>(now - start).count() >= maxSeconds) break;
    // An fps of 0 turns pacing off; a negative one paces by the app's target or 30.
    if (fps != 0) {
      // Advancing the deadline itself, rather than adding to the current time, keeps small
      // oversleeps from piling up.
      deadline += period();
      auto wall = steady_clock::now();
      if (deadline > wall) std::this_thread::sleep_until(deadline);
      else deadline = wall;  // behind: do not try to catch up
    } else {
      std::this_thread::yield();
    }
    // Read again after the wait, so dt covers both the work and the sleep.
    now = world_.clock().Monotonic();
    dt = static_cast<float>(duration<double>(now - last).count());
    last = now;
  }
  return frames;
}

}  // namespace engine
