// Building levels: requirement lists and their weights, the (building, level) index, army cure.
#include <gtest/gtest.h>

#include "city_fixture.h"
#include "tables/td_building_levels.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;
using Vo = TDBuildingLevel::ConditionVo;

// Holds a small level table with deliberate clashes: two rows for building 10 at level 2, and Id 6
// used for both building 20 and building 30.
class BuildingLevelTest : public tables_test::CityTableTest {
 protected:
  void SetUp() override {
    CityTableTest::SetUp();
    // The cost columns get their item ids from these constants; the tests below expect 1001 for
    // silver, 1002 for wood, 1003 for food and 1004 for iron.
    tables_test::LoadResourceConsts();
    TDBuildingLevelTable::ParseText(TableText({{"Id", "int"},
                                               {"BuildId", "int"},
                                               {"Level", "int"},
                                               {"PreBuildingId", "string"},
                                               {"Silver", "int"},
                                               {"Wood", "int"},
                                               {"Food", "int"},
                                               {"Iron", "int"},
                                               {"Resources", "string"},
                                               {"BuildingFunction1", "int"},
                                               {"BuildingFunction3", "int"}})
                                        .Row({"1", "10", "0", "", "0", "0", "0", "0", "", "0", "0"})
                                        .Row({"2", "10", "1", "1,2001,3;1,2002,5", "7", "8", "9", "-5", "1003,40", "5", "6"})
                                        .Row({"3", "10", "2", "1,2001,4;", "0", "0", "0", "0", ";1004,2", "0", "0"})
                                        .Row({"4", "10", "-1", "", "0", "0", "0", "0", "", "0", "0"})
                                        .Row({"5", "10", "2", "", "0", "0", "0", "0", "", "0", "0"})
                                        .Row({"6", "20", "1", "", "0", "0", "0", "0", "", "0", "0"})
                                        .Row({"6", "30", "1", "", "0", "0", "0", "0", "", "0", "0"})
                                        .str());
  }
  // Flattens each entry to {id, count, isBuild, isNeedResource}, with the flags as 0 or 1, so that
  // whole lists compare in one step.
  static std::vector<std::vector<int32_t>> Records(const TDBuildingLevel::ConditionList& list) {
    std::vector<std::vector<int32_t>> out;
    for (auto& vo : list) out.push_back({vo->id, vo->count, vo->isBuild, vo->isNeedResource});
    return out;
  }
};

TEST_F(BuildingLevelTest, RequirementListInOrderAndKept) {
  auto row = TDBuildingLevelTable::GetData(2);
  auto& list = row->conditions();
  // Buildings come first, then the Resources cell, then the cost columns. "1,2001,3" is read as
  // unlock type 1, building 2001, level 3. Item 1003 appears twice, as 40 from Resources and 9
  // from Food, because entries are not merged.
  EXPECT_EQ(Records(list), (std::vector<std::vector<int32_t>>{
                               {2001, 3, 1, 0}, {2002, 5, 1, 0}, {1003, 40, 0, 1}, {1001, 7, 0, 0}, {1002, 8, 0, 0},
                               {1003, 9, 0, 0}}));  // iron -5 adds nothing
  EXPECT_EQ(list[0]->unLockType, 1);
  EXPECT_EQ(&row->conditions(), &list);
  auto queue = std::make_shared<Vo>();
  queue->isBuildQueue = true;
  // The list is the row's own and can be extended by callers: 6 entries plus this one are still
  // there on the next call, so it is not rebuilt.
  list.push_back(queue);
  EXPECT_EQ(row->conditions().size(), 7u);
  EXPECT_TRUE(TDBuildingLevelTable::GetData(1)->conditions().empty());
  EXPECT_EQ(row->SpecialAttrType(), (std::vector<int32_t>{5, 6}));

  // Short pieces are skipped with one line per cell, not read as building 0.
  EXPECT_EQ(Records(TDBuildingLevelTable::GetData(3)->conditions()),
            (std::vector<std::vector<int32_t>>{{2001, 4, 1, 0}, {1004, 2, 0, 1}}));
  EXPECT_EQ(console().Count(Channel::Error), 3);  // the repeated Id 6, and two cells of row 3
}

