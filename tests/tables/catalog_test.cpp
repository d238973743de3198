// Every schema entry parses a synthesised file: declared columns, undeclared ones of each type,
// a repeated key, a CRLF line and escapes.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "world_fixture.h"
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

// Cells whose strict load hooks reject the generic text: (file, column) -> cell of a row. The
// repeated row passes the load hooks too, so a column indexed uniquely takes the line instead.
std::optional<std::string> StrictCell(std::string_view file, std::string_view column, int row, int line) {
  static const std::map<std::pair<std::string_view, std::string_view>, std::string (*)(int, int)> k = {
      {{"HeroPro", "MoveAudioId"}, [](int, int) { return std::string("7"); }},
      {{"HeroPro", "ApperAudioId"}, [](int, int) { return std::string("8"); }},
      {{"HeroPro", "ActionVoice"}, [](int, int) { return std::string("9"); }},
      {{"ArmyPro", "MoveAudioId"}, [](int, int) { return std::string("7"); }},
      {{"ArmyPosition", "Num"}, [](int, int l) { return std::to_string(l + 1); }},  // one row per (Group, Num)
      {{"RpgArmyPosition", "Num"}, [](int, int l) { return std::to_string(l + 1); }},
      {{"Buff", "Mutex"}, [](int, int) { return std::string("1,2,3"); }},
      {{"Skill", "Damage"}, [](int, int) { return std::string("1,2"); }},
      {{"SkillValueType", "Code"}, [](int, int l) { return "c" + std::to_string(l); }},
      {{"BattleField", "Coordinate"}, [](int, int) { return std::string("1,2"); }},
      {{"Chat", "RecordingTime"}, [](int, int) { return std::string("1,2"); }},
      {{"Chat", "CharacterUpperLimit"}, [](int, int) { return std::string("1,2"); }},
      {{"Chat", "ChannelType"}, [](int, int l) { return std::to_string(l); }},  // indexed uniquely
      {{"Audio", "EventID"}, [](int, int) { return std::string("7"); }},
      {{"RechargePlatform", "ShopId"}, [](int, int l) { return "s" + std::to_string(l); }},  // indexed uniquely
      {{"ActivityRuleSign", "RuleId"}, [](int, int l) { return std::to_string(l + 1); }},
      {{"LawSecretRelation", "LawSecretId"}, [](int, int l) { return std::to_string(l + 1); }},
      {{"StronggestLordPhase", "PoolId"}, [](int, int l) { return std::to_string(l + 1); }},
      {{"Dialogue", "TalkId"}, [](int, int l) { return std::to_string(l + 1); }},
  };
  auto it = k.find({file, column});
  if (it == k.end()) return std::nullopt;
  return it->second(row, line);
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
  for (int line = 0; line < 3; ++line) {
    const int row = line == 0 ? 0 : 1;
    for (auto& c : e.columns)
      text += StrictCell(e.file, c.name, row, line).value_or(Cell(c.type, c.name == e.keyColumn || c.type == "int" ? row : 0)) + "\t";
    text += "5\tx\ty" + std::string(row == 1 ? "\r\n" : "\n");
  }
  return text;
}

class CatalogTest : public tables_test::WorldTableFixture, public ::testing::WithParamInterface<TableCatalogEntry> {};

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

// The tables whose class has no HasData; every other table has it.
TEST(Catalog, HasDataOnlyWhereTheTableOffersIt) {
  const std::set<std::string_view> without = {
      // Units, lord and presentation.
      "AttributeTips", "Audio", "Bubble", "BuildNpc", "ChatPerformance", "CutsceneDialog", "Dialogue", "Effect",
      "Matching", "Quality", "Recruit", "ResetTime", "ResourceField", "Robot", "RoleEquipAttribute",
      "RoleEquipFormula", "RoleEquipQuality", "RoleEquipScheme", "RoleEquipSlot", "RoleEquipValue", "RoleLevelUp",
      "RoleName", "RpgMonster", "RpgNpc", "RpgPlayIndex", "RpgSceneEffect", "StrongHold", "TextureSize", "Transfer",
      "TreasureEquipSuit", "Unlock", "WallArmyBlood", "WallUnlock", "const", "marchNpcArmys",
      // Stage objects, dungeons, alliances and the arena.
      "AirWallNpc", "AllianceFlag", "AllianceGrade", "AlliancePurview", "ArenaReward", "Drop", "Explore",
      "Expression", "Fortress", "GodSpring", "GodStone",
      // The main city.
      "ArmyCure", "Building", "BuildingCg", "BuildingFunctionUnlock", "BuildingLevel", "CastleFunction",
      "CommandHallFunction", "CurrencyUnlock", "Decorate", "DecorateLevel", "FruitTree", "Function",
      "GoldRoomFunction", "HallAnimation", "HospitalFunction", "Queue", "Spells", "SpellsSkill",
      "WarehouseFunction",
      // Events and economy.
      "AcceleratedValue", "ItemChannels", "MaterialChannels", "MaterialQuality", "PowerTimes", "Proactive",
      "ResourcePlundering"};
  std::set<std::string_view> files;
  for (auto& e : TableCatalog()) {
    files.insert(e.file);
    EXPECT_EQ(e.hasData, !without.contains(e.file)) << e.file;
  }
  for (auto f : without) EXPECT_TRUE(files.contains(f)) << f << " is no table";
}

}  // namespace
}  // namespace Pellon
