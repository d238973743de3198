// Projectiles: flight times, arrivals, rebound chains and the launch actions of skills.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle_sim/battle/battle_effect.h"
#include "buff_fixture.h"

namespace {

using namespace Quarrin;
using battle_test::F;
using buff_test::TestConfig;
using unit_test::TestSkill;
using unit_test::TestUnit;
using unit_test::UnitBattle;

// The calls a flight makes on its views and on the factory.
class FlightRecorder : public buff_test::RecordingFactory {
 public:
  struct FlightView : IEffectObject {
    int setEffects = 0;
    int overs = 0;
    Fix time;
    void SetEffect(BattleEffect*) override { ++setEffects; }
    void SetPath(int32_t) override {}
    void Load(IEffectObjectFactory*) override {}
    void Unload() override {}
    void Over(bool fadeOut) override {
      // The check sits inside the callback, so a landing that asks for a fade fails whichever test
      // is running.
      EXPECT_FALSE(fadeOut);
      ++overs;
    }
    void Update(float) override {}
    bool needUpdate() const override { return false; }
    Fix totalTime() const override { return time; }
    void totalTime(Fix v) override { time = v; }
  };
  // When set, SpawnEffect still records the request but returns null, which shows whether a flight
  // depends on having a view.
  bool nullViews = false;
  // Held by unique_ptr because raw pointers to the views are handed out and must stay valid when
  // the vector grows.
  std::vector<std::unique_ptr<FlightView>> flights;
  std::vector<EffectType> kinds;
  std::vector<int32_t> shakes;  // levels
  // Hit and world effects share one list, as "kind unit-index effect-id", so one comparison checks
  // the kind, the receiver and the number of effects.
  std::vector<std::string> hits;
  std::vector<Vector2> shuttleEnds;
  int reloads = 0;
  int lasers = 0;

  IEffectObject* SpawnEffect(EffectType type, int32_t) override {
    // Noted before the null check, so kinds counts requests. An empty list therefore proves that
    // no view was even asked for.
    kinds.push_back(type);
    if (nullViews) return nullptr;
    return flights.emplace_back(std::make_unique<FlightView>()).get();
  }
  void ShakeCamera(int32_t level, float) override { shakes.push_back(level); }
  void ReloadEffect(IEffectObject*) override { ++reloads; }
  void SpawnHitEffect(Unit* u, int32_t id) override { hits.push_back("hit " + std::to_string(u->index) + " " + std::to_string(id)); }
  IEffectObject* SpawnWorldEffect(Unit* u, Unit*, int32_t id, bool, bool, int32_t) override {
    hits.push_back("world " + std::to_string(u->index) + " " + std::to_string(id));
    return nullptr;
  }
  void SpawnShuttleEffect(Unit*, Vector2 end, int32_t, int32_t) override { shuttleEnds.push_back(end); }
  void SpawnLaserEffect(Unit*, Unit*, int32_t, int32_t) override { ++lasers; }
};

// A unit that notes how it was hit: "normal", "normal ballistic" or "skill".
class Probe : public TestUnit {
 public:
  using TestUnit::TestUnit;
  std::vector<std::string> hitsTaken;
  // Notes the kind first and then runs the real hit, so hp still drops. The label "skill" wins
  // over the ballistic flag, so a skill hit says nothing about whether it was ballistic.
  void HitAction(int32_t& damage, bool isNormalAttack, bool isCritical, Unit* attacker, bool isBallistic) override {
    hitsTaken.push_back(!isNormalAttack ? "skill" : isBallistic ? "normal ballistic" : "normal");
    TestUnit::HitAction(damage, isNormalAttack, isCritical, attacker, isBallistic);
  }
};

// One shooter (1, at (5, 5), facing +x) against a row of defenders; no one crits or dodges.
struct Range {
  UnitBattle b;
  FlightRecorder fx;
  std::shared_ptr<TestUnit> shooter;
  std::vector<std::shared_ptr<Probe>> enemies;
  std::shared_ptr<TestSkill> skill;

