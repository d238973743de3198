// Classes, method lookup, invocation, errors and lifetimes of the script domain.
#include <thread>

#include "fixture.h"

namespace {

using engine::Value;
using engine::ValueKind;
using script::CallStatus;
using script_test::DomainFixture;

constexpr const char kAssembly[] = R"lua(
local Base = class("Game.Core.Base", "Mevric.Patterns.SimpleCommand", "Game.IDescribed")
function Base:ctor() self.made = (self.made or 0) + 1 end
function Base:Execute(note) return "base:" .. tostring(note) end
function Base:Name() return "base" end
function Base:Twice(a, b) return a * 2 + b end

local Mid = class("Game.Core.Mid", Base, "Game.ITicking")
function Mid:Name() return "mid" end
function Mid:Execute() return "mid without parameters" end

local Leaf = class("Game.Core.Leaf", Mid)
function Leaf:Sum(...) local s = 0 for _, v in ipairs({...}) do s = s + v end return s end
function Leaf:Pair(a, ...) return a end
function Leaf:ToString() return "Leaf#" .. self.made end
function Leaf.Make() return "static" end

class("Game.Plain")

MainRoot = class("MainRoot")
function MainRoot.Start() MainRoot.started = (MainRoot.started or 0) + 1 end
function MainRoot:Colon() end
function MainRoot.Fail() local t = nil; return t.field end
function MainRoot.Deep() local v = MainRoot.Fail() return v end
)lua";

// Loads the shared classes before each test. Inside this namespace the fixture's name hides
// nothing in script, but a second domain has to be written script::Domain.
struct Domain : DomainFixture {
  void SetUp() override {
    DomainFixture::SetUp();
    Load(kAssembly);
  }
};

TEST_F(Domain, FindsClassesByFullNameWithTheirBases) {
  const script::ClassInfo* leaf = domain->FindClass("Game.Core.Leaf");
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->fullName, "Game.Core.Leaf");
  // The base name is the direct script base, while the compiled base and the interfaces are
  // gathered along the whole chain: IDescribed comes from Base and ITicking from Mid, in that
  // order.
  EXPECT_EQ(leaf->baseName, "Game.Core.Mid");
  EXPECT_EQ(leaf->compiledBase, "Mevric.Patterns.SimpleCommand");
  EXPECT_EQ(leaf->interfaces, (std::vector<std::string>{"Game.IDescribed", "Game.ITicking"}));
  EXPECT_TRUE(leaf->Extends("Game.ITicking"));
  EXPECT_TRUE(leaf->IsSubclassOf(*domain->FindClass("Game.Core.Base")));
  EXPECT_FALSE(domain->FindClass("Game.Core.Base")->IsSubclassOf(*leaf));

  EXPECT_EQ(domain->FindClass("Leaf"), nullptr);
  EXPECT_EQ(domain->FindClass("Game.Core"), nullptr);  // a namespace, not a class
  EXPECT_EQ(domain->FindClass("Game.Plain")->compiledBase, "");
  // The names come sorted, not in the order of loading: Leaf stands before Mid although it was
  // declared after it.
  EXPECT_EQ(domain->ClassNames(), (std::vector<std::string>{"Game.Core.Base", "Game.Core.Leaf", "Game.Core.Mid",
                                                            "Game.Plain", "MainRoot"}));
  // The class table also sits at its dotted name among the globals.
  EXPECT_EQ(Eval("Game.Core.Leaf.__name").value, Value("Game.Core.Leaf"));
}

