// The safe area over a recorded cutout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "engine_testing/testing.h"
#include "platform_sdk/fake_cutout.h"
#include "ui/safe_area.h"
#include "ui/ui_root.h"

namespace {

using engine::ScreenOrientation;
using Tolvane::UISafeAreaManager;

// Feeds recorded cutout insets through a fake Android platform and checks the safe area that
// results, first as fractions of the screen, then as laid-out rectangles. The helper answers
// straight from the insets and the current orientation, while the manager on the UI root picks
// them up in a stepped frame and moves the panels below it. The fake sits in class-level platform
// state, so tear-down must reset it or it would outlast the test. Percent rectangles start at the
// lower left corner; the manager's rectangle gives the offset of its centre from the screen's
// centre.
class SafeAreaTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    cutout_ = std::make_shared<sdk::FakeCutout>();
    // The test keeps its own share of the fake, so it can change the insets after the platform
    // holds it.
    sdk::AndroidPlatform::Install(cutout_);
  }
  void TearDown() override {
    sdk::AndroidPlatform::ResetClassState();
    WorldFixture::TearDown();
  }
  // A UI root of the given size with the manager.
  UISafeAreaManager& Root(float w, float h) {
    auto& go = engine::SceneObject::CreateWithRect("UIRoot");
    go.rectTransform()->SetSizeDelta({w, h});
    go.AddComponent<UIRoot>();
    return go.AddComponent<UISafeAreaManager>();
  }
  std::shared_ptr<sdk::FakeCutout> cutout_;
};

TEST_F(SafeAreaTest, ATopNotchFollowsTheOrientation) {
  cutout_->SetCutout(sdk::FakeCutout::Insets{0, 0.05f, 0, 0});
  struct Case {
    ScreenOrientation o;
    engine::Rect percent;
  };
  // One 5 % top inset serves all rows, with y growing upwards. LandscapeLeft has it on the left,
  // so x starts at 0.05; LandscapeRight has it on the right, so just the width shrinks. Portrait
  // loses height at the top and keeps y at 0; upside down, the notch is at the bottom and lifts y.
  const Case cases[] = {
      {ScreenOrientation::LandscapeLeft, {0.05f, 0, 0.95f, 1}},
      {ScreenOrientation::LandscapeRight, {0, 0, 0.95f, 1}},
      {ScreenOrientation::Portrait, {0, 0, 1, 0.95f}},
      {ScreenOrientation::PortraitUpsideDown, {0, 0.05f, 1, 0.95f}},
  };
  for (const Case& c : cases) {
    world().app().orientation = c.o;
    engine::Rect r = Tolvane::SafeAreaHelper::rectInPercent();
    EXPECT_NEAR(r.x, c.percent.x, 1e-6f) << int(c.o);
    EXPECT_NEAR(r.y, c.percent.y, 1e-6f) << int(c.o);
    EXPECT_NEAR(r.width, c.percent.width, 1e-6f) << int(c.o);
    EXPECT_NEAR(r.height, c.percent.height, 1e-6f) << int(c.o);
  }
  cutout_->SetCutout(std::nullopt);
  EXPECT_EQ(Tolvane::SafeAreaHelper::rectInPercent(), engine::Rect(0, 0, 1, 1));
}

