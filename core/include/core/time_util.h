#pragma once
// Date-times and Unix milliseconds.
//
// A DateTime is a wall-clock reading in 100 ns ticks since 0001-01-01 00:00 of its own
// reckoning: UTC, local (the world's time zone) or unspecified (treated as local). Local
// readings convert to and from UTC with the zone rules in force at that instant, so dates on
// either side of a daylight-saving change are both right.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Tolvane {

enum class DateTimeKind : uint8_t { Unspecified, Utc, Local };

struct CivilTime {
  int32_t year = 1, month = 1, day = 1;
  int32_t hour = 0, minute = 0, second = 0, millisecond = 0;
};

struct DateTime {
  int64_t ticks = 0;  // 100 ns since 0001-01-01 00:00
  DateTimeKind kind = DateTimeKind::Unspecified;

  static constexpr int64_t kTicksPerMillisecond = 10000;
  static constexpr int64_t kTicksPerDay = 864000000000;
  static constexpr int64_t kUnixEpochTicks = 621355968000000000;  // 1970-01-01
  static constexpr int64_t kMaxTicks = 3155378975999999999;       // 9999-12-31 23:59:59.9999999

  // Null for a field out of range (month 13, February 30, hour 24 ...).
  static std::optional<DateTime> FromCivil(const CivilTime& t, DateTimeKind kind);
  CivilTime ToCivil() const;

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

class TimeUtil {
 public:
  TimeUtil() = default;

  // 1970-01-01 00:00:00 UTC plus unixTime milliseconds (clamped to the calendar's range).
  static DateTime FromUnixTime(int64_t unixTime);
  // Milliseconds since the epoch, a fractional count rounded half to even; local and
  // unspecified readings go through the world's time zone.
  static int64_t ToUnixTime(const DateTime& date);
  // The current time in Unix milliseconds (the world's clock).
  static int64_t GetCurUnixTime();
  // Today's local midnight in Unix milliseconds.
  static int64_t GetTodayUnixTime();

  // The local reading of a Unix millisecond time.
  static DateTime ToLocal(int64_t unixTime);
  static DateTime Now();  // local

  // Local date-times as configuration texts write them (bulletin windows): a date
  // "yyyy-M-d" or "yyyy/M/d", optionally followed by a blank or "T" and "H:mm" or "H:mm:ss".
  // Fields must be in range; anything else is not a date.
  static std::optional<DateTime> ParseLocalDateTime(std::string_view text);
  // "yyyy-MM-dd HH:mm:ss", which ParseLocalDateTime reads back.
  static std::string FormatDateTime(const DateTime& date);
};

}  // namespace Tolvane
