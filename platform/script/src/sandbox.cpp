// The libraries a domain opens, and the prelude that gives scripts classes and require.
#include <cstring>
#include <string>

#include "engine/console.h"
#include "state.h"

namespace script::detail {
namespace {

// Runs once per domain with the class hook and the parameter-count probe; returns the
// helpers the C++ side calls (nsSet for bindings, new for instances).
constexpr const char kPrelude[] = R"lua(
local registerClass, nparams = ...
local G = _G
local type, rawget, rawset, setmetatable, getmetatable, error, tostring, select =
      type, rawget, rawset, setmetatable, getmetatable, error, tostring, select
local sfind, ssub = string.find, string.sub

-- The value at a dotted path among the globals, or nil.
local function resolve(path)
  local t, start = G, 1
  while true do
    local dot = sfind(path, ".", start, true)
    t = rawget(t, ssub(path, start, (dot or 0) - 1))
    if dot == nil or t == nil then return t end
    if type(t) ~= "table" then return nil end
    start = dot + 1
  end
end

-- Places value at a dotted path, making the namespace tables on the way.
local function nsSet(path, value, replace)
  if type(path) ~= "string" or path == "" then error("a dotted name is expected", 3) end
  local t, start = G, 1
  while true do
    local dot = sfind(path, ".", start, true)
    local part = ssub(path, start, (dot or 0) - 1)
    if part == "" then error("malformed name '" .. path .. "'", 3) end
    if dot == nil then
      if not replace and rawget(t, part) ~= nil then error("'" .. path .. "' is already defined", 3) end
      rawset(t, part, value)
      return
    end
    local nxt = rawget(t, part)
    if nxt == nil then
      nxt = {}
      rawset(t, part, nxt)
    elseif type(nxt) ~= "table" then
      error("'" .. ssub(path, 1, dot - 1) .. "' is not a namespace", 3)
    end
    t = nxt
    start = dot + 1
  end
end

local function accepts(f, count)
  local np, va = nparams(f)
  np = np - 1
  return np == count or (va and np <= count)
end

local function toString(self)
  local cls = getmetatable(self)
  local c = cls
  while c ~= nil do
    local f = rawget(c, "ToString")
    if type(f) == "function" and accepts(f, 0) then return tostring(f(self)) end
    c = rawget(c, "__base")
  end
  return rawget(cls, "__name")
end

local function new(cls, ...)
  local obj = setmetatable({}, cls)
  local ctor = cls.ctor
  if ctor ~= nil then ctor(obj, ...) end
  return obj
end

local classes = {}

function G.class(fullName, base, ...)
  if type(fullName) ~= "string" or fullName == "" then error("class: a full class name is expected", 2) end
  local scriptBase, compiled
  if type(base) == "table" then
    if not classes[base] then error("class '" .. fullName .. "': the base is not a class", 2) end
    scriptBase = base
  elseif type(base) == "string" then
    compiled = base
  elseif base ~= nil then
    error("class '" .. fullName .. "': a base class or a compiled base name is expected", 2)
  end
  local interfaces = {...}
  for i = 1, select("#", ...) do
    if type(interfaces[i]) ~= "string" then
      error("class '" .. fullName .. "': interface names must be strings", 2)
    end
  end
  local cls = {__name = fullName, __base = scriptBase, __compiled = compiled, __tostring = toString}
  cls.__index = cls
  local meta = {__call = new}
  if scriptBase ~= nil then
    meta.__index = scriptBase
  elseif compiled ~= nil then
    local ns
    meta.__index = function(_, key)
      if ns == nil then
        ns = resolve(compiled)
        if type(ns) ~= "table" then ns = nil; return nil end
      end
      return ns[key]
    end
  end
  setmetatable(cls, meta)
  cls.new = function(...) return new(cls, ...) end
  nsSet(fullName, cls, false)
  registerClass(fullName, cls, scriptBase, compiled, interfaces)
  classes[cls] = true
  return cls
end

-- Modules come only from the assembly itself (package.preload).
local preload = {}
local loaded = {_G = G, string = string, table = table, math = math, utf8 = utf8,
                coroutine = coroutine, os = os}
G.package = {preload = preload, loaded = loaded}
function G.require(name)
  if type(name) ~= "string" then
    error("bad argument #1 to 'require' (string expected, got " .. type(name) .. ")", 2)
  end
  local v = loaded[name]
  if v ~= nil then return v end
  local loader = preload[name]
  if loader == nil then error("module '" .. name .. "' is not part of the script assembly", 2) end
  v = loader(name, ":assembly:")
  if v ~= nil then loaded[name] = v elseif loaded[name] == nil then loaded[name] = true end
  return loaded[name]
end

-- Text chunks only: bytecode enters a domain through the host's Load alone.
local baseLoad = load
function G.load(chunk, name, mode, ...)
  if select("#", ...) > 0 then return baseLoad(chunk, name, "t", ...) end
  return baseLoad(chunk, name, "t")
end

return {nsSet = nsSet, new = new}
)lua";

// Replaces Lua's print: joins the arguments with tabs and sends them to the engine console as one
// write. print("a", 1) writes a, a tab, then 1, with no newline added here.
int Print(lua_State* L) {
  const int n = lua_gettop(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&b, '\t');
    // Honours __tostring and may raise a Lua error, which is why it stays outside the try block.
    // The string it pushes is taken off again by luaL_addvalue, as the buffer needs a balanced
    // stack between its calls.
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&b);
  }
  luaL_pushresult(&b);
  size_t len = 0;
  // The length is passed along, so text with embedded zeros arrives whole. The string stays on the
  // stack during the write, which keeps the pointer valid.
  const char* text = lua_tolstring(L, -1, &len);
  // A C++ exception must not travel through Lua's C frames, so a failing console loses the line
  // and the script carries on.
  try {
    engine::Console::Current().Write(engine::Channel::Plain, std::string_view(text, len));
  } catch (...) {
  }
  return 0;
}

