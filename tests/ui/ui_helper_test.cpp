// UI helpers, the typewriter and a follower.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/ui_graphics.h"
#include "engine/world.h"
#include "engine_testing/testing.h"
#include "ui/ui_helper.h"

namespace {

using engine::SceneObject;

// The fixture supplies Step(frames, seconds), which runs frames of the given length. Timed letters
// and follower moves appear only after such a step.
class UiHelperTest : public engine::testing::WorldFixture {};

TEST_F(UiHelperTest, ColourTextTruncatesEachChannel) {
  // 0.5 * 255 is 127.5 and is cut to 127, hence 7f; rounding would give 80. The alpha of 0.3 is
  // not written to the tag.
  EXPECT_EQ(UIHelper::GetColorText({1, 0.5f, 0, 0.3f}, "Gold"), "<color=#ff7f00>Gold</color>");
  // 2 is held at ff, while -1 and NaN both become 00, so the tag keeps its six digits.
  EXPECT_EQ(UIHelper::GetColorText({2, -1, NAN, 1}, "x"), "<color=#ff0000>x</color>") << "out of range stays two digits";
}

TEST_F(UiHelperTest, TypewriterStepsAndKeepsMarkupWhole) {
  auto& o = SceneObject::CreateWithRect("Text");
  auto& text = o.AddComponent<engine::Text>();
  auto& tp = o.AddComponent<Pellon::TextPrint>();
  tp.StartTyperEffect("abc");
  std::vector<std::string> shown;
  for (int i = 0; i < 13; ++i) {  // 0.05 s frames
    Step(1, 0.05f);
    // Only a changed text is recorded, so frames between two steps add no entry. The first entry
    // is "a", which means the first letter comes in the first frame and not after a delay.
    if (shown.empty() || shown.back() != text.text) shown.push_back(text.text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"a", "ab", "abc"}));
  EXPECT_FALSE(tp.IsActive());
  // The steps fall 0.2 s apart.
  tp.StartTyperEffect("xy");
  Step(1, 0.05f);
  EXPECT_EQ(text.text, "x");
  Step(2, 0.05f);
  EXPECT_EQ(text.text, "x") << "0.1 s later";
  Step(3, 0.05f);
  EXPECT_EQ(text.text, "xy") << "0.25 s later";
  // Cut points are prefix lengths that never fall inside a tag or a coloured word: 1 for "a", 12
  // for the opening tag, 2 for "bc" and 8 for the closing tag make 23.
  EXPECT_EQ(Pellon::TextPrint::CutPoints("a<color=#f00>bc</color>d"), (std::vector<int32_t>{0, 23}));
  tp.StartTyperEffect("a<color=#f00>bc</color>d");
  Step(1, 0.05f);
  EXPECT_EQ(text.text, "a<color=#f00>bc</color>") << "the coloured word comes in one step, tags and all";
  // Finishing shows the whole text at once, without waiting for a frame.
  tp.FinishTyperEffect();
  EXPECT_EQ(text.text, "a<color=#f00>bc</color>d");
  tp.StartTyperEffect("");
  Step(1, 0.05f);
  EXPECT_FALSE(tp.IsActive()) << "an empty text finishes on the next frame";
}

TEST_F(UiHelperTest, PopupNearTheRightEdgeOpensToTheLeft) {
  auto& parentObj = SceneObject::CreateWithRect("Parent");
  auto* parent = parentObj.rectTransform();
  parent->SetSizeDelta({1334, 750});
  parent->SetAnchoredPosition({667, 375});  // an overlay: local (0, 0) at the screen's centre
  auto& popupObj = SceneObject::CreateWithRect("Popup");
  popupObj.transform().SetParent(&parentObj.transform(), false);
  auto* popup = popupObj.rectTransform();
  popup->SetSizeDelta({200, 100});
  // The screen point less the centre is local (100, 0). Adding the offset 10 and half the popup's
  // width, 100, gives x = 210, and the right edge at 310 is inside 667.
  UIHelper::AutoAdjustPos(nullptr, parent, popup, {667 + 100, 375}, {10, 20});
  EXPECT_EQ(popup->anchoredPosition(), engine::Vector2(210, 20)) << "room on the right";
  // Local x is 600, so opening to the right would end at 600 + 10 + 200 = 810, past 667. To the
  // left the centre is 600 - 10 - 100 = 490, and y takes -20.
  UIHelper::AutoAdjustPos(nullptr, parent, popup, {667 + 600, 375}, {10, 20});
  EXPECT_EQ(popup->anchoredPosition(), engine::Vector2(490, -20)) << "to the left, the offset mirrored";
  // Local y is 365, and with the offset 385, so the top would be at 435. It is held to the
  // parent's edge at 375, which puts the centre at 375 - 50 = 325.
  UIHelper::AutoAdjustPos(nullptr, parent, popup, {667 + 100, 740}, {10, 20});
  EXPECT_EQ(popup->anchoredPosition(), engine::Vector2(210, 325)) << "pushed down inside";
}

TEST_F(UiHelperTest, GreyingSkipsMarkedObjectsButNotTheirChildren) {
  auto& root = SceneObject::CreateWithRect("Root");
  root.AddComponent<engine::Image>();
  // The marker exempts only the object that carries it; the walk still goes on to the children.
  root.AddComponent<InvalidUIEffect>();
  auto& child = SceneObject::CreateWithRect("Child");
  child.transform().SetParent(&root.transform(), false);
  child.AddComponent<engine::Image>();
  auto& plain = SceneObject::CreateWithRect("Plain");  // no graphic
  plain.transform().SetParent(&root.transform(), false);
  UIHelper::SetGrayRecursive(&root, true);
  EXPECT_EQ(root.GetComponent<UIEffect>(), nullptr);
  ASSERT_NE(child.GetComponent<UIEffect>(), nullptr);
  EXPECT_EQ(child.GetComponent<UIEffect>()->toneMode, 1);
  EXPECT_EQ(plain.GetComponent<UIEffect>(), nullptr);
  UIHelper::SetGrayRecursive(&root, false);
  // Ungreying resets the mode and leaves the effect component on the object.
  EXPECT_EQ(child.GetComponent<UIEffect>()->toneMode, 0);
}

TEST_F(UiHelperTest, AFollowerTracksItsPointAfterTheSceneMoves) {
  auto& camObj = SceneObject::Create("Cam");
  auto& cam = camObj.AddComponent<engine::Camera>();
  cam.orthographic = true;
  cam.orthographicSize = 3.75f;  // 100 pixels a unit on 1334 x 750
  camObj.transform().SetPosition({0, 0, -10});
  auto& parentObj = SceneObject::CreateWithRect("Overlay");
  parentObj.rectTransform()->SetSizeDelta({1334, 750});
  parentObj.rectTransform()->SetAnchoredPosition({667, 375});
  auto& label = SceneObject::CreateWithRect("Label");
  label.transform().SetParent(&parentObj.transform(), false);
  auto& follow = label.AddComponent<UIFollow>();
  follow.worldCamera = engine::Ref<engine::Camera>(&cam);
  follow.isFollowPos = true;
  follow.position = {1, 2, 0};
  follow.uiOffset = {0, 10};
  // The point (1, 2) is 100 and 200 pixels from the camera's centre, and uiOffset adds 10 to y,
  // giving (100, 210).
  Step();
  EXPECT_NEAR(label.transform().localPosition().x, 100, 1e-2f);
  EXPECT_NEAR(label.transform().localPosition().y, 210, 1e-2f);
}

}  // namespace
