// Cost of a cached method call through the domain against a bare lua_pcall of the same Lua
// function, and of loading a large generated assembly.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <string>

#include "platform_script/domain.h"

namespace {

using engine::Value;
using engine::ValueList;

// Shared by both call benchmarks, so they run the same Lua body. Each defines the global T before
// this text.
constexpr const char kTarget[] = "function T:Add(x) return x + 1 end";

void BM_InvokeCachedMethod(benchmark::State& state) {
  script::Domain domain;
  if (!domain.Load(std::string("T = class('Bench.Target')\n") + kTarget).ok()) {
    state.SkipWithError("load failed");
    return;
  }
  const script::ScriptObject obj = *script::AsScriptObject(domain.CreateInstance("Bench.Target").value);
  // Looked up once, outside the loop, so only the call is timed. The count of 1 covers x alone;
  // the self that the colon adds is not included.
  const auto m = domain.FindMethod(obj, "Add", 1);
  ValueList args{Value(int32_t{1})};  // one array, refilled per call as adaptors do
  int32_t i = 0;
  for (auto _ : state) {
    // A new number per call means that each call computes a different result.
    args[0] = Value(i++);
    script::CallResult r = domain.Invoke(*m, obj, args);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_InvokeCachedMethod);

void BM_DirectPcall(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  // Returns two values, the function and an object whose metatable finds its methods in T, so the
  // loop can call Add without any lookup by name.
  const std::string src = std::string("T = {}\nT.__index = T\n") + kTarget + "\nreturn T.Add, setmetatable({}, T)";
  if (luaL_dostring(L, src.c_str()) != LUA_OK) {
    state.SkipWithError("load failed");
    lua_close(L);
    return;
  }
  // luaL_ref pops the top of the stack, and the object was returned last. It must therefore be
  // taken first; with the two lines swapped, the loop would try to call the object.
  const int objRef = luaL_ref(L, LUA_REGISTRYINDEX);
  const int fnRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_Integer i = 0;
  for (auto _ : state) {
    // lua_pcall expects the function below its arguments: Add, then the object as self, then x.
    // That makes 2 arguments and 1 result.
    lua_rawgeti(L, LUA_REGISTRYINDEX, fnRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, objRef);
    lua_pushinteger(L, i++);
    if (lua_pcall(L, 2, 1, 0) != LUA_OK) {
      state.SkipWithError("call failed");
      break;
    }
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    // Drops the result so that the stack does not grow with every iteration.
    lua_pop(L, 1);
  }
  lua_close(L);
}
BENCHMARK(BM_DirectPcall);

// About 2 MB of classes in the shape of the game's scripts.
std::string GenerateAssembly() {
  std::string src;
  // Room above the loop's limit of 2,097,152 bytes for the last class and the closing MainRoot
  // text, so appending does not reallocate.
  src.reserve(2200000);
  int n = 0;
  while (src.size() < 2 * 1024 * 1024) {
    // For n = 53 the local is C53 and the class Gen.Ns3.Mediator53.
    const std::string c = "C" + std::to_string(n);
    const std::string full = "Gen.Ns" + std::to_string(n % 50) + ".Mediator" + std::to_string(n);
    // Each class sits in its own do block, because Lua allows at most 200 active locals in one
    // function and the chunk declares thousands.
    src += "do local " + c + " = class(\"" + full + "\", \"Mevric.Patterns.Mediator\")\n";
    src += "function " + c + ":ctor() self.count = 0 self.names = {\"Open" + std::to_string(n) +
           "\", \"Close" + std::to_string(n) + "\"} end\n";
    src += "function " + c + ":OnRegister() self.count = self.count + 1 end\n";
    src += "function " + c + ":HandleNotification(note)\n"
           "  if note == self.names[1] then self.count = self.count + 2\n"
           "  elseif note == self.names[2] then self.count = self.count - 1\n"
           "  else for i = 1, #self.names do self.count = self.count + i end end\n"
           "  return self.count\nend\n";
    src += "function " + c + ":get_ListNotificationInterests() return self.names end\n";
    // The first "end" closes Describe and the second closes the do block opened at the top of the
    // class.
    src += "function " + c + ".Describe() return \"" + full + " handles " + std::to_string(n % 7) +
           " notifications for the interface layer\" end end\n";
    ++n;
  }
  // A small entry point that shows the classes work after loading: it creates the first class
  // generated, and OnRegister raises the count set by the constructor from 0 to 1.
  src += "MainRoot = class(\"MainRoot\")\n"
         "function MainRoot.Start() local m = Gen.Ns0.Mediator0() m:OnRegister() return m.count end\n";
  return src;
}

void BM_LoadAssembly2MB(benchmark::State& state) {
  const std::string src = GenerateAssembly();
  for (auto _ : state) {
    // Built and destroyed inside the loop, so each load starts in a new domain and the time
    // includes creating it and tearing it down.
    script::Domain domain;
    script::CallResult r = domain.Load(src, "quarrin");
    script::CallResult start = domain.InvokeStatic("MainRoot", "Start");
    // Checked together after both steps; a failure of either ends the run with an error instead of
    // a time.
    if (!r.ok() || !start.ok()) {
      state.SkipWithError("load failed");
      break;
    }
    benchmark::DoNotOptimize(start);
  }
  state.counters["MB"] = static_cast<double>(src.size()) / (1024 * 1024);
}
BENCHMARK(BM_LoadAssembly2MB)->Unit(benchmark::kMillisecond);

void BM_LoadAssembly2MBBytecode(benchmark::State& state) {
  // Precompiled once, as a build step would.
  std::string bytes;
  {
    const std::string src = GenerateAssembly();
    lua_State* L = luaL_newstate();
    // The leading "=" tells Lua to use the rest as the chunk name as it stands, and "t" admits
    // source text only.
    luaL_loadbufferx(L, src.data(), src.size(), "=quarrin", "t");
    // Lua calls the writer once per piece, and returning 0 tells it to go on. Appending with an
    // explicit length keeps the zero bytes of the binary chunk. The final 1 strips debug
    // information, which makes the chunk smaller.
    lua_dump(
        L,
        [](lua_State*, const void* p, size_t sz, void* ud) {
          static_cast<std::string*>(ud)->append(static_cast<const char*>(p), sz);
          return 0;
        },
        &bytes, 1);
    lua_close(L);
  }
  for (auto _ : state) {
    script::Domain domain;
    // The same Load call as for source text, here given the binary chunk, so the difference to the
    // text benchmark is mainly the cost of compiling.
    script::CallResult r = domain.Load(bytes, "quarrin");
    script::CallResult start = domain.InvokeStatic("MainRoot", "Start");
    if (!r.ok() || !start.ok()) {
      state.SkipWithError("load failed");
      break;
    }
    benchmark::DoNotOptimize(start);
  }
  // The size of the bytecode, not of the source it was made from.
  state.counters["MB"] = static_cast<double>(bytes.size()) / (1024 * 1024);
}
BENCHMARK(BM_LoadAssembly2MBBytecode)->Unit(benchmark::kMillisecond);

}  // namespace
