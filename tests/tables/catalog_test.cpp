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

// Cells that a table parses strictly get a valid text; "#" stands for the row number.
const std::map<std::string, std::string, std::less<>> kStrictCells = {
    {"Buff.Mutex", "1,2,3"},
    {"Skill.Damage", "1,2"},
    {"SkillValueType.Code", "c#"},
};

std::string StrictCell(const TableCatalogEntry& e, std::string_view column, int row, std::string plain) {
  auto it = kStrictCells.find(std::string(e.file) + "." + std::string(column));
  if (it == kStrictCells.end()) return plain;
  std::string cell = it->second;
  if (auto hash = cell.find('#'); hash != std::string::npos) cell.replace(hash, 1, std::to_string(row));
  return cell;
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
    for (auto& c : e.columns)
      text += StrictCell(e, c.name, row, c.name == e.keyColumn ? Cell(c.type, row) : Cell(c.type, 0)) + "\t";
    text += "5\tx\ty" + std::string(row == 1 ? "\r\n" : "\n");
  }
  return text;
}

class CatalogTest : public tables_test::TableFixture, public ::testing::WithParamInterface<TableCatalogEntry> {};

TEST_P(CatalogTest, ParsesASynthesisedFile) {
  const auto& e = GetParam();
  e.parseText(Synthesise(e));
  // ResetTime keeps its rows by name only: its row list stays empty.
  EXPECT_EQ(e.count(), std::string_view(e.file) == "ResetTime" ? 0 : 2) << console().Dump();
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
