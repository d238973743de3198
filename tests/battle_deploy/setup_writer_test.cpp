/*
 * Checks the JSON that the battle_view deploy writers make from groups placed on a grid, for field
 * battles and for sieges. The fixtures load small table rows, build groups whose models stand in
 * the scene, and hand them to DeploySetupJson or DeploySiegeSetupJson with a DeployBattle. The
 * tests then compare unit types, squads, heroes and walls with the rows and model positions they
 * came from. Failure tests spoil one input and look for a DeploySetupError whose text names the
 * cause. Rows have to be loaded before a group or wall looks them up, and models placed before the
 * writer runs.
 */
#include <array>
#include <string>
#include <vector>

#include "battle_view/deploy/deploy_setup.h"
#include "battle_view/deploy/seige_army_group.h"
#include "deploy_fixture.h"
#include "tables/table_set.h"
#include "tables/table_testing.h"
#include "tables/td_army.h"
#include "tables/td_battle_scene.h"
#include "tables/td_hero.h"
#include "tables/td_wall.h"

namespace deploy_test {
namespace {

using engine::SceneObject;
using engine::Vector3;

// Supplies the table rows, the soldier model and the group builders for field battles; the siege
// fixture derives from it and reuses the same rows 11, 21 and 5. Hero rows are left to the tests
// that need them.
class SetupWriterTest : public DeployFixture {
 protected:
  void SetUp() override {
    DeployFixture::SetUp();
    model = &SceneObject::Create("soldier");
    model->SetActive(false);
    // The zero skills lie between Skill1 and Skill6, so the expected list [1001,1002] shows that
    // gaps are closed up and that the last slot is still read.
    ASSERT_TRUE(Pellon::LoadTableRows("Army", {{{"Id", "11"}, {"Prototype", "5"}, {"Hp", "90"}, {"Attack", "7"},
                                                {"Speed", "2.5"}, {"AttackRange", "1"}, {"AttackSpeed", "1"},
                                                {"Skill1", "1001"}, {"Skill2", "0"}, {"Skill3", "0"}, {"Skill4", "0"},
                                                {"Skill5", "0"}, {"Skill6", "1002"}, {"Level", "3"}}}));
    // Row 21 shares prototype 5 with army 11 but has no skills, which gives the empty list case.
    // Row 22 is there for the failure test: it leads to prototype 6, whose AiType 0 is refused.
    ASSERT_TRUE(Pellon::LoadTableRows("ArmyInst", {{{"Id", "21"}, {"Prototype", "5"}, {"Hp", "40"}, {"Skill1", "0"},
                                                    {"Skill2", "0"}, {"Skill3", "0"}, {"Skill4", "0"}, {"Skill5", "0"},
                                                    {"Skill6", "0"}},
                                                   {{"Id", "22"}, {"Prototype", "6"}}}));
    // Ai and UnitAI end up in different places: "squad/fighter" on the squad and "unit/melee" on
    // the unit type.
    ASSERT_TRUE(Pellon::LoadTableRows(
        "ArmyPro", {{{"Id", "5"}, {"AiType", "1"}, {"Ai", "squad/fighter"}, {"UnitAI", "unit/melee"}, {"ArmyType", "1"},
                     {"UnitType", "0"}, {"AvoidRadii", "0.4"}, {"Distance", "1"}, {"Width", "0.8"}, {"Height", "0.8"},
                     {"MoveAudioId", "0"}},
                    {{"Id", "6"}, {"AiType", "0"}, {"MoveAudioId", "0"}}}));
  }
  // A group on the fixture's grid at (row, column) with two soldiers from the rows of `army`.
  RpgArmyGroup& Group(int32_t army, bool enemy, int32_t row, int32_t column) {
    RpgArmyGroup& g = *RpgArmyGroup::Create();
    if (enemy) {
      g.InitEnemyGroup();
      // Enemies look up ArmyInst and players Army, which is why the same writer yields the type
      // names inst21 and army11. The prototype is followed when the row was found, so an unknown
      // id leaves the configs unset instead of dereferencing null.
      g.instConfig = Pellon::TDArmyInstTable::GetData(army);
      if (g.instConfig) g.armyProConfig = Pellon::TDArmyProTable::GetData(g.instConfig->prototype());
    } else {
      g.InitPlayerGroup();
      g.armyConfig = Pellon::TDArmyTable::GetData(army);
      if (g.armyConfig) g.armyProConfig = Pellon::TDArmyProTable::GetData(g.armyConfig->prototype());
    }
    g.isEnemy = enemy;
    // The builders in these fixtures set the grid before SetPos and place the models last; keep
    // that order when adding one.
    g.m_Grids = grid;
    g.id = army;
    g.num = 2;
    g.rect = {row, column, 1, 1};
    g.SetPos(row, column);
    // The offsets are added to the group's own position. For cell (1, 2), at (5, 0, 2), they give
    // (5.5, 2.5) and (7, 2.5) in x and z, the texts the first test expects.
    g.PlaceSoldiers(*model, {{0.5f, 0.5f}, {2, 0.5f}}, 1);
    return g;
  }
  // Hero 7 (rows 7 and 70, loaded by the test) as a player's stage group on 2 × 2 cells at (2, 4).
  RpgArmyGroup& StageHero() {
    RpgArmyGroup& hero = *RpgArmyGroup::Create();
    hero.InitPlayerGroup();
    hero.m_Grids = grid;
    hero.isHero = true;
    hero.id = 7;
    hero.heroConfig = Pellon::TDHeroTable::GetData(7);
    hero.heroProConfig = Pellon::TDHeroProTable::GetData(70);
    hero.rect = {2, 4, 2, 2};
    hero.SetPos(2, 4);
    // A hero is a single model, not a list of offsets; tests assert that objs holds one entry
    // before they read objs[0].
    hero.PlaceHero(*model, 1);
    return hero;
  }
  // A 50 by 8 area with seed 5. It is returned by value, so a test can change its copy, as the
  // narrow and zero depth cases do.
  battle_view::DeployBattle Battle() const {
    battle_view::DeployBattle b;
    b.seed = 5;
    b.width = 50;
    b.depth = 8;
    return b;
  }
  // Constructed with the fixture, so it is in place before SetUp loads the first row, and
  // destroyed after TearDown.
  Pellon::ScopedTableSet tables_;
  // The model passed to the Place calls; null until SetUp has run.
  SceneObject* model = nullptr;
};

TEST_F(SetupWriterTest, GroupsBecomeSquadsWhereTheirModelsStand) {
  RpgArmyGroup& player = Group(11, false, 1, 2);  // at (5, 0, 2): soldiers at x 5.5 and 7
  RpgArmyGroup& enemy = Group(21, true, 3, 19);   // mirrored, at (47.5, 0, 6)
  RpgArmyGroup& gone = Group(11, false, 0, 0);
  gone.withdraw = true;
  // The withdrawn group sits between the other two on purpose: if it used up a number, the enemy
  // squad would not get index 2, nor its soldiers 3 and 4.
  const auto json = battle_view::DeploySetupJson({&player, &gone, &enemy}, Battle());
  EXPECT_EQ(json["battle"]["type"], 3);
  EXPECT_EQ(json["battle"]["seed"], 5);
  // Positions and fractional values are written as text, while counts, ids and hit points stay
  // JSON numbers, so the expectations differ in type.
  EXPECT_EQ(json["battle"]["area"].dump(), R"(["0","0","50","8"])");
  const auto& t = json["unitTypes"]["army11"];
  EXPECT_EQ(t["hp"], 90);
  EXPECT_EQ(t["ai"], "unit/melee");
  EXPECT_EQ(t["speed"], "2.5");
  EXPECT_EQ(t["radius"], "0.4");
  EXPECT_EQ(t["level"], 3);
  EXPECT_EQ(t["skills"].dump(), "[1001,1002]");  // zero ids are left out
  EXPECT_EQ(json["unitTypes"]["inst21"]["skills"].dump(), "[]");
  const auto& squads = json["squads"];
  ASSERT_EQ(squads.size(), 2u);  // the withdrawn group is left out
  EXPECT_EQ(squads[0]["camp"], "Attacker");
  EXPECT_EQ(squads[0]["ai"], "squad/fighter");
  EXPECT_EQ(squads[0]["groupRow"], 1);
  EXPECT_EQ(squads[0]["groupColumn"], 2);
  // Comparing the dump also fixes the order of the keys: type, index, pos.
  EXPECT_EQ(squads[0]["units"].dump(),
            R"([{"type":"army11","index":1,"pos":["5.5","2.5"]},{"type":"army11","index":2,"pos":["7","2.5"]}])");
  EXPECT_EQ(squads[1]["camp"], "Defender");
  EXPECT_EQ(squads[1]["index"], 2);
  // Past the area's edge a soldier stands on it.
  EXPECT_EQ(squads[1]["units"][1]["pos"][0], "49.5");
  EXPECT_EQ(squads[1]["units"][1]["index"], 4);
  // The same enemy in an area 48 wide: its second soldier stands at 47.5 + 2 = 49.5, which fits in
  // 50 but is now pulled back to 48.
  const auto narrow = [&] {
    auto b = Battle();
    b.width = 48;
    return battle_view::DeploySetupJson({&enemy}, b);
  }();
  EXPECT_EQ(narrow["squads"][0]["units"][1]["pos"][0], "48");
}

// Only part of the message is compared, so its wording around that part may change. ADD_FAILURE
// does not stop the loop, so the cases after a missing error still run.
TEST_F(SetupWriterTest, AGroupThatCannotFightNamesWhatIsMissing) {
  struct Case {
    const char* what;
    int32_t army;
    bool enemy;
    bool hero;
    const char* message;
  } cases[] = {
      {"no prototype row", 21, true, false, "no prototype row in ArmyPro"},
      {"no squad kind", 22, true, false, "AiType 0 is no squad kind"},
      {"a hero without its prototype", 11, false, true, "group of hero 11: no prototype row in HeroPro"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RpgArmyGroup& g = Group(c.army, c.enemy, 0, 0);
    // Row 21 has a valid prototype, so the missing one has to be taken away after the group is
    // built.
    if (c.army == 21) g.armyProConfig = nullptr;
    // Turning an army group into a hero leaves heroProConfig without a row, and the error then
    // speaks of hero 11, from the group's id.
    g.isHero = c.hero;
    try {
      battle_view::DeploySetupJson({&g}, Battle());
      ADD_FAILURE() << "no error";
    } catch (const battle_view::DeploySetupError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // Removes the group before the next case builds another on the same cell (0, 0).
    engine::DestroyNow(g.owner());
  }
  // The list of groups is empty, so the error cannot come from a group.
  auto empty = Battle();
  empty.depth = 0;
  EXPECT_THROW(battle_view::DeploySetupJson({}, empty), battle_view::DeploySetupError);
}

// The hero comes first in the list, and this decides the numbers: it takes squad 1 and unit 1, and
// the army goes on with squad 2 and unit 2.
TEST_F(SetupWriterTest, AHeroGroupBecomesAHeroSquadBesideTheSquads) {
  ASSERT_TRUE(Pellon::LoadTableRows("Hero", {{{"Id", "7"}, {"Prototype", "70"}, {"Hp", "900"}, {"Attack", "30"},
                                              {"AttackRange", "2"}, {"AttackSpeed", "1"}, {"Speed", "3"},
                                              {"TimePower", "100"}, {"Skill1", "1001"}, {"Skill2", "0"}, {"Skill3", "0"},
                                              {"Skill4", "0"}, {"Skill5", "0"}, {"Skill6", "0"}, {"Skill7", "0"},
                                              {"Skill8", "0"}, {"Skill9", "1201"},
                                              {"Level", "2"}}}));
  ASSERT_TRUE(Pellon::LoadTableRows("HeroPro", {{{"Id", "70"}, {"HeroType", "2"}, {"AvoidRadii", "0.5"},
                                                 {"Distance", "1"}, {"Width", "1"}, {"Height", "1"}, {"ApperAudioId", "0"},
                                                 {"MoveAudioId", "0"}, {"MoveRpgAudioId", "0"}}}));
  RpgArmyGroup& hero = StageHero();
  ASSERT_EQ(hero.objs.size(), 1u);
  RpgArmyGroup& army = Group(11, false, 0, 0);
  const auto json = battle_view::DeploySetupJson({&hero, &army}, Battle());
  const auto& t = json["unitTypes"]["hero7"];
  EXPECT_EQ(t["ai"], "unit/hero");  // an empty UnitAI takes the hero tree
  EXPECT_EQ(t["armyType"], "Hero");
  EXPECT_EQ(t["unitType"], 4);
  EXPECT_EQ(t["heroType"], 2);
  EXPECT_EQ(t["attackRange"], "2");
  EXPECT_EQ(t["skills"].dump(), "[1001,1201]");
  ASSERT_EQ(json["heroes"].size(), 1u);
  const auto& h = json["heroes"][0];
  // The expected position is read from the model, so the test holds whatever spot PlaceHero picks
  // within the 2 × 2 cells.
  const Vector3 at = hero.objs[0]->transform().position();
  EXPECT_EQ(h["camp"], "Attacker");
  EXPECT_EQ(h["ai"], "squad/hero");
  EXPECT_EQ(h["row"], 2);
  EXPECT_EQ(h["column"], 4);
  EXPECT_EQ(h["unit"].dump(), R"({"type":"hero7","index":1,"pos":[")" + battle_view::FloatText(at.x) + R"(",")" +
                                  battle_view::FloatText(at.z) + R"("]})");
  // Heroes and squads share one numbering of squads and of units.
  EXPECT_EQ(h["index"], 1);
  EXPECT_EQ(json["squads"][0]["index"], 2);
  EXPECT_EQ(json["squads"][0]["units"][0]["index"], 2);
}

// A siege: an attacker squad and the wall, its turrets and its garrison from the wall tables.
class SiegeWriterTest : public SetupWriterTest {
 protected:
  void SetUp() override {
    SetupWriterTest::SetUp();
    // Blood becomes the wall type's hp, Defense its defense, and Defense1 the destoryDefense of
    // the wall itself. Row 91, with Blood 0, is for the failure test.
    ASSERT_TRUE(Pellon::LoadTableRows("WallArmyInst", {{{"Id", "90"}, {"Level", "2"}, {"Blood", "800"}, {"Defense", "4"},
                                                        {"Defense1", "30"}},
                                                       {{"Id", "91"}, {"Blood", "0"}}}));
    // Turret 60 carries 2 × 5 = 10 bullets. For turret 62 both factors fit in 32 bits, but
    // 2000000000 × 2 = 4000000000 is above the signed limit of 2147483647, so the writer must
    // refuse it.
    ASSERT_TRUE(Pellon::LoadTableRows("TurretArmy", {{{"Id", "60"}, {"Prototype", "61"}, {"Hp", "300"}, {"Attack", "9"},
                                                      {"AttackRange", "8"}, {"AttackSpeed", "1"}, {"BulletNumber", "2"},
                                                      {"AttackTimes", "5"}},
                                                     {{"Id", "62"}, {"Prototype", "61"}, {"Hp", "300"},
                                                      {"BulletNumber", "2000000000"}, {"AttackTimes", "2"}}}));
    ASSERT_TRUE(Pellon::LoadTableRows("TurretArmyPro", {{{"Id", "61"}, {"TurretType", "2"}, {"BulletID", "63"},
                                                         {"StationAI", "unit/turret"}},
                                                        {{"Id", "64"}, {"TurretType", "9"}}}));
    ASSERT_TRUE(Pellon::LoadTableRows("BulletArmy", {{{"Id", "63"}, {"Priority", "9"}, {"SkillID", "1002"}},
                                                     {{"Id", "65"}, {"SkillID", "0"}}}));
    // The wall refers to table rows, so it is filled after they are loaded.
    wall.wall = Pellon::TDWallArmyInstTable::GetData(90);
    wall.pos = {25, 6};
    wall.hitPos = {{20, 5}, {30, 5}};
    wall.turret = Pellon::TDTurretArmyTable::GetData(60);
    wall.turretPro = Pellon::TDTurretArmyProTable::GetData(61);
    wall.bullet = Pellon::TDBulletArmyTable::GetData(63);
    // The second turret is placed outside the area, which is 50 wide, to test the pull back to the
    // edge.
    wall.turrets = {{22, 7}, {60, 7}};
    // The garrison uses the same rows as the field enemy, yet gets its own type name, station21,
    // because its speed is written as 0.
    wall.station = Pellon::TDArmyInstTable::GetData(21);
    wall.stationPro = Pellon::TDArmyProTable::GetData(5);
    wall.stations = {{24, 6.5f}};
  }
  // Siege counterpart of Group for army 11 at (1, 2). The rows are used without a null check
  // because SetUp asserts that they were loaded.
  SeigeArmyGroup& Attacker() {
    SeigeArmyGroup& g = *SeigeArmyGroup::Create();
    g.InitAttackerGroup();
    g.m_Grids = grid;
    g.SetPos(1, 2);
    g.id = 11;
    g.playerType = 1;
    g.num = 2;
    g.armyConfig = Pellon::TDArmyTable::GetData(11);
    g.armyProConfig = Pellon::TDArmyProTable::GetData(5);
    g.rect.rowNum = g.rect.columnNum = 1;
    // Wood alone is set; silver keeps its default, which the test expects as "1".
    g.woodPlunder = Quarrin::Fix::FromDouble(1.5);
    g.PlaceSoldiers(*model, {{0.5f, 0.5f}, {2, 0.5f}}, false, 1);
    return g;
  }
  battle_view::SiegeWall wall;
};

// One numbering runs through the whole siege. The squad is 1 with units 1 and 2, the wall 2 with
// unit 3, the turret group 3 with units 4 and 5, and the garrison 4 with unit 6.
TEST_F(SiegeWriterTest, TheWallCarriesItsTurretsAndGarrisonAfterTheSquads) {
  SeigeArmyGroup& g = Attacker();
  auto b = Battle();
  b.battleType = 4;
  const auto json = battle_view::DeploySiegeSetupJson({&g}, wall, b);
  EXPECT_EQ(json["battle"]["subType"], "Siege");
  const auto& squad = json["squads"][0];
  EXPECT_EQ(squad["camp"], "Attacker");
  EXPECT_EQ(squad["plunder"]["woodPlunder"], "1.5");
  EXPECT_EQ(squad["plunder"]["silverPlunder"], "1");
  const auto& w = json["siege"]["walls"][0];
  EXPECT_EQ(w["index"], 2);  // after the one squad
  EXPECT_EQ(w["id"], 90);
  EXPECT_EQ(w["destoryDefense"], 30);
  EXPECT_EQ(w["unit"].dump(), R"({"type":"wall90","index":3,"pos":["25","6"]})");
  EXPECT_EQ(w["wallHitPos"].dump(), R"([["20","5"],["30","5"]])");
  const auto& wt = json["unitTypes"]["wall90"];
  EXPECT_EQ(wt["hp"], 800);
  EXPECT_EQ(wt["armyType"], "Wall");
  EXPECT_EQ(wt["defense"], "4");
  const auto& turrets = w["turretGroups"][0];
  EXPECT_EQ(turrets["index"], 3);
  ASSERT_EQ(turrets["units"].size(), 2u);
  // Every turret carries the bullets of all its attacks; one past the area's edge stands on it.
  EXPECT_EQ(turrets["units"][1].dump(),
            R"({"type":"turret60","index":5,"pos":["50","7"],"bulletNumOnceAtk":2,"canAtkTime":5,"turretType":2,)"
            R"("bullets":[{"id":63,"num":10,"priority":9,"skill":1002}]})");
  EXPECT_EQ(json["unitTypes"]["turret60"]["ai"], "unit/turret");
  const auto& station = json["siege"]["stations"][0];
  EXPECT_EQ(station["index"], 4);
  // Refers to the wall by its index 2, not by its row id 90.
  EXPECT_EQ(station["wall"], 2);
  EXPECT_EQ(station["units"].dump(), R"([{"type":"station21","index":6,"pos":["24","6.5"]}])");
  EXPECT_EQ(json["unitTypes"]["station21"]["speed"], "0");  // a garrison holds its place
}

// A siege hero stands on 2 x 2 cells where its one model stands; a hero whose model is gone
// (the field's or the siege's) is refused.
TEST_F(SiegeWriterTest, AHeroStandsWhereItsModelStandsAndIsRefusedWithoutOne) {
  ASSERT_TRUE(Pellon::LoadTableRows("Hero", {{{"Id", "7"}, {"Prototype", "70"}, {"Hp", "900"}, {"Attack", "30"},
                                              {"AttackRange", "2"}, {"AttackSpeed", "1"}, {"Speed", "3"}}}));
  // The prototype gives 3 by 3 cells while the expected footprint is 2 by 2, which shows that a
  // siege does not take the size from these columns.
  ASSERT_TRUE(Pellon::LoadTableRows("HeroPro", {{{"Id", "70"}, {"HeroType", "2"}, {"RpgCellRow", "3"},
                                                 {"RpgCellColumn", "3"}, {"ApperAudioId", "0"}, {"MoveAudioId", "0"},
                                                 {"MoveRpgAudioId", "0"}}}));
  SeigeArmyGroup& hero = *SeigeArmyGroup::Create();
  hero.InitAttackerGroup();
  hero.m_Grids = grid;
  hero.SetPos(1, 2);
  hero.id = 7;
  hero.playerType = 1;
  hero.groupUnitType = SeigeArmyGroup::UnitType::Hero;
  hero.heroConfig = Pellon::TDHeroTable::GetData(7);
  hero.heroProConfig = Pellon::TDHeroProTable::GetData(70);
  hero.PlaceHero(*model, false, 1);
  ASSERT_EQ(hero.objs.size(), 1u);
  // Stands on the same cell (1, 2) as the hero; the writer accepts the overlap.
  SeigeArmyGroup& army = Attacker();
  const auto json = battle_view::DeploySiegeSetupJson({&hero, &army}, wall, Battle());
  ASSERT_EQ(json["heroes"].size(), 1u);
  const auto& h = json["heroes"][0];
  const Vector3 at = hero.objs[0]->transform().position();
  EXPECT_EQ(h["rowNum"], 2);
  EXPECT_EQ(h["columnNum"], 2);
  EXPECT_EQ(h["unit"].dump(), R"({"type":"hero7","index":1,"pos":[")" + battle_view::FloatText(at.x) + R"(",")" +
                                  battle_view::FloatText(at.z) + R"("]})");
  // The squad's units go on from the hero's, one type per army row.
  EXPECT_EQ(json["squads"][0]["units"][0]["index"], 2);
  EXPECT_EQ(json["squads"][0]["units"][1]["index"], 3);
  EXPECT_EQ(json["squads"][0]["units"][0]["type"], "army11");

  // Comes after the position checks, since they read this model. The group itself stays, so the
  // writer meets a hero without a model.
  engine::DestroyNow(*hero.objs[0]);
  try {
    battle_view::DeploySiegeSetupJson({&hero}, wall, Battle());
    ADD_FAILURE() << "no error";
  } catch (const battle_view::DeploySetupError& e) {
    EXPECT_NE(std::string(e.what()).find("attacker group of hero 7: its model is gone"), std::string::npos) << e.what();
  }
  // Repeats the check for the field writer with the hero rows loaded above; its message says
  // "player group" where the siege says "attacker group".
  RpgArmyGroup& field = StageHero();
  ASSERT_EQ(field.objs.size(), 1u);
  engine::DestroyNow(*field.objs[0]);
  try {
    battle_view::DeploySetupJson({&field}, Battle());
    ADD_FAILURE() << "no error";
  } catch (const battle_view::DeploySetupError& e) {
    EXPECT_NE(std::string(e.what()).find("player group of hero 7: its model is gone"), std::string::npos) << e.what();
  }
}

