// The grid terrain map: its configuration and block grid, the plant holder, the driver's
// window, validity and colours, row culling, the shared-vertex grid mesh, the sliced terrain
// mesh and the fade schedule of a layer that is not always shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/math/quaternion.h"
#include "engine/render.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"
#include "world/map_data.h"
#include "world/terrain_map.h"
#include "world/terrain_map_data.h"

namespace world_map_test {
namespace {

using engine::Vector2;
using engine::Vector3;
using Tolvane::GridCoord;
using Tolvane::TerrainMapBlockInfoVo;

TEST(TerrainMapConfig, ConversionsAndBounds) {
  Tolvane::TerrainMapConfig c;
  c.gridSize = 1;
  c.gridDim = {10, 8};
  c.Init();
  // The conversion rounds down, not toward zero: -0.5 belongs to cell -1. Truncation would put it
  // in cell 0, on the map.
  EXPECT_EQ(c.PosToGPos({-0.5f, 0}), (GridCoord{-1, 0}));
  EXPECT_TRUE(c.IsOutOfRange(Vector2(0, 1))) << "the min bound counts as out";
  EXPECT_FALSE(c.IsOutOfRange(Vector2(0.1f, 1)));
  // For cells the lower bound is inside and the upper one outside, unlike the position overload
  // above, where the min bound itself is out.
  EXPECT_TRUE(c.IsOutOfRange(GridCoord{10, 0}));
  EXPECT_FALSE(c.IsOutOfRange(GridCoord{9, 7}));
  EXPECT_EQ(c.max(), Vector2(10, 8));
  // The origin is the middle of the map: half of 10 x 8 cells of size 1.
  EXPECT_EQ(c.origin(), Vector2(5, 4));
  EXPECT_EQ(c.gridDitherTable()[5], Vector2(1, 0.5f));
  c.gridSize = 6;
  // With the flag set the result is the middle of the cell: (2 + 0.5) * 6 = 15 and (3 + 0.5) * 6 =
  // 21. The new size takes effect without another Init.
  EXPECT_EQ(c.GPosToPos({2, 3}, true), Vector2(15, 21));
  // A zero cell size divides to infinity and NaN: the conversion saturates instead.
  c.gridSize = 0;
  // 0 / 0 is NaN and becomes 0, while 5 / 0 is infinity and becomes the largest int32. A plain
  // cast of either to int would be undefined behaviour.
  EXPECT_EQ(c.PosToGPos({0, 5}), (GridCoord{0, 2147483647}));
}

class TerrainDataTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Tolvane::RegisterWorldMapTypes(world().types());
  }
};

