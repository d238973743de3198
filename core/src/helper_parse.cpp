/*
 * Reads numbers, lists, vectors, colours and key-value texts out of strings, converts boxed values
 * to numbers, and joins lists back into text. Number texts end in the TryParse functions, which
 * report failure; the String2 functions turn that failure into 0, and the Convert functions add a
 * default for empty input. Lists are cut piece by piece and each piece goes to the matching scalar
 * reader, so a bad piece becomes 0 and its neighbours keep their positions. A splitter passed as
 * text counts by its first character only.
 */
#include "core/helper_parse.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/logger.h"

namespace Helper {
namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Magnitude of a decimal integer with an optional sign; false when malformed or above `limit`.
bool ParseMagnitude(std::string_view text, uint64_t limitPositive, uint64_t limitNegative, bool& negative,
                    uint64_t& magnitude) {
  std::string_view t = TrimBlanks(text);
  if (t.empty()) return false;
  size_t i = 0;
  negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    i = 1;
  }
  // A sign with nothing after it is not a number.
  if (i == t.size()) return false;
  // The two limits differ because a signed type reaches one further below zero: for int32,
  // "-2147483648" is read and "2147483648" is refused.
  const uint64_t limit = negative ? limitNegative : limitPositive;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (!IsDigit(c)) return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > limit) return false;  // limit < 2^63, so v * 10 + 9 never wraps before this test
  }
  magnitude = v;
  return true;
}

// lowerB must already be lower case, since only a is folded, and only its ASCII letters.
bool EqualsNoCase(std::string_view a, std::string_view lowerB) {
  if (a.size() != lowerB.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerB[i]) return false;
  }
  return true;
}

// Checks the float syntax; on success `clean` is the text from_chars can read (no "+", no
// groups), pointing into `t` or into `buf`.
enum class FloatSyntax { Bad, Number, Infinity, NegInfinity, NaN };

FloatSyntax ScanFloat(std::string_view t, std::string& buf, std::string_view& clean) {
  size_t i = 0;
  bool negative = false;
  bool plus = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    plus = !negative;
    ++i;
  }
  std::string_view word = t.substr(i);
  // A text that does not go on with a digit or a dot can only be one of the two words. An empty
  // rest, as after a lone "+", goes past this test and fails below for lack of digits.
  if (!word.empty() && !IsDigit(word[0]) && word[0] != '.') {
    if (EqualsNoCase(word, "infinity")) return negative ? FloatSyntax::NegInfinity : FloatSyntax::Infinity;
    if (EqualsNoCase(word, "nan")) return FloatSyntax::NaN;
    return FloatSyntax::Bad;
  }
  size_t digits = 0;
  bool groups = false;
  for (; i < t.size(); ++i) {
    if (IsDigit(t[i])) ++digits;
    else if (t[i] == ',' && digits > 0) groups = true;
    else break;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    for (; i < t.size() && IsDigit(t[i]); ++i) ++digits;
  }
  // Digits on either side of the dot are enough, so ".5" and "5." pass and "." alone fails.
  if (digits == 0) return FloatSyntax::Bad;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    size_t expStart = j;
    while (j < t.size() && IsDigit(t[j])) ++j;
    // An "e" needs at least one digit after its optional sign, so "1e" and "1e+" are refused.
    if (j == expStart) return FloatSyntax::Bad;
    i = j;
  }
  if (i != t.size()) return FloatSyntax::Bad;
  // A "+" in the exponent alone needs no copy, as from_chars reads that sign; only a leading one
  // has to be removed.
  if (!groups && !plus) {
    clean = t;
    return FloatSyntax::Number;
  }
  buf.clear();
  for (char c : t)
    if (c != ',' && c != '+') buf += c;
  // An exponent sign "+" was dropped above; from_chars wants "e5", which is the same value.
  clean = buf;
  return FloatSyntax::Number;
}

