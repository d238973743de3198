/*
 * Turns numbers and texts into what a player reads: composite formats, shortened amounts, byte
 * sizes, texts cut by display width, and the one language picked from a multi-language text.
 * FormatAmount chooses the Chinese or the English form by current locale; both scale the count and
 * pass it to AmountNumber. The Chinese unit words are shared state behind AmountUnits, filled by
 * OnLanguageComplete and put back to default by ResetFormatState. Widths are counted in UTF-16
 * units while the texts are walked by bytes, so the loops advance by whole code points.
 */
#include "core/helper_format.h"

#include <array>

#include "core/app_config.h"
#include "core/helper_parse.h"
#include "core/language_lookup.h"
#include "core/logger.h"
#include "core/utf16.h"
#include "core/world_owned.h"
#include "engine/console.h"
#include "engine/world.h"

namespace Helper {

// Returned by reference because OnLanguageComplete and ResetFormatState write through it.
AmountUnitWords& AmountUnits() { return Tolvane::CurrentOrWorld<AmountUnitWords>(); }

namespace {

using Tolvane::Utf16::CodePoint;
using Tolvane::Utf16::DecodeAt;

std::string General(double d) { return engine::FormatGeneral(d, 15); }

std::string N0(int64_t v) { return engine::FormatValue(engine::Value(v), "N0"); }

// The number shown for a scaled amount: whole numbers as they are, others cut to one decimal
// with a trailing ".0" dropped.
std::string AmountNumber(double product) {
  // 12345 scaled by 0.0001 prints as "1.2345", which is not all digits, so it is cut to "1.2".
  // 20000 prints as "2" and is returned at once.
  std::string g = General(product);
  if (IsNumber(g)) return g;
  std::string t = General(CutDecimalWithN(product, 1));
  size_t dot = t.find('.');
  if (dot != std::string::npos) {
    std::string_view after = std::string_view(t).substr(dot + 1);
    if (!after.empty() && String2Double(after) == 0) return t.substr(0, dot);
  }
  return t;
}

// Width of one code point in UTF-16 units, wide units counting 2.
int32_t Width(const CodePoint& cp, bool wide) {
  if (!wide) return cp.units;
  if (cp.units == 2) return 4;  // both surrogate halves lie above U+3000
  return cp.code >= 0x3000 ? 2 : 1;
}

std::string CutToWidth(std::string_view str, int32_t len, bool wide, bool& cut) {
  int64_t acc = 0;
  size_t i = 0;
  cut = false;
  // i moves on only after a code point has fitted, so the result never ends inside a character.
  // With wide counting and len 2, an ASCII letter followed by a character at U+4E2D reaches 1 and
  // then 3, so only the letter is kept.
  while (i < str.size()) {
    CodePoint cp = DecodeAt(str, i);
    acc += Width(cp, wide);
    if (acc > len) {
      cut = true;
      break;
    }
    i += cp.bytes;
  }
  return std::string(str.substr(0, i));
}

std::string_view CurrentLocale() {
  auto* c = Tolvane::AppConfig::Instance();
  // Empty without a config instance, whereas DefaultLocale then falls back to the first supported
  // locale.
  return c ? std::string_view(c->Locale()) : std::string_view();
}

std::string_view DefaultLocale() {
  auto* c = Tolvane::AppConfig::Instance();
  return c ? std::string_view(c->DefaultLocale) : Tolvane::AppConfig::ALL_SUPPORTED_LOCALES[0];
}

std::vector<std::string_view> SplitByText(std::string_view s, std::string_view sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    // sep must not be empty: find would keep answering start and the loop would never end.
    // GetLanguageString checks this before it calls. Empty pieces are kept, and the views point
    // into s.
    size_t at = s.find(sep, start);
    if (at == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, at - start));
    start = at + sep.size();
  }
}

