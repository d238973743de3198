// Areas, summons, knocks, movement and presentation actions of skills.
#include <gtest/gtest.h>

#include "battle_sim/battle/actor.h"
#include "battle/area_skill_unit.h"
#include "buff_fixture.h"

namespace field_test {
namespace {

using namespace Quarrin;
using battle_test::F;
using buff_test::RecordingFactory;
using buff_test::TestConfig;
using unit_test::TestSkill;
using unit_test::TestUnit;
using unit_test::UnitBattle;
using T = SkillValueType;

// Records the knocks it is given before the unit's own rule runs.
class Probe : public TestUnit {
 public:
  using TestUnit::TestUnit;
  // One entry per call, in call order: the distance and the point the knock comes from.
  std::vector<std::pair<Fix, Vector2>> knockbacks, knockflies;
  // The entry is stored before Unit's rule runs, so a knock shows up here even if that rule then
  // decides not to move the unit. KnockflyAction works the same way.
  void KnockbackAction(Fix d, Vector2 from) override {
    knockbacks.emplace_back(d, from);
    Unit::KnockbackAction(d, from);
  }
  void KnockflyAction(Fix d, Vector2 from) override {
    knockflies.emplace_back(d, from);
    Unit::KnockflyAction(d, from);
  }
};

// Builds a Fighter with one unit per position, or nothing.
class FakeArmies : public IArmyFactory {
 public:
  // The workspace is borrowed, not owned, and is handed to each squad and unit built here, so it
  // has to outlive them.
  explicit FakeArmies(TreeWorkspace* ws) : m_ws(ws) {}
  // When set, a request is still recorded but d.actor is left untouched, which is how a caller
  // sees that no squad was made.
  bool makeNothing = false;
  std::vector<SummonData> calls;
  void SummonArmy(SummonData& d) override {
    // A copy is taken before d.actor is filled in, so the log keeps the request as it came. A
    // further call may reallocate the vector, so references into calls hold only until the next
    // summon.
    calls.push_back(d);
    if (makeNothing) return;
    // The squad starts with an empty unit list; its units arrive through SetSummonUnits once they
    // are built.
    auto squad = std::make_shared<Fighter>(UnitList{}, d.manager, m_ws);
    squad->camp = d.camp;
    UnitList units;
    // Positions and indexes are parallel lists: indexs must be at least as long as postions, or
    // this reads past its end.
    for (size_t i = 0; i < d.postions.size(); ++i) {
      auto u = std::make_shared<TestUnit>(m_ws);
      u->index = d.indexs[i];
      u->pos = d.postions[i];
      u->camp = d.camp;
      units.push_back(u);
    }
    squad->SetSummonUnits(std::move(units));
    squad->SetActive(false);
    // The result goes back through the request itself, as SummonArmy returns nothing.
    d.actor = squad;
  }

 private:
  TreeWorkspace* m_ws;
};

// Attackers 1 (5, 5) and 2 (6, 5); defenders 3 (10, 5), 4 (11, 5) and 5 (30, 5).
struct Field {
  // Must stay the first member: armies takes the address of b.trees when it is initialised, and
  // the skills, which hold raw pointers into the battle, are destroyed before it.
  UnitBattle b;
  std::shared_ptr<Probe> a1, a2, d1, d2, d3;
  RecordingFactory effects;
  FakeArmies armies{&b.trees};
  // Keeps each skill alive for the whole test, because units and buffs refer to skills by raw
  // pointer.
  std::vector<std::shared_ptr<TestSkill>> skills;
  int areaAttaches = 0;

