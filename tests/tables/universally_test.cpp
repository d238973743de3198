// The schema-less table: columns typed by the file, rows keyed by "Id", the registry by name.
#include <gtest/gtest.h>

#include "fixture.h"
#include "tables/entity_binder.h"
#include "tables/table_services.h"
#include "tables/td_lord.h"
#include "tables/td_universally.h"

namespace Pellon {
namespace {

using engine::Channel;
using FieldType = DataStreamReader::FieldType;
using tables_test::TableText;

// Feeds small tab-separated texts to TDUniversallyTable, whose columns take their names and types
// from the text itself, and reads the rows back by position or by key. The parsing tests use
// tables local to the test and check cells, column types and console lines. The registry tests
// rely on shared state instead: a table is listed by name in whichever TableServices is current
// when it is constructed, so the scope has to be in place before the table.
class UniversallyTest : public tables_test::TableFixture {};

TEST_F(UniversallyTest, CellsTakeTheTypeOfTheirColumn) {
  TableText t({{"Name", "string"}, {"Id", "int"}, {"Rate", "float"}, {"Pos", "vector2"}, {"At", "vector3"},
               {"On", "bool"}, {"Odd", "colour"}});
  t.Row({"alpha", "7", "2.5", "1,2", "(1,2,3)", "true", "x"});
  // The empty cells fall in typed columns on purpose: they must not fail the parse or drop the
  // row, whose Id is read at the end of the test.
  t.Row({"beta", "9", "", "", "", "", ""});
  TDUniversallyTable table("Misc");
  ASSERT_TRUE(table.Parse(t.str()));
  EXPECT_TRUE(events.empty()) << "the schema-less table raises no event";
  EXPECT_TRUE(console().Has(Channel::Plain, "Parse Success Misc"));
  ASSERT_EQ(table.Count(), 2);

  auto row = table.GetDataByIndex(0);
  ASSERT_TRUE(row);
  const auto& cells = row->listData();
  // listData() has an entry for each of the seven columns, skipped ones included, so a position in
  // it is the position of the column.
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_EQ(cells[0].fieldType, FieldType::String);
  EXPECT_EQ(static_cast<std::string>(cells[0]), "alpha");
  EXPECT_EQ(cells[1].fieldType, FieldType::Int);
  EXPECT_EQ(static_cast<int32_t>(cells[1]), 7);
  EXPECT_FLOAT_EQ(static_cast<float>(cells[2]), 2.5f);
  EXPECT_FLOAT_EQ(static_cast<engine::Vector2>(cells[3]).y, 2.0f);
  EXPECT_FLOAT_EQ(static_cast<engine::Vector3>(cells[4]).z, 3.0f);
  // Bool and unknown columns are skipped: their entries keep the default, tagged Unkown.
  EXPECT_EQ(cells[5].fieldType, FieldType::Unkown);
  EXPECT_EQ(cells[6].fieldType, FieldType::Unkown);
  // A member of another type than the tag reads neutral.
  EXPECT_EQ(static_cast<int32_t>(cells[0]), 0);
  // The cell holds the integer 7, yet reading it as text gives an empty string, not "7": reads do
  // not convert between types.
  EXPECT_EQ(static_cast<std::string>(cells[1]), "");

  EXPECT_EQ(row->GetFieldTypeInNew("Rate"), FieldType::Float);
  // This asks for the declared type of the column, so On answers Bool although its cell above is
  // tagged Unkown. A name that is no column answers Unkown too.
  EXPECT_EQ(row->GetFieldTypeInNew("On"), FieldType::Bool);
  EXPECT_EQ(row->GetFieldTypeInNew("Missing"), FieldType::Unkown);
  EXPECT_EQ(table.GetDataByIndex(1)->listData()[1].intVal, 9);
}

TEST_F(UniversallyTest, KeysAndIndexes) {
  struct Case {
    const char* name;
    std::string text;
    int32_t count;
    // Keys in the order of the lines, not sorted: rows keyed 3 and then 1 must come back as
    // indexes 0 and 1.
    std::vector<int32_t> keysInOrder;
    const char* error;  // expected error line, or null
  };
  const Case cases[] = {
      {"keyed by the Id column wherever it stands",
       TableText({{"Name", "string"}, {"Id", "int"}}).Row({"a", "3"}).Row({"b", "1"}).str(), 2, {3, 1}, nullptr},
      {"a repeated key keeps the first row",
       TableText({{"Id", "int"}, {"V", "int"}}).Row({"5", "1"}).Row({"5", "2"}).Row({"6", "3"}).str(), 2, {5, 6},
       "Invaild,  TDDupTable Id already exists 5"},
      {"no Id column keys by the first column",
       TableText({{"Code", "int"}, {"V", "string"}}).Row({"40", "x"}).Row({"41", "y"}).str(), 2, {40, 41}, nullptr},
      {"a column named twice leaves the table empty",
       TableText({{"Id", "int"}, {"Id", "int"}}).Row({"1", "2"}).str(), 0, {}, "column Id is named twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console().Clear();
    TDUniversallyTable table("Dup");
    // The return value is not checked; the count, the rows and the console line decide each case.
    table.Parse(c.text);
    EXPECT_EQ(table.Count(), c.count);
    for (size_t i = 0; i < c.keysInOrder.size(); ++i) {
      auto row = table.GetDataByIndex(static_cast<int32_t>(i));
      ASSERT_TRUE(row);
      bool found = false;
      // The key column stands at different places in the cases, so any Int cell with the expected
      // key will do. Other int columns must therefore not hold these keys: with keys 5 and 6, V
      // holds 1, 2 and 3.
      for (const auto& cell : row->listData())
        if (cell.fieldType == FieldType::Int && cell.intVal == c.keysInOrder[i]) found = true;
      EXPECT_TRUE(found) << "row " << i;
    }
    EXPECT_FALSE(table.GetDataByIndex(-1));
    // The count is the first index past the end; for the table left empty that is index 0.
    EXPECT_FALSE(table.GetDataByIndex(c.count));
    if (c.error) {
      EXPECT_TRUE(console().Has(Channel::Error, c.error)) << console().Dump();
    }
  }
}

// Rows after a repeated key (given back) keep their own cells: texts, vectors and the count of
// cells each line holds, a bool column at the end of a line taking no cell.
TEST_F(UniversallyTest, RowsAfterARepeatedKeyKeepTheirOwnCells) {
  TableText t({{"Id", "int"}, {"Name", "string"}, {"At", "vector3"}, {"Pos", "vector2"}, {"On", "bool"}});
  t.Row({"1", "a", "(1,2,3)", "4,5", "true"});
  t.Row({"1", "dup", "(9,9,9)", "9,9", "true"});
  // This line stops after At, so Pos and On have no text at all. The name holds a backslash and an
  // n as two characters, which the table turns into a real line break.
  t.Row({"2", "b\\n", "(6,7,8)"});
  t.Row({"3", "a", "(0,0,1)", "1,1", "false"});
  TDUniversallyTable table("Rep");
  ASSERT_TRUE(table.Parse(t.str()));
  ASSERT_EQ(table.Count(), 3);
  const auto one = table.GetData(1), two = table.GetData(2), three = table.GetData(3);
  ASSERT_TRUE(one && two && three);
  // The repeated line takes no index, so index 1 is key 2, and both lookups lead to the same row.
  EXPECT_EQ(table.GetDataByIndex(1), two);
  EXPECT_EQ(one->Cell(1).stringVal, "a");
  EXPECT_FLOAT_EQ(one->Cell(2).vector3Val.z, 3.0f);
  EXPECT_EQ(one->CellCount(), 4u) << "the bool cell is not kept";
  EXPECT_EQ(two->Cell(1).stringVal, "b\n");
  EXPECT_FLOAT_EQ(two->Cell(2).vector3Val.y, 7.0f);
  EXPECT_EQ(two->CellCount(), 3u);
  EXPECT_EQ(two->Cell(3).fieldType, FieldType::Vector2) << "past its line: the column's empty value";
  EXPECT_FLOAT_EQ(two->Cell(3).vector2Val.x, 0.0f);
  EXPECT_EQ(three->Cell(1).stringVal, "a");
  EXPECT_FLOAT_EQ(three->Cell(3).vector2Val.y, 1.0f);
  // The bool column has no empty value of its own type, unlike Pos above; asking for its cell
  // gives the Unkown default.
  EXPECT_EQ(three->Cell(4).fieldType, FieldType::Unkown);
  EXPECT_FALSE(table.GetData(4));
}

TEST_F(UniversallyTest, ReloadReplacesRowsAndRowsKeepTheirHeader) {
  TDUniversallyTable table("Grow");
  ASSERT_TRUE(table.Parse(TableText({{"Id", "int"}, {"Hp", "int"}}).Row({"1", "10"}).Row({"2", "20"}).str()));
  auto before = table.GetDataByIndex(0);
  // Hp keeps its name but changes from int to string, so an old row that looked into the new
  // header would answer String and be caught below.
  ASSERT_TRUE(table.Reload(TableText({{"Id", "int"}, {"Hp", "string"}}).Row({"3", "x"}).str()));
  EXPECT_EQ(table.Count(), 1);
  EXPECT_EQ(table.GetDataByIndex(0)->listData()[0].intVal, 3);
  // The old row is still valid and still sees the column types it was read with.
  EXPECT_EQ(before->GetFieldTypeInNew("Hp"), FieldType::Int);
  EXPECT_EQ(table.GetDataByIndex(0)->GetFieldTypeInNew("Hp"), FieldType::String);
}

TEST_F(UniversallyTest, RegistryKeepsTheFirstInstanceOfAName) {
  TDUniversallyTable first("Reg");
  {
    // The name is taken, so this instance stays unlisted. Its destruction at the closing brace
    // must not remove the entry of the first one.
    TDUniversallyTable second("Reg");
    EXPECT_EQ(TDUniversallyTable::Find("Reg"), &first);
  }
  EXPECT_EQ(TDUniversallyTable::Find("Reg"), &first) << "an unregistered instance leaves the entry alone";
  EXPECT_EQ(TDUniversallyTable::Find("Other"), nullptr);
  // The names are dropped while the first table is still alive, so a living table is not
  // necessarily a findable one.
  TDUniversallyTable::ClearRegisterTableClassDict();
  EXPECT_EQ(TDUniversallyTable::Find("Reg"), nullptr);
}

// Each client's table services keep their own names, binder, reader and random source: a scope
// hides the world's while it lasts and leaves them as they were.
TEST_F(UniversallyTest, TableServicesOfAScopeStayApartFromTheWorlds) {
  TDUniversallyTable outer("Reg");
  MainPlayerProps::Install([](std::string_view, int32_t) -> std::optional<int32_t> { return 1; });
  TableRandom::Install([](int32_t) { return 1; });
  std::vector<int32_t> bound;
  EntityBinder::Install([&bound](int32_t id, EntityClass) { bound.push_back(id); });
  {
    // Declaration order matters: the inner table is destroyed first, then the scope ends, and the
    // services go last, after nothing uses them as current.
    TableServices own;
    Tolvane::CurrentScope<TableServices> scope(own);
    EXPECT_EQ(TDUniversallyTable::Find("Reg"), nullptr);
    EXPECT_EQ(MainPlayerProps::GetInt("Level", 0), std::nullopt);
    // The world's source answers 1 and this one 2, so the value shows which of the two was asked.
    TableRandom::Install([](int32_t) { return 2; });
    EXPECT_EQ(TableRandom::Index(3), 2);
    EntityBinder::Bind(7, EntityClass::NpcEntity);
    TDUniversallyTable inner("Reg");
    EXPECT_EQ(TDUniversallyTable::Find("Reg"), &inner);
    EXPECT_EQ(own.universally.size(), 1u);
  }
  // The scope's own source went with it.
  EXPECT_TRUE(bound.empty()) << "the scope had no binder";
  EXPECT_EQ(TDUniversallyTable::Find("Reg"), &outer);
  EXPECT_EQ(MainPlayerProps::GetInt("Level", 0), 1);
  EXPECT_EQ(TableRandom::Index(3), 1);
  EntityBinder::Bind(7, EntityClass::NpcEntity);
  // Exactly one 7: the bind made inside the scope was neither passed on to the world's binder nor
  // delivered later.
  EXPECT_EQ(bound, std::vector<int32_t>{7});
  MainPlayerProps::Install(nullptr);
  EXPECT_EQ(MainPlayerProps::GetInt("Level", 0), std::nullopt);
}

TEST_F(UniversallyTest, HostileTextGivesADefinedResult) {
  TDUniversallyTable table("Bad");
  // The layout is names, types, names again, then rows. The texts stop inside the header, leave a
  // vector unclosed, cut a row short, leave cells blank, or give a number too big for 32 bits and
  // one without digits.
  for (const std::string& text : {std::string(), std::string("Id\n"), std::string("Id\nint\n"),
                                 std::string("Id\tV\nint\tvector3\nId\tV\n1\t(1,2\n2\n\t\t\t\t\n"),
                                 std::string("Id\nint\nId\n99999999999999999999\n-x\n")}) {
    table.Parse(text);
    EXPECT_GE(table.Count(), 0);
    // Whatever was kept, each index below the count must lead to a row.
    for (int32_t i = 0; i < table.Count(); ++i) EXPECT_TRUE(table.GetDataByIndex(i));
  }
}

}  // namespace
}  // namespace Pellon
