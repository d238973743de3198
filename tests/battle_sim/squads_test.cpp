// Squads, the squad kinds, the battle-wide target queries and the unit tree actions, on small
// hand-made battles.
#include <gtest/gtest.h>

#include <thread>

#include "battle/helper.h"
#include "unit_fixture.h"

namespace unit_test {
namespace {

Vector2 P(int32_t x, int32_t y) { return Vector2(F(x), F(y)); }

// A unit that records its kill hook and enemy-hero-die skill runs into a shared journal.
class JournalUnit : public TestUnit {
 public:
  using TestUnit::TestUnit;
  // Not owned: the vector must outlive the calls to the hook. Null turns the recording off.
  std::vector<std::string>* journal = nullptr;
  void KillEnemyAction() override {
    if (journal) journal->push_back("kill " + std::to_string(index));
  }
};

// The squads looked up here carry the index of the first unit added to them, so 10 finds the squad
// of units 10, 11 and 12. A wrong index throws, which fails the test with a message instead of
// going on with a bad reference.
Actor& SquadOf(BattleManager& m, int32_t index) {
  for (const ActorPtr& a : m.actors) {
    if (a->index == index) return *a;
  }
  throw std::runtime_error("no squad " + std::to_string(index));
}

// ---- squads ----

TEST(Squad, SelectUnitTargetPrefersTheLeastAttackedThenTheNearest) {
  struct Case {
    std::vector<int32_t> counts;  // attacker counts of the target units at x = 10, 11, 12
    int32_t chosen;               // index into them
  } cases[] = {
      {{2, 2, 1}, 2},  // only the unit below the highest count is a candidate, though farthest
      {{0, 0, 0}, 0},  // all candidates: the nearest
      {{3, 3, 3}, 0},  // all equal and above zero: all candidates again
      {{1, 0, 1}, 1},
  };
  for (const Case& c : cases) {
    UnitBattle b;
    auto me = b.Add(1, Camp::Attacker, P(5, 5));
    for (int32_t i = 0; i < 3; ++i) b.Add(10 + i, Camp::Defender, P(10 + i, 5), 10);
    BattleManager& m = b.Begin();
    Actor& own = SquadOf(m, 1);
    Actor& enemy = SquadOf(m, 10);
    for (size_t i = 0; i < 3; ++i) enemy.units[i]->attackerCount = c.counts[i];
    // The choice is made among the units of the squad's own target, so that has to be set first.
    own.target = &enemy;
    own.SelectUnitTarget(*me);
    ASSERT_EQ(me->target, enemy.units[static_cast<size_t>(c.chosen)].get());
    // Choosing also counts the chooser on the new target, which is what steers later choosers to
    // other units. In the first row the chosen count goes from 1 to 2.
    EXPECT_EQ(me->target->attackerCount, c.counts[static_cast<size_t>(c.chosen)] + 1);
  }
  {  // a tie in distance goes to the earlier unit
    UnitBattle b;
    auto me = b.Add(1, Camp::Attacker, P(10, 5));
    b.Add(10, Camp::Defender, P(12, 5), 10);
    b.Add(11, Camp::Defender, P(8, 5), 10);
    BattleManager& m = b.Begin();
    SquadOf(m, 1).target = &SquadOf(m, 10);
    // Both enemies are 2 away from x = 10, one at 12 and one at 8, so only their order in the
    // squad can decide.
    SquadOf(m, 1).SelectUnitTarget(*me);
    EXPECT_EQ(me->target->index, 10);
  }
}

// Each unit in turn takes the first enemy with the lowest attacker count; distance plays no part.
// Units 1 to 3 take 10, 11 and 12, then all counts stand at 1 and unit 4 starts over at 10.
TEST(Squad, AverageDistributionSpreadsOverTheLeastAttackedUnits) {
  UnitBattle b;
  for (int32_t i = 0; i < 4; ++i) b.Add(1 + i, Camp::Attacker, P(5 + i, 5), 1);
  // The last enemy is the nearest: the first unattacked one wins all the same.
  for (int32_t i = 0; i < 3; ++i) b.Add(10 + i, Camp::Defender, P(20 - i, 20), 10);
  BattleManager& m = b.Begin();
  Actor& own = SquadOf(m, 1);
  Actor& enemy = SquadOf(m, 10);
  own.target = &enemy;
  own.AverageDistribution();
  std::vector<int32_t> got;
  // 0 stands for no target, as no unit here has that index.
  for (const UnitPtr& u : own.units) got.push_back(u->target ? u->target->index : 0);
  EXPECT_EQ(got, (std::vector<int32_t>{10, 11, 12, 10}));
  EXPECT_EQ(enemy.units[0]->attackerCount, 2);
  // Handing out again moves each unit's count: the totals stay at one per unit.
  own.AverageDistribution();
  int32_t total = 0;
  // The sum would reach 8 if the second round added its four counts without taking back those of
  // the first.
  for (const UnitPtr& u : enemy.units) total += u->attackerCount;
  EXPECT_EQ(total, 4);
}

// For attackers the higher row number is the first row, for defenders the lower one. A squad that
// shares no column with another of its side is not first row at all, as the third case shows.
TEST(Squad, FirstRowNeedsASquadOfItsSideBeforeItAndNoneBehind) {
  struct Case {
    Camp camp;
    int32_t rowA, colA, rowB, colB;
    bool firstA, firstB;
  } cases[] = {
      {Camp::Attacker, 1, 0, 2, 0, false, true},
      {Camp::Defender, 1, 0, 2, 0, true, false},
      {Camp::Attacker, 1, 0, 2, 5, false, false},  // no column shared: both alone
      // B at column 2 overlaps A's span end, A does not overlap B: only B sees A before it.
      {Camp::Attacker, 1, 0, 2, 2, false, true},
      {Camp::Attacker, 2, 2, 1, 0, true, false},
  };
  for (const Case& c : cases) {
    UnitBattle b;
    b.Add(1, c.camp, P(5, 5));
    b.Add(2, c.camp, P(9, 5));
    b.info->armyGroups[0].groupRow = c.rowA;
    b.info->armyGroups[0].groupColumn = c.colA;
    b.info->armyGroups[1].groupRow = c.rowB;
    b.info->armyGroups[1].groupColumn = c.colB;
    // With two columns a squad at column 0 has its span end at 2, and that end still counts as
    // shared, which the last two cases rely on. The layout goes into b.info before Begin; the
    // flags are read right after it.
    for (auto& g : b.info->armyGroups) g.columnNum = 2;
    BattleManager& m = b.Begin();
    EXPECT_EQ(SquadOf(m, 1).isFirstRow, c.firstA) << c.rowA << " " << c.colA << " / " << c.rowB << " " << c.colB;
    EXPECT_EQ(SquadOf(m, 2).isFirstRow, c.firstB) << c.rowA << " " << c.colA << " / " << c.rowB << " " << c.colB;
  }
}

TEST(Squad, RuleMoveMovesTheBlockUntilInReachThenHandsOutTargets) {
  UnitBattle b;
  b.Add(1, Camp::Attacker, P(5, 5), 1);
  b.Add(2, Camp::Attacker, P(7, 5), 1);
  b.Add(10, Camp::Defender, P(6, 15), 10);
  BattleManager& m = b.Begin();
  Actor& own = SquadOf(m, 1);
  Actor& enemy = SquadOf(m, 10);
  // The block's centre is (6, 5) and the enemy stands at (6, 15), so the shift is 10 along y for
  // both units.
  own.target = &enemy;
  EXPECT_EQ(own.RuleMove(), TreeStatus::Running);
  // Each unit keeps its place in the block: its goal is its position minus the centre offset.
  EXPECT_EQ(own.units[0]->targetPos, P(5, 15));
  EXPECT_EQ(own.units[1]->targetPos, P(7, 15));
  EXPECT_TRUE(own.units[0]->moving);
  // While the squad still walks, no unit gets a target of its own.
  EXPECT_EQ(own.units[0]->target, nullptr);

  enemy.units[0]->pos = P(5, 6);  // 1 from the first unit: within its reach 1.4
  EXPECT_EQ(own.RuleMove(), TreeStatus::Success);
  // The second unit at (7, 5) is about 2.2 from the enemy, beyond 1.4, and yet it stops and gets
  // its target too: one unit in reach ends the walk for the whole block.
  for (const UnitPtr& u : own.units) {
    EXPECT_EQ(u->target, enemy.units[0].get());
    EXPECT_FALSE(u->moving);
  }

  // A target squad that cannot fight: success without moving.
  for (const UnitPtr& u : own.units) u->target = nullptr;
  enemy.units[0]->pos = P(6, 25);
  // An invincible unit is still alive but counts as no possible target, so a squad of such units
  // is taken as died off. At (6, 25) it is also out of reach: a squad still after it would have
  // started moving.
  enemy.units[0]->invincible = true;
  EXPECT_EQ(own.IsTargetDieOff(), TreeStatus::Success);
  EXPECT_EQ(own.RuleMove(), TreeStatus::Success);
  EXPECT_FALSE(own.units[0]->moving);
  EXPECT_EQ(own.units[0]->target, nullptr);
}

// With a range below 7 the walk is 7 minus the range, so range 3 walks 4. From 7 on it is the full
// 7: range 9 does not give a step back of 2. Defenders walk the same way with the sign of y
// turned.
TEST(Squad, TheStraightWalkIsSevenLessTheRangeTowardTheOtherSide) {
  struct Case {
    Camp camp;
    Fix range;
    Fix walked;  // along y
  } cases[] = {
      {Camp::Attacker, F(3), F(4)},
      {Camp::Attacker, F(9), F(7)},
      {Camp::Attacker, F(7), F(7)},
      {Camp::Defender, F(3), F(-4)},
      // Kept as the server has it: just under 7 walks almost nothing.
      {Camp::Attacker, Fix::FromFraction(69, 10), F(7) - Fix::FromFraction(69, 10)},
  };
  for (const Case& c : cases) {
    UnitBattle b;
    b.Add(1, c.camp, P(5, 15), 1);
    b.Add(2, c.camp, P(6, 15), 1);
    BattleManager& m = b.Begin();
    Actor& own = SquadOf(m, 1);
    // Only one unit's range is changed, yet both units must walk the same distance, so the block
    // keeps its shape.
    own.units[0]->attackRange = c.range;
    own.CalcLinearMotionPos();
    for (const UnitPtr& u : own.units) EXPECT_EQ(u->targetPos - u->pos, Vector2(Fix::Zero, c.walked));
    // Arrived means within 2 of the goal.
    EXPECT_EQ(own.LinearMotion(), c.walked < F(2) && c.walked > F(-2) ? TreeStatus::Success : TreeStatus::Running);
  }
}

TEST(Squad, AnEmptySquadKeepsItsCentreAndTotal) {
  UnitBattle b;
  b.Add(1, Camp::Attacker, P(4, 6), 1);
  b.Add(2, Camp::Attacker, P(6, 8), 1);
  BattleManager& m = b.Begin();
  Actor& own = SquadOf(m, 1);
  own.UpdateInfo();
  // The centre is the mean of (4, 6) and (6, 8), and the total is two units of 100 hit points.
  EXPECT_EQ(own.Center(), P(5, 7));
  EXPECT_EQ(own.totalHp, 200);
  own.units.clear();
  // With no units there is nothing to average, so the update leaves the last centre and total in
  // place. They are stale from here on: 200 hit points do not mean that the squad still has units.
  own.UpdateInfo();
  EXPECT_EQ(own.Center(), P(5, 7));
  EXPECT_EQ(own.totalHp, 200);
  EXPECT_TRUE(own.IsDieOff());
  EXPECT_FALSE(own.CanAttack());
  // True for an empty squad, since no unit is there to contradict it. Whoever needs actual flyers
  // has to check for units as well.
  EXPECT_TRUE(own.IsAllFlying());
}

TEST(Squad, TheTotalOfLargeUnitsDoesNotOverflow) {
  UnitBattle b;
  b.Add(1, Camp::Attacker, P(4, 6), 1)->hp = INT32_MAX;
  b.Add(2, Camp::Attacker, P(6, 8), 1)->hp = INT32_MAX;
  BattleManager& m = b.Begin();
  Actor& own = SquadOf(m, 1);
  // The sum is 4294967294, which needs 64 bits; in 32 bits it would come out as -2. Begin and
  // UpdateInfo both fill the total, so both are checked.
  EXPECT_EQ(own.totalHp, int64_t{2} * INT32_MAX);
  own.UpdateInfo();
  EXPECT_EQ(own.totalHp, int64_t{2} * INT32_MAX);
}

TEST(Squad, AHeroSquadsLastDeathRunsTheEnemiesHeroDieSkillsBeforeTheKillHook) {
  UnitBattle b;
  std::vector<std::string> journal;
  auto killer = b.Add<JournalUnit>(1, Camp::Attacker, P(5, 5));
  killer->journal = &journal;
  // Heroes have a list of their own in b.info rather than an army group, and Begin turns each
  // entry into a squad marked isHero.
  HeroData h;
  h.index = 5;
  h.camp = Camp::Defender;
  h.ai = "idle";
  h.unit = std::make_shared<HeroUnit>(&b.trees);
  h.unit->index = 5;
  h.unit->camp = Camp::Defender;
  h.unit->hp = 100;
  b.info->heros.push_back(h);
  auto skill = b.MakeSkill(SkillType::EnemyHeroDie);
  skill->onRun = [&](TestSkill&) {
    journal.push_back("hero-die skill");
    return TreeStatus::Success;
  };
  killer->AddOwnedSkill(skill);
  BattleManager& m = b.Begin();
  Actor& hero = SquadOf(m, 5);
  ASSERT_TRUE(hero.isHero);
  // The removal is called directly, without damage before it, so the journal holds just what
  // RemoveUnit sets off. The hero was the squad's only unit, which makes this the last death.
  hero.RemoveUnit(*hero.units[0], killer.get());
  EXPECT_EQ(journal, (std::vector<std::string>{"hero-die skill", "kill 1"}));
  EXPECT_FALSE(hero.isAlive);
  EXPECT_FALSE(hero.IsActive());
}

// ---- squad kinds ----

TEST(SquadKinds, AFlyingSquadPrefersFlyingEnemiesAndKeepsItsTargetWithoutThem) {
  UnitBattle b;
  b.Add(1, Camp::Attacker, P(5, 5));
  b.Add(10, Camp::Defender, P(6, 8));   // land, near
  b.Add(11, Camp::Defender, P(6, 25));  // made a flyer below, far
  // Groups stand in the order in which their first units were added: 0 is squad 1 and 2 is squad
  // 11. The kind of a squad follows from aiType, so it must be set before Begin.
  b.info->armyGroups[0].aiType = AIType::AirForce;
  b.info->armyGroups[2].aiType = AIType::AirForce;
  BattleManager& m = b.Begin();
  // A squad of another kind would throw std::bad_cast here, so the cast also checks that aiType
  // took effect.
  auto& air = dynamic_cast<AirForce&>(SquadOf(m, 1));
  ASSERT_TRUE(SquadOf(m, 11).isAirForce);
  air.FindNearestEnemyActor();
  // Squad 11 is about 20 away and the land squad about 3, so the preference for flyers outweighs
  // the distance.
  EXPECT_EQ(air.target, &SquadOf(m, 11));

  SquadOf(m, 11).isAirForce = false;
  // Needed because a held target alone makes FindNearestAirForce succeed, as the end of this test
  // shows. With null and no flyer left it has to fail.
  air.target = nullptr;
  EXPECT_EQ(air.FindNearestAirForce(), TreeStatus::Failure);
  air.FindNearestEnemyActor();
  EXPECT_EQ(air.target, &SquadOf(m, 10));
  // A target once held answers success even with no flying enemy.
  EXPECT_EQ(air.FindNearestAirForce(), TreeStatus::Success);
  EXPECT_EQ(air.target, &SquadOf(m, 10));
}

TEST(SquadKinds, ADefendingFlyerLooksAtNoStationOrWall) {
  for (Camp camp : {Camp::Attacker, Camp::Defender}) {
    UnitBattle b;
    b.info->subBattleType = SubBattleType::Siege;
    b.Add(1, camp, P(5, 5));
    b.info->armyGroups[0].aiType = AIType::AirForce;
    BattleManager& m = b.Begin();
    // Built without units; the one unit is pushed in by hand below.
    auto station = std::make_shared<WallStationActor>(UnitList{}, &m, &b.trees);
    station->index = 50;
    m.AddStationActor(station);
    auto unit = std::make_shared<TestUnit>(&b.trees);
    unit->pos = P(8, 20);
    station->units.push_back(unit);
    // The station had no units when it was made, so its centre has to be worked out again before a
    // search by distance can use it.
    station->UpdateInfo();
    auto& air = dynamic_cast<AirForce&>(SquadOf(m, 1));
    air.FindNearestEnemyActor();
    // The battle has no squad on the other side, so only the station or the wall could be found.
    // The attacker gets the station, the defender nothing.
    EXPECT_EQ(air.target, camp == Camp::Attacker ? station.get() : nullptr);
  }
}

TEST(SquadKinds, ShootersSearchFullPathsOnlyInASiege) {
  for (SubBattleType sub : {SubBattleType::Siege, SubBattleType::Normal}) {
    UnitBattle b;
    b.info->subBattleType = sub;
    auto u = b.Add(1, Camp::Attacker, P(5, 5));
    b.info->armyGroups[0].aiType = AIType::Shooter;
    b.Begin();
    // The flag sits on the unit, and it is read straight after Begin, with no tick between.
    EXPECT_EQ(u->findFullPath, sub == SubBattleType::Siege);
  }
}

TEST(SquadKinds, TheVirtualWallAimsAtTheLeastAttackedUsableSubUnit) {
  UnitBattle b;
  auto from = b.Add(1, Camp::Attacker, P(5, 5));
  BattleManager& m = b.Begin();
  VirtualWallActor& wall = *m.virtualWallActor;
  auto sub = [&](int32_t x, int32_t attackers, bool alive) {
    auto u = std::make_shared<TestUnit>(&b.trees);
    u->pos = P(x, 10);
    u->attackerCount = attackers;
    u->isAlive = alive;
    wall.units.push_back(u);
    return u;
  };
  auto far = sub(20, 1, true);
  auto near = sub(6, 2, true);
  // A dead sub-unit sorts first and forms the priority list alone: the nearer usable one wins.
  sub(5, 0, false);
  EXPECT_EQ(wall.GetNearestOne(*from), near.get());
  // GetNearestOne has sorted the stored list itself by attacker count: dead 0, far 1, near 2.
  // Taking away the last and the first therefore leaves far alone. In the order of insertion, near
  // would be left instead and the next check would fail.
  wall.units.pop_back();
  wall.units.erase(wall.units.begin());  // the dead one sorted first
  EXPECT_EQ(wall.GetNearestOne(*from), far.get());
}

// ---- battle-wide queries ----

TEST(BattleQueries, NearestSquadTiesGoToTheEarlierSquadAndFlyersNeedTheFlag) {
  UnitBattle b;
  auto me = b.Add(1, Camp::Attacker, P(10, 5));
  b.Add(10, Camp::Defender, P(14, 5));
  b.Add(11, Camp::Defender, P(6, 5));
  b.Add(12, Camp::Defender, P(10, 6));  // nearest, but flying
  BattleManager& m = b.Begin();
  SquadOf(m, 12).units[0]->attribute->isFly = true;
  Actor& own = SquadOf(m, 1);
  // Squads 10 and 11 are both 4 away, at x = 14 and x = 6, so the order in defActors decides.
  // Squad 12 is only 1 away but is passed over without the flag.
  EXPECT_EQ(m.FindNearestActor(own, m.defActors, false), &SquadOf(m, 10));
  EXPECT_EQ(m.FindNearestActor(own, m.defActors, true), &SquadOf(m, 12));
  EXPECT_EQ(m.FindNearestActor(own, {}, true), nullptr);
  // The same for units: the flyer only for a ranged unit.
  EXPECT_EQ(m.GetNearestSingleTarget(*me, m.defActors)->index, 10);
  me->isLongRangeAtk = true;
  EXPECT_EQ(m.GetNearestSingleTarget(*me, m.defActors)->index, 12);
}

TEST(BattleQueries, RangeIncludesTheRadiusAndItsEdge) {
  UnitBattle b;
  b.Add(1, Camp::Attacker, P(5, 5));
  auto edge = b.Add(10, Camp::Defender, P(10, 5), 10);
  auto beyond = b.Add(11, Camp::Defender, P(10, 5), 10);
  BattleManager& m = b.Begin();
  edge->radius = F(1);
  beyond->radius = F(1);
  edge->pos = P(9, 5);  // 4 away: range 3 plus radius 1
  // One raw step is 1/4096, the smallest distance that can lie outside the edge.
  beyond->pos = Vector2(F(9) + Fix::FromRaw(1), F(5));
  BattleManager::TargetList found;
  m.FindTargetsByRange(Camp::Defender, P(5, 5), F(3), found);
  EXPECT_EQ(found, (BattleManager::TargetList{edge.get()}));
  edge->isAlive = false;
  // Emptied so that the second result holds nothing from the first search.
  found.clear();
  m.FindTargetsByRange(Camp::Defender, P(5, 5), F(3), found);
  EXPECT_TRUE(found.empty());
}

TEST(BattleQueries, SecondaryTargetsStopAtNButNeverForZero) {
  UnitBattle b;
  b.Add(1, Camp::Attacker, P(5, 5));
  auto main = b.Add(10, Camp::Defender, P(10, 10), 10);
  for (int32_t i = 0; i < 3; ++i) b.Add(11 + i, Camp::Defender, P(11 + i, 10), 10);
  BattleManager& m = b.Begin();
  for (int32_t n : {0, 2, 5}) {
    BattleManager::TargetList found;
    m.FindSecondaryTargetsByRange(F(5), found, *main, n);
    // All three neighbours lie within 5 of the main target. So 0 means no limit, 2 cuts the list
    // short, and 5 is more than there are.
    EXPECT_EQ(found.size(), n == 2 ? 2u : 3u) << n;
    EXPECT_EQ(std::count(found.begin(), found.end(), main.get()), 0);
  }
  // Entries from before the call count toward n.
  BattleManager::TargetList found{main.get()};
  m.FindSecondaryTargetsByRange(F(5), found, *main, 2);
  // Just one unit was added: the entry already there is the first of the two.
  EXPECT_EQ(found.size(), 2u);
}

TEST(BattleQueries, SiegeFallbacksServeAttackersOnly) {
  for (Camp camp : {Camp::Attacker, Camp::Defender}) {
    UnitBattle b;
    b.info->subBattleType = SubBattleType::Siege;
    b.Add(1, camp, P(5, 5));
    BattleManager& m = b.Begin();
    Actor& own = SquadOf(m, 1);
    // Neither run has an enemy squad, so the result is the fallback alone.
    EXPECT_EQ(m.FindNearestEnemy(own), camp == Camp::Attacker ? m.virtualWallActor.get() : nullptr);
  }
}

TEST(BattleQueries, LargestSquadTiesGoToTheEarlierAndGiveTheUnitNearestItsCentre) {
  UnitBattle b;
  b.Add(1, Camp::Attacker, P(5, 5));
  b.Add(10, Camp::Defender, P(10, 10), 10);
  b.Add(11, Camp::Defender, P(12, 10), 10);
  b.Add(20, Camp::Defender, P(20, 10), 20);
  b.Add(21, Camp::Defender, P(21, 10), 20);
  b.info->armyGroups[2].datas[0].unit->armyType = ArmyType::Shooter;
  b.info->armyGroups[2].datas[1].unit->armyType = ArmyType::Shooter;
  BattleManager& m = b.Begin();
  // The result is a unit, not a squad. Squads 10 and 20 both have two units, so the earlier one
  // wins; its centre is (11, 10), units 10 and 11 are both 1 away from it, and again the earlier
  // one is taken.
  EXPECT_EQ(m.FindMaximumGroup(Camp::Defender)->index, 10);
  EXPECT_EQ(m.FindMaximumGroup(Camp::Defender, ArmyType::Shooter)->index, 20);
  EXPECT_EQ(m.FindMaximumGroup(Camp::Defender, ArmyType::Rider), nullptr);
  m.defActors.clear();
  EXPECT_EQ(m.FindMaximumGroup(Camp::Defender), nullptr);  // not a siege
}

TEST(BattleQueries, RandomTargetsDrawOnlyWhenTheyMustAndShuffleTheStoredOrder) {
  UnitBattle b;
  for (int32_t i = 1; i <= 4; ++i) b.Add(i, Camp::Attacker, P(i, 5));
  BattleManager& m = b.Begin();
  const auto order = [&] {
    std::vector<int32_t> out;
    for (const UnitPtr& u : m.logicUnits) out.push_back(u->index);
    return out;
  };
  const auto state = RandomState(*m.random);
  BattleManager::TargetList all;
  m.FindRandomTargets(all, 9);
  EXPECT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0]->index, 1);
  EXPECT_EQ(RandomState(*m.random), state) << "more wanted than there are: no draw";

