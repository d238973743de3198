/*
 * Formats a span of milliseconds by a format string with "{0}" or "{0:pattern}" items.
 * TryFormatTimeSpan splits the span once, copies plain text, and hands each item to Constant or
 * Custom; any malformed item fails the whole call.
 */
#include "engine/time_span_format.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// Pads with leading zeros but never cuts: 5 at width 2 is "05", 123 at width 2 stays "123".
std::string Pad(int64_t v, int width) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
  return s;
}

struct Parts {
  bool negative;
  int64_t days, hours, minutes, seconds, millis;
};

// Breaks the magnitude into parts and keeps the sign apart. 90061001 ms gives 1 day, 1 hour, 1
// minute, 1 second and 1 milli. For negatives, 1 is added before negating and put back in unsigned
// arithmetic, so the result is exact: -1500 becomes 1499 + 1.
Parts Split(int64_t ms) {
  Parts p{};
  p.negative = ms < 0;
  // INT64_MIN has no positive counterpart; one millisecond less is the same text to the second.
  const uint64_t a = p.negative ? static_cast<uint64_t>(-(ms + 1)) + 1 : static_cast<uint64_t>(ms);
  p.millis = static_cast<int64_t>(a % 1000);
  const uint64_t s = a / 1000;
  p.seconds = static_cast<int64_t>(s % 60);
  p.minutes = static_cast<int64_t>(s / 60 % 60);
  p.hours = static_cast<int64_t>(s / 3600 % 24);
  p.days = static_cast<int64_t>(s / 86400);
  return p;
}

// Reads a run of one letter as a field whose width is the run's length. The sign is not written,
// so -5 s and 5 s look alike under a pattern. Hours stop at 23, the rest being in days: 25 hours
// under "hh" gives "01".
std::optional<std::string> Custom(std::string_view f, const Parts& p) {
  std::string out;
  for (size_t i = 0; i < f.size();) {
    const char c = f[i];
    size_t n = 1;
    while (i + n < f.size() && f[i + n] == c) ++n;
    switch (c) {
      case 'd':
        if (n > 8) return std::nullopt;
        out += Pad(p.days, static_cast<int>(n));
        break;
      case 'h':
        if (n > 2) return std::nullopt;
        out += Pad(p.hours, static_cast<int>(n));
        break;
      case 'm':
        if (n > 2) return std::nullopt;
        out += Pad(p.minutes, static_cast<int>(n));
        break;
      case 's':
        if (n > 2) return std::nullopt;
        out += Pad(p.seconds, static_cast<int>(n));
        break;
      case 'f': {
        if (n > 7) return std::nullopt;
        // Seven digits, as milliseconds plus four zeros, cut and not rounded: 250 ms gives "25"
        // for "ff", and 7 ms gives "0" for "f".
        const std::string frac = Pad(p.millis, 3) + "0000";
        out += frac.substr(0, n);
        break;
      }
      case '\\':
        if (i + 1 >= f.size()) return std::nullopt;
        out += f[i + 1];
        // Replaces the run length counted above. Two backslashes in a row are one escaped
        // backslash, not a run of two.
        n = 2;
        break;
      case '\'':
      case '"': {
        const size_t close = f.find(c, i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        out.append(f.substr(i + 1, close - i - 1));
        // Skips both quotes: for 'ab' at i = 0, close is 3 and n is 4.
        n = close - i + 1;
        break;
      }
      default:
        return std::nullopt;  // every other character must be escaped or quoted
    }
    i += n;
  }
  return out;
}

// Days and fraction appear only when not zero: 1500 ms gives "00:00:01.5000000", and -1500 the
// same with a leading minus.
std::string Constant(const Parts& p) {
  std::string out = p.negative ? "-" : "";
  if (p.days) out += std::to_string(p.days) + ".";
  out += Pad(p.hours, 2) + ":" + Pad(p.minutes, 2) + ":" + Pad(p.seconds, 2);
  if (p.millis) out += "." + Pad(p.millis, 3) + "0000";
  return out;
}

}  // namespace

std::optional<std::string> TryFormatTimeSpan(std::string_view format, int64_t ms) {
  const Parts parts = Split(ms);
  std::string out;
  for (size_t i = 0; i < format.size();) {
    const char c = format[i];
    // Doubled braces are tested before items, so "{{0}}" comes out as the text "{0}".
    if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
      out += '{', i += 2;
      continue;
    }
    if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
      out += '}', i += 2;
      continue;
    }
    if (c == '}') return std::nullopt;
    if (c != '{') {
      out += c, ++i;
      continue;
    }
    // An item: "{0}" or "{0:pattern}"; a "}" inside the pattern must be escaped.
    size_t j = i + 1;
    // There is one argument, so any index but 0 fails.
    if (j >= format.size() || format[j] != '0') return std::nullopt;
    ++j;
    std::string pattern;
    bool hasPattern = false;
    if (j < format.size() && format[j] == ':') {
      hasPattern = true;
      ++j;
      while (j < format.size() && format[j] != '}') {
        // The backslash is kept with the character it escapes, because Custom resolves it later.
        // The pair is copied together so an escaped "}" does not end the item. "{0:mm\:ss}" with
        // 65000 ms gives "01:05".
        if (format[j] == '\\' && j + 1 < format.size()) pattern += format[j++];
        pattern += format[j++];
      }
    }
    if (j >= format.size() || format[j] != '}') return std::nullopt;
    if (!hasPattern || pattern == "c" || pattern.empty()) {
      out += Constant(parts);
    } else {
      auto s = Custom(pattern, parts);
      if (!s) return std::nullopt;
      out += *s;
    }
    i = j + 1;
  }
  return out;
}

// A bad format is returned unformatted, so the caller still gets a text to show.
std::string FormatTimeSpan(std::string_view format, int64_t ms) {
  auto s = TryFormatTimeSpan(format, ms);
  return s ? *s : std::string(format);
}

}  // namespace engine
