// Buildings, animation keys, function unlocks and hall animations.
#include <gtest/gtest.h>

#include "city_fixture.h"
#include "tables/td_buildings.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// The two tests parse small in-memory tables into static table classes and then check the look-ups
// derived from the rows. Because the tables are static, each test parses its own data before it
// queries. Rows 1001 and 1002 share position 5, so a look-up by position has to choose between
// them, and only 1002 has Initial 1. The error count on the fixture's console tells quiet misses
// from logged ones.
const std::string kBuildings = TableText({{"Id", "int"}, {"Position", "int"}, {"Initial", "int"}, {"Function", "string"}})
                                   .Row({"1001", "5", "0", "1,x,3"})
                                   .Row({"1002", "5", "1", ""})
                                   .Row({"1003", "7", "0", "4"})
                                   .str();

class BuildingTest : public tables_test::CityTableTest {};

TEST_F(BuildingTest, BuildingsByPositionFunctionsAndKeptLists) {
  TDBuildingTable::ParseText(kBuildings);
  // A piece that is no number becomes 0 and keeps its place, so "1,x,3" gives {1, 0, 3}. An empty
  // cell gives one 0, not an empty list.
  EXPECT_EQ(TDBuildingTable::GetData(1001)->functions(), (std::vector<int32_t>{1, 0, 3}));
  EXPECT_EQ(TDBuildingTable::GetData(1002)->functions(), (std::vector<int32_t>{0}));
  // Initial splits the rows: 1002 has 1 and lands here, 1001 and 1003 have 0 and land in the other
  // list.
  EXPECT_EQ(TDBuildingTable::NoRingBuildIdList(), (std::vector<int32_t>{1002}));
  EXPECT_EQ(TDBuildingTable::NeedBuildidList(), (std::vector<int32_t>{1001, 1003}));
  EXPECT_EQ(TDBuildingTable::GetTDBuilding(5)->id(), 1001);
  EXPECT_EQ(TDBuildingTable::GetTDBuildingByPostId(5)->id(), 1001);
  EXPECT_EQ(TDBuildingTable::GetTDBuilding(6), nullptr);
  EXPECT_EQ(console().Count(Channel::Error), 0);
  // The same miss as GetTDBuilding(6), but this look-up logs it. The count goes from 0 to 1, so
  // these checks depend on their order.
  EXPECT_EQ(TDBuildingTable::GetTDBuildingByPostId(6), nullptr);
  EXPECT_EQ(console().Count(Channel::Error), 1);
  EXPECT_TRUE(console().Has(Channel::Error, "Could not find TDBuilding of position 6"));

  TDLanguageTable::AddRow("BuildName1001", "Town Hall");
  EXPECT_EQ(TDBuildingTable::GetData(1001)->buildName(), "Town Hall");
  // No language row exists for this key, so the key itself comes back as the name.
  EXPECT_EQ(TDBuildingTable::GetData(1003)->buildName(), "BuildName1003");

  auto kept = TDBuildingTable::CanBuildBuildings();
  ASSERT_EQ(kept->size(), 2u);
  EXPECT_EQ(TDBuildingTable::CanBuildBuildings(), kept);
  TDBuildingTable::Reload(engine::TextAsset::FromText(kBuildings));
  EXPECT_TRUE(kept->empty());  // emptied in the caller's hands
  EXPECT_NE(TDBuildingTable::CanBuildBuildings(), kept);
  EXPECT_EQ(TDBuildingTable::CanBuildBuildings()->size(), 2u);
}

TEST_F(BuildingTest, AnimationKeysUnlocksAndHallAnimations) {
  TDBuildingCgTable::ParseText(TableText({{"Id", "int"}, {"Condition", "string"}})
                                   .Row({"1", "1001_2"})
                                   .Row({"2", "1001_2"})
                                   .Row({"3", "1002_1"})
                                   .str());
  // Rows 1 and 2 share the key 1001_2 and the later one wins, while the look-up by position above
  // keeps the first.
  EXPECT_EQ(TDBuildingCgTable::GetBuildingCgData(1001, 2)->id(), 2);
  EXPECT_EQ(TDBuildingCgTable::GetBuildingCgData("1001_2")->id(), 2);
  EXPECT_EQ(TDBuildingCgTable::GetBuildingCgData(1001, 3), nullptr);

  TDBuildingFunctionUnlockTable::ParseText(
      TableText({{"ID", "int"}, {"UnlockingBuildingID", "int"}, {"UnlockingBuildingLevel", "int"}})
          .Row({"1", "1001", "2"})
          .Row({"2", "1001", "3"})
          .Row({"3", "1001", "2"})
          .str());
  auto list = TDBuildingFunctionUnlockTable::GetUnlockInfoList(1001, 2);
  ASSERT_EQ(list.size(), 2u);
  // Rows 1 and 3 match level 2 and stay in file order, so the second entry is row 3.
  EXPECT_EQ(list[1]->iD(), 3);
  EXPECT_EQ(TDBuildingFunctionUnlockTable::GetNearUnlockInfoList(1001, 2), list);
  EXPECT_TRUE(TDBuildingFunctionUnlockTable::ContainUnlockInfo(1001, 3));
  EXPECT_FALSE(TDBuildingFunctionUnlockTable::ContainUnlockInfo(1001, 4));
  EXPECT_TRUE(TDBuildingFunctionUnlockTable::GetUnlockInfoList(1002, 2).empty());

  TDHallAnimationTable::ParseText(TableText({{"Id", "int"}, {"PrefabId", "string"}, {"Scale", "int"}})
                                      .Row({"1", "Gold", "2"})
                                      .Row({"2", "301", "3"})
                                      .str());
  EXPECT_EQ(TDHallAnimationTable::GetDataAtPrefabId("301")->scale(), 3);
  EXPECT_EQ(TDHallAnimationTable::GetDataAtPrefabId("gold"), nullptr);
  EXPECT_EQ(console().Count(Channel::Error), 0);
}

}  // namespace
}  // namespace Pellon