  Field() {
    a1 = b.Add<Probe>(1, Camp::Attacker, {F(5), F(5)});
    a2 = b.Add<Probe>(2, Camp::Attacker, {F(6), F(5)});
    d1 = b.Add<Probe>(3, Camp::Defender, {F(10), F(5)});
    d2 = b.Add<Probe>(4, Camp::Defender, {F(11), F(5)});
    d3 = b.Add<Probe>(5, Camp::Defender, {F(30), F(5)});
    // Stands in for the behaviour tree of area buffs and counts attachments. The cast holds only
    // while buffs are the agents that run this tree. The lambda captures this, so a Field must not
    // be copied or moved after construction.
    b.trees.trees["area"] = [this](TreeAgent& a) {
      if (static_cast<Buff&>(a).status == BuffStatus::OnAttach) ++areaAttaches;
      return TreeStatus::Success;
    };
    b.Begin();
    // Knocks are allowed on all five units, so the knock tests can pick any of them as a target.
    for (auto* u : {&a1, &a2, &d1, &d2, &d3}) {
      (*u)->attribute->canKnockback = true;
      (*u)->attribute->canKnockfly = true;
    }
  }
  BattleManager& m() { return *b.manager; }

  // Each skill gets its own empty value map, so a test sets just the values it needs and a missing
  // value exercises the default.
  std::shared_ptr<TestSkill> Skill(Unit& performer) {
    auto s = std::make_shared<TestSkill>(&b.trees);
    s->performer = &performer;
    s->manager = &m();
    s->valueTypes = std::make_shared<ValueTypeMap>();
    skills.push_back(s);
    return s;
  }
  // Times are in milliseconds. The behavior name picks the tree registered in the constructor, so
  // attaching such a buff raises areaAttaches.
  static std::shared_ptr<TestConfig> AreaBuff(int32_t id, int32_t timeMs = 3000, int32_t intervalMs = 500) {
    auto c = std::make_shared<TestConfig>();
    c->id = id;
    c->behavior = "area";
    c->attachType = static_cast<int32_t>(BuffAttachType::Area);
    c->time = timeMs;
    c->interval = intervalMs;
    return c;
  }
  // Filters the battle's simulated units by type and keeps their order, so new areas show up after
  // the older ones. The pointers are borrowed and go stale once the battle drops a unit.
  std::vector<AreaSkillUnit*> Areas() const {
    std::vector<AreaSkillUnit*> out;
    for (const UnitPtr& u : b.manager->logicUnits) {
      if (auto* a = dynamic_cast<AreaSkillUnit*>(u.get())) out.push_back(a);
    }
    return out;
  }
};

bool Near(Vector2 got, Vector2 want) {
  // 40 raw steps are 40 / 4096, a little under 0.01 on each axis.
  const int64_t tolerance = 40;  // raw: sine and cosine are Taylor series
  return std::abs(got.x.RawValue() - want.x.RawValue()) <= tolerance &&
         std::abs(got.y.RawValue() - want.y.RawValue()) <= tolerance;
}

// ---- area units ----

TEST(AreaUnit, TimesAttachViewAndTheStepItLeaves) {
  Field t;
  // Set before the area is created, so that the view for effect 9 has a factory to come from.
  t.m().effectObjectFactory = &t.effects;
  t.a1->attack = F(37);
  auto s = t.Skill(*t.a1);
  auto c = Field::AreaBuff(61);
  c->effect = 9;
  auto area = AreaSkillUnit::Create(*s, c, &t.b.trees);
  area->Init({F(7), F(8)}, F(2));

  // 3000 ms are 3 s, and 3 * 4096 = 12288; 500 ms give 4096 / 2 = 2048.
  EXPECT_EQ(area->buff->time.RawValue(), 12288);
  EXPECT_EQ(area->buff->interval.RawValue(), 2048);
  EXPECT_EQ(area->buff->attack, 37);
  EXPECT_EQ(area->buff->owner, area.get());
  EXPECT_EQ(area->buff->fromSkill, s.get());
  EXPECT_EQ(t.areaAttaches, 1);
  EXPECT_EQ(area->camp, Camp::Attacker);
  EXPECT_EQ(area->pos, (Vector2{F(7), F(8)}));
  EXPECT_EQ(area->y, F(2));
  // The fixture logs one flag per buff view, so this checks the number of views as well as the
  // flag.
  ASSERT_EQ(t.effects.buffViewTexts, std::vector<bool>{false});
  EXPECT_NE(area->buff->buffEffectObject, nullptr);
  // An area reports itself as not alive from the start, although the battle goes on simulating it
  // until its time is up.
  EXPECT_FALSE(area->IsAlive());

  // 91 steps leave raw 3; the 92nd brings the time below 0 and the unit is let go (the battle
  // drops it from its simulated units at the start of the next tick).
  for (int i = 0; i < 91; ++i) t.b.Tick();
  // Each step takes raw 135: 91 * 135 = 12285, and 12288 - 12285 = 3. The next step gives 3 - 135
  // = -132, which ends the area.
  EXPECT_EQ(area->buff->time.RawValue(), 3);
  EXPECT_TRUE(t.m().willRemoveLogicUnits.empty());
  t.b.Tick();
  ASSERT_EQ(t.m().willRemoveLogicUnits.size(), 1u);
  EXPECT_EQ(t.m().willRemoveLogicUnits[0].get(), area.get());
  t.b.Tick();
  EXPECT_TRUE(t.Areas().empty());
}

TEST(AreaUnit, IgnoresHitsKnocksAndKillsForADeadCaster) {
  Field t;
  auto s = t.Skill(*t.a1);
  auto area = AreaSkillUnit::Create(*s, Field::AreaBuff(62), &t.b.trees);
  area->Init({F(7), F(5)}, Unit::LAND_HEIGHT);
  // A hit of 50 against 10 hp would be deadly if it counted, so unchanged hp shows that neither
  // AddHp nor Die took effect.
  area->hp = 10;
  area->AddHp(-50, t.d1.get());
  area->Die(t.d1.get());
  EXPECT_EQ(area->hp, 10);
  area->KnockbackAction(F(4), t.d1->pos);
  area->KnockflyAction(F(4), t.d1->pos);
  EXPECT_EQ(area->pos, (Vector2{F(7), F(5)}));
  EXPECT_FALSE(area->attribute->HasStatus(UnitStatus::KnockBack));
  EXPECT_FALSE(area->attribute->HasStatus(UnitStatus::KnockFly));

  auto kill = t.Skill(*t.a1);
  kill->LoadTree("skill");
  kill->SetCurrentTree("skill");
  // The skill is set on the caster but run through the area, which shows that the area looks it up
  // on its performer. The count stays at 1 once that performer is dead.
  t.a1->killTargetSkill = kill.get();
  area->ExecuteKillTargetSkill();
  EXPECT_EQ(kill->runs, 1);
  t.a1->SetIsAlive(false);
  area->ExecuteKillTargetSkill();
  EXPECT_EQ(kill->runs, 1);
}

TEST(FieldAreas, WhereEachActionPlacesItsAreas) {
  Field t;
  auto s = t.Skill(*t.a1);
  s->MakeAreaFromPerformer(4, 3);
  EXPECT_TRUE(t.Areas().empty());  // no area buff: nothing

  s->buffConfig1 = Field::AreaBuff(63);
  s->buffConfig2 = std::make_shared<TestConfig>();  // a skill buff: not an area's
  s->MakeAreaFromPerformer(4, 3);
  std::vector<AreaSkillUnit*> areas = t.Areas();
  ASSERT_EQ(areas.size(), 4u);
  // Four areas at radius 3 around (5, 5), a quarter turn apart: first +x to (8, 5), then +y to (5,
  // 8), then -x and -y.
  const Vector2 want[] = {{F(8), F(5)}, {F(5), F(8)}, {F(2), F(5)}, {F(5), F(2)}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(Near(areas[i]->pos, want[i])) << i << ": " << areas[i]->pos.x.ToString() << ", "
                                              << areas[i]->pos.y.ToString();
    EXPECT_EQ(areas[i]->y, Unit::LAND_HEIGHT);
  }
  // A count of 0 places nothing, so the total stays at 4.
  s->MakeAreaFromPerformer(0, 3);
  EXPECT_EQ(t.Areas().size(), 4u);

  // Lifts the target off the default height, so that areas[4]->y can show that the height is taken
  // from the target.
  t.d1->y = F(1);
  // The null entry must be skipped. The total is then 4 from before, 2 for the targets, 1 for the
  // reference target and 1 at the performer, 8 in all.
  s->targets = {t.d1.get(), nullptr, t.d2.get()};
  s->MakeAreaToSkillTargets();
  s->refTargets = {t.d3.get()};
  s->MakeAreaToRefTargets();
  s->MakeAreaToTarget();  // at the performer
  areas = t.Areas();
  ASSERT_EQ(areas.size(), 8u);
  EXPECT_EQ(areas[4]->pos, t.d1->pos);
  EXPECT_EQ(areas[4]->y, F(1));
  EXPECT_EQ(areas[5]->pos, t.d2->pos);
  EXPECT_EQ(areas[6]->pos, t.d3->pos);
  EXPECT_EQ(areas[7]->pos, t.a1->pos);
}

TEST(FieldAreas, ABuffLaysItsAreaFollowUpsWhereItsOwnerStands) {
  Field t;
  t.b.trees.trees["carrier"] = [](TreeAgent&) { return TreeStatus::Success; };
  auto s = t.Skill(*t.a1);
  auto carrier = std::make_shared<TestConfig>();
  carrier->id = 64;
  carrier->behavior = "carrier";
  carrier->AddSeriesBuff(std::make_shared<TestConfig>());  // not an area: skipped
  carrier->AddSeriesBuff(Field::AreaBuff(65));
  ASSERT_TRUE(BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), carrier, s.get(), false));
  // back() is the carrier just attached. The area takes its place from the buff's owner d1, but
  // its performer from the skill, a1.
  t.d1->allBuffs.back()->MakeArea();
  ASSERT_EQ(t.Areas().size(), 1u);
  EXPECT_EQ(t.Areas()[0]->pos, t.d1->pos);
  EXPECT_EQ(t.Areas()[0]->y, Unit::LAND_HEIGHT);
  EXPECT_EQ(t.Areas()[0]->performer, t.a1.get());
  EXPECT_EQ(t.Areas()[0]->buff->id, 65);

