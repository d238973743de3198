// Siege units in small hand-made battles: turret shots and bullets, wall sub-units, plunder,
// the wall's fall and second life, and the siege end rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "battle_sim/battle/ports.h"
#include "battle_sim/battle/siege_units.h"
#include "fixture.h"

namespace battle_test {
namespace {

// Copies each message into a string of its own, since a string_view does not keep its text alive.
// It must be set as info->debuger before Begin to catch what is said during set-up.
class Lines : public IDebuger {
 public:
  std::vector<std::string> lines;
  void Log(std::string_view m) override { lines.emplace_back(m); }
};

// A siege with one wall (sub-units at the given points), its turrets and stationed soldiers.
struct SiegeFixture : BattleFixture {
  // The fixture shares ownership of the wall with the battle data, so a test can still look at it
  // after it has fallen.
  std::shared_ptr<WallUnit> wall;
  std::vector<std::shared_ptr<TurretUnit>> turrets;
  std::vector<std::shared_ptr<StationUnit>> soldiers;
  // The answers the bullet skills' tree gives, one per execution (Success once they run out).
  std::vector<TreeStatus> shotAnswers;
  // Index of the next answer. It moves only while answers are left, so once the list has run out
  // it no longer counts executions.
  size_t shotsRun = 0;

  // Both types are set to siege here; a test that wants another kind overwrites them before Begin.
  // The tree captures this, so a fixture must stay where it was built and not be copied or moved.
  SiegeFixture() {
    info->battleType = BattleType::Siege;
    info->subBattleType = SubBattleType::Siege;
    trees.trees["shot"] = [this](TreeAgent&) {
      return shotsRun < shotAnswers.size() ? shotAnswers[shotsRun++] : TreeStatus::Success;
    };
  }

  // Makes a new skill for each bullet, but every one runs the tree "shot", so all bullets of all
  // turrets in a fixture draw from the same shotAnswers in the order they fire.
  std::shared_ptr<BulletSkill> ShotSkill() {
    auto s = std::make_shared<BulletSkill>(&trees);
    s->LoadTree("shot");
    s->SetCurrentTree("shot");
    return s;
  }

  // Must be called before AddWall, which builds the turret group and the links between wall and
  // turrets from the list filled here. Each pair in bullets is an id and its number of rounds,
  // kept in the given order.
  std::shared_ptr<TurretUnit> AddTurret(std::vector<std::pair<int32_t, int32_t>> bullets, int32_t perShot,
                                        int32_t canAtkTime) {
    auto t = std::make_shared<TurretUnit>(&trees);
    // Turrets count up from 300, clear of the wall's 200 and the soldiers' 220 and up, so unit
    // indices do not clash as long as the groups stay small.
    t->index = 300 + static_cast<int32_t>(turrets.size());
    t->hp = 100;
    t->bulletNumOnceAtk = perShot;
    t->canAtkTime = canAtkTime;
    for (auto [id, num] : bullets) {
      auto b = std::make_shared<Bullet>();
      b->id = id;
      b->num = num;
      b->skill = ShotSkill();
      t->bullets.push_back(b);
    }
    turrets.push_back(t);
    return t;
  }

  // Puts the wall and the turrets known so far into the battle info, so it comes after AddTurret
  // and before AddSoldiers and Begin. One sub-unit is expected for each point; an empty list gives
  // a wall that has none.
  void AddWall(std::vector<std::vector<double>> points, int32_t hp = 1000) {
    wall = std::make_shared<WallUnit>(&trees);
    wall->index = 200;
    wall->configID = 9000;
    wall->hp = hp;
    ArmyGroupData g;
    g.index = 20;
    g.id = 900;
    g.camp = Camp::Defender;
    ArmyData d;
    d.unit = wall;
    d.wallHitPos = std::make_shared<WallHitPos>(std::move(points));
    g.datas.push_back(d);
    // Without turrets the group's turretGroups stays unset instead of holding an empty group.
    if (!turrets.empty()) {
      TurretGroupData tg;
      tg.index = 21;
      tg.id = 901;
      tg.camp = Camp::Defender;
      for (const auto& t : turrets) {
        ArmyData td;
        td.unit = t;
        tg.datas.push_back(td);
        // The turret gets a plain pointer while the wall holds shared ones, so the two do not keep
        // each other alive. The wall must therefore outlive the turret's use of it, which the
        // fixture's own pointer ensures.
        t->wall = wall.get();
        wall->turrets.push_back(t);
      }
      g.turretGroups = std::vector<TurretGroupData>{tg};
    }
    info->wallArmies = std::vector<ArmyGroupData>{g};
  }

