// engine::Value <-> Lua. Pushing may raise (allocation), so PushValue runs in protected code;
// its frames hold only references and numbers. Reading raises only when it makes a
// reference, and builds into caller-owned values so an unwinding frame owns nothing.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <typeindex>
#include <typeinfo>

#include "state.h"

namespace script::detail {
namespace {

using engine::Value;
using engine::ValueKind;
using engine::ValueList;

int g_boxMetaKey;     // registry key of the boxed-value metatable
int g_boxCacheKey;    // registry key of the box cache: payload object -> its box, weak values
int g_boxRecentKey;   // registry key of the recent boxes: a direct-mapped hint, weak values
int g_fieldMarkKey;   // registry key of the metatable of every field box's metatable
int g_cellsBoxKey;    // key under which a box's table of read fields holds the box

// The recent boxes sit in an array part indexed by a hash of the object's address, so a hit
// costs an array read instead of a hash look-up. Only boxes the cache holds enter it, so a
// hit answers exactly what the cache would.

// The box at idx holds this object as the same type. A payload of another type at that address
// (a member, a base part) gets a box of its own. Type pointers first: type_info's operator==
// may compare names.
bool HoldsSame(lua_State* L, int idx, const engine::ValuePayload& p) {
  const engine::ValuePayload* cached = static_cast<const Value*>(lua_touserdata(L, idx))->payload();
  return cached && cached->ptr == p.ptr && cached->type && p.type &&
         (cached->type == p.type || *cached->type == *p.type);
}

bool Fail(std::string& err, ValueKind expect, const char* got) {
  err = std::string(Value::KindName(expect)) + " expected, got " + got;
  return false;
}

float ToFloat(double d) {
  // Out of float range is undefined for a cast; IEEE would give infinity.
  if (d > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (d < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

bool FitsInt32(lua_Integer i) {
  return i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max();
}

const Value* Boxed(lua_State* L, const State& s, int idx) {
  if (!lua_checkstack(L, 2) || !lua_getmetatable(L, idx)) return nullptr;
  const bool ours = IsBoxMeta(L, s);
  lua_pop(L, 1);
  return ours ? static_cast<const Value*>(lua_touserdata(L, idx)) : nullptr;
}

bool ReadNumber(lua_State* L, int idx, ValueKind expect, Value& out, std::string& err) {
  if (lua_isinteger(L, idx)) {
    const lua_Integer i = lua_tointeger(L, idx);
    switch (expect) {
      case ValueKind::None:
        out = FitsInt32(i) ? Value(static_cast<int32_t>(i)) : Value(static_cast<int64_t>(i));
        return true;
      case ValueKind::Int32:
        if (!FitsInt32(i)) return Fail(err, expect, "an integer out of its range");
        out = Value(static_cast<int32_t>(i));
        return true;
      case ValueKind::Int64: out = Value(static_cast<int64_t>(i)); return true;
      case ValueKind::Float: out = Value(static_cast<float>(i)); return true;
      case ValueKind::Double: out = Value(static_cast<double>(i)); return true;
      default: return Fail(err, expect, "number");
    }
  }
  const lua_Number d = lua_tonumber(L, idx);
  switch (expect) {
    case ValueKind::None:
    case ValueKind::Double: out = Value(static_cast<double>(d)); return true;
    case ValueKind::Float: out = Value(ToFloat(d)); return true;
    case ValueKind::Int32:
    case ValueKind::Int64: {
      int isInt = 0;
      const lua_Integer i = lua_tointegerx(L, idx, &isInt);  // exact integral floats only
      if (!isInt) return Fail(err, expect, "a number without integer representation");
      if (expect == ValueKind::Int32) {
        if (!FitsInt32(i)) return Fail(err, expect, "an integer out of its range");
        out = Value(static_cast<int32_t>(i));
      } else {
        out = Value(static_cast<int64_t>(i));
      }
      return true;
    }
    default: return Fail(err, expect, "number");
  }
}

// An array when the keys are exactly 1..n, or integers within 1..n with n in field "n".
bool ArrayLength(lua_Integer count, lua_Integer maxKey, lua_Integer nField, lua_Integer& n) {
  if (nField >= 0) {
    if (nField < maxKey || nField > kMaxArray) return false;
    n = nField;
    return true;
  }
  if (count != maxKey) return false;
  n = maxKey;
  return true;
}

bool ScanArray(lua_State* L, int idx, lua_Integer& n) {
  lua_Integer count = 0, maxKey = 0, nField = -1;
  bool ok = true;
  lua_pushnil(L);
  while (lua_next(L, idx)) {
    const int kt = lua_type(L, -2);
    if (kt == LUA_TNUMBER && lua_isinteger(L, -2)) {
      const lua_Integer k = lua_tointeger(L, -2);
      if (k < 1 || k > kMaxArray) ok = false;
      else {
        ++count;
        if (k > maxKey) maxKey = k;
      }
    } else if (kt == LUA_TSTRING) {
      size_t len = 0;
      const char* key = lua_tolstring(L, -2, &len);  // a string already: not converted
      if (len == 1 && key[0] == 'n' && lua_isinteger(L, -1)) nField = lua_tointeger(L, -1);
      else ok = false;
    } else {
      ok = false;
    }
    lua_pop(L, 1);
    if (!ok) {
      lua_pop(L, 1);
      return false;
    }
  }
  return ArrayLength(count, maxKey, nField, n);
}

bool ReadTable(lua_State* L, State& s, int idx, ValueKind expect, Value& out, std::string& err,
               int depth) {
  if (lua_getmetatable(L, idx)) {
    const bool isClass = s.classByTable.count(lua_topointer(L, -1)) != 0;
    lua_pop(L, 1);
    if (isClass) {
      if (expect != ValueKind::None && expect != ValueKind::Payload)
        return Fail(err, expect, "script object");
      State::MakeObject(L, s, idx, out);
      return true;
    }
  }
  if (expect == ValueKind::Payload) {
    State::MakeObject(L, s, idx, out);
    return true;
  }
  if (expect != ValueKind::None && expect != ValueKind::Array) return Fail(err, expect, "table");
  lua_Integer n = 0;
  if (!lua_checkstack(L, 4)) return Fail(err, expect, "a table nested too deeply");
  if (!ScanArray(L, idx, n)) {
    if (expect == ValueKind::Array) return Fail(err, expect, "a table that is not a sequence");
    State::MakeObject(L, s, idx, out);
    return true;
  }
  if (depth >= kMaxDepth) return Fail(err, expect, "a table nested too deeply");
  out = Value(ValueList(static_cast<size_t>(n)));
  // Made just above from a non-const list and not shared yet: filled in place.
  auto& list = const_cast<ValueList&>(out.As<ValueList>());
  for (lua_Integer i = 1; i <= n; ++i) {
    lua_rawgeti(L, idx, i);
    const bool ok = ReadValue(L, s, -1, ValueKind::None, list[static_cast<size_t>(i - 1)], err, depth + 1);
    lua_pop(L, 1);
    if (!ok) return false;
  }
  return true;
}

// Boxed values: compiled payloads (and kinds this bridge does not know) ride in full userdata.
int BoxGc(lua_State* L) {
  auto* v = static_cast<Value*>(lua_touserdata(L, 1));
  std::destroy_at(v);
  new (v) Value();  // a resurrected box reads as none
  return 0;
}

int BoxEq(lua_State* L) {
  auto* a = static_cast<const Value*>(lua_touserdata(L, 1));
  auto* b = static_cast<const Value*>(lua_touserdata(L, 2));
  bool eq = false;
  try {
    eq = a && b && *a == *b;
  } catch (...) {
    eq = false;
  }
  lua_pushboolean(L, eq);
  return 1;
}

int BoxToString(lua_State* L) {
  auto* v = static_cast<const Value*>(lua_touserdata(L, 1));
  int status = LUA_OK;
  {
    std::string text;
    try {
      text = std::string("engine.") + Value::KindName(v->kind()) + ": " + v->ToString();
    } catch (...) {
      text = "engine value";
    }
    auto* s = static_cast<State*>(lua_touserdata(L, lua_upvalueindex(1)));
    status = PushSafely(L, *s, Value(text));
  }
  if (status != LUA_OK) return lua_error(L);
  return 1;
}

// Boxes with fields. A new box gets its type's metatable, whose __index reads fields through
// their getters. The first field read gives the box a table of the fields read so far and a
// metatable of its own whose __index is that table, so every later read of a field is two
// table look-ups inside Lua, with no call into compiled code. A name that is no field reads
// the class's namespace (its methods); nothing can be written. The cells table is reachable
// only through the box's metatable, which scripts cannot get (__metatable).

// Upvalues: 1 the fields (name -> getter), 2 the namespace, 3 the cells' metatable.
// Argument 1 is the box on its first field read, its cells table after.
int FieldIndex(lua_State* L) {
  lua_settop(L, 2);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TFUNCTION) {  // 3
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(2));
    return 1;
  }
  if (lua_type(L, 1) == LUA_TUSERDATA) {
    lua_createtable(L, 0, 4);  // 4: the cells
    lua_pushvalue(L, lua_upvalueindex(3));
    lua_setmetatable(L, 4);
    lua_pushvalue(L, 1);
    lua_rawsetp(L, 4, &g_cellsBoxKey);
    lua_getmetatable(L, 1);    // 5: the type's metatable
    lua_createtable(L, 0, 7);  // 6: the box's own, the same but reading the cells
    lua_pushnil(L);
    while (lua_next(L, 5)) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, 6);
    }
    lua_pushvalue(L, 4);
    lua_setfield(L, 6, "__index");
    lua_getmetatable(L, 5);  // the field mark
    lua_setmetatable(L, 6);
    lua_pushvalue(L, 6);
    lua_setmetatable(L, 1);  // the box stays marked for finalising: both have __gc
    lua_settop(L, 4);
    lua_pushvalue(L, 1);  // 5: the box
  } else {
    lua_pushvalue(L, 1);                // 4: the cells
    lua_rawgetp(L, 1, &g_cellsBoxKey);  // 5: the box
  }
  lua_pushvalue(L, 3);
  lua_insert(L, 5);
  lua_call(L, 1, 1);  // 5: the getter's answer
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 5);
  lua_rawset(L, 4);
  return 1;
}

