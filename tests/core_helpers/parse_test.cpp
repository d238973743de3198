/*
 * Checks how Helper turns texts and boxed values into lists, numbers, vectors, colours and maps.
 * The list functions cut a text at a separator and convert the pieces, so the scalar rules tested
 * here also decide what a bad piece becomes. Bad number texts mostly turn into zero without a
 * message, while short hex colours, out-of-range narrowing and repeated URL keys are logged.
 * Several functions with similar names differ on empty or short input, and the cases place those
 * differences side by side. Console counts add up over a test, so the checks for silence come
 * before the inputs that log.
 */
#include <cmath>
#include <limits>

#include "core/helper_parse.h"
#include "fixture.h"

namespace {

using engine::Channel;
using engine::Value;
using Strings = std::vector<std::string>;

class ParseTest : public PlainHelpersTest {};

TEST_F(ParseTest, SplittingKeepsEmptyPiecesAndReadsBadPiecesAsZero) {
  // Empty and unreadable pieces become 0 instead of being dropped, so positions in the list still
  // match the text.
  EXPECT_EQ(Helper::String2ListInt("1,,x,2", ","), (std::vector<int32_t>{1, 0, 0, 2}));
  EXPECT_TRUE(Helper::String2ListInt("", ",").empty());
  EXPECT_TRUE(Helper::String2ListInt("1,2", "").empty());
  EXPECT_EQ(Helper::String2ListInt("7", ";,"), (std::vector<int32_t>{7}));  // only the first character cuts
  // The array form differs from the list form above: an empty text gives one zero, not an empty
  // result.
  EXPECT_EQ(Helper::String2IntArray("", ","), (std::vector<int32_t>{0}));
  EXPECT_EQ(Helper::String2LongArray("5_-9223372036854775808_x", "_"),
            (std::vector<int64_t>{5, std::numeric_limits<int64_t>::min(), 0}));

  EXPECT_EQ(Helper::String2ListString(",a,", ","), (Strings{"", "a", ""}));
  // The third argument limits the number of pieces, and the last piece keeps the uncut rest. Zero
  // or less gives an empty list.
  EXPECT_EQ(Helper::String2ListString("a,b,c", ",", 2), (Strings{"a", "b,c"}));
  EXPECT_EQ(Helper::String2ListString("a,b", ",", 5), (Strings{"a", "b"}));
  EXPECT_EQ(Helper::String2ListString("a,b,c", ",", 1), (Strings{"a,b,c"}));
  EXPECT_TRUE(Helper::String2ListString("a,b,c", ",", 0).empty());
  EXPECT_TRUE(Helper::String2ListString("a,b,c", ",", -1).empty());

  // An empty outer piece becomes an empty inner list, not a list holding one empty text.
  EXPECT_EQ(Helper::StringSplit2(";1,2;3", ';', ','), (std::vector<Strings>{{}, {"1", "2"}, {"3"}}));
  EXPECT_TRUE(Helper::StringSplit2("", ';', ',').empty());
  EXPECT_EQ(Helper::StringSplit("a b", ' '), (Strings{"a", "b"}));
  // The converter is passed in and applied to each piece; the x becomes 0 by the rule of
  // String2Int64.
  EXPECT_EQ(Helper::StringSplit("3,x", Helper::String2Int64, ','), (std::vector<int64_t>{3, 0}));

  // The pieces are cut at semicolons, so the comma in 1,000.25 remains a thousands separator.
  // Blanks round a piece are ignored.
  std::vector<float> floats = Helper::String2ListFloat("1.5; 2 ;1,000.25;x;-1e3;.5;5.", ";");
  EXPECT_EQ(floats, (std::vector<float>{1.5f, 2.0f, 1000.25f, 0.0f, -1000.0f, 0.5f, 5.0f}));
  // True is a number above zero or the word true in any case, with blanks ignored; -1 and yes are
  // false.
  EXPECT_EQ(Helper::String2ListBool("1,0,true, TRUE ,yes,-1,2", ","),
            (std::vector<bool>{true, false, true, true, false, false, true}));
  engine::ValueList objects = Helper::String2ObjectArray("a,,1", ",");
  // This has to stop the test on failure, because the lines below index into the list.
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[1], Value(""));
  EXPECT_EQ(objects[2], Value("1"));  // pieces stay texts
}

