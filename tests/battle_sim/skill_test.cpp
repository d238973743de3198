// Skills: config conversions, cooldown and delays, sub-skills, parameters, the damage rule and
// its chances, executions and the area counters, and the target searches.
#include <gtest/gtest.h>

#include "battle/helper.h"
#include "battle_sim/battle/skill.h"
#include "skill_row.h"
#include "unit_fixture.h"

namespace unit_test {
namespace {

using Row = skill_test::Row;

// Records what the damage rules do to it.
class Target : public TestUnit {
 public:
  using TestUnit::TestUnit;
  int misses = 0;
  std::vector<int32_t> hits;   // damage as the hit reaction saw it
  std::vector<int32_t> hurts;  // damage as Hurt saw it
  void MissAction() override { ++misses; }
  void HitAction(int32_t& damage, bool isNormalAttack, bool isCritical, Unit* by, bool isBallistic) override {
    hits.push_back(damage);
    Unit::HitAction(damage, isNormalAttack, isCritical, by, isBallistic);
  }
  void Hurt(int32_t& damage, Unit* by, Skill* skill) override {
    hurts.push_back(damage);
    Unit::Hurt(damage, by, skill);
  }
};

class SkillTable : public ISkillTable {
 public:
  std::map<int32_t, std::shared_ptr<Row>> rows;
  SkillConfigPtr GetData(int32_t key) const override {
    auto it = rows.find(key);
    return it == rows.end() ? nullptr : it->second;
  }
};

// A battle with an attacker, a defender and a second defender of another squad; the skill
// belongs to the attacker.
struct SkillBattle {
  UnitBattle b;
  std::shared_ptr<Target> atk, def, def2;
  std::shared_ptr<Row> row = std::make_shared<Row>();
  std::shared_ptr<TestSkill> skill;
  std::vector<std::string> logs;

