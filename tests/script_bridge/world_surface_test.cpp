// The kingdom map's script surface from Lua: the data load and conversions, the land areas,
// the driver's plant layer, the creation queue of server objects, march lines, flags and the
// relocation preview.
#include "engine/camera.h"
#include "engine/console.h"
#include "fixture.h"
#include "objects/net_object.h"
#include "world/dynamic_layer.h"
#include "engine/render.h"
#include "world/grid_util.h"
#include "world/kingdom_marks.h"
#include "world/smooth_producer.h"
#include "world/world_ui.h"

namespace bridge_test {
namespace {

using engine::Value;

// Each test adds its own Lua class to the domain made here. Engine objects are passed as
// EngineObject values and server objects as payloads, and callbacks report through T.Note, which
// C++ reads back with Noted. The package is started empty, so map data has to come from InstallMap
// and any template from the test itself.
class WorldSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // An empty but running package lets LoadKingdomData get as far as looking for its asset and
    // fail there.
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
  // Installs a small map straight into GridUtil, without assets: 20 by 20 cells of size 2, one
  // tree at cell (4, 4) and three separate squares of land. Tests that use grid conversions, areas
  // or plants call it first.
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
    // Builds a square 10 units wide that starts at x0, its four corners stored as a flat list of
    // coordinate pairs.
    auto land = [](int32_t id, int32_t area, float x0) {
      Tolvane::MapMeshSo::KMPLand l;
      l.id = id;
      l.areaId = area;
      l.vertices = {x0, 0, x0 + 10, 0, x0 + 10, 10, x0, 10};
      return l;
    };
    // Lands 10 and 12 lie apart, at 0 to 10 and 40 to 50, but share area 1, while land 11 between
    // them is area 2. A test can thus tell belonging to an area from being on the same piece of
    // land.
    mesh->Lands = {land(10, 1, 0), land(11, 2, 20), land(12, 1, 40)};
    Tolvane::GridUtil::Install(config, std::make_shared<Tolvane::MapBlockInfoSo>(), plants, nullptr, mesh);
  }
};

TEST_F(WorldSurfaceTest, DataConversionsAndLandAreas) {
  // Nothing in the package: refused with the named line, and the conversions answer zero.
  script::CallResult load = Eval("Tolvane.GridUtil.LoadKingdomData()");
  ASSERT_TRUE(load.ok()) << load.error;
  // Missing data is reported as a false result plus a console error. The script itself goes on.
  EXPECT_EQ(load.value, Value(false));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "game/kingdom/mapconfig: missing asset \"mapconfig\""));
  EXPECT_EQ(Eval("Tolvane.GridUtil.ToIntGPosX(7, 7)").value, Value(0));
  // Removes the error just asserted before the part that runs on installed data.
  console().Clear();

  InstallMap();
  // With cells of size 2, 3.9 falls in cell 1 and -0.1 in cell -1, so positions are rounded down
  // and not toward zero, which would give 0. The centre of a 2 by 2 block at (4, 6) is (4 + 1) x 2
  // = 10 and (6 + 1) x 2 = 14. Points at x 5 and x 45 are on different lands of area 1, and x 25
  // is in area 2.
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
    // Compared as text, so a whole number and a floating one of equal value do not differ by type
    // alone.
    EXPECT_EQ(r.value.ToString(), c.want.ToString()) << c.expr;
  }
}

