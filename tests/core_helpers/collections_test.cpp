/*
 * Checks the small list, argument and text helpers, mostly at their edges: bad indexes, empty
 * input, duplicates and ranges that do not fit. Most helpers answer bad input with a default value
 * or an empty result, and the array helpers for grids also log a line. Because of that the tests
 * count console lines as well as results.
 */
#include "core/helper_collections.h"
#include "core/msic.h"
#include "fixture.h"

namespace {

using engine::Channel;
using engine::Value;
using Strings = std::vector<std::string>;

class CollectionsTest : public PlainHelpersTest {};

TEST_F(CollectionsTest, ArgumentQueries) {
  const engine::ValueList values{Value(int32_t{7}), Value("12"), Value(3.5f), Value(true), Value("3.5"), Value()};
  struct Case { int32_t index; int32_t asInt; bool asBool; float asFloat; const char* asString; };
  // Conversion is narrow: the text "12" is read as an integer, but the number 7 is not turned into
  // a text. An empty value, an index past the end and a negative index all give the default.
  const Case cases[] = {
      {0, 7, false, 0, ""}, {1, 12, false, 0, "12"}, {2, 0, false, 3.5f, ""}, {3, 0, true, 0, ""},
      {4, 0, false, 0, "3.5"},  // a text is not read as a float
      {5, 0, false, 0, ""},  {6, 0, false, 0, ""},  {-1, 0, false, 0, ""},
  };
  for (auto& c : cases) {
    EXPECT_EQ(Helper::QueryIntArgs(values, c.index), c.asInt) << c.index;
    EXPECT_EQ(Helper::QueryBoolArgs(values, c.index), c.asBool) << c.index;
    EXPECT_EQ(Helper::QueryFloatArgs(values, c.index), c.asFloat) << c.index;
    EXPECT_EQ(Helper::QueryStringArgs(values, c.index), c.asString) << c.index;
  }
  // Lists of texts are parsed by the wanted type, so "3.5" does become a float here. A text that
  // is no number gives 0.
  const Strings texts{"12", "2", "3.5", "x"};
  EXPECT_EQ(Helper::QueryIntArgs(texts, 0), 12);
  EXPECT_TRUE(Helper::QueryBoolArgs(texts, 1));
  EXPECT_EQ(Helper::QueryFloatArgs(texts, 2), 3.5f);
  EXPECT_EQ(Helper::QueryIntArgs(texts, 3), 0);
  EXPECT_EQ(Helper::QueryStringArgs(texts, 4), "");

  const engine::ValueList three{Value(1), Value(2), Value(3)};
  // Copies the tail from the given index. An index equal to the size or below zero gives an empty
  // list.
  EXPECT_TRUE(Helper::NewArgList(three, 3).empty());
  EXPECT_TRUE(Helper::NewArgList(three, -1).empty());
  EXPECT_EQ(Helper::NewArgList(three, 1), (engine::ValueList{Value(2), Value(3)}));
  EXPECT_EQ(Helper::NewStringList(texts, 2), (Strings{"3.5", "x"}));
}

TEST_F(CollectionsTest, CallTexts) {
  // Takes the text before the first bracket of either kind and removes the spaces.
  EXPECT_EQ(Helper::GetFuncName("Move (a, b)"), "Move");
  EXPECT_EQ(Helper::GetFuncName("a b)c"), "ab");
  EXPECT_EQ(Helper::GetFuncName(""), "");
  // Parameters end at the first ")", so "f(a(b),c)" loses its "c" and the inner "(" is dropped.
  // "f()" has no parameters, while "f( )" has one empty parameter.
  EXPECT_EQ(Helper::GetFuncParams("Move( a , b )"), (Strings{"a", "b"}));
  EXPECT_EQ(Helper::GetFuncParams("f(a(b),c)"), (Strings{"ab"}));
  EXPECT_TRUE(Helper::GetFuncParams("f()").empty());
  EXPECT_TRUE(Helper::GetFuncParams("f").empty());
  EXPECT_EQ(Helper::GetFuncParams("f( )"), (Strings{""}));
  // Cuts from "_#" up to the extension. Without that mark the result is empty, not the unchanged
  // name.
  EXPECT_EQ(Helper::GetClassName("Hero_#3.prefab"), "Hero.prefab");
  EXPECT_EQ(Helper::GetClassName("Hero_#3"), "Hero");
  EXPECT_EQ(Helper::GetClassName("Hero.prefab"), "");
}

TEST_F(CollectionsTest, Lists) {
  EXPECT_EQ(Helper::MergerArray<int>({1, 2}, {3}), (std::vector<int>{1, 2, 3}));
  std::vector<int> list{1, 2, 2, 3}, willClear{2, 4};
  // The entry 2 removes one of the two 2s, and 4, which is not in the list, is ignored. The second
  // list is emptied as well.
  Helper::ClearList(list, willClear);
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));  // one occurrence per entry
  EXPECT_TRUE(willClear.empty());
  EXPECT_TRUE(Helper::ListEquals<int>({1, 2}, {1, 2}));
  EXPECT_FALSE(Helper::ListEquals<int>({1, 2}, {1}));
  EXPECT_FALSE(Helper::ListEquals<int>({1, 2}, {2, 1}));

  std::vector<int> nodes{5, 1, 5, 2, 5};
  Tolvane::Msic::DeleteNode(nodes, [](int v) { return v == 5; });
  EXPECT_EQ(nodes, (std::vector<int>{1, 2}));  // duplicates included
}

