// Activities, rule tables, score phases and completion conditions.
#include <gtest/gtest.h>

#include "city_fixture.h"
#include "world_fixture.h"
#include "tables/td_events.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// Checks activity, rule, score phase and completion tables built from small texts: totals per
// level, lookups by a second key, lists split from cells, and cached groups. A repeated rule or
// pool is reported or passed over without stopping the load, and the earlier row keeps the key.
// Cached groups are compared by pointer and must be dropped by the next parse. Some steps depend
// on order, such as querying a table before its rows are loaded or adding a constant after a first
// read.
class EventTablesTest : public tables_test::WorldTableFixture {};

// For levels from 1 up, the current value is the sum of the rows up to that level, and the needed
// value also takes in the next level. Activity 2 at level 1 has 50 + 100 = 150 and needs 150 + 200
// = 350.
TEST_F(EventTablesTest, ExchangeExperienceByLevel) {
  // Activity 1: levels 1 (100) and 2 (200). Activity 2 adds a level-0 row. Activity 3 has two
  // level-1 rows.
  TDActivityExchangeItemExpTable::ParseText(TableText({{"Id", "int"}, {"ActivityId", "int"}, {"Level", "int"}, {"Exp", "int"}})
                                                .Row({"1", "1", "1", "100"})
                                                .Row({"2", "1", "2", "200"})
                                                .Row({"3", "2", "1", "100"})
                                                .Row({"4", "2", "2", "200"})
                                                .Row({"5", "2", "0", "50"})
                                                .Row({"6", "3", "1", "100"})
                                                .Row({"7", "3", "1", "120"})
                                                .Row({"8", "4", "1", "2000000000"})
                                                .Row({"9", "4", "2", "2000000000"})
                                                .str());
  using T = TDActivityExchangeItemExpTable;
  struct Case {
    int32_t activity, level, need, current;
  };
  // Level 0 is a special case. Activity 2 needs 100 there and has 0, so its level-0 row of 50 is
  // left out. Activity 3 needs 120, the later of its two level-1 rows, although both add up to 220
  // at level 1. At the top level need and current are equal, and an unknown activity gives 0 for
  // both.
  const Case cases[] = {{1, 0, 100, 0}, {1, 1, 300, 100}, {1, 2, 300, 300}, {2, 0, 100, 0}, {2, 1, 350, 150},
                        {3, 0, 120, 0}, {3, 1, 220, 220}, {9, 0, 0, 0},     {9, 3, 0, 0},
                        {4, 2, INT32_MAX, INT32_MAX}};  // saturates instead of overflowing
  for (const auto& c : cases) {
    EXPECT_EQ(T::GetNeedExpByActivityIdAndLevel(c.activity, c.level), c.need) << c.activity << "/" << c.level;
    EXPECT_EQ(T::GetCurrentExpByActivityIdAndLevel(c.activity, c.level), c.current) << c.activity << "/" << c.level;
  }
  EXPECT_EQ(T::GetMaxLevel(1), 2);
  EXPECT_EQ(T::GetMaxLevel(9), 0);
  // The next level cannot be formed by adding 1 to INT32_MAX without overflow. The result must
  // still be the full sum of 100 + 200.
  EXPECT_EQ(T::GetNeedExpByActivityIdAndLevel(1, INT32_MAX), 300);
}

TEST_F(EventTablesTest, CentreFlagsAndTabs) {
  TDActivityCenterTable::ParseText(TableText({{"Id", "int"}, {"ShortcutButton", "int"}, {"OccurrenceTime", "int"}})
                                       .Row({"1", "1", "45000"})
                                       .Row({"2", "2", "0"})
                                       .str());
  // A ShortcutButton of 1 shows the shortcut, while 2 does not, so the cell isn't a plain zero or
  // non-zero flag.
  EXPECT_TRUE(TDActivityCenterTable::GetData(1)->ShowShortCut());
  EXPECT_FALSE(TDActivityCenterTable::GetData(2)->ShowShortCut());
  EXPECT_EQ(TDActivityCenterTable::GetData(1)->ShortCutTime(), 45000);

  // Has to run before the tabs are parsed below: with no rows loaded, the lookup returns null and
  // logs an error.
  EXPECT_EQ(TDActivityCenterTabsTable::GetActivityCenterTabsByPos(1), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "TDActivityCenterTabs"));
  TDActivityCenterTabsTable::ParseText(
      TableText({{"Id", "int"}, {"TabsId", "int"}}).Row({"1", "5"}).Row({"2", "5"}).str());
  // The argument is matched against TabsId, not against the row id. Both rows have 5, and the
  // first is returned.
  EXPECT_EQ(TDActivityCenterTabsTable::GetActivityCenterTabsByPos(5)->id(), 1);
  EXPECT_EQ(TDActivityCenterTabsTable::GetActivityCenterTabsByPos(6), nullptr);
}

