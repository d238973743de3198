// The views of heroes, turrets, walls, flyers, garrison soldiers and summons, and the turret
// and boss bars, each over a small model on a driver that is not running a battle.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "battle_sim/battle/unit_attribute.h"
#include "battle_view/hud/turret_boss_bars.h"
#include "battle_view/units/hero_unit.h"
#include "battle_view/units/siege_views.h"
#include "battle_view/units/soldier_views.h"
#include "city/animation_player.h"
#include "driver_fixture.h"
#include "engine/bundle_format.h"
#include "engine/ui_graphics.h"
#include "resources/resource_manager.h"
#include "tables/table_set.h"
#include "tables/table_testing.h"
#include "tables/td_hero.h"
#include "units_fixture.h"
#include "test_support/package.h"

namespace {

using engine::SceneObject;
using Quarrin::Fix;

// The attack clip lasts 0.5 s and attackSpeed defaults to 1; the attack speed test depends on both
// numbers. The layer starts in idle, so a hero seen in die or attack got there by a request.
constexpr const char* kHeroController = R"({"format":"engine-controller/1",
  "params":[{"name":"attackSpeed","type":"float","default":1}],
  "clips":[{"name":"enter","length":1},{"name":"idle","length":1,"loop":true},{"name":"run","length":1,"loop":true},
           {"name":"attack","length":0.5},{"name":"die","length":1}],
  "layers":[{"name":"Base","default":"idle","states":[{"name":"enter","clip":"enter"},{"name":"idle","clip":"idle"},
           {"name":"run","clip":"run"},{"name":"attack","clip":"attack"},{"name":"die","clip":"die"}]}]})";

// The times here drive the frame counts in the tests below: flydiestart takes 0.4 s, which is 12
// frames of 1/30 s, and flydieend 0.6 s. Summons use this table too, because it has resurrection,
// run and die.
constexpr const char* kFlyerStates = R"({"states":[
  {"name":"idle","time":1.0,"frameCount":10,"loop":true},{"name":"flyidle","time":1.0,"frameCount":10,"loop":true},
  {"name":"run","time":0.8,"frameCount":25,"loop":true},{"name":"attack","time":0.5,"frameCount":16},
  {"name":"flyattack","time":0.5,"frameCount":16},{"name":"flystart","time":0.5,"frameCount":10},
  {"name":"die","time":1.2,"frameCount":20},{"name":"flydiestart","time":0.4,"frameCount":10},
  {"name":"flydieend","time":0.6,"frameCount":12},{"name":"resurrection","time":0.6,"frameCount":12}]})";

// A hero model: an animator on the root, a body in the hero shader and a cape in another one
// (both skinned), "WeaponNode" two levels down and "CenterNode".
SceneObject& MakeHeroModel() {
  auto& root = SceneObject::Create("hero_1001");
  root.AddComponent<engine::Animator>().SetController(engine::AnimatorController::FromJson(kHeroController));
  // Passing false to SetParent keeps the child's local pose instead of its world pose, so each
  // node sits at its parent's origin.
  auto child = [](SceneObject& parent, const char* name) -> SceneObject& {
    auto& c = SceneObject::Create(name);
    c.transform().SetParent(&parent.transform(), false);
    return c;
  };
  auto& body = child(root, "Body");
  // The body gets the hero shader because a death swaps only that one. The cape's Standard
  // material is there to prove that other shaders are left alone.
  body.AddComponent<engine::SkinnedMeshRenderer>().SetSharedMaterial(
      std::make_shared<engine::Material>(engine::Shaders::Add(HeroUnit::kHeroShader), "hero"));
  child(root, "Cape").AddComponent<engine::SkinnedMeshRenderer>().SetSharedMaterial(
      std::make_shared<engine::Material>(engine::Shaders::Add("Standard"), "cape"));
  child(child(body, "Hand"), "WeaponNode");
  child(root, "CenterNode");
  return root;
}

// A bar template with the elements the hero and boss bars look up, each an image.
SceneObject& MakeBarTemplate(std::initializer_list<const char*> names) {
  auto& root = SceneObject::CreateWithRect("bar");
  for (const char* n : names) {
    auto& c = SceneObject::CreateWithRect(n);
    c.transform().SetParent(&root.transform(), false);
    c.AddComponent<engine::Image>();
  }
  // The template itself stays inactive, so only bars made from it can show. Tests hand out its
  // address and may build several bars from one template.
  root.SetActive(false);
  return root;
}

// Writes a package at dir/main.pkg with two bundles: one holding a looping clip of one second, and
// "main", whose manifest lists the first. Returns false when mounting fails and passes error on
// for the reason, so callers should assert on the result before asking for the clip.
bool MountClip(const std::filesystem::path& dir, const std::string& bundle, const std::string& clip, std::string* error) {
  // Builds the string from pointer and length, so zero bytes inside a bundle do not cut it short.
  auto text = [](const std::vector<std::byte>& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); };
  std::vector<std::pair<std::string, std::string>> files = {
      {bundle, text(engine::BundleWriter(bundle).Add(clip, engine::AssetKind::AnimationClip,
                                                     R"({"format":"engine-clip/1","length":1,"loop":true})").Finish())},
      {"main", text(engine::testing::ManifestBundle({{bundle, "", {}}}))}};
  return test_support::MountPackage(dir / "main.pkg", files, error);
}

