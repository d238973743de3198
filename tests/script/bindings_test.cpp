// Compiled operations exposed to scripts, and script functions held by compiled code.
#include <thread>
#include <vector>

#include "fixture.h"

namespace {

using engine::Value;
using engine::ValueKind;
using engine::ValueList;
using script::CallStatus;

// A compiled type with no script binding of its own: scripts hold it as a payload that
// Game.Nodes.Make hands out and Game.Nodes.Name reads back. The name is its sole member, which the
// box tests below use to get a pointer of another type to the same address.
struct Node {
  std::string name;
};

// Registers a small set of operations on the domain that the base fixture makes, so the base SetUp
// has to run first. The logging operation writes into a member through the captured this, which
// lets a test see what reached compiled code after the script has returned.
struct Bindings : script_test::DomainFixture {
  std::vector<std::string> logged;
  void SetUp() override {
    DomainFixture::SetUp();
    // Typed takes the expected count and kinds from the lambda's parameters. The entry is written
    // level first, as in "2:hello", so swapped or unconverted arguments would show up in the text.
    ASSERT_TRUE(domain->Register("Tolvane.Logger.Log", script::Typed([this](std::string text, int32_t level) {
      logged.push_back(std::to_string(level) + ":" + text);
    })));
    // Three different numeric parameter types in one signature, so one call exercises a conversion
    // to each: Scale(2, 0.5, 3) gives 2 * 0.5 * 3 = 3.0.
    ASSERT_TRUE(domain->Register("Tolvane.Math.Scale", script::Typed([](double v, float f, int64_t k) {
      return v * f * static_cast<double>(k);
    })));
    ASSERT_TRUE(domain->Register("Game.Nodes.Make", script::Typed([](std::string name) {
      return std::make_shared<Node>(Node{std::move(name)});
    })));
    // A script nil arrives as an empty pointer, not as an error, so the operation has to test it
    // before it reads the name.
    ASSERT_TRUE(domain->Register("Game.Nodes.Name", script::Typed([](std::shared_ptr<Node> n) {
      return n ? n->name : std::string("null");
    })));
    // Registered without Typed, it takes the list as it comes, with no check of count or kind. A
    // nil between two arguments keeps its place: Count(1, nil, 3) gives 3.
    ASSERT_TRUE(domain->Register("Game.Count", [](const ValueList& args) {
      return Value(static_cast<int32_t>(args.size()));
    }));
    // One binding throws the script library's own error and the next a plain standard exception;
    // both must end as Lua errors that carry the operation's name.
    ASSERT_TRUE(domain->Register("Game.Fail", [](const ValueList&) -> Value { throw script::BindingError("nope"); }));
    ASSERT_TRUE(domain->Register("Game.Crash", [](const ValueList&) -> Value { throw std::out_of_range("index"); }));
  }
};

TEST_F(Bindings, ScriptsCallThemWithConvertedArguments) {
  Load(R"lua(
    class("UsesBindings")
    function UsesBindings.Run()
      Tolvane.Logger.Log("hello", 2)
      Tolvane.Logger.Log("again", 3.0)
      local n = Game.Nodes.Make("root")
      return {Tolvane.Math.Scale(2, 0.5, 3), Game.Nodes.Name(n), Game.Nodes.Name(nil), Game.Count(1, nil, 3)}
    end
  )lua");
  script::CallResult r = domain->InvokeStatic("UsesBindings", "Run");
  ASSERT_TRUE(r.ok()) << r.error;
  // The script passed 3.0 for the int32 level. A float with a whole value converts, while 1.5 is
  // refused in the next test.
  EXPECT_EQ(logged, (std::vector<std::string>{"2:hello", "3:again"}));
  EXPECT_EQ(r.value, Value(ValueList{Value(3.0), Value("root"), Value("null"), Value(int32_t{3})}));
}

// Runs each faulty call inside a script pcall and looks at the error the script itself would see,
// then lets one escape to check what the compiled caller gets.
TEST_F(Bindings, BadArgumentsAndThrowsBecomeLuaErrors) {
  struct Case {
    const char* call;
    const char* message;
  };
  const Case cases[] = {
      {"Tolvane.Logger.Log('x')", "'Tolvane.Logger.Log' takes 2 argument(s), got 1"},
      {"Tolvane.Logger.Log('x', 'high')", "bad argument #2 to 'Tolvane.Logger.Log' (int32 expected, got string)"},
      {"Tolvane.Logger.Log('x', 1.5)", "bad argument #2 to 'Tolvane.Logger.Log' (int32 expected"},
      {"Tolvane.Logger.Log({}, 1)", "bad argument #1 to 'Tolvane.Logger.Log' (string expected, got table)"},
      {"Game.Nodes.Name(Game.Nodes)", "bad argument #1 to 'Game.Nodes.Name' (payload expected, got one of another type)"},
      {"Game.Fail()", "Game.Fail: nope"},
      {"Game.Crash()", "Game.Crash: index"},
  };
  // Try returns just the second result of pcall. If a call wrongly succeeded, that would be the
  // operation's result or nil, and the search for the message would fail.
  Load("class('Probe'); function Probe.Try(f) local ok, e = pcall(f) return e end");
  for (const Case& c : cases) {
    // The call is wrapped in a function so that it runs under the pcall. As an argument it would
    // be evaluated before Try starts, and the error would escape.
    script::CallResult r = Eval(std::string("Probe.Try(function() ") + c.call + " end)");
    ASSERT_TRUE(r.ok()) << r.error;
    const std::string text = r.value.ToString();
    EXPECT_NE(text.find(c.message), std::string::npos) << c.call << " -> " << text;
    EXPECT_EQ(text.find("quarrin:"), std::string::npos);  // Eval chunks are not named quarrin
    EXPECT_NE(text.find(":1: "), std::string::npos) << text;  // the script's position
  }
  // Four of the cases name the logging operation, yet nothing was logged: arguments are checked
  // before the compiled function runs, so a bad second argument does not leave half a call behind.
  EXPECT_TRUE(logged.empty());
  // Uncaught, the error reaches the caller with a traceback.
  script::CallResult r = Eval("Game.Fail()");
  EXPECT_EQ(r.status, CallStatus::ScriptError);
  EXPECT_NE(r.error.find("stack traceback:"), std::string::npos);
}

TEST_F(Bindings, NamesShareNamespacesAndReplaceBindings) {
  // Registering a name again succeeds and the later function wins; the fixture's counting version
  // is no longer reached.
  EXPECT_TRUE(domain->Register("Game.Count", [](const ValueList&) { return Value("replaced"); }));
  EXPECT_EQ(Eval("Game.Count()").value, Value("replaced"));
  Load("Game.Version = 3");
  // Game.Version is a number by now, so it cannot also serve as the namespace that would hold Get.
  // The next two names fail for their form: an empty part between the dots, and no name at all.
  EXPECT_FALSE(domain->Register("Game.Version.Get", [](const ValueList&) { return Value(); }));
  EXPECT_FALSE(domain->Register("Bad..Name", [](const ValueList&) { return Value(); }));
  EXPECT_FALSE(domain->Register("", [](const ValueList&) { return Value(); }));
  // A refused registration must leave the value that stood in its way untouched.
  EXPECT_EQ(Eval("Game.Version").value, Value(int32_t{3}));

  // A set gathers bindings without a domain and is installed into one later. Echo takes a plain
  // Value, so Typed passes the argument on without asking for a kind.
  script::BindingSet set;
  set.Add("Net.Ping", [](const ValueList&) { return Value("pong"); });
  set.Add("Net.Echo", script::Typed([](Value v) { return v; }));
  script::Domain fresh;
  EXPECT_TRUE(fresh.Install(set));
  // This domain shares nothing with the fixture's, so it needs a class of its own; the script
  // joins the results of both bindings into "pong!".
  ASSERT_TRUE(fresh.Load("class('P'); function P.Run() return Net.Ping() .. Net.Echo('!') end").ok());
  EXPECT_EQ(fresh.InvokeStatic("P", "Run").value, Value("pong!"));
}

TEST_F(Bindings, ScriptClassesReachTheirCompiledBaseOperations) {
  std::vector<std::string> sent;
  // The operation is registered below the dotted name of the compiled base. That is where a method
  // call on a script object ends up when no script class in its chain defines the method.
  ASSERT_TRUE(domain->Register("Mevric.Patterns.Mediator.SendNotification",
                               [&](const ValueList& args) {
                                 // the script object comes first, as the method's self
                                 sent.push_back(domain->ClassOf(*script::AsScriptObject(args.at(0)))->fullName + ":" +
                                                args.at(1).ToString());
                                 return Value();
                               }));
  // Hud names its base by a string and so gets a compiled one; Sub passes the class table Hud and
  // so gets a script one. SendNotification must be found through both steps.
  Load(R"lua(
    local Hud = class("Game.HudMediator", "Mevric.Patterns.Mediator")
    function Hud:OnRegister() self:SendNotification("HudReady") end
    local Sub = class("Game.SubHud", Hud)
  )lua");
  // OnRegister is written in Hud but runs on a SubHud instance. The entry therefore reads
  // "Game.SubHud:HudReady", which shows that self is the actual object and not the class that
  // declares the method.
  ASSERT_TRUE(domain->InvokeMethod(New("Game.SubHud"), "OnRegister").ok());
  EXPECT_EQ(sent, (std::vector<std::string>{"Game.SubHud:HudReady"}));
  EXPECT_EQ(domain->FindClass("Game.SubHud")->compiledBase, "Mevric.Patterns.Mediator");
}

// Compiled code keeps script functions in a list, as an event would, and must be able to find them
// again when the script passes the same function to be removed.
TEST_F(Bindings, DelegatesCallTheScriptFunctionAndCompareByIt) {
  using Handler = script::ScriptDelegate<void(int32_t, ValueList)>;
  std::vector<Handler> handlers;
  ASSERT_TRUE(domain->Register("Events.Add", [&](const ValueList& args) {
    // From gives an empty result for anything that is not a function, so it has to be tested
    // before it is dereferenced. The throw turns the refusal into a Lua error at the script's
    // call.
    auto d = Handler::From(args.at(0));
    if (!d) throw script::BindingError("function expected");
    handlers.push_back(*d);
    return Value();
  }));
  ASSERT_TRUE(domain->Register("Events.Remove", [&](const ValueList& args) {
    auto d = Handler::From(args.at(0));
    // The test of d comes first in the predicate: with an argument that is no function nothing
    // matches and the list stays as it is, where comparing at once would dereference an empty
    // optional.
    std::erase_if(handlers, [&](const Handler& h) { return d && h == *d; });
    return Value();
  }));
  Load(R"lua(
    class("Listener")
    Listener.seen = {}
    function Listener.OnEvent(kind, args) Listener.seen[#Listener.seen + 1] = kind .. ":" .. #args end
    function Listener.Other() end
    function Listener.Hook() Events.Add(Listener.OnEvent); Events.Add(Listener.Other); Events.Add(Listener.OnEvent) end
    function Listener.Unhook() Events.Remove(Listener.OnEvent) end
    function Listener.Seen() return table.concat(Listener.seen, ",") end
  )lua");
  ASSERT_TRUE(domain->InvokeStatic("Listener", "Hook").ok());
  ASSERT_EQ(handlers.size(), 3u);
  // Entries 0 and 2 come from two separate calls with OnEvent, entry 1 from Other. Equality
  // follows the script function, not the delegate object, and the identity value agrees with it.
  EXPECT_TRUE(handlers[0] == handlers[2]);
  EXPECT_FALSE(handlers[0] == handlers[1]);
  EXPECT_EQ(handlers[0].identity(), handlers[2].identity());

  std::function<void(int32_t, ValueList)> fn = handlers[0].function();
  // The list reaches the script as one table, not as spread arguments. OnEvent records the kind
  // and the table's length, hence "41:2".
  fn(41, ValueList{Value(1), Value(2)});
  EXPECT_EQ(domain->InvokeStatic("Listener", "Seen").value, Value("41:2"));

  ASSERT_TRUE(domain->InvokeStatic("Listener", "Unhook").ok());
  ASSERT_EQ(handlers.size(), 1u);  // both registrations of OnEvent went
  EXPECT_FALSE(Handler::From(Value(3)));
}

TEST_F(Bindings, DelegateResultsErrorsAndClosedDomains) {
  Load(R"lua(
    class("Fns")
    function Fns.Compare(a, b) return a - b end
    function Fns.Filter(x) return x > 2 end
    function Fns.Broken() error("broken delegate") end
    function Fns.Wrong() return "text" end
  )lua");
  // Eval yields the class table, and the field read from it is the function as a Value, ready for
  // From.
  auto get = [&](const char* name) { return domain->GetField(*script::AsScriptObject(Eval("Fns").value), name).value; };
  auto compare = script::ScriptDelegate<int32_t(int32_t, int32_t)>::From(get("Compare"));
  auto filter = script::ScriptDelegate<bool(int64_t)>::From(get("Filter"));
  auto broken = script::ScriptDelegate<int32_t()>::From(get("Broken"));
  auto wrong = script::ScriptDelegate<int32_t()>::From(get("Wrong"));
  ASSERT_TRUE(compare && filter && broken && wrong);
  EXPECT_EQ((*compare)(7, 3), 4);
  EXPECT_EQ((*compare)(1, 3), -2);
  EXPECT_TRUE((*filter)(3));
  EXPECT_FALSE((*filter)(2));

  // A delegate has no way to return an error, so a failed call gives the result type's empty
  // value, here 0, and the message with its traceback goes to the fixture's error list.
  EXPECT_EQ((*broken)(), 0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("broken delegate"), std::string::npos);
  EXPECT_NE(errors[0].find("stack traceback:"), std::string::npos);
  // The script runs without fault here, but "text" does not convert to int32. That is handled like
  // a script error: the empty value and one more report.
  EXPECT_EQ((*wrong)(), 0);
  EXPECT_EQ(errors.size(), 2u);

  int32_t offThread = -1;
  // The start value -1 tells a refused call, which returns 0, from one that never came back with a
  // result; had the script run, it would be 9 - 1 = 8. The join comes before the read, so the two
  // threads do not race on the variable.
  std::thread([&] { offThread = (*compare)(9, 1); }).join();
  EXPECT_EQ(offThread, 0);  // refused, not run on the wrong thread
  EXPECT_EQ(errors.size(), 3u);

  // The delegates outlive the domain here, so a call must notice that the domain is closed before
  // it touches any script state.
  domain.reset();
  EXPECT_EQ((*compare)(7, 3), 0);  // its domain is gone: the empty value
}

}  // namespace

namespace {

// A compiled object keeps one box while scripts hold it: it crosses as the same Lua value
// (also as a call's argument), a payload of another type at the same address gets its own,
// and once scripts drop it the box goes and releases its hold on the object.
// The call forms that keep their arguments on the caller's stack give the script the same
// arguments, in order, as a list does; a full CallArgs refuses more.
TEST_F(Bindings, StackKeptCallArgumentsArriveInOrder) {
  // Run reports the argument count and then each argument as text, so a lost, added or swapped
  // argument changes the result: 1 and "a" give "2:1,a".
  Load(R"lua(
    class("Join")
    function Join.Run(...)
      local n, out = select("#", ...), {}
      for i = 1, n do out[i] = tostring((select(i, ...))) end
      return n .. ":" .. table.concat(out, ",")
    end
  )lua");
  auto join = script::ScriptFunction::From(
      domain->GetField(*script::AsScriptObject(Eval("Join").value), "Run").value);
  ASSERT_TRUE(join);
  EXPECT_EQ(join->Call({}).value, Value("0:"));
  EXPECT_EQ(join->Call({Value(1), Value("a")}).value, Value("2:1,a"));
  EXPECT_EQ(join->Call(ValueList{Value(1), Value("a")}).value, Value("2:1,a"));
  EXPECT_EQ(join->CallWith().value, Value("0:"));
  EXPECT_EQ(join->CallWith(int32_t{3}, "b", true, 2.5).value, Value("4:3,b,true,2.5"));

  script::ScriptFunction::CallArgs args;
  // Fills the list to its capacity. The text expected from the call below lists eight numbers, so
  // changing the capacity means changing that text too.
  for (int32_t i = 1; i <= static_cast<int32_t>(script::ScriptFunction::CallArgs::kCapacity); ++i)
    EXPECT_TRUE(args.Add(Value(i)));
  // The refused ninth value must leave the list usable: the size stays at the capacity, and 99
  // does not appear in what the script receives.
  EXPECT_FALSE(args.Add(Value(99)));
  EXPECT_EQ(args.size(), script::ScriptFunction::CallArgs::kCapacity);
  EXPECT_EQ(join->Call(args).value, Value("8:1,2,3,4,5,6,7,8"));

  // A delegate of as many parameters as a call keeps.
  script::ScriptDelegate<std::string(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, std::string, bool)> eight(*join);
  EXPECT_EQ(eight(1, 2, 3, 4, 5, 6, "x", false), "8:1,2,3,4,5,6,x,false");
  EXPECT_TRUE(errors.empty());
}

// A binding that runs a script calling bindings again (and itself, deeper) still reads its
// own arguments afterwards; a failed call leaves no argument behind for the next one.
TEST_F(Bindings, NestedBindingCallsKeepTheirOwnArguments) {
  std::vector<std::string> seen;
  // Writes the count and then the values, as in "2 1 outer", so that two snapshots of one list can
  // be compared as text.
  const auto describe = [](const ValueList& args) {
    std::string text = std::to_string(args.size());
    for (const Value& v : args) text += " " + v.ToString();
    return text;
  };
  // Takes a snapshot of its arguments, runs a script that calls bindings again, and takes a second
  // one. Both halves of the entry are equal only if the nested calls did not overwrite this call's
  // list.
  ASSERT_TRUE(domain->Register("Game.Outer", [&](const ValueList& args) {
    const std::string before = describe(args);
    const int32_t depth = args.at(0).As<int32_t>();
    // Ends the recursion: depths 1 and 2 go on through Nest.Inner, depth 3 returns at once.
    if (depth < 3) {
      script::CallResult r = domain->InvokeStatic("Nest", "Inner", ValueList{Value(depth)});
      EXPECT_TRUE(r.ok()) << r.error;
    }
    seen.push_back(before + " | " + describe(args));
    return Value(depth);
  }));
  ASSERT_TRUE(domain->Register("Game.Note", [&](const ValueList& args) {
    seen.push_back("note " + describe(args));
    return Value();
  }));
  // Inner calls with more arguments than Outer has, then fails a call with three, then calls with
  // none; the last must report 0, not leftovers. The long text does not fit the inline buffer of
  // common std::string implementations, so damage to heap-held text would show as well.
  Load(R"lua(
    class("Nest")
    function Nest.Inner(depth)
      Game.Note(depth, "a", "b", "c", "d", "e")
      pcall(Game.Fail, 1, 2, 3)
      Game.Note()
      return Game.Outer(depth + 1, "deeper text than a short string holds")
    end
    function Nest.Run() return Game.Outer(1, "outer") end
  )lua");
  script::CallResult r = domain->InvokeStatic("Nest", "Run");
  ASSERT_TRUE(r.ok()) << r.error;
  // The notes are written on the way down and Outer's entries after the nested call returns, so
  // the depths of the latter run 3, 2, 1.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "note 6 1 a b c d e",
                      "note 0",
                      "note 6 2 a b c d e",
                      "note 0",
                      "2 3 deeper text than a short string holds | 2 3 deeper text than a short string holds",
                      "2 2 deeper text than a short string holds | 2 2 deeper text than a short string holds",
                      "2 1 outer | 2 1 outer",
                  }));
}

