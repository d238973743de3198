/*
 * Follows effects that hang on a unit or stand at a spot in the world from their spawn to their
 * end: buff texts, auras, world effects, alpha changes and material swaps. Most tests spawn
 * through the fixture's factory, step the world so that the queued spawn takes hold, read the
 * unit's renderer, the effect object or the log, then call Over and step again. The looks and the
 * property stepper are driven directly, without the factory. The buff texts also need the damage
 * texts and the language rows that the test class sets up.
 */
#include "effects_fixture.h"
#include "fx/change_material_property.h"
#include "tables/td_language_table.h"
#include "city/animation_player.h"
#include "battle_config/skill_config.h"
#include "tables/table_set.h"
#include "tables/table_testing.h"

namespace effects_test {
namespace {

using Quarrin::EffectType;

// Adds the damage texts to the base fixture. The texts belong to this class and the factory only
// borrows them, which fixes the order in TearDown.
class AttachedTest : public EffectsFixture {
 protected:
  void SetUp() override {
    // Has to run first: the cameras below are created in the world it sets up, and the factory
    // that receives the texts is made there.
    EffectsFixture::SetUp();
    auto& w = engine::SceneObject::Create("BattleCamera");
    auto* wc = &w.AddComponent<engine::Camera>();
    wc->orthographic = true;
    w.transform().SetPosition({0, 0, -20});
    auto& u = engine::SceneObject::Create("UICamera");
    auto* uc = &u.AddComponent<engine::Camera>();
    uc->orthographic = true;
    u.transform().SetPosition({0, 0, -20});
    texts = std::make_unique<DamageTexts>();
    texts->m_MainCamera = wc;
    texts->m_UICamera = uc;
    texts->Cache();
    texts->isShowEffect = true;
    factory->damageTexts = texts.get();
    // These keys are what Config puts into triggerDesc; the tests compare Shown with the words on
    // the right.
    Pellon::TDLanguageTable::AddRow("buff_shield", "Shield");
    Pellon::TDLanguageTable::AddRow("buff_haste", "Haste");
    Pellon::TDLanguageTable::AddRow("buff_rage", "Rage");
  }
  void TearDown() override {
    // The factory's pointer is cleared before the texts are destroyed, and both steps come before
    // the base class takes the world down.
    factory->damageTexts = nullptr;
    texts.reset();
    EffectsFixture::TearDown();
  }
  // Returns the labels in the order in which ForEachShown visits them, so a test that doesn't care
  // about the order has to sort the result.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    texts->ForEachShown([&](const DamageText& t) { out.push_back(t.label->text); });
    return out;
  }
  // Sets only the id, by which repeats are told apart, and the language key; the other fields keep
  // their defaults, so there are no description arguments.
  static Quarrin::IBuffConfig Config(int32_t id, std::string key) {
    Quarrin::IBuffConfig c;
    c.id = id;
    c.triggerDesc = std::move(key);
    return c;
  }
  std::unique_ptr<DamageTexts> texts;
};

TEST_F(AttachedTest, BuffTextsOverOneUnitAreStaggeredAndNotRepeatedWithinTheirTime) {
  TestView unit;
  auto shield = Config(1, "buff_shield"), haste = Config(2, "buff_haste"), rage = Config(3, "buff_rage");
  factory->SpawnBuffText(&unit, &shield, true);
  factory->SpawnBuffText(&unit, &haste, true);
  factory->SpawnBuffText(&unit, &rage, true);
  factory->SpawnBuffText(&unit, &shield, true);  // the same buff again: one text
  // Each step of 0.2 s lets one more text out: one after 0.2 s, two after 0.4 s, three after 0.6
  // s. The repeated shield request never adds a fourth.
  Step(1, 0.2f);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"Shield"}));
  Step(1, 0.2f);
  EXPECT_EQ(Shown().size(), 2u);
  Step(1, 0.2f);
  EXPECT_EQ(Shown().size(), 3u);
  EXPECT_EQ(unit.infoCount, 0);
  // Text requests keep nothing: their objects are back already.
  EXPECT_EQ(factory->liveCount(EffectType::BUFF), 0);
  // 0.8 s after its text appeared, the first buff may float again.
  factory->SpawnBuffText(&unit, &shield, true);
  // This request comes too early. The list still reads 1, 2, 3; an id that had been dropped and
  // added again would stand at the end.
  Step(1, 0.2f);
  EXPECT_EQ(unit.buffs, (std::vector<int>{1, 2, 3}));
  Step(3, 0.2f);
  factory->SpawnBuffText(&unit, &shield, true);
  Step(1, 0.2f);
  // After 1.6 s the old entry has run out and the new request has listed id 1 again, so it is
  // there once, not twice and not missing.
  EXPECT_EQ(std::count(unit.buffs.begin(), unit.buffs.end(), 1), 1);
  // The first four requests were made before any step, so none could reuse another's object. The
  // two later ones took objects that had come back.
  EXPECT_EQ(factory->madeCount(), 4);
}