// Shared ground for the view tests. Each test gets a fresh driver, cameras and table scope.
// Because no battle runs, a test must itself publish state, drain queued actions with doActions
// and advance frames with Step.
class KindViews : public driver_test::DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    driver = &BattleUpdater::Create();
    // The sound player is connected and given its voice ids before any unit is placed, so units
    // that reach it through the driver find it ready.
    driver->soundManager = player;
    player->heroKillVoiceID = 501;
    player->heroDieVoiceID = 502;
    player->heroWinVoiceID = 503;
    updaters.push_back(driver);
    cams = units_test::MakeCameras(true, {});
  }
  // Puts a unit into a battle-ready state without a battle. Health, base health and camp are set
  // before PublishState so that the published copy carries them, and the driver comes last, when
  // the unit is complete. Returns ownership to the test, while the driver pointer is only
  // borrowed.
  template <class V>
  std::unique_ptr<V> Place(std::unique_ptr<V> v, int hp, Quarrin::Camp camp = Quarrin::Camp::Attacker) {
    v->hp = hp;
    v->attribute->baseHp = hp;
    v->camp = camp;
    v->PublishState();
    v->SetUpdater(driver);
    return v;
  }
  // Binds the model after Place, so the hero already has its health, camp and driver when the
  // model arrives. Pass Camp::Defender for a boss or enemy.
  std::unique_ptr<HeroUnit> MakeHero(int hp = 1000, Quarrin::Camp camp = Quarrin::Camp::Attacker) {
    auto h = Place(std::make_unique<HeroUnit>(nullptr), hp, camp);
    h->Bind(&MakeHeroModel());
    return h;
  }
  // The external voices the recording engine saw.
  std::vector<std::string> Voices() const {
    // Keeps the recorded calls that begin with "external"; rfind with position 0 is a prefix test.
    // The list covers everything since the last sound->Clear(), so clear it first when counting
    // one phase.
    std::vector<std::string> out;
    for (const auto& c : sound->calls())
      if (c.rfind("external", 0) == 0) out.push_back(c);
    return out;
  }
  BattleUpdater* driver = nullptr;
  units_test::Cameras cams;
  Pellon::ScopedTableSet tables;
};

// ---- hero ----

TEST_F(KindViews, HeroBarColoursFollowTheSideOppositeThePlayer) {
  // The monster fill appears exactly when (camp is Defender) equals defIsEnemy. With defIsEnemy
  // false, a Defender gives true == false, so it gets the player fill. All four combinations are
  // listed, so a rule that looks at the camp alone fails.
  struct Case {
    bool defIsEnemy;
    Quarrin::Camp camp;
    const char* fill;
  } cases[] = {{true, Quarrin::Camp::Defender, "img_MonsterHp"},
               {true, Quarrin::Camp::Attacker, "img_PlayerHp"},
               {false, Quarrin::Camp::Defender, "img_PlayerHp"},
               {false, Quarrin::Camp::Attacker, "img_MonsterHp"}};
  auto& tmpl = MakeBarTemplate({"img_PlayerHp", "img_MonsterHp", "img_rage", "img_Icon"});
  for (const auto& c : cases) {
    auto h = MakeHero(1000, c.camp);
    h->heroBarTemplate = &tmpl;
    HpBar* bar = h->CreateHpBar(nullptr, c.defIsEnemy);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->fillImage(), nullptr);
    EXPECT_EQ(bar->fillImage()->owner().name(), c.fill) << c.defIsEnemy << " " << static_cast<int>(c.camp);
  }
}

