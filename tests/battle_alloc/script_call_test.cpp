// Script callbacks run every frame of a battle (the remaining time, bars, event handlers) and
// scripts call compiled operations with arguments as often: neither allocates once warm.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bench/counting_new.h"
#include "platform_script/domain.h"
#include "platform_script/function.h"

namespace {

using engine::Value;
using engine::ValueList;

// Loads a small Lua class into a script domain and counts the allocations of calls in both
// directions: C++ into script through several call forms, and script back into C++ through the
// Game.Add binding. The tests fetch a function by name, then run it through a warm-up pass and a
// counted pass, which must allocate nothing. What the calls leave behind, Fns.total in Lua and sum
// in C++, proves that they ran, and errors collects what the domain reports.
class ScriptCallAllocations : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(domain.open());
    domain.SetErrorSink([this](std::string_view e) { errors.emplace_back(e); });
    ASSERT_TRUE(domain.Register("Game.Add", [this](const ValueList& args) {
      sum += args.at(0).As<int32_t>() + args.at(1).As<int32_t>();
      return Value();
    }));
    script::CallResult r = domain.Load(R"lua(
      class("Fns")
      Fns.total = 0
      function Fns.Tick(remain, scale, shown) if shown then Fns.total = Fns.total + remain end end
      function Fns.Loop(n) for i = 1, n do Game.Add(i, 2) end end
      function Fns.Get(name) return Fns[name] end
    )lua");
    ASSERT_TRUE(r.ok()) << r.error;
  }
  // Fns.Get indexes the class table, so a name gives back whatever is stored there: a function for
  // "Tick", a number for "total". A value that is no function fails the expectation, and the test
  // goes on with an empty ScriptFunction.
  script::ScriptFunction Function(const char* name) {
    script::CallResult r = domain.InvokeStatic("Fns", "Get", ValueList{Value(name)});
    auto f = script::ScriptFunction::From(r.value);
    EXPECT_TRUE(f) << name;
    return f ? *f : script::ScriptFunction();
  }
  // Allocations of `calls` runs of `call` after as many to warm up.
  template <class F>
  int64_t Counted(int calls, F&& call) {
    for (int i = 0; i < calls; ++i) call(i);
    alloc_count::Start();
    for (int i = 0; i < calls; ++i) call(i);
    return alloc_count::Stop().news;
  }

  script::Domain domain;
  std::vector<std::string> errors;
  int64_t sum = 0;
};

TEST_F(ScriptCallAllocations, CallbacksWithArgumentsAllocateNothing) {
  const script::ScriptFunction tick = Function("Tick");
  const script::ScriptDelegate<void(int32_t, float, bool)> delegate(tick);
  const std::string longText(40, 'x');  // beyond a short string: the copy would allocate
  struct Case {
    const char* form;
    void (*call)(const script::ScriptFunction&, const script::ScriptDelegate<void(int32_t, float, bool)>&, int);
  };
  const Case cases[] = {
      {"a delegate", [](const auto&, const auto& d, int i) { d(i, 0.5f, true); }},
      {"an initializer list", [](const auto& f, const auto&, int i) { f.Call({Value(i), Value(0.5f), Value(true)}); }},
      {"CallWith", [](const auto& f, const auto&, int i) { f.CallWith(i, 0.5f, true); }},
      {"CallArgs", [](const auto& f, const auto&, int i) {
         script::ScriptFunction::CallArgs args;
         args.Add(Value(i));
         args.Add(Value(0.5f));
         args.Add(Value(false));
         f.Call(args);
       }},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Counted(200, [&](int i) { c.call(tick, delegate, i); }), 0) << c.form;
  EXPECT_TRUE(errors.empty()) << errors.front();
  // Rules out calls that allocate nothing because they do nothing: three forms pass true and each
  // adds 0 to 199 twice, 39800, for 119400 in all. The CallArgs form passes false and adds
  // nothing.
  const script::CallResult total = domain.InvokeStatic("Fns", "Get", ValueList{Value("total")});
  EXPECT_GT(total.value.As<int32_t>(), 0);
}

TEST_F(ScriptCallAllocations, BindingCallsWithArgumentsAllocateNothing) {
  const script::ScriptFunction loop = Function("Loop");
  EXPECT_EQ(Counted(20, [&](int) { loop.Call({Value(int32_t{100})}); }), 0);
  // 20 warm-up and 20 counted runs make 40; each adds i + 2 for i from 1 to 100, 5050 + 200 =
  // 5250, so 210000 in all.
  EXPECT_EQ(sum, 40 * (100 * 101 / 2 + 200));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