TEST_F(CollectionsTest, ArrayUtil) {
  // Row times width plus column: 3 * 10 + 2.
  EXPECT_EQ(ArrayUtil::Index(2, 3, 10), 32);
  std::vector<int> u{1, 1, 2, 2, 2, 3};
  // Moves the distinct values of a sorted list to the front and returns their number. The vector
  // keeps its size, so only the first three elements are meaningful.
  EXPECT_EQ(ArrayUtil::Unique(u), 3);
  EXPECT_EQ(std::vector<int>(u.begin(), u.begin() + 3), (std::vector<int>{1, 2, 3}));
  std::vector<int> r{3, 1, 3, 2};
  // Unlike Unique(), this accepts unsorted input, sorts it and shrinks the vector.
  ArrayUtil::RemoveUnique(r);
  EXPECT_EQ(r, (std::vector<int>{1, 2, 3}));
  std::vector<int> empty;
  EXPECT_EQ(ArrayUtil::Unique(empty), 0);

  std::vector<uint8_t> a(5, 0);
  // The end index is exclusive: 2 to 5 fills elements 2, 3 and 4.
  ArrayUtil::Set<uint8_t>(a, 9, 2, 5);
  EXPECT_EQ(a, (std::vector<uint8_t>{0, 0, 9, 9, 9}));
  // An empty range at the very end is valid and logs nothing.
  ArrayUtil::Set<uint8_t>(a, 7, 5, 5);
  EXPECT_EQ(a, (std::vector<uint8_t>{0, 0, 9, 9, 9}));
  std::vector<float> f(3, 1.0f);
  ArrayUtil::SetLength(f, 3);
  EXPECT_EQ(f, (std::vector<float>{1, 1, 1}));
  ArrayUtil::SetLength(f, 2);
  EXPECT_EQ(f, (std::vector<float>{0, 0}));  // contents are not carried over
  EXPECT_EQ(Lines(), 0);

  // Bad grid data never writes outside the array or overflows.
  ArrayUtil::Set<uint8_t>(a, 1, 3, 8);
  // The range 3 to 8 is cut to elements 3 and 4, and -2 to 1 below is cut to element 0. Each cut
  // logs a warning.
  EXPECT_EQ(a, (std::vector<uint8_t>{0, 0, 9, 1, 1}));
  ArrayUtil::Set<uint8_t>(a, 2, -2, 1);
  EXPECT_EQ(a, (std::vector<uint8_t>{2, 0, 9, 1, 1}));
  EXPECT_EQ(Count(Channel::Warning, "[ArrayUtil] Set"), 2);
  // 100000 * 100000 + 1 does not fit in 32 bits, so the result is -1 with an error instead of a
  // wrapped index.
  EXPECT_EQ(ArrayUtil::Index(1, 100000, 100000), -1);
  EXPECT_EQ(Count(Channel::Error, "[ArrayUtil] Index"), 1);
  ArrayUtil::SetLength(f, -1);
  EXPECT_TRUE(f.empty());
}

}  // namespace
