// Goods prices, costs, limits and states; store and recharge lists; VIP privileges.
#include <gtest/gtest.h>

#include "city_fixture.h"
#include "tables/td_store.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;
using Attr = ConstDefine::VipAttr;

// Loads the item and recharge rows that goods refer to, so that each test only has to parse the
// store table it is about.
class StoreTest : public tables_test::CityTableTest {
 protected:
  // The base set-up runs first, so these tables are parsed into a prepared fixture.
  void SetUp() override {
    CityTableTest::SetUp();
    // The Value of 501 is 40, which comes back below as the price of goods that name no price
    // themselves.
    TDItemTable::ParseText(TableText({{"Id", "int"}, {"Value", "int"}}).Row({"107108001", "9"}).Row({"501", "40"}).str());
    // Rows 3 and 5 share type 1 with a row of type 2 between them, which the recharge list test
    // relies on.
    TDRechargeTable::ParseText(TableText({{"Id", "int"}, {"RechargeType", "int"}, {"RechargePrice", "int"}})
                                   .Row({"3", "1", "648"})
                                   .Row({"4", "2", "30"})
                                   .Row({"5", "1", "6"})
                                   .str());
  }
};

TEST_F(StoreTest, GoodsPricesCostsLimitsAndStates) {
  // With PriceType 2, Price is the id of a Recharge row; otherwise it is an item id and an amount.
  // StateType holds state and rebate pairs and Condition holds kind and number pairs, split by
  // semicolons, with commas inside an entry.
  TDStoreDropTable::ParseText(TableText({{"Id", "int"}, {"DropId", "int"}, {"PriceType", "int"}, {"OriginalPrice", "string"},
                                         {"Price", "string"}, {"StateType", "string"}, {"Condition", "string"},
                                         {"Bounus", "string"}})
                                  .Row({"250", "501", "2", "600", "3", "1;2,0.8;3", "1,5;2,3600", "501,100"})
                                  .Row({"99", "501", "1", "", "107108001,50", "2", "", ""})
                                  .Row({"300", "501", "0", "", "", "", ";1,7;;1,8", ""})
                                  .Row({"99999999", "777", "2", "x", "77", "4,1,2;2,0.5;2,0.9", "", "777"})
                                  .Row({"400", "777", "1", "", "", "", "", ""})
                                  .Row({"100000199", "777", "1", "", "", "", "", ""})
                                  .str());
  // What the getters of one row should give, in the order in which the loop below checks them.
  struct Case {
    int32_t id, original, price, cost, count, time, package;
    float rebate;
  };
  // Row 250: Price 3 finds Recharge row 3, which costs 648; '1,5;2,3600' gives count 5 and time
  // 3600; '2,0.8' gives the rebate; 250 / 100 gives package 2. For 99999999 the nearest float is
  // 100000000, so the package is 1000000, where whole-number division would give 999999.
  const Case cases[] = {
      {250, 600, 648, 3, 5, 3600, 2, 0.8f},                // a recharge offer: the cost is the Recharge id
      {99, 40, 50, 107108001, 0, 0, 0, 0.0f},              // Price of an item; OriginalPrice from the item
      {300, 40, 40, 107108001, 7, 0, 3, 0.0f},             // no prices; the first kind-1 entry wins
      {99999999, 0, 0, 77, 0, 0, 1000000, 0.5f},           // bad number and no Recharge row: 0, logged
      {400, 0, 0, 107108001, 0, 0, 4, 0.0f},               // no item: 0, logged by the item table
      // The id goes through a float first: 100000199 becomes 100000200, so not 1000001.
      {100000199, 0, 0, 107108001, 0, 0, 1000002, 0.0f},
  };
  // The getters also log what is wrong with their cells, so this loop has to run before the log is
  // searched below.
  for (const auto& c : cases) {
    auto row = TDStoreDropTable::GetData(c.id);
    EXPECT_EQ(row->originalPriceNum(), c.original) << c.id;
    EXPECT_EQ(row->priceNum(), c.price) << c.id;
    EXPECT_EQ(row->resCostId(), c.cost) << c.id;
    EXPECT_EQ(row->limitBuyCount(), c.count) << c.id;
    EXPECT_EQ(row->limitBuyTime(), c.time) << c.id;
    EXPECT_EQ(row->packageId(), c.package) << c.id;
    EXPECT_FLOAT_EQ(row->rebate(), c.rebate) << c.id;
  }
  EXPECT_TRUE(console().Has(Channel::Error, "TDStoreDrop 99999999: OriginalPrice 'x' is not a whole number"));
  // The price falls back to 0, but resCostId still reports 77: the cost is the id in the cell,
  // whether or not its row exists.
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 77 in TDRecharge"));
  // The empty entries between the semicolons are passed over and do not count as repeats.
  EXPECT_TRUE(console().Has(Channel::Error, "TDStoreDrop 300: Condition ';1,7;;1,8' names kind 1 twice"));
  EXPECT_TRUE(console().Has(Channel::Error, "TDStoreDrop 99999999: StateType '4,1,2;2,0.5;2,0.9' names state 2 twice"));

  auto offer = TDStoreDropTable::GetData(250);
  EXPECT_TRUE(offer->CheckInState(ShopStateType::LimitTime));
  // None is reported as held even by a row that lists states.
  EXPECT_TRUE(offer->CheckInState(ShopStateType::None));
  EXPECT_FALSE(offer->CheckInState(ShopStateType::ShowMust));
  EXPECT_FALSE(TDStoreDropTable::GetData(99999999)->CheckInState(ShopStateType::ShowOrgin));  // "4,1,2" skipped
  // The stored entry keeps its kind in front, so the number itself is at index 1.
  EXPECT_EQ(offer->condMap().at(2), (std::vector<int32_t>{2, 3600}));
  auto bonus = offer->GetBounusData();
  ASSERT_TRUE(bonus);
  EXPECT_EQ(bonus->item->id(), 501);
  EXPECT_EQ(bonus->num, 100);
  // An empty cell gives no bonus at all, unlike a cell naming an unknown item, which is checked
  // next.
  EXPECT_FALSE(TDStoreDropTable::GetData(99)->GetBounusData());
  // The cell is just '777'. A bonus object still comes back, so callers must check its item before
  // using it.
  auto lone = TDStoreDropTable::GetData(99999999)->GetBounusData();  // no such item, no count
  ASSERT_TRUE(lone);
  EXPECT_EQ(lone->item, nullptr);
  EXPECT_EQ(lone->num, 0);
  // item() follows DropId into the item table; the goods row's own id is 250.
  EXPECT_EQ(offer->item()->id(), 501);
}

