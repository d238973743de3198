#include "ui/time_down.h"

#include <gtest/gtest.h>

#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine_testing/testing.h"

namespace {

class TimeDownTest : public engine::testing::WorldFixture {};

TEST_F(TimeDownTest, ZeroShowsTheEndAtOnceWithoutEnding) {
  auto& o = engine::SceneObject::CreateWithRect("Cd");
  auto& text = o.AddComponent<engine::Text>();
  auto& label = o.AddComponent<TimeDownLabel>();
  int ends = 0;
  label.OnEnd = [&] { ++ends; };
  label.SetCD(0, "", 0);
  EXPECT_TRUE(label.IsStop());
  EXPECT_EQ(label.Value(), 0);
  EXPECT_EQ(text.text, "00:00:00");
  Step(5);
  EXPECT_EQ(ends, 0);
}

TEST_F(TimeDownTest, RefreshesAboutOnceASecondAndFreesBeforeTheEnd) {
  auto& o = engine::SceneObject::CreateWithRect("Cd");
  auto& text = o.AddComponent<engine::Text>();
  auto& label = o.AddComponent<TimeDownLabel>();
  int ends = 0, frees = 0;
  double freeAt = -1;
  double start = world().time().realTime();
  label.OnEnd = [&] { ++ends; };
  label.OnFree = [&] { ++frees, freeAt = world().time().realTime() - start; };
  label.SetCD(10000, "", 3);
  EXPECT_EQ(text.text, "00:00:10");  // shown at once
  std::vector<std::string> shown{text.text};
  for (int i = 0; i < 12 * 10; ++i) {  // 12 s of 0.1 s frames
    Step(1, 0.1f);
    if (text.text != shown.back()) shown.push_back(text.text);
  }
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(frees, 1);
  EXPECT_GE(freeAt, 7.0);
  EXPECT_LT(freeAt, 8.2);
  EXPECT_EQ(shown.back(), "00:00:00");
  EXPECT_GE(shown.size(), 9u);
  EXPECT_LE(shown.size(), 11u);
  EXPECT_TRUE(label.IsStop());
}

TEST_F(TimeDownTest, CustomFormatAndNameAlternation) {
  auto& o = engine::SceneObject::CreateWithRect("Cd");
  auto& text = o.AddComponent<engine::Text>();
  auto& label = o.AddComponent<TimeDownLabel>();
  label.isCustomFormat = true;
  label.SetCD(3723000, R"({0:hh\:mm\:ss})", 0);
  EXPECT_EQ(text.text, "01:02:03");
  label.SetNameInterval("Ready");
  label.SetCD(4000, R"({0:ss})", 0);
  EXPECT_EQ(text.text, "Ready");  // 4 s is even
}

TEST_F(TimeDownTest, NumbersAndBars) {
  auto& o = engine::SceneObject::CreateWithRect("Num");
  auto& text = o.AddComponent<engine::Text>();
  auto& num = o.AddComponent<NumDownLabel>();
  num.SetCD(100.0f, 20.0f, "F0", 0.0f);
  EXPECT_EQ(text.text, "100");
  Step(25, 0.1f);  // 2.5 s
  EXPECT_NEAR(num.Value(), 56, 1);  // the last refresh, at about 2.2 s
  Step(30, 0.1f);
  EXPECT_EQ(text.text, "0");
  EXPECT_TRUE(num.IsStop());
  num.SetCD(100.0f, 0.0f, "F0", 0.0f);
  EXPECT_EQ(text.text, "0");

  // A filled image shows its fill; any other kind moves its right anchor.
  auto& filled = engine::SceneObject::CreateWithRect("Filled").AddComponent<engine::Image>();
  filled.imageType = engine::Image::Type::Filled;
  auto& fillBar = filled.owner().AddComponent<TimeDownProgressImage>();
  fillBar.SetCD(1000, 0.25f, 1);
  EXPECT_FLOAT_EQ(filled.fillAmount(), 0.25f);
  auto& sliced = engine::SceneObject::CreateWithRect("Sliced").AddComponent<engine::Image>();
  sliced.imageType = engine::Image::Type::Sliced;
  auto& anchorBar = sliced.owner().AddComponent<TimeDownProgressImage>();
  anchorBar.SetCD(1000, 0.25f, 1);
  EXPECT_FLOAT_EQ(sliced.rectTransform()->anchorMax().x, 0.25f);
  EXPECT_FLOAT_EQ(sliced.fillAmount(), 1);
}

}  // namespace
