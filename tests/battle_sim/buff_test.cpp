// Buffs: attribute access by value type, the buff's events and life cycle, attach, stacking and
// mutual exclusion, skill-side attachment, and the action families.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "buff_fixture.h"

namespace buff_test {
namespace {

using T = SkillValueType;

Buff* Only(Unit& u, int32_t id) {
  Buff* found = nullptr;
  for (const auto& b : u.allBuffs)
    if (b->id == id) found = b.get();
  return found;
}

int Count(const Unit& u, int32_t id) {
  int n = 0;
  for (const auto& b : u.allBuffs) n += (b->id == id);
  return n;
}

// ---- attribute access by value type ----

TEST(UnitAttributeAccess, ReadersAndWritersKeepFixedPointRounding) {
  Unit u(nullptr);
  {  // a key without a reader answers false and leaves the output alone
    Fix out = Fix::FromRaw(77);
    for (T key : {T::MaxRedDamPer, T::MaxDamPer, T::MaxAtkRang, T::Rage})
      EXPECT_FALSE(UnitAttributeGetter::GetAttributeValue(u, key, 100, out));
    EXPECT_EQ(out.RawValue(), 77);
  }
  {  // AtkPer 1500 of attack 200: p is raw 614, so 29.98..., not 30
    u.attack = F(200);
    Fix out;
    ASSERT_TRUE(UnitAttributeGetter::GetAttributeValue(u, T::AtkPer, 1500, out));
    EXPECT_EQ(out.RawValue(), 200 * 614);
  }
  {  // DefPer is a share of the current defence: +2000 then -2000 does not come back
    u.defense = F(100);
    UnitAttributeSetter::SetAttribute(u, T::DefPer, F(2000));
    UnitAttributeSetter::SetAttribute(u, T::DefPer, F(-2000));
    EXPECT_NE(u.defense, F(100));
    EXPECT_LT(u.defense, F(100));
  }
  {  // HpPer on baseHp 1001: +99 (99.95 floored), then -100
    u.attribute->baseHp = 1001;
    u.hp = 500;
    UnitAttributeSetter::SetAttribute(u, T::HpPer, F(1000));
    EXPECT_EQ(u.hp, 599);
    UnitAttributeSetter::SetAttribute(u, T::HpPer, F(-1000));
    EXPECT_EQ(u.hp, 499);
  }
  {  // AtkSpd 100 ms makes the attack interval shorter by raw 409
    u.attackSpeed = F(1);
    UnitAttributeSetter::SetAttribute(u, T::AtkSpd, F(100));
    EXPECT_EQ(u.attackSpeed.RawValue(), 4096 - 409);
  }
  {  // no writer: nothing changes; the hit-points writer is uncapped and lets hp reach 0
    const Fix atk = u.attack;
    UnitAttributeSetter::SetAttribute(u, T::MaxAtkPer, F(5000));
    EXPECT_EQ(u.attack, atk);
    u.hp = 10;
    UnitAttributeSetter::SetAttribute(u, T::Hp, F(-15));
    EXPECT_EQ(u.hp, -5);
    EXPECT_TRUE(u.isAlive);
  }
}

TEST(UnitAttributeAccess, EveryKindHasItsReaderAndWriterWithNoSetUpCall) {
  // Nothing is installed first: the tables are there from the first call, on any thread.
  const T readable[] = {T::Atk, T::AtkPer, T::MaxAtkPer, T::Def, T::DefPer, T::MaxDefPer, T::Hp, T::HpPer,
                        T::MaxHpPer, T::Crt, T::CrtPer, T::MaxCrtPer, T::Dod, T::DodPer, T::MaxDodPer,
                        T::RedDamPer, T::RedCrtPer, T::MaxRedCrtPer, T::DamPer, T::MoveSpd, T::MoveSpdPer,
                        T::MaxMoveSpdPer, T::AtkSpd, T::AtkSpdPer, T::MaxAtkSpdPer, T::HitRatePer,
                        T::MaxHitRatePer, T::AtkRang, T::AtkRangPer, T::MaxAtkRangPer, T::HpLim, T::HpLimPer,
                        T::StraightDamage, T::StraightDamagePer, T::StraightDefence, T::StraightDefencePer};
  const T writable[] = {T::Atk, T::AtkPer, T::Def, T::DefPer, T::Hp, T::HpPer, T::Crt, T::CrtPer, T::Dod,
                        T::DodPer, T::RedDamPer, T::RedCrtPer, T::DamPer, T::MoveSpd, T::MoveSpdPer, T::AtkSpd,
                        T::AtkSpdPer, T::HitRatePer, T::AtkRang, T::AtkRangPer, T::HpLim, T::HpLimPer,
                        T::StraightDamage, T::StraightDamagePer, T::StraightDefence, T::StraightDefencePer};
  int readers = 0;
  for (int32_t k = 1; k <= static_cast<int32_t>(T::StraightDefencePer); ++k) {
    Unit u(nullptr);
    Fix out;
    const bool has = UnitAttributeGetter::GetAttributeValue(u, static_cast<T>(k), 100, out);
    readers += has;
    EXPECT_EQ(has, std::find(std::begin(readable), std::end(readable), static_cast<T>(k)) != std::end(readable)) << k;
  }
  EXPECT_EQ(readers, 36);
  const auto stats = [](const Unit& u) {
    return std::vector<int64_t>{u.attack.RawValue(), u.defense.RawValue(), u.hp, u.critical, u.dodge,
                                u.attribute->drPer.RawValue(), u.tenacity, u.attribute->daPer.RawValue(),
                                u.speed.RawValue(), u.attackSpeed.RawValue(), u.hit, u.attackRange.RawValue(),
                                u.attribute->baseHp, u.realDamage.RawValue(), u.realDefense.RawValue()};
  };
  for (T k : writable) {
    Unit u(nullptr);
    u.attack = u.defense = u.speed = u.attackSpeed = u.attackRange = u.realDamage = u.realDefense = F(100);
    u.attribute->baseAttack = u.attribute->baseSpd = u.attribute->baseAttackSpeed = F(100);
    u.attribute->baseAttackRange = u.attribute->baseRealDamage = u.attribute->baseRealDefense = F(100);
    u.attribute->baseHp = u.attribute->baseCritical = u.attribute->baseDodge = 100;
    u.hp = 100;
    const auto before = stats(u);
    UnitAttributeSetter::SetAttribute(u, k, F(5000));
    EXPECT_NE(stats(u), before) << static_cast<int32_t>(k);
  }
}

// ---- the buff's events and life cycle ----

TEST(BuffLife, IntervalsDurationsAndTriggerLists) {
  BuffBattle t;
  auto tick = t.Config(10, "tick");
  tick->triggerType = 4;
  tick->interval = 0;
  tick->time = 1000;
  ASSERT_TRUE(BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), tick, nullptr, false));
  for (int i = 0; i < 3; ++i) t.b.Tick();
  EXPECT_EQ(t.Runs("tick", BuffStatus::OnTick), 3);  // interval 0: every tick

