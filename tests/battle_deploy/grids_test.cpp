/*
 * Checks the grids that deployment searches for room: where each side's scan starts, how
 * rectangles at or past the edges are refused, and which free area counts as nearest. Other tests
 * cover the mapping between cells and world positions, the placing of the two facing grids, the
 * fog hole and the small stand-alone grid. Most work on the fixture's 12 x 20 player grid and mark
 * cells as used to shape the search. Results are compared as text giving the origin and the cell
 * count, with "none" for a null list and "empty" for a list without cells.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "deploy_fixture.h"
#include "engine/random.h"
#include "engine/world.h"
#include "world/fog_with_hole.h"

namespace deploy_test {
namespace {

using engine::Vector3;

class GridsTest : public DeployFixture {};

// The attacker's scan starts at the last row that holds the footprint, 12 - 4 = 8, and the
// defender's at row 0. The centred search starts at column (20 - 4) / 2 = 8.
TEST_F(GridsTest, FootprintsLandWhereEachSideScansFirst) {
  auto& defObj = engine::SceneObject::Create("EnemyGrids");
  auto& defender = defObj.AddComponent<RpgDeployDefenderGridGroup>();
  defender.gridPrefab = grid->gridPrefab;
  defender.Create();
  RpgArmyGroup::Class().PlayerIsAttacker = true;
  // The searches run while this array is being built, so the side is set before it.
  struct Case {
    const char* what;
    std::unique_ptr<GridList> found;
    const char* origin;
  } cases[] = {
      {"attacker 4x4", grid->FindEmptyArea(4, 4), "8,0 x16"},
      {"defender 4x4", defender.FindEmptyArea(4, 4), "0,0 x16"},
      {"from the centre 4x4", grid->FindEmptyAreaFromCenter(4, 4), "8,8 x16"},
      {"bigger than the grid", grid->FindEmptyArea(13, 1), "none"},
      {"wider than the grid", grid->FindEmptyAreaFromCenter(1, 21), "none"},
  };
  for (auto& c : cases) EXPECT_EQ(Origin(c.found.get()), c.origin) << c.what;

  // A one-row footprint never starts on the defender's back row; a two-row one can end on it.
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 20; ++c) defender.Grid(r, c)->SetUse(true);
  // Row 11 is still free here, yet a single cell finds no place.
  EXPECT_EQ(Origin(defender.FindEmptyArea(1, 1).get()), "none");
  for (int c = 0; c < 20; ++c) defender.Grid(10, c)->SetUse(false);
  // The footprint covers row 10, just freed, and row 11.
  EXPECT_EQ(Origin(defender.FindEmptyArea(2, 1).get()), "10,0 x2");
}

TEST_F(GridsTest, RectangleTestsRefuseWholeAndNeverReachBeforeTheGrid) {
  // A temporary reservation blocks a search as a used cell does. This one lies inside the area
  // asked for below, rows 2 to 4 and columns 4 to 6.
  grid->Grid(3, 5)->SetTempUse(true);
  GridList area;
  EXPECT_FALSE(grid->FindEmptyArea(2, 4, 3, 3, area));
  EXPECT_TRUE(area.empty());  // cells gathered before the reserved one are dropped
  struct Case {
    int row, column, rowNum, columnNum;
  } outside[] = {{-1, 0, 2, 2}, {0, -3, 2, 2}, {11, 0, 2, 1}, {0, 19, 1, 2}, {2147483647, 0, 1, 1}, {0, 2147483000, 1, 1000}};
  // The last two cases would overflow 32 bits if origin and size were simply added: 2147483000 +
  // 1000 is more than 2147483647. They must be refused like any other origin outside the grid.
  for (const auto& c : outside) {
    EXPECT_FALSE(grid->FindEmptyArea(c.row, c.column, c.rowNum, c.columnNum, area)) << c.row << "," << c.column;
    EXPECT_EQ(grid->FindSpecialGrid(c.row, c.column, c.rowNum, c.columnNum), nullptr);
    EXPECT_TRUE(area.empty());
  }
  // Collecting a footprint that reaches past an edge keeps only the cells inside.
  grid->GetArea(-1, 18, 2, 4, area);
  // Rows -1 to 0 and columns 18 to 21 were asked for; only (0, 18) and (0, 19) exist.
  EXPECT_EQ(Origin(&area), "0,18 x2");
}

TEST_F(GridsTest, TheNearestFreeAreaKeepsRowMajorOrderAmongEquals) {
  GridList area;
  grid->FindNearestEmptyArea({10, 5, 2, 2}, area);
  EXPECT_EQ(Origin(&area), "10,5 x4");
  // Origin (10, 5) taken: the four neighbours at distance 1 come in row-major order.
  grid->Grid(10, 5)->SetUse(true);
  grid->FindNearestEmptyArea({10, 5, 1, 1}, area);
  EXPECT_EQ(Origin(&area), "9,5 x1");
  grid->Grid(9, 5)->SetUse(true);
  grid->FindNearestEmptyArea({10, 5, 1, 1}, area);
  EXPECT_EQ(Origin(&area), "10,4 x1");
  // With every cell used, the search must also clear the list, which still holds the cell found
  // just before.
  grid->SetGridsStatus(true);
  grid->FindNearestEmptyArea({10, 5, 1, 1}, area);
  EXPECT_TRUE(area.empty());
  // Thirteen rows can't fit in twelve, whatever is free.
  grid->FindNearestEmptyArea({0, 0, 13, 1}, area);
  EXPECT_TRUE(area.empty());
}

// The search by rings must pick what a stable sort of every row-major candidate by distance
// picks, on any occupation and from origins inside and outside the grid.
TEST_F(GridsTest, TheNearestSearchAgreesWithSortingEveryCandidate) {
  // The fixed seed makes a failing round repeatable, and the message below prints its origin and
  // size.
  engine::Random rnd(66);
  for (int round = 0; round < 400; ++round) {
    const float fill = rnd.Float(0, 0.9f);
    for (auto& c : grid->grids) {
      c->SetUse(rnd.Unit() < fill);
      // Temporary reservations block a search too, so any left set would add to the chosen fill.
      c->SetTempUse(false);
    }
    const AreaRect rect{rnd.Int(-3, 15), rnd.Int(-3, 23), rnd.Int(1, 5), rnd.Int(1, 5)};
    struct Candidate {
      int64_t d;
      int row, column;
    };
    std::vector<Candidate> all;
    // Only origins whose whole footprint lies inside the grid are candidates; the distance is
    // still measured from the unclamped origin asked for.
    for (int r = 0; r <= 12 - rect.rowNum; ++r)
      for (int c = 0; c <= 20 - rect.columnNum; ++c)
        all.push_back({int64_t{r - rect.row} * (r - rect.row) + int64_t{c - rect.column} * (c - rect.column), r, c});
    // The sort has to be stable: candidates were added in row-major order, and that order decides
    // between equal distances.
    std::stable_sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) { return a.d < b.d; });
    // Matches the text of a cleared list, so a round in which nothing fits is compared as well.
    std::string want = "empty";
    GridList probe;
    for (const auto& c : all)
      if (grid->FindEmptyArea(c.row, c.column, rect.rowNum, rect.columnNum, probe)) {
        want = Origin(&probe);
        break;
      }
    GridList area;
    grid->FindNearestEmptyArea(rect, area);
    ASSERT_EQ(Origin(&area), want) << "round " << round << " from " << rect.row << "," << rect.column << " size "
                                   << rect.rowNum << "x" << rect.columnNum;
  }
}

// GetPos takes the column first and Grid the row first. Column 3, row 2 gives (3 * 2.5, 0, 2 * 2),
// and the index is 2 * 20 + 3 = 43.
TEST_F(GridsTest, CellsStandWhereTheirPositionsSay) {
  EXPECT_EQ(grid->GetPos(3, 2), Vector3(7.5f, 0, 4));
  RpgDeployGrid* cell = grid->Grid(2, 3);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->owner().transform().position(), Vector3(7.5f, 0, 4));
  EXPECT_EQ(cell->index, 43);
  EXPECT_FALSE(grid->gridPrefab->active());
  int32_t row = 0, column = 0;
  // The offsets stay just within half a cell, 1.25 across and 1 deep, so the nearest cell is still
  // row 2, column 3.
  grid->NearestCell({7.5f + 1.2f, 0, 4 - 0.9f}, row, column);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 3);
  // Not-a-number and huge coordinates must give a row and column that the grid refuses.
  grid->NearestCell({std::nanf(""), 0, -1e30f}, row, column);
  EXPECT_EQ(grid->Grid(row, column), nullptr);
}

// The player's 12 rows of 2 are 24 deep, so from -27 they reach -3; the enemy's grid starts at 3,
// which leaves a gap of 6.
TEST_F(GridsTest, TheCreatorFacesTheTwoGridsAcrossTheGap) {
  auto& enemyObj = engine::SceneObject::Create("EnemyGrids");
  auto& enemy = enemyObj.AddComponent<RpgDeployDefenderGridGroup>();
  enemy.gridPrefab = grid->gridPrefab;
  auto& holder = engine::SceneObject::Create("Creator");
  // Kept inactive until its groups and platforms are assigned, since the grids are created and
  // placed on activation.
  holder.SetActive(false);
  auto& creator = holder.AddComponent<RpgGridGroupCreator>();
  creator.playerGroup = grid;
  creator.enemyGroup = &enemy;
  creator.autoCreate = true;
  auto& platformParent = engine::SceneObject::Create("Platforms");
  platformParent.transform().SetPosition({100, 0, 0});
  auto& platform = engine::SceneObject::Create("Platform");
  platform.transform().SetParent(&platformParent.transform(), false);
  auto& p = platform.AddComponent<VehiclesPlatform>();
  auto& effect = engine::SceneObject::Create("Highlight");
  p.effect = &effect;
  creator.vehiclesRoot.emplace_back(&p);
  holder.SetActive(true);
  EXPECT_EQ(gridObj->transform().localPosition(), Vector3(0, 0, -27));
  EXPECT_EQ(enemyObj.transform().localPosition(), Vector3(0, 0, 3));
  // The platform is taken off its parent but keeps its world position.
  EXPECT_EQ(platform.transform().parent(), nullptr);
  EXPECT_EQ(platform.transform().position(), Vector3(100, 0, 0));
  EXPECT_EQ(RpgGridGroupCreator::Find(), &creator);

  EXPECT_EQ(creator.GetEmptyPlatform(), &p);
  p.ShowEffect(false);
  // Hiding the highlight is enough for the platform to stop counting as empty.
  EXPECT_EQ(creator.GetEmptyPlatform(), nullptr);
  auto& stray = engine::SceneObject::Create("Stray").AddComponent<VehiclesPlatform>();
  // A platform that is not in the list also gives 0, the index of the first one, so 0 alone
  // doesn't prove that it is listed.
  EXPECT_EQ(creator.GetVehiclesRootIndex(&stray), 0);
}

TEST_F(GridsTest, TheFogHoleClampsNegativeSizesAndWritesOneSharedBlock) {
  auto& fogObj = engine::SceneObject::Create("Fog");
  auto& fog = fogObj.AddComponent<Tolvane::FogWithHole>();
  auto& r1 = engine::SceneObject::Create("FogA").AddComponent<engine::MeshRenderer>();
  auto& r2 = engine::SceneObject::Create("FogB").AddComponent<engine::MeshRenderer>();
  fog.holeXZ = {4, -6};
  fog.innerRadius = -2;
  fog.fadeLength = 3;
  fog.Apply();  // no renderers: nothing happens
  EXPECT_EQ(fog.innerRadius, -2);
  EXPECT_FALSE(fog.hasBlock);
  fog.renderders = {&r1, &r2};
  fog.Apply();
  // The clamp is written back to the field. The shader values are squares: z is the radius, 0 * 0,
  // and w is 9 from the fade length of 3.
  EXPECT_EQ(fog.innerRadius, 0);
  for (engine::MeshRenderer* r : {&r1, &r2}) {
    engine::MaterialPropertyBlock b;
    r->GetPropertyBlock(b);
    const engine::Vector4 v = b.GetVector(Tolvane::FogWithHole::HoleParamsId());
    EXPECT_EQ(v.x, 4);
    EXPECT_EQ(v.y, -6);
    EXPECT_EQ(v.z, 0);
    EXPECT_EQ(v.w, 9);
  }

  // The deployment opens it at a random centre inside the rectangle shrunk by the radius.
  auto& holder = engine::SceneObject::Create("Creator");
  auto& creator = holder.AddComponent<RpgGridGroupCreator>();
  // No fog object is assigned yet, so the call only has to log the missing script.
  creator.SetFogHoleSize(1, 1);
  EXPECT_TRUE(console().Has("竞技场迷雾特效控制脚本丢失"));
  creator.DeployFog = &fogObj;
  // The rectangle spans -10 to 10 by -5 to 5. Shrunk by the radius of 4, it leaves -6 to 6 by -1
  // to 1 for the centre.
  fog.rect = {-10, -5, 20, 10};
  // The centre is random, so the bounds are tried many times.
  for (int i = 0; i < 50; ++i) {
    creator.SetFogHoleSize(4, 2);
    ASSERT_GE(fog.holeXZ.x, -6);
    ASSERT_LE(fog.holeXZ.x, 6);
    ASSERT_GE(fog.holeXZ.y, -1);
    ASSERT_LE(fog.holeXZ.y, 1);
  }
  engine::MaterialPropertyBlock b;
  r1.GetPropertyBlock(b);
  // 4 squared: the call also writes the new size to the renderers, without a separate Apply.
  EXPECT_EQ(b.GetVector(Tolvane::FogWithHole::HoleParamsId()).z, 16);
}

TEST_F(GridsTest, TheFogHoleAppliesBeforeItsFirstFrame) {
  auto& fogObj = engine::SceneObject::Create("Fog");
  auto& fog = fogObj.AddComponent<Tolvane::FogWithHole>();
  auto& r = engine::SceneObject::Create("FogA").AddComponent<engine::MeshRenderer>();
  fog.renderders = {&r};
  fog.innerRadius = 2;
  EXPECT_FALSE(r.HasPropertyBlock());
  // Nothing calls Apply here; the first step alone must write the block, with 2 squared in z.
  Step();
  engine::MaterialPropertyBlock b;
  r.GetPropertyBlock(b);
  EXPECT_EQ(b.GetVector(Tolvane::FogWithHole::HoleParamsId()).z, 4);
}

TEST_F(GridsTest, TheStandAloneGridAnswersPositionsAndFreeCells) {
  auto& o = engine::SceneObject::Create("Deploy");
  auto& d = o.AddComponent<DeployGrids>();
  d.gridObj = MakeTemplate<DeployGrid>("DeployCell");
  Step();  // builds 5 x 6 when it starts
  ASSERT_NE(d.GetGrid(4, 5), nullptr);
  EXPECT_EQ(d.GetGrid(5, 0), nullptr);
  EXPECT_EQ(d.GetGrid(0, -1), nullptr);
  d.SetGridStatus(4, 0, true);
  d.SetGridStatus(9, 9, true);  // outside: ignored
  DeployGrid* free = d.FindEmptyGrid();
  ASSERT_NE(free, nullptr);
  // The scan starts at the last row, so with (4, 0) taken the next free cell is (4, 1).
  EXPECT_EQ(free->row, 4);
  EXPECT_EQ(free->column, 1);
  // Cells are 10 wide and 5 deep here: row 1, column 2 stands at (20, 0, 5), and the centre is
  // halfway to the last cell at (50, 0, 20).
  EXPECT_EQ(d.GetPos(1, 2), Vector3(20, 0, 5));
  EXPECT_EQ(d.GetCenterPos(), Vector3(25, 0, 10));
  int32_t row = 0, column = 0;
  // Positions round to the nearest cell: 24 / 10 gives column 2 and 7.4 / 5 gives row 1. Below, -6
  // / 10 rounds to -1, which is reported but refused.
  EXPECT_TRUE(d.GetGridPos(row, column, {24, 0, 7.4f}));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 2);
  EXPECT_FALSE(d.GetGridPos(row, column, {-6, 0, 0}));
  EXPECT_EQ(column, -1);
  EXPECT_EQ(d.GetGridByPos({-6, 0, 0}), nullptr);
  // A zero cell width can't be divided by, so the lookup must refuse.
  d.gridWidth = 0;
  EXPECT_FALSE(d.GetGridPos(row, column, {1, 0, 1}));
}

}  // namespace
}  // namespace deploy_test