// Tries from_chars directly first, which settles plain numbers without a second scan, and falls
// back to ScanFloat for a leading "+", groups and words. out is written only when the result is
// true.
template <class F>
bool ParseFloating(std::string_view text, F& out) {
  std::string_view t = TrimBlanks(text);
  if (t.empty()) return false;
  // from_chars reads a subset of the syntax ("-", digits, ".", exponent) the same way; its
  // infinity and NaN spellings differ, so a non-finite result takes the full check.
  if (IsDigit(t[0]) || t[0] == '-' || t[0] == '.') {
    F v{};
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // The end pointer must reach the end of the text, or "12abc" would read as 12. "-inf" is
    // stopped by isfinite and then refused by ScanFloat, which knows only the full word
    // "infinity".
    if (ec == std::errc() && ptr == t.data() + t.size() && std::isfinite(v)) {
      out = v;
      return true;
    }
    if (ec == std::errc::result_out_of_range) return false;
  }
  // Kept per thread so that its memory is reused between calls without being shared. clean may
  // point into it, so it must be read before the next call on this thread.
  thread_local std::string buf;
  std::string_view clean;
  switch (ScanFloat(t, buf, clean)) {
    case FloatSyntax::Bad: return false;
    case FloatSyntax::Infinity: out = std::numeric_limits<F>::infinity(); return true;
    case FloatSyntax::NegInfinity: out = -std::numeric_limits<F>::infinity(); return true;
    case FloatSyntax::NaN: out = std::numeric_limits<F>::quiet_NaN(); return true;
    case FloatSyntax::Number: break;
  }
  F v{};
  auto [ptr, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), v, std::chars_format::general);
  // Beyond the type's range (or too small to hold) counts as not a number, as the runtime
  // the data was written for answers; a value that small reads 0 either way.
  if (ec != std::errc() || ptr != clean.data() + clean.size()) return false;
  out = v;
  return true;
}

char Sep(std::string_view splitter) { return splitter.empty() ? '\0' : splitter[0]; }

// Shared body of the String2List functions. An empty value gives an empty list, not a list with
// one empty piece. With String2Int as fn, "1,x,3" gives 1, 0, 3.
template <class T, class Fn>
std::vector<T> SplitConvert(std::string_view value, std::string_view splitter, Fn&& fn) {
  std::vector<T> out;
  if (value.empty() || splitter.empty()) return out;
  char sep = splitter[0];
  out.reserve(CountPieces(value, sep));
  ForEachPiece(value, sep, [&](std::string_view piece) { out.push_back(fn(piece)); });
  return out;
}

template <class T>
std::string JoinNumbers(const std::vector<T>& list, char split) {
  std::string out;
  out.reserve(list.size() * 4);
  // The longest int64, "-9223372036854775808", takes 20 characters, so to_chars has room for both
  // types joined here and ec needs no check. A wider type would need a larger buffer.
  char buf[24];
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += split;
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, list[i]);
    out.append(buf, p);
  }
  return out;
}

void LogRange(const char* op) {
  Tolvane::Logger::LogError(std::string("[Helper] ") + op + ": value out of range, saturated");
}

// Round half to even, NaN to 0, out of range saturated (with one error line).
template <class I>
I RoundToInteger(double v, const char* op) {
  if (std::isnan(v)) {
    LogRange(op);
    return 0;
  }
  // In the default rounding mode 2.5 goes to 2 and 3.5 to 4. Rounding comes before the range
  // tests, so 2147483647.5 becomes 2147483648 and is saturated for int32.
  double r = std::nearbyint(v);
  constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
  // 2^31 or 2^63 exactly: the first value past the top.
  constexpr double hiExclusive = -lo;
  if (r < lo) {
    LogRange(op);
    return std::numeric_limits<I>::min();
  }
  if (r >= hiExclusive) {
    LogRange(op);
    return std::numeric_limits<I>::max();
  }
  return static_cast<I>(r);
}

// The numeric form of a boxed value; nullopt for texts handled by the caller, none and kinds
// without a numeric conversion.
struct Numeric {
  // Tells which field holds the value: i when true, d when false. The two are kept apart because a
  // double cannot hold each int64 above 2^53 exactly.
  bool integral;
  int64_t i;
  double d;
};

std::optional<Numeric> NumericOf(const engine::Value& v) {
  switch (v.kind()) {
    case engine::ValueKind::Bool: return Numeric{true, v.As<bool>() ? 1 : 0, 0};
    case engine::ValueKind::Int32: return Numeric{true, v.As<int32_t>(), 0};
    case engine::ValueKind::Int64: return Numeric{true, v.As<int64_t>(), 0};
    case engine::ValueKind::Float: return Numeric{false, 0, v.As<float>()};
    case engine::ValueKind::Double: return Numeric{false, 0, v.As<double>()};
    // Strings land here too, so the callers look for a string before they call this.
    default: return std::nullopt;
  }
}