  explicit SkillBattle(SkillType type = SkillType::Rage) {
    atk = b.Add<Target>(1, Camp::Attacker, Vector2(F(5), F(10)));
    def = b.Add<Target>(2, Camp::Defender, Vector2(F(10), F(10)), 20);
    def2 = b.Add<Target>(3, Camp::Defender, Vector2(F(30), F(10)), 30);
    b.Begin();
    row->rtype = static_cast<int32_t>(type);
    skill = Make(row);
    for (auto* u : {atk.get(), def.get(), def2.get()}) {
      u->hasRestrain = false;
      u->attack = F(1000);
      u->defense = F(50);
      u->level = F(1);
      u->battleLevel = F(1);
      u->attribute->baseHp = 100;
    }
  }
  std::shared_ptr<TestSkill> Make(std::shared_ptr<Row> r) {
    auto s = std::make_shared<TestSkill>(&b.trees);
    s->manager = b.manager.get();
    s->performer = atk.get();
    s->SetConfig(std::move(r));
    return s;
  }
  // A twin of the battle generator: the draws the next calls will see.
  Random Twin() const { return *b.manager->random; }
};


TEST(SkillConfig, Conversions) {
  EXPECT_EQ(SkillLogic::RangeOf(-1), F(999));
  EXPECT_EQ(SkillLogic::RangeOf(0), F(0));
  const struct {
    int32_t in;
    int64_t share, seconds;
  } cases[] = {{1, 0, 4}, {3, 1, 12}, {1500, 614, 6144}, {15000, 6144, 61440}};
  for (const auto& c : cases) {
    EXPECT_EQ(SkillLogic::Share(c.in).RawValue(), c.share) << c.in;
    EXPECT_EQ(SkillLogic::MsToSeconds(c.in).RawValue(), c.seconds) << c.in;
  }
}

TEST(SkillConfig, RowGivesCooldownRangeAndOwnValueCopy) {
  SkillBattle t(SkillType::NormalAttack);
  auto r = std::make_shared<Row>();
  r->rtype = 0;
  r->rcd = 3000;
  r->rrange = -1;
  r->values.Add(SkillValueType::NormalAtkCd, 1500);
  auto s = t.Make(r);
  EXPECT_EQ(s->cd.RawValue(), 6144);  // the normal attack's own cooldown wins
  EXPECT_EQ(s->range, F(999));
  s->valueTypes->Set(SkillValueType::AtkPer, 5);
  EXPECT_FALSE(r->values.ContainsKey(SkillValueType::AtkPer));  // the row stays untouched

  r->rtype = 2;  // other kinds keep the row's cooldown
  EXPECT_EQ(t.Make(r)->cd, F(3));
}

TEST(SkillConfig, ParamText) {
  ValueTypeMap m;
  EXPECT_EQ(Skill::SkillParamToString(m), "");
  m.Add(SkillValueType::AtkPer, 15000);
  m.Add(SkillValueType::SkillID, 1001);
  m.Add(static_cast<SkillValueType>(120), -3);
  EXPECT_EQ(Skill::SkillParamToString(m), "AtkPer,15000;SkillID,1001;120,-3;");
}

TEST(SkillCooldown, NewSkillAndBoundary) {
  SkillBattle t;
  BattleManager& m = *t.b.manager;
  m.battleTime = F(0);
  t.skill->cd = F(100);
  EXPECT_EQ(t.skill->isCoolDown(), TreeStatus::Success);  // last use at -100 s
  t.skill->cd = F(101);
  EXPECT_EQ(t.skill->isCoolDown(), TreeStatus::Failure);
  m.battleTime = F(1);
  EXPECT_EQ(t.skill->isCoolDown(), TreeStatus::Success);

  t.skill->cd = F(2);
  t.skill->addCD();
  m.battleTime = F(1) + F(2) - Fix::Epsilon;
  EXPECT_EQ(t.skill->isCoolDown(), TreeStatus::Failure);
  m.battleTime = F(3);
  EXPECT_EQ(t.skill->isCoolDown(), TreeStatus::Success);  // exactly the cooldown
  t.atk->checkRage = true;
  EXPECT_EQ(t.skill->isCoolDown(), TreeStatus::Failure);
}

TEST(SkillDelay, ListOnceAndRunningKeepsRunning) {
  SkillBattle t;
  BattleManager& m = *t.b.manager;
  const size_t before = m.delaySkills.size();
  t.skill->BeginWaitDelay();  // no delay: nothing
  EXPECT_EQ(m.delaySkills.size(), before);
  t.skill->SetDelayTime(1000);
  t.skill->SetDelayTime(100);
  EXPECT_EQ(m.delaySkills.size(), before + 1);
  EXPECT_EQ(t.skill->delayTime, SkillLogic::MsToSeconds(100));

  int runs = 0;
  t.skill->onRun = [&](TestSkill&) { return ++runs < 3 ? TreeStatus::Running : TreeStatus::Success; };
  for (int i = 0; i < 8; ++i) t.b.Tick();
  EXPECT_EQ(runs, 3);  // ticks 4, 5, 6 (the delay is three ticks)
  EXPECT_FALSE(t.skill->isDelaying);
  EXPECT_EQ(m.delaySkills.size(), before);
}

TEST(SkillDelay, SelfDieSubSkillAndNoRerun) {
  SkillBattle t;
  // Without a rerun, a rage skill hands over to its performer's tree.
  int unitRuns = 0;
  t.b.trees.trees["count"] = [&](TreeAgent&) { return ++unitRuns, TreeStatus::Success; };
  t.atk->LoadTree("count");
  t.atk->SetCurrentTree("count");
  t.skill->needExecuteWhenDelayOver = false;
  t.skill->isDelaying = true;
  EXPECT_EQ(t.skill->OnDelayOver(), TreeStatus::Success);
  EXPECT_EQ(unitRuns, 1);
  EXPECT_EQ(t.skill->runs, 0);

  // A sub-skill's agent goes once its delayed run is over.
  auto sub = t.Make(t.row);
  sub->isSubSkill = true;
  EXPECT_EQ(sub->OnDelayOver(), TreeStatus::Success);
  EXPECT_EQ(sub->workspace(), nullptr);
}

TEST(SkillCasts, CastCountCriticalFactorAndFactors) {
  SkillBattle t;
  t.skill->castCount = 7;
  t.skill->GetCastCount();
  EXPECT_EQ(t.skill->castCount, 0);  // no CastTime: 0, not unchanged
  t.skill->valueTypes->Set(SkillValueType::CastTime, 3);
  t.skill->GetCastCount();
  t.skill->DeductCastCount();
  EXPECT_EQ(t.skill->castCount, 2);

  EXPECT_EQ(t.skill->SkillFactor(), Fix::One);
  auto other = t.Make(std::make_shared<Row>());
  other->valueTypes->Set(SkillValueType::AtkPer, 15000);
  t.atk->AddSkill(SkillType::Special, other.get());
  t.skill->valueTypes->Set(SkillValueType::AtkPer, 5000);
  EXPECT_EQ(other->SkillFactor().RawValue(), 6144);
  t.skill->ChangeDamageParam(SkillType::Special);
  EXPECT_EQ(other->SkillFactor().RawValue(), 2048);  // read again at once

  BulletSkill bullet(&t.b.trees);
  bullet.AddRestrain({ArmyType::Fighter, {3}, F(1)});
  bullet.AddRestrain({ArmyType::Fighter, {1, 2}, F(2)});
  t.def->armyType = ArmyType::Fighter;
  t.def->quality = 2;
  EXPECT_EQ(bullet.DamageFactor(*t.def), F(3));  // the first restrain misses the quality
  t.def->quality = 9;
  EXPECT_EQ(bullet.DamageFactor(*t.def), F(1));
}

TEST(SkillConditions, HpUnderConfig) {
  SkillBattle t;
  t.atk->hp = 40;
  EXPECT_EQ(t.skill->CheckHpUnderConfig(), TreeStatus::Failure);
  t.skill->valueTypes->Set(SkillValueType::HpPer, 5000);  // threshold 50
  EXPECT_EQ(t.skill->CheckHpUnderConfig(), TreeStatus::Success);
  t.skill->valueTypes->Set(SkillValueType::Hp, 30);  // Hp wins over HpPer
  EXPECT_EQ(t.skill->CheckHpUnderConfig(), TreeStatus::Failure);
}

TEST(SubSkills, ExecuteSkillSharesValuesAndSkipsMissingRows) {
  SkillBattle t;
  auto table = std::make_shared<SkillTable>();
  auto subRow = std::make_shared<Row>();
  subRow->rid = 77;
  subRow->values.Add(SkillValueType::AtkPer, 20000);
  table->rows[77] = subRow;
  t.b.manager->config.skillTable = table;  // this battle's rows

  std::vector<Skill*> ran;
  t.skill->onRun = [&](TestSkill& s) {
    ran.push_back(&s);
    return TreeStatus::Success;
  };
  t.skill->ExecuteSkill();  // no SkillID: nothing
  EXPECT_TRUE(ran.empty());

  t.skill->valueTypes->Set(SkillValueType::SkillID, 76);  // no such row: the sub-skill does not run
  t.skill->ExecuteSkill();
  EXPECT_TRUE(ran.empty());

  // The sub-skill made by ExecuteSkill runs the fixture's tree, which only counts TestSkills;
  // count through the table row's tree instead.
  int subRuns = 0;
  Fix subFactor;
  SkillParamMap subParams;
  t.b.trees.trees["sub"] = [&](TreeAgent& a) {
    auto& s = static_cast<Skill&>(a);
    ++subRuns;
    subFactor = s.SkillFactor();
    subParams = s.extendParams;
    EXPECT_TRUE(s.isSubSkill);
    EXPECT_EQ(s.performer, t.atk.get());
    return TreeStatus::Success;
  };
  subRow->rbehavior = "sub";
  t.skill->valueTypes->Set(SkillValueType::SkillID, 77);
  t.atk->AddSkill(SkillType::Special, t.skill.get());
  t.skill->ChangeSubSkillParam(SkillType::Special, 77, SkillParam::Roar, 4);
  t.skill->ChangeSubSkillDamageParam(SkillType::Special);  // row 77's values, then this skill's
  t.skill->ExecuteSkill();
  EXPECT_EQ(subRuns, 1);
  EXPECT_EQ(subFactor.RawValue(), 8192);  // the row's AtkPer 20000, shared through subSkillValueTypes
  ASSERT_NE(t.skill->subSkillValueTypes, nullptr);
  EXPECT_TRUE(t.skill->subSkillValueTypes->ContainsKey(SkillValueType::SkillID));
  ASSERT_NE(subParams.Find(SkillParam::Roar), nullptr);
  EXPECT_EQ(*subParams.Find(SkillParam::Roar), 4);
}

// ---- damage ----

TEST(SkillDamage, WorkedExampleAndCritical) {
  const struct {
    int32_t critical;
    int32_t expected;
  } cases[] = {{0, 666}, {10000, 1333}};
  for (const auto& c : cases) {
    SkillBattle t;
    t.b.manager->config.defParameter = F(100);
    t.atk->critical = c.critical;
    EXPECT_EQ(t.skill->CalcDamage(*t.def), c.expected) << c.critical;
    EXPECT_EQ(t.skill->isCritical, c.critical >= 10000);
  }
}

TEST(SkillDamage, DefenceCapLevelFactorAndStraightDamage) {
  SkillBattle t;
  EXPECT_EQ(t.b.manager->config.defParameter, Fix::Zero);  // the game layer set none
  // DefParameter 0: the reduction is the 0.8 cap.
  const Fix a = F(1000) * (Fix::One - Skill::drParam);
  EXPECT_EQ(t.skill->CalcDamage(*t.def), (a * Fix::FromRaw(4095)).ToInt());
  EXPECT_EQ(Skill::drParam.RawValue(), 3276);

  EXPECT_EQ(SkillLogic::LevelFactor(*t.atk, *t.def).RawValue(), 4095);
  t.def->level = F(2);
  EXPECT_EQ(SkillLogic::LevelFactor(*t.atk, *t.def).RawValue(), 1228);
  t.def->level = F(9);
  EXPECT_EQ(SkillLogic::LevelFactor(*t.atk, *t.def).RawValue(), 1228);
  t.def->level = F(1) + Fix::FromFraction(1, 2);
  EXPECT_EQ(SkillLogic::LevelFactor(*t.atk, *t.def), SkillLogic::ThirtyPercent + SkillLogic::SeventyPercent / 2);

  // A tiny hit still deals 1, and straight damage comes on top.
  t.atk->attack = Fix::FromRaw(1);
  t.atk->realDamage = F(7);
  t.def->realDefense = F(3);
  EXPECT_EQ(t.skill->CalcDamage(*t.def), 1 + 4);
}

TEST(SkillDamage, CriticalAndMissFollowTheDraw) {
  // c <= 0 never critical; c >= 10000 always critical and never a miss, whatever the dodge.
  const struct {
    int32_t critical, dodge;
    bool alwaysCritical, alwaysMiss;
  } cases[] = {{0, 0, false, false}, {-50, 0, false, false}, {10000, 20000, true, false}, {0, 10000, false, true}};
  for (const auto& c : cases) {
    SkillBattle t(SkillType::NormalAttack);
    t.atk->critical = c.critical;
    t.def->dodge = c.dodge;
    for (int i = 0; i < 40; ++i) {
      const int32_t d = t.skill->CalcDamage(*t.def);
      EXPECT_EQ(t.skill->isCritical, c.alwaysCritical);
      EXPECT_EQ(d == 0, c.alwaysMiss);
    }
    EXPECT_EQ(t.def->misses, c.alwaysMiss ? 40 : 0);
  }

  // In between, the critical test is draw < c and the miss test draw < c + dodge - hit.
  SkillBattle t(SkillType::NormalAttack);
  t.atk->critical = 3000;
  t.def->dodge = 2500;
  t.atk->hit = 500;
  Random twin = t.Twin();
  for (int i = 0; i < 200; ++i) {
    const int32_t r = twin.Next(0, 10000);
    const int32_t d = t.skill->CalcDamage(*t.def);
    EXPECT_EQ(t.skill->isCritical, r < 3000);
    EXPECT_EQ(d == 0, r >= 3000 && r < 5000);
  }
}

TEST(SkillDamage, MissStillReactsAndHurtsWithZero) {
  SkillBattle t(SkillType::NormalAttack);
  t.def->dodge = 10000;
  t.atk->target = t.def.get();
  const int32_t hp = t.def->hp;
  t.skill->CalcNormalAttackDamage(5);
  ASSERT_EQ(t.def->hits.size(), 1u);
  EXPECT_EQ(t.def->hits[0], 0);
  ASSERT_EQ(t.def->hurts.size(), 1u);
  EXPECT_EQ(t.def->hurts[0], 0);
  EXPECT_EQ(t.def->hp, hp);
}

TEST(SkillChances, ProbabilityTakesPPlusOneDraws) {
  for (int32_t p : {0, 1, 5000, 9999}) {
    SkillBattle t;
    t.skill->valueTypes->Set(SkillValueType::Probability, p);
    Random twin = t.Twin();
    for (int i = 0; i < 100; ++i) {
      const int32_t r = twin.Next(0, 10000);
      EXPECT_EQ(t.skill->CheckProbability() == TreeStatus::Success, r <= p) << p << " draw " << r;
    }
  }
  SkillBattle t;
  const auto state = RandomState(*t.b.manager->random);
  EXPECT_EQ(t.skill->CheckProbability(), TreeStatus::Failure);  // no value: no draw
  EXPECT_EQ(RandomState(*t.b.manager->random), state);
}

TEST(SkillChances, AreaRunByChanceAndByCount) {
  SkillBattle t;
  t.skill->valueTypes->Set(SkillValueType::NtkAoeProb, 10000);
  t.skill->valueTypes->Set(SkillValueType::NtkRate, 3);
  Random& r = *t.b.manager->random;
  auto drawn = [&](TreeStatus expected) {
    const auto before = RandomState(r);
    EXPECT_EQ(t.skill->CheckAOEProb(), expected);
    return RandomState(r) != before;
  };
  EXPECT_TRUE(drawn(TreeStatus::Success));   // the draw starts a run
  EXPECT_FALSE(drawn(TreeStatus::Success));  // two more without drawing
  EXPECT_FALSE(drawn(TreeStatus::Success));
  EXPECT_FALSE(drawn(TreeStatus::Failure));  // the run is over
  EXPECT_EQ(t.skill->GetExtendParam(SkillParam::IsNtkAoe), 0);
  EXPECT_TRUE(drawn(TreeStatus::Success));  // and the next call draws again

  SkillBattle c;
  c.skill->valueTypes->Set(SkillValueType::NtkAoeRate, 2);
  const auto before = RandomState(*c.b.manager->random);
  EXPECT_EQ(c.skill->CheckAOERate(), TreeStatus::Failure);
  EXPECT_EQ(c.skill->CheckAOERate(), TreeStatus::Success);  // the second attack
  EXPECT_EQ(c.skill->attackCount, 0);
  EXPECT_EQ(RandomState(*c.b.manager->random), before);

  c.skill->valueTypes->Set(SkillValueType::NtkAoeSwitch, 2);
  EXPECT_EQ(c.skill->CheckAoeSwitch(), TreeStatus::Failure);
  c.skill->valueTypes->Set(SkillValueType::NtkAoeSwitch, 1);
  EXPECT_EQ(c.skill->CheckAoeSwitch(), TreeStatus::Success);
}

TEST(SkillDamage, DeathByHpThresholds) {
  SkillBattle t;
  t.skill->valueTypes->Set(SkillValueType::ExcuteNormalHp, 10000);
  t.def->hp = 99;   // below its base of 100
  t.def2->hp = 100;  // exactly at it
  t.skill->targets = {t.def.get(), t.def2.get()};
  EXPECT_EQ(t.skill->DeathByHP(0), 1);
  EXPECT_EQ(t.def->hp, 0);
  EXPECT_FALSE(t.def->isAlive);
  EXPECT_TRUE(t.def2->isAlive);

  // A later pass with a threshold above 0 counts an executed unit again.
  SkillBattle b;
  b.skill->valueTypes->Set(SkillValueType::ExcuteNormalHp, 5000);
  b.skill->valueTypes->Set(SkillValueType::ExcuteHeroHp, 100);  // a threshold of 1 hit point
  b.def->hp = 10;
  b.skill->targets = {b.def.get()};
  EXPECT_EQ(b.skill->DeathByHP(0), 2);
}

TEST(SkillDamage, AreaAroundEachTargetAndFromPerformer) {
  SkillBattle t;
  t.def2->pos = t.def->pos + Vector2(F(2), F(0));
  t.def->hp = t.def2->hp = 100000;
  t.skill->range = F(3);
  t.skill->targets = {t.def.get()};
  t.skill->AoeDamage();  // around def: def and def2
  EXPECT_EQ(t.def->hurts.size(), 1u);
  EXPECT_EQ(t.def2->hurts.size(), 1u);

  t.skill->range = F(5);  // from the performer at distance 5 (+ radius): def only
  t.skill->AoeDamageFromPerformer();
  EXPECT_EQ(t.skill->targets.size(), 1u);
  EXPECT_EQ(t.def->hurts.size(), 2u);
  EXPECT_EQ(t.def2->hurts.size(), 1u);
}

// ---- searches ----

TEST(SkillSearch, Shapes) {
  // Origin at (10, 10) facing +x; range 3, radius 0.4.
  const Fix r = Fix::FromFraction(4, 10);
  const Fix range = F(3);
  struct Case {
    const char* what;
    int32_t rangeType;
    std::string findValue;
    Vector2 dir;
    Vector2 at;
    bool found;
  };
  const Vector2 east(F(1), F(0));
  const Case cases[] = {
      {"circle at range + r", 3, "", east, Vector2(F(10) + range + r, F(10)), true},
      {"circle one raw step out", 3, "", east, Vector2(F(10) + range + r + Fix::Epsilon, F(10)), false},
      {"sector at range + 2r", 4, "45", east, Vector2(F(10) + range + r + r, F(10)), true},
      {"sector behind", 4, "45", east, Vector2(F(8), F(10)), false},
      {"sector zero facing", 4, "10", Vector2(), Vector2(F(8), F(10)), true},
      {"rectangle inside", 6, "2", east, Vector2(F(12), F(10) + F(1)), true},
      {"rectangle beside", 6, "2", east, Vector2(F(12), F(10) + F(2)), false},
      {"rectangle beyond", 6, "2", east, Vector2(F(14), F(10)), false},
  };
  for (const Case& c : cases) {
    SkillBattle t;
    t.atk->pos = Vector2(F(10), F(10));
    t.atk->dir = c.dir;
    t.atk->target = t.def.get();
    t.def->pos = Vector2(F(11), F(10));
    t.def2->pos = c.at;
    t.def->radius = t.def2->radius = r;
    auto row = std::make_shared<Row>();
    row->rfind = 1;  // around the performer
    row->rrange = 3;
    row->rrangeType = c.rangeType;
    row->rfindValue = c.findValue;
    row->rtarget = 0;
    auto s = t.Make(row);
    s->FindTargets();
    const bool found = std::find(s->targets.begin(), s->targets.end(), t.def2.get()) != s->targets.end();
    EXPECT_EQ(found, c.found) << c.what;
    EXPECT_EQ(s->refTargets, std::vector<Unit*>{t.atk.get()}) << c.what;
  }
}

TEST(SkillSearch, SectorAngleIsNotFolded) {
  SkillBattle t;
  t.atk->pos = Vector2(F(10), F(10));
  // Facing -170 degrees, the unit at +170 degrees: 340 apart, so outside a 90-degree half angle.
  const Fix a170 = Mathf::PI * 170 / 180;
  t.atk->dir = Vector2(Mathf::Cos(-a170), Mathf::Sin(-a170));
  t.def->pos = t.atk->pos + Vector2(Mathf::Cos(a170), Mathf::Sin(a170)) * F(2);
  EXPECT_FALSE(Helper::IsInSectorRange(*t.atk, *t.def, F(3), 90));
  t.atk->dir = Vector2(Mathf::Cos(a170 - Mathf::PI / 18), Mathf::Sin(a170 - Mathf::PI / 18));
  EXPECT_TRUE(Helper::IsInSectorRange(*t.atk, *t.def, F(3), 90));
}

TEST(SkillSearch, ReferenceUnitsAndErrors) {
  SkillBattle t;
  t.atk->target = t.def.get();
  auto row = std::make_shared<Row>();
  row->rfind = 2;
  row->rrangeType = 0;
  auto s = t.Make(row);
  s->FindTargets();
  EXPECT_EQ(s->targets, std::vector<Unit*>{t.def.get()});

  t.def->isAlive = false;  // a dead normal target: nothing, but it stays the reference
  s->FindTargets();
  EXPECT_TRUE(s->targets.empty());
  EXPECT_EQ(s->refTargets, std::vector<Unit*>{t.def.get()});
  t.def->isAlive = true;

  // Several normal targets: the secondary ones around the target, then the target itself.
  row->rfind = 3;
  row->rfindValue = "0,0";
  t.atk->attackRange = F(30);
  auto multi = t.Make(row);
  multi->FindTargets();
  EXPECT_EQ(multi->targets, (std::vector<Unit*>{t.def2.get(), t.def.get()}));

  // Bad codes find nothing and go on.
  for (int32_t find : {0, 7}) {
    row->rfind = find;
    auto bad = t.Make(row);
    bad->FindTargets();
    EXPECT_TRUE(bad->targets.empty());
  }
  row->rfind = 1;
  row->rrangeType = 9;
  auto badShape = t.Make(row);
  badShape->FindTargets();
  EXPECT_TRUE(badShape->targets.empty());
  row->rrangeType = 3;
  row->rtarget = 8;  // Self is no area target
  auto badType = t.Make(row);
  badType->FindTargets();
  EXPECT_TRUE(badType->targets.empty());
  row->rtarget = 0;
  row->rrangeType = 6;
  row->rfindValue = "wide";
  auto badWidth = t.Make(row);
  badWidth->FindTargets();
  EXPECT_TRUE(badWidth->targets.empty());
}

TEST(SkillSearch, LargestGroupAndHeroPriorityDefaults) {
  SkillBattle t;
  auto row = std::make_shared<Row>();
  row->rfind = 4;
  row->rtarget = 0;
  auto s = t.Make(row);
  s->FindTargets();
  ASSERT_EQ(s->targets.size(), 1u);
  EXPECT_EQ(s->targets[0], t.def.get());  // equal squads: the first

  row->rfindValue = "";
  auto h = t.Make(row);
  EXPECT_EQ(h->PriorityHeroList().size(), 6u);
  row->rfindValue = "3,x,1";
  auto h2 = t.Make(row);
  EXPECT_EQ(h2->PriorityHeroList(), (std::vector<HeroType>{HeroType::Shooter, HeroType::Defense}));
  row->rfindValue = "oops";
  EXPECT_EQ(t.Make(row)->SectorAngle(), 90);
}

}  // namespace
}  // namespace unit_test
