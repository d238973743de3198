// Scene and chapter tables, and the walk-around stage tables built on them.
#include <gtest/gtest.h>

#include "world_fixture.h"
#include "objects/net_object.h"
#include "tables/td_hero.h"
#include "tables/td_language_table.h"
#include "tables/td_lord.h"
#include "tables/td_rpg_stage.h"
#include "tables/td_scene.h"
#include "tables/td_stage_objects.h"
#include "tables/td_walk_stage_objects.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// Checks lookups over scenes, chapters and walk-around stages, each test parsing the rows it needs
// before querying. Chapter rows tie a stage to its group and scene, and the node groups and
// chapter starts are resolved through them. The arrow guides also depend on the main player's
// StageId, read through an installed callback. Several tests check whether a miss is silent or
// logged, as the table classes differ in that.
class SceneStageTest : public tables_test::WorldTableFixture {
 protected:
  // Group 10 has a row of StageType 1 and two others, group 20 has no row of StageType 1, and
  // group 30 lists stage 5 twice, first with scene 404 and then with scene 9.
  static void ParseChapters() {
    TDChapterMapTable::ParseText(TableText({{"Id", "int"},
                                            {"GroupId", "int"},
                                            {"StageId", "int"},
                                            {"StageType", "int"},
                                            {"SceneId", "int"},
                                            {"Phyle", "int"}})
                                     .Row({"1", "10", "101", "1", "9", "2"})
                                     .Row({"2", "10", "102", "2", "9", "3"})
                                     .Row({"3", "10", "103", "2", "9", "2"})
                                     .Row({"4", "20", "201", "2", "9", "1"})
                                     .Row({"5", "30", "5", "1", "404", "2"})
                                     .Row({"6", "30", "5", "1", "9", "1"})
                                     .str());
  }
};

TEST_F(SceneStageTest, SceneKindsAndVectorCells) {
  TDSceneTable::ParseText(
      TableText({{"Id", "int"}, {"Type", "int"}, {"BornPos", "string"}, {"CameraPos", "string"}, {"Area", "int"}})
          .Row({"1", "0", "(1,2,3)", "(4,5,6)", "0"})
          .Row({"2", "7", "", "4,5,6", "0"})
          .Row({"3", "7", "1,x", "", "0"})
          .Row({"9", "4", "7,8,9", "", "3"})
          .str());
  // Rows 2 and 3 both have type 7, and the first one answers.
  EXPECT_EQ(TDSceneTable::FindByType(7)->id(), 2);
  EXPECT_EQ(TDSceneTable::FindByType(5), nullptr);
  EXPECT_EQ(TDSceneTable::GetData(1)->GetBornPos(), (engine::Vector3{1, 2, 3}));
  // Row 1 writes the vector in parentheses and row 2 without them, and both read the same.
  EXPECT_EQ(TDSceneTable::GetData(1)->GetCameraPos(), TDSceneTable::GetData(2)->GetCameraPos());
  // In "1,x" the unreadable piece and the missing third piece both read as 0.
  EXPECT_EQ(TDSceneTable::GetData(3)->GetBornPos(), (engine::Vector3{1, 0, 0}));
  EXPECT_EQ(TDSceneTable::GetData(3)->GetCameraAngle(), (engine::Vector3{}));
  EXPECT_EQ(events, (std::vector<std::string>{"TableComplete:Scene"}));
  EXPECT_FALSE(console().Has("Can't find key"));
}

TEST_F(SceneStageTest, ChapterGroupsAndTheirMainLevel) {
  ParseChapters();
  // The stage asked for only selects the group. The whole group comes back in file order,
  // whichever of its stages was given.
  EXPECT_EQ(TDChapterMapTable::GetStageList(102), (std::vector<int32_t>{101, 102, 103}));
  EXPECT_TRUE(TDChapterMapTable::GetStageList(999).empty());
  // Stage 103 leads to the StageType 1 row of its group, which is stage 101.
  EXPECT_EQ(TDChapterMapTable::GetChapterMapDataSub(103)->stageId(), 101);
  EXPECT_EQ(TDChapterMapTable::GetChapterMapDataSub(101)->id(), 1);
  EXPECT_EQ(TDChapterMapTable::GetChapterMapDataSub(201), nullptr);  // the group has no main level
  // The value is taken from the stage's own row, 3, and not from the main level's row, which has
  // 2.
  EXPECT_EQ(TDChapterMapTable::GetPhyleType(102), 3);
  EXPECT_EQ(TDChapterMapTable::GetPhyleType(999), 0);
  auto phyle2 = TDChapterMapTable::GetPhyleList(2);
  // Rows 1, 3 and 5 all have Phyle 2, but row 3 is of StageType 2 and is left out, so the list
  // holds main levels only.
  ASSERT_EQ(phyle2.size(), 2u);
  EXPECT_EQ(phyle2[0]->stageId(), 101);
  EXPECT_EQ(phyle2[1]->id(), 5);
  EXPECT_FALSE(console().Has("Can't find key"));
}

