/*
 * Checks the battle's overlay: bars that follow units and squads, and pooled texts and images that
 * float up and return to their pool. Places are taken from the world camera to the UI camera, so a
 * bar or pool gets both cameras before it is used. DamageTexts::Cache prepares the pools and loads
 * what fonts and atlas it can; each Show call takes an object from a pool, frames move it, and its
 * end or Return gives it back. The expected frame counts rest on a step of a thirtieth of a
 * second. The last fixture packs real font folders to check loading, fallback and release.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "battle_sim/battle/actor.h"
#include "battle_view/hud/damage_text.h"
#include "battle_view/hud/hp_bar.h"
#include "core/helper_format.h"
#include "core/logger.h"
#include "engine/font.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/ui_graphics.h"
#include "engine_testing/testing.h"
#include "ui/ui_bind.h"
#include "units_fixture.h"
#include "packer_lib/packer.h"
#include "platform_archivedrive/archivedrive.h"
#include "resources/resource_manager.h"

namespace {

using units_test::MakeCameras;

// Holds what the tests share: a maker for a single bar, and the text pools with their cameras. A
// test that needs pools calls MakeTexts once; the others leave texts_ null.
class HudTest : public engine::testing::WorldFixture {
 protected:
  // A bar as its template makes it: "img_Blue" and "img_Red" bound by name.
  HpBar& MakeBar(engine::Transform* target, int maxHp, units_test::Cameras cams) {
    auto& go = engine::SceneObject::CreateWithRect("hpbar");
    auto& bind = go.AddComponent<UIBind>();
    for (const char* n : {"img_Blue", "img_Red"}) {
      auto& img = engine::SceneObject::CreateWithRect(n);
      img.transform().SetParent(&go.transform(), false);
      // A bar finds its images through these bindings, by name, so the names must be those its
      // code asks for.
      bind.bindVariables.push_back({n, &img, &img.AddComponent<engine::Image>(), 0});
    }
    auto& bar = go.AddComponent<HpBar>();
    // Cameras go in before Init: a test reads the bar's position straight after this method, with
    // no frame between.
    bar.m_MainCamera = cams.world;
    bar.m_UICamera = cams.ui;
    bar.Init(maxHp, target);
    bar.ShowPlayerHp();
    return bar;
  }
  // Pools drawing through two fixed orthographic cameras, their prepared texts made.
  DamageTexts& MakeTexts() {
    cams_ = MakeCameras(true, {});
    texts_ = std::make_unique<DamageTexts>();
    texts_->m_MainCamera = cams_.world;
    texts_->m_UICamera = cams_.ui;
    // Called last, with the cameras set; afterwards 50 texts lie ready.
    texts_->Cache();
    return *texts_;
  }
  void TearDown() override {
    // The pools go first, while the world that holds their scene objects is still up. Resetting is
    // harmless in tests that made none.
    texts_.reset();
    engine::testing::WorldFixture::TearDown();
  }
  units_test::Cameras cams_;
  std::unique_ptr<DamageTexts> texts_;
};

// The bar's anchor is projected by the world camera and brought back through the UI camera, so it
// must hold for orthographic and perspective views and for a UI camera that stands elsewhere.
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
    // With the unit at height -2 the anchor is at 1; the first case then adds its shift, giving x
    // = 101.5, y = 1 and z = 4.
    const engine::Vector3 expect = engine::Vector3(1.5f, -2 + 3, 4) + c.uiShift;  // offset 3 above the unit
    const engine::Vector3 got = bar.transform().position();
    EXPECT_NEAR(got.x, expect.x, 1e-3) << c.orthographic;
    EXPECT_NEAR(got.y, expect.y, 1e-3) << c.orthographic;
    EXPECT_NEAR(got.z, expect.z, 1e-3) << c.orthographic;
    unit.transform().SetPosition({-1, 0, 2});
    // A shown bar follows its unit on the next frame: the unit moved to height 0, so the bar
    // stands at 3 plus the shift.
    bar.SetShow(true);
    Step();
    EXPECT_NEAR(bar.transform().position().x, -1 + c.uiShift.x, 1e-3);
    EXPECT_NEAR(bar.transform().position().y, 3 + c.uiShift.y, 1e-3);
    // Removes the cameras and objects of this case at once, so that the next one starts without
    // them.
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
  // Each frame closes a tenth of the gap to 0.5: 1 - 0.05 = 0.95, then 0.95 - 0.045 = 0.905, then
  // 0.905 - 0.0405 = 0.8645.
  EXPECT_NEAR(fills[0], 0.95f, 1e-5);
  EXPECT_NEAR(fills[1], 0.905f, 1e-5);
  EXPECT_NEAR(fills[2], 0.8645f, 1e-5);
  int frames = 3;
  // The gap after n frames is 0.5 x 0.9^n, which falls below 0.005 at n = 44. Without the snap the
  // fill would only creep towards its target; the bound of 200 ends the loop in that event.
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
  // The image was full, but the eased share was still 0.5, so the first frame goes to 0.5 + 0.5 /
  // 10 = 0.55.
  EXPECT_NEAR(bar.fillImage()->fillAmount(), 0.55f, 1e-5);

  // No maximum to measure against: an empty bar, not a division by zero.
  bar.SetMaxHp(0);
  bar.SetHp(10);
  EXPECT_EQ(bar.targetFill(), 0.0f);
}

// The hide is a deadline that each hit moves on, not a timer that runs from the first hit.
TEST_F(HudTest, ABarHidesOneSecondAfterItsLastHit) {
  auto cams = MakeCameras(true, {});
  auto& unit = engine::SceneObject::Create("unit");
  auto& bar = MakeBar(&unit.transform(), 100, cams);
  bar.SetShow(false);
  bar.ShowHpBar();
  Step(15);  // 0.5 s
  bar.ShowHpBar();  // a second hit moves the hide
  // 42 frames after the first hit, which is past its second. The bar is still up only because the
  // second hit put the hide off; four more frames make 31 since that hit, just over a second.
  Step(27);  // 0.9 s after the second hit
  EXPECT_TRUE(bar.owner().active());
  Step(4);
  EXPECT_FALSE(bar.owner().active());
  EXPECT_FALSE(bar.isShow());
}

// A squad bar reads its squad through a shared snapshot, so the test plays the simulation's part
// by writing the fields and stepping a frame.
TEST_F(HudTest, SquadBarsFollowTheSnapshotAndStopWithTheirSquad) {
  auto cams = MakeCameras(true, {});
  Quarrin::Actor squad(nullptr);
  auto snap = std::make_shared<battle_view::SquadSnapshot>();
  auto* bar = ArmyHpBar::CreateSummonHpBar(squad, {}, snap, true, false);
  bar->m_MainCamera = cams.world;
  bar->m_UICamera = cams.ui;
  snap->centreX = 2;
  snap->centreZ = 1;
  // No hp in total, as for a squad without units; the bar must still be placed.
  snap->totalHp = 0;
  Step();
  EXPECT_NEAR(bar->transform().position().y, 5, 1e-3);  // a ground squad: 5 above the ground
  snap->isAir = true;
  snap->meanHeight = 7;
  Step();
  // For an air squad the mean height joins the offset: 7 + 5 = 12, where a ground squad had 5.
  EXPECT_NEAR(bar->transform().position().y, 12, 1e-3);  // mean height + 5
  EXPECT_NEAR(bar->transform().position().x, 2, 1e-3);
  snap->alive = false;
  Step();
  EXPECT_FALSE(bar->owner().active());
  // Stopping is a latch: the snapshot turning alive again and the object being switched on do not
  // undo it.
  EXPECT_TRUE(bar->stopped());
  snap->alive = true;
  bar->owner().SetActive(true);
  Step();
  EXPECT_TRUE(bar->stopped());  // stays stopped even if the squad is still referenced
  EXPECT_NEAR(bar->transform().position().y, 12, 1e-3);
}

// The least that can be shown a number: a simulation unit and a view in one object, as real views
// are. Tests set its camp or leader as they need.
class FakeTarget final : public Quarrin::Unit, public IGameUnit {
 public:
  FakeTarget() : Quarrin::Unit(nullptr), object(&engine::SceneObject::Create("target")) {}
  void SceneObjectUpdate() override {}
  void doActions() override {}
  engine::SceneObject* obj() override { return object; }
  void Play(std::string_view) override {}
  void BattleOver() override {}
  Quarrin::Unit* GetUnit() override { return this; }
  // Numbers start at this height above the object, which stands at the origin, so a first frame of
  // 0.15 puts one at 3.15.
  float Height() const override { return 3; }
  // Made in the constructor and not destroyed here, as FakeTarget has no destructor of its own; it
  // stays with the world.
  engine::SceneObject* object;
};

// Follows one number through its life: taken from the pool, styled by the defender's camp, risen,
// and returned.
TEST_F(HudTest, NumbersRiseFromTheUnitAndGoBackToTheirPool) {
  DamageTexts& texts = MakeTexts();
  EXPECT_EQ(texts.freeTexts(), 50u);
  FakeTarget defender;
  defender.camp = Quarrin::Camp::Defender;
  // The fields are the amount, the type, a text for buffs, and the striker; a plain number needs
  // neither of the last two.
  texts.ShowDamage(defender, {12345, DamageText::TextType::Normal, {}, nullptr});
  EXPECT_EQ(texts.freeTexts(), 49u);
  auto* root = engine::SceneObject::FindByName("damageRoot");
  ASSERT_NE(root, nullptr);
  DamageText* shown = nullptr;
  // Unused texts hang below the root as well, so the one on show is told by its unit being set.
  for (auto* t : root->GetComponentsBelow<DamageText>())
    if (t->unit) shown = t;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->label->text, "12,345");
  EXPECT_EQ(shown->fontName, DamageTexts::kWhiteFont);
  EXPECT_EQ(shown->label->color, engine::Color(1, 1, 1, 1));
  EXPECT_FLOAT_EQ(shown->transform().localScale().x, 0.8f);
  // Shown between frames, it is placed by the next frame's late step, before anything draws.
  Step();
  EXPECT_NEAR(shown->transform().position().y, 3.15f, 1e-4);
  int frames = 1;
  while (shown->owner().active() && frames < 100) {
    Step();
    ++frames;
  }
  // 5 / 0.15 = 33.3, so the 34th frame is the first to reach the full rise.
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
  // The damage root is read before the heal root, which fixes the order of both lists.
  EXPECT_EQ(labels, (std::vector<std::string>{"7", "+500"}));
  EXPECT_EQ(fonts, (std::vector<std::string>{DamageTexts::kRedFont, DamageTexts::kGreenFont}));
}

// Shows a number at one phase of every frame and notes where it stands right after.
class ShowAtPhase final : public engine::WorldSubsystem {
 public:
  ShowAtPhase(DamageTexts& texts, IGameUnit& unit, engine::Phase at) : texts_(texts), unit_(unit), at_(at) {}
  void OnPhase(engine::Phase phase, engine::World&) override {
    // Acts at the first matching phase and never again. After that the references to the pools and
    // the unit are not touched, though the world goes on calling this for each phase.
    if (phase != at_ || done) return;
    done = true;
    texts_.ShowDamage(unit_, {77, DamageText::TextType::Normal, {}, nullptr});
    // Read inside the same phase, before a later step can move the text; this is the place at
    // which the frame would draw it.
    for (auto* t : engine::SceneObject::FindByName("damageRoot")->GetComponentsBelow<DamageText>())
      if (t->unit) shown = t, yAtShow = t->transform().position().y;
  }
  bool done = false;
  DamageText* shown = nullptr;
  float yAtShow = -1;

 private:
  DamageTexts& texts_;
  IGameUnit& unit_;
  engine::Phase at_;
};

// The number appears in the Render phase, when this frame's late step is over. Left to the next
// late step, it would be drawn for one frame at a place not its own.
TEST_F(HudTest, ANumberShownAfterTheLateStepIsPlacedAtOnce) {
  DamageTexts& texts = MakeTexts();
  FakeTarget target;
  auto& late = world().AddSubsystem<ShowAtPhase>(texts, target, engine::Phase::Render);
  Step();
  ASSERT_NE(late.shown, nullptr);
  // Placed without having risen: exactly the target's height of 3. The rise begins in the next
  // frame, with 3.15.
  EXPECT_NEAR(late.yAtShow, 3, 1e-4) << "drawn this frame at the unit's height";
  Step();
  EXPECT_NEAR(late.shown->transform().position().y, 3.15f, 1e-4);
}

TEST_F(HudTest, NumbersAreWrittenAsTheAmountFormatWritesThem) {
  DamageTexts& texts = MakeTexts();
  FakeTarget target;
  // Amounts on both sides of a thousands separator, with either sign, and the two ends of the
  // range; INT32_MIN has no positive counterpart in 32 bits, so a formatter that negates it there
  // would overflow.
  for (int32_t v : {0, 7, 999, 1000, 12345, -1, -1234, 1234567, -999999, INT32_MAX, INT32_MIN}) {
    for (auto type : {DamageText::TextType::Normal, DamageText::TextType::Heal}) {
      texts.ShowDamage(target, {v, type, {}, nullptr});
      std::string shown;
      for (const char* root : {"damageRoot", "healRoot"})
        for (auto* t : engine::SceneObject::FindByName(root)->GetComponentsBelow<DamageText>())
          if (t->unit) {
            shown = t->label->text;
            // Given back at once, so that the next search finds one text in use and not the one
            // from this round.
            texts.Return(*t);
          }
      // A heal puts "+" before whatever the formatter returns, also for zero and for negative
      // amounts.
      const std::string expect = (type == DamageText::TextType::Heal ? "+" : "") + Helper::FormatNormalAmount(v);
      EXPECT_EQ(shown, expect) << v;
    }
  }
}

// A font of one glyph a character, each glyph at its own place in a 64 x 16 atlas.
std::shared_ptr<engine::Font> FontOf(const std::string& name, const std::string& chars) {
  // Glyphs are 4 wide and 4 apart in the atlas, so 16 characters fit into its 64 pixels. The
  // characters are taken byte by byte, which holds for ASCII strings such as the ones passed here.
  auto font = std::make_shared<engine::Font>();
  font->SetName(name);
  font->texture = engine::AssetRef<engine::Texture2D>(engine::Texture2D::Create(name + "_atlas", 64, 16));
  font->fontSize = 16;
  font->lineHeight = 18;
  std::vector<engine::Font::Glyph> glyphs;
  for (size_t i = 0; i < chars.size(); ++i) {
    engine::Font::Glyph g;
    g.code = static_cast<char32_t>(chars[i]);
    g.rect = {float(i * 4), 0, 4, 14};
    // One more than the glyph's width, so glyph i starts at 5 x i and a text of n glyphs ends at 5
    // x (n - 1) + 4.
    g.advance = 5;
    // The left edge differs for each glyph, which lets a test recognise a glyph by uv.x: the third
    // starts at 8 / 64.
    g.uv = {float(i * 4) / 64, 0, float(i * 4 + 4) / 64, 14.0f / 16};
    glyphs.push_back(g);
  }
  font->SetGlyphs(std::move(glyphs));
  return font;
}

// Follows glyphs and sprites from the loaded fonts and atlas to what is drawn, and shows what is
// left when a font or sprite is lacking: the object appears, with no glyphs or no sprite.
TEST_F(HudTest, NumbersTakeTheirGlyphsFromTheirFightFontAndImagesTheirSprites) {
  DamageTexts& texts = MakeTexts();
  auto white = FontOf("fightwhitefont", "0123456789,"), green = FontOf("fightgreenfont", "0123456789+");
  texts.whiteFont = engine::AssetRef<engine::Font>(white);
  texts.greenFont = engine::AssetRef<engine::Font>(green);
  engine::SpriteList marks;
  std::string error;
  auto atlasTexture = engine::AssetRef<engine::Texture2D>(engine::Texture2D::Create("fightfont_char", 32, 32));
  // A sprite of 25 x 9 at 100 pixels a unit; its width is what the image must take as its native
  // size below.
  marks.sprites.push_back(engine::Sprite::Create("com_baoji", atlasTexture, {0, 0, 25, 9}, {0.5f, 0.5f}, 100, {}, &error));
  texts.atlas = Tolvane::Atlas::From(marks);

  FakeTarget defender, striker;
  defender.camp = Quarrin::Camp::Defender;
  // Finds a text in use under the named root. The callers keep at most one there, so which match
  // wins does not matter.
  auto shownIn = [](const char* root) {
    DamageText* shown = nullptr;
    for (auto* t : engine::SceneObject::FindByName(root)->GetComponentsBelow<DamageText>())
      if (t->unit) shown = t;
    return shown;
  };
  texts.ShowDamage(defender, {12345, DamageText::TextType::Normal, {}, nullptr});
  DamageText* number = shownIn("damageRoot");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->font.get(), white.get());
  EXPECT_EQ(number->label->font, DamageTexts::kWhiteFont);
  ASSERT_EQ(number->glyphs.size(), 6u);  // "12,345"
  const std::string text = "12,345";
  for (size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(number->glyphs[i].code, static_cast<char32_t>(text[i])) << i;
    // The code could be right while the picture is wrong, so the place in the atlas is compared
    // with the font's own glyph too.
    EXPECT_EQ(number->glyphs[i].uv.x, white->Find(static_cast<char32_t>(text[i]))->uv.x) << i;
    EXPECT_FLOAT_EQ(number->glyphs[i].rect.x, 5.0f * float(i)) << i;
  }
  // Returned by hand, so that the heal that follows can use a text that already holds the white
  // font's glyphs.
  texts.Return(*number);
  // The same text used again for a heal lays out the green font's glyphs, "+" included; the red
  // font was not loaded, so a number over an attacker shows in no glyphs.
  texts.ShowDamage(defender, {500, DamageText::TextType::Heal, {}, nullptr});
  DamageText* heal = shownIn("healRoot");
  ASSERT_NE(heal, nullptr);
  EXPECT_EQ(heal->font.get(), green.get());
  ASSERT_EQ(heal->glyphs.size(), 4u);
  EXPECT_EQ(heal->glyphs[0].code, U'+');
  FakeTarget attacker;
  attacker.camp = Quarrin::Camp::Attacker;
  texts.ShowDamage(attacker, {9, DamageText::TextType::Normal, {}, nullptr});
  DamageText* red = nullptr;
  // Searched by its unit rather than with shownIn, to be sure it is the attacker's number.
  for (auto* t : engine::SceneObject::FindByName("damageRoot")->GetComponentsBelow<DamageText>())
    if (t->unit == &attacker) red = t;
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->fontName, DamageTexts::kRedFont);
  EXPECT_TRUE(red->glyphs.empty());
  // A buff text is in the text font, not loaded here: no glyphs of a fight font.
  texts.ShowDamage(defender, {0, DamageText::TextType::Buff, "Stunned", nullptr});
  DamageText* buff = shownIn("buffRoot");
  ASSERT_NE(buff, nullptr);
  EXPECT_FALSE(buff->font);
  EXPECT_TRUE(buff->glyphs.empty());

  // The critical mark takes its sprite from the atlas at its native size; a name the atlas
  // lacks leaves the image without one.
  texts.ShowImage(striker, FloatImage::CRITICAL, false);
  texts.ShowImage(striker, "com_weimingzhong", true);
  auto images = engine::SceneObject::FindByName("buffRoot")->GetComponentsBelow<FloatImage>();
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0]->image->sprite.get(), texts.atlas->GetSprite("com_baoji"));
  EXPECT_FLOAT_EQ(images[0]->owner().rectTransform()->sizeDelta().x, 25);
  EXPECT_FALSE(images[1]->image->sprite);
  // An image without its sprite is still active and takes part in the pool as usual.
  EXPECT_TRUE(images[1]->owner().active());
}

// Covers the rule for criticals, then a buff's rise and hold, then the pool running dry. The order
// matters: the pool must be full again before the last part counts its 50.
TEST_F(HudTest, CriticalsOfOrdinarySquadsShowOnlyTheMarkAndTheFiftyFirstTextIsMade) {
  DamageTexts& texts = MakeTexts();
  FakeTarget target, striker;
  Quarrin::Actor troop(nullptr), heroes(nullptr);
  heroes.isHero = true;
  striker.leader = &troop;  // the record says whether the squad is a hero squad
  // The last field is left out, so the record does not speak of a hero squad: the mark appears
  // over the striker and no number is taken from the pool.
  texts.ShowDamage(target, {900, DamageText::TextType::Critial, {}, &striker});
  EXPECT_EQ(texts.freeTexts(), 50u);  // no number
  auto images = engine::SceneObject::FindByName("buffRoot")->GetComponentsBelow<FloatImage>();
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->spriteName, "com_baoji");
  EXPECT_EQ(images[0]->unit, &striker);
  // 29 frames are 0.97 s and 31 are 1.03 s, so the two checks stand on either side of the one
  // second.
  Step(29);
  EXPECT_TRUE(images[0]->owner().active());  // held in place for 1 s
  Step(2);
  EXPECT_FALSE(images[0]->owner().active());
  EXPECT_EQ(texts.freeImages(), 1u);
  striker.leader = &heroes;
  // The record now carries true in its last field, and the critical's number is shown, which takes
  // a text from the pool.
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
  // A buff text does not leave when its rise ends: isComplete marks that point, and the hold is
  // counted from it.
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
  // The hero critical's number has come back as well, its 34 frames of rise being long over.
  EXPECT_EQ(texts.freeTexts(), 50u);

  // Uses up the pool exactly; madeTexts staying at 50 shows that nothing was created on the way.
  for (int i = 0; i < 50; ++i) texts.ShowDamage(target, {i + 1, DamageText::TextType::Normal, {}, nullptr});
  EXPECT_EQ(texts.freeTexts(), 0u);
  EXPECT_EQ(texts.madeTexts(), 50u);
  texts.ShowDamage(target, {99, DamageText::TextType::Normal, {}, nullptr});  // the 51st: made on demand
  EXPECT_EQ(texts.freeTexts(), 0u);
  EXPECT_EQ(texts.madeTexts(), 51u);
  texts.Clear();
}

}  // namespace

namespace {

// A bar template as the content ships it: the named elements, bound through its UIBind.
engine::SceneObject& MakeBarTemplate(std::initializer_list<const char*> images, std::initializer_list<const char*> texts) {
  // Builds the element tree that bars are made from, with each named image and text bound to its
  // component.
  auto& go = engine::SceneObject::CreateWithRect("bartemplate");
  auto& bind = go.AddComponent<UIBind>();
  for (const char* n : images) {
    auto& img = engine::SceneObject::CreateWithRect(n);
    img.transform().SetParent(&go.transform(), false);
    bind.bindVariables.push_back({n, &img, &img.AddComponent<engine::Image>(), 0});
  }
  for (const char* n : texts) {
    auto& t = engine::SceneObject::CreateWithRect(n);
    t.transform().SetParent(&go.transform(), false);
    auto& label = t.AddComponent<engine::Text>();
    // A marker: a label that still reads this has not been written to by the bar's code.
    label.text = "template";
    bind.bindVariables.push_back({n, &t, &label, 0});
  }
  // A template is not to be seen itself, so it is switched off once it is complete.
  go.SetActive(false);
  return go;
}

bool Shown(engine::SceneObject& bar, const char* element) {
  auto* t = bar.transform().FindDescendant(element);
  // An element that is not found counts as not shown, so a false answer says little alone; the
  // tests ask for the opposite element as well.
  return t && t->owner().active();
}

}  // namespace

// The three makers share one bar but decide its colour and visibility by rules of their own, so
// the cases run through camps and flags for each.
TEST_F(HudTest, GroupBarMakersColourByTheirRuleAndKeepTheTemplatesLevelWithoutRows) {
  auto& tmpl = MakeBarTemplate({"img_hpBlue", "img_hpRed", "img_LvBg"}, {"txt_Lv"});
  auto& canvas = engine::SceneObject::CreateWithRect("follow");
  const BarPlace at{&tmpl, &canvas.transform()};
  FakeTarget a, b;
  // Both units have the same default hp, and the bar's maximum must be their sum.
  const std::vector<IGameUnit*> units{&a, &b};
  enum Kind { Stage, Siege, Arena };
  // In the siege rows the bar is red when being camp 1 and defIsEnemy agree, so camp 0 with false
  // is red too. In the arena rows the bar is hidden exactly where isEnemy is set, while the colour
  // depends on the camp as well.
  struct Case {
    Kind kind;
    int32_t camp;
    bool flag1, flag2;  // stage: defIsEnemy, isPvP; siege: defIsEnemy; arena: isRobot, isEnemy
    bool red, shown;
  } cases[] = {
      {Stage, 1, false, false, true, true},  {Stage, 0, true, false, false, true},
      {Siege, 1, true, false, true, true},   {Siege, 1, false, false, false, true},
      {Siege, 0, false, false, true, true},  {Arena, 0, false, false, true, true},
      {Arena, 0, false, true, false, false}, {Arena, 1, true, true, true, false},
      {Arena, 1, false, false, false, true},
  };
  for (const auto& c : cases) {
    ArmyHpBar* bar = c.kind == Stage   ? ArmyHpBar::CreateRpgGroupHpBar(1203, units, c.camp, c.flag1, c.flag2, at)
                     : c.kind == Siege ? ArmyHpBar::CreateSiegeGroupHpBar(1203, units, c.camp, c.flag1, at)
                                       : ArmyHpBar::CreatePvpGroupHpBar(1203, units, c.camp, c.flag1, c.flag2, at);
    ASSERT_NE(bar, nullptr);
    const std::string where = std::to_string(c.kind) + "/" + std::to_string(c.camp);
    // The bar must hang below the transform the place names, and not beside its template.
    EXPECT_EQ(&bar->transform().parent()->owner(), &canvas) << where;
    EXPECT_EQ(Shown(bar->owner(), "img_hpRed"), c.red) << where;
    EXPECT_EQ(Shown(bar->owner(), "img_hpBlue"), !c.red) << where;
    EXPECT_EQ(bar->isShow(), c.shown) << where;
    EXPECT_EQ(bar->maxHp(), 2 * a.hp) << where;
    ASSERT_NE(bar->levelLabel(), nullptr);
    EXPECT_EQ(bar->levelLabel()->text, "template") << where;  // no table rows: as the template has it
  }
  // With no units there is nothing to sum up or follow, so callers must expect null.
  EXPECT_EQ(ArmyHpBar::CreateSiegeGroupHpBar(1203, {}, 1, true, at), nullptr);  // no units, no bar
}

// A hero bar takes level, icon and starting rage from its config, and reads later rage from the
// view state it was pointed to at its making.
TEST_F(HudTest, HeroBarsShowTheirJobLevelAndRage) {
  auto& tmpl = MakeBarTemplate({"img_Icon", "img_PlayerHp", "img_MonsterHp", "img_rage", "img_LevelBg1", "img_LevelBg2"},
                               {"txt_level"});
  auto cams = MakeCameras(true, {});
  auto& hero = engine::SceneObject::Create("hero");
  hero.transform().SetPosition({2, 0, 1});
  // Owned by the test; the bar keeps its address, so the state has to live as long as the bar
  // reads it.
  battle_view::UnitViewState state;
  auto* bar = HeroHpBar::Create(800, &hero.transform(), &state, {&tmpl, nullptr});
  ASSERT_NE(bar, nullptr);
  bar->m_MainCamera = cams.world;
  bar->m_UICamera = cams.ui;
  EXPECT_EQ(bar->maxHp(), 800);
  EXPECT_EQ(bar->rage()->fillAmount(), 0.0f);
  bar->ShowMonsterHp();
  EXPECT_TRUE(Shown(bar->owner(), "img_MonsterHp"));
  EXPECT_FALSE(Shown(bar->owner(), "img_PlayerHp"));
  // The monster form changes two things together, the hp image and the level background; both
  // pairs must switch.
  EXPECT_TRUE(Shown(bar->owner(), "img_LevelBg2"));
  EXPECT_FALSE(Shown(bar->owner(), "img_LevelBg1"));
  // Job 3, rage 50, level 12 and offset 4.5. The job picks the sprite "job3", and rage is measured
  // against 100, so the gauge stands at 0.5.
  bar->SetHeroInstConfig(3, 50, 12, 4.5f);
  EXPECT_EQ(bar->iconSprite(), "job3");
  EXPECT_EQ(bar->level()->text, "12");
  EXPECT_FLOAT_EQ(bar->offset(), 4.5f);
  EXPECT_FLOAT_EQ(bar->rage()->fillAmount(), 0.5f);
  bar->SetShow(true);
  Step();
  EXPECT_NEAR(bar->transform().position().y, 4.5f, 1e-4);
  // Writing the state alone is not what the test relies on: RageChange is called to bring the new
  // value to the gauge.
  state.rage = 75;
  bar->RageChange();
  EXPECT_FLOAT_EQ(bar->rage()->fillAmount(), 0.75f);
  state.rage = 1e9f;
  bar->RageChange();
  EXPECT_FLOAT_EQ(bar->rage()->fillAmount(), 1.0f);  // a gauge, never past full
  // The level is a float here: whole levels are written without a fraction, 2.5 keeps its own, and
  // 0 is still written.
  for (auto [level, text] : {std::pair{3.0f, "3"}, std::pair{2.5f, "2.5"}, std::pair{0.0f, "0"}}) {
    bar->SetHeroConfig(1, 0, level, 3);
    EXPECT_EQ(bar->level()->text, text);
  }
  bar->SetHp(400);
  bar->ShowPlayerHp();
  // 400 of 800 is the fill of 0.5, which the easing reaches exactly after 44 frames, so 50 are
  // enough.
  Step(50);
  EXPECT_EQ(bar->fillImage()->fillAmount(), 0.5f);
}

// A leader text borrows a DamageText from the pool and moves it by a behaviour of its own. The
// test makes sure that the loan ends fully, so that the text serves as a number again without
// remains of the buff.
TEST_F(HudTest, LeaderTextsRiseOverTheSquadBarAndGiveTheirTextBack) {
  DamageTexts& texts = MakeTexts();
  auto& barObj = engine::SceneObject::CreateWithRect("squadbar");
  auto& bar = barObj.AddComponent<HpBar>();
  // Away from the origin on both axes, so that a text placed without regard to the bar would show.
  bar.transform().SetLocalPosition({10, 20, 0});
  Quarrin::Actor squad(nullptr), barless(nullptr);
  squad.hpBar = &bar;
  texts.ShowLeaderBuff(barless, {0, DamageText::TextType::Buff, "Rally", nullptr});
  EXPECT_EQ(texts.freeTexts(), 50u);  // no bar, nothing shown
  texts.ShowLeaderBuff(squad, {0, DamageText::TextType::Buff, "Rally", nullptr});
  EXPECT_EQ(texts.freeTexts(), 49u);
  auto leaders = engine::SceneObject::FindByName("buffRoot")->GetComponentsBelow<LeaderBuffText>();
  ASSERT_EQ(leaders.size(), 1u);
  LeaderBuffText& lt = *leaders[0];
  DamageText* borrowed = lt.damageText.get();
  ASSERT_NE(borrowed, nullptr);
  // The borrowed text's own behaviour is switched off for the time of the loan; otherwise two
  // behaviours would move one object.
  EXPECT_FALSE(borrowed->enabled());
  EXPECT_EQ(lt.label->text, "Rally");
  EXPECT_NEAR(lt.transform().localPosition().y, 22, 1e-4);  // 2 above the bar
  Step();
  // Two units a frame: 22 becomes 24, while x stays with the bar at 10.
  EXPECT_NEAR(lt.transform().localPosition().y, 24, 1e-4);
  EXPECT_NEAR(lt.transform().localPosition().x, 10, 1e-4);
  int frames = 1;
  while (!lt.isComplete && frames < 100) {
    Step();
    ++frames;
  }
  EXPECT_EQ(frames, 41);  // past 82 at 2 a frame
  // 59 frames are 1.97 s of the two-second hold; two more pass it.
  Step(59);
  EXPECT_TRUE(lt.owner().active());  // a buff holds 2 s
  Step(2);
  EXPECT_FALSE(lt.owner().active());
  // Disabled along with its object: when the text is used again and the object becomes active,
  // this behaviour must not wake with it.
  EXPECT_FALSE(lt.enabled());
  EXPECT_EQ(texts.freeTexts(), 50u);

  // Its text, used again for a number, moves by the number's behaviour only, in the number's style.
  FakeTarget target;
  target.camp = Quarrin::Camp::Defender;
  // Takes all 50 texts out of the pool, so the one that was borrowed is certain to be among them.
  for (int i = 0; i < 50; ++i) texts.ShowDamage(target, {i, DamageText::TextType::Normal, {}, nullptr});
  EXPECT_EQ(borrowed->unit, &target);
  EXPECT_FALSE(lt.enabled());
  EXPECT_FLOAT_EQ(borrowed->label->transform().localScale().x, 0.8f);
  EXPECT_EQ(borrowed->label->color, engine::Color(1, 1, 1, 1));
  // One frame to settle the number's place first, then the difference over the next. A leader
  // behaviour still at work would add its own 2 to that step.
  Step();
  const float y = borrowed->transform().position().y;
  Step();
  EXPECT_NEAR(borrowed->transform().position().y, y + DamageText::DAMAGE_SPEED, 1e-4);

  // Leader images: each starts at the bar and rises 1, then holds 2 s.
  bar.transform().SetPosition({4, 6, 0});
  // The second round gets the image the first one returned, so it shows that offset and completion
  // are reset on reuse.
  for (int round = 0; round < 2; ++round) {
    texts.ShowLeaderImage(squad, "buff_icon", true);
    auto imgs = engine::SceneObject::FindByName("buffRoot")->GetComponentsBelow<LeaderFloatImage>();
    ASSERT_EQ(imgs.size(), 1u);  // the second reuses the first
    LeaderFloatImage& img = *imgs[0];
    EXPECT_FLOAT_EQ(img.offset, 0) << round;
    int rise = 0;
    while (!img.isComplete && rise < 100) {
      Step();
      ++rise;
    }
    // 8 frames reach 0.96 and the ninth 1.08, which is past 1.
    EXPECT_EQ(rise, 9) << round;  // past 1 at 0.12 a frame
    Step(62);
    EXPECT_FALSE(img.owner().active()) << round;
    EXPECT_EQ(texts.freeLeaderImages(), 1u);
  }
}

namespace {

// ---- the buff texts' font ----

// The glyphs' characters as text (ASCII only).
std::string CodesOf(const std::vector<engine::Font::Quad>& glyphs) {
  std::string out;
  // Keeps the low byte of each code, enough for the fonts here, which hold ASCII characters.
  for (const auto& q : glyphs) out += static_cast<char>(q.code);
  return out;
}

// A character the font lacks is skipped in the layout and reported once per font, and that must
// hold for malformed UTF-8 too.
TEST_F(HudTest, BuffTextsLayTheirGlyphsOutInTheTextFontAndLackingCharactersTakeNoRoom) {
  DamageTexts& texts = MakeTexts();
  // Nine characters, chosen so that "Stunned +1" and "Sudden" are covered while '!' and '?' are
  // not.
  auto textFont = FontOf("fzzhjt", "Sudent +1");
  texts.origionFont = engine::AssetRef<engine::Font>(textFont);
  FakeTarget target;
  // Earlier cases remain on show, so the search goes by the text as well as the unit.
  auto shown = [&](const std::string& text) {
    DamageText* found = nullptr;
    for (auto* t : engine::SceneObject::FindByName("buffRoot")->GetComponentsBelow<DamageText>())
      if (t->unit == &target && t->label->text == text) found = t;
    return found;
  };
  struct Case {
    std::string text;
    std::string glyphs;   // the characters laid out, in order
    // By the font's measures, ten glyphs end at 9 x 5 + 4 = 49 and four at 3 x 5 + 4 = 19.
    float width;          // where the last glyph ends: lacking characters take no room
    // A running total over the cases: '!' makes 1, the three-byte character and '?' bring it to 3,
    // and U+FFFD makes 4.
    size_t reported;      // (font, character) pairs logged so far
  };
  const Case cases[] = {
      {"Stunned +1", "Stunned +1", 49, 0},
      {"Stun!", "Stun", 19, 1},           // '!' lacking
      {"Stun!!", "Stun", 19, 1},          // logged once only
      {"S\xe4\xb8\x87?", "S", 4, 3},   // a three-byte character and '?': one each
      {"\xff", "", 0, 4},                // a malformed byte reads as U+FFFD, never past the end
      {"", "", 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    texts.ShowDamage(target, {0, DamageText::TextType::Buff, c.text, nullptr});
    DamageText* t = shown(c.text);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->font.get(), textFont.get());
    EXPECT_EQ(t->fontName, DamageTexts::kTextFont);
    EXPECT_EQ(CodesOf(t->glyphs), c.glyphs);
    const float end = t->glyphs.empty() ? 0 : t->glyphs.back().rect.x + t->glyphs.back().rect.width;
    EXPECT_FLOAT_EQ(end, c.width);
    EXPECT_EQ(texts.missingGlyphsReported(), c.reported);
    if (!t->glyphs.empty()) {
      EXPECT_EQ(t->glyphs[0].uv.x, textFont->Find(U'S')->uv.x);
    }
  }
  // The line is looked for only in builds that log at debug level; the counts above are checked in
  // each build.
  if (Tolvane::Logger::kDebugEnabled) {
    EXPECT_TRUE(console().Has("font fzzhjt has no glyph for U+4E07"));
  }

  // The simulation's free texts and the squads' buff texts take the same font.
  FloatTextObject floating(&texts);
  floating.unit = &target;
  floating.msg = "Sudden";
  floating.Load(nullptr);
  ASSERT_NE(shown("Sudden"), nullptr);
  EXPECT_EQ(CodesOf(shown("Sudden")->glyphs), "Sudden");
  auto& barObj = engine::SceneObject::CreateWithRect("squadbar");
  auto& bar = barObj.AddComponent<HpBar>();
  Quarrin::Actor squad(nullptr);
  squad.hpBar = &bar;
  // Ends in a character already reported, so it must be dropped from the layout without raising
  // the count.
  texts.ShowLeaderBuff(squad, {0, DamageText::TextType::Buff, "Stun +1!", nullptr});
  auto leaders = engine::SceneObject::FindByName("buffRoot")->GetComponentsBelow<LeaderBuffText>();
  ASSERT_EQ(leaders.size(), 1u);
  EXPECT_EQ(leaders[0]->font.get(), textFont.get());
  EXPECT_EQ(CodesOf(leaders[0]->glyphs), "Stun +1");
  EXPECT_EQ(texts.missingGlyphsReported(), 4u);  // '!' was logged already

  // A number over the same text afterwards takes its fight font again.
  auto white = FontOf("fightwhitefont", "0123456789,");
  texts.whiteFont = engine::AssetRef<engine::Font>(white);
  target.camp = Quarrin::Camp::Defender;
  // More than the pool holds, so the prepared texts still free are used up and further ones are
  // made; each must carry the white font.
  for (int i = 0; i < 60; ++i) texts.ShowDamage(target, {7, DamageText::TextType::Normal, {}, nullptr});
  for (auto* t : engine::SceneObject::FindByName("damageRoot")->GetComponentsBelow<DamageText>())
    if (t->unit == &target) {
      EXPECT_EQ(t->font.get(), white.get());
      EXPECT_EQ(CodesOf(t->glyphs), "7");
    }
}

// Pools over a package built by the packer from `fonts` (folders of sample/content/font).
class BuffFontPackage : public HudTest {
 protected:
  // Packs the named font folders and points the resource manager at the result. It must run before
  // MakeTexts, whose Cache loads the fonts. It returns nothing because ASSERT macros need a void
  // function.
  void Mount(std::initializer_list<const char*> fonts) {
    const std::filesystem::path sample = std::filesystem::path(GC_SAMPLE_BATTLES) / "../content/font";
    const std::filesystem::path content = dataDir() / "content";
    // The parent folder has to exist, as copying a font folder creates that folder but not the
    // ones above it.
    std::filesystem::create_directories(content / "font");
    for (const char* f : fonts) std::filesystem::copy(sample / f, content / "font" / f);
    std::string error;
    // Drops what an earlier test left mounted, before the new package is built and opened.
    ARCHIVEDRIVE_resetForTests();
    ASSERT_TRUE(packer::BuildPackage(content, dataDir() / "out", {}, &error)) << error;
    // The path is set first, since Initialize opens the package it finds there.
    Tolvane::ResourceManager::SetPackagePath((dataDir() / "out/main.pkg").string());
    Tolvane::ResourceManager::Initialize();
    ASSERT_TRUE(Tolvane::ResourceManager::IsInitialized());
    // Clears what mounting logged, so that a test can count the warnings of the pools alone.
    console().Clear();
  }
  void TearDown() override {
    // The pools release their fonts first, and the archive beneath them is reset after that.
    HudTest::TearDown();
    ARCHIVEDRIVE_resetForTests();
  }
};

// Follows the font's bundle through two battles: Cache takes one reference, Clear gives it back,
// and the next Cache can load it again.
TEST_F(BuffFontPackage, TheSampleFontCoversPrintableAsciiAndClearGivesItsBundleBack) {
  Mount({"fzzhjt"});
  DamageTexts& texts = MakeTexts();
  ASSERT_TRUE(texts.origionFont) << console().Dump();
  EXPECT_EQ(texts.origionFont->name(), "fzzhjt");
  EXPECT_EQ(Tolvane::ResourceManager::SyncReferenceCount("font/fzzhjt"), 1);
  std::string ascii;
  // From the space to the tilde, the 95 printable ASCII characters.
  for (char c = ' '; c <= '~'; ++c) ascii += c;
  FakeTarget target;
  texts.ShowDamage(target, {0, DamageText::TextType::Buff, ascii, nullptr});
  DamageText* t = nullptr;
  for (auto* d : engine::SceneObject::FindByName("buffRoot")->GetComponentsBelow<DamageText>())
    if (d->unit == &target) t = d;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(CodesOf(t->glyphs), ascii);
  EXPECT_EQ(texts.missingGlyphsReported(), 0u);
  // Each glyph must start to the right of the one before it, the space included, so none has been
  // given an advance of zero.
  for (size_t i = 1; i < t->glyphs.size(); ++i) EXPECT_GT(t->glyphs[i].rect.x, t->glyphs[i - 1].rect.x) << i;
  // The fight fonts are not in this package: one warning each, none for the buff font.
  EXPECT_EQ(console().Count(engine::Channel::Warning), 5) << console().Dump();  // four fonts, the atlas
  EXPECT_FALSE(console().Has(engine::Channel::Warning, "font/fzzhjt"));

  texts.Clear();
  EXPECT_FALSE(texts.origionFont);
  // At zero the bundle is no longer held; a reference left here would add up battle after battle.
  EXPECT_EQ(Tolvane::ResourceManager::SyncReferenceCount("font/fzzhjt"), 0);
  // The next battle loads it again.
  texts.Cache();
  ASSERT_TRUE(texts.origionFont);
  EXPECT_EQ(Tolvane::ResourceManager::SyncReferenceCount("font/fzzhjt"), 1);
  texts.Clear();
  EXPECT_EQ(Tolvane::ResourceManager::SyncReferenceCount("font/fzzhjt"), 0);
}

// The buff font is optional: when its bundle is missing, the pools say so once and buff texts go
// on without glyphs.
TEST_F(BuffFontPackage, WithoutTheFontBundleBuffTextsKeepTheEngineMetricsAfterOneWarning) {
  Mount({"fightwhitefont"});
  DamageTexts& texts = MakeTexts();
  EXPECT_TRUE(texts.whiteFont);
  EXPECT_FALSE(texts.origionFont);
  // A copy taken before the second Cache, whose warnings are then measured against its size.
  const auto warnings = console().Texts(engine::Channel::Warning);
  EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                          [](const std::string& w) {
                            return w.find("no font font/fzzhjt: buff texts keep the engine's text metrics") !=
                                   std::string::npos;
                          }),
            1)
      << console().Dump();
  texts.Cache();  // again within the battle: no second warning
  EXPECT_EQ(console().Count(engine::Channel::Warning), static_cast<int>(warnings.size()));
  // The failed load must leave no reference behind.
  EXPECT_EQ(Tolvane::ResourceManager::SyncReferenceCount("font/fzzhjt"), 0);

  FakeTarget target;
  texts.ShowDamage(target, {0, DamageText::TextType::Buff, "Stunned", nullptr});
  DamageText* t = nullptr;
  for (auto* d : engine::SceneObject::FindByName("buffRoot")->GetComponentsBelow<DamageText>())
    if (d->unit == &target) t = d;
  ASSERT_NE(t, nullptr);
  // Font and glyphs are empty, yet the label still carries the text font's name and size 16, which
  // is what is left to draw the text by.
  EXPECT_FALSE(t->font);
  EXPECT_TRUE(t->glyphs.empty());
  EXPECT_EQ(t->label->font, DamageTexts::kTextFont);
  EXPECT_EQ(t->label->fontSize, 16);
  texts.Clear();
  // The font that did load is given back by Clear, although the other was missing.
  EXPECT_EQ(Tolvane::ResourceManager::SyncReferenceCount("font/fightwhitefont"), 0);
}

}  // namespace