// A cell repeating one kind or state many times logs one line quoting it once: a line per
// repeat would log the square of the cell's length.
TEST_F(StoreTest, ManyRepeatsInACellLogOneLine) {
  // The first entries differ from the repeated ones, so keeping the last instead of the first
  // would show as 6 and 0.9.
  std::string cond = "1,5", state = "2,0.5";
  for (int i = 0; i < 2000; ++i) {
    cond += ";1,6";
    state += ";2,0.9";
  }
  TDStoreDropTable::ParseText(TableText({{"Id", "int"}, {"StateType", "string"}, {"Condition", "string"}})
                                  .Row({"1", state, cond})
                                  .str());
  auto row = TDStoreDropTable::GetData(1);
  // Read after the parse and the lookup, so the two new lines can only come from the getters
  // below.
  const int before = console().Count(Channel::Error);
  EXPECT_EQ(row->limitBuyCount(), 5);  // the first entry of the kind is kept
  EXPECT_FLOAT_EQ(row->rebate(), 0.5f);
  // One line for Condition and one for StateType, however many repeats each holds.
  EXPECT_EQ(console().Count(Channel::Error), before + 2);
  // The count leaves out the first entry: 2000 repeats in a cell of 2001 entries.
  EXPECT_TRUE(console().Has(Channel::Error, "Condition '" + cond + "' names kind 1 twice; the first is kept (2000 repeated entries in all)"));
  EXPECT_TRUE(console().Has(Channel::Error, "names state 2 twice; the first is kept (2000 repeated entries in all)"));
}

