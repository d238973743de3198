// Lord, lord equipment, reminder and reset-time tables: the hand-written queries.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "world_fixture.h"
#include "tables/td_items.h"
#include "tables/td_lord.h"
#include "tables/td_lord_equipment.h"
#include "tables/td_reset_time.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

class LordTablesTest : public tables_test::WorldTableFixture {
 protected:
  // A main player with these int properties (absent ones give the default).
  void SetMainPlayer(std::map<std::string, int32_t> props) {
    // The map is captured by copy, so the callback stays usable after SetMainPlayer returns. A
    // property missing from the map yields the default the query passed in.
    MainPlayerProps::Install([props](std::string_view name, int32_t def) -> std::optional<int32_t> {
      auto it = props.find(std::string(name));
      return it == props.end() ? def : it->second;
    });
  }
  void NoMainPlayer() {
    // An empty optional, whatever the default, is how a query learns that there is no player at
    // all.
    MainPlayerProps::Install([](std::string_view, int32_t) -> std::optional<int32_t> { return std::nullopt; });
  }
};

TEST_F(LordTablesTest, BubbleIdDrawsOneOfTheCommaSeparatedIds) {
  // Row 1 has one choice. Row 2 has two, 3 and x, and x reads as 0. Row 3 has none and also gives
  // 0.
  TDRoleTable::ParseText(
      TableText({{"Id", "int"}, {"Bubble", "string"}}).Row({"1", "7"}).Row({"2", "3,x"}).Row({"3", ""}).str());
  std::set<int32_t> seen;
  // The draw is random. With two equally likely ids, 200 rounds make it practically impossible to
  // miss one of them.
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(TDRoleTable::GetData(1)->GetBubbleId(), 7);
    seen.insert(TDRoleTable::GetData(2)->GetBubbleId());
    EXPECT_EQ(TDRoleTable::GetData(3)->GetBubbleId(), 0);
  }
  EXPECT_EQ(seen, (std::set<int32_t>{0, 3}));
}

TEST_F(LordTablesTest, NoShowHeadIconSkipsTheMainPlayersRole) {
  // The query returns the icon of the first row whose id differs from the player's RoleKey. With
  // RoleKey 10 it passes over row 10 and returns 110.
  const auto roles = TableText({{"Id", "int"}, {"HeadIcon", "int"}}).Row({"10", "100"}).Row({"11", "110"}).str();
  TDRoleTable::ParseText(roles);
  EXPECT_EQ(TDRoleTable::GetNoShowHeadIcon(), 0);  // no main player
  SetMainPlayer({{"RoleKey", 10}});
  EXPECT_EQ(TDRoleTable::GetNoShowHeadIcon(), 110);
  SetMainPlayer({});
  EXPECT_EQ(TDRoleTable::GetNoShowHeadIcon(), 100);  // compared against 0
  TDRoleTable::ParseText(TableText({{"Id", "int"}, {"HeadIcon", "int"}}).Row({"10", "100"}).str());
  SetMainPlayer({{"RoleKey", 10}});
  // The only row belongs to the player, so nothing is left and the result is 0.
  EXPECT_EQ(TDRoleTable::GetNoShowHeadIcon(), 0);
}

TEST_F(LordTablesTest, RoleBuffItemTypesAndSelectionByClientType) {
  // ShowItem counts only when it has exactly two parts: 1001,2 gives main type 1001 and sub type
  // 2. One part, three parts or an empty cell give 0 for both.
  TDRoleBuffTable::ParseText(TableText({{"BuffId", "int"}, {"ClientType", "int"}, {"ShowItem", "string"}})
                                 .Row({"1", "2", "1001,2"})
                                 .Row({"2", "3", "5"})
                                 .Row({"3", "2", "1,2,3"})
                                 .Row({"4", "3", ""})
                                 .str());
  struct Case {
    int32_t id, main, sub;
  } cases[] = {{1, 1001, 2}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  for (auto& c : cases) {
    EXPECT_EQ(TDRoleBuffTable::GetData(c.id)->ItemMainType(), c.main) << c.id;
    EXPECT_EQ(TDRoleBuffTable::GetData(c.id)->ItemSubType(), c.sub) << c.id;
  }
  // Rows come back in table order. Row 3 is included although its ShowItem gives no item types,
  // because only ClientType decides.
  auto two = TDRoleBuffTable::GetRoleBuffsByType(2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0]->buffId(), 1);
  EXPECT_EQ(two[1]->buffId(), 3);
  EXPECT_TRUE(TDRoleBuffTable::GetRoleBuffsByType(9).empty());
}

