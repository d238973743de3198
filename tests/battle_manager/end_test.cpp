/*
 * Checks when a battle ends, which result it gets and what is left after clean-up. Whole runs go
 * through RunToEnd, where the tree pass asks IsGameOver and hands a decision on to NotifyResult;
 * other tests step LogicUpdate and call IsGameOver themselves to look at one decision alone.
 * Settings go into info before Begin, which moves it into the battle.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>

#include "battle_sim/battle/ports.h"
#include "fixture.h"

namespace battle_test {
namespace {

TEST(BattleEnd, AnIdleTenSecondBattleTimesOutAfter276Frames) {
  BattleFixture f;
  f.AddSquad(1, Camp::Attacker, {1});
  f.AddSquad(2, Camp::Defender, {2});
  BattleManager& m = f.Begin();
  // Trees run when frame is 0, 5, 10 and so on, so the deciding pass comes at frame 275. The
  // record keeps the time of that moment, 275 * 135 = 37125 raw, while the rest of the same Tick
  // still moves the manager's clock on to 276 * 135 = 37260.
  EXPECT_EQ(f.RunToEnd(), 276);
  EXPECT_EQ(m.statistics->result, BattleResult::Timeout);
  EXPECT_EQ(m.statistics->battleTime.RawValue(), 37125);
  // The pass after the result still ran.
  EXPECT_EQ(m.battleTime.RawValue(), 276 * 135);
  EXPECT_EQ(f.gameOvers, 1);
  EXPECT_EQ(f.timeUpdates.front(), 10);
  EXPECT_EQ(f.timeUpdates.back(), 0);
}

TEST(BattleEnd, SixtySecondsReportFiftyNineAfterOneTick) {
  BattleFixture f;
  f.info->battleTime = F(60);
  f.AddSquad(1, Camp::Attacker, {1});
  f.AddSquad(2, Camp::Defender, {2});
  BattleManager& m = f.Begin();
  m.LogicUpdate();
  EXPECT_EQ(m.IsGameOver(), TreeStatus::Running);
  // Whole seconds left are rounded down: one frame of 135 raw leaves a little under 60, reported
  // as 59.
  EXPECT_EQ(f.timeUpdates.back(), 59);
}

TEST(BattleEnd, OutcomeTable) {
  struct Case {
    const char* name;
    BattleType type;
    SubBattleType sub;
    bool attackers;
    bool defenders;
    bool summonWaiting;
    TreeStatus status;
    BattleResult result;
  };
  using BT = BattleType;
  using SBT = SubBattleType;
  // The Running rows expect Lose because result holds that value until something is decided, so
  // the status has to be compared as well. The first row shows which check counts first: with both
  // sides empty, the missing defenders give Win.
  const Case cases[] = {
      {"no squads at all", BT::Monster, SBT::Normal, false, false, false, TreeStatus::Success, BattleResult::Win},
      {"no defenders", BT::Monster, SBT::Normal, true, false, false, TreeStatus::Success, BattleResult::Win},
      {"no attackers", BT::Monster, SBT::Normal, false, true, false, TreeStatus::Success, BattleResult::Lose},
      {"both sides", BT::Monster, SBT::Normal, true, true, false, TreeStatus::Running, BattleResult::Lose},
      {"a summon still waits", BT::Monster, SBT::Normal, true, false, true, TreeStatus::Running, BattleResult::Lose},
      {"boss without hero lines", BT::MainCityBoss, SBT::Boss, true, false, false, TreeStatus::Success,
       BattleResult::Win},
      {"siege attackers wiped out", BT::Siege, SBT::Siege, false, true, false, TreeStatus::Success,
       BattleResult::Lose},
      {"siege goes on", BT::Siege, SBT::Siege, true, true, false, TreeStatus::Running, BattleResult::Lose},
      {"siege sub-type without attackers", BT::Monster, SBT::Siege, false, true, false, TreeStatus::Success,
       BattleResult::Lose},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BattleFixture f;
    f.info->battleType = c.type;
    f.info->subBattleType = c.sub;
    if (c.attackers) f.AddSquad(1, Camp::Attacker, {1});
    if (c.defenders) f.AddSquad(2, Camp::Defender, {2});
    BattleManager& m = f.Begin();
    if (c.summonWaiting) m.AddSummonActor(std::make_shared<Fighter>(m.workspace()));
    m.LogicUpdate();
    EXPECT_EQ(m.IsGameOver(), c.status);
    EXPECT_EQ(m.result, c.result);
  }
}

TEST(BattleEnd, TimeOutRulesByBattleType) {
  struct Case {
    BattleType type;
    bool defenderAlive;
    BattleResult result;
  };
  const Case cases[] = {
      {BattleType::Monster, true, BattleResult::Timeout},
      {BattleType::Siege, true, BattleResult::Timeout},
      {BattleType::Siege, false, BattleResult::Win},
      {BattleType::MainCityBoss, true, BattleResult::Win},
  };
  for (const Case& c : cases) {
    BattleFixture f;
    f.info->battleType = c.type;
    f.info->battleTime = F(1);
    f.AddSquad(1, Camp::Attacker, {1});
    f.AddSquad(2, Camp::Defender, {2});
    BattleManager& m = f.Begin();
    if (!c.defenderAlive) m.defActors[0]->units.clear();  // a squad has died off once its last unit left
    for (int i = 0; i < 2; ++i) m.LogicUpdate();  // 270 raw: under one second left
    EXPECT_EQ(m.IsGameOver(), TreeStatus::Success);
    EXPECT_EQ(m.result, c.result) << static_cast<int>(c.type);
  }
}

TEST(BattleEnd, TheBossRuleNeedsEveryDefendingHeroLineToReachTheThreshold) {
  for (int32_t damage : {99, 100}) {
    BattleFixture f;
    f.info->battleType = BattleType::MainCityBoss;
    f.info->bossMinDamage = 100;
    f.AddSquad(1, Camp::Attacker, {1});
    f.AddHero(2, Camp::Defender, 2, 1);
    BattleManager& m = f.Begin();
    // The damage is written straight into the hero's line of the record and the defenders are
    // removed by hand, so no fight is needed. 99 stays below the limit of 100 and loses; 100 meets
    // it and wins.
    m.statistics->defGroup[0]->damage = damage;
    m.defActors.clear();
    EXPECT_EQ(m.IsGameOver(), TreeStatus::Success);
    EXPECT_EQ(m.result, damage >= 100 ? BattleResult::Win : BattleResult::Lose);
  }
}

TEST(BattleEnd, WithNoDefendersTheFirstPassWins) {
  BattleFixture f;
  f.AddSquad(1, Camp::Attacker, {1});
  BattleManager& m = f.Begin();
  // The first Tick finds frame 0 and runs the trees before any logic frame, so one tick is enough.
  EXPECT_EQ(f.RunToEnd(), 1);
  EXPECT_EQ(m.statistics->result, BattleResult::Win);
}

TEST(BattleEnd, ASetGameOverFlagAnswersAtOnce) {
  BattleFixture f;
  f.AddSquad(1, Camp::Attacker, {1});
  f.AddSquad(2, Camp::Defender, {2});
  BattleManager& m = f.Begin();
  m.isGameOver = true;
  EXPECT_EQ(m.IsGameOver(), TreeStatus::Success);
  // The flag is answered before time is reported or a result is picked, so no update arrives and
  // result keeps its starting value.
  EXPECT_TRUE(f.timeUpdates.empty());
  EXPECT_EQ(m.result, BattleResult::Lose);
}

TEST(BattleEnd, PlunderLatchesOnceEveryCapIsReached) {
  BattleFixture f;
  f.info->maxSliverPlunder = 5;
  BattleManager& m = f.Begin();
  m.IsPlunderOver();
  EXPECT_FALSE(m.isPlunderOver);
  m.statistics->plunderSliver = 5;
  m.IsPlunderOver();
  EXPECT_TRUE(m.isPlunderOver);
  // Falling back below the cap to 4 must not undo the latch set at 5.
  m.statistics->plunderSliver = 4;
  m.IsPlunderOver();
  EXPECT_TRUE(m.isPlunderOver);
}

TEST(BattleEnd, NotifyResultDeliversOnceAndCleanupTwiceIsHarmless) {
  BattleFixture f;
  f.AddSquad(1, Camp::Attacker, {1});
  BattleManager& m = f.Begin();
  f.RunToEnd();
  EXPECT_FALSE(m.IsActive());
  for (int i = 0; i < 10; ++i) f.Tick();
  m.NotifyResult();
  EXPECT_EQ(f.gameOvers, 1);
  EXPECT_EQ(m.heroRVO->AgentCount() + m.armyRVO->AgentCount(), 0u);
  // Holding the record by its own shared pointer lets it be read after Cleanup, which must leave
  // the result and the squad lines as they were.
  std::shared_ptr<Statistics> kept = m.statistics;
  m.Cleanup();
  EXPECT_TRUE(m.IsCleanedUp());
  EXPECT_EQ(m.random, nullptr);
  EXPECT_EQ(f.trees.random, nullptr);
  m.Cleanup();
  EXPECT_EQ(kept->result, BattleResult::Win);
  EXPECT_EQ(kept->atkGroup.size(), 1u);
}

TEST(BattleEnd, TheScriptSlotsOfTheRecordAreLeftAlone) {
  BattleFixture f;
  f.AddSquad(1, Camp::Attacker, {1});
  BattleManager& m = f.Begin();
  // The slot is a std::any, so the stored type matters: a bare literal would be held as const
  // char* and the std::string cast below would throw.
  m.statistics->pvpData = std::string("ladder");
  m.statistics->battleReport = 42;
  f.RunToEnd();
  std::shared_ptr<Statistics> kept = m.statistics;
  m.Cleanup();
  kept->Clear();
  ASSERT_TRUE(kept->pvpData.has_value());
  EXPECT_EQ(std::any_cast<std::string>(kept->pvpData), "ladder");
  EXPECT_EQ(std::any_cast<int>(kept->battleReport), 42);
  EXPECT_FALSE(Statistics().pvpData.has_value());
}

class RecordingDebuger : public IDebuger {
 public:
  std::vector<std::string> lines;
  void Log(std::string_view message) override { lines.emplace_back(message); }
};

TEST(BattleEnd, TheDebugLogBelongsToItsOwnBattle) {
  // Declared first so that it is destroyed last, because info is given only a raw pointer to it.
  RecordingDebuger sink;
  BattleFixture withSink;
  withSink.info->debuger = &sink;
  withSink.trees.trees["idle"] = [](TreeAgent& agent) {
    if (auto* squad = dynamic_cast<Actor*>(&agent); squad && squad->manager) squad->manager->LogMessage("tick");
    return TreeStatus::Success;
  };
  withSink.AddSquad(1, Camp::Attacker, {1});
  withSink.AddSquad(2, Camp::Defender, {2});
  BattleFixture without;
  without.trees.trees["idle"] = withSink.trees.trees["idle"];
  without.AddSquad(1, Camp::Attacker, {1});
  without.AddSquad(2, Camp::Defender, {2});
  withSink.Begin();
  without.Begin();
  withSink.Tick();
  without.Tick();
  // One tree pass over two squads gives two lines. The second battle runs the same lambda without
  // a sink, so if the log were shared its lines would turn up here too.
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"tick", "tick"}));
  withSink.manager->Cleanup();
  EXPECT_FALSE(withSink.manager->isLog());
}

}  // namespace
}  // namespace battle_test