  // Needs AddWall first, because it writes through wall. Each soldier goes into two places: the
  // station army, which brings him into the battle, and the wall's own list of stationed units.
  void AddSoldiers(int32_t n) {
    ArmyGroupData g;
    g.index = 22;
    g.id = 902;
    g.camp = Camp::Defender;
    for (int32_t i = 0; i < n; ++i) {
      auto s = std::make_shared<StationUnit>(&trees);
      s->index = 220 + i;
      s->hp = 50;
      ArmyData d;
      d.unit = s;
      g.datas.push_back(d);
      soldiers.push_back(s);
      wall->stationUnits.push_back(s);
    }
    info->wallStationArmies = std::vector<ArmyGroupData>{g};
  }
};

// ---- turrets ----

TEST(Turret, FiresTheFirstBulletWithRoundsForAShotAndStopsWhenNoneHas) {
  SiegeFixture f;
  // At 10 rounds a shot the first bullet, with 5, can never pay, while the second, with 20, pays
  // for exactly two shots.
  auto t = f.AddTurret({{1, 5}, {2, 20}}, 10, 100);
  f.AddWall({{10, 20}});
  BattleManager& m = f.Begin();
  auto enemy = BattleFixture::MakeUnit(f.trees, 1, Camp::Attacker);
  t->target = enemy.get();

  // Nothing has called CheckCanAtk yet, so the choice of the bullet and its skill was already made
  // during Begin.
  ASSERT_EQ(t->curBullet, t->bullets[1]);  // A has 5 of the 10 a shot needs
  EXPECT_EQ(t->normalAttack, t->bullets[1]->skill.get());
  for (int shot = 0; shot < 2; ++shot) {
    ASSERT_EQ(t->CheckCanAtk(), TreeStatus::Success);
    // Without this the second round of the loop would go from Success to Success, which counts as
    // the same attack and pays nothing.
    t->normalAttackStatus = TreeStatus::Failure;  // the cooldown between shots
    EXPECT_EQ(t->Shoot(), TreeStatus::Success);
  }
  EXPECT_EQ(t->bullets[1]->num, 0);
  EXPECT_EQ(t->bullets[0]->num, 5);
  // Bullet 2 is now empty and bullet 1 still holds 5, too few for a shot, so no bullet can be
  // chosen and both the bullet and its skill are cleared.
  EXPECT_EQ(t->CheckCanAtk(), TreeStatus::Failure);
  EXPECT_EQ(t->curBullet, nullptr);
  EXPECT_EQ(t->normalAttack, nullptr);
  // No bullet: Shoot answers success without firing.
  EXPECT_EQ(t->Shoot(), TreeStatus::Success);
  EXPECT_EQ(t->attackCount, 2);

  // The turret's group has one result line with an entry for each bullet, even one that never
  // fired. allBulletNum keeps the starting 20 while useBulletNum grows by 10 a shot to 20.
  ASSERT_EQ(m.statistics->turretInfos.size(), 1u);
  const Statistics::TurretInfo& line = *m.statistics->turretInfos[0];
  EXPECT_EQ(line.useBulletNum, 20);
  EXPECT_EQ(line.bulletInfos.at(2).useBulletNum, 20);
  EXPECT_EQ(line.bulletInfos.at(1).useBulletNum, 0);
  EXPECT_EQ(line.bulletInfos.at(2).allBulletNum, 20);
}

// The limit here is canAtkTime, 3, and not the rounds: 1000 rounds at 1 a shot would last far
// longer. Three shots leave 997, and the fourth test for an attack fails with the bullet still
// loaded.
TEST(Turret, MayShootOnlyItsNumberOfTimes) {
  SiegeFixture f;
  auto t = f.AddTurret({{1, 1000}}, 1, 3);
  f.AddWall({{10, 20}});
  f.Begin();
  auto enemy = BattleFixture::MakeUnit(f.trees, 1, Camp::Attacker);
  t->target = enemy.get();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t->CheckCanAtk(), TreeStatus::Success) << i;
    t->normalAttackStatus = TreeStatus::Failure;
    t->Shoot();
  }
  EXPECT_EQ(t->attackCount, 3);
  EXPECT_EQ(t->CheckCanAtk(), TreeStatus::Failure);
  EXPECT_EQ(t->bullets[0]->num, 997);
}

