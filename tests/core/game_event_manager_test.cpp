#include "core/game_event_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine_testing/testing.h"

namespace {

using engine::Value;
using engine::ValueList;

class EventBusTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    GameEventManager::CreateInstance();
  }
  GameEventCallback Recorder(std::string tag) {
    return [this, tag](GameEventTypes id, const ValueList& args) {
      std::string s = tag + ":" + std::to_string(static_cast<int>(id));
      for (auto& a : args) s += " " + a.ToString();
      log.push_back(s);
    };
  }
  std::vector<std::string> log;
};

TEST_F(EventBusTest, MainThreadRaiseDispatchesAtOnceUnlessHeld) {
  GameEventManager::RegisterEvent(GameEventTypes::EnterScene, Recorder("a"));
  GameEventManager::RaiseEvent(GameEventTypes::EnterScene, {Value(int32_t{7})});
  EXPECT_EQ(log, (std::vector<std::string>{"a:41 7"}));

  GameEventManager::EnableEventFiring = false;
  GameEventManager::RaiseEvent(GameEventTypes::EnterScene, {Value(int32_t{8})});
  Step();
  EXPECT_EQ(log.size(), 1u);
  GameEventManager::RaiseEventSync(GameEventTypes::EnterScene, {Value(int32_t{9})});  // main thread: now
  EXPECT_EQ(log.back(), "a:41 9");
  GameEventManager::EnableEventFiring = true;
  Step();
  EXPECT_EQ(log.back(), "a:41 8");
}

TEST_F(EventBusTest, ThrowingHandlerIsLoggedAndOthersRun) {
  GameEventManager::RegisterEvent(GameEventTypes::PlayMusic,
                                  [](GameEventTypes, const ValueList&) { throw std::runtime_error("bad handler"); });
  GameEventManager::RegisterEvent(GameEventTypes::PlayMusic, Recorder("b"));
  GameEventManager::RaiseEvent(GameEventTypes::PlayMusic);
  EXPECT_EQ(log, (std::vector<std::string>{"b:67"}));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "bad handler"));
}

TEST_F(EventBusTest, SnapshotDispatchAndRegistrationRules) {
  GameEventCallback self;
  self = [&](GameEventTypes, const ValueList&) {
    log.push_back("self");
    GameEventManager::UnregisterEvent(GameEventTypes::PlotComplate, self);
  };
  GameEventManager::RegisterEvent(GameEventTypes::PlotComplate, self);
  GameEventManager::RaiseEvent(GameEventTypes::PlotComplate);
  GameEventManager::RaiseEvent(GameEventTypes::PlotComplate);
  EXPECT_EQ(log, (std::vector<std::string>{"self"}));  // called for the current event only

  log.clear();
  auto twice = Recorder("t");
  GameEventManager::RegisterEvent(GameEventTypes::Teleporting, twice);
  GameEventManager::RegisterEvent(GameEventTypes::Teleporting, twice);
  GameEventManager::UnregisterEvent(GameEventTypes::Teleporting, twice);
  GameEventManager::RaiseEvent(GameEventTypes::Teleporting);
  EXPECT_EQ(log, (std::vector<std::string>{"t:63"}));
  GameEventManager::UnregisterEvent(GameEventTypes::OnLogout, twice);  // not registered: nothing
}

TEST_F(EventBusTest, HoldingFiringMidQueueKeepsOrder) {
  GameEventManager::RegisterEvent(GameEventTypes::AddGuideUI, [&](GameEventTypes, const ValueList& a) {
    log.push_back("guide " + a[0].ToString());
    if (a[0].As<int32_t>() == 2) GameEventManager::EnableEventFiring = false;
  });
  GameEventManager::EnableEventFiring = false;
  for (int32_t i = 1; i <= 4; ++i) GameEventManager::RaiseEvent(GameEventTypes::AddGuideUI, {Value(i)});
  GameEventManager::EnableEventFiring = true;
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"guide 1", "guide 2"}));
  GameEventManager::RaiseEvent(GameEventTypes::AddGuideUI, {Value(int32_t{5})});  // queued: held
  GameEventManager::EnableEventFiring = true;
  Step();
  EXPECT_EQ(log, (std::vector<std::string>{"guide 1", "guide 2", "guide 3", "guide 4", "guide 5"}));
}

TEST_F(EventBusTest, RestartClearingKeepsConnectionEventsAndRestart) {
  for (auto id : {GameEventTypes::ConnectedToServer, GameEventTypes::EngineChooseRoleACK, GameEventTypes::GameRestart,
                  GameEventTypes::EnterScene, GameEventTypes::OnTimeHitZeroOClock})
    GameEventManager::RegisterEvent(id, Recorder("x"));
  GameEventManager::Instance()->ClearOldGameEvent();
  EXPECT_EQ(GameEventManager::HandlerCount(GameEventTypes::ConnectedToServer), 1u);
  EXPECT_EQ(GameEventManager::HandlerCount(GameEventTypes::EngineChooseRoleACK), 1u);
  EXPECT_EQ(GameEventManager::HandlerCount(GameEventTypes::GameRestart), 1u);
  EXPECT_EQ(GameEventManager::HandlerCount(GameEventTypes::EnterScene), 0u);
  EXPECT_EQ(GameEventManager::HandlerCount(GameEventTypes::OnTimeHitZeroOClock), 0u);
}

// Handler lists are made on demand: registering before the manager exists works.
class EventBusNoManagerTest : public engine::testing::WorldFixture {};
TEST_F(EventBusNoManagerTest, RegisterBeforeTheManagerExists) {
  int calls = 0;
  GameEventManager::RegisterEvent(GameEventTypes::TableComplete, [&](GameEventTypes, const ValueList&) { ++calls; });
  GameEventManager::RaiseEvent(GameEventTypes::TableComplete);
  EXPECT_EQ(calls, 1);
}

TEST(ObjectPoolOfEvents, ResetClearsTheRecord) {
  GameEventManager::GameEvent e;
  e.eventType = GameEventTypes::PlayMusic;
  e.args = {Value(1)};
  e.Reset();
  EXPECT_EQ(e.eventType, GameEventTypes::Inavlid);
  EXPECT_TRUE(e.args.empty());
}

}  // namespace
