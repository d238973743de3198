// Wall tables (pair and point lists, armies by level, colours, unlocks) and the battle scene,
// turret and barrack tables.
#include <gtest/gtest.h>

#include "world_fixture.h"
#include "tables/td_battle_scene.h"
#include "tables/td_wall.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// Loads small texts into the static wall, battle scene, turret and barrack tables with ParseText,
// then fetches rows and checks what their getters derive from the raw cells. Most list cells are
// parsed only when a getter asks, so a bad one loads without complaint and throws at the call;
// battlefield coordinates are read during the load and stop it. Loading a table again replaces its
// rows, so a test has to fetch them anew after each load.
class WallTest : public tables_test::WorldTableFixture {
 protected:
  // One wall row; hit cells for walls 1 to 5, station cells for slots 1 to 5.
  static void ParseWall(std::vector<std::string> hit, std::vector<std::string> station = {"0,0,0", "", "", "", ""}) {
    TableText t({{"Id", "int"},          {"StationPos1", "string"}, {"StationPos2", "string"},
                 {"StationPos3", "string"}, {"StationPos4", "string"}, {"StationPos5", "string"},
                 {"WallBlock", "string"},   {"Wall1HitPos", "string"}, {"Wall2HitPos", "string"},
                 {"Wall3HitPos", "string"}, {"Wall4HitPos", "string"}, {"Wall5HitPos", "string"}});
    t.Row({"1", station[0], station[1], station[2], station[3], station[4], "1,2;3,4;", hit[0], hit[1], hit[2], hit[3],
           hit[4]});
    TDWallTable::ParseText(t.str());
  }
};

using Pairs = TDWall::PairList;

TEST_F(WallTest, HitPairsDropOneTrailingSemicolonAndAreKeptOnlyWhenAllFiveParse) {
  ParseWall({"1.5,2;3,4;", "5,6", "7,8,9", "1,1", "0,0"});
  auto wall = TDWallTable::GetData(1);
  // Index 0 reads the cell of wall 1, so valid indexes run from 0 to 4.
  EXPECT_EQ(wall->GetWallHitPos(0), (Pairs{{1.5, 2}, {3, 4}}));
  EXPECT_EQ(wall->GetWallHitPos(2), (Pairs{{7, 8}}));  // a third number is ignored
  // Equal addresses show that the parsed list is kept in the row and not built for each call.
  EXPECT_EQ(&wall->GetWallHitPos(1), &wall->GetWallHitPos(1));
  EXPECT_EQ(wall->GetWallBlock(), (Pairs{{1, 2}, {3, 4}}));
  EXPECT_THROW(wall->GetWallHitPos(5), std::out_of_range);
  EXPECT_THROW(wall->GetWallHitPos(-1), std::out_of_range);

  // In turn: a second trailing semicolon, which leaves an empty pair after one is dropped; an
  // empty cell; a single number; a word; and an infinite value.
  for (const char* bad : {"1.5,2;3,4;;", "", "1", "1,x", "inf,1"}) {
    ParseWall({"1,1", "1,1", bad, "1,1", "1,1"});
    auto row = TDWallTable::GetData(1);
    EXPECT_THROW(row->GetWallHitPos(0), TableParseError) << bad;  // one bad cell fails every index
    EXPECT_THROW(row->GetWallHitPos(4), TableParseError) << bad;
  }
}