void KeepField(lua_State* L, const char* name) {  // [from, to]: to[name] = from[name]
  // Index -2 names a different table on each line. With [from, to] it is from; once the value is
  // pushed it is to. lua_setfield pops the value, leaving the two tables as they were for the next
  // call.
  lua_getfield(L, -2, name);
  lua_setfield(L, -2, name);
}

}  // namespace

// Runs under RunProtected from the State constructor, with the State as a light userdata in slot
// 1. Any Lua error raised here makes the constructor report it, close the state and leave L null.
int OpenSandbox(lua_State* L) {
  auto* s = static_cast<State*>(lua_touserdata(L, 1));

  // The final 1 also stores each library as a global, which the prelude relies on when it reads
  // string, table and the rest. The io, debug and package libraries are not opened; the prelude
  // builds its own small package table.
  luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
  luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
  luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
  luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
  luaL_requiref(L, LUA_UTF8LIBNAME, luaopen_utf8, 1);
  luaL_requiref(L, LUA_COLIBNAME, luaopen_coroutine, 1);
  // luaL_requiref leaves a copy of each module on the stack; this drops all six and keeps slot 1.
  lua_settop(L, 1);

  // os: the clocks only. The full library is opened privately and dropped.
  lua_pushcfunction(L, luaopen_os);
  // Calling the opener directly, not through luaL_requiref, keeps the full table out of both the
  // globals and Lua's registry of loaded modules. Once the two fields are copied, nothing here
  // refers to it.
  lua_call(L, 0, 1);
  lua_createtable(L, 0, 2);
  KeepField(L, "clock");
  KeepField(L, "time");
  // Has to be set before the prelude runs, because the prelude copies the global os into its table
  // of loaded modules, and require("os") answers from there.
  lua_setglobal(L, "os");
  lua_settop(L, 1);

  // The base library brings dofile and loadfile, which read from disk. Its load stays for now: the
  // prelude captures it and puts a text-only wrapper in its place.
  lua_pushnil(L);
  lua_setglobal(L, "dofile");
  lua_pushnil(L);
  lua_setglobal(L, "loadfile");
  lua_pushcfunction(L, Print);
  lua_setglobal(L, "print");

  SetUpBoxes(L, *s);

  // The "=" makes error messages show the name prelude as it is, and "t" accepts source text only.
  // On failure the message is already on top of the stack, where lua_error expects it.
  if (luaL_loadbufferx(L, kPrelude, std::strlen(kPrelude), "=prelude", "t") != LUA_OK) return lua_error(L);
  // The State travels as the closure's upvalue, so RegisterClassFn can find its domain when a
  // script calls class().
  lua_pushlightuserdata(L, s);
  lua_pushcclosure(L, RegisterClassFn, 1);
  lua_pushcfunction(L, NParamsFn);
  // The two functions must be pushed in the order of the prelude's first line, registerClass and
  // then nparams. The call installs class, package, require and load as globals and leaves the
  // table of helpers on top.
  lua_call(L, 2, 1);
  lua_getfield(L, -1, "nsSet");
  // luaL_ref pops the function, so the helper table is on top again for the next lua_getfield. The
  // registry references keep both helpers alive after the table is dropped, whatever scripts do to
  // the globals.
  s->nsSetRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_getfield(L, -1, "new");
  s->newRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_settop(L, 1);
  return 0;
}

}  // namespace script::detail
