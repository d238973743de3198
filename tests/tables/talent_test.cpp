// Talent tables: values and costs per level, prerequisites and unlock lists, the tree indexes,
// plan names, and the race talents with their requirement order.
#include <gtest/gtest.h>

#include <limits>

#include "fixture.h"
#include "tables/td_language_table.h"
#include "tables/td_talent.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// Feeds small hand-written tables to the talent, plan-slot, talent-type and race parsers and
// checks what their static look-ups return. A test builds its text with the fixture's column
// helpers or a header of its own, hands it to ParseText and then reads rows, lists and indexes
// back, so parsing has to come before reading. The race cost test alone parses nothing, because
// that sum needs no table. Many rows are malformed, repeated or at the int32_t limits on purpose,
// and the expected values fix how each such case comes out.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

class TalentTest : public tables_test::TableFixture {
 protected:
  // Row cells are matched to this header by position, so moving a column here changes what the
  // talent rows in the tests below mean.
  static TableText Talents() {
    return TableText({{"Id", "int"}, {"Type", "int"}, {"Value", "string"}, {"TalentCost", "string"},
                      {"GraceSkillId", "int"}, {"Precondition", "string"}, {"DisplayIndex", "int"}});
  }
  // The requirement column is spelled PreCondition here but Precondition in the talent header. The
  // two spellings belong to different tables and are not interchangeable.
  static TableText Races() {
    return TableText({{"Id", "int"}, {"RaceId", "int"}, {"Type", "int"}, {"Level", "int"},
                      {"PreCondition", "string"}, {"ConsumeItems", "string"}, {"Column", "int"}});
  }
  // Keeps the order and any repeats of the rows, so a comparison with its result checks both as
  // well as membership.
  template <class RowPtr>
  static std::vector<int32_t> Ids(const std::vector<RowPtr>& rows) {
    std::vector<int32_t> v;
    for (auto& r : rows) v.push_back(r->id());
    return v;
  }
};

TEST_F(TalentTest, ValuesAndCostsPerLevel) {
  TDTalentTable::ParseText(
      Talents().Row({"1", "1", "10;20;", "5;7;9", "0", "", "1"}).Row({"2", "1", "", "", "0", "", "1"}).str());
  auto t = TDTalentTable::GetData(1);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetValueMaxLevel(), 3);  // the empty piece after the trailing ";" counts
  // Level n reads piece n - 1. Values and costs differ outside the list: a level below 1 still
  // gives the first value, 10, but costs 0, while a level past the end gives 0 for both. Level 3
  // has the value 0 because its piece is empty, though its cost is 9.
  struct Case {
    int32_t level, value, cost;
  } cases[] = {{kMin, 10, 0}, {-5, 10, 0}, {0, 10, 0}, {1, 10, 5}, {2, 20, 7},
               {3, 0, 9},     {4, 0, 0},   {kMax, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(t->GetValue(c.level), c.value) << c.level;
    EXPECT_EQ(t->GetCostDot(c.level), c.cost) << c.level;
  }
  // The points are the costs of levels cur + 1 to target: from 1 to 3 that is 7 + 9 = 16, and from
  // -4 to 2 it is 5 + 7 = 12, since levels below 1 add nothing. A target at or below cur costs 0.
  // The kMax and kMin pair is there because their difference does not fit in int32_t, and stepping
  // through every level between them would take billions of turns.
  struct Range {
    int32_t target, cur, points;
  } ranges[] = {{3, 1, 16}, {1, 3, 0}, {3, 3, 0}, {3, 0, 21}, {2, -4, 12}, {kMax, kMin, 21}, {kMin, kMax, 0}};
  for (const Range& r : ranges) EXPECT_EQ(t->GetUpLevelNeedDot(r.target, r.cur), r.points) << r.target << "," << r.cur;

  auto empty = TDTalentTable::GetData(2);
  EXPECT_EQ(empty->GetValueMaxLevel(), 0);
  EXPECT_EQ(empty->GetValue(1), 0);
  EXPECT_EQ(TDTalentTable::GetTalentLevelUpMaxLevel(1), 3);
  // An unknown id gives 0 rather than failing, but the miss is logged as an error.
  EXPECT_EQ(TDTalentTable::GetTalentLevelUpMaxLevel(77), 0);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 77 in TDTalent"));
}