TEST_F(WallTest, StationPointsAreFixedPointTruncatedTowardZero) {
  ParseWall({"0,0", "0,0", "0,0", "0,0", "0,0"}, {"1,0.5,-2", "0.0001,-0.0001,3;4,5,6", "7,8,9", "0,0,0", "1,2,3"});
  auto wall = TDWallTable::GetData(1);
  const auto& slot0 = wall->GetStationPos(0);
  ASSERT_EQ(slot0.size(), 1u);
  // One unit is 4096 raw steps, so 1, 0.5 and -2 become 4096, 2048 and -8192.
  EXPECT_EQ(slot0[0].x.RawValue(), 4096);
  EXPECT_EQ(slot0[0].y.RawValue(), 2048);
  EXPECT_EQ(slot0[0].z.RawValue(), -8192);
  const auto& slot1 = wall->GetStationPos(1);
  ASSERT_EQ(slot1.size(), 2u);
  EXPECT_EQ(slot1[0].x.RawValue(), 0);
  // -0.0001 times 4096 is -0.4096, which truncates to 0; rounding down would give -1.
  EXPECT_EQ(slot1[0].y.RawValue(), 0);
  EXPECT_EQ(&wall->GetStationPos(4), &wall->GetStationPos(4));

  // Only slot 2 is short of a number, but asking for slot 0 fails too, because the five cells are
  // parsed together.
  ParseWall({"0,0", "0,0", "0,0", "0,0", "0,0"}, {"1,2,3", "1,2", "1,2,3", "1,2,3", "1,2,3"});
  EXPECT_THROW(TDWallTable::GetData(1)->GetStationPos(0), TableParseError);
}

TEST_F(WallTest, ArmiesByLevelColoursAndUnlocks) {
  TDWallArmyTable::ParseText(TableText({{"Id", "int"}, {"Level", "int"}})
                                 .Row({"30", "2"})
                                 .Row({"10", "1"})
                                 .Row({"20", "2"})
                                 .str());
  EXPECT_EQ(TDWallArmyTable::GetArmyListByLevel(2).size(), 2u);
  EXPECT_TRUE(TDWallArmyTable::GetArmyListByLevel(9).empty());
  // The first argument is a position counted from 1 among the rows of that level, in file order.
  // Level 2 has rows 30 and 20, so position 1 is 30 although its Id is larger.
  EXPECT_EQ(TDWallArmyTable::GetSpecialArmy(1, 2)->id(), 30);
  EXPECT_EQ(TDWallArmyTable::GetSpecialArmy(2, 2)->id(), 20);
  EXPECT_THROW(TDWallArmyTable::GetSpecialArmy(3, 2), std::out_of_range);
  EXPECT_THROW(TDWallArmyTable::GetSpecialArmy(0, 2), std::out_of_range);

  TDWallArmyBloodTable::ParseText(
      TableText({{"Id", "int"}, {"RGB", "string"}}).Row({"1", "255,128"}).Row({"2", ""}).Row({"3", "0,x,255,51"}).str());
  auto colours = TDWallArmyBloodTable::GetColorList();
  ASSERT_EQ(colours.size(), 3u);
  EXPECT_FLOAT_EQ(colours[0].r, 1);
  // Channels are divided by 255. This cell gives two numbers only, so blue stays 0 and alpha 1.
  EXPECT_FLOAT_EQ(colours[0].g, 128 / 255.0f);
  EXPECT_FLOAT_EQ(colours[0].b, 0);
  EXPECT_FLOAT_EQ(colours[0].a, 1);
  // An empty cell means opaque white, not black.
  EXPECT_EQ(colours[1], engine::Color(1, 1, 1, 1));
  // 51 / 255 is 0.2: the unreadable second channel does not shift the ones after it.
  EXPECT_FLOAT_EQ(colours[2].a, 0.2f);

  TDWallUnlockTable::ParseText(TableText({{"Id", "int"}, {"Group", "int"}, {"SubGroup", "int"}, {"Level", "int"}})
                                   .Row({"1", "3", "1", "5"})
                                   .Row({"2", "3", "2", "7"})
                                   .str());
  EXPECT_EQ(TDWallUnlockTable::GetTDWallUnlock(3, 2)->level(), 7);
  console().Clear();
  // A missing pair gives null together with an error line that names both numbers, so callers have
  // to check the result.
  EXPECT_EQ(TDWallUnlockTable::GetTDWallUnlock(3, 9), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "group 3 sub-group 9"));
}

