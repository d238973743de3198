// The standard scroll view's companions: centre-on-child snapping and scaling, the nested
// scroll view's hand-off and the jumps to an item or a point.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/updater.h"
#include "engine/event_system.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/ui_graphics.h"
#include "engine/ui_layout.h"
#include "engine/ui_scroll.h"
#include "engine_testing/testing.h"
#include "engine_testing/ui.h"
#include "ui/input.h"
#include "ui/list_controllers.h"
#include "ui/widgets.h"

namespace {

using engine::RectTransform;
using engine::SceneObject;
using engine::Vector2;
using engine::testing::UiRect;

// Drives scroll views with scripted touches and direct calls, and checks where their contents come
// to rest. The centring tests share a strip of equal cells: a centring component turns each cell
// into the content position that would bring it under the middle marker, chooses one of these as
// its target, reports it through onCenter and moves the content there over the following frames.
// The nested test instead looks at which of two views receives a drag, and the jump test at
// normalized scroll positions, which change at once. Subscriptions to the shared updater must be
// cleared before the world goes down.
class ScrollViewsTest : public engine::testing::PointerFixture<Tolvane::CustomInputModule> {
 protected:
  void TearDown() override {
    Updater::Clear();
    PointerFixture::TearDown();
  }

  // A 400-wide strip at (100, 100) under `holder`, over a grid of `n` cells 100 wide with
  // spacing 20; a centre marker under the holder at the strip's middle (x 300) and a far
  // marker 240 to its right.
  template <class C>
  C& MakeStrip(int n) {
    holder = &UiRect("holder", canvas, {0, 0}, {1334, 750}).owner();
    RectTransform& view = UiRect("strip", holder, {100, 100}, {400, 100});
    view.owner().AddComponent<engine::Image>();
    scroll = &view.owner().AddComponent<engine::ScrollRect>();
    scroll->m_Vertical = false;
    content = &UiRect("content", &view.owner(), {0, 0}, {10, 100});
    auto& g = content->owner().AddComponent<engine::GridLayoutGroup>();
    g.cellSize = {100, 100};
    g.spacing = {20, 0};
    g.constraint = engine::GridLayoutGroup::Constraint::FixedRowCount;
    g.constraintCount = 1;
    content->owner().AddComponent<engine::ContentSizeFitter>().horizontalFit =
        engine::ContentSizeFitter::FitMode::PreferredSize;
    // With a centred pivot a cell's position is its midpoint, which is the point that has to meet
    // the marker.
    for (int i = 0; i < n; ++i) UiRect("c" + std::to_string(i), &content->owner(), {0, 0}, {100, 100}).SetPivot({0.5f, 0.5f});
    // The grid and the fitter place the cells and size the content now instead of in a later
    // frame. Five cells give 5 * 100 + 4 * 20 = 580 units, replacing the initial width of 10.
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
    scroll->m_Content = engine::Ref<RectTransform>(content);
    C& centre = view.owner().AddComponent<C>();
    centre.middleTran = engine::Ref<engine::Transform>(&UiRect("middle", holder, {300, 150}, {0, 0}));
    // Reports pile up in call order, so back() is the latest choice; it needs at least one earlier
    // report. A report without a child is stored as "-".
    centre.onCenter += [this](SceneObject* child, int32_t i) { centred.emplace_back(child ? child->name() : "-", i); };
    return centre;
  }

