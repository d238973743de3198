#include "platform_script/domain.h"

#include <algorithm>

#include "engine/console.h"
#include "state.h"

namespace script {

using detail::Entry;
using detail::State;

namespace {

CallResult Closed() {
  CallResult r;
  r.status = CallStatus::BadCall;
  r.error = "the domain is closed";
  return r;
}

CallResult NotATable() {
  CallResult r;
  r.status = CallStatus::BadCall;
  r.error = "not a script table of this domain";
  return r;
}

CallResult NotFound(std::string what) {
  CallResult r;
  r.status = CallStatus::NotFound;
  r.error = std::move(what);
  return r;
}

const detail::ClassEntry* EntryOf(const State& s, const ClassInfo& cls) {
  return cls.domainId == s.id ? static_cast<const detail::ClassEntry*>(&cls) : nullptr;
}

struct ChunkJob {
  std::string_view bytes;
  const char* name;
};

// Loads and runs the chunk; the traceback handler of RunProtected covers both.
int LoadTrampoline(lua_State* L) {
  auto* job = static_cast<ChunkJob*>(lua_touserdata(L, 1));
  if (luaL_loadbufferx(L, job->bytes.data(), job->bytes.size(), job->name, "bt") != LUA_OK)
    return lua_error(L);
  lua_call(L, 0, 0);
  return 0;
}

struct FieldJob {
  State* s;
  int objRef;
  std::string_view name;
  const engine::Value* value;  // null: read
};

int FieldTrampoline(lua_State* L) {
  auto* job = static_cast<FieldJob*>(lua_touserdata(L, 1));
  lua_rawgeti(L, LUA_REGISTRYINDEX, job->objRef);
  lua_pushlstring(L, job->name.data(), job->name.size());
  if (!job->value) {
    lua_gettable(L, -2);
    return 1;
  }
  bool threw = false;
  try {
    detail::PushValue(L, *job->s, *job->value, 0);
  } catch (...) {
    threw = true;
  }
  if (threw) return luaL_error(L, "out of memory while converting a value");
  lua_settable(L, -3);
  return 0;
}

struct TextJob {
  int ref;
  std::string* out;
};

int TextTrampoline(lua_State* L) {
  auto* job = static_cast<TextJob*>(lua_touserdata(L, 1));
  lua_rawgeti(L, LUA_REGISTRYINDEX, job->ref);
  size_t len = 0;
  const char* p = luaL_tolstring(L, -1, &len);
  bool threw = false;
  try {
    job->out->assign(p, len);
  } catch (...) {
    threw = true;
  }
  if (threw) return luaL_error(L, "out of memory");
  return 0;
}

}  // namespace

const char* CallStatusName(CallStatus s) {
  switch (s) {
    case CallStatus::Ok: return "ok";
    case CallStatus::NotFound: return "not found";
    case CallStatus::ScriptError: return "script error";
    case CallStatus::CastError: return "cast error";
    case CallStatus::BadCall: return "bad call";
  }
  return "?";
}

bool ClassInfo::Extends(std::string_view compiledName) const {
  return compiledBase == compiledName ||
         std::find(interfaces.begin(), interfaces.end(), compiledName) != interfaces.end();
}

bool ClassInfo::IsSubclassOf(const ClassInfo& other) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (c == &other) return true;
  return false;
}

void BindingSet::Add(std::string name, Binding fn) {
  BindingDef def;
  def.fn = std::move(fn);
  entries_.emplace_back(std::move(name), std::move(def));
}

void BindingSet::Add(std::string name, BindingDef def) { entries_.emplace_back(std::move(name), std::move(def)); }

Domain::Domain() : state_(std::make_shared<State>()) { state_->self = state_; }

Domain::~Domain() {
  // Dropped from inside one of its own calls (a binding, say): closed when that call returns.
  if (state_ && state_->depth > 0) state_->selfKeep = std::move(state_);
}

