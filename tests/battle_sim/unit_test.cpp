// Units: hit points, damage and death, rage, skill slots, control states and the geometry
// helpers.
#include <gtest/gtest.h>

#include "battle/helper.h"
#include "unit_fixture.h"

namespace unit_test {
namespace {

// One attacker faces two defenders who share a squad, so killing `def` leaves `other` behind and
// the battle goes on. Blocks build their own Duel, because hit points, credited damage, buffs and
// death counts would otherwise carry over from one case to the next.
struct Duel {
  UnitBattle b;
  std::shared_ptr<TestUnit> atk;
  std::shared_ptr<TestUnit> def;
  std::shared_ptr<TestUnit> other;  // keeps the defending side alive
  Duel() {
    atk = b.Add(1, Camp::Attacker, Vector2(F(5), F(10)));
    def = b.Add(2, Camp::Defender, Vector2(F(30), F(10)), 20);
    other = b.Add(3, Camp::Defender, Vector2(F(31), F(10)), 20);
    b.Begin();
  }
  // The total is read from the squad leader's info, not from the unit, so it shows what the squad
  // was credited with.
  int32_t AtkDamage() const { return atk->leader->info->damage; }
};

TEST(UnitLife, HitPointsDamageAndDeath) {
  {  // overkill: only what was left is reported and credited
    Duel d;
    // Hurt writes the damage really dealt back into its argument: 250 goes in, the unit had 100
    // left, and 100 comes out.
    int32_t damage = 250;
    d.def->Hurt(damage, d.atk.get(), nullptr);
    EXPECT_EQ(damage, 100);
    EXPECT_EQ(d.def->hp, 0);
    EXPECT_EQ(d.AtkDamage(), 100);
    EXPECT_TRUE(d.def->isClear);
    EXPECT_EQ(d.b.manager->statistics->defenderDieNum, 1);
    // The squad began with `def` and `other`, so a size of 1 shows that the dead unit was taken
    // out of it.
    EXPECT_EQ(d.def->leader->units.size(), 1u);
  }
  {  // a drain credits the full amount asked for, even on overkill
    Duel d;
    d.def->AddHp(-500, d.atk.get());
    EXPECT_EQ(d.def->hp, 0);
    EXPECT_FALSE(d.def->isAlive);
    EXPECT_EQ(d.AtkDamage(), 500);
  }
  {  // healing stops at the base and is not counted
    Duel d;
    // 50 plus 80 would be 130, so the result of 100 shows the cap.
    d.def->hp = 50;
    d.def->AddHp(80, d.atk.get());
    EXPECT_EQ(d.def->hp, 100);
    EXPECT_EQ(d.AtkDamage(), 0);
  }
  {  // invincible: nothing happens, no attack trigger runs
    Duel d;
    auto buff = d.b.MakeBuff();
    // The buff sits on the attacker, so its run count tells whether the blocked hit still reached
    // the attack triggers.
    d.atk->AttachBuff(buff, 1);
    d.def->invincible = true;
    int32_t damage = 30;
    d.def->Hurt(damage, d.atk.get(), nullptr);
    EXPECT_EQ(d.def->hp, 100);
    EXPECT_EQ(buff->runs, 0);
  }
  {  // a second death, or one after the game is over, does nothing
    Duel d;
    // Die is called directly here, so the hit points have to be brought to 0 by hand first.
    d.def->hp = 0;
    d.def->Die(d.atk.get());
    d.def->Die(d.atk.get());
    EXPECT_EQ(d.b.manager->statistics->defenderDieNum, 1);
    d.b.manager->isGameOver = true;
    // With the game over, even a unit at 0 hit points stays alive when Die is called.
    d.other->hp = 0;
    d.other->Die(d.atk.get());
    EXPECT_TRUE(d.other->isAlive);
  }
}

TEST(UnitLife, NullReferencesAreLoggedAndTheBattleGoesOn) {
  Duel d;
  // No attacker, an attacker without a squad line, a self-die unit without a normal attack.
  int32_t damage = 10;
  d.def->Hurt(damage, nullptr, nullptr);
  EXPECT_EQ(d.def->hp, 90);
  TestUnit stray(&d.b.trees);
  damage = 10;
  d.def->Hurt(damage, &stray, nullptr);
  d.def->AddHp(-5, &stray);
  // 90 less 10 from the hit and 5 from the drain: an attacker without a squad still does its full
  // damage. `damage` is set again before the second call because Hurt may change it.
  EXPECT_EQ(d.def->hp, 75);
  auto selfDie = d.b.MakeSkill(SkillType::SelfDie);
  d.other->AddOwnedSkill(selfDie);
  d.other->hp = 0;
  d.other->Die(d.atk.get());
  EXPECT_TRUE(d.other->isClear);
}

TEST(UnitLife, SelfDieSkillAndOwnerDieHeal) {
  {  // a running self-die skill: not alive, still in its squad, the first killer is kept
    Duel d;
    auto normal = d.b.MakeSkill(SkillType::NormalAttack);
    auto selfDie = d.b.MakeSkill(SkillType::SelfDie);
    // Returning Running holds the death open. The first Die clears isAlive but leaves the unit in
    // its squad; the second neither runs the skill again nor replaces the killer.
    selfDie->onRun = [](TestSkill&) { return TreeStatus::Running; };
    d.def->AddOwnedSkill(normal);
    d.def->AddOwnedSkill(selfDie);
    d.def->hp = 0;
    d.def->Die(d.atk.get());
    d.def->Die(d.other.get());
    EXPECT_FALSE(d.def->isAlive);
    EXPECT_FALSE(d.def->isClear);
    EXPECT_EQ(d.def->killer, d.atk.get());
    EXPECT_EQ(selfDie->runs, 1);
    EXPECT_FALSE(normal->IsActive());
    EXPECT_EQ(d.def->leader->units.size(), 2u);
    // The delay ends: the death is carried out.
    d.def->dieSkillStatus = TreeStatus::Success;
    d.def->Die(d.def->killer);
    EXPECT_TRUE(d.def->isClear);
  }
  {  // an owner-die buff that heals keeps the unit alive; it can die again later
    Duel d;
    auto heal = d.b.MakeBuff();
    // The buff runs inside Die, and hit points above 0 afterwards cancel the death. It stays
    // attached, so onRun has to be emptied below before the unit can really die.
    heal->onRun = [&](TestBuff&) { d.def->hp = 20; };
    d.def->AttachBuff(heal, 3);
    d.def->hp = 0;
    d.def->Die(d.atk.get());
    EXPECT_TRUE(d.def->isAlive);
    EXPECT_FALSE(d.def->isClear);
    heal->onRun = nullptr;
    d.def->hp = 0;
    d.def->Die(d.atk.get());
    EXPECT_TRUE(d.def->isClear);
  }
}

TEST(UnitLife, HitTriggersChainTheDamage) {
  Duel d;
  auto hitSkill = d.b.MakeSkill(SkillType::Hit);
  hitSkill->onRun = [](TestSkill& s) {
    s.hitDamage -= 1;
    return TreeStatus::Success;
  };
  d.def->AddOwnedSkill(hitSkill);
  // Buffs work in the order they were attached, each on what the one before left. The Fighter's 21
  // becomes 20 by the skill, 10 by `half` and 12 by `plusTwo`; with the buffs swapped it would be
  // 11.
  auto half = d.b.MakeBuff(1), plusTwo = d.b.MakeBuff(2);
  half->onRun = [](TestBuff& b) { b.damage = b.damage / 2; };
  plusTwo->onRun = [](TestBuff& b) { b.damage = b.damage + 2; };
  d.def->AttachBuff(half, 2);
  d.def->AttachBuff(plusTwo, 2);
  struct Case {
    UnitAtkType attacker;
    // Both rows come to 12, since 21 / 2 also rounds down to 10. The run count after the loop is
    // what tells the two paths apart: the hit skill runs for one of the two attackers.
    int32_t expected;
  } cases[] = {{UnitAtkType::Fighter, (21 - 1) / 2 + 2}, {UnitAtkType::Shooter, 21 / 2 + 2}};
  for (const Case& c : cases) {
    d.atk->atkType = c.attacker;
    int32_t damage = 21;
    d.def->SkillHitAction(damage, false, d.atk.get());
    EXPECT_EQ(damage, c.expected);
  }
  EXPECT_EQ(hitSkill->runs, 1);
}

TEST(UnitLife, CorpseKnock) {
  // A Big unit knocks a Small corpse away, while equal sizes do not. An air or stationed victim
  // stays put even when the sizes would allow the knock.
  struct Case {
    UnitType killer, victim;
    bool air, station, knocked;
  } cases[] = {
      {UnitType::Big, UnitType::Small, false, false, true},
      {UnitType::Middle, UnitType::Middle, false, false, false},
      {UnitType::Big, UnitType::Small, true, false, false},
      {UnitType::Big, UnitType::Small, false, true, false},
  };
  for (const Case& c : cases) {
    Duel d;
    d.atk->unitType = c.killer;
    d.def->unitType = c.victim;
    d.def->isAirForce = c.air;
    d.def->isStation = c.station;
    d.def->attribute->canKnockfly = true;
    // A knock draws its distance from the battle's generator, so a changed state means a knock was
    // made. An unneeded draw would shift the random numbers that follow in the battle.
    const auto before = RandomState(*d.b.manager->random);
    // This second generator repeats the battle's draw, which gives the expected distance
    // independently. It works only while the knock is the first draw in the battle.
    Random reference(11);
    d.def->hp = 0;
    d.def->Die(d.atk.get());
    EXPECT_EQ(RandomState(*d.b.manager->random) != before, c.knocked);
    if (c.knocked) {
      const int32_t dist = reference.Next(2, 4);
      const Fix away = Vector2::Distance(d.def->attribute->knockPos, d.def->pos);
      // The tolerance of 8 raw units is about 0.002 and absorbs the rounding of the fixed-point
      // direction and length.
      EXPECT_LE(Mathf::Abs(away - F(dist)), Fix::FromRaw(8)) << away.ToString();
      EXPECT_TRUE(d.def->attribute->isKnockfly);
    }
  }
  {  // no attacker: no knock and no draw
    Duel d;
    d.def->attribute->canKnockfly = true;
    const auto before = RandomState(*d.b.manager->random);
    d.def->hp = 0;
    d.def->Die(nullptr);
    EXPECT_EQ(RandomState(*d.b.manager->random), before);
  }
}

TEST(UnitLife, RageAndSkillSlots) {
  Duel d;
  // Rage is held between 0 and 100: 95 + 10 stops at 100 and 3 - 5 stops at 0.
  struct Case {
    int32_t start, change, expected;
  } rage[] = {{95, 10, 100}, {3, -5, 0}, {40, 2, 42}};
  for (const Case& c : rage) {
    d.atk->rage = F(c.start);
    d.atk->RageChange(c.change);
    EXPECT_EQ(d.atk->rage, F(c.expected));
  }
  auto first = d.b.MakeSkill(SkillType::NormalAttack, 1), second = d.b.MakeSkill(SkillType::NormalAttack, 2);
  auto p1 = d.b.MakeSkill(SkillType::Passive, 7), p2 = d.b.MakeSkill(SkillType::Passive, 7);
  auto air = d.b.MakeSkill(SkillType::AirStrike, 9);
  for (auto& s : {first, second, p1, p2, air}) d.atk->AddOwnedSkill(s);
  EXPECT_EQ(d.atk->normalAttack, second.get());
  EXPECT_EQ(d.atk->GetSkill(SkillType::NormalAttack), second.get());
  // The second normal attack takes the place of the first, while both passives with number 7 stay
  // in the general list. The passive list is stricter and keeps only the later of the two.
  EXPECT_EQ(*d.atk->skills, (std::vector<Skill*>{second.get(), p1.get(), p2.get(), air.get()}));
  EXPECT_EQ(*d.atk->passiveSkills, (std::vector<Skill*>{p2.get()}));
  // GetSkill finds neither passives nor air strikes, although the unit owns both, so a null here
  // does not mean the skill is absent.
  EXPECT_EQ(d.atk->GetSkill(SkillType::Passive), nullptr);
  EXPECT_EQ(d.atk->GetSkill(SkillType::AirStrike), nullptr);
}

TEST(UnitLife, BuffTickAndRemoval) {
  Duel d;
  // A tick buff that kills its owner ends the tick loop; the duration loop still runs.
  auto killer = d.b.MakeBuff(1), later = d.b.MakeBuff(2), expiring = d.b.MakeBuff(3);
  killer->onRun = [&](TestBuff&) { d.def->isAlive = false; };
  expiring->time = Fix::FromRaw(1);
  d.def->AttachBuff(later, 4);
  d.def->AttachBuff(killer, 4);  // last: runs first
  d.def->AttachBuff(expiring, 0);
  // Asking twice for the same removal must have the effect of asking once.
  d.def->WillRemoveBuff(expiring.get());
  d.def->WillRemoveBuff(expiring.get());
  // The owner has to enter the update alive, so that only `killer` can end the tick loop.
  d.def->isAlive = true;
  d.def->LogicUpdate();
  EXPECT_EQ(killer->runs, 1);
  EXPECT_EQ(later->runs, 0);
  EXPECT_TRUE(expiring->destroyed());
  EXPECT_FALSE(d.def->HasBuff(3));
  EXPECT_TRUE(d.def->HasBuff(2));
}

// ---- control states ----

TEST(UnitStates, AddAndRemove) {
  Duel d;
  UnitAttribute& a = *d.def->attribute;
  a.AddStatus(UnitStatus::Freeze);
  a.AddStatus(UnitStatus::Freeze);
  // States are counted: two Freezes need two removals, so the unit is still held after the first.
  a.RemoveStatus(UnitStatus::Freeze);
  EXPECT_FALSE(a.canMove);
  EXPECT_FALSE(a.canSkill);
  a.RemoveStatus(UnitStatus::Freeze);
  EXPECT_TRUE(a.canMove);

  a.AddStatus(UnitStatus::Dizzy);
  a.AddStatus(UnitStatus::Twine);
  // Twine is still in force, so moving and attacking stay blocked after Dizzy goes; skills are
  // free because Twine does not block them.
  a.RemoveStatus(UnitStatus::Dizzy);
  EXPECT_FALSE(a.canMove);
  EXPECT_FALSE(a.canAttack);
  EXPECT_TRUE(a.canSkill);
  a.RemoveStatus(UnitStatus::Twine);

  // Removing an absent state: no off action, nothing applied again.
  a.canAttack = false;
  a.RemoveStatus(UnitStatus::Stone);
  EXPECT_FALSE(a.canAttack);
  a.canAttack = true;

  // KnockFly in force and Dizzy removed: the knock-fly's clock starts again.
  d.def->attribute->canKnockfly = true;
  d.def->KnockflyAction(F(6), d.atk->pos);
  const Fix began = a.knockBeginTime;
  a.AddStatus(UnitStatus::Dizzy);
  // The ticks move the battle time past `began`, so a restarted clock can be told from an
  // untouched one.
  for (int i = 0; i < 3; ++i) d.b.Tick();
  a.RemoveStatus(UnitStatus::Dizzy);
  EXPECT_TRUE(a.isKnockfly);
  EXPECT_EQ(a.knockBeginTime, d.b.manager->battleTime);
  EXPECT_GT(a.knockBeginTime, began);
}

// ---- geometry ----

TEST(Geometry, RangeSectorPolygonColumns) {
  UnitBattle b;
  auto from = b.Add(1, Camp::Attacker, Vector2(F(0), F(0)));
  auto to = b.Add(2, Camp::Defender, Vector2(F(3), F(4)));
  // With no radius the distance is exactly 5 (sides 3 and 4). Range 5 passes and one raw unit less
  // fails, so the border itself counts as in range.
  to->radius = Fix::Zero;
  EXPECT_TRUE(Helper::IsUnitInRange(from->pos, *to, F(5)));
  EXPECT_FALSE(Helper::IsUnitInRange(from->pos, *to, F(5) - Fix::FromRaw(1)));

  // Facing 170 degrees, target at -170: 20 degrees apart, but the difference is not folded.
  const Fix rad170 = Mathf::PI * 170 / 180;
  from->dir = Vector2(Mathf::Cos(rad170), Mathf::Sin(rad170));
  to->pos = Vector2(Mathf::Cos(-rad170) * 3, Mathf::Sin(-rad170) * 3);
  // 170 minus -170 is 340, so the limits 339 and 341 lie on either side of it.
  EXPECT_FALSE(Helper::IsInSectorRange(*from, *to, F(10), 339));
  EXPECT_TRUE(Helper::IsInSectorRange(*from, *to, F(10), 341));
  // A unit without a facing has every target in its sector, even at an angle of 0.
  from->dir = Vector2::Zero;
  EXPECT_TRUE(Helper::IsInSectorRange(*from, *to, F(10), 0));
  // A target on the same spot counts as in front.
  to->pos = from->pos;
  from->dir = Vector2(F(1), F(0));
  EXPECT_TRUE(Helper::IsInFront(*from, *to));

  // A clockwise unit square (x right, y up).
  const std::vector<Vector2> square{{F(0), F(0)}, {F(0), F(1)}, {F(1), F(1)}, {F(1), F(0)}};
  struct Point {
    Vector2 p;
    int32_t expected;
  } points[] = {{{Fix::FromFraction(1, 2), Fix::FromFraction(1, 2)}, 2}, {{F(2), F(2)}, 0},
                {{F(0), Fix::FromFraction(1, 2)}, 1}};
  for (const Point& c : points) EXPECT_EQ(Helper::Crosscheck(square, c.p), c.expected);
  // An empty polygon answers 2, the same value as for a point inside.
  EXPECT_EQ(Helper::Crosscheck({}, Vector2::Zero), 2);

  Actor a(nullptr), c(nullptr);
  // The check is not symmetric: with `a` at column 2 and `c` at 0, both with a columnNum of 2, (a,
  // c) overlaps and (c, a) does not. Swapping the arguments changes the answer.
  a.column = 2;
  a.columnNum = 2;
  c.column = 0;
  c.columnNum = 2;
  EXPECT_TRUE(Helper::IsActorOverlapsAtColumn(a, c));
  EXPECT_FALSE(Helper::IsActorOverlapsAtColumn(c, a));

  // The rows fit half the level, rounded down, but at least 1: 9 gives 4, 5 gives 2, and 0 and 1
  // are raised to 1.
  struct Level {
    int32_t level, expected;
  } levels[] = {{0, 1}, {1, 1}, {3, 1}, {5, 2}, {9, 4}};
  for (const Level& l : levels) {
    from->level = F(l.level);
    EXPECT_EQ(Helper::CalcSummonLevel(*from), l.expected) << l.level;
  }
}

}  // namespace
}  // namespace unit_test