constexpr bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// Ascending lower bounds of 26 ranges, each running up to the next entry. Equal neighbours make an
// empty range, so positions 8, 20 and 21 can never match. The order must stay ascending for the
// lookup in GetSpellByOneChar.
constexpr std::array<int32_t, 26> kPinyinStarts = {45217, 45253, 45761, 46318, 46826, 47010, 47297,
                                                   47614, 48119, 48119, 49062, 49324, 49896, 50371,
                                                   50614, 50622, 50906, 51387, 51446, 52218, 52698,
                                                   52698, 52698, 52980, 53689, 54481};
// Exclusive upper bound of the last range.
constexpr int32_t kPinyinEnd = 55290;

}  // namespace

std::string SafeFormat(std::string_view format, const engine::ValueList& args) {
  std::string error;
  if (auto text = engine::TryFormatComposite(format, args, &error)) return std::move(*text);
  // On failure the caller still gets a text to show, the unfilled format, and the cause goes to
  // the console's error channel.
  engine::Console::Current().Write(engine::Channel::Error,
                                   "[Helper] SafeFormat: " + error + " Format: \"" + std::string(format) + "\"");
  return std::string(format);
}

std::string SafeFormatWithStringArray(std::string_view format, std::string_view paramList,
                                      std::string_view splitter) {
  engine::ValueList args;
  // Only the first character of splitter separates, and an empty paramList leaves the argument
  // list empty.
  for (auto& piece : String2ListString(paramList, splitter)) args.emplace_back(std::move(piece));
  return SafeFormat(format, args);
}

bool IsChinese() { return CurrentLocale() == Tolvane::AppConfig::ALL_SUPPORTED_LOCALES[0]; }

void OnLanguageComplete() {
  AmountUnitWords& units = AmountUnits();
  // The words are copied into the shared state, so a later change of language shows in amounts
  // only after this has run again.
  units.wan = Tolvane::LanguageLookup::Get("Unit_Wan");
  units.yi = Tolvane::LanguageLookup::Get("Unit_Yi");
}

std::string FormatAmount(int64_t count) { return IsChinese() ? ChineseFormatAmount(count) : EnglishFormatAmount(count); }

std::string ChineseFormatAmount(int64_t count) {
  // Negative counts of whatever size also leave here and are printed in full.
  if (count < 10000) return N0(count);
  const double c = static_cast<double>(count);
  // 12345 becomes 1.2 with the wan word, and 250000000 becomes 2.5 with the yi word.
  if (count < 100000000) return AmountNumber(c * 0.0001) + AmountUnits().wan;
  return AmountNumber(c * 0.00000001) + AmountUnits().yi;
}

std::string EnglishFormatAmount(int64_t count) {
  if (count < 10000) return N0(count);
  const double c = static_cast<double>(count);
  // 12345 gives "12.3K" and 1999999 gives "1.9M", as decimals are cut and not rounded.
  if (count < 1000000) return AmountNumber(c * 0.001) + "K";
  if (count < 1000000000) return AmountNumber(c * 0.000001) + "M";
  return AmountNumber(c * 0.000000001) + "B";
}

std::string FormatNormalAmount(int64_t count) {
  if (count <= 99999999999) return N0(count);
  // Above the limit the text is a fixed ceiling and no longer depends on the count.
  return IsChinese() ? "999.9" + AmountUnits().yi : std::string("99.9B");
}

double CutDecimalWithN(double d, int32_t n) {
  std::string g = General(d);
  size_t i = g.find('.');
  // The cut is made on the printed digits, so nothing is rounded up: 1.29 with n = 1 has its dot
  // at 1, keeps 1 + 1 + 1 = 3 characters and gives 1.2. A number with too few decimals goes to the
  // "F" format instead.
  if (n >= 0 && i != std::string::npos && g.size() >= i + static_cast<size_t>(n) + 1)
    return String2Double(std::string_view(g).substr(0, n == 0 ? i : i + static_cast<size_t>(n) + 1));
  return String2Double(engine::FormatValue(engine::Value(d), "F" + std::to_string(n)));
}