TEST_F(StoreTest, StoreListsAndRechargeIndexes) {
  TDStoreTable::ParseText(TableText({{"Id", "int"}, {"ResetExpend", "string"}})
                              .Row({"1", ""})
                              .Row({"2", "  "})
                              .Row({"3", "1,10;2,20"})
                              .Row({"4", "1,10;"})
                              .str());
  using L = std::vector<std::vector<int32_t>>;
  EXPECT_EQ(TDStoreTable::GetData(1)->resetExpendList(), nullptr);
  // Blank text counts as empty here. The unlock list below treats a single space differently.
  EXPECT_EQ(TDStoreTable::GetData(2)->resetExpendList(), nullptr);
  EXPECT_EQ(*TDStoreTable::GetData(3)->resetExpendList(), (L{{1, 10}, {2, 20}}));
  // A closing semicolon adds an empty inner list, so a reader has to check an entry's size before
  // indexing into it.
  EXPECT_EQ(*TDStoreTable::GetData(4)->resetExpendList(), (L{{1, 10}, {}}));
  // Compares the pointers, not the contents: both calls have to hand out the same list.
  EXPECT_EQ(TDStoreTable::GetData(3)->resetExpendList(), TDStoreTable::GetData(3)->resetExpendList());

  TDStoreItemTable::ParseText(TableText({{"Id", "int"}, {"Unlock", "string"}}).Row({"1", ""}).Row({"2", " "}).str());
  EXPECT_EQ(TDStoreItemTable::GetData(1)->unlockList(), nullptr);
  // Only empty text gives null. A space is read as one entry holding one number, and that number
  // becomes 0.
  EXPECT_EQ(*TDStoreItemTable::GetData(2)->unlockList(), (L{{0}}));
  TDRechargeGiftsTable::ParseText(TableText({{"Id", "int"}, {"GiftsItem", "string"}}).Row({"1", ""}).Row({"2", "5,1;6,2"}).str());
  // An empty cell gives an empty list here, not null, so callers can loop without a check.
  EXPECT_TRUE(TDRechargeGiftsTable::GetData(1)->Rewards().empty());
  EXPECT_EQ(TDRechargeGiftsTable::GetData(2)->Rewards(), (L{{5, 1}, {6, 2}}));

  std::vector<int32_t> ids;
  for (auto& r : TDRechargeTable::GetRechargeList(1)) ids.push_back(r->id());
  // Type 1 picks rows 3 and 5 from the set-up, in file order.
  EXPECT_EQ(ids, (std::vector<int32_t>{3, 5}));
  EXPECT_TRUE(TDRechargeTable::GetRechargeList(9).empty());

  // Item 7 is sold twice on ios, item 8 on android only, and shop id a appears in rows 1 and 4.
  TDRechargePlatformTable::ParseText(TableText({{"Id", "int"}, {"ItemId", "int"}, {"Platform", "string"}, {"ShopId", "string"}})
                                         .Row({"1", "7", "ios", "a"})
                                         .Row({"2", "7", "ios", "b"})
                                         .Row({"3", "8", "android", "c"})
                                         .Row({"4", "9", "ios", "a"})  // a repeated shop id
                                         .Row({"5", "9", "android", "d"})
                                         .str());
  using T = TDRechargePlatformTable;
  // Rows 1 and 2 both match; the first in the file wins.
  EXPECT_EQ(T::GetShopByItemId("ios", 7)->id(), 1);
  EXPECT_EQ(T::GetShopByItemId("ios", 8), nullptr);
  EXPECT_EQ(T::GetShopByItemId("web", 7), nullptr);
  // Rows 1, 2 and 4. Row 4 repeats a shop id, which keeps it out of the shop id index but not out
  // of its platform's list.
  EXPECT_EQ(T::GetShopListByPlatform("ios")->size(), 3u);
  EXPECT_EQ(T::GetShopListByPlatform("ios"), T::GetShopListByPlatform("ios"));
  // An unknown platform gives null, whereas an unknown recharge type gives an empty list.
  EXPECT_EQ(T::GetShopListByPlatform("web"), nullptr);
  EXPECT_EQ(T::GetShopByShopId("a")->id(), 1);
  EXPECT_EQ(T::GetShopByShopId("d")->id(), 5);  // the parse went on past the repeat
  EXPECT_TRUE(console().Has(Channel::Error, "TDRechargePlatformTable: ShopId a already belongs to row 1"));
}

