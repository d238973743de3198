// The battle driver stepped by the frames over a stepped clock: pacing, the remaining time,
// the end of a battle in each of its ways, failures and destruction.
#include "battle_view/effects/battle_effect_factory.h"
#include <algorithm>

#include "driver_fixture.h"

namespace driver_test {
namespace {

using engine::Channel;

// Names the suite only. Each test gets a fresh fixture with its own driver state, notices, clock
// and sound recorder, but several drivers within one test share them, so a loop must reset what it
// counts.
class Driver : public DriverFixture {};

// The interval is 32 ms divided by the speed and is not truncated: 32 / 3 = 10.67 comes out as 11.
TEST_F(Driver, PlaySpeedSetsTheIntervalAndATickNeedsMoreThanIt) {
  struct Case {
    int32_t speed;
    int32_t interval;
  };
  for (const Case c : {Case{1, 32}, Case{2, 16}, Case{3, 11}, Case{4, 8}}) {
    // The last argument keeps frames from pumping the driver, so the clock moves only by what the
    // test passes to Pump.
    BattleUpdater& u = Start("idle_10s.json", false, false);
    Step();  // started
    u.SetPlaySpeed(c.speed);
    EXPECT_EQ(u.logicIntervalMs(), c.interval) << "speed " << c.speed;
    EXPECT_EQ(world().time().scale(), static_cast<float>(c.speed));
    EXPECT_EQ(BattleUpdater::lastTimeScale(), c.speed);
    // The first pass runs Begin and starts the watch; a tick needs the interval strictly exceeded.
    u.PumpPass();
    // Exactly the interval has passed here, which is not yet enough; the one millisecond after it
    // brings the first tick.
    u.Pump(c.interval);
    EXPECT_EQ(u.frameCount.load(), 0) << "speed " << c.speed;
    u.Pump(1);
    EXPECT_EQ(u.frameCount.load(), 1) << "speed " << c.speed;
    Destroy(u);
  }
  // The next battle starts at the last speed chosen.
  BattleUpdater& next = Start("idle_10s.json");
  // The chosen speed lives in state shared by the drivers, so the 4 of the last case outlives its
  // driver and gives 32 / 4 = 8.
  Step();
  EXPECT_EQ(next.logicIntervalMs(), 8);
  // A speed below 1 would divide by zero: refused, the speed stays.
  next.SetPlaySpeed(0);
  EXPECT_EQ(next.logicIntervalMs(), 8);
  EXPECT_TRUE(console().Has(Channel::Error, "the play speed must be 1 or more, got 0"));
}

TEST_F(Driver, AnIdleBattleRunsToItsTimeoutAndGivesTheHeadlessHash) {
  BattleUpdater& u = Start("idle_10s.json");
  ASSERT_TRUE(StepToResult());
  EXPECT_EQ(u.frameCount.load(), 276);
  EXPECT_EQ(u.driveResult().frameCount, 276);
  EXPECT_EQ(u.m_result, Quarrin::BattleResult::Timeout);
  // The same battle on the headless inline driver.
  battle_view::SetupBattle again(kSamples / "idle_10s.json", 7);
  // Built from the same file and the same 7 as Start uses, so equal hashes show that pacing by
  // frames does not change the outcome of the simulation.
  battle_headless::DriverOptions o;
  o.maxTicks = again.tickCap();
  o.log = [](std::string_view) {};
  const auto inline_ = battle_headless::InlineDriver(again.manager(), o).Run();
  EXPECT_EQ(u.driveResult().hash, inline_.hash);
  EXPECT_TRUE(console().Has("battle thread over  frameCount:276"));
}

// Traced: 10 is passed on as 9, the repeated 10 brings nothing, 9 is passed on as 8, and the
// repeated 9 brings nothing. Frames do not pump this driver, so no tick of the battle adds values
// of its own.
TEST_F(Driver, RemainingTimeReachesTheHandlerOnceAChangeAsOneLess) {
  BattleUpdater& u = Start("idle_10s.json", false, false);
  std::vector<int32_t> got;
  u.timeUpdateHandler = [&](int32_t v) { got.push_back(v); };
  Step();
  u.TimeUpdate(10);
  Step();
  u.TimeUpdate(10);
  u.TimeUpdate(9);
  u.TimeUpdate(9);
  Step(2);
  EXPECT_EQ(got, (std::vector<int32_t>{9, 8}));
}

TEST_F(Driver, TheEndOfEachKindOfBattle) {
  struct Case {
    const char* file;
    std::vector<std::string> notices;
  };
  const Case cases[] = {
      {"no_defenders.json", {"BattleOver", "VictoryInfoMediator"}},
      {"siege.json", {"RefreshPlunderNum", "BattleOver", "VictoryInfoMediator"}},
  };
  for (const Case& c : cases) {
    // Both records belong to the fixture and would still hold the previous case's end, which would
    // satisfy the wait below at once.
    notices->Clear();
    clearEffects = 0;
    BattleUpdater& u = Start(c.file);
    u.SetPlaySpeed(4);
    ASSERT_TRUE(StepUntil([&] { return !notices->notices.empty(); }, 20000)) << c.file;
    // The result page opens 3 s of game time after the end, at speed 1 again.
    EXPECT_EQ(world().time().scale(), 1.0f);
    // The 3 s must run out between frame 80 and frame 100. Had the speed stayed at 4, the page
    // would open after about a quarter of those frames and the next check would fail.
    Step(80);
    EXPECT_FALSE(notices->resultOpened()) << c.file;
    Step(20);
    EXPECT_EQ(notices->notices, c.notices) << c.file;
    EXPECT_EQ(clearEffects, 1) << c.file;
    ASSERT_NE(notices->statistics, nullptr);
    EXPECT_EQ(notices->statistics->frameCount, u.frameCount.load());
    EXPECT_FALSE(u.enabled());
    Destroy(u);
  }
}

TEST_F(Driver, TheWinnersPlayWinAndTheFallenLosersTheirEnd) {
  BattleUpdater& u = Start("no_defenders.json");
  ASSERT_TRUE(StepUntil([&] { return !notices->notices.empty(); }, 100));
  Destroy(u);
  // Views put on the field of a battle that has ended (no tick can run).
  BattleUpdater& v = Start("no_defenders.json");
  ASSERT_TRUE(StepUntil([&] { return v.threadFinished(); }, 100));
  auto winner = std::make_shared<FakeView>();
  auto fallen = std::make_shared<FakeView>();
  fallen->camp = Quarrin::Camp::Defender;
  fallen->isAlive = false;
  // Start appends each battle and Destroy leaves it in the list, so back() belongs to v, not to u.
  Quarrin::BattleManager& m = battles.back()->manager();
  m.logicUnits.push_back(winner);
  m.logicUnits.push_back(fallen);
  v.PlayWin("win", true);
  EXPECT_EQ(winner->played, std::vector<std::string>{"win"});
  EXPECT_EQ(fallen->overs, 1);
  EXPECT_TRUE(fallen->played.empty());
  // Takes the two fake views off again, so the manager is torn down with only the units it had
  // before.
  m.logicUnits.resize(m.logicUnits.size() - 2);
}

TEST_F(Driver, ASkipHidesTheViewsAndOpensTheResultOneFrameAfterTheEnd) {
  BattleUpdater& u = Start("idle_10s.json");
  Step(10);
  auto view = std::make_shared<FakeView>();
  Quarrin::BattleManager& m = battles.back()->manager();
  // The view is in the list only for the duration of SkipBattle. That it ends up inactive shows
  // the hiding happens inside the call, not in a later frame.
  m.logicUnits.push_back(view);
  BattleEffectFactory* effects = BattleEffectFactory::Create();
  ASSERT_TRUE(effects && effects->enabled());
  u.SkipBattle();
  m.logicUnits.pop_back();
  EXPECT_FALSE(view->object->active());
  EXPECT_FALSE(effects->enabled()) << "the effects stop stepping";
  EXPECT_EQ(world().time().scale(), 10.0f);
  // A tick needs more than the interval, so at 0 any time that passes on the clock is enough.
  EXPECT_EQ(u.logicIntervalMs(), 0);
  EXPECT_EQ(u.threadSleepMs(), 0);
  // A resume while skipping keeps the skip's speed.
  u.Pause();
  u.Resume();
  EXPECT_EQ(world().time().scale(), 10.0f);
  ASSERT_TRUE(StepUntil([&] { return !notices->notices.empty(); }, 100));
  // The same count as the battle played at normal speed: a skip still simulates every tick, only
  // faster.
  EXPECT_EQ(u.frameCount.load(), 276);
  EXPECT_FALSE(notices->resultOpened());
  Step();
  EXPECT_TRUE(notices->resultOpened());
  EXPECT_TRUE(view->played.empty());
}

TEST_F(Driver, AnExitSendsNothingAndCancelsAStartedWait) {
  // Mid-battle.
  BattleUpdater& u = Start("idle_10s.json");
  Step(30);
  u.ExitBattle();
  // Far more frames than the result page needs after a normal end, so its absence means it was
  // cancelled, not merely late.
  Step(200);
  EXPECT_TRUE(u.threadFinished());
  EXPECT_TRUE(notices->notices.empty());
  // 276 is the full length of this battle, so a lower count shows that the exit cut it short.
  EXPECT_LT(u.frameCount.load(), 276);
  Destroy(u);
  // After the end, during the wait for the result page.
  BattleUpdater& v = Start("no_defenders.json");
  ASSERT_TRUE(StepUntil([&] { return !notices->notices.empty(); }, 100));
  EXPECT_TRUE(v.resultRoutine.running());
  v.ExitBattle();
  Step(200);
  EXPECT_EQ(notices->notices, std::vector<std::string>{"BattleOver"});
}

TEST_F(Driver, APauseStopsTheTicksAndTheTimeBeforeItStillCounts) {
  BattleUpdater& u = Start("idle_10s.json", false, false);
  Step();
  u.PumpPass();
  u.Pump(20);
  u.Pause();
  EXPECT_EQ(world().time().scale(), 0.0f);
  EXPECT_FALSE(u.enabled());
  // These 500 ms fall within the pause and must not count. After the resume 20 + 12 = 32 only
  // equals the interval, and one more millisecond exceeds it.
  u.Pump(500);
  EXPECT_EQ(u.frameCount.load(), 0);
  u.Resume();
  u.Resume();  // a second resume changes nothing
  EXPECT_EQ(world().time().scale(), 1.0f);
  u.Pump(12);
  EXPECT_EQ(u.frameCount.load(), 0);
  u.Pump(1);  // 20 + 13 > 32
  EXPECT_EQ(u.frameCount.load(), 1);
  // Focus: lost pauses, regained resumes (also a pause the scripts asked for).
  u.Pause();
  world().QueueFocusChanged(false);
  world().QueueFocusChanged(true);
  Step();
  EXPECT_TRUE(u.enabled());
}

TEST_F(Driver, ATickThatFailsEndsTheBattleWithoutAResult) {
  BattleUpdater& u = Start("idle_10s.json");
  // Replaces the cap Start took from the set-up. The battle needs 276 ticks, so it is sure to hit
  // 5.
  u.SetTickCap(5);
  // A speed other than 1 makes the later check of the time scale show that a failure resets it.
  u.SetPlaySpeed(3);
  Step(20);
  EXPECT_TRUE(u.failed());
  EXPECT_NE(u.error().find("did not end within 5 ticks"), std::string::npos);
  EXPECT_TRUE(console().Has(Channel::Error, "battle thread error:the battle did not end within 5 ticks"));
  EXPECT_EQ(world().time().scale(), 1.0f);
  EXPECT_FALSE(u.enabled());
  EXPECT_TRUE(notices->notices.empty());
  EXPECT_EQ(clearEffects, 0);
}

TEST_F(Driver, DestroyingAtAnyStageNeverHangsAndASecondDriverKeepsInstance) {
  // Threaded, real clock: before the start, right after it (Begin), mid-battle, after the end.
  for (int frames : {0, 1, 5}) {
    BattleUpdater& u = Start("idle_10s.json", true);
    Step(frames);
    Destroy(u);
    EXPECT_EQ(BattleUpdater::Instance(), nullptr);
  }
  // A battle thread over the stepped clock: it gets on only as the predicate below moves the
  // clock, 40 ms a call, which exceeds the 32 ms interval at speed 1.
  BattleUpdater& over = Start("no_defenders.json", true, true, true);
  ASSERT_TRUE(StepUntilBattle(
      [&] {
        pumpClock->Advance(40);
        return !notices->notices.empty();
      }));
  // The next battle's driver is made before the old one goes.
  BattleUpdater& next = Start("idle_10s.json");
  EXPECT_EQ(BattleUpdater::Instance(), &next);
  // The old driver goes while a newer one is registered, so its destruction may clear the instance
  // only if that is still itself.
  Destroy(over);
  EXPECT_EQ(BattleUpdater::Instance(), &next);
  // The front battle is the one whose driver was destroyed before any frame, so even a driver that
  // never started cleans up its manager.
  EXPECT_TRUE(battles.front()->manager().IsCleanedUp());
}

TEST_F(Driver, SoundsOfTheBattleThreadPlayOnTheMainThread) {
  player->AddEvents("hit", 123);
  player->heroSkillVoiceID = 900;
  player->externalCookie = 5;
  player->heroVoiceCodec = 2;
  BattleUpdater& u = Start("idle_10s.json", false, false);
  Step();
  // Drops whatever the start recorded, so the list below holds only the four requests made here.
  sound->Clear();
  u.PlaySound("hit");
  u.PlaySound("never registered");
  u.StopSound("hit");
  u.PlayHeroSound("hero_a.wem");
  Step();
  const uint64_t voice = Tolvane::Audio::AudioManager::GetGlobalAudioSource(2)->ID();
  const uint64_t hero = player->heroVoiceSource.ID();
  // Requests come out in the order they were made, and the unregistered name leaves no call. The
  // hero line carries the voice event 900, the file, the cookie 5 and the codec 2 set above.
  EXPECT_EQ(sound->calls(), (std::vector<std::string>{
                                "post 123 on " + std::to_string(voice),
                                "stop 123 on " + std::to_string(voice) + " 0 0",
                                "external 900 on " + std::to_string(hero) + " hero_a.wem 5 2",
                            }));
}

TEST_F(Driver, ViewsJoinLeaveStepAndRunTheirActionsOncePerFrame) {
  BattleUpdater& u = Start("idle_10s.json", false, false);
  FakeView a, b;
  u.aliveUnits = {&a};
  Step();
  u.addUnits.Enqueue(&b);
  u.actionUnits->Enqueue(&a);
  // Queued twice on purpose: entries are not merged, so the actions run twice in one frame.
  u.actionUnits->Enqueue(&a);
  Step();
  EXPECT_EQ(a.updates, 2);
  // One update already, so a view joins before the views are stepped in that frame. Leaving works
  // the same way: a stays at 2 updates in the frame that removes it.
  EXPECT_EQ(b.updates, 1);
  EXPECT_EQ(a.actionRuns, 2);
  u.removeUnits.Enqueue(&a);
  Step();
  EXPECT_EQ(u.aliveUnits, std::vector<IGameUnit*>{&b});
  EXPECT_EQ(a.updates, 2);
}

}  // namespace
}  // namespace driver_test
