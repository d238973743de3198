// Items: channel lists, the resource item per sub-class, parameter records and binding.
#include <gtest/gtest.h>

#include "city_fixture.h"
#include "tables/td_items.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// Parses one nine-row item table before each test and checks the lists, lookups and parameter
// records built from its text cells. Id 201 is repeated in the last row to show what a dropped row
// still affects. The first test covers lists, the resource map and bindings, the second how
// Parameter is read.
class ItemTest : public tables_test::CityTableTest {
 protected:
  void SetUp() override {
    CityTableTest::SetUp();
    TDItemTable::ParseText(TableText({{"Id", "int"},
                                      {"Type", "int"},
                                      {"Subclass", "int"},
                                      {"Channels", "string"},
                                      {"Parameter", "string"},
                                      {"AwardExhibition", "string"}})
                               .Row({"101", "3", "1", "3,,5", "", "7,8"})
                               .Row({"102", "3", "1", "", "7", ""})
                               .Row({"201", "1", "4", "", "101,3,9", ""})
                               .Row({"202", "1", "4", "", "0,5", ""})
                               .Row({"301", "2", "9", "", "101,3;102,4", ""})
                               .Row({"302", "2", "9", "", "101,3;", ""})
                               .Row({"303", "2", "9", "", "x", ""})
                               .Row({"304", "1", "5", "", "101", ""})
                               .Row({"201", "1", "6", "", "", ""})
                               .str());
  }
};

TEST_F(ItemTest, ListsResourceMapAndBinding) {
  EXPECT_EQ(TDItemTable::count(), 8);
  // The gap in "3,,5" becomes 0 and keeps its place.
  EXPECT_EQ(TDItemTable::GetData(101)->Channels(), (std::vector<int32_t>{3, 0, 5}));
  EXPECT_EQ(TDItemTable::GetData(101)->Awards(), (std::vector<int32_t>{7, 8}));
  EXPECT_TRUE(TDItemTable::GetData(102)->Channels().empty());

  // Items 201 and 202 are both Type 1 with sub-class 4, and the first one read is kept.
  EXPECT_EQ(TDItemTable::GetResID(4), 201);
  EXPECT_EQ(TDItemTable::GetResID(5), 304);
  EXPECT_EQ(TDItemTable::GetResID(9), 107101001);  // only Type 2 rows
  EXPECT_TRUE(console().Has(Channel::Warning, "sub-class 9"));
  // The repeated 201 is out of the table, yet it names the resource item of its sub-class.
  EXPECT_EQ(TDItemTable::GetResID(6), 201);
  EXPECT_EQ(TDItemTable::GetData(201)->subclass(), 4);

  auto list = TDItemTable::GetItemList(2, 9);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->id(), 301);
  EXPECT_EQ(list[2]->id(), 303);
  // Sub-class 4 exists, but under Type 1; both values have to match.
  EXPECT_TRUE(TDItemTable::GetItemList(2, 4).empty());

  // Every row binds, the repeat too; the first binding of an id is the binder's to keep.
  ASSERT_EQ(bindings.size(), 9u);
  EXPECT_EQ(bindings.front(), std::make_pair(101, EntityClass::ItemEntity));
  EXPECT_EQ(bindings.back(), std::make_pair(201, EntityClass::ItemEntity));
}

TEST_F(ItemTest, ParameterCells) {
  struct Case {
    int32_t id;
    int32_t item;  // 0: no item
    int32_t num;
  };
  // A single number is read in two ways: "7" in item 102 is a count of that item itself, while
  // "101" in item 304 names item 101 with count 0. An empty cell means one of the item itself, and
  // the third number in "101,3,9" is ignored.
  for (Case c : {Case{101, 101, 1}, Case{102, 102, 7}, Case{201, 101, 3}, Case{202, 0, 5}, Case{303, 303, 0},
                 Case{304, 101, 0}}) {
    SCOPED_TRACE(c.id);
    auto p = TDItemTable::GetData(c.id)->GetParameter();
    EXPECT_EQ(p.item ? p.item->id() : 0, c.item);
    EXPECT_EQ(p.num, c.num);
  }
  // This comes from item 202, whose "0,5" names item 0: the record keeps 5 but has no item.
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 0 in TDItem"));

  auto two = TDItemTable::GetData(301)->GetSpecialParams();
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].item->id(), 101);
  EXPECT_EQ(two[0].num, 3);
  EXPECT_EQ(two[1].item->id(), 102);
  EXPECT_EQ(two[1].num, 4);
  EXPECT_EQ(TDItemTable::GetData(302)->GetSpecialParams().size(), 1u);  // trailing ";"
  EXPECT_TRUE(TDItemTable::GetData(101)->GetSpecialParams().empty());
}

}  // namespace
}  // namespace Pellon