TEST_F(LordTablesTest, HeadIconGroupsKeepARowWhoseIdRepeats) {
  // The second row with id 8 is refused by the id lookup, which keeps icon a and a count of 1, but
  // it still enters the group for its own type.
  TDRoleHeadIconTable::ParseText(TableText({{"Id", "int"}, {"Type", "int"}, {"IconName", "string"}})
                                     .Row({"8", "1", "a"})
                                     .Row({"8", "2", "b"})
                                     .str());
  EXPECT_EQ(TDRoleHeadIconTable::GetData(8)->iconName(), "a");
  EXPECT_EQ(TDRoleHeadIconTable::count(), 1);
  ASSERT_TRUE(TDRoleHeadIconTable::FindGroup(1));
  EXPECT_EQ(TDRoleHeadIconTable::FindGroup(1)->size(), 1u);
  ASSERT_TRUE(TDRoleHeadIconTable::FindGroup(2));
  EXPECT_EQ(TDRoleHeadIconTable::FindGroup(2)->at(0)->iconName(), "b");
  EXPECT_EQ(TDRoleHeadIconTable::FindGroup(3), nullptr);
  TDRoleHeadIconTable::ParseText(TableText({{"Id", "int"}, {"Type", "int"}}).Row({"9", "3"}).str());
  // Groups are rebuilt with each parse, so type 1 from the earlier text is gone.
  EXPECT_EQ(TDRoleHeadIconTable::FindGroup(1), nullptr);
}

TEST_F(LordTablesTest, ValueListsSelectByType) {
  TDRoleInfoTable::ParseText(TableText({{"Id", "int"}, {"Type", "int"}}).Row({"1", "2"}).Row({"2", "1"}).Row({"3", "2"}).str());
  // The enumerator's number is matched against the Type column. InfoStatistics equals 2 and
  // selects rows 1 and 3 in table order.
  auto info = TDRoleInfoTable::GetRoleValueList(RoleInfoLargeValueType::InfoStatistics);
  ASSERT_EQ(info.size(), 2u);
  EXPECT_EQ(info[1]->id(), 3);
  EXPECT_TRUE(TDRoleInfoTable::GetRoleValueList(RoleInfoLargeValueType::ResStatistics).empty());
  TDRoleValueTable::ParseText(TableText({{"Id", "int"}, {"Type", "int"}}).Row({"1", "12"}).str());
  EXPECT_EQ(TDRoleValueTable::GetRoleValueList(RoleLargeValueType::ChatProperty).size(), 1u);
  EXPECT_TRUE(TDRoleValueTable::GetRoleValueList(RoleLargeValueType::Legion).empty());
}