bool Domain::open() const { return state_->L != nullptr; }
uint64_t Domain::id() const { return state_->id; }

CallResult Domain::Load(std::string_view bytes, std::string_view chunkName) {
  State& s = *state_;
  if (!s.L) return Closed();
  Entry entry(s);
  const std::string name = "=" + std::string(chunkName);
  ChunkJob job{bytes, name.c_str()};
  const int top = lua_gettop(s.L);
  CallResult r;
  if (detail::RunProtected(s.L, LoadTrampoline, &job, 0) != LUA_OK) {
    r.status = CallStatus::ScriptError;
    r.error = detail::ErrorText(s.L, -1);
  }
  lua_settop(s.L, top);
  return r;
}

const ClassInfo* Domain::FindClass(std::string_view fullName) const {
  auto it = state_->classes.find(fullName);
  return it == state_->classes.end() ? nullptr : &it->second;
}

std::vector<std::string> Domain::ClassNames() const {
  std::vector<std::string> names;
  names.reserve(state_->classes.size());
  for (const auto& [name, e] : state_->classes) names.push_back(name);
  return names;
}

const ClassInfo* Domain::ClassOf(const ScriptObject& obj) const {
  const detail::RefCell* c = State::Cell(obj);
  return c && c->domainId == state_->id ? c->cls : nullptr;
}

CallResult Domain::CreateInstance(std::string_view fullName) {
  State& s = *state_;
  if (!s.L) return Closed();
  const ClassInfo* cls = FindClass(fullName);
  if (!cls) return NotFound("no script class '" + std::string(fullName) + "'");
  return s.CallRef(s.newRef, static_cast<const detail::ClassEntry*>(cls)->ref, {},
                   engine::ValueKind::Payload);
}

std::optional<MethodHandle> Domain::FindMethod(const ClassInfo& cls, std::string_view name, int paramCount) {
  const detail::ClassEntry* e = EntryOf(*state_, cls);
  return e ? state_->Lookup(*e, name, paramCount, false) : std::nullopt;
}

std::optional<MethodHandle> Domain::FindMethod(const ScriptObject& obj, std::string_view name, int paramCount) {
  const ClassInfo* cls = ClassOf(obj);
  return cls ? FindMethod(*cls, name, paramCount) : std::nullopt;
}

std::optional<MethodHandle> Domain::FindStaticMethod(const ClassInfo& cls, std::string_view name, int paramCount) {
  const detail::ClassEntry* e = EntryOf(*state_, cls);
  return e ? state_->Lookup(*e, name, paramCount, true) : std::nullopt;
}

CallResult Domain::Invoke(const MethodHandle& m, const ScriptObject& self, Args args, engine::ValueKind expect) {
  return state_->InvokeHandle(m, &self, args, expect);
}

CallResult Domain::InvokeForEffect(const MethodHandle& m, const ScriptObject& self, Args args) {
  return state_->InvokeHandle(m, &self, args, engine::ValueKind::None, true);
}

CallResult Domain::InvokeStatic(const MethodHandle& m, Args args, engine::ValueKind expect) {
  return state_->InvokeHandle(m, nullptr, args, expect);
}

CallResult Domain::InvokeStatic(std::string_view className, std::string_view method, Args args,
                                engine::ValueKind expect) {
  if (!open()) return Closed();
  const ClassInfo* cls = FindClass(className);
  if (!cls) return NotFound("no script class '" + std::string(className) + "'");
  auto m = FindStaticMethod(*cls, method, static_cast<int>(args.size()));
  if (!m)
    return NotFound("no static method " + std::string(className) + "." + std::string(method) + " taking " +
                    std::to_string(args.size()) + " argument(s)");
  return state_->InvokeHandle(*m, nullptr, args, expect);
}

