#include "state.h"

#include <cassert>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "engine/console.h"

namespace script::detail {
namespace {

std::atomic<uint64_t> g_nextDomainId{1};
constexpr size_t kMaxArgs = 200;

int Panic(lua_State* L) {
  // Only reached by a bug (a raising call outside protection); Lua aborts after this.
  const char* msg = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "?";
  try {
    engine::Console::Current().Write(engine::Channel::Exception,
                                     std::string("[ScriptDomain] Unprotected Lua error: ") + msg);
  } catch (...) {
  }
  return 0;
}

void Warn(void* ud, const char* msg, int tocont) {
  auto* s = static_cast<State*>(ud);
  try {
    if (s->warnText.empty() && !tocont && msg[0] == '@') return;  // control message
    s->warnText += msg;
    if (tocont) return;
    std::string text = "[ScriptDomain] Lua warning: " + s->warnText;
    s->warnText.clear();
    engine::Console::Current().Write(engine::Channel::Warning, text);
  } catch (...) {
    s->warnText.clear();
  }
}

struct CallJob {
  State* s;
  Args rest;  // the arguments still to push: the first that is not simple and those after it
};

// Stack: [job, fn, self?, simple args...]; pushes the rest of the arguments and calls fn.
int CallTrampoline(lua_State* L) {
  auto* job = static_cast<CallJob*>(lua_touserdata(L, 1));
  luaL_checkstack(L, static_cast<int>(job->rest.size()) + 2, "too many arguments");
  bool threw = false;
  try {
    for (const engine::Value& a : job->rest) PushValue(L, *job->s, a, 0);
  } catch (...) {
    threw = true;
  }
  if (threw) return luaL_error(L, "out of memory while converting arguments");
  lua_call(L, lua_gettop(L) - 2, 1);
  return 1;
}

struct LookupJob {
  const ClassEntry* cls;
  const char* name;
  size_t len;
  int count;
  bool isStatic;
  int ref;
  int params;
  bool vararg;
};

int LookupTrampoline(lua_State* L) {
  auto* job = static_cast<LookupJob*>(lua_touserdata(L, 1));
  lua_pushlstring(L, job->name, job->len);  // 2: the name
  for (const ClassInfo* c = job->cls; c; c = c->base) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, static_cast<const ClassEntry*>(c)->ref);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (lua_type(L, -1) == LUA_TFUNCTION) {
      lua_Debug ar;
      lua_pushvalue(L, -1);
      lua_getinfo(L, ">u", &ar);
      const int fixed = ar.nparams - (job->isStatic ? 0 : 1);
      if (fixed == job->count || (ar.isvararg && fixed <= job->count)) {
        job->params = fixed < 0 ? 0 : fixed;
        job->vararg = ar.isvararg != 0;
        job->ref = luaL_ref(L, LUA_REGISTRYINDEX);
        return 0;
      }
    }
    lua_pop(L, 2);
  }
  return 0;
}

[[gnu::cold, gnu::noinline]] CallResult Failed(CallStatus status, const char* error) {
  CallResult r;
  r.status = status;
  r.error = error;
  return r;
}

[[gnu::cold, gnu::noinline]] CallResult Failed(CallStatus status, std::string error) {
  CallResult r;
  r.status = status;
  r.error = std::move(error);
  return r;
}

}  // namespace

State::State() : id(g_nextDomainId.fetch_add(1)), owner(std::this_thread::get_id()) {
  L = luaL_newstate();
  if (!L) return;
  lua_atpanic(L, Panic);
  lua_setwarnf(L, Warn, this);
  const int status = RunProtected(L, OpenSandbox, this, 0);
  if (status != LUA_OK) {
    Report("Could not open the domain: " + ErrorText(L, -1));
    lua_close(L);
    L = nullptr;
    return;
  }
  lua_settop(L, 0);
  lua_pushcfunction(L, MessageHandler);  // kBaseHandler
  PushBoxCaches(L);                      // kBaseRecentBoxes, kBaseBoxCache
}

State::~State() {
  closing = true;
  if (L) lua_close(L);  // finalizers run here; handles see the domain as closed already
}

void State::Report(std::string_view text) {
  try {
    if (errorSink) {
      errorSink(text);
      return;
    }
    engine::Console::Current().Write(engine::Channel::Exception,
                                     "[ScriptDomain] " + std::string(text));
  } catch (...) {
  }
}

void State::ReleaseRef(int ref) {
  if (L && depth == 0 && std::this_thread::get_id() == owner) {
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    --liveRefs;
    return;
  }
  // Off-thread, or while Lua runs (a finalizer, say): released by the next outermost call.
  std::lock_guard<std::mutex> lock(pendingMutex);
  pendingUnrefs.push_back(ref);
  hasPending.store(true, std::memory_order_relaxed);
}

void State::DrainUnrefs() {
  std::vector<int> refs;
  {
    std::lock_guard<std::mutex> lock(pendingMutex);
    refs.swap(pendingUnrefs);
    hasPending.store(false, std::memory_order_relaxed);
  }
  if (!L) return;
  for (int ref : refs) {
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    --liveRefs;
  }
}