TEST_F(Domain, RedefiningAClassOrBadBasesFailTheLoad) {
  // Each source fails for its own reason: a name already taken, a table that is no class, a number
  // as base, a name below a class where a function already stands, an empty part in the name, and
  // a number as interface.
  for (const char* src : {"class('Game.Core.Leaf')", "class('X.Y', {})", "class('X.Z', 5)",
                          "class('Game.Core.Base.ctor')", "class('A..B')", "class('Q', nil, 3)"}) {
    script::CallResult r = domain->Load(src, "bad");
    EXPECT_EQ(r.status, CallStatus::ScriptError) << src;
    EXPECT_NE(r.error.find("bad:1:"), std::string::npos) << r.error;
  }
  // The five classes of the shared script and no more: a failed load leaves no half-made class
  // behind.
  EXPECT_EQ(domain->ClassNames().size(), 5u);
}

TEST_F(Domain, CreatesInstancesRunningTheCtor) {
  script::ScriptObject leaf = New("Game.Core.Leaf");
  ASSERT_TRUE(leaf.valid());
  EXPECT_EQ(domain->ClassOf(leaf), domain->FindClass("Game.Core.Leaf"));
  // The constructor adds one to the field, so a second run along the chain would give 2.
  EXPECT_EQ(domain->GetField(leaf, "made").value, Value(int32_t{1}));  // inherited ctor, once
  EXPECT_EQ(domain->CreateInstance("Game.Nope").status, CallStatus::NotFound);
  script::ScriptObject other = New("Game.Core.Leaf");
  EXPECT_FALSE(leaf == other);
}

// Checks lookup by name and parameter count together. The count leaves out self, and a method
// whose count does not fit is passed over in favour of one further up the chain.
TEST_F(Domain, LooksMethodsUpThroughTwoScriptBases) {
  const script::ClassInfo& leaf = *domain->FindClass("Game.Core.Leaf");
  script::ScriptObject obj = New("Game.Core.Leaf");
  struct Case {
    const char* name;
    int params;
    Value result;  // none: not found
  };
  const Case cases[] = {
      {"Name", 0, Value("mid")},                    // the nearest override wins
      {"Twice", 2, Value(int32_t{4})},               // two levels up
      {"Execute", 1, Value("base:1")},               // Mid's Execute() does not take one
      {"Execute", 0, Value("mid without parameters")},
      {"Twice", 1, Value()},                         // wrong count: not taken
      {"Name", 1, Value()},
      {"Sum", 0, Value(int32_t{0})},                 // vararg: any count
      {"Sum", 3, Value(int32_t{6})},
      {"Pair", 1, Value(int32_t{1})},                // vararg after one fixed parameter
      {"Pair", 0, Value()},
      {"Make", 0, Value()},                          // static: not an instance method
      {"Missing", 0, Value()},
  };
  for (const Case& c : cases) {
    auto m = domain->FindMethod(leaf, c.name, c.params);
    // A none result in the table stands for a lookup that must fail, so those cases end here
    // without a call.
    ASSERT_EQ(m.has_value(), !c.result.IsNone()) << c.name << "/" << c.params;
    if (!m) continue;
    engine::ValueList args;
    // The arguments are 1, 2, 3 and so on up to the count. Twice(1, 2) gives 1 * 2 + 2 = 4, and
    // Sum of three gives 6.
    for (int i = 1; i <= c.params; ++i) args.emplace_back(int32_t{i});
    script::CallResult r = domain->Invoke(*m, obj, args);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.value, c.result) << c.name << "/" << c.params;
  }
}

TEST_F(Domain, CachesLookupsAlsoWhenNothingIsFound) {
  const script::ClassInfo& leaf = *domain->FindClass("Game.Core.Leaf");
  // The counters run for the domain's whole life, so the test compares differences and not totals.
  const script::LookupStats before = domain->lookupStats();
  auto a = domain->FindMethod(leaf, "Twice", 2);
  auto none = domain->FindMethod(leaf, "Twice", 5);
  auto b = domain->FindMethod(leaf, "Twice", 2);
  auto none2 = domain->FindMethod(leaf, "Twice", 5);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_FALSE(none || none2);
  // The two distinct questions, Twice with 2 and with 5 parameters, walk the chain once each;
  // their repeats are the two hits. A failed lookup is remembered as well.
  EXPECT_EQ(domain->lookupStats().walks - before.walks, 2u);
  EXPECT_EQ(domain->lookupStats().hits - before.hits, 2u);
  // Per class: the same name on the base class is its own lookup.
  domain->FindMethod(*domain->FindClass("Game.Core.Base"), "Twice", 2);
  EXPECT_EQ(domain->lookupStats().walks - before.walks, 3u);
}