TEST_F(WallTest, BattleFieldCoordinatesAreStrictAndZeroBased) {
  TDBattleFieldTable::ParseText(TableText({{"Id", "int"}, {"Coordinate", "string"}})
                                    .Row({"1", "3,5"})
                                    .Row({"2", "1,1"})
                                    .Row({"3", "0,1"})
                                    .Row({"4", "3,5,9"})
                                    .Row({"5", "-2147483648, 1 "})
                                    .str());
  struct Case {
    // The expected values are the cell's numbers minus one: "3,5" gives 2 and 4, and "0,1" gives
    // -1 and 0. A third number is ignored, and spaces around a number are accepted.
    int32_t id, x, y;
  } cases[] = {{1, 2, 4}, {2, 0, 0}, {3, -1, 0}, {4, 2, 4}, {5, 2147483647, 0}};  // the lowest wraps, no overflow
  for (auto c : cases) {
    auto row = TDBattleFieldTable::GetData(c.id);
    EXPECT_EQ(row->x, c.x) << c.id;
    EXPECT_EQ(row->y, c.y) << c.id;
  }
  for (const char* bad : {"3", "3,x", "", "3,99999999999"}) {
    events.clear();
    // The bad cell sits between two good rows, so the row after it shows whether the parse went
    // on.
    auto text = TableText({{"Id", "int"}, {"Coordinate", "string"}}).Row({"1", "1,1"}).Row({"2", bad}).Row({"3", "1,1"}).str();
    EXPECT_THROW(TDBattleFieldTable::ParseText(text), TableParseError) << bad;
    // Id 3 was also in the table loaded above, so this shows both that the parse stopped and that
    // the old rows are gone.
    EXPECT_FALSE(TDBattleFieldTable::HasData(3));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(console().Has(Channel::Error, "BattleField:5: column Coordinate: parse stopped"));
  }
}

TEST_F(WallTest, VehicleRootsAreHundredthsOfXAndZ) {
  TDBattleSceneTable::ParseText(TableText({{"Id", "int"}, {"Pos", "string"}})
                                    .Row({"1", "150,0,-250;100,7,50;9,9,9"})
                                    .Row({"2", "1,0,-1;0,0,0"})
                                    .Row({"3", "1,0,1"})
                                    .Row({"4", "1,0,1;1,x,1"})
                                    .Row({"5", "1,0,1;1,0,y"})
                                    .str());
  auto scene = TDBattleSceneTable::GetData(1);
  // 150 hundredths are 1.5, times 4096 is 6144. The y of the result holds the cell's z: -2.5 times
  // 4096 is -10240.
  EXPECT_EQ(scene->GetVehiclesRootPos(0).x.RawValue(), 6144);
  EXPECT_EQ(scene->GetVehiclesRootPos(0).y.RawValue(), -10240);
  EXPECT_EQ(scene->GetVehiclesRootPos(1).x.RawValue(), 4096);
  EXPECT_EQ(scene->GetVehiclesRootPos(1).y.RawValue(), 2048);
  // The cell has three points, but only the first two are roots.
  EXPECT_THROW(scene->GetVehiclesRootPos(2), std::out_of_range);
  auto small = TDBattleSceneTable::GetData(2);
  EXPECT_EQ(small->GetVehiclesRootPos(0).x.RawValue(), 40);
  // -0.01 times 4096 is -40.96, truncated toward zero to -40.
  EXPECT_EQ(small->GetVehiclesRootPos(0).y.RawValue(), -40);
  EXPECT_EQ(TDBattleSceneTable::GetData(4)->GetVehiclesRootPos(0).y.RawValue(), 40);  // the height is not read
  // A bad cell fails every call the same way, the first index included.
  for (int32_t id : {3, 5})
    for (int i = 0; i < 2; ++i) EXPECT_THROW(TDBattleSceneTable::GetData(id)->GetVehiclesRootPos(0), TableParseError) << id;
}