  // A duration of 0 s ends at the first buff step; attach and removal runs still happen. Trigger
  // types 0 and 5 reach the tree only at attach and removal.
  for (int32_t trigger : {0, 5, 42}) {
    BuffBattle u;
    auto c = u.Config(11, "short");
    c->triggerType = trigger;
    c->time = 0;
    ASSERT_TRUE(BuffLogic::AttachBuff(u.a1.get(), u.d1.get(), c, nullptr, false));
    u.b.Tick();
    u.b.Tick();
    EXPECT_EQ(u.runs.size(), 2u) << trigger;
    EXPECT_EQ(u.Runs("short", BuffStatus::OnAttach), 1);
    EXPECT_EQ(u.Runs("short", BuffStatus::OnRemove), 1);
    EXPECT_TRUE(u.d1->allBuffs.empty());
  }
}

TEST(BuffLife, RemoveInAttachRunAndBuffsOfTheDead) {
  BuffBattle t;
  RecordingFactory views;
  t.m().effectObjectFactory = &views;
  t.Tree("self-remove", [](Buff& b) {
    if (b.status == BuffStatus::OnAttach) b.Remove();
  });
  auto c = t.Config(12, "self-remove");
  ASSERT_TRUE(BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), c, nullptr, false));
  ASSERT_EQ(views.views.size(), 1u);
  EXPECT_EQ(Count(*t.d1, 12), 1);  // still there until the owner's buff step
  t.b.Tick();
  EXPECT_EQ(Count(*t.d1, 12), 0);
  EXPECT_EQ(t.Runs("self-remove", BuffStatus::OnRemove), 1);
  EXPECT_EQ(views.views[0]->overs, 1);  // OnRemove ended the buff's view

  // A dead unit keeps its buffs in place; no step, no removal run.
  auto tick = t.Config(13, "tick");
  tick->triggerType = 4;
  ASSERT_TRUE(BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), tick, nullptr, false));
  Buff* b = Only(*t.d1, 13);
  int32_t dmg = 1000;
  t.d1->Hurt(dmg, t.a1.get(), nullptr);
  ASSERT_FALSE(t.d1->isAlive);
  const Fix left = b->time;
  t.b.Tick();
  EXPECT_EQ(b->time, left);
  EXPECT_EQ(t.d1->tickTriggerBuffs.size(), 1u);
  BuffLogic::RemoveBuffFromUnit(t.d1.get(), b);
  EXPECT_EQ(Count(*t.d1, 13), 1);
  EXPECT_EQ(t.Runs("tick", BuffStatus::OnRemove), 0);
}

