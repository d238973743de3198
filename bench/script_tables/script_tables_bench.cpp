// The config tables from Lua: a column read through a row handle (`row.quality`) against the
// same value read from a plain Lua table; GetData from Lua against the same look-up from C++
// plus one bare lua_pcall; and the set-up time of every generated table binding. The column
// row also reports the getter form (`Pellon.TDHero.quality(row)`) and its floor: one bare
// Lua-to-C call against the plain read.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <ctime>
#include <memory>
#include <string>

#include "client_game/root.h"
#include "client_script/app_domain.h"
#include "client_script/bindings.h"
#include "core/game_event_manager.h"
#include "core/mvc/app_domain.h"
#include "engine/world.h"
#include "tables/table_set.h"
#include "tables/table_testing.h"
#include "tables/td_hero.h"

namespace {

using Tolvane::Script::AppDomain;

// The thread's CPU time in ns: on a loaded machine a side preempted mid-loop would otherwise
// count the other programs' time.
double CpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

constexpr double kColumnTarget = 2.0;
constexpr double kGetDataTarget = 1.5;

constexpr const char kScript[] = R"lua(
class("B")
function B.Row(n)
  local row = Pellon.TDHeroTable.GetData(1)
  local s = 0
  for _ = 1, n do s = s + row.quality end
  return s
end
function B.Getter(key, n)
  local row, get = Pellon.TDHeroTable.GetData(key), Pellon.TDHero.quality
  local s = 0
  for _ = 1, n do s = s + get(row) end
  return s
end
function B.Untouched(n) return B.Getter(2, n) end
function B.Touched(n) return B.Getter(1, n) end
function B.Plain(n)
  local t = {quality = 3, star = 2, level = 1}
  local s = 0
  for _ = 1, n do s = s + t.quality end
  return s
end
function B.GetData(n)
  local get, found = Pellon.TDHeroTable.GetData, 0
  for _ = 1, n do if get(1) then found = found + 1 end end
  return found
end
)lua";

engine::World::Options Quiet() {
  engine::World::Options o;
  o.echoConsole = false;
  return o;
}

struct Setup {
  Pellon::ScopedTableSet tables;  // the rows this run loads, gone with it
  engine::World world{Quiet()};
  std::shared_ptr<AppDomain> domain;
  Setup() {
    GameEventManager::CreateInstance();
    domain = AppDomain::Create();
    Mevric::Extend::MevricAppDomain::appdomain() = domain;
    domain->LoadAssembly(kScript);
    Root::RegisterAdaptor(*domain);
    Root::RegisterDelegates(domain->delegateManager());
    Root::RegisterBindings(domain);
    Pellon::LoadTableRows("Hero", {{{"Id", "1"}, {"Quality", "3"}}, {{"Id", "2"}, {"Quality", "3"}}});
  }
  ~Setup() {
    Mevric::Extend::MevricAppDomain::appdomain() = nullptr;
  }
  // Nanoseconds per loop step of the script function.
  double PerStep(const char* fn, int n) {
    const engine::Value arg[] = {engine::Value(int32_t{n})};
    const double t0 = CpuNs();
    script::CallResult r = domain->domain().InvokeStatic("B", fn, arg);
    const double t1 = CpuNs();
    if (!r.ok()) return -1;
    return (t1 - t0) / n;
  }
};

int ReturnThree(lua_State* L) {
  lua_pushinteger(L, 3);
  return 1;
}

// The least any getter call costs: a bare Lua state calling a C function that only pushes a
// number, against the same plain-table read there (ns per loop step).
struct CallFloor {
  lua_State* L = luaL_newstate();
  CallFloor() {
    luaL_openlibs(L);
    lua_pushcfunction(L, ReturnThree);
    lua_setglobal(L, "three");
    luaL_dostring(L, R"lua(
      function Call(n) local f, t, s = three, {}, 0 for _ = 1, n do s = s + f(t) end return s end
      function Plain(n) local t, s = {quality = 3}, 0 for _ = 1, n do s = s + t.quality end return s end
    )lua");
  }
  ~CallFloor() { lua_close(L); }
  double PerStep(const char* fn, int n) {
    lua_getglobal(L, fn);
    lua_pushinteger(L, n);
    const double t0 = CpuNs();
    lua_pcall(L, 1, 1, 0);
    const double t1 = CpuNs();
    lua_pop(L, 1);
    return (t1 - t0) / n;
  }
};

