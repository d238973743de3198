// Badges, the off-screen indicator and the tutorial spotlight.
#include <gtest/gtest.h>

#include <random>

#include "engine/camera.h"
#include "engine/math/quaternion.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_graphics.h"
#include "engine_testing/testing.h"
#include "ui/badges.h"
#include "ui/guide_mask.h"
#include "ui/indicator.h"

namespace {

using engine::SceneObject;
using namespace Assets::Scripts::utils;

// Supplies ready-made badges, so that the tests can show them without loading a prefab.
class OverlaysTest : public engine::testing::WorldFixture {
 protected:
  // A pooled badge of a kind, as a hidden one waits for reuse (no template needed).
  RedDot& Pooled(RedDotType type) {
    auto& o = SceneObject::CreateWithRect("dot");
    auto& img = SceneObject::CreateWithRect("img");
    img.transform().SetParent(&o.transform(), false);
    img.AddComponent<engine::Image>();
    auto& d = o.AddComponent<RedDot>();
    d.Obj = &o;
    // The kind is set before recycling, because the pool is kept per kind and ShowRedDot takes the
    // badge from there.
    d.redDotType = type;
    RedDotCreater::Instance().RecycleRedDot(&d);
    return d;
  }
};

TEST_F(OverlaysTest, OneBadgePerKindAndCarrierAndThePoolIsReused) {
  auto& m = RedDotCreater::Instance();
  auto& carrier = SceneObject::CreateWithRect("btn");
  RedDot& red = Pooled(RedDotType::NormalRed);
  RedDot& green = Pooled(RedDotType::NormalGreen);
  m.ShowRedDot(&carrier, RedPosition::Top_Right, RedDotType::NormalRed);
  // The carrier and kind are the same as before, so the badge already shown serves again. Another
  // kind on the same carrier counts separately, as the green one shows.
  m.ShowRedDot(&carrier, RedPosition::Top_Right, RedDotType::NormalRed);
  EXPECT_EQ(m.shownCount(), 1u) << "red twice gives one badge";
  m.ShowRedDot(&carrier, RedPosition::Top_Right, RedDotType::NormalGreen);
  EXPECT_EQ(m.shownCount(), 2u);
  EXPECT_EQ(m.GetShowRedDot(RedDotType::NormalRed, &carrier), &red);
  EXPECT_EQ(red.transform().parent(), &carrier.transform());
  // Switching the state off deactivates the badge and puts it back in the pool, which showing it
  // had emptied.
  m.SetRedDotState(false, &carrier, RedPosition::Top_Right, RedDotType::NormalRed);
  EXPECT_FALSE(red.owner().active());
  EXPECT_EQ(m.pooledCount(RedDotType::NormalRed), 1u);
  m.SetRedDotState(true, &carrier, RedPosition::Top_Right, RedDotType::NormalRed);
  EXPECT_EQ(m.GetShowRedDot(RedDotType::NormalRed, &carrier), &red) << "the same instance comes back";
  (void)green;

  // Without a carrier the call logs an error and returns.
  m.ShowRedDot(nullptr, RedPosition::Top_Right, RedDotType::NormalRed);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "carrier不能为空"));
}

TEST_F(OverlaysTest, AnchorsPullTheCornerInward) {
  auto& m = RedDotCreater::Instance();
  auto& carrier = SceneObject::CreateWithRect("btn");
  carrier.rectTransform()->SetSizeDelta({200, 100});
  RedDot& d = Pooled(RedDotType::NormalRed);
  m.ShowRedDot(&carrier, RedPosition::Top_Right, RedToCenterOffset::friendTabBtn, RedDotType::NormalRed);
  auto* rt = d.m_image->rectTransform();
  // The offset moves the top right anchor from (1, 1) to (0.87, 0.95). Anchors are fractions of
  // the parent, so on this 200 x 100 carrier that is 26 units left and 5 down.
  EXPECT_NEAR(rt->anchorMin().x, 0.87f, 1e-6f);
  EXPECT_NEAR(rt->anchorMin().y, 0.95f, 1e-6f);
  EXPECT_EQ(rt->pivot().x, 1);
  EXPECT_EQ(rt->pivot().y, 1);
  // Hiding pools the badge and the next call reuses it, so `rt` still points at the right image.
  m.HideRedDot(&carrier, RedDotType::NormalRed);
  m.ShowRedDot(&carrier, RedPosition::Middle_Center, RedToCenterOffset::friendTabBtn, RedDotType::NormalRed);
  EXPECT_EQ(rt->anchorMin().x, 0.5f) << "the centre ignores the offset";
}

