// Values crossing between compiled code and Lua.
#include <cmath>
#include <limits>

#include "fixture.h"

namespace {

using engine::Value;
using engine::ValueKind;
using engine::ValueList;
using script::CallStatus;

// A compiled type without any binding, used as an opaque payload.
struct Foo {
  int x = 0;
};

// Keys turns a table into text that can be compared exactly. It sorts the lines because pairs has
// no fixed order, and shows a nested table by its length because its address changes. Keep and
// Twice work as a pair: one stores a value, the other tells whether a later argument is that very
// same table.
constexpr const char kEcho[] = R"lua(
class("Echo")
function Echo.Id(x) return x end
function Echo.Type(x) return math.type(x) or type(x) end
function Echo.Same(a, b) return a == b end
function Echo.Keep(x) Echo.kept = x end
function Echo.Keys(t)
  local keys = {}
  for k, v in pairs(t) do
    local shown = type(v) == "table" and ("table#" .. #v) or tostring(v)
    keys[#keys + 1] = (math.type(k) or type(k)) .. " " .. tostring(k) .. "=" .. shown
  end
  table.sort(keys)
  return table.concat(keys, ";")
end
function Echo.Twice(t) return rawequal(t, Echo.kept) end
)lua";

struct Values : script_test::DomainFixture {
  void SetUp() override {
    DomainFixture::SetUp();
    Load(kEcho);
  }
  // Sends a value through both conversions, into Lua as an argument and back as a result. The
  // expected kind applies to the way back.
  script::CallResult Id(const Value& v, ValueKind expect = ValueKind::None) {
    return domain->InvokeStatic("Echo", "Id", ValueList{v}, expect);
  }
  std::string LuaType(const Value& v) { return domain->InvokeStatic("Echo", "Type", ValueList{v}).value.As<std::string>(); }
};

TEST_F(Values, RoundTrips) {
  struct Case {
    Value in;
    ValueKind expect;
    Value out;
    const char* luaType;
  };
  // With no expected kind the result takes the kind that Lua's value suggests: the int64 7 returns
  // as int32, and the float 1.5 as a double. A named kind converts where the number allows it, so
  // 3.0 becomes the int32 3, while 1e300 as a float overflows to infinity. The string is built
  // with an explicit length of 5 so that its embedded zero byte is kept.
  const Case cases[] = {
      {Value(), ValueKind::None, Value(), "nil"},
      {Value(true), ValueKind::None, Value(true), "boolean"},
      {Value(false), ValueKind::Bool, Value(false), "boolean"},
      {Value(int32_t{5}), ValueKind::None, Value(int32_t{5}), "integer"},
      {Value(std::numeric_limits<int32_t>::min()), ValueKind::Int32, Value(std::numeric_limits<int32_t>::min()), "integer"},
      {Value(int64_t{1} << 40), ValueKind::None, Value(int64_t{1} << 40), "integer"},
      {Value(std::numeric_limits<int64_t>::max()), ValueKind::Int64, Value(std::numeric_limits<int64_t>::max()), "integer"},
      {Value(int64_t{7}), ValueKind::None, Value(int32_t{7}), "integer"},  // any: int32 when it fits
      {Value(int64_t{7}), ValueKind::Int64, Value(int64_t{7}), "integer"},
      {Value(1.5f), ValueKind::None, Value(1.5), "float"},
      {Value(1.5f), ValueKind::Float, Value(1.5f), "float"},
      {Value(0.1), ValueKind::Double, Value(0.1), "float"},
      {Value(3.0), ValueKind::Int32, Value(int32_t{3}), "float"},
      {Value(int32_t{3}), ValueKind::Double, Value(3.0), "integer"},
      {Value(int32_t{3}), ValueKind::Float, Value(3.0f), "integer"},
      {Value(1e300), ValueKind::Float, Value(std::numeric_limits<float>::infinity()), "float"},
      {Value(std::string("a\0b\xc3\xa9", 5)), ValueKind::String, Value(std::string("a\0b\xc3\xa9", 5)), "string"},
      {Value(ValueList{}), ValueKind::None, Value(ValueList{}), "table"},
      {Value(ValueList{Value(1), Value("a"), Value(ValueList{Value(true)})}), ValueKind::Array,
       Value(ValueList{Value(1), Value("a"), Value(ValueList{Value(true)})}), "table"},
      {Value(ValueList{Value(1), Value(), Value(3), Value()}), ValueKind::None,
       Value(ValueList{Value(1), Value(), Value(3), Value()}), "table"},  // nones kept by the count
  };
  for (const Case& c : cases) {
    script::CallResult r = Id(c.in, c.expect);
    ASSERT_TRUE(r.ok()) << c.in.ToString() << ": " << r.error;
    // The kind is checked on its own, so a right number of the wrong width fails however equality
    // treats it.
    EXPECT_EQ(r.value.kind(), c.out.kind()) << c.in.ToString();
    EXPECT_EQ(r.value, c.out) << c.in.ToString();
    // This is the type seen inside Lua, before the expected kind plays a part: 3.0 is a float
    // there even though it returns as an int32.
    EXPECT_EQ(LuaType(c.in), c.luaType) << c.in.ToString();
  }
  // NaN is not equal to itself, so it cannot be a row of the table above.
  EXPECT_TRUE(std::isnan(Id(Value(std::nan("")), ValueKind::Float).value.As<float>()));
}

TEST_F(Values, KindsThatDoNotFitAreCastErrors) {
  auto payload = Value::Payload(std::make_shared<Foo>());
  struct Case {
    Value in;
    ValueKind expect;
  };
  // A number must fit exactly to become an integer: 1 << 40 is out of int32's range, and 1.5 and
  // NaN have no integer value. Strings and numbers are not turned into each other, though Lua's
  // own arithmetic and concatenation would do so, and 1 is not accepted as a boolean.
  const Case cases[] = {
      {Value(int64_t{1} << 40), ValueKind::Int32}, {Value(1.5), ValueKind::Int32},
      {Value(std::nan("")), ValueKind::Int64},     {Value(int32_t{1}), ValueKind::Bool},
      {Value(int32_t{5}), ValueKind::String},      {Value("5"), ValueKind::Int32},
      {Value(), ValueKind::Int32},                 {Value(), ValueKind::Bool},
      {Value(ValueList{}), ValueKind::Int32},      {Value(true), ValueKind::Array},
      {payload, ValueKind::Int32},                 {payload, ValueKind::Array},
  };
  for (const Case& c : cases) {
    script::CallResult r = Id(c.in, c.expect);
    EXPECT_EQ(r.status, CallStatus::CastError) << c.in.ToString() << " as " << Value::KindName(c.expect);
    EXPECT_TRUE(r.value.IsNone());
    EXPECT_NE(r.error.find(std::string(Value::KindName(c.expect)) + " expected"), std::string::npos) << r.error;
  }
  EXPECT_TRUE(Id(Value(), ValueKind::String).ok());  // references may be nil
}

TEST_F(Values, TablesFromScriptsBecomeArraysOnlyWhenTheyAreSequences) {
  struct Case {
    const char* expr;
    bool array;
    size_t size;
  };
  // The keys must be exactly 1 up to the size, or n must give the count. table.pack(1, nil, 3,
  // nil) sets n to 4, so its gaps and its last nil are kept as four elements. {1, nil, 3} has a
  // hole and no n, so it stays an object, as do tables with any other key or an n that is no
  // usable count.
  const Case cases[] = {
      {"{}", true, 0},
      {"{10, 20, 30}", true, 3},
      {"table.pack(1, nil, 3, nil)", true, 4},
      {"{1, nil, 3}", false, 0},
      {"{a = 1}", false, 0},
      {"{1, 2, x = 3}", false, 0},
      {"{[0] = 1}", false, 0},
      {"{[1.5] = 1}", false, 0},
      {"{n = 1 << 40}", false, 0},
      {"{n = 'x'}", false, 0},
  };
  for (const Case& c : cases) {
    script::CallResult r = Eval(c.expr);
    ASSERT_TRUE(r.ok()) << c.expr << ": " << r.error;
    if (c.array) {
      ASSERT_TRUE(r.value.Is<ValueList>()) << c.expr;
      EXPECT_EQ(r.value.As<ValueList>().size(), c.size) << c.expr;
    } else {
      const script::ScriptObject* o = script::AsScriptObject(r.value);
      ASSERT_NE(o, nullptr) << c.expr;
      EXPECT_TRUE(o->IsTable());
    }
  }
  // Asking for an array does not drop the extra key x; the whole conversion fails.
  EXPECT_EQ(Eval("{1, 2, x = 3}", ValueKind::Array).status, CallStatus::CastError);
  EXPECT_TRUE(script::AsScriptObject(Eval("{1, 2}", ValueKind::Payload).value));  // asked for an object

  // t holds itself at index 1 and so looks like a sequence. Converting it would never end without
  // a limit on depth.
  script::CallResult cyclic = Eval("(function() local t = {} t[1] = t return t end)()");
  EXPECT_EQ(cyclic.status, CallStatus::CastError);
  EXPECT_NE(cyclic.error.find("nested too deeply"), std::string::npos) << cyclic.error;

  Value deep;
  for (int i = 0; i < 100; ++i) deep = Value(ValueList{deep});
  script::CallResult tooDeep = Id(deep);
  // An argument nested too deeply is a script error, while the result nested too deeply above was
  // a cast error. Callers that look at the status see the two directions differently.
  EXPECT_EQ(tooDeep.status, CallStatus::ScriptError);
  EXPECT_NE(tooDeep.error.find("nested too deeply"), std::string::npos) << tooDeep.error;
}

// Keyed entries become a fresh plain table per crossing; keys Lua cannot take, and nones, are left
// out rather than failing the call.
TEST_F(Values, KeyedEntriesCrossAsNewPlainTables) {
  script::TableCopy t;
  // Four of the eight entries arrive. The NaN key, the none key and the entry with a none value
  // are left out, and so is the key true, although a Lua table could hold it.
  t.entries = {{Value("a"), Value(int32_t{1})},
               {Value(int64_t{7}), Value("seven")},
               {Value(2.5), Value(true)},
               {Value(std::nan("")), Value(int32_t{4})},
               {Value(), Value(int32_t{5})},
               {Value(true), Value(int32_t{6})},
               {Value("gone"), Value()},
               {Value("list"), Value(ValueList{Value(int32_t{1}), Value(int32_t{2})})}};
  const Value copy = script::ToValue(t);
  script::CallResult r = domain->InvokeStatic("Echo", "Keys", ValueList{copy});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.As<std::string>(), "float 2.5=true;integer 7=seven;string a=1;string list=table#2") << r.value.ToString();
  ASSERT_TRUE(domain->InvokeStatic("Echo", "Keep", ValueList{copy}).ok());
  // The same value crossed twice, once into Keep and once here. Each crossing built its own table,
  // so the two are not rawequal.
  EXPECT_EQ(domain->InvokeStatic("Echo", "Twice", ValueList{copy}).value, Value(false));

  Value deep = copy;
  // Nesting through named entries meets the depth limit just as nested arrays do.
  for (int i = 0; i < 100; ++i) deep = script::ToValue(script::TableCopy{{{Value("x"), deep}}});
  script::CallResult tooDeep = Id(deep);
  EXPECT_EQ(tooDeep.status, CallStatus::ScriptError);
  EXPECT_NE(tooDeep.error.find("nested too deeply"), std::string::npos) << tooDeep.error;
}

TEST_F(Values, CompiledPayloadsRoundTripAndAreReleased) {
  auto foo = std::make_shared<Foo>();
  auto bar = std::make_shared<Foo>();
  {
    // The inner scope ends the references held by v and r. Without it the count below would
    // include them and not show whether the boxes let go.
    Value v = Value::Payload(foo);
    script::CallResult r = Id(v, ValueKind::Payload);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.value.PayloadShared<Foo>(), foo);
    EXPECT_EQ(LuaType(v), "userdata");
    EXPECT_EQ(domain->InvokeStatic("Echo", "Same", ValueList{v, v}).value, Value(true));
    // Both payloads are of type Foo with equal contents, so only the object's identity can tell
    // them apart.
    EXPECT_EQ(domain->InvokeStatic("Echo", "Same", ValueList{v, Value::Payload(bar)}).value, Value(false));
  }
  domain->Collect();
  EXPECT_EQ(foo.use_count(), 1);  // the boxes were collected