TEST_F(TerrainDataTest, BlockGridWritesAndFootprints) {
  TerrainMapBlockInfoVo grid;
  grid.Reset(10, 10, 0);
  // The arguments are x, y, width, height and value, so columns 2 to 5 of rows 3 and 4 are
  // written: 4 * 2 = 8 cells.
  ASSERT_TRUE(grid.Set(2, 3, 4, 2, 7));
  int written = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      int v = 0;
      ASSERT_TRUE(grid.Get(x, y, v));
      const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 4;
      EXPECT_EQ(v, inside ? 7 : 0) << x << "," << y;
      written += v == 7;
    }
  EXPECT_EQ(written, 8);
  // 8 + 3 = 11 passes the 10 columns, and the write is refused as a whole.
  EXPECT_FALSE(grid.Set(8, 0, 3, 1, 1)) << "past the right edge";
  EXPECT_TRUE(grid.Set(0, 0, 0x1ff)) << "the low byte";
  int v = -1;
  grid.Get(0, 0, v);
  EXPECT_EQ(v, 0xff);
  // A failed read also clears the output, so v drops from 0xff to 0 and a caller cannot mistake
  // the old value for a cell.
  EXPECT_FALSE(grid.Get(-1, 0, v));
  EXPECT_EQ(v, 0);

  // Availability tests exactly gw columns and gh rows.
  grid.Reset(10, 10, 0);
  grid.Set(4, 1, 100);
  // Columns 0 to 3 stop short of the cell at (4, 1). A fifth column reaches it if two rows are
  // tested, but not with row 0 alone.
  EXPECT_TRUE(grid.IsAvailable(0, 0, 4, 9));
  EXPECT_FALSE(grid.IsAvailable(0, 0, 5, 2));
  EXPECT_TRUE(grid.IsAvailable(0, 0, 5, 1));
  // A blocking footprint cell refuses only over a blocking cell.
  TerrainMapBlockInfoVo foot;
  foot.Reset(2, 2, 0);
  foot.Set(0, 0, 120);
  // The blocked grid cell (4, 1) lies under the footprint's empty cell (1, 0), so the place is
  // free. One column further, 120 lands on 100 and is refused.
  EXPECT_TRUE(grid.IsAvailable(3, 1, foot));
  EXPECT_FALSE(grid.IsAvailable(4, 1, foot));
  EXPECT_FALSE(grid.IsAvailable(9, 9, foot)) << "the footprint leaves the grid";
  // The copy drops what falls outside.
  grid.Set(9, 9, foot);
  grid.Get(9, 9, v);
  EXPECT_EQ(v, 120);

  // The same size keeps the array and overwrites every cell.
  const uint8_t* before = grid.bytes().data();
  // 5 * 20 is again 100 cells, so the storage is reused although the shape changed. The value 3 is
  // not zero and still counts as available.
  grid.Reset(5, 20, 3);
  EXPECT_EQ(grid.bytes().data(), before);
  EXPECT_TRUE(grid.IsAvailable(0, 0, 5, 20));

  // Sizes and bytes that disagree read as outside, never past the end.
  grid.rows = 50;
  EXPECT_FALSE(grid.Get(0, 40, v));
  EXPECT_FALSE(grid.Set(0, 0, 5, 40, 1));
  EXPECT_EQ(TerrainMapBlockInfoVo::Index(3, 2, 10), 23);
}

TEST_F(TerrainDataTest, SharedWrapperOverAMapAsset) {
  auto asset = std::make_shared<Tolvane::MapBlockInfoSo>();
  asset->SetName("mapblockinfo");
  asset->Reset(3, 2, 0);
  asset->_Set(1, 1, 101);
  TerrainMapBlockInfoVo grid;
  grid.Reset(6, 6, 0);
  grid.Set(0, 0, 100);
  EXPECT_TRUE(grid.IsAvailable(1, 0, asset));
  // At (-1, -1) the asset leaves the grid, and its 101 at (1, 1) would also land on the 100 at (0,
  // 0).
  EXPECT_FALSE(grid.IsAvailable(-1, -1, asset));
  // The asset is 3 columns wide, so its last one falls on column 6 and is dropped. Its cell (1, 1)
  // lands on (5, 5).
  grid.Set(4, 4, asset);
  int v = 0;
  grid.Get(5, 5, v);
  EXPECT_EQ(v, 101);
  // The wrapper shares the asset's bytes.
  TerrainMapBlockInfoVo* temp = TerrainMapBlockInfoVo::Temp(asset);
  ASSERT_NE(temp, nullptr);
  temp->Set(0, 0, 9);
  EXPECT_EQ(asset->_Get(0, 0), 9);

  // 3 x 2 cells need 6 bytes. With 4 the wrapper is refused with a logged error, and the
  // availability test below says no although the grid is free there.
  asset->blockList.data.resize(4);
  EXPECT_EQ(TerrainMapBlockInfoVo::Temp(asset), nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "block grid \"mapblockinfo\": blockList: 4 bytes for 3 x 2 cells"));
  EXPECT_FALSE(grid.IsAvailable(0, 3, asset));

  // A terrain asset as read from its data file, its grid shorter than its size.
  const std::string text =
      R"({"type":"Tolvane.TerrainMapInfo","fields":{"blockInfo":{"cols":2,"rows":2,"blockList":"AWQB"},"posList":[[1,2,3]]}})";
  std::vector<std::byte> bytes(reinterpret_cast<const std::byte*>(text.data()),
                               reinterpret_cast<const std::byte*>(text.data()) + text.size());
  // The loader returns the asset even though its grid has 3 bytes for 4 cells. The mismatch is
  // reported by ValidateTerrainMapInfo, which a caller has to run separately.
  auto loaded = std::dynamic_pointer_cast<Tolvane::TerrainMapInfo>(
      (*world().resources().FindLoader(engine::AssetKind::Data))("terrain", std::move(bytes)));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->posList, (std::vector<Vector3>{{1, 2, 3}}));
  std::string loadError;
  EXPECT_FALSE(Tolvane::ValidateTerrainMapInfo(*loaded, &loadError));
  EXPECT_EQ(loadError, "blockInfo.blockList: 3 bytes for 2 x 2 cells");

  Tolvane::TerrainMapInfo info;
  info.assetPath = {"a"};
  info.Reset(4, 4);
  EXPECT_TRUE(info.assetPath.empty());
  std::string why;
  EXPECT_TRUE(Tolvane::ValidateTerrainMapInfo(info, &why));
  // Alters the stated size without resizing the bytes: 16 are left from 4 x 4, but 5 x 4 needs 20.
  info.blockInfo.cols = 5;
  EXPECT_FALSE(Tolvane::ValidateTerrainMapInfo(info, &why));
  EXPECT_EQ(why, "blockInfo.blockList: 16 bytes for 5 x 4 cells");
}

