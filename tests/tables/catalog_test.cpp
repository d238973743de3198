// Every schema entry parses a synthesised file: declared columns, undeclared ones of each type,
// a repeated key, a CRLF line and escapes.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fixture.h"
#include "tables/table_config.h"

namespace Pellon {
namespace {

using engine::Channel;

std::string Cell(std::string_view type, int row) {
  if (type == "int") return std::to_string(row + 1);
  if (type == "float") return "1.5";
  if (type == "vector3") return "(1,2,3)";
  return "t" + std::to_string(row) + "\\n";
}

// Cells a strict hook reads get a valid text in place of the generic one; a column that a
// hook indexes uniquely varies by row like the key.
const std::map<std::pair<std::string_view, std::string_view>, std::string> kStrictCells = {
    {{"BattleField", "Coordinate"}, "1,2"},
    {{"Chat", "RecordingTime"}, "1,2"},
    {{"Chat", "CharacterUpperLimit"}, "1,2"},
    {{"Audio", "EventID"}, "7"},
};
const std::set<std::pair<std::string_view, std::string_view>> kPerRowCells = {{"Chat", "ChannelType"}};

std::string CellOf(const TableCatalogEntry& e, const TableColumnInfo& c, int row) {
  auto it = kStrictCells.find({e.file, c.name});
  if (it != kStrictCells.end()) return it->second;
  bool perRow = c.name == e.keyColumn || kPerRowCells.count({e.file, c.name});
  return Cell(c.type, perRow ? row : 0);
}

std::string Synthesise(const TableCatalogEntry& e) {
  std::string names, types;
  for (auto& c : e.columns) {
    names += std::string(c.name) + "\t";
    types += std::string(c.type) + "\t";
  }
  names += "ExtraInt\tExtraText\tExtraOdd";
  types += "int\tstring\tdecimal";
  std::string text = names + "\n" + types + "\n" + names + "\n";
  for (int row : {0, 1, 1}) {  // the third row repeats the second's key
    for (auto& c : e.columns) text += CellOf(e, c, row) + "\t";
    text += "5\tx\ty" + std::string(row == 1 ? "\r\n" : "\n");
  }
  return text;
}

class CatalogTest : public tables_test::TableFixture, public ::testing::WithParamInterface<TableCatalogEntry> {};

TEST_P(CatalogTest, ParsesASynthesisedFile) {
  const auto& e = GetParam();
  e.parseText(Synthesise(e));
  EXPECT_EQ(e.count(), 2) << console().Dump();
  EXPECT_EQ(console().Count(Channel::Error), 1) << console().Dump();
  EXPECT_TRUE(console().Has(Channel::Error, "already exists")) << console().Dump();
  std::vector<std::string> want;
  if (e.event) want.push_back("TableComplete:" + std::string(e.file));
  EXPECT_EQ(events, want);
}

INSTANTIATE_TEST_SUITE_P(AllTables, CatalogTest, ::testing::ValuesIn(TableCatalog().begin(), TableCatalog().end()),
                         [](const auto& info) { return std::string(info.param.file); });

TEST(Catalog, EveryTableOnceAndTheListsAsDeclared) {
  std::set<std::string_view> files;
  int none = 0;
  for (auto& e : TableCatalog()) {
    EXPECT_TRUE(files.insert(e.file).second) << e.file;
    none += e.list == "none";
  }
  EXPECT_EQ(files.size(), 234u);
  EXPECT_EQ(none, 13);
}

}  // namespace
}  // namespace Pellon
