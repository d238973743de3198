// Underlined lines, the tool bar, percentage labels, the switch, the HUD event and the frame
// meter.
#include "ui/text_decorations.h"

#include <gtest/gtest.h>

#include "core/game_event_manager.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine_testing/testing.h"

namespace {

class DecorationsTest : public engine::testing::WorldFixture {
 protected:
  // Makes a label in a box of 100 × 200. The alignment matters to the underline tests because the
  // pivot and position of a bar follow from it.
  engine::Text& MakeText(const std::string& s, int size, engine::TextAnchor anchor) {
    auto& o = engine::SceneObject::CreateWithRect("Label");
    o.rectTransform()->SetSizeDelta({100, 200});
    auto& t = o.AddComponent<engine::Text>();
    t.text = s;
    t.fontSize = size;
    t.alignment = anchor;
    return t;
  }
};

TEST_F(DecorationsTest, BarsPerLineSizedAndPlacedByAlignment) {
  // The bar's height depends on the font size: 2 at size 24 and 1 at size 8. The two flags choose
  // which x position is expected further down.
  struct Case {
    int size;
    engine::TextAnchor anchor;
    float height;
    bool centredAtZero, shiftedRight;
  };
  const Case cases[] = {
      {24, engine::TextAnchor::UpperLeft, 2, false, false},
      {8, engine::TextAnchor::UpperLeft, 1, false, false},
      {24, engine::TextAnchor::MiddleCenter, 2, true, false},
      {24, engine::TextAnchor::LowerRight, 2, false, true},
  };
  for (const Case& c : cases) {
    engine::Text& t = MakeText("ab cd", c.size, c.anchor);
    auto& u = t.owner().AddComponent<TextUnderLine>();
    Step(2);
    ASSERT_EQ(u.lines().size(), 1u) << c.size;
    engine::RectTransform* bar = u.lines()[0]->rectTransform();
    EXPECT_EQ(bar->owner().name(), "underline0");
    EXPECT_FLOAT_EQ(bar->sizeDelta().y, c.height) << c.size;
    const auto& ch = u.generator().characters();
    const float width = TextUnderLine::GetWidth(0, ch);
    // The bar takes the measured width of the line with its fraction cut off, while the position
    // below uses the width uncut.
    EXPECT_FLOAT_EQ(bar->sizeDelta().x, std::trunc(width));
    // The anchored position places the bar's pivot, so the expected x changes with the alignment:
    // 0 when centred, the first character's cursor on the left, and that cursor plus the line
    // width on the right.
    if (c.centredAtZero) EXPECT_FLOAT_EQ(bar->anchoredPosition().x, 0);
    else if (c.shiftedRight) EXPECT_FLOAT_EQ(bar->anchoredPosition().x, ch[0].cursorPos.x + width);
    else EXPECT_FLOAT_EQ(bar->anchoredPosition().x, ch[0].cursorPos.x);
    EXPECT_EQ(bar->pivot(), TextUnderLine::GetTextAnchorPivot(c.anchor));
  }
}

TEST_F(DecorationsTest, RebuildsOnACharacterCountChangeKeepsOtherChildrenAndRestoresColours) {
  engine::Text& t = MakeText("aaaa bbbb cccc dddd eeee ffff", 10, engine::TextAnchor::UpperLeft);
  // The box is narrowed to 50 so that the text wraps and more than one bar is needed.
  t.owner().rectTransform()->SetSizeDelta({50, 200});
  auto& keep = engine::SceneObject::CreateWithRect("Badge");
  keep.transform().SetParent(&t.owner().transform(), false);
  auto& u = t.owner().AddComponent<TextUnderLine>();
  Step(2);
  EXPECT_EQ(u.buildCount(), 1);
  EXPECT_GE(u.lines().size(), 2u);
  t.color = engine::Color(0, 1, 0, 1);
  Step(2);
  EXPECT_EQ(u.buildCount(), 1) << "a colour change alone does not rebuild";
  t.text = "short";
  Step(1);
  EXPECT_EQ(u.buildCount(), 2);
  Step(1);  // the old bars are gone at the end of the frame
  ASSERT_EQ(u.lines().size(), 1u);
  int bars = 0;
  bool badge = false;
  for (engine::Transform* c : t.owner().transform().children()) {
    // Bars are told apart from other children by their name prefix, so a child whose name starts
    // with "underline" would be counted as a bar.
    bars += c->owner().name().starts_with("underline");
    badge = badge || &c->owner() == &keep;
  }
  EXPECT_EQ(bars, 1);
  EXPECT_TRUE(badge) << "only the bars are destroyed";
  // Presses dim, the release brings back exactly what was there, however often.
  engine::Image* img = u.lines()[0].get();
  const engine::Color before = img->color;
  // The text turned green before the rebuild, and the new bar took the text's colour at that time.
  EXPECT_EQ(before, engine::Color(0, 1, 0, 1));
  for (int i = 0; i < 50; ++i) {
    u.OnPointerDown();
    // The second press comes without a release in between. It must neither dim again, which would
    // give 0.7 × 0.7 = 0.49, nor store the dimmed colour as the one to bring back.
    u.OnPointerDown();
    EXPECT_FLOAT_EQ(img->color.a, 0.7f);
    u.OnPointerUp();
  }
  EXPECT_EQ(img->color, before);
  // Every bar shows the same white sprite.
  EXPECT_TRUE(img->sprite);
}

TEST_F(DecorationsTest, ToolBarSelectsLaysOutAndReports) {
  auto& barObj = engine::SceneObject::CreateWithRect("Bar");
  auto& bar = barObj.AddComponent<ToolBar>();
  auto normal = engine::Sprite::Create("n", engine::Texture2D::Create("t", 4, 4), {0, 0, 4, 4});
  auto pressed = engine::Sprite::Create("p", engine::Texture2D::Create("t", 4, 4), {0, 0, 4, 4});
  std::vector<engine::Ref<engine::Button>> buttons;
  for (int i = 0; i < 3; ++i) {
    auto& o = engine::SceneObject::CreateWithRect("B" + std::to_string(i));
    o.transform().SetParent(&barObj.transform(), false);
    o.rectTransform()->SetSizeDelta({100, 40});
    auto& img = o.AddComponent<engine::Image>();
    img.sprite = normal;
    auto& b = o.AddComponent<engine::Button>();
    b.targetGraphic = engine::Ref<engine::Graphic>(&img);
    b.pressedSprite = pressed;
    buttons.emplace_back(&b);
  }
  std::vector<int> reported;
  bar.m_vertical = false;
  // The action is set before the buttons, so the first selection made by SetToolBar is reported
  // too.
  bar.SetClickAction([&](int32_t i) { reported.push_back(i); });
  // Index 7 lies outside the three buttons, and the selection falls back to 0.
  bar.SetToolBar(buttons, 7, true);
  EXPECT_EQ(reported, std::vector<int>{0});
  EXPECT_EQ(bar.SelectedIndex(), 0);
  EXPECT_FLOAT_EQ(buttons[0]->transform().localPosition().x, 0);
  // Each button is 100 wide and the step is 110, which leaves a gap of 10. Positions run towards
  // negative x: 0, -110, -220.
  EXPECT_FLOAT_EQ(buttons[1]->transform().localPosition().x, -110);
  EXPECT_FLOAT_EQ(buttons[2]->transform().localPosition().x, -220);
  // The selected button is recognised by its image, which shows the pressed sprite while the
  // others show their normal one.
  auto imageOf = [&](int i) { return buttons[static_cast<size_t>(i)]->owner().GetComponent<engine::Image>(); };
  EXPECT_EQ(imageOf(0)->sprite.get(), pressed.get());
  buttons[2]->Click();
  EXPECT_EQ(reported.back(), 2);
  EXPECT_EQ(imageOf(0)->sprite.get(), normal.get());
  EXPECT_EQ(imageOf(2)->sprite.get(), pressed.get());
  // Set again: the old listeners go, so one click reports once.
  bar.SetToolBar(buttons, 1, false);
  // Clears whatever was reported so far, so that only the click below is counted.
  reported.clear();
  buttons[0]->Click();
  EXPECT_EQ(reported, std::vector<int>{0});
  // Button 1 was selected by the second SetToolBar, so choosing button 0 has to give it back its
  // normal sprite.
  EXPECT_EQ(imageOf(1)->sprite.get(), normal.get());
}

TEST_F(DecorationsTest, PercentLabelsSwitchHudEventAndFrameMeter) {
  auto& o = engine::SceneObject::CreateWithRect("Loading");
  auto& slider = o.AddComponent<engine::Slider>();
  auto& text = o.AddComponent<engine::Text>();
  auto& lt = o.AddComponent<LoadingText>();
  lt.Slider = engine::Ref<engine::Slider>(&slider);
  Step(1);
  // No frame runs between this call and the check, so the label follows the slider's change
  // directly. 0.456 is 45.6 percent, and the fraction is cut off, not rounded.
  slider.SetValue(0.456f);
  EXPECT_EQ(text.text, "45%");

  auto& v = engine::SceneObject::CreateWithRect("Value");
  auto& vText = v.AddComponent<engine::Text>();
  auto& lv = v.AddComponent<LoadingValue>();
  lv.txt = engine::Ref<engine::Text>(&vText);
  lv.value = 3.2f;
  Step(1);
  EXPECT_EQ(vText.text, "3%");
  // A text the component would never write itself: if it is still there after a frame, the label
  // was not written again.
  vText.text = "mark";
  lv.value = 3.9f;
  Step(1);
  EXPECT_EQ(vText.text, "mark") << "nothing new until the value crosses an integer";
  lv.value = 4.0f;
  Step(1);
  EXPECT_EQ(vText.text, "4%");

  auto on = engine::Sprite::Create("on", engine::Texture2D::Create("t", 2, 2), {0, 0, 2, 2});
  auto off = engine::Sprite::Create("off", engine::Texture2D::Create("t", 2, 2), {0, 0, 2, 2});
  auto& s = engine::SceneObject::CreateWithRect("Switch");
  auto& img = s.AddComponent<engine::Image>();
  auto& sw = s.AddComponent<SwitchToggle>();
  sw.onSprite = on;
  sw.offSprite = off;
  sw.targetImage = engine::Ref<engine::Image>(&img);
  sw.SetIsOn(true);
  EXPECT_EQ(img.sprite.get(), on.get());
  sw.SetIsOn(false);
  EXPECT_EQ(img.sprite.get(), off.get());

  GameEventManager::CreateInstance();
  std::vector<size_t> seen;
  GameEventManager::RegisterEvent(GameEventTypes::OnMainHudButtonRegister,
                                  [&](GameEventTypes, const engine::ValueList& args) {
                                    const auto* list = args.empty() ? nullptr : args[0].TryGet<engine::ValueList>();
                                    // 99 stands for an event without arguments or with a first
                                    // argument that is not a list, so a wrong payload cannot pass
                                    // for the two buttons expected below.
                                    seen.push_back(list ? list->size() : 99);
                                  });
  auto& hud = engine::SceneObject::Create("Hud");
  auto& shield = hud.AddComponent<ShieldButton>();
  shield.Buttons = {engine::Ref<engine::SceneObject>(&o), engine::Ref<engine::SceneObject>(&v)};
  // 14 frames of 1/30 s are about 0.47 s, just short of the half second. The next three bring it
  // to about 0.57 s, and the event must have come by then.
  Step(14, 1.0f / 30);
  EXPECT_TRUE(seen.empty());
  Step(3, 1.0f / 30);
  EXPECT_EQ(seen, std::vector<size_t>{2});
  // Many more frames follow to show that the buttons are handed over once and not again.
  Step(30);
  EXPECT_EQ(seen.size(), 1u);
  // One destroyed before its half second hands nothing over.
  auto& gone = engine::SceneObject::Create("Hud2").AddComponent<ShieldButton>();
  // Five frames are about 0.17 s, so the object is destroyed while its wait is still running. The
  // 30 frames after that would have been long enough for the event.
  Step(5, 1.0f / 30);
  engine::Destroy(gone.owner());
  Step(30, 1.0f / 30);
  EXPECT_EQ(seen.size(), 1u);

  auto& f = engine::SceneObject::Create("Fps").AddComponent<ShowFPS>();
  Step(1, 0.0f);  // a frame of no length is skipped, not a division by zero
  // 45 frames of 0.025 s make 1.125 s of measuring, and 1 / 0.025 gives the 40 frames per second
  // expected.
  Step(45, 0.025f);
  EXPECT_NEAR(f.fps(), 40, 0.5);
  EXPECT_EQ(f.m_FPS, "40.0 FPS");
}

}  // namespace