// A buff whose own action pushes it out (a follow-up of a stronger mutex group on its owner)
// is released inside its run; the run still ends cleanly and the unit's hit loop still reads it.
TEST(BuffLife, PushedOutByItsOwnActionDuringAHit) {
  BuffBattle t;
  auto strong = t.Config(21, "strong");
  strong->mutexGroup = 1;
  t.Tree("weak", [](Buff& b) {
    if (b.status == BuffStatus::OnHit) b.AttachBuffToOwner();
  });
  auto weak = t.Config(20, "weak");
  weak->mutexGroup = 2;
  weak->triggerType = 2;
  weak->AddSeriesBuff(strong);
  ASSERT_TRUE(BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), weak, nullptr, false));
  int32_t dmg = 5;
  t.d1->HitAction(dmg, false, false, t.a1.get(), false);
  EXPECT_EQ(dmg, 5);
  EXPECT_EQ(Count(*t.d1, 20), 0);
  EXPECT_EQ(Count(*t.d1, 21), 1);
  EXPECT_TRUE(t.d1->hitTriggerBuffs.empty());
  t.b.Tick();  // the kept object goes with the step
  EXPECT_TRUE(t.d1->m_RemoveBuffs.empty());
}

TEST(BuffLife, PerformerDeathSkipsRemovedBuffs) {
  BuffBattle t;
  auto c = t.Config(14, "perf");
  c->triggerType = 6;
  ASSERT_TRUE(BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), c, nullptr, false));
  ASSERT_TRUE(BuffLogic::AttachBuff(t.a1.get(), t.d2.get(), c, nullptr, false));
  BuffLogic::RemoveBuffFromUnit(t.d1.get(), Only(*t.d1, 14));
  int32_t dmg = 1000;
  t.a1->Hurt(dmg, t.d1.get(), nullptr);
  EXPECT_EQ(t.Runs("perf", BuffStatus::PerformerDie), 1);  // only the one still on d2
}

// ---- attach, stacking, mutual exclusion ----

TEST(BuffAttach, MutexGroups) {
  struct Case {
    int32_t oldGroup, oldPriority, newGroup, newPriority;
    bool attached, oldStays;
  };
  const Case cases[] = {
      {1, 0, 2, 0, false, true},   // a smaller group dominates
      {3, 0, 2, 0, true, false},   // a larger group is pushed out first
      {2, 5, 2, 5, true, true},    // equal priority: both stay
      {2, 1, 2, 5, false, true},   // smaller priority number wins
      {2, 9, 2, 5, true, false},
      {-1, 0, 2, 0, false, true},  // an old group -1 refuses every positive group
      {1, 0, -1, 0, true, true},   // a new group -1 or 0 never checks
      {1, 0, 0, 0, true, true},
  };
  for (const Case& c : cases) {
    BuffBattle t;
    auto old = t.Config(1, "old");
    old->mutexGroup = c.oldGroup;
    old->priority = c.oldPriority;
    auto neu = t.Config(2, "new");
    neu->mutexGroup = c.newGroup;
    neu->priority = c.newPriority;
    ASSERT_TRUE(BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), old, nullptr, false));
    EXPECT_EQ(BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), neu, nullptr, false), c.attached)
        << c.oldGroup << "/" << c.newGroup;
    EXPECT_EQ(Count(*t.d1, 1) == 1, c.oldStays) << c.oldGroup << "/" << c.newGroup;
    EXPECT_EQ(t.Runs("old", BuffStatus::OnRemove), c.oldStays ? 0 : 1);
  }
}

