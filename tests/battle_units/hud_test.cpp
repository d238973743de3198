#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle_sim/battle/actor.h"
#include "battle_view/hud/damage_text.h"
#include "battle_view/hud/hp_bar.h"
#include "core/helper_format.h"
#include "engine/scene_object.h"
#include "engine/ui_graphics.h"
#include "engine_testing/testing.h"
#include "ui/ui_bind.h"
#include "units_fixture.h"

namespace {

using units_test::MakeCameras;

class HudTest : public engine::testing::WorldFixture {
 protected:
  // A bar as its template makes it: "img_Blue" and "img_Red" bound by name.
  HpBar& MakeBar(engine::Transform* target, int maxHp, units_test::Cameras cams) {
    auto& go = engine::SceneObject::CreateWithRect("hpbar");
    auto& bind = go.AddComponent<UIBind>();
    for (const char* n : {"img_Blue", "img_Red"}) {
      auto& img = engine::SceneObject::CreateWithRect(n);
      img.transform().SetParent(&go.transform(), false);
      bind.bindVariables.push_back({n, &img, &img.AddComponent<engine::Image>(), 0});
    }
    auto& bar = go.AddComponent<HpBar>();
    bar.m_MainCamera = cams.world;
    bar.m_UICamera = cams.ui;
    bar.Init(maxHp, target);
    bar.ShowPlayerHp();
    return bar;
  }
};

TEST_F(HudTest, BarsSitWhereTheirAnchorIsSeenThroughBothCameras) {
  struct Case {
    bool orthographic;
    engine::Vector3 uiShift;
  } cases[] = {{true, {100, 0, 0}}, {false, {0, 0, 0}}, {false, {0, 50, 0}}};
  for (const auto& c : cases) {
    auto cams = MakeCameras(c.orthographic, c.uiShift);
    auto& unit = engine::SceneObject::Create("unit");
    unit.transform().SetPosition({1.5f, -2, 4});
    auto& bar = MakeBar(&unit.transform(), 100, cams);
    const engine::Vector3 expect = engine::Vector3(1.5f, -2 + 3, 4) + c.uiShift;  // offset 3 above the unit
    const engine::Vector3 got = bar.transform().position();
    EXPECT_NEAR(got.x, expect.x, 1e-3) << c.orthographic;
    EXPECT_NEAR(got.y, expect.y, 1e-3) << c.orthographic;
    EXPECT_NEAR(got.z, expect.z, 1e-3) << c.orthographic;
    unit.transform().SetPosition({-1, 0, 2});
    bar.SetShow(true);
    Step();
    EXPECT_NEAR(bar.transform().position().x, -1 + c.uiShift.x, 1e-3);
    EXPECT_NEAR(bar.transform().position().y, 3 + c.uiShift.y, 1e-3);
    for (auto* o : {&unit, &bar.owner(), &cams.world->owner(), &cams.ui->owner()}) engine::DestroyNow(*o);
  }
}

TEST_F(HudTest, FillEasesByATenthAndSnapsAndMaximumResetsOnlyTheImage) {
  auto cams = MakeCameras(true, {});
  auto& unit = engine::SceneObject::Create("unit");
  auto& bar = MakeBar(&unit.transform(), 1000, cams);
  bar.SetShow(true);
  bar.SetHp(500);
  std::vector<float> fills;
  for (int i = 0; i < 3; ++i) {
    Step();
    fills.push_back(bar.fillImage()->fillAmount());
  }
  EXPECT_NEAR(fills[0], 0.95f, 1e-5);
  EXPECT_NEAR(fills[1], 0.905f, 1e-5);
  EXPECT_NEAR(fills[2], 0.8645f, 1e-5);
  int frames = 3;
  while (bar.shownFill() != 0.5f && frames < 200) {
    Step();
    ++frames;
  }
  EXPECT_EQ(bar.fillImage()->fillAmount(), 0.5f);  // exactly, once the gap fell below 0.005
  EXPECT_LT(frames, 60);

  // SetMaxHp fills the image at once; the next SetHp eases from the share shown before.
  bar.SetMaxHp(2000);
  EXPECT_EQ(bar.fillImage()->fillAmount(), 1.0f);
  bar.SetHp(2000);
  Step();
  EXPECT_NEAR(bar.fillImage()->fillAmount(), 0.55f, 1e-5);

  // No maximum to measure against: an empty bar, not a division by zero.
  bar.SetMaxHp(0);
  bar.SetHp(10);
  EXPECT_EQ(bar.targetFill(), 0.0f);
}

TEST_F(HudTest, ABarHidesOneSecondAfterItsLastHit) {
  auto cams = MakeCameras(true, {});
  auto& unit = engine::SceneObject::Create("unit");
  auto& bar = MakeBar(&unit.transform(), 100, cams);
  bar.SetShow(false);
  bar.ShowHpBar();
  Step(15);  // 0.5 s
  bar.ShowHpBar();  // a second hit moves the hide
  Step(27);  // 0.9 s after the second hit
  EXPECT_TRUE(bar.owner().active());
  Step(4);
  EXPECT_FALSE(bar.owner().active());
  EXPECT_FALSE(bar.isShow());
}

TEST_F(HudTest, SquadBarsFollowTheSnapshotAndStopWithTheirSquad) {
  auto cams = MakeCameras(true, {});
  Quarrin::Actor squad(nullptr);
  auto snap = std::make_shared<battle_view::SquadSnapshot>();
  auto* bar = ArmyHpBar::CreateSummonHpBar(squad, {}, snap, true, false);
  bar->m_MainCamera = cams.world;
  bar->m_UICamera = cams.ui;
  snap->centreX = 2;
  snap->centreZ = 1;
  snap->totalHp = 0;
  Step();
  EXPECT_NEAR(bar->transform().position().y, 5, 1e-3);  // a ground squad: 5 above the ground
  snap->isAir = true;
  snap->meanHeight = 7;
  Step();
  EXPECT_NEAR(bar->transform().position().y, 12, 1e-3);  // mean height + 5
  EXPECT_NEAR(bar->transform().position().x, 2, 1e-3);
  snap->alive = false;
  Step();
  EXPECT_FALSE(bar->owner().active());
  EXPECT_TRUE(bar->stopped());
  snap->alive = true;
  bar->owner().SetActive(true);
  Step();
  EXPECT_TRUE(bar->stopped());  // stays stopped even if the squad is still referenced
  EXPECT_NEAR(bar->transform().position().y, 12, 1e-3);
}

class FakeTarget final : public Quarrin::Unit, public IGameUnit {
 public:
  FakeTarget() : Quarrin::Unit(nullptr), object(&engine::SceneObject::Create("target")) {}
  void SceneObjectUpdate() override {}
  void doActions() override {}
  engine::SceneObject* obj() override { return object; }
  void Play(std::string_view) override {}
  void BattleOver() override {}
  Quarrin::Unit* GetUnit() override { return this; }
  float Height() const override { return 3; }
  engine::SceneObject* object;
};

TEST_F(HudTest, NumbersRiseFromTheUnitAndGoBackToTheirPool) {
  auto cams = MakeCameras(true, {});
  DamageTexts texts;
  texts.m_MainCamera = cams.world;
  texts.m_UICamera = cams.ui;
  texts.Cache();
  EXPECT_EQ(texts.freeTexts(), 50u);
  FakeTarget defender;
  defender.camp = Quarrin::Camp::Defender;
  texts.ShowDamage(defender, {12345, DamageText::TextType::Normal, {}, nullptr});
  EXPECT_EQ(texts.freeTexts(), 49u);
  auto* root = engine::SceneObject::FindByName("damageRoot");
  ASSERT_NE(root, nullptr);
  DamageText* shown = nullptr;
  for (auto* t : root->GetComponentsBelow<DamageText>())
    if (t->unit) shown = t;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->label->text, "12,345");
  EXPECT_EQ(shown->fontName, DamageTexts::kWhiteFont);
  EXPECT_EQ(shown->label->color, engine::Color(1, 1, 1, 1));
  EXPECT_FLOAT_EQ(shown->transform().localScale().x, 0.8f);
  EXPECT_NEAR(shown->transform().position().y, 3, 1e-4);
  Step();
  EXPECT_NEAR(shown->transform().position().y, 3.15f, 1e-4);
  int frames = 1;
  while (shown->owner().active() && frames < 100) {
    Step();
    ++frames;
  }
  EXPECT_EQ(frames, 34);  // 5 units at 0.15 a frame
  EXPECT_EQ(texts.freeTexts(), 50u);

