/*
 * Tests rect layout, picking and camera mapping against numbers that can be worked out by hand.
 * Helpers build rects from anchors, pivot, position and size and put boxes and canvases on them;
 * on an overlay canvas, or with an orthographic camera of size 375 on the 750-pixel-high screen,
 * one world unit is one pixel. Several tests are tables whose steps run in order on the same
 * objects, because the event system and the camera keep results between calls and must notice what
 * changed. The last part compares the camera with matrices made afresh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/event_system.h"
#include "engine/rect_transform.h"
#include "engine/resources.h"
#include "engine/scene_object.h"
#include "engine/ui_canvas.h"
#include "engine_testing/testing.h"

namespace {

using engine::Canvas;
using engine::EventSystem;
using engine::Graphic;
using engine::Rect;
using engine::RectTransform;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;


class UiTest : public engine::testing::WorldFixture {
 protected:
  RectTransform& Ui(const std::string& name, SceneObject* parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                    Vector2 anchored, Vector2 size) {
    SceneObject& o = SceneObject::CreateWithRect(name);
    // Attached before the layout is set: re-parenting keeps the local position and works out the
    // anchored position anew, so attaching at the end would change the value given here.
    if (parent) o.transform().SetParent(&parent->transform(), false);
    RectTransform& r = *o.rectTransform();
    r.SetAnchorMin(anchorMin);
    r.SetAnchorMax(anchorMax);
    r.SetPivot(pivot);
    r.SetSizeDelta(size);
    r.SetAnchoredPosition(anchored);
    return r;
  }
  // A graphic with its bottom-left corner at `at`, in a parent whose rect starts at the parent's origin or
  // (for the screen-filling canvas) at the screen's bottom left.
  Graphic& Box(const std::string& name, SceneObject& parent, Vector2 at, Vector2 size) {
    // Anchors and pivot at zero make the anchored position the box's lower left corner and
    // sizeDelta its full size.
    RectTransform& r = Ui(name, &parent, {0, 0}, {0, 0}, {0, 0}, at, size);
    return r.owner().AddComponent<Graphic>();
  }
  // An overlay canvas covering the screen (world units are pixels).
  SceneObject& OverlayCanvas(const std::string& name, int order = 0) {
    // The pivot is in the middle, so placing it at (667, 375), half of 1334 x 750, makes the rect
    // run from (0, 0) to the screen's top right. In local terms it starts at (-667, -375), but a
    // box's anchors count from that corner.
    RectTransform& r = Ui(name, nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {667, 375}, {1334, 750});
    auto& c = r.owner().AddComponent<Canvas>();
    c.sortingOrder = order;
    r.owner().AddComponent<engine::GraphicRayCaster>();
    return r.owner();
  }
  EventSystem& Events() { return SceneObject::Create("EventSystem").AddComponent<EventSystem>(); }
  std::vector<std::string> Names(const std::vector<engine::RaycastResult>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.object ? h.object->name() : "?");
    return out;
  }
};

TEST_F(UiTest, RectFromAnchorsAndPivot) {
  RectTransform& parent = Ui("parent", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
  ASSERT_EQ(parent.rect(), Rect(-100, -50, 200, 100));
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    Rect rect;
    Vector2 local, offsetMin, offsetMax;
  };
  // Size is the anchor span times the parent's size plus sizeDelta, and the rect starts at minus
  // pivot times size. In the stretch case the width is 200 - 20 = 180, starting at -90. offsetMin
  // is the anchored position less pivot times sizeDelta, 0 + 0.5 * 20 = 10, and offsetMax is
  // offsetMin plus sizeDelta, 10 - 20 = -10. For the top band, the parent's top at 50 less 10
  // gives local y = 40.
  const Case cases[] = {
      {"centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 20}, {40, 30}, {-20, -15, 40, 30}, {10, 20}, {-10, 5}, {30, 35}},
      {"stretch", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -10}, {-90, -45, 180, 90}, {0, 0}, {10, 5}, {-10, -5}},
      {"bottom left", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {50, 20}, {0, 0, 50, 20}, {-95, -45}, {5, 5}, {55, 25}},
      {"top right", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {30, 30}, {-30, -30, 30, 30}, {95, 45}, {-35, -35}, {-5, -5}},
      {"top band", {0, 1}, {1, 1}, {.5f, 1}, {0, -10}, {0, 20}, {-100, -20, 200, 20}, {0, 40}, {0, -30}, {0, -10}},
  };
  for (const Case& c : cases) {
    RectTransform& r = Ui(c.name, &parent.owner(), c.anchorMin, c.anchorMax, c.pivot, c.anchored, c.sizeDelta);
    EXPECT_EQ(r.rect(), c.rect) << c.name << " " << r.rect().ToString();
    EXPECT_EQ(Vector2(r.localPosition().x, r.localPosition().y), c.local) << c.name;
    EXPECT_EQ(r.offsetMin(), c.offsetMin) << c.name;
    EXPECT_EQ(r.offsetMax(), c.offsetMax) << c.name;
  }
}

TEST_F(UiTest, ChildrenFollowTheirAnchorsAndMovesKeepLocalValues) {
  RectTransform& parent = Ui("parent", nullptr, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100});
  // The parent now spans x 400 to 600 and y 250 to 350 in the world, so the corner at offset (5,
  // 5) starts at (405, 255).
  parent.SetPosition({500, 300, 0});
  RectTransform& stretch = Ui("stretch", &parent.owner(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -10});
  RectTransform& corner = Ui("corner", &parent.owner(), {0, 0}, {0, 0}, {0, 0}, {5, 5}, {50, 20});
  RectTransform& inner = Ui("inner", &stretch.owner(), {1, 0}, {1, 0}, {1, 0}, {0, 0}, {10, 10});
  auto corners = corner.GetWorldCorners();
  EXPECT_EQ(corners[0], Vector3(405, 255, 0));  // bottom left, then clockwise
  EXPECT_EQ(corners[1], Vector3(405, 275, 0));
  EXPECT_EQ(corners[2], Vector3(455, 275, 0));
  EXPECT_EQ(corners[3], Vector3(455, 255, 0));
  EXPECT_EQ(inner.localPosition(), Vector3(90, -45, 0));

  // The parent's left edge goes from -100 to -200. The stretched child widens to 400 - 20 = 380
  // and its right edge moves to 190, where inner follows; corner keeps its offset of 5 and so gets
  // local x = -195.
  parent.SetSizeDelta({400, 100});
  EXPECT_EQ(stretch.rect().size(), Vector2(380, 90));
  EXPECT_EQ(corner.anchoredPosition(), Vector2(5, 5));
  EXPECT_EQ(corner.localPosition(), Vector3(-195, -45, 0));
  EXPECT_EQ(inner.localPosition(), Vector3(190, -45, 0));  // two levels down

  // The width asked for is the final one: with anchors spanning 400, sizeDelta becomes 150 - 400 =
  // -250.
  stretch.SetSizeOnAxis(engine::RectAxis::Horizontal, 150);
  EXPECT_EQ(stretch.sizeDelta(), Vector2(-250, -10));
  EXPECT_EQ(stretch.rect().width, 150);

  // Moving the lower left by (-5, -5) with the opposite corner fixed adds 5 to each side: 50 x 20
  // becomes 55 x 25.
  corner.SetOffsetMin({0, 0});  // the far edges stay
  EXPECT_EQ(corner.offsetMax(), Vector2(55, 25));
  EXPECT_EQ(corner.sizeDelta(), Vector2(55, 25));
  EXPECT_EQ(corner.anchoredPosition(), Vector2(0, 0));

  // The anchor point is the parent's corner (-200, -50), so the anchored position becomes (-180 +
  // 200, -40 + 50) = (20, 10). z has no part in the layout and stays as given.
  corner.SetLocalPosition({-180, -40, 7});
  EXPECT_EQ(corner.anchoredPosition(), Vector2(20, 10));
  EXPECT_EQ(corner.localPosition().z, 7);

  // Re-parenting keeps local values; the anchored position is that of the new parent.
  RectTransform& other = Ui("other", nullptr, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100});
  // The new parent's corner is at (-50, -50), and -180 + 50 = -130 while -40 + 50 = 10.
  corner.SetParent(&other, false);
  EXPECT_EQ(corner.localPosition(), Vector3(-180, -40, 7));
  EXPECT_EQ(corner.anchoredPosition(), Vector2(-130, 10));

  // A copy has the same rect under the same parent.
  auto copy = engine::Instantiate(stretch.owner(), &parent);
  RectTransform* cr = copy->rectTransform();
  ASSERT_NE(cr, nullptr);
  EXPECT_EQ(cr->rect(), stretch.rect());
  EXPECT_EQ(cr->anchoredPosition(), stretch.anchoredPosition());
  ASSERT_NE(cr->FindChild("inner"), nullptr);
  EXPECT_EQ(cr->FindChild("inner")->localPosition(), inner.localPosition());

  EXPECT_EQ(SceneObject::Create("plain").rectTransform(), nullptr);
  // A rect transform takes the place of the plain transform when the object is made; it can't be
  // put onto an existing object by name.
  EXPECT_EQ(SceneObject::Create("plain").AddComponentByName("engine.RectTransform"), nullptr);
}

TEST_F(UiTest, TemplatesNameTheirRectTransforms) {
  // The rect transform stands in the component list like any other component, yet it must end up
  // as the object's one transform. Object 3 shows that a child of a rect object doesn't become one
  // itself.
  auto tmpl = engine::TemplateAsset::FromJson(R"({"format":"engine-scene/1","kind":"template","objects":[
      {"id":1,"name":"page","components":[{"type":"engine.RectTransform"},{"type":"engine.Canvas"}]},
      {"id":2,"parent":1,"name":"label","transform":{"position":[3,4,0]},"components":[{"type":"engine.RectTransform"}]},
      {"id":3,"parent":1,"name":"plain"}]})");
  ASSERT_NE(tmpl, nullptr);
  auto page = engine::Instantiate(*tmpl->root());
  ASSERT_TRUE(page);
  ASSERT_NE(page->rectTransform(), nullptr);
  RectTransform* label = page->transform().FindChild("label")->owner().rectTransform();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->anchoredPosition(), Vector2(3, 4));
  EXPECT_EQ(page->transform().FindChild("plain")->owner().rectTransform(), nullptr);
  EXPECT_EQ(page->GetComponents<engine::Transform>().size(), 1u);
}

TEST_F(UiTest, PickingOrder) {
  EventSystem& events = Events();
  SceneObject& canvas = OverlayCanvas("canvas");
  Box("back", canvas, {0, 0}, {400, 400});
  Graphic& front = Box("front", canvas, {100, 100}, {200, 200});
  Box("icon", front.owner(), {50, 50}, {20, 20});
  // This box and the next three cover (0, 0) to (400, 400) as later siblings, but each has one
  // reason to be skipped: no target, inactive, scaled to zero width, disabled. None of them may
  // appear in the lists below.
  Box("ghost", canvas, {0, 0}, {400, 400}).raycastTarget = false;
  Box("hidden", canvas, {0, 0}, {400, 400}).owner().SetActive(false);
  Box("flat", canvas, {0, 0}, {400, 400}).transform().SetLocalScale({0, 1, 1});
  Box("off", canvas, {0, 0}, {400, 400}).SetEnabled(false);
  // A nested canvas sorting above its parent, with its own caster.
  RectTransform& popupRect = Ui("popup", &canvas, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1334, 750});
  auto& popup = popupRect.owner().AddComponent<Canvas>();
  popup.overrideSorting = true;
  popup.sortingOrder = 5;
  popupRect.owner().AddComponent<engine::GraphicRayCaster>();
  Box("dialog", popupRect.owner(), {120, 120}, {100, 100});

  struct Case {
    Vector2 at;
    std::vector<std::string> hits;
  };
  // front spans 100 to 300, icon 150 to 170 inside it, and dialog 120 to 220. At (160, 160) all of
  // these are hit: the higher canvas first, then a child before its parent and later siblings
  // before earlier ones. At (300, 300) front has ended, while back runs on to 400.
  const Case cases[] = {
      {{160, 160}, {"dialog", "icon", "front", "back"}},
      {{130, 130}, {"dialog", "front", "back"}},
      {{110, 110}, {"front", "back"}},
      {{50, 50}, {"back"}},
      {{300, 300}, {"back"}},  // max edges are outside
      {{500, 500}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Names(events.PickAll(c.at)), c.hits) << c.at.x << ", " << c.at.y;

  // Sorting orders compare whole canvases, so the hits of one canvas stay together and dialog
  // drops behind even back.
  canvas.GetComponent<Canvas>()->sortingOrder = 9;  // now the parent canvas sorts above the popup
  EXPECT_EQ(Names(events.PickAll({160, 160})), (std::vector<std::string>{"icon", "front", "back", "dialog"}));
  // Without the override the nested canvas takes the order of the canvas it is in, and its own 5
  // has no effect.
  popup.overrideSorting = false;
  EXPECT_EQ(popup.sortingOrderInEffect(), 9);
  EXPECT_EQ(&popup.rootCanvas(), canvas.GetComponent<Canvas>());

  // A lower overlay canvas comes after, and a disabled caster picks nothing.
  SceneObject& low = OverlayCanvas("low", -1);
  Box("under", low, {0, 0}, {400, 400});
  EXPECT_EQ(Names(events.PickAll({50, 50})), (std::vector<std::string>{"back", "under"}));
  low.GetComponent<engine::GraphicRayCaster>()->SetEnabled(false);
  EXPECT_EQ(Names(events.PickAll({50, 50})), (std::vector<std::string>{"back"}));
}

TEST_F(UiTest, CameraCanvasesPickNearerFirst) {
  EventSystem& events = Events();
  SceneObject& camObj = SceneObject::Create("UICamera");
  auto& cam = camObj.AddComponent<engine::Camera>();
  auto camCanvas = [&](const std::string& name, float z) {
    RectTransform& r = Ui(name, nullptr, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10});
    r.SetLocalPosition({0, 0, z});
    auto& c = r.owner().AddComponent<Canvas>();
    c.renderMode = engine::RenderMode::ScreenSpaceCamera;
    c.worldCamera = &cam;
    r.owner().AddComponent<engine::GraphicRayCaster>();
    Ui(name + "/panel", &r.owner(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}).owner().AddComponent<Graphic>();
  };
  // Made out of order and with equal sorting orders, so the result must come from the distance
  // along the ray. The canvas at z = -10 is behind the camera at the origin and gives no hit.
  camCanvas("far", 20);
  camCanvas("near", 10);
  camCanvas("behind", -10);
  auto hits = events.PickAll({667, 375});  // the screen centre
  ASSERT_EQ(Names(hits), (std::vector<std::string>{"near/panel", "far/panel"}));
  EXPECT_NEAR(hits[0].distance, 10, 1e-3);
  EXPECT_NEAR(hits[1].distance, 20, 1e-3);
  EXPECT_TRUE(engine::ApproxEqual(hits[0].worldPosition, Vector3(0, 0, 10)));
  EXPECT_TRUE(Names(events.PickAll({0, 0})).empty());  // the corner ray passes outside the 10 × 10 panels
}

// Picking keeps what it learnt between picks; every kind of change after a pick shows in the next.
TEST_F(UiTest, PicksFollowEveryChangeMadeAfterAPick) {
  EventSystem& events = Events();
  SceneObject& camObj = SceneObject::Create("UICamera");
  camObj.transform().SetPosition({0, 0, -100});
  auto& cam = camObj.AddComponent<engine::Camera>();
  cam.orthographic = true;
  cam.orthographicSize = 375;  // one world unit a pixel
  RectTransform& root = Ui("root", nullptr, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {1334, 750});
  auto& rootCanvas = root.owner().AddComponent<Canvas>();
  rootCanvas.renderMode = engine::RenderMode::ScreenSpaceCamera;
  rootCanvas.worldCamera = &cam;
  root.owner().AddComponent<engine::GraphicRayCaster>();
  // Boxes in a panel filling the root, whose rect starts at the screen's bottom left.
  SceneObject& panel = Ui("panel", &root.owner(), {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}).owner();
  panel.rectTransform()->SetPivot({0, 0});
  panel.rectTransform()->SetAnchoredPosition({0, 0});
  Graphic& a = Box("a", panel, {100, 100}, {100, 100});
  Graphic& b = Box("b", panel, {150, 150}, {100, 100});
  // Order 50 puts this canvas ahead of the camera canvas until a step lowers it to -1; it stays
  // empty until c is added.
  SceneObject& top = OverlayCanvas("top", 50);
  Graphic* c = nullptr;

  struct Step {
    const char* what;
    std::function<void()> change;
    Vector2 at;
    std::vector<std::string> hits;
  };
  // Steps build on each other. Grown to 600 x 400 from (100, 100), a reaches (610, 410), under b
  // at (600, 400). With the panel 100 to the left both meet at (510, 410); with it back, b starts
  // at 600 again. Turned 45 degrees about its corner, a has the point (110, 102) at about (8.5,
  // -5.7), below its edge, and (100, 400) at (212, 212), inside. At twice the camera size a pixel
  // spans two units, which puts (110, 102) far to the left of a.
  const std::vector<Step> steps = {
      {"first pick", [] {}, {160, 160}, {"b", "a"}},
      {"b moved away", [&] { b.rectTransform()->SetAnchoredPosition({600, 400}); }, {160, 160}, {"a"}},
      {"b where it went", [] {}, {610, 410}, {"b"}},
      {"a grown", [&] { a.rectTransform()->SetSizeDelta({600, 400}); }, {610, 410}, {"b", "a"}},
      {"a drawn last", [&] { a.transform().MoveToLast(); }, {610, 410}, {"a", "b"}},
      {"the panel moved", [&] { panel.rectTransform()->SetAnchoredPosition({-100, 0}); }, {510, 410}, {"a", "b"}},
      {"the panel back", [&] { panel.rectTransform()->SetAnchoredPosition({0, 0}); }, {510, 410}, {"a"}},
      {"a off", [&] { a.SetEnabled(false); }, {610, 410}, {"b"}},
      {"a on, b inactive", [&] { a.SetEnabled(true); b.owner().SetActive(false); }, {610, 410}, {"a"}},
      {"a not a target", [&] { a.raycastTarget = false; }, {610, 410}, {}},
      {"a a target again", [&] { a.raycastTarget = true; }, {610, 410}, {"a"}},
      {"a turned about z", [&] { a.transform().SetLocalEulerAngles({0, 0, 45}); }, {110, 102}, {}},
      {"a inside its turned rect", [] {}, {100, 400}, {"a"}},
      {"a upright", [&] { a.transform().SetLocalEulerAngles({0, 0, 0}); }, {110, 102}, {"a"}},
      {"the camera zoomed out", [&] { cam.orthographicSize = 750; }, {110, 102}, {}},
      {"the camera back", [&] { cam.orthographicSize = 375; }, {110, 102}, {"a"}},
      {"a box on the top canvas", [&] { c = &Box("c", top, {100, 100}, {10, 10}); }, {105, 105}, {"c", "a"}},
      {"the top canvas below", [&] { top.GetComponent<Canvas>()->sortingOrder = -1; }, {105, 105}, {"a", "c"}},
      {"c destroyed", [&] { engine::DestroyNow(c->owner()); }, {105, 105}, {"a"}},
      {"a's canvas caster off", [&] { root.owner().GetComponent<engine::GraphicRayCaster>()->SetEnabled(false); },
       {105, 105}, {}},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(Names(events.PickAll(s.at)), s.hits) << s.what;
  }
}

// Screen points of world points, and a canvas rect's corners in pixels through its root canvas's camera.
TEST_F(UiTest, CamerasMapWorldPointsToScreenPixels) {
  SceneObject& camObj = SceneObject::Create("UICamera");
  auto& cam = camObj.AddComponent<engine::Camera>();
  cam.orthographic = true;
  cam.orthographicSize = 375;  // one world unit per pixel on the 1334 × 750 screen
  camObj.transform().SetPosition({0, 0, -10});
  struct Case {
    const char* name;
    Rect viewport;
    Vector3 world, screen, viewportPoint;
  };
  // The camera stands at z = -10, so depth is world z + 10: 15 for z = 5, and -10 for the point
  // behind. In the half viewport x = 333.5 is the right edge, pixel 667 + 667 = 1334, and y is
  // (187.5 / 375 + 1) / 2 = 0.75 of 750.
  const Case cases[] = {
      {"centre", {0, 0, 1, 1}, {0, 0, 0}, {667, 375, 10}, {.5f, .5f, 10}},
      {"bottom left", {0, 0, 1, 1}, {-667, -375, 5}, {0, 0, 15}, {0, 0, 15}},
      {"top right", {0, 0, 1, 1}, {667, 375, 0}, {1334, 750, 10}, {1, 1, 10}},
      {"behind", {0, 0, 1, 1}, {0, 0, -20}, {667, 375, -10}, {.5f, .5f, -10}},
      // A right-half viewport: half the world width in half the pixels, from the screen's middle.
      {"half viewport", {.5f, 0, .5f, 1}, {333.5f, 187.5f, 0}, {1334, 562.5f, 10}, {1, .75f, 10}},
  };
  for (const Case& c : cases) {
    cam.viewport = c.viewport;
    EXPECT_TRUE(engine::ApproxEqual(cam.WorldToScreen(c.world), c.screen, 1e-3f))
        << c.name << " " << cam.WorldToScreen(c.world).ToString();
    EXPECT_TRUE(engine::ApproxEqual(cam.WorldToViewport(c.world), c.viewportPoint, 1e-5f)) << c.name;
  }
  cam.viewport = {0, 0, 1, 1};

  // A perspective camera, turned: screen points of points on its rays are where the rays started.
  cam.orthographic = false;
  camObj.transform().SetRotation(engine::Quaternion::Euler(10, 30, 0));
  // Any depth along the ray must give back the same pixel; 50 is just a distance ahead of the
  // camera. Off-centre points under a turned camera show mix-ups of axis or sign that the centre
  // would hide.
  for (Vector2 screen : {Vector2(667, 375), Vector2(0, 0), Vector2(1200, 100), Vector2(30, 700)}) {
    const Vector3 p = cam.WorldToScreen(cam.ScreenRay(screen).GetPoint(50));
    EXPECT_NEAR(p.x, screen.x, 1e-2f) << screen.x << ", " << screen.y;
    EXPECT_NEAR(p.y, screen.y, 1e-2f) << screen.x << ", " << screen.y;
  }
  const Vector3 ahead = camObj.transform().position() + camObj.transform().forward() * 40;
  // Depth is measured along the camera's forward direction and keeps its sign, so 40 behind gives
  // -40.
  EXPECT_NEAR(cam.WorldToScreen(ahead).z, 40, 1e-3f);
  EXPECT_NEAR(cam.WorldToScreen(camObj.transform().position() - camObj.transform().forward() * 40).z, -40, 1e-3f);
  // On the camera plane there is no projection: the result stays finite.
  const Vector3 side = cam.WorldToScreen(camObj.transform().position() + camObj.transform().right() * 3);
  EXPECT_TRUE(std::isfinite(side.x) && std::isfinite(side.y));

  // A panel in a camera canvas: its corners through the root canvas's camera, in pixels.
  cam.orthographic = true;
  camObj.transform().SetRotation(engine::Quaternion::identity);
  RectTransform& root = Ui("canvas", nullptr, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {1334, 750});
  auto& canvas = root.owner().AddComponent<Canvas>();
  canvas.renderMode = engine::RenderMode::ScreenSpaceCamera;
  canvas.worldCamera = &cam;
  RectTransform& group = Ui("group", &root.owner(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
  // A canvas in between, given no camera of its own: rootCanvas has to climb past it to the one
  // that has the camera.
  auto& inner = group.owner().AddComponent<Canvas>();
  RectTransform& panel = Ui("panel", &group.owner(), {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50});
  ASSERT_EQ(&inner.rootCanvas(), &canvas);
  ASSERT_EQ(inner.rootCanvas().worldCamera.get(), &cam);
  const auto corners = panel.GetWorldCorners();
  // The panel hangs from the top left: x = 10 and top = 750 - 20 = 730, then 100 wide and 50 high,
  // down to 680. Corners run clockwise from the bottom left.
  const Vector2 expected[] = {{10, 680}, {10, 730}, {110, 730}, {110, 680}};
  for (int i = 0; i < 4; ++i) {
    const Vector3 p = inner.rootCanvas().worldCamera->WorldToScreen(corners[i]);
    EXPECT_TRUE(engine::ApproxEqual(Vector2(p.x, p.y), expected[i], 1e-3f)) << i << " " << p.ToString();
  }
}

TEST_F(UiTest, PointerOverUiFollowsAScriptedTouch) {
  SceneObject& canvas = OverlayCanvas("canvas");
  Graphic& button = Box("button", canvas, {0, 0}, {400, 400});
  EventSystem& events = Events();
  engine::testing::InputScript script(world());
  // The frame numbers count from the start of the script, not from the event before, so each Step
  // below plays one entry.
  script.After(0).TouchDown(3, {100, 100}).After(1).TouchMove(3, {600, 600}).After(2).TouchUp(3).After(3).MouseMove(
      {100, 100});

  Step();
  EXPECT_TRUE(events.PointerOverUi(3));
  EXPECT_EQ(events.pointer(3)->pointerEnter.get(), &button.owner());
  EXPECT_FALSE(events.PointerOverUi(engine::kMousePointerId));  // no mouse while a finger is down
  Step();
  EXPECT_FALSE(events.PointerOverUi(3));
  // Off the box but still down: the pointer lives on with nothing under it until the finger is
  // lifted.
  EXPECT_NE(events.pointer(3), nullptr);
  Step();
  EXPECT_FALSE(events.PointerOverUi(3));  // lifted
  EXPECT_EQ(events.pointer(3), nullptr);
  Step();
  EXPECT_TRUE(events.PointerOverUi(engine::kMousePointerId));
  EXPECT_EQ(EventSystem::current(), &events);
  events.SetEnabled(false);
  EXPECT_EQ(EventSystem::current(), nullptr);
}

// A pointer that stays put is not picked again while nothing changes, yet every change the
// world stamps or the casters' keys cover shows in the next frame.
TEST_F(UiTest, AStillPointerSeesEveryChangeOfTheWorld) {
  SceneObject& low = OverlayCanvas("low", 0);
  SceneObject& high = OverlayCanvas("high", 5);
  Graphic& under = Box("under", low, {0, 0}, {400, 400});
  Graphic& over = Box("over", high, {0, 0}, {200, 200});
  EventSystem& events = Events();
  engine::testing::InputScript script(world());
  script.After(0).MouseMove({100, 100});
  // Runs one frame and names what the mouse pointer is over after it. The pointer itself isn't
  // moved again, so a new answer can only come from the change.
  auto enter = [&] {
    Step();
    const engine::PointerEventData* p = events.pointer(engine::kMousePointerId);
    return p && p->pointerEnter ? p->pointerEnter->name() : std::string("nothing");
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    std::string over;
  };
  // Changing raycastTarget doesn't ask for a new pick by itself, while a placement does, even one
  // to the same position; that is why the cases pair the two. sortingOrder and the casters'
  // enabled state need no such nudge. A direct PickAll, by contrast, sees raycastTarget right
  // away, as the test of changes after a pick shows. over is gone after its own case and high
  // after the last but one, so later cases mustn't touch them.
  const std::vector<Case> cases = {
      {"first frame", [] {}, "over"},
      {"nothing changed", [] {}, "over"},
      {"over no target, the pointer still: the last pick stands", [&] { over.raycastTarget = false; }, "over"},
      {"something placed: picked again", [&] { under.rectTransform()->SetAnchoredPosition({0, 0}); }, "under"},
      {"over a target again", [&] {
         over.raycastTarget = true;
         under.rectTransform()->SetAnchoredPosition({0, 0});
       }, "over"},
      {"the high canvas sorted below", [&] { high.GetComponent<Canvas>()->sortingOrder = -1; }, "under"},
      {"and above again", [&] { high.GetComponent<Canvas>()->sortingOrder = 5; }, "over"},
      {"over moved away", [&] { over.rectTransform()->SetAnchoredPosition({500, 500}); }, "under"},
      {"over back", [&] { over.rectTransform()->SetAnchoredPosition({0, 0}); }, "over"},
      {"over off", [&] { over.SetEnabled(false); }, "under"},
      {"over on", [&] { over.SetEnabled(true); }, "over"},
      {"the high caster off", [&] { high.GetComponent<engine::GraphicRayCaster>()->SetEnabled(false); }, "under"},
      {"the high caster on", [&] { high.GetComponent<engine::GraphicRayCaster>()->SetEnabled(true); }, "over"},
      {"over destroyed", [&] { engine::DestroyNow(over.owner()); }, "under"},
      {"a new box on top", [&] { Box("new", high, {50, 50}, {100, 100}); }, "new"},
      {"the low canvas inactive, high gone", [&] { low.SetActive(false); engine::DestroyNow(high); }, "nothing"},
      {"the low canvas back", [&] { low.SetActive(true); }, "under"},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(enter(), c.over) << c.what;
  }
}

}  // namespace

namespace {

// WorldToViewport and ViewportToWorld as they are defined: fresh matrices from the camera's
// inputs at every call.
struct FreshProjection {
  engine::Matrix4x4 projection, worldToCamera;
  FreshProjection(const engine::Camera& cam, const engine::Matrix4x4* customProjection,
                  const engine::Matrix4x4* customWorldToCamera) {
    const float aspect = cam.aspect();
    // A custom projection replaces both kinds. Otherwise orthographicSize is half the view's
    // height, and the half width is that times the aspect.
    if (customProjection) projection = *customProjection;
    else if (cam.orthographic)
      projection = engine::Matrix4x4::Ortho(-cam.orthographicSize * aspect, cam.orthographicSize * aspect,
                                            -cam.orthographicSize, cam.orthographicSize, cam.nearClipPlane,
                                            cam.farClipPlane);
    else projection = engine::Matrix4x4::Perspective(cam.fieldOfView, aspect, cam.nearClipPlane, cam.farClipPlane);
    worldToCamera = customWorldToCamera ? *customWorldToCamera
                                        : engine::Matrix4x4::WorldToCamera(cam.transform().position(), cam.transform().rotation());
  }
  Vector3 ToViewport(const Vector3& world) const {
    const Vector3 view = worldToCamera.MultiplyPoint3x4(world);
    const engine::Vector4 clip = projection * engine::Vector4{view.x, view.y, view.z, 1};
    // A zero w, as on the camera plane of a perspective projection, is replaced by 1 to keep the
    // result finite.
    const float w = clip.w != 0 ? clip.w : 1;
    // Maps -1..1 to 0..1. The camera looks down -z in view space, so depth is the negated z:
    // positive ahead, negative behind.
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -view.z};
  }
};

}  // namespace

// The camera keeps its matrices between calls: every input that moves them makes them again,
// and the points are the fresh matrices' bit for bit.
TEST_F(UiTest, CameraMatricesFollowEveryChange) {
  SceneObject& rig = SceneObject::Create("Rig");
  SceneObject& camObj = SceneObject::Create("Camera");
  camObj.transform().SetParent(&rig.transform(), false);
  auto& cam = camObj.AddComponent<engine::Camera>();
  camObj.transform().SetPosition({0, 40, -30});
  camObj.transform().FaceTowards(Vector3(0, 0, 0), {0, 1, 0});
  // Declared outside the steps because p and w keep pointing at the matrices after a step has
  // returned; the second projection is static for the same reason.
  const engine::Matrix4x4 customP = engine::Matrix4x4::Perspective(30, 2, 1, 50);
  const engine::Matrix4x4 customW = engine::Matrix4x4::WorldToCamera({5, 5, 5}, engine::Quaternion::Euler(0, 90, 0));
  // Null means that the camera's own inputs decide. A step that sets or resets a custom matrix
  // must change the matching pointer too, or the fresh matrices would describe another camera
  // state.
  const engine::Matrix4x4* p = nullptr;
  const engine::Matrix4x4* w = nullptr;
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  // Each input is changed after the matrices have been used, so a kept matrix would be out of
  // date. Changes add up: the orthographic step still has the half-width viewport and the
  // 800-pixel screen.
  const Step steps[] = {
      {"first use", [] {}},
      {"moved", [&] { camObj.transform().SetPosition({3, 20, -10}); }},
      {"turned", [&] { camObj.transform().SetRotation(engine::Quaternion::Euler(35, 10, 0)); }},
      {"its parent moved", [&] { rig.transform().SetPosition({100, 0, 7}); }},
      {"field of view", [&] { cam.fieldOfView = 45; }},
      {"clip planes", [&] { cam.nearClipPlane = 1; cam.farClipPlane = 300; }},
      {"viewport", [&] { cam.viewport = {0, 0, .5f, 1}; }},
      {"screen size", [&] { engine::World::Current().app().screenWidth = 800; }},
      {"orthographic", [&] { cam.orthographic = true; }},
      {"orthographic size", [&] { cam.orthographicSize = 12; }},
      {"custom projection", [&] { cam.SetProjectionMatrix(customP); p = &customP; }},
      {"custom projection again", [&] {
         static const engine::Matrix4x4 other = engine::Matrix4x4::Ortho(-1, 1, -1, 1, 0, 10);
         cam.SetProjectionMatrix(other);
         p = &other;
       }},
      {"projection reset", [&] { cam.ResetProjectionMatrix(); p = nullptr; }},
      {"custom world-to-camera", [&] { cam.SetWorldToCameraMatrix(customW); w = &customW; }},
      {"world-to-camera reset", [&] { cam.ResetWorldToCameraMatrix(); w = nullptr; }},
  };
  const Vector3 points[] = {{0, 0, 0}, {7, 1, -3}, {-20, 5, 40}};
  for (const Step& s : steps) {
    s.change();
    const FreshProjection fresh(cam, p, w);
    for (const Vector3& at : points) {
      // The checks below allow no tolerance: the camera's arithmetic has to round exactly as
      // ToViewport does, so rearranging the operations on either side can fail them.
      const Vector3 got = cam.WorldToViewport(at), want = fresh.ToViewport(at);
      EXPECT_EQ(got.x, want.x) << s.what;
      EXPECT_EQ(got.y, want.y) << s.what;
      EXPECT_EQ(got.z, want.z) << s.what;
    }
    const engine::Matrix4x4 m = cam.projectionMatrix() * cam.worldToCameraMatrix();
    const engine::Matrix4x4 f = fresh.projection * fresh.worldToCamera;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], f.m[i]) << s.what << " element " << i;
    // The round trip lands where it started (an overridden projection need not match the
    // camera's kind, which decides the way back).
    if (p) continue;
    const Vector3 back = cam.ViewportToWorld(cam.WorldToViewport({7, 1, -3}));
    EXPECT_TRUE(engine::ApproxEqual(back, Vector3(7, 1, -3), 1e-2f)) << s.what << " " << back.ToString();
  }
}