TEST_F(SceneStageTest, ChapterStartSkipsARowWhoseSceneIsMissing) {
  TDScene::Init scene;
  scene.Id = 9;
  scene.BornPos = "1,2,3";
  scene.Orientation = 90;
  scene.Area = 4;
  // Scene 9 is the only scene present, so the first row of stage 5, which names scene 404, cannot
  // be resolved.
  TDSceneTable::AddRow(scene);
  ParseChapters();
  // The search logs the missing scene 404, goes on to the second row of stage 5 and takes
  // position, orientation and sceneGroup from scene 9. The last of these is the scene's Area, 4.
  auto start = TDChapterMapTable::GetChapterMapVec(5);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->pos, (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(start->sceneGroup, 4);
  EXPECT_EQ(start->orientation, 90);
  EXPECT_EQ(console().Count(Channel::Error), 1);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 404 in TDScene"));
  EXPECT_EQ(TDChapterMapTable::GetChapterMapVec(77), nullptr);
}

TEST_F(SceneStageTest, NodeGroupsComeInGroupOrder) {
  ParseChapters();
  // Stage 103 belongs to chapter group 10, so the chapter rows must be loaded for the query to
  // find StageGroup 10. Its GroupIds are 5, 1, 2 in the file and come back as 1, 2, 5.
  TDRpgGroupTable::ParseText(TableText({{"Id", "int"}, {"StageGroup", "int"}, {"GroupId", "int"}})
                                 .Row({"1", "10", "5"})
                                 .Row({"2", "10", "1"})
                                 .Row({"3", "20", "0"})
                                 .Row({"4", "10", "2"})
                                 .str());
  std::vector<int32_t> order;
  for (auto& r : TDRpgGroupTable::GetRpgGroupList(103)) order.push_back(r->groupId());
  EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 5}));
  EXPECT_TRUE(TDRpgGroupTable::GetRpgGroupList(999).empty());
}

TEST_F(SceneStageTest, ArrowGuidesOfTheMainPlayersStage) {
  TDRpgArrowGuideTable::ParseText(TableText({{"Id", "int"}, {"StageId", "int"}, {"GroupId", "int"}})
                                      .Row({"1", "8", "3"})
                                      .Row({"2", "8", "3"})
                                      .Row({"3", "9", "1"})
                                      .Row({"4", "8", "1"})
                                      .Row({"5", "0", "2"})
                                      .str());
  // The client's reader of the main player's properties.
  MainPlayerProps::Install([](std::string_view name, int32_t def) -> std::optional<int32_t> {
    NetObject* player = NetObjectManager::MainPlayer();
    // Having no player differs from having a player without the property. The first yields nullopt
    // and an empty guide list, while the second yields the default and selects the rows of stage
    // 0.
    if (!player) return std::nullopt;
    return player->GetProperty<int32_t>(name, def);
  });
  EXPECT_TRUE(TDRpgArrowGuideTable::GetRpgLevelDataList().empty());  // no main player
  NetObjectManager::Instance();
  NetObjectManager::AddScene(0, std::make_shared<NetScene>());
  auto me = std::make_shared<NetObject>(5);
  NetObjectManager::AddSceneObject(0, me);
  // This 5 is the player's object id. It has nothing to do with the guide row whose Id is also 5.
  NetObjectManager::SetMainPlayerID(5);

  const auto& none = TDRpgArrowGuideTable::GetRpgLevelDataList();  // no StageId: stage 0
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0]->id(), 5);

  me->SetProperty("StageId", engine::Value(int32_t{8}));
  // The call refills the list that `none` already refers to, so a caller that keeps the reference
  // sees its content change with the next query.
  const auto& list = TDRpgArrowGuideTable::GetRpgLevelDataList();
  EXPECT_EQ(&list, &none);  // the one kept list
  // Stage 8 has rows 1, 2 and 4 with groups 3, 3 and 1. One row stands for each group, the first
  // met, so row 2 is left out.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->id(), 1);
  EXPECT_EQ(list[1]->id(), 4);
  EXPECT_TRUE(TDRpgArrowGuideTable::IsExits(*TDRpgArrowGuideTable::GetData(2)));
  EXPECT_FALSE(TDRpgArrowGuideTable::IsExits(*TDRpgArrowGuideTable::GetData(5)));
  // Unlike the level list, this returns every row of the group, here rows 1 and 2.
  EXPECT_EQ(TDRpgArrowGuideTable::GetGroup(*list[0]).size(), 2u);
  TDRpgArrowGuideTable::ParseText(TableText({{"Id", "int"}}).str());
  EXPECT_TRUE(list.empty());  // a reload empties it
}