// One to 64 digits, with neither sign nor dot.
bool IsNumber(std::string_view s) { return IsNumber(s, 64, 0); }

bool IsNumber(std::string_view s, int32_t precision, int32_t scale) {
  // A pattern with a digit count below 1 (or negative) cannot be built: no match.
  if (precision < 1 || scale < 0) return false;
  auto digits = [](std::string_view t) {
    for (char c : t)
      if (c < '0' || c > '9') return false;
    return true;
  };
  const size_t p = static_cast<size_t>(precision);
  // precision limits the whole part alone and scale the decimals: with precision 2 and scale 1,
  // "12.3" passes while "123" and "1.23" fail.
  if (!s.empty() && s.size() <= p && digits(s)) return true;
  if (scale == 0) return false;
  size_t dot = s.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view intPart = s.substr(0, dot), frac = s.substr(dot + 1);
  // The fraction may be empty, so "12." passes when scale is above 0, but ".5" fails for want of a
  // whole part.
  return !intPart.empty() && intPart.size() <= p && digits(intPart) && frac.size() <= static_cast<size_t>(scale) &&
         digits(frac);
}

bool IsInteger(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  // Empty text ends here as true, while IsNumber refuses it.
  return true;
}

std::string GetByteSizeStr(uint64_t size) {
  // The limit itself still counts as KB, so 1048576 bytes show as 1024 KB.
  if (size <= 1048576) return engine::Format("{0:N2}KB", static_cast<float>(size) / 1024.0f);
  return engine::Format("{0:N2}M", static_cast<float>(size) / 1024.0f / 1024.0f);
}

