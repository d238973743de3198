// Stage object tables (entity bindings, the model and name-plate family over the stage model
// lookup) and the kingdom tables with their derived arrays.
#include <gtest/gtest.h>

#include <map>

#include "fixture.h"
#include "tables/td_kingdom.h"
#include "tables/td_army.h"
#include "tables/td_dungeons.h"
#include "tables/td_hero.h"
#include "tables/td_kingdom.h"
#include "tables/td_language_table.h"
#include "tables/td_stage_objects.h"
#include "tables/td_walk_stage_objects.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// Checks two groups of tables: stage objects, which bind ids to entity classes and resolve models
// and names through other tables, and kingdom tables, which build arrays from packed cells. The
// fixture records each binding as a parse makes it, so the order in which tables are parsed
// decides which class an id gets. Model queries follow ObjectType and ObjectId into the hero, army
// or build NPC tables, which therefore have to be loaded before the query. The kingdom tests look
// mostly at how empty, short and unreadable pieces are treated, as this differs from table to
// table.
class StageObjectTest : public tables_test::TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    // As the object layer binds: the first class of an id stays.
    EntityBinder::Install([this](int32_t id, EntityClass cls) { bound.try_emplace(id, cls); });
  }
  // Keyed by object id and filled while the tables parse. The rule that the first class stays is
  // applied by try_emplace in the callback, so a parse may report the same id again without
  // changing the entry.
  std::map<int32_t, EntityClass> bound;
};

// Holds the column header only. Each use copies it before adding rows, which keeps the rows of one
// test out of the next.
const TableText kBuildNpc{{"Id", "int"}, {"ModelName", "string"}, {"Type", "int"}};
const TableText kTrap{{"Id", "int"}, {"ObjectType", "int"}, {"ObjectId", "int"}};

TEST_F(StageObjectTest, BuildNpcBindsByTypeAndTheFirstParsedTableWins) {
  TDBuildNpcTable::ParseText(TableText(kBuildNpc)
                                 .Row({"1", "m0", "0"})
                                 .Row({"2", "m1", "1"})
                                 .Row({"3", "m2", "2"})
                                 .Row({"4", "m3", "3"})
                                 .Row({"5", "m4", "-1"})
                                 .str());
  // Type 1 gives GodStoneEntity and type 2 gives TrapEntity. The other values tried, 0, 3 and -1,
  // all fall back to BuildNpcEntity.
  EXPECT_EQ(bound, (std::map<int32_t, EntityClass>{{1, EntityClass::BuildNpcEntity},
                                                   {2, EntityClass::GodStoneEntity},
                                                   {3, EntityClass::TrapEntity},
                                                   {4, EntityClass::BuildNpcEntity},
                                                   {5, EntityClass::BuildNpcEntity}}));
  // Traps bind their ObjectId and not their own Id, so rows 70 and 71 report the ids 2 and 9. Id 2
  // already has a class from the table parsed before.
  TDTrapTable::ParseText(TableText(kTrap).Row({"70", "3", "2"}).Row({"71", "3", "9"}).str());
  EXPECT_EQ(bound.at(2), EntityClass::GodStoneEntity);  // the BuildNpc binding stays
  EXPECT_EQ(bound.at(9), EntityClass::TrapEntity);

  // A duplicate trigger is dropped from the table but still binds its object id.
  TDTriggerTable::ParseText(TableText({{"Id", "int"}, {"ObjectId", "int"}})
                                .Row({"1", "109001001"})
                                .Row({"1", "31"})
                                .Row({"2", "32"})
                                .str());
  EXPECT_EQ(TDTriggerTable::count(), 2);
  EXPECT_EQ(bound.at(31), EntityClass::TriggerEntity);
  // Row 1 kept the object id of its first occurrence, 109001001, and answers true. Row 2 with
  // object 32 answers false, and so does the missing row 3, which also logs a line.
  EXPECT_TRUE(TDTriggerTable::GetNotEqualRatioScale(1));
  EXPECT_FALSE(TDTriggerTable::GetNotEqualRatioScale(2));
  EXPECT_FALSE(TDTriggerTable::GetNotEqualRatioScale(3));
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 3 in TDTrigger"));

  TDTransferTable::ParseText(TableText({{"Id", "int"}, {"ObjectId", "int"}}).Row({"1", "41"}).str());
  EXPECT_EQ(bound.at(41), EntityClass::TransferEntity);
}