void LogNoConversion(const char* op, const engine::Value& v) {
  Tolvane::Logger::LogError(std::string("[Helper] ") + op + ": a " + engine::Value::KindName(v.kind()) +
                            " has no numeric value");
}

}  // namespace

// The result is a view into the given text and must not outlive it. A text of blanks alone gives
// an empty view.
std::string_view TrimBlanks(std::string_view t) {
  size_t b = 0, e = t.size();
  while (b < e && IsBlank(t[b])) ++b;
  while (e > b && IsBlank(t[e - 1])) --e;
  return t.substr(b, e - b);
}

// ---- Scalars ----

namespace {

// Pieces that are plain digits with an optional "-" (nearly every cell) go straight to
// from_chars, which accepts exactly that and rejects what does not fit; the rest (blanks, "+")
// take the full syntax check.
template <class I>
bool FastInteger(std::string_view t, I& out) {
  // The test on the last character turns away "-" alone and trailing blanks. For unsigned types
  // from_chars takes no "-", so "-0" goes on to the full check.
  if (t.empty() || !IsDigit(t.back()) || !(IsDigit(t[0]) || t[0] == '-')) return false;
  // With "1x2" from_chars has already stored 1 in out when the end test fails, so callers of the
  // TryParse integer functions must go by the result and not by out.
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  return ec == std::errc() && ptr == t.data() + t.size();
}

}  // namespace

bool TryParseInt32(std::string_view text, int32_t& out) {
  if (FastInteger(text, out)) return true;
  bool neg;
  uint64_t m;
  if (!ParseMagnitude(text, 2147483647u, 2147483648u, neg, m)) return false;
  // Negated in 64 bits, because 2147483648 does not fit an int32 before its sign is applied.
  out = neg ? static_cast<int32_t>(-static_cast<int64_t>(m)) : static_cast<int32_t>(m);
  return true;
}

bool TryParseUInt32(std::string_view text, uint32_t& out) {
  if (FastInteger(text, out)) return true;
  bool neg;
  uint64_t m;
  // A negative limit of 0 lets "-0" through and refuses "-1".
  if (!ParseMagnitude(text, 4294967295u, 0, neg, m)) return false;
  out = static_cast<uint32_t>(m);  // "-0" is 0, as the runtime reads it
  return true;
}

bool TryParseInt64(std::string_view text, int64_t& out) {
  if (FastInteger(text, out)) return true;
  bool neg;
  uint64_t m;
  if (!ParseMagnitude(text, 9223372036854775807ull, 9223372036854775808ull, neg, m)) return false;
  // Subtracting in unsigned arithmetic wraps without overflow, so a magnitude of 2^63 becomes the
  // smallest int64.
  out = neg ? static_cast<int64_t>(0 - m) : static_cast<int64_t>(m);
  return true;
}

bool TryParseFloat(std::string_view text, float& out) { return ParseFloating(text, out); }
bool TryParseDouble(std::string_view text, double& out) { return ParseFloating(text, out); }

int32_t String2Int(std::string_view value) {
  int32_t v = 0;
  // A failed read and a real "0" look the same here; use TryParseInt32 where the difference
  // matters. "3.7" is no integer and gives 0, not 3.
  return TryParseInt32(value, v) ? v : 0;
}

uint32_t String2UInt(std::string_view value) {
  uint32_t v = 0;
  return TryParseUInt32(value, v) ? v : 0;
}

int64_t String2Int64(std::string_view value) {
  int64_t v = 0;
  return TryParseInt64(value, v) ? v : 0;
}

float String2Float(std::string_view value) {
  float v = 0;
  return TryParseFloat(value, v) ? v : 0.0f;
}

double String2Double(std::string_view value) {
  double v = 0;
  return TryParseDouble(value, v) ? v : 0.0;
}

bool String2Bool(std::string_view value) {
  int32_t i = 0;
  // Any positive integer is true, so "2" is true and "-1" is false. Blanks around the word are
  // ignored, unlike in BoolConvert.
  if (TryParseInt32(value, i) && i > 0) return true;
  return EqualsNoCase(TrimBlanks(value), "true");
}

