// Script values held by compiled code: objects, delegates, routine iterators.
#include "platform_script/function.h"

#include <thread>

#include "state.h"

namespace script {

using detail::Entry;
using detail::RefCell;
using detail::State;

// An object keeps only a weak link to its domain, so it can outlive it. An empty object and one
// whose State is gone both give false here, while the id, type and identity stay readable from the
// cell.
bool ScriptObject::alive() const {
  return cell_ && !cell_->state.expired();
}
uint64_t ScriptObject::domainId() const { return cell_ ? cell_->domainId : 0; }
bool ScriptObject::IsFunction() const { return cell_ && cell_->luaType == LUA_TFUNCTION; }
bool ScriptObject::IsCoroutine() const { return cell_ && cell_->luaType == LUA_TTHREAD; }
bool ScriptObject::IsTable() const { return cell_ && cell_->luaType == LUA_TTABLE; }
const void* ScriptObject::identity() const { return cell_ ? cell_->identity : nullptr; }

// Equality compares the Lua address together with the domain id, since two domains could hold
// different objects at equal addresses. While a cell's registry reference stands, its object is
// not collected and the address is not reused. Two empty objects compare equal, as 0 and nullptr
// on both sides.
bool ScriptObject::operator==(const ScriptObject& o) const {
  return domainId() == o.domainId() && identity() == o.identity();
}

engine::Value ToValue(const ScriptObject& o) { return engine::Value::Payload(std::make_shared<ScriptObject>(o)); }

const ScriptObject* AsScriptObject(const engine::Value& v) { return detail::ScriptObjectOf(v.payload()); }

engine::Value ToValue(TableCopy t) { return engine::Value::Payload(std::make_shared<TableCopy>(std::move(t))); }

const TableCopy* AsTableCopy(const engine::Value& v) {
  const engine::ValuePayload* p = v.payload();
  // Compares the type_info by value rather than by address. The pointer returned points into the
  // payload, so it is valid only while something still holds that payload.
  if (!p || !p->ptr || !p->type || *p->type != typeid(TableCopy)) return nullptr;
  return static_cast<const TableCopy*>(p->ptr.get());
}

namespace {

CallResult Fail(CallStatus status, std::string error) {
  CallResult r;
  r.status = status;
  r.error = std::move(error);
  return r;
}

// Returns a strong pointer so that the State cannot be destroyed while the caller works with it.
// Null means an empty object or a domain that is gone; callers also test L, which is null when the
// domain failed to open.
std::shared_ptr<State> Owner(const ScriptObject& o) {
  const RefCell* c = State::Cell(o);
  return c ? c->state.lock() : nullptr;
}

}  // namespace

// Checks the type alone, not whether the domain still lives: a function from a closed domain is
// accepted here, and Call then answers BadCall.
std::optional<ScriptFunction> ScriptFunction::From(const ScriptObject& o) {
  if (!o.IsFunction()) return std::nullopt;
  return ScriptFunction(o);
}

std::optional<ScriptFunction> ScriptFunction::From(const engine::Value& v) {
  const ScriptObject* o = AsScriptObject(v);
  return o ? From(*o) : std::nullopt;
}

CallResult ScriptFunction::Call(Args args, engine::ValueKind expect) const {
  auto s = Owner(fn_);
  if (!s || !s->L) return Fail(CallStatus::BadCall, "the script function's domain is closed");
  // The Lua state belongs to the thread that built the State. This test has to come before
  // CallRef, which touches the Lua stack without checking the thread itself.
  if (std::this_thread::get_id() != s->owner) {
    s->Report("A script delegate was called off the domain's thread; the call was dropped");
    return Fail(CallStatus::BadCall, "called off the domain's thread");
  }
  // LUA_NOREF stands for "no self", so the arguments start at the function's first parameter. A
  // failure is both reported and returned, so callers need not log it again.
  CallResult r = s->CallRef(State::Cell(fn_)->ref, LUA_NOREF, args, expect);
  if (!r.ok()) s->Report("Script delegate failed: " + r.error);
  return r;
}

namespace {

struct ThreadJob {
  int fnRef;
};

// A new coroutine whose body is the function in fnRef; the thread is left on top.
int NewThreadTrampoline(lua_State* L) {
  auto* job = static_cast<ThreadJob*>(lua_touserdata(L, 1));
  lua_State* co = lua_newthread(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, job->fnRef);
  lua_xmove(L, co, 1);
  return 1;
}

struct TracebackJob {
  lua_State* co;
};

// Runs under RunProtected because building the traceback allocates and may raise. A coroutine that
// failed keeps its frames, so the trace shows where in the routine the error arose.
int TracebackTrampoline(lua_State* L) {
  auto* job = static_cast<TracebackJob*>(lua_touserdata(L, 1));
  const char* msg = lua_type(job->co, -1) == LUA_TSTRING || lua_type(job->co, -1) == LUA_TNUMBER
                        ? lua_tostring(job->co, -1)
                        : "(error object is not a string)";
  luaL_traceback(L, job->co, msg, 0);
  return 1;
}

// Running, or resuming another coroutine: its stack is in use and must not be reset.
bool Active(lua_State* co) {
  // LUA_OK alone is ambiguous: a coroutine that has not started, has finished or is running
  // reports it. A call frame at level 0 singles out the last case, along with a coroutine that is
  // waiting for another it resumed.
  lua_Debug ar;
  return lua_status(co) == LUA_OK && lua_getstack(co, 0, &ar) > 0;
}

void CloseThread(lua_State* co, lua_State* L) {
  if (Active(co)) return;
#if LUA_VERSION_RELEASE_NUM >= 50406
  lua_closethread(co, L);
#else
  (void)L;
  lua_resetthread(co);  // runs pending to-be-closed variables
#endif
}

// Steps a Lua coroutine, one resume for each MoveNext, and holds the first yielded value for
// Current. Once done_ is set the coroutine is closed or abandoned, and later calls do nothing.
class CoroutineIterator final : public IScriptIterator {
 public:
  CoroutineIterator(std::weak_ptr<State> s, ScriptObject thread, lua_State* co)
      : state_(std::move(s)), thread_(std::move(thread)), co_(co) {}
  ~CoroutineIterator() override { Dispose(); }