  // Attaching without a skill succeeds; it is MakeArea that then does nothing, so the count stays
  // at 1.
  ASSERT_TRUE(BuffLogic::AttachBuff(t.a1.get(), t.d2.get(), carrier, nullptr, false));
  t.d2->allBuffs.back()->MakeArea();  // no skill to build from
  EXPECT_EQ(t.Areas().size(), 1u);
}

// ---- knocks ----

TEST(FieldKnocks, DistanceSources) {
  // The node argument is 6 in the cases that have one, and the stored values differ from it and
  // from the default of 4, so the distance reveals which source was used. The lambdas capture
  // nothing, which lets them convert to plain function pointers.
  struct Case {
    const char* name;
    std::vector<std::pair<T, int32_t>> values;
    void (*act)(Skill&);
    bool fly;
    int32_t distance;
  };
  const Case cases[] = {
      {"fly from node", {{T::KnockFlyDis, 9}}, [](Skill& s) { s.KnockFlyTargets(true, 6); }, true, 6},
      {"fly from value", {{T::KnockFlyDis, 9}}, [](Skill& s) { s.KnockFlyTargets(false, 6); }, true, 9},
      {"back from value", {{T::KnockOffDis, 2}}, [](Skill& s) { s.KnockBackTargets(false, 6); }, false, 2},
      {"back default", {}, [](Skill& s) { s.KnockBackTargets(false, 6); }, false, 4},
      // Kept as the game has it: the single-target knock-back reads the knock-flight distance.
      {"target reads fly", {{T::KnockFlyDis, 7}, {T::KnockOffDis, 2}}, [](Skill& s) { s.KnockbackTarget(); }, false, 7},
      {"target default", {{T::KnockOffDis, 2}}, [](Skill& s) { s.KnockbackTarget(); }, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new battle for each case, so the recorded knocks start out empty.
    Field t;
    auto s = t.Skill(*t.a1);
    for (const auto& [k, v] : c.values) s->valueTypes->Set(k, v);
    s->targets = {t.d1.get(), t.d2.get()};
    c.act(*s);
    // Both targets must be knocked exactly once, also by KnockbackTarget, with the performer's
    // position as the origin.
    for (Probe* u : {t.d1.get(), t.d2.get()}) {
      const auto& got = c.fly ? u->knockflies : u->knockbacks;
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].first, F(c.distance));
      EXPECT_EQ(got[0].second, t.a1->pos);
    }
  }
}