// ---- Splitting ----

size_t CountPieces(std::string_view text, char sep) {
  // There is one piece more than there are separators, so empty text counts as one.
  size_t n = 1;
  for (char c : text) n += c == sep;
  return n;
}

std::vector<std::string> String2ListString(std::string_view value, std::string_view splitter) {
  return SplitConvert<std::string>(value, splitter, [](std::string_view p) { return std::string(p); });
}

std::vector<std::string> String2ListString(std::string_view value, std::string_view splitter, int32_t maxCount) {
  std::vector<std::string> out;
  if (value.empty() || splitter.empty() || maxCount <= 0) return out;
  char sep = splitter[0];
  size_t start = 0;
  // Leaves room for the last item, which takes the unsplit rest: "a,b,c" with maxCount 2 gives "a"
  // and "b,c".
  while (static_cast<int32_t>(out.size()) + 1 < maxCount) {
    size_t end = value.find(sep, start);
    if (end == std::string_view::npos) break;
    out.emplace_back(value.substr(start, end - start));
    start = end + 1;
  }
  out.emplace_back(value.substr(start));
  return out;
}

std::vector<int32_t> String2ListInt(std::string_view value, std::string_view splitter) {
  return SplitConvert<int32_t>(value, splitter, String2Int);
}

std::vector<float> String2ListFloat(std::string_view value, std::string_view splitter) {
  return SplitConvert<float>(value, splitter, String2Float);
}

std::vector<bool> String2ListBool(std::string_view value, std::string_view splitter) {
  return SplitConvert<bool>(value, splitter, String2Bool);
}

engine::ValueList String2ObjectArray(std::string_view value, std::string_view splitter) {
  return SplitConvert<engine::Value>(value, splitter, [](std::string_view p) { return engine::Value(p); });
}

std::vector<int32_t> String2IntArray(std::string_view data, std::string_view split) {
  std::vector<int32_t> out;
  // Only an empty split is turned away; empty data still goes through the splitter, while
  // String2ListInt returns early for it.
  if (split.empty()) return out;
  out.reserve(CountPieces(data, Sep(split)));
  ForEachPiece(data, Sep(split), [&](std::string_view p) { out.push_back(String2Int(p)); });
  return out;
}

std::vector<int64_t> String2LongArray(std::string_view data, std::string_view split) {
  std::vector<int64_t> out;
  if (split.empty()) return out;
  out.reserve(CountPieces(data, Sep(split)));
  ForEachPiece(data, Sep(split), [&](std::string_view p) { out.push_back(String2Int64(p)); });
  return out;
}

std::vector<std::string> StringSplit(std::string_view value, char split) {
  return StringSplit(value, [](std::string_view p) { return std::string(p); }, split);
}

std::vector<std::vector<std::string>> StringSplit2(std::string_view value, char sep1, char sep2) {
  // sep1 cuts the outer list and sep2 each of its pieces: "1,2;3" with ";" and "," gives {1, 2}
  // and {3}.
  return StringSplit(value, [sep2](std::string_view p) { return StringSplit(p, sep2); }, sep1);
}

// ---- Vectors, colours, point lists ----

namespace {

// The first n coordinates of a piece list, 0 where missing.
template <size_t N>
std::array<float, N> Coordinates(std::string_view text, char sep) {
  // Zeroed first, so coordinates that the text does not give stay 0.
  std::array<float, N> c{};
  size_t k = 0;
  ForEachPiece(text, sep, [&](std::string_view p) {
    // Pieces past the Nth are counted but dropped; without the test they would be written outside
    // the array.
    if (k < N) c[k] = String2Float(p);
    ++k;
  });
  return c;
}

}  // namespace

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

engine::Vector2 String2Vector2(std::string_view pos, std::string_view split) {
  if (pos.empty() || split.empty()) return engine::Vector2::zero;
  auto c = Coordinates<2>(pos, split[0]);
  return {c[0], c[1]};
}