// Upvalue 1: the class name.
int FieldWrite(lua_State* L) {
  luaL_where(L, 1);  // where the script wrote
  if (lua_type(L, 2) == LUA_TSTRING)
    lua_pushfstring(L, "cannot set '%s': %s fields are read-only", lua_tostring(L, 2), lua_tostring(L, lua_upvalueindex(1)));
  else
    lua_pushfstring(L, "cannot set a %s key: %s fields are read-only", luaL_typename(L, 2), lua_tostring(L, lua_upvalueindex(1)));
  lua_concat(L, 2);
  return lua_error(L);
}

// The metatable a new box of v gets: its type's when the type has fields.
void PushNewBoxMeta(lua_State* L, const State& s, const Value& v) {
  const engine::ValuePayload* p = v.payload();
  if (p && p->ptr && p->type && !s.fieldClasses.empty()) {
    const auto it = s.fieldClasses.find(std::type_index(*p->type));
    if (it != s.fieldClasses.end()) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, it->second.meta);
      return;
    }
  }
  lua_rawgetp(L, LUA_REGISTRYINDEX, &g_boxMetaKey);
}

// A compiled object keeps one box while the box lives in Lua, so a crossing with an object
// that crossed before makes nothing new; the cache's values are weak, and a box that is
// collected leaves it before its finaliser runs.
void PushBoxed(lua_State* L, State& s, const Value& v) {
  if (PushCachedBox(L, s, v)) return;
  PushNewBoxMeta(L, s, v);
  void* mem = lua_newuserdatauv(L, sizeof(Value), 0);  // may raise: nothing built yet
  new (mem) Value(v);
  lua_insert(L, -2);
  lua_setmetatable(L, -2);  // from here the box owns the copy
  if (const engine::ValuePayload* p = v.payload(); p && p->ptr) {
    // A live box of another type at that address keeps its place; this one goes uncached.
    lua_rawgetp(L, LUA_REGISTRYINDEX, &g_boxCacheKey);
    const bool free = lua_rawgetp(L, -1, p->ptr.get()) == LUA_TNIL;
    lua_pop(L, 1);
    if (free) {
      lua_pushvalue(L, -2);
      lua_rawsetp(L, -2, p->ptr.get());  // may raise (table growth): the box is on the stack already
      const int slot = RecentSlot(p->ptr.get());
      lua_rawgetp(L, LUA_REGISTRYINDEX, &g_boxRecentKey);
      lua_pushvalue(L, -3);
      lua_rawseti(L, -2, slot);  // an array slot: no growth
      lua_pop(L, 1);
      s.recentBoxes[static_cast<size_t>(slot - 1)] = {p->ptr.get(), p->type};
    }
    lua_pop(L, 1);
  }
}