  // A copy of the generator gives the same draws without moving the battle's own, so it foretells
  // each result. It is taken before the call and used on through the end of the test, to stay in
  // step.
  Random copy = *m.random;
  BattleManager::TargetList one;
  m.FindRandomTargets(one, 1);
  // The upper bound is exclusive, so a draw from 0 to 3 is an index into the four units.
  EXPECT_EQ(one[0], m.logicUnits[static_cast<size_t>(copy.Next(0, 4))].get());
  EXPECT_EQ(order(), (std::vector<int32_t>{1, 2, 3, 4}));

  // Two of four: the stored list itself is shuffled with four draws, one per place.
  std::vector<int32_t> expect = {1, 2, 3, 4};
  // Each place is swapped with a draw over the whole list, not just over the rest of it. A shuffle
  // with a shrinking range would give another order, and stopping after the two wanted units would
  // take fewer draws.
  for (int32_t i = 0; i < 4; ++i) std::swap(expect[static_cast<size_t>(i)], expect[static_cast<size_t>(copy.Next(0, 4))]);
  BattleManager::TargetList two;
  m.FindRandomTargets(two, 2);
  EXPECT_EQ(order(), expect);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0]->index, expect[0]);
  // Equal states show that the battle took exactly the draws replayed here: one for the single
  // target and four for the shuffle.
  EXPECT_EQ(RandomState(*m.random), RandomState(copy));
}