TEST_F(KindViews, AHeroDiesOnceGreysOnlyItsHeroShaderAndSinksOutOfSight) {
  // The grey shader is registered before the death, so that it exists when the hero's materials
  // are switched to it.
  engine::Shaders::Add(HeroUnit::kGrayShader);
  // DieVoice names a single file, so the voice count below is one if the death presentation runs
  // once and two if it is repeated.
  ASSERT_TRUE(Pellon::LoadOneRowTable("HeroPro", {{"Id", "11"}, {"MoveAudioId", "0"}, {"ApperAudioId", "0"},
                                                  {"ActionVoice", ""}, {"DieVoice", "die.wem"}, {"DieEffect", "0"},
                                                  {"Scale", "1"}}));
  auto h = MakeHero();
  h->SetProConfig(Pellon::TDHeroProTable::GetData(11));
  // Two separate hooks are counted: dieCall and the callback from SetDieCallBack. Each must fire
  // once although Die is called twice.
  int dieCalls = 0, callbacks = 0;
  h->dieCall = [&] { ++dieCalls; };
  h->SetDieCallBack([&] { ++callbacks; });
  h->hp = 0;
  h->Die(nullptr);
  h->Die(nullptr);  // a second death hands nothing more over
  EXPECT_TRUE(h->isDie());
  // An animation asked for after the death must not replace it: the queue is drained with this
  // request in it and the animator still has to be in die.
  h->WillPlayAnimation("run");
  h->doActions();
  h->DieEffect();  // asked again: the presentation runs once
  EXPECT_EQ(h->dieEffectRuns(), 1);
  EXPECT_EQ(dieCalls, 1);
  EXPECT_EQ(callbacks, 1);
  EXPECT_TRUE(h->animator()->CurrentState(0).IsName("die"));
  auto* body = h->obj()->transform().FindChild("Body")->owner().GetComponent<engine::SkinnedMeshRenderer>();
  auto* cape = h->obj()->transform().FindChild("Cape")->owner().GetComponent<engine::SkinnedMeshRenderer>();
  EXPECT_EQ(body->material()->shader()->name(), HeroUnit::kGrayShader);
  EXPECT_EQ(cape->material()->shader()->name(), "Standard");
  EXPECT_EQ(Voices().size(), 1u);
  // A step is 1/30 s, so 31 steps are about 1.03 s and catch the body half way down, near y =
  // -0.5. Another 30 bring it to about 2.03 s, when the model is already hidden.
  Step(31);
  EXPECT_NEAR(h->obj()->transform().localPosition().y, -0.5f, 0.03f);
  Step(30);
  EXPECT_FALSE(h->obj()->active());
}

TEST_F(KindViews, HeroVoicesDrawFromTheirListAndEmptyCellsPlayNothing) {
  // An empty cell must give no voice at all, not one with an empty name. The last row pairs a kill
  // voice with an empty die cell, showing that the two cells are independent.
  struct Case {
    const char* kill;
    const char* die;
    size_t kinds;  // distinct kill voices over 60 kills
    size_t dieVoices;
  } cases[] = {{"a.wem,b.wem,c.wem", "d.wem", 3, 1}, {"", "", 0, 0}, {"solo.wem", "", 1, 0}};
  int id = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kill);
    // Each case gets its own id, 21 to 23, so a row from an earlier case cannot be mistaken for
    // this one.
    ++id;
    ASSERT_TRUE(Pellon::LoadOneRowTable("HeroPro", {{"Id", std::to_string(id)}, {"MoveAudioId", "0"}, {"ApperAudioId", "0"},
                                                    {"ActionVoice", ""}, {"KillVoiceId", c.kill}, {"DieVoice", c.die},
                                                    {"DieEffect", "-1"}}));
    // A fixed seed makes the picks repeatable. With three names and 60 draws, all three are
    // expected to turn up every time the test runs.
    world().random().Seed(5);
    auto h = MakeHero();
    h->SetProConfig(Pellon::TDHeroProTable::GetData(id));
    // Cleared after the hero is set up, so that only kill voices are counted in the next part.
    sound->Clear();
    for (int i = 0; i < 60; ++i) h->KillEnemyAction();
    h->doActions();
    const auto voices = Voices();
    std::set<std::string> kinds(voices.begin(), voices.end());
    EXPECT_EQ(kinds.size(), c.kinds);
    // A second clear separates the die voice from the 60 kills before it.
    sound->Clear();
    h->hp = 0;
    h->Die(nullptr);
    h->doActions();
    EXPECT_EQ(Voices().size(), c.dieVoices);
  }
}

// The bar takes its value from the unit's health and not from the size of the hit: health is
// lowered to 900 by hand, the hit carries 0, and the bar must still read 900. Leaving early on
// zero damage would break this.
TEST_F(KindViews, AHitOfZeroUpdatesTheBarAndRunsTheScriptsCallback) {
  auto h = MakeHero(1000);
  h->CreateHpBar(nullptr, true);
  int calls = 0;
  h->hpChangeCall = [&] { ++calls; };
  h->hp = 900;
  int32_t zero = 0;
  h->HitAction(zero, true, false, nullptr, false);
  h->doActions();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(h->hpBar()->hp(), 900);
  // A heal updates the bar without the callback.
  h->AddHp(50, nullptr);
  h->doActions();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(h->hpBar()->hp(), 950);
}

TEST_F(KindViews, TheModelSnapsAfterAJumpAndStaysThroughAKnockBack) {
  auto h = MakeHero();
  // Starting at the origin makes a snap visible: a model that glided towards (6, 2) would not be
  // there after one drain.
  h->obj()->transform().SetPosition({0, 0, 0});
  // The simulation position is flat. Its two parts become x and z of the model, while y comes from
  // LAND_HEIGHT.
  h->pos = {Fix::FromInt(6), Fix::FromInt(2)};
  h->attribute->jumping = true;
  h->EndJump();
  h->doActions();
  const float land = Quarrin::Unit::LAND_HEIGHT.ToFloat();
  EXPECT_EQ(h->obj()->transform().localPosition(), engine::Vector3(6, land, 2));
  // Knocked back: the simulation moves, the model stays until the hero moves again.
  h->pos = {Fix::FromInt(9), Fix::FromInt(2)};
  // PublishState has to come before SceneObjectUpdate, so that the view sees the new flags and
  // position. The same order is repeated after moving is set.
  h->attribute->isKnockback = true;
  h->PublishState();
  h->SceneObjectUpdate();
  EXPECT_EQ(h->obj()->transform().position(), engine::Vector3(6, land, 2));
  h->moving = true;
  h->PublishState();
  h->SceneObjectUpdate();
  // The first update after moving closes part of the gap instead of jumping: from 6 towards 9 it
  // covers 0.6 of the 3 units, giving 6.6.
  EXPECT_NEAR(h->obj()->transform().position().x, 6.6f, 1e-4);
}

