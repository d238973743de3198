/*
 * Converts fixed-point numbers with 12 fraction bits from doubles and text, prints them, and
 * compares them with values held in std::any. Both parsers share ParseRaw, which works in integers
 * and returns a status; Parse turns a failure into an exception, TryParse into false and zero.
 * ToString goes through single precision and may round, while ToDecimalString prints the exact
 * value.
 */
#include "battle_sim/math/fix.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "math/errors.h"
#include "math/int_parse.h"

namespace Quarrin {

// 1.5 gives raw 6144, while -0.0001 scales to -0.4096 and becomes 0.
Fix Fix::FromDoubleTowardZero(double d) {
  if (std::isnan(d)) return Fix();
  // Scaling by a power of two is exact (an overflow goes to infinity and saturates below).
  const double scaled = d * 4096.0;
  // INT64_MAX has no exact double, so the bound is 2^63 itself; casting that value or more would
  // be undefined.
  if (scaled >= 0x1p63) return FromRaw(INT64_MAX);
  if (scaled <= -0x1p63) return FromRaw(INT64_MIN);
  return FromRaw(static_cast<int64_t>(scaled));  // truncates toward zero
}

namespace {

enum class ParseStatus { Ok, BadShape, BadInteger, IntegerOutOfRange };

// Writes raw only when the answer is Ok.
ParseStatus ParseRaw(std::string_view text, int64_t& raw) {
  if (text.empty()) return ParseStatus::BadShape;
  const size_t dot = text.find('.');
  if (dot == std::string_view::npos) {
    int32_t whole = 0;
    const ParseStatus s = detail::ToStatus<ParseStatus>(detail::ParseInt32(text, whole));
    if (s == ParseStatus::Ok) raw = int64_t{whole} * Fix::SHIFT_NUMBER;
    return s;
  }
  if (text.find('.', dot + 1) != std::string_view::npos) return ParseStatus::BadShape;
  const std::string_view wholeText = text.substr(0, dot);
  const std::string_view digits = text.substr(dot + 1);
  int32_t whole = 0;
  int32_t fraction = 0;
  // Each side of the dot must be an integer by itself, so ".5" and "5." fail as BadInteger.
  ParseStatus s = detail::ToStatus<ParseStatus>(detail::ParseInt32(wholeText, whole));
  if (s != ParseStatus::Ok) return s;
  s = detail::ToStatus<ParseStatus>(detail::ParseInt32(digits, fraction));
  if (s != ParseStatus::Ok) return s;
  // C = fraction * 4096 / 10^k exactly, truncated; |fraction * 4096| < 2^43 < 10^14.
  int64_t c = 0;
  // From 14 digits on the quotient is below 1, so c stays 0. For "1.25", c is 25 * 4096 / 100 =
  // 1024 and raw becomes 4096 + 1024 = 5120.
  if (digits.size() < 14) {
    int64_t pow10 = 1;
    for (size_t i = 0; i < digits.size(); ++i) pow10 *= 10;
    c = int64_t{fraction} * Fix::SHIFT_NUMBER / pow10;
  }
  // The sign belongs to the text, so "-0.5" is negative although its whole part is 0.
  const std::string_view trimmed = detail::TrimBlanks(wholeText);
  const bool negative = !trimmed.empty() && trimmed.front() == '-';
  const int64_t magnitude = (whole < 0 ? -int64_t{whole} : int64_t{whole}) * Fix::SHIFT_NUMBER + c;
  raw = negative ? -magnitude : int64_t{whole} * Fix::SHIFT_NUMBER + c;
  return ParseStatus::Ok;
}

// Inserts "," between groups of three digits of the integer part.
std::string GroupThousands(std::string text) {
  const size_t begin = (!text.empty() && text.front() == '-') ? 1 : 0;
  size_t end = text.find('.');
  if (end == std::string::npos) end = text.size();
  std::string out = text.substr(0, begin);
  for (size_t i = begin; i < end; ++i) {
    out += text[i];
    // A comma follows when a multiple of three digits is left: "1234567.50" becomes
    // "1,234,567.50".
    const size_t left = end - i - 1;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  return out + text.substr(end);
}

}  // namespace

Fix Fix::Parse(std::string_view text) {
  int64_t raw = 0;
  switch (ParseRaw(text, raw)) {
    case ParseStatus::Ok: return FromRaw(raw);
    case ParseStatus::BadShape: throw FormatError("Invalid format");
    case ParseStatus::BadInteger: detail::ThrowIntParse(detail::IntParse::Malformed); break;
    case ParseStatus::IntegerOutOfRange: detail::ThrowIntParse(detail::IntParse::OutOfRange); break;
  }
  // ThrowIntParse is not declared as never returning, so this closes the paths after the switch.
  throw FormatError("Invalid format");
}

bool Fix::TryParse(std::string_view text, Fix& result) {
  int64_t raw = 0;
  if (ParseRaw(text, raw) != ParseStatus::Ok) {
    result = Zero;
    return false;
  }
  result = FromRaw(raw);
  return true;
}

std::string Fix::ToString(std::string_view format) const {
  // Single precision throughout, as the log texts have always been.
  const float value = static_cast<float>(m_raw) * 0x1p-12f;
  char buf[128];
  std::to_chars_result r{};
  // Clearing bit 0x20 turns a lower-case ASCII letter into upper case, so "f2" and "F2" mean the
  // same.
  const char kind = format.empty() ? 'G' : static_cast<char>(format.front() & ~0x20);
  int precision = -1;
  if (format.size() > 1) {
    int p = 0;
    const auto pr = std::from_chars(format.data() + 1, format.data() + format.size(), p);
    // The value has at most 16 integer digits, so with 60 places, sign and dot it fits the buffer.
    // An unusable precision keeps -1, which means two places for F and N and the shortest text for
    // G.
    if (pr.ec == std::errc() && pr.ptr == format.data() + format.size() && p >= 0 && p <= 60) precision = p;
  }
  if (kind == 'F' || kind == 'N') {
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision < 0 ? 2 : precision);
    std::string text(buf, r.ptr);
    return kind == 'N' ? GroupThousands(std::move(text)) : text;
  }
  if (kind == 'G' && precision > 0) {
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
  } else {
    r = std::to_chars(buf, buf + sizeof buf, value);
  }
  std::string text(buf, r.ptr);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

std::string Fix::ToDecimalString() const {
  const uint64_t u = static_cast<uint64_t>(m_raw);
  // Negating as unsigned also works for INT64_MIN, whose magnitude has no int64_t form.
  const uint64_t magnitude = m_raw < 0 ? uint64_t{0} - u : u;
  std::string text = m_raw < 0 ? "-" : "";
  text += std::to_string(magnitude >> SHIFT_BITS);
  // 1/4096 = 0.000244140625: the 12 fraction bits are exactly 12 decimal digits.
  uint64_t fraction = (magnitude & 4095) * 244140625ULL;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    // Leading zeros must be restored: a fraction of 1 gives 244140625, padded to 000244140625. Raw
    // 6144 gives 500000000000, printed as 1.5.
    digits = std::string(12 - digits.size(), '0') + digits;
    while (digits.back() == '0') digits.pop_back();
    text += '.';
    text += digits;
  }
  return text;
}

bool Fix::Equals(const std::any& other) const {
  const Fix* f = std::any_cast<Fix>(&other);
  return f != nullptr && f->m_raw == m_raw;
}

// A value of another type has no order against a Fix, so this throws where Equals answers false.
int32_t Fix::CompareTo(const std::any& other) const {
  const Fix* f = std::any_cast<Fix>(&other);
  if (f == nullptr) throw std::invalid_argument("Object must be of type Fix");
  return CompareTo(*f);
}

}  // namespace Quarrin