// A shot is paid when the tree turns to Running from anything else, or goes from Failure straight
// to Success. So Running, Success, Running, Success pays twice, at each Running, and the Success
// that ends a running attack is free. Paying on every Success instead would charge the third case
// twice.
TEST(Turret, PaysAShotWhenAnAttackStartsOrFinishesAtOnce) {
  using S = TreeStatus;
  struct Case {
    std::vector<S> answers;  // after the initial failure
    int32_t shots;
  };
  const std::vector<Case> cases = {
      {{S::Failure, S::Running, S::Running, S::Success}, 1},
      {{S::Failure, S::Success}, 1},
      {{S::Success, S::Success}, 1},  // the second success pays nothing
      {{S::Running, S::Success, S::Running, S::Success}, 2},
      {{S::Failure, S::Failure}, 0},
      {{S::Success, S::Failure, S::Success}, 2},
  };
  for (const Case& c : cases) {
    // Each case needs a new fixture, since the answers used, the rounds and the attack count all
    // carry over between shots.
    SiegeFixture f;
    auto t = f.AddTurret({{1, 100}}, 10, 100);
    f.AddWall({{10, 20}});
    f.Begin();
    auto enemy = BattleFixture::MakeUnit(f.trees, 1, Camp::Attacker);
    t->target = enemy.get();
    // Set after Begin, so the first Shoot of the loop below takes the first answer.
    f.shotAnswers = c.answers;
    // Shoot hands back the tree's own status unchanged, so each scripted answer must come out as
    // it went in. The 100 rounds and 100 allowed attacks are far above what any case uses.
    for (S expected : c.answers) EXPECT_EQ(t->Shoot(), expected);
    EXPECT_EQ(t->attackCount, c.shots) << ::testing::PrintToString(static_cast<int>(c.answers.size()));
    EXPECT_EQ(t->bullets[0]->num, 100 - 10 * c.shots);
  }
}

TEST(Turret, OnlyTheGroupsFirstTurretKeepsTheResultLineButEverySpendsRounds) {
  SiegeFixture f;
  auto first = f.AddTurret({{1, 30}}, 10, 5);
  auto second = f.AddTurret({{1, 30}}, 10, 5);
  f.AddWall({{10, 20}});
  BattleManager& m = f.Begin();
  auto enemy = BattleFixture::MakeUnit(f.trees, 1, Camp::Attacker);
  ASSERT_NE(first->turretInfo, nullptr);
  // Both turrets sit in one group, and only the first holds its result line. The second still pays
  // from its own bullet, 30 - 10 = 20, but the line stays at 0. useBulletNum is therefore not a
  // total over the group.
  EXPECT_EQ(second->turretInfo, nullptr);
  second->target = enemy.get();
  second->Shoot();
  EXPECT_EQ(second->bullets[0]->num, 20);
  EXPECT_EQ(second->attackCount, 1);
  EXPECT_EQ(m.statistics->turretInfos[0]->useBulletNum, 0);
}

// Leaving by ExitBattleAction and leaving by Die must end in the same state, so all checks run for
// both ways out.
TEST(Turret, LeavesTheBattleOnceAndGivesBackItsTargetsAttacker) {
  for (const bool exitFirst : {false, true}) {
    SiegeFixture f;
    auto t = f.AddTurret({{1, 30}}, 10, 5);
    f.AddWall({{10, 20}});
    BattleManager& m = f.Begin();
    auto busy = BattleFixture::MakeUnit(f.trees, 1, Camp::Attacker);
    // Stands for the turret's own claim on its target. Leaving must give back that one claim, or
    // the target would keep counting an attacker that is gone.
    busy->attackerCount = 1;
    t->target = busy.get();
    auto killer = BattleFixture::MakeUnit(f.trees, 2, Camp::Attacker);
    if (exitFirst) {
      t->ExitBattleAction();
    } else {
      t->Die(killer.get());
    }
    EXPECT_TRUE(t->isClear);
    EXPECT_FALSE(t->isAlive);
    EXPECT_FALSE(t->attribute->canAttack);
    EXPECT_EQ(busy->attackerCount, 0);
    EXPECT_EQ(t->normalAttack, nullptr);  // its skills went with it
    ASSERT_EQ(m.willRemoveActors.size(), 1u);  // the turret group is wiped out
    // The count is remembered rather than compared with a fixed number, because what matters below
    // is only that a second death does not change it.
    const int32_t dieNum = m.statistics->turretInfos[0]->dieNum;
    // Again: nothing more happens; an unattacked target stays at 0.
    busy->attackerCount = 0;
    // The target is put back so that the repeated Die has something it could release; a count of
    // -1 would show that it had been given back twice.
    t->target = busy.get();
    t->Die(killer.get());
    EXPECT_EQ(busy->attackerCount, 0);
    EXPECT_EQ(m.statistics->turretInfos[0]->dieNum, dieNum);
    EXPECT_EQ(m.willRemoveActors.size(), 1u);
    // Not a plain unit's death: no corpse knock, no death count.
    EXPECT_EQ(m.statistics->defenderDieNum, 0);
  }
}

