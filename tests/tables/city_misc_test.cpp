// Decorations, queues, mystery boxes, exchanges, sell items, rank rewards, speed-ups, materials.
#include <gtest/gtest.h>

#include "city_fixture.h"
#include "tables/td_city_misc.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;
using V = std::vector<int32_t>;
using L = std::vector<std::vector<int32_t>>;

// Each test parses small tables into static table classes and checks how text cells turn into
// lists, pairs and bands. Many checks concern bad or empty cells, because the tables differ there:
// some give null, some an empty list, some a single 0. Others compare pointers or addresses
// between two calls to show that a derived list is built once and then kept. A new parse replaces
// that state, so each test loads its data before it asks for anything.
class CityMiscTest : public tables_test::CityTableTest {};

TEST_F(CityMiscTest, DecorationArrays) {
  TDDecorateTable::ParseText(TableText({{"Id", "int"}, {"Type", "int"}, {"ServiceLife", "string"},
                                        {"UseAttribute", "string"}, {"OwnedAttribute", "string"}})
                                 .Row({"1", "0", "1001,3600;1002,60", "", "7,8,9"})
                                 .Row({"2", "0", "1,x;5,6;", "3", ""})
                                 .str());
  auto one = TDDecorateTable::GetData(1);
  auto life = one->ArrayServiceLife();
  ASSERT_TRUE(life);
  ASSERT_EQ(life->size(), 2u);
  EXPECT_EQ((*life)[0].ItemId, 1001);
  EXPECT_EQ((*life)[0].ServiceSecond, 3600);
  EXPECT_EQ(one->ArrayServiceLife(), life);
  // An empty cell gives null, and the second call has to give null as well. Row 2 below shows the
  // other case: a cell with only bad entries gives a list that exists but is empty.
  EXPECT_EQ(one->ArrayUseAttribute(), nullptr);
  EXPECT_EQ(one->ArrayUseAttribute(), nullptr);
  auto own = one->ArrayOwnAttribute();
  ASSERT_EQ(own->size(), 1u);  // a third number is ignored
  EXPECT_EQ((*own)[0].Id, 7);
  EXPECT_EQ((*own)[0].Value, 8);

  // Bad entries are left out, so no slot is ever empty; one line per cell.
  auto two = TDDecorateTable::GetData(2);
  // "1,x" is dropped and "5,6" stays, so the good pair moves to index 0.
  ASSERT_EQ(two->ArrayServiceLife()->size(), 1u);
  EXPECT_EQ((*two->ArrayServiceLife())[0].ItemId, 5);
  EXPECT_TRUE(two->ArrayUseAttribute()->empty());
  // One line comes from "1,x;5,6;" and one from "3", which lacks its second number. Row 2's
  // service life was read twice, yet logged once.
  EXPECT_EQ(console().Count(Channel::Error), 2);
}

TEST_F(CityMiscTest, DecorationTypeListsAreKeptAndEmptiedByAParse) {
  const std::string text = TableText({{"Id", "int"}, {"Type", "int"}}).Row({"1", "0"}).Row({"2", "0"}).Row({"3", "2"}).str();
  TDDecorateTable::ParseText(text);
  auto skins = TDDecorateTable::dataListSkin();
  // Rows 1 and 2 have Type 0. Row 3 has Type 2 and belongs to neither list asked for here.
  EXPECT_EQ(skins->size(), 2u);
  EXPECT_EQ(TDDecorateTable::dataListSkin(), skins);
  auto boards = TDDecorateTable::datatListNameBoard();
  // A type without rows gives an empty list, not null, so it can be dereferenced without a check.
  EXPECT_TRUE(boards->empty());
  TDDecorateTable::ParseText(text);
  EXPECT_TRUE(skins->empty());  // the caller's list, emptied in place
  EXPECT_EQ(TDDecorateTable::dataListSkin()->size(), 2u);

  TDDecorateLevelTable::ParseText(TableText({{"Id", "int"}, {"DecorateId", "int"}, {"Level", "int"}})
                                      .Row({"1", "2", "5"})
                                      .Row({"2", "5", "2"})
                                      .str());
  // The level comes first and the decoration id second: (2, 5) finds row 2, with DecorateId 5 and
  // Level 2. The two rows mirror each other, so swapped arguments would return row 1.
  EXPECT_EQ(TDDecorateLevelTable::GetTDDecorateLevel(2, 5)->id(), 2);
  EXPECT_EQ(TDDecorateLevelTable::GetTDDecorateLevel(3, 5), nullptr);
}

