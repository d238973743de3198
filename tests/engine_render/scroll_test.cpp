// The standard scroll view, its bars and the slider, driven by scripted touches.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/event_system.h"
#include "engine/event_trigger.h"
#include "engine/input_module.h"
#include "engine/rect_transform.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/ui_controls.h"
#include "engine/ui_graphics.h"
#include "engine/ui_layout.h"
#include "engine/ui_scroll.h"
#include "engine_testing/testing.h"
#include "engine_testing/ui.h"

namespace {

using namespace engine;
using engine::testing::Stretch;
using engine::testing::UiRect;

class ScrollTest : public engine::testing::PointerFixture<StandaloneInputModule> {
 protected:
  // A 300 × 300 view at (100, 100) over a 300 × 1000 content hanging from its top edge, with a
  // vertical bar to its right (track 20 × 300 at (420, 100)).
  ScrollRect& MakeView(ScrollRect::MovementType type) {
    RectTransform& view = UiRect("view", canvas, {100, 100}, {300, 300});
    view.owner().AddComponent<Image>();
    scroll = &view.owner().AddComponent<ScrollRect>();
    content = &UiRect("content", &view.owner(), {0, 0}, {300, 1000});
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({0, 1});
    content->SetPivot({0, 1});
    content->SetAnchoredPosition({0, 0});
    scroll->m_Content = Ref<RectTransform>(content);
    scroll->m_Horizontal = false;
    scroll->m_MovementType = type;
    RectTransform& track = UiRect("bar", canvas, {420, 100}, {20, 300});
    track.owner().AddComponent<Image>();
    bar = &track.owner().AddComponent<Scrollbar>();
    bar->direction = Scrollbar::Direction::BottomToTop;
    RectTransform& handle = Stretch("handle", track.owner(), {0, 0}, {1, 1});
    handle.owner().AddComponent<Image>();
    bar->handleRect = Ref<RectTransform>(&handle);
    scroll->SetVerticalScrollbar(bar);
    Step(1);
    return *scroll;
  }

  // A press at `from`, moved in `steps` equal frames to `to`, then released.
  void Drag(int finger, Vector2 from, Vector2 to, int steps) {
    engine::testing::InputScript input(world());
    input.After(0).TouchDown(finger, from);
    for (int i = 1; i <= steps; ++i) input.After(i).TouchMove(finger, from + (to - from) * (float(i) / float(steps)));
    input.After(steps + 1).TouchUp(finger);
    Step(steps + 2);
  }

  float y() const { return content->anchoredPosition().y; }

  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  Scrollbar* bar = nullptr;
};

TEST_F(ScrollTest, DragsMoveTheContentAndEdgesHoldByMovementType) {
  struct Case {
    const char* name;
    ScrollRect::MovementType type;
    float pulledDown;  // where a 200 px pull past the top edge leaves the content while held
    float settled;     // and a second after release
  };
  const Case cases[] = {
      {"elastic", ScrollRect::MovementType::Elastic, -1, 0},  // -1: between 0 and -200, not at either
      {"clamped", ScrollRect::MovementType::Clamped, 0, 0},
      {"unrestricted", ScrollRect::MovementType::Unrestricted, -200, -200},
  };
  int finger = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeView(c.type);
    scroll->m_Inertia = false;  // the glide has its own test
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-4);
    EXPECT_NEAR(bar->size(), 0.3f, 1e-4);
    EXPECT_NEAR(bar->value(), 1, 1e-4);

    // A slow pull up by 100 moves the content with the finger; the bar follows.
    Drag(finger++, {250, 200}, {250, 300}, 20);
    EXPECT_NEAR(y(), 100, 0.5f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 600.0f / 700, 1e-3);
    EXPECT_NEAR(bar->value(), 600.0f / 700, 1e-3);

