/*
 * Checks the texts that DateFormatHelper builds from spans in milliseconds, from second counts and
 * from small numbers. The fixture first fills the language table with short words, so an expected
 * text shows which row each unit came from. The helper picks up words when it formats and keeps
 * them until ReloadLanguage, so the order of adding rows, formatting and reloading matters.
 * Console lines are counted to tell a quiet result from a reported one.
 */
#include "core/date_format_helper.h"
#include "tables/const_type.h"
#include "fixture.h"

namespace {

using engine::Channel;
using Pellon::TDLanguageTable;

class DateFormatTest : public PlainHelpersTest {
 protected:
  // The base is set up first; the rows then go into the table set that the base fixture owns, so
  // they last for one test.
  void SetUp() override {
    PlainHelpersTest::SetUp();
    const std::pair<const char*, const char*> rows[] = {
        {"Com_Day", "D"},           {"Com_HoursEx", "H"},         {"Com_Minute", "M"},
        {"Com_Second", "S"},        {"Com_Year_Ago", "{0}y ago"}, {"Com_Month_Ago", "{0}mo ago"},
        {"Com_Day_Ago", "{0}d ago"}, {"Com_Hours_Ago", "{0}h ago"}, {"Com_Minute_Ago", "{0}m ago"},
        {"Com_Second_Ago", "{0}s ago"}, {"Com_One", "one"}, {"Com_Two", "two"}, {"Com_Three", "three"},
        {"Com_Four", "four"},       {"Com_Five", "five"},         {"Com_Six", "six"},
        {"Com_Seven", "seven"},     {"Com_Eight", "eight"},       {"Com_Nine", "nine"},
        {"Com_Ten", "ten"},         {"Com_Day1", "sun"},          {"Com_DH_1", "{0}d{1}h"},
        {"Com_DH_2", "{0}h"},       {"Com_DH_3", "<1h"},
    };
    for (auto [k, v] : rows) TDLanguageTable::AddRow(k, v);
  }
};

TEST_F(DateFormatTest, ClockTexts) {
  struct Case { int64_t t; const char* time; const char* dayOrTime; };
  // Spans are cut to whole seconds: 86399999 is one millisecond short of a day and still reads
  // 23:59:59. 90061000 is 1 day, 1 hour, 1 minute and 1 second.
  const Case cases[] = {
      {0, "00:00:00", "00:00:00"},
      {86399999, "23:59:59", "23:59:59"},
      {86400000, "1d 00:00:00", "1d "},
      {90061000, "1d 01:01:01", "1d "},
  };
  for (auto& c : cases) {
    EXPECT_EQ(DateFormatHelper::FormatTime(c.t), c.time) << c.t;
    // From one full day on, the clock part is dropped and the trailing blank stays. The small d is
    // not the Com_Day word, which is D here.
    EXPECT_EQ(DateFormatHelper::FormatDayOrTime(c.t), c.dayOrTime) << c.t;
  }
  // 1999 ms is cut to 1, not rounded to 2, and gets no leading zero.
  EXPECT_EQ(DateFormatHelper::FormatTimeSeconds(1999), "1");
  EXPECT_EQ(DateFormatHelper::FormatTimeHMS(90061000), "25:01:01");  // hours are not wrapped
  EXPECT_EQ(DateFormatHelper::FormatTimeMS(61000), "01:01");
  // 6000000 ms is 100 minutes; minutes are not carried into hours.
  EXPECT_EQ(DateFormatHelper::FormatTimeMS(6000000), "100:00");
  // One millisecond under an hour takes the Com_DH_3 text.
  EXPECT_EQ(DateFormatHelper::FormatTimeHD(3599999), "<1h");
  // One millisecond short of 25 hours leaves 24 whole hours, which still use the hour-only text.
  // At 90000000 the 25 hours split into 1 day and 1 hour.
  EXPECT_EQ(DateFormatHelper::FormatTimeHD(89999999), "24h");
  EXPECT_EQ(DateFormatHelper::FormatTimeHD(90000000), "1d1h");
}

TEST_F(DateFormatTest, UnitTexts) {
  struct Case { int64_t t; const char* one; const char* two; const char* remain; const char* exceptSecond; };
  // The columns differ in how far down they go: the largest unit, the two largest, down to
  // seconds, and down to minutes. Zeros below the largest unit are kept, as in 1H0M0S, and the
  // two-unit form never starts below minutes, so 0 gives 0M0S.
  const Case cases[] = {
      {0, "0S", "0M0S", "0S", "0M"},
      {59999, "59S", "0M59S", "59S", "0M"},
      {61000, "1M", "1M1S", "1M1S", "1M"},
      {3599999, "59M", "59M59S", "59M59S", "59M"},
      {3600000, "1H", "1H0M", "1H0M0S", "1H0M"},
      {86400000, "1D", "1D0H", "1D0H0M0S", "1D0H0M"},
      {90061000, "1D", "1D1H", "1D1H1M1S", "1D1H1M"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(DateFormatHelper::FormatMaxUnitDayOutOne(c.t), c.one) << c.t;
    EXPECT_EQ(DateFormatHelper::FormatMaxUnitDayOutTwo(c.t), c.two) << c.t;
    EXPECT_EQ(DateFormatHelper::FormatRemainTime(c.t), c.remain) << c.t;
    EXPECT_EQ(DateFormatHelper::FormatRemainTimeExceptSecond(c.t), c.exceptSecond) << c.t;
  }
  // 3660000 is 1 hour and 1 minute. Here the colour wraps the numbers and leaves the unit words
  // outside; the Ex form wraps the whole text once.
  EXPECT_EQ(DateFormatHelper::FormatColorMaxUnitDayOutTwo(3660000),
            "<color=#a1ee3e>1</color>H<color=#a1ee3e>1</color>M");
  EXPECT_EQ(DateFormatHelper::FormatColorMaxUnitDayOutTwoEx(3660000), "<color=#a1ee3e>1H1M</color>");

  struct Rate { int32_t s; const char* want; };
  // These inputs are seconds. A single hour, minute or day shows the bare word, while seconds keep
  // their number. The rest is cut, so 150 gives 2M, and 86400 * 12345 still fits an int32.
  const Rate rates[] = {{3600, "H"}, {7200, "2H"}, {1, "1S"}, {0, "0S"}, {-5, "-5S"}, {60, "M"},
                        {150, "2M"}, {86400, "D"}, {172800, "2D"}, {86400 * 12345, "12,345D"}};
  for (auto& r : rates) EXPECT_EQ(DateFormatHelper::FormatResPoint(r.s), r.want) << r.s;
}

TEST_F(DateFormatTest, AgoTexts) {
  struct Case { int64_t t; const char* want; };
  // A month counts as 30 days (2592000000 ms) and a year as 360 (31104000000 ms). One millisecond
  // less than a year is 359 whole days, hence 11 months.
  const Case cases[] = {{59999, "59s ago"},       {60000, "1m ago"},         {3600000, "1h ago"},
                        {86400000, "1d ago"},     {2591999999, "29d ago"},   {2592000000, "1mo ago"},
                        {31103999999, "11mo ago"}, {31104000000, "1y ago"},  {62208000000, "2y ago"}};
  for (auto& c : cases) EXPECT_EQ(DateFormatHelper::FormatDiffAgoOutOne(c.t), c.want) << c.t;

  // Days are the largest unit of the coloured form; the colour lasts for the call only.
  EXPECT_EQ(DateFormatHelper::FormatDiffAgoOutOne(31104000000, ""), "360d ago");
  EXPECT_EQ(DateFormatHelper::FormatDiffAgoOutOne(7200000, "ff0000"), "[ff0000]2h ago[-]");
  EXPECT_EQ(DateFormatHelper::FormatDiffAgoOutOne(7200000, ""), "2h ago");
  // Nothing has been logged so far, so the error counted below must come from the broken text.
  EXPECT_EQ(Lines(), 0);

  // A broken ago text shows unfilled, with one error line.
  TDLanguageTable::AddRow("Com_Second_Ago", "{1}s ago");
  // Without this the replaced row might not be seen: the last test shows that a word once read
  // stays in use until a reload.
  DateFormatHelper::ReloadLanguage();
  EXPECT_EQ(DateFormatHelper::FormatDiffAgoOutOne(1000), "{1}s ago");
  EXPECT_EQ(Count(Channel::Error, "SafeFormat"), 1);
}

TEST_F(DateFormatTest, NumberWords) {
  struct Case { int32_t n; const char* want; };
  // Tens are joined without a word between: 21 is two and one, while an exact 20 is two and ten.
  // From 11 to 19 the text starts with ten alone. Zero and negative numbers give an empty text.
  const Case cases[] = {{0, ""},           {1, "one"},         {10, "ten"},       {11, "tenone"},
                        {15, "tenfive"},   {20, "twoten"},     {21, "twoone"},    {30, "threeten"},
                        {31, "threeone"},  {99, "ninenine"},   {-3, ""}};
  for (auto& c : cases) EXPECT_EQ(DateFormatHelper::FormatCaseDayNum(c.n), c.want) << c.n;
  EXPECT_EQ(DateFormatHelper::FormatCaseOneToTen(11), "");
  // Day 0 has its own row, Com_Day1; day 6 uses the number word, and 7 is out of range and gives
  // an empty text.
  EXPECT_EQ(DateFormatHelper::GetWeekDayStr(0), "sun");
  EXPECT_EQ(DateFormatHelper::GetWeekDayStr(6), "six");
  EXPECT_EQ(DateFormatHelper::GetWeekDayStr(7), "");
  EXPECT_EQ(DateFormatHelper::GetRefreshTime(Pellon::ConstType::Unknow), "");
  EXPECT_EQ(DateFormatHelper::GetFormatDateTimeHourMinute(1, 2), "");
}

TEST_F(DateFormatTest, UnitWordsFollowTheLanguageTable) {
  // Removes the rows from SetUp before anything is formatted, so the first read finds an empty
  // table.
  TDLanguageTable::Clear();
  // Read before the table is in: the keys themselves, as the table answers.
  EXPECT_EQ(DateFormatHelper::FormatMaxUnitDayOutOne(1000), "1Com_Second");
  TDLanguageTable::AddRow("Com_Second", "s");
  EXPECT_EQ(DateFormatHelper::FormatMaxUnitDayOutOne(1000), "1Com_Second");  // kept until reloaded
  DateFormatHelper::ReloadLanguage();
  EXPECT_EQ(DateFormatHelper::FormatMaxUnitDayOutOne(1000), "1s");
}

}  // namespace
