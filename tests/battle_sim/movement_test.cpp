// Unit movement: agents, grid paths, knocks, rush and its collisions, flight, and the state
// hash of the walking fixtures (the same on every run and on parallel threads).
#include <gtest/gtest.h>

#include <thread>

#include "battle_sim/battle/collision_detection.h"
#include "battle/helper.h"
#include "unit_fixture.h"

namespace unit_test {
namespace {

uint64_t Mix(uint64_t h, int64_t v) {
  h ^= static_cast<uint64_t>(v);
  return h * 1099511628211ull;
}

uint64_t StateHash(const BattleManager& m) {
  uint64_t h = 1469598103934665603ull;
  h = Mix(h, m.frame);
  for (const UnitPtr& u : m.logicUnits) {
    h = Mix(h, u->pos.x.RawValue());
    h = Mix(h, u->pos.y.RawValue());
    h = Mix(h, u->hp);
    h = Mix(h, u->moving);
    h = Mix(h, u->pathLen);
  }
  for (int64_t v : RandomState(*m.random)) h = Mix(h, v);
  return h;
}

// A walker behind a line of blocked cells from its target (x = 10, y 5 to 24).
struct WallDetour {
  UnitBattle b;
  std::shared_ptr<TestUnit> walker;
  std::shared_ptr<TestUnit> goal;
  int ticks = 0;
  bool crossedBlock = false;

  explicit WallDetour(int32_t seed = 11) : b(seed) {
    walker = b.Add(1, Camp::Attacker, Vector2(F(4), F(15)));
    goal = b.Add(2, Camp::Defender, Vector2(F(16), F(15)));
    for (int y = 5; y < 25; ++y) b.finder.AddBlockByPos(b.h, 10.5, y + 0.5, 0);
    b.Begin();
    walker->SetTarget(goal.get());
    goal->StandAction();
  }