TEST(BattleQueries, ScriptsReachARunningBattleBetweenTicks) {
  UnitBattle b;
  b.Add(1, Camp::Attacker, P(5, 5));
  b.Add(10, Camp::Defender, P(10, 10));
  BattleManager& m = b.Begin();
  std::future<Unit*> answer;
  std::thread script([&] { answer = m.RequestMaximumGroup(Camp::Defender); });
  // Joining first makes the thread's write to answer visible here; reading it earlier would be a
  // data race.
  script.join();
  EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "answered only by a tick";
  b.Tick();
  // The tick has to have answered by now, otherwise get would block and the test would hang.
  EXPECT_EQ(answer.get()->index, 10);
  // A call still queued when the battle goes away reports a broken promise.
  std::future<Unit*> late = m.RequestHeroByTypePriority({1}, nullptr);
  // From here on m refers to a destroyed manager and must not be used; only the future is still
  // valid.
  b.manager.reset();
  EXPECT_THROW(late.get(), std::future_error);
}

// ---- unit tree actions ----

TEST(UnitActions, FireAndTheCooldownTest) {
  UnitBattle b;
  auto me = b.Add(1, Camp::Attacker, P(5, 5));
  auto enemy = b.Add(10, Camp::Defender, P(6, 5));
  auto attack = b.MakeSkill(SkillType::NormalAttack);
  me->AddOwnedSkill(attack);
  BattleManager& m = b.Begin();
  ASSERT_EQ(me->normalAttack, attack.get());
  attack->cd = F(1);
  // Puts the last use at this very moment, so the one-second cooldown has only just begun.
  attack->m_LastUseTime = m.battleTime;

  // Without a target, or unable to attack: success, nothing run.
  EXPECT_EQ(me->Fire(), TreeStatus::Success);
  me->target = enemy.get();
  me->attribute->canAttack = false;
  EXPECT_EQ(me->Fire(), TreeStatus::Success);
  EXPECT_EQ(attack->runs, 0);
  // Success from IsAtkCooldown means that the unit may attack now; Failure means that it has to
  // wait.
  EXPECT_EQ(me->IsAtkCooldown(), TreeStatus::Failure) << "falls through to the cooldown";

  me->attribute->canAttack = true;
  attack->onRun = [](TestSkill&) { return TreeStatus::Running; };
  EXPECT_EQ(me->Fire(), TreeStatus::Running);
  EXPECT_EQ(attack->runs, 1);
  EXPECT_EQ(me->IsAtkCooldown(), TreeStatus::Success) << "a running attack keeps the tree firing";

  attack->onRun = nullptr;
  EXPECT_EQ(me->Fire(), TreeStatus::Success);
  EXPECT_EQ(me->IsAtkCooldown(), TreeStatus::Failure);
  // 30 ticks make 4050 raw, still short of the 4096 of one second; the 31st brings it to 4185.
  for (int i = 0; i < 31; ++i) b.Tick();  // 31 x 135 raw: just over a second
  EXPECT_EQ(me->IsAtkCooldown(), TreeStatus::Success);
  // A pending rage check holds the attack back even though the cooldown is over.
  me->checkRage = true;
  EXPECT_EQ(me->IsAtkCooldown(), TreeStatus::Failure);
}