TEST_F(SceneStageTest, NpcIndexKeysNeedFourPieces) {
  TDRpgNpcTable::ParseText(TableText({{"Id", "int"}, {"Key", "string"}})
                               .Row({"1", "1001_3_2001_7"})
                               .Row({"2", "1001_3_2001"})
                               .Row({"3", "1001_3_2001_7_8"})
                               .Row({"4", "1001_x_2001_7"})
                               .Row({"5", ""})
                               .str());
  auto data = TDRpgNpcTable::GetStageIndexData(1);
  // The key "1001_3_2001_7" supplies the stage, function type and function id in that order. The
  // id in the record is the row's Id 1, not the last piece, 7.
  ASSERT_TRUE(data);
  EXPECT_EQ(std::vector<int32_t>({data->stageId, data->funcType, data->funcId, data->id}),
            std::vector<int32_t>({1001, 3, 2001, 1}));
  EXPECT_EQ(data->tdData, TDRpgNpcTable::GetData(1));
  EXPECT_FALSE(data->isRefresh);
  EXPECT_EQ(data->tdRpgGroup, nullptr);
  // The unreadable piece "x" reads as 0 and the record is still built, because only the number of
  // pieces decides whether a key is accepted.
  EXPECT_EQ(TDRpgNpcTable::GetStageIndexData(4)->funcType, 0);
  // These are a key of three pieces, one of five, an empty one and an id without a row. All give
  // null without a missing-key line, as checked below.
  for (int32_t id : {2, 3, 5, 99}) EXPECT_EQ(TDRpgNpcTable::GetStageIndexData(id), nullptr) << id;
  EXPECT_FALSE(TDRpgNpcTable::Has(99));
  EXPECT_FALSE(console().Has("Can't find key"));
}

TEST_F(SceneStageTest, MonsterModelAndNamePlayIndexAndEffects) {
  TDHeroProTable::ParseText(TableText({{"Id", "int"}, {"ModelName", "string"}, {"MoveAudioId", "string"},
                                       {"ApperAudioId", "string"}, {"ActionVoice", "string"}})
                                 .Row({"11", "hero_model", "1", "2", "3"})
                                 .str());
  TDLanguageTable::AddRow("Boss_Name", "The Boss");
  TDRpgMonsterTable::ParseText(
      TableText({{"Id", "int"}, {"ObjectType", "int"}, {"ObjectId", "int"}, {"TopName", "string"}})
          .Row({"1", "1", "11", "Boss_Name"})
          .Row({"2", "9", "11", ""})
          .str());
  EXPECT_EQ(TDRpgMonsterTable::GetModel(1), "hero_model");
  EXPECT_EQ(TDRpgMonsterTable::GetModel(2), "");
  EXPECT_EQ(TDRpgMonsterTable::GetNpcName(1), "The Boss");
  EXPECT_EQ(TDRpgMonsterTable::GetNpcName(2), "");
  // Up to this point an unknown ObjectType and an empty name key have each given "" without a
  // missing-key line.
  EXPECT_FALSE(console().Has("Can't find key"));
  EXPECT_EQ(TDRpgMonsterTable::GetModel(3), "");
  EXPECT_EQ(TDRpgMonsterTable::GetNpcName(3), "");
  // A missing monster row is logged by each query, so the two calls leave two lines.
  EXPECT_EQ(console().Count(Channel::Error), 2);
  EXPECT_TRUE(console().Has(Channel::Error, "Can't find key 3 in TDRpgMonster"));

  TDRpgPlayIndexTable::ParseText(
      TableText({{"Id", "int"}, {"FunctionId", "int"}}).Row({"1", "4"}).Row({"2", "4"}).str());
  // One matching row is enough, and two rows with the same FunctionId do no harm.
  EXPECT_TRUE(TDRpgPlayIndexTable::IsShow(4));
  EXPECT_FALSE(TDRpgPlayIndexTable::IsShow(5));
  TDRpgSceneEffectTable::ParseText(
      TableText({{"Id", "int"}, {"StageId", "int"}}).Row({"1", "8"}).Row({"2", "9"}).Row({"3", "8"}).str());
  EXPECT_EQ(TDRpgSceneEffectTable::GetSceneEffect(8).size(), 2u);
  EXPECT_TRUE(TDRpgSceneEffectTable::GetSceneEffect(7).empty());
}

}  // namespace
}  // namespace Pellon
