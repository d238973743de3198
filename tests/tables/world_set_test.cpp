// The committed world set loaded through the generated registry and the table loader over the
// bundle manager, as at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "../resources_bundles/fixture.h"
#include "fixture.h"
#include "tables/table_config.h"
#include "tables/table_mgr.h"
#include "tables/td_battle_scene.h"
#include "tables/td_chat_mail.h"
#include "tables/td_kingdom.h"
#include "tables/td_rpg_stage.h"
#include "tables/td_scene.h"
#include "tables/td_stage_objects.h"
#include "tables/td_walk_stage_objects.h"
#include "tables/td_wall.h"
#include "tables/td_world_map.h"
#include "tables/table_set.h"

namespace Pellon {
namespace {

// ---- What the world set holds: update here when a family adds its files. ----
// Every table file of the set (lower-cased file names are what the loader asks for).
const std::set<std::string> kWorldTables = {
    // engine and shared rows
    "Language", "const", "CondComplete", "DungeonTeam",
    // interface and presentation
    "Quality", "Notice", "Push", "AttributeTips", "UIInterface", "TextureSize", "Audio", "ButtonOpen", "Channels", "Func",
    // walls
    "Wall", "WallArmy", "WallArmyInst", "WallArmyBlood", "WallUnlock",
    // scenes, chapters and walk-around stages
    "Scene", "ChapterMap", "RpgArrowGuide", "RpgGroup", "RpgMonster", "RpgNpc", "RpgPlayIndex", "RpgSceneEffect",
    // battle scenes, turrets and barracks
    "BattleField", "BattleScene", "BulletArmy", "TurretArmy", "TurretArmyPro", "SummonBarrack",
    // stage objects
    "BuildNpc", "Trap", "Trigger", "Transfer", "StrongHold", "Unlock", "InformationPro", "Recruit", "ResourceField",
    "Bubble",
    // kingdom
    "KingdomBoss", "KingdomBuild", "KingdomFunction", "KingdomLineSpecial", "KingdomLineup", "KingdomMonster",
    "KingdomMonsterSite", "KingdomRelic", "KingdomResource", "KingdomSearch",
    // world map, chat and mail
    "Capital", "MapColor", "MarchNpc", "marchNpcArmys", "ResourceCircle", "PositionName", "Robot", "Matching", "Chat",
    "ChatPerformance", "Mail", "MailInfo",
    // heroes, armies, deployment and stage army positions
    "Hero", "HeroChip", "HeroInst", "HeroLevel", "HeroPro", "HeroQuality", "HeroStar", "HeroValue", "Army",
    "ArmyFettersGroup", "ArmyInst", "ArmyPosition", "ArmyPro", "ArmyProperty", "ArmyShowModel", "ArmyStar",
    "ArmyTrainAttr", "AutoDeploy", "RpgArmyPosition",
    // skills and buffs
    "Skill", "SkillValueType", "Buff",
    // items, buildings and city functions, drops
    "Item", "Building", "BuildingLevel", "WallFunction", "Drop",
    // equipment and guides
    "Equip", "Guide",
    // stage objects, dungeons, kingdom cities, alliance and arena
    "AirWallNpc", "GodStone", "GodSpring", "Fortress", "Dungeon", "DefeatPromoteMethod", "Explore", "Collider",
    "CityBuilding", "CityBattleDialogue", "CityBattleJoinReward", "Expression", "AllianceFlag", "AllianceGrade",
    "AllianceLevel", "AlliancePurview", "AllianceTech", "AllianceTreasureLevel", "AllianceValue", "ArenaReward",
    // city: building levels, unlocks, decorations, queues, function tables
    "ArmyCure", "BuildingCg", "BuildingFunctionUnlock", "HallAnimation", "Decorate", "DecorateLevel", "Queue",
    "CurrencyUnlock", "Function", "FruitTree", "WarehouseFunction", "CastleFunction", "HospitalFunction",
    "CommandHallFunction", "ExchangeFunction", "SageBookFunction", "LawSecretCollegeFunction", "GoldRoomFunction",
    "CourierStationFunction", "InvestigationTower", "InvestigationTowerFunction",
    // research, law secrets, training
    "Spells", "SpellsSkill", "Books", "LawSecret", "LawSecretRelation", "LawSecretScheme", "LawSecretSkin",
    "LawSecretType", "Barracks", "BarracksFunction", "BulletManufacture",
    // activities, score events, tasks, sign-in, reputation, seven-day, power purchase
    "ActivityCenter", "ActivityCenterTabs", "ActivityExchangeItemExp", "ActivityRuleCondComplete",
    "ActivityRuleDaySeven", "ActivityRuleExchange", "ActivityRuleKingdom", "ActivityRuleScore", "ActivityRuleSign",
    "ActivityRuleStrongestLord", "ScorePhase", "StronggestLordPhase", "ScoreCondTxt", "ScoreGetWay", "MainTask",
    "ActiveTask", "ActiveTaskBox", "ReputationTask", "Task", "Sign", "SignHoliday", "SignMakeup", "SignRuler",
    "ReputationLevel", "DaySevenCond", "DaySevenDays", "DaySevenScoreReward", "PowerTimes", "Proactive",
    // store, recharge, VIP, boxes, exchanges, ranks, item side tables, speed-ups, materials, plunder
    "Store", "StoreItem", "StoreGifts", "StoreDrop", "Recharge", "RechargeGifts", "RechargePlatform", "Vip",
    "VipLevel", "VipPoint", "MysteryBox", "Exchange", "SellItem", "Rank", "RankReward", "ItemChannels", "ItemRes",
    "AccelerateItem", "AcceleratedValue", "MaterialChannels", "MaterialQuality", "ResourcePlundering",
    // effects, lord, talents, equipment, dialogues and cutscenes, quick buffs, reminders
    "Effect", "BindPos", "Role", "RoleName", "Dialogue", "RoleLevelUp", "RoleHeadIcon", "RoleValue", "RoleInfo",
    "Talent", "TalentSlot", "RaceMystic", "GraceSkill", "EquipMenu", "EquipDeComp", "RoleEquip", "RoleEquipFormula",
    "RoleEquipScheme", "RoleEquipSlot", "RoleSuit", "RoleEquipQuality", "RoleEquipValue", "RoleEquipAttribute",
    "EventParser", "Cutscene", "CutsceneDialog", "RoleBuff", "ResetTime", "TalentType", "TreasureEquip",
    "TreasureEquipPro", "TreasureEquipSuit", "QuickEffect", "QuickBuffBehavior", "Reminder"};
// The city-and-event and stage-and-world share of the set: every one of its table files, and
// the ones of them that no load list names.
const std::set<std::string> kCityAndWorldFamilies = {
    "stage-object-tables", "dungeon-and-exploration-tables", "kingdom-city-city-battle-and-expression-tables",
    "alliance-and-arena-tables", "building-levels-and-upgrade-conditions",
    "buildings-building-animations-and-function-unlocks", "decorations", "queues-and-minor-city-tables",
    "building-function-tables", "economy-and-research-building-function-tables", "investigation-tower-tables",
    "research-tree", "law-secrets", "training-and-ammunition-slots", "activity-centre-tables",
    "activity-rule-tables", "score-event-phase-tables", "task-tables", "sign-in-tables",
    "reputation-seven-day-and-power-purchase-tables", "store-and-recharge-tables", "vip-tables",
    "mystery-box-exchange-sell-and-rank-tables", "items", "speed-ups-materials-and-plunder",
    "completion-conditions-and-rewards"};
const std::set<std::string> kCityAndWorldUnlisted = {"Function",     "FruitTree", "ScoreGetWay",
                                                     "ItemChannels", "ItemRes",   "ResourcePlundering"};
// TableComplete events of one start-up: Language plus every delay entry whose file is in the
// set (CondComplete stands in the delay list twice); const, and the set's tables outside the
// lists (Audio, marchNpcArmys, ResourceCircle, PositionName, WallArmyBlood), raise none.
constexpr int32_t kTableCompleteEvents = 221;
// Delay entries whose file the set lacks: one failed-load line each (none: every one is there).
constexpr int32_t kFailedLoads = 0;
// Error lines the set makes on purpose: the duplicate Trigger row.
constexpr int32_t kDeliberateErrorLines = 1;
// ----

using engine::Channel;

class WorldSetTest : public resources_test::ManagerTest {
 protected:
  Pellon::ScopedTableSet tableSet_;  // the tables this test loads, installed on this thread

 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    tables_test::RecordTableEvents(events);
    EntityBinder::Install([this](int32_t id, EntityClass cls) { bound.try_emplace(id, cls); });
  }
  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  std::vector<std::string> events;
  std::map<int32_t, EntityClass> bound;
};

TEST_F(WorldSetTest, TheWholeSetLoadsThroughTheRegistry) {
  std::set<std::string> expectedFiles;
  for (const auto& t : kWorldTables) expectedFiles.insert(Lower(t) + ".txt");
  std::set<std::string> files;
  std::vector<resources_test::PackageEntry> entries{Manifest({})};
  for (auto& f : std::filesystem::directory_iterator(TABLES_WORLD_DIR)) {
    if (f.path().extension() != ".txt") continue;
    files.insert(f.path().filename().string());
    entries.push_back(Bundle(resources_test::TextBundle("config/" + f.path().stem().string(), f.path().stem().string(),
                                                        resources_test::ReadFile(f.path()))));
  }
  ASSERT_EQ(files, expectedFiles) << "the world set and kWorldTables disagree";
  Start(entries);
  auto* mgr = TableMgr::Instance();
  mgr->Init();
  ASSERT_TRUE(StepUntil([&] { return !mgr->isLoading(); }, 4000));

  int32_t completes = static_cast<int32_t>(std::count_if(
      events.begin(), events.end(), [](const std::string& e) { return e.rfind("TableComplete:", 0) == 0; }));
  EXPECT_EQ(completes, kTableCompleteEvents) << console().Dump();
  EXPECT_EQ(std::count(events.begin(), events.end(), "OnTableComplete"), 1);
  EXPECT_EQ(events.back(), "OnTableComplete");
  EXPECT_EQ(std::count(events.begin(), events.end(), "TableComplete:const"), 0);
  for (const char* none : {"Audio", "marchNpcArmys", "ResourceCircle", "PositionName", "WallArmyBlood"})
    EXPECT_EQ(std::count(events.begin(), events.end(), std::string("TableComplete:") + none), 0) << none;
  // Every present delay table parsed cleanly; every absent one left one failed-load line.
  int32_t absent = 0;
  for (const auto* meta : TableConfig::delayLoadTableArray()) absent += kWorldTables.count(meta->tableName()) == 0;
  EXPECT_EQ(absent, kFailedLoads);
  EXPECT_EQ(console().Count(Channel::Error), kFailedLoads + kDeliberateErrorLines) << console().Dump();
  EXPECT_FALSE(console().Has("parse stopped"));
  EXPECT_FALSE(console().Has("row skipped"));

  // Bindings: BuildNpc precedes Trap in the delay list and loads complete in request order,
  // so the shared id 302 stays a god stone.
  // Heroes, hero instances, army prototypes and armies bind as NPCs (ids 1 to 5, 101, 102,
  // 201); items and the drop rows' objects as items (the reward row's object 0 included).
  EXPECT_EQ(bound, (std::map<int32_t, EntityClass>{{0, EntityClass::ItemEntity},
                                                   {1, EntityClass::NpcEntity},
                                                   {2, EntityClass::NpcEntity},
                                                   {3, EntityClass::NpcEntity},
                                                   {4, EntityClass::NpcEntity},
                                                   {5, EntityClass::NpcEntity},
                                                   {101, EntityClass::NpcEntity},
                                                   {102, EntityClass::NpcEntity},
                                                   {201, EntityClass::NpcEntity},
                                                   {1001, EntityClass::ItemEntity},
                                                   {1002, EntityClass::ItemEntity},
                                                   {1003, EntityClass::ItemEntity},
                                                   {1004, EntityClass::ItemEntity},
                                                   {2001, EntityClass::ItemEntity},
                                                   {2002, EntityClass::ItemEntity},
                                                   {301, EntityClass::BuildNpcEntity},
                                                   {302, EntityClass::GodStoneEntity},
                                                   {303, EntityClass::TrapEntity},
                                                   {109001001, EntityClass::TriggerEntity},
                                                   {501, EntityClass::TriggerEntity},
                                                   {502, EntityClass::TriggerEntity},
                                                   {401, EntityClass::TransferEntity}}));

  // The city-and-event and stage-and-world tables: all 110 in the set, the listed ones loaded
  // (CondComplete twice), the unlisted ones empty.
  int32_t share = 0, delay = 0;
  for (const auto& e : TableCatalog()) {
    if (!kCityAndWorldFamilies.count(std::string(e.family))) continue;
    ++share;
    const bool unlisted = kCityAndWorldUnlisted.count(std::string(e.file)) != 0;
    EXPECT_EQ(e.list, unlisted ? "none" : "delay") << e.file;
    delay += !unlisted;
    EXPECT_TRUE(kWorldTables.count(std::string(e.file))) << e.file;
    if (unlisted) EXPECT_EQ(e.count(), 0) << e.file;
    else EXPECT_GT(e.count(), 0) << e.file;
  }
  EXPECT_EQ(share, 110);
  EXPECT_EQ(delay, 104);
  EXPECT_EQ(std::count(events.begin(), events.end(), "TableComplete:CondComplete"), 2);
  // The tables outside the lists stay empty.
  EXPECT_EQ(TDWallArmyBloodTable::count(), 0);
  EXPECT_EQ(TDMarchNpcArmysTable::count(), 0);
  // Cross-table reads over the loaded set.
  EXPECT_EQ(TDChapterMapTable::GetStageList(102), (std::vector<int32_t>{101, 102, 103}));
  auto start = TDChapterMapTable::GetChapterMapVec(5);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->orientation, 90);
  EXPECT_EQ(TDRpgGroupTable::GetRpgGroupList(101).front()->groupId(), 1);
  EXPECT_EQ(TDRpgMonsterTable::GetModel(1), "npc_house");
  EXPECT_EQ(TDSummonBarrackTable::GetData(1)->AllWeight(1), 30);
  EXPECT_EQ(TDKingdomMonsterTable::GetData(1)->monsterIds(), (std::vector<int32_t>{11, 0, 13}));
  EXPECT_EQ(TDWallTable::GetData(1)->GetStationPos(0).at(0).z.RawValue(), -8192);
  EXPECT_EQ(TDMailTable::GetSubTypes(0), "101,102");
  EXPECT_EQ(TDChatTable::GetDataByChannel(2)->maxWords, 100);
  EXPECT_EQ(TDSceneTable::FindByType(7)->res(), "wall");
}

}  // namespace
}  // namespace Pellon