    // A pull down past the top edge.
    content->SetAnchoredPosition({0, 0});
    engine::testing::InputScript input(world());
    input.After(0).TouchDown(finger, {250, 300});
    for (int i = 1; i <= 10; ++i) input.After(i).TouchMove(finger, {250, 300 - 20.0f * i});
    Step(12);
    if (c.pulledDown < 0 && c.pulledDown > -2) {
      EXPECT_LT(y(), -20);
      EXPECT_GT(y(), -199);
    } else {
      EXPECT_NEAR(y(), c.pulledDown, 0.5f);
    }
    input.After(0).TouchUp(finger++);
    Step(31);
    EXPECT_NEAR(y(), c.settled, 0.5f);
    Destroy(scroll->owner());
    Destroy(bar->owner());
    Step(1);
  }
}

TEST_F(ScrollTest, AReleasedFlingGlidesAndComesToRest) {
  MakeView(ScrollRect::MovementType::Clamped);
  Drag(0, {250, 150}, {250, 270}, 4);  // 30 px a frame at 30 fps: 900 u/s
  const float released = y();
  EXPECT_GT(scroll->velocity().y, 300);
  Step(3);
  EXPECT_GT(y(), released + 20);  // still gliding
  ASSERT_TRUE(StepUntil([&] { return scroll->velocity().y == 0; }, 300));
  const float rest = y();
  EXPECT_LE(rest, 700.01f);  // never past the bottom edge
  Step(10);
  EXPECT_FLOAT_EQ(y(), rest);

  // A press stops a glide at once.
  Drag(1, {250, 150}, {250, 200}, 2);
  EXPECT_GT(std::fabs(scroll->velocity().y), 0);
  engine::testing::InputScript input(world());
  input.After(0).TouchDown(2, {250, 250});
  Step(2);
  EXPECT_EQ(scroll->velocity().y, 0);
  input.After(0).TouchUp(2);
  Step(2);
}

TEST_F(ScrollTest, DraggingTheBarsHandleMovesTheView) {
  MakeView(ScrollRect::MovementType::Elastic);
  // The handle covers the top 30% of the track (y 310 to 400); drag it down by 105 px, half
  // of the 210 px it can travel.
  Drag(0, {430, 380}, {430, 275}, 5);
  EXPECT_NEAR(bar->value(), 0.5f, 1e-3);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.5f, 1e-3);
  EXPECT_NEAR(y(), 350, 0.5f);
  // A press on the track below the handle pages down by one handle size.
  engine::testing::InputScript input(world());
  input.After(0).TouchDown(1, {430, 110}).After(1).TouchUp(1);
  Step(3);
  EXPECT_NEAR(bar->value(), 0.2f, 1e-3);
  EXPECT_NEAR(y(), 560, 0.5f);
  // Setting the position from code moves the bar too, and stops that axis.
  scroll->SetVelocity({0, 50});
  scroll->SetVerticalNormalizedPosition(1);
  EXPECT_EQ(scroll->velocity().y, 0);
  Step(1);
  EXPECT_NEAR(bar->value(), 1, 1e-3);
  // A bar with no track to measure in changes nothing.
  bar->handleRect = Ref<RectTransform>();
  Drag(2, {430, 380}, {430, 200}, 3);
  EXPECT_NEAR(bar->value(), 1, 1e-3);
}