TEST(FieldKnocks, KnockFlyDrawsOnceWhateverTheSource) {
  Field t;
  auto s = t.Skill(*t.a1);
  // Copies of the generator are advanced beside the battle's own. The draw has to happen even when
  // its result goes unused, or every later random number in the battle would shift.
  Random expect = *t.m().random;
  expect.Next(5, 9);
  s->KnockFlyTargets(true, 6);  // no targets: only the draw
  EXPECT_EQ(unit_test::RandomState(expect), unit_test::RandomState(*t.m().random));

  // Without a distance the drawn one (5..8) is used.
  s->targets = {t.d1.get()};
  // Looks ahead on a copy: the skill's own draw, made from the same state, must give the same
  // number.
  Random peek = *t.m().random;
  const int32_t drawn = peek.Next(5, 9);
  s->KnockFlyTargets(false, 0);
  ASSERT_EQ(t.d1->knockflies.size(), 1u);
  EXPECT_EQ(t.d1->knockflies[0].first, F(drawn));
}

// ---- summons ----

TEST(FieldSummons, AtTargetsIndexesAndTheSquadQueued) {
  Field t;
  t.m().armyFactory = &t.armies;
  auto s = t.Skill(*t.a1);
  s->valueTypes->Set(T::ArmyID1, 2001);
  // Num asks for 5, but there are only three targets, so three soldiers are requested, one at each
  // target.
  s->valueTypes->Set(T::Num, 5);
  s->targets = {t.d1.get(), t.d2.get(), t.d3.get()};
  s->Summon(4);
  ASSERT_EQ(t.armies.calls.size(), 1u);
  const SummonData& d = t.armies.calls[0];
  EXPECT_EQ(d.summonID, 2001);
  EXPECT_EQ(d.soliderNum, 3);
  EXPECT_EQ(d.effect, 4);
  EXPECT_EQ(d.camp, Camp::Attacker);
  EXPECT_EQ(d.postions, (std::vector<Vector2>{t.d1->pos, t.d2->pos, t.d3->pos}));
  EXPECT_EQ(d.indexs, (std::vector<int32_t>{50001, 50002, 50003}));
  ASSERT_EQ(t.m().summonActors.size(), 1u);
  const Actor& squad = *t.m().summonActors[0];
  EXPECT_EQ(squad.index, 90001);
  EXPECT_TRUE(squad.isSummon);
  EXPECT_EQ(squad.info, t.a1->leader->info);

  // Without Num, as many as targets; a factory that makes nothing consumes no squad index.
  s->valueTypes = std::make_shared<ValueTypeMap>();
  s->valueTypes->Set(T::ArmyID1, 2001);
  s->targets = {t.d1.get(), t.d2.get()};
  t.armies.makeNothing = true;
  s->Summon(0);
  ASSERT_EQ(t.armies.calls.size(), 2u);
  // Unit indexes go on from 50003 and are spent even though no squad comes back, while the squad
  // index below stays at 90001.
  EXPECT_EQ(t.armies.calls[1].indexs, (std::vector<int32_t>{50004, 50005}));
  EXPECT_EQ(t.m().actorIndex, 90001);
  EXPECT_EQ(t.m().summonActors.size(), 1u);

  // No ArmyID1 or no targets: no request.
  s->valueTypes = std::make_shared<ValueTypeMap>();
  // Targets are still set here, so the missing ArmyID1 alone stops the request; the next call has
  // the id but no targets. The fake records a request even when it makes nothing, so an unchanged
  // count proves that none was sent.
  s->Summon(0);
  s->valueTypes->Set(T::ArmyID1, 2001);
  s->targets.clear();
  s->Summon(0);
  EXPECT_EQ(t.armies.calls.size(), 2u);
}