  SceneObject* holder = nullptr;
  engine::ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  std::vector<std::pair<std::string, int>> centred;
};

TEST_F(ScrollViewsTest, ArmyCentringSnapsToTheNearestChildAndEnlargesIt) {
  ArmyCenterOnChild& centre = MakeStrip<ArmyCenterOnChild>(5);
  Step(1);
  // The component lifts the scroll limits itself, since centring the first or last cell pulls the
  // content's edge inside the view.
  EXPECT_EQ(scroll->m_MovementType, engine::ScrollRect::MovementType::Unrestricted);
  centre.CalculateChilderPosX(5);
  // The middle lies 200 into the strip and the first cell's midpoint 50 into the content, so cell
  // 0 needs the content at 200 - 50 = 150. Each further cell needs 100 + 20 = 120 less.
  EXPECT_EQ(centre._childrenPos, (std::vector<float>{150, 30, -90, -210, -330}));
  // Equal distances choose the first.
  EXPECT_FLOAT_EQ(centre.FindClosestPos(90), 150);
  EXPECT_EQ(centred.back(), (std::pair<std::string, int>{"c0", 0}));
  centre.CalculateChilderPosX(0);
  EXPECT_EQ(centre._childrenPos.size(), 1u);  // at least one position
  // Restores the five positions that the call with 0 replaced; the drag below chooses among them.
  centre.CalculateChilderPosX(5);

  // A drag that leaves the content at x -100 snaps to child 2 (at -90) in one step once
  // subscribed to the clock, and only that child is full size.
  centre.HandleUpdate(true);
  // Without inertia the content stays where the finger leaves it, so the snap starts from a known
  // place.
  scroll->m_Inertia = false;
  engine::testing::InputScript input(world());
  input.After(0).TouchDown(0, {400, 150});
  // Five moves of -20 take the finger from 400 to 300. From x -100, child 2 is 10 away and child
  // 3, at -210, is 110 away.
  for (int i = 1; i <= 5; ++i) input.After(i).TouchMove(0, {400 - 20.0f * i, 150});
  input.After(6).TouchUp(0);
  Step(8);
  EXPECT_EQ(centred.back(), (std::pair<std::string, int>{"c2", 2}));
  EXPECT_NEAR(content->localPosition().x, -90, 0.01f);
  for (int i = 0; i < 5; ++i)
    EXPECT_FLOAT_EQ(content->child(i)->localScale().x, i == 2 ? 1.0f : 0.8f) << i;

  // A click on an item past the end centres the first one.
  EXPECT_FLOAT_EQ(centre.FindClickedItemPos(9), 150);
  EXPECT_EQ(centred.back(), (std::pair<std::string, int>{"c0", 0}));
  // A negative index falls back to the first item as well.
  EXPECT_FLOAT_EQ(centre.FindClickedItemPos(-1), 150);
  Step(1);
  EXPECT_NEAR(content->localPosition().x, 150, 0.01f);
  // Unsubscribed, it no longer steps.
  centre.HandleUpdate(false);
  // Item 3 would need the content at -210, so staying at 150 shows that choosing a target alone
  // moves nothing.
  centre.FindClickedItemPos(3);
  Step(2);
  EXPECT_NEAR(content->localPosition().x, 150, 0.01f);
}

TEST_F(ScrollViewsTest, CentringEasesOverTimeAndScalesByDistance) {
  CenterOnChild& centre = MakeStrip<CenterOnChild>(4);
  centre.rightTrans = engine::Ref<engine::Transform>(&UiRect("right", holder, {540, 150}, {0, 0}));
  Step(1);
  // The distance between the two markers, 540 - 300, is the range over which the scale falls, here
  // from 1 to 0.8.
  EXPECT_FLOAT_EQ(centre.maxPosDis, 240);
  EXPECT_NEAR(centre.maxScaleDis, 0.2f, 1e-6);
  centre.CalculateChilderPosX(4);
  EXPECT_EQ(centre.childerTrans.size(), 4u);
  // The target is 30 and the content starts at 0, hence the bounds 1 and 29 for a frame that is
  // partly there. This variant moves without a HandleUpdate call.
  centre.FindClickedItemPos(1);
  Step(1);
  const float afterOne = content->localPosition().x;
  EXPECT_GT(afterOne, 1);  // eases: on its way, not there after one frame
  EXPECT_LT(afterOne, 29);
  ASSERT_TRUE(StepUntil([&] { return !centre._centering; }, 120));
  EXPECT_NEAR(content->localPosition().x, 30, 0.01f);
  // Child 1's centre is on the marker; child 2 is 120 away (half of 240), child 3 past the far one.
  EXPECT_NEAR(content->child(1)->localScale().x, 1, 1e-3);
  // The loss of scale is proportional to the distance: 1 - 0.2 * 120 / 240 = 0.9. At 240 the full
  // 0.2 is gone.
  EXPECT_NEAR(content->child(2)->localScale().x, 0.9f, 1e-3);
  EXPECT_NEAR(content->child(3)->localScale().x, 0.8f, 1e-3);
}

TEST_F(ScrollViewsTest, CentringWithoutItsPartsLogsAndStaysStill) {
  SceneObject& bare = UiRect("bare", canvas, {0, 0}, {100, 100}).owner();
  bare.AddComponent<CenterOnChild>();
  SceneObject& noGrid = UiRect("nogrid", canvas, {200, 0}, {100, 100}).owner();
  noGrid.AddComponent<engine::ScrollRect>().m_Content =
      engine::Ref<RectTransform>(&UiRect("content", &noGrid, {0, 0}, {100, 100}));
  noGrid.AddComponent<ArmyCenterOnChild>();
  Step(2);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "CenterOnChild: No ScrollRect"));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "ArmyCenterOnChild: No GridLayoutGroup on the ScrollRect's content"));
  // Set-up stops at the missing grid before it touches the scroll view; with a grid the type would
  // have become Unrestricted.
  EXPECT_EQ(noGrid.GetComponent<engine::ScrollRect>()->m_MovementType, engine::ScrollRect::MovementType::Elastic);
}

