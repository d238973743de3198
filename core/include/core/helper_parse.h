#pragma once
// Helper: table cells and strings to values, and lists back to text.
//
// Config cells are cut at a caller's separator (its first character when given as a text);
// cutting keeps empty pieces and trims nothing. A piece that is not a number reads as 0
// (0.0, false) and nothing is reported: table loaders call these for every cell at start-up.
// An empty separator gives an empty result.
//
// Number syntax is culture-independent: "." is the decimal point, "," groups digits.
//  - Integers: optional blanks around, one optional sign, decimal digits. A value that does
//    not fit the type is not a number.
//  - Floats: optional blanks, optional sign, digits with "," groups allowed in the integer part
//    (after its first digit), one optional ".", an optional exponent, or the words Infinity
//    and NaN (any letter case). A value beyond the type's range is not a number.
// Blanks are U+0009..U+000D and U+0020.
#include <concepts>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/value.h"

namespace Helper {

// ---- Scalars ----

// The value of one hexadecimal digit, or -1.
int HexDigit(char c);

bool TryParseInt32(std::string_view text, int32_t& out);
bool TryParseUInt32(std::string_view text, uint32_t& out);
bool TryParseInt64(std::string_view text, int64_t& out);
bool TryParseFloat(std::string_view text, float& out);
bool TryParseDouble(std::string_view text, double& out);

int32_t String2Int(std::string_view value);
uint32_t String2UInt(std::string_view value);  // a negative text is not a number
int64_t String2Int64(std::string_view value);
float String2Float(std::string_view value);
double String2Double(std::string_view value);
// True for an integer above 0, else for the word true in any case (blanks around allowed).
bool String2Bool(std::string_view value);

// ---- Splitting ----

// Calls fn(piece) for every piece of the text cut at sep, empty pieces included. An empty
// text gives one empty piece.
template <class Fn>
void ForEachPiece(std::string_view text, char sep, Fn&& fn) {
  size_t start = 0;
  for (;;) {
    size_t end = text.find(sep, start);
    if (end == std::string_view::npos) {
      fn(text.substr(start));
      return;
    }
    fn(text.substr(start, end - start));
    start = end + 1;
  }
}

// Pieces of a text cut at sep (an empty text gives one empty piece).
size_t CountPieces(std::string_view text, char sep);

std::vector<std::string> String2ListString(std::string_view value, std::string_view splitter);
// At most maxCount pieces, the last holding the rest of the text; 0 or less gives none.
std::vector<std::string> String2ListString(std::string_view value, std::string_view splitter,
                                           int32_t maxCount);
std::vector<int32_t> String2ListInt(std::string_view value, std::string_view splitter);
std::vector<float> String2ListFloat(std::string_view value, std::string_view splitter);
std::vector<bool> String2ListBool(std::string_view value, std::string_view splitter);
engine::ValueList String2ObjectArray(std::string_view value, std::string_view splitter);
// Unlike the lists, an empty text gives one element 0.
std::vector<int32_t> String2IntArray(std::string_view data, std::string_view split);
std::vector<int64_t> String2LongArray(std::string_view data, std::string_view split);

std::vector<std::string> StringSplit(std::string_view value, char split);
// Each piece through the caller's converter; the result is sized to the piece count first.
template <class Converter>
auto StringSplit(std::string_view value, Converter&& converter, char split)
    -> std::vector<std::decay_t<decltype(converter(std::string_view{}))>> {
  std::vector<std::decay_t<decltype(converter(std::string_view{}))>> out;
  if (value.empty()) return out;
  out.reserve(CountPieces(value, split));
  ForEachPiece(value, split, [&](std::string_view piece) { out.push_back(converter(piece)); });
  return out;
}
// Cut at sep1, each piece cut at sep2 (an empty piece gives an empty inner list).
std::vector<std::vector<std::string>> StringSplit2(std::string_view value, char sep1, char sep2);

// ---- Vectors, colours, point lists ----
// Coordinates read with the float syntax; a bad or missing one is 0, extra pieces are ignored.

engine::Vector2 String2Vector2(std::string_view pos, std::string_view split = ",");
// "(" and ")" are removed first: "(1,2,3)" and "1,2,3" are the same point.
engine::Vector3 String2Vector3(std::string_view pos, std::string_view split = ",");
// Exactly three pieces, else the zero vector ("1,2" is zero, unlike String2Vector3).
engine::Vector3 Vector3Convert(std::string_view value, std::string_view split);
engine::Vector3 Vector3Convert(const std::vector<std::string>& value);
// Bytes "255,0,0[,a]" over 255, not clamped; a missing alpha is opaque; "" is white.
engine::Color String2Color(std::string_view value, std::string_view split);
// Exactly four floats on the 0..1 scale, else white.
engine::Color ColorConvert(std::string_view value, std::string_view split);
// "#RRGGBB" (the first character is not examined), always opaque; "" is black. A cell that is
// too short or not hexadecimal is black too, with one warning.
engine::Color ColorConvertFor16(std::string_view str);
// The checked form: false (and `out` untouched, nothing logged) for a text that is not
// "#RRGGBB", so that a bad text and "#000000" can be told apart; "" is black, as above.
bool TryColorConvertFor16(std::string_view str, engine::Color& out);
// Refill the caller's list: points cut at ";" (empty entries skipped), coordinates at ",".
void String2Vector2List(std::string_view posStr, std::vector<engine::Vector2>& pointList);
void String2Vector3List(std::string_view posStr, std::vector<engine::Vector3>& pointList);
// As String2Vector3List for "(x,y,z)" points: the first coordinate loses its first character
// and the third its last.
void StringWithP2Vector3List(std::string_view posStr, std::vector<engine::Vector3>& pointList);

// ---- Conversions with a default ----
// The boxed-value forms take exactly an engine::Value (texts go to the text forms).
// Narrowing out of range saturates with one error line; fractions round half to even.

int32_t IntConvert(std::string_view value, int32_t defaultValue);
int32_t IntConvertValue(const engine::Value& value, int32_t defaultValue);
template <std::same_as<engine::Value> V>
int32_t IntConvert(const V& value, int32_t defaultValue) { return IntConvertValue(value, defaultValue); }
int32_t IntConvert(float value);
int32_t IntConvert(double value);
int32_t IntConvert(int64_t value);
inline int32_t IntConvert(int32_t value) { return value; }

float FloatConvert(std::string_view value, float defaultValue);
float FloatConvertValue(const engine::Value& value, float defaultValue);
template <std::same_as<engine::Value> V>
float FloatConvert(const V& value, float defaultValue) { return FloatConvertValue(value, defaultValue); }
inline float FloatConvert(int32_t value) { return static_cast<float>(value); }
inline float FloatConvert(int64_t value) { return static_cast<float>(value); }
inline float FloatConvert(double value) { return static_cast<float>(value); }
inline float FloatConvert(float value) { return value; }

int64_t LongConvert(std::string_view value, int64_t defaultValue);
int64_t LongConvertValue(const engine::Value& value, int64_t defaultValue);
template <std::same_as<engine::Value> V>
int64_t LongConvert(const V& value, int64_t defaultValue) { return LongConvertValue(value, defaultValue); }
inline int64_t LongConvert(int32_t value) { return value; }
inline int64_t LongConvert(int64_t value) { return value; }
int64_t LongConvert(float value);
int64_t LongConvert(double value);

double DoubleConvert(std::string_view value, double defaultValue);
double DoubleConvertValue(const engine::Value& value, double defaultValue);
template <std::same_as<engine::Value> V>
double DoubleConvert(const V& value, double defaultValue) { return DoubleConvertValue(value, defaultValue); }
inline double DoubleConvert(int32_t value) { return value; }
inline double DoubleConvert(float value) { return value; }
inline double DoubleConvert(int64_t value) { return static_cast<double>(value); }
inline double DoubleConvert(double value) { return value; }

// "1" or the word true (any case); unlike String2Bool, "2" is false.
bool BoolConvert(std::string_view value, bool defaultValue);
bool BoolConvertValue(const engine::Value& value, bool defaultValue);
template <std::same_as<engine::Value> V>
bool BoolConvert(const V& value, bool defaultValue) { return BoolConvertValue(value, defaultValue); }
inline bool BoolConvert(int32_t value) { return value != 0; }

std::string StringConvert(const engine::Value& value);

// ---- Config-cell tests, joining, small text helpers ----

// False for the none markers "", "-1", "0", "null", "Null", "NULL" (exact, no trimming).
bool IsConfigStringValid(std::string_view value);
bool IsConfigStringZero(std::string_view value);

std::string ListInt2String(const std::vector<int32_t>& list, char split);
std::string ListLongString(const std::vector<int64_t>& list, char split);
std::string ListString2String(const std::vector<std::string>& list, char split);
std::string ListString2String(const std::vector<std::string>& list, std::string_view split);

int32_t CountChar(std::string_view input, char ch);
bool StringStartWith(std::string_view str, std::string_view value);
std::string StringClone(std::string_view value);

// "a=1&b=2" to {a: 1, b: 2}; pieces without exactly one "=" are skipped, nothing is decoded.
// A repeated key keeps its first value and logs one warning.
std::map<std::string, std::string> GetUrlParmDict(std::string_view parmStr);

// Blanks as the number syntax above counts them.
constexpr bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
std::string_view TrimBlanks(std::string_view text);

}  // namespace Helper
