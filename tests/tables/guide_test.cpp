// Guide and dialogue tables: the shared step list, goals, the last task guide, the talk-id
// index and event conditions.
#include <gtest/gtest.h>

#include "world_fixture.h"
#include "tables/td_guide.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// Loads small guide, dialogue, event and cutscene tables and checks the lookups derived from their
// rows. Each test parses text into a static table class, so rows and lists belong to that class
// and not to the fixture, and a later ParseText replaces what an earlier one loaded. Some tests
// read a committed world file, others build rows with TableText, whose cells must follow the order
// of the column pairs. The inherited events vector and the console tell a finished parse from one
// that stopped.
class GuideTest : public tables_test::WorldTableFixture {
 protected:
  static std::vector<int32_t> Ids(const std::vector<std::shared_ptr<const TDGuide>>& rows) {
    std::vector<int32_t> v;
    for (auto& r : rows) v.push_back(r->id());
    return v;
  }
  static TableText Steps() {
    return TableText({{"Id", "int"}, {"Type", "int"}, {"GroupId", "int"}, {"Order", "int"}, {"Goal", "string"}});
  }
};

TEST_F(GuideTest, StepListIsOneSharedListSortedByOrder) {
  TDGuideTable::ParseText(tables_test::WorldTable("guide"));
  // ASSERT ends the test on a bad load, so the lookups below never dereference a missing row.
  ASSERT_EQ(TDGuideTable::count(), 8) << console().Dump();
  const auto& group5 = TDGuideTable::GetGuideList(5);
  EXPECT_EQ(Ids(group5), (std::vector<int32_t>{2, 3, 1}));  // orders 1, 2, 3
  const auto& group9 = TDGuideTable::GetGuideList(9);
  EXPECT_EQ(&group5, &group9);
  // Read through group5 although the list now holds group 9: ids 5, 6, 7, 8 have orders 1, 7, 7,
  // 3, so 8 moves ahead of 6 and 7.
  EXPECT_EQ(Ids(group5), (std::vector<int32_t>{5, 8, 6, 7}));  // equal orders keep file order
  EXPECT_TRUE(TDGuideTable::GetGuideList(77).empty());
  EXPECT_EQ(TDGuideTable::GetData(2)->npcId(), 3001);
}

TEST_F(GuideTest, LastTaskGuideIsTheFirstHighestStepOfTheLastTaskGroup) {
  // Task guides in groups 4 and 9; group 9 holds orders 1, 7, 7 and 3 of any type.
  TDGuideTable::ParseText(tables_test::WorldTable("guide"));
  auto last = TDGuideTable::GetLastTaskGuide();
  ASSERT_TRUE(last);
  // The top order of group 9, which is 7, is shared by ids 6 and 7, and the earlier row wins the
  // tie.
  EXPECT_EQ(last->id(), 6);
  EXPECT_EQ(TDGuideTable::GetLastTaskGuide(), last);

  TDGuideTable::ParseText(Steps().Row({"1", "1", "3", "5", ""}).str());
  EXPECT_EQ(TDGuideTable::GetLastTaskGuide(), nullptr);  // no task guide: nothing kept
  EXPECT_EQ(TDGuideTable::GetLastTaskGuide(), nullptr);

  // A task group whose steps all have order 0 or less gives none, and that is kept.
  TDGuideTable::ParseText(Steps().Row({"1", "2", "3", "0", ""}).Row({"2", "1", "3", "-1", ""}).str());
  // Type 2 on the first row is what makes group 3 a task group; the Type 1 row with order -1
  // counts among its steps all the same.
  EXPECT_EQ(TDGuideTable::GetLastTaskGuide(), nullptr);
}

TEST_F(GuideTest, GoalsInFileOrderAndCollectedAgainAfterAReload) {
  TDGuideTable::ParseText(tables_test::WorldTable("guide"));
  // Eight rows give four goals: rows with an empty Goal are left out, and repeats are kept, so
  // Btn_Build stands twice.
  EXPECT_EQ(TDGuideTable::GetGuideGoals(),
            (std::vector<std::string>{"Btn_Build", "Btn_Hero", "Btn_Build", "Btn_Task"}));
  EXPECT_EQ(&TDGuideTable::GetGuideGoals(), &TDGuideTable::GetGuideGoals());
  TDGuideTable::ParseText(Steps().Row({"1", "1", "3", "5", "Btn_New"}).Row({"2", "1", "3", "6", ""}).str());
  EXPECT_EQ(TDGuideTable::GetGuideGoals(), (std::vector<std::string>{"Btn_New"}));
  TDGuideTable::ParseText(Steps().Row({"1", "1", "3", "5", ""}).str());
  EXPECT_TRUE(TDGuideTable::GetGuideGoals().empty());
}

TableText Dialogues() {
  return TableText({{"Id", "int"}, {"GroupId", "int"}, {"TalkId", "int"}, {"Body", "string"}, {"Scale", "float"}});
}