TEST_F(ScrollViewsTest, ANestedViewKeepsDragsAlongItsDirectionAndPassesTheOthersOut) {
  // An outer horizontal view over a wide content; inside it a vertical nested view.
  RectTransform& outerView = UiRect("outer", canvas, {0, 0}, {600, 600});
  outerView.owner().AddComponent<engine::Image>();
  auto& outer = outerView.owner().AddComponent<engine::ScrollRect>();
  outer.m_Vertical = false;
  outer.m_Inertia = false;
  RectTransform& outerContent = UiRect("outerContent", &outerView.owner(), {0, 0}, {2000, 600});
  outer.m_Content = engine::Ref<RectTransform>(&outerContent);
  RectTransform& innerView = UiRect("inner", &outerContent.owner(), {100, 100}, {300, 300});
  innerView.owner().AddComponent<engine::Image>();
  auto& inner = innerView.owner().AddComponent<VHScrollRect>();
  inner.isVertical = true;
  inner.m_Horizontal = false;
  inner.m_Inertia = false;
  inner.m_MovementType = engine::ScrollRect::MovementType::Unrestricted;
  // The content is 1000 high and starts 700 below the view's lower edge, so its top meets the top
  // of the 300-high view.
  RectTransform& innerContent = UiRect("innerContent", &innerView.owner(), {0, -700}, {300, 1000});
  inner.m_Content = engine::Ref<RectTransform>(&innerContent);
  inner.parentScroll = engine::Ref<engine::ScrollRect>(&outer);
  // With both views unrestricted, neither pulls its content back, so a content moves by the full
  // length of the drag.
  outer.m_MovementType = engine::ScrollRect::MovementType::Unrestricted;
  Step(1);

  struct Case {
    const char* name;
    Vector2 by;
    bool innerMoves;
  };
  // The larger component decides the direction; the 5 units across it must move neither content.
  // The sideways case comes last because it shifts the outer content, and the inner view with it.
  const Case cases[] = {{"up: the inner view's", {5, 100}, true}, {"sideways: the outer view's", {-100, 5}, false}};
  int finger = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector2 outerBefore = outerContent.anchoredPosition(), innerBefore = innerContent.anchoredPosition();
    engine::testing::InputScript input(world());
    // (250, 250) lies inside the inner view, which spans 100 to 400 on both axes, so in both cases
    // the inner view is pressed first.
    input.After(0).TouchDown(finger, {250, 250});
    for (int i = 1; i <= 4; ++i) input.After(i).TouchMove(finger, Vector2(250, 250) + c.by * (i / 4.0f));
    input.After(5).TouchUp(finger++);
    Step(7);
    // The flag keeps the decision of the last drag after the finger is up, so it can be read here.
    EXPECT_EQ(inner.isSelf, c.innerMoves);
    if (c.innerMoves) {
      EXPECT_NEAR(innerContent.anchoredPosition().y - innerBefore.y, 100, 0.5f);
      EXPECT_FLOAT_EQ(outerContent.anchoredPosition().x, outerBefore.x);
    } else {
      EXPECT_NEAR(outerContent.anchoredPosition().x - outerBefore.x, -100, 0.5f);
      EXPECT_FLOAT_EQ(innerContent.anchoredPosition().y, innerBefore.y);
    }
  }
}

