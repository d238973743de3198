// The generated table pattern on two generated tables (Push: int key, Notice: text key).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "world_fixture.h"
#include "tables/td_interface.h"

namespace Pellon {

// A table with hooks, to see them detected and run.
struct TDPushHooked;
// Takes over the columns and row type of Push and changes only the file name. Events and error
// positions therefore say PushHooked, while the log lines about keys and success still say TDPush.
struct TDPushHookedTraits : TDPushTraits {
  static constexpr const char* kFile = "PushHooked";
};
// Passes itself to GeneratedTable as the first argument, which is how the base can reach the two
// static hooks. They have to keep these names and stay public.
class TDPushHookedTable : public GeneratedTable<TDPushHookedTable, TDPush, TDPushHookedTraits> {
 public:
  // Ids in the order the row hook saw them, dropped repeats included.
  static inline std::vector<int32_t> completed;
  static inline int32_t cleared = 0;
  // The row id at which the hook throws; -1 matches no row in these tests, so it means off.
  static inline int32_t throwAt = -1;
  // Forgets the ids of the load before, so that completed describes the latest parse alone.
  static void ClearExtend() {
    ++cleared;
    completed.clear();
  }
  // Throws before it records the id, so the row that stops a parse is in the table but not in
  // completed.
  static void CompleteRowAdd(const std::shared_ptr<const TDPush>& row) {
    if (row->id() == throwAt) throw TableParseError("Setting is not a number", "Setting");
    completed.push_back(row->id());
  }
};

namespace {

using engine::Channel;
using tables_test::TableText;

class PatternTest : public tables_test::WorldTableFixture {
 protected:
  // throwAt is static and outlives the test that sets it. Left at 2, it would stop the parse in
  // any later test of this table with a row 2.
  void TearDown() override {
    TDPushHookedTable::throwAt = -1;
    WorldTableFixture::TearDown();
  }
};

TEST_F(PatternTest, DuplicateKeyKeepsTheFirstRowAndStillRunsItsIndexHook) {
  TDPushHookedTable::ParseText(TableText({{"Id", "int"}, {"Type", "int"}, {"Setting", "string"}})
                                   .Row({"1", "2", "a"})
                                   .Row({"1", "3", "b"})
                                   .Row({"2", "2", "c"})
                                   .str());
  // Three rows with two keys: the second row 1 is not stored.
  EXPECT_EQ(TDPushHookedTable::count(), 2);
  EXPECT_EQ(TDPushHookedTable::GetData(1)->setting(), "a");
  EXPECT_TRUE(console().Has(Channel::Error, "Invaild,  TDPushTable Id already exists 1"));
  // The second 1 belongs to the dropped row: index hooks therefore see rows that no lookup by key
  // returns.
  EXPECT_EQ(TDPushHookedTable::completed, (std::vector<int32_t>{1, 1, 2}));
  EXPECT_TRUE(console().Has(Channel::Plain, "Parse Success TDPush"));
  // The event carries the file name from the traits, not the name of the row type.
  EXPECT_EQ(events, (std::vector<std::string>{"TableComplete:PushHooked"}));
}

TEST_F(PatternTest, MissingColumnsDefaultAndUndeclaredColumnsAreCachedByDeclaredType) {
  // Only Id is declared for Push. Type and Setting are absent, and the other five columns are
  // extra, with Extra given twice.
  TDPushTable::ParseText(TableText({{"Id", "int"},
                                    {"Extra", "int"},
                                    {"Label", "string"},
                                    {"Odd", "double"},
                                    {"Extra", "int"},
                                    {"Flag", "bool"}})
                             .Row({"5", "7", "x\\ny", "9", "8", "1"})
                             .str());
  auto row = TDPushTable::GetData(5);
  ASSERT_TRUE(row);
  // A declared column that the file lacks leaves its field at the default, 0 or empty text, and
  // the row is still kept.
  EXPECT_EQ(row->type(), 0);
  EXPECT_EQ(row->setting(), "");
  using FT = DataStreamReader::FieldType;
  EXPECT_EQ(row->GetFieldTypeInNew("Extra"), FT::Int);
  EXPECT_EQ(row->m_DataCacheNoGenerate.at("Extra").intVal, 7);  // the first of the two
  // The cell holds a backslash and the letter n; reading it turns the pair into a line feed.
  EXPECT_EQ(row->m_DataCacheNoGenerate.at("Label").stringVal, "x\ny");
  EXPECT_EQ(row->GetFieldTypeInNew("Odd"), FT::Unkown);  // unknown type: skipped
  EXPECT_EQ(row->GetFieldTypeInNew("Flag"), FT::Bool);
  // Id has a field of its own, so it is not among the extra cells and its type is reported as
  // unknown.
  EXPECT_EQ(row->GetFieldTypeInNew("Id"), FT::Unkown);
}

// Undeclared cells of every kept type over enough rows to fill several of the store's blocks,
// with short rows (not kept) and repeated keys between them: each kept row reads back its own
// cells, and a row held across a reload keeps them.
TEST_F(PatternTest, UndeclaredCellsOfEveryTypeStayWithTheirRowAcrossBlocks) {
  TableText t({{"Id", "int"},
               {"N", "int"},
               {"F", "float"},
               {"B", "bool"},
               {"S", "string"},
               {"P", "vector2"},
               {"Q", "vector3"}});
  const int32_t rows = 5000;  // each run takes 11 words: several blocks of runs
  for (int32_t id = 1; id <= rows; ++id) {
    const std::string n = std::to_string(id);
    // Each cell but a few is worked out from the id, so a cell read from a neighbouring row shows
    // up. Text is 'same' unless 3 divides the id, which mixes shared and distinct strings: row 99
    // holds 'text99'.
    t.Row({n, std::to_string(-id), n + ".5", id % 2 ? "true" : "false", id % 3 ? "same" : "text" + n,
           n + ",1", "(" + n + ",2,3)"});
    // If a repeated row overwrote the first one, N of row 97 would read 0 instead of -97.
    if (id % 97 == 0) t.Row({n, "0", "0", "false", "repeat", "0,0", "(0,0,0)"});  // repeated key
    // These ids start above the kept range: the first is 5089, with two cells where seven are
    // needed.
    if (id % 89 == 0) t.Row({std::to_string(rows + id), "1"});  // short: not kept
  }
  TDPushTable::ParseText(t.str());
  ASSERT_EQ(TDPushTable::count(), rows);
  // Held through the reload at the end of the test, where it is compared with the new row 1.
  const auto first = TDPushTable::GetData(1);
  for (int32_t id = 1; id <= rows; ++id) {
    SCOPED_TRACE(id);
    const auto row = TDPushTable::GetData(id);
    ASSERT_TRUE(row);
    const auto& cells = row->m_DataCacheNoGenerate;
    // Seven columns less Id, which is declared.
    EXPECT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells.at("N").intVal, -id);
    EXPECT_FLOAT_EQ(cells.at("F").floatVal, static_cast<float>(id) + 0.5f);
    EXPECT_EQ(cells.at("B").fieldType, DataStreamReader::FieldType::Bool);
    // A bool is kept in intVal as 0 or 1, and fieldType tells it apart from an int.
    EXPECT_EQ(cells.at("B").intVal, id % 2);
    EXPECT_EQ(cells.at("S").stringVal, id % 3 ? "same" : "text" + std::to_string(id));
    EXPECT_FLOAT_EQ(cells.at("P").vector2Val.x, static_cast<float>(id));
    EXPECT_FLOAT_EQ(cells.at("Q").vector3Val.x, static_cast<float>(id));
    EXPECT_FLOAT_EQ(cells.at("Q").vector3Val.z, 3.0f);
    EXPECT_FALSE(cells.find("Id"));
    // Stops at the first bad row, since one mistake in the store could otherwise report thousands
    // of failures.
    if (HasFailure()) break;
  }
  EXPECT_FALSE(TDPushTable::PeekData(rows + 89));
  TDPushTable::ParseText(TableText({{"Id", "int"}, {"N", "string"}}).Row({"1", "new"}).str());
  // The new file declares N as text, yet the held row still reads it as the int of its own load.
  EXPECT_EQ(first->m_DataCacheNoGenerate.at("N").intVal, -1);
  EXPECT_EQ(first->m_DataCacheNoGenerate.at("S").stringVal, "same");
  EXPECT_EQ(TDPushTable::GetData(1)->m_DataCacheNoGenerate.at("N").stringVal, "new");
}

// A copy of a loaded row may outlive its load (here nothing else holds the load once the
// table is cleared): its undeclared cells go with it, whichever way it was copied.
TEST_F(PatternTest, CopiesOfARowKeepTheirUndeclaredCellsPastTheLoad) {
  TDPushTable::ParseText(
      TableText({{"Id", "int"}, {"Setting", "string"}, {"N", "int"}, {"S", "string"}, {"Q", "vector3"}})
          .Row({"1", "kept", "-4", "text", "(1,2,3)"})
          .str());
  // Optional, so that this copy can be ended before the rows made from it.
  std::optional<TDPush> copied;
  TDPush assigned, moved;
  // Nothing keeps the pointer from GetData, so after ClearTable the copies have only what they
  // hold themselves.
  copied.emplace(*TDPushTable::GetData(1));
  // The four rows cover copy construction, copy assignment, assignment from a temporary, and a
  // copy of a copy.
  assigned = *copied;
  moved = TDPush(*copied);
  TDPush twice(assigned);
  // From here on the table no longer holds the original row or its load.
  TDPushTable::ClearTable();
  for (const TDPush* row : {&*copied, &assigned, &moved, &twice}) {
    const auto& cells = row->m_DataCacheNoGenerate;
    EXPECT_EQ(row->setting(), "kept");
    // N, S and Q; Id and Setting are declared and are copied as ordinary fields.
    EXPECT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells.at("N").intVal, -4);
    EXPECT_EQ(cells.at("S").stringVal, "text");
    EXPECT_FLOAT_EQ(cells.at("Q").vector3Val.z, 3.0f);
    EXPECT_EQ(row->GetFieldTypeInNew("S"), DataStreamReader::FieldType::String);
    EXPECT_EQ(row->GetFieldTypeInNew("Setting"), DataStreamReader::FieldType::Unkown);
    EXPECT_FALSE(cells.find("Id"));
  }
  // Declared first, it would normally be destroyed last. Ending it here releases the cells in
  // another order while three copies still live.
  copied.reset();
  // A row that was never loaded has no cells, and copying it or searching it has to work all the
  // same.
  const TDPush none, noneCopy(none);
  EXPECT_TRUE(noneCopy.m_DataCacheNoGenerate.empty());
  EXPECT_FALSE(noneCopy.m_DataCacheNoGenerate.find("N"));
}