  // Needs at least one position, because the first enemy becomes the shooter's target. Enemies get
  // the indexes 10, 11 and so on in the order given, and these are the numbers the expected effect
  // strings use.
  explicit Range(std::vector<Vector2> enemyAt, bool withFactory = true) {
    shooter = b.Add(1, Camp::Attacker, {F(5), F(5)});
    shooter->attack = F(400);
    shooter->dir = Vector2(F(1), F(0));
    int32_t i = 10;
    for (Vector2 p : enemyAt) {
      auto e = b.Add<Probe>(i++, Camp::Defender, p);
      // Losses() and the hp checks in the tests count from this same figure, so they have to
      // change together.
      e->hp = 10000;
      enemies.push_back(e);
    }
    b.Begin();
    // With withFactory false the recorder stays unconnected, and its lists remain empty unless a
    // test calls it directly.
    if (withFactory) b.manager->effectObjectFactory = &fx;
    skill = b.MakeSkill(SkillType::Rage);
    skill->performer = shooter.get();
    skill->manager = b.manager.get();
    skill->range = F(1);
    skill->valueTypes = std::make_shared<ValueTypeMap>();
    skill->valueTypes->Set(SkillValueType::AtkPer, 10000);
    shooter->target = enemies.front().get();
  }
  BattleManager& m() { return *b.manager; }
  // Ticks until no projectile is left (at most `cap`); the number of ticks.
  int Fly(int cap = 400) {
    int n = 0;
    // The cap keeps a projectile that never lands from hanging the test; the caller's checks on
    // ticks or damage then have to catch it.
    while (!m().effects.empty() && n < cap) {
      b.Tick();
      ++n;
    }
    return n;
  }
  // Hp lost by each enemy, in the order of the positions given to the constructor.
  std::vector<int32_t> Losses() const {
    std::vector<int32_t> out;
    for (const auto& e : enemies) out.push_back(10000 - e->hp);
    return out;
  }
};

// Steps the projectile directly instead of through the manager, so the result counts its own
// updates alone. One that is already complete gives 0.
int32_t StepsToLand(BallisticEffect& e) {
  int32_t n = 0;
  while (!e.IsComplete() && n < 100000) {
    e.Update(BattleManager::INTERVAL);
    ++n;
  }
  return n;
}

TEST(Projectile, LandsAfterCeilOfFlightTimeOverTickAndFeedsItsView) {
  struct Case {
    const char* name;
    Vector2 at;
    int32_t speed;
  };
  const Case cases[] = {
      {"half a second", {F(10), F(5)}, 10},       // 2048 raw: 16 steps (15.2)
      {"speed 0: distance in seconds", {F(10), F(5)}, 0},
      {"shorter than a tick", {F(6), F(5)}, 100},  // 40 raw
      {"same ground point: the height alone", {F(5), F(5)}, 10},
      {"a tenth of a unit", {F(5) + Fix::FromRaw(405), F(5)}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Range r({c.at});
    auto e = SkillLogic::InstanceBallistic(*r.skill, *r.enemies[0], 7, true, false, c.speed, 0, Fix::Zero);
    // The aim point carries the target's height.
    const Fix distance = Vector3::Distance(Vector3(F(5), F(0), F(5)), AimPoint(*r.enemies[0]));
    // Speed 0 must not reach the division: the distance itself is then the time, so 5 units take 5
    // seconds, while at speed 10 they take half a second.
    const Fix expected = c.speed == 0 ? distance : distance / F(c.speed);
    EXPECT_EQ(e->totalTime, expected);
    // The launch also hands its flight time to the skill as the delay.
    EXPECT_EQ(r.skill->delayTime, expected);
    // An assertion rather than an expectation, because the next lines index the first view.
    ASSERT_EQ(r.fx.flights.size(), 1u);
    EXPECT_EQ(r.fx.flights[0]->setEffects, 1);
    EXPECT_EQ(r.fx.flights[0]->time, expected);
    const int64_t raw = expected.RawValue(), tick = BattleManager::INTERVAL.RawValue();
    // Integer division rounded up: 1 raw over a whole number of ticks costs one more step. The
    // lower bound matters only for a time of 0, which still needs one update to land.
    const int64_t steps = std::max<int64_t>(1, (raw + tick - 1) / tick);
    EXPECT_EQ(StepsToLand(*e), steps);
    EXPECT_EQ(r.fx.flights[0]->overs, 1);
    EXPECT_LT(r.enemies[0]->hp, 10000);
  }
}

TEST(Projectile, FliesTheSameWithoutViewOrFactory) {
  // Through the manager: a record launched in a tick's tree is stepped from the next pass.
  struct Run {
    int ticks;
    int32_t hp;
  };
  // Mode 0 flies with a view, 1 with a factory that returns null, and 2 with no factory connected.
  auto run = [](int mode) {
    Range r({{F(10), F(5)}}, mode != 2);
    r.fx.nullViews = mode == 1;
    r.skill->Ballistic(7, true, false, 10, 3, Fix::Zero);
    // The launch puts the record in the manager's list at once, before any tick has run.
    EXPECT_EQ(r.m().effects.size(), 1u);
    const int ticks = r.Fly();
    return Run{ticks, r.enemies[0]->hp};
  };
  const Run withViews = run(0), nullViews = run(1), noFactory = run(2);
  // The 15.2 ticks of half a second rounded up. The launch happens before the first tick, so ticks
  // and steps agree.
  EXPECT_EQ(withViews.ticks, 16);
  EXPECT_LT(withViews.hp, 10000);
  for (const Run& other : {nullViews, noFactory}) {
    EXPECT_EQ(other.ticks, withViews.ticks);
    // Equal hp shows that the damage, and not just the landing time, is independent of the view.
    EXPECT_EQ(other.hp, withViews.hp);
  }
}

TEST(Projectile, ArrivalHurtsByItsDamageKindAndArea) {
  struct Case {
    bool isSkill, isAoe;
    std::vector<std::string> target, neighbour, effects;
  };
  const Case cases[] = {
      {false, false, {"normal ballistic"}, {}, {"hit 10 31"}},
      {false, true, {"normal ballistic"}, {"normal ballistic"}, {"world 10 31"}},
      {true, false, {"skill"}, {}, {"hit 10 31"}},
      {true, true, {"skill"}, {"skill"}, {"world 10 31"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.isSkill ? "skill" : "normal") + (c.isAoe ? " area" : " single"));
    // The target, a neighbour half a unit away that only an area hit should reach, and a control
    // ten units off that must stay unhurt.
    Range r({{F(10), F(5)}, {F(10), F(5) + Fix::FromFraction(1, 2)}, {F(20), F(5)}});
    // Launched directly rather than through a skill action, so that each mix of damage kind and
    // area can be set. The hit effect id is given before Start.
    auto e = Launch<BallisticEffect>(&r.m(), r.shooter.get(), nullptr, r.enemies[0].get(), AimPoint(*r.enemies[0]),
                                     r.skill.get(), c.isSkill, true, c.isAoe, 10);
    e->InitSkillParam(31, Fix::Zero);
    e->Start();
    r.Fly();
    EXPECT_EQ(r.enemies[0]->hitsTaken, c.target);
    EXPECT_EQ(r.enemies[1]->hitsTaken, c.neighbour);
    EXPECT_TRUE(r.enemies[2]->hitsTaken.empty());
    // An area arrival shows a single world effect at the target, even though two units are hurt.
    EXPECT_EQ(r.fx.hits, c.effects);
  }
  // The launch actions: Ballistic ignores isSkill (always the normal-attack rule), BallisticAOE
  // always hits the area.
  Range r({{F(10), F(5)}, {F(10), F(5) + Fix::FromFraction(1, 2)}});
  r.skill->Ballistic(7, true, false, 10, 0, Fix::Zero);
  r.Fly();
  EXPECT_EQ(r.enemies[0]->hitsTaken, std::vector<std::string>{"normal ballistic"});
  // The same battle is used again, so the target's list grows to two entries while the neighbour
  // has only the hit of this second shot.
  r.skill->BallisticAOE(7, true, 10, 31, Fix::Zero);
  r.Fly();
  EXPECT_EQ(r.enemies[0]->hitsTaken, (std::vector<std::string>{"normal ballistic", "skill"}));
  EXPECT_EQ(r.enemies[1]->hitsTaken, std::vector<std::string>{"skill"});
}

TEST(Projectile, RectilinearLandsThroughTheSkillsOwnDamageRules) {
  struct Case {
    bool isSkill, isAoe;
    std::vector<std::string> target, neighbour;
  };
  // Skill damage hurts the skill's targets (none until the area search fills them); the
  // normal rule hurts the performer's target, not as a ballistic hit.
  const Case cases[] = {
      {true, false, {}, {}},
      {true, true, {"skill"}, {"skill"}},
      {false, false, {"normal"}, {}},
      {false, true, {"normal"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.isSkill ? "skill" : "normal") + (c.isAoe ? " area" : " single"));
    Range r({{F(10), F(5)}, {F(10), F(5) + Fix::FromFraction(1, 2)}});
    // Launch takes the view as an argument, so it is made by hand here and becomes the recorder's
    // first flight.
    IEffectObject* view = r.fx.SpawnEffect(EffectType::BALLISTIC, 7);
    auto e = Launch<RectilinearEffect>(&r.m(), r.shooter.get(), view, r.enemies[0].get(), AimPoint(*r.enemies[0]),
                                       r.skill.get(), c.isSkill, true, c.isAoe, 10);
    e->InitSkillParam(0, Fix::Zero);
    e->Start();
    EXPECT_EQ(r.fx.flights[0]->time, Fix::Zero);  // the straight kind keeps its time to itself
    r.Fly();
    EXPECT_EQ(r.enemies[0]->hitsTaken, c.target);
    EXPECT_EQ(r.enemies[1]->hitsTaken, c.neighbour);
    // The view is ended even in the case where nobody is hurt.
    EXPECT_EQ(r.fx.flights[0]->overs, 1);
  }
}

TEST(Projectile, ActionsNeedingATargetDoNothingWithoutOne) {
  Range r({{F(10), F(5)}});
  r.shooter->target = nullptr;
  EXPECT_EQ(r.skill->Ballistic(7, false, false, 10, 0, Fix::Zero), TreeStatus::Success);
  EXPECT_EQ(r.skill->Ballistic2(7, false, false, 10, 0, true, Fix::Zero), TreeStatus::Success);
  r.skill->BallisticArea(7, false, false, 10, 0, Fix::Zero);
  r.skill->BezierBallistic(7, true, false, 10, 0, true, 5, Fix::Zero);
  r.skill->ReboundBallistic(7, true, false, 10, 0, Fix::Zero, 3, 0);
  // The two actions below work from the skill's target list and not from the shooter's target, so
  // this list has to be empty as well.
  r.skill->targets.clear();
  r.skill->MultiBallistic(7, false, false, 10, 0, Fix::Zero);
  r.skill->SingleTargetMultiBezierBallistic(7, false, 10, 0, true, 3, false, false);
  EXPECT_TRUE(r.m().effects.empty());
  // Nothing was requested from the factory either, so a launch without a target leaves no stray
  // view behind.
  EXPECT_TRUE(r.fx.kinds.empty());
}

TEST(BezierProjectile, AimedBehindTakesRadiansOverNinetyLonger) {
  // Targets on the ground, so that the curve lies in the performer's plane.
  Range ahead({{F(10), F(5)}});
  ahead.enemies[0]->y = Fix::Zero;
  auto front = SkillLogic::InstanceBezierBallsticEffect(*ahead.skill, *ahead.enemies[0], 7, true, false, 10, 0, false);
  EXPECT_EQ(front->totalTime, F(5) / F(10));
  EXPECT_EQ(ahead.fx.kinds, std::vector<EffectType>{EffectType::BEZIRE});

  // The same 5 units of distance as before, but opposite to the shooter's facing, so any
  // difference in time comes from the angle alone.
  Range behind({{F(0), F(5)}});
  behind.enemies[0]->y = Fix::Zero;
  auto back = SkillLogic::InstanceBezierBallsticEffect(*behind.skill, *behind.enemies[0], 7, true, false, 10, 0, false);
  const Fix t = F(5) / F(10);
  // Angle gives pi here, in radians, and dividing by 90 makes about 0.035, so half a second
  // becomes about 0.517.
  const Fix q = Vector3::Angle(Vector3(-F(1), F(0), F(0)), Vector3(F(1), F(0), F(0))) / 90;
  // Compared exactly, so the fixed-point operations must run in this order; a rearranged formula
  // could round differently.
  EXPECT_EQ(back->totalTime, t + t * q);
  // About pi/90 longer: +3.5 %.
  EXPECT_NEAR(back->totalTime.ToDoubleNearest() / t.ToDoubleNearest(), 1.035, 0.002);
  EXPECT_EQ(behind.fx.flights[0]->time, back->totalTime);
}

TEST(BezierProjectile, HitsTheAreaShakesAtLevelThreeAndLeavesItsViewRunning) {
  // Two enemies close together, one far: the curve at the first hits both near ones.
  Range r({{F(10), F(5)}, {F(10), F(5) + Fix::FromFraction(1, 2)}, {F(20), F(5)}});
  r.skill->BezierBallistic(7, true, false, 10, 31, true, 5, Fix::FromRaw(9999));
  r.Fly();
  // Only who was hurt is compared, not how much.
  EXPECT_EQ((std::vector<bool>{r.enemies[0]->hp < 10000, r.enemies[1]->hp < 10000, r.enemies[2]->hp < 10000}),
            (std::vector<bool>{true, true, false}));
  // One shake for the curve, although two units were hit.
  EXPECT_EQ(r.fx.shakes, std::vector<int32_t>{3});
  EXPECT_EQ(r.fx.hits, std::vector<std::string>{"hit 10 31"});
  // Unlike the ballistic and straight kinds, this one does not end its view on landing.
  EXPECT_EQ(r.fx.flights[0]->overs, 0);
}

TEST(BezierProjectile, WithoutCalcDamageLandsQuietly) {
  Range r({{F(10), F(5)}});
  auto cfg = std::make_shared<TestConfig>();
  r.skill->buffConfig1 = cfg;
  // Fails the test as soon as an area is made. The buff is set and the area and buff flags are
  // switched on below, so calcDamage alone holds the area back.
  r.b.manager->config.areaMaker = [](Skill&, const BuffConfigPtr&, Vector2, Fix) { FAIL() << "no area expected"; };
  auto e = SkillLogic::InstanceBezierBallsticEffect(*r.skill, *r.enemies[0], 7, true, true, 10, 31, true);
  e->calcDamage = false;
  e->attachBuff = true;
  e->area = true;
  r.Fly();
  // Fly also returns when it reaches its cap, so this confirms that the curve really landed.
  EXPECT_TRUE(e->IsComplete());
  EXPECT_EQ(r.enemies[0]->hp, 10000);
  EXPECT_TRUE(r.fx.shakes.empty());
  EXPECT_TRUE(r.fx.hits.empty());
  EXPECT_EQ(r.fx.flights[0]->overs, 0);
}

struct AreaCall {
  Vector2 pos;
  Fix height;
  // Used only to compare identity; the test keeps the config itself alive.
  const IBuffConfig* buff;
};
// At namespace scope because the areaMaker lambda captures nothing. It outlives a test, so it is
// cleared before use.
std::vector<AreaCall> g_areas;

TEST(AreaProjectile, LeavesTheAreaWhereTheTargetStandsOnLanding) {
  Range r({{F(10), F(5)}});
  auto cfg = std::make_shared<TestConfig>();
  r.skill->buffConfig1 = cfg;
  g_areas.clear();
  r.b.manager->config.areaMaker = [](Skill&, const BuffConfigPtr& buff, Vector2 pos, Fix height) {
    g_areas.push_back({pos, height, buff.get()});
  };
  r.skill->BallisticArea(7, true, false, 10, 0, Fix::Zero);
  // One tick first, so the target moves when the projectile is already on its way.
  r.b.Tick();
  r.enemies[0]->pos = Vector2(F(12), F(7));  // moves during the flight
  r.enemies[0]->y = Fix::FromFraction(1, 2);
  r.Fly();
  // Without a first buff no area is made.
  r.skill->buffConfig1 = nullptr;
  r.skill->BallisticArea(7, true, false, 10, 0, Fix::Zero);
  r.Fly();
  // Two shots were fired but only one area was made, since the second had no first buff.
  ASSERT_EQ(g_areas.size(), 1u);
  // The landing position, not the (10, 5) that was aimed at.
  EXPECT_EQ(g_areas[0].pos, Vector2(F(12), F(7)));
  EXPECT_EQ(g_areas[0].height, Fix::FromFraction(1, 2));
  EXPECT_EQ(g_areas[0].buff, cfg.get());
  EXPECT_LT(r.enemies[0]->hp, 10000);
}

TEST(MultiBezier, EveryTargetGetsAVolleyOfWhichOnlyTheFirstCurveHits) {
  // The targets stand ten units apart, so a hit on one cannot be mistaken for spill from the
  // other.
  Range r({{F(10), F(5)}, {F(10), F(15)}});
  r.skill->targets = {r.enemies[0].get(), r.enemies[1].get()};
  r.skill->SingleTargetMultiBezierBallistic(7, false, 10, 0, true, 3, false, false);
  ASSERT_EQ(r.m().effects.size(), 6u);
  std::vector<int32_t> indexes;
  // The cast holds because this volley is the only thing in the manager's list.
  for (const auto& e : r.m().effects) indexes.push_back(static_cast<BezierBallisticEffect&>(*e).index);
  // The index starts again at 0 for each target, which gives each volley its own first curve.
  EXPECT_EQ(indexes, (std::vector<int32_t>{0, 1, 2, 0, 1, 2}));
  r.Fly();
  // One hit each (skill damage off: the normal rule, as a ballistic hit), one shake per volley.
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(r.enemies[i]->hitsTaken, std::vector<std::string>{"normal ballistic"});
  EXPECT_EQ(r.fx.shakes.size(), 2u);

  Range none({{F(10), F(5)}});
  none.skill->targets = {none.enemies[0].get()};
  // A count of 0 launches nothing even though a target is present.
  none.skill->SingleTargetMultiBezierBallistic(7, false, 10, 0, true, 0, false, false);
  EXPECT_TRUE(none.m().effects.empty());
}

// ---- rebounds ----

TEST(Rebound, DecayTakesTheRuleSharePerEarlierRebound) {
  // decayFactor 0.2 (raw 819): 1 - n x 0.2 in Fix, times the damage, rounded down, never below 0.
  Range r({{F(10), F(5)}});
  // Never launched or given a manager; it serves only to call the decay calculation.
  auto e = std::make_shared<ReboundBallistic>(r.shooter.get(), nullptr, r.enemies[0].get(),
                                              AimPoint(*r.enemies[0]), r.skill.get(), true, true, false, 10);
  e->decayFactor = 2000 / Skill::DENOMINATOR;
  EXPECT_EQ(e->decayFactor.RawValue(), 819);
  // One rebound leaves 4096 - 819 = 3277 raw, and 100 x 3277 / 4096 = 80.005 becomes 80. Five
  // leave 1 raw, which rounds down to 0, and nine would go negative but stop at 0.
  const std::pair<int32_t, int32_t> cases[] = {{0, 100}, {1, 80}, {2, 60}, {5, 0}, {9, 0}};
  for (auto [count, expected] : cases) {
    e->decayCount = count;
    // Fresh for each case, because the call changes the damage in place.
    int32_t d = 100;
    e->CalcDamageDacay(d);
    EXPECT_EQ(d, expected) << "decayCount " << count;
  }
}

TEST(Rebound, NextUnitIsTheNearestLivingCandidateWithinReach) {
  struct Case {
    const char* name;
    Fix second;  // x of the second candidate (the first candidate stands at 10)
    bool firstDead;
    int32_t expected;  // index, 0 = none
  };
  // From (10, 5) with reboundRang 3: candidates at x = 13 (or as given) and x = 7.
  const Case cases[] = {
      {"exactly at the reach", F(13), false, 11},
      {"just beyond the reach", F(13) + Fix::Epsilon, false, 12},
      {"equal distances: the earlier candidate", F(7), false, 11},
      {"dead candidates are skipped", F(13), true, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first enemy is where the rebound starts; the other two are the candidates, with indexes
    // 11 and 12.
    Range r({{F(10), F(5)}, {c.second, F(5)}, {F(7), F(5)}});
    auto e = std::make_shared<ReboundBallistic>(r.shooter.get(), nullptr, r.enemies[0].get(),
                                                AimPoint(*r.enemies[0]), r.skill.get(), true, true, false, 10);
    e->reboundRang = 3;
    // The order of this list settles ties: at x = 13 and x = 7 both candidates are exactly 3 away,
    // and the first one listed wins.
    e->reboundList = std::make_shared<std::vector<Unit*>>(std::vector<Unit*>{r.enemies[1].get(), r.enemies[2].get()});
    // The dead unit stays in the list, so the search itself has to pass over it.
    if (c.firstDead) r.enemies[1]->SetIsAlive(false);
    Unit* next = e->CalcReboundTarget(*r.enemies[0]);
    EXPECT_EQ(next ? next->index : 0, c.expected);
  }
  // Nobody within reach at all.
  Range far({{F(10), F(5)}, {F(20), F(5)}});
  auto e = std::make_shared<ReboundBallistic>(far.shooter.get(), nullptr, far.enemies[0].get(),
                                              AimPoint(*far.enemies[0]), far.skill.get(), true, true, false, 10);
  e->reboundRang = 3;
  e->reboundList = std::make_shared<std::vector<Unit*>>(std::vector<Unit*>{far.enemies[1].get()});
  EXPECT_EQ(e->CalcReboundTarget(*far.enemies[0]), nullptr);
}

TEST(Rebound, ChainDecaysByAQuarterPerReboundAndEndsItsSharedViewOnce) {
  // Neighbours are 2 apart, within the reach of 3, while the next but one is 4 away, so the chain
  // must go down the row in order. The last unit is 10 beyond the sixth.
  Range r({{F(10), F(5)}, {F(12), F(5)}, {F(14), F(5)}, {F(16), F(5)}, {F(18), F(5)}, {F(20), F(5)}, {F(30), F(5)}});
  // This value is the number of rebounds allowed after the first hit.
  r.skill->valueTypes->Set(SkillValueType::MultipleBetweenTime, 5);
  // The last two arguments are the reach of 3 and the decay: 2500 of 10000 is a quarter, exactly
  // 1024 raw.
  r.skill->ReboundBallistic(7, true, false, 20, 31, Fix::Zero, 3, 2500);
  EXPECT_EQ(r.fx.kinds, std::vector<EffectType>{EffectType::REBOUND_BALLISTIC});
  r.Fly();
  const std::vector<int32_t> loss = r.Losses();
  const int32_t base = loss[0];
  // With a base of 0 each share would be 0 too, and the comparison below would prove little.
  ASSERT_GT(base, 0);
  // Rebound n deals base x (1 - n/4): 100, 75, 50, 25 %, then nothing; the far unit is never reached.
  auto share = [base](int n) { return (base * Fix::FromRaw(4096 - 1024 * n)).ToInt(); };
  EXPECT_EQ(loss, (std::vector<int32_t>{base, share(1), share(2), share(3), 0, 0, 0}));
  // All five rebounds took place, so the fifth and sixth units were reached and lost nothing
  // because the decay had used up the damage.
  EXPECT_EQ(r.fx.reloads, 5);
  ASSERT_EQ(r.fx.flights.size(), 1u);
  EXPECT_EQ(r.fx.flights[0]->overs, 1);
  // Once for the launch and once for each of the five rebounds, all on the same view.
  EXPECT_EQ(r.fx.flights[0]->setEffects, 6);
}

TEST(Rebound, WithoutReboundTimesHitsOnce) {
  // A missing value and an explicit 0 must behave alike.
  for (bool setZero : {false, true}) {
    SCOPED_TRACE(setZero ? "MultipleBetweenTime 0" : "no MultipleBetweenTime");
    // The second enemy is 1 away with a reach of 5, and the decay is 0, so only the missing
    // rebound count can keep it unhurt.
    Range r({{F(10), F(5)}, {F(11), F(5)}});
    if (setZero) r.skill->valueTypes->Set(SkillValueType::MultipleBetweenTime, 0);
    r.skill->ReboundBallistic(7, false, false, 20, 31, Fix::Zero, 5, 0);
    r.Fly();
    EXPECT_LT(r.enemies[0]->hp, 10000);
    EXPECT_EQ(r.enemies[1]->hp, 10000);
    EXPECT_EQ(r.fx.reloads, 0);
    EXPECT_EQ(r.fx.flights[0]->overs, 1);
  }
}

// ---- visual-only throws ----

TEST(Shuttle, ReachesTheAttackRangeForNormalRectanglesElseTheSkillRange) {
  for (int32_t rangeType : {5, 1}) {
    Range r({{F(10), F(5)}});
    auto row = std::make_shared<skill_test::Row>();
    row->rrangeType = rangeType;
    r.skill->config = row;
    // The two ranges differ so that the end point tells which was used: from x = 5 facing +x, 2
    // gives 7 and 6 gives 11. The target at x = 10 has no influence on it.
    r.shooter->attackRange = F(2);
    r.skill->range = F(6);
    r.skill->ShuttleBallistic(7, 10);
    r.skill->LaserEffect(7, 8);  // no targets: no laser
    ASSERT_EQ(r.fx.shuttleEnds.size(), 1u);
    EXPECT_EQ(r.fx.shuttleEnds[0], Vector2(rangeType == 5 ? F(7) : F(11), F(5))) << "range type " << rangeType;
    EXPECT_EQ(r.fx.lasers, 0);
    EXPECT_TRUE(r.m().effects.empty());
  }
}

}  // namespace