TEST_F(OverlaysTest, KindsHaveTheirOwnTemplatesAndDeadCarriersAreForgotten) {
  EXPECT_EQ(RedDotCreater::GetRedPath(RedDotType::NormalRed), "assets/ui/panelui/misc/uinormalreddotprefab.prefab");
  EXPECT_EQ(RedDotCreater::GetRedPath(RedDotType::NormalGreen), "assets/ui/panelui/misc/uinormalgreendotprefab.prefab");
  auto& m = RedDotCreater::Instance();
  auto& carrier = SceneObject::CreateWithRect("btn");
  Pooled(RedDotType::NormalRed);
  m.ShowRedDot(&carrier, RedPosition::Top_Left, RedDotType::NormalRed);
  EXPECT_EQ(m.shownCount(), 1u);
  // The badge is a child of its carrier and goes with it. The manager's count is read after a
  // Step, once the destruction has been carried through.
  engine::Destroy(carrier);
  Step(1);
  EXPECT_EQ(m.shownCount(), 0u) << "the badge died with its carrier and told the manager";
  // A new object reusing the dead one's slot is not mistaken for it.
  auto& other = SceneObject::CreateWithRect("btn2");
  EXPECT_EQ(m.GetShowRedDot(RedDotType::NormalRed, &other), nullptr);
  // The pooled badge died with the first carrier, so the manager has to load the template, fails,
  // and must not count a badge it did not get.
  m.ShowRedDot(&other, RedPosition::Top_Left, RedDotType::NormalRed);  // no template: logged, no badge
  EXPECT_TRUE(console().Has("Load  RED HOT  Error assets/ui/panelui/misc/uinormalreddotprefab.prefab"));
  EXPECT_EQ(m.shownCount(), 0u);
}

TEST_F(OverlaysTest, SegmentTestAndOctagonEdges) {
  engine::Vector2 p;
  // The two segments cross at (5, 0).
  EXPECT_TRUE(Indicator::SegmentsIntr({0, 0}, {10, 0}, {5, -1}, {5, 1}, p));
  EXPECT_EQ(p.x, 5);
  // An end that merely touches is no crossing, and the failed test resets the point that still
  // held 5.
  EXPECT_FALSE(Indicator::SegmentsIntr({0, 0}, {10, 0}, {10, -1}, {10, 1}, p)) << "touching at an end";
  EXPECT_EQ(p.x, 0);
  // A NaN coordinate must give no crossing instead of a false hit.
  EXPECT_FALSE(Indicator::SegmentsIntr({0, 0}, {NAN, 0}, {5, -1}, {5, 1}, p));

  auto& panel = SceneObject::CreateWithRect("panel");
  panel.rectTransform()->SetSizeDelta({200, 200});
  auto& o = SceneObject::CreateWithRect("ind");
  o.transform().SetParent(&panel.transform(), false);
  auto& ind = o.AddComponent<Indicator>();
  // The panel reaches 100 from its centre, and this cut replaces the corner by an edge from (80,
  // 100) to (100, 80).
  ind.topRight = {20, 20};
  // Fills `points`, which the loop below walks.
  ind.DoStart();
  // Toward the top-right corner: the cut edge between points 3 and 4.
  engine::Vector2 hit;
  bool found = false;
  // A quarter of pi, so the ray runs along x = y and meets the cut edge x + y = 180 at (90, 90).
  const float th = 0.785398f;
  // The modulo closes the outline by joining point 7 to point 0, and the loop ends at the first
  // edge hit. A ray of length 400 reaches well past the panel.
  for (size_t i = 0; i < 8 && !found; ++i)
    if (Indicator::SegmentsIntr({0, 0}, {400 * std::cos(th), 400 * std::sin(th)}, ind.points[i], ind.points[(i + 1) % 8], hit)) {
      EXPECT_EQ(i, 3u);
      found = true;
    }
  EXPECT_TRUE(found);
  EXPECT_NEAR(hit.x, 90, 1e-3f);
}