// A row of more undeclared cells than a chunk of runs holds gets a chunk of its own.
TEST_F(PatternTest, RowsWiderThanARunChunkKeepTheirCells) {
  const int32_t columns = 20000;
  std::string names = "Id", types = "int";
  // The comma keeps both appends in the loop body, so names and types grow by one column together.
  for (int32_t c = 0; c < columns; ++c) names += "\tC" + std::to_string(c), types += "\tint";
  std::string text = names + "\n" + types + "\n" + names + "\n";
  for (int32_t id = 1; id <= 3; ++id) {
    text += std::to_string(id);
    // Row and column can be read back from the value: row 2, column C19999 holds 219999.
    for (int32_t c = 0; c < columns; ++c) text += "\t" + std::to_string(id * 100000 + c);
    text += "\n";
  }
  TDPushTable::ParseText(text);
  ASSERT_EQ(TDPushTable::count(), 3);
  for (int32_t id = 1; id <= 3; ++id) {
    const auto& cells = TDPushTable::GetData(id)->m_DataCacheNoGenerate;
    EXPECT_EQ(cells.size(), static_cast<size_t>(columns));
    EXPECT_EQ(cells.at("C0").intVal, id * 100000);
    // The last column: a run cut off at the size of a normal chunk would miss it.
    EXPECT_EQ(cells.at("C19999").intVal, id * 100000 + 19999);
  }
}

