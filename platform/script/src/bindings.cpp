// Compiled functions called from Lua, and the class registration hook of the prelude.
#include <algorithm>
#include <cstdint>
#include <string>

#include "state.h"

namespace script::detail {
namespace {

enum class Outcome { Result, Raise };

// The list of this nesting level, empty on return (its values released).
class ArgsLease {
 public:
  explicit ArgsLease(State& s) : s_(s) {
    if (s_.bindingDepth == s_.bindingArgs.size()) s_.bindingArgs.emplace_back();
    list = &s_.bindingArgs[s_.bindingDepth++];
  }
  ~ArgsLease() {
    list->clear();
    --s_.bindingDepth;
  }
  ArgsLease(const ArgsLease&) = delete;
  ArgsLease& operator=(const ArgsLease&) = delete;
  engine::ValueList* list;

 private:
  State& s_;
};

std::string ArgumentError(const BindingEntry& b, int index, const std::string& why) {
  return "bad argument #" + std::to_string(index) + " to '" + b.name + "' (" + why + ")";
}

// "bad argument #2 (...)" from a typed binding names the binding the way Lua's own do.
std::string BindingMessage(const BindingEntry& b, const std::string& what) {
  const std::string prefix = "bad argument #";
  if (what.rfind(prefix, 0) == 0) {
    const size_t sp = what.find(' ', prefix.size());
    if (sp != std::string::npos) return what.substr(0, sp) + " to '" + b.name + "'" + what.substr(sp);
  }
  return b.name + ": " + what;
}

// Runs the binding. The C++ objects here live only across Lua calls that cannot raise or
// are protected, so this frame is never unwound. Leaves on top the results (`results` of
// them: one, or each value of a Results answer), or the error message to raise.
Outcome RunBinding(lua_State* L, State& s, const BindingEntry& b, int& results) {
  results = 1;
  const int n = lua_gettop(L);
  std::string err;
  engine::Value result;
  try {
    if (b.def.arity >= 0 && n != b.def.arity) {
      err = "'" + b.name + "' takes " + std::to_string(b.def.arity) + " argument(s), got " +
            std::to_string(n);
    } else {
      ArgsLease lease(s);
      engine::ValueList& args = *lease.list;
      args.resize(static_cast<size_t>(n));
      for (int i = 0; i < n && err.empty(); ++i) {
        const auto k = static_cast<size_t>(i) < b.def.kinds.size() ? b.def.kinds[static_cast<size_t>(i)]
                                                                   : engine::ValueKind::None;
        std::string why;
        if (!ReadSafely(L, s, i + 1, k, args[static_cast<size_t>(i)], why)) err = ArgumentError(b, i + 1, why);
      }
      if (err.empty()) result = b.def.fn(args);
    }
  } catch (const BindingError& e) {
    err = BindingMessage(b, e.what());
  } catch (const std::exception& e) {
    err = b.name + ": " + e.what();
  } catch (...) {
    err = b.name + ": unknown exception";
  }
  if (!err.empty()) {
    PushSafely(L, s, engine::Value(err));
    return Outcome::Raise;
  }
  if (const Results* many = result.TryGet<Results>()) {
    const int n = static_cast<int>(many->values.size());
    if (!lua_checkstack(L, n + 1)) {
      lua_pushliteral(L, "stack overflow");
      return Outcome::Raise;
    }
    for (int i = 0; i < n; ++i)
      if (PushSafely(L, s, many->values[static_cast<size_t>(i)]) != LUA_OK) return Outcome::Raise;
    results = n;
    return Outcome::Result;
  }
  return PushSafely(L, s, result) == LUA_OK ? Outcome::Result : Outcome::Raise;
}

// The fast form: one boxed object of the form's type, read in place. Only trivially
// destructible locals, and nothing here raises but the final push of a text.
// Only full userdata can carry a box metatable, so that test alone tells a box: the shared
// one, the first one of the form's type when it has fields (both by address), or one a box
// got for its read fields (marked). On success what was pushed stays under the result (only
// the top value is returned); a miss takes it off.
bool RunFast(lua_State* L, const State& s, const BindingEntry& b) {
  if (lua_gettop(L) != 1 || !lua_getmetatable(L, 1)) return false;
  const FastForm& fast = b.def.fast;
  const void* meta = lua_topointer(L, -1);
  bool boxed = meta == s.boxMeta || (b.fieldMeta && meta == b.fieldMeta);
  if (!boxed && s.fieldMark && lua_getmetatable(L, -1)) boxed = lua_topointer(L, -1) == s.fieldMark;
  const engine::ValuePayload* p = boxed ? static_cast<const engine::Value*>(lua_touserdata(L, 1))->payload() : nullptr;
  FastResult r;
  if (!p || !p->ptr || !p->type || (p->type != fast.type && *p->type != *fast.type) ||
      !fast.read(p->ptr.get(), fast.data.get(), r)) {
    lua_settop(L, 1);
    return false;
  }
  switch (r.kind) {
    case FastResult::Kind::Integer: lua_pushinteger(L, static_cast<lua_Integer>(r.i)); break;
    case FastResult::Kind::Number: lua_pushnumber(L, static_cast<lua_Number>(r.d)); break;
    case FastResult::Kind::Bool: lua_pushboolean(L, r.b ? 1 : 0); break;
    case FastResult::Kind::Text: lua_pushlstring(L, r.text.data(), r.text.size()); break;
  }
  return true;
}

int CallBinding(lua_State* L) {
  auto* b = static_cast<const BindingEntry*>(lua_touserdata(L, lua_upvalueindex(1)));
  State* s = b->state;
  const FastForm& fast = b->def.fast;
  if (fast.read && fast.type && RunFast(L, *s, *b)) return 1;
  if (fast.find && lua_gettop(L) == 1 && lua_isinteger(L, 1)) {
    const lua_Integer key = lua_tointeger(L, 1);
    if (key >= INT32_MIN && key <= INT32_MAX) {
      const std::type_info* type = nullptr;
      const void* object = fast.find(static_cast<int32_t>(key), type);
      // PushBoxOf takes at most three slots: within the LUA_MINSTACK a C function always has.
      if (object && PushBoxOf(L, *s, object, type, lua_upvalueindex(2))) return 1;
    }
  }
  if (b->def.fast.lookup && lua_gettop(L) == 1 && lua_isinteger(L, 1)) {
    const lua_Integer key = lua_tointeger(L, 1);
    if (key >= INT32_MIN && key <= INT32_MAX) {
      int status = LUA_OK;
      bool handled = false;
      {
        engine::Value v;
        handled = b->def.fast.lookup(static_cast<int32_t>(key), b->def.fast.data.get(), v);
        // A row that already has its box is pushed straight from the box cache.
        if (handled) {
          if (v.IsNone()) lua_pushnil(L);
          else if (!(v.kind() == engine::ValueKind::Payload && lua_checkstack(L, 2) && PushCachedBox(L, *s, v)))
            status = PushSafely(L, *s, v);
        }
      }
      if (handled) return status == LUA_OK ? 1 : lua_error(L);
    }
  }
  int results = 1;
  if (RunBinding(L, *s, *b, results) == Outcome::Result) return results;
  if (lua_type(L, -1) == LUA_TSTRING) {  // position of the script's call, as luaL_error gives
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

struct RegisterJob {
  State* s;
  BindingEntry* entry;
};

int RegisterTrampoline(lua_State* L) {
  auto* job = static_cast<RegisterJob*>(lua_touserdata(L, 1));
  lua_rawgeti(L, LUA_REGISTRYINDEX, job->s->nsSetRef);
  lua_pushlstring(L, job->entry->name.data(), job->entry->name.size());
  lua_pushlightuserdata(L, job->entry);
  PushRecentTable(L);  // for the look-ups that answer with a box Lua holds already
  lua_pushcclosure(L, CallBinding, 2);
  lua_pushvalue(L, -1);
  lua_insert(L, 2);  // kept for the field: [job, fn, nsSet, name, fn]
  lua_pushboolean(L, 1);
  lua_call(L, 3, 0);
  const FastForm& fast = job->entry->def.fast;
  if (fast.field && fast.type && fast.read) AddBoxField(L, *job->s, *job->entry, 2);
  return 0;
}

}  // namespace

bool RegisterBinding(State& s, std::string_view name, BindingDef def) {
  if (!s.L) return false;
  if (!def.fn) {
    s.Report("Binding '" + std::string(name) + "' has no function");
    return false;
  }
  s.bindings.push_back(BindingEntry{std::string(name), std::move(def), &s});
  Entry entry(s);
  RegisterJob job{&s, &s.bindings.back()};
  const int top = lua_gettop(s.L);
  const int status = RunProtected(s.L, RegisterTrampoline, &job, 0);
  if (status != LUA_OK) {
    const std::string why = ErrorText(s.L, -1);
    lua_settop(s.L, top);
    // The entry stays: its function may be reachable already (placed, but not made a field).
    s.Report("Could not register '" + std::string(name) + "': " + why);
    return false;
  }
  lua_settop(s.L, top);
  return true;
}

int NParamsFn(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_Debug ar;
  lua_pushvalue(L, 1);
  lua_getinfo(L, ">u", &ar);
  lua_pushinteger(L, ar.nparams);
  lua_pushboolean(L, ar.isvararg);
  return 2;
}

int RegisterClassFn(lua_State* L) {
  auto* s = static_cast<State*>(lua_touserdata(L, lua_upvalueindex(1)));
  luaL_checktype(L, 1, LUA_TSTRING);
  luaL_checktype(L, 2, LUA_TTABLE);
  luaL_checktype(L, 5, LUA_TTABLE);
  ClassEntry* base = nullptr;
  if (lua_type(L, 3) == LUA_TTABLE) {
    auto it = s->classByTable.find(lua_topointer(L, 3));
    if (it == s->classByTable.end()) return luaL_error(L, "the base is not a class");
    base = it->second;
  }
  lua_pushvalue(L, 2);
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);  // may raise: nothing of ours exists yet
  bool duplicate = false, failed = false;
  try {
    size_t len = 0;
    const char* name = lua_tolstring(L, 1, &len);  // a string already: not converted
    std::string fullName(name, len);
    if (s->classes.count(fullName)) {
      duplicate = true;
    } else {
      ClassEntry e;
      e.fullName = fullName;
      e.domainId = s->id;
      e.ref = ref;
      e.table = lua_topointer(L, 2);
      if (base) {
        e.base = base;
        e.baseName = base->fullName;
        e.compiledBase = base->compiledBase;
        e.interfaces = base->interfaces;
      }
      if (lua_type(L, 4) == LUA_TSTRING) e.compiledBase = lua_tostring(L, 4);
      const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, 5));
      for (lua_Integer i = 1; i <= count; ++i) {
        lua_rawgeti(L, 5, i);
        if (lua_type(L, -1) == LUA_TSTRING) {
          std::string iface = lua_tostring(L, -1);
          if (std::find(e.interfaces.begin(), e.interfaces.end(), iface) == e.interfaces.end())
            e.interfaces.push_back(std::move(iface));
        }
        lua_pop(L, 1);
      }
      auto [it, inserted] = s->classes.emplace(fullName, std::move(e));
      s->classByTable[it->second.table] = &it->second;
    }
  } catch (...) {
    failed = true;
  }
  if (duplicate || failed) {
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    return luaL_error(L, duplicate ? "class '%s' is already defined" : "out of memory defining class '%s'",
                      lua_tostring(L, 1));
  }
  return 0;
}

}  // namespace script::detail
