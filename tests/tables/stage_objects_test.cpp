// Stage objects: drop groups flattened, bindings, god stones and fortress names.
#include <gtest/gtest.h>

#include "city_fixture.h"
#include "tables/td_hero.h"
#include "tables/td_army.h"
#include "tables/td_language_table.h"
#include "tables/td_walk_stage_objects.h"
#include "tables/td_stage_common.h"
#include "tables/td_stage_objects.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// Adds nothing to CityTableTest but a suite name of its own. The console and the bindings list are
// inherited, and the exact counts below hold only if both start empty for each test.
class CityStageObjectTest : public tables_test::CityTableTest {};

// Turns each drop into {itemID, count, weight} so a whole result can be compared in one go. The
// order is kept, so a comparison also checks the order in which groups were walked.
std::vector<std::vector<int32_t>> Items(int32_t group) {
  std::vector<std::vector<int32_t>> out;
  for (auto& d : TDDropTable::GetDropItem(group)) out.push_back({d.itemID, d.count, d.weight});
  return out;
}

TEST_F(CityStageObjectTest, DropGroupsFlattenBreadthFirstAndCyclesEnd) {
  // A row with RewardType 0 is a drop whose item id is DropId; with RewardType 1, DropId names
  // another group. So 10 leads to 20 and 20 to 30, 40 and 41 name each other, 50 names a group
  // without rows, and 60 names 30 twice.
  TDDropTable::ParseText(TableText({{"Id", "int"},
                                    {"GroupId", "int"},
                                    {"Order", "int"},
                                    {"RewardType", "int"},
                                    {"DropId", "int"},
                                    {"Number", "int"},
                                    {"Weight", "int"},
                                    {"ObjectId", "int"}})
                             .Row({"1", "10", "9", "0", "5001", "2", "30", "4205"})
                             .Row({"2", "10", "8", "1", "20", "0", "0", "0"})
                             .Row({"3", "10", "7", "0", "5002", "1", "10", "0"})
                             .Row({"4", "20", "0", "0", "6001", "7", "5", "0"})
                             .Row({"5", "20", "0", "1", "30", "0", "0", "0"})
                             .Row({"6", "30", "0", "0", "7001", "3", "1", "0"})
                             .Row({"7", "40", "0", "1", "41", "0", "0", "0"})
                             .Row({"8", "41", "0", "1", "40", "0", "0", "0"})
                             .Row({"9", "41", "0", "0", "8001", "1", "1", "0"})
                             .Row({"10", "50", "0", "1", "99", "0", "0", "0"})
                             .Row({"11", "60", "0", "1", "30", "0", "0", "0"})
                             .Row({"12", "60", "0", "1", "30", "0", "0", "0"})
                             .Row({"13", "70", "0", "1", "70", "0", "0", "0"})
                             .str());
  // Group 10 gives its own 5001 and 5002 first, although the link to group 20 stands between them.
  // Then come 6001 from 20 and 7001 from 30. A depth-first walk would put 6001 and 7001 ahead of
  // 5002.
  EXPECT_EQ(Items(10), (std::vector<std::vector<int32_t>>{{5001, 2, 30}, {5002, 1, 10}, {6001, 7, 5}, {7001, 3, 1}}));
  EXPECT_TRUE(Items(50).empty());
  // Reaching a group twice is not a cycle: its drops are listed once per link, and no error is
  // logged.
  EXPECT_EQ(Items(60), (std::vector<std::vector<int32_t>>{{7001, 3, 1}, {7001, 3, 1}}));
  // Has to stay ahead of the two cyclic groups, because the error count adds up over the test.
  EXPECT_EQ(console().Count(Channel::Error), 0);
  // From 40 to 41 and back to 40: the walk ends there, keeps the one real drop and logs one error.
  EXPECT_EQ(Items(40), (std::vector<std::vector<int32_t>>{{8001, 1, 1}}));
  EXPECT_EQ(console().Count(Channel::Error), 1);
  EXPECT_TRUE(Items(70).empty());  // names itself
  EXPECT_EQ(console().Count(Channel::Error), 2);

  auto group = TDDropTable::GetGroupList(10);
  // The link row counts here too: this is the raw group, before flattening.
  ASSERT_EQ(group.size(), 3u);
  EXPECT_EQ(group[0]->id(), 1);  // file order, whatever Order says
  // GetModel takes a row id, not a group id, and returns that row's ObjectId as text.
  EXPECT_EQ(TDDropTable::GetModel(1), "4205");
  EXPECT_EQ(TDDropTable::GetModel(99), "");
  // Each of the 13 rows binds its ObjectId, link rows and zeros included, so bindings[1] is row 2
  // with 0.
  ASSERT_EQ(bindings.size(), 13u);
  EXPECT_EQ(bindings[0], std::make_pair(4205, EntityClass::ItemEntity));
  EXPECT_EQ(bindings[1], std::make_pair(0, EntityClass::ItemEntity));
}