TEST(BuffAttach, SameKindRules) {
  {  // not stackable: the same skill id of two performers refreshes the first buff
    BuffBattle t;
    auto c = t.Config(3, "k");
    c->superposition = 0;
    c->time = 5000;
    auto s1 = t.Skill(*t.a1, 7), s2 = t.Skill(*t.a2, 7);
    ASSERT_TRUE(BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), c, s1.get(), false));
    Only(*t.d1, 3)->time = F(1);
    EXPECT_FALSE(BuffLogic::AttachBuff(t.a2.get(), t.d1.get(), c, s2.get(), false));
    EXPECT_EQ(Count(*t.d1, 3), 1);
    EXPECT_EQ(Only(*t.d1, 3)->time, F(5));
    // another skill id is another kind
    EXPECT_TRUE(BuffLogic::AttachBuff(t.a2.get(), t.d1.get(), c, t.Skill(*t.a2, 8).get(), false));
  }
  {  // limit type 1, limit 3: the copy with the least time goes (the first of equals)
    BuffBattle t;
    auto c = t.Config(4, "l1");
    c->limitType = 1;
    c->limitNum = 3;
    auto s = t.Skill(*t.a1);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), c, s.get(), false));
    Buff* first = t.d1->allBuffs[0].get();
    Buff* second = t.d1->allBuffs[1].get();
    first->time = F(2);
    second->time = F(2);
    EXPECT_TRUE(BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), c, s.get(), false));
    EXPECT_EQ(Count(*t.d1, 4), 3);
    EXPECT_EQ(t.d1->allBuffs[0].get(), second);
  }
  {  // limit type 2, limit 3: the fourth attach keeps the count at 3, one removal and attach run
    BuffBattle t;
    RecordingFactory views;
    t.m().effectObjectFactory = &views;
    auto c = t.Config(5, "l2");
    c->limitType = 2;
    c->limitNum = 3;
    auto s = t.Skill(*t.a1);
    ASSERT_TRUE(BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), c, s.get(), false));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), c, s.get(), false));
    ASSERT_EQ(Count(*t.d1, 5), 1);
    EXPECT_EQ(Only(*t.d1, 5)->superpositionCount, 3);
    EXPECT_EQ(t.Runs("l2", BuffStatus::OnRemove), 3);
    EXPECT_EQ(t.Runs("l2", BuffStatus::OnAttach), 4);
    EXPECT_EQ(views.buffTexts, 3);
  }
  {  // stackable without an attaching skill: never limited
    BuffBattle t;
    auto c = t.Config(6, "free");
    c->limitType = 1;
    c->limitNum = 2;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), c, nullptr, false));
    EXPECT_EQ(Count(*t.d1, 6), 5);
  }
}

TEST(BuffAttach, ViewsByAttachingSkill) {
  BuffBattle t;
  RecordingFactory views;
  t.m().effectObjectFactory = &views;
  auto c = t.Config(8, "v");
  c->superposition = 1;
  BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), c, t.Skill(*t.a1, 1, SkillType::Passive).get(), false);
  EXPECT_TRUE(views.buffViewTexts.empty());  // passive skills show no buff view
  BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), c, t.Skill(*t.a1, 2, SkillType::Enter).get(), false);
  BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), c, t.Skill(*t.a1, 3, SkillType::Rage).get(), false);
  BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), c, t.Skill(*t.a1, 4, SkillType::Rage).get(), true);
  EXPECT_EQ(views.buffViewTexts, (std::vector<bool>{false, true, false}));
  t.d1->rejectAllBuff = true;
  EXPECT_FALSE(BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), c, nullptr, false));
}

TEST(BuffAttach, LogLineAndParamText) {
  auto c = std::make_shared<TestConfig>();
  c->id = 31;
  c->behavior = "buff/dot";
  c->attachType = 2;
  c->triggerType = 4;
  c->phyle = 1;
  c->armyType = 99;
  c->valueTypes.Add(T::Atk, 100);
  c->valueTypes.Add(T::AtkPer, 500);
  c->valueTypes.Add(static_cast<T>(120), 1);
  EXPECT_EQ(Buff::BuffParamToString(c->valueTypes), "Atk,100;AtkPer,500;120,1;");
  const std::string line = BuffLogic::FormatBuff(*c, "x");
  EXPECT_EQ(line.rfind("x 31 buff/dot 概率10000 附加时机Area 附加范围0 目标种族Human 目标种类99 ", 0), 0u) << line;
  EXPECT_NE(line.find("触发时机OnTick"), std::string::npos);
  EXPECT_NE(line.find("效果计算对象BuffOwner 参数Atk,100;AtkPer,500;120,1;"), std::string::npos);
}

// ---- skill-side attachment ----