void PushObject(lua_State* L, State& s, const ScriptObject& o) {
  const RefCell* c = State::Cell(o);
  if (!c || c->domainId != s.id) luaL_error(L, "a script object of another domain cannot cross");
  lua_rawgeti(L, LUA_REGISTRYINDEX, c->ref);
}

struct PushJob {
  State* s;
  const Value* v;
};

int PushTrampoline(lua_State* L) {
  auto* job = static_cast<PushJob*>(lua_touserdata(L, 1));
  bool threw = false;
  try {
    PushValue(L, *job->s, *job->v, 0);
  } catch (...) {
    threw = true;
  }
  if (threw) return luaL_error(L, "out of memory while converting a value");
  return 1;
}

struct ReadJob {
  State* s;
  int idx;
  ValueKind expect;
  Value* out;
  std::string* err;
  bool ok;
};

int ReadTrampoline(lua_State* L) {
  auto* job = static_cast<ReadJob*>(lua_touserdata(L, 1));
  bool threw = false;
  try {
    job->ok = ReadValue(L, *job->s, job->idx, job->expect, *job->out, *job->err, 0);
  } catch (...) {
    threw = true;
  }
  if (threw) return luaL_error(L, "out of memory while converting a value");
  return 0;
}

}  // namespace

bool PushCachedBox(lua_State* L, State& s, const Value& v, int caches) {
  const engine::ValuePayload* p = v.payload();
  if (!p || !p->ptr) return false;
  void* key = p->ptr.get();
  if (caches == 0) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &g_boxCacheKey);
    if (lua_rawgetp(L, -1, key) == LUA_TUSERDATA && HoldsSame(L, -1, *p)) {
      lua_replace(L, -2);
      return true;
    }
    lua_pop(L, 2);
    return false;
  }
  if (PushRecentBox(L, s, *p, caches)) return true;
  const int slot = RecentSlot(key);
  if (lua_rawgetp(L, caches + 1, key) == LUA_TUSERDATA && HoldsSame(L, -1, *p)) {
    lua_pushvalue(L, -1);
    lua_rawseti(L, caches, slot);  // an array slot: no growth, cannot raise
    s.recentBoxes[static_cast<size_t>(slot - 1)] = {key, p->type};
    return true;
  }
  lua_pop(L, 1);
  return false;
}