TEST_F(StageObjectTest, ModelAndNamePlateFamily) {
  TDHeroProTable::ParseText(TableText({{"Id", "int"}, {"ModelName", "string"}, {"MoveAudioId", "string"},
                                       {"ApperAudioId", "string"}, {"ActionVoice", "string"}})
                                 .Row({"11", "hero_m", "1", "2", "3"})
                                 .str());
  // Instance 21 leads on to prototype 11, while instance 22 names prototype 99, which does not
  // exist.
  TDHeroInstTable::ParseText(TableText({{"Id", "int"}, {"Prototype", "int"}}).Row({"21", "11"}).Row({"22", "99"}).str());
  // An army prototype carries two models, and the ObjectType of the row that refers to it decides
  // which one is used.
  TDArmyProTable::ParseText(TableText({{"Id", "int"}, {"ModelName", "string"}, {"EnemyModelName", "string"},
                                       {"MoveAudioId", "string"}})
                                .Row({"31", "army_m", "enemy_m", "1"})
                                .str());
  TDBuildNpcTable::ParseText(TableText(kBuildNpc).Row({"41", "npc_m", "0"}).str());
  TDLanguageTable::AddRow("Fort_Top", "Fort");
  TDLanguageTable::AddRow("Field_Top", "Field");
  TDLanguageTable::AddRow("Gate_Title", "Gate");
  const TableText ref({{"Id", "int"}, {"ObjectType", "int"}, {"ObjectId", "int"}});
  // ObjectType 1 names the hero prototype directly. ObjectType 4 goes through a hero instance
  // first, so 21 leads to 11 and then to "hero_m".
  TDTrapTable::ParseText(TableText(ref).Row({"1", "1", "11"}).Row({"2", "4", "21"}).Row({"3", "4", "22"}).str());
  // Both rows point at army 31, but ObjectType 6 is not a known kind, so the second gives an empty
  // model although the army exists.
  TDStrongHoldTable::ParseText(TableText({{"Id", "int"}, {"ObjectType", "int"}, {"ObjectId", "int"}, {"TopName", "string"}})
                                   .Row({"1", "2", "31", "Fort_Top"})
                                   .Row({"2", "6", "31", ""})
                                   .str());
  TDUnlockTable::ParseText(TableText({{"Id", "int"}, {"ObjectType", "int"}, {"ObjectId", "int"}, {"TitleName", "string"}})
                               .Row({"1", "5", "31", "Gate_Title"})
                               .Row({"2", "5", "31", "No_Such_Key"})
                               .str());
  TDInformationProTable::ParseText(TableText(ref).Row({"1", "3", "41"}).str());
  // The object pair gives the normal model, and OccupyObjectId gives the occupied one under the
  // same ObjectType. Row 1 names army 32 there, which is missing, while row 2 uses NPC 41 for
  // both.
  TDResourceFieldTable::ParseText(TableText({{"Id", "int"},
                                             {"ItemId", "int"},
                                             {"ObjectType", "int"},
                                             {"ObjectId", "int"},
                                             {"OccupyObjectId", "int"},
                                             {"TopName", "string"}})
                                      .Row({"1", "500", "2", "31", "32", "Field_Top"})
                                      .Row({"2", "500", "3", "41", "41", ""})
                                      .str());
  // The row has two pairs that lead to different models. The view pair 3, 41 gives "npc_m" and the
  // object pair 1, 11 would give "hero_m", so the result shows which pair is read.
  TDRecruitTable::ParseText(TableText({{"Id", "int"}, {"ViewType", "int"}, {"ViewId", "int"}, {"ObjectType", "int"}, {"ObjectId", "int"}})
                                .Row({"1", "3", "41", "1", "11"})
                                .str());
  TDTriggerTable::ParseText(TableText({{"Id", "int"}, {"ObjectId", "int"}}).Row({"1", "109001001"}).str());
  TDTransferTable::ParseText(TableText({{"Id", "int"}, {"ObjectId", "int"}}).Row({"1", "-7"}).str());
  // Drops the lines left by the parses, so the error count below covers the queries alone.
  console().Clear();

  // The queries share one signature, an id in and a string out, so plain function pointers let a
  // single loop run all of them.
  struct Case {
    const char* query;
    std::string (*fn)(int32_t);
    int32_t id;
    std::string want;
  } cases[] = {
      {"Trap hero prototype", &TDTrapTable::GetModel, 1, "hero_m"},
      {"Trap hero instance", &TDTrapTable::GetModel, 2, "hero_m"},
      {"Trap instance of a missing prototype", &TDTrapTable::GetModel, 3, ""},
      {"StrongHold army prototype", &TDStrongHoldTable::GetModel, 1, "army_m"},
      {"StrongHold unknown type", &TDStrongHoldTable::GetModel, 2, ""},
      {"Unlock enemy model", &TDUnlockTable::GetModel, 1, "enemy_m"},
      {"InformationPro build NPC", &TDInformationProTable::GetModel, 1, "npc_m"},
      {"ResourceField model", &TDResourceFieldTable::GetModel, 1, "army_m"},
      {"ResourceField occupied model (missing army 32)", &TDResourceFieldTable::GetOccupyModel, 1, ""},
      {"ResourceField occupied model", &TDResourceFieldTable::GetOccupyModel, 2, "npc_m"},
      {"Recruit view pair", &TDRecruitTable::GetModel, 1, "npc_m"},
      {"Trigger object id", &TDTriggerTable::GetModel, 1, "109001001"},
      {"Transfer object id", &TDTransferTable::GetModel, 1, "-7"},
      {"StrongHold name", &TDStrongHoldTable::GetNpcName, 1, "Fort"},
      {"StrongHold empty name key", &TDStrongHoldTable::GetNpcName, 2, ""},
      {"Unlock name", &TDUnlockTable::GetNpcName, 1, "Gate"},
      {"Unlock name key the language lacks", &TDUnlockTable::GetNpcName, 2, "No_Such_Key"},
      {"ResourceField name", &TDResourceFieldTable::GetNpcName, 1, "Field"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.fn(c.id), c.want) << c.query;
  // Only the two broken references are logged. The unknown ObjectType, the empty name key and the
  // key without a text give their results without an error line.
  EXPECT_EQ(console().Count(Channel::Error), 2) << console().Dump();  // hero prototype 99, army prototype 32
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 99 in TDHeroPro"));

  // A missing row: "" and one line of the queried table.
  for (auto fn : {&TDTrapTable::GetModel, &TDUnlockTable::GetNpcName, &TDRecruitTable::GetModel}) EXPECT_EQ(fn(77), "");
  // The line names the table that was asked and not one of the tables its rows refer to.
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 77 in TDTrap"));
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 77 in TDUnlock"));
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 77 in TDRecruit"));

  // Both rows have ItemId 500, and the first in the file is returned.
  EXPECT_EQ(TDResourceFieldTable::GetResFieldData(500)->id(), 1);
  EXPECT_EQ(TDResourceFieldTable::GetResFieldData(501), nullptr);
}

class KingdomTest : public tables_test::TableFixture {};

TEST_F(KingdomTest, LineUpArraysSkipEmptySlotsAndStayPaired) {
  // Each row holds five slots, each an army id with its position. In row 1, slot 1 has id 0 and
  // slot 3 has id -1, so both are dropped even though their positions are filled in.
  TDKingdomLineSpecialTable::ParseText(TableText({{"Id", "int"},
                                                  {"ArmyId1", "int"}, {"Pos1", "string"},
                                                  {"ArmyId2", "int"}, {"Pos2", "string"},
                                                  {"ArmyId3", "int"}, {"Pos3", "string"},
                                                  {"ArmyId4", "int"}, {"Pos4", "string"},
                                                  {"ArmyId5", "int"}, {"Pos5", "string"}})
                                           .Row({"1", "0", "1,1", "5", "3.5,-2", "-1", "9,9", "9", "", "0", ""})
                                           .Row({"2", "0", "", "0", "", "0", "", "0", "", "0", ""})
                                           .Row({"3", "1", "7", "2", "a,4", "0", "", "0", "", "0", ""})
                                           .str());
  auto row = TDKingdomLineSpecialTable::GetData(1);
  // Either accessor must build both lists, or the ids would depend on which one a caller happened
  // to use first.
  const auto& pos = row->posList();  // read first: builds the ids too
  EXPECT_EQ(row->idList(), (std::vector<int32_t>{5, 9}));
  // Slot 4 has army 9 and an empty position, which becomes (0, 0) and is not skipped. Entry i of
  // one list therefore always belongs to entry i of the other.
  EXPECT_EQ(pos, (std::vector<engine::Vector2>{{3.5f, -2}, {0, 0}}));
  auto empty = TDKingdomLineSpecialTable::GetData(2);
  EXPECT_TRUE(empty->idList().empty());
  // Comparing addresses shows that repeated calls hand out one kept list, also when the row has no
  // armies.
  EXPECT_EQ(&empty->idList(), &empty->idList());
  // "7" lacks its second number and gives (7, 0), while "a,4" has an unreadable first one and
  // gives (0, 4).
  EXPECT_EQ(TDKingdomLineSpecialTable::GetData(3)->posList(), (std::vector<engine::Vector2>{{7, 0}, {0, 4}}));
}

TEST_F(KingdomTest, MonsterIdsComeFromTheDungeonTeamOnce) {
  TDDungeonTeamTable::ParseText(TableText({{"Id", "int"}, {"MonsterModle", "string"}})
                                    .Row({"1", "11,,13"})
                                    .Row({"2", ""})
                                    .str());
  // Row 5 refers to a team with monsters, row 6 to a team with an empty cell, and row 7 to a team
  // that does not exist.
  TDKingdomMonsterTable::ParseText(TableText({{"Id", "int"}, {"DungeonId", "int"}})
                                       .Row({"5", "1"})
                                       .Row({"6", "2"})
                                       .Row({"7", "404"})
                                       .str());
  EXPECT_EQ(TDKingdomMonsterTable::GetFirstTdData()->id(), 5);
  // The empty piece in "11,,13" stays in the list as 0, so a reader of the ids has to expect
  // zeros.
  EXPECT_EQ(TDKingdomMonsterTable::GetData(5)->monsterIds(), (std::vector<int32_t>{11, 0, 13}));
  EXPECT_TRUE(TDKingdomMonsterTable::GetData(6)->monsterIds().empty());
  EXPECT_FALSE(console().Has(Channel::Error, "Can't find key"));
  auto missing = TDKingdomMonsterTable::GetData(7);
  EXPECT_TRUE(missing->monsterIds().empty());
  // The second read must not search again. The empty result of the failed lookup is remembered,
  // and so the error count below stays at 1.
  EXPECT_TRUE(missing->monsterIds().empty());
  EXPECT_EQ(console().Count(Channel::Error), 1);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 404 in TDDungeonTeam"));

  TDKingdomMonsterTable::ParseText(TableText({{"Id", "int"}}).str());
  // With no rows there is no first one, and the call throws instead of returning null, so a caller
  // needs at least one row loaded or has to catch the exception.
  EXPECT_THROW(TDKingdomMonsterTable::GetFirstTdData(), std::out_of_range);
}

TEST_F(KingdomTest, SitesUnlockPairsWeekDaysAndTheLineupDuplicate) {
  TDKingdomMonsterSiteTable::ParseText(
      TableText({{"Id", "int"}, {"Site", "string"}}).Row({"1", "1,2;;3.5,4;"}).Row({"2", "5"}).Row({"3", ""}).str());
  auto site = TDKingdomMonsterSiteTable::GetData(1);
  // In "1,2;;3.5,4;" the empty pieces in the middle and at the end are skipped, leaving two
  // positions.
  EXPECT_EQ(site->Positions(), (std::vector<engine::Vector2>{{1, 2}, {3.5f, 4}}));
  EXPECT_EQ(&site->Positions(), &site->Positions());
  // A piece with a single number fills x and leaves y at 0.
  EXPECT_EQ(TDKingdomMonsterSiteTable::GetData(2)->Positions(), (std::vector<engine::Vector2>{{5, 0}}));
  EXPECT_TRUE(TDKingdomMonsterSiteTable::GetData(3)->Positions().empty());

  // The cell needs exactly two pieces: one or three give 0 for both values. "x,3" passes that
  // test, so its unreadable id reads as 0 while the level 3 is kept.
  struct Relic {
    const char* cell;
    int32_t id, lv;
  } relics[] = {{"7,3", 7, 3}, {"7", 0, 0}, {"1,2,3", 0, 0}, {"", 0, 0}, {"x,3", 0, 3}};
  TableText relicText({{"Id", "int"}, {"UnlockCond", "string"}});
  // The case index serves as the row Id, so GetData(i) below returns the row built from case i.
  for (size_t i = 0; i < std::size(relics); ++i) relicText.Row({std::to_string(i), relics[i].cell});
  TDKingdomRelicTable::ParseText(relicText.str());
  for (size_t i = 0; i < std::size(relics); ++i) {
    auto r = TDKingdomRelicTable::GetData(static_cast<int32_t>(i));
    EXPECT_EQ(r->UnlockId(), relics[i].id) << relics[i].cell;
    EXPECT_EQ(r->UnlockLv(), relics[i].lv) << relics[i].cell;
  }

  // Empty pieces count as day 0 here, unlike in the site positions: "1;2;" gives 1, 2, 0. A wholly
  // empty cell still gives no days.
  struct Days {
    const char* cell;
    std::vector<int32_t> days;
  } days[] = {{"1;3;5", {1, 3, 5}}, {"1;;7", {1, 0, 7}}, {"1;2;", {1, 2, 0}}, {"", {}}};
  // This table is keyed by its Type column and has no Id column, so the case index goes into Type.
  TableText dayText({{"Type", "int"}, {"Days", "string"}});
  for (size_t i = 0; i < std::size(days); ++i) dayText.Row({std::to_string(i), days[i].cell});
  TDKingdomSearchTable::ParseText(dayText.str());
  for (size_t i = 0; i < std::size(days); ++i)
    EXPECT_EQ(TDKingdomSearchTable::GetData(static_cast<int32_t>(i))->OpneWeekDays(), days[i].days) << days[i].cell;

  TDKingdomLineupTable::ParseText(
      TableText({{"ArmyType", "int"}, {"Count", "int"}}).Row({"3", "1"}).Row({"3", "2"}).str());
  // ArmyType is the key here. The second row for type 3 is dropped, so the count stays 1, and the
  // logged line calls the key Id all the same.
  EXPECT_EQ(TDKingdomLineupTable::GetData(3)->count(), 1);
  EXPECT_TRUE(console().Has(Channel::Error, "Invaild,  TDKingdomLineupTable Id already exists 3"));
}

}  // namespace
}  // namespace Pellon
