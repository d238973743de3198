// A compiled-to-script virtual call through an adaptor (method found and cached) against the
// domain's own invoke and a bare lua_pcall of the same Lua function; and the game root's load
// sequence (assembly load, registrations, MainRoot.Start) for a generated 2 MB assembly.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <array>
#include <chrono>
#include <memory>
#include <new>
#include <string>

#include "core/game_event_manager.h"
#include "core/mvc/app_domain.h"
#include "core/mvc/facade.h"
#include "core/mvc/notification.h"
#include "client_game/root.h"
#include "client_script/adapters.h"
#include "client_script/app_domain.h"
#include "client_script/bindings.h"
#include "engine/world.h"
#include "ui/pages.h"

namespace {

using Tolvane::Script::AppDomain;

constexpr const char kCommand[] = R"lua(
local C = class("Bench.Command", "Mevric.Patterns.SimpleCommand")
function C:ctor() self.n = 0 end
function C:Execute(note) self.n = self.n + 1 end
)lua";

engine::World::Options Quiet() {
  engine::World::Options o;
  o.echoConsole = false;
  return o;
}

std::shared_ptr<AppDomain> MakeDomain(const std::string& assembly) {
  auto d = AppDomain::Create();
  Mevric::Extend::MevricAppDomain::appdomain() = d;
  if (!d->LoadAssembly(assembly)) return nullptr;
  Root::RegisterAdaptor(*d);
  Root::RegisterDelegates(d->delegateManager());
  Root::RegisterBindings(d);
  return d;
}

// A bare lua_pcall of the script's method in a state of its own: the function, the object and
// a full userdata standing for the compiled notification all kept by reference, as a Lua
// program holding that object would pass it (the domain keeps one box per live object).
class DirectCall {
 public:
  // `src` returns the method and an object; `boxed` passes one boxed argument.
  DirectCall(const char* src, bool boxed) : L_(luaL_newstate()), boxed_(boxed) {
    luaL_openlibs(L_);
    if (luaL_dostring(L_, src) != LUA_OK) return;
    objRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    fnRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    luaL_newmetatable(L_, "Bench.Box");
    lua_pop(L_, 1);
    new (lua_newuserdatauv(L_, sizeof(engine::Value), 0)) engine::Value();
    luaL_setmetatable(L_, "Bench.Box");
    boxRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
  }
  ~DirectCall() { lua_close(L_); }
  DirectCall(const DirectCall&) = delete;
  DirectCall& operator=(const DirectCall&) = delete;

  bool loaded() const { return fnRef_ != LUA_NOREF; }
  bool Call() {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, fnRef_);
    lua_rawgeti(L_, LUA_REGISTRYINDEX, objRef_);
    if (boxed_) lua_rawgeti(L_, LUA_REGISTRYINDEX, boxRef_);
    return lua_pcall(L_, boxed_ ? 2 : 1, 0, 0) == LUA_OK;
  }

 private:
  lua_State* L_;
  bool boxed_;
  int fnRef_ = LUA_NOREF;
  int objRef_ = LUA_NOREF;
  int boxRef_ = LUA_NOREF;
};

constexpr const char kDirectCommand[] =
    "local C = {} C.__index = C\nfunction C:Execute(note) self.n = self.n + 1 end\n"
    "return C.Execute, setmetatable({n = 0}, C)";
constexpr const char kDirectPage[] =
    "local P = {} P.__index = P\nfunction P:OnShow() self.n = self.n + 1 end\n"
    "return P.OnShow, setmetatable({n = 0}, P)";

// Both sides in one run, interleaved in rounds so that load on the machine hits them alike:
// counters "adaptor_ns" and "direct_ns" per call and their "ratio".
// The bare lua_pcall of `source`'s function, one per iteration.
void RunDirect(benchmark::State& state, const char* source, bool withArgument) {
  DirectCall direct(source, withArgument);
  if (!direct.loaded()) {
    state.SkipWithError("load failed");
    return;
  }
  for (auto _ : state)
    if (!direct.Call()) {
      state.SkipWithError("call failed");
      break;
    }
}