TEST_F(TerrainDataTest, PlantHolder) {
  auto tmpl = engine::TemplateAsset::Build("plants", [](engine::SceneObject& root) {
    auto& p = root.AddComponent<Tolvane::TerrainMapLayerPlant>();
    // The map is stored by column, 1024 bytes each, and a lookup reads index (x - 1) * 1024 + y.
    // So (5, 7) reads 4 * 1024 + 7, the byte set to 33 below.
    p.plantMap.data.assign(1024 * 1024, 0);
    p.plantMap.data[1] = 11;
    p.plantMap.data[1022 * 1024 + 1023] = 22;
    p.plantMap.data[4 * 1024 + 7] = 33;
    p.terrainData = {{"rock", "p/rock", 1, {0, 0}, {10, 10, 4.5f, 2}}, {"tree", "p/tree", 2, {0, 0}, {30, 30, 2, 2}}};
  });
  auto root = engine::Instantiate(*tmpl->root());
  root->SetName("PlantSceneObject");
  auto& plants = *root->GetComponent<Tolvane::TerrainMapLayerPlant>();
  struct Case {
    // Coordinates are clamped to 1 through 1023 before the lookup: (0, 0) and (-7, -7) read index
    // 1, and (5000, 5000) reads 1022 * 1024 + 1023.
    int x, y, id;
  } const cases[] = {{0, 0, 11}, {1, 1, 11}, {-7, -7, 11}, {5000, 5000, 22}, {5, 7, 33}, {5, 8, 0}};
  for (const Case& c : cases) EXPECT_EQ(plants.GetModeId(c.x, c.y), c.id) << c.x << "," << c.y;
  // The static call is given no holder, so it has to find the one in the scene and agree with its
  // own lookup.
  EXPECT_EQ(Tolvane::MapPlantConfig::GetModelIdByPos(5, 7), 33);

  // A map shorter than the formula's reach reads 0 past its end.
  plants.plantMap.data.resize(2048);
  EXPECT_EQ(plants.GetModeId(5000, 5000), 0);
  // Index 1 * 1024 + 4 = 1028 is still inside the 2048 bytes and holds 0. The read before it is
  // far past the end and gives 0 as well.
  EXPECT_EQ(plants.GetModeId(2, 4), 0);
  plants.plantMap.data.clear();
  EXPECT_EQ(plants.GetModeId(1, 1), 0);

  // Touching on an edge counts; the rectangle's far corner is truncated (10 + 4.5 → 14).
  EXPECT_EQ(plants.GetBigPlantInfo(14, 12, 20, 20).size(), 1u);
  // The gap between the two plants: the first ends at 14 and the second starts at 30.
  EXPECT_EQ(plants.GetBigPlantInfo(15, 0, 29, 40).size(), 0u);
  EXPECT_EQ(Tolvane::MapPlantConfig::GetBigModelInfoByPos(0, 0, 100, 100).size(), 2u);
  EXPECT_EQ(Tolvane::TerrainMapLayerPlant::Getrow(0), -1);
  EXPECT_EQ(Tolvane::TerrainMapLayerPlant::Getrow(65537), 0);

  // A holder whose map is not whole columns is refused when it comes into the scene.
  auto bad = engine::TemplateAsset::Build("bad", [](engine::SceneObject& root) {
    root.AddComponent<Tolvane::TerrainMapLayerPlant>().plantMap.data.assign(1000, 5);
  });
  auto badRoot = engine::Instantiate(*bad->root());
  // The refused map held 5 in every byte, so reading 0 shows that its data is not used.
  EXPECT_EQ(badRoot->GetComponent<Tolvane::TerrainMapLayerPlant>()->GetModeId(1, 1), 0);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "plantMap: 1000 bytes, expected whole columns of 1024"));
}

