/*
 * Checks the formatting half of Helper: placeholder formatting, shortened amounts, number checks,
 * sizes, display width and language paths. Cases are tables of input and expected text run through
 * one loop, with boundary values placed next to each other. Formatting and path failures return a
 * usable text and log a line, so the tests first assert an empty console and then count the new
 * lines. Amount unit words are shared helper state, which the amounts test sets and later resets.
 */
#include "core/helper_format.h"
#include "fixture.h"

namespace {

using engine::Channel;
using engine::Value;

class FormatTest : public PlainHelpersTest {};

TEST_F(FormatTest, SafeFormatNeverFails) {
  EXPECT_EQ(Helper::SafeFormat("{0} of {1:N0}", "a", 12345), "a of 12,345");
  // D2 pads to two digits, X gives upper-case hex, F2 gives two decimals, and the 4 in {3,4} is a
  // width that aligns right.
  EXPECT_EQ(Helper::SafeFormat("{0:D2}:{1:X}|{2:F2}|{3,4}", 7, 255, 1.5, "a"), "07:FF|1.50|   a");
  // One percent layout everywhere: number, blank, "%".
  EXPECT_EQ(Helper::SafeFormat("{0:P}", 0.57), "57.00 %");
  // The sum is stored as 0.30000000000000004, so printing all 17 digits would show the error.
  EXPECT_EQ(Helper::SafeFormat("{0}", 0.1 + 0.2), "0.3");  // 15 significant digits
  EXPECT_EQ(Helper::SafeFormatWithStringArray("{0}-{1}", "a|b", "|"), "a-b");
  engine::ValueList args{Value(1)};
  EXPECT_EQ(Helper::SafeFormat("{0}", args), "1");  // a list is the arguments, not one argument
  EXPECT_EQ(Lines(), 0);

  // Three ways to fail: an index without an argument, an unclosed brace, and too few pieces after
  // the split. The pattern comes back unchanged and one error is logged for each.
  EXPECT_EQ(Helper::SafeFormat("{2}", 1), "{2}");
  EXPECT_EQ(Helper::SafeFormat("x{0", 1), "x{0");
  EXPECT_EQ(Helper::SafeFormatWithStringArray("{0}{1}", "a", ","), "{0}{1}");
  EXPECT_EQ(Count(Channel::Error, "[Helper] SafeFormat"), 3);
}

TEST_F(FormatTest, AmountsInBothLocaleRules) {
  // The unit words are set directly, so this test does not depend on language rows.
  Helper::AmountUnits().wan = "W";
  Helper::AmountUnits().yi = "Y";
  struct Case { int64_t count; const char* chinese; const char* english; };
  // Amounts are cut to one decimal, never rounded: 19990 is 1.999 wan and shows 1.9W. A zero
  // decimal is dropped, so 1050000 is 1M in English. Below 10000, negatives included, both rules
  // print the full number, although the English unit is a thousand.
  const Case cases[] = {
      {9999, "9,999", "9,999"},         {-50000, "-50,000", "-50,000"}, {10000, "1W", "10K"},
      {15500, "1.5W", "15.5K"},         {19990, "1.9W", "19.9K"},       {100500, "10W", "100.5K"},
      {123456, "12.3W", "123.4K"},      {999999, "99.9W", "999.9K"},    {1050000, "105W", "1M"},
      {1100000, "110W", "1.1M"},        {99999999, "9999.9W", "99.9M"}, {100000000, "1Y", "100M"},
      {1000000000, "10Y", "1B"},        {123456789012, "1234.5Y", "123.4B"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(Helper::ChineseFormatAmount(c.count), c.chinese) << c.count;
    EXPECT_EQ(Helper::EnglishFormatAmount(c.count), c.english) << c.count;
  }
  // Before the language table is in, a Chinese amount has no unit word.
  Helper::ResetFormatState();
  EXPECT_EQ(Helper::ChineseFormatAmount(20000), "2");

  EXPECT_EQ(Helper::FormatNormalAmount(99999999999), "99,999,999,999");
  EXPECT_EQ(Helper::FormatNormalAmount(100000000000), "99.9B");  // no settings loaded: not Chinese
  EXPECT_EQ(NumUtil::FormatNormal(int32_t{-1234}), "-1,234");
}

TEST_F(FormatTest, NumbersAndSizes) {
  EXPECT_DOUBLE_EQ(Helper::CutDecimalWithN(1.26, 1), 1.2);
  // The cut goes towards zero, so -1.99 becomes -1.9 and not -2.0.
  EXPECT_DOUBLE_EQ(Helper::CutDecimalWithN(-1.99, 1), -1.9);
  EXPECT_DOUBLE_EQ(Helper::CutDecimalWithN(2.5, 0), 2.0);
  EXPECT_DOUBLE_EQ(Helper::CutDecimalWithN(1.0, 1), 1.0);
  EXPECT_DOUBLE_EQ(Helper::CutDecimalWithN(1.25, 3), 1.25);

  struct Num { const char* s; int32_t precision, scale; bool want; };
  // With precision 3 and scale 2, 1.25 fits but 1234 has too many digits. A trailing point is
  // accepted, a leading one is not, and scale 0 allows no decimals. A sign is refused, and so is
  // precision 0.
  const Num nums[] = {{"", 64, 0, false},    {"123", 64, 0, true},  {"12a", 64, 0, false}, {"1.25", 3, 2, true},
                      {"1.", 3, 2, true},    {"1.234", 3, 2, false}, {"1234", 3, 2, false}, {"1.2", 3, 0, false},
                      {".5", 3, 2, false},   {"5", 0, 0, false},    {"5", 0, 2, false},    {"-1", 64, 0, false}};
  for (auto& n : nums) EXPECT_EQ(Helper::IsNumber(n.s, n.precision, n.scale), n.want) << n.s;
  // The default precision is 64 digits, so 65 fail and 64 pass.
  EXPECT_FALSE(Helper::IsNumber(std::string(65, '1')));
  EXPECT_TRUE(Helper::IsNumber(std::string(64, '1')));
  EXPECT_FALSE(Helper::IsNumber(""));
  // Unlike IsNumber, IsInteger accepts an empty text, so a caller that needs a digit must test for
  // that itself.
  EXPECT_TRUE(Helper::IsInteger(""));
  EXPECT_FALSE(Helper::IsInteger("-1"));

  EXPECT_EQ(Helper::GetByteSizeStr(0), "0.00KB");
  EXPECT_EQ(Helper::GetByteSizeStr(1536), "1.50KB");
  // 1048576 bytes is exactly 1024 KB and stays in KB; one more byte switches to M.
  EXPECT_EQ(Helper::GetByteSizeStr(1048576), "1,024.00KB");
  EXPECT_EQ(Helper::GetByteSizeStr(1048577), "1.00M");
  // M is the largest unit used: 5 << 40 bytes is 5 * 1024 * 1024 M. The shift needs a 64-bit
  // operand.
  EXPECT_EQ(Helper::GetByteSizeStr(uint64_t{5} << 40), "5,242,880.00M");

  EXPECT_EQ(Helper::SafeFraction(1, 4), 0.25f);
  EXPECT_EQ(Helper::SafeFraction(5, 0), 0.0f);  // an empty download shows no progress, not NaN
  EXPECT_EQ(Helper::SafeFraction(3, -1), 0.0f);
}

TEST_F(FormatTest, DisplayWidthAndCutting) {
  const std::string three = "\xE6\xB1\x89\xE5\xAD\x97\xE6\xB5\x8B";  // three ideographs
  const std::string emoji = "\xF0\x9F\x98\x80";                      // one surrogate pair
  EXPECT_EQ(Helper::GetStringLen(three), 6);
  EXPECT_EQ(Helper::GetStringLen("ab"), 2);
  // Width is counted per UTF-16 unit, two for each half of the pair.
  EXPECT_EQ(Helper::GetStringLen(emoji), 4);
  EXPECT_EQ(Helper::GetStringLen("\xE3\x80\x80"), 2);  // the ideographic space is wide
  EXPECT_EQ(Helper::GetStringLen("\xE2\xBF\xBF"), 1);  // U+2FFF is not
  EXPECT_TRUE(Helper::CheckStringLen(three, 6));
  EXPECT_FALSE(Helper::CheckStringLen(three, 5));

  struct Cut { std::string text; int32_t len; std::string want; };
  // The limit is a width and the dots are not part of it. At 5, two ideographs take 4 and a third
  // would need 6, so the cut falls after the second. A text that fits exactly gets no dots. The
  // literal "\xFF" "ab" is split because a and b would otherwise be read as more hex digits.
  const Cut cuts[] = {
      {three, 4, "\xE6\xB1\x89\xE5\xAD\x97..."},
      {three, 5, "\xE6\xB1\x89\xE5\xAD\x97..."},
      {three, 6, three},
      {"abc", 2, "ab..."},
      {"abc", 0, "..."},
      {"", 3, ""},
      {"a" + emoji + "b", 3, "a..."},  // a pair is never split
      {"a" + emoji + "b", 5, "a" + emoji + "..."},
      {"\xFF" "ab", 2, "\xFF" "..."},  // a malformed byte reads as U+FFFD (wide) and is kept
  };
  for (auto& c : cuts) EXPECT_EQ(Helper::SubString(c.text, c.len), c.want) << c.text << " " << c.len;
  // With false the 2 counts characters, with true it counts width, where one ideograph already
  // uses 2. No dots are added.
  EXPECT_EQ(Helper::SubStringIntercept(three, 2, false), "\xE6\xB1\x89\xE5\xAD\x97");
  EXPECT_EQ(Helper::SubStringIntercept(three, 2, true), "\xE6\xB1\x89");
  EXPECT_EQ(Helper::SubStringIntercept("abc", 5, true), "abc");

  // The count is 1 + 2 + 2: a character outside ASCII counts two, whatever its UTF-8 length, which
  // would give 6 here.
  EXPECT_EQ(Helper::GetCharacterCount("a\xC3\xA9\xE6\xB1\x89"), 5);  // a, e-acute, ideograph
  EXPECT_EQ(Helper::GetCharacterCount(emoji), 4);
  EXPECT_EQ(Helper::ReplaceHalfSpace2Whole("a b "), "a\xE3\x80\x80" "b\xE3\x80\x80");
}

TEST_F(FormatTest, LanguagePathsAndInitials) {
  struct Path { const char* path; const char* locale; const char* want; };
  // The mark goes on the folder before the last slash and replaces an existing one; cn and an
  // empty locale take no mark. In a#1b the text after # is not taken for a locale, so it stays and
  // the new mark follows it.
  const Path paths[] = {
      {"ui/main/bg", "en", "ui/main#en/bg"},   {"ui/main#jp/bg", "en", "ui/main#en/bg"},
      {"ui/main#jp/bg", "cn", "ui/main/bg"},   {"ui/main/bg", "", "ui/main/bg"},
      {"ui/main#[j]/bg", "tw", "ui/main#tw/bg"}, {"a#1b/c", "en", "a#1b#en/c"},
  };
  for (auto& p : paths) EXPECT_EQ(Helper::GetLanguagePath(p.path, p.locale), p.want) << p.path;
  EXPECT_EQ(Lines(), 0);
  // No folder to mark: the path stays usable, and the cell is reported.
  EXPECT_EQ(Helper::GetLanguagePath("bg#jp", "en"), "bg");
  EXPECT_EQ(Count(Channel::Warning, "[Helper] GetLanguagePath"), 1);

  struct Spell { std::string c; int32_t want; };
  // Lower-case letters are raised by subtracting 32, and the underscore falls in the same range:
  // 95 - 32 is 63. The brace, 123, lies just past it and is returned as it is.
  const Spell spells[] = {{"a", 65},  {"A", 65},  {"_", 63}, {"{", 123}, {"\xE9", 233},
                          {"\xC3\xA9", 212},  // two UTF-8 bytes 0xC3A9 fall in the range of M
                          {"\xE6\xB1\x89", 0}, {"", 0}};
  for (auto& s : spells) EXPECT_EQ(Helper::GetSpellByOneChar(s.c), s.want) << s.c;
}

}  // namespace
