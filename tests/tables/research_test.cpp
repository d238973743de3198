// Research books: requirement records and weights, the spell tree; law secrets and their totals.
#include <gtest/gtest.h>

#include "city_fixture.h"
#include "tables/td_research.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// Parses small in-memory tables and checks what the research and law secret classes derive from
// them. Each fixture loads its rows in SetUp, and the tests then query static table calls. A spell
// row's Condition cell becomes requirement records, whose spell ids become the links between tree
// nodes. Law secret totals join two tables, the level rows and the relation rows, so a change in
// either one matters. Error lines collect in console(), where the tests check their text and
// sometimes their exact number.
std::vector<int32_t> Ids(const std::vector<SpellBasic::Ptr>& nodes) {
  std::vector<int32_t> out;
  for (auto& n : nodes) out.push_back(n->id());
  return out;
}

class ResearchTest : public tables_test::CityTableTest {
 protected:
  void SetUp() override {
    CityTableTest::SetUp();
    tables_test::LoadResourceConsts();
    // Book 1 has spells in columns 1, 2 and 4; spell 400 sits in row 0. Spell 200 also has a
    // row in book 2, first in the file.
    TDSpellsTable::ParseText(TableText({{"Id", "int"}, {"SpellsId", "int"}, {"BookId", "int"}, {"Level", "int"},
                                        {"Condition", "string"}, {"Resources", "string"}, {"Wood", "int"},
                                        {"Row", "int"}, {"Column", "int"}, {"RoleValue", "int"},
                                        {"NumericalValue", "int"}})
                                 .Row({"7", "200", "2", "3", "", "", "0", "1", "1", "0", "0"})
                                 .Row({"1", "100", "1", "1", "", "", "0", "1", "1", "0", "25"})
                                 .Row({"2", "200", "1", "1", "2,100,1;1,5001,3;2,300,1", "", "0", "1", "2", "4", "9"})
                                 .Row({"3", "300", "1", "1", "2,200,1;2,400,1", "", "0", "2", "4", "0", "0"})
                                 .Row({"4", "400", "1", "1", "2,100,2", "", "0", "0", "2", "0", "0"})
                                 .Row({"6", "200", "1", "3", "", "", "0", "1", "2", "0", "0"})
                                 .Row({"5", "200", "1", "2", "2,100,3;1,5001,2;", "1002,7", "500", "1", "2", "0", "0"})
                                 .str());
  }
};

TEST_F(ResearchTest, RequirementRecordsAndTheirWeights) {
  auto row = TDSpellsTable::GetData(5);
  // This is a reference to the row's own list, so the record pushed below lands in the row and
  // takes part in the sort.
  auto& list = row->conditions();
  std::vector<std::vector<int32_t>> records;
  for (auto& vo : list) records.push_back({vo->id, vo->count, vo->isSpell, vo->isBuild, vo->isNeedResource});
  // Each inner list is id, count, isSpell, isBuild, isNeedResource. "2,100,3" gives spell 100 at
  // count 3, "1,5001,2" gives building 5001 at count 2, and the Resources cell "1002,7" gives a
  // flagged resource. The Wood amount 500 also becomes a record with id 1002, told apart from the
  // one before it only by the missing flag.
  EXPECT_EQ(records, (std::vector<std::vector<int32_t>>{
                         {100, 3, 1, 0, 0}, {5001, 2, 0, 1, 0}, {1002, 7, 0, 0, 1}, {1002, 500, 0, 0, 0}}));
  EXPECT_TRUE(console().Has(Channel::Error, "TDSpells 5: Condition"));  // the trailing ";" piece

  auto queue = std::make_shared<ConditionVo>();
  queue->isResearchQueue = true;
  // The queue record goes in last but must come out first, so the result depends on the sort and
  // not on insertion order.
  list.push_back(queue);
  row->SortCondition();
  std::vector<int32_t> weights;
  for (auto& vo : row->conditions()) weights.push_back(vo->sortIndex);
  // SortCondition leaves the heaviest record first. Only the sequence of weights is checked here,
  // and just the queue record is tied to its place.
  EXPECT_EQ(weights, (std::vector<int32_t>{10000000, 100000, 10000, 13, 3}));
  EXPECT_EQ(row->conditions().front(), queue);

  // No Condition: no records of it; RoleValue 0 gives no attribute type, the value stays.
  auto plain = TDSpellsTable::GetData(1);
  EXPECT_TRUE(plain->Conditions().empty());
  EXPECT_TRUE(plain->SpellCondiIds().empty());
  EXPECT_TRUE(plain->SpecialAttrType().empty());
  EXPECT_EQ(plain->SpecialAttrValue(), (std::vector<int32_t>{25}));
  auto two = TDSpellsTable::GetData(2);
  // The Condition "2,100,1;1,5001,3;2,300,1" names two spells with a building between them. The
  // building is left out and the spells keep their text order.
  EXPECT_EQ(two->SpellCondiIds(), (std::vector<int32_t>{100, 300}));
  EXPECT_EQ(two->SpellConditions().size(), 2u);
  // Both lists hold the same record object, so a change made through one is seen through the
  // other.
  EXPECT_EQ(two->SpellConditions()[0], two->Conditions()[0]);
  EXPECT_EQ(two->SpecialAttrType(), (std::vector<int32_t>{4}));
}

