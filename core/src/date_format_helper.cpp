#include "core/date_format_helper.h"

#include "core/helper_format.h"
#include "core/language_lookup.h"
#include "core/time_util.h"
#include "core/world_owned.h"
#include "engine/world.h"

using Tolvane::LanguageLookup;

namespace {

constexpr int64_t kDay = 86400000;

// A duration split into its display fields.
struct Parts {
  int64_t days, hours, minutes, seconds;  // hours within the day, minutes within the hour, ...
  int64_t secondsOfDay, secondsOfHour;
  bool dayOrMore;
};

Parts Split(int64_t t) {
  Parts p{};
  p.days = t / kDay;
  const int64_t total = t / 1000;
  p.secondsOfDay = total - p.days * 86400;
  p.hours = p.secondsOfDay / 3600;
  p.secondsOfHour = total - (t / 3600000) * 3600;
  p.minutes = p.secondsOfHour / 60;
  p.seconds = total - (t / 60000) * 60;
  p.dayOrMore = t >= kDay;
  return p;
}

std::string Two(int64_t v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

std::string Clock(const Parts& p) { return Two(p.hours) + ":" + Two(p.minutes) + ":" + Two(p.seconds); }

std::string DaySuffix() { return Helper::IsChinese() ? DateFormatHelper::GetWords().dayFormat : std::string("d "); }

std::string N(int64_t v) { return std::to_string(v); }

}  // namespace

namespace {
DateFormatHelper::Words& Stored() { return Tolvane::CurrentOrWorld<DateFormatHelper::Words>(); }
}  // namespace

const DateFormatHelper::Words& DateFormatHelper::GetWords() {
  Words& w = Stored();
  if (!w.loaded) ReloadLanguage();
  return w;
}

void DateFormatHelper::ReloadLanguage() {
  Words& w = Stored();
  w.dayFormat = LanguageLookup::Get("Com_Day");
  w.hoursFormat = LanguageLookup::Get("Com_HoursEx");
  w.minuteFormat = LanguageLookup::Get("Com_Minute");
  w.secondFormat = LanguageLookup::Get("Com_Second");
  w.yearAgoFormat = LanguageLookup::Get("Com_Year_Ago");
  w.monthAgoFormat = LanguageLookup::Get("Com_Month_Ago");
  w.dayAgoFormat = LanguageLookup::Get("Com_Day_Ago");
  w.hoursAgoFormat = LanguageLookup::Get("Com_Hours_Ago");
  w.minuteAgoFormat = LanguageLookup::Get("Com_Minute_Ago");
  w.secondAgoFormat = LanguageLookup::Get("Com_Second_Ago");
  w.loaded = true;
}

void DateFormatHelper::ResetClassState() { Stored() = Words{}; }

namespace {
const DateFormatHelper::Words& W() { return DateFormatHelper::GetWords(); }
}  // namespace

std::string DateFormatHelper::FormatTime(int64_t timestamp) {
  Parts p = Split(timestamp);
  if (!p.dayOrMore) return Clock(p);
  return N(p.days) + DaySuffix() + Clock(p);
}

std::string DateFormatHelper::FormatDayOrTime(int64_t timestamp) {
  Parts p = Split(timestamp);
  if (p.dayOrMore) return N(p.days) + DaySuffix();
  return Clock(p);
}

std::string DateFormatHelper::FormatTimeSeconds(int64_t cd) { return N(cd / 1000); }

std::string DateFormatHelper::FormatTimeHMS(int32_t ms) {
  Parts p = Split(ms);
  return Helper::SafeFormat("{0:D2}:{1:D2}:{2:D2}", static_cast<int32_t>(ms / 3600000),
                            static_cast<int32_t>(p.minutes), static_cast<int32_t>(p.seconds));
}

std::string DateFormatHelper::FormatTimeMS(int64_t ms) {
  Parts p = Split(ms);
  return Helper::SafeFormat("{0:D2}:{1:D2}", ms / 60000, p.seconds);
}

std::string DateFormatHelper::FormatTimeHD(int32_t ms) {
  if (ms >= 90000000)
    return LanguageLookup::GetFormat("Com_DH_1", {engine::Value(ms / 86400000), engine::Value((ms / 3600000) % 24)});
  if (ms >= 3600000) return LanguageLookup::GetFormat("Com_DH_2", {engine::Value(ms / 3600000)});
  return LanguageLookup::Get("Com_DH_3");
}

std::string DateFormatHelper::FormatMaxUnitDayOutOne(int64_t timestamp) {
  Parts p = Split(timestamp);
  if (p.dayOrMore) return N(p.days) + W().dayFormat;
  if (p.secondsOfDay >= 3600) return N(p.hours) + W().hoursFormat;
  if (p.secondsOfHour >= 60) return N(p.minutes) + W().minuteFormat;
  return N(p.seconds) + W().secondFormat;
}

namespace {

// The two largest units: (number, word, number, word).
struct TwoUnits {
  int64_t a;
  std::string wordA;
  int64_t b;
  std::string wordB;
};

TwoUnits LargestTwo(const Parts& p) {
  if (p.dayOrMore) return {p.days, W().dayFormat, p.hours, W().hoursFormat};
  if (p.secondsOfDay >= 3600) return {p.hours, W().hoursFormat, p.minutes, W().minuteFormat};
  return {p.minutes, W().minuteFormat, p.seconds, W().secondFormat};
}

std::string FormatTwo(int64_t timestamp, std::string_view format) {
  TwoUnits u = LargestTwo(Split(timestamp));
  return Helper::SafeFormat(format, u.a, u.wordA, u.b, u.wordB);
}

}  // namespace

std::string DateFormatHelper::FormatMaxUnitDayOutTwo(int64_t timestamp) {
  return FormatTwo(timestamp, "{0}{1}{2}{3}");
}

std::string DateFormatHelper::FormatColorMaxUnitDayOutTwo(int64_t timestamp) {
  return FormatTwo(timestamp, "<color=#a1ee3e>{0}</color>{1}<color=#a1ee3e>{2}</color>{3}");
}

std::string DateFormatHelper::FormatColorMaxUnitDayOutTwoEx(int64_t timestamp) {
  return FormatTwo(timestamp, "<color=#a1ee3e>{0}{1}{2}{3}</color>");
}

std::string DateFormatHelper::FormatRemainTime(int64_t timestamp) {
  Parts p = Split(timestamp);
  std::string out;
  if (p.dayOrMore) out = N(p.days) + W().dayFormat;
  if (p.dayOrMore || p.secondsOfDay >= 3600) out += N(p.hours) + W().hoursFormat;
  if (!out.empty() || p.secondsOfHour >= 60) out += N(p.minutes) + W().minuteFormat;
  return out + N(p.seconds) + W().secondFormat;
}

std::string DateFormatHelper::FormatRemainTimeExceptSecond(int64_t timestamp) {
  Parts p = Split(timestamp);
  std::string out;
  if (p.dayOrMore) out = N(p.days) + W().dayFormat;
  if (p.dayOrMore || p.secondsOfDay >= 3600) out += N(p.hours) + W().hoursFormat;
  return out + N(p.minutes) + W().minuteFormat;
}

std::string DateFormatHelper::FormatResPoint(int32_t second) {
  auto unit = [](int32_t n, const std::string& word) {
    return n == 1 ? word : Helper::FormatNormalAmount(n) + word;
  };
  if (second >= 86400) return unit(second / 86400, W().dayFormat);
  if (second >= 3600) return unit(second / 3600, W().hoursFormat);
  if (second >= 60) return unit(second / 60, W().minuteFormat);
  return Helper::FormatNormalAmount(second) + W().secondFormat;
}

std::string DateFormatHelper::FormatDiffAgoOutOne(int64_t timestamp) {
  if (timestamp > 31103999999) return Helper::SafeFormat(W().yearAgoFormat, timestamp / 31104000000);
  if (timestamp > 2591999999) return Helper::SafeFormat(W().monthAgoFormat, timestamp / 2592000000);
  Parts p = Split(timestamp);
  if (p.dayOrMore) return Helper::SafeFormat(W().dayAgoFormat, p.days);
  if (p.secondsOfDay > 3599) return Helper::SafeFormat(W().hoursAgoFormat, p.hours);
  if (p.secondsOfHour > 59) return Helper::SafeFormat(W().minuteAgoFormat, p.minutes);
  return Helper::SafeFormat(W().secondAgoFormat, p.seconds);
}

std::string DateFormatHelper::FormatDiffAgoOutOne(int64_t timestamp, std::string_view colorFormat) {
  Parts p = Split(timestamp);
  const std::string* format;
  int64_t n;
  if (p.dayOrMore) { format = &W().dayAgoFormat; n = p.days; }
  else if (p.secondsOfDay > 3599) { format = &W().hoursAgoFormat; n = p.hours; }
  else if (p.secondsOfHour > 59) { format = &W().minuteAgoFormat; n = p.minutes; }
  else { format = &W().secondAgoFormat; n = p.seconds; }
  if (colorFormat.empty()) return Helper::SafeFormat(*format, n);
  // The colour wraps the whole text; the class-wide format itself stays as loaded.
  return Helper::SafeFormat("[" + std::string(colorFormat) + "]" + *format + "[-]", n);
}

std::string DateFormatHelper::FormatCaseOneToTen(int32_t dayNum) {
  static constexpr const char* kKeys[] = {"Com_One", "Com_Two",   "Com_Three", "Com_Four", "Com_Five",
                                          "Com_Six", "Com_Seven", "Com_Eight", "Com_Nine", "Com_Ten"};
  if (dayNum < 1 || dayNum > 10) return {};
  return LanguageLookup::Get(kKeys[dayNum - 1]);
}

std::string DateFormatHelper::FormatCaseDayNum(int32_t dayNum) {
  if (dayNum < 11) return FormatCaseOneToTen(dayNum);
  if (dayNum < 20) return FormatCaseOneToTen(10) + FormatCaseOneToTen(dayNum % 10);
  const int32_t ones = dayNum % 10;
  return FormatCaseOneToTen(dayNum / 10) + FormatCaseOneToTen(ones == 0 ? 10 : ones);
}

std::string DateFormatHelper::GetWeekDayStr(int32_t weekDay) {
  if (weekDay >= 1 && weekDay <= 6) return FormatCaseOneToTen(weekDay);
  if (weekDay == 0) return LanguageLookup::Get("Com_Day1");
  return {};
}

std::string DateFormatHelper::GetMakeDate(int64_t timestamp) {
  // Each instant with the offset in force at that instant, not the one of 1970.
  return Tolvane::TimeUtil::FormatDateTime(Tolvane::TimeUtil::ToLocal(timestamp));
}

std::string DateFormatHelper::GetRefreshTime(Pellon::ConstType) { return {}; }

std::string DateFormatHelper::GetFormatDateTimeHourMinute(int64_t, int64_t) { return {}; }