TEST(FieldSummons, LimitedSummonsCountTheLiving) {
  Field t;
  t.m().armyFactory = &t.armies;
  auto s = t.Skill(*t.a1);
  s->valueTypes->Set(T::ArmyID1, 2001);
  s->valueTypes->Set(T::Num, 2);
  // Baselines, because setting up the battle may already have used the finder.
  const int adds = t.b.finder.adds, removes = t.b.finder.removes;
  // With a limit of 3 and Num 2, the first call summons 2, the second only 3 - 2 = 1, and the
  // third none. After one death the fourth summons 1 again.
  s->LimitNumSummon(0, true, 3);
  ASSERT_EQ(t.armies.calls.size(), 1u);
  const SummonData& first = t.armies.calls[0];
  ASSERT_EQ(first.postions.size(), 2u);
  EXPECT_NE(first.postions[0], first.postions[1]);  // the first cell was blocked for the second search
  // One temporary block for each cell found, and as many removals, so the summon leaves no blocked
  // cell behind.
  EXPECT_EQ(t.b.finder.adds - adds, 2);
  EXPECT_EQ(t.b.finder.removes - removes, 2);
  s->LimitNumSummon(0, true, 3);
  ASSERT_EQ(t.armies.calls.size(), 2u);
  EXPECT_EQ(t.armies.calls[1].soliderNum, 1);
  s->LimitNumSummon(0, true, 3);
  EXPECT_EQ(t.armies.calls.size(), 2u);  // full
  t.m().summonActors[0]->units[0]->SetIsAlive(false);
  s->LimitNumSummon(0, true, 3);
  ASSERT_EQ(t.armies.calls.size(), 3u);
  EXPECT_EQ(t.armies.calls[2].soliderNum, 1);
}

