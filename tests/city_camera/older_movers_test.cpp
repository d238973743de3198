// The earlier movers: the first city camera's pan bounds, zoom range and ground fallback, the
// ray order by layer, and the orthographic mover's clicks.
#include <gtest/gtest.h>

#include "city/older_city_movers.h"
#include "core/physics_util.h"
#include "engine/camera.h"
#include "engine/console.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"

namespace {

using engine::Vector3;

// The box reaches 2 units out from its centre, so a ray along an axis meets it 2 before the given
// point.
engine::SceneObject& Box(const char* name, int layer, Vector3 at, bool trigger = false) {
  auto& o = engine::SceneObject::Create(name);
  o.SetLayer(layer);
  o.transform().SetPosition(at);
  auto& c = o.AddComponent<engine::BoxCollider>();
  c.size = {4, 4, 4};
  c.trigger = trigger;
  return o;
}

class OlderMoversTest : public engine::testing::WorldFixture {
 protected:
  // The tests never assign this camera to a mover, and the movers hold one after the first step,
  // so it has to be made before that step.
  engine::Camera& Camera(Vector3 at, float pitch, bool ortho = false) {
    auto& o = engine::SceneObject::Create("cam");
    o.SetTag("MainCamera");
    auto& c = o.AddComponent<engine::Camera>();
    c.orthographic = ortho;
    o.transform().SetPosition(at);
    o.transform().SetEulerAngles({pitch, 0, 0});
    return c;
  }
};

// Seen from z -10, near9 is hit at 18, near8 at 28 and far8 at 38, yet near9 comes last because
// layer 8 goes before layer 9. The box on layer 3 is outside the mask.
TEST_F(OlderMoversTest, HitsComeByLayerThenDistanceWithoutTriggers) {
  Box("far8", 8, {0, 0, 30});
  Box("near9", 9, {0, 0, 10});
  Box("near8", 8, {0, 0, 20});
  Box("trigger8", 8, {0, 0, 5}, true);
  Box("other", 3, {0, 0, 15});
  std::vector<std::string> names;
  for (const auto& h : Helper::RaycastAllByLayer(engine::Ray({0, 0, -10}, Vector3::forward), 1000, (1 << 8) | (1 << 9)))
    names.push_back(h.collider->owner().name());
  EXPECT_EQ(names, (std::vector<std::string>{"near8", "far8", "near9"}));
}

TEST_F(OlderMoversTest, TheFirstCityCameraKeepsItsPanBoundsAndZoomRange) {
  engine::Camera& cam = Camera({0, 0, 0}, 45);
  auto& m = engine::SceneObject::Create("rig").AddComponent<MainCityCameraMovement>();
  std::vector<float> stretches;
  m.OnStretch = [&](float t) { stretches.push_back(t); };
  Step();
  EXPECT_EQ(m.cameraState, MaincityCameraState::Normal);
  EXPECT_EQ(m.zoomDistance, 30);
  EXPECT_EQ(cam.transform().position(), MainCityCameraMovement::kStartPosition);
  // 30 away at 45 degrees puts the camera 21.21 up and 21.21 behind the point it looks at, so the
  // lower z bound is -21.21.
  EXPECT_NEAR(m.m_CameraMin.z, -30 * std::sqrt(0.5f), 1e-3f);
  EXPECT_NEAR(m.m_CameraMax.x, 800, 1e-3f);

  // A drag that grabs the ground far beyond the city stops at the pan bounds.
  cam.transform().SetPosition({400, 21.21f, 378.79f});
  m.BeginDrag({667, 375, 0});
  // A pull of 20667 pixels to the left would carry the camera far past x 800.
  m.DoDrag({-20000, 375, 0});
  EXPECT_NEAR(cam.transform().position().x, m.m_CameraMax.x, 1e-3f);
  cam.transform().SetPosition({400, 21.21f, 770});
  m.BeginDrag({667, 375, 0});
  m.DoDrag({667, 0, 0});  // the ground at the bottom edge comes to the centre: 15 further on
  EXPECT_NEAR(cam.transform().position().z, m.m_CameraMax.z, 1e-3f);

  // Zooms stay within the range; the same distance changes nothing.
  m.BeginZoom();
  // 100 is cut back to the 30 already held, so OnStretch stays silent. 5 is raised to 20, and
  // OnStretch gets 0 at this near end of the range.
  m.ZoomTo(100, 0);
  EXPECT_TRUE(stretches.empty());
  m.ZoomTo(5, 0);
  EXPECT_EQ(m.zoomDistance, 20);
  EXPECT_NEAR((cam.transform().position() - m.zoomCenter).magnitude(), 20, 1e-3f);
  EXPECT_EQ(stretches, (std::vector<float>{0}));
}

TEST_F(OlderMoversTest, WithoutABackgroundColliderTheGroundIsTheBasePlane) {
  Camera({0, 100, 0}, 90);
  auto& m = engine::SceneObject::Create("rig").AddComponent<MainCityCameraMovement>();
  Step();
  // The first step moves the camera to its start position, so the test places it afterwards.
  m.m_Camera->transform().SetPosition({10, 100, 10});
  const Vector3 g = m.GroundByPhysics({667, 375, 0});
  EXPECT_TRUE(console().Has(engine::Channel::Error, "background collider need larger!!!!"));
  EXPECT_NEAR(g.y, 50, 1e-3f);
  EXPECT_NEAR(g.x, 10, 1e-2f);
  // Cleared so that the last check sees messages from the second call alone.
  console().Clear();
  Box("background", 8, {10, 60, 10});
  EXPECT_NEAR(m.GroundByPhysics({667, 375, 0}).y, 62, 1e-3f);  // the collider's top
  EXPECT_FALSE(console().Has(engine::Channel::Error, "background collider"));
}

TEST_F(OlderMoversTest, ARelease5PixelsFromThePressClicksTheFirstHitByLayer) {
  Camera({0, 0, -50}, 0, true);
  auto& m = engine::SceneObject::Create("rig").AddComponent<CameraMovements2>();
  m.layerMask = (1 << 8) | (1 << 9);
  std::vector<std::string> clicks;
  m.OnClick = [&](Vector3, engine::SceneObject* o) { clicks.push_back(o ? o->name() : "none"); };
  Box("near9", 9, {0, 0, 0});
  Box("far8", 8, {0, 0, 10});
  Step();
  // Press, move and release each get a step, so the mover meets them in separate frames. The
  // offset of 3 and 4 pixels below is a distance of 5, and 6 sideways leaves no click.
  auto press = [&](engine::Vector2 down, engine::Vector2 up) {
    world().input().FeedMouse(down);
    world().input().FeedMouseButton(0, true);
    Step();
    world().input().FeedMouse(up);
    Step();
    world().input().FeedMouseButton(0, false);
    Step();
  };
  press({667, 375}, {670, 379});  // 5 pixels: still a click
  m.touchLayerMask = 1 << 9;      // the first hit's layer is not a touch layer
  press({667, 375}, {667, 375});
  press({667, 375}, {673, 375});  // 6 pixels: a drag
  EXPECT_EQ(clicks, (std::vector<std::string>{"far8", "none"}));
  // Twice the half height of 5 gives the view height, and the 1334 by 750 aspect turns it into a
  // width of about 17.79.
  EXPECT_EQ(m.width, 2 * 5 * (1334.0f / 750.0f));
}

}  // namespace
