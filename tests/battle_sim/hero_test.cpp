// The hero unit: rage over time, when a cast may be asked for and by whom, the cast from its
// first step to its last, and the hero's own tick (take-off, dive, knocks).
#include <gtest/gtest.h>

#include "battle/helper.h"
#include "battle_sim/math/mathf.h"
#include "unit_fixture.h"

namespace unit_test {
namespace {

// Replaces the view hook with a counter, so a test can tell how often, and at which step, a cast
// announces itself.
class TestHero : public HeroUnit {
 public:
  using HeroUnit::HeroUnit;
  int castStarts = 0;
  void BeginCastRageSkill() override { ++castStarts; }
};

// One hero with a rage skill and a normal attack against one enemy. Construction stops short of
// Begin, so a test can still set fields such as timeAddRage before the battle starts.
struct HeroBattle {
  UnitBattle b;
  std::shared_ptr<TestHero> hero;
  std::shared_ptr<TestSkill> rage;
  std::shared_ptr<TestSkill> normal;

  explicit HeroBattle(Camp camp = Camp::Attacker, BattleType type = BattleType::Rpg, bool playBack = false) {
    b.info->battleType = type;
    b.info->isPlayBack = playBack;
    // b is declared before hero and so is already built when the hero takes the address of its
    // trees.
    hero = std::make_shared<TestHero>(&b.trees);
    hero->index = 1;
    hero->configID = 1001;
    hero->camp = camp;
    hero->hp = 100;
    hero->pos = Vector2(F(10), F(10));
    hero->radius = Fix::FromFraction(4, 10);
    hero->speed = F(3);
    hero->rect = Rect(F(0), F(0), F(1), F(1));
    hero->LoadTree("idle");
    hero->SetCurrentTree("idle");
    rage = b.MakeSkill(SkillType::Rage, 7);
    normal = b.MakeSkill(SkillType::NormalAttack, 8);
    hero->AddOwnedSkill(rage);
    hero->AddOwnedSkill(normal);
    HeroData d;
    // Matches hero->index; the enemy added below takes 2.
    d.index = 1;
    d.id = 501;
    d.camp = camp;
    d.ai = "idle";
    d.unit = hero;
    b.info->heros.push_back(d);
    // An enemy keeps the battle going.
    b.Add(2, camp == Camp::Attacker ? Camp::Defender : Camp::Attacker, Vector2(F(30), F(20)));
  }
  BattleManager& Begin() { return b.Begin(); }
};

TEST(HeroRage, GainsTimeAddRageOnTheTickThatCompletesASecondAndCarriesTheRest) {
  HeroBattle f;
  f.hero->timeAddRage = F(5);
  f.Begin();
  // A tick adds raw 135 and a second is raw 4096. After 30 ticks the sum is 4050; the 31st makes
  // 4185, which pays out once and leaves 89.
  for (int i = 0; i < 30; ++i) f.b.Tick();
  EXPECT_EQ(f.hero->rage, Fix::Zero) << "30 ticks are raw 4050, under one second";
  EXPECT_EQ(f.hero->m_deltaTime.RawValue(), 4050);
  f.b.Tick();
  EXPECT_EQ(f.hero->rage, F(5));
  EXPECT_EQ(f.hero->m_deltaTime.RawValue(), 89);
  // Another 1000 ticks complete 32 more seconds, which would bring the bar to 165 without the
  // clamp.
  for (int i = 0; i < 1000; ++i) f.b.Tick();
  EXPECT_EQ(f.hero->rage, F(HeroUnit::MAX_RAGE)) << "clamped";
}

TEST(HeroRage, ARequestNeedsFullRageAndQueuesOneCastUntilTheCastEnds) {
  struct Case {
    // Raw units are 1/4096, so a full bar of 100 is 409600.
    int64_t rageRaw;
    bool alive;
    size_t queued;
  } cases[] = {
      {409559, true, 0},  // 99.99
      {409600, true, 1},  // 100
      {409600, false, 0},
  };
  for (const Case& c : cases) {
    HeroBattle f;
    BattleManager& m = f.Begin();
    f.hero->rage = Fix::FromRaw(c.rageRaw);
    f.hero->isAlive = c.alive;
    f.hero->BeginRageSkill();
    f.hero->BeginRageSkill();  // a second request before the cast ends
    // One entry after two requests: the second is dropped while the first is pending.
    EXPECT_EQ(m.skillCasts.size(), c.queued) << c.rageRaw << (c.alive ? " alive" : " dead");
    EXPECT_EQ(f.hero->isRagePrepare, c.queued == 1);
  }
}

TEST(HeroRage, IsRageFullLeavesTheAttackersOfAManualBattleToThePlayer) {
  // Only attackers in the manual battle types depend on the auto switch, and for them a replay
  // answers Failure even with the switch on. Defenders and the other battle type cast by
  // themselves whatever the switch says.
  struct Case {
    const char* name;
    BattleType type;
    Camp camp;
    bool autoCast;
    bool playBack;
    TreeStatus expected;
  } cases[] = {
      {"manual, attacker, auto on", BattleType::Rpg, Camp::Attacker, true, false, TreeStatus::Success},
      {"manual, attacker, auto off", BattleType::Rpg, Camp::Attacker, false, false, TreeStatus::Failure},
      {"manual, attacker, replay", BattleType::RpgBoss, Camp::Attacker, true, true, TreeStatus::Failure},
      {"manual, defender, auto off", BattleType::RpgSiege, Camp::Defender, false, false, TreeStatus::Success},
      {"manual, defender, replay", BattleType::Rpg, Camp::Defender, true, true, TreeStatus::Success},
      {"not manual, attacker, auto off", BattleType::Monster, Camp::Attacker, false, false, TreeStatus::Success},
  };
  for (const Case& c : cases) {
    HeroBattle f(c.camp, c.type, c.playBack);
    BattleManager& m = f.Begin();
    m.SetAutoRageSkill(c.autoCast);
    // The bar is full in these cases, so the answer can depend only on type, camp, switch and
    // replay.
    f.hero->rage = F(100);
    // Set beforehand to show that the query clears it whether it succeeds or fails.
    f.hero->checkRage = true;
    EXPECT_EQ(f.hero->IsRageFull(), c.expected) << c.name;
    EXPECT_FALSE(f.hero->checkRage) << c.name;
  }
  // Within the automatic rules: full rage, nothing requested, and able to use skills.
  HeroBattle f(Camp::Defender);
  f.Begin();
  // One raw unit below 100. The hero is a defender here, so the manual rule cannot be what
  // refuses.
  f.hero->rage = Fix::FromRaw(409599);
  EXPECT_EQ(f.hero->IsRageFull(), TreeStatus::Failure);
  f.hero->rage = F(100);
  EXPECT_EQ(f.hero->IsRageFull(), TreeStatus::Success);
  f.hero->attribute->canSkill = false;
  EXPECT_EQ(f.hero->IsRageFull(), TreeStatus::Failure);
  f.hero->attribute->canSkill = true;
  f.hero->BeginRageSkill();
  EXPECT_EQ(f.hero->IsRageFull(), TreeStatus::Failure) << "already requested";
}

TEST(HeroCast, ACastRunsFromTheQueuedFrameThroughItsStepsAndEndsIdle) {
  HeroBattle f;
  BattleManager& m = f.Begin();
  // Counts runs of the skill: the first happens in the queued frame, the second and third in the
  // direct RageSkill calls below, and the third succeeds.
  int step = 0;
  f.rage->onRun = [&](TestSkill& s) {
    EXPECT_TRUE(s.isIgnoreHaveTargets);
    return ++step < 3 ? TreeStatus::Running : TreeStatus::Success;
  };
  m.SetAutoRageSkill(false);  // by hand: cast even without targets
  f.hero->rage = F(100);
  f.b.Tick();
  // Read after a tick without a request, so a later change can only come from the cast's frame.
  const Fix before = f.normal->m_LastUseTime;
  f.hero->BeginRageSkill();
  f.b.Tick();  // the cast's frame: its first step answers running
  EXPECT_TRUE(f.hero->isCastRageing);
  EXPECT_EQ(f.hero->IsRagePrepare(), TreeStatus::Success);
  // Tick has already moved battleTime on by one INTERVAL when it returns, so the time stamped
  // during the cast's frame lies one INTERVAL back.
  EXPECT_EQ(f.normal->m_LastUseTime, m.battleTime - BattleManager::INTERVAL) << "the normal attack waits anew";
  EXPECT_NE(f.normal->m_LastUseTime, before);
  EXPECT_EQ(f.hero->BeginCastRage(true), TreeStatus::Failure) << "a second start while casting";

  // The idle tree does not continue the cast, so the test takes the remaining steps itself.
  EXPECT_EQ(f.hero->RageSkill(), TreeStatus::Running);
  EXPECT_EQ(f.hero->castStarts, 1);
  EXPECT_EQ(f.hero->RageSkill(), TreeStatus::Success);
  EXPECT_EQ(f.hero->castStarts, 1) << "the view hook runs at the first step only";
  EXPECT_FALSE(f.hero->isCastRageing);
  EXPECT_FALSE(f.hero->isRagePrepare);
  EXPECT_TRUE(f.hero->isBeginCast);
  // The size is asserted first because the next line indexes the list. The recorded frame is 2
  // because one tick ran before the request.
  ASSERT_EQ(m.statistics->rageSkillCastInfos.size(), 1u);
  EXPECT_EQ(m.statistics->rageSkillCastInfos[0].frame, 2);
}

TEST(HeroCast, ACastThatEndsInItsFirstStepOrFailsLeavesTheHeroIdle) {
  for (TreeStatus answer : {TreeStatus::Success, TreeStatus::Failure}) {
    HeroBattle f;
    f.Begin();
    f.rage->onRun = [&](TestSkill&) { return answer; };
    f.hero->rage = F(100);
    const Fix before = f.normal->m_LastUseTime;
    f.hero->BeginRageSkill();
    f.b.Tick();
    // The skill ran once, in the queued frame, and that answer alone ended the cast.
    EXPECT_EQ(f.rage->runs, 1);
    EXPECT_FALSE(f.hero->isRagePrepare);
    EXPECT_FALSE(f.hero->isCastRageing);
    EXPECT_EQ(f.normal->m_LastUseTime, before) << "no cooldown restart without a running cast";
  }
  // A hero without a rage skill, or one torn down, never starts.
  HeroBattle f;
  f.Begin();
  // With no rage skill the three entry points answer Failure instead of using the null pointer.
  f.hero->rageSkill = nullptr;
  EXPECT_EQ(f.hero->IsHaveRageSkill(), TreeStatus::Failure);
  EXPECT_EQ(f.hero->BeginCastRage(false), TreeStatus::Failure);
  EXPECT_EQ(f.hero->RageSkill(), TreeStatus::Failure);
  // The skill is put back so that the next Failure can come only from DropWorkspace. The pointer
  // does not own the skill; the fixture's rage keeps it alive.
  f.hero->rageSkill = f.rage.get();
  f.hero->DropWorkspace();
  EXPECT_EQ(f.hero->BeginCastRage(false), TreeStatus::Failure);
}

TEST(HeroCast, ATreeFailingAfterItsFirstStepEndsTheCast) {
  HeroBattle f;
  f.Begin();
  int step = 0;
  f.rage->onRun = [&](TestSkill&) { return ++step < 2 ? TreeStatus::Running : TreeStatus::Failure; };
  f.hero->rage = F(100);
  f.hero->BeginRageSkill();
  f.b.Tick();
  ASSERT_TRUE(f.hero->isCastRageing);
  EXPECT_EQ(f.hero->RageSkill(), TreeStatus::Failure);
  EXPECT_FALSE(f.hero->isCastRageing);
  EXPECT_FALSE(f.hero->isRagePrepare);
  EXPECT_TRUE(f.hero->isBeginCast);
  // Idle again: the next full bar casts anew.
  step = 0;
  f.hero->BeginRageSkill();
  f.b.Tick();
  EXPECT_TRUE(f.hero->isCastRageing);
  // The single start belongs to the first cast's RageSkill call. The second cast has had only its
  // queued frame, which does not call the hook.
  EXPECT_EQ(f.hero->castStarts, 1);
}

TEST(HeroTick, TakeOffRisesToTheAirHeightOnlyWhenTheHeroCanMove) {
  struct Case {
    const char* name;
    Fix airTime;
    bool canMove;
    // With raw 135 a tick, 31 ticks (4185) are the first to cover one second (4096), and 15 ticks
    // (2025) are just under half. Zero ticks means that BeginTakeOff itself finishes the climb.
    int ticks;
    bool flying;  // still climbing after the ticks
  } cases[] = {
      {"instant", Fix::Zero, true, 0, false},
      {"one second, odd climb", F(1), true, 31, false},
      {"one second, after half", F(1), true, 15, true},
      {"held", F(1), false, 100, true},
  };
  for (const Case& c : cases) {
    HeroBattle f;
    f.Begin();
    f.hero->y = Unit::LAND_HEIGHT;
    f.hero->attribute->airHeight = F(10);  // 10 - 0.6 is an odd raw climb
    f.hero->attribute->airTime = c.airTime;
    f.hero->attribute->canMove = c.canMove;
    f.hero->BeginTakeOff();
    for (int i = 0; i < c.ticks; ++i) f.b.Tick();
    EXPECT_EQ(f.hero->attribute->isTakeoff, c.flying) << c.name;
    if (!c.flying) {
      // An exact match: rounding the odd climb must not leave the hero a raw unit off.
      EXPECT_EQ(f.hero->y, F(10)) << c.name;
    }
    if (!c.canMove) {
      EXPECT_EQ(f.hero->y, Unit::LAND_HEIGHT) << c.name;
      // The 100 held ticks sum to raw 13500, three whole seconds and a rest of 1212, so the hold
      // stops the climb but not the rage clock.
      EXPECT_GT(f.hero->m_deltaTime, Fix::Zero) << "the interval step still runs";
    }
  }
}

TEST(HeroTick, ADiveLandsOnTheFirstTickThatStartsWithinAboutPoint32OfTheGround) {
  struct Case {
    int64_t aboveRaw;  // height over the ground at the start
    int ticks;         // ticks until landed
  } cases[] = {
      {1228, 1},  // 0.3: 1228² / 4096 = 368, within 0.1
      {1295, 1},  // 1295² / 4096 = 409, the edge
      {1296, 2},  // 410: one step of 135 first
      {1500, 3},  // 1365 (454), then 1230 (369)
  };
  for (const Case& c : cases) {
    HeroBattle f;
    f.Begin();
    // At speed 1 a tick descends raw 135. The distance is tested before the step: from 1296 the
    // first tick sees 410 and moves to 1161, the second sees 329 and snaps to the ground.
    f.hero->attribute->diveSpeed = 1;
    f.hero->attribute->isDive = true;
    f.hero->attribute->isFly = true;
    f.hero->y = Unit::LAND_HEIGHT + Fix::FromRaw(c.aboveRaw);
    const Vector2 at = f.hero->pos;
    int ticks = 0;
    // The bound turns a dive that never lands into a failed count instead of a hang.
    while (f.hero->attribute->isDive && ticks < 10) {
      f.b.Tick();
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticks) << c.aboveRaw;
    EXPECT_EQ(f.hero->y, Unit::LAND_HEIGHT);
    EXPECT_FALSE(f.hero->attribute->isFly);
    EXPECT_EQ(f.hero->pos, at) << "a vertical descent";
  }
}

TEST(HeroTick, KnocksMoveTheHeroItselfAndEndWithTheirRules) {
  HeroBattle f;
  f.Begin();
  UnitAttribute& a = *f.hero->attribute;
  f.hero->attribute->canKnockback = true;
  // The source lies one unit away along y only, so the push must leave x alone.
  f.hero->KnockbackAction(F(1), f.hero->pos + Vector2(F(0), F(-1)));
  ASSERT_TRUE(a.isKnockback);
  // Copied now, so the final check does not depend on what the attribute holds after the knock.
  const Vector2 goal = a.knockPos;
  const Vector2 start = f.hero->pos;
  f.b.Tick();
  EXPECT_EQ(f.hero->pos.x, start.x);
  EXPECT_EQ(Mathf::Abs(f.hero->pos.y - start.y), a.knockSpeed * BattleManager::INTERVAL);
  for (int i = 0; i < 20 && a.isKnockback; ++i) f.b.Tick();
  EXPECT_FALSE(a.isKnockback);
  // A knock ends once the squared distance to its goal is small enough, so exact arrival is not
  // required.
  EXPECT_LT(Vector2::DistanceSquared(f.hero->pos, goal), Helper::OnePercent);

  // A jump ends on the ground; a teleport places the hero at once.
  f.hero->y = F(3);
  a.jumping = true;
  // Called directly, without ticks: it must bring the hero down from height 3 by itself.
  f.hero->EndJump();
  EXPECT_EQ(f.hero->y, Unit::LAND_HEIGHT);
  EXPECT_FALSE(a.jumping);
  f.hero->TelportTo(Vector2(F(5), F(6)));
  EXPECT_EQ(f.hero->pos, Vector2(F(5), F(6)));
}

}  // namespace
}  // namespace unit_test