CallResult Domain::InvokeMethod(const ScriptObject& self, std::string_view method, Args args,
                                engine::ValueKind expect) {
  if (!open()) return Closed();
  const ClassInfo* cls = ClassOf(self);
  if (!cls) return NotFound("not an instance of a script class of this domain");
  auto m = FindMethod(*cls, method, static_cast<int>(args.size()));
  if (!m)
    return NotFound("no method " + cls->fullName + ":" + std::string(method) + " taking " +
                    std::to_string(args.size()) + " argument(s)");
  return state_->InvokeHandle(*m, &self, args, expect);
}

CallResult Domain::Call(const ScriptObject& fn, Args args, engine::ValueKind expect) {
  const detail::RefCell* c = State::Cell(fn);
  if (!c || c->domainId != state_->id) {
    CallResult r;
    r.status = CallStatus::BadCall;
    r.error = "not a script value of this domain";
    return r;
  }
  return state_->CallRef(c->ref, LUA_NOREF, args, expect);
}

std::string Domain::ToString(const ScriptObject& obj) {
  State& s = *state_;
  const detail::RefCell* c = State::Cell(obj);
  if (!s.L || !c || c->domainId != s.id) return std::string();
  Entry entry(s);  // the script's ToString may drop the domain: it closes when this returns
  if (const ClassInfo* cls = c->cls) {
    if (auto m = FindMethod(*cls, "ToString", 0)) {
      CallResult r = s.InvokeHandle(*m, &obj, {}, engine::ValueKind::None);
      if (r.ok()) {
        if (auto* text = r.value.TryGet<std::string>()) return *text;
        return r.value.ToString();
      }
      s.Report(cls->fullName + ".ToString failed: " + r.error);
    }
    return cls->fullName;
  }
  std::string text;
  TextJob job{c->ref, &text};
  const int top = lua_gettop(s.L);
  if (detail::RunProtected(s.L, TextTrampoline, &job, 0) != LUA_OK) text.clear();
  lua_settop(s.L, top);
  return text;
}

CallResult Domain::GetField(const ScriptObject& obj, std::string_view name, engine::ValueKind expect) {
  State& s = *state_;
  const detail::RefCell* c = State::Cell(obj);
  if (!s.L) return Closed();
  if (!c || c->domainId != s.id || c->luaType != LUA_TTABLE) return NotATable();
  Entry entry(s);
  FieldJob job{&s, c->ref, name, nullptr};
  const int top = lua_gettop(s.L);
  CallResult r;
  if (detail::RunProtected(s.L, FieldTrampoline, &job, 1) != LUA_OK) {
    r.status = CallStatus::ScriptError;
    r.error = detail::ErrorText(s.L, -1);
  } else if (!detail::ReadSafely(s.L, s, -1, expect, r.value, r.error)) {
    r.status = CallStatus::CastError;
    r.value = engine::Value();
  }
  lua_settop(s.L, top);
  return r;
}

CallResult Domain::SetField(const ScriptObject& obj, std::string_view name, const engine::Value& v) {
  State& s = *state_;
  const detail::RefCell* c = State::Cell(obj);
  if (!s.L) return Closed();
  if (!c || c->domainId != s.id || c->luaType != LUA_TTABLE) return NotATable();
  CallResult r;
  Entry entry(s);
  FieldJob job{&s, c->ref, name, &v};
  const int top = lua_gettop(s.L);
  if (detail::RunProtected(s.L, FieldTrampoline, &job, 0) != LUA_OK) {
    r.status = CallStatus::ScriptError;
    r.error = detail::ErrorText(s.L, -1);
  }
  lua_settop(s.L, top);
  return r;
}