TEST_F(Domain, InvokeChecksHandlesAndArguments) {
  script::ScriptObject obj = New("Game.Core.Leaf");
  auto twice = domain->FindMethod(obj, "Twice", 2);
  auto make = domain->FindStaticMethod(*domain->FindClass("Game.Core.Leaf"), "Make", 0);
  ASSERT_TRUE(twice && make);
  // The handle was found for two parameters, so one argument is refused. The next two checks cross
  // the kinds: an instance method called without an object, and a static one called with an
  // object.
  EXPECT_EQ(domain->Invoke(*twice, obj, engine::ValueList{Value(1)}).status, CallStatus::BadCall);
  EXPECT_EQ(domain->InvokeStatic(*twice).status, CallStatus::BadCall);
  EXPECT_EQ(domain->Invoke(*make, obj).status, CallStatus::BadCall);
  EXPECT_EQ(domain->InvokeStatic(*make).value, Value("static"));

  // A second domain with a class of the same name shows that handles belong to their domain and
  // are not matched by name.
  script::Domain other;
  script::ScriptObject foreign;
  ASSERT_TRUE(other.Load("class('Game.Core.Leaf')").ok());
  foreign = *script::AsScriptObject(other.CreateInstance("Game.Core.Leaf").value);
  EXPECT_EQ(domain->Invoke(*twice, foreign, engine::ValueList{Value(1), Value(2)}).status, CallStatus::BadCall);
  // Here the object does belong to the called domain but the method does not, so both handles have
  // to be checked.
  EXPECT_EQ(other.Invoke(*twice, foreign, engine::ValueList{Value(1), Value(2)}).status, CallStatus::BadCall);
  EXPECT_EQ(domain->ClassOf(foreign), nullptr);
}

// A call whose result is dropped: the result makes no reference, refusals and script errors
// come back as from Invoke, and it works nested (from a binding) as well as outermost without
// leaving anything on the stack (many calls in a row would overflow it).
TEST_F(Domain, InvokeForEffectDropsTheResultAndReportsFailuresAlike) {
  // Bump returns a new table on purpose: keeping such a result would take a reference, which the
  // count below would reveal.
  Load(R"lua(
    local C = class("Game.Effect")
    function C:ctor() self.n = 0 end
    function C:Bump(k) self.n = self.n + k; return {self.n} end
    function C:Boom() local t = nil; return t.x end
    function C:Nested() return Host.Again() end
  )lua");
  script::ScriptObject obj = New("Game.Effect");
  auto bump = domain->FindMethod(obj, "Bump", 1);
  auto boom = domain->FindMethod(obj, "Boom", 0);
  ASSERT_TRUE(bump && boom);
  // Runs while the script's Nested is still active, so this call to Bump is the nested case. It
  // adds 100, which tells it apart from the single steps of the loop.
  ASSERT_TRUE(domain->Register("Host.Again", [&](const engine::ValueList&) {
    script::CallResult r = domain->InvokeForEffect(*bump, obj, engine::ValueList{Value(100)});
    return Value(r.ok());
  }));
  auto nested = domain->FindMethod(obj, "Nested", 0);
  ASSERT_TRUE(nested);

  // Taken once the object and the methods are in hand, so that just the calls of the loop can
  // change it.
  const int64_t refs = domain->liveReferences();
  for (int i = 0; i < 1000; ++i) {
    script::CallResult r = domain->InvokeForEffect(*bump, obj, engine::ValueList{Value(1)});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.value.IsNone());
  }
  EXPECT_EQ(domain->liveReferences(), refs);  // the returned tables were never referenced
  EXPECT_EQ(domain->Invoke(*nested, obj).value, Value(true));
  // The sum shows that the calls did run although their results were dropped: 1000 steps of 1 from
  // the loop and 100 from the nested call.
  EXPECT_EQ(domain->GetField(obj, "n").value, Value(int32_t{1100}));

  script::CallResult viaInvoke = domain->Invoke(*boom, obj);
  script::CallResult dropped = domain->InvokeForEffect(*boom, obj);
  EXPECT_EQ(dropped.status, CallStatus::ScriptError);
  // The whole text is compared, traceback included, so the two ways of calling must report the
  // same frames.
  EXPECT_EQ(dropped.error, viaInvoke.error);
  EXPECT_NE(dropped.error.find("stack traceback:"), std::string::npos) << dropped.error;
  EXPECT_EQ(domain->InvokeForEffect(*bump, obj).status, CallStatus::BadCall);  // argument count
  EXPECT_EQ(domain->InvokeForEffect(*bump, obj, engine::ValueList{Value(1)}).status, CallStatus::Ok);
}