int32_t GetStringLen(std::string_view str) {
  int64_t n = 0;
  for (size_t i = 0; i < str.size();) {
    CodePoint cp = DecodeAt(str, i);
    n += Width(cp, true);
    i += cp.bytes;
  }
  // Counted in 64 bits and capped, so a huge text cannot turn the result negative.
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

bool CheckStringLen(std::string_view str, int32_t len) {
  int64_t n = 0;
  for (size_t i = 0; i < str.size();) {
    CodePoint cp = DecodeAt(str, i);
    n += Width(cp, true);
    // Stops at the first character past the limit, so a long text is not read to its end.
    if (n > len) return false;
    i += cp.bytes;
  }
  return true;
}

std::string SubString(std::string_view str, int32_t len) {
  bool cut;
  std::string out = CutToWidth(str, len, true, cut);
  // The dots come on top of len: "abcdef" with 3 gives "abc...", six wide.
  if (cut) out += "...";
  return out;
}

std::string SubStringIntercept(std::string_view str, int32_t len, bool isCompareChinese) {
  bool cut;
  // With isCompareChinese false, a character at U+4E2D counts 1 instead of 2. No dots mark the
  // cut.
  return CutToWidth(str, len, isCompareChinese, cut);
}

int32_t GetCharacterCount(std::string_view str) {
  int64_t n = 0;
  for (size_t i = 0; i < str.size();) {
    CodePoint cp = DecodeAt(str, i);
    // The border is 127 here and not U+3000, so "é" counts 2, though GetStringLen counts it as 1.
    // A surrogate pair counts 4.
    n += cp.code > 127 ? 2 * cp.units : 1;
    i += cp.bytes;
  }
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

std::string ReplaceHalfSpace2Whole(std::string_view str) {
  std::string out;
  out.reserve(str.size());
  for (char c : str) {
    // These three bytes are U+3000 in UTF-8. Going byte by byte works because no multi-byte UTF-8
    // sequence contains the byte of a plain space.
    if (c == ' ') out += "\xE3\x80\x80";
    else out += c;
  }
  return out;
}

std::string GetLanguageString(std::string_view value, std::string_view seq1, std::string_view seq2) {
  // A text lacking either separator is taken as plain, single-language text and returned whole.
  if (seq1.empty() || seq2.empty() || value.find(seq2) == std::string_view::npos ||
      value.find(seq1) == std::string_view::npos)
    return std::string(value);
  const std::string_view current = CurrentLocale();
  const std::string_view fallback = DefaultLocale();
  std::string_view remembered;
  bool haveDefault = false;
  for (std::string_view entry : SplitByText(value, seq2)) {
    auto parts = SplitByText(entry, seq1);
    // An entry whose text contains seq1 again splits into more than two parts and is skipped.
    if (parts.size() != 2) continue;
    if (parts[0] == current) return std::string(parts[1]);
    // The search goes on after the default entry, because one for the current locale may still
    // follow. With ":" and "|", "cn:A|en:B" gives B for locale en, and A for an unlisted locale
    // when the default is cn.
    if (parts[0] == fallback) {
      remembered = parts[1];
      haveDefault = true;
    }
  }
  return haveDefault ? std::string(remembered) : std::string();
}

std::string GetLanguagePath(std::string_view path_name, std::string_view locale) {
  // Drop every locale mark: "#", then "[" or a lower-case letter, a lower-case letter, an
  // optional "]".
  std::string cleaned;
  cleaned.reserve(path_name.size() + locale.size() + 1);
  for (size_t i = 0; i < path_name.size();) {
    // Old marks go first, so calling this on its own result does not pile them up:
    // "ui/icon#en/a.png" with locale jp gives "ui/icon#jp/a.png". The length test comes before the
    // reads at i + 1 and i + 2.
    if (path_name[i] == '#' && i + 2 < path_name.size() && (path_name[i + 1] == '[' || IsLower(path_name[i + 1])) &&
        IsLower(path_name[i + 2])) {
      i += 3;
      if (i < path_name.size() && path_name[i] == ']') ++i;
      continue;
    }
    cleaned += path_name[i++];
  }
  // The "cn" path carries no mark.
  if (locale.empty() || locale == "cn") return cleaned;
  size_t slash = cleaned.rfind('/');
  if (slash == std::string::npos) {
    Tolvane::Logger::LogWarning("[Helper] GetLanguagePath: no folder in \"" + cleaned + "\", locale " +
                                std::string(locale) + " not applied");
    return cleaned;
  }
  return cleaned.substr(0, slash) + "#" + std::string(locale) + cleaned.substr(slash);
}

int32_t GetSpellByOneChar(std::string_view onechar) {
  if (onechar.empty()) return 0;
  const auto b0 = static_cast<unsigned char>(onechar[0]);
  // A single byte from 95 to 122 is lowered by 32, so "a" (97) gives 65, the code of "A".
  if (onechar.size() == 1) return b0 >= 95 && b0 <= 122 ? b0 - 32 : b0;
  // The first two bytes form one big-endian number, and further bytes are ignored. Bytes 176 and
  // 161 give 176 * 256 + 161 = 45217, the start of range 0, hence 200.
  const int32_t code = b0 * 256 + static_cast<unsigned char>(onechar[1]);
  for (size_t k = 0; k < kPinyinStarts.size(); ++k) {
    const int32_t end = k + 1 < kPinyinStarts.size() ? kPinyinStarts[k + 1] : kPinyinEnd;
    if (code >= kPinyinStarts[k] && code < end) return 200 + static_cast<int32_t>(k);
  }
  return 0;
}

float SafeFraction(int64_t current, int64_t total) {
  // Guards the division only; the result is not limited to 1, so 15 of 10 gives 1.5.
  if (total <= 0) return 0.0f;
  return static_cast<float>(current) / static_cast<float>(total);
}

void ResetFormatState() { AmountUnits() = {}; }

}  // namespace Helper

// An int32 ends at 2147483647, below the ceiling in FormatNormalAmount, so this overload shows the
// full number.
std::string NumUtil::FormatNormal(int32_t value) { return Helper::FormatNormalAmount(value); }
std::string NumUtil::FormatNormal(int64_t value) { return Helper::FormatNormalAmount(value); }
