// The kingdom map's script surface from Lua: the data load and conversions, the land areas,
// the driver's plant layer and the creation queue of server objects.
#include "engine/camera.h"
#include "engine/console.h"
#include "fixture.h"
#include "objects/net_object.h"
#include "world/dynamic_layer.h"
#include "world/grid_util.h"
#include "world/smooth_producer.h"
#include "world/world_ui.h"

namespace bridge_test {
namespace {

using engine::Value;

class WorldSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    StartBuiltinPackage(dataDir() / "main.pkg", {});
    MakeDomain(std::string(kNotes) + R"lua(
class("K")
function K.Made(o) T.Note("made " .. tostring(NetObject.ID(o))) end
)lua");
  }
  void TearDown() override {
    Tolvane::ResourceManager::Deinitialize();
    BridgeFixture::TearDown();
  }
  static void InstallMap() {
    auto config = std::make_shared<Tolvane::MapConfigSo>();
    config->mapGSize = {20, 20};
    config->cullGSize = {6, 6};
    config->gridSize = 2;
    auto plants = std::make_shared<Tolvane::MapPlantsInfoSo>();
    Tolvane::MapPlantSo tree;
    tree.Reset(2, 2, 1);
    tree.prefab = "k/tree";
    plants->assets = {tree};
    plants->plants = {{0, {4, 4}, 1, 0}};
    auto mesh = std::make_shared<Tolvane::MapMeshSo>();
    auto land = [](int32_t id, int32_t area, float x0) {
      Tolvane::MapMeshSo::KMPLand l;
      l.id = id;
      l.areaId = area;
      l.vertices = {x0, 0, x0 + 10, 0, x0 + 10, 10, x0, 10};
      return l;
    };
    mesh->Lands = {land(10, 1, 0), land(11, 2, 20), land(12, 1, 40)};
    Tolvane::GridUtil::Install(config, std::make_shared<Tolvane::MapBlockInfoSo>(), plants, nullptr, mesh);
  }
};

TEST_F(WorldSurfaceTest, DataConversionsAndLandAreas) {
  // Nothing in the package: refused with the named line, and the conversions answer zero.
  script::CallResult load = Eval("Tolvane.GridUtil.LoadKingdomData()");
  ASSERT_TRUE(load.ok()) << load.error;
  EXPECT_EQ(load.value, Value(false));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "game/kingdom/mapconfig: missing asset \"mapconfig\""));
  EXPECT_EQ(Eval("Tolvane.GridUtil.ToIntGPosX(7, 7)").value, Value(0));
  console().Clear();

  InstallMap();
  struct Case {
    const char* expr;
    Value want;
  } const cases[] = {
      {"Tolvane.GridUtil.ToIntGPosX(3.9, -0.1)", Value(1)},
      {"Tolvane.GridUtil.ToIntGPosY(3.9, -0.1)", Value(-1)},
      {"Vector3.x(Tolvane.GridUtil.ToCenterWPos(4, 6, 2, 2))", Value(10.0)},
      {"Vector3.z(Tolvane.GridUtil.ToCenterWPos(4, 6, 2, 2))", Value(14.0)},
      {"Tolvane.AreaMeshTest.IsSameArea(5, 5, 45, 5)", Value(true)},
      {"Tolvane.AreaMeshTest.IsSameArea(5, 5, 25, 5)", Value(false)},
      {"Tolvane.AreaMeshTest.CheckInArea(25, 5)", Value(2)},
  };
  for (const Case& c : cases) {
    script::CallResult r = Eval(c.expr);
    ASSERT_TRUE(r.ok()) << c.expr << ": " << r.error;
    EXPECT_EQ(r.value.ToString(), c.want.ToString()) << c.expr;
  }
}