TEST_F(EventTablesTest, RuleIdLists) {
  TDActivityRuleCondCompleteTable::ParseText(TableText({{"Id", "int"}, {"CondGroup", "string"}})
                                                 .Row({"1", "7,8,9"})
                                                 .Row({"2", "7,,x"})
                                                 .Row({"3", ""})
                                                 .str());
  TDActivityRuleExchangeTable::ParseText(
      TableText({{"Id", "int"}, {"ExchangeGroup", "string"}}).Row({"1", "5;6"}).Row({"2", "5,6"}).str());
  using V = std::vector<int32_t>;
  EXPECT_EQ(TDActivityRuleCondCompleteTable::GetData(1)->condList(), (V{7, 8, 9}));
  // The empty part and the "x" each become 0, so the list still has one entry per part.
  EXPECT_EQ(TDActivityRuleCondCompleteTable::GetData(2)->condList(), (V{7, 0, 0}));
  auto empty = TDActivityRuleCondCompleteTable::GetData(3);
  // An empty cell gives no conditions rather than a single 0.
  EXPECT_TRUE(empty->condList().empty());
  EXPECT_EQ(&empty->condList(), &empty->condList());
  // This column splits at ";" where CondGroup splits at ",". In row 2 the text "5,6" is therefore
  // one part, which is no number and becomes a single 0.
  EXPECT_EQ(TDActivityRuleExchangeTable::GetData(1)->exchangeList(), (V{5, 6}));
  EXPECT_EQ(TDActivityRuleExchangeTable::GetData(2)->exchangeList(), (V{0}));

  TDActivityRuleScoreTable::ParseText(
      TableText({{"Id", "int"}, {"RuleId", "int"}}).Row({"1", "4"}).Row({"2", "4"}).str());
  // Two rows share RuleId 4, and the lookup gives the first.
  EXPECT_EQ(TDActivityRuleScoreTable::GetDataByRule(4)->id(), 1);
  EXPECT_EQ(TDActivityRuleScoreTable::GetDataByRule(5), nullptr);
}

TEST_F(EventTablesTest, RepeatedRuleOrPoolKeepsTheEarlierRowAndLoadsTheRest) {
  TDActivityRuleSignTable::ParseText(TableText({{"Id", "int"}, {"RuleId", "int"}})
                                         .Row({"1", "10"})
                                         .Row({"2", "10"})
                                         .Row({"1", "11"})  // dropped for its Id, yet in the rule index
                                         .Row({"3", "12"})
                                         .str());
  // Row 2 repeats RuleId 10. It does not replace row 1 in the rule index, but it stays in the
  // table under its own id.
  EXPECT_EQ(TDActivityRuleSignTable::GetSignRule(10)->id(), 1);
  EXPECT_EQ(TDActivityRuleSignTable::GetSignRule(12)->id(), 3);
  ASSERT_TRUE(TDActivityRuleSignTable::GetSignRule(11));
  EXPECT_EQ(TDActivityRuleSignTable::GetSignRule(11)->ruleId(), 11);
  // Id 1 now leads to two different rows: the table holds the one with RuleId 10, while the index
  // entry for 11 holds the dropped one. A row found by rule is thus not necessarily the one
  // GetData returns for its id.
  EXPECT_EQ(TDActivityRuleSignTable::GetData(1)->ruleId(), 10);
  // The four lines leave ids 1, 2 and 3, so the load went on after both the repeated rule and the
  // repeated id.
  EXPECT_EQ(TDActivityRuleSignTable::count(), 3);
  EXPECT_TRUE(console().Has(Channel::Error, "TDActivityRuleSignTable: RuleId 10 already belongs to row 1"));

  TDStronggestLordPhaseTable::ParseText(TableText({{"Id", "int"}, {"PoolId", "int"}})
                                            .Row({"1", "5"})
                                            .Row({"2", "5"})
                                            .Row({"3", "7"})
                                            .str());
  EXPECT_EQ(TDStronggestLordPhaseTable::GetTDStronggestLordPhase(5)->id(), 1);
  EXPECT_EQ(TDStronggestLordPhaseTable::GetTDStronggestLordPhase(7)->id(), 3);
  // The repeated pool 5 must not end the load early: the completion event is still raised, and
  // exactly once.
  EXPECT_EQ(std::count(events.begin(), events.end(), "TableComplete:StronggestLordPhase"), 1);
  std::vector<int32_t> ids;
  for (auto& r : TDStronggestLordPhaseTable::GetListByPoolList({5, 9, 5})) ids.push_back(r->id());
  // The result follows the argument list: pool 5 is asked for twice and appears twice, and pool 9
  // has no row and is skipped.
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 1}));
}