TEST_F(ResearchTest, SpellLookUps) {
  // Spell 200 has three rows in book 1 but is listed once.
  EXPECT_EQ(TDSpellsTable::GetSpellIdList(1), (std::vector<int32_t>{100, 200, 300, 400}));
  // The three rows of spell 200 in this book have levels 1, 3 and 2 in file order, so 3 is both
  // the highest level and the row count.
  EXPECT_EQ(TDSpellsTable::GetMaxLevel(1, 200), 3);
  EXPECT_EQ(TDSpellsTable::GetMaxLevel(1, 999), 0);
  EXPECT_EQ(TDSpellsTable::GetTDSpell(200)->id(), 7);  // first in the file, of another book
  EXPECT_EQ(TDSpellsTable::GetTDSpell(999), nullptr);
  EXPECT_EQ(TDSpellsTable::GetTDSpell(1, 200, 2)->id(), 5);
  // The count is taken between two kinds of miss: an unknown spell id was silent so far, while the
  // lookup by book, spell and level below logs one line. It also shows that the trailing piece in
  // row 5's Condition is not reported while the table is parsed.
  EXPECT_EQ(console().Count(Channel::Error), 0);
  EXPECT_EQ(TDSpellsTable::GetTDSpell(1, 200, 9), nullptr);
  EXPECT_EQ(console().Count(Channel::Error), 1);
  EXPECT_TRUE(console().Has(Channel::Error, "there is no data in TDSpells, bookId:1,spellId:200,level:9"));
  std::vector<int32_t> levels;
  for (auto& r : TDSpellsTable::GetLevelDataList(1, 200)) levels.push_back(r->level());
  // The file has level 3 before level 2, so the list is put in level order.
  EXPECT_EQ(levels, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(ResearchTest, BookTreeNodesAndLinks) {
  auto nodes = TDSpellsTable::GetSpellBasics(1);
  ASSERT_EQ(Ids(nodes), (std::vector<int32_t>{100, 200, 300, 400}));
  // pre lists the spells a node requires, and back lists the spells that require it.
  struct Case {
    int32_t id;
    std::vector<int32_t> pre, back;
  };
  // Links come from each spell's level 1 row. Spell 200 needs 100 and 300, so 200 shows up in the
  // back lists of both. Spells 200 and 300 require each other, so a walk that follows these links
  // needs its own stop.
  const Case cases[] = {{100, {}, {200, 400}}, {200, {100, 300}, {300}}, {300, {200, 400}, {200}}, {400, {100}, {300}}};
  for (size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(*nodes[i]->preCondiList(), cases[i].pre) << cases[i].id;
    EXPECT_EQ(nodes[i]->backCondiList(), cases[i].back) << cases[i].id;
  }
  // The node holds the row's own list.
  EXPECT_EQ(nodes[1]->preCondiList().get(), &TDSpellsTable::GetData(2)->SpellCondiIds());

  // Spell 400 sits in row 0 and stays out of the map; the groups keep their first-met order.
  auto map = TDSpellsTable::GetSpellBasicDicList(1);
  // Each entry pairs a column number with its nodes. Columns 1, 2 and 4 fill positions 0, 1 and 2,
  // so a column number cannot be used as an index.
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map[0].first, 1);
  EXPECT_EQ(map[1].first, 2);
  EXPECT_EQ(map[2].first, 4);
  EXPECT_EQ(Ids(map[1].second), (std::vector<int32_t>{200}));

  auto& n200 = map[1].second[0];
  n200->InitNodes(map);
  EXPECT_EQ(Ids(n200->preList()), (std::vector<int32_t>{100}));  // 300 stands in a later column
  auto& n300 = map[2].second[0];
  n300->InitNodes(map);
  EXPECT_TRUE(n300->preList().empty());  // group 4 of three groups
  // Group 3 is the node's position among the three groups, while 4 was its column number. With it
  // the search reaches column 2 and finds spell 200. Spell 400 is required too but is absent from
  // the map, so it is not linked.
  n300->SetGroup(3);
  n300->InitNodes(map);
  EXPECT_EQ(Ids(n300->preList()), (std::vector<int32_t>{200}));

  auto columns = TDSpellsTable::GetSpellDicList(1);
  // Keyed by the column of each spell's first row (spell 200's is the book-2 one, column 1;
  // row 0 does not matter here), in first-met order.
  EXPECT_EQ(columns, (std::vector<std::pair<int32_t, std::vector<int32_t>>>{{1, {100, 200}}, {4, {300}}, {2, {400}}}));
  // These calls leave lines on the error channel even when they succeed, so an error count taken
  // after them would not count failures alone.
  EXPECT_TRUE(console().Has(Channel::Error, "key:1,value:[100,200]"));
  EXPECT_TRUE(console().Has(Channel::Error, "list:1,200"));
}

TEST_F(ResearchTest, BooksStaySortedAndSkillLookUpLogsAMiss) {
  TDBooksTable::ParseText(TableText({{"Id", "int"}, {"SortID", "int"}, {"Unlock", "string"}})
                              .Row({"1", "30", ""})
                              .Row({"2", "10", "4,x,6"})
                              .Row({"3", "20", ""})
                              .Row({"2", "5", ""})
                              .Row({"4", "20", ""})
                              .str());
  std::vector<int32_t> sorts;
  for (auto& b : TDBooksTable::dataList()) sorts.push_back(b->sortID());
  // The second row with Id 2 is dropped, so its SortID 5 is missing. Books 3 and 4 share SortID 20
  // and both stay.
  EXPECT_EQ(sorts, (std::vector<int32_t>{10, 20, 20, 30}));
  // An empty Unlock cell gives one 0 and not an empty list.
  EXPECT_EQ(TDBooksTable::GetData(1)->Condition(), (std::vector<int32_t>{0}));
  // The unreadable piece "x" becomes 0 and keeps its place, so the pieces after it do not shift.
  EXPECT_EQ(TDBooksTable::GetData(2)->Condition(), (std::vector<int32_t>{4, 0, 6}));

  TDSpellsSkillTable::ParseText(TableText({{"Id", "int"}, {"SkillId", "int"}}).Row({"1", "77"}).Row({"2", "77"}).str());
  // Both rows carry skill 77, and the first in the file answers.
  EXPECT_EQ(TDSpellsSkillTable::GetTDSpellsSkill(77)->id(), 1);
  EXPECT_EQ(TDSpellsSkillTable::GetTDSpellsSkill(78), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "there is no data for skillId:78 in TDSpellsSkill"));
}

