// The web view laid over its UI rectangle: insets in native pixels from the rect's corners seen
// through the UI camera, the start-up settings, and following moves.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/ui_canvas.h"
#include "engine_testing/testing.h"
#include "platform_native/native.h"
#include "resources/webview_behaviour.h"

namespace {

using engine::RectTransform;
using engine::SceneObject;
using engine::Vector2;
using Insets = native::WebView::Insets;

std::string Text(const Insets& i) {
  return std::to_string(i.top) + " " + std::to_string(i.left) + " " + std::to_string(i.bottom) + " " +
         std::to_string(i.right);
}

// An orthographic UI camera tagged "MainUICamera" seeing a screen-sized camera canvas one to one
// (a 1600 × 800 screen, whose aspect is exact in floats).
class WebviewTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    world().app().screenWidth = 1600;
    world().app().screenHeight = 800;
    SceneObject& camObj = SceneObject::Create("UICamera");
    camObj.SetTag("MainUICamera");
    cam = &camObj.AddComponent<engine::Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 400;
    camObj.transform().SetPosition({0, 0, -10});
    canvasObj = &SceneObject::CreateWithRect("Canvas");
    canvasObj->rectTransform()->SetSizeDelta({1600, 800});
    auto& canvas = canvasObj->AddComponent<engine::Canvas>();
    canvas.renderMode = engine::RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = cam;
  }

  RectTransform& Rect(Vector2 anchorMin, Vector2 anchorMax, Vector2 anchored, Vector2 sizeDelta) {
    SceneObject& o = SceneObject::CreateWithRect("WebView");
    o.transform().SetParent(&canvasObj->transform(), false);
    RectTransform& r = *o.rectTransform();
    r.SetAnchorMin(anchorMin);
    r.SetAnchorMax(anchorMax);
    r.SetSizeDelta(sizeDelta);
    r.SetAnchoredPosition(anchored);
    return r;
  }

  // A web view with its behaviour on the rect's object.
  Tolvane::WebviewBehaviour& Behaviour(SceneObject& obj) {
    auto& view = obj.AddComponent<native::WebView>();
    auto& b = obj.AddComponent<Tolvane::WebviewBehaviour>();
    b.webview = &view;
    return b;
  }

  engine::Camera* cam = nullptr;
  SceneObject* canvasObj = nullptr;
};

