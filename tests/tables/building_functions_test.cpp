// The building function family over its eleven tables, their own queries, and the tower tips.
#include <gtest/gtest.h>

#include "city_fixture.h"
#include "tables/td_building_functions.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// Pairs a table with what is expected of its level list on a reload. With KeepsLevelList false, a
// list already handed out survives the reload untouched.
template <class Table, bool KeepsLevelList = true>
struct Family {
  using T = Table;
  static constexpr bool kKeeps = KeepsLevelList;
};

// The name of the level column per table.
template <class T>
std::string LevelName() {
  // The shared test writes its rows under this column, so a table whose level column has another
  // name needs a branch here. For the courier station the Id itself serves as the level.
  if constexpr (std::is_same_v<T, TDGoldRoomFunctionTable>) return "BuildingLevel";
  else if constexpr (std::is_same_v<T, TDCourierStationFunctionTable>) return "Id";
  else return "Level";
}

// Builds a file with just the level and the effect text. The other columns of the real tables are
// absent, and the parse has to accept that.
template <class T>
std::string Text(std::initializer_list<std::pair<int, const char*>> rows) {
  TableText t({{LevelName<T>(), "int"}, {"EffectDescribe", "string"}});
  for (auto& [level, effect] : rows) t.Row({std::to_string(level), effect});
  return t.str();
}

using Families = ::testing::Types<
    Family<TDWallFunctionTable>, Family<TDWarehouseFunctionTable>, Family<TDCastleFunctionTable>,
    Family<TDHospitalFunctionTable>, Family<TDCommandHallFunctionTable>, Family<TDExchangeFunctionTable>,
    Family<TDSageBookFunctionTable>, Family<TDLawSecretCollegeFunctionTable>, Family<TDGoldRoomFunctionTable>,
    Family<TDCourierStationFunctionTable, false>, Family<TDInvestigationTowerFunctionTable>>;

// Carries no state of its own; the type parameter picks the table, and the test body runs once per
// entry in Families.
template <class F>
class BuildingFunctionFamily : public tables_test::CityTableTest {};
TYPED_TEST_SUITE(BuildingFunctionFamily, Families);

TYPED_TEST(BuildingFunctionFamily, LevelListsExtraDetailsAndReloads) {
  using T = typename TypeParam::T;
  // Six rows with level 3 twice. The second one is dropped, hence the count of 5.
  const std::string first = Text<T>({{3, "c"}, {1, ""}, {0, "zero"}, {-1, "neg"}, {2, "b"}, {3, "dup"}});
  T::ParseText(first);
  EXPECT_EQ(T::count(), 5);
  // Compares rows by address, so a list holding equal copies instead of the table's own rows would
  // fail.
  auto ids = [](const std::shared_ptr<typename T::RowList>& list) {
    std::vector<const void*> out;
    for (auto& r : *list) out.push_back(r.get());
    return out;
  };
  const auto& rows = T::dataList();  // file order: 3, 1, 0, -1, 2
  auto l1 = T::dataListLevel();
  // Sorted by level and limited to levels above 0: 1, 2, 3 sit at file positions 1, 4, 0, while 0
  // and -1 are left out.
  EXPECT_EQ(ids(l1), (std::vector<const void*>{rows[1].get(), rows[4].get(), rows[0].get()}));
  auto l2 = T::dataListLevel();
  // Two calls give two list objects with the same rows in them.
  EXPECT_NE(l1, l2);
  EXPECT_EQ(*l1, *l2);
  auto extra = T::extraDetailList();
  // Chosen by a non-empty effect text, again sorted by level: -1, 0, 2, 3. Level 1 has no text and
  // drops out, while zero and negative levels count here.
  EXPECT_EQ(ids(extra), (std::vector<const void*>{rows[3].get(), rows[2].get(), rows[4].get(), rows[0].get()}));
  EXPECT_EQ(T::extraDetailList(), extra);

  T::ParseText(Text<T>({{5, "e"}, {4, ""}}));
  EXPECT_TRUE(extra->empty());  // kept lists are emptied in the callers' hands
  EXPECT_EQ(l1->size(), 3u);    // an earlier level list keeps its rows
  // The list from the latest call is the one the table holds on to, so the reload empties l2 and
  // spares l1. The courier station does not hold it, and l2 keeps its 3 rows.
  EXPECT_EQ(l2->size(), TypeParam::kKeeps ? 0u : 3u);
  // Level 5 has a text and level 4 has none, so this list has one row while the level list has
  // two.
  EXPECT_EQ(T::extraDetailList()->size(), 1u);
  EXPECT_EQ(T::dataListLevel()->size(), 2u);

  // Neither 0 nor -2 is a level above 0, but the text "x" at level 0 still makes an extra detail.
  T::ParseText(Text<T>({{0, "x"}, {-2, ""}}));
  EXPECT_TRUE(T::dataListLevel()->empty());
  EXPECT_EQ(T::extraDetailList()->size(), 1u);
}