  // Over an attacker the fonts swap; a heal shows "+".
  FakeTarget attacker;
  attacker.camp = Quarrin::Camp::Attacker;
  texts.ShowDamage(attacker, {7, DamageText::TextType::Normal, {}, nullptr});
  texts.ShowDamage(attacker, {500, DamageText::TextType::Heal, {}, nullptr});
  std::vector<std::string> labels, fonts;
  for (auto* t : engine::SceneObject::FindByName("damageRoot")->GetComponentsBelow<DamageText>())
    if (t->unit) labels.push_back(t->label->text), fonts.push_back(t->fontName);
  for (auto* t : engine::SceneObject::FindByName("healRoot")->GetComponentsBelow<DamageText>())
    if (t->unit) labels.push_back(t->label->text), fonts.push_back(t->fontName);
  EXPECT_EQ(labels, (std::vector<std::string>{"7", "+500"}));
  EXPECT_EQ(fonts, (std::vector<std::string>{DamageTexts::kRedFont, DamageTexts::kGreenFont}));
}

TEST_F(HudTest, NumbersAreWrittenAsTheAmountFormatWritesThem) {
  auto cams = MakeCameras(true, {});
  DamageTexts texts;
  texts.m_MainCamera = cams.world;
  texts.m_UICamera = cams.ui;
  texts.Cache();
  FakeTarget target;
  for (int32_t v : {0, 7, 999, 1000, 12345, -1, -1234, 1234567, -999999, INT32_MAX, INT32_MIN}) {
    for (auto type : {DamageText::TextType::Normal, DamageText::TextType::Heal}) {
      texts.ShowDamage(target, {v, type, {}, nullptr});
      std::string shown;
      for (const char* root : {"damageRoot", "healRoot"})
        for (auto* t : engine::SceneObject::FindByName(root)->GetComponentsBelow<DamageText>())
          if (t->unit) {
            shown = t->label->text;
            texts.Return(*t);
          }
      const std::string expect = (type == DamageText::TextType::Heal ? "+" : "") + Helper::FormatNormalAmount(v);
      EXPECT_EQ(shown, expect) << v;
    }
  }
}

