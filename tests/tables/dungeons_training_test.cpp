// Dungeon teams, defeat advice, exploration points, barracks and ammunition slots.
#include <gtest/gtest.h>

#include "city_fixture.h"
#include "tables/td_battle_scene.h"
#include "tables/td_dungeons.h"
#include "tables/td_training.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;
using Pairs = std::vector<std::vector<int32_t>>;

// Feeds small handwritten tables to ParseText and checks what the rows make of them: number lists
// and pairs split out of text cells, rows filtered and sorted by a key, and numbered columns
// gathered into slots. Malformed numbers in the team cells become 0 instead of failing the call.
// Lookups that find nothing return null, an empty list or 0, depending on the method. The
// ammunition test loads two tables, since the slots of one take their quality from rows of the
// other.
class DungeonTest : public tables_test::CityTableTest {};

TEST_F(DungeonTest, TeamListsIncludingMalformedCells) {
  // In the position cells ";" separates entries and "," the numbers inside one. Row 1 is well
  // formed apart from a surplus third number, and row 2 breaks several cells at once.
  TDDungeonTeamTable::ParseText(TableText({{"Id", "int"}, {"HeroId", "string"}, {"HeroPos", "string"},
                                           {"ArmyPos", "string"}, {"GarrisonPos", "string"}, {"ArmyId", "string"}})
                                    .Row({"1", "11,12", "3,4;5,6,9", "", "11,12", ""})
                                    .Row({"2", "7,x,", "3,4;", "5", "", "8"})
                                    .str());
  auto good = TDDungeonTeamTable::GetData(1);
  EXPECT_EQ(good->GetHeros(), (std::vector<int32_t>{11, 12}));
  // A position keeps its first two numbers, so "5,6,9" becomes {5, 6}, and the surplus 9 is not
  // reported as an error.
  EXPECT_EQ(good->GetHeroPos(), (Pairs{{3, 4}, {5, 6}}));
  EXPECT_EQ(good->GetStationPos(), (std::vector<int32_t>{11, 12}));
  // An empty cell is an empty list, not a list with one 0, and logs nothing.
  EXPECT_TRUE(good->GetArmiesPos().empty());
  EXPECT_TRUE(good->GetArmies().empty());
  EXPECT_EQ(console().Count(Channel::Error), 0);

  auto bad = TDDungeonTeamTable::GetData(2);
  // "7,x," splits into three parts. The unreadable "x" and the empty last part each become 0, so
  // the list keeps its length and the later parts keep their index.
  EXPECT_EQ(bad->GetHeros(), (std::vector<int32_t>{7, 0, 0}));
  // The empty entry after the trailing ";" stays in the list as {0, 0}.
  EXPECT_EQ(bad->GetHeroPos(), (Pairs{{3, 4}, {0, 0}}));
  // A lone "5" is still a full pair: the second number that is not there reads as 0.
  EXPECT_EQ(bad->GetArmiesPos(), (Pairs{{5, 0}}));
  EXPECT_EQ(bad->GetArmies(), (std::vector<int32_t>{8}));
  EXPECT_EQ(console().Count(Channel::Error), 1);  // once per row
}

TEST_F(DungeonTest, DefeatAdviceAndBossCount) {
  TDDefeatPromoteMethodTable::ParseText(TableText({{"Id", "int"}, {"FightType", "string"}, {"SortId", "int"}})
                                            .Row({"1", "2,5", "30"})
                                            .Row({"2", "5", "10"})
                                            .Row({"3", "7", "20"})
                                            .Row({"4", "", "0"})
                                            .str());
  // Rows 1 and 2 both list kind 5. SortId 10 puts row 2 ahead of row 1 with its 30, the reverse of
  // the order in the text.
  auto five = TDDefeatPromoteMethodTable::GetSortedDatas(5);
  ASSERT_EQ(five.size(), 2u);
  EXPECT_EQ(five[0]->id(), 2);
  EXPECT_EQ(five[1]->id(), 1);
  EXPECT_TRUE(TDDefeatPromoteMethodTable::GetSortedDatas(6).empty());
  EXPECT_TRUE(TDDefeatPromoteMethodTable::GetData(1)->IsContainBattleType(2));
  // Asked twice, so that the answer of the first read and of a later one are both covered.
  EXPECT_TRUE(TDDefeatPromoteMethodTable::GetData(1)->IsContainBattleType(2));
  // An empty FightType holds no kinds at all and must not be read as a list with a single 0.
  EXPECT_FALSE(TDDefeatPromoteMethodTable::GetData(4)->IsContainBattleType(0));

  TDExploreTable::ParseText(TableText({{"Id", "int"}, {"StageId", "int"}, {"FuncType", "int"}})
                                .Row({"1", "100", "4"})
                                .Row({"2", "100", "1"})
                                .Row({"3", "100", "4"})
                                .Row({"4", "200", "4"})
                                .str());
  // Rows 1 and 3 count: they belong to stage 100 and have FuncType 4. Row 2 has another FuncType
  // and row 4 another stage. A stage without rows gives 0.
  EXPECT_EQ(TDExploreTable::GetBossCount(100), 2);
  EXPECT_EQ(TDExploreTable::GetBossCount(300), 0);
}