class LawSecretTest : public tables_test::TableFixture {
 protected:
  // Builds level rows from pairs of secret and row count, with levels starting at 0. {11, 4} gives
  // secret 11 the levels 0 to 3.
  static std::string Levels(std::initializer_list<std::pair<int32_t, int32_t>> secretLevels) {
    TableText t({{"Id", "int"}, {"LawSecretId", "int"}, {"Level", "int"}});
    // The id runs on across secrets so that no row is dropped as a duplicate: secret 11 takes 1 to
    // 4 and secret 12 takes 5 to 9.
    int32_t id = 1;
    for (auto [secret, count] : secretLevels)
      for (int32_t l = 0; l < count; ++l) t.Row({std::to_string(id++), std::to_string(secret), std::to_string(l)});
    return t.str();
  }
  void SetUp() override {
    TableFixture::SetUp();
    TDLawSecretTable::ParseText(Levels({{11, 4}, {12, 5}, {13, 3}}));
    // Only this key gets a text. LS_11 has none, which lets the name lookup be tested on a key the
    // language table lacks.
    TDLanguageTable::AddRow("LS_12", "Twelve");
    TDLawSecretRelationTable::ParseText(
        TableText({{"Id", "int"}, {"LawSecretId", "int"}, {"LawSecretTypeId", "int"}, {"LawSecretName", "string"}})
            .Row({"1", "11", "0", "LS_11"})
            .Row({"2", "12", "1", "LS_12"})
            .Row({"3", "13", "1", ""})
            .Row({"4", "14", "2", ""})
            .Row({"5", "15", "3", ""})
            .Row({"6", "12", "2", ""})  // a second row of secret 12
            .Row({"7", "16", "0", ""})
            .str());
  }
};