// The shared row list is made on first ask, stays the same list, follows rows added in code
// and lists what the lookups give.
TEST_F(PatternTest, DataListIsMadeOnceAndMatchesTheLookups) {
  // Row 2 has one cell of two and is skipped, so together with the repeated 3 two of the five rows
  // are lost.
  TDPushTable::ParseText(TableText({{"Id", "int"}, {"Type", "int"}})
                             .Row({"3", "1"})
                             .Row({"3", "2"})  // repeated: dropped
                             .Row({"1", "1"})
                             .Row({"2"})
                             .Row({"7", "4"})
                             .str());
  EXPECT_EQ(TDPushTable::count(), 3);
  const auto& list = TDPushTable::dataList();
  // Compares addresses: a list built anew on each call would fail here.
  EXPECT_EQ(&list, &TDPushTable::dataList());
  ASSERT_EQ(list.size(), 3u);
  std::vector<int32_t> ids;
  for (const auto& row : list) {
    ids.push_back(row->id());
    // PeekData gives a plain pointer and GetData a shared one; both must lead to the very object
    // in the list.
    EXPECT_EQ(row.get(), TDPushTable::PeekData(row->id()));
    EXPECT_EQ(row, TDPushTable::GetData(row->id()));
  }
  // File order, not key order.
  EXPECT_EQ(ids, (std::vector<int32_t>{3, 1, 7}));
  EXPECT_EQ(TDPushTable::GetData(3)->type(), 1);
  // Copies the shared pointer, which keeps row 7 alive when the next parse replaces the table.
  const auto held = list[2];
  TDPushTable::ParseText(TableText({{"Id", "int"}}).Row({"9"}).str());
  EXPECT_EQ(held->type(), 4);
  EXPECT_EQ(TDPushTable::dataList().size(), 1u);
}