class FunctionTableTest : public tables_test::CityTableTest {};

// Each block parses its own table first, so the blocks do not depend on each other's rows. Only
// the error counts run through the whole test.
TEST_F(FunctionTableTest, OwnQueries) {
  TDWallFunctionTable::ParseText(TableText({{"Level", "int"}, {"FireExtinguishing", "int"},
                                            {"BloodRecovery", "string"}, {"Repair", "string"}})
                                     .Row({"1", "40", "10,20,x", "5,,7"})
                                     .Row({"2", "50", "", ""})
                                     .str());
  EXPECT_EQ(TDWallFunctionTable::GetOutFireCost(2), 50);
  // A missing level costs 0, where the row query below returns null.
  EXPECT_EQ(TDWallFunctionTable::GetOutFireCost(9), 0);
  EXPECT_EQ(TDWallFunctionTable::GetTDWallFunction(9), nullptr);
  auto wall = TDWallFunctionTable::GetTDWallFunction(1);
  // Pieces keep their positions: "x" and the empty middle of "5,,7" each turn into 0 and are not
  // skipped.
  EXPECT_EQ(wall->RepairBlood(), (std::vector<int32_t>{10, 20, 0}));
  EXPECT_EQ(wall->RepairFly(), (std::vector<int32_t>{5, 0, 7}));
  EXPECT_EQ(&wall->RepairFly(), &wall->RepairFly());
  // An empty cell gives one zero, not an empty list, so a caller cannot use empty() to find out
  // that nothing is configured.
  EXPECT_EQ(TDWallFunctionTable::GetTDWallFunction(2)->RepairBlood(), (std::vector<int32_t>{0}));

  TDCastleFunctionTable::ParseText(TableText({{"Level", "int"}, {"ActivationLimi", "int"}, {"HelpFrequency", "int"}})
                                       .Row({"1", "3", "9"})
                                       .Row({"2", "3", "0"})
                                       .Row({"3", "5", "0"})
                                       .Row({"0", "7", "0"})
                                       .Row({"4", "3", "0"})
                                       .Row({"5", "5", "0"})
                                       .Row({"6", "8", "0"})
                                       .str());
  // Holds the first level at which each limit appears: 3 at level 1, 5 at level 3, 8 at level 6.
  // Levels 2, 4 and 5 repeat a known limit and add nothing, and level 0 with its 7 is left out.
  EXPECT_EQ(TDCastleFunctionTable::GetActivateLimitLevelList(),
            (TDCastleFunctionTable::LevelLimitMap{{1, 3}, {3, 5}, {6, 8}}));
  EXPECT_EQ(TDCastleFunctionTable::GethelpFrequency(1), 9);

  TDGoldRoomFunctionTable::ParseText(TableText({{"BuildingLevel", "int"}, {"BuildId", "int"}})
                                         .Row({"1", "10"})
                                         .Row({"2", "11"})
                                         .Row({"0", "10"})
                                         .str());
  EXPECT_EQ(TDGoldRoomFunctionTable::DataByLvId(1, 10)->buildingLevel(), 1);
  // Level and building must match in the same row: level 2 exists, but for building 11.
  EXPECT_EQ(TDGoldRoomFunctionTable::DataByLvId(2, 10), nullptr);
  // The row (0, 10) is in the file and is still not found, in line with the level lists, which
  // leave out level 0.
  EXPECT_EQ(TDGoldRoomFunctionTable::DataByLvId(0, 10), nullptr);

  TDCourierStationFunctionTable::ParseText(
      TableText({{"Id", "int"}, {"WoodMaxLimit", "int"}, {"FoodMaxLimit", "int"}, {"MineMaxLimit", "int"},
                 {"CoinMaxLimit", "int"}, {"CrystalMaxLimit", "int"}, {"DragonCrystalMaxLimit", "int"}})
          .Row({"1", "100", "200", "300", "0", "50", "25"})
          .Row({"2", "2147483647", "1", "0", "0", "0", "0"})
          .str());
  // 100 + 200 + 300 + 0 + 50 + 25 = 675. The call is repeated to show that the sum does not grow
  // from one call to the next.
  EXPECT_EQ(TDCourierStationFunctionTable::GetTdData(1)->TotalResLimit(), 675);
  EXPECT_EQ(TDCourierStationFunctionTable::GetTdData(1)->TotalResLimit(), 675);
  EXPECT_EQ(TDCourierStationFunctionTable::GetTdData(2)->TotalResLimit(), INT32_MIN);  // wraps, no UB
  EXPECT_EQ(console().Count(Channel::Error), 0);
  // Both lookups return null for an unknown key, but GetTdData is silent and GetData logs a line;
  // the counts around them tell the two apart.
  EXPECT_EQ(TDCourierStationFunctionTable::GetTdData(7), nullptr);
  EXPECT_EQ(console().Count(Channel::Error), 0);
  EXPECT_EQ(TDCourierStationFunctionTable::GetData(7), nullptr);
  EXPECT_EQ(console().Count(Channel::Error), 1);

  TDInvestigationTowerFunctionTable::ParseText(TableText({{"Level", "int"}}).Row({"2"}).Row({"1"}).str());
  EXPECT_EQ(TDInvestigationTowerFunctionTable::GetDataByLevel(2)->level(), 2);
  // The file lists level 2 first; the front is level 1 because the list is sorted.
  EXPECT_EQ(TDInvestigationTowerFunctionTable::DataListLevel()->front()->level(), 1);
}