TEST_F(WorldSurfaceTest, PlantLayerAndQueue) {
  InstallMap();
  // The installed tree names "k/tree" as its prefab, so a template must exist under that path,
  // even one with nothing in it.
  world().resources().Add("k/tree", engine::TemplateAsset::Build("k/tree", [](engine::SceneObject&) {}));
  // The map is assembled as a template and then instantiated, so its camera and layer references
  // are set before the live copy exists.
  auto tmpl = engine::TemplateAsset::Build("map", [](engine::SceneObject& root) {
    auto& map = root.AddComponent<Tolvane::WorldMap>();
    auto& camObj = engine::SceneObject::Create("camera");
    camObj.transform().SetParent(&root.transform());
    map.camera = engine::Ref<engine::Camera>(&camObj.AddComponent<engine::Camera>());
    map.layers.emplace_back(&root.AddComponent<Tolvane::TerrainMap1::PlantLayer>());
  });
  auto root = engine::Instantiate(*tmpl->root());
  auto* map = root->GetComponent<Tolvane::WorldMap>();
  // M.Queue adds 7, 8 and 9, removes 7 by id and sets the callback last. Items are not made while
  // being added, so a callback set before the next frame still hears about all that remain.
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
  // One cell was disabled, and its neighbour (5, 4) is unaffected.
  EXPECT_EQ(hidden.value, Value(std::string("true false")));

  auto& queue = engine::SceneObject::Create("queue").AddComponent<KingdomSmoothProducer>();
  auto a = std::make_shared<::NetObject>(7), b = std::make_shared<::NetObject>(8), c = std::make_shared<::NetObject>(9);
  // The payload shares ownership, so the script, the queue and this test all refer to the same
  // object.
  auto arg = [](const std::shared_ptr<::NetObject>& o) { return Value::Payload(o); };
  script::CallResult queued = domain->domain().InvokeStatic(
      "M", "Queue", engine::ValueList{Value(static_cast<engine::EngineObject*>(&queue)), arg(a), arg(b), arg(c)});
  ASSERT_TRUE(queued.ok()) << queued.error;
  EXPECT_EQ(queued.value.ToString(), Value(2).ToString());
  // Both remaining objects are made in this single frame, in the order they were added. A loading
  // maximum of 0 therefore does not stop the queue.
  Step();
  EXPECT_EQ(Noted(*domain), "made 8,made 9");
  // Queued twice: a script error naming the object, not a crash.
  script::CallResult twice = domain->domain().InvokeStatic("M", "Again", engine::ValueList{Value(static_cast<engine::EngineObject*>(&queue)), arg(a)});
  // The first call succeeds because 7 was removed earlier. No frame runs before the second, so 7
  // is still waiting and is refused.
  ASSERT_TRUE(twice.ok()) << twice.error;
  twice = domain->domain().InvokeStatic("M", "Again", engine::ValueList{Value(static_cast<engine::EngineObject*>(&queue)), arg(a)});
  EXPECT_FALSE(twice.ok());
  EXPECT_NE(twice.error.find("object 7 already queued"), std::string::npos) << twice.error;
}

// Here a request is identified by its store id together with its entity, not by an id of its own.
// Removing (2, a) leaves the other request for a, and removing (9, b) matches nothing and changes
// nothing, so two of the three remain.
TEST_F(WorldSurfaceTest, LoadRequestQueue) {
  auto& queue = engine::SceneObject::Create("loads").AddComponent<KingdomLoadSmoothProducer>();
  ASSERT_TRUE(domain->domain().Load(R"lua(
class("Q")
local D = KingdomLoadSmoothProducer.Data
local P = KingdomLoadSmoothProducer
Q.entities = {{name = "a"}, {name = "b"}}
local function request(store, entity, arg)
  local r = D.New()
  D.set_storeId(r, store)
  D.set_entity(r, entity)
  D.set_arg(r, arg)
  return r
end
function Q.Made(r) T.Note(D.get_storeId(r) .. " " .. D.get_entity(r).name .. " " .. tostring(D.get_arg(r))) end
function Q.Fill(q)
  P.set_MaxLoadingCount(q, 0)
  P.set_MaxMilliseconds(q, 1000)
  P.AddItem(q, request(1, Q.entities[1], "x"))
  P.AddItem(q, request(2, Q.entities[1], 7))
  P.AddItem(q, request(1, Q.entities[2], nil))
  -- found again by store id and the same table, whatever handle crosses
  P.RemoveItem(q, 2, Q.entities[1])
  P.RemoveItem(q, 9, Q.entities[2])
  P.set_callback(q, Q.Made)
  return P.Count(q)
end
function Q.Twice(q) local r = request(5, Q.entities[1]) P.AddItem(q, r) P.AddItem(q, r) end
function Q.BadEntity() D.set_entity(D.New(), nil) end
)lua")
                  .ok());
  const Value q(static_cast<engine::EngineObject*>(&queue));
  script::CallResult filled = domain->domain().InvokeStatic("Q", "Fill", engine::ValueList{q});
  ASSERT_TRUE(filled.ok()) << filled.error;
  EXPECT_EQ(filled.value.ToString(), Value(2).ToString());
  Step();
  // The last request added is served first, unlike the object queue, which keeps its order. A nil
  // argument survives the trip and is read back as nil.
  EXPECT_EQ(Noted(*domain), "1 b nil,1 a x");
  EXPECT_EQ(queue.Count(), 0u);
  // Adds the same request object twice within one call. The refusal is about that object, so two
  // separate requests remain possible.
  script::CallResult twice = domain->domain().InvokeStatic("Q", "Twice", engine::ValueList{q});
  EXPECT_NE(twice.error.find("the request is already queued"), std::string::npos) << twice.error;
  script::CallResult bad = domain->domain().InvokeStatic("Q", "BadEntity");
  EXPECT_NE(bad.error.find("a table or an object expected as the entity"), std::string::npos) << bad.error;
}