// Builds privilege tables from short lists of values. It rests on the plain TableFixture, so
// nothing from the store set-up is loaded.
class VipTest : public tables_test::TableFixture {
 protected:
  // A privilege row: its id, Sort, OpenUse and its values at levels 0..15.
  static void Row(TableText& t, int32_t id, int32_t sort, int32_t open, std::vector<int32_t> values) {
    // Levels not listed repeat the last value: {1, 1, 1, 1, 2} means 2 from level 4 up to 15, and
    // {9} means 9 at each level.
    values.resize(16, values.empty() ? 0 : values.back());
    // The cells must follow the column order of Header; Type is fixed at 2.
    std::vector<std::string> cells{std::to_string(id), std::to_string(sort), "2", std::to_string(open)};
    for (int32_t v : values) cells.push_back(std::to_string(v));
    std::string line;
    // The line is empty only before the first cell, as no cell is empty, so tabs fall between
    // cells and not in front.
    for (auto& c : cells) line += (line.empty() ? "" : "\t") + c;
    t.Raw(line + "\n");
  }
  // Four leading columns and sixteen levels, which is why Row fills its values up to 16.
  static TableText Header() {
    return TableText({{"Id", "int"},     {"Sort", "int"},   {"Type", "int"},   {"OpenUse", "int"},  {"Vip0", "int"},
                      {"Vip1", "int"},   {"Vip2", "int"},   {"Vip3", "int"},   {"Vip4", "int"},     {"Vip5", "int"},
                      {"Vip6", "int"},   {"Vip7", "int"},   {"Vip8", "int"},   {"Vip9", "int"},     {"Vip10", "int"},
                      {"Vip11", "int"},  {"Vip12", "int"},  {"Vip13", "int"},  {"Vip14", "int"},    {"Vip15", "int"}});
  }
  // Keeps only the row ids in their given order, so one comparison checks both which privileges
  // are listed and how they are sorted.
  static std::vector<int32_t> Ids(const std::vector<TDVipTable::VipAttrVO>& vos) {
    std::vector<int32_t> out;
    for (auto& v : vos) out.push_back(v.arrtId);
    return out;
  }
};

TEST_F(VipTest, KindsAndRowIdsRoundTrip) {
  // If each kind comes back from its own id, no two of the 30 kinds can share a row id.
  for (int32_t k = 1; k <= 30; ++k) {
    const int32_t id = TDVipTable::GetIdByVipAttr(static_cast<Attr>(k));
    ASSERT_NE(id, 0) << k;
    EXPECT_EQ(TDVipTable::SetVipAttr(id), static_cast<Attr>(k)) << k;
  }
  EXPECT_EQ(TDVipTable::GetIdByVipAttr(Attr::AlliancePackageGot), 100202006);
  EXPECT_EQ(TDVipTable::GetIdByVipAttr(Attr::ArenaPurchaseCap), 100201020);
  for (Attr none : {Attr::None, Attr::UnlockTrainingQueue, Attr::BuyDonateTimes})
    EXPECT_EQ(TDVipTable::GetIdByVipAttr(none), 0);
  // An unknown id gives a real kind, the same one that 100202006 gives, so this result alone does
  // not show that an id is known.
  for (int32_t unknown : {100202010, 5}) EXPECT_EQ(TDVipTable::SetVipAttr(unknown), Attr::AlliancePackageGot);
}

