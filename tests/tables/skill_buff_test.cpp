// Skill, skill value-type and buff/effect tables: the cells the battle's configuration reads.
#include <gtest/gtest.h>

#include "world_fixture.h"
#include "tables/td_buff.h"
#include "tables/td_skill.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// Checks how skill and buff rows split their packed text cells and what happens when a cell is
// malformed. A bad Damage, Mutex or Code cell throws TableParseError and ends the parse, leaving
// the rows read before it in the table, while a bad OffsetPos piece just reads as 0. A completion
// event marks a finished parse, so the failure tests look for its absence. The tables are static
// and are parsed again within a loop, so each pass relies on the parse replacing the earlier rows.
class SkillBuffTablesTest : public tables_test::WorldTableFixture {};

TableText SkillText() {
  return TableText({{"Id", "int"}, {"Behavior", "string"}, {"Damage", "string"}, {"SkillIntro", "string"}});
}

TEST_F(SkillBuffTablesTest, DamageSplitsIntoValueTypesAndCooldown) {
  // Each case gives a Damage cell, the value pairs expected from it and the cooldown. In
  // "54,1500;1,120" the pair of type 54 becomes the cooldown 1500 and does not appear among the
  // value types.
  struct Case {
    std::string damage;
    std::vector<std::pair<int32_t, int32_t>> values;
    int32_t cd;
  } cases[] = {
      {"54,1500;1,120", {{1, 120}}, 1500},
      {"", {}, 0},
      {"0,5;2,300", {{2, 300}}, 0},       // a type below 1 is skipped, its value unread
      {"-1;3,7", {{3, 7}}, 0},            // ... even when the value is missing
      {"3,7;1,2", {{3, 7}, {1, 2}}, 0},   // text order
      {" 4 , -9 ", {{4, -9}}, 0},
  };
  for (const auto& c : cases) {
    // Every pass uses Id 1 again, so the row read below reflects the current case only if the
    // parse drops the earlier one.
    TDSkillTable::ParseText(SkillText().Row({"1", "tree", c.damage, ""}).str());
    auto row = TDSkillTable::GetData(1);
    ASSERT_TRUE(row) << c.damage;
    EXPECT_EQ(row->valueTypes(), c.values) << c.damage;
    EXPECT_EQ(row->cd(), c.cd) << c.damage;
  }
}

TEST_F(SkillBuffTablesTest, MalformedDamageStopsTheParseAtItsRowNamingIdAndField) {
  // In order: an empty value, no value at all, an unreadable type, an empty pair between
  // semicolons, a type given twice, and an unreadable value. A missing value is an error here
  // because the type is 1 or above.
  for (std::string bad : {"1,", "1", "x,2", "1,2;;3,4", "1,2;1,3", "1,abc"}) {
    // Without this, messages and events from the previous case could satisfy or spoil the checks
    // of the current one.
    console().Clear();
    events.clear();
    const auto text = SkillText().Row({"1", "a", "2,5", ""}).Row({"7", "b", bad, ""}).Row({"8", "c", "", ""}).str();
    EXPECT_THROW(TDSkillTable::ParseText(text), TableParseError) << bad;
    EXPECT_TRUE(console().Has(Channel::Error, "column Damage: parse stopped: TDSkill 7: Damage")) << bad;
    // The row is already in the table when its Damage cell fails, so after a throw the table holds
    // row 7 but not row 8.
    EXPECT_TRUE(TDSkillTable::HasData(7)) << bad;
    EXPECT_FALSE(TDSkillTable::HasData(8)) << bad;
    EXPECT_FALSE(console().Has(Channel::Plain, "Parse Success TDSkill")) << bad;
    EXPECT_TRUE(events.empty()) << bad;
  }
}

TEST_F(SkillBuffTablesTest, SkillIntroListsAndMessages) {
  TDSkillTable::ParseText(SkillText().Row({"1", "t", "", "a,b,,c"}).Row({"2", "t", "", ""}).Row({"1", "u", "", ""}).str());
  // The empty piece between the two commas is kept as an empty string, so the positions of the
  // later pieces hold.
  EXPECT_EQ(*TDSkillTable::GetData(1)->SkillIntroList(), (std::vector<std::string>{"a", "b", "", "c"}));
  // An empty cell gives a null list and not an empty one, so a caller must test the pointer before
  // using it.
  EXPECT_EQ(TDSkillTable::GetData(2)->SkillIntroList(), nullptr);
  EXPECT_EQ(TDSkillTable::GetData(2)->SkillIntroList2(), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "Invaild,  TDSkillTable Id already exists 1"));
  EXPECT_TRUE(console().Has(Channel::Plain, "Parse Success TDSkill"));
  EXPECT_EQ(TDSkillTable::GetData(9), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 9 in TDSkill"));
  // The dropped duplicate does not stop the parse, which still finishes and sends its one event.
  EXPECT_EQ(events, (std::vector<std::string>{"TableComplete:Skill"}));
}

