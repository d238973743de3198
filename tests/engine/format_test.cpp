/*
 * Checks composite formatting and the boxed values it takes as arguments. A table pairs format
 * strings and argument lists with exact output, malformed strings go through the variant that
 * returns an optional, and a last test covers the value type's typed access, equality and text
 * form.
 */
#include "engine/format.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Format, CompositeSpecs) {
  struct Case { const char* format; ValueList args; const char* want; };
  // The subtle rows are ties and signs: F1 turns 2.25 into 2.3, F2 drops the minus once -0.001
  // rounds to zero, and D3 pads the digits without counting the sign.
  const Case cases[] = {
      {"{0}", {Value(1.5)}, "1.5"},
      {"{0:N}", {Value(1234567.891)}, "1,234,567.89"},
      {"{0:N0}", {Value(int32_t{1234567})}, "1,234,567"},
      {"{0:F1}", {Value(2.25f)}, "2.3"},
      {"{0:F2}", {Value(-0.001)}, "0.00"},
      {"{0:D2}", {Value(int32_t{7})}, "07"},
      {"{0:D3}", {Value(int32_t{-7})}, "-007"},
      {"{0:X}", {Value(int32_t{255})}, "FF"},
      {"{0:x4}", {Value(int32_t{255})}, "00ff"},
      {"{0:P}", {Value(0.125)}, "12.50 %"},
      {"{0,5}|{1,-3}|", {Value(int32_t{42}), Value("a")}, "   42|a  |"},
      {"{{{0}}}", {Value("x")}, "{x}"},
      {"{1}{0}", {Value("a"), Value("b")}, "ba"},
      {"{0}", {Value(true)}, "True"},
      {"{0}", {Value(1e15)}, "1E+15"},
      {"{0}", {Value(0.1f)}, "0.1"},
      {"{0}", {Value(1.0 / 3)}, "0.333333333333333"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatComposite(c.format, c.args), c.want) << c.format;
}

TEST(Format, MalformedFormatsAreRejected) {
  for (const char* f : {"{", "{0", "}", "{1}", "{a}", "{0,x}", "{-1}"})
    EXPECT_FALSE(TryFormatComposite(f, {Value(1)}).has_value()) << f;
  // A rejected format comes back unchanged as the result.
  EXPECT_EQ(FormatComposite("{1}", {Value(1)}), "{1}");
}

TEST(Value, KindsAreExact) {
  Value i(int32_t{3});
  EXPECT_TRUE(i.Is<int32_t>());
  EXPECT_FALSE(i.Is<int64_t>());
  // On a kind mismatch As throws, while TryGet gives null.
  EXPECT_THROW((void)i.As<int64_t>(), BadValueCast);
  EXPECT_EQ(i.TryGet<double>(), nullptr);
  Value list(ValueList{Value(1), Value("two")});
  EXPECT_EQ(list.ToString(), "[1, two]");
  EXPECT_EQ(list, Value(ValueList{Value(1), Value("two")}));
  struct Rec { int x; };
  auto v = Value::Payload(std::make_shared<Rec>(Rec{5}));
  ASSERT_TRUE(v.Is<Rec>());
  EXPECT_EQ(v.As<Rec>().x, 5);
  EXPECT_FALSE(v.Is<int>());
}

}  // namespace
}  // namespace engine