// A 20 x 20 map of cell size 1 with a grid layer, a terrain layer and an orthographic camera
// looking straight down.
class TerrainMapTest : public TerrainDataTest {
 protected:
  void SetUp() override {
    TerrainDataTest::SetUp();
    auto tmpl = engine::TemplateAsset::Build("terrain", [](engine::SceneObject& root) {
      auto& map = root.AddComponent<Tolvane::TerrainMap>();
      // The camera is not a child of the root. Goto moves the map's own transform, and a child
      // camera would move with it, away from where Look put it.
      auto& camObj = engine::SceneObject::Create("camera");
      auto& cam = camObj.AddComponent<engine::Camera>();
      cam.orthographic = true;
      map.m_camera = cam;
      auto layer = [&](const char* name) -> engine::SceneObject& {
        auto& o = engine::SceneObject::Create(name);
        o.transform().SetParent(&root.transform());
        // The mesh filter and renderer are added before the layer component, because a layer that
        // finds no renderer disables itself. Each layer gets a material of its own, so a fade on
        // one does not colour the other.
        o.AddComponent<engine::MeshFilter>();
        auto& r = o.AddComponent<engine::MeshRenderer>();
        r.SetSharedMaterial(std::make_shared<engine::Material>(nullptr, "grid"));
        return o;
      };
      map.layers.emplace_back(&layer("grid").AddComponent<Tolvane::TerrainMapLayerGrid>());
      auto& terrain = layer("terrain").AddComponent<Tolvane::TerrainMapLayerTerrain>();
      terrain.m_sliceCount = 2;
      map.layers.emplace_back(&terrain);
      map.m_terrain = terrain;
    });
    tmpl_ = tmpl;
    root_ = engine::Instantiate(*tmpl->root());
    map_ = root_->GetComponent<Tolvane::TerrainMap>();
    // Sets a 20 x 20 map of cell size 1 with a 6 x 6 window before any frame runs. Without this
    // call the first frames would set the map up with its default size.
    map_->Init(20, 20, 1, 6, 6, 0.1f);
    grid_ = map_->layers[0].As<Tolvane::TerrainMapLayerGrid>().get();
    terrain_ = map_->layers[1].As<Tolvane::TerrainMapLayerTerrain>().get();
  }
  // Moves the camera and nothing else. The tests follow it with Goto and Step to get the window
  // rebuilt for the new view.
  void Look(float x, float z, float yaw, float size) {
    auto& cam = *map_->cam();
    cam.orthographicSize = size;
    cam.transform().SetPositionAndRotation({x, 10, z}, engine::Quaternion::Euler(90, yaw, 0));
  }
  std::shared_ptr<engine::TemplateAsset> tmpl_;
  engine::Ref<engine::SceneObject> root_;
  // Plain pointers into the instance held by root_, valid as long as that instance lives.
  Tolvane::TerrainMap* map_ = nullptr;
  Tolvane::TerrainMapLayerGrid* grid_ = nullptr;
  Tolvane::TerrainMapLayerTerrain* terrain_ = nullptr;
};