TEST_F(SafeAreaTest, PanelsFitAndRecomputeInTheFirstFrameOfARotation) {
  cutout_->SetCutout(sdk::FakeCutout::Insets{0, 0.05f, 0, 0});
  world().app().orientation = ScreenOrientation::LandscapeLeft;
  auto& manager = Root(1200, 750);
  auto& panelObj = engine::SceneObject::CreateWithRect("Panel");
  panelObj.transform().SetParent(&manager.transform(), false);
  auto& bg = engine::SceneObject::CreateWithRect("Bg");
  bg.transform().SetParent(&panelObj.transform(), false);
  bg.rectTransform()->SetSizeDelta({1000, 750});
  auto& panel = panelObj.AddComponent<Tolvane::UISafeArea>();
  panel.bgNode = engine::Ref<engine::SceneObject>(&bg);
  Step();
  EXPECT_TRUE(manager.IsDirty());
  // 5 % of 1200 on the left: 60 units off, the centre 30 to the right.
  EXPECT_NEAR(manager.SafeRect().x, 30, 1e-3f);
  EXPECT_NEAR(manager.SafeRect().width, 1140, 1e-3f);
  EXPECT_NEAR(manager.SafeRect().height, 750, 1e-3f);
  EXPECT_NEAR(panelObj.rectTransform()->anchoredPosition().x, 30, 1e-3f);
  EXPECT_NEAR(panelObj.rectTransform()->sizeDelta().x, 1140, 1e-3f);
  // The background is 1000 wide under a root of 1200, so covering the screen takes a scale of 1200
  // / 1000 = 1.2.
  EXPECT_NEAR(bg.transform().localScale().x, 1.2f, 1e-6f);
  EXPECT_NEAR(bg.rectTransform()->anchoredPosition().x, -30, 1e-3f) << "the background stays centred on the screen";
  // A frame without a change clears the flag, so it is set just for the frame that recomputed the
  // rectangle.
  Step();
  EXPECT_FALSE(manager.IsDirty());
  world().app().orientation = ScreenOrientation::LandscapeRight;
  Step();
  EXPECT_TRUE(manager.IsDirty());
  EXPECT_NEAR(manager.SafeRect().x, -30, 1e-3f) << "the notch is on the right now";
  EXPECT_NEAR(panelObj.rectTransform()->anchoredPosition().x, -30, 1e-3f) << "in the same frame";
  manager.ignoreWidthSide = true;
  manager.ignoreHeightSide = true;
  // The direct call takes effect without a frame. With both sides ignored the notch drops out and
  // the centre offset is 0.
  manager.CalcSafeRect();
  EXPECT_EQ(manager.SafeRect(), engine::Rect(0, 0, 1200, 750));
}

TEST_F(SafeAreaTest, IgnoreHeightSideKeepsTheFullHeightAndTheRootLogsTheSwitches) {
  cutout_->SetCutout(sdk::FakeCutout::Insets{0.1f, 0.05f, 0, 0.02f});
  world().app().orientation = ScreenOrientation::LandscapeLeft;
  auto& manager = Root(1334, 750);
  manager.ignoreHeightSide = true;
  manager.simulateTop = 12.5f;
  Step();
  EXPECT_NEAR(manager.SafeRect().height, 750, 1e-3f);
  EXPECT_EQ(manager.SafeRect().y, 0);
  // In LandscapeLeft the second and fourth insets come off the width: 1 - 0.05 - 0.02 = 0.93,
  // about 1240.6 units. The first, 0.1, belongs to the ignored height.
  EXPECT_NEAR(manager.SafeRect().width, 1334 * 0.93f, 1e-2f);
  auto& root = *manager.GetComponent<UIRoot>();
  root.m_RootCanvasRect = engine::Ref<engine::RectTransform>(manager.owner().rectTransform());
  console().Clear();
  root.Log();
  // The transform's rectangle is logged relative to its centre pivot, hence minus half of 1334 and
  // of 750. The simulated top is reported even though the height is ignored.
  EXPECT_EQ(console().Texts(engine::Channel::Plain),
            (std::vector<std::string>{"x:-667,y:-375,width:1334,height:750", "left:0,Top:12.5,right:0,bottom:0",
                                      "useSimulateSafeArea:True", "ignoreWidthSide:False", "ignoreHeightSide:True"}));
  // The check runs while the component is being added, so no step is needed before the error
  // shows.
  engine::SceneObject::Create("Second").AddComponent<UISafeAreaManager>();
  EXPECT_TRUE(console().Has(engine::Channel::Error, "UISafeAreaManager can only have one instance!"));
}

}  // namespace