TEST(SkillBuffAttach, DrawsAndChances) {
  BuffBattle t;
  auto s = t.Skill(*t.a1);
  auto area = t.Config(40, "area");
  area->attachType = 2;
  s->buffConfig1 = area;
  Random before = *t.m().random;
  EXPECT_FALSE(SkillBuffLogic::AttachBuffBySeriesType(*s));
  EXPECT_EQ(unit_test::RandomState(before), unit_test::RandomState(*t.m().random));  // an area buff costs no draw

  // A chance p attaches exactly when the draw is at most p.
  auto c = t.Config(41, "chance");
  c->attachTargetType = -1;
  c->superposition = 1;
  for (int i = 0; i < 20; ++i) {
    Random copy = *t.m().random;
    const int32_t r = copy.Next(0, 10000);
    c->probability = (i % 2) ? r : r - 1;
    const int before41 = Count(*t.a1, 41);
    SkillBuffLogic::AttachBuff(*s, c, nullptr);
    EXPECT_EQ(Count(*t.a1, 41) - before41, (i % 2) ? 1 : 0) << r;
  }

  // All five slots draw, also after a success.
  s->buffConfig1 = s->buffConfig2 = s->buffConfig3 = s->buffConfig4 = s->buffConfig5 = c;
  c->probability = 10000;
  Random five = *t.m().random;
  for (int i = 0; i < 5; ++i) five.Next(0, 10000);
  EXPECT_TRUE(SkillBuffLogic::AttachBuffBySeriesType(*s));
  EXPECT_EQ(unit_test::RandomState(five), unit_test::RandomState(*t.m().random));
}

TEST(SkillBuffAttach, TargetPickAndFilters) {
  BuffBattle t;
  auto s = t.Skill(*t.a1);
  auto c = t.Config(42, "pick");
  c->attachTargetType = 0;
  auto row = std::make_shared<skill_test::Row>();
  s->config = row;
  {  // code 0 with the row's normal-attack target: the performer's current target
    row->rtarget = 7;
    t.a1->target = t.d2.get();
    SkillBuffLogic::AttachBuff(*s, c, nullptr);
    EXPECT_EQ(Count(*t.d2, 42), 1);
    t.a1->target = nullptr;
    EXPECT_FALSE(SkillBuffLogic::AttachBuff(*s, c, nullptr));
  }
  {  // otherwise the skill's targets; a hit target takes precedence
    row->rtarget = 0;
    s->targets = {t.d1.get(), t.a2.get()};
    SkillBuffLogic::AttachBuff(*s, c, nullptr);
    EXPECT_EQ(Count(*t.d1, 42), 1);
    EXPECT_EQ(Count(*t.a2, 42), 1);
    SkillBuffLogic::AttachBuff(*s, c, t.d2.get());
    EXPECT_EQ(Count(*t.d2, 42), 2);
  }
  {  // codes 1 and 4: the enemy or own camp within range of the performer; filters apply
    auto near = t.Config(43, "near");
    near->attachTargetType = 1;
    near->attachRange = F(6);  // d1 at 5, d2 at 25
    SkillBuffLogic::AttachBuff(*s, near, nullptr);
    EXPECT_EQ(Count(*t.d1, 43), 1);
    EXPECT_EQ(Count(*t.d2, 43), 0);
    near->attachTargetType = 4;
    near->phyle = 2;
    t.a2->phyleType = 2;
    SkillBuffLogic::AttachBuff(*s, near, nullptr);
    EXPECT_EQ(Count(*t.a1, 43), 0);
    EXPECT_EQ(Count(*t.a2, 43), 1);
    near->phyle = 0;
    near->armyQuality = 2;
    t.a1->quality = 3;
    t.a2->quality = 2;
    SkillBuffLogic::AttachBuff(*s, near, nullptr);
    EXPECT_EQ(Count(*t.a1, 43), 0);
    EXPECT_EQ(Count(*t.a2, 43), 2);
  }
}

