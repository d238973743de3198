// Kingdom city sites, city buildings, join rewards, expressions and the alliance tables.
#include <gtest/gtest.h>

#include <cmath>

#include "city_fixture.h"
#include "tables/gen/alliance-and-arena-tables.h"
#include "tables/td_kingdom.h"
#include "tables/td_kingdom_city.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// The tests build small tables in memory with TableText, hand them to a table's static ParseText,
// and then check the values its rows derive from their raw cells. Malformed cells are checked
// twice: by the value that comes back and by the error line left on the console. Tables that refer
// to each other must both be parsed before the query that joins them. Error counts build up within
// a test, so the order of queries and checks matters.
class KingdomCityTest : public tables_test::CityTableTest {};

// Plain float lists compare component by component and without tolerance, so the expected points
// use numbers a float holds exactly.
std::vector<std::vector<float>> Flat(const std::vector<engine::Vector3>& v) {
  std::vector<std::vector<float>> out;
  for (auto& p : v) out.push_back({p.x, p.y, p.z});
  return out;
}

TEST_F(KingdomCityTest, ColliderCellsWithAndWithoutQuotes) {
  // The first two string cells hold the same points, one inside double quotes, and must parse to
  // the same list. GainScale1 feeds SoliderDetailTextureScale and RecruitScale2 feeds
  // SoliderDetailScale. The closing semicolon in RecruitScale2 starts one more piece, which
  // becomes 0,0,0.
  TDColliderTable::ParseText(TableText({{"Id", "int"}, {"RecruitPos1", "string"}, {"BasePos", "string"},
                                        {"GainScale1", "string"}, {"BaseScale", "string"}, {"RecruitScale2", "string"}})
                                 .Row({"1", "\"1,2,3;4,5,6\"", "1,2,3;4,5,6", "0.5;x;2", "", "1,2;7,8,9,10;"})
                                 .Row({"2", "", "", "\"\"", "", ""})
                                 .str());
  auto row = TDColliderTable::GetData(1);
  const std::vector<std::vector<float>> want{{1, 2, 3}, {4, 5, 6}};
  EXPECT_EQ(Flat(row->SoliderDetailPos()), want);
  EXPECT_EQ(Flat(row->SoliderDetailBasePos()), want);
  // The unreadable piece x turns into 0 and keeps its place, so later entries do not shift.
  EXPECT_EQ(row->SoliderDetailTextureScale(), (std::vector<float>{0.5f, 0.0f, 2.0f}));
  EXPECT_TRUE(row->SoliderDetailBaseScale().empty());
  // Short pieces are padded with 0, extra numbers ignored.
  EXPECT_EQ(Flat(row->SoliderDetailScale()),
            (std::vector<std::vector<float>>{{1, 2, 0}, {7, 8, 9}, {0, 0, 0}}));
  // A pair of quotes with nothing between them counts as an empty cell and gives no entries, not a
  // single 0.
  EXPECT_TRUE(TDColliderTable::GetData(2)->SoliderDetailTextureScale().empty());
}

TEST_F(KingdomCityTest, CityBuildingCostSpeedAndKingdomLists) {
  // Consume is an id and a value, Collectspeed a dividend and a divisor: 3,2 gives 1.5. Row 6
  // breaks both formats, row 7 only the divisor.
  TDCityBuildingTable::ParseText(TableText({{"Id", "int"}, {"Consume", "string"}, {"Collectspeed", "string"}})
                                     .Row({"5", "1001,500", "3,2"})
                                     .Row({"6", "500", ""})
                                     .Row({"7", "", "1,0"})
                                     .str());
  auto five = TDCityBuildingTable::GetData(5);
  EXPECT_EQ(five->ConsumeId(), 1001);
  EXPECT_EQ(five->ConsumeValue(), 500);
  EXPECT_FLOAT_EQ(five->CollectSpeed(), 1.5f);
  EXPECT_EQ(console().Count(Channel::Error), 0);

  auto six = TDCityBuildingTable::GetData(6);
  // Repeated reads show that a bad cell is reported once: six calls leave one error. The count is
  // taken before CollectSpeed(), which logs an error of its own.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(six->ConsumeId(), 0);
    EXPECT_EQ(six->ConsumeValue(), 0);
  }
  EXPECT_EQ(console().Count(Channel::Error), 1);
  EXPECT_TRUE(console().Has(Channel::Error, "TDCityBuilding consume"));
  EXPECT_TRUE(console().Has(Channel::Error, "id:6"));
  EXPECT_EQ(six->CollectSpeed(), 0.0f);
  EXPECT_TRUE(console().Has(Channel::Error, "TDCityBuilding collectspeed"));
  float seven = TDCityBuildingTable::GetData(7)->CollectSpeed();
  EXPECT_EQ(seven, 0.0f);  // a divisor of 0 is malformed, never infinite
  EXPECT_TRUE(std::isfinite(seven));
  EXPECT_TRUE(console().Has(Channel::Error, "divides by 0, id:7"));

  // BuildMine lists building ids. Order and repeats are kept, so 5;7;5 gives three rows. Id 9 has
  // no building row and is dropped with an error, and a kingdom without a row gives an empty list.
  TDKingdomBuildTable::ParseText(TableText({{"Id", "int"}, {"BuildMine", "string"}})
                                     .Row({"1", "5;7;5"})
                                     .Row({"2", "5;9"})
                                     .str());
  std::vector<int32_t> ids;
  for (auto& r : TDCityBuildingTable::GetCityBuildingList(1)) ids.push_back(r->id());
  EXPECT_EQ(ids, (std::vector<int32_t>{5, 7, 5}));
  EXPECT_EQ(TDCityBuildingTable::GetCityBuildingList(2).size(), 1u);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 9 in TDCityBuilding"));
  EXPECT_TRUE(TDCityBuildingTable::GetCityBuildingList(3).empty());
}