TEST_F(OverlaysTest, IndicatorSitsOnTheEdgeTowardTheTargetAndWritesTheDistanceOnce) {
  world().app().screenWidth = 1000;
  world().app().screenHeight = 1000;
  auto& camObj = SceneObject::Create("cam");
  auto& cam = camObj.AddComponent<engine::Camera>();
  cam.orthographic = true;
  // With a square screen and a half height of 5, the camera sees x and z from -5 to 5 on the
  // ground.
  cam.orthographicSize = 5;
  camObj.transform().SetPosition({0, 10, 0});
  camObj.transform().SetRotation(engine::Quaternion::Euler(90, 0, 0));  // looking down
  auto& panel = SceneObject::CreateWithRect("panel");
  panel.rectTransform()->SetSizeDelta({400, 200});
  auto& o = SceneObject::CreateWithRect("ind");
  o.transform().SetParent(&panel.transform(), false);
  auto& arrow = SceneObject::CreateWithRect("arrow");
  arrow.transform().SetParent(&o.transform(), false);
  auto& ind = o.AddComponent<Indicator>();
  ind.worldCamera = &cam;
  ind.arraw = arrow.rectTransform();
  ind.txt = &o.AddComponent<engine::Text>();
  ind.Init();

  // Far off to the right, so the indicator lands on the panel's edge at half its width of 400.
  // Both 1234.7 and the later 1234.9 floor to 1234, so the text is built once.
  ind.targetPos = {1234.7f, 0, 0};
  Step(1);
  EXPECT_TRUE(o.active());
  EXPECT_NEAR(o.rectTransform()->anchoredPosition().x, 200, 1e-3f) << "on the right edge";
  EXPECT_NEAR(o.rectTransform()->anchoredPosition().y, 0, 1e-3f);
  EXPECT_NEAR(arrow.transform().localRotation().eulerAngles().z, 90, 1e-3f);
  EXPECT_EQ(ind.txt->text, "1,234里");
  ind.targetPos = {1234.9f, 0, 0};
  Step(1);
  EXPECT_EQ(ind.textBuilds, 1) << "the floored distance did not change";

  // Inside the visible square, so the indicator hides.
  ind.targetPos = {1, 0, 1};
  Step(1);
  EXPECT_FALSE(o.active()) << "on the screen";
  ind.targetPos = {-5, 0, 0};  // exactly on the left edge of the screen
  // The check after this is about the exact edge, so the test stops if rounding moves the point
  // off zero.
  ASSERT_EQ(cam.WorldToScreen(ind.targetPos).x, 0);
  Step(1);
  // The object was inactive before this Step, so the indicator must keep following its target
  // while hidden.
  EXPECT_TRUE(o.active()) << "the edge counts as off the screen";
  EXPECT_NEAR(o.rectTransform()->anchoredPosition().x, -200, 1e-3f);
}