// Both sides in turns in the same run; counters in ns per read and their ratio, the getter
// form's (on a row never read as a field, and on the row whose fields were read: its handle
// has a metatable of its own, told from other values by one more step), and the floor of a
// call: a bare C call against a plain-table read in a bare state.
void BM_ColumnReadRowOverPlainTable(benchmark::State& state) {
  Setup s;
  CallFloor floor;
  constexpr int kSteps = 100000;
  double row = 0, plain = 0, getter = 0, getterRead = 0, call = 0, barePlain = 0;
  int runs = 0;
  for (auto _ : state) {
    row += s.PerStep("Row", kSteps);
    plain += s.PerStep("Plain", kSteps);
    getter += s.PerStep("Untouched", kSteps);
    getterRead += s.PerStep("Touched", kSteps);
    call += floor.PerStep("Call", kSteps);
    barePlain += floor.PerStep("Plain", kSteps);
    ++runs;
  }
  if (row < 0 || plain < 0 || getter < 0 || getterRead < 0) state.SkipWithError("a script step failed");
  state.counters["row_ns"] = row / runs;
  state.counters["plain_ns"] = plain / runs;
  state.counters["ratio"] = plain > 0 ? row / plain : 0;
  state.counters["target_ratio"] = kColumnTarget;
  state.counters["getter_ns"] = getter / runs;
  state.counters["getter_ratio"] = plain > 0 ? getter / plain : 0;
  state.counters["getter_read_ns"] = getterRead / runs;
  state.counters["c_call_ns"] = call / runs;
  state.counters["floor_ratio"] = barePlain > 0 ? call / barePlain : 0;
}
BENCHMARK(BM_ColumnReadRowOverPlainTable)->Unit(benchmark::kMillisecond);

// The compiled side: the table's own look-up and one bare lua_pcall of an empty Lua function.
void BM_GetDataOverLookupAndPcall(benchmark::State& state) {
  Setup s;
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luaL_dostring(L, "return function() end");
  const int fn = luaL_ref(L, LUA_REGISTRYINDEX);
  constexpr int kSteps = 100000;
  double script = 0, direct = 0;
  int runs = 0;
  for (auto _ : state) {
    script += s.PerStep("GetData", kSteps);
    const double t0 = CpuNs();
    int found = 0;
    for (int i = 0; i < kSteps; ++i) {
      found += Pellon::TDHeroTable::GetData(1) != nullptr;
      lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
      lua_pcall(L, 0, 0, 0);
    }
    benchmark::DoNotOptimize(found);
    direct += (CpuNs() - t0) / kSteps;
    ++runs;
  }
  lua_close(L);
  state.counters["script_ns"] = script / runs;
  state.counters["direct_ns"] = direct / runs;
  state.counters["ratio"] = direct > 0 ? script / direct : 0;
  state.counters["target_ratio"] = kGetDataTarget;
}
BENCHMARK(BM_GetDataOverLookupAndPcall)->Unit(benchmark::kMillisecond);

// Registering every table's bindings with a fresh domain (report only).
void BM_TableBindingSetUp(benchmark::State& state) {
  engine::World world(Quiet());
  size_t count = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto d = AppDomain::Create();
    state.ResumeTiming();
    Tolvane::Script::RegisterTableBindings(d);
    state.PauseTiming();
    count = d->bindings().size();
    d.reset();
    state.ResumeTiming();
  }
  state.counters["bindings"] = static_cast<double>(count);
}
BENCHMARK(BM_TableBindingSetUp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
