/*
 * Turns a Value into text by a short format such as "N2", and fills templates with items such as
 * "{0,8:N2}". FormatComposite calls TryFormatComposite, which parses each item and hands its
 * format to FormatValue, which in turn picks a helper by the format's first letter. The two levels
 * treat mistakes differently: a format that does not suit the value falls back to the value's
 * plain text, while a malformed template fails as a whole.
 */
#include "engine/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {
namespace {

// An empty result marks a value that is not a number, which FormatValue then prints with ToString.
std::optional<long double> AsNumber(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Int32: return v.As<int32_t>();
    case ValueKind::Int64: return v.As<int64_t>();
    case ValueKind::Float: return v.As<float>();
    case ValueKind::Double: return v.As<double>();
    default: return std::nullopt;
  }
}

// Width counts bytes, and text that is already long enough is returned whole, never cut.
std::string PadLeft(std::string s, size_t width, char fill) {
  if (s.size() >= width) return s;
  return std::string(width - s.size(), fill) + s;
}

bool IsIntegral(const Value& v) { return v.kind() == ValueKind::Int32 || v.kind() == ValueKind::Int64; }

// Expects bare digits, with sign and decimals already removed. A comma goes in wherever a multiple
// of three digits remains: "1234567" gets one before the 2 and one before the 5.
std::string GroupThousands(const std::string& digits) {
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[static_cast<size_t>(i)];
  }
  return out;
}

// Fixed text with `prec` decimals, halves away from zero (the runtime's rule for F and N).
std::string Fixed(long double x, int prec, bool group) {
  // The sign is set aside so that rounding works on the magnitude: -2.5 with no decimals becomes
  // floor(3.0) and prints as "-3".
  bool neg = std::signbit(x);
  long double ax = std::fabs(x);
  // A double can have 309 integer digits; with a point and 99 decimals that is 409 characters,
  // which fits.
  char buf[512];
  // One extra guard digit decided by rounding on a scaled value.
  long double scale = std::pow(10.0L, prec);
  // The halves are settled here, before snprintf applies its own rounding: 1.125 with two decimals
  // scales to 112.5 and becomes 113, then 1.13.
  long double scaled = std::floor(ax * scale + 0.5L);
  // Very large scaled values are printed directly from ax, without the scaling step. Infinity
  // takes this path too.
  if (scaled > 1e30L) {
    std::snprintf(buf, sizeof buf, "%.*Lf", prec, ax);
  } else {
    std::snprintf(buf, sizeof buf, "%.*Lf", prec, scaled / scale);
  }
  std::string s = buf;
  std::string intPart = s, frac;
  if (auto dot = s.find('.'); dot != std::string::npos) {
    intPart = s.substr(0, dot);
    frac = s.substr(dot);
  }
  if (group) intPart = GroupThousands(intPart);
  std::string out = intPart + frac;
  // A negative number that rounds to zero loses its sign: -0.001 with two decimals prints as
  // "0.00".
  bool allZero = out.find_first_not_of("0.,") == std::string::npos;
  if (neg && !allZero) out = "-" + out;
  return out;
}

// Reads the digits after the letter: "F3" gives 3 and a bare "F" gives def. The result is -1 for a
// non-digit or a number above 99, and testing inside the loop keeps p from overflowing.
int FormatPrecision(std::string_view fmt, int def) {
  if (fmt.size() <= 1) return def;
  int p = 0;
  for (char c : fmt.substr(1)) {
    if (c < '0' || c > '9') return -1;
    p = p * 10 + (c - '0');
    if (p > 99) return -1;
  }
  return p;
}

}  // namespace