TEST_F(ParseTest, ScalarSyntax) {
  struct IntCase { const char* text; int32_t want; };
  // White space around the number and one sign directly before the digits are accepted.
  // Out-of-range values give 0 and are not clamped: 2147483648 is one too many. The range depends
  // on the value and not on the length, so twenty characters of mostly zeros still read as 12.
  const IntCase ints[] = {{" 42 ", 42},   {"+7", 7},           {"\t-3\n", -3}, {"-2147483648", INT32_MIN},
                          {"2147483647", INT32_MAX}, {"2147483648", 0}, {"1.5", 0}, {"1,000", 0},
                          {"", 0},        {"- 1", 0},          {"+", 0},       {"0x10", 0},
                          {"00000000000000000012", 12}};
  for (auto& c : ints) EXPECT_EQ(Helper::String2Int(c.text), c.want) << '"' << c.text << '"';

  EXPECT_EQ(Helper::String2UInt("4294967295"), 4294967295u);
  EXPECT_EQ(Helper::String2UInt("4294967296"), 0u);
  // A negative text gives 0 and does not wrap to a large unsigned number.
  EXPECT_EQ(Helper::String2UInt("-1"), 0u);
  EXPECT_EQ(Helper::String2Int64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(Helper::String2Int64("-9223372036854775808"), INT64_MIN);
  // One above the int64 maximum gives 0, while the minimum, whose magnitude is just as large, is
  // read exactly.
  EXPECT_EQ(Helper::String2Int64("9223372036854775808"), 0);

  struct FloatCase { const char* text; double want; };
  // Commas after the first digit are skipped wherever they stand, so 1,,2 is 12, but a leading
  // comma makes the text invalid. An exponent needs digits. 1e40 is too large for a float and
  // gives 0, not infinity.
  const FloatCase floats[] = {{" 2.5 ", 2.5}, {"1,234.5", 1234.5}, {"1,,2", 12},  {",1", 0},   {"1e", 0},
                              {"1e+2", 100},  {"+.5", 0.5},        {".", 0},      {"-", 0},    {"inf", 0},
                              {"0x10", 0},    {"1.2.3", 0},        {"1e40", 0},   {"1 2", 0},  {"1.5e-3", 0.0015}};
  for (auto& c : floats) EXPECT_FLOAT_EQ(Helper::String2Float(c.text), static_cast<float>(c.want)) << c.text;
  // The full word is accepted in either case, while the short form inf above reads as 0.
  EXPECT_EQ(Helper::String2Float("Infinity"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(Helper::String2Float(" -infinity"), -std::numeric_limits<float>::infinity());
  // NaN is unequal to itself, so an equality check could not pass here.
  EXPECT_TRUE(std::isnan(Helper::String2Float("NaN")));
  EXPECT_EQ(Helper::String2Double("1e40"), 1e40);  // in range for a double
  EXPECT_EQ(Helper::String2Double("0.1"), 0.1);

  EXPECT_TRUE(Helper::String2Bool("2"));
  EXPECT_TRUE(Helper::String2Bool("  TRUE "));
  for (const char* f : {"0", "-1", "false", "yes", ""}) EXPECT_FALSE(Helper::String2Bool(f)) << f;
}

TEST_F(ParseTest, VectorsColoursAndPointLists) {
  using engine::Color;
  using engine::Vector2;
  using engine::Vector3;
  EXPECT_EQ(Helper::String2Vector3("(1,2,3)"), Vector3(1, 2, 3));
  EXPECT_EQ(Helper::String2Vector3("1,2"), Vector3(1, 2, 0));
  // A bad part becomes 0 in its own place, and parts after the third are ignored.
  EXPECT_EQ(Helper::String2Vector3("1;x;3;4", ";"), Vector3(1, 0, 3));
  EXPECT_EQ(Helper::String2Vector3(""), Vector3::zero);
  EXPECT_EQ(Helper::String2Vector2("4.5"), Vector2(4.5f, 0));
  EXPECT_EQ(Helper::String2Vector2("1_2_3", "_"), Vector2(1, 2));
  // Vector3Convert needs all three parts and otherwise gives zero, where String2Vector3 would
  // return (1,2,0).
  EXPECT_EQ(Helper::Vector3Convert("1,2", ","), Vector3::zero);
  EXPECT_EQ(Helper::Vector3Convert("1,2,3", ","), Vector3(1, 2, 3));
  EXPECT_EQ(Helper::Vector3Convert(std::vector<std::string>{"1", "", "x"}), Vector3(1, 0, 0));

  // Channels are given as 0 to 255 and divided by 255; a missing alpha counts as opaque. Empty
  // text gives white, but a missing green after a present red is 0.
  EXPECT_EQ(Helper::String2Color("255,0,0", ","), Color(1, 0, 0, 1));
  EXPECT_EQ(Helper::String2Color("", ","), Color::white);
  EXPECT_EQ(Helper::String2Color("0,0,0,0", ","), Color(0, 0, 0, 0));
  EXPECT_FLOAT_EQ(Helper::String2Color("300", ",").r, 300.0f / 255.0f);  // not clamped
  EXPECT_EQ(Helper::String2Color("255", ",").g, 0.0f);
  // ColorConvert takes channels as fractions and needs all four, so three parts fall back to
  // white.
  EXPECT_EQ(Helper::ColorConvert("1,0,0", ","), Color::white);
  EXPECT_EQ(Helper::ColorConvert("1,0,0.5,1", ","), Color(1, 0, 0.5f, 1));
  Color orange = Helper::ColorConvertFor16("#FF8000");
  EXPECT_EQ(orange, Color(1, 128.0f / 255.0f, 0, 1));
  // Six digits are read after the first character, so the trailing aa does not become the alpha.
  EXPECT_EQ(Helper::ColorConvertFor16("xff8000aa"), orange);  // the first character is not examined
  // An empty cell also gives black but logs nothing, as the line count below confirms.
  EXPECT_EQ(Helper::ColorConvertFor16(""), Color::black);
  EXPECT_EQ(Lines(), 0);
  // Short or non-hex cells are data errors: black and one warning, never a read past the text.
  EXPECT_EQ(Helper::ColorConvertFor16("#FF80"), Color::black);
  EXPECT_EQ(Helper::ColorConvertFor16("#GG8000"), Color::black);
  EXPECT_EQ(Count(engine::Channel::Warning, "[Helper] ColorConvertFor16"), 2);

  // Starts with a point in the list to show that the call replaces the contents and does not
  // append.
  std::vector<Vector2> points2{{9, 9}};
  // The empty piece between the semicolons is skipped, while the lone 3 becomes (3,0).
  Helper::String2Vector2List("1,2;;3", points2);
  EXPECT_EQ(points2, (std::vector<Vector2>{{1, 2}, {3, 0}}));
  Helper::String2Vector2List("", points2);
  EXPECT_TRUE(points2.empty());
  std::vector<Vector3> points3;
  Helper::String2Vector3List("1,2,3;x,5", points3);
  EXPECT_EQ(points3, (std::vector<Vector3>{{1, 2, 3}, {0, 5, 0}}));
  Helper::StringWithP2Vector3List("(1,2,3);;(4,5,6)", points3);
  EXPECT_EQ(points3, (std::vector<Vector3>{{1, 2, 3}, {4, 5, 6}}));
}

TEST_F(ParseTest, ConversionsWithDefaults) {
  // The default stands for a missing value: a null value or an empty plain text. Text that is
  // present but unreadable gives 0, not the default.
  EXPECT_EQ(Helper::IntConvert(Value(), 5), 5);
  EXPECT_EQ(Helper::IntConvert("", 5), 5);
  EXPECT_EQ(Helper::IntConvert(Value(""), 5), 0);  // a boxed text converts with default 0
  EXPECT_EQ(Helper::IntConvert(Value("12"), 5), 12);
  EXPECT_EQ(Helper::IntConvert(std::string("x"), 5), 0);
  EXPECT_EQ(Helper::IntConvert(Value(true), 5), 1);
  EXPECT_EQ(Helper::IntConvert(Value(2.5), 0), 2);  // halves to even
  // 3.5 lies midway between 3 and 4 and goes to the even 4, just as 2.5 goes to 2.
  EXPECT_EQ(Helper::IntConvert(Value(3.5f), 0), 4);
  EXPECT_EQ(Helper::IntConvert(-2.5), -2);
  EXPECT_EQ(Helper::LongConvert(2.5f), 2);
  EXPECT_EQ(Helper::LongConvert(Value(int64_t{1} << 40), 0), int64_t{1} << 40);
  EXPECT_EQ(Helper::FloatConvert(Value("x"), 3.0f), 0.0f);
  EXPECT_EQ(Helper::FloatConvert(Value(), 3.0f), 3.0f);
  EXPECT_EQ(Helper::FloatConvert("", 3.0f), 3.0f);
  EXPECT_EQ(Helper::DoubleConvert(Value(int32_t{7}), 0.0), 7.0);
  EXPECT_EQ(Helper::DoubleConvert("0.25", 1.0), 0.25);

  // BoolConvert is stricter than String2Bool: 2 and a blank before true are both false here,
  // although String2Bool accepts them. The default is used for missing input, not for unknown
  // words.
  EXPECT_FALSE(Helper::BoolConvert("2", true));
  EXPECT_TRUE(Helper::BoolConvert("", true));
  EXPECT_TRUE(Helper::BoolConvert("1", false));
  EXPECT_TRUE(Helper::BoolConvert("True", false));
  EXPECT_FALSE(Helper::BoolConvert(" true", false));
  EXPECT_TRUE(Helper::BoolConvert(Value(), true));
  EXPECT_TRUE(Helper::BoolConvert(Value(true), false));
  EXPECT_TRUE(Helper::BoolConvert(Value(int32_t{1}), false));
  // A boxed 2 is false even with a true default, while the plain int 3 below is true, so boxing
  // changes the answer.
  EXPECT_FALSE(Helper::BoolConvert(Value(int32_t{2}), true));
  EXPECT_TRUE(Helper::BoolConvert(3));
  EXPECT_EQ(Helper::StringConvert(Value()), "");
  EXPECT_EQ(Helper::StringConvert(Value(int32_t{-4})), "-4");
  EXPECT_EQ(Lines(), 0);

  // Narrowing out of range saturates (never undefined behaviour) and says so once.
  EXPECT_EQ(Helper::IntConvert(Value(int64_t{1} << 40), 0), INT32_MAX);
  EXPECT_EQ(Helper::IntConvert(1e20), INT32_MAX);
  EXPECT_EQ(Helper::IntConvert(-1e20f), INT32_MIN);
  EXPECT_EQ(Helper::IntConvert(std::nan("")), 0);
  EXPECT_EQ(Helper::LongConvert(1e30), INT64_MAX);
  // Five calls, five lines: the NaN, which becomes 0, is reported like the four values that
  // saturate.
  EXPECT_EQ(Count(Channel::Error, "out of range"), 5);
  // A value without a numeric form keeps the default.
  EXPECT_EQ(Helper::IntConvert(Value(engine::ValueList{Value(1)}), 9), 9);
  EXPECT_EQ(Count(Channel::Error, "has no numeric value"), 1);
}

TEST_F(ParseTest, ConfigCellsJoiningAndText) {
  // The match is exact, so a leading blank or another mix of case, as in nULL, makes the cell
  // valid.
  for (const char* none : {"", "-1", "0", "null", "Null", "NULL"}) EXPECT_FALSE(Helper::IsConfigStringValid(none)) << none;
  for (const char* valid : {" 0", "nULL", "1", "a"}) EXPECT_TRUE(Helper::IsConfigStringValid(valid)) << valid;
  EXPECT_TRUE(Helper::IsConfigStringZero("0"));
  EXPECT_FALSE(Helper::IsConfigStringZero(""));
  EXPECT_FALSE(Helper::IsConfigStringZero(" 0"));

  EXPECT_EQ(Helper::ListInt2String({}, ','), "");
  EXPECT_EQ(Helper::ListInt2String({1, 2, 3}, ','), "1,2,3");
  EXPECT_EQ(Helper::ListLongString({-1, int64_t{1} << 40}, ';'), "-1;1099511627776");
  // An empty item keeps its separators, so splitting the result again gives three pieces.
  EXPECT_EQ(Helper::ListString2String({"a", "", "b"}, '|'), "a||b");
  EXPECT_EQ(Helper::ListString2String({"a", "b"}, std::string_view("--")), "a--b");

  EXPECT_EQ(Helper::CountChar("a,b,,c", ','), 3);
  EXPECT_EQ(Helper::CountChar("", ','), 0);
  EXPECT_TRUE(Helper::StringStartWith("abc", ""));
  EXPECT_TRUE(Helper::StringStartWith("abc", "ab"));
  EXPECT_FALSE(Helper::StringStartWith("ab", "abc"));
  EXPECT_FALSE(Helper::StringStartWith("abc", "aB"));
  EXPECT_EQ(Helper::StringClone("x"), "x");
}

TEST_F(ParseTest, UrlParameters) {
  auto d = Helper::GetUrlParmDict("a=1&b&c=2=3&=4");
  // A piece counts when it has exactly one equals sign, so b and c=2=3 are left out without a
  // message. An empty key is allowed.
  EXPECT_EQ(d, (std::map<std::string, std::string>{{"a", "1"}, {"", "4"}}));
  EXPECT_TRUE(Helper::GetUrlParmDict("").empty());
  EXPECT_EQ(Lines(), 0);
  // A repeated key is data from a page, not a reason to lose the others.
  d = Helper::GetUrlParmDict("a=1&b=2&a=3");
  // The first value for a stays; the later 3 is dropped and reported.
  EXPECT_EQ(d, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(Count(Channel::Warning, "repeated key \"a\""), 1);
}

}  // namespace
