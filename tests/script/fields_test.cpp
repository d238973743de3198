// Boxes with fields: getters marked as fields read as `box.name`, kept with the box after the
// first read; other names read the class's namespace; nothing can be written; the box stays
// the same script value and crosses back as its object.
#include <memory>
#include <string>

#include "fixture.h"

namespace {

using engine::Value;
using engine::ValueList;

struct Cell {
  int32_t value = 0;
  std::string text;
};
struct Other {
  int32_t value = 0;
};

// How often a field's compiled read ran.
struct Reads {
  mutable int n = 0;
};

bool ReadValue(const void* object, const void* data, script::FastResult& out) noexcept {
  ++static_cast<const Reads*>(data)->n;
  out.kind = script::FastResult::Kind::Integer;
  out.i = static_cast<const Cell*>(object)->value;
  return true;
}
bool ReadText(const void* object, const void* data, script::FastResult& out) noexcept {
  ++static_cast<const Reads*>(data)->n;
  out.kind = script::FastResult::Kind::Text;
  out.text = static_cast<const Cell*>(object)->text;
  return true;
}

struct Fields : script_test::DomainFixture {
  std::shared_ptr<Reads> valueReads = std::make_shared<Reads>(), textReads = std::make_shared<Reads>();
  std::shared_ptr<Cell> a = std::make_shared<Cell>(Cell{7, "seven"}), b = std::make_shared<Cell>(Cell{8, "eight"});

  static script::BindingDef Field(bool (*read)(const void*, const void*, script::FastResult&) noexcept,
                                  std::shared_ptr<Reads> reads, int32_t (*slow)(const Cell&)) {
    script::BindingDef def;
    def.fn = [slow](const ValueList& args) -> Value {
      auto cell = args.size() == 1 ? args[0].PayloadShared<Cell>() : nullptr;
      if (!cell) throw script::BindingError("bad argument #1 (Cell expected)");
      return Value(slow(*cell));
    };
    def.fast.type = &typeid(Cell);
    def.fast.read = read;
    def.fast.data = std::move(reads);
    def.fast.field = true;
    return def;
  }

  void SetUp() override {
    DomainFixture::SetUp();
    ASSERT_TRUE(domain->Register("Game.Cell.value", Field(ReadValue, valueReads, [](const Cell& c) { return c.value; })));
    ASSERT_TRUE(domain->Register("Game.Cell.text", Field(ReadText, textReads, [](const Cell&) { return -1; })));
    ASSERT_TRUE(domain->Register("Game.Cell.Twice", script::Typed([](std::shared_ptr<Cell> c) {
      return c ? 2 * c->value : -1;
    })));
    ASSERT_TRUE(domain->Register("Game.A", [this](const ValueList&) { return Value::Payload(a); }));
    ASSERT_TRUE(domain->Register("Game.B", [this](const ValueList&) { return Value::Payload(b); }));
    ASSERT_TRUE(domain->Register("Game.OtherAtA", [this](const ValueList&) {
      return Value::Payload(std::shared_ptr<Other>(a, reinterpret_cast<Other*>(a.get())));  // same address
    }));
    Load(R"lua(
      class("F")
      function F.Reads(n)
        local c, s = Game.A(), 0
        for _ = 1, n do s = s + c.value end
        return {s, math.type(c.value), c.text, c.text, Game.Cell.value(c)}
      end
      function F.Names()
        local c = Game.A()
        local before = {tostring(c.__index), tostring(c.Twice == Game.Cell.Twice and Game.Cell.value(c) == 7),
                        tostring(c.missing)}
        local first = c.value
        return {before[1], before[2], before[3], tostring(c.__index), tostring(c.__gc), tostring(c.missing),
                tostring(c.Twice == Game.Cell.Twice), c:Twice(), c[1] == nil, first}
      end
      function F.Write(code)
        local c = Game.A()
        local ok, err = pcall(load(code), c)
        return {tostring(ok), err or "", c.value}
      end
      function F.Same()
        local c = Game.A()
        local untouched = Game.B()
        local same = rawequal(c, Game.A())
        local v = c.value
        return {tostring(same and rawequal(c, Game.A()) and c == Game.A()), type(c), tostring(getmetatable(c)),
                tostring(getmetatable(untouched)), Game.Cell.Twice(c), Game.Cell.Twice(untouched),
                tostring(tostring(c):find("^engine%.") ~= nil), Game.B().value, v}
      end
      function F.IsA(x) F.keep = Game.A(); local _ = F.keep.value; return {rawequal(x, F.keep), x.value} end
      function F.Hold() F.held = {Game.A(), Game.B()}; return F.held[1].value + F.held[2].text:len() end
      function F.Drop() F.held = nil end
      function F.OtherType()
        local ok = pcall(function() return Game.OtherAtA().value end)
        local getter = pcall(Game.Cell.value, Game.OtherAtA())
        return {tostring(ok), tostring(rawequal(Game.OtherAtA(), Game.A())), Game.A().value, tostring(getter)}
      end
    )lua");
  }
};

// A field read runs its compiled read once per box; every later read comes from the box, while
// the getter form reads the object each call.
TEST_F(Fields, AFieldIsReadOncePerBoxAndAnswersAsItsGetter) {
  const Value arg[] = {Value(int32_t{100})};
  script::CallResult r = domain->InvokeStatic("F", "Reads", arg);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value, Value(ValueList{Value(int32_t{700}), Value("integer"), Value("seven"), Value("seven"),
                                     Value(int32_t{7})}));
  EXPECT_EQ(valueReads->n, 2);  // the field once, the getter form once
  EXPECT_EQ(textReads->n, 1);
}