// A crossing through an adaptor costs at most this much over the bare call.
constexpr double kTargetRatio = 1.5;

template <class Adaptor, class Direct>
void CompareInRounds(benchmark::State& state, Adaptor&& adaptorCall, Direct& direct) {
  using Clock = std::chrono::steady_clock;
  constexpr int kCalls = 1000;
  Clock::duration adaptor{}, bare{};
  int64_t rounds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < kCalls; ++i) adaptorCall();
    const auto t1 = Clock::now();
    for (int i = 0; i < kCalls; ++i)
      if (!direct.Call()) {
        state.SkipWithError("call failed");
        return;
      }
    const auto t2 = Clock::now();
    adaptor += t1 - t0;
    bare += t2 - t1;
    ++rounds;
  }
  const double calls = static_cast<double>(rounds) * kCalls;
  const double a = std::chrono::duration<double, std::nano>(adaptor).count() / calls;
  const double d = std::chrono::duration<double, std::nano>(bare).count() / calls;
  state.counters["adaptor_ns"] = a;
  state.counters["direct_ns"] = d;
  state.counters["ratio"] = d > 0 ? a / d : 0;
  state.counters["target_ratio"] = kTargetRatio;
}

// SimpleCommand::Execute called by compiled code, answered by the script's Execute.
void BM_AdaptorExecute(benchmark::State& state) {
  engine::World world(Quiet());
  auto d = MakeDomain(kCommand);
  auto cmd = std::dynamic_pointer_cast<Mevric::Interfaces::ICommand>(d->CreateInstance("Bench.Command", ""));
  auto note = Mevric::Patterns::Notification::Make("Go");
  cmd->Execute(note);  // the one lookup
  for (auto _ : state) cmd->Execute(note);
  Mevric::Extend::MevricAppDomain::appdomain() = nullptr;
}
BENCHMARK(BM_AdaptorExecute);

// The same script method through the domain's invoke, argument array kept and refilled.
void BM_DomainInvokeExecute(benchmark::State& state) {
  engine::World world(Quiet());
  auto d = MakeDomain(kCommand);
  script::CallResult made = d->domain().CreateInstance("Bench.Command");
  const script::ScriptObject obj = *script::AsScriptObject(made.value);
  const auto m = d->domain().FindMethod(obj, "Execute", 1);
  std::array<engine::Value, 1> args{engine::Value::Payload(Mevric::Patterns::Notification::Make("Go"))};
  for (auto _ : state) {
    script::CallResult r = d->domain().Invoke(*m, obj, args);
    benchmark::DoNotOptimize(r);
  }
  Mevric::Extend::MevricAppDomain::appdomain() = nullptr;
}
BENCHMARK(BM_DomainInvokeExecute);

// The same Lua function by a bare lua_pcall.
void BM_DirectPcallExecute(benchmark::State& state) {
  RunDirect(state, kDirectCommand, true);
}
BENCHMARK(BM_DirectPcallExecute);

// The adaptor's Execute against the bare lua_pcall, in one run: the ratio is the target.
void BM_AdaptorOverDirectExecute(benchmark::State& state) {
  engine::World world(Quiet());
  auto d = MakeDomain(kCommand);
  auto cmd = std::dynamic_pointer_cast<Mevric::Interfaces::ICommand>(d->CreateInstance("Bench.Command", ""));
  auto note = Mevric::Patterns::Notification::Make("Go");
  cmd->Execute(note);
  DirectCall direct(kDirectCommand, true);
  if (!direct.loaded()) {
    state.SkipWithError("load failed");
    return;
  }
  CompareInRounds(state, [&] { cmd->Execute(note); }, direct);
  Mevric::Extend::MevricAppDomain::appdomain() = nullptr;
}
BENCHMARK(BM_AdaptorOverDirectExecute);

constexpr const char kPage[] = R"lua(
local P = class("Bench.Page", "Pellon.UI.UIPage")
function P:ctor() self.n = 0 end
function P:OnShow() self.n = self.n + 1 end
)lua";

