#include "core/time_util.h"
#include "engine/clock.h"
#include "engine/world.h"
#include "core/version_compare.h"
#include "world_fixture.h"

namespace {

using Tolvane::CivilTime;
using Tolvane::DateTime;
using Tolvane::DateTimeKind;
using Tolvane::TimeUtil;

class CalendarTest : public HelpersTest {};

TEST_F(CalendarTest, UnixMillisecondsAndCivilFields) {
  struct Case { int64_t ms; CivilTime want; };
  const Case cases[] = {
      {0, {1970, 1, 1, 0, 0, 0, 0}},
      {951782400000, {2000, 2, 29, 0, 0, 0, 0}},
      {1704067199999, {2023, 12, 31, 23, 59, 59, 999}},
      {-1, {1969, 12, 31, 23, 59, 59, 999}},
      {-62135596800000, {1, 1, 1, 0, 0, 0, 0}},
      {253402300799999, {9999, 12, 31, 23, 59, 59, 999}},
  };
  for (auto& c : cases) {
    DateTime d = TimeUtil::FromUnixTime(c.ms);
    EXPECT_EQ(d.kind, DateTimeKind::Utc);
    CivilTime got = d.ToCivil();
    EXPECT_EQ(std::tie(got.year, got.month, got.day, got.hour, got.minute, got.second, got.millisecond),
              std::tie(c.want.year, c.want.month, c.want.day, c.want.hour, c.want.minute, c.want.second,
                       c.want.millisecond))
        << c.ms;
    auto back = DateTime::FromCivil(got, DateTimeKind::Utc);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->ticks, d.ticks) << c.ms;
  }
  // Far outside the calendar: clamped, never overflowing.
  EXPECT_EQ(TimeUtil::FromUnixTime(INT64_MAX).ToCivil().year, 9999);
  EXPECT_EQ(TimeUtil::FromUnixTime(INT64_MIN).ToCivil().year, 1);
  EXPECT_FALSE(DateTime::FromCivil({2023, 2, 29}, DateTimeKind::Utc).has_value());
  EXPECT_FALSE(DateTime::FromCivil({2024, 13, 1}, DateTimeKind::Utc).has_value());
}

TEST_F(CalendarTest, BulletinDatesAcceptedFormats) {
  struct Case { const char* text; bool ok; CivilTime want; };
  const Case cases[] = {
      {"2024-03-05 08:30:15", true, {2024, 3, 5, 8, 30, 15}},
      {"2024/03/05 08:30:15", true, {2024, 3, 5, 8, 30, 15}},
      {"2024-3-5 8:30", true, {2024, 3, 5, 8, 30, 0}},
      {"2024-03-05T23:59:59", true, {2024, 3, 5, 23, 59, 59}},
      {"2024-03-05", true, {2024, 3, 5, 0, 0, 0}},
      {"2024-02-30 00:00:00", false, {}},
      {"2024-03-05 24:00:00", false, {}},
      {"2024-03/05 08:30", false, {}},
      {"2024-03-05 08:3", false, {}},
      {"24-03-05", false, {}},
      {"2024-03-05 08:30:15 ", false, {}},
      {"03/05/2024 08:30", false, {}},
      {"", false, {}},
  };
  for (auto& c : cases) {
    auto d = TimeUtil::ParseLocalDateTime(c.text);
    ASSERT_EQ(d.has_value(), c.ok) << c.text;
    if (!d) continue;
    EXPECT_EQ(d->kind, DateTimeKind::Local);
    EXPECT_EQ(d, DateTime::FromCivil(c.want, DateTimeKind::Local)) << c.text;
    EXPECT_EQ(TimeUtil::ParseLocalDateTime(TimeUtil::FormatDateTime(*d)), d) << c.text;
  }
  EXPECT_EQ(TimeUtil::FormatDateTime(*DateTime::FromCivil({2024, 3, 5, 8, 3, 1}, DateTimeKind::Local)),
            "2024-03-05 08:03:01");
}