TEST_F(TalentTest, PrerequisitesAndUnlockLists) {
  TDTalentTable::ParseText(Talents()
                               .Row({"1", "1", "1", "1", "501", "0", "1"})
                               .Row({"2", "1", "1", "1", "502", "1,2;1,3", "2"})    // names talent 1 twice
                               .Row({"3", "2", "1", "1", "501", "-1", "1"})
                               .Row({"4", "2", "1", "1", "0", "1,1,1;2,5;x,4", "2"})  // a three-number piece
                               .str());
  auto pre = [](int32_t id) {
    std::vector<std::pair<int32_t, int32_t>> v;
    for (const auto& c : TDTalentTable::GetData(id)->preConditions()) v.emplace_back(c.id, c.level);
    return v;
  };
  // Both "0" and "-1" stand for no prerequisite; neither becomes a pair.
  EXPECT_TRUE(pre(1).empty());
  EXPECT_TRUE(pre(3).empty());
  EXPECT_EQ(pre(2), (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {1, 3}}));
  // Of the cell "1,1,1;2,5;x,4", the three-number piece is dropped, "2,5" is kept, and "x,4" stays
  // as a pair whose unreadable id becomes 0.
  EXPECT_EQ(pre(4), (std::vector<std::pair<int32_t, int32_t>>{{2, 5}, {0, 4}}));

  // The list holds one entry per matching pair, not per talent, so talent 2 appears twice for
  // "1,2;1,3". Talent 4 is absent because its only mention of talent 1 sits in the dropped
  // three-number piece.
  EXPECT_EQ(Ids(TDTalentTable::GetTalentUnLockTalentList(TDTalentTable::GetData(1))), (std::vector<int32_t>{2, 2}));
  EXPECT_EQ(Ids(TDTalentTable::GetTalentUnLockTalentList(TDTalentTable::GetData(2))), (std::vector<int32_t>{4}));
  EXPECT_TRUE(TDTalentTable::GetTalentUnLockTalentList(TDTalentTable::GetData(3)).empty());
  EXPECT_TRUE(TDTalentTable::GetTalentUnLockTalentList(nullptr).empty());

  // Rows 1 and 3 both carry skill 501, and the earlier row is the one returned.
  EXPECT_EQ(TDTalentTable::GetTalentToGraceSkill(501)->id(), 1);
  EXPECT_EQ(TDTalentTable::GetTalentToGraceSkill(9), nullptr);
}

TEST_F(TalentTest, TreeIndexesAreRebuiltByEachParse) {
  const std::string text = Talents()
                               .Row({"1", "1", "", "", "0", "", "10"})
                               .Row({"2", "1", "", "", "0", "", "10"})
                               .Row({"3", "2", "", "", "0", "", "10"})
                               .Row({"4", "3", "", "", "0", "", "20"})
                               .Row({"2", "3", "", "", "0", "", "30"})  // repeated Id: dropped, yet indexed
                               .str();
  TDTalentTable::ParseText(text);
  // Parsing the same text again would show up as {1, 2, 1, 2} below if the indexes were added to
  // instead of rebuilt.
  TDTalentTable::ParseText(text);
  EXPECT_EQ(TDTalentTable::count(), 4);
  EXPECT_EQ(Ids(TDTalentTable::developTalentDict().at(10)), (std::vector<int32_t>{1, 2}));
  // Types 2 and 3 both land in the war index, keyed by DisplayIndex, while talentDic keeps them
  // apart by type first.
  EXPECT_EQ(Ids(TDTalentTable::warTalentDict().at(10)), (std::vector<int32_t>{3}));
  EXPECT_EQ(Ids(TDTalentTable::warTalentDict().at(20)), (std::vector<int32_t>{4}));
  // The dropped row is out of GetData, yet in the tree indexes.
  EXPECT_EQ(Ids(TDTalentTable::warTalentDict().at(30)), (std::vector<int32_t>{2}));
  EXPECT_EQ(TDTalentTable::talentDic().size(), 3u);
  EXPECT_EQ(Ids(TDTalentTable::talentDic().at(3).at(20)), (std::vector<int32_t>{4}));
  EXPECT_EQ(Ids(TDTalentTable::talentDic().at(3).at(30)), (std::vector<int32_t>{2}));
}