TEST_F(KindViews, TheStoneLookPlaysItsClipThroughAnAnimationPlayerAndTheOffStepRemovesIt) {
  std::string error;
  // The clip is mounted before the effect is asked for, since the stone look loads it by bundle
  // name. A failed mount ends the test here with its reason.
  ASSERT_TRUE(MountClip(dataDir(), "animations/battle/fresnel_change", "fresnel_change", &error)) << error;
  auto h = MakeHero();
  auto* body = &h->obj()->transform().FindChild("Body")->owner();
  h->OnStoneEffect(true);
  h->doActions();
  auto* p = body->GetComponent<AnimationPlayer>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->clip->name(), "fresnel_change");
  EXPECT_TRUE(p->isRunning());
  h->OnStoneEffect(false);
  h->doActions();
  // One frame passes before the check, so that the removal of the player has taken effect. After
  // that the bundle's reference count must be back at 0; a player that kept its clip would leave
  // the bundle loaded.
  Step();
  EXPECT_EQ(body->GetComponent<AnimationPlayer>(), nullptr);
  EXPECT_EQ(Tolvane::ResourceManager::SyncReferenceCount("animations/battle/fresnel_change"), 0);
}

TEST_F(KindViews, PlayCancelsAPendingAttackSpeedRoutine) {
  auto h = MakeHero();
  // Here attackSpeed is the seconds one attack takes, not a rate: a larger value gives a slower
  // animation.
  h->attackSpeed = Fix::FromInt(2);
  h->PlayAttackAnimation("attack");
  h->doActions();
  EXPECT_TRUE(h->attackRoutinePending());
  // Playing idle before the next frame drops the waiting routine, so the animator parameter keeps
  // its default of 1. Without the cancel, the step below would write 0.25 while the hero is idle.
  h->WillPlayAnimation("idle");
  h->doActions();
  EXPECT_FALSE(h->attackRoutinePending());
  Step();
  EXPECT_FLOAT_EQ(h->animator()->GetFloat("attackSpeed"), 1);  // kept
  h->PlayAttackAnimation("attack");
  h->doActions();
  // The routine does its work on a later frame, so the parameter is read only after a step.
  Step();
  EXPECT_FLOAT_EQ(h->animator()->GetFloat("attackSpeed"), 0.25f);  // 0.5 s over 2 s an attack
}

// ---- bars ----

TEST_F(KindViews, BossSegmentsCountDownAndAnExactRemainderShowsAWholeSegment) {
  // The table gives 1000 health and the hero has 1050. The segment size comes from the hero: 1050
  // / 10 = 105, where the table's health would give 100.
  ASSERT_TRUE(Pellon::LoadOneRowTable("HeroInst", {{"Id", "31"}, {"Hp", "1000"}, {"BloodCount", "10"}}));
  auto h = MakeHero(1050, Quarrin::Camp::Defender);
  h->configID = 31;
  h->PublishState();
  // There are four colour images, img_hp1 to img_hp4, so the colour repeats every four segments:
  // 10 = 2 * 4 + 2 gives colour 2.
  auto& tmpl = MakeBarTemplate({"img_cur", "img_yellow", "img_bottom", "img_rage", "img_hp1", "img_hp2", "img_hp3", "img_hp4"});
  h->bossBarTemplate = &tmpl;
  BossHpBar* bar = h->CreateBossHpBar();
  EXPECT_EQ(bar->numText(), "X10");
  EXPECT_FLOAT_EQ(bar->singleHp(), 105);
  EXPECT_EQ(bar->curColor(), 2);  // segment 10 wraps to the second colour
  // The count is rounded up and the fill is what is left in the top segment. 1000 is 9 * 105 + 55,
  // so X10 at 55/105. 945 is exactly 9 * 105, so X9 and full, not X10 and empty. 0 is the
  // exception, with no segment and no fill.
  struct Case {
    int hp;
    const char* num;
    float fill;
  } cases[] = {{1000, "X10", 55.0f / 105}, {945, "X9", 1}, {900, "X9", 60.0f / 105}, {0, "X0", 0}};
  for (const auto& c : cases) {
    // Health is set and published before SetHp, so the unit's state and the number given to the
    // bar agree.
    h->hp = c.hp;
    h->PublishState();
    bar->SetHp(c.hp);
    EXPECT_EQ(bar->numText(), c.num) << c.hp;
    EXPECT_NEAR(bar->curFill(), c.fill, 1e-5) << c.hp;
  }
}

