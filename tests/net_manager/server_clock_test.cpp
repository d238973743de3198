// The server clock: base points from the login and from answers, conversions between
// timestamps, server-local dates and configuration day numbers, and the midnight event.
#include <cmath>
#include <limits>

#include "net_manager_test_util.h"

namespace {

using STM = ServerTimeManager;

// Checks the server clock's arithmetic against a device clock the tests step by hand, so times
// compare exactly. The fixture starts the network; a test then sets a base point, directly through
// SetServerTime or with an answer message, and reads the derived values back. Times are in
// milliseconds, while the offset given to SetServerTime is in seconds. The midnight test counts
// raised events across small steps.
class ServerClockTest : public NetManagerFixture {
 protected:
  void SetUp() override {
    messageSink = std::make_shared<RecordingSink>();
    NetManagerFixture::SetUp();
    StartNetwork();
  }
  static BoxedList Answer(int64_t client, int64_t server) {
    BoxedList l;
    l.Add(engine::Value(client));
    l.Add(engine::Value(server));
    return l;
  }
};

TEST_F(ServerClockTest, FollowsTheDeviceUntilTheServerTellsTheTime) {
  EXPECT_EQ(STM::GetServerTime(), STM::GetClientTime());
  EXPECT_EQ(STM::ServerUtcOffset(), 28800000);
  EXPECT_EQ(STM::ServerDateTime().ToCivil().hour, 8);  // the fixture's clock starts at midnight UTC

  STM::SetServerTime(0, 3600);
  EXPECT_EQ(STM::ServerUtcOffset(), 28800000) << "a time below 1 changes nothing";
  const int64_t t = engine::ManualClock::kDefaultUtcMillis + 60000;
  STM::SetServerTime(t, 3600);
  EXPECT_EQ(STM::ServerUtcOffset(), 3600000);
  EXPECT_EQ(STM::GetServerTime(), t);
  Step(1, 0.25f);
  EXPECT_EQ(STM::GetServerTime(), t + 250);

  // An answer echoing a client time in the device's future says nothing about now.
  STM::OnServerTime(SERVER_CUSTOM_MESSAGE_ENUM::SERVER_CUSTOMMSG_SEND_SERVER_TIME, Answer(STM::GetClientTime() + 10, 5));
  EXPECT_EQ(STM::GetServerTime(), t + 250);
  // The queued answer is handled in the step that follows. That step advances time by 0 s, so the
  // echoed client time is still the device's present and the result is exactly t + 9000.
  NetworkManager::QueueReceived(302, Answer(STM::GetClientTime(), t + 9000));
  Step(1, 0.0f);
  EXPECT_EQ(STM::GetServerTime(), t + 9000);
}

TEST_F(ServerClockTest, ConversionsUseTheServerOffset) {
  const int64_t now = STM::GetServerTime();
  EXPECT_EQ(STM::GetCD(now - 1), 0);
  EXPECT_EQ(STM::GetCD(now + 2500), 2500);
  EXPECT_EQ(STM::GetLastTime(now + 2500), 2);
  EXPECT_EQ(STM::GetBeforeTime(now + 1), 0);
  EXPECT_EQ(STM::GetBeforeTime(now - 40), 40);
  // Far-off table or server values saturate instead of wrapping.
  EXPECT_EQ(STM::GetBeforeTime(std::numeric_limits<int64_t>::min()), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(STM::GetCD(std::numeric_limits<int64_t>::max()), std::numeric_limits<int64_t>::max() - now);
  // Day 25569 is 1970-01-01 read as server-local time: midnight at UTC+8 lies 8 h before the
  // epoch, hence -28800000, and noon lies 4 h after it.
  EXPECT_EQ(STM::ConvertDoubleTime(25569.0), -28800000);
  EXPECT_EQ(STM::ConvertDoubleTime(25569.5), 4 * 3600000);
  for (int64_t ts : {int64_t{0}, now, int64_t{1700000000123}, int64_t{-5000}})
    EXPECT_EQ(STM::ConvertDateTimeToLong(STM::ServerDateTime(ts)), ts) << ts;
  // A date keeps the day number's own wall clock: a quarter of a day is 06:00, with no offset
  // applied.
  const auto d = STM::ConvertDoubleTimeToDate(25569.25).ToCivil();
  EXPECT_EQ(d.year, 1970);
  EXPECT_EQ(d.hour, 6);
  EXPECT_EQ(STM::ConvertDoubleTimeToDate(std::nan("")).ticks, 0);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "outside the calendar"));
  EXPECT_TRUE(E_SCENE_ID_DEF_Extension::Is(0, E_SCENE_ID_DEF::SCENE_RPG));
  EXPECT_FALSE(E_SCENE_ID_DEF_Extension::Is(1, E_SCENE_ID_DEF::SCENE_RPG));
}

TEST_F(ServerClockTest, MidnightIsAnnouncedOncePerSync) {
  Count(GameEventTypes::OnTimeHitZeroOClock);
  // 15:59:58.500 UTC is 23:59:58.500 at UTC+8.
  STM::SetServerTime(engine::ManualClock::kDefaultUtcMillis + 57598500, 28800);
  EXPECT_DOUBLE_EQ(STM::MidnightInterval(), 1.5);
  // Fourteen steps of 0.1 s make 1.4 s, short of the 1.5 s left; two more make 1.6 s and cross
  // midnight.
  Step(14, 0.1f);
  EXPECT_EQ(counts[GameEventTypes::OnTimeHitZeroOClock], 0);
  Step(2, 0.1f);
  EXPECT_EQ(counts[GameEventTypes::OnTimeHitZeroOClock], 1);
  Step(100, 0.1f);
  EXPECT_EQ(counts[GameEventTypes::OnTimeHitZeroOClock], 1);
}

}  // namespace