TEST(SkillBuffAttach, LeaderTexts) {
  struct Case {
    int32_t code, phyle, skillTargetType;
    bool withSkill, leaders;
  };
  const Case cases[] = {
      {1, 0, 8, true, true},   {3, 0, 8, true, true},   {4, 0, 8, true, true},   {7, 0, 8, true, true},
      {-1, 0, 8, true, false}, {2, 0, 8, true, false},  {5, 0, 8, true, false},  {6, 0, 8, true, false},
      {8, 0, 8, true, false},  {-2, 0, 8, true, false}, {0, 0, 0, true, true},   {0, 0, 9, true, true},
      {0, 0, 1, true, false},  {0, 0, 0, false, false}, {-1, 3, 8, false, true}, {2, 1, 8, true, true},
  };
  for (const Case& c : cases) {
    TestConfig cfg;
    cfg.attachTargetType = c.code;
    cfg.phyle = c.phyle;
    TestSkill s(nullptr);
    s.targetType = static_cast<TargetType>(c.skillTargetType);
    EXPECT_EQ(BuffLogic::IsShowBuffTextToLeader(cfg, c.withSkill ? &s : nullptr), c.leaders) << c.code;
  }

  // A two-unit squad all in range: its units get the attach without their own text and the
  // leader shows it once; a squad with a filtered unit gets no leader text.
  UnitBattle b;
  auto p = b.Add(1, Camp::Attacker, {F(5), F(5)});
  auto e1 = b.Add(2, Camp::Defender, {F(6), F(5)}, 10);
  auto e2 = b.Add(3, Camp::Defender, {F(7), F(5)}, 10);
  auto f1 = b.Add(4, Camp::Defender, {F(6), F(6)}, 11);
  auto f2 = b.Add(5, Camp::Defender, {F(7), F(6)}, 11);
  b.trees.trees["lead"] = [](TreeAgent&) { return TreeStatus::Success; };
  b.Begin();
  RecordingFactory views;
  b.manager->effectObjectFactory = &views;
  f2->phyleType = 4;
  auto cfg = std::make_shared<TestConfig>();
  cfg->id = 50;
  cfg->behavior = "lead";
  cfg->attachTargetType = 1;
  cfg->attachRange = F(10);
  cfg->phyle = 0;
  auto s = std::make_shared<TestSkill>(&b.trees);
  s->performer = p.get();
  s->manager = b.manager.get();
  EXPECT_TRUE(SkillBuffLogic::AttachBuff(*s, cfg, nullptr));
  ASSERT_EQ(views.leaderTexts.size(), 2u);
  EXPECT_EQ(views.buffViewTexts, (std::vector<bool>{false, false, false, false}));
  cfg->id = 51;
  cfg->phyle = static_cast<int32_t>(PhyleType::ALL) + 0;  // no race filter ...
  views.leaderTexts.clear();
  cfg->armyType = static_cast<int32_t>(e1->armyType);
  f2->armyType = ArmyType::Shooter;  // ... but one unit of squad 11 fails the army filter
  if (e1->armyType == ArmyType::Shooter) f2->armyType = ArmyType::Fighter;
  EXPECT_TRUE(SkillBuffLogic::AttachBuff(*s, cfg, nullptr));
  ASSERT_EQ(views.leaderTexts.size(), 1u);
  EXPECT_EQ(views.leaderTexts[0], e1->leader);
}

TEST(SkillBuffAttach, SlotsBetweenSkills) {
  BuffBattle t;
  auto from = t.Skill(*t.a1), to = t.Skill(*t.a1, 9, SkillType::NormalAttack);
  t.a1->AddOwnedSkill(to);
  auto c = t.Config(60, "s"), area = t.Config(61, "a");
  area->attachType = 2;
  from->buffConfig2 = c;
  from->buffConfig4 = area;
  from->hurtBuffConfig1 = area;
  from->ChangeSkillBuff(SkillType::NormalAttack);
  EXPECT_EQ(to->buffConfig2, c);
  EXPECT_EQ(to->buffConfig1, nullptr);
  EXPECT_EQ(to->hurtBuffConfig1, area);
  EXPECT_EQ(to->GetBuffConfigsByAttachType(2), (BuffConfigList{area}));
}

// ---- actions ----

TEST(BuffActions, AttributeChangesPairAcrossARestack) {
  BuffBattle t;
  t.d1->attribute->baseAttack = F(100);
  t.d1->attack = F(100);
  t.Tree("atk", [](Buff& b) { b.ChangeAtk(b.status == BuffStatus::OnAttach); });
  auto flat = t.Config(70, "atk");
  flat->valueTypes.Add(T::Atk, 30);
  flat->limitType = 2;
  flat->limitNum = 3;
  auto s = t.Skill(*t.a1);
  BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), flat, s.get(), false);
  EXPECT_EQ(t.d1->attack, F(130));
  BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), flat, s.get(), false);
  EXPECT_EQ(t.d1->attack, F(160));  // removal at count 1, attach at count 2
  BuffLogic::RemoveBuffFromUnit(t.d1.get(), Only(*t.d1, 70));
  EXPECT_EQ(t.d1->attack, F(100));

  // AtkPer 1000 of base 100 at count 2: (409,600 x 409 x 2) >> 12 = raw 81,800
  auto per = t.Config(71, "atk");
  per->valueTypes.Add(T::AtkPer, 1000);
  BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), per, nullptr, false);
  Buff* b = Only(*t.d1, 71);
  b->superpositionCount = 2;
  const Fix before = t.d1->attack;
  b->ChangeAtk(true);
  EXPECT_EQ((t.d1->attack - before).RawValue(), 81800);
  b->ChangeAtk(false);
  EXPECT_EQ(t.d1->attack, before);

  // The attack interval moves the other way; control states land on the owner.
  auto spd = t.Config(72, "none");
  spd->valueTypes.Add(T::AtkSpd, 100);
  BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), spd, nullptr, false);
  Buff* sb = Only(*t.d1, 72);
  t.d1->attackSpeed = F(1);
  sb->superpositionCount = 3;
  sb->ChangeAtkSpeed(true);
  EXPECT_EQ(t.d1->attackSpeed.RawValue(), 4096 - 3 * 409);
  sb->Freeze(true);
  EXPECT_TRUE(t.d1->attribute->HasStatus(UnitStatus::Freeze));
  sb->Freeze(false);
  EXPECT_FALSE(t.d1->attribute->HasStatus(UnitStatus::Freeze));
}