TEST_F(LawSecretTest, LevelRowsAndRelationIndexes) {
  EXPECT_EQ(TDLawSecretTable::GetMaxLevel(11), 4);  // levels 0..3: rows are counted
  EXPECT_EQ(TDLawSecretTable::GetLawSecretList(12)->size(), 5u);
  EXPECT_EQ(TDLawSecretTable::GetLawSecretList(12), TDLawSecretTable::GetLawSecretList(12));
  EXPECT_EQ(TDLawSecretTable::GetLawSecretList(99), nullptr);
  EXPECT_EQ(TDLawSecretTable::GetMaxLevel(99), 0);

  // The repeated secret keeps its first row and the parse reads on.
  EXPECT_TRUE(console().Has(Channel::Error, "TDLawSecretRelationTable: LawSecretId 12 already belongs to row 2"));
  EXPECT_TRUE(console().Has("Parse Success TDLawSecretRelation"));
  EXPECT_EQ(TDLawSecretRelationTable::GetLawSecretRelation(12)->id(), 2);
  EXPECT_EQ(TDLawSecretRelationTable::GetLawSecretRelation(16)->id(), 7);
  // The repeated row still counts as a table row. Only the lookups by secret and by type leave it
  // out, so type 2 lists secret 14 alone.
  EXPECT_EQ(TDLawSecretRelationTable::count(), 7);
  EXPECT_EQ(TDLawSecretRelationTable::GetLawSecretList(2)->size(), 1u);
  EXPECT_EQ(TDLawSecretRelationTable::GetLawSecretList(9), nullptr);

  EXPECT_EQ(TDLawSecretRelationTable::GetLawSecretName(12), "Twelve");
  EXPECT_EQ(TDLawSecretRelationTable::GetLawSecretName(11), "LS_11");  // a key without text
  EXPECT_EQ(TDLawSecretRelationTable::GetLawSecretName(99), "");
}

TEST_F(LawSecretTest, TypeTotalsAreCachedAndRefreshedByEitherParse) {
  // Type 1 sums secrets 12 and 13, 5 + 3 = 8. Type 0 sums 11 and 16, 4 + 0, since a secret without
  // level rows adds nothing. Type 2 would be 5 if the repeated row of secret 12 were counted.
  const std::pair<int32_t, int32_t> totals[] = {{0, 4}, {1, 8}, {2, 0}, {3, 0}, {-1, 0}};
  for (auto [type, total] : totals) EXPECT_EQ(TDLawSecretRelationTable::GetSecretTypeMaxLevel(type), total) << type;

  // A reload of the level rows alone must not leave the totals stale.
  TDLawSecretTable::ParseText(Levels({{11, 1}, {12, 2}}));
  // The loop above has already read the totals, so an old 8 would show here. Secret 12 now has two
  // rows and secret 13 has none, which makes 2.
  EXPECT_EQ(TDLawSecretRelationTable::GetSecretTypeMaxLevel(1), 2);
  EXPECT_EQ(TDLawSecretRelationTable::GetSecretTypeMaxLevel(0), 1);
}

}  // namespace
}  // namespace Pellon