TEST_F(LordTablesTest, LevelExpAndMaxLevelFollowTheMainPlayersLevel) {
  // Exp 0 on level 2 marks the end of the level range: IsMaxLevel() is true there even though the
  // row exists.
  TDRoleLevelUpTable::ParseText(TableText({{"Level", "int"}, {"Exp", "int"}}).Row({"1", "50"}).Row({"2", "0"}).str());
  NoMainPlayer();
  // Without a player the experience falls back to 1 and not 0, and the level counts as the
  // maximum.
  EXPECT_EQ(TDRoleLevelUpTable::GetCurLevelExp(), 1);
  EXPECT_TRUE(TDRoleLevelUpTable::IsMaxLevel());
  // With no Level property the query's own default applies and lands on level 1, hence 50.
  SetMainPlayer({});
  EXPECT_EQ(TDRoleLevelUpTable::GetCurLevelExp(), 50);
  EXPECT_FALSE(TDRoleLevelUpTable::IsMaxLevel());
  SetMainPlayer({{"Level", 2}});
  EXPECT_EQ(TDRoleLevelUpTable::GetCurLevelExp(), 0);
  EXPECT_TRUE(TDRoleLevelUpTable::IsMaxLevel());
  // A level without a row gives the same answers as having no player, 1 and maximum, but also logs
  // the missing key.
  SetMainPlayer({{"Level", 7}});
  EXPECT_EQ(TDRoleLevelUpTable::GetCurLevelExp(), 1);
  EXPECT_TRUE(TDRoleLevelUpTable::IsMaxLevel());
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 7 in TDRoleLevelUp"));
}

TEST_F(LordTablesTest, RoleNameNeverDrawsTheLastRowAndSurvivesGaps) {
  TableText names({{"Id", "int"}, {"Prefix", "string"}, {"Male", "string"}, {"Female", "string"}});
  // Single-digit ids keep each part two characters long, so a female name such as p3f2 can be
  // taken apart by position.
  for (int i = 1; i <= 5; ++i) names.Row({std::to_string(i), "p" + std::to_string(i), "m" + std::to_string(i), "f" + std::to_string(i)});
  TDRoleNameTable::ParseText(names.str());
  std::set<std::string> seen;
  // With four prefixes to draw from, 300 rounds are ample for each to turn up, so the check for
  // four distinct ones is stable.
  for (int i = 0; i < 300; ++i) {
    std::string female = TDRoleNameTable::GetRoleName(TDRoleNameTable::RoleNameType::Female);
    ASSERT_EQ(female.size(), 4u);
    EXPECT_EQ(female[0], 'p');
    EXPECT_EQ(female[2], 'f');
    seen.insert(female.substr(0, 2));
    // A 5 could come from either half, so this rules out the last row for the prefix and for the
    // name.
    EXPECT_EQ(female.find('5'), std::string::npos) << female;
  }
  EXPECT_EQ(seen.size(), 4u);
  TDRoleNameTable::ParseText(TableText({{"Id", "int"}, {"Prefix", "string"}}).Row({"9", "x"}).str());
  EXPECT_EQ(TDRoleNameTable::GetRoleName(TDRoleNameTable::RoleNameType::Male), "");  // id 1 is missing
  // A table with a header and no rows must give an empty name as well, although there is nothing
  // to draw from.
  TDRoleNameTable::ParseText(TableText({{"Id", "int"}}).str());
  EXPECT_EQ(TDRoleNameTable::GetRoleName(TDRoleNameTable::RoleNameType::Male), "");
}

TEST_F(LordTablesTest, EquipmentPairListsSkipIdsBelowOne) {
  // Each attribute id is paired with the number of the same index. Id 0 drops its pair together
  // with the 9, and the third pair moves up, so the list has no gap.
  TDRoleEquipTable::ParseText(TableText({{"Id", "int"},
                                         {"Attribute1", "int"}, {"Number1", "int"},
                                         {"Attribute2", "int"}, {"Number2", "int"},
                                         {"Attribute3", "int"}, {"Number3", "int"}})
                                  .Row({"1", "101", "50", "0", "9", "103", "7"})
                                  .str());
  using A = TDRoleEquip::AttrVo;
  EXPECT_EQ(TDRoleEquipTable::GetData(1)->attrs(), (std::vector<A>{{101, 50}, {103, 7}}));
  // Materials 2 to 4 have no column here and add nothing, and the negative id is skipped like a 0.
  TDRoleEquipFormulaTable::ParseText(TableText({{"EquipId", "int"}, {"Material1", "int"}, {"Number1", "int"},
                                                {"Material5", "int"}, {"Number5", "int"}})
                                         .Row({"3", "-1", "2", "44", "6"})
                                         .str());
  using M = TDRoleEquipFormula::Material;
  EXPECT_EQ(TDRoleEquipFormulaTable::GetData(3)->materials(), (std::vector<M>{{44, 6}}));
  TDRoleEquipAttributeTable::ParseText(TableText({{"Id", "int"}, {"SuitAttribute2", "int"}, {"Number2", "int"}})
                                           .Row({"1", "5", "8"})
                                           .str());
  EXPECT_EQ(TDRoleEquipAttributeTable::GetData(1)->attrs(), (std::vector<TDRoleEquipAttribute::AttrVo>{{5, 8}}));
}