TEST_F(ScrollTest, AnExpandingBarTakesItsRoomFromTheViewportWhileItShows) {
  // A 320 × 300 frame holding the viewport and a bar 20 wide at its right edge.
  RectTransform& frame = UiRect("frame", canvas, {100, 100}, {320, 300});
  scroll = &frame.owner().AddComponent<ScrollRect>();
  RectTransform& viewport = Stretch("viewport", frame.owner(), {0, 0}, {1, 1});
  viewport.SetPivot({0, 1});
  viewport.owner().AddComponent<Image>();
  content = &UiRect("content", &viewport.owner(), {0, 0}, {0, 200});
  content->SetAnchorMin({0, 1});
  content->SetAnchorMax({1, 1});
  content->SetPivot({0, 1});
  content->SetAnchoredPosition({0, 0});
  scroll->m_Content = Ref<RectTransform>(content);
  scroll->m_Viewport = Ref<RectTransform>(&viewport);
  scroll->m_Horizontal = false;
  RectTransform& track = UiRect("bar", &frame.owner(), {0, 0}, {20, 0});
  track.SetAnchorMin({1, 0});
  track.SetAnchorMax({1, 1});
  track.SetPivot({1, 0});
  track.owner().AddComponent<Image>();
  bar = &track.owner().AddComponent<Scrollbar>();
  bar->direction = Scrollbar::Direction::BottomToTop;
  bar->handleRect = Ref<RectTransform>(&Stretch("handle", track.owner(), {0, 0}, {1, 1}));
  scroll->SetVerticalScrollbar(bar);
  scroll->SetVerticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHideAndExpandViewport);
  scroll->SetVerticalScrollbarSpacing(5);
  struct Phase {
    const char* name;
    float contentHeight;
    bool barShown;
    float viewWidth;
  };
  const Phase phases[] = {
      {"fits", 200, false, 320},
      {"taller than the view", 1000, true, 295},  // 320 - (20 + 5)
      {"fits again", 300, false, 320},
  };
  for (const Phase& p : phases) {
    SCOPED_TRACE(p.name);
    content->SetSizeDelta({0, p.contentHeight});
    Step(3);
    EXPECT_TRUE(scroll->verticalScrollbarExpands());
    EXPECT_EQ(bar->owner().active(), p.barShown);
    EXPECT_FLOAT_EQ(viewport.rect().width, p.viewWidth);
    EXPECT_FLOAT_EQ(content->rect().width, p.viewWidth);  // the content stretches with it
    EXPECT_FLOAT_EQ(viewport.rect().height, 300);
  }
  // A bar in the plain auto-hide mode shows over the viewport and leaves it whole.
  scroll->SetVerticalScrollbarVisibility(ScrollRect::ScrollbarVisibility::AutoHide);
  content->SetSizeDelta({0, 1000});
  Step(3);
  EXPECT_FALSE(scroll->verticalScrollbarExpands());
  EXPECT_TRUE(bar->owner().active());
  EXPECT_FLOAT_EQ(viewport.rect().width, 320);
}

TEST_F(ScrollTest, SliderFollowsPressesAndDragsAlongItsTrack) {
  RectTransform& track = UiRect("slider", canvas, {100, 100}, {400, 40});
  track.owner().AddComponent<Image>();
  Slider& slider = track.owner().AddComponent<Slider>();
  RectTransform& fillArea = Stretch("fillArea", track.owner(), {0, 0}, {1, 1});
  RectTransform& fill = Stretch("fill", fillArea.owner(), {0, 0}, {0, 1});
  RectTransform& handleArea = Stretch("handleArea", track.owner(), {0, 0}, {1, 1});
  RectTransform& handle = UiRect("handle", &handleArea.owner(), {0, 0}, {20, 0});
  handle.SetPivot({0.5f, 0.5f});
  handle.owner().AddComponent<Image>();
  slider.fillRect = Ref<RectTransform>(&fill);
  slider.handleRect = Ref<RectTransform>(&handle);
  slider.maxValue = 10;
  std::vector<float> heard;
  slider.onValueChanged.AddListener([&](float v) { heard.push_back(v); });
  Step(1);

  // A press on the track at 3/4 of its length jumps there; the fill and handle follow.
  engine::testing::InputScript input(world());
  input.After(0).TouchDown(0, {400, 120}).After(1).TouchUp(0);
  Step(3);
  EXPECT_NEAR(slider.value(), 7.5f, 1e-3);
  EXPECT_NEAR(fill.anchorMax().x, 0.75f, 1e-4);
  EXPECT_NEAR(handle.anchorMin().x, 0.75f, 1e-4);
  // A drag from 5 px right of the handle's centre keeps that grab point under the finger.
  Drag(1, {405, 120}, {205, 120}, 4);
  EXPECT_NEAR(slider.value(), 2.5f, 1e-3);
  // Past the ends it clamps; whole numbers round.
  slider.wholeNumbers = true;
  Drag(2, {200, 120}, {900, 120}, 2);
  EXPECT_FLOAT_EQ(slider.value(), 10);
  slider.SetNormalizedValue(0.34f);
  EXPECT_FLOAT_EQ(slider.value(), 3);
  EXPECT_FALSE(heard.empty());
  EXPECT_FLOAT_EQ(heard.back(), 3);
  // A slider switched off takes no presses.
  slider.interactable = false;
  input.After(0).TouchDown(3, {150, 120}).After(1).TouchUp(3);
  Step(3);
  EXPECT_FLOAT_EQ(slider.value(), 3);
}