// In a hero squad the attack type alone decides and the long-range flag is ignored. In other
// squads either an air squad or a long-range unit may keep the flyer.
TEST(UnitActions, WhoMayKeepAFlyingTarget) {
  struct Case {
    bool heroSquad;
    UnitAtkType atkType;
    bool airSquad;
    bool longRange;
    TreeStatus alive;
  } cases[] = {
      {true, UnitAtkType::Fighter, false, false, TreeStatus::Failure},
      {true, UnitAtkType::Shooter, false, false, TreeStatus::Success},
      {true, UnitAtkType::Fighter, false, true, TreeStatus::Failure},  // a melee hero, even ranged
      {false, UnitAtkType::Fighter, false, false, TreeStatus::Failure},
      {false, UnitAtkType::Fighter, true, false, TreeStatus::Success},
      {false, UnitAtkType::Fighter, false, true, TreeStatus::Success},
  };
  for (const Case& c : cases) {
    UnitBattle b;
    auto me = b.Add(1, Camp::Attacker, P(5, 5));
    auto flyer = b.Add(10, Camp::Defender, P(6, 5));
    BattleManager& m = b.Begin();
    Actor& own = SquadOf(m, 1);
    // Set by hand after Begin, so that each row tests its flags whatever the squad was built from.
    own.isHero = c.heroSquad;
    own.isAirForce = c.airSquad;
    me->atkType = c.atkType;
    me->isLongRangeAtk = c.longRange;
    flyer->attribute->isFly = true;
    me->target = flyer.get();
    EXPECT_EQ(me->IsTargetAlive(), c.alive) << c.heroSquad << c.airSquad << c.longRange;
    // Back on the ground, flying can no longer be the reason, so the failure in every row comes
    // from the invincible flag.
    flyer->attribute->isFly = false;
    flyer->invincible = true;
    EXPECT_EQ(me->IsTargetAlive(), TreeStatus::Failure);
  }
}

