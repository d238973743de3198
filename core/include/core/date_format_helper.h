#pragma once
// Localised duration and elapsed-time texts for countdowns, timers and time stamps.
//
// Durations are 64-bit milliseconds unless a signature says otherwise; they are split with
// integer division that truncates towards zero. Unit words come from the language table
// (through Tolvane::LanguageLookup) when the class is first used and again on ReloadLanguage,
// which the table manager calls once every table is in.
#include <cstdint>
#include <string>
#include <string_view>

namespace Pellon {
enum class ConstType : int32_t;  // defined with the constant table
}

class DateFormatHelper {
 public:
  static constexpr int32_t TIME_TYPE_DAY = 1;
  static constexpr int32_t TIME_TYPE_WEEK = 2;

  // Unit words and "ago" formats ("Com_Day", "Com_HoursEx", ..., "Com_Second_Ago"). Each
  // client's world keeps its own, as each has its own language table.
  struct Words {
    std::string dayFormat, hoursFormat, minuteFormat, secondFormat;
    std::string yearAgoFormat, monthAgoFormat, dayAgoFormat, hoursAgoFormat, minuteAgoFormat, secondAgoFormat;
    bool loaded = false;
  };
  // This world's words, read on first use.
  static const Words& GetWords();

  DateFormatHelper() = default;

  // "hh:mm:ss" below a day, else days, the day word (Chinese) or "d ", then the clock.
  static std::string FormatTime(int64_t timestamp);
  // Days and the day word (Chinese) or "d " from one day on; the clock below.
  static std::string FormatDayOrTime(int64_t timestamp);
  static std::string FormatTimeSeconds(int64_t cd);
  // Hours (not wrapped at 24), minutes, seconds, each at least two digits.
  static std::string FormatTimeHMS(int32_t ms);
  static std::string FormatTimeMS(int64_t ms);
  // "Com_DH_1" (days, hours) from 25 hours on, "Com_DH_2" (hours) from one hour, else "Com_DH_3".
  static std::string FormatTimeHD(int32_t ms);

  static std::string FormatMaxUnitDayOutOne(int64_t timestamp);
  static std::string FormatMaxUnitDayOutTwo(int64_t timestamp);
  static std::string FormatColorMaxUnitDayOutTwo(int64_t timestamp);
  static std::string FormatColorMaxUnitDayOutTwoEx(int64_t timestamp);
  static std::string FormatRemainTime(int64_t timestamp);
  static std::string FormatRemainTimeExceptSecond(int64_t timestamp);
  // A period in seconds as a rate unit: the bare unit word for exactly one unit.
  static std::string FormatResPoint(int32_t second);
  // Elapsed time in its largest unit (years of 360 days and months of 30 included) through
  // the matching "ago" format.
  static std::string FormatDiffAgoOutOne(int64_t timestamp);
  // Days, hours, minutes or seconds only. A colour other than "" wraps the chosen format in
  // "[colour]format[-]" for this call only.
  static std::string FormatDiffAgoOutOne(int64_t timestamp, std::string_view colorFormat);

  static std::string FormatCaseOneToTen(int32_t dayNum);
  // The number in words: 15 is ten-five, 20 two-ten, 21 two-one; 0 and tens above ten are "".
  static std::string FormatCaseDayNum(int32_t dayNum);
  static std::string GetWeekDayStr(int32_t weekDay);

  // The local date and time of a Unix millisecond time, "yyyy-MM-dd HH:mm:ss", with the zone
  // rules in force at that instant.
  static std::string GetMakeDate(int64_t timestamp);
  static std::string GetRefreshTime(Pellon::ConstType type);
  static std::string GetFormatDateTimeHourMinute(int64_t timestamp, int64_t timeStampOffset);

  static void ReloadLanguage();

  // Back to "not yet read" (the world's end does too).
  static void ResetClassState();
};
