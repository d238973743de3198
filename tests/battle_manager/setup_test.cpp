/*
 * Checks what set-up makes of a BattleInfo before the first frame: sorted lists, base attributes,
 * avoidance agents, border obstacles, hp bars and error texts. Most tests arrange info through the
 * fixture, call Begin and read the manager without ticking; the attribute test calls LogicMain
 * directly on bare units. The order of the input does not carry over, as lists come out sorted by
 * index, and positions such as defGroup[1] rest on that.
 */
#include <gtest/gtest.h>

#include "battle_sim/battle/move_agent.h"
#include "battle_sim/battle/ports.h"
#include "fixture.h"

namespace battle_test {
namespace {

std::vector<int32_t> Indexes(const ActorList& list) {
  std::vector<int32_t> out;
  for (const auto& a : list) out.push_back(a->index);
  return out;
}

TEST(BattleSetup, SquadsOfAnyOrderEndSortedByIndexAndWallsStayOutOfTheCampLists) {
  BattleFixture f;
  f.AddSquad(7, Camp::Defender, {70, 71});
  f.AddSquad(2, Camp::Attacker, {20});
  f.AddHero(5, Camp::Attacker, 50, 1);
  f.AddHero(1, Camp::Defender, 10, 2);
  ArmyGroupData wall;
  wall.index = 4;
  wall.camp = Camp::Defender;
  ArmyData wd;
  wd.unit = std::make_shared<WallUnit>(&f.trees);
  wd.unit->index = 40;
  wall.datas.push_back(wd);
  TurretGroupData turrets;
  turrets.index = 9;
  turrets.camp = Camp::Defender;
  for (int32_t i : {91, 90}) {
    ArmyData td;
    auto t = std::make_shared<TurretUnit>(&f.trees);
    t->index = i;
    for (auto [id, num] : {std::pair{3, 10}, std::pair{4, 5}}) {
      auto b = std::make_shared<Bullet>();
      b->id = id;
      b->num = num;
      t->bullets.push_back(b);
    }
    td.unit = t;
    turrets.datas.push_back(td);
  }
  TurretGroupData second = turrets;
  second.index = 3;
  // The copy shares its turrets with the first station, so its list is emptied; otherwise units 90
  // and 91 would stand in both.
  second.datas = {};
  ArmyData one;
  one.unit = std::make_shared<TurretUnit>(&f.trees);
  one.unit->index = 30;
  second.datas.push_back(one);
  // The stations hang under the wall rather than in a list of their own. They are given as 9, 3
  // and have to come out as 3, 9.
  wall.turretGroups = std::vector<TurretGroupData>{turrets, second};
  f.info->wallArmies = std::vector<ArmyGroupData>{wall};

  BattleManager& m = f.Begin();
  EXPECT_EQ(Indexes(m.actors), (std::vector<int32_t>{1, 2, 3, 4, 5, 7, 9}));
  EXPECT_EQ(Indexes(m.atkActors), (std::vector<int32_t>{2, 5}));
  EXPECT_EQ(Indexes(m.defActors), (std::vector<int32_t>{1, 7}));
  EXPECT_EQ(Indexes(m.wallActors), (std::vector<int32_t>{4}));
  EXPECT_EQ(Indexes(m.wallStationActors), (std::vector<int32_t>{3, 9}));
  std::vector<int32_t> logic;
  for (const auto& u : m.logicUnits) logic.push_back(u->index);
  EXPECT_EQ(logic, (std::vector<int32_t>{10, 20, 30, 40, 50, 70, 71, 90, 91}));
  for (const auto& s : m.wallStationActors) {
    for (const auto& u : s->units) EXPECT_EQ(u->armyType, ArmyType::Turret);
  }
  // Stations start their units' trees; nothing else does at set-up.
  EXPECT_EQ(m.units.size(), 3u);

  const Statistics& st = *m.statistics;
  ASSERT_EQ(st.turretInfos.size(), 2u);
  EXPECT_EQ(st.turretInfos[1]->bulletInfos.at(3).allBulletNum, 10);
  // The record is split differently from defActors: the wall has a line of its own between 1 and
  // 7, which makes it defGroup[1], while stations 3 and 9 have no line here.
  std::vector<int32_t> defLines;
  for (const auto& l : st.defGroup) defLines.push_back(l->groupId);
  EXPECT_EQ(defLines, (std::vector<int32_t>{1, 4, 7}));
  EXPECT_TRUE(st.defGroup[1]->isWall);
  ASSERT_EQ(st.atkGroup.size(), 2u);
  EXPECT_TRUE(st.atkGroup[1]->isHero);
}

TEST(BattleSetup, BaseAttributesFollowTheArmyTypeAndRunOncePerUnit) {
  struct Case {
    ArmyType type;
    bool station;
    UnitAtkType atk;
    bool longRange;
    int32_t sub;
  };
  // A station adds 100 to sub, so Master gives 104 where its neighbours give 3 and 5. Attack type
  // and long range are separate, as Vehicles shows: it counts as a Shooter but not as long range.
  const Case cases[] = {
      {ArmyType::Fighter, false, UnitAtkType::Fighter, false, 1},
      {ArmyType::Shooter, false, UnitAtkType::Shooter, true, 2},
      {ArmyType::Rider, false, UnitAtkType::Fighter, false, 3},
      {ArmyType::Master, true, UnitAtkType::Shooter, true, 104},
      {ArmyType::Vehicles, false, UnitAtkType::Shooter, false, 5},
      {ArmyType::AirForce, false, UnitAtkType::Shooter, false, 6},
      {ArmyType::Summon, false, UnitAtkType::Fighter, false, 7},
      {ArmyType::Wall, false, UnitAtkType::Shooter, false, 9},
      {ArmyType::Turret, false, UnitAtkType::Shooter, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    Unit u(nullptr);
    u.armyType = c.type;
    u.isStation = c.station;
    u.attackRange = F(3);
    u.radius = F(1);
    u.hp = 80;
    LogicMain::InitBaseAttribute(u);
    // The radius is added to the range, 3 + 1 = 4, and the square is taken from that sum, so it is
    // 16 and not 9.
    EXPECT_EQ(u.attackRange, F(4));
    EXPECT_EQ(u.attackRangeSquare, F(16));
    EXPECT_EQ(u.attribute->baseAttackRange, F(4));
    EXPECT_EQ(u.attribute->baseHp, 80);
    EXPECT_EQ(u.atkType, c.atk);
    EXPECT_EQ(u.isLongRangeAtk, c.longRange);
    EXPECT_EQ(u.subArmyType, c.sub);
  }
#ifdef NDEBUG
  Unit twice(nullptr);
  twice.attackRange = F(3);
  twice.radius = F(1);
  LogicMain::InitBaseAttribute(twice);
  // With NDEBUG the second call must change nothing; adding the radius again would give 5.
  LogicMain::InitBaseAttribute(twice);
  EXPECT_EQ(twice.attackRange, F(4));
#else
  Unit twice(nullptr);
  LogicMain::InitBaseAttribute(twice);
  EXPECT_DEATH(LogicMain::InitBaseAttribute(twice), "once per unit");
#endif
}

TEST(BattleSetup, AHeroKeepsTheAttackTypeItsFactoryGave) {
  BattleFixture f;
  auto hero = f.AddHero(1, Camp::Attacker, 10, 1);
  // For a plain unit this army type would set atkType to Shooter. A hero keeps the value it came
  // with, while isLongRangeAtk still follows the army type.
  hero->armyType = ArmyType::Shooter;
  hero->atkType = UnitAtkType::Fighter;
  f.Begin();
  EXPECT_EQ(hero->atkType, UnitAtkType::Fighter);
  EXPECT_TRUE(hero->isLongRangeAtk);
}

TEST(BattleSetup, AirSquadsStartOnTheGroundWithoutAvoidanceAgents) {
  BattleFixture f;
  f.AddSquad(1, Camp::Attacker, {1, 2}).aiType = AIType::AirForce;
  f.AddSquad(2, Camp::Defender, {3});
  BattleManager& m = f.Begin();
  EXPECT_TRUE(m.actors[0]->isAirForce);
  for (const auto& u : m.actors[0]->units) {
    EXPECT_EQ(u->y, Unit::LAND_HEIGHT);
    // 0 means no agent. Numbers start at 1, so the single ground unit gets 1 and armyRVO counts
    // one agent.
    EXPECT_EQ(u->mover->agentNo(), 0);
  }
  EXPECT_EQ(m.actors[1]->units[0]->mover->agentNo(), 1);
  EXPECT_EQ(m.armyRVO->AgentCount(), 1u);
  EXPECT_EQ(m.heroRVO->AgentCount(), 0u);
}

TEST(BattleSetup, BorderBandsCloseTheAreaInBothSimulators) {
  BattleFixture f;
  f.info->battleArea = Rect(F(1), F(2), F(40), F(30));
  BattleManager& m = f.Begin();
  const std::vector<Vector2> vertices = m.heroRVO->ObstacleVertices();
  ASSERT_EQ(vertices.size(), 16u);
  EXPECT_EQ(vertices, m.armyRVO->ObstacleVertices());
  // Four bands of four corners make the 16 vertices, and the third band is the bottom one. With
  // origin (1, 2) and a width of 40 it runs from x 1 to 41 and reaches 10 down, from y 2 to -8.
  // The corners go counterclockwise with y upward, and their order is part of the check.
  const std::vector<Vector2> bottom(vertices.begin() + 8, vertices.begin() + 12);
  EXPECT_EQ(bottom, (std::vector<Vector2>{{F(1), F(2)}, {F(1), F(-8)}, {F(41), F(-8)}, {F(41), F(2)}}));
  // The simulators step 270 raw, which is two logic frames of 135.
  EXPECT_EQ(m.heroRVO->TimeStep().RawValue(), 270);
}

TEST(BattleSetup, SetupErrorsKeepTheirTexts) {
  struct Case {
    std::function<void(BattleFixture&)> arrange;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[](BattleFixture& f) { f.AddSquad(1, Camp::Attacker, {1}, "squad/missing").id = 7; },
       "无法加载部队的行为 Figher squad/missing 7"},
      {[](BattleFixture& f) {
         auto& g = f.AddSquad(1, Camp::Attacker, {1}, "squad/nope");
         g.aiType = AIType::Shooter;
         g.id = 3;
       },
       "无法加载部队的行为 Shooter squad/nope 3"},
      {[](BattleFixture& f) {
         f.AddHero(1, Camp::Attacker, 1, 1);
         f.info->heros[0].ai = "hero/none";
       },
       "无法加载英雄的行为hero/none"},
      {[](BattleFixture& f) { f.AddSquad(1, Camp::Attacker, {1}).aiType = static_cast<AIType>(4); }, "unknown AI type 4"},
      {[](BattleFixture& f) {
         f.info->battleType = BattleType::Rpg;
         f.info->isPlayBack = true;
         f.AddHero(1, Camp::Attacker, 1, 11);
         f.AddHero(2, Camp::Defender, 2, 11);
         // Recorded casts name their hero by config id, so two heroes with 11 leave this cast
         // without a clear owner. The list is read only in manual replays, hence Rpg with
         // isPlayBack.
         f.info->rageSkillCastInfos.push_back({11, 1, 5, false});
       },
       "two heroes with config id 11"},
      {[](BattleFixture& f) {
         f.info->battleType = BattleType::Rpg;
         f.info->isPlayBack = true;
         f.AddHero(1, Camp::Attacker, 1, 11);
         f.info->rageSkillCastInfos.push_back({12, 1, 5, false});
       },
       "recorded hero 12 is not on the field"},
  };
  for (const Case& c : cases) {
    BattleFixture f;
    c.arrange(f);
    try {
      f.Begin();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const SetupError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

class RecordingBar : public IHpBar {
 public:
  std::vector<int32_t> squads;
  void SetActor(Actor* actor) override { squads.push_back(actor->index); }
};

TEST(BattleSetup, HpBarsLearnTheirSquadsAndNullBarsAreSkipped) {
  BattleFixture f;
  RecordingBar bar;
  f.AddSquad(3, Camp::Attacker, {3}).hpBar = &bar;
  f.AddSquad(4, Camp::Defender, {4});
  f.AddHero(1, Camp::Attacker, 1, 1);
  f.info->heros[0].hpBar = &bar;
  f.Begin();
  // Bars are told in index order, so hero 1 comes before squad 3 although it was added last; squad
  // 4 has no bar and leaves no entry.
  EXPECT_EQ(bar.squads, (std::vector<int32_t>{1, 3}));
}

TEST(BattleSetup, AReplayOfANonManualBattleIgnoresTheCastList) {
  BattleFixture f;
  f.info->isPlayBack = true;  // Monster: not manual
  f.AddHero(1, Camp::Attacker, 1, 11);
  // Hero 99 is not on the field, which would be a set-up error in a manual replay; here Begin must
  // neither throw nor queue the cast.
  f.info->rageSkillCastInfos.push_back({99, 1, 5, false});
  EXPECT_TRUE(f.Begin().skillCasts.empty());
}

}  // namespace
}  // namespace battle_test