TEST_F(AttachedTest, ABuffTextIsFormattedWithItsDescriptionArguments) {
  Pellon::ScopedTableSet tables;
  ASSERT_TRUE(Pellon::LoadOneRowTable("Buff", {{"Id", "100"}, {"Behavior", "buff_tree"}, {"Name", "Fury"},
                                               {"TriggerDesc", "buff_fury"}}));
  ASSERT_TRUE(Pellon::LoadTableRows("SkillValueType", {{{"Id", "1"}, {"Code", "Atk"}, {"Type", "1"}},
                                                       {{"Id", "2"}, {"Code", "AtkPer"}, {"Type", "2"}}}));
  Pellon::TDLanguageTable::AddRow("buff_fury", "Attack +{0} and {1}");
  // Field 15 pairs Atk with 120 and AtkPer with 1550 (15%).
  auto fury = Pellon::SkillConfig::ReadBuff("10000;100;0;1;1;5;0;0;0;3;0;0;0;0;0;1,120,2,1550;1500", nullptr, nullptr);
  // Without arguments the text would stay unformatted, as it does for the plain buff below, so
  // their presence is checked first.
  ASSERT_TRUE(fury && fury->descArgs());
  auto plain = Config(2, "buff_fury");  // no arguments: the text as it stands
  // Two units, because texts over one unit are staggered; over separate units both are out after a
  // single step.
  TestView unit, other;
  factory->SpawnBuffText(&unit, fury.get(), true);
  factory->SpawnBuffText(&other, &plain, true);
  Step(1, 0.2f);
  auto shown = Shown();
  // Sorting makes the result independent of the visiting order. The texts first differ after the
  // plus sign, where the digit 1 sorts before the brace. In the percentage, 1550 gives 15.5 and
  // the fraction is cut, not rounded up to 16.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, (std::vector<std::string>{"Attack +120 and 15%", "Attack +{0} and {1}"}));
}

// The stone and super-armour looks' off steps take the clip player off the renderer's object
// (with the clip animation it brought); invisibility leaves it.
TEST_F(AttachedTest, StoneAndSuperArmourOffStepsRemoveTheRenderersAnimationPlayer) {
  struct Case {
    const char* look;
    bool removed;
  } cases[] = {{"stone", true}, {"superArmor", true}, {"invisibility", false}};
  battle_view::EffectLooks looks;
  for (const auto& c : cases) {
    TestView unit;
    // The renderer sits on the child object "body", not on the model's root, so the clip player
    // has to be put there.
    auto& body = unit.render()->owner();
    auto clip = engine::AnimationClip::FromJson(R"({"format":"engine-clip/1","length":1,"loop":true})", "fresnel_change");
    // The player must really be there beforehand, or the removal checks would pass with nothing
    // removed.
    ASSERT_NE(AnimationPlayer::PlayOn(&body, clip), nullptr);
    looks.Look(unit, c.look, false);
    Step();
    EXPECT_EQ(body.GetComponent<AnimationPlayer>() == nullptr, c.removed) << c.look;
    EXPECT_EQ(body.GetComponent<engine::ClipAnimation>() == nullptr, c.removed) << c.look;
  }
}

TEST_F(AttachedTest, AnAuraIsBoundToTheModelAndGoesWithTheBuff) {
  TestView unit;
  unit.Place(3, 4);
  Quarrin::IBuffConfig none;
  auto* view = factory->SpawnBuffEffect(&unit, kAura, &none, false);
  Step(1, 0.1f);
  auto* buff = static_cast<BuffEffectObject*>(view);
  ASSERT_TRUE(buff->effectObject);
  // Kept apart from the buff object so that the effect can still be examined after the buff has
  // ended.
  auto effect = buff->effectObject;
  ASSERT_TRUE(StepUntil([&] { return effect->IsLoaded(); }, 30));
  // Moves the model only and leaves the unit's simulated position at (3, 4), which proves that the
  // aura follows the model's transform.
  unit.model->transform().SetPosition({7, 0, 1});
  Step(1, 0.1f);
  EXPECT_EQ(effect->sceneObject->transform().position(), Vector3(7, 0, 1));
  view->Over(false);
  Step(1, 0.1f);
  EXPECT_FALSE(buff->live());
  // Either state counts as gone: the effect has run out, or the reference no longer points to a
  // current one.
  EXPECT_TRUE(effect->Expired() || effect->IsStale());
}

