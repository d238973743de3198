// Flyers: the landing-place search and what it reserves, the range tests of the strike skills,
// the stand rule in the air, the station attack and the whole take-off, dive and landing of a
// squad.
#include <gtest/gtest.h>

#include "battle/avoidance.h"
#include "unit_fixture.h"

namespace unit_test {
namespace {

// A grid finder that can be told to find no free place.
class DiveFinder : public CountingFinder {
 public:
  bool full = false;
  int nearFreeAsks = 0;
  double lastRange = 0;
  int32_t GetRangeNearFreePos(int32_t h, double cx, double cy, double range, double& fx, double& fy) override {
    ++nearFreeAsks;
    lastRange = range;
    if (full) return 0;
    return CountingFinder::GetRangeNearFreePos(h, cx, cy, range, fx, fy);
  }
};

// An air squad of flyers (index 1, 2 ...) and one ground enemy squad.
struct AirBattle : UnitBattle {
  DiveFinder diveFinder;
  std::vector<std::shared_ptr<AirForceUnit>> flyers;
  std::shared_ptr<TestUnit> enemy;

  explicit AirBattle(int flyerCount = 1, ArmyType enemyType = ArmyType::Fighter) {
    h = diveFinder.Create(1, 40, 30, 0, 0);
    for (int i = 0; i < flyerCount; ++i) {
      auto f = Add<AirForceUnit>(i + 1, Camp::Attacker, Vector2(F(5 + 2 * i), F(5)), 1);
      f->attackRange = F(1);
      flyers.push_back(f);
    }
    info->armyGroups.front().aiType = AIType::AirForce;
    enemy = Add(20, Camp::Defender, Vector2(F(20), F(20)));
    enemy->armyType = enemyType;
  }

  BattleManager& Start() {
    info->pf = &diveFinder;
    info->h = h;
    return Begin(false);
  }

  AirForce& squad() { return static_cast<AirForce&>(*flyers.front()->leader); }

