// Auto-deployment groups with their caches, and the stage army position grids.
#include <gtest/gtest.h>

#include "fixture.h"
#include "tables/td_auto_deploy.h"
#include "tables/td_rpg_army_position.h"
#include "world_file.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::LoadWorld;
using tables_test::TableText;

// Checks row lists picked by two or three arguments, and position grids built from number text,
// against the shared world files. Each test starts with both tables freshly loaded, and the
// console and event list are cleared last so that later counts cover the test's own calls. Lists
// are compared by row id for their content and by pointer for caching. A test that parses its own
// text replaces the loaded rows of that table from then on.
class DeployTest : public tables_test::TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    LoadWorld<TDAutoDeployTable>("autodeploy");
    LoadWorld<TDRpgArmyPositionTable>("rpgarmyposition");
    // Has to follow both loads: a completion event left over from loading would break the later
    // check that a failed parse raises none.
    console().Clear();
    events.clear();
  }
  static std::vector<int32_t> Ids(const TDAutoDeployTable::Group& g) {
    std::vector<int32_t> ids;
    for (auto& r : *g) ids.push_back(r->id());
    return ids;
  }
};

TEST_F(DeployTest, RowsAndRounds) {
  auto row = TDAutoDeployTable::GetData(1);
  // Rounds 0, 7 and -1 answer 0 instead of throwing, while rounds 1 and 6 give 5 and 10, so the
  // argument counts from 1.
  for (int32_t round : {0, 7, -1}) EXPECT_EQ(row->GetArmyType(round), 0) << round;
  EXPECT_EQ(row->GetArmyType(1), 5);
  EXPECT_EQ(row->GetArmyType(6), 10);
  EXPECT_EQ(row->GetFightTypes(), (std::vector<int32_t>{2, 4}));
  EXPECT_TRUE(TDAutoDeployTable::GetData(3)->GetFightTypes().empty());
  EXPECT_EQ(row->position(), 11);
}

TEST_F(DeployTest, GroupsAreCachedPerArgumentSet) {
  auto g = TDAutoDeployTable::GetGroup(2, 3, 1);
  EXPECT_EQ(Ids(g), (std::vector<int32_t>{1, 2}));  // the empty FightType serves no battle kind
  // Compares pointers: the second call must hand out the very list of the first, not an equal
  // copy.
  EXPECT_EQ(TDAutoDeployTable::GetGroup(2, 3, 1), g);
  EXPECT_EQ(Ids(TDAutoDeployTable::GetGroup(4, 3, 1)), (std::vector<int32_t>{1}));
  // A set of arguments without rows gives a non-null empty list, and that list is cached as well,
  // so callers can iterate without a null check.
  auto empty = TDAutoDeployTable::GetGroup(9, 3, 1);
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(TDAutoDeployTable::GetGroup(9, 3, 1), empty);

  // Argument sets whose composed numbers would meet get their own lists.
  EXPECT_EQ(Ids(TDAutoDeployTable::GetGroup(1, 2, 3)), (std::vector<int32_t>{5}));
  // With the second argument weighted by 100, 2*100+3 and 1*100+103 both come to 203. Rows 5 and 6
  // must still come from separate lists.
  EXPECT_EQ(Ids(TDAutoDeployTable::GetGroup(1, 1, 103)), (std::vector<int32_t>{6}));

  LoadWorld<TDAutoDeployTable>("autodeploy");
  auto again = TDAutoDeployTable::GetGroup(2, 3, 1);
  // Reloading drops the cached lists. The old list stays readable through g, so its ids can still
  // be compared, and because it is still held the new list cannot reuse its address.
  EXPECT_NE(again, g);
  EXPECT_EQ(Ids(again), Ids(g));
  EXPECT_EQ(console().Count(Channel::Error), 0);
}

TEST_F(DeployTest, GatherGroups) {
  auto g = TDAutoDeployTable::GetGatherGroup(1, 5);
  EXPECT_EQ(Ids(g), (std::vector<int32_t>{1}));
  EXPECT_EQ(TDAutoDeployTable::GetGatherGroup(1, 5), g);
  EXPECT_EQ(Ids(TDAutoDeployTable::GetGatherGroup(1, 6)), (std::vector<int32_t>{2}));
  // The same kind of collision as for groups: 1*100+5 and 0*100+105 are both 105, yet the first
  // pair gives row 1 and this one row 7.
  EXPECT_EQ(Ids(TDAutoDeployTable::GetGatherGroup(0, 105)), (std::vector<int32_t>{7}));
  auto none = TDAutoDeployTable::GetGatherGroup(1, 8);
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(TDAutoDeployTable::GetGatherGroup(1, 8), none);
}

// The failing group is requested twice because a first failure must not leave an empty or partial
// list in the cache, which the second call would then return without throwing.
TEST_F(DeployTest, ABadFightTypeFailsEveryCall) {
  // Row 4 ("2,x") is reached only by deploy type 1 with one hero.
  for (int i = 0; i < 2; ++i) EXPECT_THROW(TDAutoDeployTable::GetGroup(2, 1, 1), CellFormatError) << i;
  EXPECT_THROW(TDAutoDeployTable::GetData(4)->IsFightType(2), CellFormatError);
  // The empty part after the comma in "2," counts as a bad number, while the blanks around " 3 "
  // are accepted. The parse itself succeeds, so the failure shows when the list is first asked
  // for.
  TDAutoDeployTable::ParseText(TableText({{"Id", "int"}, {"FightType", "string"}}).Row({"1", "2,"}).Row({"2", " 3 "}).str());
  EXPECT_THROW(TDAutoDeployTable::GetData(1)->GetFightTypes(), CellFormatError);
  EXPECT_EQ(TDAutoDeployTable::GetData(2)->GetFightTypes(), (std::vector<int32_t>{3}));
}