engine::Vector3 String2Vector3(std::string_view pos, std::string_view split) {
  if (pos.empty() || split.empty()) return engine::Vector3::zero;
  std::string bare;
  bare.reserve(pos.size());
  for (char ch : pos)
    if (ch != '(' && ch != ')') bare += ch;
  auto c = Coordinates<3>(bare, split[0]);
  return {c[0], c[1], c[2]};
}

engine::Vector3 Vector3Convert(std::string_view value, std::string_view split) {
  if (value.empty() || split.empty()) return engine::Vector3::zero;
  return Vector3Convert(StringSplit(value, split[0]));
}

engine::Vector3 Vector3Convert(const std::vector<std::string>& value) {
  // Needs exactly three parts: "1,2" gives zero here, while String2Vector3 reads it as (1, 2, 0).
  if (value.size() != 3) return engine::Vector3::zero;
  return {FloatConvert(value[0], 0.0f), FloatConvert(value[1], 0.0f), FloatConvert(value[2], 0.0f)};
}

engine::Color String2Color(std::string_view value, std::string_view split) {
  if (value.empty() || split.empty()) return engine::Color::white;
  // Alpha starts at 255, so a text with three channels is opaque: "255,0,0" gives (1, 0, 0, 1). A
  // missing colour channel stays 0.
  float c[4] = {0, 0, 0, 255};
  size_t k = 0;
  ForEachPiece(value, split[0], [&](std::string_view p) {
    if (k < 4) c[k] = static_cast<float>(String2Int(p));
    ++k;
  });
  // Channels are scaled but not limited, so 510 gives 2.
  return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
}

engine::Color ColorConvert(std::string_view value, std::string_view split) {
  if (value.empty() || split.empty()) return engine::Color::white;
  auto pieces = StringSplit(value, split[0]);
  // Stricter than String2Color: four parts are required, and they are taken as they stand, without
  // dividing by 255.
  if (pieces.size() != 4) return engine::Color::white;
  return {FloatConvert(pieces[0], 0.0f), FloatConvert(pieces[1], 0.0f), FloatConvert(pieces[2], 0.0f),
          FloatConvert(pieces[3], 0.0f)};
}

bool TryColorConvertFor16(std::string_view str, engine::Color& out) {
  if (str.empty()) {
    // Empty text counts as a success with black, so the result is false only for a text that
    // cannot be read.
    out = engine::Color::black;
    return true;
  }
  int bytes[3] = {};
  bool ok = str.size() >= 7;
  for (int k = 0; ok && k < 3; ++k) {
    // Pair k stands at 1 + 2k and 2 + 2k, behind one leading character that is skipped unchecked.
    // "#FF8000" gives 255, 128 and 0. Characters past the seventh are ignored.
    int hi = HexDigit(str[1 + 2 * static_cast<size_t>(k)]), lo = HexDigit(str[2 + 2 * static_cast<size_t>(k)]);
    ok = hi >= 0 && lo >= 0;
    bytes[k] = hi * 16 + lo;
  }
  // bytes may hold a value built from -1 at this point, so it must not be used before this test.
  // out stays as it was on failure.
  if (!ok) return false;
  out = engine::Color(engine::Rgba8(static_cast<uint8_t>(bytes[0]), static_cast<uint8_t>(bytes[1]),
                                    static_cast<uint8_t>(bytes[2]), 255));
  return true;
}

engine::Color ColorConvertFor16(std::string_view str) {
  // Black is the answer for empty text as well as for a bad one, but only the bad one is logged.
  if (str.empty()) return engine::Color::black;
  int bytes[3] = {};
  bool ok = str.size() >= 7;
  for (int k = 0; ok && k < 3; ++k) {
    int hi = HexDigit(str[1 + 2 * static_cast<size_t>(k)]), lo = HexDigit(str[2 + 2 * static_cast<size_t>(k)]);
    ok = hi >= 0 && lo >= 0;
    bytes[k] = hi * 16 + lo;
  }
  if (!ok) {
    Tolvane::Logger::LogWarning("[Helper] ColorConvertFor16: \"" + std::string(str) +
                                "\" is not a #RRGGBB colour, black used");
    return engine::Color::black;
  }
  return engine::Color(engine::Rgba8(static_cast<uint8_t>(bytes[0]), static_cast<uint8_t>(bytes[1]),
                                     static_cast<uint8_t>(bytes[2]), 255));
}