TEST(FieldSummons, WithoutAnArmyFactoryTheBattleFails) {
  Field t;
  auto s = t.Skill(*t.a1);
  // Both the id and a target are needed to get as far as the factory; without either, Summon
  // returns with no request and nothing would throw.
  s->valueTypes->Set(T::ArmyID1, 2001);
  s->targets = {t.d1.get()};
  EXPECT_THROW(s->Summon(0), BattleError);
}

// ---- movement, taunt, rush damage, heals ----

TEST(FieldActions, MovementTauntRushAndHeals) {
  Field t;
  auto s = t.Skill(*t.a1);

  // Instant take-off with time 0; landing speed from the height.
  s->TakeOff(6, 0);
  EXPECT_EQ(t.a1->y, F(6));
  EXPECT_FALSE(t.a1->attribute->isTakeoff);
  s->Landfall(2000);
  EXPECT_TRUE(t.a1->attribute->isDive);
  // 2000 ms are 2 s, so the speed is the drop from 6 to land height divided by 2, with the
  // fraction removed by ToInt.
  EXPECT_EQ(t.a1->attribute->diveSpeed, ((F(6) - Unit::LAND_HEIGHT) / F(2)).ToInt());
  EXPECT_EQ(s->WaitDiveComplete(), TreeStatus::Success);  // not an air-force unit

  s->targets = {t.d1.get()};
  s->TeleportToTarget();
  EXPECT_EQ(t.a1->pos, t.d1->MyTelportPos());

  // Taunt: enemies within range get the performer as target.
  s->valueTypes->Set(T::TauntRange, 8);
  // The skill's target list is replaced by the enemies found; d3 at (30, 5) is out of range.
  s->TauntEnemy();
  EXPECT_EQ(s->targets, (std::vector<Unit*>{t.d1.get(), t.d2.get()}));

  // Rush damage on a lone target hits only it.
  t.a1->attack = F(50);
  s->range = F(1);
  s->targets = {t.d3.get()};
  // Health is noted first, so the check depends on who lost some and not on the damage formula.
  const int32_t hp3 = t.d3->hp, hp1 = t.d1->hp;
  s->RushDamage(0);
  EXPECT_LT(t.d3->hp, hp3);
  EXPECT_EQ(t.d1->hp, hp1);
  EXPECT_EQ(s->targets, std::vector<Unit*>{t.d3.get()});

  // No recognised value type: nobody healed.
  s->valueTypes = std::make_shared<ValueTypeMap>();
  s->valueTypes->Set(T::KnockFlyDis, 3);
  // d3 was hurt above and its base health is now raised, so a heal given by mistake would show.
  t.d3->attribute->baseHp = 1000;
  const int32_t before = t.d3->hp;
  s->HpRecovery();
  EXPECT_EQ(t.d3->hp, before);
}