// Names that are no field read the namespace (its methods), before and after the first field
// read; nothing behind the box (its field table, its finaliser) is reachable.
TEST_F(Fields, OtherNamesReadTheNamespaceAndNothingBehindTheBox) {
  script::CallResult r = domain->InvokeStatic("F", "Names");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value, Value(ValueList{Value("nil"), Value("true"), Value("nil"), Value("nil"), Value("nil"), Value("nil"),
                                     Value("true"), Value(int32_t{14}), Value(true), Value(int32_t{7})}));
  EXPECT_EQ(valueReads->n, 2);  // the getter form's fast read took the new box, then the field
}

TEST_F(Fields, WritesAreErrorsAndChangeNothing) {
  struct Case {
    const char* code;
    const char* error;
  };
  const Case cases[] = {
      {"local c = ...; c.value = 3", "cannot set 'value': Game.Cell fields are read-only"},
      {"local c = ...; c.added = 3", "cannot set 'added': Game.Cell fields are read-only"},
      {"local c = ...; local _ = c.value; c.value = 3", "cannot set 'value': Game.Cell fields are read-only"},
      {"local c = ...; c[1] = true", "cannot set a number key: Game.Cell fields are read-only"},
      {"local c = ...; rawset(c, 'value', 3)", "table expected"},
  };
  for (const Case& c : cases) {
    const Value arg[] = {Value(std::string(c.code))};
    script::CallResult r = domain->InvokeStatic("F", "Write", arg);
    ASSERT_TRUE(r.ok()) << r.error;
    const auto& out = r.value.As<ValueList>();
    EXPECT_EQ(out[0], Value("false")) << c.code;
    EXPECT_NE(out[1].As<std::string>().find(c.error), std::string::npos) << c.code << ": " << out[1].ToString();
    EXPECT_EQ(out[2], Value(int32_t{7})) << c.code;
  }
  // The position is the script's own line, as for Lua's errors.
  const Value arg[] = {Value(std::string("local c = ...\nc.value = 1"))};
  script::CallResult r = domain->InvokeStatic("F", "Write", arg);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_NE(r.value.As<ValueList>()[1].As<std::string>().find(":2: cannot set"), std::string::npos)
      << r.value.ToString();
}

// The box is the same value for the same object before and after its first field read, looks
// like any other box, and crosses back as its object.
TEST_F(Fields, TheBoxKeepsItsIdentityAndCrossesBack) {
  script::CallResult r = domain->InvokeStatic("F", "Same");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value, Value(ValueList{Value("true"), Value("userdata"), Value("engine.Value"), Value("engine.Value"),
                                     Value(int32_t{14}), Value(int32_t{16}), Value("true"), Value(int32_t{8}),
                                     Value(int32_t{7})}));
  // Handed in from compiled code: the same box, its fields already read.
  const ValueList arg{Value::Payload(a)};
  script::CallResult in = domain->InvokeStatic("F", "IsA", arg);
  ASSERT_TRUE(in.ok()) << in.error;
  EXPECT_EQ(in.value, Value(ValueList{Value(true), Value(int32_t{7})}));
}

// A box with fields read goes with its object's last script reference, and a new box of the
// object reads its fields afresh.
TEST_F(Fields, ABoxWithReadFieldsIsCollectedAndReleasesItsObject) {
  script::CallResult r = domain->InvokeStatic("F", "Hold");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value, Value(int32_t{12}));
  EXPECT_EQ(a.use_count(), 2);  // this test and the box
  domain->InvokeStatic("F", "Drop");
  domain->Collect();
  EXPECT_EQ(a.use_count(), 1);
  EXPECT_EQ(b.use_count(), 1);
  const int before = valueReads->n;
  ASSERT_TRUE(domain->InvokeStatic("F", "Hold").ok());
  EXPECT_EQ(valueReads->n, before + 1);
}

// A payload of another type at the same address gets a plain box of its own: no fields, and
// the getter refuses it.
TEST_F(Fields, AnotherTypeAtTheSameAddressHasNoFields) {
  script::CallResult r = domain->InvokeStatic("F", "OtherType");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value, Value(ValueList{Value("false"), Value("false"), Value(int32_t{7}), Value("false")}));
}

}  // namespace
