// Routines: coroutine frames owned by components, resumed at phase 6 (11 for EndOfFrame).
#include <algorithm>

#include "engine/async_op.h"
#include "world_impl.h"

namespace engine {

using detail::RoutineState;
using detail::WaitKind;
using HLA = detail::HookListAccess;

// ---- Routine ----

Routine& Routine::operator=(Routine&& o) noexcept {
  // A Routine owns its coroutine frame. Without the self check, assigning a routine to itself
  // would destroy the frame it is meant to keep.
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = std::exchange(o.h_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

namespace {
World::Impl& Im() { return World::Current().internals(); }
}  // namespace

// An exception that leaves a routine body is logged here and goes no further; the coroutine then
// moves to its final suspend point and Resume can kill it.
void Routine::promise_type::unhandled_exception() {
  World& w = World::Current();
  Component* owner = state ? state->owner : nullptr;
  std::string where = owner ? std::string(owner->type().fullName) + " routine" : std::string("routine");
  w.LogException(where, owner);
}

// Each await_transform records in the shared state what to wait for, and its result says whether
// the wait is already over. A wait begun in frame 10 is due from frame 11, as ResumeRoutines asks
// for a later frame than the recorded one.
Routine::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
  state->kind = WaitKind::NextFrame;
  state->frame = World::Current().frameCount();
  return {false};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(EndOfFrame) {
  state->kind = WaitKind::EndOfFrame;
  state->frame = World::Current().frameCount();
  return {false};
}

namespace {
// A timed wait on one clock, read as `now(world)`; a wait of no time (or NaN) is one frame.
template <class Clock>
void WaitFor(RoutineState& state, WaitKind kind, float seconds, Clock now) {
  World& w = World::Current();
  state.frame = w.frameCount();
  if (!(seconds > 0)) {
    state.kind = WaitKind::NextFrame;
  } else {
    state.kind = kind;
    // The wait is stored as a start and a length: since 5.0 with amount 2 comes due once the same
    // clock reads 7.0.
    state.since = now(w);
    state.amount = seconds;
  }
}
}  // namespace

Routine::WaitAwaiter Routine::promise_type::await_transform(Seconds s) {
  WaitFor(*state, WaitKind::Seconds, s.seconds, [](World& w) { return w.time().gameTime(); });
  return {false};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(RealSeconds s) {
  WaitFor(*state, WaitKind::RealSeconds, s.seconds, [](World& w) { return w.internals().frameRealTime; });
  return {false};
}

Routine::WaitAwaiter Routine::promise_type::await_transform(Until u) {
  // A missing predicate, or one that already holds, continues without suspending. A throw from
  // this first call surfaces inside the routine's own body.
  if (!u.predicate || u.predicate()) return {true};
  return WaitOn(std::move(u.predicate));
}

Routine::WaitAwaiter Routine::promise_type::await_transform(RoutineHandle h) {
  if (!h.running()) return {true};
  // The handle is captured by value. Lookup compares generations, so the wait also ends if the
  // slot has since gone to another routine.
  return WaitOn([h] { return !h.running(); });
}

// The nested routine becomes a separate routine of the same component and runs up to its first
// wait before the outer one suspends. Killing the outer one does not stop it. If it cannot start,
// the empty handle lets the outer one carry on at once.
Routine::WaitAwaiter Routine::promise_type::await_transform(Routine&& nested) {
  RoutineHandle h = state->owner->StartRoutine(std::move(nested));
  return await_transform(h);
}

Routine::WaitAwaiter Routine::promise_type::WaitOn(std::function<bool()> ready) {
  state->kind = WaitKind::Predicate;
  state->frame = World::Current().frameCount();
  state->ready = std::move(ready);
  return {false};
}

// ---- handles ----

bool RoutineHandle::running() const {
  World* w = World::TryCurrent();
  if (!w || slot_ == 0) return false;
  return w->internals().Lookup(*this) != nullptr;
}

// A handle is good only while its generation matches the slot's. Kill raises the slot's number, so
// a handle made at generation 4 finds nothing once the slot is at 5.
RoutineState* World::Impl::Lookup(RoutineHandle h) const {
  if (h.slot_ >= routineSlots.size()) return nullptr;
  const RoutineSlot& s = routineSlots[h.slot_];
  if (s.generation != h.generation_ || !s.state || s.state->dead) return nullptr;
  return s.state;
}

// ---- world side ----

RoutineHandle World::Impl::StartRoutine(Component& owner, Routine::Handle h) {
  if (routineSlots.empty()) routineSlots.push_back({});  // slot 0: the empty handle
  auto* s = new RoutineState;
  s->handle = h;
  s->owner = &owner;
  // Start order, by which ResumeEndOfFrame sorts.
  s->seq = nextRoutineSeq++;
  uint32_t slot;
  if (!freeRoutineSlots.empty()) {
    slot = freeRoutineSlots.back();
    freeRoutineSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(routineSlots.size());
    routineSlots.push_back({nullptr, generationBase});
  }
  routineSlots[slot].state = s;
  s->slot = slot;
  h.promise().state = s;
  routines.push_back(s);
  HLA::routines(owner).push_back(s);
  ++liveRoutines;
  ++componentStamp;
  // The handle must be made before Resume. The routine may finish in that first run, and a handle
  // made afterwards would carry the raised generation and match the slot's next user.
  RoutineHandle handle(slot, routineSlots[slot].generation);
  Resume(s);
  return handle;
}

void World::Impl::Resume(RoutineState* s) {
  s->kind = WaitKind::Running;
  s->ready = nullptr;
  // While this is set, Kill only marks the routine, because a coroutine must not be destroyed
  // while it is executing.
  s->running = true;
  s->handle.resume();  // exceptions end up in promise_type::unhandled_exception
  s->running = false;
  if (s->dead) return;
  // The body has suspended or ended, so a stop requested during the run can now be carried out.
  if (s->stop || s->handle.done()) {
    Kill(s);
    return;
  }
  if (s->kind == WaitKind::EndOfFrame) endOfFrame.push_back(s);
}

void World::Impl::Kill(RoutineState* s) {
  if (s->dead) return;
  if (s->running) {
    s->stop = true;
    return;
  }
  s->dead = true;
  --liveRoutines;
  // The state itself is not deleted here, since routines and endOfFrame may still point to it;
  // CompactRoutines does that.
  routinesDirty = true;
  RoutineSlot& slot = routineSlots[s->slot];
  slot.state = nullptr;
  ++slot.generation;
  freeRoutineSlots.push_back(s->slot);
  if (s->owner) std::erase(HLA::routines(*s->owner), s);
  s->ready = nullptr;
  // Destroying the frame runs its locals' destructors (an iterator's Dispose, for one).
  auto h = std::exchange(s->handle, {});
  if (h) h.destroy();
}

void World::Impl::KillRoutines(Component& c) {
  auto& list = HLA::routines(c);
  if (list.empty()) return;
  // Walks a copy, because Kill erases from the component's list.
  for (RoutineState* s : std::vector<RoutineState*>(list)) Kill(s);
}

void World::Impl::ResumeRoutines() {
  size_t n = routines.size();
  if (n == 0) return;
  const uint64_t frame = world.time_.frameCount_;
  const double game = world.time_.gameTime_;
  const double real = frameRealTime;
  // The count is fixed beforehand, so routines started during the pass wait for the next one.
  // Indexing is used because a start may reallocate the list.
  for (size_t i = 0; i < n; ++i) {
    RoutineState* s = routines[i];
    if (s->dead) continue;
    bool due;
    switch (s->kind) {
      case WaitKind::NextFrame: due = frame > s->frame; break;
      // Both times are measured from the start of the wait, with the clocks read once before the
      // loop, so routines in one pass compare against the same time.
      case WaitKind::Seconds: due = game - s->since >= s->amount; break;
      case WaitKind::RealSeconds: due = real - s->since >= s->amount; break;
      case WaitKind::Predicate:
        try {
          due = s->ready();
        } catch (...) {
          world.LogException(std::string(s->owner->type().fullName) + " routine wait", s->owner);
          // A predicate that throws ends its routine instead of being asked again next frame.
          Kill(s);
          continue;
        }
        break;
      // Covers EndOfFrame, which ResumeEndOfFrame handles.
      default: due = false; break;
    }
    if (due && !s->dead) Resume(s);
  }
}

void World::Impl::ResumeEndOfFrame() {
  if (endOfFrame.empty()) return;
  std::vector<RoutineState*> list;
  // Swapping the list out means that a routine which waits for the end of the frame again is
  // queued for the next pass and not resumed twice in this one.
  list.swap(endOfFrame);
  std::stable_sort(list.begin(), list.end(), [](RoutineState* a, RoutineState* b) { return a->seq < b->seq; });
  for (RoutineState* s : list)
    if (!s->dead && s->kind == WaitKind::EndOfFrame) Resume(s);
}

// Must not run while ResumeRoutines is walking the list, since it shortens the list and frees
// states.
void World::Impl::CompactRoutines() {
  if (!routinesDirty) return;
  // Goes first: its test reads states that the next step deletes.
  std::erase_if(endOfFrame, [](RoutineState* s) { return s->dead; });
  std::erase_if(routines, [](RoutineState* s) {
    if (!s->dead) return false;
    delete s;
    return true;
  });
  routinesDirty = false;
}

// ---- Component ----

RoutineHandle Component::StartRoutine(Routine routine) {
  ENGINE_MAIN_THREAD();
  World& w = World::Current();
  if (!alive() || destroying_ || !owner_->activeInTree()) {
    w.console().Write(Channel::Error, "[Component] Cannot start a routine on inactive object \"" + owner_->name() +
                                          "\" (" + std::string(type().fullName) + ")", this);
    return {};
  }
  // From here the frame belongs to the world's routine state. On the refusal above, the routine
  // parameter still owns it and destroys it unrun.
  Routine::Handle h = routine.Release();
  if (!h) return {};
  return w.internals().StartRoutine(*this, h);
}

namespace {
// Turns an iterator-like source into a routine. The source is a by-value parameter and so lives in
// the coroutine frame, and the guard calls Dispose when the loop ends, throws or is killed at a
// wait. Dispose's exceptions are caught because one leaving a destructor would terminate the
// program.
Routine DriveSource(std::shared_ptr<IRoutineSource> src) {
  struct DisposeOnExit {
    IRoutineSource* s;
    ~DisposeOnExit() {
      try {
        s->Dispose();
      } catch (...) {
        if (World* w = World::TryCurrent()) w->LogException("routine source Dispose");
      }
    }
  } guard{src.get()};
  while (src->MoveNext()) {
    Value cur = src->Current();
    // The type of the yielded value picks the wait; a value of none of these types waits one
    // frame. A yielded source is driven as a nested routine.
    if (auto p = cur.PayloadShared<Seconds>()) co_await *p;
    else if (auto r = cur.PayloadShared<RealSeconds>()) co_await *r;
    else if (cur.PayloadShared<EndOfFrame>()) co_await EndOfFrame{};
    else if (auto op = cur.PayloadShared<std::shared_ptr<AsyncOp>>()) co_await *op;
    else if (auto opd = cur.PayloadShared<AsyncOp>()) co_await opd;
    else if (auto h = cur.PayloadShared<RoutineHandle>()) co_await *h;
    else if (auto nested = cur.PayloadShared<IRoutineSource>()) co_await DriveSource(nested);
    else co_await NextFrame{};
  }
}
}  // namespace

RoutineHandle Component::StartRoutine(std::shared_ptr<IRoutineSource> source) {
  if (!source) return {};
  return StartRoutine(DriveSource(std::move(source)));
}

void Component::StopRoutine(RoutineHandle handle) {
  ENGINE_MAIN_THREAD();
  World::Impl& im = Im();
  RoutineState* s = im.Lookup(handle);
  // A handle to another component's routine is ignored, as is a stale or empty one.
  if (s && s->owner == this) im.Kill(s);
}

void Component::StopAllRoutines() {
  ENGINE_MAIN_THREAD();
  Im().KillRoutines(*this);
}

// If the object is not a component, nothing is started and the routine stays with the caller.
void detail::StartReturnedRoutine(EngineObject& self, Routine&& routine) {
  if (auto* c = dynamic_cast<Component*>(&self)) c->StartRoutine(std::move(routine));
}

}  // namespace engine