TEST_F(GuideTest, DialogueLinesByTalkIdAndGroup) {
  TDDialogueTable::ParseText(Dialogues()
                                 .Row({"1", "7", "100", "Hello", "1.5"})
                                 .Row({"2", "8", "101", "Bye", "1"})
                                 .Row({"3", "7", "102", "Again", "1"})
                                 .str());
  EXPECT_EQ(TDDialogueTable::GetDataByTalkId(101)->id(), 2);
  EXPECT_FLOAT_EQ(TDDialogueTable::GetDataByTalkId(100)->scale(), 1.5f);
  EXPECT_EQ(TDDialogueTable::GetDataByTalkId(5), nullptr);
  // Counted after the miss on talk id 5, so an unknown talk id must give null without logging an
  // error.
  EXPECT_EQ(console().Count(Channel::Error), 0) << console().Dump();
  std::vector<int32_t> ids;
  for (auto& r : TDDialogueTable::GetDialogueAllData(7)) ids.push_back(r->id());
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 3}));
  EXPECT_TRUE(TDDialogueTable::GetDialogueAllData(9).empty());
}

TEST_F(GuideTest, ARepeatedTalkIdStopsTheDialogueParse) {
  const std::string text = Dialogues()
                               .Row({"1", "7", "100", "a", "1"})
                               .Row({"2", "7", "101", "b", "1"})
                               .Row({"3", "7", "100", "c", "1"})  // the first row's talk id again
                               .Row({"4", "7", "103", "d", "1"})
                               .str();
  EXPECT_THROW(TDDialogueTable::ParseText(text), TableParseError);
  // A row is stored under its id before its talk id is indexed, so the failing row 3 counts and
  // row 4 is never reached.
  EXPECT_EQ(TDDialogueTable::count(), 3);
  EXPECT_TRUE(TDDialogueTable::GetData(3));
  // The talk map keeps its first entry: 100 still leads to row 1, though row 3 is in the table
  // too.
  EXPECT_EQ(TDDialogueTable::GetDataByTalkId(100)->id(), 1);
  EXPECT_EQ(TDDialogueTable::GetDataByTalkId(101)->id(), 2);
  EXPECT_EQ(TDDialogueTable::GetDataByTalkId(103), nullptr);  // not read
  EXPECT_TRUE(console().Has(Channel::Error, "Dialogue:6: column TalkId: parse stopped")) << console().Dump();
  EXPECT_FALSE(console().Has(Channel::Plain, "Parse Success TDDialogue"));
  EXPECT_TRUE(events.empty());

  // The next load starts from an empty talk map.
  TDDialogueTable::ParseText(Dialogues().Row({"9", "7", "100", "z", "1"}).str());
  EXPECT_EQ(TDDialogueTable::GetDataByTalkId(100)->id(), 9);
  EXPECT_EQ(TDDialogueTable::GetDataByTalkId(101), nullptr);
  // One event for two parses: the one that threw added none.
  EXPECT_EQ(events, (std::vector<std::string>{"TableComplete:Dialogue"}));
}

TEST_F(GuideTest, EventConditionParamsSkipBlanks) {
  struct Case {
    // Blanks close up, so {"", "b", "c", ""} puts "b" at index 0; an index in the result does not
    // tell which Cond column the text came from.
    std::vector<std::string> conds;
    std::vector<std::string> want;
  } cases[] = {
      {{"", "b", "c", ""}, {"b", "c"}},
      {{"a", "", "c", "d"}, {"a", "c", "d"}},
      {{"", "", "", ""}, {}},
      {{"a", "b", "c", "d"}, {"a", "b", "c", "d"}},
  };
  TableText text({{"EventId", "int"}, {"Cond1", "string"}, {"Operator1", "int"}, {"Cond2", "string"},
                  {"Operator2", "int"}, {"Cond3", "string"}, {"Operator3", "int"}, {"Cond4", "string"},
                  {"Operator4", "int"}});
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto& c = cases[i].conds;
    // Conditions and operators alternate, as in the header above; the ids start at 1, so case i is
    // read back as row i + 1.
    text.Row({std::to_string(i + 1), c[0], "1", c[1], "2", c[2], "3", c[3], "4"});
  }
  TDEventParserTable::ParseText(text.str());
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto row = TDEventParserTable::GetData(static_cast<int32_t>(i + 1));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->ConditionParams(), cases[i].want) << i;
  }
  EXPECT_EQ(TDEventParserTable::GetData(1)->operator2(), 2);
}

TEST_F(GuideTest, CutsceneTablesKeepTheirCells) {
  TDCutsceneTable::ParseText(
      TableText({{"Id", "int"}, {"Plot", "string"}, {"EndTransition", "string"}}).Row({"4", "plot_a", "fade"}).str());
  EXPECT_EQ(TDCutsceneTable::GetData(4)->plot(), "plot_a");
  EXPECT_EQ(TDCutsceneTable::GetData(4)->endTransition(), "fade");
  TDCutsceneDialogTable::ParseText(TableText({{"Id", "int"}, {"Body", "string"}}).Row({"5", "line"}).str());
  EXPECT_EQ(TDCutsceneDialogTable::GetData(5)->body(), "line");
  EXPECT_EQ(events, (std::vector<std::string>{"TableComplete:Cutscene", "TableComplete:CutsceneDialog"}));
}

}  // namespace
}  // namespace Pellon