TEST(BuffActions, DamageShieldsAndReturns) {
  BuffBattle t;
  auto c = t.Config(80, "none");
  BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), c, nullptr, false);
  Buff& b = *Only(*t.d1, 80);
  struct Shield {
    int32_t hp, damage, hpAfter, damageAfter;
  };
  for (const Shield& s : {Shield{50, 80, 0, 30}, Shield{50, 30, 20, 0}, Shield{50, 50, 0, 0}}) {
    b.hp = s.hp;
    b.damage = F(s.damage);
    b.DamageDecution();
    EXPECT_EQ(b.hp, s.hpAfter);
    EXPECT_EQ(b.damage, F(s.damageAfter));
  }

  // ReturnDamage: at least 1, once per hit, never for a projectile.
  auto ret = t.Config(81, "none");
  ret->valueTypes.Add(T::ReturnDamage, 10);  // 0.1 % of 50: below 1
  BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), ret, nullptr, false);
  Buff& r = *Only(*t.d1, 81);
  t.a1->attribute->baseHp = 100;
  t.a1->hp = 100;
  r.attacker = t.a1.get();
  r.damage = F(50);
  r.ReturnDamage();
  r.ReturnDamage();
  EXPECT_EQ(t.a1->hp, 99);
  r.attacker = t.a1.get();
  r.damageIsBallistic = true;
  r.ReturnDamage();
  EXPECT_EQ(t.a1->hp, 99);
  r.damageIsBallistic = false;
  r.damage = F(5000);  // 10 / 10000 of 5000 = 5, less a little: floor of -4.99... is -5
  r.ReturnDamage();
  EXPECT_EQ(t.a1->hp, 94);

  // AoeDamage without any key that has a reader deals nothing; by target property each unit
  // is hit with its own sum (0 here still goes through the hooks).
  auto aoe = t.Config(82, "none");
  aoe->valueTypes.Add(T::Rage, 10);
  aoe->affectRange = F(100);
  BuffLogic::AttachBuff(t.d2.get(), t.d2.get(), aoe, nullptr, false);
  const int32_t hp1 = t.a1->hp, hp2 = t.a2->hp;
  Only(*t.d2, 82)->AoeDamage();
  EXPECT_EQ(t.a1->hp, hp1);
  auto prop = t.Config(83, "none");
  prop->valueTypes.Add(T::HpPer, 1000);  // a tenth of the target's own hp
  prop->affectRange = F(100);
  BuffLogic::AttachBuff(t.d2.get(), t.d2.get(), prop, nullptr, false);
  Only(*t.d2, 83)->AoeDamageByTargetProperty();
  EXPECT_EQ(t.a1->hp, hp1 - (Fix::FromRaw(409) * hp1).ToInt());
  EXPECT_EQ(t.a2->hp, hp2 - (Fix::FromRaw(409) * hp2).ToInt());
}