RefCell::~RefCell() {
  if (ref == LUA_NOREF) return;
  if (auto s = state.lock()) s->ReleaseRef(ref);
}

void State::MakeObject(lua_State* L, State& s, int idx, engine::Value& out) {
  idx = lua_absindex(L, idx);
  const int type = lua_type(L, idx);
  const void* identity = lua_topointer(L, idx);
  const ClassEntry* cls = nullptr;
  if (type == LUA_TTABLE && lua_getmetatable(L, idx)) {
    auto it = s.classByTable.find(lua_topointer(L, -1));
    if (it != s.classByTable.end()) cls = it->second;
    lua_pop(L, 1);
  }
  lua_pushvalue(L, idx);
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);  // may raise: nothing of ours exists yet
  std::shared_ptr<RefCell> cell;
  try {
    cell = std::make_shared<RefCell>();
  } catch (...) {
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    throw;
  }
  cell->state = s.self;
  cell->domainId = s.id;
  cell->ref = ref;
  cell->luaType = type;
  cell->identity = identity;
  cell->cls = cls;
  ++s.liveRefs;
  out = ToValue(ScriptObject(std::move(cell)));
}

MethodHandle State::MakeHandle(uint64_t domain, int ref, int params, bool vararg, bool isStatic) {
  MethodHandle m;
  m.domain_ = domain;
  m.ref_ = ref;
  m.params_ = static_cast<int16_t>(params);
  m.vararg_ = vararg;
  m.static_ = isStatic;
  return m;
}

namespace {

// Pushes a value whose push cannot raise; false (nothing pushed) for any other value.
// `caches`: as for PushCachedBox.
inline bool PushIfSimple(lua_State* L, State& s, const engine::Value& v, int caches) {
  switch (v.kind()) {
    case engine::ValueKind::None: lua_pushnil(L); return true;
    case engine::ValueKind::Bool: lua_pushboolean(L, *v.TryGet<bool>()); return true;
    case engine::ValueKind::Int32: lua_pushinteger(L, *v.TryGet<int32_t>()); return true;
    case engine::ValueKind::Int64: lua_pushinteger(L, *v.TryGet<int64_t>()); return true;
    case engine::ValueKind::Float: lua_pushnumber(L, static_cast<lua_Number>(*v.TryGet<float>())); return true;
    case engine::ValueKind::Double: lua_pushnumber(L, *v.TryGet<double>()); return true;
    case engine::ValueKind::Payload: {
      // Script objects made here are told by their type's address; a compiled object that
      // crossed before by its box. Only what is left needs the full type compare.
      const engine::ValuePayload* p = v.payload();
      if (p->type == &typeid(ScriptObject)) {
        const auto* o = static_cast<const ScriptObject*>(p->ptr.get());
        const RefCell* c = o ? State::Cell(*o) : nullptr;
        if (!c || c->domainId != s.id) return false;  // the protected push reports it
        lua_rawgeti(L, LUA_REGISTRYINDEX, c->ref);
        return true;
      }
      if (caches && PushRecentBox(L, s, *p, caches)) return true;  // the common case, inline
      if (PushCachedBox(L, s, v, caches)) return true;
      if (!IsSimple(s, v)) return false;
      PushSimple(L, v);
      return true;
    }
    default:
      if (!IsSimple(s, v)) return false;
      PushSimple(L, v);
      return true;
  }
}

}  // namespace