TEST_F(TalentTest, SlotsAndTypes) {
  TDLanguageTable::AddRow("Plan_One", "First plan");
  TDTalentSlotTable::ParseText(TableText({{"Id", "int"}, {"Type", "string"}, {"Parameter", "string"}})
                                   .Row({"1", "Plan_One", "3,4"})
                                   .Row({"2", "Plan_Missing", ""})
                                   .str());
  // The name is found by using the slot's Type cell as a language key. A key without a translation
  // comes back as itself, and an id without a row gives an empty string.
  EXPECT_EQ(TDTalentSlotTable::GetTalentPlanName(1), "First plan");
  EXPECT_EQ(TDTalentSlotTable::GetTalentPlanName(2), "Plan_Missing");  // the language key itself
  EXPECT_EQ(TDTalentSlotTable::GetTalentPlanName(3), "");
  EXPECT_EQ(TDTalentSlotTable::GetData(1)->ScienceResearch(), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(TDTalentSlotTable::GetData(2)->ScienceResearch(), (std::vector<int32_t>{0}));

  // A file without the Unlock column: the member holds no text.
  TDTalentTypeTable::ParseText(TableText({{"Id", "int"}}).Row({"1"}).str());
  EXPECT_EQ(TDTalentTypeTable::GetData(1)->UnLockArray(), (std::vector<int32_t>{0}));
  TDTalentTypeTable::ParseText(TableText({{"Id", "int"}, {"Unlock", "string"}}).Row({"1", "2,,5"}).str());
  EXPECT_EQ(TDTalentTypeTable::GetData(1)->UnLockArray(), (std::vector<int32_t>{2, 0, 5}));
}

// Level n costs n points, so 2 to 5 is 3 + 4 + 5 = 12. Unlike the talent costs, negative levels
// count with their sign: -3 to -1 is -2 + -1 = -3. Sums beyond int32_t stop at its limits, while
// kMin to kMax gives 0 because the levels from -kMax to kMax cancel out.
TEST_F(TalentTest, RaceUpgradePointsCostEachLevelItsNumber) {
  struct Case {
    int32_t target, cur, points;
  } cases[] = {{3, 0, 6},       {5, 2, 12},   {2, 2, 0},   {1, 3, 0},  {1, 0, 1},
               {kMax, 0, kMax}, {0, kMin, kMin}, {kMax, kMin, 0}, {-1, -3, -3}};
  for (const Case& c : cases)
    EXPECT_EQ(TDRaceMysticTable::GetUpLevelNeedDot(c.target, c.cur), c.points) << c.target << "," << c.cur;
}

TEST_F(TalentTest, RaceConditionsComeInDisplayOrder) {
  TDRaceMysticTable::ParseText(Races()
                                   .Row({"1", "300", "1", "2", "15,301,2;7,5,1", "501,10;502,5", "1"})
                                   .Row({"2", "300", "1", "3", "0", "", "1"})
                                   .Row({"3", "300", "1", "4", "-1;15,1", "503,1,2;x,4", "1"})
                                   .str());
  auto row = TDRaceMysticTable::GetData(1);
  struct Want {
    bool talent, reputation, item;
    int32_t id, count;
  };
  // ASSERT_EQ leaves just this lambda, which keeps the loop from indexing past a shorter list; the
  // rest of the test still runs. The trace adds the failing position to each message.
  auto check = [](const std::vector<ConditionVo>& got, const std::vector<Want>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].isTalent, want[i].talent);
      EXPECT_EQ(got[i].isReputation, want[i].reputation);
      EXPECT_EQ(got[i].isNeedItem, want[i].item);
      EXPECT_EQ(got[i].id, want[i].id);
      EXPECT_EQ(got[i].count, want[i].count);
    }
  };
  // Talents come first, then reputation, then items, and items run from the higher id to the
  // lower, so 502 precedes 501 although the cell lists them the other way round.
  check(row->conditions(), {{true, false, false, 301, 2},
                            {false, true, false, 5, 1},
                            {false, false, true, 502, 5},
                            {false, false, true, 501, 10}});
  // The similar names are separate lists: for this row conditions() has four entries, Conditions()
  // two, and preConditions() just the talent piece.
  ASSERT_EQ(row->preConditions().size(), 1u);
  EXPECT_EQ(row->preConditions()[0].id, 301);
  EXPECT_EQ(row->preConditions()[0].level, 2);
  EXPECT_EQ(row->Conditions().size(), 2u);

  // The list is the row's own: a caller's change is sorted in by SortCondition.
  row->conditions()[3].id = 600;
  row->SortCondition();
  EXPECT_EQ(row->conditions()[2].id, 600);
  EXPECT_EQ(&row->conditions(), &row->conditions());

  // Entries of fewer than three numbers name no requirement.
  EXPECT_TRUE(TDRaceMysticTable::GetData(2)->conditions().empty());
  EXPECT_TRUE(TDRaceMysticTable::GetData(2)->Conditions().empty());
  // Here "-1" and "15,1" are too short, and the item piece "503,1,2" is dropped for having three
  // numbers. What remains is "x,4", with id 0 and count 4.
  check(TDRaceMysticTable::GetData(3)->conditions(), {{false, false, true, 0, 4}});
}