TableText ValueTypeText() { return TableText({{"Id", "int"}, {"Code", "string"}, {"Type", "int"}}); }

TEST_F(SkillBuffTablesTest, ValueTypesByIdAndByCode) {
  TDSkillValueTypeTable::ParseText(ValueTypeText().Row({"1", "Atk", "1"}).Row({"2", "AtkPer", "2"}).str());
  // The explicit string_view selects the lookup by Code, while a plain number selects the one by
  // Id.
  EXPECT_EQ(TDSkillValueTypeTable::GetData(std::string_view("AtkPer"))->id(), 2);
  console().Clear();
  EXPECT_EQ(TDSkillValueTypeTable::GetData(std::string_view("Nope")), nullptr);
  // A miss by Code is silent, whereas the miss by Id below logs a line.
  EXPECT_EQ(console().Count(Channel::Error), 0);
  EXPECT_EQ(TDSkillValueTypeTable::GetData(5), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 5 in TDSkillValueType"));
  EXPECT_EQ(events, (std::vector<std::string>{"TableComplete:SkillValueType"}));
}

TEST_F(SkillBuffTablesTest, RepeatedOrEmptyCodeStopsTheValueTypeParse) {
  // Row 2 first repeats the code of row 1 and then leaves it empty. Either way the parse stops
  // before row 3.
  for (std::string bad : {"Atk", ""}) {
    const auto text = ValueTypeText().Row({"1", "Atk", "1"}).Row({"2", bad, "1"}).Row({"3", "Def", "1"}).str();
    EXPECT_THROW(TDSkillValueTypeTable::ParseText(text), TableParseError);
    EXPECT_FALSE(TDSkillValueTypeTable::HasData(3));
  }
  // A reload starts the code index afresh.
  TDSkillValueTypeTable::ParseText(ValueTypeText().Row({"4", "Atk", "1"}).str());
  // The failed parses above had already read "Atk" from row 1. The same code is accepted again
  // here and leads to the new row 4.
  EXPECT_EQ(TDSkillValueTypeTable::GetData(std::string_view("Atk"))->id(), 4);
}

TableText BuffText() {
  return TableText({{"Id", "int"}, {"Behavior", "string"}, {"Mutex", "string"}, {"Status", "int"}});
}

TEST_F(SkillBuffTablesTest, MutexSplitsIntoStackingGroupAndPriority) {
  // The three pieces are the stacking value, the group and the priority, in that order. An empty
  // cell gives three zeros without an error, a fourth piece is ignored, and spaces and a leading
  // plus sign are accepted.
  struct Case {
    std::string mutex;
    int32_t s, g, p;
  } cases[] = {{"1,2,3", 1, 2, 3}, {"", 0, 0, 0}, {"4,5,6,7", 4, 5, 6}, {" -1 , 0 ,+2", -1, 0, 2}};
  for (const auto& c : cases) {
    TDBuffTable::ParseText(BuffText().Row({"3", "bt", c.mutex, "1"}).str());
    auto row = TDBuffTable::GetData(3);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->superposition(), c.s) << c.mutex;
    EXPECT_EQ(row->mutexGroup(), c.g) << c.mutex;
    EXPECT_EQ(row->priority(), c.p) << c.mutex;
  }
}