TEST_F(CalendarTest, VersionComparison) {
  struct Case { const char* a; const char* b; int32_t want; };
  const Case cases[] = {
      {"1.10.0", "1.9.9", 1},  {"1.9.9", "1.10.0", -1}, {"1.2.3", "1.2.3", 0},  {"2.0.0", "1.99.99", 1},
      {"1.2", "1.2.0", 0},     {"1.2.0.1", "1.2.0", 0}, {"1.x.0", "0.0.1", 0},  {"1..0", "0.0.1", 0},
      {"1.2.0", "1.2b.0", 0},  {"", "1.0.0", 0},        {"1.0.99999999999", "1.0.0", 0},
      // The third number decides when the first two agree.
      {"1.2.3", "1.2.4", -1},  {"1.2.4", "1.2.3", 1},   {"1.2.10", "1.2.9", 1},
  };
  for (auto& c : cases) EXPECT_EQ(Tolvane::CompareVersionTexts(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

}  // namespace

namespace {

// A zone at +1 h that moves to +2 h on 2024-03-31 01:00 UTC and back on 2024-10-27 01:00 UTC.
class ZoneTest : public HelpersTest {
 protected:
  static constexpr int64_t kSpring = 1711846800000;  // 2024-03-31 01:00 UTC
  static constexpr int64_t kAutumn = 1729990800000;  // 2024-10-27 01:00 UTC
  void Configure(engine::World::Options& o) override {
    o.timeZone = std::make_shared<engine::RuleZone>(
        3600, std::vector<engine::RuleZone::Transition>{{kSpring, 7200}, {kAutumn, 3600}});
  }
};

TEST_F(ZoneTest, LocalDatesUseTheRulesInForceAtEachInstant) {
  struct Case { int64_t utc; const char* local; };
  const Case cases[] = {
      {0, "1970-01-01 01:00:00"},
      {kSpring - 1000, "2024-03-31 01:59:59"},
      {kSpring, "2024-03-31 03:00:00"},
      {kSpring + int64_t{86400000} * 30, "2024-04-30 03:00:00"},  // summer time, not the 1970 offset
      {kAutumn - 1000, "2024-10-27 02:59:59"},
      {kAutumn, "2024-10-27 02:00:00"},
  };
  for (auto& c : cases) EXPECT_EQ(DateFormatHelper::GetMakeDate(c.utc), c.local) << c.utc;

  // Local readings convert back with the offset of their own instant.
  for (const char* text : {"2024-01-15 12:00:00", "2024-07-15 12:00:00"}) {
    auto local = TimeUtil::ParseLocalDateTime(text);
    ASSERT_TRUE(local);
    int64_t utc = TimeUtil::ToUnixTime(*local);
    EXPECT_EQ(TimeUtil::FormatDateTime(TimeUtil::ToLocal(utc)), text);
  }
  EXPECT_EQ(TimeUtil::ToUnixTime(*TimeUtil::ParseLocalDateTime("2024-07-15 12:00:00")), 1721037600000);
}

TEST_F(ZoneTest, ClockAndToday) {
  clock().SetUtc(1721080800000);  // 2024-07-15 22:00 UTC, 2024-07-16 00:00 local
  EXPECT_EQ(TimeUtil::GetCurUnixTime(), 1721080800000);
  EXPECT_EQ(TimeUtil::GetTodayUnixTime(), 1721080800000);
  clock().SetUtc(1721080799999);  // one millisecond earlier: still the 15th locally
  EXPECT_EQ(TimeUtil::GetTodayUnixTime(), 1721080800000 - 86400000);
  clock().SetUtc(1705356000000);  // 2024-01-15 22:00 UTC, 23:00 local in winter
  EXPECT_EQ(TimeUtil::GetTodayUnixTime(), 1705273200000);  // 2024-01-14 23:00 UTC
  EXPECT_EQ(TimeUtil::Now().kind, DateTimeKind::Local);
  Step(1, 2.0f);  // the clock follows frames
  EXPECT_EQ(TimeUtil::GetCurUnixTime(), 1705356002000);
}

TEST_F(ZoneTest, UnixRoundTripAndRounding) {
  for (int64_t x : {int64_t{0}, int64_t{-1}, int64_t{1}, kSpring, int64_t{253402300799999}, int64_t{-62135596800000}})
    EXPECT_EQ(TimeUtil::ToUnixTime(TimeUtil::FromUnixTime(x)), x) << x;
  const DateTime epoch = TimeUtil::FromUnixTime(0);
  struct Case { int64_t extraTicks; int64_t ms; };
  const Case cases[] = {{4999, 0}, {5000, 0}, {5001, 1}, {15000, 2}, {25000, 2}, {-5000, 0}, {-15000, -2}};
  for (auto& c : cases)
    EXPECT_EQ(TimeUtil::ToUnixTime(DateTime{epoch.ticks + c.extraTicks, DateTimeKind::Utc}), c.ms) << c.extraTicks;
  // Unspecified readings count as local.
  DateTime noon = *DateTime::FromCivil({2024, 1, 15, 12, 0, 0}, DateTimeKind::Unspecified);
  EXPECT_EQ(TimeUtil::ToUnixTime(noon), 1705316400000);
}

}  // namespace
