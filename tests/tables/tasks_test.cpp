// Task cells, sign-in look-ups, reputation levels, seven-day scores and power purchases.
#include <gtest/gtest.h>

#include <optional>

#include "city_fixture.h"
#include "tables/td_lord.h"
#include "tables/td_tasks.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;
using V = std::vector<int32_t>;

class TaskTablesTest : public tables_test::TableFixture {};

TEST_F(TaskTablesTest, TaskCells) {
  TDActiveTaskTable::ParseText(TableText({{"TaskId", "int"}, {"TaskType", "string"}, {"FinishTheTask", "string"},
                                          {"ActivationCondition", "string"}, {"ItemId", "string"}})
                                   .Row({"1", "3,7", "", "", "11,5;12,10"})
                                   .Row({"2", "3,7,9", "12,abc,5", "4,100", "11,5;"})
                                   .Row({"3", "", "1,,2", "", "11"})
                                   .Row({"4", "3", "", "", ""})
                                   .str());
  struct Case {
    int32_t id, main, sub;
    V finish, activation;
    std::vector<std::pair<int32_t, int32_t>> items;
  };
  // Numbers after the second in TaskType are ignored, as the 9 in row 2 shows. An empty
  // FinishTheTask reads as {0}, but an empty ActivationCondition reads as an empty list, so
  // callers cannot treat the two alike. Unreadable or empty pieces between commas become 0 and
  // keep their place: "12,abc,5" gives {12, 0, 5}.
  const Case cases[] = {{1, 3, 7, {0}, {}, {{11, 5}, {12, 10}}},
                        {2, 3, 7, {12, 0, 5}, {4, 100}, {{11, 5}}},
                        {3, 0, 0, {1, 0, 2}, {}, {}},
                        {4, 3, 0, {0}, {}, {}}};  // one number: no sub type
  for (const auto& c : cases) {
    auto row = TDActiveTaskTable::GetData(c.id);
    EXPECT_EQ(row->MainType(), c.main) << c.id;
    EXPECT_EQ(row->SubType(), c.sub) << c.id;
    EXPECT_EQ(row->FinishParams(), c.finish) << c.id;
    EXPECT_EQ(row->ActivationConditions(), c.activation) << c.id;
    std::vector<std::pair<int32_t, int32_t>> items;
    for (auto& i : row->RewardItems()) items.emplace_back(i.itemId, i.itemNum);
    EXPECT_EQ(items, c.items) << c.id;
  }
  // One line per cell with bad entries, on the first read only.
  EXPECT_EQ(console().Count(Channel::Error), 2);
  // Row 3 holds a lone 11 with no count, so the entry is skipped and the line names the table, the
  // row and the column.
  EXPECT_TRUE(console().Has(Channel::Error, "TDActiveTask 3: ItemId"));
  auto row = TDActiveTaskTable::GetData(2);
  // The same address twice means the parsed list is kept with the row, which is why the error
  // count below does not grow.
  EXPECT_EQ(&row->RewardItems(), &row->RewardItems());
  EXPECT_EQ(console().Count(Channel::Error), 2);

  TDMainTaskTable::ParseText(TableText({{"TaskID", "int"}, {"DisplayCondition", "string"}})
                                 .Row({"1", "1,2,3"})
                                 .Row({"2", "1,2"})
                                 .Row({"3", "1,2,3,4"})
                                 .Row({"4", ""})
                                 .str());
  // The cell must hold exactly three numbers. With two or four, all three conditions are 0; no
  // part of the cell is used.
  const std::pair<int32_t, V> display[] = {{1, {1, 2, 3}}, {2, {0, 0, 0}}, {3, {0, 0, 0}}, {4, {0, 0, 0}}};
  for (const auto& [id, want] : display) {
    auto t = TDMainTaskTable::GetData(id);
    EXPECT_EQ((V{t->DiaplayCondition1(), t->DiaplayCondition2(), t->DiaplayCondition3()}), want) << id;
  }
  // This table is keyed by TaskType, so GetData(6) takes a task type and not a row id.
  TDTaskTable::ParseText(TableText({{"TaskType", "int"}, {"Jump", "int"}}).Row({"6", "2"}).str());
  EXPECT_EQ(TDTaskTable::GetData(6)->jump(), 2);
}

// A cell of many bad entries logs one line quoting it once: a line per entry would log the
// square of the cell's length.
TEST_F(TaskTablesTest, ManyBadRewardEntriesLogOneLine) {
  std::string cell;
  for (int i = 0; i < 2000; ++i) cell += "7;";
  // The one valid entry comes last, which shows that the 2000 skipped ones before it do not end
  // the reading.
  cell += "11,5";
  TDActiveTaskTable::ParseText(TableText({{"TaskId", "int"}, {"ItemId", "string"}}).Row({"1", cell}).str());
  // Taken after ParseText, so the difference measures just the line logged when RewardItems reads
  // the cell.
  const int before = console().Count(Channel::Error);
  ASSERT_EQ(TDActiveTaskTable::GetData(1)->RewardItems().size(), 1u);
  EXPECT_EQ(console().Count(Channel::Error), before + 1);
  EXPECT_TRUE(console().Has(Channel::Error, "has 2000 entries that are not an item id and a count; skipped"));
}

