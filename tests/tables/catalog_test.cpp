// Every schema entry parses a synthesised file: declared columns, undeclared ones of each type,
// a repeated key, a CRLF line and escapes.
#include <gtest/gtest.h>

#include <map>
#include <optional>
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

// Cells whose strict load hooks reject the generic text: (file, column) -> cell of a row.
std::optional<std::string> StrictCell(std::string_view file, std::string_view column, int row) {
  static const std::map<std::pair<std::string_view, std::string_view>, std::string (*)(int)> k = {
      {{"HeroPro", "MoveAudioId"}, [](int) { return std::string("7"); }},
      {{"HeroPro", "ApperAudioId"}, [](int) { return std::string("8"); }},
      {{"HeroPro", "ActionVoice"}, [](int) { return std::string("9"); }},
      {{"ArmyPro", "MoveAudioId"}, [](int) { return std::string("7"); }},
      {{"ArmyPosition", "Num"}, [](int r) { return std::to_string(r + 1); }},  // one row per (Group, Num)
      {{"RpgArmyPosition", "Num"}, [](int r) { return std::to_string(r + 1); }},
      {{"Buff", "Mutex"}, [](int) { return std::string("1,2,3"); }},
      {{"Skill", "Damage"}, [](int) { return std::string("1,2"); }},
      {{"SkillValueType", "Code"}, [](int r) { return "c" + std::to_string(r); }},
      {{"BattleField", "Coordinate"}, [](int) { return std::string("1,2"); }},
      {{"Chat", "RecordingTime"}, [](int) { return std::string("1,2"); }},
      {{"Chat", "CharacterUpperLimit"}, [](int) { return std::string("1,2"); }},
      {{"Chat", "ChannelType"}, [](int r) { return std::to_string(r); }},  // indexed uniquely
      {{"Audio", "EventID"}, [](int) { return std::string("7"); }},
      {{"RechargePlatform", "ShopId"}, [](int r) { return "s" + std::to_string(r); }},  // indexed uniquely
  };
  auto it = k.find({file, column});
  if (it == k.end()) return std::nullopt;
  return it->second(row);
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
  // The third row repeats the second; the first differs in every int cell, so a second
  // unique key (a talk id, say) does not clash.
  for (int row : {0, 1, 1}) {
    for (auto& c : e.columns)
      text += StrictCell(e.file, c.name, row).value_or(Cell(c.type, c.name == e.keyColumn || c.type == "int" ? row : 0)) + "\t";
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
