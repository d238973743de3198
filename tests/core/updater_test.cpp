/*
 * Feeds the Updater chosen frame times and checks on which frame, and in which order, its events
 * and delayed calls run. Handlers are attached to the current instance, then Step(frames, dt)
 * moves time forward, so each expected result follows from the sum of the frame times.
 * Updater::Clear() throws away the instance along with its waiting calls, and the next Instance()
 * supplies a new one.
 */
#include "core/updater.h"

#include <gtest/gtest.h>

#include "engine/scene_object.h"
#include "engine_testing/testing.h"

namespace {

class UpdaterTest : public engine::testing::WorldFixture {};

// Frames (seconds each) → the 1-based frames on which OnSecondUpdate fires.
TEST_F(UpdaterTest, OnceASecondAccumulator) {
  struct Case {
    const char* name;
    std::vector<float> frames;
    std::vector<int> fires;
  };
  // The total must exceed 1.0, and a call takes 1.0 off it. With 0.3 s frames it reaches 1.2 on
  // frame 4 and leaves 0.2, then reaches 1.1 on frame 7. A single 3.5 s frame leaves 2.5, 1.5 and
  // 0.5 after three calls, one per frame.
  const Case cases[] = {
      {"0.3 s frames fire on the 4th and the 7th", std::vector<float>(8, 0.3f), {4, 7}},
      {"one 3.5 s frame works its backlog off a call a frame", {3.5f, 0.f, 0.f, 0.f, 0.f}, {1, 2, 3}},
      {"exactly 1.0 does not fire", {0.5f, 0.5f}, {}},
      {"just past 1.0 fires", {0.5f, 0.5f, 0.001f}, {3}},
  };
  for (const auto& c : cases) {
    // Each case needs an empty accumulator, or the rest of the previous case would shift its
    // frames.
    Updater::Clear();
    Step();
    Updater* u = Updater::Instance();
    std::vector<int> fired;
    int frame = 0;
    // The handler reads the frame number by reference, so it has to be raised before Step() runs.
    u->OnSecondUpdate += [&] { fired.push_back(frame); };
    for (float dt : c.frames) {
      ++frame;
      Step(1, dt);
    }
    EXPECT_EQ(fired, c.fires) << c.name;
  }
}

TEST_F(UpdaterTest, AccumulatorIdleWithoutHandlersAndIntervalCalls) {
  Updater* u = Updater::Instance();
  // Time is not gathered while OnSecondUpdate has no handler. Otherwise the first frame after
  // subscribing would already fire.
  Step(100, 0.1f);  // ten idle seconds
  int seconds = 0, tenths = 0;
  u->OnSecondUpdate += [&] { ++seconds; };
  u->OnIntervalUpdate += [&] { ++tenths; };
  Step(1, 0.15f);
  EXPECT_EQ(seconds, 0);  // no burst
  EXPECT_EQ(tenths, 1);
  Step(1, 0.15f);
  EXPECT_EQ(tenths, 2);
}

TEST_F(UpdaterTest, PerFrameAndLateHandlersGetTheFrameTime) {
  Updater* u = Updater::Instance();
  std::vector<std::string> log;
  // 0.25 is exact in binary, so the cast gives 25 without a rounding error.
  u->OnUpdate += [&](float dt) { log.push_back("update " + std::to_string(static_cast<int>(dt * 100))); };
  u->OnLateUpdate += [&](float dt) { log.push_back("late " + std::to_string(static_cast<int>(dt * 100))); };
  u->DelayCall(0, std::function<void()>([&] { log.push_back("delayed"); }));
  Step(1, 0.25f);
  // Delayed calls that are due run between the update and the late update of the same frame.
  EXPECT_EQ(log, (std::vector<std::string>{"update 25", "delayed", "late 25"}));
}

TEST_F(UpdaterTest, DelayedCalls) {
  Updater* u = Updater::Instance();
  std::vector<std::string> log;
  u->DelayCall(0, std::function<void()>([&] { log.push_back("zero"); }));
  EXPECT_TRUE(log.empty());  // never inside the call
  u->DelayCall(0.5f, [&](int n, const std::string& s) { log.push_back(s + std::to_string(n)); }, 7,
               std::string("args"));
  auto cancelled = u->DelayCall(0.2f, std::function<void()>([&] { log.push_back("cancelled"); }));
  u->DelayCall(0.1f, std::function<void()>{});  // empty action: a no-op
  u->CallNextFrame([&] { log.push_back("next"); });
  // Cancelling a default handle, which belongs to no call, has to be harmless.
  u->CancelDelayCall(engine::RoutineHandle{});
  u->CancelDelayCall(cancelled);
  Step(1, 0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"zero", "next"}));
  // Six frames make about 0.6 s, past the 0.5 s delay. The cancelled 0.2 s call leaves no entry.
  Step(5, 0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"zero", "next", "args7"}));
}

TEST_F(UpdaterTest, ClearDropsPendingCallsAndMakesAFreshClock) {
  Updater* u = Updater::Instance();
  engine::Ref<engine::SceneObject> old = &u->owner();
  bool fired = false;
  u->DelayCall(0.1f, std::function<void()>([&] { fired = true; }));
  Updater::Clear();
  Step(5, 0.1f);
  // The steps cover 0.5 s, well past the 0.1 s delay, so the call was dropped and is not just
  // late.
  EXPECT_FALSE(fired);
  EXPECT_FALSE(old);
  Updater* fresh = Updater::Instance();
  EXPECT_EQ(fresh->owner().name(), "Updater");
  EXPECT_NE(engine::Ref<engine::SceneObject>(&fresh->owner()), old);
}

}  // namespace
