// The nearest-enemy query through the manager's cell index against the plain scan on small
// fields built to catch what an index gets wrong: ties across and within squads, moves across
// cells and out of the battle area, dead units, flyers, and squads that leave.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "unit_fixture.h"

namespace unit_test {
namespace {

Vector2 P(int32_t x, int32_t y) { return Vector2(F(x), F(y)); }

struct Field {
  UnitBattle b;
  std::shared_ptr<TestUnit> me;
  std::map<int32_t, std::shared_ptr<TestUnit>> enemies;
  BattleManager* m = nullptr;

  Field() {
    me = b.Add(1, Camp::Attacker, P(20, 15));
    // Squad 10 (two units), 11, 12 and 13, in that list order.
    enemies[10] = b.Add(10, Camp::Defender, P(24, 15), 10);
    enemies[11] = b.Add(11, Camp::Defender, P(16, 15), 10);  // as near as 10, later in its squad
    enemies[20] = b.Add(20, Camp::Defender, P(20, 19), 20);  // as near, in a later squad
    enemies[30] = b.Add(30, Camp::Defender, P(35, 28), 30);
    enemies[40] = b.Add(40, Camp::Defender, P(2, 2), 40);
    // Fallen units of a last squad: enough entries for the index to take the field.
    for (int32_t i = 0; i < 60; ++i) b.Add(100 + i, Camp::Defender, P(1 + i % 30, 29 - i / 30), 100);
    m = &b.Begin();
    for (const ActorPtr& a : m->defActors) {
      if (a->index != 100) continue;
      for (const UnitPtr& u : a->units) u->isAlive = false;
    }
  }
  int32_t Nearest() {
    const Unit* indexed = m->GetNearestSingleTarget(*me, m->defActors);
    const Unit* scanned = m->ScanNearestSingleTarget(*me, m->defActors);
    EXPECT_EQ(indexed, scanned);
    return indexed ? indexed->index : -1;
  }
};

TEST(NearestIndex, AnswersAsTheScanDoes) {
  struct Step {
    const char* what;
    std::function<void(Field&)> change;
    int32_t nearest;
  };
  const Step steps[] = {
      {"ties go to the first squad's first unit", [](Field&) {}, 10},
      {"a dead unit is passed by", [](Field& f) { f.enemies[10]->isAlive = false; }, 11},
      {"and counts again once alive", [](Field& f) { f.enemies[10]->isAlive = true; }, 10},
      {"a far unit comes across many cells",
       [](Field& f) { f.enemies[30]->pos = Vector2(F(20), F(15) + Fix::FromRaw(4095)); }, 30},
      {"and leaves again within its cell's ring",
       [](Field& f) { f.enemies[30]->pos = Vector2(F(21), F(18)); }, 30},
      {"a step out past an equal distance", [](Field& f) { f.enemies[30]->pos = P(20, 11); }, 10},
      {"a unit knocked far out of the area is still seen",
       [](Field& f) {
         for (int32_t i : {10, 11, 20, 40}) f.enemies[i]->isAlive = false;
         f.enemies[30]->pos = P(900, -700);
       },
       30},
      {"and so is one asked from out there",
       [](Field& f) {
         f.enemies[40]->isAlive = true;
         f.me->pos = P(-400, 15);
       },
       40},
      {"flyers only for those who may aim at them",
       [](Field& f) {
         for (int32_t i : {10, 11, 20}) f.enemies[i]->isAlive = true;
         f.me->pos = P(20, 15);
         f.enemies[20]->pos = P(20, 16);
         f.enemies[20]->attribute->isFly = true;
       },
       10},
      {"a ranged unit aims at it",
       [](Field& f) { f.me->isLongRangeAtk = true; }, 20},
      {"no one left", [](Field& f) {
         for (auto& [i, u] : f.enemies) u->isAlive = false;
       },
       -1},
  };
  Field f;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change(f);
    EXPECT_EQ(f.Nearest(), s.nearest);
  }
  // All but the one asked from outside the area came from the cells.
  EXPECT_EQ(f.m->NearestIndexAnswers(), std::size(steps) - 1);
}

TEST(NearestIndex, FollowsSquadsThatLeaveAndUnitsThatMoveOut) {
  Field f;
  EXPECT_EQ(f.Nearest(), 10);
  // The squad's first unit leaves it: its partner is still second to squad 20 by list order.
  Actor& squad = *f.m->defActors.front();
  ASSERT_EQ(squad.units.size(), 2u);
  squad.RemoveUnit(*f.enemies[10], nullptr);
  EXPECT_EQ(f.Nearest(), 11);
  // The whole squad goes: the tie falls to squad 20.
  f.m->RemoveActor(f.m->defActors.front());
  f.m->BehaviorUpdate();
  EXPECT_EQ(f.Nearest(), 20);
  // A unit that left moves on without disturbing the cells it left.
  f.enemies[10]->pos = P(20, 16);
  f.enemies[11]->pos = P(20, 16);
  EXPECT_EQ(f.Nearest(), 20);
  EXPECT_EQ(f.m->NearestIndexAnswers(), 4u);
}

}  // namespace
}  // namespace unit_test