TEST_F(BuildingLevelTest, SortWeighsBuildingsQueuesResourcesThenCosts) {
  auto row = TDBuildingLevelTable::GetData(2);
  auto& list = row->conditions();
  // Neither the queue nor the stray entry comes from the table; both are added to the kept list
  // before sorting.
  auto queue = std::make_shared<Vo>();
  queue->isBuildQueue = true;
  list.push_back(queue);
  auto stray = std::make_shared<Vo>();  // id 0 matches no resource
  list.push_back(stray);
  // Sorts the kept list in place, so the reference taken above sees the new order.
  row->SortCondition();
  std::vector<int32_t> weights;
  for (auto& vo : list) weights.push_back(vo->sortIndex);
  // Highest weight first: 10000 for each building, 100 for the queue, 14 for item 1003 from
  // Resources and 4 for the same item as a plain cost. The other two costs have 3 and 1, and an
  // entry that matches nothing has 0.
  EXPECT_EQ(weights, (std::vector<int32_t>{10000, 10000, 100, 14, 4, 3, 1, 0}));
  EXPECT_EQ(list[2], queue);
  EXPECT_EQ(list.back(), stray);
  EXPECT_EQ(list[4]->id, 1003);
}

TEST_F(BuildingLevelTest, IndexesByBuildingAndLevel) {
  // Rows 3 and 5 share building 10 and level 2, and the two queries settle the tie in opposite
  // ways. Code that uses both can get different rows for the same level.
  EXPECT_EQ(TDBuildingLevelTable::GetData(10, 2)->id(), 5);  // the later of two
  EXPECT_EQ(TDBuildingLevelTable::GetMaxLevelData(10)->id(), 3);  // the first of the highest
  EXPECT_EQ(TDBuildingLevelTable::GetData(10, 9), nullptr);
  EXPECT_EQ(TDBuildingLevelTable::GetMaxLevelData(99), nullptr);
  // The row of the repeated Id is out of the key map, yet in the level index.
  ASSERT_TRUE(TDBuildingLevelTable::GetData(30, 1));
  EXPECT_EQ(TDBuildingLevelTable::GetData(30, 1)->buildId(), 30);
  EXPECT_EQ(TDBuildingLevelTable::GetData(6)->buildId(), 20);
  EXPECT_EQ(TDBuildingLevelTable::GetMaxLevelData(30), nullptr);  // it walks the kept rows
  ASSERT_TRUE(TDBuildingLevelTable::GetLevels(30, false));
  EXPECT_EQ(TDBuildingLevelTable::GetLevels(30, false)->size(), 1u);

  auto all = TDBuildingLevelTable::GetLevels(10, false);
  ASSERT_TRUE(all);
  // Level 0, level -1 and both level-2 rows are included.
  EXPECT_EQ(all->size(), 5u);
  EXPECT_EQ(TDBuildingLevelTable::GetLevels(10, false), all);  // the index's own list
  // With true the result is filtered by "level is not 0", not by "level above 0".
  auto nonZero = TDBuildingLevelTable::GetLevels(10, true);
  std::vector<int32_t> ids;
  for (auto& r : *nonZero) ids.push_back(r->id());
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 3, 4, 5}));  // level -1 kept
  // An unknown building gives null without the filter but an empty list with it, so callers that
  // pass false have to check for null.
  EXPECT_EQ(TDBuildingLevelTable::GetLevels(99, false), nullptr);
  ASSERT_TRUE(TDBuildingLevelTable::GetLevels(99, true));
  EXPECT_TRUE(TDBuildingLevelTable::GetLevels(99, true)->empty());
}

TEST_F(BuildingLevelTest, ArmyCureCosts) {
  TDArmyCureTable::ParseText(TableText({{"Id", "int"}, {"Silver", "int"}, {"Iron", "int"}, {"Crystal", "int"},
                                        {"DragonCrystal", "int"}})
                                 .Row({"1", "0", "0", "20", "0"})
                                 .Row({"2", "5", "6", "0", "7"})
                                 .str());
  auto& one = TDArmyCureTable::GetData(1)->conditions();
  // Zero amounts and absent columns add no entry, so crystal 20 is the sole one. Positions
  // therefore do not tell the resource; the id does.
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0]->id, 1005);
  EXPECT_EQ(one[0]->count, 20);
  EXPECT_EQ(Records(TDArmyCureTable::GetData(2)->conditions()),
            (std::vector<std::vector<int32_t>>{{1001, 5, 0, 0}, {1004, 6, 0, 0}, {1006, 7, 0, 0}}));
}

}  // namespace
}  // namespace Pellon