  // Ticks until the condition holds (at most `limit` ticks); the ticks taken.
  template <class Cond>
  int TickUntil(Cond cond, int limit = 400) {
    int n = 0;
    while (!cond() && n < limit) {
      Tick();
      ++n;
    }
    return n;
  }
};

TEST(AirForce, DiveSearchReservesTheLandingPlace) {
  AirBattle b;
  BattleManager& m = b.Start();
  AirForceUnit& f = *b.flyers.front();
  f.targetPos = b.enemy->pos;
  f.moving = true;
  const size_t agentsBefore = m.armyRVO->AgentCount();
  const int addsBefore = b.diveFinder.adds;

  ASSERT_EQ(f.CalcDivePos(), TreeStatus::Success);
  // Half the diagonal of the 40 x 30 area.
  EXPECT_EQ(f.m_DiveAreaRadius, F(25));
  EXPECT_DOUBLE_EQ(b.diveFinder.lastRange, 25.0);
  EXPECT_TRUE(b.squad().isDiving);
  EXPECT_EQ(f.targetPos, f.divePos);
  EXPECT_LE(Vector2::DistanceSquared(f.divePos, b.enemy->pos), F(4));
  EXPECT_FALSE(f.moving);
  EXPECT_TRUE(f.mover->blocking());
  EXPECT_EQ(b.diveFinder.adds, addsBefore + 1);
  // Registered with the army simulator, blocked and put on the landing place at once.
  ASSERT_EQ(m.armyRVO->AgentCount(), agentsBefore + 1);
  EXPECT_EQ(m.armyRVO->simulator().getAgentPosition(f.mover->agentNo()), f.divePos);

  // A second search keeps the radius, registers nothing again and blocks its new place.
  m.battleArea = Rect(F(0), F(0), F(100), F(100));
  ASSERT_EQ(f.CalcDivePos(), TreeStatus::Success);
  EXPECT_EQ(f.m_DiveAreaRadius, F(25));
  EXPECT_EQ(m.armyRVO->AgentCount(), agentsBefore + 1);
  EXPECT_EQ(b.diveFinder.adds, addsBefore + 2);
}

TEST(AirForce, NoFreePlaceKeepsTryingAndChangesNothingElse) {
  AirBattle b;
  BattleManager& m = b.Start();
  AirForceUnit& f = *b.flyers.front();
  b.diveFinder.full = true;
  f.targetPos = b.enemy->pos;
  f.moving = true;
  const size_t agentsBefore = m.armyRVO->AgentCount();
  const int addsBefore = b.diveFinder.adds;
  EXPECT_EQ(f.CalcDivePos(), TreeStatus::Running);
  EXPECT_EQ(f.CalcDivePos(), TreeStatus::Running);
  EXPECT_EQ(b.diveFinder.nearFreeAsks, 2);
  EXPECT_TRUE(b.squad().isDiving);
  EXPECT_TRUE(f.moving);
  EXPECT_EQ(f.targetPos, b.enemy->pos);
  EXPECT_EQ(f.divePos, Vector2::Zero);
  EXPECT_FALSE(f.m_IsRvoEnable);
  EXPECT_EQ(m.armyRVO->AgentCount(), agentsBefore);
  EXPECT_EQ(b.diveFinder.adds, addsBefore);
}

TEST(AirForce, EnableRvoRegistersOnce) {
  AirBattle b;
  BattleManager& m = b.Start();
  AirForceUnit& f = *b.flyers.front();
  // Flyers start without avoidance agents.
  const size_t before = m.armyRVO->AgentCount();
  const int32_t idsBefore = m.rvoID;
  f.EnableRVO();
  f.EnableRVO();
  EXPECT_TRUE(f.m_IsRvoEnable);
  EXPECT_EQ(m.armyRVO->AgentCount(), before + 1);
  EXPECT_EQ(m.rvoID, idsBefore + 1);
}

TEST(AirForce, StrikeAndStationRanges) {
  AirBattle b;
  b.Start();
  AirForceUnit& f = *b.flyers.front();
  auto station = b.MakeSkill(SkillType::AttackStation, 14);
  auto strike = b.MakeSkill(SkillType::AirStrike, 12);
  station->range = F(3);
  strike->range = F(3);
  f.AddOwnedSkill(station);
  f.AddOwnedSkill(strike);
  b.enemy->radius = F(1);
  f.target = b.enemy.get();
  struct Case {
    Fix distance;
    TreeStatus station;
    TreeStatus strike;
  } cases[] = {
      {F(3), TreeStatus::Success, TreeStatus::Success},
      {F(3) + Fix::FromRaw(1), TreeStatus::Success, TreeStatus::Failure},
      // The station reach adds the target's radius; the strike's does not.
      {F(4), TreeStatus::Success, TreeStatus::Failure},
      {F(4) + Fix::FromRaw(1), TreeStatus::Failure, TreeStatus::Failure},
  };
  for (const Case& c : cases) {
    f.pos = b.enemy->pos + Vector2(c.distance, Fix::Zero);
    EXPECT_EQ(f.IsInAttackStationSkillRange(), c.station) << c.distance.ToString();
    EXPECT_EQ(f.IsInAirStrikeRange(), c.strike) << c.distance.ToString();
  }
  // Without a target or a skill there is nothing in range.
  f.target = nullptr;
  EXPECT_EQ(f.IsInAttackStationSkillRange(), TreeStatus::Failure);
  EXPECT_EQ(f.IsInAirStrikeRange(), TreeStatus::Failure);
}

TEST(AirForce, StrikeSkillsTakeTheirOwnSlots) {
  AirBattle b;
  AirForceUnit& f = *b.flyers.front();
  auto dive = b.MakeSkill(SkillType::Dive, 13);
  auto strike = b.MakeSkill(SkillType::AirStrike, 12);
  auto station = b.MakeSkill(SkillType::AttackStation, 14);
  for (auto& s : {dive, strike, station}) f.AddOwnedSkill(s);
  b.Start();
  EXPECT_EQ(f.diveSkill, dive.get());
  EXPECT_EQ(f.airStrikeSkill, strike.get());
  EXPECT_EQ(f.attackStationSkill, station.get());
  // The manager reaches the air slots too.
  for (auto& s : {dive, strike, station}) EXPECT_EQ(s->manager, b.manager.get());
  EXPECT_EQ(f.GetSkill(SkillType::AirStrike), strike.get());
  EXPECT_EQ(f.GetSkill(SkillType::Dive), nullptr);
  EXPECT_EQ(f.HasDiveSkill(), TreeStatus::Success);
  EXPECT_EQ(f.HasAirStrikeSkill(), TreeStatus::Success);

  dive->onRun = [](TestSkill&) { return TreeStatus::Running; };
  EXPECT_EQ(f.ExecuteDiveSkill(), TreeStatus::Running);
  EXPECT_EQ(f.ExecuteAirStrikeSkill(), TreeStatus::Success);
  EXPECT_EQ(dive->runs, 1);
  EXPECT_EQ(strike->runs, 1);

  // Death destroys and drops them; asking for a dropped skill is a logged failure.
  f.hp = 0;
  f.Die(nullptr);
  EXPECT_EQ(f.diveSkill, nullptr);
  EXPECT_EQ(f.airStrikeSkill, nullptr);
  EXPECT_EQ(f.attackStationSkill, nullptr);
  EXPECT_EQ(dive->workspace(), nullptr);
  EXPECT_EQ(f.ExecuteDiveSkill(), TreeStatus::Failure);
  EXPECT_EQ(f.FireStationTarget(), TreeStatus::Success);  // no target
}

TEST(AirForce, FireStationTarget) {
  AirBattle b;
  b.Start();
  AirForceUnit& f = *b.flyers.front();
  auto station = b.MakeSkill(SkillType::AttackStation, 14);
  f.AddOwnedSkill(station);
  station->onRun = [](TestSkill&) { return TreeStatus::Running; };
  EXPECT_EQ(f.FireStationTarget(), TreeStatus::Success);  // no target
  f.target = b.enemy.get();
  EXPECT_EQ(f.FireStationTarget(), TreeStatus::Running);
  f.attribute->canAttack = false;
  EXPECT_EQ(f.FireStationTarget(), TreeStatus::Success);
  EXPECT_EQ(station->runs, 1);
  // A target that became invincible is dropped.
  f.attribute->canAttack = true;
  b.enemy->invincible = true;
  EXPECT_EQ(f.FireStationTarget(), TreeStatus::Success);
  EXPECT_EQ(f.target, nullptr);
  EXPECT_EQ(station->runs, 1);
}

TEST(AirForce, TargetSearchesAndTargetPosition) {
  {  // a shooter enemy: the non-shooter search finds nothing, the shooter search moves targetPos
    AirBattle b(1, ArmyType::Shooter);
    b.info->armyGroups.back().aiType = AIType::Shooter;
    b.Start();
    AirForceUnit& f = *b.flyers.front();
    const Vector2 before(F(1), F(2));
    f.targetPos = before;
    EXPECT_EQ(f.FindNoneShooterTarget(), TreeStatus::Failure);
    EXPECT_EQ(f.targetPos, before);
    ASSERT_EQ(f.FindShooterTarget(), TreeStatus::Success);
    EXPECT_EQ(f.target, b.enemy.get());
    EXPECT_EQ(f.targetPos, b.enemy->pos);
  }
  {  // FindStationTarget keeps the target position (no stations here: it fails)
    AirBattle b;
    b.Start();
    AirForceUnit& f = *b.flyers.front();
    const Vector2 before(F(1), F(2));
    f.targetPos = before;
    ASSERT_EQ(f.FindNoneShooterTarget(), TreeStatus::Success);
    EXPECT_EQ(f.targetPos, b.enemy->pos);
    f.targetPos = before;
    b.squad().target = nullptr;
    EXPECT_EQ(f.FindStationTarget(), TreeStatus::Failure);
    EXPECT_EQ(f.targetPos, before);
    // ClearTarget drops the unit's and the squad's target.
    f.target = b.enemy.get();
    b.squad().target = b.enemy->leader;
    f.ClearTarget();
    EXPECT_EQ(f.target, nullptr);
    EXPECT_EQ(b.squad().target, nullptr);
  }
}

TEST(AirForce, SquadTakesOffDivesAndLands) {
  AirBattle b(3);
  for (auto& f : b.flyers) {
    f->attribute->airHeight = F(6);
    f->attribute->airTime = F(1);
  }
  b.Start();
  AirForce& squad = b.squad();
  for (auto& f : b.flyers) {
    EXPECT_TRUE(f->isAirForce);
    EXPECT_EQ(f->IsTakeoffStatus(), TreeStatus::Success);
    EXPECT_EQ(f->IsFlying(), TreeStatus::Success);
  }
  const int climb = b.TickUntil([&] { return b.flyers.back()->IsTakeoffStatus() == TreeStatus::Failure; });
  EXPECT_GT(climb, 20);
  EXPECT_LT(climb, 40);
  for (auto& f : b.flyers) EXPECT_EQ(f->y, F(6));

  // In the air the stand leaves the agent running: no cells are blocked.
  AirForceUnit& lead = *b.flyers.front();
  lead.target = b.enemy.get();
  lead.FlyToTarget();
  EXPECT_TRUE(lead.moving);
  const Vector2 start = lead.pos;
  b.Tick();
  EXPECT_LT(Vector2::DistanceSquared(lead.pos, b.enemy->pos), Vector2::DistanceSquared(start, b.enemy->pos));
  const int adds = b.diveFinder.adds;
  lead.StandAction();
  EXPECT_FALSE(lead.moving);
  EXPECT_FALSE(lead.mover->blocking());
  EXPECT_EQ(b.diveFinder.adds, adds);

  for (auto& f : b.flyers) {
    f->targetPos = b.enemy->pos;
    ASSERT_EQ(f->CalcDivePos(), TreeStatus::Success);
    f->Landfall(20);
    EXPECT_EQ(f->IsDiveComplete(), false);
  }
  const int descent = b.TickUntil([&] { return b.flyers.back()->IsDiveComplete(); });
  // 6 - 0.6 at 20 a second, 0.66 a tick: the last step starts within about 0.32 of the ground.
  EXPECT_EQ(descent, 9);
  for (auto& f : b.flyers) {
    EXPECT_TRUE(f->IsDiveComplete());
    EXPECT_EQ(f->y, Unit::LAND_HEIGHT);
    EXPECT_EQ(f->IsFlying(), TreeStatus::Failure);
  }
  EXPECT_EQ(squad.IsFlying(), TreeStatus::Failure);
  // The last one down made it a ground squad.
  EXPECT_FALSE(squad.isAirForce);
  EXPECT_FALSE(squad.isDiving);

  // On the ground the stand stops the agent, which blocks where the unit stands.
  b.flyers[1]->mover->blocking(false);
  b.flyers[1]->moving = true;
  b.flyers[1]->StandAction();
  EXPECT_FALSE(b.flyers[1]->moving);
  EXPECT_TRUE(b.flyers[1]->mover->blocking());
}

TEST(AirForce, FlyersFightFlyersAndALandedSquadIsAGroundTarget) {
  AirBattle b(2);
  auto foe = b.Add<AirForceUnit>(30, Camp::Defender, Vector2(F(20), F(10)), 30);
  b.info->armyGroups.back().aiType = AIType::AirForce;
  for (auto& f : b.flyers) f->attribute->airTime = F(0);  // up at once
  BattleManager& m = b.Start();
  AirForce& ours = b.squad();
  auto& theirs = static_cast<AirForce&>(*foe->leader);
  Actor& ground = *b.enemy->leader;

  ours.FindNearestEnemyActor();
  ASSERT_EQ(ours.target, &theirs);
  EXPECT_EQ(ours.IsTargetDieOff(), TreeStatus::Failure);  // a flyer can fight a flyer
  ground.target = &ours;
  EXPECT_EQ(ground.IsTargetDieOff(), TreeStatus::Success);  // a ground melee squad cannot
  EXPECT_EQ(m.FindNearestActor(ground, m.atkActors, false), nullptr);

  // No dive speed (or a negative one) lands at once instead of never (or climbing for ever).
  AirForceUnit& first = *b.flyers[0];
  AirForceUnit& second = *b.flyers[1];
  first.Landfall(0);
  b.Tick();
  EXPECT_TRUE(first.IsDiveComplete());
  EXPECT_EQ(first.y, Unit::LAND_HEIGHT);
  EXPECT_TRUE(ours.isAirForce);  // one still flies
  second.Landfall(-5);
  b.Tick();
  EXPECT_TRUE(second.IsDiveComplete());
  EXPECT_FALSE(ours.isAirForce);
  EXPECT_EQ(ground.IsTargetDieOff(), TreeStatus::Failure);
  EXPECT_EQ(m.FindNearestActor(ground, m.atkActors, false), &ours);
}

TEST(AirForce, TheLastFlyerFallingLeavesAGroundSquad) {
  AirBattle b(2);
  for (auto& f : b.flyers) f->attribute->airTime = F(0);
  b.Start();
  AirForce& squad = b.squad();
  b.flyers[0]->Landfall(0);
  b.Tick();
  ASSERT_TRUE(squad.isAirForce);
  squad.RemoveUnit(*b.flyers[1], nullptr);
  EXPECT_FALSE(squad.isAirForce);
}

TEST(AirForce, StatesAndBattleTests) {
  AirBattle b;
  BattleManager& m = b.Start();
  AirForceUnit& f = *b.flyers.front();
  f.target = b.enemy.get();
  f.BeginAirStrike();
  EXPECT_EQ(f.AirStrikeStatus(), TreeStatus::Success);
  EXPECT_EQ(f.target, nullptr);
  f.ExitAirStrikeStatus();
  EXPECT_EQ(f.AirStrikeStatus(), TreeStatus::Failure);
  f.EnterAttackStationStatus();
  EXPECT_EQ(f.IsAttackStationStatus(), TreeStatus::Success);
  f.ExitAttackStationStatus();
  EXPECT_EQ(f.IsAttackStationStatus(), TreeStatus::Failure);
  EXPECT_EQ(f.IsAttaker(), TreeStatus::Success);
  EXPECT_EQ(f.IsSiegeBattle(), TreeStatus::Failure);
  m.subBattleType = SubBattleType::Siege;
  EXPECT_EQ(f.IsSiegeBattle(), TreeStatus::Success);
  EXPECT_EQ(f.HasDiveSkill(), TreeStatus::Failure);
}

TEST(AirForce, DiveToTargetHeadsForTheLandingPlace) {
  AirBattle b(1);
  b.flyers[0]->attribute->airHeight = F(6);
  b.flyers[0]->attribute->airTime = Fix::Zero;  // instant take-off
  b.Start();
  AirForceUnit& f = *b.flyers.front();
  b.TickUntil([&] { return f.IsTakeoffStatus() == TreeStatus::Failure; });
  f.targetPos = b.enemy->pos;
  ASSERT_EQ(f.CalcDivePos(), TreeStatus::Success);
  auto skill = std::make_shared<TestSkill>(&b.trees);
  skill->performer = &f;
  skill->manager = b.manager.get();
  f.targetPos = Vector2::Zero;
  skill->DiveToTarget(30);
  EXPECT_EQ(f.targetPos, f.divePos);
  EXPECT_TRUE(f.attribute->isDive);
  EXPECT_EQ(f.attribute->diveSpeed, 30);
  EXPECT_EQ(skill->WaitDiveComplete(), TreeStatus::Running);
  b.TickUntil([&] { return f.IsDiveComplete(); });
  EXPECT_EQ(skill->WaitDiveComplete(), TreeStatus::Success);
}

}  // namespace
}  // namespace unit_test
