// The map driver: the centre cell under the screen, layers told exactly on cell changes and in
// list order, and the errors of a map scene without camera or layers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/math/quaternion.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"
#include "world/grid_util.h"
#include "world/world_map.h"

namespace world_map_test {
namespace {

using engine::Int2;
using engine::Vector3;
using Tolvane::GridUtil;
using Tolvane::WorldMap;

// Test double that keeps the centre cell seen at each position update in its own list and adds its
// name to a log shared between layers, so a test can check both how often each layer is told and
// in which order.
class RecordingLayer : public Tolvane::MapLayer {
  ENGINE_COMPONENT(RecordingLayer, "test.RecordingLayer", Tolvane::MapLayer)

 public:
  void Init(WorldMap& map) override {
    MapLayer::Init(map);
    ++inits;
  }
  void UpdatePosition() override {
    // The base runs first, so told holds the centre cell as the base update leaves it.
    MapLayer::UpdatePosition();
    told.push_back(m_CenterGPos);
    if (log) log->push_back(name);
  }
  int inits = 0;
  std::vector<Int2> told;
  std::string name;
  // Borrowed, not owned. While it is null, updates go to told alone.
  std::vector<std::string>* log = nullptr;
};

// Placed before each RecordingLayer in the list, so a lookup by type has to pass over a layer of
// another type.
class OtherLayer : public Tolvane::MapLayer {
  ENGINE_COMPONENT(OtherLayer, "test.OtherLayer", Tolvane::MapLayer)
};

class WorldMapTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Tolvane::RegisterWorldMapTypes(world().types());
    world().types().Add<RecordingLayer>();
    world().types().Add<OtherLayer>();
    auto config = std::make_shared<Tolvane::MapConfigSo>();
    // An odd size gives a half of 10: with the centre at (100, 100) the window starts at (90, 90).
    config->cullGSize = {21, 21};
    config->floorHeight = 2;
    GridUtil::SetConfig(config);
  }

  // A map scene: a camera looking straight down and the layers, built then instantiated so
  // the driver is created with its fields set.
  WorldMap& MakeMap(int recording, bool withCamera = true, bool orthographic = true) {
    auto tmpl = engine::TemplateAsset::Build("map", [&](engine::SceneObject& root) {
      auto& map = root.AddComponent<WorldMap>();
      if (withCamera) {
        auto& camObj = engine::SceneObject::Create("camera");
        camObj.transform().SetParent(&root.transform());
        auto& cam = camObj.AddComponent<engine::Camera>();
        cam.orthographic = orthographic;
        map.camera = engine::Ref<engine::Camera>(&cam);
      }
      // Each round adds two entries, so MakeMap(2) yields Other, Recording, Other, Recording in
      // map.layers.
      for (int i = 0; i < recording; ++i) {
        auto& o = engine::SceneObject::Create("layer" + std::to_string(i));
        o.transform().SetParent(&root.transform());
        map.layers.emplace_back(&o.AddComponent<OtherLayer>());
        map.layers.emplace_back(&o.AddComponent<RecordingLayer>());
      }
    });
    root_ = engine::Instantiate(*tmpl->root());
    tmpl_ = tmpl;
    return *root_->GetComponent<WorldMap>();
  }
  void Look(WorldMap& map, Vector3 at) {
    // A pitch of 90 degrees points the view straight down, so the ray meets the floor at the
    // camera's own x and z.
    map.camera->transform().SetPositionAndRotation(at, engine::Quaternion::Euler(90, 0, 0));
  }
  std::vector<RecordingLayer*> Layers(WorldMap& map) {
    std::vector<RecordingLayer*> out;
    // Keeps list order, which the order check relies on; entries of other types are skipped.
    for (auto& l : map.layers)
      if (auto* r = dynamic_cast<RecordingLayer*>(l.get())) out.push_back(r);
    return out;
  }

  std::shared_ptr<engine::TemplateAsset> tmpl_;
  engine::Ref<engine::SceneObject> root_;
};

