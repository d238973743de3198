// Equipment tables: the level scans, material and attribute lists, decomposition, menus and
// treasure equipment.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <stdexcept>

#include "world_fixture.h"
#include "tables/td_equipment.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// Checks how equipment rows are searched by id and level, and how lists are built from text cells
// or from numbered columns. The lists differ in strictness: an incomplete material entry makes the
// call throw, while a bad part of a treasure list becomes 0. They also differ in which ids they
// drop, as the decomposition skips negative ids that the menu keeps. Each test replaces the rows
// of the tables it uses through ParseText, so none depends on the rows of another.
class EquipTest : public tables_test::WorldTableFixture {};

TEST_F(EquipTest, LevelScansOverTheWorldFile) {
  // Equipment 100 has levels 1 to 5, upgradable at 2 and 4; 200 only negative levels; 300 is
  // listed from its level 3 down.
  TDEquipTable::ParseText(tables_test::WorldTable("equip"));
  ASSERT_EQ(TDEquipTable::count(), 9) << console().Dump();
  // One load raises one completion event, and nothing else is in the list at this point.
  EXPECT_EQ(events, (std::vector<std::string>{"TableComplete:Equip"}));

  // Turns a missing row into 0, so that rows, levels, qualities and counts fit one table of plain
  // numbers.
  auto idOf = [](const TDEquipTable::RowPtr& r) { return r ? r->id() : 0; };
  // The compose cases look for the nearest upgradable level above the given one: 1 leads to 2, 3
  // to 4, and 5 to nothing. The limit cases give 0 for equipment 200 because its negative levels
  // and qualities never exceed that floor, so 0 can mean an unknown id as well.
  struct Case {
    const char* what;
    int32_t got, want;
  } cases[] = {
      {"compose at 3 is level 4", idOf(TDEquipTable::GetComposeTDEquip(100, 3)), 4},
      {"compose at 1 is level 2", idOf(TDEquipTable::GetComposeTDEquip(100, 1)), 2},
      {"compose at 5 is none", idOf(TDEquipTable::GetComposeTDEquip(100, 5)), 0},
      {"max upgrade at 3", TDEquipTable::GetMaxUpgradeLevel(100, 3), 4},
      {"max upgrade at 5", TDEquipTable::GetMaxUpgradeLevel(100, 5), 0},
      {"max upgrade of unknown", TDEquipTable::GetMaxUpgradeLevel(999, 0), 0},
      {"limit level", TDEquipTable::GetLimitLevel(100), 5},
      {"limit quality", TDEquipTable::GetLimitQuality(100), 4},
      {"limit level of unknown", TDEquipTable::GetLimitLevel(999), 0},
      {"limit quality of unknown", TDEquipTable::GetLimitQuality(999), 0},
      {"limit level of negative levels", TDEquipTable::GetLimitLevel(200), 0},
      {"limit quality of negative qualities", TDEquipTable::GetLimitQuality(200), 0},
      {"first row whatever its level", idOf(TDEquipTable::GetTDEquip(300)), 8},
      {"row by level", idOf(TDEquipTable::GetTDEquip(300, 1)), 9},
      {"row by missing level", idOf(TDEquipTable::GetTDEquip(100, 6)), 0},
      {"rows of 100", static_cast<int32_t>(TDEquipTable::GetTDEquips(100).size()), 5},
      {"rows of unknown", static_cast<int32_t>(TDEquipTable::GetTDEquips(999).size()), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  auto all = TDEquipTable::GetTDEquips(100);
  // The rows of equipment 100 come in rising level order, so index 0 holds level 1 and index 4
  // level 5.
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->equipLevel(), static_cast<int32_t>(i + 1));
  EXPECT_TRUE(TDEquipTable::GetData(2)->IsUpQuality());
  EXPECT_FALSE(TDEquipTable::GetData(3)->IsUpQuality());
  // The cases above include unknown ids and levels, so this also shows that a miss in these scans
  // logs nothing.
  EXPECT_EQ(console().Count(Channel::Error), 0) << console().Dump();
}

TEST_F(EquipTest, MaterialAndAttributeEntries) {
  using Pairs = std::vector<std::pair<int32_t, int32_t>>;
  // A number that can't be read becomes 0, as in "x,5", but an entry with fewer than two parts
  // fails the whole list. "1001" and the empty piece in ";;" therefore throw, while an entirely
  // empty cell is a valid empty list.
  struct Case {
    const char* cell;
    std::optional<Pairs> want;  // nullopt: the list fails
  } cases[] = {
      {"1001,5;1002,3", Pairs{{1001, 5}, {1002, 3}}},
      {"1001,5,9", Pairs{{1001, 5}}},  // parts after the second are ignored
      {"", Pairs{}},
      {"x,5", Pairs{{0, 5}}},
      {"1001,5;", std::nullopt},  // the empty piece after the trailing ";"
      {"1001,5;;1002,3", std::nullopt},
      {"1001", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    // The same cell goes into both columns, because materials and attributes have to follow the
    // same splitting rules.
    TDEquipTable::ParseText(TableText({{"Id", "int"}, {"Material", "string"}, {"EquipAttribute", "string"}})
                                .Row({"1", c.cell, c.cell})
                                .str());
    auto row = TDEquipTable::GetData(1);
    ASSERT_TRUE(row);
    // Parsing accepts these cells and the row exists. The failure comes when the list is first
    // requested.
    if (!c.want) {
      // Every call fails alike: nothing half-built is kept for a later call.
      EXPECT_THROW(row->Materials(), std::out_of_range);
      EXPECT_THROW(row->Materials(), std::out_of_range);
      EXPECT_THROW(row->EquipAttributes(), std::out_of_range);
      // The log line names the row id and the column, which is what leads back to the faulty cell.
      EXPECT_TRUE(console().Has(Channel::Error, "TDEquip 1: Material entry")) << console().Dump();
      continue;
    }
    Pairs materials, attributes;
    for (const auto& m : row->Materials()) materials.emplace_back(m.MaterialId, m.NeedNum);
    for (const auto& a : row->EquipAttributes()) {
      attributes.emplace_back(a.attrId, a.attrValue);
      EXPECT_FALSE(a.isDValue);
    }
    EXPECT_EQ(materials, *c.want);
    EXPECT_EQ(attributes, *c.want);
    // Both calls must refer to the same stored list, so equal addresses are required and not just
    // equal content.
    EXPECT_EQ(&row->Materials(), &row->Materials());  // built once
  }
}

TEST_F(EquipTest, AttrsIsASnapshotOfTheShortArraysAtItsFirstRead) {
  // Only Id is given, so the checks on row 1 show the defaults of absent columns: zeros and an
  // Attrs list of six entries.
  TDEquipTable::ParseText(TableText({{"Id", "int"}}).Row({"1"}).Row({"2"}).str());
  auto fresh = TDEquipTable::GetData(1);
  EXPECT_EQ(fresh->Attrs(), (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(fresh->menuId(), 0);
  EXPECT_EQ(fresh->levelNeed(), 0);
  EXPECT_FALSE(fresh->IsComposeType());

  auto row = TDEquipTable::GetData(2);
  // These writes must come before the first Attrs() call on this row. Row 1 would not do, since
  // its Attrs have been read already.
  row->PotentialAttrs()[0] = 7;
  row->BasicAttrs()[2] = 9;
  // The potential values come first and the basic ones after them: index 0 of the former stays at
  // 0, and index 2 of the latter lands at 3 + 2 = 5.
  EXPECT_EQ(row->Attrs(), (std::vector<int32_t>{7, 0, 0, 0, 0, 9}));
  row->PotentialAttrs()[1] = 8;
  EXPECT_EQ(row->PotentialAttrs()[1], 8);
  // The late 8 is visible in the potential array but not here, because the combined list was fixed
  // by the read above.
  EXPECT_EQ(row->Attrs(), (std::vector<int32_t>{7, 0, 0, 0, 0, 9}));
}

TEST_F(EquipTest, DecompositionSkipsGroupsWithoutAResolvent) {
  // Groups with a Resolvent of 0 or -1 are dropped even though they have a Num. Group 4 stays
  // although its Prob is 0, so the resolvent id decides and not the probability.
  TDEquipDeCompTable::ParseText(TableText({{"EquipId", "int"},
                                           {"Resolvent1", "int"}, {"Num1", "int"}, {"Prob1", "int"},
                                           {"Resolvent2", "int"}, {"Num2", "int"}, {"Prob2", "int"},
                                           {"Resolvent3", "int"}, {"Num3", "int"}, {"Prob3", "int"},
                                           {"Resolvent4", "int"}, {"Num4", "int"}, {"Prob4", "int"}})
                                    .Row({"100", "0", "4", "50", "12", "3", "50", "-1", "9", "0", "15", "2", "0"})
                                    .Row({"100", "1", "1", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0"})
                                    .str());
  auto row = TDEquipDeCompTable::GetData(100);
  ASSERT_TRUE(row);
  std::vector<std::pair<int32_t, int32_t>> got;
  for (const auto& r : row->resolvents()) got.emplace_back(r.ResolventId, r.value);
  EXPECT_EQ(got, (std::vector<std::pair<int32_t, int32_t>>{{12, 3}, {15, 2}}));
  // Keyed by EquipId; the duplicate line keeps the pattern's wording.
  EXPECT_TRUE(console().Has(Channel::Error, "Invaild,  TDEquipDeCompTable Id already exists 100"));
  // The second line repeats EquipId 100. It is reported and dropped, and the values checked above
  // are those of the first line.
  EXPECT_EQ(TDEquipDeCompTable::count(), 1);
}

// Here -1 counts as a material, unlike a resolvent of -1 in the decomposition table. Just the 0 in
// the third place of row 2 is left out, together with its number 3.
TEST_F(EquipTest, MenuMaterialsKeepEveryNonZeroId) {
  TableText menu({{"Id", "int"}, {"MenuId", "int"},
                  {"Material1", "int"}, {"MaterialNum1", "int"}, {"Material2", "int"}, {"MaterialNum2", "int"},
                  {"Material3", "int"}, {"MaterialNum3", "int"}, {"Material4", "int"}, {"MaterialNum4", "int"},
                  {"Material5", "int"}, {"MaterialNum5", "int"}});
  menu.Row({"1", "50", "11", "1", "12", "2", "-1", "3", "14", "4", "15", "5"})
      .Row({"2", "60", "11", "1", "12", "2", "0", "3", "14", "4", "15", "5"})
      .Row({"3", "60", "99", "9", "0", "0", "0", "0", "0", "0", "0", "0"});
  TDEquipMenuTable::ParseText(menu.str());
  auto ids = [](const TDEquipMenuTable::RowPtr& r) {
    std::vector<int32_t> v;
    for (const auto& m : r->Materials()) v.push_back(m.MaterialId);
    return v;
  };
  EXPECT_EQ(ids(TDEquipMenuTable::GetTDEquipMenu(50)), (std::vector<int32_t>{11, 12, -1, 14, 15}));
  EXPECT_EQ(ids(TDEquipMenuTable::GetTDEquipMenu(60)), (std::vector<int32_t>{11, 12, 14, 15}));
  // Rows 2 and 3 share MenuId 60, and the first one in the text wins.
  EXPECT_EQ(TDEquipMenuTable::GetTDEquipMenu(60)->id(), 2);
  EXPECT_EQ(TDEquipMenuTable::GetTDEquipMenu(70), nullptr);
  // Index 2 is the entry with id -1. Its NeedNum of 3 shows that id and number stay paired.
  EXPECT_EQ(TDEquipMenuTable::GetTDEquipMenu(50)->Materials()[2].NeedNum, 3);
}

TEST_F(EquipTest, TreasureOccupationsAndSuitIds) {
  // Empty and unreadable parts become 0 and keep their place, so "5,x," has three entries. An
  // empty cell has none. Nothing throws here, in contrast to the material lists.
  struct Case {
    const char* cell;
    std::vector<int32_t> want;
  } cases[] = {{"1,,3", {1, 0, 3}}, {"", {}}, {"4", {4}}, {"5,x,", {5, 0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    // The same cell is read through the Occupation and the TreasureList column, as both must split
    // alike.
    TDTreasureEquipTable::ParseText(TableText({{"Id", "int"}, {"Occupation", "string"}}).Row({"1", c.cell}).str());
    TDTreasureEquipSuitTable::ParseText(
        TableText({{"Id", "int"}, {"TreasureList", "string"}}).Row({"1", c.cell}).str());
    EXPECT_EQ(TDTreasureEquipTable::GetData(1)->Occupations(), c.want);
    EXPECT_EQ(TDTreasureEquipSuitTable::GetData(1)->suitEquipIds(), c.want);
  }
  TDTreasureEquipProTable::ParseText(
      TableText({{"Id", "int"}, {"EquipId", "int"}, {"Prefix", "string"}}).Row({"3", "1", "Pre_A"}).str());
  // The row is found by its Id 3, not by its EquipId 1.
  EXPECT_EQ(TDTreasureEquipProTable::GetData(3)->prefix(), "Pre_A");
}

}  // namespace
}  // namespace Pellon