TEST_F(KindViews, TheYellowLayerTrailsByATenthAFrameAndNeverPassesTheCurrentOne) {
  // With one segment the fill is simply health over 1000, so 500 means 0.5. No bar template is set
  // here, and the fills are tracked all the same.
  ASSERT_TRUE(Pellon::LoadOneRowTable("HeroInst", {{"Id", "32"}, {"Hp", "1000"}, {"BloodCount", "1"}}));
  auto h = MakeHero(1000, Quarrin::Camp::Defender);
  h->configID = 32;
  h->PublishState();
  BossHpBar* bar = h->CreateBossHpBar();
  h->hp = 500;
  h->PublishState();
  bar->SetHp(500);
  EXPECT_FLOAT_EQ(bar->yellowFill(), 1);
  // Each UpdatePos closes a tenth of the gap to the current fill: 1 - 0.1 * (1 - 0.5) = 0.95. The
  // gap shrinks by a factor of 0.9 each time, so after 300 more calls it is far below the
  // tolerance but has not gone under 0.5.
  bar->UpdatePos();
  EXPECT_FLOAT_EQ(bar->yellowFill(), 0.95f);
  for (int i = 0; i < 300; ++i) bar->UpdatePos();
  EXPECT_GE(bar->yellowFill(), bar->curFill());
  EXPECT_NEAR(bar->yellowFill(), 0.5f, 1e-4);
}

TEST_F(KindViews, TurretIconsFillFromTheRightHighestBulletFirst) {
  ASSERT_TRUE(Pellon::LoadTableRows("BulletArmy", {{{"Id", "1"}, {"Quality", "1"}}, {{"Id", "2"}, {"Quality", "2"}},
                                                   {{"Id", "3"}, {"Quality", "3"}}}));
  auto& tmpl = SceneObject::CreateWithRect("turretbar");
  auto& content = SceneObject::CreateWithRect("Content");
  content.transform().SetParent(&tmpl.transform(), false);
  for (int i = 0; i < 8; ++i) {
    auto& slot = SceneObject::CreateWithRect("slot" + std::to_string(i));
    slot.transform().SetParent(&content.transform(), false);
    slot.AddComponent<engine::Image>();
  }
  // Reads the slots in child order and writes "-" for a hidden one. slotSprites runs parallel to
  // the children of Content, so one index serves both.
  auto shown = [](TurretHpBar& bar) {
    std::vector<std::string> out;
    auto* c = bar.owner().transform().FindDescendant("Content");
    for (int i = 0; i < c->childCount(); ++i)
      out.push_back(c->child(i)->owner().active() ? bar.slotSprites()[static_cast<size_t>(i)] : "-");
    return out;
  };
  TurretHpBar* bar = TurretHpBar::CreateSiegeGroupHpBar(0, {}, Quarrin::Camp::Defender, 3, true, {&tmpl, nullptr});
  // The icons count attacks, not bullets: 10 bullets at 2 per attack are 5 icons, leaving 3 of the
  // 8 slots hidden.
  bar->AddBullet({1, 10, 2, 5});
  EXPECT_EQ(shown(*bar), (std::vector<std::string>{"com_cq_icon_zidantong", "com_cq_icon_zidantong", "com_cq_icon_zidantong",
                                                   "com_cq_icon_zidantong", "com_cq_icon_zidantong", "-", "-", "-"}));
  // With 8 bullets left at 2 per attack, 4 icons remain. Only their number is checked, not which
  // slots they use.
  bar->ChangeBullet(1, 8);
  const auto after = shown(*bar);
  EXPECT_EQ(std::count(after.begin(), after.end(), "com_cq_icon_zidantong"), 4);
  // Three kinds: id 3 rightmost, then 2, then 1.
  TurretHpBar* three = TurretHpBar::CreateSiegeGroupHpBar(0, {}, Quarrin::Camp::Defender, 3, true, {&tmpl, nullptr});
  // Each kind brings 2 / 1 = 2 icons. In child order the highest id comes last among the shown
  // slots, with the two unused slots hidden after it.
  three->AddBullet({1, 2, 1, 6});
  three->AddBullet({2, 2, 1, 6});
  three->AddBullet({3, 2, 1, 6});
  EXPECT_EQ(shown(*three), (std::vector<std::string>{"com_cq_icon_zidantong", "com_cq_icon_zidantong", "com_cq_icon_zidanyin",
                                                     "com_cq_icon_zidanyin", "com_cq_icon_zidanjin", "com_cq_icon_zidanjin",
                                                     "-", "-"}));
  // Bullets per attack below 1 count as 1, with a line.
  TurretHpBar* zero = TurretHpBar::CreateSiegeGroupHpBar(0, {}, Quarrin::Camp::Defender, 3, true, {&tmpl, nullptr});
  // The third value is the cost per attack. Dividing by 0 is avoided by counting it as 1, so 3
  // bullets give 3 attacks; the fourth value is kept as curAttackTimes.
  zero->AddBullet({2, 3, 0, 5});
  EXPECT_EQ(zero->totalBulletTimes, 3);
  EXPECT_EQ(zero->curAttackTimes, 5);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "perCostBullet 0 below 1, counted as 1"));
}