TEST_F(TalentTest, RaceQueriesAndTheLevelOneIndex) {
  TDRaceMysticTable::ParseText(Races()
                                   .Row({"1", "300", "1", "1", "", "", "2"})
                                   .Row({"2", "300", "1", "2", "", "", "2"})
                                   .Row({"3", "301", "1", "1", "15,300,2;15,300,3", "", "3"})
                                   .Row({"4", "302", "2", "1", "15,300,1", "", "3"})  // another tree
                                   .Row({"5", "303", "1", "2", "15,300,1", "", "4"})  // not a base row
                                   .Row({"6", "304", "1", "1", "0", "", "4"})
                                   .Row({"7", "305", "1", "-2", "", "", "4"})
                                   .Row({"3", "306", "1", "1", "", "", "9"})  // repeated Id: dropped, yet indexed
                                   .str());
  EXPECT_EQ(TDRaceMysticTable::GetBasicTDRaceMystic(300)->id(), 1);
  // A basic row is one of level 1, and race 303 has just a level 2 row.
  EXPECT_EQ(TDRaceMysticTable::GetBasicTDRaceMystic(303), nullptr);
  EXPECT_EQ(TDRaceMysticTable::GetTDRaceMystic(300, 2)->id(), 2);
  EXPECT_EQ(TDRaceMysticTable::GetTDRaceMystic(300, 3), nullptr);
  EXPECT_EQ(Ids(TDRaceMysticTable::GetTDRaceMysticList(300)), (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(TDRaceMysticTable::GetTDRaceMysticList(999).empty());
  EXPECT_EQ(TDRaceMysticTable::GetMaxLevel(300), 2);
  EXPECT_EQ(TDRaceMysticTable::GetMaxLevel(999), 0);
  // The highest level does not go below 0, so a race whose single row has level -2 reports the
  // same as an unknown race.
  EXPECT_EQ(TDRaceMysticTable::GetMaxLevel(305), 0);

  // Keyed by Type, then Column, and filled from level 1 rows alone. Column 4 therefore holds row 6
  // but neither row 5 (level 2) nor row 7 (level -2).
  const auto& dic = TDRaceMysticTable::talentDic();
  ASSERT_EQ(dic.size(), 2u);
  EXPECT_EQ(Ids(dic.at(1).at(2)), (std::vector<int32_t>{1}));
  EXPECT_EQ(Ids(dic.at(1).at(3)), (std::vector<int32_t>{3}));
  EXPECT_EQ(Ids(dic.at(1).at(4)), (std::vector<int32_t>{6}));
  EXPECT_EQ(Ids(dic.at(1).at(9)), (std::vector<int32_t>{3}));

  auto base = TDRaceMysticTable::GetData(1);
  // Requirements name the RaceId, 300, not the row id. Row 3 is listed once for each of its two
  // pieces, while row 4 is left out for its other Type and row 5 for not being level 1.
  EXPECT_EQ(Ids(TDRaceMysticTable::GetTalentUnLockTalentList(base)), (std::vector<int32_t>{3, 3}));
  EXPECT_TRUE(TDRaceMysticTable::GetTalentUnLockTalentList(nullptr).empty());
}

}  // namespace
}  // namespace Pellon