TEST_F(TerrainMapTest, ValuesColoursAndValidity) {
  EXPECT_EQ(map_->GetGridValue(3, 3), 1);
  EXPECT_EQ(map_->GetGirdValueColor(3, 3), engine::Color::red);
  EXPECT_EQ(map_->GetGridValue(4, 3), 255);
  EXPECT_EQ(map_->GetGirdValueColor(4, 3), engine::Color::white);
  // Value 255 keeps its white: setting a colour for it has no effect. A negative value must be
  // taken without failing.
  map_->SetGridValueColor(255, engine::Color::blue);
  EXPECT_EQ(map_->GetGirdValueColor(255), engine::Color::white);
  map_->SetGridValueColor(-1, engine::Color::blue);
  map_->SetGridValueColor(7, engine::Color::blue);
  map_->SetGridValueBatch(0, 0, 2, 2, 7);
  EXPECT_EQ(map_->GetGirdValueColor(1, 1), engine::Color::blue);

  EXPECT_FALSE(map_->IsGridAvailable(20, 0)) << "x = gridDim.x is outside, never marked or not";
  // IsGridValid looks at the marks alone, so an unmarked cell off the map still counts as valid.
  // IsGridAvailable checks the bounds too.
  EXPECT_TRUE(map_->IsGridValid(20, 0));
  EXPECT_TRUE(map_->IsGridAvailable(19, 19));
  map_->SetGridValidBatch(5, 5, 2, 3, false);
  EXPECT_FALSE(map_->IsGridAvailable(6, 7));
  // The 6 x 6 block includes the marked cell (5, 5). The next one stops at column 4 and misses the
  // marks.
  EXPECT_FALSE(map_->IsGridValidBatch(0, 0, 6, 6));
  EXPECT_TRUE(map_->IsGridValidBatch(0, 0, 5, 20));
  // Keys far outside the grid are looked up without overflow.
  map_->SetGridValid(2147483647, 2147483647, false);
  EXPECT_FALSE(map_->IsGridValid(2147483647, 2147483647));
  EXPECT_TRUE(map_->IsValid(3, 3));
  EXPECT_EQ(map_->GetLayerRatio(1, 1, 0), 0);
}

TEST_F(TerrainMapTest, WindowMovesOnceAtTheFrameEnd) {
  Look(5, 5, 0, 10);
  EXPECT_TRUE(map_->Goto(8.5f, 8.5f));
  // The window's min cell is the driver's cell less the window size: 8 - 6 = 2.
  EXPECT_EQ(map_->curPos(), (GridCoord{2, 2}));
  EXPECT_EQ(map_->transform().localPosition(), Vector3(8.5f, 0, 8.5f));
  // Goto updates curPos right away, but the layers follow at the end of the frame, which also
  // clears the dirty mark.
  Step();
  EXPECT_FALSE(map_->isPosDirty());
  EXPECT_EQ(grid_->gpos(), (GridCoord{2, 2}));
  EXPECT_TRUE(map_->Goto(8.5f, 8.5f)) << "the same point still moves the layers";
  EXPECT_TRUE(map_->isPosDirty());
  EXPECT_TRUE(map_->GotoCenter(0, 0));
  EXPECT_EQ(map_->curPos(), (GridCoord{-4, -4}));
}