CallResult State::CallRef(int fnRef, int selfRef, Args args, engine::ValueKind expect, bool drop) {
  if (!L || args.size() > kMaxArgs) [[unlikely]]
    return Failed(CallStatus::BadCall, L ? "too many arguments" : "the domain is closed");
  Entry entry(*this);
  const bool outermost = depth == 1 && !closing;
  // Outermost calls find the base frame as it was set up: every call restores the top.
  const int base = outermost ? kBaseBoxCache : lua_gettop(L);
  assert(base == lua_gettop(L));
  const int n = static_cast<int>(args.size()) + (selfRef != LUA_NOREF ? 1 : 0);
  // The base frame has LUA_MINSTACK slots; anything else asks.
  if ((!outermost || base + n + 3 > LUA_MINSTACK) && !lua_checkstack(L, n + 4)) [[unlikely]]
    return Failed(CallStatus::BadCall, "Lua stack overflow");
  int handler = kBaseHandler;
  if (!outermost) {  // inside Lua: this frame has its own slots
    lua_pushcfunction(L, MessageHandler);
    handler = base + 1;
  }
  const int fnSlot = outermost ? base + 1 : base + 2;
  lua_rawgeti(L, LUA_REGISTRYINDEX, fnRef);
  if (selfRef != LUA_NOREF) lua_rawgeti(L, LUA_REGISTRYINDEX, selfRef);
  size_t pushed = 0;
  for (const engine::Value& a : args) {  // pushing these cannot raise: no protection needed
    if (!PushIfSimple(L, *this, a, outermost ? kBaseRecentBoxes : 0)) [[unlikely]]
      break;
    ++pushed;
  }
  const int nresults = drop ? 0 : 1;
  int status;
  if (pushed == args.size()) [[likely]] {
    status = lua_pcall(L, n, nresults, handler);
  } else {
    // The rest may allocate (boxes, strings, tables): a trampoline under the same pcall pushes
    // them, taking what is on the stack already as its own arguments.
    CallJob job{this, args.subspan(pushed)};
    lua_pushcfunction(L, CallTrampoline);
    lua_pushlightuserdata(L, &job);
    lua_rotate(L, fnSlot, 2);  // [trampoline, job, fn, self?, simple args...]
    status = lua_pcall(L, 2 + n - static_cast<int>(args.size() - pushed), nresults, handler);
  }
  if (status == LUA_OK && drop) [[likely]] {
    if (!outermost) lua_settop(L, base);  // the handler; in the base frame the top is back already
    return CallResult{};
  }
  if (status == LUA_OK) [[likely]] {
    // The common results, built in place: nothing (void methods) and integers.
    const int type = lua_type(L, -1);
    if (type == LUA_TNIL && !IsNumberKind(expect)) {
      lua_settop(L, base);
      return CallResult{};
    }
    if (type == LUA_TNUMBER && expect == engine::ValueKind::None && lua_isinteger(L, -1)) {
      const lua_Integer i = lua_tointeger(L, -1);
      lua_settop(L, base);
      if (i >= INT32_MIN && i <= INT32_MAX) return CallResult{CallStatus::Ok, engine::Value(static_cast<int32_t>(i)), {}};
      return CallResult{CallStatus::Ok, engine::Value(static_cast<int64_t>(i)), {}};
    }
  }
  CallResult r;
  if (status != LUA_OK) {
    r.status = CallStatus::ScriptError;
    r.error = ErrorText(L, -1);
  } else if (!ReadSafely(L, *this, -1, expect, r.value, r.error)) {
    r.status = CallStatus::CastError;
    r.value = engine::Value();
  }
  lua_settop(L, base);
  return r;
}

std::optional<MethodHandle> State::Lookup(const ClassEntry& cls, std::string_view name, int count,
                                          bool isStatic) {
  if (!L || count < 0 || count > static_cast<int>(kMaxArgs) || cls.domainId != id) return std::nullopt;
  std::string key = (isStatic ? "s" : "i") + std::to_string(count) + ":" + std::string(name);
  if (auto it = cls.cache.find(key); it != cls.cache.end()) {
    ++stats.hits;
    return it->second;
  }
  ++stats.walks;
  Entry entry(*this);
  LookupJob job{&cls, name.data(), name.size(), count, isStatic, LUA_NOREF, 0, false};
  const int top = lua_gettop(L);
  const int status = RunProtected(L, LookupTrampoline, &job, 0);
  if (status != LUA_OK) {
    Report("Method lookup of " + cls.fullName + "." + std::string(name) + " failed: " + ErrorText(L, -1));
    lua_settop(L, top);
    return std::nullopt;
  }
  lua_settop(L, top);
  std::optional<MethodHandle> found;
  if (job.ref != LUA_NOREF) found = MakeHandle(id, job.ref, job.params, job.vararg, isStatic);
  cls.cache.emplace(std::move(key), found);
  return found;
}

CallResult State::Refuse(const MethodHandle& m, const ScriptObject* self, size_t n) const {
  const RefCell* cell = self ? Cell(*self) : nullptr;
  if (m.domain_ != id) return Failed(CallStatus::BadCall, "a method handle of another domain");
  if (m.static_ != (self == nullptr))
    return Failed(CallStatus::BadCall, m.static_ ? "a static method called on an object"
                                                 : "an instance method called without an object");
  if (self && (!cell || cell->domainId != id)) return Failed(CallStatus::BadCall, "a script object of another domain");
  return Failed(CallStatus::BadCall, "the method takes " + std::to_string(m.params_) + (m.vararg_ ? " or more" : "") +
                                         " argument(s), got " + std::to_string(n));
}

int RunProtected(lua_State* L, lua_CFunction f, void* ctx, int nresults, int nargs) {
  if (!lua_checkstack(L, 3)) return LUA_ERRMEM;  // nothing pushed: callers restore the top
  const int base = lua_gettop(L) - nargs;
  lua_pushcfunction(L, MessageHandler);
  lua_pushcfunction(L, f);
  lua_pushlightuserdata(L, ctx);
  lua_rotate(L, base + 1, 3);  // [handler, f, ctx, args...]
  const int status = lua_pcall(L, 1 + nargs, nresults, base + 1);
  lua_remove(L, base + 1);
  return status;
}

int MessageHandler(lua_State* L) {
  const char* msg = nullptr;
  const int t = lua_type(L, 1);
  if (t == LUA_TSTRING || t == LUA_TNUMBER) {
    msg = lua_tostring(L, 1);
  } else if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
    msg = lua_tostring(L, -1);
  } else {
    msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  luaL_traceback(L, L, msg, 1);
  return 1;
}

std::string ErrorText(lua_State* L, int idx) {
  if (lua_type(L, idx) == LUA_TSTRING) {
    size_t len = 0;
    const char* p = lua_tolstring(L, idx, &len);
    return std::string(p, len);
  }
  return std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
}

}  // namespace script::detail