TEST_F(VipTest, PrivilegesOfALevelNewOnesFirst) {
  auto t = Header();
  Row(t, 100201001, 3, 1, {1, 1, 1, 1, 2});         // grows at 4: not new there
  Row(t, 100201002, 1, 1, {0, 0, 0, 0, 5});         // opens at 4
  Row(t, 100201003, 2, 1, {0, 0, 0, 5, 8});         // opens at 3
  Row(t, 100201004, 0, 0, {9});                     // closed
  Row(t, 100201005, 4, 1, {0, 0, 0, 7, 0, 0});      // absent at 4
  Row(t, 100201006, 5, 1, {2});
  Row(t, 100201020, 6, 1, {0, 0, 1, 1, 2, 2});      // arena purchase cap
  TDVipTable::ParseText(t.str());

  // At level 0 only the open rows with a value above 0 are listed, ordered by Sort: 3 and then 5.
  EXPECT_EQ(Ids(TDVipTable::GetAttrbyLevel(0)), (std::vector<int32_t>{100201001, 100201006}));
  auto four = TDVipTable::GetAttrbyLevel(4);
  // The row that opens at 4 leads; the others follow by Sort 2, 3, 5 and 6. The closed row and the
  // one whose value falls back to 0 are left out.
  EXPECT_EQ(Ids(four), (std::vector<int32_t>{100201002, 100201003, 100201001, 100201006, 100201020}));
  EXPECT_TRUE(four[0].isNewAdd);
  EXPECT_EQ(four[0].value, 5);
  EXPECT_EQ(four[0].vipAttrType, Attr::BuildFreetime);
  // The cap rises from 1 at level 3 to 2 at level 4. A privilege is new only where its value was 0
  // one level below.
  EXPECT_EQ(four[4].isNewAdd, false);
  // Asking again has to give the same flags: the first call must not use them up.
  EXPECT_TRUE(TDVipTable::GetAttrbyLevel(4)[0].isNewAdd);
  // Levels run from 0 to 15; on either side of that the list is empty.
  EXPECT_TRUE(TDVipTable::GetAttrbyLevel(16).empty());
  EXPECT_TRUE(TDVipTable::GetAttrbyLevel(-1).empty());

  auto arena = TDVipTable::GetData(100201020);
  // The first level with a value other than 0: the cap reads 0, 0, 1, so it opens at 2.
  EXPECT_EQ(arena->GetAttrOpenLevel(), 2);
  EXPECT_EQ(TDVipTable::GetData(100201006)->GetAttrOpenLevel(), 0);
  EXPECT_EQ(arena->VipDataList().size(), 16u);
  // The cap is 1 at level 2 and next rises at level 4, so the privileges of level 4 are returned.
  EXPECT_EQ(Ids(TDVipTable::GetNextArenaData(2)), Ids(TDVipTable::GetAttrbyLevel(4)));
  // From level 4 on the cap stays at 2, so there is no next rise.
  EXPECT_TRUE(TDVipTable::GetNextArenaData(4).empty());
  // A level below 0 counts as a cap of 0, and the first rise is then at level 2.
  EXPECT_EQ(Ids(TDVipTable::GetNextArenaData(-3)), Ids(TDVipTable::GetAttrbyLevel(2)));

  // This second table replaces the first and has no arena row; the call then gives an empty list
  // and an error.
  auto without = Header();
  Row(without, 100201001, 1, 1, {1});
  TDVipTable::ParseText(without.str());
  EXPECT_TRUE(TDVipTable::GetNextArenaData(0).empty());
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 100201020 in TDVip"));
}

TEST_F(VipTest, LevelsAndLoginDays) {
  // Asked before any parse: an empty table gives null and 0 instead of failing.
  EXPECT_EQ(TDVipLevelTable::MaxLevelTDVipLevel(), nullptr);
  EXPECT_EQ(TDVipPointTable::MaxLoginDay(), 0);
  TDVipLevelTable::ParseText(TableText({{"Id", "int"}, {"VipLevel", "int"}})
                                 .Row({"1", "3"})
                                 .Row({"2", "5"})
                                 .Row({"3", "5"})
                                 .str());
  // Rows 2 and 3 tie at level 5, and the earlier one is kept.
  EXPECT_EQ(TDVipLevelTable::MaxLevelTDVipLevel()->id(), 2);
  EXPECT_EQ(TDVipLevelTable::GetTDVipLevel(5)->id(), 2);
  // The lookup goes by VipLevel, not by Id, and no row has level 4.
  EXPECT_EQ(TDVipLevelTable::GetTDVipLevel(4), nullptr);
  TDVipPointTable::ParseText(TableText({{"Id", "int"}, {"Days", "int"}}).Row({"1", "2"}).Row({"2", "7"}).Row({"3", "4"}).str());
  // The highest day count is in the middle row, so taking the last row would give 4.
  EXPECT_EQ(TDVipPointTable::MaxLoginDay(), 7);
  EXPECT_EQ(TDVipPointTable::GetTDVipPointByDay(4)->id(), 3);
}

}  // namespace
}  // namespace Pellon