// Shoot does not ask whether the rounds suffice; that is CheckCanAtk's work, which this test
// leaves out. Signed overflow is undefined behaviour in C++, so the subtraction must wrap in a
// defined way.
TEST(Turret, ShotsWithoutTheCanAttackTestWrapTheRoundsInsteadOfOverflowing) {
  SiegeFixture f;
  auto t = f.AddTurret({{1, INT32_MAX}}, INT32_MAX, 10);
  f.AddWall({{10, 20}});
  f.Begin();
  auto enemy = BattleFixture::MakeUnit(f.trees, 1, Camp::Attacker);
  t->target = enemy.get();
  // The rounds go from MAX to 0, then to -MAX, and the third shot would give -2 MAX = -4294967294,
  // which wraps to 2. The status is reset each time so that every shot is paid.
  for (int i = 0; i < 3; ++i) {
    t->normalAttackStatus = TreeStatus::Failure;
    t->Shoot();
  }
  EXPECT_EQ(t->attackCount, 3);
  EXPECT_EQ(t->bullets[0]->num, 2);  // MAX - 3 MAX = 2 modulo 2^32
}

// A three-way comparison for sorting: a negative answer puts the first argument in front, so
// priority 9 comes before 5, and equal priorities answer 0. Swapping the signs would make turrets
// prefer their lowest bullet.
TEST(Bullet, HigherPriorityComesFirst) {
  Bullet a, b;
  a.priority = 5;
  b.priority = 9;
  EXPECT_EQ(Bullet::SortByPriority(a, b), 1);
  EXPECT_EQ(Bullet::SortByPriority(b, a), -1);
  EXPECT_EQ(Bullet::SortByPriority(a, a), 0);
}

// ---- walls ----

TEST(Wall, SubUnitsStandForTheWallAndAreHandedOutInTurnFromTheSecond) {
  // Points with fractions show that positions are turned into fixed point exactly: 10.5 must equal
  // 21/2.
  SiegeFixture f;
  f.AddWall({{10.5, 20}, {14, 20}, {18.25, 21}});
  BattleManager& m = f.Begin();
  WallUnit& w = *f.wall;
  ASSERT_EQ(w.units.size(), 3u);
  // The battle's sub-unit counter starts at 0.
  EXPECT_EQ(w.units[0]->index, 1);
  EXPECT_EQ(w.units[2]->index, 3);
  // The counter is raised before it is given out, so three sub-units take 1 to 3 and it rests on
  // the last index used.
  EXPECT_EQ(m.virtualIndex, 3);
  EXPECT_EQ(w.units[0]->pos, Vector2(Fix::FromFraction(21, 2), F(20)));
  EXPECT_EQ(w.armyType, ArmyType::Wall);
  // The wall stands at the average of its points.
  EXPECT_EQ(w.pos, (w.units[0]->pos + w.units[1]->pos + w.units[2]->pos) / F(3));
  EXPECT_TRUE(w.rejectAllBuff && w.units[1]->rejectAllBuff);
  // The grouping squad holds the sub-units, not the wall.
  EXPECT_EQ(m.virtualWallActor->units.size(), 3u);
  // The squad keeps the wall itself in a separate list, so code that walks its units meets the
  // sub-units only.
  ASSERT_EQ(m.virtualWallActor->walls.size(), 1u);
  EXPECT_EQ(m.virtualWallActor->walls[0], &w);

  std::vector<Unit*> order;
  for (int i = 0; i < 5; ++i) order.push_back(w.GetAttackUnit());
  // The turn moves on before it answers. Starting at 0 with three sub-units, the calls give 1, 2,
  // 0, 1, 2, wrapping after the last, so attackers are spread over the wall.
  const std::vector<Unit*> expected = {w.units[1].get(), w.units[2].get(), w.units[0].get(), w.units[1].get(),
                                       w.units[2].get()};
  EXPECT_EQ(order, expected);
}

TEST(Wall, WithoutPointsAnswersForItselfAndSaysSoOnce) {
  SiegeFixture f;
  Lines log;
  f.info->debuger = &log;
  // The hit-position object exists but holds no points, which is a different input from a missing
  // object.
  f.AddWall({});
  // With no points there is no average to take, so Begin must leave this position alone rather
  // than divide by zero.
  f.wall->pos = Vector2(F(7), F(9));
  f.Begin();
  EXPECT_EQ(f.wall->GetAttackUnit(), f.wall.get());
  // Asked a second time because the message may be logged only once, however often the wall is
  // asked.
  EXPECT_EQ(f.wall->GetAttackUnit(), f.wall.get());
  EXPECT_EQ(f.wall->pos, Vector2(F(7), F(9)));
  // The point lies exactly 1 away from the wall's own position and the range is 1, so the edge
  // counts as in range.
  EXPECT_TRUE(f.wall->IsInRange(Vector2(F(7), F(10)), F(1)));
  int said = 0;
  for (const auto& l : log.lines) said += l.find("no wallHitPos") != std::string::npos;
  EXPECT_EQ(said, 1);
}