  ASSERT_TRUE(domain->InvokeStatic("Echo", "Keep", ValueList{Value::Payload(foo)}).ok());
  // One reference is foo itself, the other the box that Echo.kept holds. The argument list was a
  // temporary and is already gone.
  EXPECT_EQ(foo.use_count(), 2);
  // Scripts cannot reach the box's finalizer.
  EXPECT_EQ(Eval("getmetatable(Echo.kept)").value, Value("engine.Value"));
  // Echo.kept still refers to the box, so no earlier collection could have freed it; the release
  // has to come from closing the domain.
  domain.reset();
  EXPECT_EQ(foo.use_count(), 1);  // closing the domain released it
}

TEST_F(Values, ScriptObjectsRoundTripAsThemselves) {
  script::ScriptObject obj = New("Echo");
  script::CallResult r = Id(script::ToValue(obj));
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_NE(script::AsScriptObject(r.value), nullptr);
  // The handle that returns must name the same table, not a copy with equal contents.
  EXPECT_EQ(*script::AsScriptObject(r.value), obj);
  EXPECT_EQ(LuaType(script::ToValue(obj)), "table");
  EXPECT_EQ(domain->ClassOf(*script::AsScriptObject(r.value)), domain->FindClass("Echo"));

  // Inside arrays too.
  script::CallResult list = Id(Value(ValueList{script::ToValue(obj), Value("x")}));
  ASSERT_TRUE(list.ok()) << list.error;
  // The array is copied on its way through Lua, but the object inside it keeps its identity.
  EXPECT_EQ(*script::AsScriptObject(list.value.As<ValueList>()[0]), obj);

  EXPECT_TRUE(script::AsScriptObject(Eval("function() end").value)->IsFunction());
  EXPECT_TRUE(script::AsScriptObject(Eval("coroutine.create(print)").value)->IsCoroutine());
  EXPECT_EQ(Id(script::ToValue(obj), ValueKind::Int32).status, CallStatus::CastError);

  // A second domain with a class of the same name. Its object belongs to another Lua state, so
  // passing it here must fail with an error, even though both sides know a class Echo.
  script::Domain other;
  ASSERT_TRUE(other.Load("class('Echo')").ok());
  Value foreign = other.CreateInstance("Echo").value;
  script::CallResult refused = Id(foreign);
  EXPECT_EQ(refused.status, CallStatus::ScriptError);
  EXPECT_NE(refused.error.find("another domain"), std::string::npos) << refused.error;
}

}  // namespace
