/*
 * Follows rage skill casts from the request to the cast and into the record. Requests are queued
 * in skillCasts for the next frame, LogicUpdate fires those that are due, and successful casts of
 * a manual battle are written to the statistics; a manual replay loads its queue from such a
 * record instead. Caster replaces the real skill, so the tests see the order and the flag of each
 * call.
 */
#include <gtest/gtest.h>

#include <thread>

#include "fixture.h"

namespace battle_test {
namespace {

class Caster : public HeroUnit {
 public:
  using HeroUnit::HeroUnit;
  TreeStatus answer = TreeStatus::Success;
  std::vector<std::pair<int32_t, bool>>* log = nullptr;
  // The call is logged before the answer is given, so a failing cast also shows up in casts.
  TreeStatus BeginCastRage(bool ignore) override {
    if (log) log->emplace_back(configID, ignore);
    return answer;
  }
};

struct RageFixture : BattleFixture {
  std::vector<std::pair<int32_t, bool>> casts;
  // Works like AddHero but puts in a Caster; configID is the hero id that the records use.
  std::shared_ptr<Caster> Hero(int32_t index, int32_t configID) {
    HeroData d;
    d.index = index;
    d.camp = Camp::Attacker;
    d.ai = "idle";
    auto hero = std::make_shared<Caster>(&trees);
    hero->index = index;
    hero->hp = 10;
    hero->configID = configID;
    hero->log = &casts;
    d.unit = hero;
    info->heros.push_back(d);
    return hero;
  }
  // Rpg battles are manual, so their casts are recorded; tests that need the opposite switch to
  // Monster.
  RageFixture() { info->battleType = BattleType::Rpg; }
};

std::vector<int32_t> RecordedIndexes(const Statistics& s) {
  std::vector<int32_t> out;
  // Packs hero and index into one number: hero 12 with index 1 gives 1201.
  for (const auto& r : s.rageSkillCastInfos) out.push_back(r.heroID * 100 + r.index);
  return out;
}

TEST(RageCasts, SameFrameCastsFireLastQueuedFirstAndDeadOrFailedOnesAreNotRecorded) {
  RageFixture f;
  auto a = f.Hero(1, 11);
  auto b = f.Hero(2, 12);
  auto dead = f.Hero(3, 13);
  auto failing = f.Hero(4, 14);
  failing->answer = TreeStatus::Failure;
  BattleManager& m = f.Begin();
  m.BeginRageSkill(*a);
  m.BeginRageSkill(*dead);
  m.BeginRageSkill(*failing);
  m.BeginRageSkill(*b);
  // Set after queueing, so the check for life has to happen when the cast fires.
  dead->isAlive = false;
  m.LogicUpdate();
  EXPECT_EQ(f.casts, (std::vector<std::pair<int32_t, bool>>{{12, false}, {14, false}, {11, false}}));
  // b first (index 1), failing used index 2 without a record, a got 3; the dead hero none.
  EXPECT_EQ(RecordedIndexes(*m.statistics), (std::vector<int32_t>{1201, 1103}));
  EXPECT_TRUE(m.skillCasts.empty());
  EXPECT_EQ(m.statistics->rageSkillCastInfos[0].frame, 1);
}

TEST(RageCasts, ManualCastingSetsTheIgnoreTargetsFlag) {
  RageFixture f;
  auto a = f.Hero(1, 11);
  BattleManager& m = f.Begin();
  m.SetAutoRageSkill(false);
  m.BeginRageSkill(*a);
  m.LogicUpdate();
  EXPECT_EQ(f.casts, (std::vector<std::pair<int32_t, bool>>{{11, true}}));
}

TEST(RageCasts, ACastQueuedDuringATickFiresInTheNextAndPassedFramesNeverFire) {
  RageFixture f;
  auto a = f.Hero(1, 11);
  BattleManager& m = f.Begin();
  m.LogicUpdate();  // frame 1
  // Frame 1 is already done, so this entry can no longer come due; the request below it is queued
  // for frame 2 and fires.
  RageSkillCastInfo late{a.get(), 1, false};
  m.AddSkillCastInfo(late);
  m.BeginRageSkill(*a);  // frame 2
  m.LogicUpdate();
  EXPECT_EQ(f.casts.size(), 1u);
  ASSERT_EQ(m.skillCasts.size(), 1u) << "a cast whose frame has passed stays";
  EXPECT_EQ(m.skillCasts[0].frame, 1);
}

TEST(RageCasts, ReplaysIgnoreHandRequestsAndFireTheRecordedCastsAsTheyFired) {
  RageFixture f;
  f.info->isPlayBack = true;
  auto a = f.Hero(1, 11);
  auto b = f.Hero(2, 12);
  // Recorded in firing order: two casts of frame 2, then one of frame 3.
  f.info->rageSkillCastInfos.push_back({12, 1, 2, true});
  // The fields are hero, index, frame and ignore flag. Within a frame the queue fires its last
  // entry first, so loading has to turn casts of equal frames round for hero 12 to come before
  // hero 11 again.
  f.info->rageSkillCastInfos.push_back({11, 2, 2, false});
  f.info->rageSkillCastInfos.push_back({11, 3, 3, true});
  BattleManager& m = f.Begin();
  EXPECT_FALSE(m.isAutoCastRageSkill());
  m.SetAutoRageSkill(true);
  EXPECT_FALSE(m.isAutoCastRageSkill());
  m.BeginRageSkill(*a);
  // Still the three loaded casts: the hand request added nothing.
  EXPECT_EQ(m.skillCasts.size(), 3u);
  for (int i = 0; i < 3; ++i) m.LogicUpdate();
  // The same order, flags and indexes as the recorded battle.
  EXPECT_EQ(f.casts, (std::vector<std::pair<int32_t, bool>>{{12, true}, {11, false}, {11, true}}));
  EXPECT_EQ(RecordedIndexes(*m.statistics), (std::vector<int32_t>{1201, 1102, 1103}));
  EXPECT_FALSE(m.statistics->rageSkillCastInfos[1].isIgnoreHaveTargets);
}

TEST(RageCasts, AReplayOfANonManualBattleCastsAsItsTreesAsk) {
  RageFixture f;
  f.info->battleType = BattleType::Monster;
  f.info->isPlayBack = true;
  auto a = f.Hero(1, 11);
  BattleManager& m = f.Begin();
  m.BeginRageSkill(*a);
  m.LogicUpdate();
  // As in the recorded battle: a cast without targets is not carried out by force.
  EXPECT_EQ(f.casts, (std::vector<std::pair<int32_t, bool>>{{11, false}}));
}

TEST(RageCasts, RequestsFromAnotherThreadFireInTheNextTickInRequestOrder) {
  RageFixture f;
  auto a = f.Hero(1, 11);
  auto b = f.Hero(2, 12);
  BattleManager& m = f.Begin();
  // The hero's own request asks for full rage.
  a->rage = b->rage = Fix::FromInt(HeroUnit::MAX_RAGE);
  std::thread main([&] {
    m.RequestRageSkill(*a);
    m.RequestRageSkill(*b);
  });
  // Joining first puts both requests before the tick.
  main.join();
  m.LogicUpdate();
  // Both queued for frame 1 in request order, so they fire b then a.
  EXPECT_EQ(f.casts, (std::vector<std::pair<int32_t, bool>>{{12, false}, {11, false}}));
}

TEST(RageCasts, NonManualBattlesCastButRecordNothing) {
  RageFixture f;
  f.info->battleType = BattleType::Monster;
  auto a = f.Hero(1, 11);
  BattleManager& m = f.Begin();
  // Auto is switched off as in the manual test above, but here the flag stays false and the record
  // empty, because Monster is not a manual type.
  m.SetAutoRageSkill(false);
  m.BeginRageSkill(*a);
  m.LogicUpdate();
  EXPECT_EQ(f.casts, (std::vector<std::pair<int32_t, bool>>{{11, false}}));
  EXPECT_TRUE(m.statistics->rageSkillCastInfos.empty());
}

}  // namespace
}  // namespace battle_test
