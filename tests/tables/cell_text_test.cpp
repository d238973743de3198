// Text cells: a loaded row's texts live in its load's store, so they must stay right and alive
// for as long as anything holds the row or a copy of it; the schema-less table's cells likewise.
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "tables/td_interface.h"
#include "tables/td_universally.h"

namespace Pellon {
namespace {

using tables_test::TableText;

class CellTextTest : public tables_test::TableFixture {};

TEST(CellText, CopiesOwnTheirTextAndMovesKeepIt) {
  CellText copy, moved, assigned;
  {
    TextStore store;
    const CellText kept = CellText::Kept(store.Keep("kept text"));
    copy = kept;
    CellText temp = kept;
    moved = std::move(temp);
    EXPECT_TRUE(temp.empty());
    assigned = std::string("owned");
    assigned = kept;
  }  // the store is gone; only owned texts remain readable
  EXPECT_EQ(copy.view(), "kept text");
  EXPECT_EQ(moved.view(), "kept text");
  EXPECT_EQ(assigned.view(), "kept text");
  EXPECT_EQ(std::string(copy.c_str()), "kept text");
  const CellText none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.c_str()[0], '\0');
}

TEST_F(CellTextTest, LoadedTextsReadBackExactly) {
  // Repeats (kept once), an escape, an empty cell, a text bigger than a store chunk, and more
  // distinct texts than the repeat look-up keeps watching.
  const std::string big(70000, 'x');
  TableText t({{"Id", "int"}, {"Setting", "string"}});
  std::vector<std::string> expected;
  for (int i = 0; i < 6000; ++i) {
    std::string cell = i % 3 == 0 ? "same" : "distinct_" + std::to_string(i);
    if (i == 1) cell = "line\\nbreak";
    if (i == 2) cell = "";
    if (i == 4) cell = big;
    t.Row({std::to_string(i + 1), cell});
    expected.push_back(i == 1 ? "line\nbreak" : cell);
  }
  TDPushTable::ParseText(t.str());
  ASSERT_EQ(TDPushTable::count(), 6000);
  for (int i = 0; i < 6000; ++i) ASSERT_EQ(TDPushTable::GetData(i + 1)->setting(), expected[i]) << "row " << i + 1;
}

TEST_F(CellTextTest, HeldRowsAndCopiesKeepTheirTextsAfterTheTableIsGone) {
  TDPushTable::ParseText(TableText({{"Id", "int"}, {"Setting", "string"}}).Row({"1", "first load"}).str());
  auto held = TDPushTable::GetData(1);
  const TDPush copy = *held;
  TDPushTable::ParseText(TableText({{"Id", "int"}, {"Setting", "string"}}).Row({"1", "second"}).str());
  TDPushTable::ClearTable();
  EXPECT_EQ(held->setting(), "first load");
  held.reset();
  EXPECT_EQ(copy.setting(), "first load");
}

TEST_F(CellTextTest, SchemalessRowsKeepOnlyTheCellsTheirLineHas) {
  // A wide header over short lines: each row holds its own cells, the list still shows every column.
  std::string header;
  std::string types;
  for (int c = 0; c < 2000; ++c) {
    header += (c ? "\t" : "") + std::string(c ? "C" + std::to_string(c) : "Id");
    types += (c ? "\t" : "") + std::string(c == 2 ? "string" : "int");
  }
  std::string text = header + "\n" + types + "\n" + header + "\n";
  for (int r = 1; r <= 50; ++r) text += std::to_string(r) + (r % 2 ? "\n" : "\t7\ttext" + std::to_string(r) + "\n");
  TDUniversallyTable table("Wide");
  ASSERT_TRUE(table.Parse(text));
  ASSERT_EQ(table.Count(), 50);
  auto odd = table.GetData(1), even = table.GetData(2);
  ASSERT_TRUE(odd && even);
  EXPECT_EQ(odd->CellCount(), 1u);
  EXPECT_EQ(even->CellCount(), 3u);
  const auto cells = even->listData();
  ASSERT_EQ(cells.size(), 2000u);
  EXPECT_EQ(cells[1].intVal, 7);
  EXPECT_EQ(cells[2].stringVal, "text2");
  // A cell past the end of its line reads as its column's empty value.
  EXPECT_EQ(cells[1999].fieldType, DataStreamReader::FieldType::Int);
  EXPECT_EQ(cells[1999].intVal, 0);
  EXPECT_EQ(odd->Cell(2).fieldType, DataStreamReader::FieldType::String);
  EXPECT_EQ(even->Cell(2).stringVal, "text2");
  EXPECT_EQ(even->Cell(5000).fieldType, DataStreamReader::FieldType::Unkown);
  // The rows outlive the table's load.
  ASSERT_TRUE(table.Parse(TableText({{"Id", "int"}}).Row({"9"}).str()));
  EXPECT_EQ(even->Cell(2).stringVal, "text2");
}

}  // namespace
}  // namespace Pellon