// The siege is written without groups, so the error has to come from the wall. The spoil functions
// are plain function pointers, so their lambdas cannot capture and reach rows through the static
// table lookups.
TEST_F(SiegeWriterTest, AWallThatCannotFightNamesTheRow) {
  struct Case {
    const char* what;
    void (*spoil)(battle_view::SiegeWall&);
    const char* message;
  } cases[] = {
      {"no wall row", [](battle_view::SiegeWall& w) { w.wall = nullptr; }, "no WallArmyInst row"},
      {"a wall without hit points", [](battle_view::SiegeWall& w) { w.wall = Pellon::TDWallArmyInstTable::GetData(91); },
       "WallArmyInst row 91: Blood 0"},
      {"no turret kind", [](battle_view::SiegeWall& w) { w.turretPro = Pellon::TDTurretArmyProTable::GetData(64); },
       "TurretType 9 is no turret kind"},
      {"a bullet without a skill", [](battle_view::SiegeWall& w) { w.bullet = Pellon::TDBulletArmyTable::GetData(65); },
       "BulletArmy row 65: SkillID 0"},
      {"more bullets than a count holds", [](battle_view::SiegeWall& w) { w.turret = Pellon::TDTurretArmyTable::GetData(62); },
       "TurretArmy row 62: too many bullets"},
      {"a garrison without its rows", [](battle_view::SiegeWall& w) { w.stationPro = nullptr; }, "ArmyInst or ArmyPro row"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Spoils a copy, so the fixture's wall stays whole and a case does not inherit the fault of
    // the one before.
    battle_view::SiegeWall spoilt = wall;
    c.spoil(spoilt);
    try {
      battle_view::DeploySiegeSetupJson({}, spoilt, Battle());
      ADD_FAILURE() << "no error";
    } catch (const battle_view::DeploySetupError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// 0.4f is not exactly 0.4, and printing it with a double's digits would show the difference; the
// text needs just enough digits to read back as the same float. Negative zero loses its sign, and
// whole numbers get no decimal point.
TEST(DeployFloatText, ShortestTextThatReadsBack) {
  EXPECT_EQ(battle_view::FloatText(0.4f), "0.4");
  EXPECT_EQ(battle_view::FloatText(2.5f), "2.5");
  EXPECT_EQ(battle_view::FloatText(-0.0f), "0");
  EXPECT_EQ(battle_view::FloatText(-27), "-27");
}

}  // namespace
}  // namespace deploy_test