TEST_F(AttachedTest, AWorldEffectWithIgnoreYSitsAtLandHeight) {
  TestView flyer;
  // Place takes x, z and then the height, so this unit hovers at (2, 5, 3). With ignoreY the 5 is
  // replaced by the land height; without it the 5 stays.
  flyer.Place(2, 3, 5);
  auto* view = factory->SpawnWorldEffect(&flyer, nullptr, kAura, true, false, 0);
  auto* plain = factory->SpawnWorldEffect(&flyer, nullptr, kAura, false, false, 0);
  Step(1, 0.1f);
  auto* w = static_cast<WorldEffectObject*>(view);
  EXPECT_EQ(w->playedAt, Vector3(2, Quarrin::Unit::LAND_HEIGHT.ToFloat(), 3));
  EXPECT_NEAR(w->playedAt.y, 0.6f, 2e-4);
  EXPECT_EQ(static_cast<WorldEffectObject*>(plain)->playedAt, Vector3(2, 5, 3));
  ASSERT_TRUE(w->m_EffectObject);
}

TEST_F(AttachedTest, AWorldEffectEndsWhenItsPerformerDies) {
  TestView unit, performer;
  auto* view = factory->SpawnWorldEffect(&unit, &performer, kAura, false, true, 0);
  Step(1, 0.1f);
  auto effect = static_cast<WorldEffectObject*>(view)->m_EffectObject;
  ASSERT_TRUE(effect);
  performer.RunDie();
  // Checked without a step in between: the die callback ends the effect at once.
  EXPECT_FALSE(static_cast<BattleEffectObject*>(view)->live());
  view->Over(true);  // the skill's own end afterwards: nothing more
  Step(1, 0.1f);
  EXPECT_EQ(factory->liveCount(EffectType::WORLD), 0);
}

TEST_F(AttachedTest, AnAlphaChangeWritesValueOver255AndRestoresTheColour) {
  TestView unit;
  // Only the alpha is written: 128 / 255 is about 0.502, while red, green and blue keep the values
  // TestView gave the first material.
  auto* view = factory->SpawnChangeMetarialAlphaEffect(&unit, 0, "_Color", 128);
  Step(1, 0.1f);
  auto mats = unit.renderer->materials();
  EXPECT_EQ(mats[0]->GetColor("_Color"), engine::Color(1, 0.5f, 0.25f, 128.0f / 255.0f));
  EXPECT_NEAR(mats[0]->GetColor("_Color").a, 0.50196f, 1e-5);
  view->Over(false);
  Step(1, 0.1f);
  EXPECT_EQ(mats[0]->GetColor("_Color"), engine::Color(1, 0.5f, 0.25f, 1));
}

TEST_F(AttachedTest, AnAlphaChangeOnAMissingSlotNamesCountAndIndex) {
  TestView unit;
  // TestView has two materials, in slots 0 and 1, so slot 3 doesn't exist. The log line must name
  // both the count and the index.
  auto* view = factory->SpawnChangeMetarialAlphaEffect(&unit, 3, "_Color", 128);
  Step(1, 0.1f);
  EXPECT_EQ(Lines("改变材质特效索引错误 材质数2  索引3"), 1);
  // A failed change stays live until Over, so the caller ends it in the same way as one that
  // worked.
  EXPECT_TRUE(static_cast<BattleEffectObject*>(view)->live());
  view->Over(false);
  Step(1, 0.1f);
  EXPECT_FALSE(static_cast<BattleEffectObject*>(view)->live());
}