namespace {

struct ArrayJob {
  State* s;
  int objRef;
  const engine::ValueList* items;
};

int ArrayTrampoline(lua_State* L) {
  auto* job = static_cast<ArrayJob*>(lua_touserdata(L, 1));
  lua_rawgeti(L, LUA_REGISTRYINDEX, job->objRef);
  const lua_Integer old = static_cast<lua_Integer>(lua_rawlen(L, -1));
  const lua_Integer n = static_cast<lua_Integer>(job->items->size());
  for (lua_Integer i = 0; i < n; ++i) {
    bool threw = false;
    try {
      detail::PushValue(L, *job->s, (*job->items)[static_cast<size_t>(i)], 0);
    } catch (...) {
      threw = true;
    }
    if (threw) return luaL_error(L, "out of memory while converting a value");
    lua_rawseti(L, -2, i + 1);
  }
  for (lua_Integer i = old; i > n; --i) {  // from the end, so the length shrinks with it
    lua_pushnil(L);
    lua_rawseti(L, -2, i);
  }
  return 0;
}

}  // namespace

CallResult Domain::GetArray(const ScriptObject& obj) {
  State& s = *state_;
  const detail::RefCell* c = State::Cell(obj);
  if (!s.L) return Closed();
  if (!c || c->domainId != s.id || c->luaType != LUA_TTABLE) return NotATable();
  CallResult r;
  Entry entry(s);
  const int top = lua_gettop(s.L);
  if (!lua_checkstack(s.L, 3)) {
    r.status = CallStatus::ScriptError;
    r.error = "stack overflow";
    return r;
  }
  lua_rawgeti(s.L, LUA_REGISTRYINDEX, c->ref);
  const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(s.L, -1));
  engine::ValueList items(static_cast<size_t>(n));
  for (lua_Integer i = 1; i <= n && r.ok(); ++i) {
    // Tables stay themselves (the caller may hand them back), the rest as they are.
    const int type = lua_rawgeti(s.L, top + 1, i);
    const auto kind = type == LUA_TTABLE ? engine::ValueKind::Payload : engine::ValueKind::None;
    if (!detail::ReadSafely(s.L, s, -1, kind, items[static_cast<size_t>(i - 1)], r.error))
      r.status = CallStatus::CastError;
    lua_settop(s.L, top + 1);
  }
  lua_settop(s.L, top);
  if (r.ok()) r.value = engine::Value(std::move(items));
  return r;
}

CallResult Domain::SetArray(const ScriptObject& obj, const engine::ValueList& items) {
  State& s = *state_;
  const detail::RefCell* c = State::Cell(obj);
  if (!s.L) return Closed();
  if (!c || c->domainId != s.id || c->luaType != LUA_TTABLE) return NotATable();
  CallResult r;
  Entry entry(s);
  ArrayJob job{&s, c->ref, &items};
  const int top = lua_gettop(s.L);
  if (detail::RunProtected(s.L, ArrayTrampoline, &job, 0) != LUA_OK) {
    r.status = CallStatus::ScriptError;
    r.error = detail::ErrorText(s.L, -1);
  }
  lua_settop(s.L, top);
  return r;
}

bool Domain::Register(std::string_view dottedName, Binding fn) {
  BindingDef def;
  def.fn = std::move(fn);
  return Register(dottedName, std::move(def));
}

bool Domain::Register(std::string_view dottedName, BindingDef def) {
  return detail::RegisterBinding(*state_, dottedName, std::move(def));
}

bool Domain::Install(const BindingSet& set) {
  bool all = true;
  for (const auto& [name, def] : set.entries()) all = Register(name, def) && all;
  return all;
}

void Domain::SetErrorSink(ErrorSink sink) { state_->errorSink = std::move(sink); }

void Domain::Collect() {
  State& s = *state_;
  if (!s.L) return;
  Entry entry(s);
  lua_gc(s.L, LUA_GCCOLLECT);
  s.DrainUnrefs();  // finalizers of the collection may have released references
}

LookupStats Domain::lookupStats() const { return state_->stats; }
int64_t Domain::liveReferences() const { return state_->liveRefs; }

size_t Domain::memoryBytes() const {
  if (!state_->L) return 0;
  return static_cast<size_t>(lua_gc(state_->L, LUA_GCCOUNT, 0)) * 1024 +
         static_cast<size_t>(lua_gc(state_->L, LUA_GCCOUNTB, 0));
}

}  // namespace script