TEST_F(FunctionTableTest, InvestigationTips) {
  TDLanguageTable::AddRow("TipA", "see {0}");
  TDLanguageTable::AddRow("TipB", "hidden {0}");
  // The first two rows agree in every type column and differ in tip and FuzzyDisplay, so the first
  // call below also shows which of them is taken.
  TDInvestigationTowerTable::ParseText(TableText({{"Id", "int"},
                                                  {"InvestigationType", "int"},
                                                  {"InformationType", "int"},
                                                  {"InformationSubtypes", "int"},
                                                  {"NoDisplayTips", "string"},
                                                  {"FuzzyDisplay", "int"},
                                                  {"AccurateDisplay", "int"}})
                                           .Row({"1", "1", "1", "0", "TipA", "0", "9"})
                                           .Row({"2", "1", "1", "0", "TipB", "5", "9"})
                                           .Row({"3", "2", "1", "0", "TipB", "-1", "9"})
                                           .Row({"4", "1", "6", "0", "", "1", "0"})
                                           .Row({"5", "1", "2", "0", "0", "1", "0"})
                                           .Row({"6", "1", "3", "0", "Missing{0}", "4", "0"})
                                           .Row({"7", "1", "11", "0", "", "1", "0"})
                                           .str());
  using I = InfomationType;
  // Row 1 wins over row 2, and its FuzzyDisplay of 0 is filled in as a real value instead of
  // giving way to the 9.
  EXPECT_EQ(TDInvestigationTowerTable::GetNnlockTip(I::Player, 0), "see 0");
  // The 9 comes from AccurateDisplay; neither the 5 nor the -1 of the TipB rows is shown.
  EXPECT_EQ(TDInvestigationTowerTable::GetBeInvestigateNnlockTip(I::Player, 0), "hidden 9");
  EXPECT_EQ(TDInvestigationTowerTable::GetNnlockTip(I::Player, 1), "");
  // A cell of "0" means no tip and is not logged, whereas the empty cells further down give the
  // same empty text along with an error.
  EXPECT_EQ(TDInvestigationTowerTable::GetNnlockTip(I::RobleResource, 0), "");
  // "Missing{0}" is no key in the language table, so the cell text itself serves as the pattern
  // and takes the 4.
  EXPECT_EQ(TDInvestigationTowerTable::GetNnlockTip(I::Solider, 0), "Missing4");
  // Must stay ahead of the two calls below, which log errors.
  EXPECT_EQ(console().Count(Channel::Error), 0);
  EXPECT_EQ(TDInvestigationTowerTable::GetNnlockTip(I::CityWall, 0), "");
  EXPECT_TRUE(console().Has(Channel::Error, "CityWall has no NnlockTip,id:4"));
  // A type without an enum name is printed as its number, so the message begins with 11 where the
  // other begins with CityWall.
  EXPECT_EQ(TDInvestigationTowerTable::GetNnlockTip(static_cast<I>(11), 0), "");
  EXPECT_TRUE(console().Has(Channel::Error, "11 has no NnlockTip,id:7"));
}

}  // namespace
}  // namespace Pellon