// A per-frame kind of hook without arguments: UIPage::OnShow answered by the script.
void BM_AdaptorOnShow(benchmark::State& state) {
  engine::World world(Quiet());
  auto d = MakeDomain(kPage);
  auto page = std::dynamic_pointer_cast<Pellon::UI::UIPage>(d->CreateInstance("Bench.Page", ""));
  page->OnShow();
  for (auto _ : state) page->OnShow();
  Mevric::Extend::MevricAppDomain::appdomain() = nullptr;
}
BENCHMARK(BM_AdaptorOnShow);

void BM_DomainInvokeOnShow(benchmark::State& state) {
  engine::World world(Quiet());
  auto d = MakeDomain(kPage);
  script::CallResult made = d->domain().CreateInstance("Bench.Page");
  const script::ScriptObject obj = *script::AsScriptObject(made.value);
  const auto m = d->domain().FindMethod(obj, "OnShow", 0);
  for (auto _ : state) {
    script::CallResult r = d->domain().Invoke(*m, obj);
    benchmark::DoNotOptimize(r);
  }
  Mevric::Extend::MevricAppDomain::appdomain() = nullptr;
}
BENCHMARK(BM_DomainInvokeOnShow);

void BM_DirectPcallOnShow(benchmark::State& state) {
  RunDirect(state, kDirectPage, false);
}
BENCHMARK(BM_DirectPcallOnShow);

void BM_AdaptorOverDirectOnShow(benchmark::State& state) {
  engine::World world(Quiet());
  auto d = MakeDomain(kPage);
  auto page = std::dynamic_pointer_cast<Pellon::UI::UIPage>(d->CreateInstance("Bench.Page", ""));
  page->OnShow();
  DirectCall direct(kDirectPage, false);
  if (!direct.loaded()) {
    state.SkipWithError("load failed");
    return;
  }
  CompareInRounds(state, [&] { page->OnShow(); }, direct);
  Mevric::Extend::MevricAppDomain::appdomain() = nullptr;
}
BENCHMARK(BM_AdaptorOverDirectOnShow);

// A generated assembly of about 2 MB: many script classes extending compiled bases, and an
// entry that registers a facade with a mediator and a command.
std::string BigAssembly() {
  std::string out =
      "local Facade = class('Big.Facade', 'Mevric.Patterns.Facade')\n"
      "function Facade:InitializeFacade()\n"
      "  Mevric.Patterns.Facade.InitializeFacade(self)\n"
      "  self:RegisterCommand('Go', Big.Command0)\n"
      "  self:RegisterMediator('M', Big.Mediator0.new())\n"
      "end\n"
      "class('MainRoot')\n"
      "function MainRoot.Start() local f = Facade.new(); f:Init('Big'); f:SendNotification('Go') end\n";
  for (int i = 0; out.size() < 2 * 1024 * 1024; ++i) {
    const std::string n = std::to_string(i);
    out += "do\n"
           "  local M = class('Big.Mediator" + n + "', 'Mevric.Patterns.Mediator')\n"
           "  function M:get_ListNotificationInterests() return {'A" + n + "', 'B" + n + "'} end\n"
           "  function M:HandleNotification(note)\n"
           "    local name = Mevric.Patterns.Notification.Name(note)\n"
           "    if name == 'A" + n + "' then self.count = (self.count or 0) + 1 else self.other = name end\n"
           "  end\n"
           "  local C = class('Big.Command" + n + "', 'Mevric.Patterns.SimpleCommand')\n"
           "  function C:Execute(note) self:SendNotification('A" + n + "', {" + n + ", 'x', true}) end\n"
           "end\n";
  }
  return out;
}

void BM_AssemblyLoadAndStart(benchmark::State& state) {
  const std::string assembly = BigAssembly();
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<engine::World>(Quiet());
    GameEventManager::CreateInstance();
    state.ResumeTiming();
    auto d = MakeDomain(assembly);
    if (!d) {
      state.SkipWithError("load failed");
      break;
    }
    d->InvokeStatic("MainRoot", "Start");
    state.PauseTiming();
    d.reset();
    Mevric::Patterns::Facade::ClearAll();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["assembly_bytes"] = static_cast<double>(assembly.size());
}
BENCHMARK(BM_AssemblyLoadAndStart)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