TEST_F(Domain, InvokesTheStaticEntry) {
  // The second round finds the counter at 1 and makes it 2: what a script stores in its class
  // table lasts from call to call.
  for (int i = 1; i <= 2; ++i) {
    script::CallResult r = domain->InvokeStatic("MainRoot", "Start");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.value.IsNone());
    EXPECT_EQ(Eval("MainRoot.started").value, Value(int32_t{i}));
  }
  EXPECT_EQ(domain->InvokeStatic("MainRoot", "Colon").status, CallStatus::NotFound);  // declared with ':'
  // The argument count is part of the lookup by name, so a wrong one gives NotFound. With a method
  // handle, already found, the same mistake gives BadCall.
  EXPECT_EQ(domain->InvokeStatic("MainRoot", "Start", engine::ValueList{Value(1)}).status, CallStatus::NotFound);
  EXPECT_EQ(domain->InvokeStatic("NoRoot", "Start").status, CallStatus::NotFound);
}

TEST_F(Domain, ScriptErrorsComeBackWithTheTracebackAndTheDomainGoesOn) {
  script::CallResult r = domain->InvokeStatic("MainRoot", "Deep");
  ASSERT_EQ(r.status, CallStatus::ScriptError);
  // Checks the place of the error as chunk name and line, which depends on the layout of the
  // shared script.
  EXPECT_NE(r.error.find("quarrin:23: attempt to index a nil value"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("stack traceback:"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("\n\tquarrin:23: in "), std::string::npos) << r.error;  // Fail
  EXPECT_NE(r.error.find("\n\tquarrin:24: in "), std::string::npos) << r.error;  // Deep, its caller

  // Error values of different kinds: a string, a bare table, a table with its own text form, a
  // number, and a stack overflow. The added 1 keeps the last from being a tail call, which would
  // loop without end instead of filling the stack.
  for (const char* expr : {"error('plain')", "error({})", "error(setmetatable({}, {__tostring = function() return 'custom' end}))",
                           "error(42)", "(function() local function f() return f() + 1 end return f() end)()"}) {
    script::CallResult e = Eval(expr);
    EXPECT_EQ(e.status, CallStatus::ScriptError) << expr;
    EXPECT_NE(e.error.find("stack traceback:"), std::string::npos) << expr << ": " << e.error;
  }
  EXPECT_NE(Eval("error('plain')").error.find("plain"), std::string::npos);
  EXPECT_NE(Eval("error(setmetatable({}, {__tostring = function() return 'custom' end}))").error.find("custom"),
            std::string::npos);

  // A chunk that does not compile reports the same status as one that fails while running, with
  // the name given to Load in the message.
  script::CallResult bad = domain->Load("function (", "broken");
  EXPECT_EQ(bad.status, CallStatus::ScriptError);
  EXPECT_NE(bad.error.find("broken:1:"), std::string::npos) << bad.error;

  // After all these failures, among them an exhausted stack, the domain must still run calls.
  EXPECT_TRUE(domain->InvokeStatic("MainRoot", "Start").ok());
  EXPECT_EQ(Eval("1 + 1").value, Value(int32_t{2}));
}

TEST_F(Domain, StringFormIsTheScriptOverrideOrTheClassName) {
  script::ScriptObject leaf = New("Game.Core.Leaf");
  script::ScriptObject mid = New("Game.Core.Mid");
  // The number is the field the constructor set to 1. Mid has no ToString of its own, and Leaf's
  // override must not affect it, so its class name is used.
  EXPECT_EQ(domain->ToString(leaf), "Leaf#1");
  EXPECT_EQ(domain->ToString(mid), "Game.Core.Mid");
  // Lua's own tostring agrees.
  ASSERT_TRUE(domain->SetField(*script::AsScriptObject(Eval("MainRoot").value), "probe", script::ToValue(mid)).ok());
  EXPECT_EQ(Eval("tostring(MainRoot.probe)").value, Value("Game.Core.Mid"));
  // Calling the class table creates an instance and runs its constructor, just as creating one
  // from compiled code does.
  EXPECT_EQ(Eval("tostring(Game.Core.Leaf())").value, Value("Leaf#1"));
  script::ScriptObject fn = *script::AsScriptObject(Eval("print").value);
  // Tests just the start of the text, since what follows differs from run to run.
  EXPECT_EQ(domain->ToString(fn).rfind("function: ", 0), 0u);
}

TEST_F(Domain, FieldsReadAndWrite) {
  script::ScriptObject obj = New("Game.Plain");
  EXPECT_TRUE(domain->SetField(obj, "count", Value(int64_t{5})).ok());
  EXPECT_EQ(domain->GetField(obj, "count", ValueKind::Int64).value, Value(int64_t{5}));
  // Lua itself would turn a number into a string, but a field read with a wanted kind does not.
  EXPECT_EQ(domain->GetField(obj, "count", ValueKind::String).status, CallStatus::CastError);
  EXPECT_TRUE(domain->GetField(obj, "missing").value.IsNone());
  // A function is a valid script handle but has no fields, so the read is refused as a bad call
  // and not answered with none.
  script::ScriptObject fn = *script::AsScriptObject(Eval("print").value);
  EXPECT_EQ(domain->GetField(fn, "x").status, CallStatus::BadCall);
}

TEST_F(Domain, ReferencesAreSharedByCopiesAndReleased) {
  const int64_t base = domain->liveReferences();
  {
    script::ScriptObject a = New("Game.Plain");
    script::ScriptObject b = a;
    Value v = script::ToValue(a);
    // The copy and the Value made from the handle share one reference. The count grows with
    // objects held, not with handles.
    EXPECT_EQ(domain->liveReferences(), base + 1);
    script::ScriptObject c = New("Game.Plain");
    EXPECT_EQ(domain->liveReferences(), base + 2);
  }
  EXPECT_EQ(domain->liveReferences(), base);

  // Dropped on another thread: released by the domain's next call.
  script::ScriptObject d = New("Game.Plain");
  // The handle is moved into the thread so that this one holds nothing any more; assigning an
  // empty one there drops the last holder.
  std::thread([o = std::move(d)]() mutable { o = script::ScriptObject(); }).join();
  EXPECT_EQ(domain->liveReferences(), base + 1);
  // The count was still one higher before this call: a Lua state must not be used from two threads
  // at once, so the release waits until the domain's own thread comes by.
  domain->Collect();
  EXPECT_EQ(domain->liveReferences(), base);
}

TEST_F(Domain, HandlesOutliveTheirDomainSafely) {
  script::ScriptObject obj = New("Game.Core.Leaf");
  auto m = domain->FindMethod(obj, "Name", 0);
  ASSERT_TRUE(m && obj.alive());
  domain.reset();
  // valid tells whether the handle was ever set, alive whether its domain still exists. Code that
  // keeps handles past a domain has to ask the second.
  EXPECT_TRUE(obj.valid());
  EXPECT_FALSE(obj.alive());
  // The new domain has the same class and method names, yet the old handles must not work in it;
  // the text form comes back empty instead of failing.
  script::Domain next;
  ASSERT_TRUE(next.Load(kAssembly).ok());
  EXPECT_EQ(next.Invoke(*m, obj).status, CallStatus::BadCall);
  EXPECT_EQ(next.ToString(obj), "");
  obj = script::ScriptObject();  // releasing after the close touches nothing
}

TEST_F(Domain, DroppedInsideItsOwnCallClosesAfterTheCall) {
  bool ran = false;
  ASSERT_TRUE(domain->Register("Host.Drop", [&](const engine::ValueList&) {
    // This lets go of the domain while its script is still on the stack. The script must go on
    // with the binding's result, 9, and add 1, so the close has to wait for the outermost call.
    domain.reset();
    ran = true;
    return Value(int32_t{9});
  }));
  Load("class('Dropper'); function Dropper.Run() local v = Host.Drop(); return v + 1 end");
  // The owning pointer is empty once the binding has run, so the call is made through this one. It
  // must not be used after the call returns, because the domain has closed by then.
  script::Domain* raw = domain.get();
  script::CallResult r = raw->InvokeStatic("Dropper", "Run");
  EXPECT_TRUE(ran);
  EXPECT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value, Value(int32_t{10}));
  EXPECT_EQ(domain, nullptr);
}

TEST_F(Domain, DroppedInsideAScriptToStringClosesAfterIt) {
  ASSERT_TRUE(domain->Register("Host.Drop", [&](const engine::ValueList&) {
    domain.reset();
    return Value();
  }));
  Load("class('Dropping'); function Dropping:ToString() Host.Drop() return 'gone' end");
  script::ScriptObject obj = New("Dropping");
  script::Domain* raw = domain.get();
  // A ToString written in script is a running call like any other and has to hold back the close
  // in the same way. The text is already copied out when the domain goes, and the handle is no
  // longer alive afterwards.
  EXPECT_EQ(raw->ToString(obj), "gone");
  EXPECT_FALSE(obj.alive());
}

TEST_F(Domain, LoadsBytecodeOnlyThroughTheHost) {
  // load compiles the text without running it, so this domain does not get the class; string.dump
  // turns the compiled function into bytes, which start with Lua's escape character.
  script::CallResult dumped =
      Eval("string.dump(load(\"class('Game.FromBytes'); function Game.FromBytes.Hi() return 'hi' end\"))");
  ASSERT_TRUE(dumped.ok()) << dumped.error;
  const std::string bytes = dumped.value.As<std::string>();
  ASSERT_EQ(bytes[0], '\x1b');

  // A domain without the class shows that the bytes alone declare it when the host loads them.
  script::Domain fresh;
  ASSERT_TRUE(fresh.Load(bytes, "quarrin").ok());
  EXPECT_EQ(fresh.InvokeStatic("Game.FromBytes", "Hi").value, Value("hi"));

  // A script cannot load bytecode itself.
  ASSERT_TRUE(domain->SetField(*script::AsScriptObject(Eval("MainRoot").value), "bytes", Value(bytes)).ok());
  // On refusal load returns nil and a message instead of raising an error, so select takes the
  // second result.
  script::CallResult refused = Eval("select(2, load(MainRoot.bytes))");
  EXPECT_NE(refused.value.As<std::string>().find("attempt to load a binary chunk"), std::string::npos);
}

}  // namespace