TEST_F(WallTest, BulletSkillListAndTurretLookups) {
  TDBulletArmyTable::ParseText(TableText({{"Id", "int"}, {"SkillID", "int"}}).Row({"1", "0"}).str());
  auto bullet = TDBulletArmyTable::GetData(1);
  // A skill id of 0 is still listed as "0", not taken as having no skill.
  EXPECT_EQ(bullet->SkillList(), (std::vector<std::string>{"0"}));
  EXPECT_EQ(&bullet->SkillList(), &bullet->SkillList());
  // The getter hands out the row's own list, so this empties the kept copy; the next call fills it
  // again.
  bullet->SkillList().clear();
  EXPECT_EQ(bullet->SkillList().size(), 1u);

  TDTurretArmyTable::ParseText(TableText({{"Id", "int"}, {"Level", "int"}, {"Prototype", "int"}})
                                   .Row({"1", "2", "7"})
                                   .Row({"2", "2", "7"})
                                   .Row({"3", "3", "7"})
                                   .str());
  // Rows 1 and 2 both match, and the earlier one in the file wins.
  EXPECT_EQ(TDTurretArmyTable::GetTDbulletByProtoAndLevel(7, 2)->id(), 1);
  EXPECT_EQ(TDTurretArmyTable::GetTDbulletByProtoAndLevel(7, 9), nullptr);

  TDTurretArmyProTable::ParseText(
      TableText({{"Id", "int"}, {"TurretType", "int"}, {"Quality", "int"}, {"ApperAudioId", "string"}})
          .Row({"1", "4", "3", "77"})
          .Row({"2", "4", "1", ""})
          .Row({"3", "5", "1", "1,x"})
          .Row({"4", "6", "1", "10,20"})
          .str());
  // Type 4 has rows of quality 3 and quality 1; with only the type given, the row of quality 3 is
  // returned.
  EXPECT_EQ(TDTurretArmyProTable::GetTurretByType_Quality(4)->id(), 1);
  EXPECT_EQ(TDTurretArmyProTable::GetTurretByType_Quality(8), nullptr);
  EXPECT_EQ(TDTurretArmyProTable::GetData(1)->GetEnterAudio(), 77u);
  EXPECT_EQ(TDTurretArmyProTable::GetData(2)->GetEnterAudio(), 0u);
  // The id is picked at random, so the call is repeated: it must throw each time, even though the
  // first entry is readable.
  for (int i = 0; i < 4; ++i) EXPECT_THROW(TDTurretArmyProTable::GetData(3)->GetEnterAudio(), TableParseError);
  for (int i = 0; i < 8; ++i) {
    uint32_t id = TDTurretArmyProTable::GetData(4)->GetEnterAudio();
    // Either id may come up on each draw; the test does not require that both do.
    EXPECT_TRUE(id == 10u || id == 20u) << id;
  }
}

TEST_F(WallTest, BarrackDropListsAndWeights) {
  TDSummonBarrackTable::ParseText(
      TableText({{"Id", "int"}, {"GeneralDrop", "string"}, {"MonthlyCardDrop", "string"}})
          .Row({"1", "1001,2,30;1002,1,x", "5,5,5"})
          .Row({"2", "1001,2,30;", ""})
          .str());
  auto barrack = TDSummonBarrackTable::GetData(1);
  auto list = barrack->ItemList(2);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].id, 1002);
  // An unreadable weight counts as 0 and the entry stays, so the total for state 1 below is 30 +
  // 0.
  EXPECT_EQ(list[1].weight, 0);
  EXPECT_EQ(barrack->ItemList(1).size(), 2u);
  EXPECT_EQ(barrack->AllWeight(1), 30);
  EXPECT_EQ(barrack->AllWeight(3), 5);
  // States 1 and 2 read GeneralDrop and 3 reads MonthlyCardDrop; numbers outside that range give
  // an empty list and no weight instead of throwing.
  for (int32_t state : {0, 4}) {
    EXPECT_TRUE(barrack->ItemList(state).empty());
    EXPECT_EQ(barrack->AllWeight(state), 0);
  }
  auto trailing = TDSummonBarrackTable::GetData(2);
  // Unlike the wall pairs, a drop list does not tolerate a trailing semicolon.
  EXPECT_THROW(trailing->ItemList(1), TableParseError);
  EXPECT_THROW(trailing->AllWeight(1), TableParseError);
  EXPECT_EQ(trailing->AllWeight(3), 0);
  EXPECT_EQ(TDSummonBarrackTable::GetModel(9), "");
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 9 in TDSummonBarrack"));
}

}  // namespace
}  // namespace Pellon