void PushRecentTable(lua_State* L) { lua_rawgetp(L, LUA_REGISTRYINDEX, &g_boxRecentKey); }

bool PushBoxOf(lua_State* L, State& s, const void* object, const std::type_info* type, int recentTable) {
  if (!object || !type) return false;
  const int slot = RecentSlot(object);
  const RecentBox& recent = s.recentBoxes[static_cast<size_t>(slot - 1)];
  // The box pushed last time for this slot, unless the collector took it since.
  if (recent.object == object && recent.type == type) {
    if (lua_rawgeti(L, recentTable, slot) == LUA_TUSERDATA) return true;
    lua_pop(L, 1);
  }
  lua_rawgetp(L, LUA_REGISTRYINDEX, &g_boxCacheKey);
  if (lua_rawgetp(L, -1, object) == LUA_TUSERDATA) {
    const engine::ValuePayload* cached = static_cast<const Value*>(lua_touserdata(L, -1))->payload();
    if (cached && cached->ptr.get() == object && cached->type && (cached->type == type || *cached->type == *type)) {
      lua_replace(L, -2);
      lua_pushvalue(L, -1);
      lua_rawseti(L, recentTable, slot);  // an array slot: no growth, cannot raise
      s.recentBoxes[static_cast<size_t>(slot - 1)] = {object, cached->type};
      return true;
    }
  }
  lua_pop(L, 2);
  return false;
}