TEST_F(TaskTablesTest, SignInLookUps) {
  TDSignHolidayTable::ParseText(TableText({{"Id", "int"}, {"Month", "int"}, {"Day", "string"}})
                                    .Row({"1", "5", ""})
                                    .Row({"2", "5", "1,4"})
                                    .Row({"3", "5", "4"})
                                    .str());
  // Rows 2 and 3 both cover day 4 of month 5, and the earlier one is returned.
  EXPECT_EQ(TDSignHolidayTable::GetData(5, 4)->id(), 2);
  EXPECT_EQ(TDSignHolidayTable::GetData(6, 4), nullptr);
  EXPECT_EQ(TDSignHolidayTable::GetData(5, 0), nullptr);  // the empty day cell matches nothing
  // Look-ups that find no matching day return null without logging an error.
  EXPECT_EQ(console().Count(Channel::Error), 0);

  TDSignMakeupTable::ParseText(TableText({{"Id", "int"}, {"TimesMin", "int"}, {"TimesMax", "int"}})
                                   .Row({"1", "1", "3"})
                                   .Row({"2", "4", "9"})
                                   .Row({"3", "2", "5"})
                                   .str());
  // Both ends of a band belong to it, and the first matching row wins where bands overlap: 4 fits
  // 4-9 and 2-5 and gives row 2. An id of 0 here means that no row was found.
  const std::pair<int32_t, int32_t> bands[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {9, 2}, {10, 0}};
  for (auto [count, id] : bands) {
    auto r = TDSignMakeupTable::GetSignMakeupByNum(count);
    EXPECT_EQ(r ? r->id() : 0, id) << count;
  }

  TDSignRulerTable::ParseText(TableText({{"Id", "int"}, {"Day7", "int"}, {"Day14", "int"}, {"Day28", "int"},
                                         {"SignMakeup", "string"}})
                                  .Row({"1", "7", "14", "28", "1,2;3;4,5,6"})
                                  .Row({"2", "0", "0", "0", "1;;2"})
                                  .Row({"3", "0", "0", "0", ""})
                                  .str());
  auto one = TDSignRulerTable::GetData(1);
  // The list has four places although this header names three Day columns; the third place reads
  // 0, and 28 stays in the fourth.
  EXPECT_EQ(one->GetContinueList(), (V{7, 14, 0, 28}));
  struct Case {
    int32_t row, day;
    V items;
  };
  // The day picks a piece counted from 1 and is held within the cell: day 9 of three pieces gives
  // the last, {4, 5, 6}. An empty piece, as on day 2 of "1;;2", gives an empty list, not {0}, and
  // so does an empty cell on any day tried here.
  const Case cases[] = {{1, 1, {1, 2}}, {1, 2, {3}}, {1, 3, {4, 5, 6}}, {1, 9, {4, 5, 6}},
                        {1, 0, {1, 2}},  // below the first day: the first entry
                        {1, -5, {1, 2}}, {2, 2, {}}, {3, 1, {}}, {3, 0, {}}};
  for (const auto& c : cases)
    EXPECT_EQ(TDSignRulerTable::GetData(c.row)->GetSignMakeUpItem(c.day), c.items) << c.row << "/" << c.day;
}

TEST_F(TaskTablesTest, ReputationLevels) {
  TDReputationLevelTable::ParseText(TableText({{"Id", "int"}, {"Type", "int"}, {"Level", "int"}, {"Exp", "int"},
                                               {"Item", "string"}, {"Unlock", "string"}})
                                        .Row({"1", "2", "1", "10", "51,2", "1,31"})
                                        .Row({"2", "1", "1", "5", "51,2", ""})
                                        .Row({"3", "2", "2", "20", "", ""})
                                        .Row({"4", "3", "1", "1", "", "7,9"})
                                        .Row({"5", "2", "3", "30", "", "4"})
                                        .Row({"6", "1", "2", "5", "51", ""})
                                        .str());
  using U = TDReputationLevel::UnlockType;
  struct Case {
    int32_t id;
    U type;
    int32_t unlockId, count;
  };
  // A filled Unlock cell takes precedence: row 1 gives type 1 and id 31, and its Item cell "51,2"
  // is not used. Without Unlock, the Item cell supplies id and count under the item type. The
  // first Unlock number is taken over as the type as it stands, hence the casts, and a missing
  // second number leaves 0.
  const Case cases[] = {{1, U::buidld, 31, 0}, {2, U::item, 51, 2}, {3, U::item, 0, 0},
                        {4, static_cast<U>(7), 9, 0}, {5, static_cast<U>(4), 0, 0}, {6, U::item, 51, 0}};
  for (const auto& c : cases) {
    const auto& vo = TDReputationLevelTable::GetData(c.id)->UnlockData();
    EXPECT_EQ(vo.type, c.type) << c.id;
    EXPECT_EQ(vo.id, c.unlockId) << c.id;
    EXPECT_EQ(vo.count, c.count) << c.id;
  }
  using T = TDReputationLevelTable;
  EXPECT_EQ(T::CurrentLimitExp(2, 0), 0);
  // A running total: levels 1 and 2 need 10 + 20 = 30. The 30 on the next line is instead the Exp
  // of level 3 alone.
  EXPECT_EQ(T::CurrentLimitExp(2, 2), 30);
  EXPECT_EQ(T::GetExpByTypeAndLevel(2, 3), 30);
  EXPECT_EQ(T::GetExpByTypeAndLevel(2, 9), 0);
  EXPECT_EQ(T::GetTdData(2).size(), 3u);
  EXPECT_EQ(T::GetTdData(2, 2)->id(), 3);
  // Type 2 has three rows, but row 3 has no Unlock text and is not counted.
  EXPECT_EQ(T::GetUnlockCount(2), 2);
  // Types are listed once each, in the order they first appear in the table, not sorted.
  EXPECT_EQ(T::TypeList(), (V{2, 1, 3}));
  EXPECT_EQ(&T::TypeList(), &T::TypeList());
  T::ParseText(TableText({{"Id", "int"}, {"Type", "int"}}).Row({"1", "8"}).str());
  // The list is kept between calls, so a new parse has to discard it; otherwise the old {2, 1, 3}
  // would still be returned.
  EXPECT_EQ(T::TypeList(), (V{8}));
}