TEST_F(CityMiscTest, QueueResearchIdsAndTypes) {
  TDQueueTable::ParseText(TableText({{"Id", "int"}, {"QueueType", "int"}, {"ScientificResearch", "string"}})
                              .Row({"1", "2", ""})
                              .Row({"2", "1", "301,302,303"})
                              .Row({"3", "2", "x"})
                              .str());
  // An empty research cell reads as one 0, so a caller can't use an empty list to detect "no
  // research".
  EXPECT_EQ(TDQueueTable::GetData(1)->ScienceResearch(), (V{0}));
  auto& ids = TDQueueTable::GetData(2)->ScienceResearch();
  EXPECT_EQ(ids, (V{301, 302, 303}));
  // The list is returned by reference and kept in the row, so a second call gives the same object.
  EXPECT_EQ(&TDQueueTable::GetData(2)->ScienceResearch(), &ids);
  std::vector<int32_t> rows;
  for (auto& r : TDQueueTable::GetQueueList(2)) rows.push_back(r->id());
  EXPECT_EQ(rows, (V{1, 3}));
  EXPECT_TRUE(TDQueueTable::GetQueueList(9).empty());
}

TEST_F(CityMiscTest, MysteryBoxBandsAndTheMagnificationScan) {
  TDMysteryBoxTable::ParseText(TableText({{"BoxId", "int"}, {"Magnification", "int"}, {"RewardSection1", "string"},
                                          {"RewardSection2", "string"}, {"RewardSection6", "string"}})
                                   .Row({"1", "3", "1,10,11", "11,20,21", "51,60"})
                                   .Row({"5", "1", "", "", ""})
                                   .Row({"6", "0", "", "", ""})
                                   .Row({"7", "2", "", "", ""})
                                   .Row({"9", "1", "", "", ""})
                                   .Row({"2147483647", "1", "", "", ""})
                                   .str());
  auto& bands = TDMysteryBoxTable::GetData(1)->RewardSelections();
  // There are six bands even though the header has only sections 1, 2 and 6. Absent sections read
  // as all zeros, and "51,60" leaves the reward id at 0.
  ASSERT_EQ(bands.size(), 6u);
  EXPECT_EQ((V{bands[0].minLevel(), bands[0].maxLevel(), bands[0].rewardId()}), (V{1, 10, 11}));
  EXPECT_EQ((V{bands[1].minLevel(), bands[1].maxLevel(), bands[1].rewardId()}), (V{11, 20, 21}));
  EXPECT_EQ((V{bands[2].minLevel(), bands[2].maxLevel(), bands[2].rewardId()}), (V{0, 0, 0}));
  EXPECT_EQ((V{bands[5].minLevel(), bands[5].maxLevel(), bands[5].rewardId()}), (V{51, 60, 0}));
  EXPECT_EQ(&TDMysteryBoxTable::GetData(1)->RewardSelections(), &bands);

  struct Case {
    int32_t from, id, magnification;
  };
  // A gap, or the end of the id range, ends the scan with 0 (the look-up logs the gap).
  const Case cases[] = {{1, 1, 3}, {5, 7, 2}, {9, 0, 0}, {2147483647, 0, 0}};
  for (const auto& c : cases) {
    // Starts at -1 so that the check also proves the output is written when nothing is found.
    int32_t magnification = -1;
    EXPECT_EQ(TDMysteryBoxTable::GetNextMagnificationBoxId(c.from, magnification), c.id) << c.from;
    EXPECT_EQ(magnification, c.magnification) << c.from;
  }
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 10 in TDMysteryBox"));
}

TEST_F(CityMiscTest, ExchangeSellAndRankLists) {
  TDExchangeTable::ParseText(TableText({{"Id", "int"}, {"CondID", "string"}, {"ItemConsume", "string"}, {"ItemGet", "string"}})
                                 .Row({"1", "", "1,2;3,4", ""})
                                 .Row({"2", "5,x", "", "7,1"})
                                 .str());
  // Here an empty cell gives an empty list, unlike the research ids of a queue. A bad piece still
  // becomes 0, as "5,x" shows.
  EXPECT_TRUE(TDExchangeTable::GetData(1)->condList().empty());
  EXPECT_EQ(TDExchangeTable::GetData(1)->consumeList(), (L{{1, 2}, {3, 4}}));
  EXPECT_TRUE(TDExchangeTable::GetData(1)->getList().empty());
  EXPECT_EQ(TDExchangeTable::GetData(2)->condList(), (V{5, 0}));
  EXPECT_EQ(TDExchangeTable::GetData(2)->getList(), (L{{7, 1}}));

  TDSellItemTable::ParseText(TableText({{"ItemId", "int"}, {"Type", "int"}})
                                 .Row({"30", "1"})
                                 .Row({"10", "1"})
                                 .Row({"30", "1"})
                                 .Row({"20", "2"})
                                 .str());
  // Item 30 appears twice in the table but once in the list, and the order is that of the file,
  // not sorted by id.
  EXPECT_EQ(TDSellItemTable::GetGiftIdListByType(1), (V{30, 10}));
  EXPECT_TRUE(TDSellItemTable::GetGiftIdListByType(5).empty());

  // Only item 501 is loaded, so the reward that names 502 can't be resolved to an item.
  TDItemTable::ParseText(TableText({{"Id", "int"}}).Row({"501"}).str());
  TDRankRewardTable::ParseText(TableText({{"Id", "int"}, {"GroupId", "int"}, {"Reward", "string"}})
                                   .Row({"1", "4", "501,10;502,3;"})
                                   .Row({"2", "4", ""})
                                   .Row({"3", "5", "501"})
                                   .str());
  auto group = TDRankRewardTable::GetRewardListById(4);
  ASSERT_TRUE(group);
  EXPECT_EQ(group->size(), 2u);
  EXPECT_EQ(TDRankRewardTable::GetRewardListById(4), group);
  // An unknown group gives null, whereas the sell-item look-up above gives an empty list for an
  // unknown type.
  EXPECT_EQ(TDRankRewardTable::GetRewardListById(6), nullptr);
  auto& rewards = TDRankRewardTable::GetData(1)->rewardList();
  ASSERT_EQ(rewards.size(), 2u);  // the empty last entry is skipped
  EXPECT_EQ(rewards[0].item->id(), 501);
  EXPECT_EQ(rewards[0].num, 10);
  // The entry stays in the list with a null item, so code that walks the rewards has to check the
  // pointer.
  EXPECT_EQ(rewards[1].item, nullptr);  // item 502 does not exist
  EXPECT_TRUE(TDRankRewardTable::GetData(2)->rewardList().empty());
  // "501" has no count, and the missing number reads as 0.
  EXPECT_EQ(TDRankRewardTable::GetData(3)->rewardList()[0].num, 0);
}