TEST_F(CityStageObjectTest, AirWallsBindTheirObjectIdText) {
  TDAirWallNpcTable::ParseText(TableText({{"Id", "int"}, {"ObjectId", "string"}})
                                   .Row({"1", "1005"})
                                   .Row({"2", "abc"})
                                   .Row({"3", "1007"})
                                   .Row({"3", "1008"})
                                   .str());
  // Four rows but three keys: the second row 3 is dropped.
  EXPECT_EQ(TDAirWallNpcTable::count(), 3);
  EXPECT_EQ(TDAirWallNpcTable::GetModel(1), "1005");
  EXPECT_EQ(TDAirWallNpcTable::GetModel(2), "abc");
  EXPECT_TRUE(console().Has(Channel::Warning, "ObjectId 'abc' of row 2 is not a number"));
  // 'abc' stays readable as a model but gives no binding. The dropped row with 1008 still binds,
  // because the row hook runs for repeated keys as well.
  EXPECT_EQ(bindings, (std::vector<std::pair<int32_t, EntityClass>>{{1005, EntityClass::AirWallEntity},
                                                                     {1007, EntityClass::AirWallEntity},
                                                                     {1008, EntityClass::AirWallEntity}}));
}

TEST_F(CityStageObjectTest, GodStonesSpringsAndFortresses) {
  TDGodStoneTable::ParseText(TableText({{"Id", "int"}, {"HeroValueId", "int"}, {"ItemId", "int"},
                                        {"ObjectType", "int"}, {"ObjectId", "int"}})
                                 .Row({"1", "3", "70", "1", "11"})
                                 .Row({"2", "3", "71", "4", "21"})
                                 .Row({"3", "5", "71", "6", "0"})
                                 .Row({"4", "3", "72", "1", "12"})
                                 .str());
  // One row for each HeroValueId, the first in the file: row 1 stands for 3 and row 3 for 5.
  auto every = TDGodStoneTable::EveryPropertyData();
  ASSERT_EQ(every.size(), 2u);
  EXPECT_EQ(every[0]->id(), 1);
  EXPECT_EQ(every[1]->id(), 3);
  // Rows 2 and 3 share item 71; the earlier one is returned.
  EXPECT_EQ(TDGodStoneTable::GetGodStoneByItemId(71)->id(), 2);
  EXPECT_EQ(TDGodStoneTable::GetGodStoneByItemId(99), nullptr);

  // Loaded after the god stones, so their models have to be resolved when asked for, not while
  // their own table is parsed.
  TDHeroProTable::ParseText(TableText({{"Id", "int"}, {"ModelName", "string"}, {"MoveAudioId", "string"},
                                       {"ApperAudioId", "string"}, {"ActionVoice", "string"}})
                                 .Row({"11", "knight", "1", "2", "3"})
                                 .str());
  TDHeroInstTable::ParseText(TableText({{"Id", "int"}, {"Prototype", "int"}}).Row({"21", "11"}).str());
  // ObjectType 1 reads ObjectId 11 directly as a hero prototype.
  EXPECT_EQ(TDGodStoneTable::GetModel(1), "knight");
  EXPECT_EQ(TDGodStoneTable::GetModel(2), "knight");  // through the hero instance
  // Taken just before the call, so that only lines logged by that call can change the count.
  int errors = console().Count(Channel::Error);
  EXPECT_EQ(TDGodStoneTable::GetModel(3), "");  // type 6: no model, no line of its own
  EXPECT_EQ(console().Count(Channel::Error), errors);
  EXPECT_EQ(TDGodStoneTable::GetModel(4), "");  // hero prototype 12 is missing
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 12 in TDHeroPro"));

  TDGodSpringTable::ParseText(TableText({{"Id", "int"}, {"ObjectType", "int"}, {"ObjectId", "int"}})
                                  .Row({"1", "6", "11"})
                                  .str());
  // Type 6 gives no model here either, even though 11 is a loaded hero prototype.
  EXPECT_EQ(TDGodSpringTable::GetModel(1), "");

  // The only language key with a text, so the rows below cover a plain 0, a key that resolves and
  // a key that does not.
  TDLanguageTable::AddRow("FortName", "Fort Grey");
  TDFortressTable::ParseText(TableText({{"Id", "int"}, {"TopName", "string"}})
                                 .Row({"1", "0"})
                                 .Row({"2", "FortName"})
                                 .Row({"3", "NoText"})
                                 .str());
  EXPECT_EQ(TDFortressTable::GetNpcName(1), "");
  EXPECT_EQ(TDFortressTable::GetNpcName(2), "Fort Grey");
  // A key without a text is returned as it stands, so the caller sees the key rather than an empty
  // name.
  EXPECT_EQ(TDFortressTable::GetNpcName(3), "NoText");
  EXPECT_EQ(TDFortressTable::GetNpcName(4), "");
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 4 in TDFortress"));
}

TEST_F(CityStageObjectTest, ModelsByObjectType) {
  TDArmyProTable::ParseText(TableText({{"Id", "int"}, {"ModelName", "string"}, {"EnemyModelName", "string"},
                                       {"MoveAudioId", "string"}})
                                .Row({"31", "pike", "pike_red", "1"})
                                .str());
  TDBuildNpcTable::ParseText(TableText({{"Id", "int"}, {"ModelName", "string"}}).Row({"41", "tower"}).str());
  // Types 2 and 5 read the same army row: 2 takes ModelName and 5 takes EnemyModelName.
  EXPECT_EQ(StageModelLookup::GetModel(2, 31), "pike");
  EXPECT_EQ(StageModelLookup::GetModel(5, 31), "pike_red");
  EXPECT_EQ(StageModelLookup::GetModel(3, 41), "tower");
  // A missing building gives an empty name and leaves an error naming the table that was searched.
  EXPECT_EQ(StageModelLookup::GetModel(3, 42), "");
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 42 in TDBuildNpc"));
  // Type 0 has no table behind it, so the id is not looked up among the armies, where 31 does
  // exist.
  EXPECT_EQ(StageModelLookup::GetModel(0, 31), "");
}

}  // namespace
}  // namespace Pellon
