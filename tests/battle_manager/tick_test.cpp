/*
 * Steps small battles by hand and checks what happens in one tick and in which order: trees first,
 * then the clock, unit steps, delayed skills, effects and joining summons. Squads go into the
 * fixture before Begin; after it the tests call Tick, or LogicUpdate on the manager directly.
 * Small subclasses count calls or run a hook inside a step, which makes the order visible.
 * Additions and removals are queued and take effect at a fixed step, so list sizes are compared
 * before and after it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "fixture.h"

namespace battle_test {
namespace {

class CountingSkill : public Skill {
 public:
  using Skill::Skill;
  // Success takes the skill out of the queue; Running keeps it there to be called again.
  TreeStatus answer = TreeStatus::Success;
  int calls = 0;
  TreeStatus OnDelayOver() override {
    ++calls;
    return answer;
  }
};

TEST(BattleTick, ClockAndAvoidanceAlternateFromTheFirstTick) {
  BattleFixture f;
  f.AddSquad(1, Camp::Attacker, {1});
  f.AddSquad(2, Camp::Defender, {2});
  BattleManager& m = f.Begin();
  EXPECT_EQ(BattleManager::INTERVAL.RawValue(), 135);
  f.Tick();
  EXPECT_EQ(m.frame, 1);
  EXPECT_EQ(m.heroRVO->Steps(), 1);
  EXPECT_EQ(m.armyRVO->Steps(), 0);
  f.Tick();
  EXPECT_EQ(m.heroRVO->Steps(), 1);
  EXPECT_EQ(m.armyRVO->Steps(), 1);
  // Two ticks have already run, so the loop brings the total to 30: 30 × 135 = 4050, still short
  // of one second at raw 4096. The next tick passes it with 4185. Of 31 ticks, the 16 odd ones
  // step the heroes and the 15 even ones the armies.
  for (int i = 2; i < 30; ++i) f.Tick();
  EXPECT_EQ(m.battleTime.RawValue(), 4050);
  f.Tick();
  EXPECT_EQ(m.battleTime.RawValue(), 4185);
  EXPECT_EQ(m.heroRVO->Steps(), 16);
  EXPECT_EQ(m.armyRVO->Steps(), 15);
}

TEST(BattleTick, TreesRunBeforeFramesOneSixEleven) {
  BattleFixture f;
  std::vector<int32_t> framesSeen;
  f.trees.trees["watch"] = [&](TreeAgent&) {
    // The frame number is raised after the trees have run, so the passes belonging to frames 1, 6
    // and 11 see 0, 5 and 10.
    framesSeen.push_back(f.manager->frame);
    return TreeStatus::Running;
  };
  f.AddSquad(1, Camp::Attacker, {1}, "watch");
  f.AddSquad(2, Camp::Defender, {2});
  f.Begin();
  for (int i = 0; i < 12; ++i) f.Tick();
  EXPECT_EQ(framesSeen, (std::vector<int32_t>{0, 5, 10}));
}

TEST(BattleTick, RemovalsWaitForTheirStep) {
  BattleFixture f;
  f.AddSquad(1, Camp::Attacker, {1});
  f.AddSquad(2, Camp::Defender, {2});
  f.AddSquad(3, Camp::Defender, {3, 4});
  BattleManager& m = f.Begin();
  const ActorPtr squad = m.actors[2];
  m.RemoveActor(squad);
  f.Tick();  // frame 1, with trees: the squad leaves at the end of this BehaviorUpdate
  EXPECT_EQ(m.actors.size(), 2u);
  EXPECT_EQ(m.defActors.size(), 1u);
  EXPECT_EQ(m.removedActors.size(), 1u);

  const UnitPtr unit = m.logicUnits[2];
  m.RemoveLogicUnit(unit, false);
  // RemoveLogicUnit only marks the unit. Removing the squad left its units in the list too, so all
  // four are still there.
  EXPECT_EQ(m.logicUnits.size(), 4u);
  int stepped = 0;
  struct Probe : Unit {
    using Unit::Unit;
    int* count = nullptr;
    void LogicUpdate() override { ++*count; }
  };
  auto probe = std::make_shared<Probe>(nullptr);
  probe->count = &stepped;
  m.AddLogicUnit(probe);
  m.RemoveLogicUnit(probe, false);
  f.Tick();
  EXPECT_EQ(stepped, 0) << "a unit marked before the tick is dropped before the units are stepped";
  // Four units and the probe, less the two that were marked.
  EXPECT_EQ(m.logicUnits.size(), 3u);
  EXPECT_EQ(m.removedUnits.size(), 2u);
}

TEST(BattleTick, DelayedSkillsRunOnceTheirDelayIsOverAndRetryUntilTheySucceed) {
  BattleFixture f;
  BattleManager& m = f.Begin();
  auto quick = std::make_shared<CountingSkill>(nullptr);
  // Exactly two ticks of 135. After the first, 135 is left; after the second, 0, and a delay of 0
  // already counts as over.
  quick->delayTime = Fix::FromRaw(270);
  auto stubborn = std::make_shared<CountingSkill>(nullptr);
  stubborn->answer = TreeStatus::Running;
  m.AddDelaySkill(quick);
  m.AddDelaySkill(stubborn);
  m.LogicUpdate();
  EXPECT_EQ(quick->calls, 0);
  EXPECT_EQ(stubborn->calls, 1);
  m.LogicUpdate();
  EXPECT_EQ(quick->calls, 1);
  EXPECT_EQ(m.delaySkills.size(), 1u);
  m.LogicUpdate();
  EXPECT_EQ(stubborn->calls, 3);
  // The delay keeps falling while the skill waits to succeed: 3 × -135 = -405.
  EXPECT_EQ(stubborn->delayTime.RawValue(), -405);
}

class DelayedEffect : public BattleEffect {
 public:
  int left;
  explicit DelayedEffect(int ticks) : left(ticks) {}
  // Counts calls and ignores the time passed in, so an effect made with 2 completes in its second
  // update.
  void Update(Fix) override { isComplete = --left <= 0; }
};

TEST(BattleTick, EffectsCompleteAndLeaveInTheirTick) {
  BattleFixture f;
  BattleManager& m = f.Begin();
  m.AddEffect(std::make_shared<DelayedEffect>(1));
  m.AddEffect(std::make_shared<DelayedEffect>(2));
  m.LogicUpdate();
  EXPECT_EQ(m.effects.size(), 1u);
  m.LogicUpdate();
  EXPECT_TRUE(m.effects.empty());
}

// Runs a hook from inside the unit step, so a test can change the battle while the units are being
// walked.
class SummonProbe : public Unit {
 public:
  using Unit::Unit;
  std::function<void()> onStep;
  void LogicUpdate() override {
    // Calling an empty std::function throws, so a probe without a hook does nothing.
    if (onStep) onStep();
  }
};

ActorPtr MakeSummon(BattleManager& m, int32_t index, int32_t unitIndex, Fix delay) {
  auto squad = std::make_shared<Fighter>(m.workspace());
  squad->index = index;
  squad->camp = Camp::Attacker;
  squad->summonDelay = delay;
  auto u = std::make_shared<Unit>(m.workspace());
  u->index = unitIndex;
  u->camp = Camp::Attacker;
  u->hp = 10;
  squad->SetSummonUnits({u});
  return squad;
}

TEST(BattleTick, SummonsJoinWhenTheirDelayRunsOut) {
  BattleFixture f;
  f.AddSquad(1, Camp::Attacker, {1});
  f.AddSquad(5, Camp::Defender, {5});
  BattleManager& m = f.Begin();

  // Queued during step 9 with no delay: joins at step 12 of the same tick.
  auto summoner = std::make_shared<SummonProbe>(nullptr);
  summoner->index = 2;
  summoner->onStep = [&] {
    // The hook runs every tick; the frame test keeps it from queueing another squad later on.
    if (m.frame == 1) m.AddSummonActor(MakeSummon(m, 3, 3, Fix::Zero));
  };
  m.AddLogicUnit(summoner);
  f.Tick();
  ASSERT_EQ(m.actors.size(), 3u);
  // The new squad is sorted in by index, between 1 and 5, not added at the end.
  EXPECT_EQ(m.actors[1]->index, 3);
  EXPECT_TRUE(m.summonActors.empty());
  std::vector<int32_t> logic;
  for (const auto& u : m.logicUnits) logic.push_back(u->index);
  EXPECT_EQ(logic, (std::vector<int32_t>{1, 2, 3, 5}));
  EXPECT_EQ(m.logicUnits[2]->attackRange, Fix::Zero);
  EXPECT_TRUE(m.logicUnits[2]->baseAttributeReady);

  // The default delay of 2 s: the 61st step 12 the squad sees.
  m.AddSummonActor(MakeSummon(m, 4, 4, Actor::DEFAULT_SUMMON_DELAY));
  // Two seconds are raw 8192. Sixty ticks take off 8100 and leave the squad waiting; the 61st
  // makes 8235 and lets it join.
  for (int i = 1; i <= 60; ++i) f.Tick();
  EXPECT_EQ(m.summonActors.size(), 1u);
  f.Tick();
  EXPECT_TRUE(m.summonActors.empty());
  EXPECT_EQ(m.atkActors.size(), 3u);
}

TEST(BattleTick, ArushRectanglePassRunsUntilNoUnitRushes) {
  BattleFixture f;
  f.AddSquad(1, Camp::Attacker, {1});
  BattleManager& m = f.Begin();
  // The rectangle starts away from the unit. The pass centres it on the position, so x becomes 5 -
  // 2 / 2 = 4.
  m.logicUnits[0]->rect = Rect(F(0), F(0), F(2), F(2));
  m.logicUnits[0]->pos = Vector2(F(5), F(6));
  EXPECT_TRUE(m.checkRush);
  m.LogicUpdate();
  EXPECT_EQ(m.logicUnits[0]->rect.x, F(4));
  // No unit was rushing, so this pass was the last until the flag is set again.
  EXPECT_FALSE(m.checkRush);
}

TEST(BattleTick, RushPointLiesThreeTenthsShortOfTheEdge) {
  BattleFixture f;
  f.info->battleArea = Rect(F(0), F(0), F(40), F(20));
  BattleManager& m = f.Begin();
  // h = 10, d = 10 - 10 * raw 1228 / 4096 (rounded down) = raw 40960 - 12280.
  EXPECT_EQ(m.GetRushPos(Vector2(F(3), F(1)), true), Vector2(F(3), Fix::FromRaw(40960 + 28680)));
  EXPECT_EQ(m.GetRushPos(Vector2(F(3), F(1)), false), Vector2(F(3), Fix::FromRaw(40960 - 28680)));
}

TEST(BattleTick, IsPvpByTypeAndSubType) {
  struct Case {
    BattleType type;
    SubBattleType sub;
    bool pvp;
  };
  // Gather and Siege count whatever the sub-type here, arena and city fights only against a
  // player, and Rpg not even with a player sub-type.
  const Case cases[] = {
      {BattleType::Gather, SubBattleType::Normal, true},
      {BattleType::Siege, SubBattleType::Siege, true},
      {BattleType::ArenaBattle, SubBattleType::PVP_Player, true},
      {BattleType::ArenaBattle, SubBattleType::PVP_Robot, false},
      {BattleType::FightCityGiant, SubBattleType::FightCity_Player, true},
      {BattleType::FightCitySmall, SubBattleType::FightCity_Monster, false},
      {BattleType::Rpg, SubBattleType::PVP_Player, false},
  };
  for (const Case& c : cases) {
    BattleFixture f;
    f.info->battleType = c.type;
    f.info->subBattleType = c.sub;
    EXPECT_EQ(f.Begin().IsPVP(), c.pvp) << static_cast<int>(c.type);
  }
}

}  // namespace
}  // namespace battle_test