void PushBoxCaches(lua_State* L) {
  lua_rawgetp(L, LUA_REGISTRYINDEX, &g_boxRecentKey);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &g_boxCacheKey);
}

const ScriptObject* ScriptObjectOf(const engine::ValuePayload* p) {
  if (!p || !p->type || (p->type != &typeid(ScriptObject) && *p->type != typeid(ScriptObject))) return nullptr;
  return static_cast<const ScriptObject*>(p->ptr.get());
}

bool IsSimple(const State& s, const Value& v) {
  switch (v.kind()) {
    case ValueKind::None:
    case ValueKind::Bool:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Float:
    case ValueKind::Double: return true;
    case ValueKind::Payload: {
      const ScriptObject* o = ScriptObjectOf(v.payload());
      const RefCell* c = o ? State::Cell(*o) : nullptr;
      return c && c->domainId == s.id;
    }
    default: return false;
  }
}

void PushSimple(lua_State* L, const Value& v) {
  switch (v.kind()) {
    case ValueKind::Bool: lua_pushboolean(L, *v.TryGet<bool>()); return;
    case ValueKind::Int32: lua_pushinteger(L, *v.TryGet<int32_t>()); return;
    case ValueKind::Int64: lua_pushinteger(L, *v.TryGet<int64_t>()); return;
    case ValueKind::Float: lua_pushnumber(L, static_cast<lua_Number>(*v.TryGet<float>())); return;
    case ValueKind::Double: lua_pushnumber(L, *v.TryGet<double>()); return;
    case ValueKind::Payload: lua_rawgeti(L, LUA_REGISTRYINDEX, State::Cell(*AsScriptObject(v))->ref); return;
    default: lua_pushnil(L); return;
  }
}

static void PushTableCopy(lua_State* L, State& s, const TableCopy& t, int depth) {
  if (depth >= kMaxDepth) luaL_error(L, "value nested too deeply");
  lua_createtable(L, 0, t.entries.size() > static_cast<size_t>(kMaxArray) ? static_cast<int>(kMaxArray)
                                                                          : static_cast<int>(t.entries.size()));
  for (const auto& [key, value] : t.entries) {
    switch (key.kind()) {
      case ValueKind::String:
      case ValueKind::Int32:
      case ValueKind::Int64:
      case ValueKind::Float:
      case ValueKind::Double: break;
      default: continue;
    }
    if (value.IsNone()) continue;
    PushValue(L, s, key, depth + 1);
    if (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) != lua_tonumber(L, -1)) {  // NaN is no key
      lua_pop(L, 1);
      continue;
    }
    PushValue(L, s, value, depth + 1);
    lua_rawset(L, -3);
  }
}

void PushValue(lua_State* L, State& s, const Value& v, int depth) {
  luaL_checkstack(L, 4, "value nested too deeply");
  switch (v.kind()) {
    case ValueKind::None:
    case ValueKind::Bool:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Float:
    case ValueKind::Double: PushSimple(L, v); return;
    case ValueKind::String: {
      const std::string& str = *v.TryGet<std::string>();
      lua_pushlstring(L, str.data(), str.size());
      return;
    }
    case ValueKind::Array: {
      if (depth >= kMaxDepth) luaL_error(L, "value nested too deeply");
      const ValueList& list = *v.TryGet<ValueList>();
      bool holes = false;
      for (const Value& e : list) holes = holes || e.IsNone();
      const int narr = list.size() > static_cast<size_t>(kMaxArray) ? static_cast<int>(kMaxArray)
                                                                     : static_cast<int>(list.size());
      lua_createtable(L, narr, holes ? 1 : 0);
      lua_Integer i = 0;
      for (const Value& e : list) {
        PushValue(L, s, e, depth + 1);
        lua_rawseti(L, -2, ++i);
      }
      if (holes) {  // the count keeps trailing and inner nones
        lua_pushinteger(L, static_cast<lua_Integer>(list.size()));
        lua_setfield(L, -2, "n");
      }
      return;
    }
    default:
      if (const ScriptObject* o = AsScriptObject(v)) PushObject(L, s, *o);
      else if (const TableCopy* t = AsTableCopy(v)) PushTableCopy(L, s, *t, depth);
      else PushBoxed(L, s, v);
      return;
  }
}