TEST_F(EventTablesTest, StrongestLordRulesAreSortedAndCachedUntilAParse) {
  // Replaces the whole table with the given ids, all under RuleId 1, so that each call stands for
  // a new load.
  auto load = [](std::initializer_list<const char*> ids) {
    TableText t({{"Id", "int"}, {"RuleId", "int"}});
    for (auto id : ids) t.Row({id, "1"});
    TDActivityRuleStrongestLordTable::ParseText(t.str());
  };
  load({"30", "10", "20"});
  auto list = TDActivityRuleStrongestLordTable::GetDataByRule(1);
  std::vector<int32_t> ids;
  for (auto& r : *list) ids.push_back(r->id());
  // The rows were given as 30, 10, 20, so the group is sorted by id and does not keep the order of
  // the text.
  EXPECT_EQ(ids, (std::vector<int32_t>{10, 20, 30}));
  EXPECT_EQ(TDActivityRuleStrongestLordTable::GetDataByRule(1), list);
  // A rule without rows gives a non-null empty list, which the loop below reuses as the expected
  // pointer for 10000 other ids.
  auto none = TDActivityRuleStrongestLordTable::GetDataByRule(2);
  EXPECT_TRUE(none->empty());
  EXPECT_EQ(TDActivityRuleStrongestLordTable::GetDataByRule(2), none);
  // Ids without rows are not cached one by one: any number of them holds the one empty list.
  for (int32_t id = 100; id < 10100; ++id) ASSERT_EQ(TDActivityRuleStrongestLordTable::GetDataByRule(id), none) << id;
  // All those misses must not push out the list cached for a rule that does have rows.
  EXPECT_EQ(TDActivityRuleStrongestLordTable::GetDataByRule(1), list);
  load({"5"});
  // The parse has emptied the cache. Without that, the old list of three rows would come back
  // instead of the single row 5.
  EXPECT_EQ(TDActivityRuleStrongestLordTable::GetDataByRule(1)->size(), 1u);
}

TEST_F(EventTablesTest, ScorePhaseBands) {
  TDScorePhaseTable::ParseText(TableText({{"Id", "int"}, {"PoolType", "int"}, {"LvMin", "int"}, {"LvMax", "int"}})
                                   .Row({"1", "1", "1", "10"})
                                   .Row({"2", "1", "11", "20"})
                                   .Row({"3", "2", "1", "20"})
                                   .Row({"4", "1", "30", "25"})  // inverted: holds no level
                                   .str());
  auto ids = [](const std::vector<TDScorePhaseTable::RowPtr>& rows) {
    std::vector<int32_t> out;
    for (auto& r : rows) out.push_back(r->id());
    return out;
  };
  using V = std::vector<int32_t>;
  // Both ends of a band belong to it, so level 10 falls in row 1 (1 to 10) and level 11 in row 2
  // (11 to 20).
  EXPECT_EQ(ids(TDScorePhaseTable::GetListByPoolType(1, 10)), (V{1}));
  EXPECT_EQ(ids(TDScorePhaseTable::GetListByPoolType(1, 11)), (V{2}));
  // Level 27 lies between the swapped limits 30 and 25 of row 4. It is neither at least 30 nor at
  // most 25, so nothing matches.
  EXPECT_EQ(ids(TDScorePhaseTable::GetListByPoolType(1, 27)), (V{}));
  EXPECT_EQ(ids(TDScorePhaseTable::GetListByPoolType(3, 10)), (V{}));
  // Rows come in the order of the pools asked for, and a pool named twice contributes twice: 3 for
  // pool 2, 1 for pool 1, then 3 again.
  EXPECT_EQ(ids(TDScorePhaseTable::GetListByPoolList({2, 1, 2}, 10)), (V{3, 1, 3}));

  // The text form accepts leading blanks and applies no level filter, so the inverted row 4 is
  // listed here too.
  auto all = TDScorePhaseTable::GetListByPoolType(" 1");
  ASSERT_TRUE(all);
  EXPECT_EQ(ids(*all), (V{1, 2, 4}));
  // "1" and " 1" share one cached list, so the number counts and not its spelling.
  EXPECT_EQ(TDScorePhaseTable::GetListByPoolType("1"), all);
  EXPECT_EQ(TDScorePhaseTable::GetListByPoolType("3"), nullptr);
  // Pool 3 is a valid number without rows and gives null without a warning. The two texts that
  // follow are no numbers, and each one adds a warning to its null.
  EXPECT_EQ(console().Count(Channel::Warning), 0);
  EXPECT_EQ(TDScorePhaseTable::GetListByPoolType("x"), nullptr);
  EXPECT_EQ(TDScorePhaseTable::GetListByPoolType(""), nullptr);
  EXPECT_EQ(console().Count(Channel::Warning), 2);
}