TEST_F(Bindings, CompiledObjectsKeepOneBoxWhileScriptsHoldIt) {
  auto node = std::make_shared<Node>(Node{"kept"});
  // Each of the two lambdas captures its own copy of the pointer, which counts in the final check
  // of owners.
  ASSERT_TRUE(domain->Register("Game.Kept", [node](const ValueList&) { return Value::Payload(node); }));
  ASSERT_TRUE(domain->Register("Game.KeptName", [node](const ValueList&) {
    return Value::Payload(std::shared_ptr<std::string>(node, &node->name));  // same address, other type
  }));
  // rawequal compares identity without any metamethod, so it tells one box from two boxes that
  // merely compare equal. Same also stores the box in Boxes.held, which Arg needs later; it has to
  // be called first.
  Load(R"lua(
    class("Boxes")
    function Boxes.Same() local a, b = Game.Kept(), Game.Kept(); Boxes.held = a; return rawequal(a, b) and a == b end
    function Boxes.Other() return rawequal(Game.Kept(), Game.KeptName()) end
    function Boxes.Arg(x) return rawequal(x, Boxes.held) end
    function Boxes.Drop() Boxes.held = nil end
  )lua");
  EXPECT_EQ(domain->InvokeStatic("Boxes", "Same").value, Value(true));
  EXPECT_EQ(domain->InvokeStatic("Boxes", "Other").value, Value(false));
  {
    // The block ends the argument list's hold on the node before the owners are counted.
    const ValueList arg{Value::Payload(node)};
    script::CallResult r = domain->InvokeStatic("Boxes", "Arg", arg);
    EXPECT_EQ(r.value, Value(true)) << r.error;
  }
  domain->InvokeStatic("Boxes", "Drop");
  // Dropping the field only makes the box unreachable. Its hold on the node ends when the
  // collector takes it, so the count is right only after a full collection.
  domain->Collect();
  EXPECT_EQ(node.use_count(), 3);  // this test, the two bindings: no box holds it any more
}