TEST_F(ScrollViewsTest, JumpsCentreAnItemOrAPointOfAScrollView) {
  RectTransform& view = UiRect("view", canvas, {0, 0}, {400, 300});
  auto& s = view.owner().AddComponent<engine::ScrollRect>();
  RectTransform& c = UiRect("content", &view.owner(), {0, 0}, {1000, 900});
  c.SetAnchorMin({0, 1});
  c.SetAnchorMax({0, 1});
  // With anchors and pivot at the top left, points of the content have x growing to the right and
  // y negative downwards.
  c.SetPivot({0, 1});
  c.SetAnchoredPosition({0, 0});
  s.m_Content = engine::Ref<RectTransform>(&c);
  Step(1);
  // Ten items over 1000 units are 100 wide, so item 4 has its middle at 450. Less half the view
  // that is 250, out of a scrollable 1000 - 400 = 600: 0.4167.
  ScrollRectUtil::Jump2Item(s, 4, 10);
  EXPECT_NEAR(s.horizontalNormalizedPosition(), 0.4167f, 1e-3);
  // An index before the start ends at the left edge instead of giving a negative position.
  ScrollRectUtil::Jump2Item(s, -1, 10);
  EXPECT_NEAR(s.horizontalNormalizedPosition(), 0, 1e-4);
  ScrollRectUtil::Jump2ItemV(s, 0, 3);  // item 0 of 3 rows 300 high: the top
  EXPECT_NEAR(s.verticalNormalizedPosition(), 1, 1e-4);
  // Vertical positions count from the bottom: row 1 has its middle 450 down, less half the view
  // 300, so 1 - 300 / 600 = 0.5.
  ScrollRectUtil::Jump2ItemV(s, 1, 3);
  EXPECT_NEAR(s.verticalNormalizedPosition(), 0.5f, 1e-3);

  // The point (700, -450) of the content comes to the view's centre.
  ScrollRectUtil::Jump2Pos(s, {700, -450});
  // (700 - 200) / 600 = 0.8333 across, and 1 - (450 - 150) / 600 = 0.5 down.
  EXPECT_NEAR(s.horizontalNormalizedPosition(), 0.8333f, 1e-3);
  EXPECT_NEAR(s.verticalNormalizedPosition(), 0.5f, 1e-3);
  // A content of 300 in a view of 400 has nothing to scroll, so x is 0 instead of a division by a
  // negative range.
  EXPECT_EQ(ScrollRectUtil::Jump2PosPosition({400, 300}, {300, 900}, {700, -450}), Vector2(0, 0.5f));
  // The corner cannot reach the view's centre; both axes stop at their ends, left and top.
  EXPECT_EQ(ScrollRectUtil::Jump2PosPosition({400, 300}, {1000, 900}, {0, 0}), Vector2(0, 1));
}

}  // namespace