TEST_F(HudTest, CriticalsOfOrdinarySquadsShowOnlyTheMarkAndTheFiftyFirstTextIsMade) {
  auto cams = MakeCameras(true, {});
  DamageTexts texts;
  texts.m_MainCamera = cams.world;
  texts.m_UICamera = cams.ui;
  texts.Cache();
  FakeTarget target, striker;
  Quarrin::Actor troop(nullptr), heroes(nullptr);
  heroes.isHero = true;
  striker.leader = &troop;  // the record says whether the squad is a hero squad
  texts.ShowDamage(target, {900, DamageText::TextType::Critial, {}, &striker});
  EXPECT_EQ(texts.freeTexts(), 50u);  // no number
  auto images = engine::SceneObject::FindByName("buffRoot")->GetComponentsBelow<FloatImage>();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->spriteName, "com_baoji");
  EXPECT_EQ(images[0]->unit, &striker);
  Step(29);
  EXPECT_TRUE(images[0]->owner().active());  // held in place for 1 s
  Step(2);
  EXPECT_FALSE(images[0]->owner().active());
  EXPECT_EQ(texts.freeImages(), 1u);
  striker.leader = &heroes;
  texts.ShowDamage(target, {900, DamageText::TextType::Critial, {}, &striker, true});
  EXPECT_EQ(texts.freeTexts(), 49u);

  // A free text floats as a buff text: it rises at 0.12, holds 1 s, and goes back.
  FloatTextObject floatText(&texts);
  floatText.unit = &target;
  floatText.msg = "Stunned";
  floatText.Load(nullptr);
  DamageText* buff = nullptr;
  for (auto* t : engine::SceneObject::FindByName("buffRoot")->GetComponentsBelow<DamageText>())
    if (t->unit) buff = t;
  ASSERT_NE(buff, nullptr);
  EXPECT_EQ(buff->label->text, "Stunned");
  EXPECT_EQ(buff->label->fontSize, 16);
  EXPECT_EQ(buff->fontName, DamageTexts::kTextFont);
  int risen = 0;
  while (!buff->isComplete && risen < 100) {
    Step();
    ++risen;
  }
  EXPECT_EQ(risen, 42);  // 5 units at 0.12 a frame
  Step(29);
  EXPECT_TRUE(buff->owner().active());
  Step(2);
  EXPECT_FALSE(buff->owner().active());
  EXPECT_EQ(buff->speed, DamageText::BUFF_SPEED);
  EXPECT_EQ(texts.freeTexts(), 50u);

  for (int i = 0; i < 50; ++i) texts.ShowDamage(target, {i + 1, DamageText::TextType::Normal, {}, nullptr});
  EXPECT_EQ(texts.freeTexts(), 0u);
  EXPECT_EQ(texts.madeTexts(), 50u);
  texts.ShowDamage(target, {99, DamageText::TextType::Normal, {}, nullptr});  // the 51st: made on demand
  EXPECT_EQ(texts.freeTexts(), 0u);
  EXPECT_EQ(texts.madeTexts(), 51u);
  texts.Clear();
}

}  // namespace