TEST_F(LordTablesTest, EquipmentQualityComesFromTheItemTableOnce) {
  // The equipment id is looked up in the item table, so the items must be parsed before quality is
  // first read. Equipment 2 has no item and falls back to 0.
  TDItemTable::ParseText(TableText({{"Id", "int"}, {"Quality", "int"}}).Row({"1", "4"}).str());
  TDRoleEquipTable::ParseText(TableText({{"Id", "int"}}).Row({"1"}).Row({"2"}).str());
  EXPECT_EQ(TDRoleEquipTable::GetData(1)->quliaty(), 4);
  EXPECT_EQ(TDRoleEquipTable::GetData(2)->quliaty(), 0);
  // This second read is deliberate: the error count stays at 1, so a failed lookup is remembered
  // just like a successful one.
  EXPECT_EQ(TDRoleEquipTable::GetData(2)->quliaty(), 0);
  EXPECT_EQ(console().Count(Channel::Error), 1);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 2 in TDItem"));
}

TEST_F(LordTablesTest, IdListsSplitAtSemicolons) {
  // An empty cell gives an empty list, but an empty piece between separators gives a 0, so 5;;7
  // has three entries. Text that is no number also becomes 0.
  TDRoleEquipQualityTable::ParseText(
      TableText({{"QualityId", "int"}, {"Quality", "string"}}).Row({"1", ""}).Row({"2", "5;;7"}).Row({"3", "x;2"}).str());
  EXPECT_TRUE(TDRoleEquipQualityTable::GetData(1)->qualityEquipIds().empty());
  EXPECT_EQ(TDRoleEquipQualityTable::GetData(2)->qualityEquipIds(), (std::vector<int32_t>{5, 0, 7}));
  EXPECT_EQ(TDRoleEquipQualityTable::GetData(3)->qualityEquipIds(), (std::vector<int32_t>{0, 2}));
  TDRoleSuitTable::ParseText(TableText({{"SuitId", "int"}, {"EquipIdList", "string"}}).Row({"1", "3;4"}).str());
  EXPECT_EQ(TDRoleSuitTable::GetData(1)->effectEquipIds(), (std::vector<int32_t>{3, 4}));
}

TEST_F(LordTablesTest, SuitAttributesSortBySuitThenMorePiecesAndAgainAfterAReload) {
  // Ids are numbered in the order the rows are given, so a test can pass rows out of sorted order
  // while their ids still rise.
  auto load = [](std::initializer_list<std::pair<int, int>> rows) {
    TableText t({{"Id", "int"}, {"SuitId", "int"}, {"EquipNum", "int"}});
    int id = 0;
    for (auto [suit, num] : rows) t.Row({std::to_string(++id), std::to_string(suit), std::to_string(num)});
    TDRoleEquipAttributeTable::ParseText(t.str());
  };
  auto keys = [](const std::vector<TDRoleEquipAttributeTable::RowPtr>& list) {
    std::vector<std::pair<int, int>> out;
    for (auto& r : list) out.emplace_back(r->suitId(), r->equipNum());
    return out;
  };
  // Suits sort upwards and piece counts downwards: suit 1 with 4 pieces comes first, then 1 with
  // 2, then 2 with 6 and 2 with 2.
  load({{2, 2}, {1, 2}, {1, 4}, {2, 6}});
  const std::vector<std::pair<int, int>> sorted = {{1, 4}, {1, 2}, {2, 6}, {2, 2}};
  EXPECT_EQ(keys(TDRoleEquipAttributeTable::SortList()), sorted);
  // Once SortList() has run, dataList() shows the sorted order too, so it cannot be relied on for
  // the order of the file.
  EXPECT_EQ(keys(TDRoleEquipAttributeTable::dataList()), sorted);
  // New rows must be sorted afresh; a sort remembered from the first load would leave these in
  // file order.
  load({{3, 1}, {0, 1}, {3, 9}});
  EXPECT_EQ(keys(TDRoleEquipAttributeTable::SortList()), (std::vector<std::pair<int, int>>{{0, 1}, {3, 9}, {3, 1}}));
}