// ---- presentation ----

TEST(FieldEffects, ManualEffectsByInstanceId) {
  Field t;
  t.m().effectObjectFactory = &t.effects;
  auto s = t.Skill(*t.a1);
  s->StopManualEffect(5, true);  // never played: nothing

  s->targets = {t.d1.get(), t.d2.get()};
  s->PlayEffectToTargets(11, 5, true, false, 0);
  ASSERT_EQ(t.effects.views.size(), 2u);
  // Empty targets: the views kept under the id end and the id goes.
  s->targets.clear();
  s->PlayEffectToTargets(11, 5, true, false, 0);
  EXPECT_EQ(t.effects.views[0]->overs, 1);
  EXPECT_EQ(t.effects.views[1]->overs, 1);
  s->StopManualEffect(5, false);
  // Still 1 and not 2: the id was forgotten with the empty play, so a later stop finds no view to
  // end twice.
  EXPECT_EQ(t.effects.views[0]->overs, 1);

  // The null entry is skipped, so three views join the first two, at positions 2 to 4.
  s->refTargets = {t.d1.get(), nullptr, t.d2.get(), t.d3.get()};
  s->PlayEffectToReferTarget(12, true, true, 6, 0);
  ASSERT_EQ(t.effects.views.size(), 5u);
  s->StopManualEffect(6, true);
  for (size_t i = 2; i < 5; ++i) EXPECT_EQ(t.effects.views[i]->overs, 1) << i;

  // Replacing: a second play under the id ends the first view.
  s->PlayEffectToPerformer(13, false, true, 7, 0);
  s->PlayEffectToPerformer(13, false, true, 7, 0);
  ASSERT_EQ(t.effects.views.size(), 7u);
  EXPECT_EQ(t.effects.views[5]->overs, 1);
  EXPECT_EQ(t.effects.views[6]->overs, 0);

  // Without a factory nothing is spawned.
  t.m().effectObjectFactory = nullptr;
  s->PlayEffectToPerformer(13, false, true, 7, 0);
  EXPECT_EQ(t.effects.views.size(), 7u);
}

TEST(FieldEffects, AttackAnimationDelayRegistersOnce) {
  Field t;
  auto s = t.Skill(*t.a1);
  // The delay is the attack speed times a share out of 10000: 1.2 * 5000 / 10000 = 0.6, and 2500
  // gives 0.3. 1.2 has no exact raw value, hence the tolerance.
  t.a1->attackSpeed = Fix::FromFraction(12, 10);
  s->PlayAttackAnimation("attack", 5000);
  EXPECT_NEAR(s->delayTime.ToDouble(), 0.6, 0.001);
  s->PlayAttackAnimation("attack", 2500);
  EXPECT_NEAR(s->delayTime.ToDouble(), 0.3, 0.001);
  // The second play replaced the delay time but did not register the skill again.
  EXPECT_EQ(t.m().delaySkills.size(), 1u);
  EXPECT_TRUE(s->isDelaying);

  auto other = t.Skill(*t.a1);
  // A share of 0 means no delay, so this skill is not registered and the count stays at 1.
  other->PlayAttackAnimation("attack", 0);
  EXPECT_EQ(other->delayTime, Fix::Zero);
  EXPECT_EQ(t.m().delaySkills.size(), 1u);
}

}  // namespace
}  // namespace field_test