TEST_F(CityMiscTest, SpeedUpsAndMaterials) {
  TDAccelerateItemTable::ParseText(TableText({{"ItemId", "int"}, {"Type", "int"}})
                                       .Row({"1", "3"})
                                       .Row({"2", "4"})
                                       .Row({"3", "3"})
                                       .str());
  auto ids = [](const std::vector<TDAccelerateItemTable::RowPtr>& rows) {
    V out;
    for (auto& r : rows) out.push_back(r->itemId());
    return out;
  };
  // Passing the same type twice doesn't list its rows twice.
  EXPECT_EQ(ids(TDAccelerateItemTable::GetByType2(3, 3)), (V{1, 3}));
  // The result follows file order, not argument order: taking type 4 first would give 2, 1, 3.
  EXPECT_EQ(ids(TDAccelerateItemTable::GetByType2(4, 3)), (V{1, 2, 3}));
  EXPECT_TRUE(TDAccelerateItemTable::GetByType(9).empty());
  EXPECT_TRUE(TDAccelerateItemTable::HasItem(2));
  EXPECT_FALSE(TDAccelerateItemTable::HasItem(7));

  TDAcceleratedValueTable::ParseText(TableText({{"Id", "int"}, {"Type", "int"}, {"Minimum", "int"}, {"Maximum", "int"},
                                                {"Parameter", "float"}, {"ExtraValue", "int"}})
                                         .Row({"31", "3", "0", "60", "1.5", "7"})
                                         .Row({"32", "3", "60", "600", "2", "8"})
                                         .Row({"11", "1", "0", "60", "1", "0"})
                                         .str());
  using C = ConstDefine::AcceConditionType;
  auto cure = TDAcceleratedValueTable::GetValueByType(C::Cure);
  ASSERT_TRUE(cure);
  ASSERT_EQ(cure->size(), 2u);
  // Cure selects the Type 3 rows, 31 and 32. Their bands touch at 60, the maximum of the first and
  // the minimum of the second.
  EXPECT_EQ((V{(*cure)[0].minTime, (*cure)[0].maxTime, (*cure)[0].extraValue}), (V{0, 60, 7}));
  EXPECT_FLOAT_EQ((*cure)[0].value, 1.5f);
  EXPECT_EQ((*cure)[1].minTime, 60);
  // No row has this type, and both look-ups give null rather than an empty list.
  EXPECT_FALSE(TDAcceleratedValueTable::GetValueByType(C::Bullet));
  EXPECT_FALSE(TDAcceleratedValueTable::GetTDdataByType(C::Bullet));
  EXPECT_EQ(TDAcceleratedValueTable::GetTDdataByType(C::Build)->size(), 1u);

  TDMaterialQualityTable::ParseText(TableText({{"QualityId", "int"}, {"Quality", "string"}})
                                        .Row({"1", "1001;1002"})
                                        .Row({"2", "1001;;x"})
                                        .Row({"3", ""})
                                        .str());
  EXPECT_EQ(TDMaterialQualityTable::GetData(1)->qualityItemIds(), (V{1001, 1002}));
  // Both the empty piece and "x" become 0, so "1001;;x" keeps three places. Only a wholly empty
  // cell gives an empty list.
  EXPECT_EQ(TDMaterialQualityTable::GetData(2)->qualityItemIds(), (V{1001, 0, 0}));
  auto empty = TDMaterialQualityTable::GetData(3);
  EXPECT_TRUE(empty->qualityItemIds().empty());
  // An empty result is kept too, so the address stays the same between calls.
  EXPECT_EQ(&empty->qualityItemIds(), &empty->qualityItemIds());
}

}  // namespace
}  // namespace Pellon