TEST_F(WorldSurfaceTest, MarchLinesFlagsAndMigrateGrid) {
  InstallMap();
  auto tmpl = engine::TemplateAsset::Build("marks", [](engine::SceneObject& root) {
    // The flag component gets a single prefab, ICollectPrefab. That is enough for kind 55, while
    // kind 9 has none and SpawnFlag returns nil for it.
    auto& flags = root.AddComponent<Tolvane::KingdomFlagUtil>();
    auto& mine = engine::SceneObject::Create("mine");
    mine.transform().SetParent(&root.transform());
    flags.ICollectPrefab = mine;
    flags.PoolRoot = root;
    auto& grids = engine::SceneObject::Create("grids").AddComponent<Tolvane::KingdomMigrateGrids>();
    grids.owner().transform().SetParent(&root.transform());
    auto& cell = engine::SceneObject::Create("cell");
    cell.transform().SetParent(&grids.transform());
    // The renderer is needed because the markers made from this cell carry their state in its
    // property block, which is read at the end of the test.
    cell.AddComponent<engine::MeshRenderer>();
    grids.m_Grid = cell;
  });
  auto root = engine::Instantiate(*tmpl->root());
  // Both components are taken from the instantiated copy, since the template's own objects are not
  // the ones the scripts act on.
  auto* flags = root->GetComponent<Tolvane::KingdomFlagUtil>();
  auto* grids = root->transform().FindChild("grids")->owner().GetComponent<Tolvane::KingdomMigrateGrids>();
  // In L.Shares the legs are 3 and 4 long, so the total is 7, the second share is 3 / 7 = 0.4286
  // and the last is 1. The table passed with four entries comes back with three, one for each
  // point. L.Path also changes its table in place, lifting the points to the offset 1.5. L.Flags
  // returns a flag and asks for the same kind again to see it reused.
  ASSERT_TRUE(domain->domain().Load(R"lua(
class("L")
local U = Tolvane.KingdomArmyLineUtil
function L.Shares()
  local shares = {9, 9, 9, 9}
  local total = U.CalcPercentages({Vector3.New(0, 0, 0), Vector3.New(3, 0, 0), Vector3.New(3, 0, 4)}, shares)
  return string.format("%g %d %.4f %g", total, #shares, shares[2], shares[3])
end
function L.Path()
  U.set_offsetY(1.5)
  local pts = {Vector3.New(0, 0, 0), Vector3.New(3.5, 0, 0)}
  U.CalcPath(pts)
  return string.format("%d %g %g", #pts, Vector3.y(pts[1]), U.get_offsetY())
end
function L.BadPath() U.CalcPath({Vector3.New(0, 0, 0), 7}) end
function L.Flags()
  local F = Tolvane.KingdomFlagUtil
  local u = F.get_Instance()
  local a = F.SpawnFlag(u, 55)
  F.UnSpawnFlag(u, a, 55)
  F.SpawnFlag(u, 55)
  return tostring(F.SpawnFlag(u, 9) == nil)
end
function L.Grid(g)
  Tolvane.KingdomMigrateGrids.SetGridSize(g, 2)
  Tolvane.KingdomMigrateGrids.SetData(g, {true, false, true, true})
  return Tolvane.TerrainMapBlockInfoVo.Index(3, 2, 10)
end
function L.BadGrid(g) Tolvane.KingdomMigrateGrids.SetData(g, {true, 3}) end
)lua")
                  .ok());
  // Run in this order on the same objects. Index(3, 2, 10) is 2 x 10 + 3 = 23. Positions in error
  // messages count from 1 as in Lua, so the 7 after a valid vector is [2]. BadGrid follows Grid,
  // and the markers checked afterwards must still be those Grid set.
  struct Case {
    const char* fn;
    engine::ValueList args;
    std::string want;  // a result, or a part of the error
    bool ok;
  } const cases[] = {
      {"Shares", {}, "7 3 0.4286 1", true},
      {"Path", {}, "2 1.5 1.5", true},
      {"BadPath", {}, "Vector3 expected at [2], got", false},
      {"Flags", {}, "true", true},
      {"Grid", {Value(static_cast<engine::EngineObject*>(grids))}, "23", true},
      {"BadGrid", {Value(static_cast<engine::EngineObject*>(grids))}, "boolean expected at [2]", false},
  };
  for (const Case& c : cases) {
    script::CallResult r = domain->domain().InvokeStatic("L", c.fn, c.args);
    ASSERT_EQ(r.ok(), c.ok) << c.fn << ": " << r.error;
    if (c.ok) EXPECT_EQ(r.value.ToString(), Value(c.want).ToString()) << c.fn;
    else EXPECT_NE(r.error.find(c.want), std::string::npos) << c.fn << ": " << r.error;
  }
  EXPECT_EQ(flags->allFlag().size(), 1u) << "the returned flag was reused";
  // A grid size of 2 makes 2 x 2 = 4 markers. The assertion protects the index used below.
  ASSERT_EQ(grids->markers().size(), 4u);
  engine::MaterialPropertyBlock b;
  grids->markers()[1]->GetComponent<engine::Renderer>()->GetPropertyBlock(b);
  // The second flag passed to SetData was false, hence 0. The fallback of -1 would show that the
  // property had never been set.
  EXPECT_EQ(b.GetInt(engine::ShaderIds::Of("_IsValid"), -1), 0);
}

// The removal is sent without a body and the bubble has no target, so both notifications must get
// through the mediator with those values absent.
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
  // The object the scripts created is also the one registered under its name in the general facade
  // table, so both ways of reaching it agree.
  EXPECT_EQ(Mevric::Patterns::Facade::GetInstance("WorldUIFacade"), facade);
  EXPECT_NE(facade->RetrieveMediator<WorldUIMediator>("WorldUIMediator"), nullptr);
  script::CallResult body = domain->domain().InvokeStatic("W", "Body", {});
  ASSERT_TRUE(body.ok()) << body.error;
  // Shares the script's own object, so the fields are read as the constructor stored them: id,
  // target, time and time type in the order of the arguments. 2.5 is exact in a float, which
  // allows the plain comparison below.
  auto vo = body.value.PayloadShared<BubbleVO>();
  ASSERT_NE(vo, nullptr);
  EXPECT_EQ(vo->bubbleId, 9);
  EXPECT_EQ(vo->time, 2.5f);
  EXPECT_EQ(vo->timeType, 1);
  EXPECT_FALSE(vo->target);
  // The facade and its registry are static and outlive the fixture, so they are cleared here to
  // let a later test start without them.
  WorldUIFacade::ClearInstance();
  Mevric::Patterns::Facade::ResetClassState();
}

}  // namespace
}  // namespace bridge_test