TEST_F(ScrollTest, AssetsAuthorScrollViewsBarsAndTriggerEntries) {
  auto asset = TemplateAsset::FromJson(R"({"format":"engine-scene/1","kind":"template","objects":[
    {"id":1,"parent":0,"name":"List","components":[
      {"type":"engine.RectTransform","fields":{"sizeDelta":[300,300]}},
      {"type":"engine.Image"},
      {"type":"engine.ScrollRect","fields":{"m_Content":{"obj":2,"comp":"engine.RectTransform"},
        "m_Horizontal":false,"m_MovementType":2,"m_Inertia":false,
        "m_VerticalScrollbar":{"obj":3,"comp":"engine.Scrollbar"},"m_VerticalScrollbarVisibility":1}},
      {"type":"engine.EventTrigger","fields":{"triggers":[{"eventID":4},{"eventID":13}]}}]},
    {"id":2,"parent":1,"name":"Content","components":[
      {"type":"engine.RectTransform","fields":{"anchorMin":[0,1],"anchorMax":[0,1],"pivot":[0,1],"sizeDelta":[300,200]}}]},
    {"id":3,"parent":1,"name":"Bar","components":[
      {"type":"engine.RectTransform","fields":{"sizeDelta":[20,300]}},
      {"type":"engine.Scrollbar","fields":{"direction":2}}]}]})");
  ASSERT_NE(asset, nullptr);
  SceneObject& list = *Instantiate(*asset->root(), &canvas->transform());
  auto* s = list.GetComponent<ScrollRect>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_MovementType, ScrollRect::MovementType::Clamped);
  EXPECT_FALSE(s->m_Inertia);
  ASSERT_NE(s->verticalScrollbar(), nullptr);
  EXPECT_EQ(s->content()->owner().name(), "Content");
  auto* trigger = list.GetComponent<EventTrigger>();
  ASSERT_NE(trigger, nullptr);
  ASSERT_EQ(trigger->triggers.size(), 2u);
  EXPECT_EQ(trigger->triggers[0].eventID, EventTriggerType::PointerClick);
  EXPECT_EQ(trigger->triggers[1].eventID, EventTriggerType::BeginDrag);
  // The authored entry is the one run-time listeners join, and a tap runs it.
  int clicks = 0;
  trigger->On(EventTriggerType::PointerClick).AddListener([&](BaseEventData&) { ++clicks; });
  EXPECT_EQ(trigger->triggers.size(), 2u);
  Step(1);
  // The content is shorter than the view: an auto-hidden bar goes.
  EXPECT_FALSE(s->verticalScrollbar()->owner().active());
  const auto corner = list.rectTransform()->GetWorldCorners()[0];
  engine::testing::InputScript input(world());
  input.After(0).TouchDown(0, {corner.x + 150, corner.y + 150}).After(1).TouchUp(0);
  Step(3);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