TEST_F(TerrainMapTest, SharedVertexGridMesh) {
  Look(5, 5, 0, 10);  // sees the whole window
  map_->SetGridValid(3, 4, false);
  map_->Goto(8.5f, 8.5f);  // window x 2..7, y 2..7
  Step();
  auto mesh = grid_->mesh();
  ASSERT_TRUE(mesh);
  // 36 cells less the invalid one. All 49 corners of the window are still needed, since
  // neighbouring quads use those of the missing cell.
  EXPECT_EQ(grid_->quadCount(), 35);
  EXPECT_EQ(mesh->vertices.size(), 49u) << "corners are shared";
  ASSERT_EQ(mesh->colors.size(), mesh->vertices.size());
  // Vertices are relative to the driver; the corner of cell (3, 3) takes its red.
  for (size_t i = 0; i < mesh->vertices.size(); ++i) {
    // Adding the driver's position back gives map coordinates. Halves are exact in a float, so the
    // comparisons need no tolerance.
    const Vector3 w = mesh->vertices[i] + Vector3(8.5f, 0, 8.5f);
    EXPECT_EQ(mesh->uv0[i], Vector2(w.x - 2, w.z - 2));
    EXPECT_EQ(mesh->colors[i], w.x == 3 && w.z == 3 ? engine::Color::red : engine::Color::white) << w.ToString();
  }
  // Each quad winds (p00, p01, p10), (p10, p01, p11).
  const auto& tri = mesh->subMeshes()[0];
  ASSERT_EQ(tri.size(), 35u * 6);
  EXPECT_EQ(mesh->vertices[static_cast<size_t>(tri[1])] - mesh->vertices[static_cast<size_t>(tri[0])], Vector3(0, 0, 1));
  EXPECT_EQ(mesh->vertices[static_cast<size_t>(tri[2])] - mesh->vertices[static_cast<size_t>(tri[0])], Vector3(1, 0, 0));

  // At the map's corner only the cells inside are drawn.
  map_->Goto(6.5f, 6.5f);  // window x 0..5, y 0..5, (3, 4) invalid
  Step();
  // The whole window is on the map here, and the invalid cell still costs one quad.
  EXPECT_EQ(grid_->quadCount(), 35);
  map_->Goto(3.5f, 3.5f);  // window x -3..2
  Step();
  // Of columns and rows -3 to 2, just 0 to 2 are on the map: 3 * 3 quads.
  EXPECT_EQ(grid_->quadCount(), 9);

  // The sliced terrain under the window: (cull + 1) * 2 slices a side.
  EXPECT_EQ(terrain_->sliceDim(), (Tolvane::GridDim{14, 14}));
  auto t = terrain_->mesh();
  ASSERT_EQ(t->vertices.size(), 15u * 15u);
  EXPECT_EQ(t->subMeshes()[0].size(), 14u * 14u * 6);
  // Vertex 16 is one step in on each axis of the 15-wide lattice, and a slice is half a cell. The
  // terrain mesh is not clipped to the map, so it starts at -3.
  EXPECT_EQ(t->vertices[16], Vector3(-3 + 0.5f - 3.5f, 0, -3 + 0.5f - 3.5f));
  EXPECT_EQ(t->uv0[16], Vector2(-2.5f, -2.5f));
}

TEST_F(TerrainMapTest, RowCullingDropsSingleCellRows) {
  // A small view turned 45 degrees: its corner rows see one cell centre each.
  Look(5.5f, 5.5f, 45, 0.55f);
  map_->Goto(8.5f, 8.5f);
  Step();
  // One pair per row of the window, counted from the window's left edge, with both ends included.
  const auto& rows = grid_->cull()->windows();
  ASSERT_EQ(rows.size(), 6u);
  int single = 0, expected = 0;
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto [start, end] = rows[r];
    // A run of one: that cell centre is in view, yet the row draws nothing.
    const Vector3 v = map_->cam()->WorldToViewport({start + 2.5f, 0, r + 2.5f});
    if (start == end && v.x >= -0.2f && v.x <= 1.2f && v.y >= -0.2f && v.y <= 1.1f) ++single;
    // A run from 1 to 4 draws 4 cells; a run of one adds nothing.
    if (start < end) expected += end - start + 1;
    for (int c = 0; c < 6; ++c)
      EXPECT_EQ(grid_->cull()->IsPosVisible({c + 2, static_cast<int>(r) + 2}), start < end && c >= start && c <= end);
  }
  std::string dump;
  for (const auto& [s, e] : rows) dump += "(" + std::to_string(s) + "," + std::to_string(e) + ")";
  EXPECT_GT(single, 0) << "the fixture must have a single-cell row: " << dump;
  EXPECT_GT(expected, 0);
  EXPECT_EQ(grid_->quadCount(), expected);
  // One cell left of the window, then one row above it: rows and columns 2 to 7 are inside.
  EXPECT_FALSE(grid_->cull()->IsPosVisible({1, 2}));
  EXPECT_FALSE(grid_->cull()->IsPosVisible({2, 8}));
}