TEST_F(SkillBuffTablesTest, MalformedMutexStopsTheBuffParseAndKeepsWhatWasRead) {
  // The pieces are stored from left to right as they are read, so those before the bad one keep
  // their values. "1,,3" stores 1 and fails on the empty piece, leaving the group at 0. In
  // "1,2,99999999999" the last number does not fit in 32 bits, so the priority stays 0.
  struct Case {
    std::string mutex;
    int32_t s, g;
  } cases[] = {{"1,2", 1, 2}, {"1,,3", 1, 0}, {"x,1,2", 0, 0}, {"1,2,99999999999", 1, 2}};
  for (const auto& c : cases) {
    console().Clear();
    events.clear();
    const auto text = BuffText().Row({"1", "a", "1,1,1", "0"}).Row({"2", "b", c.mutex, "0"}).Row({"3", "c", "", "0"}).str();
    EXPECT_THROW(TDBuffTable::ParseText(text), TableParseError) << c.mutex;
    auto row = TDBuffTable::GetData(2);
    // The row must still exist after the throw, since the table keeps it with its partly filled
    // fields.
    ASSERT_TRUE(row) << c.mutex;
    EXPECT_EQ(row->superposition(), c.s) << c.mutex;
    EXPECT_EQ(row->mutexGroup(), c.g) << c.mutex;
    EXPECT_EQ(row->priority(), 0) << c.mutex;
    EXPECT_FALSE(TDBuffTable::HasData(3)) << c.mutex;
    EXPECT_TRUE(console().Has(Channel::Error, "Buff:5: column Mutex: parse stopped: TDBuff 2: Mutex")) << c.mutex;
    EXPECT_TRUE(events.empty()) << c.mutex;
  }
  // A row repeating an id is dropped but its Mutex is still checked.
  EXPECT_THROW(TDBuffTable::ParseText(BuffText().Row({"1", "a", "", "0"}).Row({"1", "b", "7", "0"}).str()),
               TableParseError);
}

TEST_F(SkillBuffTablesTest, QuickQueriesTakeTheFirstRowInFileOrder) {
  // The miss value is -1, both for a table without rows and for an unknown buff id.
  EXPECT_EQ(TDQuickBuffBehaviorTable::GetCondTypeByBuffId(5), -1);  // not loaded
  EXPECT_EQ(TDQuickEffectTable::GetBuffByBuffId(0), nullptr);
  TDQuickBuffBehaviorTable::ParseText(TableText({{"Id", "int"}, {"CondType", "int"}, {"BuffId", "int"}})
                                          .Row({"1", "7", "5"})
                                          .Row({"2", "8", "5"})
                                          .str());
  EXPECT_EQ(TDQuickBuffBehaviorTable::GetCondTypeByBuffId(5), 7);
  EXPECT_EQ(TDQuickBuffBehaviorTable::GetCondTypeByBuffId(6), -1);
  TDQuickEffectTable::ParseText(
      TableText({{"Id", "int"}, {"Buff", "int"}}).Row({"1", "4"}).Row({"2", ""}).Row({"3", "0"}).str());
  // Rows 2 and 3 both read as 0, and row 2 comes first in the file.
  EXPECT_EQ(TDQuickEffectTable::GetBuffByBuffId(0)->id(), 2);  // an empty int cell reads 0
  EXPECT_EQ(TDQuickEffectTable::GetBuffByBuffId(4)->id(), 1);
  EXPECT_EQ(TDQuickEffectTable::GetBuffByBuffId(9), nullptr);
  EXPECT_EQ(console().Count(Channel::Error), 0);
}

TEST_F(SkillBuffTablesTest, EffectOffsetPosReadsWithAndWithoutParentheses) {
  TDEffectTable::ParseText(TableText({{"Id", "int"}, {"OffsetPos", "string"}, {"Lifetime", "float"}})
                               .Row({"1", "(1.5,2,3)", "2"})
                               .Row({"2", "1.5,2,3", "0"})
                               .Row({"3", "4,5", "0"})
                               .Row({"4", "a,1,", "0"})
                               .str());
  EXPECT_EQ(TDEffectTable::GetData(1)->offsetPos(), engine::Vector3(1.5f, 2, 3));
  EXPECT_EQ(TDEffectTable::GetData(2)->offsetPos(), engine::Vector3(1.5f, 2, 3));
  // With only two pieces in the cell, the third coordinate stays 0.
  EXPECT_EQ(TDEffectTable::GetData(3)->offsetPos(), engine::Vector3(4, 5, 0));
  // In "a,1," the unreadable first piece and the empty last piece become 0, while the middle one
  // keeps its place as y. Nothing is thrown, unlike with Damage or Mutex.
  EXPECT_EQ(TDEffectTable::GetData(4)->offsetPos(), engine::Vector3(0, 1, 0));
  EXPECT_EQ(TDEffectTable::GetData(1)->lifetime(), 2.0f);
  TDEffectTable::ParseText(TableText({{"Id", "int"}}).Row({"1"}).str());
  // The new text has no OffsetPos column, so the offset falls back to zero and nothing of the
  // earlier row 1 survives the reload.
  EXPECT_EQ(TDEffectTable::GetData(1)->offsetPos(), engine::Vector3(0, 0, 0));
}

}  // namespace
}  // namespace Pellon