TEST_F(WorldSurfaceTest, PlantLayerAndQueue) {
  InstallMap();
  world().resources().Add("k/tree", engine::TemplateAsset::Build("k/tree", [](engine::SceneObject&) {}));
  auto tmpl = engine::TemplateAsset::Build("map", [](engine::SceneObject& root) {
    auto& map = root.AddComponent<Tolvane::WorldMap>();
    auto& camObj = engine::SceneObject::Create("camera");
    camObj.transform().SetParent(&root.transform());
    map.camera = engine::Ref<engine::Camera>(&camObj.AddComponent<engine::Camera>());
    map.layers.emplace_back(&root.AddComponent<Tolvane::TerrainMap1::PlantLayer>());
  });
  auto root = engine::Instantiate(*tmpl->root());
  auto* map = root->GetComponent<Tolvane::WorldMap>();
  ASSERT_TRUE(domain->domain().Load(R"lua(
class("M")
function M.Hide(map)
  local layer = Tolvane.WorldMap.GetPlantLayer(map)
  TerrainMap1.PlantLayer.DisablePlant(layer, 4, 4, 1, 1)
  return tostring(TerrainMap1.PlantLayer.IsDisabled(layer, 4, 4)) .. " " .. tostring(TerrainMap1.PlantLayer.IsDisabled(layer, 5, 4))
end
function M.Queue(q, a, b, c)
  KingdomSmoothProducer.set_MaxLoadingCount(q, 0)
  KingdomSmoothProducer.AddItem(q, a)
  KingdomSmoothProducer.AddItem(q, b)
  KingdomSmoothProducer.AddItem(q, c)
  KingdomSmoothProducer.RemoveItemById(q, 7)
  KingdomSmoothProducer.set_callback(q, K.Made)
  return KingdomSmoothProducer.Count(q)
end
function M.Again(q, a) KingdomSmoothProducer.AddItem(q, a) end
)lua")
                  .ok());
  script::CallResult hidden = domain->domain().InvokeStatic("M", "Hide", engine::ValueList{Value(static_cast<engine::EngineObject*>(map))});
  ASSERT_TRUE(hidden.ok()) << hidden.error;
  EXPECT_EQ(hidden.value, Value(std::string("true false")));

  auto& queue = engine::SceneObject::Create("queue").AddComponent<KingdomSmoothProducer>();
  auto a = std::make_shared<::NetObject>(7), b = std::make_shared<::NetObject>(8), c = std::make_shared<::NetObject>(9);
  auto arg = [](const std::shared_ptr<::NetObject>& o) { return Value::Payload(o); };
  script::CallResult queued = domain->domain().InvokeStatic(
      "M", "Queue", engine::ValueList{Value(static_cast<engine::EngineObject*>(&queue)), arg(a), arg(b), arg(c)});
  ASSERT_TRUE(queued.ok()) << queued.error;
  EXPECT_EQ(queued.value.ToString(), Value(2).ToString());
  Step();
  EXPECT_EQ(Noted(*domain), "made 8,made 9");
  // Queued twice: a script error naming the object, not a crash.
  script::CallResult twice = domain->domain().InvokeStatic("M", "Again", engine::ValueList{Value(static_cast<engine::EngineObject*>(&queue)), arg(a)});
  ASSERT_TRUE(twice.ok()) << twice.error;
  twice = domain->domain().InvokeStatic("M", "Again", engine::ValueList{Value(static_cast<engine::EngineObject*>(&queue)), arg(a)});
  EXPECT_FALSE(twice.ok());
  EXPECT_NE(twice.error.find("object 7 already queued"), std::string::npos) << twice.error;
}

TEST_F(WorldSurfaceTest, OverlayFacadeAndBubbleBody) {
  ASSERT_TRUE(domain->domain().Load(R"lua(
class("W")
function W.Make()
  WorldUIFacade.Create()
  local f = WorldUIFacade.Instance()
  Mevric.Patterns.Facade.SendNotification(f, "CreateBubbleWorldUI", BubbleVO.New(9, nil, 5, 0))
  Mevric.Patterns.Facade.SendNotification(f, "RemoveBubbleWorldUI")
  return f
end
function W.Body() return BubbleVO.New(9, nil, 2.5, 1) end
)lua")
                  .ok());
  script::CallResult made = domain->domain().InvokeStatic("W", "Make", {});
  ASSERT_TRUE(made.ok()) << made.error;
  auto facade = WorldUIFacade::Instance();
  EXPECT_EQ(Mevric::Patterns::Facade::GetInstance("WorldUIFacade"), facade);
  EXPECT_NE(facade->RetrieveMediator<WorldUIMediator>("WorldUIMediator"), nullptr);
  script::CallResult body = domain->domain().InvokeStatic("W", "Body", {});
  ASSERT_TRUE(body.ok()) << body.error;
  auto vo = body.value.PayloadShared<BubbleVO>();
  ASSERT_NE(vo, nullptr);
  EXPECT_EQ(vo->bubbleId, 9);
  EXPECT_EQ(vo->time, 2.5f);
  EXPECT_EQ(vo->timeType, 1);
  EXPECT_FALSE(vo->target);
  WorldUIFacade::ClearInstance();
  Mevric::Patterns::Facade::ResetClassState();
}

}  // namespace
}  // namespace bridge_test