TEST(Wall, HitsOnSubUnitsReachTheWallAndAreRecordedByAttacker) {
  SiegeFixture f;
  f.AddWall({{10, 20}, {12, 20}}, 1000);
  BattleManager& m = f.Begin();
  auto a = BattleFixture::MakeUnit(f.trees, 1, Camp::Attacker);
  a->configID = 77;
  // Hurt takes a variable, and the test sets it anew before each hit so that nothing rests on what
  // the last call left in it.
  int32_t damage = 40;
  f.wall->units[0]->Hurt(damage, a.get(), nullptr);
  damage = 2;
  f.wall->units[1]->Hurt(damage, a.get(), nullptr);
  // Both hits come off the wall's own hit points, 1000 - 40 - 2 = 958. The record adds them up
  // under the attacker's configID, 77, not under its index 1.
  EXPECT_EQ(f.wall->hp, 958);
  EXPECT_EQ(f.wall->getDamage(77), 42);
  EXPECT_EQ(f.wall->getDamage(78), 0);
  EXPECT_EQ(m.statistics->defGroup[0]->hpReduce, 42);
  // Range is measured to the sub-units. (12, 22) is exactly 2 from the second one but about 2.24
  // from the wall's centre at (11, 20), so only the sub-unit brings it in. (11, 23) is about 3.16
  // from both.
  EXPECT_TRUE(f.wall->IsInRange(Vector2(F(12), F(22)), F(2)));
  EXPECT_FALSE(f.wall->IsInRange(Vector2(F(11), F(23)), F(2)));
}

// A factor given as a raw fixed-point number, where raw 4096 is 1, and the silver that one hit
// must then pay.
struct PlunderCase {
  int32_t silverFactorRaw;
  int32_t expectedSilver;
};

// Payment is damage × wall factor × the attacker's rate × the resource's factor, cut to a whole
// number and raised to 1 if it falls below. Raw 4000 is about 0.98 and becomes 1; raw 40900 is
// about 9.98 and becomes 9, not 10.
TEST(Wall, PlunderPaysAtLeastOneOfEachOfTheFirstFourPerHit) {
  // 100 × 0.5 × 2 = 100; × raw 40 is raw 4000 (below 1, raised to 1); × raw 409 is raw 40900 (9).
  for (const PlunderCase c : {PlunderCase{40, 1}, PlunderCase{409, 9}}) {
    SiegeFixture f;
    f.info->maxSliverPlunder = f.info->maxWoodPlunder = f.info->maxFoodPlunder = f.info->maxIronMinePlunder = 1000;
    // The crystal caps are open too, so the zeros checked at the end come from the missing rate
    // and not from a cap.
    f.info->maxCrystalPlunder = f.info->maxDragonCrystalPlunder = 1000;
    f.info->sliverPlunderFactor = Fix::FromRaw(c.silverFactorRaw);
    f.AddWall({{10, 20}}, 1000);
    BattleManager& m = f.Begin();
    // The hit takes 100 of 1000 hit points, so the wall stands and factor 1 applies.
    m.wallDamageFactor1 = Fix::FromFraction(1, 2);
    auto a = BattleFixture::MakeUnit(f.trees, 1, Camp::Attacker);
    a->silverPlunder = F(2);
    int32_t damage = 100;
    f.wall->units[0]->Hurt(damage, a.get(), nullptr);
    const Statistics& s = *m.statistics;
    EXPECT_EQ(s.plunderSliver, c.expectedSilver);
    // No rate, no factor: still 1 each.
    EXPECT_EQ(s.plunderWood, 1);
    EXPECT_EQ(s.plunderFood, 1);
    EXPECT_EQ(s.plunderIron, 1);
    // Without a crystal rate the crystals are never touched.
    EXPECT_EQ(s.plunderCrystal, 0);
    EXPECT_EQ(s.plunderDragonCrystal, 0);
  }
}

