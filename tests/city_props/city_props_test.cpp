// The main city's props: the walker's path and walks, the region reveal, the tinted lines and
// the map-distance scaler.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "city/city_props.h"
#include "core/updater.h"
#include "engine/animation.h"
#include "engine/bundle_format.h"
#include "engine/camera.h"
#include "engine/line_renderer.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"
#include "resources/resource_manager.h"
#include "tables/table_set.h"
#include "tables/td_buildings.h"
#include "world/fov_scale.h"
#include "world/map_camera.h"
#include "test_support/package.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

// Bundles "maincityanimationres/model/7" and ".../8", each a template of the same name.
bool MountModels(const std::filesystem::path& dir, std::string* error) {
  // The size is passed along with the pointer, so zero bytes inside a bundle survive the copy into
  // a string.
  auto text = [](const std::vector<std::byte>& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); };
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<engine::ManifestEntry> manifest;
  // For "7" this gives bundle "maincityanimationres/model/7" holding template asset "7", whose
  // single object is named "walker7".
  for (const char* n : {"7", "8"}) {
    const std::string bundle = std::string("maincityanimationres/model/") + n;
    const std::string tmpl = std::string(R"({"format":"engine-scene/1","kind":"template","objects":[{"id":1,"name":"walker)") + n + "\"}]}";
    files.push_back({bundle, text(engine::BundleWriter(bundle).Add(n, engine::AssetKind::Template, tmpl).Finish())});
    manifest.push_back({bundle, "", {}});
  }
  // The manifest goes in under the name "main", after the loop has listed both model bundles in
  // it.
  files.push_back({"main", text(engine::testing::ManifestBundle(manifest))});
  return test_support::MountPackage(dir / "main.pkg", files, error);
}

// Gives each test a world with the city prop types registered, both model bundles mounted and one
// HallAnimation row. That row has PrefabId 8 and Scale 3, so model 8 has a scale of its own while
// model 7 has no row.
class CityPropsTest : public engine::testing::WorldFixture {
 protected:
  Pellon::ScopedTableSet tables_;
  void SetUp() override {
    WorldFixture::SetUp();
    RegisterCityPropTypes(world().types());
    std::string error;
    // A fatal failure here makes gtest skip the test body, so no test runs without its models.
    ASSERT_TRUE(MountModels(dataDir(), &error)) << error;
    // Id, PrefabId, Scale: names, types, names again, then the row.
    Pellon::TDHallAnimationTable::ParseText("Id\tPrefabId\tScale\nint\tstring\tint\nId\tPrefabId\tScale\n1\t8\t3\n");
  }
  void TearDown() override {
    WorldFixture::TearDown();
    ARCHIVEDRIVE_resetForTests();
  }
  // Builds a walker that is ready to walk but does not call InitModel, so a test can still change
  // fields that must be set before it. The scene object owns the returned component, and the
  // reference ends with that object.
  MainCityAnimation& Walker(int model, std::vector<Vector3> path) {
    auto& go = SceneObject::Create("walker");
    auto& w = go.AddComponent<MainCityAnimation>();
    w.animationModel = model;
    w.isStaticAnimation = false;
    w.hasPath = true;
    w.movePathList = std::move(path);
    w.moveTime = 1;
    return w;
  }
  // Four points taken in a zigzag rather than round the edge. The last, (10, 0, 10), differs from
  // the first, so a finished walk can be told from one that never began.
  static std::vector<Vector3> Square() { return {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}, {10, 0, 10}}; }
};

// Each case breaks one condition for walking: a point count other than four, the static flag, or
// an empty path. The model must still load in all three.
TEST_F(CityPropsTest, AWalkerWithoutAWholePathOnlyStands) {
  struct Case {
    const char* what;
    size_t points;
    bool isStatic;
  };
  for (Case c : {Case{"6 points", 6, false}, Case{"static", 4, true}, Case{"no points", 0, false}}) {
    std::vector<Vector3> path(c.points, Vector3(1, 0, 1));
    auto& w = Walker(7, path);
    w.isStaticAnimation = c.isStatic;
    w.InitModel();
    ASSERT_NE(w.model(), nullptr) << c.what;
    EXPECT_EQ(w.model()->transform().localScale(), Vector3(1, 1, 1)) << "no HallAnimation row keeps scale 1";
    // A walk takes 1 s and about 30 steps make a second, so 40 steps would show a walk if one had
    // begun.
    Step(40);
    EXPECT_EQ(w.walks(), 0) << c.what;
    EXPECT_TRUE(w.movePathGamoeObjectList.empty()) << c.what;
    // Destroyed within the loop, so the next case starts without this walker.
    engine::DestroyNow(w.owner());
  }
}

TEST_F(CityPropsTest, WalksOnceWithoutReverseAndLoopsWithIt) {
  auto& once = Walker(8, Square());
  once.isLoop = true;  // alone it changes nothing
  once.InitModel();
  EXPECT_EQ(once.model()->transform().localScale(), Vector3(3, 3, 3)) << "the HallAnimation row's scale";
  ASSERT_EQ(once.movePathGamoeObjectList.size(), 4u);
  // Each path point gets an object named after its coordinates: point 1 is (10, 0, 0), hence
  // "10_0_0".
  EXPECT_EQ(once.movePathGamoeObjectList[1]->name(), "10_0_0");
  // About 1.5 s, long enough for a second walk to have started if isLoop alone caused repeats.
  Step(45);
  EXPECT_EQ(once.walks(), 1);
  EXPECT_EQ(once.lastState(), "idle");
  // The walker's own transform is what moves, and it stays at the last path point when the walk is
  // over.
  EXPECT_NEAR(once.transform().position().x, 10, 1e-3);
  EXPECT_NEAR(once.transform().position().z, 10, 1e-3);

  auto& loop = Walker(8, Square());
  loop.isReverse = loop.isLoop = true;
  loop.resetDelayedPlayTime = 5;  // ignored: no first delay means no delay on repeats either
  loop.InitModel();
  Step(100);  // a little over three walks of 1 s
  // The count rises when a walk starts, not when it ends: walks begin at about 0, 1, 2 and 3 s,
  // and the fourth is still under way after 100 steps.
  EXPECT_EQ(loop.walks(), 4);
}