int PushSafely(lua_State* L, State& s, const Value& v) {
  if (IsSimple(s, v)) {
    if (!lua_checkstack(L, 1)) return LUA_ERRMEM;
    PushSimple(L, v);
    return LUA_OK;
  }
  if (v.kind() == ValueKind::Payload) {
    if (!lua_checkstack(L, 2)) return LUA_ERRMEM;
    if (PushCachedBox(L, s, v)) return LUA_OK;
  }
  PushJob job{&s, &v};
  return RunProtected(L, PushTrampoline, &job, 1);
}

namespace {

// Values that need neither a reference nor a push; idx may be relative.
bool ReadScalar(lua_State* L, int idx, int type, ValueKind expect, Value& out, std::string& err) {
  switch (type) {
    case LUA_TNONE:
    case LUA_TNIL:
      if (IsNumberKind(expect)) return Fail(err, expect, "nil");
      out = Value();
      return true;
    case LUA_TBOOLEAN:
      if (expect != ValueKind::None && expect != ValueKind::Bool) return Fail(err, expect, "boolean");
      out = Value(lua_toboolean(L, idx) != 0);
      return true;
    case LUA_TNUMBER: return ReadNumber(L, idx, expect, out, err);
    case LUA_TSTRING: {
      if (expect != ValueKind::None && expect != ValueKind::String) return Fail(err, expect, "string");
      size_t len = 0;
      const char* p = lua_tolstring(L, idx, &len);
      out = Value(std::string(p, len));
      return true;
    }
    default:  // light userdata: nothing compiled code could use
      if (expect != ValueKind::None && expect != ValueKind::Payload)
        return Fail(err, expect, lua_typename(L, type));
      out = Value();
      return true;
  }
}

bool IsReferenceType(int t) {
  return t == LUA_TTABLE || t == LUA_TFUNCTION || t == LUA_TTHREAD || t == LUA_TUSERDATA;
}

}  // namespace

bool ReadValue(lua_State* L, State& s, int idx, ValueKind expect, Value& out, std::string& err,
               int depth) {
  idx = lua_absindex(L, idx);
  const int type = lua_type(L, idx);
  switch (type) {
    case LUA_TTABLE: return ReadTable(L, s, idx, expect, out, err, depth);
    case LUA_TUSERDATA:
      if (const Value* boxed = Boxed(L, s, idx)) {
        if (expect != ValueKind::None && expect != boxed->kind() && !boxed->IsNone())
          return Fail(err, expect, Value::KindName(boxed->kind()));
        out = *boxed;
        return true;
      }
      [[fallthrough]];
    case LUA_TFUNCTION:
    case LUA_TTHREAD:
      if (expect != ValueKind::None && expect != ValueKind::Payload)
        return Fail(err, expect, lua_typename(L, type));
      State::MakeObject(L, s, idx, out);
      return true;
    default: return ReadScalar(L, idx, type, expect, out, err);
  }
}

bool ReadSafely(lua_State* L, State& s, int idx, ValueKind expect, Value& out, std::string& err) {
  const int type = lua_type(L, idx);
  if (!IsReferenceType(type)) return ReadScalar(L, idx, type, expect, out, err);
  // A box makes no reference: its value is copied out without a protected call.
  if (type == LUA_TUSERDATA) {
    if (const Value* boxed = Boxed(L, s, idx)) {
      if (expect != ValueKind::None && expect != boxed->kind() && !boxed->IsNone())
        return Fail(err, expect, Value::KindName(boxed->kind()));
      out = *boxed;
      return true;
    }
  }
  idx = lua_absindex(L, idx);
  ReadJob job{&s, 2, expect, &out, &err, false};
  const int top = lua_gettop(L);
  if (!lua_checkstack(L, 1)) {
    err = "Lua stack overflow";
    return false;
  }
  lua_pushvalue(L, idx);
  const int status = RunProtected(L, ReadTrampoline, &job, 0, 1);
  if (status != LUA_OK) {
    err = ErrorText(L, -1);
    lua_settop(L, top);
    return false;
  }
  lua_settop(L, top);
  return job.ok;
}

