// The deployment grids, groups and figures driven from Lua: the scripts place groups on the
// player grid, read their footprints back, withdraw one, and walk a patrol.
#include <gtest/gtest.h>

#include "battle_view/deploy/deploy_figures.h"
#include "battle_view/deploy/deploy_grids.h"
#include "battle_view/deploy/deploy_state.h"
#include "battle_view/units/game_unit_factory.h"
#include "battle_view/rpg_army_group.h"
#include "battle_view/setup_battle.h"
#include "core/current.h"
#include "core/mvc/facade.h"
#include "engine/render.h"
#include "engine/transform.h"
#include "fixture.h"
#include "tables/td_auto_deploy.h"
#include "tables/td_rpg_army_position.h"

namespace bridge_test {
namespace {

// Runs the deployment classes from Lua on small scenes built in C++. SetUp creates a facade, a
// player grid with an inactive cell as its prefab, and a script class D that places groups and
// starts a patrol. Most tests run a Lua chunk that packs its findings into one string, which C++
// compares whole, so a change in a single result shows up in that text. Others look at the C++
// objects the script has altered, such as the patrol's transform, the class-wide unit factory or
// the sample run. TearDown undoes the set-up in reverse, the script domain first.
class DeploySurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    facade_ = std::make_shared<Mevric::Patterns::Facade>();
    facade_->Init("BattleFacade");
    auto& gridObj = engine::SceneObject::Create("PlayerGrids");
    gridObj.SetTag("PlayerGrids");
    auto& grid = gridObj.AddComponent<RpgDeployGridGroup>();
    auto& cell = engine::SceneObject::Create("Cell");
    cell.AddComponent<RpgDeployGrid>();
    cell.SetActive(false);
    grid.gridPrefab = &cell;
    // Place gives each group a 2 by 2 rectangle, asks the grid for a free area, and takes the
    // group's position from the area's first cell. SetPos comes before Init, which receives the
    // whole area. The groups are kept in D[i] so that the second can be withdrawn later. Results
    // are added to out in the order the test expects them.
    MakeDomain(std::string(kNotes) + R"lua(
class("D")
function D.Place()
  local grid = RpgDeployGridGroup.PlayerInstance()
  RpgDeployGridGroup.set_totalRow(grid, 6)
  RpgDeployGridGroup.set_totalColumn(grid, 8)
  RpgDeployGridGroup.Create(grid)
  RpgArmyGroup.set_PlayerIsAttacker(true)
  local out = {}
  for i = 1, 3 do
    local g = RpgArmyGroup.Create()
    RpgArmyGroup.InitPlayerGroup(g)
    RpgArmyGroup.set_id(g, 100 + i)
    local r = AreaRect.New()
    AreaRect.set_rowNum(r, 2)
    AreaRect.set_columnNum(r, 2)
    RpgArmyGroup.set_rect(g, r)
    local area = RpgDeployGridGroup.FindEmptyAreaFromCenter(grid, 2, 2)
    local first = area[1]
    RpgArmyGroup.SetPos(g, RpgDeployGrid.row(first), RpgDeployGrid.column(first))
    RpgArmyGroup.Init(g, area)
    local placed = RpgArmyGroup.rect(g)
    out[#out + 1] = AreaRect.row(placed) .. "," .. AreaRect.column(placed)
    D[i] = g
  end
  local test = RpgDeployGridGroup.FindEmptyArea(grid, 4, 3, 2, 2)
  out[#out + 1] = tostring(test[1]) .. #test[2]
  RpgArmyGroup.Withdraw(D[2])
  out[#out + 1] = RpgArmyGroup.GetPlayerGroupNum()
  local near = AreaRect.New()
  AreaRect.set_row(near, 4); AreaRect.set_column(near, 3); AreaRect.set_rowNum(near, 2); AreaRect.set_columnNum(near, 2)
  local n = RpgDeployGridGroup.FindNearestEmptyArea(grid, near)
  out[#out + 1] = RpgDeployGrid.row(n[1]) .. "," .. RpgDeployGrid.column(n[1])
  local p = RpgDeployGridGroup.GetPos(grid, 3, 2)
  out[#out + 1] = Vector3.x(p) .. "," .. Vector3.z(p)
  return table.concat(out, " ")
end
function D.Patrol(p)
  SoliderPatrol.set_speed(p, 1)
  SoliderPatrol.SetData(p, {Vector3.New(0, 0, 0), Vector3.New(0, 0, 3)})
end
)lua");
  }
  void TearDown() override {
    // The domain goes before the facade and the base fixture, so that script objects are released
    // while the things they were used with still exist.
    domain.reset();
    // Removal is guarded because the core may already be gone by the time the test ends.
    if (Mevric::Patterns::Facade::HasCore("BattleFacade")) Mevric::Patterns::Facade::RemoveCore("BattleFacade");
    BridgeFixture::TearDown();
  }
  // A failed call is reported with its Lua error, but the helper still returns the value's text,
  // so the comparison around it usually fails as well.
  std::string Str(const script::CallResult& r) {
    EXPECT_TRUE(r.ok()) << r.error;
    return r.value.ToString();
  }
  std::shared_ptr<Mevric::Patterns::Facade> facade_;
};

// The 2 by 2 groups start on row 4 of 6 and so fill the last two rows: the first takes columns 3
// and 4, the next 1 and 2, the third 5 and 6. Asking for 4,3 again gives "false0", meaning not
// free and an empty cell list. Withdrawing the second leaves 2 groups. The nearest free area to
// 4,3 is then 2,3, directly behind the first group. The last pair is the x and z that GetPos gives
// for 3, 2.
TEST_F(DeploySurfaceTest, ScriptsPlaceGroupsFromTheCentreAndWithdrawOne) {
  // 8 columns: half 4, centre 3, then 2 and 4; the front rows first.
  EXPECT_EQ(Str(domain->domain().InvokeStatic("D", "Place", {})), "4,3 4,1 4,5 false0 2 2,3 7.5,4.0");
}

TEST_F(DeploySurfaceTest, ScriptsWalkAPatrol) {
  auto& o = engine::SceneObject::Create("patrol");
  auto& p = o.AddComponent<SoliderPatrol>();
  ASSERT_TRUE(domain->domain().InvokeStatic("D", "Patrol", engine::ValueList{engine::Value(&p)}).ok());
  Step(2);
  // At speed 1 the figure has covered 2 of the 3 units, so it is checked on the way and not at the
  // end point, where any overshoot could be hidden.
  EXPECT_EQ(o.transform().localPosition().z, 2);
}

TEST_F(DeploySurfaceTest, ScriptsHandTheLoadersTheirUnitFactory) {
  // The factory belongs to the class, not to one group, so it outlasts a single Run. This check
  // relies on no factory being set beforehand, and the test clears its own at the end.
  EXPECT_EQ(Str(Run("return tostring(RpgArmyGroup.unitFactory())")), "nil");
  EXPECT_EQ(Str(Run("local f = GameUnitFactory.Create(); RpgArmyGroup.set_unitFactory(f); "
                    "return tostring(RpgArmyGroup.unitFactory() == f)")),
            "true");
  // The script's local f has gone out of scope by now; the class still has the factory because the
  // setter stored it.
  ASSERT_NE(RpgArmyGroup::Class().unitFactory.get(), nullptr);
  EXPECT_EQ(Str(Run("RpgArmyGroup.set_unitFactory(nil); return tostring(RpgArmyGroup.unitFactory())")), "nil");
}

// The deployment sample's steps from Lua: the stage's tables, the auto line-up, the groups'
// grid and views, and the host that plays the input and writes the set-up.
TEST_F(DeploySurfaceTest, ScriptsDeployThroughTheTablesAndTheHost) {
  // The text has three heading lines, names, types and names again, before the data. In the Round1
  // column row 1 asks for army type 1 and row 2 for type 2, which is why the types 2, 1, 1 match
  // rows 2, 1 and nothing. A row is used once, so the second type 1 gets 0.
  Pellon::TDAutoDeployTable::ParseText(
      "Id\tFightType\tArrayType\tHeroNumber\tPosition\tRowType\tRound1\tRound2\tRound3\tRound4\tRound5\tRound6\n"
      "int\tstring\tint\tint\tint\tint\tint\tint\tint\tint\tint\tint\n"
      "Id\tFightType\tArrayType\tHeroNumber\tPosition\tRowType\tRound1\tRound2\tRound3\tRound4\tRound5\tRound6\n"
      "1\t3\t1\t0\t8\t0\t1\t2\t0\t0\t0\t0\n"
      "2\t3\t1\t0\t-1\t0\t2\t1\t0\t0\t0\t0\n");
  Pellon::TDRpgArmyPositionTable::ParseText(
      "Id\tGroup\tNum\tPos\tCityWallPos\nint\tint\tint\tstring\tstring\nId\tGroup\tNum\tPos\tCityWallPos\n"
      "1\t31\t2\t0.5,0.5,2,1.5\t\n");
  // Army types 2 and 1 take rows 2 and 1; a third finds none. Row 2 names no cell (column -1).
  EXPECT_EQ(Str(Run("return table.concat(AutoLineUp.MatchAutoDeployRows(3, 1, 0, {2, 1, 1}, 1), ',')")), "2,1,0");
  // Row 1 has Position 8 and yields a pair, 10 and 8. Row 2 has -1 and yields nil instead of a
  // pair, so a script has to test the result before indexing it.
  EXPECT_EQ(Str(Run("local o = AutoLineUp.AutoDeployOrigin(1, 2, 2, 12, true); return o[1] .. ',' .. o[2] .. ' ' .. "
                    "tostring(AutoLineUp.AutoDeployOrigin(2, 2, 2, 12, true))")),
            "10,8 nil");
  // The flat Pos list is cut into pairs: "0.5,0.5,2,1.5" becomes (0.5, 0.5) and (2, 1.5), so there
  // are 2 entries and f[2][1] is 2.0. No row has group 31 with Num 9, and that gives nil, not an
  // empty list.
  EXPECT_EQ(Str(Run("local f = Pellon.TDRpgArmyPositionTable.GetGroupData(31, 2); return #f .. ' ' .. f[2][1] .. ' ' .. "
                    "tostring(Pellon.TDRpgArmyPositionTable.GetGroupData(31, 9))")),
            "2 2.0 nil");

  // A group knows its grid, counts its views, and goes with its object.
  EXPECT_EQ(Str(Run(R"lua(
    local grid = RpgDeployGridGroup.PlayerInstance()
    local g = RpgArmyGroup.Create()
    RpgArmyGroup.set_m_Grids(g, grid)
    local s = SeigeArmyGroup.Create()
    SeigeArmyGroup.set_m_Grids(s, grid)
    local out = RpgArmyGroup.viewCount(g) .. " " .. tostring(RpgArmyGroup.active(g)) .. " " ..
                SeigeArmyGroup.viewCount(s) .. " " .. tostring(SeigeArmyGroup.isHero(s)) .. " " ..
                tostring(SeigeArmyGroup.hpBar(s)) .. " " .. Vector3.z(RpgDeployGridGroup.position(grid))
    RpgArmyGroup.Destroy(g)
    SeigeArmyGroup.Destroy(s)
    return out .. " " .. RpgArmyGroup.GetPlayerGroupNum())lua")),
            "0 true 0 false nil 0.0 0");

  // Without a stage to deploy the host has nothing to give.
  EXPECT_EQ(Str(Run("return Quarrin.DeploySample.stage() .. ' ' .. Quarrin.DeploySample.FloatText(-27) .. ' ' .. "
                    "Quarrin.DeploySample.FloatText(2.5)")),
            "0 -27 2.5");
  // No run is current yet, so Fail raises a Lua error. The same call succeeds further down, once a
  // run with a stage is in scope.
  script::CallResult none = Run("Quarrin.DeploySample.Fail('x')");
  EXPECT_NE(none.error.find("this run deploys no stage"), std::string::npos) << none.error;

  battle_view::BattleSampleRun run;
  run.deployStage = 3;
  int played = 0;
  // Stands in for the real input player: it counts its calls and returns 40, which the host is
  // expected to store as deployInputEnd. The counter is captured by reference and must outlive the
  // run's use of the function.
  run.playDeployInput = [&played] {
    ++played;
    return uint64_t{40};
  };
  // Makes run the current one for as long as scope lives. The host functions find it this way, so
  // stage() now answers 3 where it answered 0 before.
  Tolvane::CurrentScope<battle_view::BattleSampleRun> scope(run);
  // DumpSetup is wrapped in pcall because it is expected to fail here, and an uncaught error would
  // lose the other results. Wall reports its failure differently, as false plus a reason. The
  // closing "false0" is the pcall result followed by the count left in the factory. The screen
  // text is computed by a second Run instead of being written out, so the test does not fix the
  // projection's numbers.
  EXPECT_EQ(Str(Run(R"lua(
    local f = Quarrin.DeploySample.LookDown(50)
    Quarrin.DeploySample.PlayInput(function() Tolvane.Logger.Log("played") end)
    local wall = Quarrin.DeploySample.Wall(9100, 9201, 3202, 1, 0)
    local ok, why = pcall(Quarrin.DeploySample.DumpSetup, {}, f)
    return Quarrin.DeploySample.stage() .. " " .. Quarrin.DeploySample.ScreenText(f, Vector3.New(25, 0, 0)) .. " " ..
           tostring(wall[1]) .. " " .. wall[2] .. " " .. tostring(ok) .. GameUnitFactory.handedOverLeft(f))lua")),
            "3 " + Str(Run("return Quarrin.DeploySample.ScreenText(Quarrin.DeploySample.LookDown(50), Vector3.New(25, 0, 0))")) +
                " false no BattleScene row false0");
  EXPECT_EQ(played, 1);
  EXPECT_EQ(run.deployInputEnd, 40u);
  // PlayInput keeps the Lua function in the run for later. The assert comes first because the next
  // line calls it, as the host's owner would after the input has ended.
  ASSERT_TRUE(run.afterDeployInput);
  run.afterDeployInput();
  EXPECT_TRUE(Run("Quarrin.DeploySample.Fail('no row 99 in BattleScene')").ok());
  // Inside a run, Fail does not raise an error: it leaves its message in the run for C++ to read.
  EXPECT_EQ(run.deployFailed, "no row 99 in BattleScene");
}

// The creator, grids and groups as the sample's deployment drives them from Lua: sizes and
// laying, a vehicle group on the free platform, an enemy group on the cells it names, groups
// without rows, and siege groups handing their models over.
TEST_F(DeploySurfaceTest, ScriptsLayTheGridsAndLoadTheGroups) {
  auto& enemyObj = engine::SceneObject::Create("EnemyGrids");
  enemyObj.SetTag("EnemyGrids");
  auto& enemy = enemyObj.AddComponent<RpgDeployDefenderGridGroup>();
  // The enemy grid borrows the player grid's cell prefab, so one inactive cell object serves both.
  enemy.gridPrefab = RpgDeployGridGroup::PlayerInstance()->gridPrefab;
  auto& holder = engine::SceneObject::Create("Creator");
  auto& creator = holder.AddComponent<RpgGridGroupCreator>();
  creator.playerGroup = RpgDeployGridGroup::PlayerInstance();
  creator.enemyGroup = &enemy;
  auto& platform = engine::SceneObject::Create("Platform").AddComponent<VehiclesPlatform>();
  platform.effect = &engine::SceneObject::Create("Highlight");
  // There is just one platform, so once the vehicle group stands on it GetEmptyPlatform has
  // nothing left and returns nil.
  creator.vehiclesRoot.emplace_back(&platform);
  // Reading the expected text: "true 4" means the creator passed its row count to the enemy grid.
  // "0truenil" is the vehicle on platform 0 with no platform left. In "4nil-1" the area has 4
  // cells, is refused once they are in use, and the temporary rectangle keeps row -1 because
  // SetPos does not move it. "true88" is the hero flag and id. "truefalse 59 01" gives the two
  // sides, ids 5 and 9, no models without rows, and the attacker's row 1.
  EXPECT_EQ(Str(Run(R"lua(
    local c = RpgGridGroupCreator.Find()
    RpgGridGroupCreator.set_gridWidth(c, 2.5)
    RpgGridGroupCreator.set_gridHeight(c, 2)
    RpgGridGroupCreator.set_totalRow(c, 4)
    RpgGridGroupCreator.set_totalColumn(c, 6)
    RpgGridGroupCreator.Create(c)
    RpgGridGroupCreator.SetFogHoleSize(c, 7.5, 4)  -- no fog: nothing to open
    local enemy = RpgDeployGridGroup.EnemyInstance()
    local out = {tostring(RpgGridGroupCreator.enemyGroup(c) == enemy), RpgDeployGridGroup.totalRow(enemy)}
    local v = RpgArmyGroup.Create()
    RpgArmyGroup.InitPlayerGroup(v)
    RpgArmyGroup.set_isVehicles(v, true)
    RpgArmyGroup.PutToVehiclesRoot(v, RpgGridGroupCreator.GetEmptyPlatform(c))
    out[#out + 1] = RpgArmyGroup.GetVehiclesRootIndex(v) .. tostring(RpgArmyGroup.isVehicles(v)) ..
                    tostring(RpgGridGroupCreator.GetEmptyPlatform(c))
    local e = RpgArmyGroup.Create()
    RpgArmyGroup.InitEnemyGroup(e)
    RpgArmyGroup.set_m_Grids(e, enemy)
    RpgArmyGroup.LoadArmy(e, 77, 3, 1, true)  -- no rows: only its name and id
    local rect, temp = RpgArmyGroup.rect(e), RpgArmyGroup.tempRect(e)
    AreaRect.set_rowNum(rect, 2); AreaRect.set_columnNum(rect, 2)
    AreaRect.set_rowNum(temp, 2); AreaRect.set_columnNum(temp, 2)
    RpgArmyGroup.set_rect(e, rect)
    RpgArmyGroup.set_tempRect(e, temp)
    local area = RpgDeployGridGroup.FindSpecialGrid(enemy, 0, 1, 2, 2)
    RpgArmyGroup.SetPos(e, 0, 1)
    RpgArmyGroup.Init(e, area)
    for _, cell in ipairs(area) do RpgDeployGrid.SetUse(cell, true) end
    out[#out + 1] = #area .. tostring(RpgDeployGridGroup.FindSpecialGrid(enemy, 0, 1, 2, 2)) ..
                    AreaRect.row(RpgArmyGroup.tempRect(e)) .. " " .. tostring(RpgArmyGroup.isPlayer(e)) ..
                    tostring(RpgArmyGroup.isHero(e)) .. tostring(RpgArmyGroup.withdraw(e)) .. " " ..
                    Vector3.x(RpgArmyGroup.GetCenter(e))
    local h = RpgArmyGroup.Create()
    RpgArmyGroup.InitPlayerGroup(h)
    RpgArmyGroup.LoadHero(h, 88, 1, 0, nil, false)
    out[#out + 1] = tostring(RpgArmyGroup.isHero(h)) .. RpgArmyGroup.id(h)
    RpgArmyGroup.BeginBattle(h)
    local a = SeigeArmyGroup.Create()
    SeigeArmyGroup.InitAttackerGroup(a)
    SeigeArmyGroup.SetPos(a, 1, 1)
    SeigeArmyGroup.LoadArmy(a, 5, 3, false, true, 1)
    local d = SeigeArmyGroup.Create()
    SeigeArmyGroup.InitDeferGroup(d)
    SeigeArmyGroup.LoadHero(d, 9, true, true, 2)
    out[#out + 1] = tostring(SeigeArmyGroup.isAttakcer(a)) .. tostring(SeigeArmyGroup.isAttakcer(d)) .. " " ..
                    SeigeArmyGroup.id(a) .. SeigeArmyGroup.id(d) .. " " .. #SeigeArmyGroup.objs(a) ..
                    AreaRect.row(SeigeArmyGroup.rect(a))
    SeigeArmyGroup.BeginBattle(a)
    SeigeArmyGroup.BeginBattle(d)
    Tolvane.Logger.LogWarning("[Deploy] laid")
    return table.concat(out, " "))lua")),
            "true 4 0truenil 4nil-1 falsefalsefalse 2.5 true88 truefalse 59 01");
}

// Each case is one faulty Lua statement with the text its error must contain. Positions in lists
// count from 1, as in Lua, so the 5 in {5} is reported as entry 1. An unknown row number, 77, is
// an error, whereas a known row without a cell just gives nil. Any rows parsed by other tests must
// therefore not include 77.
TEST_F(DeploySurfaceTest, WrongArgumentsNameTheOperation) {
  struct Case {
    const char* statement;
    const char* message;
  } cases[] = {
      {"RpgArmyGroup.SetPos(nil, 1, 1)", "the group is null"},
      {"RpgArmyGroup.Init(RpgArmyGroup.Create(), {5})", "entry 1 is not a RpgDeployGrid"},
      {"RpgArmyGroup.set_unitType(RpgArmyGroup.Create(), 9)", "unit type 0 to 4"},
      {"RpgDeployGridGroup.Create(nil)", "the grid is null"},
      {"AreaRect.row(nil)", "the rectangle is null"},
      {"SoliderPatrol.SetData(nil, {})", "the patrol is null"},
      {"AutoLineUp.MatchAutoDeployRows(3, 1, 0, {'a'}, 1)", "entry 1 is not an army type"},
      {"AutoLineUp.AutoDeployOrigin(77, 1, 1, 12, true)", "no row 77 in AutoDeploy"},
      {"RpgArmyGroup.set_m_Grids(nil, nil)", "the group is null"},
  };
  for (const auto& c : cases) {
    script::CallResult r = Run(c.statement);
    EXPECT_EQ(r.status, script::CallStatus::ScriptError) << c.statement;
    // The message is searched for, not compared whole, so that Lua may put other text, such as a
    // source position, around it.
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace bridge_test