// Many objects crossing as arguments of outermost calls (more than any short-cut holds, so
// they share its slots): each keeps its own box, never another object's, a part of an object
// seen as another type is not taken for it, and no short-cut keeps a dropped box alive.
TEST_F(Bindings, ManyObjectsCrossingKeepTheirOwnBoxes) {
  Load(R"lua(
    class("Many")
    Many.kept = {}
    function Many.Keep(i, x) Many.kept[i] = x end
    function Many.Is(i, x) return rawequal(Many.kept[i], x) end
    function Many.Drop() Many.kept = {} end
  )lua");
  std::vector<std::shared_ptr<Node>> nodes;
  for (int i = 0; i < 300; ++i) nodes.push_back(std::make_shared<Node>(Node{std::to_string(i)}));
  for (int32_t i = 0; i < 300; ++i)
    ASSERT_TRUE(domain->InvokeStatic("Many", "Keep", ValueList{Value(i), Value::Payload(nodes[i])}).ok());
  int own = 0, foreign = 0, part = 0;
  // The second round asks for the same objects again after the first has run through all 300, so
  // slots that were taken over by other objects are put to the test. Two rounds of 300 give the
  // 600 matches expected.
  for (int32_t round = 0; round < 2; ++round)
    for (int32_t i = 0; i < 300; ++i) {
      const auto& n = nodes[static_cast<size_t>(i)];
      own += domain->InvokeStatic("Many", "Is", ValueList{Value(i), Value::Payload(n)}).value == Value(true);
      // Compares each object with its neighbour's box; the remainder wraps the last index, 299, to
      // 0.
      foreign += domain->InvokeStatic("Many", "Is", ValueList{Value((i + 1) % 300), Value::Payload(n)}).value ==
                 Value(true);
      const Value name = Value::Payload(std::shared_ptr<std::string>(n, &n->name));  // same address
      part += domain->InvokeStatic("Many", "Is", ValueList{Value(i), name}).value == Value(true);
    }
  EXPECT_EQ(own, 600);
  EXPECT_EQ(foreign, 0);
  EXPECT_EQ(part, 0);
  domain->InvokeStatic("Many", "Drop");
  domain->Collect();
  // One owner is left for each object, the vector itself, so neither a box nor a short-cut still
  // holds it.
  for (const auto& n : nodes) EXPECT_EQ(n.use_count(), 1);
}

}  // namespace