TEST_F(TaskTablesTest, SevenDayScoresAndProactiveItems) {
  using S = TDDaySevenScoreRewardTable;
  // Has to run before the first ParseText, as it checks the result for a table with no rows.
  EXPECT_EQ(S::GetMaxScore(), 0);
  S::ParseText(TableText({{"Id", "int"}, {"Score", "int"}}).Row({"1", "50"}).Row({"2", "120"}).Row({"3", "80"}).str());
  EXPECT_EQ(S::GetMaxScore(), 120);
  S::ParseText(TableText({{"Id", "int"}, {"Score", "int"}}).Row({"1", "0"}).Row({"2", "-4"}).str());
  // The 120 from the previous parse does not carry over.
  EXPECT_EQ(S::GetMaxScore(), 0);

  TDDaySevenCondTable::ParseText(TableText({{"Id", "int"}, {"CompleteCond", "string"}}).Row({"1", ""}).Row({"2", "5,x"}).str());
  EXPECT_EQ(TDDaySevenCondTable::GetData(1)->FinishParams(), (V{0}));
  EXPECT_EQ(TDDaySevenCondTable::GetData(2)->FinishParams(), (V{5, 0}));

  TDProactiveTable::ParseText(TableText({{"Id", "int"}, {"ItemId", "int"}}).Row({"1", "9"}).Row({"2", "9"}).str());
  // The argument is compared with ItemId, not Id, and two rows sharing an item do no harm.
  EXPECT_TRUE(TDProactiveTable::IsExits(9));
  EXPECT_FALSE(TDProactiveTable::IsExits(8));
}

TEST_F(TaskTablesTest, PowerPriceFollowsTheBuyCount) {
  EXPECT_EQ(TDPowerTimesTable::GetCurPowerTimesPrice(), nullptr);  // empty table
  TableText t({{"Id", "int"}, {"Time", "int"}, {"Value", "int"}});
  // Ids run from 11 to 15 while Time runs from 1 to 5, so an id in the results cannot be mistaken
  // for a purchase number.
  for (int i = 1; i <= 5; ++i) t.Row({std::to_string(10 + i), std::to_string(i), std::to_string(i * 100)});
  TDPowerTimesTable::ParseText(t.str());

  std::optional<int32_t> bought;
  // The lambda holds bought by reference, so the loop below changes the count without installing
  // it again. An empty optional tells the table that there is no main player; other property names
  // get their default.
  MainPlayerProps::Install([&](std::string_view name, int32_t def) -> std::optional<int32_t> {
    if (name != "PowerUpShopBuyCount") return def;
    return bought;
  });
  // The price is that of the next purchase: after 0 purchases the row with Time 1, after 4 the row
  // with Time 5. Higher counts stay on the last row, and INT32_MAX is included because adding 1 to
  // it would overflow.
  const std::pair<int32_t, int32_t> cases[] = {{0, 11}, {4, 15}, {9, 15}, {INT32_MAX, 15}};
  for (auto [count, id] : cases) {
    bought = count;
    auto row = TDPowerTimesTable::GetCurPowerTimesPrice();
    ASSERT_TRUE(row) << count;
    EXPECT_EQ(row->id(), id) << count;
  }
  bought.reset();  // no main player
  EXPECT_EQ(TDPowerTimesTable::GetCurPowerTimesPrice(), nullptr);
  EXPECT_TRUE(console().Has(Channel::Warning, "no main player"));
  // The installed lambda refers to the local variable bought, so it is taken out before that
  // variable ends.
  MainPlayerProps::Install(nullptr);
}

}  // namespace
}  // namespace Pellon
