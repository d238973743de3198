#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/game_event_manager.h"
#include "engine_testing/testing.h"

namespace {

using engine::Value;
using engine::ValueList;

class EventBusThreadsTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    GameEventManager::CreateInstance();
  }
};

TEST_F(EventBusThreadsTest, WorkerRaiseRunsOnTheMainThreadAtTheNextStep) {
  std::thread::id ranOn;
  int calls = 0;
  GameEventManager::RegisterEvent(GameEventTypes::ConnectedToServer, [&](GameEventTypes, const ValueList& a) {
    ranOn = std::this_thread::get_id();
    calls += a.empty() ? 0 : a[0].As<int32_t>();
  });
  std::thread worker([] { GameEventManager::RaiseEvent(GameEventTypes::ConnectedToServer, {Value(int32_t{3})}); });
  worker.join();
  EXPECT_EQ(calls, 0);
  Step();
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(EventBusThreadsTest, IdleWaitWakesOnAWorkerRaiseAndTimesOutOnAnEmptyQueue) {
  EXPECT_FALSE(GameEventManager::WaitForQueued(std::chrono::milliseconds(1)));
  std::thread worker([] { GameEventManager::RaiseEvent(GameEventTypes::ConnectedToServer); });
  // Generous: only a missed wake-up would ever reach it.
  EXPECT_TRUE(GameEventManager::WaitForQueued(std::chrono::seconds(60)));
  worker.join();
  EXPECT_TRUE(GameEventManager::WaitForQueued(std::chrono::milliseconds(1)));  // still queued
  Step();
  EXPECT_FALSE(GameEventManager::WaitForQueued(std::chrono::milliseconds(1)));
}

TEST_F(EventBusThreadsTest, SyncRaiseFromAWorkerReturnsAfterItsHandlerRan) {
  std::atomic<bool> handled{false};
  std::thread::id ranOn;
  GameEventManager::RegisterEvent(GameEventTypes::EngineDeclarePropertyTable, [&](GameEventTypes, const ValueList&) {
    ranOn = std::this_thread::get_id();
    handled = true;
  });
  std::atomic<bool> returned{false};
  bool handledWhenReturned = false;
  std::thread worker([&] {
    GameEventManager::RaiseEventSync(GameEventTypes::EngineDeclarePropertyTable);
    handledWhenReturned = handled.load();
    returned = true;
  });
  // Keep other traffic flowing: the waiter must not depend on the queues running dry.
  std::thread noise([] {
    for (int i = 0; i < 200; ++i) GameEventManager::RaiseEvent(GameEventTypes::EngineIdle);
  });
  ASSERT_TRUE(StepUntil([&] { return returned.load(); }, 100000));
  worker.join();
  noise.join();
  EXPECT_TRUE(handledWhenReturned);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(EventBusThreadsTest, HeldFiringKeepsASyncRaiserWaitingUntilDispatch) {
  std::atomic<bool> returned{false};
  GameEventManager::EnableEventFiring = false;
  std::thread worker([&] {
    GameEventManager::RaiseEventSync(GameEventTypes::EngineDeclareRecordTable);
    returned = true;
  });
  while (GameEventManager::QueuedCount() == 0) std::this_thread::yield();
  Step(3);
  EXPECT_FALSE(returned.load());
  GameEventManager::EnableEventFiring = true;
  ASSERT_TRUE(StepUntil([&] { return returned.load(); }, 100000));
  worker.join();
}

// Tearing the world down releases a raiser whose event never ran.
TEST(EventBusShutdown, TeardownReleasesWaiters) {
  std::thread worker;
  std::atomic<bool> returned{false};
  {
    engine::World::Options o;
    o.echoConsole = false;
    engine::World world(o);
    GameEventManager::EnableEventFiring = false;
    worker = std::thread([&] {
      GameEventManager::RaiseEventSync(GameEventTypes::EngineDeclareRecordTable);
      returned = true;
    });
    while (GameEventManager::QueuedCount() == 0) std::this_thread::yield();
  }
  worker.join();
  EXPECT_TRUE(returned.load());
  EXPECT_TRUE(GameEventManager::EnableEventFiring.load());
}

}  // namespace