// The skill changes land on the skill's own members: a parameter override, and the buff's
// values merged into the skill's value map (replaced in place, new keys after the old ones).
TEST(BuffActions, SkillChangesReachTheSkill) {
  BuffBattle t;
  auto rage = t.Skill(*t.a1, 6, SkillType::Rage);
  t.a1->AddOwnedSkill(rage);
  rage->valueTypes = std::make_shared<ValueTypeMap>();
  rage->valueTypes->Add(T::AttackTime, 1);
  rage->valueTypes->Add(T::AtkPer, 2);
  auto c = t.Config(92, "none");
  c->valueTypes.Add(T::AtkPer, 7);
  c->valueTypes.Add(T::HpPer, 9);
  BuffLogic::AttachBuff(t.a1.get(), t.a1.get(), c, nullptr, false);
  Buff& b = *Only(*t.a1, 92);
  b.ChangeSkillParam(SkillType::Rage, static_cast<int32_t>(SkillParam::Roar), 42);
  EXPECT_EQ(rage->GetExtendParam(SkillParam::Roar), 42);
  b.ChangeSkillDamageParam(SkillType::Rage);
  ValueTypeMap want;
  want.Add(T::AttackTime, 1);
  want.Add(T::AtkPer, 7);
  want.Add(T::HpPer, 9);
  EXPECT_EQ(*rage->valueTypes, want);
  b.ChangeSkillParam(SkillType::Hit, 1, 1);  // no such skill: nothing happens
  rage->valueTypes = nullptr;
  b.ChangeSkillDamageParam(SkillType::Rage);  // a skill keeping no map stays without one
  EXPECT_EQ(rage->valueTypes, nullptr);
}

TEST(BuffActions, CountersAndCriticalCycle) {
  BuffBattle t;
  auto normal = t.Skill(*t.a1, 5, SkillType::NormalAttack);
  t.a1->AddOwnedSkill(normal);
  auto follow = t.Config(91, "follow");
  follow->attachTargetType = -1;
  auto c = t.Config(90, "none");
  c->valueTypes.Add(T::AttackTime, 3);
  c->AddSeriesBuff(follow);
  BuffLogic::AttachBuff(t.a1.get(), t.a1.get(), c, nullptr, false);
  Buff& b = *Only(*t.a1, 90);
  for (int i = 0; i < 3; ++i) b.CheckNormalAtkCritical();
  EXPECT_EQ(normal->extraCriticalFactor, 10000);  // the next normal attack is critical
  normal->isCritical = true;
  b.CheckNormalAtkCritical();
  EXPECT_EQ(normal->extraCriticalFactor, 0);
  EXPECT_EQ(b.m_CheckCriticalNum, 0);
  EXPECT_EQ(Count(*t.a1, 91), 1);  // the follow-up came with the critical attack

  // CheckAtkTime stays reached; CheckAddDamageFactorTime without a start ends the buff.
  for (int i = 0; i < 4; ++i) b.CheckAtkTime();
  EXPECT_TRUE(b.isReachCondition);
  auto timed = t.Config(92, "none");
  timed->valueTypes.Add(T::AtkPer, 1000);
  BuffLogic::AttachBuff(t.a1.get(), t.a1.get(), timed, nullptr, false);
  t.a1->attribute->baseAttack = F(100);
  t.a1->attack = F(100);
  Buff& tb = *Only(*t.a1, 92);
  tb.CheckAddDamageFactorTime();
  EXPECT_EQ(tb.m_RemainDamageAddTime, -1);
  EXPECT_EQ(t.a1->attack, F(100) - Fix::FromRaw(40900));  // (409,600 x 409) >> 12
  EXPECT_TRUE(tb.isOver);

  // KnockFly draws once per call, whatever the distance source.
  Random before = *t.m().random;
  before.Next(5, 9);
  b.KnockFly(true, 6);
  EXPECT_EQ(unit_test::RandomState(before), unit_test::RandomState(*t.m().random));
}

TEST(BuffActions, SummonWithAFactoryThatMakesNothing) {
  struct NullArmies : IArmyFactory {
    int calls = 0;
    SummonData last;
    void SummonArmy(SummonData& d) override {
      ++calls;
      last = d;
    }
  } armies;
  BuffBattle t;
  t.m().armyFactory = &armies;
  auto c = t.Config(95, "none");
  BuffLogic::AttachBuff(t.a1.get(), t.d1.get(), c, nullptr, false);
  Buff& b = *Only(*t.d1, 95);
  const int32_t units = t.m().unitIndex, actors = t.m().actorIndex;
  b.SummonUnit(3);
  EXPECT_EQ(armies.calls, 0);  // no ArmyID1: no request
  c->valueTypes.Add(T::ArmyID1, 2001);
  b.SummonUnit(3);
  ASSERT_EQ(armies.calls, 1);
  EXPECT_EQ(armies.last.summonID, 2001);
  EXPECT_EQ(armies.last.camp, Camp::Attacker);
  EXPECT_EQ(armies.last.indexs, (std::vector<int32_t>{units + 1}));
  EXPECT_EQ(t.m().unitIndex, units + 1);  // stays advanced
  EXPECT_EQ(t.m().actorIndex, actors);
  EXPECT_TRUE(t.m().summonActors.empty());
}

}  // namespace
}  // namespace buff_test
