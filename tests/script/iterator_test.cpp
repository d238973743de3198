// Script iterators driven the way the engine's routine runner drives them.
#include "fixture.h"
#include "platform_script/function.h"

namespace {

using engine::Value;
using engine::ValueList;

// Steps.Body keeps a to-be-closed guard across its yields. Lua runs the guard's __close when the
// body ends or when its suspended coroutine is closed, so Steps.closed shows that cleanup really
// happened.
constexpr const char kIterators[] = R"lua(
class("Steps")
Steps.closed = false
function Steps.Body()
  local guard <close> = setmetatable({}, {__close = function() Steps.closed = true end})
  coroutine.yield(1)
  coroutine.yield("two", "ignored")
  coroutine.yield()
end
function Steps.Fails() coroutine.yield(1); error("routine broke") end
function Steps.Wrapped() return coroutine.create(Steps.Body) end

local Counter = class("Game.Counter")
function Counter:ctor() self.i = 0 self.disposed = 0 end
function Counter:MoveNext() self.i = self.i + 1 return self.i <= 2 end
function Counter:get_Current() return self.i * 10 end
function Counter:Dispose() self.disposed = self.disposed + 1 end

local Explicit = class("Game.Explicit")
function Explicit:ctor() self.left = 1 end
function Explicit:MoveNext() self.left = self.left - 1 return self.left >= 0 end
Explicit["System.Collections.IEnumerator.get_Current"] = function(self) return "explicit" end
Explicit["System.IDisposable.Dispose"] = function(self) Explicit.disposed = true end

local Bad = class("Game.BadIterator")
function Bad:MoveNext() return 1 end

class("Game.Empty")
)lua";

struct Iterators : script_test::DomainFixture {
  void SetUp() override {
    DomainFixture::SetUp();
    Load(kIterators);
  }
  // Reads a field from the class table itself. The table has named keys, so it crosses as a script
  // object and not as an array.
  Value Static(const char* name) {
    return domain->GetField(*script::AsScriptObject(Eval("Steps").value), name).value;
  }
  // The limit is tested before MoveNext, so a routine that never ends stops the loop after ten
  // steps without being advanced once more.
  std::vector<Value> Drain(script::IScriptIterator& it, int limit = 10) {
    std::vector<Value> out;
    while (limit-- > 0 && it.MoveNext()) out.push_back(it.Current());
    return out;
  }
};

TEST_F(Iterators, CoroutinesYieldTheirStepsAndClose) {
  auto it = script::MakeIterator(Static("Body"));
  ASSERT_NE(it, nullptr);
  // Only the first value of a yield becomes Current, so "ignored" is lost. A bare yield still
  // counts as a step and gives a none value, which makes three steps in all.
  EXPECT_EQ(Drain(*it), (std::vector<Value>{Value(int32_t{1}), Value("two"), Value()}));
  EXPECT_FALSE(it->MoveNext());
  EXPECT_EQ(Eval("Steps.closed").value, Value(true));

  // A coroutine made by the script, stopped half-way: Dispose closes it.
  Load("Steps.closed = false");
  script::CallResult co = domain->InvokeStatic("Steps", "Wrapped");
  auto wrapped = script::MakeIterator(co.value);
  ASSERT_NE(wrapped, nullptr);
  ASSERT_TRUE(wrapped->MoveNext());
  EXPECT_EQ(wrapped->Current(), Value(int32_t{1}));
  // Only the first yield was reached, so the guard is still open here. Steps.closed was set back
  // to false above, so a true value below can come only from this Dispose.
  wrapped->Dispose();
  EXPECT_FALSE(wrapped->MoveNext());
  EXPECT_EQ(Eval("Steps.closed").value, Value(true));
  EXPECT_TRUE(errors.empty());
}

TEST_F(Iterators, AnErrorEndsTheRoutineWithItsTraceback) {
  auto it = script::MakeIterator(Static("Fails"));
  ASSERT_NE(it, nullptr);
  EXPECT_TRUE(it->MoveNext());
  // Resuming after the first yield runs into error(). The failure shows as an ordinary end of the
  // routine, and the message goes to the error sink.
  EXPECT_FALSE(it->MoveNext());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("routine broke"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("stack traceback:"), std::string::npos) << errors[0];
  EXPECT_FALSE(it->MoveNext());
  EXPECT_EQ(Eval("1").value, Value(int32_t{1}));  // the domain goes on
}

TEST_F(Iterators, ScriptObjectsWithMoveNext) {
  script::ScriptObject counter = New("Game.Counter");
  auto it = script::MakeIterator(script::ToValue(counter));
  ASSERT_NE(it, nullptr);
  // MoveNext raises i before comparing it: 1 and 2 pass and give 10 and 20, then 3 ends the loop.
  EXPECT_EQ(Drain(*it), (std::vector<Value>{Value(int32_t{10}), Value(int32_t{20})}));
  it->Dispose();
  // A count of one shows that draining to the end did not call the script's Dispose already.
  EXPECT_EQ(domain->GetField(counter, "disposed").value, Value(int32_t{1}));

  // Explicit has its getter and Dispose only under interface-qualified names, so the iterator has
  // to find those too. Its left goes from 1 to 0 for one step, then to -1 and ends.
  auto explicitNames = script::MakeIterator(script::ToValue(New("Game.Explicit")));
  EXPECT_EQ(Drain(*explicitNames), (std::vector<Value>{Value("explicit")}));
  explicitNames->Dispose();
  EXPECT_EQ(Eval("Game.Explicit.disposed").value, Value(true));

  auto empty = script::MakeIterator(script::ToValue(New("Game.Empty")));
  ASSERT_NE(empty, nullptr);
  EXPECT_FALSE(empty->MoveNext());  // no MoveNext: ends at once
  EXPECT_TRUE(empty->Current().IsNone());
  empty->Dispose();
  EXPECT_TRUE(errors.empty());

  auto bad = script::MakeIterator(script::ToValue(New("Game.BadIterator")));
  // The number 1 counts as true in Lua, but MoveNext must return a real boolean.
  EXPECT_FALSE(bad->MoveNext());  // not a boolean: a cast failure, reported
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("bool expected"), std::string::npos) << errors[0];
}

TEST_F(Iterators, OtherValuesAndClosedDomains) {
  EXPECT_EQ(script::MakeIterator(Value(3)), nullptr);
  // An empty table crosses as an empty array, not as a script object, so there is nothing to
  // iterate.
  EXPECT_EQ(script::MakeIterator(Eval("{}").value), nullptr);
  auto it = script::MakeIterator(Static("Body"));
  ASSERT_TRUE(it->MoveNext());
  // The iterator outlives its domain here, half-way through a routine. MoveNext must then report
  // the end, and Dispose must still be callable.
  domain.reset();
  EXPECT_FALSE(it->MoveNext());
  it->Dispose();
}

}  // namespace