TEST_F(PatternTest, LookupsLogOnlyInGetData) {
  TDPushTable::ParseText(TableText({{"Id", "int"}}).str());
  EXPECT_EQ(TDPushTable::count(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"TableComplete:Push"}));  // header-only still completes
  EXPECT_FALSE(TDPushTable::HasData(5));
  // The failed HasData above must leave no line; only GetData treats a missing key as an error.
  EXPECT_FALSE(console().Has("Can't find key"));
  EXPECT_EQ(TDPushTable::GetData(5), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 5 in TDPush"));

  // The same lookups with a text key, to show that the key type changes neither the result nor the
  // message.
  TDNoticeTable::ParseText(TableText({{"Id", "string"}, {"Time", "int"}}).Row({"n1", "30"}).str());
  EXPECT_EQ(TDNoticeTable::GetData("n1")->time(), 30);
  EXPECT_EQ(TDNoticeTable::GetData("zz"), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key zz in TDNotice"));
}

TEST_F(PatternTest, EveryKeyOfALargeTableIsFoundAndNoOtherIs) {
  // Enough rows that the key index grows past its first sizes; keys that differ little.
  TableText push({{"Id", "int"}, {"Type", "int"}}), notice({{"Id", "string"}, {"Time", "int"}});
  // Keys run from -9000 to 25993 in steps of 7, so the number right after a key is never a key
  // itself.
  for (int32_t i = 0; i < 5000; ++i) {
    push.Row({std::to_string(i * 7 - 9000), std::to_string(i)});
    notice.Row({"n" + std::to_string(i), std::to_string(i)});
  }
  TDPushTable::ParseText(push.str());
  TDNoticeTable::ParseText(notice.str());
  ASSERT_EQ(TDPushTable::count(), 5000);
  ASSERT_EQ(TDNoticeTable::count(), 5000);
  // Counts the failures instead of checking each row, which leaves one line of output if the index
  // is broken.
  int32_t wrong = 0;
  for (int32_t i = 0; i < 5000; ++i) {
    auto p = TDPushTable::GetData(i * 7 - 9000);
    auto n = TDNoticeTable::GetData("n" + std::to_string(i));
    // A null row ends the condition before it is read. i * 7 - 8999 is the key plus one, so
    // finding it also counts as wrong.
    wrong += !p || p->type() != i || !n || n->time() != i || TDPushTable::HasData(i * 7 - 8999);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_FALSE(TDPushTable::HasData(35000));
  // Each notice key starts with this text, so a match on a mere prefix would be found out here.
  EXPECT_EQ(TDNoticeTable::GetData("n"), nullptr);
  // The list keeps file order.
  EXPECT_EQ(TDPushTable::dataList().front()->id(), -9000);
  EXPECT_EQ(TDPushTable::dataList().back()->id(), 4999 * 7 - 9000);
}

TEST_F(PatternTest, ThrowingHookStopsTheParseWithoutEvent) {
  TDPushHookedTable::throwAt = 2;
  auto text = TableText({{"Id", "int"}, {"Setting", "string"}}).Row({"1", "a"}).Row({"2", "b"}).Row({"3", "c"}).str();
  EXPECT_THROW(TDPushHookedTable::ParseText(text), TableParseError);
  // The row is stored before its hook runs, so row 2 counts although its hook threw; row 3 is
  // never read.
  EXPECT_EQ(TDPushHookedTable::count(), 2);  // rows before it, and itself, stay
  EXPECT_FALSE(TDPushHookedTable::HasData(3));
  // Listeners are told only about parses that reach the end, although the table already holds
  // rows.
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(console().Has(Channel::Error, "PushHooked:5: column Setting: parse stopped"));
  EXPECT_FALSE(console().Has("Parse Success"));
}

TEST_F(PatternTest, ReloadLeavesHeldRowsValid) {
  TDPushTable::ParseText(TableText({{"Id", "int"}, {"Setting", "string"}}).Row({"1", "old"}).str());
  auto held = TDPushTable::GetData(1);
  TDPushTable::ParseText(TableText({{"Id", "int"}, {"Setting", "string"}}).Row({"1", "new"}).str());
  EXPECT_EQ(held->setting(), "old");
  EXPECT_EQ(TDPushTable::GetData(1)->setting(), "new");
  // Compares pointers: a reload makes new rows and does not write into the old ones.
  EXPECT_NE(held, TDPushTable::GetData(1));
}

TEST_F(PatternTest, MalformedRowsAreSkippedWithFileAndLineAndTheTableStillCompletes) {
  struct Case {
    const char* name;
    std::string tail;
    int32_t rows;
    const char* log;
  };
  const Case cases[] = {
      {"short line", "2\n3\tc\n", 2, "Push:5: row skipped: 1 cells, column 2 (Setting) missing"},
      {"trailing empty line", "\n", 1, "Push:5: row skipped"},
      {"no final line feed", "3\tc", 1, "Push:5: row skipped: no line feed at the end of the file"},
  };
  for (const auto& c : cases) {
    // Events, log and degraded names pile up over the loop; without clearing them, an earlier case
    // could satisfy a later one.
    events.clear();
    console().Clear();
    TableHelper::ClearDegraded();
    // Raw adds the tail as it is, without the line feed that a normal row gets.
    TDPushTable::ParseText(TableText({{"Id", "int"}, {"Setting", "string"}}).Row({"1", "a"}).Raw(c.tail).str());
    EXPECT_EQ(TDPushTable::count(), c.rows) << c.name;
    EXPECT_TRUE(console().Has(Channel::Error, c.log)) << c.name << "\n" << console().Dump();
    // One skipped row is enough to mark the file, although its parse completes and sends the
    // event.
    EXPECT_EQ(TableHelper::Degraded().count("Push"), 1u) << c.name;
    EXPECT_EQ(events, (std::vector<std::string>{"TableComplete:Push"})) << c.name;
  }
}

// Each kind of lost row logs its first few lines; past them, or when lost rows outnumber the
// kept ones (a wrong file, such as random bytes read as one key column), one line counts them.
TEST_F(PatternTest, MostlyBadFilesAreDegradedWithOneCountingLine) {
  struct Case {
    const char* name;
    int32_t good, repeated, shortRows;
    bool degraded;
    const char* summary;  // nullptr: no counting line
  };
  // The counting line appears once a kind passes five lost rows or the lost outnumber the kept.
  // Eight repeats against 100 rows are counted but not degraded; four against four are neither, as
  // equal is not more.
  const Case cases[] = {
      {"a few of each", 10, 2, 2, true, nullptr},  // short rows degrade a table as before
      {"many repeats, more good rows", 100, 8, 0, false, "Push: 100 rows kept, 0 malformed rows skipped, 8 repeated keys dropped"},
      {"one key repeated", 1, 4000, 0, true, "Push: degraded: 1 rows kept, 0 malformed rows skipped, 4000 repeated keys dropped"},
      {"short lines", 3, 0, 50, true, "Push: degraded: 3 rows kept, 50 malformed rows skipped, 0 repeated keys dropped"},
      {"as many lost as kept", 4, 4, 0, false, nullptr},
  };
  for (const auto& c : cases) {
    console().Clear();
    TableHelper::ClearDegraded();
    TableText text({{"Id", "int"}, {"Setting", "string"}});
    for (int32_t i = 0; i < c.good; ++i) text.Row({std::to_string(i), "a"});
    // Key 0 is the first good row, so each of these is a repeat as long as good is at least 1.
    for (int32_t i = 0; i < c.repeated; ++i) text.Row({"0", "b"});
    for (int32_t i = 0; i < c.shortRows; ++i) text.Row({"x"});
    TDPushTable::ParseText(text.str());
    EXPECT_EQ(TDPushTable::count(), c.good) << c.name;
    EXPECT_EQ(TDPushTable::repeatedRows(), c.repeated) << c.name;
    EXPECT_EQ(TDPushTable::skippedRows(), c.shortRows) << c.name;
    // Up to five lines for each kind, plus the counting line: 8 repeats give 5 + 0 + 1 = 6, and
    // two of each kind give 2 + 2 + 0 = 4.
    const int32_t logged = std::min(c.repeated, 5) + std::min(c.shortRows, 5) + (c.summary ? 1 : 0);
    EXPECT_EQ(console().Count(Channel::Error), logged) << c.name << "\n" << console().Dump();
    if (c.summary) {
      EXPECT_TRUE(console().Has(Channel::Error, c.summary)) << c.name << "\n" << console().Dump();
    }
    // Any short row degrades the table, while repeats alone do so only when they outnumber the
    // kept rows.
    EXPECT_EQ(TableHelper::Degraded().count("Push"), c.degraded ? 1u : 0u) << c.name;
    // Even a degraded table reports success: the parse ran to its end and the kept rows can be
    // looked up.
    EXPECT_TRUE(console().Has("Parse Success TDPush")) << c.name;
  }
}

TEST_F(PatternTest, NotATextAssetFailsBeforeTheTableIsTouched) {
  TDPushTable::ParseText(TableText({{"Id", "int"}}).Row({"1"}).str());
  EXPECT_THROW(TDPushTable::Parse(nullptr), std::runtime_error);
  // The asset is checked before the old rows are cleared, so a failed load leaves the previous
  // table in use.
  EXPECT_EQ(TDPushTable::count(), 1);
}

// HasData exists only where the schema declares it.
template <class T>
concept HasHasData = requires { T::HasData(1); };
// Checked while compiling: if the generated tables gain or lose HasData, the build stops here.
static_assert(HasHasData<TDPushTable>);
// A missing HasData makes the concept false instead of breaking the build, which is what lets its
// absence be tested.
static_assert(!HasHasData<TDQualityTable>);

}  // namespace
}  // namespace Pellon