// Returns a table with headers only, so each caller chains its own rows onto it.
TableText ResetText() { return TableText({{"Id", "int"}, {"Name", "string"}, {"ResetTime", "int"}, {"ShowTime", "string"}}); }

TEST_F(LordTablesTest, ResetTimeQueriesBySlotAndByName) {
  // A valid slot whose name is not in the table returns the caller's default silently. The console
  // is cleared first so that the zero count covers the query alone.
  TDResetTimeTable::ParseText(ResetText().Row({"1", "Other", "5", "12"}).str());
  console().Clear();
  EXPECT_EQ(TDResetTimeTable::QueryInt(ResetTimeType::TransportReset, 7), 7);
  EXPECT_EQ(console().Count(Channel::Error), 0);

  // The queries read ShowTime and not ResetTime. The name is the key, so the second TransportReset
  // is reported and dropped, and 12.5 stays in force over 99.
  TDResetTimeTable::ParseText(ResetText()
                                  .Row({"1", "TransportReset", "5", "12.5"})
                                  .Row({"2", "TransportReset", "6", "99"})
                                  .Row({"3", "Daily", "0", "8"})
                                  .str());
  EXPECT_EQ(console().Count(Channel::Error), 1);
  EXPECT_TRUE(console().Has(Channel::Error, "Invaild,  TDResetTimeTable Id already exists TransportReset"));
  // The default of 7 applies only when the row is missing; a row whose text does not convert gives
  // 0.
  EXPECT_EQ(TDResetTimeTable::QueryInt(ResetTimeType::TransportReset, 7), 0);  // not a whole number
  EXPECT_EQ(TDResetTimeTable::QueryFloat(ResetTimeType::TransportReset, 1), 12.5f);
  EXPECT_EQ(TDResetTimeTable::QueryString(ResetTimeType::TransportReset, "d"), "12.5");
  EXPECT_EQ(TDResetTimeTable::GetDateByName("TransportReset")->id(), 1);
  EXPECT_EQ(TDResetTimeTable::GetDateByName("Daily")->IntVal(), 8);
  EXPECT_EQ(TDResetTimeTable::GetDateByName("transportreset"), nullptr);
  // Rows of this table are reachable by name only: the id count and the row list stay empty
  // although the lookups above succeed.
  EXPECT_EQ(TDResetTimeTable::count(), 0);
  EXPECT_TRUE(TDResetTimeTable::dataList().empty());
  EXPECT_EQ(events, (std::vector<std::string>{"TableComplete:ResetTime", "TableComplete:ResetTime"}));

  // Max is not a usable slot. Unlike a valid slot without a row, it logs an error before the
  // default is returned.
  EXPECT_EQ(TDResetTimeTable::QueryFloat(ResetTimeType::Max, 1.5f), 1.5f);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key Max in TDResetTime"));
  // A value without an enumerator is handled the same way, and its number appears in the message
  // in place of a name.
  EXPECT_EQ(TDResetTimeTable::QueryString(static_cast<ResetTimeType>(-4), "d"), "d");
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key -4 in TDResetTime"));
}

}  // namespace
}  // namespace Pellon