TEST(Wall, PlunderChoosesTheFactorByTheHitPointsBeforeTheHitAndCrystalsNeedARate) {
  SiegeFixture f;
  f.info->maxSliverPlunder = f.info->maxCrystalPlunder = f.info->maxDragonCrystalPlunder = 100000;
  f.info->sliverPlunderFactor = f.info->crystalPlunderFactor = f.info->dragonCrystalPlunderFactor = F(1);
  f.AddWall({{10, 20}}, 10);
  BattleManager& m = f.Begin();
  m.wallDamageFactor1 = F(1);
  m.wallDamageFactor2 = F(3);
  auto a = BattleFixture::MakeUnit(f.trees, 1, Camp::Attacker);
  // Only the ordinary crystal rate is set. It admits both kinds of crystal, but the dragon
  // crystals' own rate is still unset, so they get the minimum of 1 instead of 50.
  a->silverPlunder = a->crystalPlunder = F(1);
  int32_t damage = 50;  // the wall has 10: the hit still pays by factor 1, on the full 50
  f.wall->units[0]->Hurt(damage, a.get(), nullptr);
  EXPECT_EQ(m.statistics->plunderSliver, 50);
  EXPECT_EQ(m.statistics->plunderCrystal, 50);
  EXPECT_EQ(m.statistics->plunderDragonCrystal, 1);  // the rate only opens the pair
  EXPECT_TRUE(f.wall->m_IsDie);
  damage = 50;  // fallen: factor 2 (the wall takes no more hit points)
  f.wall->units[0]->Hurt(damage, a.get(), nullptr);
  // The first hit paid 50 × 1 and the second 50 × 3 = 150, together 200. A fallen wall thus still
  // pays plunder although its hit points no longer drop.
  EXPECT_EQ(m.statistics->plunderSliver, 200);
}

// The cap comes after the minimum of one: food has a cap of 0 and must stay at 0, though each hit
// would otherwise pay 1.
TEST(Wall, PlunderNeverPassesTheCapsAndIsPaidOnlyInSiegeBattles) {
  for (const BattleType type : {BattleType::Siege, BattleType::Gather}) {
    SiegeFixture f;
    f.info->battleType = type;
    // Not a multiple of the 4 paid per hit: six hits give 24, and the seventh may add only 1. A
    // check that merely refused hits past the cap would stop at 24.
    f.info->maxSliverPlunder = 25;
    f.info->maxWoodPlunder = 3;
    f.info->maxFoodPlunder = 0;
    f.info->maxIronMinePlunder = 7;
    f.info->sliverPlunderFactor = F(1);
    // Forty hits of 4 make 160, far below the hit points, so the wall stands throughout. They are
    // recorded under configID 0, as the attacker is given none.
    f.AddWall({{10, 20}}, 100000);
    BattleManager& m = f.Begin();
    m.wallDamageFactor1 = F(1);
    auto a = BattleFixture::MakeUnit(f.trees, 1, Camp::Attacker);
    a->silverPlunder = F(1);
    for (int i = 0; i < 40; ++i) {
      int32_t damage = 4;
      f.wall->units[0]->Hurt(damage, a.get(), nullptr);
      const Statistics& s = *m.statistics;
      // Checked after every hit, so that passing a cap for a moment and coming back would be
      // caught as well.
      ASSERT_LE(s.plunderSliver, 25);
      ASSERT_LE(s.plunderWood, 3);
      ASSERT_LE(s.plunderFood, 0);
      ASSERT_LE(s.plunderIron, 7);
    }
    const Statistics& s = *m.statistics;
    const bool siege = type == BattleType::Siege;
    EXPECT_EQ(s.plunderSliver, siege ? 25 : 0);
    EXPECT_EQ(s.plunderIron, siege ? 7 : 0);
    // The damage is recorded either way.
    EXPECT_EQ(f.wall->getDamage(0), 160);
  }
}

TEST(Wall, FallTakesSubUnitsSoldiersAndTurretsAndHappensOnce) {
  SiegeFixture f;
  auto t = f.AddTurret({{1, 30}}, 10, 5);
  f.AddWall({{10, 20}, {12, 20}}, 30);
  f.AddSoldiers(2);
  f.soldiers[1]->invincible = true;  // not alive for the fall: it stays
  BattleManager& m = f.Begin();
  auto a = BattleFixture::MakeUnit(f.trees, 1, Camp::Attacker);
  int32_t damage = 30;
  // The blow takes exactly the 30 hit points left, and it lands on one sub-unit, yet the whole
  // wall falls with everything on it.
  f.wall->units[1]->Hurt(damage, a.get(), nullptr);
  WallUnit& w = *f.wall;
  EXPECT_TRUE(w.m_IsDie);
  EXPECT_FALSE(w.isAlive);
  for (const auto& sub : w.units) EXPECT_FALSE(sub->isAlive);
  EXPECT_EQ(w.units.size(), 2u);  // sub-units stay in their lists
  EXPECT_FALSE(f.soldiers[0]->isAlive);
  EXPECT_TRUE(f.soldiers[1]->isAlive);
  EXPECT_TRUE(t->isClear);
  // The squad counts as wiped out while its list still holds the wall, so an empty list is no test
  // for a fallen wall.
  EXPECT_TRUE(m.wallActors[0]->IsDieOff());
  EXPECT_EQ(m.wallActors[0]->units.size(), 1u);  // the wall unit stays in its squad

  // A fallen wall does not fall again.
  f.soldiers[1]->invincible = false;
  // The soldier could now be killed, so his survival shows that a second Die stops before it
  // reaches the stationed units.
  w.Die(a.get());
  EXPECT_TRUE(f.soldiers[1]->isAlive);
}