void SetUpBoxes(lua_State* L, State& s) {
  lua_createtable(L, 0, 6);
  lua_pushcfunction(L, BoxGc);
  lua_setfield(L, -2, "__gc");
  lua_pushcfunction(L, BoxEq);
  lua_setfield(L, -2, "__eq");
  lua_pushlightuserdata(L, &s);
  lua_pushcclosure(L, BoxToString, 1);
  lua_setfield(L, -2, "__tostring");
  lua_pushliteral(L, "engine.Value");
  lua_setfield(L, -2, "__name");
  lua_pushliteral(L, "engine.Value");  // getmetatable answers this: scripts cannot reach __gc
  lua_setfield(L, -2, "__metatable");
  s.boxMeta = lua_topointer(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &g_boxMetaKey);
  lua_createtable(L, 0, 0);
  s.fieldMark = lua_topointer(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &g_fieldMarkKey);
  lua_createtable(L, 0, 1);  // weak values, shared by both caches
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_createtable(L, 0, 0);
  lua_pushvalue(L, -2);
  lua_setmetatable(L, -2);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &g_boxCacheKey);
  lua_createtable(L, kRecentBoxes, 0);  // the whole array part made now: stores never grow it
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &g_boxRecentKey);
}

void AddBoxField(lua_State* L, State& s, BindingEntry& b, int fn) {
  fn = lua_absindex(L, fn);
  const size_t dot = b.name.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == b.name.size())
    luaL_error(L, "a field needs a class and a name");
  const std::type_index type(*b.def.fast.type);
  const auto found = s.fieldClasses.find(type);
  int fields = found != s.fieldClasses.end() ? found->second.fields : LUA_NOREF;
  const void* metaTable = found != s.fieldClasses.end() ? found->second.metaTable : nullptr;
  if (fields == LUA_NOREF) {
    const int top = lua_gettop(L);
    lua_createtable(L, 0, 8);  // top+1: the fields
    lua_pushglobaltable(L);    // top+2: the class's namespace (the binding was just placed in it)
    for (size_t start = 0; start < dot;) {
      size_t end = b.name.find('.', start);
      if (end == std::string::npos || end > dot) end = dot;
      lua_pushlstring(L, b.name.data() + start, end - start);
      lua_rawget(L, -2);
      lua_remove(L, -2);
      if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_createtable(L, 0, 0);
        break;
      }
      start = end + 1;
    }
    lua_createtable(L, 0, 1);  // top+3: the cells' metatable
    lua_pushvalue(L, top + 1);
    lua_pushvalue(L, top + 2);
    lua_pushvalue(L, top + 3);
    lua_pushcclosure(L, FieldIndex, 3);  // top+4
    lua_pushvalue(L, top + 4);
    lua_setfield(L, top + 3, "__index");
    lua_createtable(L, 0, 7);  // top+5: a new box's metatable (the shared one's five, and two)
    lua_rawgetp(L, LUA_REGISTRYINDEX, &g_boxMetaKey);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, top + 5);
    }
    lua_pop(L, 1);
    lua_pushvalue(L, top + 4);
    lua_setfield(L, top + 5, "__index");
    lua_pushlstring(L, b.name.data(), dot);
    lua_pushcclosure(L, FieldWrite, 1);
    lua_setfield(L, top + 5, "__newindex");
    lua_rawgetp(L, LUA_REGISTRYINDEX, &g_fieldMarkKey);
    lua_setmetatable(L, top + 5);
    metaTable = lua_topointer(L, top + 5);
    lua_pushvalue(L, top + 1);
    fields = luaL_ref(L, LUA_REGISTRYINDEX);
    const int meta = luaL_ref(L, LUA_REGISTRYINDEX);  // top+5
    bool failed = false;
    try {
      s.fieldClasses[type] = FieldClass{meta, fields, metaTable};
    } catch (...) {
      failed = true;
    }
    if (failed) {
      luaL_unref(L, LUA_REGISTRYINDEX, meta);
      luaL_unref(L, LUA_REGISTRYINDEX, fields);
      luaL_error(L, "out of memory adding a field");
    }
    lua_settop(L, top);
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, fields);
  lua_pushstring(L, b.name.c_str() + dot + 1);
  lua_pushvalue(L, fn);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  b.fieldMeta = metaTable;
}

}  // namespace script::detail
