// Calendar arithmetic and date texts of TimeUtil (no clock or time zone needed).
#include <cstdio>

#include "core/time_util.h"

namespace Tolvane {
namespace {

// Days since 0001-01-01 of a proleptic Gregorian date (all inputs valid).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // The year is taken to start on 1 March, so January and February count with the year before and
  // the leap day falls at the very end.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is shifted by 399 first to get the floor,
  // which keeps yoe within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Months run from March = 0 to February = 11. For 1 January that is 10, and (153 * 10 + 2) / 5
  // gives day 306 of the March-based year.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // era * 146097 + doe counts from 0000-03-01; 0001-01-01 is day 306 of that count.
  return era * 146097 + doe - 306;
}

void CivilFromDays(int64_t days, int32_t& y, int32_t& m, int32_t& d) {
  int64_t z = days + 306;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing by 365. The last term is 1 only on the final day of an
  // era (doe 146096), where it keeps yoe at 399 instead of 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverse of the month formula in DaysFromCivil: doy 306 gives 1532 / 153 = 10, which is
  // January, and then day 306 - 306 + 1 = 1.
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int32_t>(yoe + era * 400 + (m <= 2));
}

bool IsLeap(int32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int32_t DaysInMonth(int32_t y, int32_t m) {
  static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be within 1 to 12, as it indexes the table.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads 1..maxDigits decimal digits at text[i].
bool Digits(std::string_view text, size_t& i, size_t maxDigits, int32_t& out) {
  size_t start = i;
  int32_t v = 0;
  while (i < text.size() && i - start < maxDigits && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
  // Written on failure too, as 0 when no digit was read.
  out = v;
  return i > start;
}

}  // namespace

std::optional<DateTime> DateTime::FromCivil(const CivilTime& t, DateTimeKind kind) {
  // The month range is tested before DaysInMonth is called; the short circuit keeps its table
  // index valid.
  if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
      t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59 ||
      t.millisecond < 0 || t.millisecond > 999)
    return std::nullopt;
  const int64_t days = DaysFromCivil(t.year, t.month, t.day);
  const int64_t ms = ((int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
  return DateTime{days * kTicksPerDay + ms * kTicksPerMillisecond, kind};
}

CivilTime DateTime::ToCivil() const {
  CivilTime c;
  const int64_t days = ticks / kTicksPerDay;
  int64_t msOfDay = (ticks % kTicksPerDay) / kTicksPerMillisecond;
  CivilFromDays(days, c.year, c.month, c.day);
  c.millisecond = static_cast<int32_t>(msOfDay % 1000);
  msOfDay /= 1000;
  c.second = static_cast<int32_t>(msOfDay % 60);
  msOfDay /= 60;
  c.minute = static_cast<int32_t>(msOfDay % 60);
  c.hour = static_cast<int32_t>(msOfDay / 60);
  return c;
}

DateTime TimeUtil::FromUnixTime(int64_t unixTime) {
  // Beyond the calendar (about +-2.5e14 ms) is clamped rather than overflowing.
  constexpr int64_t kMinMs = -DateTime::kUnixEpochTicks / DateTime::kTicksPerMillisecond;
  // Both limits are whole milliseconds, and clamping comes before the multiplication so that the
  // product stays in range.
  constexpr int64_t kMaxMs = (DateTime::kMaxTicks - DateTime::kUnixEpochTicks) / DateTime::kTicksPerMillisecond;
  if (unixTime < kMinMs) unixTime = kMinMs;
  if (unixTime > kMaxMs) unixTime = kMaxMs;
  return DateTime{DateTime::kUnixEpochTicks + unixTime * DateTime::kTicksPerMillisecond, DateTimeKind::Utc};
}

std::optional<DateTime> TimeUtil::ParseLocalDateTime(std::string_view text) {
  CivilTime c;
  size_t i = 0;
  if (!Digits(text, i, 4, c.year) || i != 4) return std::nullopt;
  if (i >= text.size() || (text[i] != '-' && text[i] != '/')) return std::nullopt;
  const char sep = text[i++];
  // Month and day take one or two digits, but the separator must repeat: "2024/1/5" passes,
  // "2024-1/5" does not.
  if (!Digits(text, i, 2, c.month) || i >= text.size() || text[i++] != sep || !Digits(text, i, 2, c.day))
    return std::nullopt;
  if (i < text.size()) {
    if (text[i] != ' ' && text[i] != 'T') return std::nullopt;
    ++i;
    size_t at = i;
    if (!Digits(text, i, 2, c.hour) || i >= text.size() || text[i++] != ':') return std::nullopt;
    at = i;
    // Minutes need exactly two digits while the hour may have one: "9:05" passes, "9:5" fails.
    if (!Digits(text, i, 2, c.minute) || i - at != 2) return std::nullopt;
    if (i < text.size()) {
      if (text[i++] != ':') return std::nullopt;
      at = i;
      if (!Digits(text, i, 2, c.second) || i - at != 2) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
  }
  // Only the shape was checked so far; FromCivil rejects impossible values such as "2023-02-29".
  return DateTime::FromCivil(c, DateTimeKind::Local);
}

std::string TimeUtil::FormatDateTime(const DateTime& date) {
  CivilTime c = date.ToCivil();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
  return buf;
}

}  // namespace Tolvane