  // The tree's part: search, follow, stand once in reach.
  void Run(int limit) {
    for (; ticks < limit; ++ticks) {
      if (walker->IsInAttackRange()) {
        if (walker->moving) walker->StandAction();
        break;
      }
      walker->mover->Navigate();
      b.Tick();
      const Fix x = walker->pos.x;
      if (x > F(10) + Fix::FromFraction(1, 10) && x < F(11) - Fix::FromFraction(1, 10) && walker->pos.y > F(6) &&
          walker->pos.y < F(24)) {  // the finder's paths may cut the corners of the line's end cells
        crossedBlock = true;
      }
    }
  }
};

TEST(Movement, WalksRoundTheBlockedCellsAndStops) {
  WallDetour w;
  w.Run(3000);
  EXPECT_TRUE(w.walker->IsInAttackRange()) << w.walker->pos.ToString();
  EXPECT_FALSE(w.crossedBlock);
  EXPECT_FALSE(w.walker->moving);
  EXPECT_TRUE(w.walker->mover->blocking());
  // Standing again blocks nothing more.
  const int adds = w.b.finder.adds;
  w.walker->StandAction();
  EXPECT_EQ(w.b.finder.adds, adds);
}

TEST(Movement, StateHashIsTheSameOnRerunsAndThreads) {
  auto run = [](int32_t seed) {
    WallDetour w(seed);
    w.Run(400);
    return StateHash(*w.b.manager);
  };
  const uint64_t first = run(11);
  // Pinned: the same on every compiler and optimisation level (the four-build check).
  EXPECT_EQ(first, 0x65dfd4b481e3c2e3ull) << std::hex << first;
  EXPECT_EQ(run(11), first);
  std::vector<uint64_t> sequential, parallel(8);
  for (int i = 0; i < 8; ++i) sequential.push_back(run(11 + i));
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { parallel[i] = run(11 + i); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(parallel, sequential);
}

TEST(Movement, StopAndRunBlockOnce) {
  UnitBattle b;
  auto u = b.Add(1, Camp::Attacker, Vector2(F(5), F(5)));
  b.Begin();
  const int adds = b.finder.adds;
  u->StandAction();
  u->StandAction();
  EXPECT_EQ(b.finder.adds, adds + 1);
  u->attribute->canMove = false;
  u->MoveAction();
  EXPECT_FALSE(u->moving);
  EXPECT_TRUE(u->mover->blocking());
  u->attribute->canMove = true;
  u->MoveAction();
  EXPECT_TRUE(u->moving);
  EXPECT_FALSE(u->mover->blocking());
}

TEST(Movement, ScriptedPaths) {
  {  // one point: run to it; a target still out of reach is chosen again
    UnitBattle b;
    auto u = b.Add(1, Camp::Attacker, Vector2(F(5), F(5)));
    auto t = b.Add(2, Camp::Defender, Vector2(F(30), F(5)));
    b.Begin();
    u->SetTarget(t.get());
    b.finder.scripted = {7.5, 5.25};
    u->InnerFindPath(t->pos);
    EXPECT_EQ(u->pathLen, 2);
    EXPECT_EQ(u->targetPos, Vector2(Fix::FromDouble(7.5), Fix::FromDouble(5.25)));
    EXPECT_TRUE(u->moving);
    EXPECT_EQ(u->nearestChoices, 1);
    // A full-path search drops the target instead.
    u->InnerFindFullPath(t->pos);
    EXPECT_EQ(u->target, nullptr);
    EXPECT_EQ(u->nearestChoices, 1);
  }
  {  // a blocked waypoint: stand the first time, search again the second
    UnitBattle b;
    auto u = b.Add(1, Camp::Attacker, Vector2(F(5), F(5)));
    auto t = b.Add(2, Camp::Defender, Vector2(F(30), F(5)));
    b.Begin();
    u->SetTarget(t.get());
    b.finder.scripted = {5, 5, 5, 5, 8, 5};
    b.finder.blocked = {{8, 5}};
    u->InnerFindPath(t->pos);
    const int searches = b.finder.searches;
    EXPECT_EQ(u->Navigate(), TreeStatus::Failure);
    EXPECT_FALSE(u->moving);
    EXPECT_EQ(b.finder.searches, searches);
    u->targetPos = u->pos;
    EXPECT_EQ(u->Navigate(), TreeStatus::Failure);
    EXPECT_EQ(b.finder.searches, searches + 1);
    EXPECT_EQ(u->m_FindPathRetry, 0);
  }
  {  // a finder that claims more points than the buffer holds: a failed search
    UnitBattle b;
    auto u = b.Add(1, Camp::Attacker, Vector2(F(5), F(5)));
    b.Begin();
    b.finder.scripted = {5, 5, 6, 6};
    b.finder.claimedCount = 150;
    u->InnerFindPath(Vector2(F(9), F(9)));
    EXPECT_EQ(u->pathLen, 0);
    EXPECT_FALSE(u->moving);
  }
}

TEST(Movement, Knocks) {
  {  // knock-back of 4 from a source straight ahead, clamped one unit inside
    UnitBattle b;
    auto u = b.Add(1, Camp::Attacker, Vector2(F(2), F(10)));
    b.Begin();
    u->attribute->canKnockback = true;
    u->KnockbackAction(F(4), Vector2(F(6), F(10)));
    EXPECT_EQ(u->attribute->knockPos, Vector2(F(1), F(10)));
    EXPECT_TRUE(u->attribute->isKnockback);
    int ticks = 0;
    while (u->attribute->isKnockback && ticks < 100) {
      b.Tick();
      ++ticks;
    }
    EXPECT_LT(Vector2::DistanceSquared(u->pos, F(1) * Vector2(F(1), F(10))), Helper::OnePercent);
    EXPECT_TRUE(u->attribute->canMove);
  }
  {  // knock-fly: Next(5, 9) in Beknock, then Next(-23, 23); 1.5 s to the top, + ExtTime to land
    UnitBattle b;
    auto u = b.Add(1, Camp::Defender, Vector2(F(20), F(15)));
    auto e = b.Add(2, Camp::Attacker, Vector2(F(20), F(10)));
    b.Begin();
    u->attribute->canKnockfly = true;
    Random reference(11);
    const int32_t d = reference.Next(5, 9);
    reference.Next(-23, 23);
    u->Beknock(e.get(), true);
    EXPECT_EQ(RandomState(*b.manager->random), RandomState(reference));
    const Fix away = Vector2::Distance(u->attribute->knockPos, u->pos);
    EXPECT_LE(Mathf::Abs(away - F(d)), Fix::FromRaw(8)) << away.ToString();
  }
}

TEST(Movement, KnockFlyTimesAndRefusals) {
  UnitBattle b;
  auto u = b.Add(1, Camp::Defender, Vector2(F(20), F(15)));
  auto armoured = b.Add(2, Camp::Defender, Vector2(F(25), F(15)), 1);
  auto e = b.Add(3, Camp::Attacker, Vector2(F(20), F(10)));
  b.Begin();
  u->attribute->canKnockfly = true;
  u->KnockflyAction(F(6), e->pos);
  EXPECT_EQ(u->attribute->knockFlyTime, Fix::FromFraction(3, 2));
  EXPECT_EQ(u->attribute->knockEndTime, Fix::FromFraction(3, 2) + UnitAttribute::ExtTime);
  EXPECT_EQ(u->attribute->knockPos, Vector2(F(20), F(21)));
  int flownUp = -1, landed = -1;
  for (int t = 1; t < 200 && landed < 0; ++t) {
    b.Tick();
    if (flownUp < 0 && u->attribute->knockFlyStep == 1) flownUp = t;
    if (!u->attribute->isKnockfly) landed = t;
  }
  const Fix interval = BattleManager::INTERVAL;
  EXPECT_GT(interval * flownUp, Fix::FromFraction(3, 2));
  EXPECT_LE(interval * (flownUp - 1), Fix::FromFraction(3, 2));
  EXPECT_GE(interval * landed, Fix::FromFraction(3, 2) + UnitAttribute::ExtTime);

  // Refused by super armour: the distance is still drawn, the knock's own draw is not.
  armoured->attribute->canKnockfly = true;
  armoured->isSuperArmor = true;
  armoured->Beknock(e.get(), true);
  EXPECT_FALSE(armoured->attribute->isKnockfly);
  Random reference(11);
  reference.Next(-23, 23);
  reference.Next(5, 9);
  EXPECT_EQ(RandomState(*b.manager->random), RandomState(reference));
}

TEST(Movement, RushCountsDecayAndEnds) {
  UnitBattle b;
  auto r = b.Add(1, Camp::Attacker, Vector2(F(20), F(3)));
  auto e1 = b.Add(2, Camp::Defender, Vector2(F(20), F(20)), 9);
  auto e2 = b.Add(3, Camp::Defender, Vector2(F(21), F(20)), 9);
  auto e3 = b.Add(4, Camp::Defender, Vector2(F(22), F(20)), 9);
  auto exitBuff = b.MakeBuff();
  b.Begin();
  for (auto& e : {e1, e2, e3}) e->attribute->canKnockfly = true;
  r->AttachBuff(exitBuff, 10);
  r->EnterRush(10000, 0, 2);  // double speed
  EXPECT_EQ(r->speed, F(6));
  EXPECT_TRUE(r->attribute->isRush);
  r->CheckRush(e1.get());
  EXPECT_TRUE(r->attribute->isRush);
  EXPECT_EQ(r->speed, F(6) - F(6) * Unit::decay);
  EXPECT_TRUE(e1->attribute->isKnockfly);
  r->CheckRush(e2.get());
  EXPECT_FALSE(r->attribute->isRush);
  EXPECT_TRUE(e2->attribute->isKnockfly);
  EXPECT_EQ(exitBuff->runs, 1);
  // A later rush continues the count: its first contact ends it without a hit.
  r->EnterRush(0, 0, 2);
  r->CheckRush(e3.get());
  EXPECT_FALSE(r->attribute->isRush);
  EXPECT_FALSE(e3->attribute->isKnockfly);
  EXPECT_EQ(r->attribute->rushNum, 3);
  EXPECT_EQ(exitBuff->runs, 2);
}

TEST(Movement, CollisionPasses) {
  {  // a pair lying in two grid rectangles is tested in both
    UnitBattle b;
    // Grid cells are 10 x 7.5; x = 10 is a column border.
    auto r = b.Add(1, Camp::Attacker, Vector2(F(10), F(3)));
    auto e = b.Add(2, Camp::Defender, Vector2(F(10) - Fix::FromFraction(1, 4), F(3)));
    auto flyer = b.Add(3, Camp::Defender, Vector2(F(10), F(3)));
    b.Begin();
    flyer->isAirForce = true;
    // Knockable but armoured: the knock is refused, so it stays testable and the rush goes on.
    e->attribute->canKnockfly = true;
    e->isSuperArmor = true;
    r->EnterRush(0, 0, 5);
    for (auto& u : {r, e, flyer}) u->rect.SetPos(u->pos);
    b.manager->collisionDetection->DetectionEnemy(b.manager->logicUnits);
    EXPECT_EQ(r->attribute->rushNum, 2);
    EXPECT_TRUE(r->attribute->isRush);
    EXPECT_TRUE(b.manager->checkRush);
    // The rusher knocked back: untested, its rush ended after the pass, checkRush off.
    r->attribute->isKnockback = true;
    b.manager->collisionDetection->DetectionEnemy(b.manager->logicUnits);
    EXPECT_EQ(r->attribute->rushNum, 2);
    EXPECT_FALSE(r->attribute->isRush);
    EXPECT_FALSE(b.manager->checkRush);
  }
  {  // flyers are never tested, neither as rushers nor as targets
    UnitBattle b;
    auto r = b.Add(1, Camp::Attacker, Vector2(F(5), F(3)));
    auto e = b.Add(2, Camp::Defender, Vector2(F(5), F(3)));
    b.Begin();
    r->isAirForce = true;
    r->EnterRush(0, 0, 5);
    for (auto& u : {r, e}) u->rect.SetPos(u->pos);
    b.manager->collisionDetection->DetectionEnemy(b.manager->logicUnits);
    EXPECT_EQ(r->attribute->rushNum, 0);
    EXPECT_TRUE(b.manager->checkRush);
  }
}

TEST(Movement, FlightAndTeleport) {
  UnitBattle b;
  auto u = b.Add(1, Camp::Attacker, Vector2(F(5), F(5)));
  b.Begin();
  UnitAttribute& a = *u->attribute;
  struct Dive {
    Fix above;
    int steps;
  } dives[] = {{Fix::FromFraction(3, 10), 1}, {Fix::FromFraction(33, 100), 2}, {F(3), 4}};
  for (const Dive& d : dives) {
    u->y = Unit::LAND_HEIGHT + d.above;
    a.isDive = true;
    a.isFly = true;
    int steps = 0;
    while (a.isDive && steps < 20) {
      const Fix before = u->y;
      u->LogicUpdate();
      EXPECT_LE(before - u->y, a.diveSpeed * BattleManager::INTERVAL);
      ++steps;
    }
    EXPECT_EQ(steps, d.steps) << d.above.ToString();
    EXPECT_EQ(u->y, Unit::LAND_HEIGHT);
    EXPECT_FALSE(a.isFly);
  }
  // No climb time: the take-off is over at once instead of never.
  a.airHeight = F(8);
  a.airTime = Fix::Zero;
  u->BeginTakeOff();
  EXPECT_FALSE(a.isTakeoff);
  EXPECT_EQ(u->y, F(8));
  // A climb that arrives.
  u->y = Unit::LAND_HEIGHT;
  a.airTime = F(1);
  u->BeginTakeOff();
  int steps = 0;
  while (a.isTakeoff && steps < 100) {
    u->LogicUpdate();
    ++steps;
  }
  EXPECT_FALSE(a.isTakeoff);
  EXPECT_EQ(u->y, F(8));
  // Teleport: one radius behind.
  u->SetDir(Vector2(F(1), F(0)));
  EXPECT_EQ(u->MyTelportPos(), Vector2(F(5) - u->radius, F(5)));
}

}  // namespace
}  // namespace unit_test