// A break out of the switch means the format does not apply and leads to the plain ToString at the
// end; unknown letters end there as well.
std::string FormatValue(const Value& v, std::string_view fmt) {
  if (fmt.empty()) return v.ToString();
  auto num = AsNumber(v);
  if (!num) return v.ToString();
  char kind = fmt[0];
  switch (kind) {
    case 'D': case 'd': {
      int p = FormatPrecision(fmt, 0);
      if (!IsIntegral(v) || p < 0) break;
      int64_t i = v.kind() == ValueKind::Int32 ? v.As<int32_t>() : v.As<int64_t>();
      // The smallest int64_t has no positive counterpart, so negating it would overflow; its
      // digits are spelled out instead.
      std::string digits = i == std::numeric_limits<int64_t>::min()
                               ? std::string("9223372036854775808")
                               : std::to_string(i < 0 ? -i : i);
      // Padding comes before the sign, so the precision counts digits only: -5 with "D3" gives
      // "-005".
      digits = PadLeft(std::move(digits), static_cast<size_t>(p), '0');
      return (i < 0 ? "-" : "") + digits;
    }
    case 'X': case 'x': {
      int p = FormatPrecision(fmt, 0);
      if (!IsIntegral(v) || p < 0) break;
      char buf[32];
      // The value's own width decides how a negative number looks: -1 gives eight F digits as
      // Int32 and sixteen as Int64.
      if (v.kind() == ValueKind::Int32)
        std::snprintf(buf, sizeof buf, kind == 'X' ? "%X" : "%x", static_cast<uint32_t>(v.As<int32_t>()));
      else
        std::snprintf(buf, sizeof buf, kind == 'X' ? "%llX" : "%llx",
                      static_cast<unsigned long long>(v.As<int64_t>()));
      std::string s = buf;
      s = PadLeft(std::move(s), static_cast<size_t>(p), '0');
      return s;
    }
    case 'F': case 'f': {
      int p = FormatPrecision(fmt, 2);
      if (p < 0) break;
      return Fixed(*num, p, false);
    }
    case 'N': case 'n': {
      int p = FormatPrecision(fmt, 2);
      if (p < 0) break;
      return Fixed(*num, p, true);
    }
    case 'P': case 'p': {
      int p = FormatPrecision(fmt, 2);
      if (p < 0) break;
      // Scaling happens before rounding, so the decimals belong to the percentage: 0.1234 with
      // "P1" gives "12.3 %".
      return Fixed(*num * 100, p, true) + " %";
    }
    case 'E': case 'e': {
      int p = FormatPrecision(fmt, 6);
      if (p < 0) break;
      char buf[64];
      std::snprintf(buf, sizeof buf, kind == 'E' ? "%.*LE" : "%.*Le", p, *num);
      // The runtime writes at least three exponent digits for E.
      std::string s = buf;
      auto e = s.find_first_of("Ee");
      // e + 2 skips the letter and the exponent's sign, so only digits are padded: "1.23E+03"
      // becomes "1.23E+003". Infinity and NaN have no exponent and pass unchanged.
      if (e != std::string::npos && e + 2 <= s.size()) {
        std::string digits = s.substr(e + 2);
        digits = PadLeft(std::move(digits), 3, '0');
        s = s.substr(0, e + 2) + digits;
      }
      return s;
    }
    case 'G': case 'g': {
      int p = FormatPrecision(fmt, 0);
      if (p < 0) break;
      // Both "G" and "G0" mean the value's plain text.
      if (p == 0) return v.ToString();
      return FormatGeneral(static_cast<double>(*num), p);
    }
    default: break;
  }
  return v.ToString();
}

// Returns nothing at the first mistake, with the reason in *error when error is given; text built
// so far is dropped.
std::optional<std::string> TryFormatComposite(std::string_view f, const ValueList& args, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<std::string> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::string out;
  out.reserve(f.size() + 16);
  size_t i = 0;
  while (i < f.size()) {
    char c = f[i];
    if (c == '}') {
      // Doubled braces stand for single ones, so "{{0}}" yields the text "{0}" and uses no
      // argument.
      if (i + 1 < f.size() && f[i + 1] == '}') { out += '}'; i += 2; continue; }
      return fail("Input string was not in a correct format: unpaired '}'.");
    }
    if (c != '{') { out += c; ++i; continue; }
    if (i + 1 < f.size() && f[i + 1] == '{') { out += '{'; i += 2; continue; }
    size_t close = f.find('}', i);
    if (close == std::string_view::npos) return fail("Input string was not in a correct format: unclosed '{'.");
    std::string_view item = f.substr(i + 1, close - i - 1);
    std::string_view fmt;
    // The colon is split off before the comma, so a comma inside the format stays there.
    // "{0,8:N2}" yields index 0, alignment 8 and format "N2".
    if (auto colon = item.find(':'); colon != std::string_view::npos) {
      fmt = item.substr(colon + 1);
      item = item.substr(0, colon);
    }
    int align = 0;
    if (auto comma = item.find(','); comma != std::string_view::npos) {
      std::string a(item.substr(comma + 1));
      char* end = nullptr;
      long al = std::strtol(a.c_str(), &end, 10);
      // The empty check is needed for "{0,}", where strtol stops at the terminator and would look
      // successful. The limits bound how much padding a template can ask for.
      if (a.empty() || *end != '\0' || al < -1000 || al > 1000)
        return fail("Input string was not in a correct format: bad alignment.");
      align = static_cast<int>(al);
      item = item.substr(0, comma);
    }
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    // At most six digits are accepted, so the index sum below cannot overflow.
    if (item.empty() || item.size() > 6) return fail("Input string was not in a correct format: bad index.");
    size_t index = 0;
    for (char d : item) {
      if (d < '0' || d > '9') return fail("Input string was not in a correct format: bad index.");
      index = index * 10 + static_cast<size_t>(d - '0');
    }
    if (index >= args.size())
      return fail("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
    std::string text = FormatValue(args[index], fmt);
    // A positive alignment pads on the left and a negative one on the right: "ab" becomes "   ab"
    // with 5 and "ab   " with -5.
    size_t width = static_cast<size_t>(align < 0 ? -align : align);
    if (text.size() < width) {
      if (align > 0) text = PadLeft(std::move(text), width, ' ');
      else text.append(width - text.size(), ' ');
    }
    out += text;
    i = close + 1;
  }
  return out;
}

// A malformed template comes back unchanged and no error is reported; call TryFormatComposite to
// learn the reason.
std::string FormatComposite(std::string_view format, const ValueList& args) {
  auto r = TryFormatComposite(format, args);
  return r ? std::move(*r) : std::string(format);
}

}  // namespace engine