// ---- turret ----

SceneObject& MakeTurretModel() {
  // The animator and renderer sit on Body and not on the root, so a view must search below the
  // root for them. The three bullet nodes start active and DeadEffect starts inactive, which lets
  // tests see each change.
  auto& root = SceneObject::Create("turret");
  auto& body = SceneObject::Create("Body");
  body.transform().SetParent(&root.transform(), false);
  body.AddComponent<engine::Animator>().SetController(engine::AnimatorController::FromJson(kHeroController));
  body.AddComponent<engine::MeshRenderer>().SetSharedMaterial(
      std::make_shared<engine::Material>(engine::Shaders::Add("Standard"), "turret"));
  for (const char* n : {"Bullet1", "Bullet2", "Bullet3", "DeadEffect"}) {
    auto& c = SceneObject::Create(n);
    c.transform().SetParent(&root.transform(), false);
  }
  root.transform().FindChild("DeadEffect")->owner().SetActive(false);
  return root;
}

TEST_F(KindViews, TurretBulletModelsFollowTheBulletQuality) {
  ASSERT_TRUE(Pellon::LoadTableRows("BulletArmy", {{{"Id", "7"}, {"Quality", "2"}}, {{"Id", "8"}, {"Quality", "0"}},
                                                   {{"Id", "9"}, {"Quality", "4"}}, {{"Id", "10"}, {"Quality", "3"}}}));
  // Quality n shows only the node named Bullet followed by n. Qualities 0 and 4 have no such node,
  // so all three are hidden and no nearest match is picked.
  struct Case {
    int bullet;
    std::vector<bool> shown;  // Bullet1..3
  } cases[] = {{7, {false, true, false}}, {8, {false, false, false}}, {9, {false, false, false}}, {10, {false, false, true}}};
  for (const auto& c : cases) {
    auto t = Place(std::make_unique<TurretUnit>(nullptr), 100, Quarrin::Camp::Defender);
    auto& m = MakeTurretModel();
    t->SetSceneObject(&m);
    t->SetSceneObject2(&m);
    // Place has already attached the driver, so it is taken away again to test a bullet change
    // that comes before it.
    t->SetUpdater(nullptr);
    auto bullet = std::make_shared<Quarrin::Bullet>();
    bullet->id = c.bullet;
    bullet->num = 5;
    t->bullets.push_back(bullet);
    t->ChangeBullet();  // before the driver: nothing shows yet
    EXPECT_EQ(t->queuedActions(), 0u);
    EXPECT_TRUE(m.transform().FindChild("Bullet1")->owner().active());
    // Attaching the driver is enough to bring the bullet models up to date: nothing was queued
    // before and doActions is not called here.
    t->SetUpdater(driver);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(m.transform().FindChild("Bullet" + std::to_string(k + 1))->owner().active(), c.shown[static_cast<size_t>(k)])
          << c.bullet << " Bullet" << k + 1;
  }
}

TEST_F(KindViews, ATurretLeavesOrDiesOnceAndADeathAfterItsExitStillPlaysDie) {
  // The cases are a death alone, an exit alone, and an exit followed by a death. An exit blocks a
  // second exit but not a death, while a death blocks both.
  struct Case {
    bool exitFirst;
    bool dieAfter;
    int dieRuns;
    bool grey;
  } cases[] = {{false, false, 1, true}, {true, false, 0, false}, {true, true, 1, true}};
  engine::Shaders::Add("Monster/MonsterShaderGray");
  for (const auto& c : cases) {
    auto t = Place(std::make_unique<TurretUnit>(nullptr), 100, Quarrin::Camp::Defender);
    t->SetSceneObject(&MakeTurretModel());
    if (c.exitFirst) t->ExitBattleAction();
    else t->Die(nullptr);
    const size_t queued = t->queuedActions();
    t->ExitBattleAction();  // after either: nothing more
    EXPECT_EQ(t->queuedActions(), queued);
    if (c.dieAfter) t->Die(nullptr);
    // Skipped for the exit-only case, where this call would be the first death and would turn it
    // into the third case.
    if (!c.exitFirst || c.dieAfter) t->Die(nullptr);  // a second death changes nothing
    t->doActions();
    EXPECT_EQ(t->dieEffectRuns(), c.dieRuns);
    auto* r = t->obj()->GetComponentBelow<engine::MeshRenderer>(true);
    EXPECT_EQ(r->material()->shader()->name() == "Monster/MonsterShaderGray", c.grey);
    EXPECT_EQ(t->obj()->transform().FindChild("DeadEffect")->owner().active(), c.grey);
    // 61 steps are about 2.03 s, just past the exit's 2 s; with 31 more the total is about 3.07 s,
    // just past the death's 3 s. In the third case the earlier exit decides the time.
    Step(61);  // hidden after 2 s once it left, 3 s after a death alone
    EXPECT_EQ(t->obj()->active(), !c.exitFirst);
    Step(31);
    EXPECT_FALSE(t->obj()->active());
  }
}

// ---- wall ----

