/*
 * Drives the soldier view from simulation calls through to what the scene shows. Calls such as
 * Die, HitAction or SetDir change the unit and queue work for the view, and doActions later
 * applies that queue to the model, the animator and the hit point bar. The tests therefore call
 * doActions before they look at the scene. Time moves only with Step, at thirty frames a second,
 * and a knocked unit also needs SceneObjectUpdate after each step to move along its arc.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/unit_attribute.h"
#include "battle_view/hud/hp_bar.h"
#include "battle_view/units/army_unit.h"
#include "battle_view/units/battle_animation_name.h"
#include "engine/ui_graphics.h"
#include "ui/ui_bind.h"
#include "engine/scene_object.h"
#include "engine_testing/testing.h"
#include "units_fixture.h"

namespace {

using Quarrin::Fix;

class ArmyUnitTest : public engine::testing::WorldFixture {
 protected:
  // A soldier view with its model, standing at (x, z) with `hp` hit points.
  std::unique_ptr<ArmyUnit> MakeView(int hp = 100, float x = 0, float z = 0) {
    auto v = std::make_unique<ArmyUnit>(nullptr);
    v->hp = hp;
    // The bar takes its maximum from the base, so both values are set. They are in place, with the
    // position, before PublishState, so the published state already holds them when the model is
    // attached.
    v->attribute->baseHp = hp;
    v->pos = {Fix::FromFloat(x), Fix::FromFloat(z)};
    v->PublishState();
    v->SetSceneObject(&units_test::MakeSoldier());
    return v;
  }
};

TEST_F(ArmyUnitTest, AnOrdinaryDeathGreysSinksHidesAndRunsItsCallbacks) {
  auto v = MakeView();
  auto cams = units_test::MakeCameras(true, {});
  (void)cams;
  v->CreateHpBar(nullptr, true);
  int called = 0;
  // Callbacks add up instead of replacing each other: 1 + 10 = 11 shows that both ran, and ran
  // once.
  v->SetDieCallBack([&] { ++called; });
  v->SetDieCallBack([&] { called += 10; });
  v->hp = 0;
  v->Die(nullptr);  // killed on the battle thread: the death is queued
  EXPECT_TRUE(v->isDie());
  // The unit is already dead for the simulation, but the model keeps its old animation until the
  // queue is run.
  EXPECT_EQ(v->animator()->currentAnimation(), "idle");
  v->doActions();
  EXPECT_EQ(v->animator()->currentAnimation(), "die");
  EXPECT_EQ(v->render()->material()->shader()->name(), GpuAnimator::kGrayShader);
  EXPECT_EQ(called, 11);
  EXPECT_FALSE(v->hpBar()->owner().active());
  EXPECT_FALSE(v->obj()->transform().FindDescendant("Shadow")->owner().active());
  EXPECT_TRUE(v->obj()->transform().FindDescendant("DeadEffect")->owner().active());
  // The body sinks one unit in two seconds: after 30 frames it is half way and still visible,
  // after 60 it is down and hidden.
  Step(30);
  EXPECT_NEAR(v->obj()->transform().localPosition().y, -0.5f, 0.02f);
  EXPECT_TRUE(v->obj()->active());
  Step(30);
  EXPECT_NEAR(v->obj()->transform().localPosition().y, -1, 1e-4);
  EXPECT_FALSE(v->obj()->active());
  // Requests after the death queue nothing; a second death does nothing more.
  v->WillPlayAnimation("run");
  v->PlayAttackAnimation("attack");
  EXPECT_EQ(v->queuedActions(), 0u);
  // Calling the effect directly a second time must not run the callbacks again, so the count stays
  // at 11.
  v->DieEffect();
  EXPECT_EQ(called, 11);
}

TEST_F(ArmyUnitTest, AKnockFlyDeathFallsOnItsArcAndLandsWithoutCallbacks) {
  auto v = MakeView(100, 0, 0);
  v->attribute->canKnockfly = true;
  v->dir = {Fix::One, Fix::Zero};
  // The push comes from (-1, 0), so the unit standing at the origin flies along positive x.
  v->KnockflyAction(Fix::FromInt(5), {Fix::FromInt(-1), Fix::Zero});
  ASSERT_TRUE(v->attribute->isKnockfly);
  EXPECT_FLOAT_EQ(v->knockFlyG(), 12.8f);
  int called = 0;
  v->SetDieCallBack([&] { ++called; });
  v->hp = 0;
  v->Die(nullptr);  // dies in the air: no death queued yet
  EXPECT_FALSE(v->isDie());
  v->doActions();
  EXPECT_EQ(v->curAnimation(), "flownloop");
  // The unit started at the origin, so the length of knockPos is the distance flown. At 4 units a
  // second a distance of 5 takes 1.25 seconds.
  const float dx = v->attribute->knockPos.x.ToFloat(), dz = v->attribute->knockPos.y.ToFloat();
  const float flight = std::sqrt(dx * dx + dz * dz) / 4;
  float peak = 0;
  int frames = 0;
  // The limit of 200 frames ends the loop if the unit never lands. Step comes first because the
  // update moves the unit by the time that has passed.
  while (!v->landed() && frames < 200) {
    Step();
    v->SceneObjectUpdate();
    peak = std::max(peak, v->knockHeight());
    ++frames;
  }
  // A clear height shows that the body flew an arc and did not just slide to its landing point.
  EXPECT_GT(peak, 1);
  EXPECT_NEAR(frames / 30.0f, flight, 1.0f / 30 + 1e-4) << "lands within a frame of distance / 4 s";
  EXPECT_EQ(v->knockHeight(), 0);
  EXPECT_EQ(v->curAnimation(), "flownend");
  EXPECT_EQ(v->animator()->currentAnimation(), "flownend");
  EXPECT_TRUE(v->isDie());
  EXPECT_TRUE(v->attribute->isKnockfly) << "the view never writes the simulation";
  EXPECT_FALSE(v->dieFlag());
  // Half a second is 15 frames: 14 are too few, and two more pass the mark.
  Step(14);
  EXPECT_FALSE(v->dieFlag());
  Step(2);
  EXPECT_TRUE(v->dieFlag());  // 0.5 s after landing
  // A death in the air takes another path than the ordinary one, and the callbacks are not run on
  // it.
  EXPECT_EQ(called, 0);
}

TEST_F(ArmyUnitTest, AKnockFlyDeathTimerOnTheModelDoesNothingOnceTheViewIsGone) {
  auto v = MakeView(100, 0, 0);
  v->attribute->canKnockfly = true;
  v->dir = {Fix::One, Fix::Zero};
  v->KnockflyAction(Fix::FromInt(5), {Fix::FromInt(-1), Fix::Zero});
  v->hp = 0;
  v->Die(nullptr);
  v->doActions();
  for (int frames = 0; !v->landed() && frames < 200; ++frames) {
    Step();
    v->SceneObjectUpdate();
  }
  ASSERT_TRUE(v->landed());
  // The model outlives its view, and this reference, taken before the view is destroyed, is the
  // only way left to look at it.
  engine::Ref<engine::SceneObject> model = v->obj();
  v.reset();  // the battle ends with the half-second timer pending on the model
  Step(30);   // under ASan a call into the gone view is caught here
  ASSERT_TRUE(model.get());
  auto* anim = model->GetComponentBelow<GpuAnimator>(true);
  ASSERT_TRUE(anim && anim->render);
  // An ordinary death puts the grey shader on the model, so its absence shows that the pending
  // timer did nothing.
  EXPECT_NE(anim->render->material()->shader()->name(), GpuAnimator::kGrayShader)
      << "no death clean-up ran for a gone view";
}

TEST_F(ArmyUnitTest, DamageRecordsFollowTheSquadKindTheCriticalAndTheSwitch) {
  auto cams = units_test::MakeCameras(true, {});
  DamageTexts texts;
  texts.m_MainCamera = cams.world;
  texts.m_UICamera = cams.ui;
  texts.Cache();
  Quarrin::Actor heroSquad(nullptr), troop(nullptr);
  heroSquad.isHero = true;
  // A number appears only when the striker belongs to a hero squad, the switch is on and the value
  // is not 0. Heals carry a plus sign, drains a minus, and thousands are separated, so -1234 reads
  // "-1,234".
  struct Case {
    const char* what;
    bool hero;
    bool critical;
    bool numbersOn;
    int damage;  // hit damage, or (heal) AddHp value when `heal`
    bool heal;
    std::vector<std::string> shown;
  } cases[] = {
      {"hero hit", true, false, true, 120, false, {"120"}},
      {"troop hit", false, false, true, 120, false, {}},
      {"troop critical", false, true, true, 120, false, {}},  // only the mark over the striker
      {"hero critical", true, true, true, 1234, false, {"1,234"}},
      {"numbers off", true, true, false, 120, false, {}},
      {"zero damage", true, false, true, 0, false, {}},
      {"hero heal", true, false, true, 50, true, {"+50"}},
      {"hero drain", true, false, true, -1234, true, {"-1,234"}},
      {"heal of 0", true, false, true, 0, true, {}},
  };
  for (const auto& c : cases) {
    // 5000 hit points keep the largest hit, 1234, from killing the unit, which would bring the
    // death handling into the result.
    auto v = MakeView(5000);
    v->CreateHpBar(nullptr, true);
    v->damageTexts = &texts;
    texts.isShowEffect = c.numbersOn;
    Quarrin::Unit striker(nullptr);
    striker.leader = c.hero ? &heroSquad : &troop;
    striker.attribute->baseHp = 100;
    if (c.heal) {
      v->AddHp(c.damage, &striker);
    } else {
      // HitAction gets a local copy, so the row of the table stays unchanged.
      int32_t d = c.damage;
      v->HitAction(d, true, c.critical, &striker, false);
    }
    v->doActions();
    // Texts are collected from all three roots and filtered by unit, so a text under the wrong
    // root would still be seen.
    std::vector<std::string> shown;
    for (const char* root : {"damageRoot", "criticalRoot", "healRoot"})
      for (auto* t : engine::SceneObject::FindByName(root)->GetComponentsBelow<DamageText>())
        if (t->unit == v.get()) shown.push_back(t->label->text);
    EXPECT_EQ(shown, c.shown) << c.what;
    EXPECT_TRUE(v->hpBar()->owner().active()) << c.what << ": the bar refreshes and shows either way";
    // The texts go back while their unit still exists, and the model and bar are destroyed after
    // them, so the next row starts without leftovers.
    for (const char* root : {"damageRoot", "criticalRoot", "healRoot"})
      for (auto* t : engine::SceneObject::FindByName(root)->GetComponentsBelow<DamageText>()) texts.Return(*t);
    engine::DestroyNow(*v->obj());
    engine::DestroyNow(v->hpBar()->owner());
  }
}

TEST_F(ArmyUnitTest, BarStyleFollowsTheSideOppositeThePlayer) {
  // Red marks the side opposite the player: defenders when defIsEnemy is true, attackers when it
  // is false.
  struct Case {
    Quarrin::Camp camp;
    bool defIsEnemy;
    bool red;
  } cases[] = {{Quarrin::Camp::Defender, true, true},
               {Quarrin::Camp::Attacker, true, false},
               {Quarrin::Camp::Defender, false, false},
               {Quarrin::Camp::Attacker, false, true}};
  for (const auto& c : cases) {
    auto v = MakeView();
    v->camp = c.camp;
    // The bar template: "img_Blue" and "img_Red" bound by name.
    auto& tmpl = engine::SceneObject::CreateWithRect("hpbar");
    // The bar finds its two images by their bound names, so the template must bind both.
    auto& bind = tmpl.AddComponent<UIBind>();
    for (const char* n : {"img_Blue", "img_Red"}) {
      auto& img = engine::SceneObject::CreateWithRect(n);
      img.transform().SetParent(&tmpl.transform(), false);
      bind.bindVariables.push_back({n, &img, &img.AddComponent<engine::Image>(), 0});
    }
    tmpl.SetActive(false);
    v->hpBarTemplate = &tmpl;
    auto& canvas = engine::SceneObject::CreateWithRect("follow");
    auto* bar = v->CreateHpBar(&canvas.transform(), c.defIsEnemy);
    EXPECT_EQ(bar->owner().transform().parent(), &canvas.transform());
    // A new bar starts hidden.
    EXPECT_FALSE(bar->owner().active());
    EXPECT_EQ(v->Height(), 3);
    EXPECT_EQ(bar->maxHp(), 100);
    // This has to be an ASSERT, because the next line reads through the pointer.
    ASSERT_NE(bar->fillImage(), nullptr);
    EXPECT_EQ(bar->fillImage()->owner().name(), c.red ? "img_Red" : "img_Blue") << int(c.camp) << c.defIsEnemy;
  }
}

TEST_F(ArmyUnitTest, TurnsAndAttackScalesQueueOnlyWhatChanges) {
  auto v = MakeView();
  // A zero vector is no direction, so nothing is queued; repeating the current direction below
  // adds nothing either.
  v->SetDir(Quarrin::Vector2::Zero);
  EXPECT_EQ(v->queuedActions(), 0u);
  v->SetDir({Fix::One, Fix::Zero});
  v->SetDir({Fix::One, Fix::Zero});
  EXPECT_EQ(v->queuedActions(), 1u);
  v->doActions();
  EXPECT_NEAR(v->obj()->transform().forward().x, 1, 1e-5);

  // attackSpeed is the time per attack, and the scale fits the 0.5 second animation into it: 0.5 /
  // 0.25 = 2. Zero or negative times would give no usable scale, so 1 is taken.
  struct Case {
    float attackSpeed;
    const char* state;
    float scale;
  } cases[] = {
      {1.0f, "attack", 0.5f},   // 0.5 s of animation over 1 s per attack
      {0.25f, "attack", 2.0f},
      {0.0f, "attack", 1.0f},   // no interval: its own speed
      {-1.0f, "attack", 1.0f},
      {1.0f, "missing", 1.0f},  // no such state: nothing to scale by
  };
  for (const auto& c : cases) {
    v->attackSpeed = Fix::FromFloat(c.attackSpeed);
    // No row expects 7, so a scale of 1 must have been written by the call and cannot be left from
    // an earlier row.
    v->animator()->SetTimeScale(7);
    v->PlayAttackAnimation(c.state);
    v->doActions();
    EXPECT_FLOAT_EQ(v->animator()->timeScale(), c.scale) << c.attackSpeed << " " << c.state;
  }
  // Without a model the view ignores plays, hides and pauses.
  ArmyUnit bare(nullptr);
  bare.PlayAttackAnimation("attack");
  bare.HideAction();
  bare.PauseAction();
  bare.doActions();
  bare.Play("idle");
  EXPECT_EQ(bare.middleNode(), nullptr);
  EXPECT_NE(v->middleNode(), nullptr);
}

}  // namespace