TEST_F(EventTablesTest, ConditionTextOfRowTenShowsTheConstant) {
  // The language entry has to exist before the texts are read, because Describe holds its key and
  // not the text itself.
  TDLanguageTable::AddRow("txt_points", "Collect {0} points");
  TDScoreCondTxtTable::ParseText(TableText({{"Id", "int"}, {"Describe", "string"}})
                                     .Row({"10", "txt_points"})
                                     .Row({"11", "txt_points"})
                                     .str());
  auto ten = TDScoreCondTxtTable::GetData(10);
  EXPECT_EQ(ten->GetDescript(), "Collect 0 points");  // no constant yet
  TDConstTable::ParseText(
      TableText({{"Id", "int"}, {"Key", "string"}, {"Value", "string"}}).Row({"1", "LawSecretPointScore", "7"}).str());
  // The same row object now shows 7 where it showed 0 before, so the text is put together at each
  // call and follows a constant loaded later.
  EXPECT_EQ(ten->GetDescript(), "Collect 7 points");
  // Other rows get no constant filled in, and the placeholder stays in the text as it is.
  EXPECT_EQ(TDScoreCondTxtTable::GetData(11)->GetDescript(), "Collect {0} points");
}

TEST_F(EventTablesTest, CompletionRewardsAgainstTheRawLists) {
  TDCondCompleteTable::ParseText(TableText({{"Id", "int"}, {"CompleteCond", "string"}, {"Reward", "string"},
                                            {"RewardMore", "string"}})
                                     .Row({"1", "", "101,5;102,6", "7,1"})
                                     .Row({"2", "3,,4", "101,5;;102,6", ""})
                                     .Row({"3", "", "", ""})
                                     .Row({"4", "", "101,5,7;103", ""})
                                     .str());
  using L = std::vector<std::vector<int32_t>>;
  auto pairs = [](const std::vector<Reward>& rs) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (auto& r : rs) out.emplace_back(r.ItemId, r.Count);
    return out;
  };
  using P = std::vector<std::pair<int32_t, int32_t>>;
  // The raw list keeps what the cell says, while the rewards are cleaned up from it. In row 2 the
  // empty entry between the two ";" is kept raw but gives no reward. In row 4 the third number 7
  // has no effect on the reward, and the lone 103 gets a count of 0.
  struct Case {
    int32_t id;
    L list;
    P rewards;
  };
  const Case cases[] = {{1, {{101, 5}, {102, 6}}, {{101, 5}, {102, 6}}},
                        {2, {{101, 5}, {}, {102, 6}}, {{101, 5}, {102, 6}}},
                        {3, {}, {}},
                        {4, {{101, 5, 7}, {103}}, {{101, 5}, {103, 0}}}};
  for (const auto& c : cases) {
    auto row = TDCondCompleteTable::GetData(c.id);
    EXPECT_EQ(row->getList(), c.list) << c.id;
    // The raw list is handed out by reference, and repeated calls must refer to the same object,
    // also for the empty list of row 3.
    EXPECT_EQ(&row->getList(), &row->getList());
    EXPECT_EQ(pairs(TDCondCompleteTable::GetRewards(c.id)), c.rewards) << c.id;
  }
  EXPECT_EQ(pairs(TDCondCompleteTable::GetMoreRewards(1)), (P{{7, 1}}));
  // An empty CompleteCond gives one parameter of 0, unlike CondGroup above, where an empty cell
  // gives an empty list. In row 2 the empty middle part of "3,,4" also becomes 0.
  EXPECT_EQ(TDCondCompleteTable::GetData(1)->finishParams(), (std::vector<int32_t>{0}));
  EXPECT_EQ(TDCondCompleteTable::GetData(2)->finishParams(), (std::vector<int32_t>{3, 0, 4}));
  // An unknown id gives an empty reward list instead of an exception, and the missing key is
  // logged.
  EXPECT_TRUE(TDCondCompleteTable::GetRewards(99).empty());
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 99 in TDCondComplete"));
}

}  // namespace
}  // namespace Pellon
