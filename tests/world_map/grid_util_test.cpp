// The map data as loaded: conversions between world points and cells, the block grid's rules,
// the land areas, and broken assets refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "map_fixture.h"
#include "world/area_mesh_test.h"

namespace world_map_test {
namespace {

using engine::Channel;
using engine::Int2;
using engine::Vector2;
using engine::Vector3;
using Tolvane::BlockType;
using Tolvane::BlockUtil;
using Tolvane::GridUtil;
using Tolvane::ResourceManager;

// Checks the map data from loading to lookup: world points to cells and back, block and planting
// rules, land areas, and validation of the assets. Tests on this fixture write a set of map files
// with Start and then call LoadKingdomData, which fills the static data that GridUtil and the area
// queries read. The block grid and prefab record tests need none of that and work on objects they
// build themselves. Several tests change a grid step by step, so their later expectations depend
// on the earlier writes.
class GridUtilTest : public MapFixture {};

// Nothing is loaded here, so the conversions have no config or grid to read and must still return
// a defined value.
TEST_F(GridUtilTest, ConversionsWithoutAMapAnswerZero) {
  EXPECT_FALSE(GridUtil::config());
  EXPECT_EQ(GridUtil::ToIntGPos(3.5f, 7.5f), Int2(0, 0));
  EXPECT_EQ(GridUtil::ToIntGPos(3.5f, 7.5f, 3, 3), Int2(0, 0));
  EXPECT_EQ(GridUtil::ToWPos(Vector2(2, 2)), Vector3(0, 0, 0));
  EXPECT_EQ(GridUtil::GetHeight(Vector2(2, 2)), 0.0f);
  EXPECT_EQ(GridUtil::ToCenterWPos(4, 6, 2, 2), Vector3(0, 0, 0));
}

TEST_F(GridUtilTest, ConversionTable) {
  Start(MapFiles());
  ASSERT_TRUE(GridUtil::LoadKingdomData()) << console().Dump();
  auto& b = *GridUtil::block();
  // A cell's world height is its stored height plus 0.5, so outside the grid just the 0.5 remains.
  auto height = [&](int x, int y) { return b.GetHeight(x, y) + 0.5f; };

  // With cells of size 2, 3.9 / 2 = 1.95 gives cell 1 and -0.1 / 2 = -0.05 gives cell -1: these
  // conversions round down, also below zero. The size goes back to 1 for the cases that follow.
  GridUtil::config()->gridSize = 2;
  EXPECT_EQ(GridUtil::ToIntGPos(3.9f, -0.1f), Int2(1, -1));
  EXPECT_EQ(GridUtil::ToGPos(3.9f, -0.1f), Vector2(1, -1));
  GridUtil::config()->gridSize = 1;
  EXPECT_EQ(GridUtil::ToIntGPos(-0.5f, 0.5f), Int2(-1, 0));
  // With a footprint the result is its lowest cell, not the cell under the point. Three cells from
  // 9 have cell 10 in the middle; two cells from 9 meet at 10.
  EXPECT_EQ(GridUtil::ToIntGPos(10, 10, 3, 3), Int2(9, 9));
  EXPECT_EQ(GridUtil::ToIntGPos(10, 10, 2, 2), Int2(9, 9));
  // The centre of a 2 by 2 footprint at (4, 6) is (4 + 1, 6 + 1) = (5, 7), and the height is read
  // from the cell there.
  const Vector3 c = GridUtil::ToCenterWPos(4, 6, 2, 2);
  EXPECT_EQ(c, Vector3(5, height(5, 7), 7));
  EXPECT_EQ(GridUtil::ToCenterWPos(Int2(4, 6), Int2(2, 2)), c);
  // The point keeps its fractions in x and z; only the height lookup is cut to cell (3, 2).
  EXPECT_EQ(GridUtil::ToWPos(Vector2(3.7f, 2.2f)), Vector3(3.7f, height(3, 2), 2.2f));
  // Truncation, not floor: -0.5 reads cell 0.
  EXPECT_EQ(GridUtil::GetHeight(Vector2(-0.5f, 1.5f)), height(0, 1));
  // Outside the grid the floor is the ground.
  EXPECT_EQ(GridUtil::GetHeight(Vector2(10, 0)), 0.5f);
  EXPECT_EQ(GridUtil::GetHeight(Vector2(-3, 0)), 0.5f);
  EXPECT_EQ(GridUtil::CellHeight(0, 20), 0.5f);
  // Points far past the int32 range, and NaN, give defined cells.
  EXPECT_EQ(GridUtil::ToIntGPos(3e10f, -3e10f), Int2(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()));
  EXPECT_EQ(GridUtil::ToIntGPos(std::nanf(""), 0), Int2(0, 0));
  // The second coordinate is far outside the grid, so the answer is the ground height whatever
  // cell the NaN gives.
  EXPECT_EQ(GridUtil::GetHeight(Vector2(std::nanf(""), 1e20f)), 0.5f);
}

TEST(BlockGridTest, BoundsBlockingAndPlanting) {
  Tolvane::MapBlockInfoSo g;
  // Ten columns, twenty rows, and each cell filled with 1.
  g.Reset(10, 20, 1);
  EXPECT_TRUE(g.IsRange(0, 0, 10, 20));
  EXPECT_FALSE(g.IsRange(1, 0, 10, 20));
  // Adding the width to the largest int32 would overflow, so the range test must not wrap round to
  // a small number and accept it.
  EXPECT_FALSE(g.IsRange(std::numeric_limits<int32_t>::max(), 0, 2, 1));
  // Starts at 7 to show that a failed Get overwrites the output with 0.
  int32_t v = 7;
  EXPECT_FALSE(g.Get(10, 0, v));
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(g.Set(0, -1, 3));

  // 100 is the lowest value that blocks and 99 still lets through. One blocked cell makes the
  // whole 2 by 2 area around it unavailable.
  g.Set(1, 1, 100);
  g.Set(2, 1, 99);
  EXPECT_FALSE(g.IsAvailable(1, 1));
  EXPECT_TRUE(g.IsAvailable(2, 1));
  EXPECT_FALSE(g.IsAvailable(0, 0, 2, 2));
  // 300 - 256 = 44 is what each cell stores.
  EXPECT_TRUE(g.Set(5, 5, 2, 2, 300));  // low 8 bits
  EXPECT_EQ(g._Get(6, 6), 44);
  // The area would cover columns 9 and 10, and column 10 does not exist. Nothing is written, not
  // even to the valid cell (9, 19), which keeps its 1.
  EXPECT_FALSE(g.Set(9, 19, 2, 2, 5));
  EXPECT_EQ(g._Get(9, 19), 1);

  struct Case {
    BlockType ground;
    BlockType plant;
    bool takes;
  } const cases[] = {
      {BlockType::Snowland, BlockType::TreeInSnowland, true},
      {BlockType::Grassland, BlockType::TreeInSnowland, false},
      {BlockType::Empty, BlockType::TreeInSnowland, true},
      {BlockType::Water, BlockType::TreeInSnowland, false},
      {BlockType::Soil, BlockType::DecoratorInSoil, true},
      {BlockType::Soil, BlockType::LakeInSoil, true},
      {BlockType::Empty, BlockType::Tree, false},
      {BlockType::Fortress, BlockType::HillInFortress, true},
  };
  // The kind must match the ground it names, as with a snow tree on snow but not on grass. Empty
  // ground takes that kind too, yet refuses the plain Tree.
  for (const auto& c : cases)
    EXPECT_EQ(BlockUtil::CanPlanting(c.ground, static_cast<int32_t>(c.plant)), c.takes)
        << int(c.ground) << " " << int(c.plant);
  EXPECT_TRUE(BlockUtil::IsBlock(BlockType::BlockStart));
  EXPECT_FALSE(BlockUtil::IsBlock(99));

  // A 2x2 kind with an empty cell still needs every cell of its rectangle to take it.
  Tolvane::MapPlantSo tree;
  tree.Reset(2, 2, 1);
  tree._Set(0, 1, 0);
  tree.plantType = static_cast<int32_t>(BlockType::TreeInGrassland);
  // The footprint covers x 0 to 1 and y 2 to 3, so the kind's empty cell (0, 1) lies over grid
  // cell (0, 3), which is changed next.
  EXPECT_TRUE(g.CanPlanting(0, 2, tree));
  g.Set(0, 3, 2);  // the footprint's empty cell lies on sand
  EXPECT_FALSE(g.CanPlanting(0, 2, tree));
  // Columns 9 and 10 would be needed, one more than the grid has.
  EXPECT_FALSE(g.CanPlanting(9, 0, tree));

  // Placing: empty cells of the footprint leave the grid's cell as it was.
  g.Reset(10, 20);
  Tolvane::MapBlockGrid blank;
  blank.Reset(2, 2, 0);
  const auto before = g.blockList;
  g.Set(3, 3, blank);
  EXPECT_EQ(g.blockList, before);
  tree._Set(0, 0, 9);
  // Writes 9 at (3, 3), while the empty cell (0, 1) leaves (3, 4) at 0. The tree now fills columns
  // 3 and 4, so the same shape at column 5 is still clear.
  g.Set(3, 3, tree);
  EXPECT_EQ(g._Get(3, 3), 9);
  EXPECT_EQ(g._Get(3, 4), 0);
  EXPECT_FALSE(g.IsEmpty(3, 3, tree));
  EXPECT_TRUE(g.IsEmpty(5, 3, tree));
  // The extra value replaces the kind's own in its filled cells, so (5, 3) gets 120 instead of 9
  // and the empty cell is still skipped.
  g.Set(5, 3, tree, 120);
  EXPECT_EQ(g._Get(5, 3), 120);
  EXPECT_EQ(g._Get(5, 4), 0);
}

TEST(BlockGridTest, ResetWithoutSetValueKeepsListsOfTheRightLength) {
  Tolvane::MapBlockInfoSo g;
  g.Reset(10, 20);
  g.SetInfo(2, 3, 7, 1.5f);
  EXPECT_FALSE(g.ResetWithoutSetValue(10, 20));
  // 20 by 10 has the same 200 entries as 10 by 20, so values keep their place in the list, not
  // their cell: index 32 was cell (2, 3) and is now (12, 1).
  EXPECT_TRUE(g.ResetWithoutSetValue(20, 10));
  EXPECT_EQ(g.cols, 20);
  EXPECT_EQ(g.blockList[2 + 3 * 10], 7);
  EXPECT_EQ(g.heightList[2 + 3 * 10], 1.5f);
  EXPECT_TRUE(g.ResetWithoutSetValue(3, 3));
  EXPECT_EQ(g.blockList.size(), 9u);
  EXPECT_EQ(g.blockList[0], 0);

  auto copy = g.Clone();
  // Writing to the clone must not reach the original, so the two may not share a list.
  copy->_Set(0, 0, 5);
  EXPECT_EQ(g._Get(0, 0), 0);
}

TEST_F(GridUtilTest, LandAreas) {
  EXPECT_EQ(Tolvane::AreaMeshTest::CheckInArea(5, 5), -1);
  // Without areas a point does not even count as being in the same area as itself.
  EXPECT_FALSE(Tolvane::AreaMeshTest::IsSameArea(5, 5, 5, 5));
  Start(MapFiles());
  ASSERT_TRUE(GridUtil::LoadKingdomData()) << console().Dump();
  using Tolvane::AreaMeshTest;
  EXPECT_EQ(AreaMeshTest::CheckInArea(5, 5), 1);
  EXPECT_EQ(AreaMeshTest::CheckInArea(21, 5), 2);
  EXPECT_EQ(AreaMeshTest::CheckInArea(25, 5), -1);  // in land 1's hole
  EXPECT_TRUE(AreaMeshTest::IsBlock(25, 5));
  EXPECT_FALSE(AreaMeshTest::IsBlock(21, 5));
  EXPECT_TRUE(AreaMeshTest::IsSameArea(5, 5, 45, 5));   // lands 0 and 2 share area 1
  EXPECT_FALSE(AreaMeshTest::IsSameArea(5, 5, 21, 5));
  EXPECT_FALSE(AreaMeshTest::IsSameArea(21, 5, 25, 5));  // the hole is in no land
  // (15, 5) as the first point gives false although (5, 5) lies in area 1.
  EXPECT_FALSE(AreaMeshTest::IsSameArea(15, 5, 5, 5));   // the first point decides
  // This form takes the area number first and asks whether the point lies in that area.
  EXPECT_TRUE(AreaMeshTest::CheckInArea(1, 45, 5));

  // No lands: the library is cleared and every query answers none.
  AreaMeshTest::Init(std::make_shared<Tolvane::MapMeshSo>());
  EXPECT_EQ(AreaMeshTest::CheckInArea(5, 5), -1);
  EXPECT_FALSE(AreaMeshTest::IsSameArea(5, 5, 5, 5));
}

TEST_F(GridUtilTest, LoadCopiesTheAssetsAndGivesEveryReferenceBack) {
  Start(MapFiles());
  ASSERT_TRUE(GridUtil::LoadKingdomData()) << console().Dump();
  EXPECT_EQ(GridUtil::config()->mapGSize, Int2(10, 20));
  EXPECT_EQ(GridUtil::config()->halfCullGSize(), Int2(3, 3));
  EXPECT_EQ(GridUtil::block()->_Get(3, 0), 100);
  EXPECT_EQ(GridUtil::plantsInfo()->plants.size(), 30u);
  EXPECT_EQ(GridUtil::plantsInfo()->GetPrefab(1), "kingdom/hill");
  // Index 30 is one past the last of the 30 records and still has a defined answer.
  EXPECT_EQ(GridUtil::plantsInfo()->GetPrefab(30), "");
  EXPECT_EQ(GridUtil::groundInfo()->assets.size(), 1u);
  EXPECT_EQ(GridUtil::mapMeshInfo()->Lands.size(), 3u);
  // The bundles are already released here while the data above stays readable, so it cannot depend
  // on them.
  EXPECT_EQ(ResourceManager::ActiveSyncLoadedBundlesCount(), 0);
  // The copies are the client's own: a second load replaces them.
  GridUtil::block()->_Set(0, 0, 50);
  ASSERT_TRUE(GridUtil::LoadKingdomData());
  EXPECT_EQ(GridUtil::block()->_Get(0, 0), 1);
}

TEST_F(GridUtilTest, BrokenAssetsAreRefusedWhole) {
  struct Case {
    const char* name;
    std::function<void(MapFiles&)> breakIt;
    std::map<std::string, std::string> types;
    const char* error;
  };
  // Each case makes one change and expects the path of the exact field. The counts follow from the
  // sizes: 10 * 20 = 200 blocks, and a kind of 3 columns raised to 4 rows needs 12 entries but has
  // 9. An outline lists two values per point, so dropping one leaves an odd 7.
  const std::vector<Case> cases = {
      {"short heights", [](MapFiles& f) { f.block["heightList"].erase(0); }, {},
       "game/kingdom/mapblockinfo: heightList: 199 entries, expected 200"},
      {"short blocks", [](MapFiles& f) { f.block["blockList"] = Tolvane::EncodeBase64(std::vector<uint8_t>(199)); }, {},
       "game/kingdom/mapblockinfo: blockList: 199 entries, expected 200"},
      {"not base64", [](MapFiles& f) { f.block["blockList"] = "!!!!"; }, {},
       "game/kingdom/mapblockinfo: blockList: 0 entries, expected 200"},
      {"zero grid size", [](MapFiles& f) { f.config["gridSize"] = 0; }, {}, "game/kingdom/mapconfig: gridSize: "},
      {"asset index", [](MapFiles& f) { f.plants["plants"][4]["assetIndex"] = 2; }, {},
       "game/kingdom/mapplantsinfo: plants[4].assetIndex: 2, expected 0 to 1"},
      {"kind footprint", [](MapFiles& f) { f.ground["assets"][0]["rows"] = 4; }, {},
       "game/kingdom/mapgroundinfo: assets[0].blockList: 9 entries, expected 12"},
      {"odd outline", [](MapFiles& f) { f.mesh["Lands"][1]["obstacles"][0]["vertices"].erase(0); }, {},
       "game/kingdom/mapmeshinfo: Lands[1].obstacles[0].vertices: 7 values, expected an even count"},
      {"other type", [](MapFiles&) {}, {{"game/kingdom/mapplantsinfo", "Tolvane.MapMeshSo"}},
       "game/kingdom/mapplantsinfo: asset \"mapplantsinfo\" has another type"},
      {"missing", [](MapFiles&) {}, {{"game/kingdom/mapmeshinfo", ""}},
       "game/kingdom/mapmeshinfo: missing asset \"mapmeshinfo\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    MapFiles f;
    c.breakIt(f);
    Start(f, c.types);
    // Clears what Start may have logged, so the error found below comes from the load itself.
    console().Clear();
    EXPECT_FALSE(GridUtil::LoadKingdomData());
    EXPECT_TRUE(console().Has(Channel::Error, c.error)) << console().Dump();
    // One broken asset keeps all five out, including those that are valid, so callers never see a
    // mix of loaded and absent data.
    EXPECT_FALSE(GridUtil::config());
    EXPECT_FALSE(GridUtil::block());
    EXPECT_FALSE(GridUtil::plantsInfo());
    EXPECT_FALSE(GridUtil::groundInfo());
    EXPECT_FALSE(GridUtil::mapMeshInfo());
    EXPECT_EQ(ResourceManager::ActiveSyncLoadedBundlesCount(), 0);
    EXPECT_EQ(GridUtil::ToIntGPos(5, 5), Int2(0, 0));
  }
}

TEST(PrefabsInfoTest, RecordsAreChecked) {
  struct Case {
    std::function<void(Tolvane::MapPrefabsInfoSo::Prefab&)> breakIt;
    const char* error;
  } const cases[] = {
      {[](auto&) {}, ""},
      {[](auto& p) { p.pos.x = std::nanf(""); }, "plants[1].pos: not finite"},
      {[](auto& p) { p.offset.y = INFINITY; }, "plants[1].offset: not finite"},
      {[](auto& p) { p.angle.z = -INFINITY; }, "plants[1].angle: not finite"},
      {[](auto& p) { p.cols = -1; }, "plants[1].cols: -1, expected 0 or more"},
      {[](auto& p) { p.rows = -3; }, "plants[1].rows: -3, expected 0 or more"},
  };
  for (const Case& c : cases) {
    Tolvane::MapPrefabsInfoSo info;
    // The second of two records is the one changed, so the error has to carry the right index,
    // plants[1], and not just the field name.
    info.plants.resize(2);
    c.breakIt(info.plants[1]);
    std::string error;
    // Ties both results together: validation returns true exactly when the case expects no error
    // text.
    EXPECT_EQ(Tolvane::ValidateMapAsset(info, &error), *c.error == 0) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace world_map_test