TEST_F(CityPropsTest, ADestroyedWalkerLeavesNoCallsAndGivesItsBundleBack) {
  auto& w = Walker(7, Square());
  // Half a second keeps the first walk pending while the walker is destroyed below.
  w.delayedPlayTime = 0.5f;
  w.InitModel();
  // InitModel holds one reference on the model's bundle even though the walk has not begun;
  // destroying the walker must bring the count back to 0.
  EXPECT_EQ(Tolvane::ResourceManager::SyncReferenceCount("maincityanimationres/model/7"), 1);
  engine::DestroyNow(w.owner());
  EXPECT_EQ(Tolvane::ResourceManager::SyncReferenceCount("maincityanimationres/model/7"), 0);
  Step(40);  // the delayed walk finds the walker gone
  EXPECT_EQ(console().Count(engine::Channel::Exception), 0) << console().Dump();
}

// The third argument of SetRegion becomes the height of all corners. The full time is half the
// diagonal: sqrt(4*4 + 6*6) / 2, about 3.606.
TEST_F(CityPropsTest, RegionRevealGrowsFromTheCentre) {
  auto& go = SceneObject::Create("region");
  auto& line = go.AddComponent<engine::LineRenderer>();
  auto& r = go.AddComponent<CityRegion>();
  r.SetRegion({0, 0, 0}, {4, 0, 6}, 1);
  ASSERT_EQ(line.positionCount(), 4);
  EXPECT_EQ(line.GetPosition(2), Vector3(4, 1, 6));
  EXPECT_EQ(line.GetPosition(1), Vector3(0, 1, 6));
  const float total = r.m_TotalTime;
  EXPECT_NEAR(total, std::sqrt(52.0f) / 2, 1e-4);
  // Halfway through, each corner is half its distance from the centre (2, 1, 3). Corner 0 lies 2
  // and 3 away on x and z, so it stands at (1, 1, 1.5), and corner 2 at (3, 1, 4.5).
  r.RevealAt(total * 0.5);
  EXPECT_EQ(line.GetPosition(0), Vector3(1, 1, 1.5f));
  EXPECT_EQ(line.GetPosition(2), Vector3(3, 1, 4.5f));

  auto& flat = SceneObject::Create("flat");
  auto& flatLine = flat.AddComponent<engine::LineRenderer>();
  auto& f = flat.AddComponent<CityRegion>();
  f.SetRegion({2, 0, 2}, {2, 0, 2}, 0);
  EXPECT_EQ(f.m_TotalTime, 0);
  f.SetSpeed(0);
  // A marker no region corner has here, so any write by RevealAt would show.
  flatLine.SetPosition(0, {9, 9, 9});
  f.RevealAt(3);
  EXPECT_EQ(flatLine.GetPosition(0), Vector3(9, 9, 9)) << "equal corners reveal nothing";
}

TEST_F(CityPropsTest, TheSameColourLeavesTheRendererAlone) {
  auto& go = SceneObject::Create("line");
  auto& line = go.AddComponent<engine::LineRenderer>();
  auto& m = go.AddComponent<MovingLine>();
  auto& r = go.AddComponent<CityRegion>();
  // Taken after the components are added, so only writes made by the setters below are counted.
  const uint64_t before = line.propertyBlockWrites();
  m.SetColor(engine::Color::white);
  r.SetColor(engine::Color::white);
  EXPECT_EQ(line.propertyBlockWrites(), before);
  m.SetColor(engine::Color::red);
  m.SetSpeed(2);
  // One write for the new colour and one for the speed. Reading the block back then shows that the
  // speed write kept the tint.
  EXPECT_EQ(line.propertyBlockWrites(), before + 2);
  engine::MaterialPropertyBlock b;
  line.GetPropertyBlock(b);
  EXPECT_EQ(b.GetColor(engine::ShaderIds::Of("_TintColor")), engine::Color::red);
  EXPECT_FLOAT_EQ(b.GetFloat(engine::ShaderIds::Of("_Speed")), 2);
}

TEST_F(CityPropsTest, FovScaleFollowsTheMapCameraDistance) {
  auto& camObj = SceneObject::Create("cam");
  auto& cam = camObj.AddComponent<engine::Camera>();
  auto& rig = SceneObject::Create("rig").AddComponent<Tolvane::CameraMovements4>();
  rig.m_Camera = &cam;
  rig.m_DistanceRange = {20, 30};
  auto& go = SceneObject::Create("flag");
  auto& s = go.AddComponent<FOVScale>();
  s.movement = &rig;
  struct Case {
    float distance, scale;
  };
  // The scale falls in a straight line from 1 at the near end to 0.5 at the far end: 25 is halfway
  // through 20 to 30, giving 0.75. Distance 99 is held to the far end's 0.5.
  for (Case c : {Case{20, 1}, Case{30, 0.5f}, Case{25, 0.75f}, Case{99, 0.5f}}) {
    rig.m_CurDistance = c.distance;
    s.Rescale();
    EXPECT_FLOAT_EQ(go.transform().localScale().x, c.scale) << c.distance;
  }
}

}  // namespace