TEST_F(WorldMapTest, LayersAreToldExactlyOnCellChanges) {
  WorldMap& map = MakeMap(2);
  auto layers = Layers(map);
  std::vector<std::string> order;
  for (size_t i = 0; i < layers.size(); ++i) {
    layers[i]->name = "L" + std::to_string(i);
    layers[i]->log = &order;
    // Nothing has called Refresh yet, so Init has already run once per layer while the map was
    // being instantiated.
    EXPECT_EQ(layers[i]->inits, 1);
  }
  EXPECT_EQ(map.config, GridUtil::config());
  EXPECT_EQ(map.GetLayer<RecordingLayer>(), layers[0]);
  EXPECT_EQ(map.GetLayer<Tolvane::MapFlag>(), nullptr);

  struct Move {
    Vector3 camera;
    bool changes;
    Int2 cell;
  } const moves[] = {
      {{0.5f, 10, 0.5f}, true, {0, 0}},    // the first search tells the layers, even over (0, 0)
      {{0.9f, 10, 0.1f}, false, {0, 0}},
      {{-0.5f, 10, 0.5f}, true, {-1, 0}},  // floor, not truncation
      {{-0.2f, 10, 0.7f}, false, {-1, 0}},
      {{100.5f, 10, 100.5f}, true, {100, 100}},
  };
  size_t told = 0;
  for (const Move& m : moves) {
    SCOPED_TRACE(m.camera.ToString());
    Look(map, m.camera);
    // Within one cell the stored point must stay put too: moving from x 0.5 to 0.9 leaves it at
    // 0.5.
    const Vector3 before = map.CenterWPos();
    EXPECT_EQ(map.Refresh(), m.changes);
    EXPECT_EQ(map.CenterGPos(), m.cell);
    if (m.changes) {
      ++told;
      EXPECT_NEAR(map.CenterWPos().x, m.camera.x, 1e-4);
      EXPECT_NEAR(map.CenterWPos().y, 2, 1e-4);
    } else {
      EXPECT_EQ(map.CenterWPos(), before);
    }
    // Checked after every move, so a call made without a cell change fails here as well.
    for (auto* l : layers) EXPECT_EQ(l->told.size(), told);
  }
  // Three of the five moves change the cell, and each tells L0 before L1.
  EXPECT_EQ(order, (std::vector<std::string>{"L0", "L1", "L0", "L1", "L0", "L1"}));
  EXPECT_EQ(layers[1]->centerGPos(), Int2(100, 100));
  EXPECT_EQ(map.MinGPos(), Int2(90, 90));
  // The frame step does the same.
  Look(map, {5.5f, 10, 5.5f});
  // No explicit Refresh here: the step itself must bring the centre from (100, 100) to (5, 5).
  Step();
  EXPECT_EQ(map.CenterGPos(), Int2(5, 5));
}

TEST_F(WorldMapTest, RayAlongThePlaneStaysAtTheCamera) {
  WorldMap& map = MakeMap(1);
  // With no rotation the view runs parallel to the floor and never meets it, so the centre falls
  // back to the camera's position, with y 10 instead of the floor's 2.
  map.camera->transform().SetPositionAndRotation({7.5f, 10, 3.5f}, engine::Quaternion::Euler(0, 0, 0));
  EXPECT_TRUE(map.Refresh());
  EXPECT_EQ(map.CenterGPos(), Int2(7, 3));
  EXPECT_NEAR(map.CenterWPos().y, 10, 1e-4);
  // Pointing up: the point behind the camera, at the negative distance.
  map.camera->transform().SetPositionAndRotation({1.5f, 10, 1.5f}, engine::Quaternion::Euler(-90, 0, 0));
  // From height 10 looking up, the floor at 2 lies at distance -8 along the ray. The cell goes
  // from (7, 3) to (1, 1), hence the true result.
  EXPECT_TRUE(map.Refresh());
  EXPECT_NEAR(map.CenterWPos().y, 2, 1e-4);
}

TEST_F(WorldMapTest, MissingCameraLayersOrData) {
  WorldMap& bare = MakeMap(0, false);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "未设置camera"));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "未设置Layers"));
  EXPECT_FALSE(bare.Refresh());
  EXPECT_EQ(bare.GetLayer<RecordingLayer>(), nullptr);

  // Cleared before the second map is built, so that map never sees the config from SetUp.
  GridUtil::SetConfig(nullptr);
  WorldMap& noData = MakeMap(1);
  Look(noData, {50.5f, 10, 50.5f});
  EXPECT_FALSE(noData.Refresh());
  // Even the first search, which otherwise always tells the layers, reaches none of them when
  // Refresh refuses.
  EXPECT_TRUE(Layers(noData)[0]->told.empty());
}

}  // namespace
}  // namespace world_map_test