TEST_F(KindViews, WallBandsFromTheTopWithANearlyDestroyedWallNeverIntact) {
  // Thresholds turns percentages into health values: 75 percent of 1000 is 750. The product needs
  // more than 32 bits for large walls, as 100 * 2000000000 does not fit in int32_t.
  const auto th = WallUnit::Thresholds({100, 75, 50, 25, 20}, 1000);
  EXPECT_EQ(th, (std::vector<int32_t>{1000, 750, 500, 250, 200}));
  // A threshold value belongs to the lower band: 751 is still band 0 and 750 is band 1. The last
  // threshold, 200, opens no band of its own; band 3 lasts down to 1, and band 4 means zero or
  // less. Health above the maximum counts as band 0.
  struct Case {
    int hp;
    int band;
  } cases[] = {{1000, 0}, {751, 0}, {750, 1}, {501, 1}, {500, 2}, {251, 2}, {250, 3}, {201, 3}, {200, 3}, {150, 3},
               {1, 3},    {0, 4},   {-5, 4},  {1200, 0}};
  for (const auto& c : cases) EXPECT_EQ(WallUnit::BandOf(th, c.hp), c.band) << c.hp;
  // A large wall's thresholds do not overflow.
  EXPECT_EQ(WallUnit::Thresholds({100, 50}, 2000000000), (std::vector<int32_t>{2000000000, 1000000000}));
}

TEST_F(KindViews, WallHitsFlashAtMostEveryTwoSecondsOfRealTimeAndReportAllDamage) {
  struct Case {
    float apart;
    int flashes;
  } cases[] = {{1, 1}, {3, 2}};
  // Game time runs four times as fast, which tells the two clocks apart. Hits about 1 s apart in
  // real time are about 4 s apart in game time, so a flash limit on game time would allow two
  // flashes where one is expected.
  world().time().SetScale(4);
  // Each case builds a new wall, so the time of the last flash and the damage total do not carry
  // over.
  for (const auto& c : cases) {
    auto w = Place(std::make_unique<WallUnit>(nullptr), 1000, Quarrin::Camp::Defender);
    w->SetSceneObject(&SceneObject::Create("wall"));
    w->effectPos = {{1, 0, 1}, {2, 0, 1}};
    int reported = 0;
    // Adds up the reported damage. It must reach 10 + 15 + 20 = 45 in both cases: a hit whose
    // flash is held back is still reported.
    w->hurtAction = [&](int32_t d) { reported += d; };
    int32_t d = 10;
    w->Hurt(d, nullptr, nullptr);
    d = 15;
    w->Hurt(d, nullptr, nullptr);  // one report for both
    w->doActions();
    Step(static_cast<int>(c.apart * 30) + 1);  // real seconds: 30 frames of 1/30 unscaled each
    d = 20;
    w->Hurt(d, nullptr, nullptr);
    w->doActions();
    w->HpChange();  // a report that finds nothing new calls nothing
    EXPECT_EQ(w->flashes(), c.flashes) << c.apart;
    EXPECT_EQ(reported, 45);
  }
}

TEST_F(KindViews, AWallInItsSecondLifeIgnoresAKill) {
  // The kill comes after SecondLife and must leave no trace: nothing queued for the driver and the
  // wall still alive.
  auto w = Place(std::make_unique<WallUnit>(nullptr), 1000, Quarrin::Camp::Defender);
  w->SetSceneObject(&SceneObject::Create("wall"));
  w->SecondLife();
  w->Die(nullptr);
  EXPECT_EQ(w->queuedActions(), 0u);
  EXPECT_TRUE(w->IsAlive());
}

// ---- flyer ----

TEST_F(KindViews, AFlyerAttacksAsAFlyerInTheAirAndFallsInTwoStages) {
  auto a = Place(std::make_unique<AirForceArmyUnit>(nullptr), 100);
  auto& model = battle_view::MakeSampleSoldier("flyer", kFlyerStates);
  a->SetSceneObject(&model);
  a->attribute->isFly = true;
  a->y = Fix::FromInt(10);
  // The unit is asked for "attack" while isFly is set and plays "flyattack", so callers need not
  // pick the name for the air.
  a->PlayAnimation("attack");
  a->doActions();
  EXPECT_EQ(a->curAnimation(), "flyattack");
  // The flag changes between two requests that are drained together. The unit must end up in the
  // air attack, whatever the grounded request before it asked for.
  a->attribute->isFly = false;
  a->PlayAnimation("attack");
  a->attribute->isFly = true;
  a->PlayAnimation("flyattack");
  a->doActions();
  EXPECT_EQ(a->curAnimation(), "flyattack");
  a->PublishState();
  // The model is lifted to 10 to show that the shadow stays on the ground at LAND_HEIGHT and does
  // not follow it up.
  model.transform().SetLocalPosition({0, 10, 0});
  a->SceneObjectUpdate();
  ASSERT_NE(a->shadow(), nullptr);
  EXPECT_FLOAT_EQ(a->shadow()->position().y, Quarrin::Unit::LAND_HEIGHT.ToFloat());
  a->hp = 0;
  a->Die(nullptr);
  a->doActions();
  EXPECT_EQ(a->animator()->currentAnimation(), "flydiestart");
  // The fall lasts as long as flydiestart, 0.4 s or 12 steps, and brings the model from 10 down to
  // 0 before flydieend starts.
  Step(12);  // 0.4 s
  EXPECT_NEAR(model.transform().localPosition().y, 0, 1e-4);
  Step(30);  // 1.4 s
  EXPECT_EQ(a->animator()->currentAnimation(), "flydieend");
  EXPECT_TRUE(model.active());
  // That makes 131 steps, about 4.37 s, and the body is still there. Two more pass 4.4 s, which is
  // the 0.4 s fall plus 4 s on the ground.
  Step(89);
  EXPECT_TRUE(model.active());
  Step(2);  // 4.4 s after the death
  EXPECT_FALSE(model.active());
}