TEST_F(DeployTest, GroundGrids) {
  using G = TDRpgArmyPositionTable::Grid;
  struct Case {
    int32_t group, num;
    G grid;
    int errors;
  } cases[] = {
      {1, 2, {{1, 2}, {3, 4}}, 0},
      {1, 3, {{1, 2}, {3, 4}}, 1},  // count differs from the pairs
      {2, 2, {{1, 2}, {3, 4}}, 1},  // a trailing comma: the empty last part
      {4, 2, {{0, 0}, {0, 0}}, 1},  // a row is stored only once both numbers parsed
      {3, 1, {{1, 2}}, 1},          // odd count: the lone last number has no partner
  };
  for (auto& c : cases) {
    // Clearing inside the loop makes each expected error count belong to one call.
    console().Clear();
    // Bad ground cells log one error and still return a grid. Its rows follow the pairs found
    // rather than the requested number: for 1/3 the four numbers make two rows, not three.
    EXPECT_EQ(TDRpgArmyPositionTable::GetGroupData(c.group, c.num), c.grid) << c.group << "/" << c.num;
    EXPECT_EQ(console().Count(Channel::Error), c.errors) << console().Dump();
  }
  console().Clear();
  TDRpgArmyPositionTable::GetGroupData(1, 3);
  // Three soldiers would need six numbers, and the message reports the four that the cell holds.
  EXPECT_TRUE(console().Has(Channel::Error, "group 1 for 3 soldiers holds 4 numbers")) << console().Dump();

  console().Clear();
  // An unknown group and a known group without that soldier count both return null, so the two log
  // messages are what tells them apart.
  EXPECT_FALSE(TDRpgArmyPositionTable::GetGroupData(8, 2));
  EXPECT_FALSE(TDRpgArmyPositionTable::GetGroupData(1, 9));
  auto lines = console().Texts(Channel::Error);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("group 8 is not configured"), std::string::npos);
  EXPECT_NE(lines[1].find("group 1 has no formation for 9 soldiers"), std::string::npos);  // the count line
}

TEST_F(DeployTest, WallGridsRaiseTheirErrors) {
  using G = TDRpgArmyPositionTable::Grid;
  EXPECT_EQ(TDRpgArmyPositionTable::GetWallGroupData(1, 2), (G{{1, 2}, {3, 4}}));
  EXPECT_EQ(TDRpgArmyPositionTable::GetWallGroupData(3, 1), (G{{-0.5f, 2.25f}}));
  // The third number has no partner. The ground lookup logs such an odd count and returns what it
  // has, whereas the wall lookup lets the exception reach the caller.
  EXPECT_THROW(TDRpgArmyPositionTable::GetWallGroupData(1, 3), std::out_of_range);  // "1,2,3"
  EXPECT_THROW(TDRpgArmyPositionTable::GetWallGroupData(2, 2), CellFormatError);    // "x,1"
  EXPECT_FALSE(TDRpgArmyPositionTable::GetWallGroupData(8, 1));
}

TEST_F(DeployTest, FormationIndexAndFirstRowSearch) {
  EXPECT_EQ(TDRpgArmyPositionTable::GetSpecialRpgArmy(1, 3)->id(), 2);
  // A miss here is silent, unlike GetGroupData, which logs an error for a missing formation.
  EXPECT_FALSE(TDRpgArmyPositionTable::GetSpecialRpgArmy(1, 4));
  EXPECT_EQ(console().Count(Channel::Error), 0);

  // Row 2 repeats Group 1 and Num 2 of row 1, which makes the parse throw. Two of the three rows
  // are in the table afterwards, and no completion event is raised.
  const auto file = TableText({{"Id", "int"}, {"Group", "int"}, {"Num", "int"}, {"Pos", "string"}})
                        .Row({"1", "1", "2", "1,2,3,4"})
                        .Row({"2", "1", "2", "5,6,7,8"})
                        .Row({"3", "1", "3", "1,2,3,4,5,6"})
                        .str();
  EXPECT_THROW(TDRpgArmyPositionTable::ParseText(file), TableParseError);
  EXPECT_EQ(TDRpgArmyPositionTable::count(), 2);
  EXPECT_TRUE(console().Has(Channel::Error, "RpgArmyPosition:5: column Num")) << console().Dump();
  EXPECT_TRUE(events.empty());
  // Lookups still work after the failed parse, and the first matching row wins: the grid comes
  // from "1,2,3,4" of row 1, not from "5,6,7,8" of row 2.
  EXPECT_EQ(TDRpgArmyPositionTable::GetGroupData(1, 2), (TDRpgArmyPositionTable::Grid{{1, 2}, {3, 4}}));
}

}  // namespace
}  // namespace Pellon