TEST_F(WebviewTest, InsetsOfRectsThroughTheCamera) {
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, anchored, sizeDelta;
    int nativeW, nativeH;  // 0: the screen's size
    Insets insets;          // top, left, bottom, right
  };
  const Case cases[] = {
      {"whole screen", {0, 0}, {1, 1}, {0, 0}, {0, 0}, 0, 0, {0, 0, 0, 0}},
      {"upper left quarter", {0, .5f}, {.5f, 1}, {0, 0}, {0, 0}, 0, 0, {0, 0, 400, 800}},
      {"upper left quarter, native view of another size", {0, .5f}, {.5f, 1}, {0, 0}, {0, 0}, 2400, 1000,
       {0, 0, 500, 1200}},
      {"centred 1000 × 600", {.5f, .5f}, {.5f, .5f}, {0, 0}, {1000, 600}, 0, 0, {100, 300, 100, 300}},
      {"moved up and right", {.5f, .5f}, {.5f, .5f}, {100, 50}, {1000, 600}, 0, 0, {50, 400, 150, 200}},
      // Past the left edge the left inset is negative: the native view reaches off the screen.
      {"past the left edge", {0, 0}, {0, 1}, {-50, 0}, {200, 0}, 0, 0, {0, -150, 0, 1550}},
  };
  for (const Case& c : cases) {
    RectTransform& r = Rect(c.anchorMin, c.anchorMax, c.anchored, c.sizeDelta);
    auto& view = r.owner().AddComponent<native::WebView>();
    view.nativeWidth = c.nativeW;
    view.nativeHeight = c.nativeH;
    EXPECT_EQ(Tolvane::InsetsForRect(r, *cam, view), c.insets)
        << c.name << ": " << Text(Tolvane::InsetsForRect(r, *cam, view));
  }

  // A camera that shows twice the world halves the rect on the screen.
  cam->orthographicSize = 800;
  RectTransform& r = Rect({0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto& view = r.owner().AddComponent<native::WebView>();
  EXPECT_EQ(Tolvane::InsetsForRect(r, *cam, view), (Insets{200, 400, 200, 400})) << Text(Tolvane::InsetsForRect(r, *cam, view));
}

TEST(WebviewInsets, CutTowardZeroAndDefinedForAnyInput) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float minX, minY, maxX, maxY, W, H, nativeW, nativeH;
    Insets insets;
  };
  const Case cases[] = {
      {"fractions", 100.7f, 50.9f, 900.2f, 750.5f, 1000, 1000, 1000, 1000, {249, 100, 50, 99}},
      {"negative fractions", -10.5f, 0, 1000, 1000, 1000, 1000, 1000, 1000, {0, -10, 0, 0}},
      {"no screen", 0, 0, 10, 10, 0, 0, 100, 100, {0, 0, 0, 0}},
      {"unbounded", -inf, nan, inf, 1e30f, 100, 100, 100, 100, {-2000000000, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Insets i = Tolvane::ComputeWebViewInsets(c.minX, c.minY, c.maxX, c.maxY, c.W, c.H, c.nativeW, c.nativeH);
    EXPECT_EQ(i, c.insets) << c.name << ": " << Text(i);
  }
}

TEST_F(WebviewTest, PlacedAndShownOnItsFirstFrameThenFollowsMoves) {
  RectTransform& r = Rect({0, .5f}, {.5f, 1}, {0, 0}, {0, 0});
  auto& b = Behaviour(r.owner());
  native::WebView& view = *b.webview;
  ASSERT_EQ(b.cam.get(), cam);
  Step();
  EXPECT_EQ(view.insets, (Insets{0, 0, 400, 800})) << Text(view.insets);
  EXPECT_EQ(view.insetUpdates, 1);
  EXPECT_TRUE(view.visible);
  ASSERT_EQ(view.transitions.size(), 1u);
  EXPECT_FALSE(view.transitions[0].fade);
  EXPECT_EQ(view.transitions[0].edge, 0);
  EXPECT_FLOAT_EQ(view.transitions[0].duration, 0.4f);
  EXPECT_EQ(view.backgroundColor.a, 0);
  EXPECT_FALSE(view.openLinksExternally);
  EXPECT_FALSE(view.backButtonEnabled);
  EXPECT_FALSE(view.zoomEnabled);
  EXPECT_FALSE(view.toolbarShown);

  Step(5);
  EXPECT_EQ(view.insetUpdates, 1);  // a rect that stays put is not placed again

  r.SetAnchoredPosition({100, -100});
  Step();
  EXPECT_EQ(view.insets, (Insets{100, 100, 300, 700})) << Text(view.insets);
  EXPECT_EQ(view.insetUpdates, 2);
  Step(5);
  EXPECT_EQ(view.insetUpdates, 2);

  // Moving the canvas moves the view with it.
  canvasObj->transform().SetPosition({0, 50, 0});
  Step();
  EXPECT_EQ(view.insets, (Insets{50, 100, 350, 700})) << Text(view.insets);

  b.SetVisible(false);
  EXPECT_FALSE(view.visible);
  b.LoadUrl("https://pages.test/a.html");
  EXPECT_EQ(view.loadedUrls, (std::vector<std::string>{"https://pages.test/a.html"}));
}

TEST_F(WebviewTest, WithoutTheTaggedCameraOrARectTheViewKeepsItsPlacement) {
  RectTransform& r = Rect({0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto& tagged = Behaviour(r.owner());
  tagged.cameraTag = "NoSuchCamera";  // too late: the camera was looked up on creation
  ASSERT_EQ(tagged.cam.get(), cam);

  cam->owner().SetTag("Untagged");
  SceneObject& other = SceneObject::CreateWithRect("Other");
  other.transform().SetParent(&canvasObj->transform(), false);
  auto& untagged = Behaviour(other);
  EXPECT_EQ(untagged.cam.get(), nullptr);
  // A plain object has no rectangle to follow.
  auto& plain = Behaviour(SceneObject::Create("Plain"));
  plain.cam = cam;
  Step(3);
  EXPECT_EQ(untagged.webview->insetUpdates, 0);
  EXPECT_TRUE(untagged.webview->visible);  // still shown, where the package put it
  EXPECT_EQ(plain.webview->insetUpdates, 0);
  EXPECT_EQ(tagged.webview->insetUpdates, 1);
}

}  // namespace