TEST(Wall, SecondLifeRevivesSubUnitsThatCannotDieAndTheWallCannotFall) {
  SiegeFixture f;
  f.AddWall({{10, 20}, {12, 20}}, 30);
  // Becomes the defence of every sub-unit in the second life, as checked below.
  f.wall->destoryDefense = 50;
  BattleManager& m = f.Begin();
  auto a = BattleFixture::MakeUnit(f.trees, 1, Camp::Attacker);
  int32_t damage = 30;
  f.wall->units[0]->Hurt(damage, a.get(), nullptr);
  // Has to be checked before the next call: GetAliveWallActors is not a plain query but itself
  // starts the second life when no wall stands, and then returns the revived wall.
  ASSERT_TRUE(m.wallActors[0]->IsDieOff());
  // No wall standing in a siege: every wall enters its second life.
  EXPECT_EQ(m.GetAliveWallActors().size(), 1u);
  WallUnit& w = *f.wall;
  EXPECT_TRUE(w.secondLife);
  EXPECT_TRUE(m.wallActors[0]->isSecondLife);
  EXPECT_TRUE(w.isAlive);
  EXPECT_FALSE(w.m_IsDie);
  EXPECT_EQ(w.hp, 0);  // hit points are not restored
  for (const auto& sub : w.units) {
    EXPECT_TRUE(sub->isAlive);
    EXPECT_FALSE(sub->canDie);
    EXPECT_EQ(sub->defense, F(50));
  }
  // Killing blows leave everything standing.
  damage = 500;
  // The wall has 0 hit points here, so neither these nor the size of a blow can decide whether it
  // stands. Damage and direct calls to Die, on sub-unit and wall alike, must all be refused.
  w.units[1]->Hurt(damage, a.get(), nullptr);
  w.units[1]->Die(a.get());
  w.Die(a.get());
  EXPECT_TRUE(w.units[1]->isAlive);
  EXPECT_TRUE(w.isAlive);
  EXPECT_FALSE(w.m_IsDie);
}

TEST(Wall, SquadKeepsItsUnitsInTheGivenOrderAndAFixedCentre) {
  SiegeFixture f;
  f.AddWall({{10, 20}, {20, 20}}, 100);
  BattleManager& m = f.Begin();
  Actor& squad = *m.wallActors[0];
  EXPECT_EQ(squad.camp, Camp::Defender);
  const Vector2 centre = squad.Center();
  // Moving the wall and refreshing the squad would shift a centre that is worked out from the
  // units' positions; a wall squad keeps the one it had after Begin.
  f.wall->pos = Vector2(F(1), F(1));
  squad.UpdateInfo();
  EXPECT_EQ(squad.Center(), centre);
  EXPECT_FALSE(squad.isFirstRow);
}

TEST(Wall, RangeSearchesOfTheDefendersFindTheWallByItsSubUnits) {
  for (const SubBattleType sub : {SubBattleType::Siege, SubBattleType::Normal}) {
    SiegeFixture f;
    // The battle type stays Siege in both passes, so the sub-type alone decides whether walls and
    // stationed soldiers are searched.
    f.info->subBattleType = sub;
    f.AddSquad(1, Camp::Defender, {1});
    f.AddWall({{10, 20}, {30, 20}});
    f.AddSoldiers(1);
    BattleManager& m = f.Begin();
    m.defActors[0]->units[0]->pos = Vector2(F(29), F(20));
    f.soldiers[0]->pos = Vector2(F(31), F(20));
    const bool siege = sub == SubBattleType::Siege;
    // The wall's own point (the average, 20,20) is far; its second sub-unit is near.
    BattleManager::TargetList found;
    m.FindTargetsByRange(Camp::Defender, Vector2(F(30), F(21)), F(2), found);
    // The search answers with the wall itself, not with the sub-unit that was near, and in the
    // order squads, walls, soldiers. From (30, 21) the sub-unit is 1 away and the other two about
    // 1.41, all within 2.
    const std::vector<Unit*> byRange = siege ? std::vector<Unit*>{m.defActors[0]->units[0].get(), f.wall.get(), f.soldiers[0].get()}
                                             : std::vector<Unit*>{m.defActors[0]->units[0].get()};
    EXPECT_EQ(found, byRange);
    auto attacker = BattleFixture::MakeUnit(f.trees, 5, Camp::Attacker);
    // This attacker is not part of the battle, so its manager has to be set by hand before the
    // skill search.
    attacker->manager = &m;
    // At (30, 21.5) the attacker is 1.5 from the second sub-unit: a range of 2 finds the wall and
    // a range of 1 must not.
    attacker->pos = Vector2(F(30), Fix::FromFraction(43, 2));
    std::vector<Unit*> skillFound;
    SkillLogic::FindAll(*attacker, skillFound, F(2), Camp::Defender);
    const bool wallFound = std::find(skillFound.begin(), skillFound.end(), f.wall.get()) != skillFound.end();
    EXPECT_EQ(wallFound, siege);
    skillFound.clear();
    SkillLogic::FindAll(*attacker, skillFound, F(1), Camp::Defender);
    EXPECT_EQ(std::find(skillFound.begin(), skillFound.end(), f.wall.get()), skillFound.end());
  }
}