TEST_F(AttachedTest, AMaterialSwapUnloadedInItsFrameNeverHappensAndAMissingMaterialKeepsTheModelsOwn) {
  TestView unit;
  const auto own = unit.renderer->sharedMaterial();
  // Asked for and ended in one tick: the end-of-frame swap is dropped with the hand-out.
  auto* quick = factory->SpawnMaterialEffect(&unit, "ArmyStone");
  quick->Over(false);
  Step(2, 0.1f);
  // No complaint in the log means that the material was not even looked up.
  EXPECT_EQ(Lines("no material"), 0);
  EXPECT_EQ(unit.renderer->sharedMaterial(), own);
  // A material that is not there: the model keeps its own, and nothing is put back later.
  auto* missing = factory->SpawnMaterialEffect(&unit, "Nowhere");
  Step(1, 0.1f);
  // The asset path is in lower case, so "Nowhere" is reported as "nowhere".
  EXPECT_EQ(Lines("no material effect/material/nowhere"), 1);
  EXPECT_EQ(unit.renderer->sharedMaterial(), own);
  missing->Over(false);
  Step(1, 0.1f);
  EXPECT_EQ(unit.renderer->sharedMaterial(), own);
}

TEST_F(AttachedTest, APropertyStepsToSixTenthsAndStopsOnTheSixtyFirstFrame) {
  auto& obj = engine::SceneObject::Create("armour");
  auto& step = obj.AddComponent<Tolvane::ChangeMaterialProperty>();
  auto mat = std::make_shared<engine::Material>(engine::Shaders::Add("Test/Unit"), "copy");
  step.Init(mat, "_Fresnel_Strength", 0, 0.6f, 0.01f, false);
  // Init writes the start value at once. The fallback of -1 tells a written 0 from a property that
  // was never set.
  EXPECT_EQ(mat->GetFloat("_Fresnel_Strength", -1), 0);
  int frames = 0;
  // The limit of 100 keeps the test from hanging if the stepper never switches itself off.
  while (step.enabled() && frames < 100) {
    Step(1);
    ++frames;
  }
  // The stepper stops only once the value has passed the end: 60 steps of 0.01 bring it to about
  // 0.6, and the 61st leaves it at 0.61.
  EXPECT_EQ(frames, 61);
  EXPECT_NEAR(mat->GetFloat("_Fresnel_Strength"), 0.61f, 1e-5);
  Step(3);
  EXPECT_NEAR(mat->GetFloat("_Fresnel_Strength"), 0.61f, 1e-5);

  // Looping: back to the start past the end.
  step.Init(mat, "_Factor", 0, 0.05f, 0.02f, true);
  // The first run ended with the component disabled, so it is switched on again here.
  step.SetEnabled(true);
  // The values run 0.02, 0.04, 0.06; the third is past 0.05 and falls back to 0.
  Step(3);
  EXPECT_EQ(mat->GetFloat("_Factor"), 0);
  EXPECT_TRUE(step.enabled());
  // A step that can never arrive is refused.
  step.Init(mat, "_Factor", 0, 1, 0, false);
  EXPECT_FALSE(step.enabled());
}

}  // namespace
}  // namespace effects_test

namespace effects_test {
namespace {

// The views' looks: a missing look material leaves the model's own; switching off puts the
// view's own material back and drops the property stepper of the armour.
TEST_F(EffectsFixture, LooksKeepTheModelsOwnMaterialWhenTheirsIsMissing) {
  TestView unit;
  // The looks put back what oldMaterial returns, which for TestView is this field; it is null
  // until a test sets it.
  unit.own = unit.renderer->sharedMaterial();
  battle_view::EffectLooks looks;
  looks.Look(unit, "stone", true);
  EXPECT_EQ(unit.renderer->sharedMaterial(), unit.own);
  looks.Look(unit, "superArmor", true);
  EXPECT_EQ(unit.renderer->owner().GetComponent<Tolvane::ChangeMaterialProperty>(), nullptr);
  auto other = std::make_shared<engine::Material>(engine::Shaders::Add("Test/Unit"), "swapped");
  // Builds by hand the state of a look that is on, a foreign material and a stepper, because the
  // missing material keeps the look itself from producing it.
  unit.renderer->SetSharedMaterial(other);
  unit.renderer->owner().AddComponent<Tolvane::ChangeMaterialProperty>();
  looks.Look(unit, "superArmor", false);
  EXPECT_EQ(unit.renderer->sharedMaterial(), unit.own);
  EXPECT_EQ(unit.renderer->owner().GetComponent<Tolvane::ChangeMaterialProperty>(), nullptr);
  looks.Look(unit, "unknown", true);
  EXPECT_EQ(unit.renderer->sharedMaterial(), unit.own);
}

}  // namespace
}  // namespace effects_test
