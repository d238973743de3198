/*
 * Tests canvas scaling, picking, canvas groups, buttons, toggles and images by building small
 * object trees and reading the results back. The Rect helper places an object by its bottom-left
 * corner, so on the overlay canvas the picking coordinates are screen pixels. Picks go through an
 * event system made anew for each test, which reaches a canvas's graphics through that canvas's
 * caster. Settings are often changed in place within a test, so later checks depend on the earlier
 * changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/event_system.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/texture.h"
#include "engine/ui_canvas.h"
#include "engine/ui_graphics.h"
#include "engine/world.h"
#include "engine_testing/testing.h"

namespace {

using namespace engine;

class UiGraphicsTest : public engine::testing::WorldFixture {
 protected:
  SceneObject& Rect(const std::string& name, SceneObject* parent, Vector2 at, Vector2 size) {
    SceneObject& o = SceneObject::CreateWithRect(name);
    // The false keeps local values on attaching. The parent comes first so that the anchored
    // position set below is taken against it.
    if (parent) o.transform().SetParent(&parent->transform(), false);
    RectTransform& r = *o.rectTransform();
    // Both anchors and the pivot at the parent's bottom left make sizeDelta the whole size and the
    // anchored position the rect's own corner.
    r.SetAnchorMin({0, 0});
    r.SetAnchorMax({0, 0});
    r.SetPivot({0, 0});
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(at);
    return o;
  }
  // A screen-filling overlay canvas (1334 x 750) with a caster.
  SceneObject& Overlay(const std::string& name, int order = 0) {
    SceneObject& o = Rect(name, nullptr, {0, 0}, {1334, 750});
    o.AddComponent<Canvas>().sortingOrder = order;
    o.AddComponent<GraphicRayCaster>();
    return o;
  }
  std::vector<std::string> Picked(Vector2 at) {
    std::vector<std::string> out;
    for (const auto& h : es_->PickAll(at)) out.push_back(h.object ? h.object->name() : "?");
    return out;
  }
  void SetUp() override {
    WorldFixture::SetUp();
    es_ = &SceneObject::Create("EventSystem").AddComponent<EventSystem>();
  }
  EventSystem* es_ = nullptr;
};

TEST_F(UiGraphicsTest, ScalerFitsTheDesignSizeToTheScreen) {
  struct Case {
    int w, h;
    CanvasScaler::ScreenMatchMode mode;
    float match;
    Vector2 size;
    float scale;
  };
  using M = CanvasScaler::ScreenMatchMode;
  // Ratios are screen over design size. Expand takes the smaller: 2340 / 1334 = 1.754 against 1080
  // / 750 = 1.44 gives 1.44, and 2340 / 1.44 = 1625 units of width. Shrink takes the larger,
  // leaving 1080 / 1.754 = 615.69 of height. A match of 0.5 takes the geometric mean: sqrt(2 * 1)
  // = 1.414.
  const Case cases[] = {
      {1334, 750, M::Expand, 0, {1334, 750}, 1},
      {2340, 1080, M::Expand, 0, {1625, 750}, 1.44f},  // wide phone: height matches
      {1024, 768, M::Expand, 0, {1334, 1000.5f}, 1024.0f / 1334},  // tablet: width matches
      {2668, 750, M::MatchWidthOrHeight, 0.5f, {1334 * 1.4142135f, 750 / 1.4142135f}, 1.4142135f},
      {2340, 1080, M::Shrink, 0, {1334, 615.69f}, 2340.0f / 1334},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    world().app().screenWidth = c.w;
    world().app().screenHeight = c.h;
    SceneObject& o = Overlay("Root" + std::to_string(c.w));
    auto& scaler = o.AddComponent<CanvasScaler>();
    scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1334, 750};
    scaler.screenMatchMode = c.mode;
    scaler.matchWidthOrHeight = c.match;
    scaler.Apply();
    Vector2 size = o.rectTransform()->rect().size();
    EXPECT_NEAR(size.x, c.size.x, 0.05f);
    EXPECT_NEAR(size.y, c.size.y, 0.05f);
    EXPECT_NEAR(o.GetComponent<Canvas>()->scaleFactor, c.scale, 1e-4f);
    // The overlay covers the screen exactly.
    auto corners = o.rectTransform()->GetWorldCorners();
    EXPECT_NEAR(corners[0].x, 0, 0.05f);
    EXPECT_NEAR(corners[2].x, float(c.w), 0.05f);
    EXPECT_NEAR(corners[2].y, float(c.h), 0.05f);
    // Removed at once, so the next case starts without this canvas and its scaler.
    DestroyNow(o);
  }
}

TEST_F(UiGraphicsTest, ScalerFollowsAScreenChangeAndFillsACameraView) {
  SceneObject& camObj = SceneObject::Create("UICamera");
  auto& cam = camObj.AddComponent<Camera>();
  cam.orthographic = true;
  cam.orthographicSize = 3.75f;
  SceneObject& o = Rect("Root", nullptr, {0, 0}, {10, 10});
  auto& canvas = o.AddComponent<Canvas>();
  canvas.renderMode = RenderMode::ScreenSpaceCamera;
  canvas.worldCamera = Ref<Camera>(&cam);
  canvas.planeDistance = 100;
  auto& scaler = o.AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler.referenceResolution = {1334, 750};
  scaler.screenMatchMode = CanvasScaler::ScreenMatchMode::Expand;
  scaler.Apply();
  // uiScale: world units per canvas unit = 2 x orthographic size / 750.
  EXPECT_NEAR(o.transform().lossyScale().y, 0.01f, 1e-6f);
  EXPECT_NEAR(o.transform().position().z, 100, 1e-4f);
  world().app().screenWidth = 2340;
  world().app().screenHeight = 1080;
  // Apply isn't called again: the frame itself has to notice the new screen size. The canvas
  // widens to 2340 / 1.44 = 1625 units but stays 750 high in the same 7.5-unit view, so its world
  // scale doesn't move.
  Step();
  EXPECT_NEAR(o.rectTransform()->rect().width, 1625, 0.05f);
  EXPECT_NEAR(o.transform().lossyScale().y, 0.01f, 1e-6f);
}

TEST_F(UiGraphicsTest, PickingHonoursMasksGroupsAndCasterSwitches) {
  SceneObject& root = Overlay("Root", 0);
  SceneObject& panel = Rect("Panel", &root, {100, 100}, {200, 200});
  // The mask covers 100 to 300 in both directions, while Wide runs from x = 100 to 500; x = 350 is
  // therefore on the image and outside the mask.
  panel.AddComponent<RectMask2D>();
  // Sticks out of the mask on the right: its outer half can't be touched.
  Rect("Wide", &panel, {0, 0}, {400, 50}).AddComponent<Image>();
  SceneObject& grouped = Rect("Grouped", &root, {600, 100}, {100, 100});
  grouped.AddComponent<Image>();
  auto& group = grouped.AddComponent<CanvasGroup>();
  SceneObject& nested = Rect("Nested", &root, {900, 100}, {100, 100});
  auto& nestedCanvas = nested.AddComponent<Canvas>();
  nestedCanvas.overrideSorting = true;
  nestedCanvas.sortingOrder = 5;
  auto& nestedCaster = nested.AddComponent<GraphicRayCaster>();
  Rect("NestedImage", &nested, {0, 0}, {100, 100}).AddComponent<Image>();
  SceneObject& back = Rect("Back", &root, {1100, 100}, {100, 100});
  back.AddComponent<Image>();
  back.transform().SetLocalEulerAngles({0, 180, 0});
  // Turned half round, the rect extends left from its pivot, so a pivot at 1200 puts it over 1100
  // to 1200 again, showing its back.
  back.rectTransform()->SetAnchoredPosition({1200, 100});  // flipped about its left edge

  EXPECT_EQ(Picked({150, 120}), std::vector<std::string>{"Wide"});
  EXPECT_TRUE(Picked({350, 120}).empty()) << "clipped by the mask";
  EXPECT_EQ(Picked({650, 150}), std::vector<std::string>{"Grouped"});
  group.blocksRaycasts = false;
  EXPECT_TRUE(Picked({650, 150}).empty());
  // blocksRaycasts is still false here; a disabled group has no say.
  group.SetEnabled(false);
  EXPECT_EQ(Picked({650, 150}), std::vector<std::string>{"Grouped"});
  EXPECT_EQ(Picked({950, 150}), std::vector<std::string>{"NestedImage"});
  // The root's caster stays on, yet it doesn't take over the nested canvas's graphics.
  nestedCaster.SetEnabled(false);
  EXPECT_TRUE(Picked({950, 150}).empty()) << "a nested canvas needs its own caster";
  EXPECT_TRUE(Picked({1150, 150}).empty()) << "seen from behind";
  root.GetComponent<GraphicRayCaster>()->ignoreReversedGraphics = false;
  EXPECT_EQ(Picked({1150, 150}), std::vector<std::string>{"Back"});
}

TEST_F(UiGraphicsTest, CanvasGroupAlphaAndInteractableRunDownTheTree) {
  SceneObject& a = SceneObject::CreateWithRect("A");
  SceneObject& b = SceneObject::CreateWithRect("B");
  SceneObject& c = SceneObject::CreateWithRect("C");
  b.transform().SetParent(&a.transform(), false);
  c.transform().SetParent(&b.transform(), false);
  a.AddComponent<CanvasGroup>().alpha = 0.5f;
  auto& gb = b.AddComponent<CanvasGroup>();
  gb.alpha = 0.5f;
  // C has no group of its own: 0.5 from B times 0.5 from A. With ignoreParentGroups on B the walk
  // ends there and leaves 0.5.
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(c), 0.25f);
  gb.ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(c), 0.5f);
  a.GetComponent<CanvasGroup>()->interactable = false;
  EXPECT_TRUE(CanvasGroup::InteractableAt(c)) << "b ignores its parents";
  gb.ignoreParentGroups = false;
  EXPECT_FALSE(CanvasGroup::InteractableAt(c));
}

TEST_F(UiGraphicsTest, ButtonsAndTogglesHonourInteractableAndGroups) {
  SceneObject& root = Overlay("Root");
  SceneObject& bo = Rect("Button", &root, {0, 0}, {10, 10});
  auto& image = bo.AddComponent<Image>();
  auto& button = bo.AddComponent<Button>();
  button.targetGraphic = Ref<Graphic>(&image);
  button.ApplyState();
  std::vector<std::string> log;
  int first = button.onClick.AddListener([&] { log.push_back("a"); });
  // Adding a listener must not disturb the click in progress. The second click runs the one added
  // by the first and adds another, which has to wait in turn, so the log holds a single "late".
  button.onClick.AddListener([&] {
    log.push_back("b");
    button.onClick.AddListener([&] { log.push_back("late"); });  // from the next click on
  });
  button.Click();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  button.onClick.RemoveListener(first);
  log.clear();
  button.Click();
  EXPECT_EQ(log, (std::vector<std::string>{"b", "late"}));
  button.Press();
  EXPECT_EQ(image.color, button.pressedColor);
  button.Release();
  EXPECT_EQ(image.color, button.normalColor);
  auto& group = bo.AddComponent<CanvasGroup>();
  group.interactable = false;
  button.ApplyState();
  EXPECT_EQ(image.color, button.disabledColor);
  log.clear();
  button.Click();
  EXPECT_TRUE(log.empty()) << "a group made it non-interactable";

  SceneObject& go = Rect("Group", &root, {0, 0}, {10, 10});
  auto& tg = go.AddComponent<ToggleGroup>();
  tg.allowSwitchOff = false;
  std::vector<Toggle*> toggles;
  std::vector<std::string> changes;
  for (int i = 0; i < 3; ++i) {
    // The toggles are only made children of the group's object; nothing else here ties them to it.
    auto& t = Rect("T" + std::to_string(i), &go, {0, 0}, {10, 10}).AddComponent<Toggle>();
    t.onValueChanged.AddListener([&changes, i](bool on) { changes.push_back(std::to_string(i) + (on ? "+" : "-")); });
    toggles.push_back(&t);
  }
  toggles[0]->Click();
  toggles[2]->Click();
  toggles[2]->Click();  // the group keeps one on
  // The old toggle goes off before the new one comes on, and the third click reports nothing.
  EXPECT_EQ(changes, (std::vector<std::string>{"0+", "0-", "2+"}));
  EXPECT_TRUE(toggles[2]->isOn);
  // Silent for both sides: T2 goes off because the group keeps a single toggle on, but neither
  // change is reported, so the count stays at 3.
  toggles[1]->SetIsOnWithoutNotify(true);
  EXPECT_FALSE(toggles[2]->isOn);
  EXPECT_EQ(changes.size(), 3u);
}

TEST_F(UiGraphicsTest, ImageFillAndNativeSize) {
  auto& image = Rect("Image", nullptr, {0, 0}, {10, 10}).AddComponent<Image>();
  struct Case {
    float in, out;
  };
  // NaN is a case of its own because every ordering comparison with it is false, so a limit check
  // alone can let it through.
  for (Case c : {Case{0.25f, 0.25f}, Case{-1, 0}, Case{2, 1}, Case{NAN, 0}}) {
    image.SetFillAmount(c.in);
    EXPECT_EQ(image.fillAmount(), c.out);
  }
  image.SetNativeSize();  // no sprite: unchanged
  EXPECT_EQ(image.rectTransform()->sizeDelta(), Vector2(10, 10));
  auto tex = Texture2D::Create("icons", 64, 32);
  auto sprite = Sprite::Create("gold", tex, {8, 4, 24, 20});
  ASSERT_TRUE(sprite);
  image.sprite = sprite;
  // Fixes 3 as the number behind Filled, so renumbering the enum fails here.
  image.imageType = static_cast<Image::Type>(3);
  EXPECT_EQ(image.imageType, Image::Type::Filled);
  image.SetNativeSize();
  EXPECT_EQ(image.rectTransform()->sizeDelta(), Vector2(24, 20));
  // The near edges are 8 / 64 and 4 / 32, the far ones (8 + 24) / 64 and (4 + 20) / 32.
  EXPECT_EQ(sprite->outerUV(), Vector4(0.125f, 0.125f, 0.5f, 0.75f));
}

TEST_F(UiGraphicsTest, RenderNowIsCounted) {
  auto& cam = SceneObject::Create("Cam").AddComponent<Camera>();
  cam.RenderNow();
  cam.RenderNow();
  EXPECT_EQ(cam.renderNowCount(), 2);
}

}  // namespace