TEST_F(KingdomCityTest, JoinBandsAndExpressions) {
  // The bands overlap from 5 to 10, where the earlier row wins: level 7 gives row 1, level 15
  // gives row 2. Both ends are inclusive, as levels 1, 10 and 20 show.
  TDCityBattleJoinRewardTable::ParseText(TableText({{"Id", "int"}, {"LvMin", "int"}, {"LvMax", "int"}})
                                             .Row({"1", "1", "10"})
                                             .Row({"2", "5", "20"})
                                             .str());
  struct Case {
    int32_t level, id;
  };
  for (Case c : {Case{7, 1}, Case{15, 2}, Case{10, 1}, Case{1, 1}, Case{20, 2}, Case{21, 0}, Case{0, 0}}) {
    auto r = TDCityBattleJoinRewardTable::GetDataByLevel(c.level);
    // A null row is compared as id 0, so an expected 0 means that no band holds the level.
    EXPECT_EQ(r ? r->id() : 0, c.id) << c.level;
  }

  const std::string text = TableText({{"Id", "int"}, {"Atlas", "string"}}).Row({"1", "faces"}).Row({"2", ""}).str();
  TDExpressionTable::ParseText(text);
  auto kept = TDExpressionTable::AvailableDataList();
  ASSERT_EQ(kept->size(), 1u);
  // The same pointer comes back, so the filtered list is built once and then shared.
  EXPECT_EQ(TDExpressionTable::AvailableDataList(), kept);
  TDExpressionTable::ParseText(TableText({{"Id", "int"}, {"Atlas", "string"}}).Row({"3", "a"}).Row({"4", "b"}).str());
  // Parsing again empties the list that earlier callers still hold. The next call returns the new
  // rows, so a caller must ask again after a reload.
  EXPECT_TRUE(kept->empty());
  EXPECT_EQ(TDExpressionTable::AvailableDataList()->size(), 2u);
}

TEST_F(KingdomCityTest, LevelKeyedAllianceTablesKeepTheFirstRow) {
  TDAllianceLevelTable::ParseText(
      TableText({{"Level", "int"}, {"Exp", "int"}}).Row({"3", "100"}).Row({"3", "200"}).Row({"4", "300"}).str());
  // Level is the key here. The second row for level 3 is reported and dropped, leaving Exp 100 and
  // a count of 2.
  EXPECT_EQ(TDAllianceLevelTable::GetData(3)->exp(), 100);
  EXPECT_EQ(TDAllianceLevelTable::count(), 2);
  EXPECT_TRUE(console().Has(Channel::Error, "Invaild,  TDAllianceLevelTable Id already exists 3"));
  TDAllianceTreasureLevelTable::ParseText(TableText({{"Level", "int"}}).Row({"1"}).str());
  EXPECT_FALSE(TDAllianceTreasureLevelTable::HasData(0));
  EXPECT_EQ(TDAllianceTreasureLevelTable::GetData(0), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 0 in TDAllianceTreasureLevel"));
}

}  // namespace
}  // namespace Pellon
