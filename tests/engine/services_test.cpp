// Preferences, the random generator, clocks and zones, input, reset hooks.
#include <climits>
#include <fstream>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine_testing/testing.h"

namespace engine {
namespace {

// Exercises the services a world offers: stored preferences, random numbers, clocks and time
// zones, scripted input, and the hooks that run when a world ends. The tests share a fixture whose
// world moves only when Step is called and is replaced by Restart, with the preferences directory
// kept between worlds. References taken from world() are fetched again after a Restart. This
// counter belongs to the process and not to a world, so a test compares it with a value read
// beforehand.
int g_staticResets = 0;
void CountStaticReset() { ++g_staticResets; }
ENGINE_RESET_HOOK(&CountStaticReset);

class ServicesTest : public testing::WorldFixture {};

TEST_F(ServicesTest, PrefsSurviveASecondWorldOverTheSameDirectory) {
  Prefs& p = world().prefs();
  p.Put("level", int32_t{7});
  p.Put("volume", 0.25f);
  p.Put("name", "Aster");
  p.Put("gone", int32_t{1});
  p.Erase("gone");
  EXPECT_EQ(p.Int("name", -1), -1);  // another kind reads as the default
  Restart();
  Prefs& q = world().prefs();
  EXPECT_EQ(q.Int("level"), 7);
  EXPECT_EQ(q.Float("volume"), 0.25f);
  EXPECT_EQ(q.String("name"), "Aster");
  EXPECT_FALSE(q.Has("gone"));
  EXPECT_EQ(q.String("level", "def"), "def");
  EXPECT_FALSE(std::filesystem::exists(q.file().string() + ".tmp"));

  // An unreadable file is kept aside, not overwritten.
  std::filesystem::path file = q.file();
  // The path was copied out above, so it stays usable after this restart. The broken text is then
  // written while a world that has put nothing is running, and the next restart is the one that
  // reads it.
  Restart();
  std::ofstream(file, std::ios::trunc) << "{broken";
  Restart();
  EXPECT_FALSE(world().prefs().Has("level"));
  EXPECT_TRUE(console().Has(Channel::Error, "Unreadable preferences file"));
  EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt"));
}

TEST_F(ServicesTest, RandomRangeRules) {
  Random r(42);
  struct Case {
    int32_t lo, hi;
  };
  // Equal bounds would leave an empty half-open range, so they give the bound itself.
  for (Case c : {Case{5, 5}, Case{1, 1}, Case{-3, -3}, Case{INT32_MIN, INT32_MIN}}) EXPECT_EQ(r.Int(c.lo, c.hi), c.lo);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(r.Int(1, 2), 1);  // the upper end is excluded
  std::set<int32_t> seen;
  for (int i = 0; i < 2000; ++i) {
    // Five values are possible, -2 to 2, and the set must end up holding them all. The seed is
    // fixed, so the draws repeat from run to run.
    int32_t v = r.Int(-2, 3);
    EXPECT_GE(v, -2);
    EXPECT_LT(v, 3);
    seen.insert(v);
    // The span here is 2^32 - 1, which does not fit in an int32_t.
    int32_t wide = r.Int(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
    int32_t rev = r.Int(3, 0);  // reversed: (hi, lo]
    EXPECT_GT(rev, 0);
    EXPECT_LE(rev, 3);
    float f = r.Float(-1.5f, 2.5f);
    EXPECT_GE(f, -1.5f);
    EXPECT_LE(f, 2.5f);
    float u = r.Unit();
    EXPECT_GE(u, 0.0f);
    EXPECT_LE(u, 1.0f);
    EXPECT_LE(r.InBall().sqrMagnitude(), 1.0f);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(r.Float(2, 2), 2.0f);
  // Seeded and restorable.
  Random a(7), b(7);
  // Taken before the first draw, so restoring it replays that draw.
  auto s = a.state();
  uint32_t first = a.NextU32();
  EXPECT_EQ(b.NextU32(), first);
  a.SetState(s);
  EXPECT_EQ(a.NextU32(), first);
  EXPECT_NE(Random(8).NextU32(), first);
}

TEST_F(ServicesTest, ClocksZonesAndFrameTime) {
  ManualClock& c = clock();
  int64_t utc0 = c.UtcMillis();
  // A tick is 100 ns, so a millisecond holds 10000 of them.
  EXPECT_EQ(c.UtcTicks(), utc0 * 10000 + Clock::kUnixEpochTicks);
  Step(3, 0.5f);
  EXPECT_EQ(c.UtcMillis() - utc0, 1500);
  EXPECT_DOUBLE_EQ(world().time().realTime(), 1.5);
  EXPECT_EQ(world().time().frameCount(), 3u);
  world().time().SetScale(2);
  Step(1, 0.5f);
  EXPECT_FLOAT_EQ(world().time().frameTime(), 1.0f);
  // 1.5 s at scale 1, then 0.5 s at scale 2: 1.5 + 1.0 = 2.5 scaled, 1.5 + 0.5 = 2.0 unscaled.
  EXPECT_DOUBLE_EQ(world().time().gameTime(), 2.5);
  EXPECT_DOUBLE_EQ(world().time().unscaledTime(), 2.0);
  // A negative scale is refused and the former one stays.
  world().time().SetScale(-1);
  EXPECT_EQ(world().time().scale(), 2.0f);

  // 3600 holds before the first rule, and each rule applies from its own instant on: 999 still
  // gives 3600, 1000 gives 7200.
  RuleZone dst(3600, {{1000, 7200}, {5000, 3600}});
  struct Case {
    int64_t at;
    int32_t offset;
  };
  for (Case k : {Case{0, 3600}, Case{999, 3600}, Case{1000, 7200}, Case{4999, 7200}, Case{5000, 3600}})
    EXPECT_EQ(dst.OffsetSecondsAt(k.at), k.offset) << k.at;
  // The offset is in seconds and the time in milliseconds: five hours past the epoch, five hours
  // behind, is local zero.
  EXPECT_EQ(FixedOffsetZone(-18000).ToLocalMillis(18000000), 0);

  Stopwatch sw(c);
  // Every read now moves the clock by 5 ms. Start and the elapsed query read once each, so they
  // lie one advance apart.
  c.SetAdvancePerRead(std::chrono::milliseconds(5));
  sw.Start();
  EXPECT_EQ(sw.ElapsedMilliseconds(), 5);
  c.SetAdvancePerRead({});
}

TEST_F(ServicesTest, InputScriptFeedsSnapshotsFrameByFrame) {
  testing::InputScript script(world());
  script.At(2).TouchDown(0, {10, 20}).KeyDown(KeyCode::Escape);
  script.At(3).TouchMove(0, {15, 20});
  script.At(5).TouchUp(0).KeyUp(KeyCode::Escape);
  Input& in = world().input();
  std::vector<std::string> seen;
  for (int f = 1; f <= 6; ++f) {
    Step();
    std::string s = std::to_string(in.touchCount());
    if (in.touchCount()) s += ":" + std::to_string(static_cast<int>(in.GetTouch(0).phase));
    if (in.GetKeyDown(KeyCode::Escape)) s += " down";
    if (in.GetKeyUp(KeyCode::Escape)) s += " up";
    seen.push_back(s);
  }
  // Each entry is touch count, phase, then key edges. Frame 4 has no scripted event, yet the touch
  // stays with phase 2. On frame 5 the lifted touch is still counted, and it is gone on frame 6.
  // The key shows only on the frames where it changes.
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "1:0 down", "1:1", "1:2", "1:3 up", "0"}));
  EXPECT_TRUE(script.finished());
}

TEST_F(ServicesTest, ResetHooksRunAfterObjectsAreGoneInReverseOrder) {
  std::vector<std::string> order;
  class Watch : public Component {
    ENGINE_COMPONENT(Watch, "Test.Watch", Component)

   public:
    std::vector<std::string>* log = nullptr;

   protected:
    void OnDestroyed() override { log->push_back("destroyed"); }
  };
  SceneObject::Create("w").AddComponent<Watch>().log = &order;
  world().OnReset([&] { order.push_back("first"); });
  world().OnReset([&] { order.push_back("second"); });
  int before = g_staticResets;
  bool released = false;
  std::stop_token token = world().shutdownToken();
  // The callback runs when a stop is requested on the token, so the flag shows that the ending
  // world asked for it.
  std::stop_callback cb(token, [&] { released = true; });
  Restart();
  EXPECT_TRUE(released);
  EXPECT_EQ(order, (std::vector<std::string>{"destroyed", "second", "first"}));
  EXPECT_EQ(g_staticResets, before + 1);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

using ServicesDeathTest = ServicesTest;

TEST_F(ServicesDeathTest, SceneCallsFromAnotherThreadTerminate) {
  // This style runs the test binary again for the child instead of only forking, which suits a
  // statement that starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::thread t([] { SceneObject::Create("x"); });
        t.join();
      },
      "Main-thread call from another thread");
}

}  // namespace
}  // namespace engine