TEST_F(DungeonTest, BarracksSlotsAndLevels) {
  TDBarracksTable::ParseText(TableText({{"Id", "int"}, {"BarrackId", "int"}, {"ArmyID1", "int"}, {"Type1", "int"},
                                        {"Condition1", "string"}, {"ArmyID2", "int"}, {"Jump2", "int"}})
                                 .Row({"3", "50", "301", "1", "c1", "302", "4"})
                                 .Row({"1", "50", "101", "0", "", "102", "0"})
                                 .Row({"2", "50", "201", "0", "", "202", "0"})
                                 .str());
  // The text lists the rows as 3, 1, 2, and the list comes back ordered by id.
  auto list = TDBarracksTable::GetTDBarracks(50);
  ASSERT_TRUE(list);
  std::vector<int32_t> ids;
  for (auto& r : *list) ids.push_back(r->id());
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_FALSE(TDBarracksTable::GetTDBarracks(51));
  // The single-row lookup gives row 3, not row 1 that heads the sorted list, so sorting must not
  // change which row it returns.
  EXPECT_EQ(TDBarracksTable::GetDBarrack(50)->id(), 3);

  auto row = TDBarracksTable::GetData(3);
  // There are three choices even though the text has columns for two. Type1 becomes lockType,
  // Condition1 typeId and Jump2 the type of the second choice, while the third has prototype 0 and
  // still carries quality 3.
  const auto& vos = row->UnlockTypes();
  ASSERT_EQ(vos.size(), 3u);
  EXPECT_EQ(vos[0].prototype, 301);
  EXPECT_EQ(vos[0].lockType, 1);
  EXPECT_EQ(vos[0].typeId, "c1");
  EXPECT_EQ(vos[1].type, 4);
  EXPECT_EQ(vos[2].prototype, 0);
  EXPECT_EQ(vos[2].quality, 3);
  EXPECT_TRUE(row->FindProtoType(0));  // the empty third choice
  EXPECT_TRUE(row->FindProtoType(302));
  EXPECT_FALSE(row->FindProtoType(101));

  TDBarracksFunctionTable::ParseText(TableText({{"ID", "int"}, {"Level", "int"}, {"BuildId", "int"}})
                                         .Row({"1", "2", "50"})
                                         .Row({"2", "0", "50"})
                                         .Row({"3", "1", "50"})
                                         .Row({"4", "1", "51"})
                                         .str());
  // Build 50 has three rows, but the one at level 0 is left out. The other two are ordered by
  // level, which puts row 3 (level 1) before row 1 (level 2).
  auto levels = TDBarracksFunctionTable::DataListLevel(50);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0]->iD(), 3);
  // Row 2 does hold level 0 for build 50, yet level 0 counts as no level here and gives null.
  EXPECT_EQ(TDBarracksFunctionTable::DataByLvId(0, 50), nullptr);
  EXPECT_EQ(TDBarracksFunctionTable::DataByLvId(1, 51)->iD(), 4);
}

TEST_F(DungeonTest, AmmunitionChoicesByQuality) {
  // These rows must be in place before the slots are queried, because a slot's quality is that of
  // the ammunition row its BulletID names.
  TDBulletArmyTable::ParseText(
      TableText({{"Id", "int"}, {"Quality", "int"}}).Row({"71", "1"}).Row({"72", "2"}).Row({"73", "3"}).str());
  TDBulletManufactureTable::ParseText(TableText({{"Id", "int"}, {"BulletType", "int"}, {"SlotPosition", "int"},
                                                 {"BulletID1", "int"}, {"BulletID2", "int"}, {"BulletID3", "int"},
                                                 {"JumpParams2", "string"}})
                                          .Row({"1", "4", "2", "99", "72", "0", "j"})
                                          .Row({"2", "4", "3", "71", "73", "72", ""})
                                          .str());
  auto row = TDBulletManufactureTable::GetData(1);
  const auto* vo = row->FindUnlockVOByQuality(2);
  ASSERT_NE(vo, nullptr);  // the first choice names no ammunition row and is skipped
  EXPECT_EQ(vo->bulletId, 72);
  EXPECT_EQ(vo->quality, 2);
  // JumpParams2 travels with BulletID2, so skipping the first choice must not shift the parameters
  // of the second.
  EXPECT_EQ(vo->jumpParam, "j");
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 99 in TDBulletArmy"));
  // The choices of row 1 are 99 without a row, 72 of quality 2, and 0, so nothing has quality 3
  // and the result is null.
  EXPECT_EQ(row->FindUnlockVOByQuality(3), nullptr);
  // Ammunition 72 sits in the third position here. It is found by its own quality 2, not by its
  // place among the choices.
  EXPECT_EQ(TDBulletManufactureTable::GetData(2)->FindUnlockVOByQuality(2)->bulletId, 72);
  // Both rows have BulletType 4, and the first one is returned.
  EXPECT_EQ(TDBulletManufactureTable::GetTDManuByType(4)->id(), 1);
  EXPECT_EQ(TDBulletManufactureTable::FindTDManuBySlot(3)->id(), 2);
  EXPECT_EQ(TDBulletManufactureTable::FindTDManuBySlot(9), nullptr);
}

}  // namespace
}  // namespace Pellon