  bool MoveNext() override {
    if (done_) return false;
    auto s = state_.lock();
    if (!s || !s->L) return Finish(nullptr);
    // Entry raises the nesting depth, so a reference dropped while the coroutine runs is queued by
    // ReleaseRef instead of being freed in the middle of Lua code.
    Entry entry(*s);
    lua_State* L = s->L;
    const int status = lua_status(co_);
    // Any other status means the coroutine died with an error earlier, perhaps when a script
    // resumed it, and it cannot be resumed.
    if (status != LUA_OK && status != LUA_YIELD) return Finish(s.get());
    // A coroutine yet to start has LUA_OK with its body on the stack, so its top is at least 1;
    // with LUA_OK and an empty stack there is nothing left to run.
    if (status == LUA_OK && lua_gettop(co_) == 0) return Finish(s.get());  // already ended
    int nres = 0;
    const int rc = lua_resume(co_, L, 0, &nres);
    if (rc == LUA_YIELD) {
      current_ = engine::Value();
      if (nres > 0 && lua_checkstack(L, 1)) {
        // The yielded values are the top nres slots, so -nres is the first. After yield(a, b),
        // nres is 2 and index -2 is a; b is dropped. A bare yield() still counts as a step, with
        // an empty Current.
        lua_pushvalue(co_, -nres);
        lua_xmove(co_, L, 1);
        std::string err;
        if (!detail::ReadSafely(L, *s, -1, engine::ValueKind::None, current_, err))
          s->Report("Routine yielded a value that cannot cross: " + err);
        lua_pop(L, 1);
      }
      // Lua requires the yielded values to be removed before the next resume.
      lua_pop(co_, nres);
      return true;
    }
    if (rc != LUA_OK) {
      // The traceback must be taken before Finish closes the coroutine, which unwinds the frames
      // it reads. If building it fails, the bare error value on the coroutine's stack is reported
      // instead.
      TracebackJob job{co_};
      const int top = lua_gettop(L);
      std::string text = detail::RunProtected(L, TracebackTrampoline, &job, 1) == LUA_OK
                             ? detail::ErrorText(L, -1)
                             : detail::ErrorText(co_, -1);
      lua_settop(L, top);
      s->Report("Routine failed: " + text);
    } else {
      lua_pop(co_, nres);
    }
    return Finish(s.get());
  }

  engine::Value Current() override { return current_; }

  void Dispose() override {
    if (done_) return;
    auto s = state_.lock();
    Finish(s.get());
  }

 private:
  // Shared ending for exhaustion, failure and Dispose; it returns false so that MoveNext can pass
  // the result straight on. With a null s the Lua side is skipped, because the coroutine went with
  // its domain.
  bool Finish(State* s) {
    done_ = true;
    current_ = engine::Value();
    if (s && s->L) {
      Entry entry(*s);
      CloseThread(co_, s->L);
    }
    // Must follow CloseThread: this reference may be the last thing that keeps co_ from being
    // collected.
    thread_ = ScriptObject();
    return false;
  }