void String2Vector2List(std::string_view posStr, std::vector<engine::Vector2>& pointList) {
  // Cleared before the early return, so an empty text leaves no points from an earlier call.
  pointList.clear();
  if (posStr.empty()) return;
  ForEachPiece(posStr, ';', [&](std::string_view point) {
    // Leaves the inner function only, so the loop goes on: "1,2;;3,4" gives two points.
    if (point.empty()) return;
    auto c = Coordinates<2>(point, ',');
    pointList.emplace_back(c[0], c[1]);
  });
}

void String2Vector3List(std::string_view posStr, std::vector<engine::Vector3>& pointList) {
  pointList.clear();
  if (posStr.empty()) return;
  ForEachPiece(posStr, ';', [&](std::string_view point) {
    if (point.empty()) return;
    auto c = Coordinates<3>(point, ',');
    pointList.emplace_back(c[0], c[1], c[2]);
  });
}

void StringWithP2Vector3List(std::string_view posStr, std::vector<engine::Vector3>& pointList) {
  pointList.clear();
  if (posStr.empty()) return;
  ForEachPiece(posStr, ';', [&](std::string_view point) {
    if (point.empty()) return;
    float c[3] = {};
    size_t k = 0;
    ForEachPiece(point, ',', [&](std::string_view p) {
      // One character is cut from the front of the first part and one from the end of the third,
      // whatever they are. Each point therefore has to be wrapped as in "(1,2,3);(4,5,6)"; a bare
      // "1,2,3" would lose its outer digits and read (0, 2, 0).
      if (k == 0 && !p.empty()) p.remove_prefix(1);
      if (k == 2 && !p.empty()) p.remove_suffix(1);
      if (k < 3) c[k] = String2Float(p);
      ++k;
    });
    pointList.emplace_back(c[0], c[1], c[2]);
  });
}

// ---- Conversions ----

int32_t IntConvert(std::string_view value, int32_t defaultValue) {
  // The default stands for empty text only; a text that cannot be read, such as "abc", gives 0.
  return value.empty() ? defaultValue : String2Int(value);
}

int32_t IntConvertValue(const engine::Value& value, int32_t defaultValue) {
  if (value.IsNone()) return defaultValue;
  // A boxed empty string gives 0 and not defaultValue, which is kept for none and for kinds
  // without a numeric form.
  if (auto* s = value.TryGet<std::string>()) return IntConvert(*s, 0);
  auto n = NumericOf(value);
  if (!n) {
    LogNoConversion("IntConvert", value);
    return defaultValue;
  }
  if (n->integral) {
    // Integers are tested on their own, without passing through a double, and saturate at the end
    // they overshoot: 3000000000 gives 2147483647.
    if (n->i < INT32_MIN || n->i > INT32_MAX) {
      LogRange("IntConvert");
      return n->i < 0 ? INT32_MIN : INT32_MAX;
    }
    return static_cast<int32_t>(n->i);
  }
  return RoundToInteger<int32_t>(n->d, "IntConvert");
}