TEST_F(TerrainMapTest, FadeSchedule) {
  grid_->alwaysShow = false;
  grid_->owner().SetActive(false);
  // One second to fade in, two shown, one to fade out. The layer was switched off above, so Show
  // has to activate it again.
  grid_->Show(true, 1, 2, 1);
  EXPECT_EQ(grid_->fadeStatus(), Tolvane::TerrainMapLayer::FadeStatus::FadeIn);
  EXPECT_TRUE(grid_->owner().active());
  struct Beat {
    float at;
    Tolvane::TerrainMapLayer::FadeStatus status;
    float alpha;
    bool active;
  };
  using S = Tolvane::TerrainMapLayer::FadeStatus;
  // Alpha moves in the last 0.3 s of each fade. At 0.75 s, 0.25 s remain and alpha is 1 - 0.25 /
  // 0.3, about 0.17; at 3.75 s it is 0.25 / 0.3, about 0.83. Hiding switches the object off and
  // leaves alpha at that value.
  const Beat beats[] = {
      {0.25f, S::FadeIn, 0.1f, true},     {0.5f, S::FadeIn, 0.1f, true},   {0.75f, S::FadeIn, 1 - 0.25f / 0.3f, true},
      {1.0f, S::Showing, 1, true},        {2.75f, S::Showing, 1, true},    {3.0f, S::FadeOut, 1, true},
      {3.5f, S::FadeOut, 1, true},        {3.75f, S::FadeOut, 0.25f / 0.3f, true}, {4.0f, S::Hiding, 0.25f / 0.3f, false},
  };
  float now = 0;
  for (const Beat& b : beats) {
    // Steps of 0.25 add up exactly in a float, so the loop stops right on each beat.
    while (now < b.at) {
      Step(1, 0.25f);
      now += 0.25f;
    }
    EXPECT_EQ(grid_->fadeStatus(), b.status) << b.at;
    EXPECT_NEAR(grid_->alpha(), b.alpha, 1e-5) << b.at;
    EXPECT_EQ(grid_->owner().active(), b.active) << b.at;
  }
  EXPECT_NEAR(grid_->owner().GetComponent<engine::MeshRenderer>()->material()->GetColor("_Color").a, 0.25f / 0.3f, 1e-5);
}

TEST_F(TerrainMapTest, LayerWithoutRendererDisablesItself) {
  auto tmpl = engine::TemplateAsset::Build("bare", [](engine::SceneObject& root) {
    auto& map = root.AddComponent<Tolvane::TerrainMap>();
    map.layers.emplace_back(&root.AddComponent<Tolvane::TerrainMapLayerGrid>());
  });
  auto root = engine::Instantiate(*tmpl->root());
  auto* map = root->GetComponent<Tolvane::TerrainMap>();
  // Init is never called here, so the map sets itself up during these frames, with its default 500
  // x 500 grid.
  Step(2);
  EXPECT_TRUE(map->inited());
  EXPECT_EQ(map->config().gridDim, (Tolvane::GridDim{500, 500}));
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "Can't find mesh renderer in WorldMapLayer"));
  EXPECT_FALSE(map->layers[0]->enabled());
  map->Goto(100, 100);
  Step();  // moving a disabled layer draws nothing and does not fail
  EXPECT_EQ(map->layers[0]->mesh(), nullptr);
}

}  // namespace
}  // namespace world_map_test