TEST_F(KindViews, AFlyingDeathFinishesOnTheModelAfterItsViewIsGone) {
  auto a = Place(std::make_unique<AirForceArmyUnit>(nullptr), 100);
  auto& model = battle_view::MakeSampleSoldier("flyer", kFlyerStates);
  a->SetSceneObject(&model);
  a->attribute->isFly = true;
  a->hp = 0;
  a->Die(nullptr);
  a->doActions();
  // From here on the rest of the death may not touch the view. The model reference stays valid
  // because the scene object is not destroyed along with the view.
  a.reset();  // the battle ends and takes the view with it
  // 45 steps are 1.5 s, well past the 0.4 s fall. The next 100 bring the total to about 4.83 s,
  // past the 4.4 s at which the body is hidden.
  Step(45);
  EXPECT_EQ(model.GetComponentBelow<GpuAnimator>(true)->currentAnimation(), "flydieend");
  Step(100);
  EXPECT_FALSE(model.active());
}

// ---- summons and garrisons ----

TEST_F(KindViews, ASummonRisesWhenBoundAliveAndShowsAnEarlierDeathOnce) {
  // The driver runs no battle, so the test supplies the queue through which a unit with waiting
  // actions is visited again.
  driver->actionUnits = std::make_shared<BattleUpdater::UnitQueue>(64);
  for (bool aliveAtBind : {true, false}) {
    auto s = Place(std::make_unique<SummonUnit>(nullptr), 100);
    int callbacks = 0;
    s->SetDieCallBack([&] { ++callbacks; });
    s->MoveAction();  // asked before the model exists: waits
    if (!aliveAtBind) {
      s->hp = 0;
      s->Die(nullptr);
    }
    // This drain finds no model, so the actions must stay queued and not be lost.
    s->doActions();
    EXPECT_GT(s->queuedActions(), 0u);
    // Binding decides at once what is shown: resurrection for a living summon, die for one that
    // was killed before its model came. The move asked for earlier takes over only at the drain
    // below.
    s->SetSceneObject(&battle_view::MakeSampleSoldier("summoned", kFlyerStates));
    EXPECT_EQ(s->animator()->currentAnimation(), aliveAtBind ? "resurrection" : "die");
    // The wait is over at the driver's next drain.
    driver->actionUnits->Drain(64, [](IGameUnit* u) { u->doActions(); });
    EXPECT_EQ(s->queuedActions(), 0u);
    EXPECT_EQ(callbacks, aliveAtBind ? 0 : 1);
    if (aliveAtBind) {
      EXPECT_EQ(s->curAnimation(), "run");
    }
  }
}

TEST_F(KindViews, AGarrisonSoldierStandsThroughAKnockFlyAndDiesInPlace) {
  auto st = Place(std::make_unique<StationUnit>(nullptr), 100, Quarrin::Camp::Defender);
  st->SetSceneObject(&units_test::MakeSoldier());
  st->obj()->transform().SetPosition({3, 0.6f, 4});
  // The soldier is marked as one that can be knocked up, so the refusal below comes from the
  // garrison view and not from this flag.
  st->attribute->canKnockfly = true;
  st->KnockflyAction(Fix::FromInt(3), {Fix::Zero, Fix::Zero});
  EXPECT_FALSE(st->attribute->isKnockfly);
  EXPECT_EQ(st->queuedActions(), 0u);
  // The value reads 8 - 0 + 9.8 = 17.8 even though no knock-fly began.
  EXPECT_FLOAT_EQ(st->knockFlyG(), 8 - 0 + 9.8f);
  st->hp = 0;
  st->Die(nullptr);
  st->doActions();
  EXPECT_EQ(st->animator()->currentAnimation(), "die");
  EXPECT_EQ(st->render()->material()->shader()->name(), GpuAnimator::kGrayShader);
  // 59 steps are just under 2 s and the body is still visible; two more pass 2 s and hide it. Its
  // height is still 0.6 at the end, so unlike a hero it does not sink.
  Step(59);
  EXPECT_TRUE(st->obj()->active());
  Step(2);
  EXPECT_FALSE(st->obj()->active());
  EXPECT_FLOAT_EQ(st->obj()->transform().position().y, 0.6f);
}

}  // namespace