  std::weak_ptr<State> state_;
  ScriptObject thread_;  // keeps the coroutine alive
  // Borrowed pointer, valid while thread_ holds its reference and the domain is open.
  lua_State* co_;
  engine::Value current_;
  bool done_ = false;
};

// A script object implementing MoveNext / Current / Dispose.
class ObjectIterator final : public IScriptIterator {
 public:
  ObjectIterator(std::shared_ptr<State> s, ScriptObject obj) : state_(s), obj_(std::move(obj)) {
    // cls must not be null; MakeIterator turns away tables without a class before it gets here.
    const auto* cls = static_cast<const detail::ClassEntry*>(State::Cell(obj_)->cls);
    // Count 0 leaves out self: a script's function C:MoveNext() has one Lua parameter, and Lookup
    // subtracts one for an instance method. Lookup walks the base classes too and caches its
    // answer, even a miss, so later iterators over the class skip the walk.
    moveNext_ = s->Lookup(*cls, "MoveNext", 0, false);
    current_ = s->Lookup(*cls, "get_Current", 0, false);
    if (!current_) current_ = s->Lookup(*cls, "System.Collections.IEnumerator.get_Current", 0, false);
    dispose_ = s->Lookup(*cls, "Dispose", 0, false);
    if (!dispose_) dispose_ = s->Lookup(*cls, "System.IDisposable.Dispose", 0, false);
  }

  bool MoveNext() override {
    auto s = state_.lock();
    if (!s || !moveNext_) return false;
    CallResult r = s->InvokeHandle(*moveNext_, &obj_, {}, engine::ValueKind::Bool);
    // An error in the script ends the iteration like a normal finish; the report is the only sign
    // of the difference.
    if (!r.ok()) {
      s->Report("Routine MoveNext failed: " + r.error);
      return false;
    }
    return *r.value.TryGet<bool>();
  }

  // Calls the script getter on each read instead of keeping the value, unlike CoroutineIterator,
  // so side effects in the getter repeat.
  engine::Value Current() override {
    auto s = state_.lock();
    if (!s || !current_) return {};
    CallResult r = s->InvokeHandle(*current_, &obj_, {}, engine::ValueKind::None);
    if (!r.ok()) s->Report("Routine Current failed: " + r.error);
    return r.value;
  }

  void Dispose() override {
    auto s = state_.lock();
    if (!s || !dispose_) return;
    CallResult r = s->InvokeHandle(*dispose_, &obj_, {}, engine::ValueKind::None);
    if (!r.ok()) s->Report("Routine Dispose failed: " + r.error);
  }

 private:
  std::weak_ptr<State> state_;
  ScriptObject obj_;
  std::optional<MethodHandle> moveNext_, current_, dispose_;
};

}  // namespace

// Picks the iterator by Lua type: a class instance is driven through its methods, a coroutine is
// continued from where it stands, and a function becomes the body of a new coroutine. Anything
// else, a table without a known class included, gives null.
std::shared_ptr<IScriptIterator> MakeIterator(const engine::Value& v) {
  const ScriptObject* o = AsScriptObject(v);
  if (!o) return nullptr;
  auto s = Owner(*o);
  if (!s || !s->L) return nullptr;
  const RefCell* c = State::Cell(*o);
  if (c->luaType == LUA_TTABLE) {
    if (!c->cls) return nullptr;
    return std::make_shared<ObjectIterator>(s, *o);
  }
  Entry entry(*s);
  lua_State* L = s->L;
  const int top = lua_gettop(L);
  if (!lua_checkstack(L, 4)) return nullptr;
  if (c->luaType == LUA_TTHREAD) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, c->ref);
    lua_State* co = lua_tothread(L, -1);
    lua_settop(L, top);
    // The stack slot was needed only to read the lua_State pointer; the copy of *o keeps the
    // coroutine alive. Iterators made from one coroutine share its progress, and finishing one
    // closes it for the others.
    return std::make_shared<CoroutineIterator>(s, *o, co);
  }
  if (c->luaType != LUA_TFUNCTION) return nullptr;
  ThreadJob job{c->ref};
  if (detail::RunProtected(L, NewThreadTrampoline, &job, 1) != LUA_OK) {
    s->Report("Could not make a coroutine: " + detail::ErrorText(L, -1));
    lua_settop(L, top);
    return nullptr;
  }
  lua_State* co = lua_tothread(L, -1);
  engine::Value thread;
  std::string err;
  // Takes a registry reference while the new thread is still on the stack. Restoring the top first
  // would leave the thread open to collection with co already pointing at it.
  const bool ok = detail::ReadSafely(L, *s, -1, engine::ValueKind::Payload, thread, err);
  lua_settop(L, top);
  if (!ok) {
    s->Report("Could not keep a coroutine: " + err);
    return nullptr;
  }
  return std::make_shared<CoroutineIterator>(s, *AsScriptObject(thread), co);
}

}  // namespace script
