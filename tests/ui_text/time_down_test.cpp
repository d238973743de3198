/*
 * Drives countdown labels, bars and sliders with frames of a chosen length and checks what they
 * show and when they call back. SetCD starts a countdown and shows its first value at once, and
 * later values appear as Step moves time on. The time labels take milliseconds, while NumDownLabel
 * takes a start value and the amount lost per second. Callbacks are set before SetCD so that
 * nothing from the new countdown is missed.
 */
#include "ui/time_down.h"

#include <gtest/gtest.h>

#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/ui_canvas.h"
#include "engine/ui_controls.h"
#include "engine_testing/testing.h"

namespace {

class TimeDownTest : public engine::testing::WorldFixture {};

TEST_F(TimeDownTest, ZeroShowsTheEndAtOnceWithoutEnding) {
  auto& o = engine::SceneObject::CreateWithRect("Cd");
  auto& text = o.AddComponent<engine::Text>();
  auto& label = o.AddComponent<TimeDownLabel>();
  int ends = 0;
  label.OnEnd = [&] { ++ends; };
  // A countdown of zero is already over: it is stopped and shows zero, but OnEnd is not called,
  // neither now nor in the frames that follow.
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
  // The last argument is in seconds: with 10 s to run and 3 s free, OnFree is due at 7 s. It may
  // come as late as the next refresh, about a second on, hence the upper bound of 8.2.
  label.SetCD(10000, "", 3);
  EXPECT_EQ(text.text, "00:00:10");  // shown at once
  std::vector<std::string> shown{text.text};
  // Running 2 s past the end also shows that OnEnd and OnFree are each called once and not
  // repeated.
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
  // The values 10 down to 0 make 11 texts at most. Refreshes slightly more than a second apart can
  // skip a value, so a few less are accepted.
  EXPECT_LE(shown.size(), 11u);
  EXPECT_TRUE(label.IsStop());
}

TEST_F(TimeDownTest, CustomFormatAndNameAlternation) {
  auto& o = engine::SceneObject::CreateWithRect("Cd");
  auto& text = o.AddComponent<engine::Text>();
  auto& label = o.AddComponent<TimeDownLabel>();
  label.isCustomFormat = true;
  // 3723 s is 3600 + 120 + 3, one hour, two minutes and three seconds.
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
  // Counts from 100 down by 20 a second, so it reaches zero after 5 s.
  num.SetCD(100.0f, 20.0f, "F0", 0.0f);
  EXPECT_EQ(text.text, "100");
  Step(25, 0.1f);  // 2.5 s
  // The shown value lags behind the clock: 100 - 2.2 × 20 = 56 at the last refresh, although 2.5 s
  // have passed and the exact value would be 50.
  EXPECT_NEAR(num.Value(), 56, 1);  // the last refresh, at about 2.2 s
  Step(30, 0.1f);
  EXPECT_EQ(text.text, "0");
  EXPECT_TRUE(num.IsStop());
  // With a speed of 0 there is nothing to count, and the label goes straight to its end value.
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

TEST_F(TimeDownTest, ScriptFormatsNamesAndSliders) {
  auto& o = engine::SceneObject::CreateWithRect("Cd2");
  auto& text = o.AddComponent<engine::Text>();
  auto& label = o.AddComponent<TimeDownLabel2>();
  label.SetCD(3723000, "", 0);
  EXPECT_EQ(text.text, "01:02:03");  // the core's format without a function
  // Once set, the function makes the time text, and {0} in the format is replaced by its result.
  label.TimeFormatFunc = [](int64_t ms) { return std::to_string(ms / 1000) + "s"; };
  label.SetCD(5000, "left {0}", 0);
  EXPECT_EQ(text.text, "left 5s");

  auto& d = engine::SceneObject::CreateWithRect("Des");
  auto& dText = d.AddComponent<engine::Text>();
  auto& des = d.AddComponent<TimeDownDesLabel>();
  des.SetCD("Ends in ", 3723000, 0, false);
  EXPECT_EQ(dText.text, "Ends in 01:02:03");
  des.SetCD("Ends", 90000000, 0, true);  // 25 h: the day form
  EXPECT_EQ(dText.text.rfind("Ends ", 0), 0u);
  EXPECT_NE(dText.text, "Ends 25:00:00");
  // Longer than 32-bit milliseconds: the hour form shows its most, never a negative time.
  des.SetCD("T", int64_t{1} << 40, 0, false);
  EXPECT_EQ(dText.text.find('-'), std::string::npos) << dText.text;

  auto& s = engine::SceneObject::CreateWithRect("Slider");
  auto& slider = s.AddComponent<engine::Slider>();
  auto& bar = s.AddComponent<TimeDownSlider>();
  int ends = 0;
  bar.OnEnd = [&] { ++ends; };
  bar.SetCD(2000, 1, 0);
  EXPECT_FLOAT_EQ(slider.value(), 1);
  // 3 s of frames for a 2 s countdown, so the slider has reached 0 and OnEnd has been called.
  Step(30, 0.1f);
  EXPECT_FLOAT_EQ(slider.value(), 0);
  EXPECT_EQ(ends, 1);
}

TEST_F(TimeDownTest, StatusLabelAlternatesEveryFourSeconds) {
  auto& o = engine::SceneObject::CreateWithRect("Status");
  auto& text = o.AddComponent<engine::Text>();
  auto& st = engine::SceneObject::CreateWithRect("StatusWords").AddComponent<engine::Text>();
  auto& group = o.AddComponent<engine::CanvasGroup>();
  auto& label = o.AddComponent<TimeDownStatusLabel>();
  // The status text is assigned only after the component is added, so this error is expected and
  // is checked here.
  EXPECT_TRUE(console().Has(engine::Channel::Error, "txt_status is null"));
  label.status = engine::Ref<engine::Text>(&st);
  label.SetCD(&group, "Castle", "Upgrading", 8500, 0);
  // 8 whole seconds remain: a multiple of 4 flips to the status view and fades in.
  EXPECT_TRUE(label.isStatus);
  EXPECT_EQ(st.text, "Upgrading");
  EXPECT_EQ(text.text, "00:00:08");
  EXPECT_FLOAT_EQ(group.alpha, 0);
  std::vector<bool> views{label.isStatus};
  // 10 s of frames outlast the 8.5 s countdown. Only changes of view are recorded, which keeps the
  // list independent of the number of frames.
  for (int i = 0; i < 100; ++i) {
    Step(1, 0.1f);
    if (label.isStatus != views.back()) views.push_back(label.isStatus);
  }
  EXPECT_GT(group.alpha, 0.99f);
  // Flips at 4, at 0.8 s left (0 whole seconds) and at the end (0 again).
  EXPECT_EQ(views, (std::vector<bool>{true, false, true, false}));
  // After the end the last view is the name view: the status text holds the name and the time text
  // is empty.
  EXPECT_EQ(st.text, "Castle");
  EXPECT_EQ(text.text, "");
}

}  // namespace
