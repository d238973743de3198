#pragma once
// Helper: display texts. Formatting that never fails, short amounts with Chinese or English
// unit words, byte sizes, texts cut to a display width, one locale's text out of a
// multi-locale string, locale variants of asset paths, pinyin initials.
//
// Numbers use one culture everywhere: "," groups, "." decimals; "N0" is 12,345. The general
// text of a double has at most 15 significant digits (engine::FormatGeneral), which is what
// keeps FormatAmount(1100000) at "1.1M".
//
// Display width is counted in UTF-16 units: a unit at U+3000 or above (ideographs, kana,
// full-width forms, each half of a surrogate pair) counts 2, any other 1. The cutting
// operations never split a surrogate pair: a pair that does not fit whole is left out.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/format.h"
#include "engine/value.h"

namespace Helper {

// Unit words for ten thousands and hundred millions, from the language keys "Unit_Wan" and
// "Unit_Yi"; empty until the language table has loaded. Each client's world keeps its own.
struct AmountUnitWords {
  std::string wan, yi;
};
AmountUnitWords& AmountUnits();

// The format with its "{n[,align][:format]}" items filled. A malformed format or a missing
// argument writes one error line to the engine console and returns the format unchanged.
std::string SafeFormat(std::string_view format, const engine::ValueList& args);
template <class... A>
  requires(!(sizeof...(A) == 1 && (std::is_same_v<std::decay_t<A>, engine::ValueList> && ...)))
std::string SafeFormat(std::string_view format, A&&... args) {
  return SafeFormat(format, engine::ValueList{engine::Value(std::forward<A>(args))...});
}
// The pieces of paramList cut at the first character of splitter as text arguments.
std::string SafeFormatWithStringArray(std::string_view format, std::string_view paramList,
                                      std::string_view splitter);

// The current locale is the first known locale ("cn").
bool IsChinese();

// Called by the language table after each row it adds: refreshes the unit words.
void OnLanguageComplete();

// Amounts of 10,000 and more shortened by the locale's rule, never rounded up:
// Chinese 123456 -> "12.3" + AmountUnits().wan; English 15500 -> "15.5K", 1100000 -> "1.1M".
std::string FormatAmount(int64_t count);
std::string ChineseFormatAmount(int64_t count);
std::string EnglishFormatAmount(int64_t count);
// "N0" up to 99,999,999,999; above it the cap "999.9" + AmountUnits().yi (Chinese) or "99.9B".
std::string FormatNormalAmount(int64_t count);

// d cut (not rounded) to n decimals through its general text.
double CutDecimalWithN(double d, int32_t n);

// 1 to 64 ASCII digits and nothing else.
bool IsNumber(std::string_view s);
// 1 to precision digits, or (scale above 0) also digits "." and 0 to scale digits.
bool IsNumber(std::string_view s, int32_t precision, int32_t scale);
// Only digits; the empty text counts.
bool IsInteger(std::string_view s);

// Up to 1 MiB "{0:N2}KB" of size / 1024, above it "{0:N2}M" of size / 1024 / 1024
// (single-precision arithmetic).
std::string GetByteSizeStr(uint64_t size);

int32_t GetStringLen(std::string_view str);
bool CheckStringLen(std::string_view str, int32_t len);
// The longest prefix of width at most len, followed by "..." when the text was longer.
std::string SubString(std::string_view str, int32_t len);
// The longest prefix of width at most len; wide units count 2 only when isCompareChinese.
std::string SubStringIntercept(std::string_view str, int32_t len, bool isCompareChinese);
// Width with every UTF-16 unit above 127 counting 2.
int32_t GetCharacterCount(std::string_view str);
// Every U+0020 becomes the ideographic space U+3000.
std::string ReplaceHalfSpace2Whole(std::string_view str);

// "cn:text|en:text" with seq1 ":" and seq2 "|": the current locale's text, else the default
// locale's, else "". A text without both separators comes back unchanged.
std::string GetLanguageString(std::string_view value, std::string_view seq1, std::string_view seq2);
// "ui/main/bg" with locale "en" gives "ui/main#en/bg"; any "#xx" or "#[x]" suffix is removed
// first; "cn" and "" give the cleaned path. A path without "/" comes back cleaned (one warning).
std::string GetLanguagePath(std::string_view path_name, std::string_view locale);

// Pinyin initial code: for one byte of the UTF-8 form (the default encoding here) the letter
// upper-cased (95..122 minus 32) or the byte itself; for a longer form, 200 + the letter index
// whose GB2312 range holds (byte0 * 256 + byte1), else 0. The empty text gives 0.
int32_t GetSpellByOneChar(std::string_view onechar);

// Progress fraction for bars and percent texts: current / total, 0 when total is 0 or less
// (a download of unknown or empty size shows no progress instead of NaN).
float SafeFraction(int64_t current, int64_t total);

// Forgets the unit words (the world's end does too).
void ResetFormatState();

}  // namespace Helper

// The number front of the scripts.
class NumUtil {
 public:
  NumUtil() = default;
  static std::string FormatNormal(int32_t value);
  static std::string FormatNormal(int64_t value);
};