TEST(UnitActions, TargetSearchesInReach) {
  UnitBattle b;
  auto me = b.Add(1, Camp::Attacker, P(5, 5));
  auto old = b.Add(10, Camp::Defender, P(5, 25));
  auto rider = b.Add(11, Camp::Defender, P(5, 9));
  BattleManager& m = b.Begin();
  rider->armyType = ArmyType::Rider;
  SquadOf(m, 11).armyType = ArmyType::Rider;
  me->attackRange = F(2);
  me->target = old.get();
  // The nearest enemy is 4 away, out of reach 2 + 0.4: the old target stays.
  me->FindTargetInAtkRange();
  EXPECT_EQ(me->target, old.get());
  // The reach is now 4.4 with the radius, and the rider at 4 lies within it.
  me->attackRange = F(4);
  me->FindTargetInAtkRange();
  EXPECT_EQ(me->target, rider.get());

  // rangeFactor 5000 halves the reach: 8 x 0.5 = 4, plus the radius.
  me->target = old.get();
  me->attackRange = F(7);
  // The reach is 7 x 0.5 + 0.4 = 3.9, just short of the rider at 4. With true a miss is a failure
  // even though the old target lives; with false the living old target is good enough.
  EXPECT_EQ(me->FindPriorTargetInAtkRange(ArmyType::Rider, true, 5000), TreeStatus::Failure);
  EXPECT_EQ(me->FindPriorTargetInAtkRange(ArmyType::Rider, false, 5000), TreeStatus::Success) << "old one alive";
  EXPECT_EQ(me->target, old.get());
  me->attackRange = F(8);
  // Now the reach is 4.4, so the rider is found and replaces the old target.
  EXPECT_EQ(me->FindPriorTargetInAtkRange(ArmyType::Rider, true, 5000), TreeStatus::Success);
  EXPECT_EQ(me->target, rider.get());
}

TEST(UnitActions, TheEnterSkillRunsUntilItsFirstSuccess) {
  UnitBattle b;
  auto me = b.Add(1, Camp::Attacker, P(5, 5));
  auto enter = b.MakeSkill(SkillType::Enter);
  me->AddOwnedSkill(enter);
  b.Begin();
  std::vector<TreeStatus> answers = {TreeStatus::Failure, TreeStatus::Running, TreeStatus::Success};
  // runs already includes the current run, so the first one reads answers[0]. There is no fourth
  // answer, so the skill must not run again after its success.
  enter->onRun = [&](TestSkill& s) { return answers[static_cast<size_t>(s.runs - 1)]; };
  for (TreeStatus expected : answers) EXPECT_EQ(me->ExecuteEnterSkill(), expected);
  // Failure and Running left the skill open for another try. After the first success the action
  // answers by itself, and the run count stays at 3.
  EXPECT_EQ(me->ExecuteEnterSkill(), TreeStatus::Success);
  EXPECT_EQ(enter->runs, 3);
}

}  // namespace
}  // namespace unit_test