TEST(StationUnit, IgnoresKnocksAndKeepsItsPathPosition) {
  SiegeFixture f;
  f.AddWall({{10, 20}});
  f.AddSoldiers(1);
  f.Begin();
  StationUnit& s = *f.soldiers[0];
  s.pos = Vector2(F(3), F(4));
  // Differs from pos on purpose, so the check on PathToPos can tell which of the two it returns.
  s.pathPos = Vector2(F(5), F(6));
  // Both knocks are allowed by the attributes, so a refusal can only come from the station unit's
  // own actions.
  s.attribute->canKnockback = s.attribute->canKnockfly = true;
  s.KnockbackAction(F(3), Vector2(F(3), F(0)));
  s.KnockflyAction(F(3), Vector2(F(3), F(0)));
  EXPECT_FALSE(s.attribute->isKnockback);
  EXPECT_FALSE(s.attribute->isKnockfly);
  EXPECT_EQ(s.pos, Vector2(F(3), F(4)));
  EXPECT_EQ(s.PathToPos(), Vector2(F(5), F(6)));
  EXPECT_TRUE(s.isStation);
}

// ---- the end of a siege ----

TEST(SiegeEnd, FallenWallsWithCapsUnmetGoOnAndWinOnceTheCapsAreMet) {
  SiegeFixture f;
  f.info->battleTime = F(100);
  f.info->maxSliverPlunder = 30;  // the other caps are 0: met from the first hit on
  f.info->sliverPlunderFactor = F(1);
  f.AddSquad(1, Camp::Attacker, {1});
  f.AddWall({{10, 20}}, 10);
  BattleManager& m = f.Begin();
  // Equal factors make each hit pay 10 whether the wall stands or has fallen, which gives the
  // totals 10, 20 and 30.
  m.wallDamageFactor1 = m.wallDamageFactor2 = F(1);
  Unit& a = *m.atkActors[0]->units[0];
  a.silverPlunder = F(1);
  for (int32_t expected : {10, 20, 30}) {
    int32_t damage = 10;  // the first hit brings the wall down; later ones land in its second life
    f.wall->units[0]->Hurt(damage, &a, nullptr);
    ASSERT_EQ(m.statistics->plunderSliver, expected);
    const bool capsMet = expected == 30;
    // A fallen wall alone does not end the siege: at 10 and 20 silver the cap of 30 is still open
    // and the battle runs on. By the time IsGameOver has answered, the wall is in its second life
    // and can be hit again.
    EXPECT_EQ(m.IsGameOver(), capsMet ? TreeStatus::Success : TreeStatus::Running) << expected;
    EXPECT_TRUE(f.wall->secondLife);
  }
  EXPECT_EQ(m.result, BattleResult::Win);
}

TEST(SiegeEnd, AttackersWipedOutLoseAtOnce) {
  SiegeFixture f;
  f.info->battleTime = F(100);
  f.AddSquad(1, Camp::Attacker, {1});
  f.AddWall({{10, 20}}, 1000);
  BattleManager& m = f.Begin();
  f.Tick();
  // The battle must still be running before the death, or the loss below would prove nothing.
  EXPECT_EQ(m.IsGameOver(), TreeStatus::Running);
  Unit& a = *m.atkActors[0]->units[0];
  a.hp = 0;
  a.Die(nullptr);
  f.Tick();  // the wiped-out squad leaves the lists with the trees' pass
  f.RunToEnd(10);
  EXPECT_EQ(f.gameOvers, 1);
  // The clock allows 100 seconds, so ending before 2 shows that the loss comes from the wiped-out
  // attackers and not from time running out.
  EXPECT_LT(m.battleTime, F(2));
  EXPECT_EQ(m.result, BattleResult::Lose);
}

}  // namespace
}  // namespace battle_test