TEST(GuideMaskPinwheel, StripsAndHoleTileTheCanvas) {
  // Sample the canvas on a grid: every point lies in exactly one shown strip or in the hole.
  std::mt19937 rng(69);
  // Halved and divided below, the centres reach about 350 and 280 from the middle, so with half
  // sizes up to 200 many holes stick out past the canvas.
  std::uniform_real_distribution<float> pos(-700, 700), half(1, 200);
  const float W = 400, H = 300;
  // Sorts the corners first, since a strip may grow toward negative x or y from its pivot. Points
  // on a border count as outside.
  auto inside = [](float x, float y, float x0, float y0, float x1, float y1) {
    return x > std::min(x0, x1) && x < std::max(x0, x1) && y > std::min(y0, y1) && y < std::max(y0, y1);
  };
  for (int trial = 0; trial < 200; ++trial) {
    // Whole numbers put the edges on integers while the samples lie on halves, so no sample falls
    // on an edge and the strict comparisons stay clear.
    const float cx = std::round(pos(rng) / 2), cy = std::round(pos(rng) / 2.5f), a = std::round(half(rng)),
                b = std::round(half(rng));
    auto s = GuideMask::Pinwheel(cx, cy, a, b, W, H);
    // Pivots: up lower-left, right upper-left, down upper-right, left lower-right.
    const float sx[4] = {1, 1, -1, -1}, sy[4] = {1, -1, -1, 1};
    for (float x = -W + 0.5f; x < W; x += 7)
      for (float y = -H + 0.5f; y < H; y += 7) {
        // Counts how many pieces cover the sample. Zero would be a gap and two an overlap, so
        // exactly one is required.
        int n = inside(x, y, cx - a, cy - b, cx + a, cy + b) ? 1 : 0;
        for (int i = 0; i < 4; ++i)
          if (s[static_cast<size_t>(i)].shown) {
            const auto& st = s[static_cast<size_t>(i)];
            n += inside(x, y, st.position.x, st.position.y, st.position.x + sx[i] * st.size.x, st.position.y + sy[i] * st.size.y);
          }
        ASSERT_EQ(n, 1) << "hole (" << cx << "," << cy << ") half " << a << "x" << b << " at " << x << "," << y;
      }
  }
  // The worked example: a hole poking past the top hides `up`; one whose top lies on the border
  // keeps it with zero height.
  EXPECT_FALSE(GuideMask::Pinwheel(0, 290, 50, 20, W, H)[0].shown);
  auto edge = GuideMask::Pinwheel(0, 280, 50, 20, W, H)[0];
  EXPECT_TRUE(edge.shown);
  EXPECT_EQ(edge.size.y, 0);
}

TEST_F(OverlaysTest, LostTargetHidesDivisionAndCloseMaskPassesTouches) {
  auto& canvas = SceneObject::CreateWithRect("canvas");
  canvas.AddComponent<engine::Canvas>();
  canvas.rectTransform()->SetSizeDelta({800, 600});
  // Held inactive until the mask has its strips, point and division.
  canvas.SetActive(false);
  // Builds one child of the canvas with the image that takes touches and the button that reports
  // clicks.
  auto strip = [&](const char* name) {
    auto& o = SceneObject::CreateWithRect(name);
    o.transform().SetParent(&canvas.transform(), false);
    o.AddComponent<engine::Image>();
    o.AddComponent<engine::Button>();
    return o.rectTransform();
  };
  auto& mask = canvas.AddComponent<GuideMask>();
  mask.center = strip("center");
  mask.up = strip("up");
  mask.down = strip("down");
  mask.left = strip("left");
  mask.right = strip("right");
  mask.m_Point = strip("point");
  auto& division = SceneObject::CreateWithRect("division");
  division.transform().SetParent(&canvas.transform(), false);
  mask.Division = &division;
  canvas.SetActive(true);
  auto& target = SceneObject::CreateWithRect("target");
  target.transform().SetParent(&canvas.transform(), false);
  target.rectTransform()->SetSizeDelta({100, 40});
  // Fits at once, with no Step between: the 100 wide target gets 8 more for the margin.
  mask.SetGoData(&target.transform());
  EXPECT_EQ(mask.center->sizeDelta().x, 108) << "first fit with the margin";
  target.rectTransform()->SetAnchoredPosition({30, 0});
  Step(1);
  EXPECT_EQ(mask.center->sizeDelta().x, 100) << "a refit drops the margin";
  EXPECT_NEAR(mask.center->anchoredPosition().x, 30, 1e-3f);

  int errors = 0;
  mask.OnClickError = [&] { ++errors; };
  // Closing turns off raycastTarget on the strip's image, which lets touches through to what lies
  // below; opening turns it on again.
  mask.CloseMask();
  EXPECT_FALSE(mask.upImage->raycastTarget);
  mask.OpenMask();
  EXPECT_TRUE(mask.upImage->raycastTarget);
  // Clicks the strip's own button directly, which has to end in OnClickError.
  mask.up->owner().GetComponent<engine::Button>()->Click();
  EXPECT_EQ(errors, 1);

  target.SetActive(false);
  // 46 frames of 1/30 s make about 1.53 s. The inactive target must count as lost within that
  // time, which hides the division and logs the message.
  Step(46, 1.0f / 30);  // a little over 1.5 s
  EXPECT_FALSE(division.active());
  EXPECT_TRUE(console().Has("---------------- Guide Check, Go == null -----------------"));
}

}  // namespace