// A float widens to double exactly, so sharing the rounding code loses nothing.
int32_t IntConvert(float value) { return RoundToInteger<int32_t>(value, "IntConvert"); }
int32_t IntConvert(double value) { return RoundToInteger<int32_t>(value, "IntConvert"); }
int32_t IntConvert(int64_t value) {
  if (value < INT32_MIN || value > INT32_MAX) {
    LogRange("IntConvert");
    return value < 0 ? INT32_MIN : INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

float FloatConvert(std::string_view value, float defaultValue) {
  return value.empty() ? defaultValue : String2Float(value);
}

float FloatConvertValue(const engine::Value& value, float defaultValue) {
  if (value.IsNone()) return defaultValue;
  if (auto* s = value.TryGet<std::string>()) return FloatConvert(*s, 0.0f);
  auto n = NumericOf(value);
  if (!n) {
    LogNoConversion("FloatConvert", value);
    return defaultValue;
  }
  // An integer above 2^24 may lose its last digits here: 16777217 becomes 16777216.
  return n->integral ? static_cast<float>(n->i) : static_cast<float>(n->d);
}

int64_t LongConvert(std::string_view value, int64_t defaultValue) {
  return value.empty() ? defaultValue : String2Int64(value);
}

int64_t LongConvertValue(const engine::Value& value, int64_t defaultValue) {
  if (value.IsNone()) return defaultValue;
  if (auto* s = value.TryGet<std::string>()) return LongConvert(*s, 0);
  auto n = NumericOf(value);
  if (!n) {
    LogNoConversion("LongConvert", value);
    return defaultValue;
  }
  // Integral values skip the double form, so a large int64 keeps all its digits.
  return n->integral ? n->i : RoundToInteger<int64_t>(n->d, "LongConvert");
}

int64_t LongConvert(float value) { return RoundToInteger<int64_t>(value, "LongConvert"); }
int64_t LongConvert(double value) { return RoundToInteger<int64_t>(value, "LongConvert"); }

double DoubleConvert(std::string_view value, double defaultValue) {
  return value.empty() ? defaultValue : String2Double(value);
}

double DoubleConvertValue(const engine::Value& value, double defaultValue) {
  if (value.IsNone()) return defaultValue;
  if (auto* s = value.TryGet<std::string>()) return DoubleConvert(*s, 0.0);
  auto n = NumericOf(value);
  if (!n) {
    LogNoConversion("DoubleConvert", value);
    return defaultValue;
  }
  return n->integral ? static_cast<double>(n->i) : n->d;
}

bool BoolConvert(std::string_view value, bool defaultValue) {
  if (value.empty()) return defaultValue;
  // Only "1" and the word "true" in any case count, without trimming, so "2" and " true" are
  // false.
  if (value == "1") return true;
  return EqualsNoCase(value, "true");
}

bool BoolConvertValue(const engine::Value& value, bool defaultValue) {
  if (value.IsNone()) return defaultValue;
  // The value is judged by its text, so a number other than 1 reads as false. Once a value is
  // present, defaultValue no longer plays a part.
  return BoolConvert(value.ToString(), false);
}

std::string StringConvert(const engine::Value& value) { return value.ToString(); }

// ---- Cells, joining, text ----

bool IsConfigStringValid(std::string_view v) {
  // The spellings must match exactly, so "0.0" and " 0" count as valid.
  return !(v.empty() || v == "-1" || v == "0" || v == "null" || v == "Null" || v == "NULL");
}

bool IsConfigStringZero(std::string_view v) { return v == "0"; }

std::string ListInt2String(const std::vector<int32_t>& list, char split) { return JoinNumbers(list, split); }
std::string ListLongString(const std::vector<int64_t>& list, char split) { return JoinNumbers(list, split); }

std::string ListString2String(const std::vector<std::string>& list, char split) {
  // The view refers to the local parameter split, which lives until the call has returned.
  return ListString2String(list, std::string_view(&split, 1));
}

std::string ListString2String(const std::vector<std::string>& list, std::string_view split) {
  std::string out;
  size_t n = 0;
  // Counts one separator too many, which only makes the reserved space slightly larger.
  for (auto& s : list) n += s.size() + split.size();
  out.reserve(n);
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += split;
    out += list[i];
  }
  return out;
}

int32_t CountChar(std::string_view input, char ch) {
  int32_t n = 0;
  for (char c : input) n += c == ch;
  return n;
}

bool StringStartWith(std::string_view str, std::string_view value) { return str.starts_with(value); }

std::string StringClone(std::string_view value) { return std::string(value); }

std::map<std::string, std::string> GetUrlParmDict(std::string_view parmStr) {
  std::map<std::string, std::string> out;
  if (parmStr.empty()) return out;
  ForEachPiece(parmStr, '&', [&](std::string_view piece) {
    size_t eq = piece.find('=');
    // A piece needs exactly one "=": "a" and "a=b=c" are dropped without a log line, while "a=" is
    // kept with an empty value. Keys and values are stored as written, with no percent decoding.
    if (eq == std::string_view::npos || piece.find('=', eq + 1) != std::string_view::npos) return;
    auto [it, added] = out.emplace(std::string(piece.substr(0, eq)), std::string(piece.substr(eq + 1)));
    // Pages can repeat a parameter; the first value stays and the rest of the text still counts.
    if (!added) Tolvane::Logger::LogWarning("[Helper] GetUrlParmDict: repeated key \"" + it->first + "\", first value kept");
  });
  return out;
}

}  // namespace Helper
