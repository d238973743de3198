// Stage description files: what a load keeps, refuses and announces, and the look-ups on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "city/stage_manager.h"
#include "objects/net_object.h"
#include "tables/td_lord.h"
#include "core/game_event_manager.h"
#include "stage_fixture.h"

namespace city_stages_test {
namespace {

using engine::Channel;

// The list keys in the order Root writes them. The position is not always the type number: trap is
// sixteenth here but its type is 17, and the look-ups below expect nothing for type 16.
const char* const kKeys[] = {"recruit", "unlock",   "monster",    "godSpring", "fortress", "transfer",
                             "godStone", "resourcePoint", "strongHold", "airWall",   "item",     "boss",
                             "points",  "summonBarrack", "trigger", "trap"};

// A root with every list null except those given (key → array text); `drop` leaves a key out.
std::string Root(const std::vector<std::pair<std::string, std::string>>& lists, const std::string& drop = "",
                 const std::string& id = "12") {
  // The id goes in as raw JSON, so passing "\"7\"" produces a text id where a number is expected.
  std::string s = "{\"id\": " + id + ", \"sceneId\": 40";
  for (const char* k : kKeys) {
    if (k == drop) continue;
    std::string value = "null";
    // A list whose key is not in kKeys is dropped without notice, so a misspelt key in a test
    // yields a plain minimal stage.
    for (const auto& [key, v] : lists)
      if (key == k) value = v;
    s += std::string(", \"") + k + "\": " + value;
  }
  return s + "}";
}

// Builds one stage object as JSON. The default pos mixes numbers with the text "2.5", since the
// load accepts both. Text in extra must begin with a comma because it is placed straight after the
// scale value.
std::string Element(int id, const std::string& extra = "", const std::string& pos = "[1, \"2.5\", 3]") {
  return "{\"id\": " + std::to_string(id) + ", \"pos\": " + pos +
         ", \"select\": 1, \"orientation\": 90, \"rotation\": \"0,90,0\", \"scale\": \"1\"" + extra + "}";
}

// Adds the stage manager to the world and counts the announcements of created stages. LoadText
// needs no package, so only the LoadLevel test calls StartPackage.
class StageLoadTest : public StageWorld {
 protected:
  void SetUp() override {
    StageWorld::SetUp();
    GameEventManager::Instance();
    StageManager::CreateInstance();
    GameEventManager::RegisterEvent(GameEventTypes::EntityStageCreate,
                                    GameEventCallback::Bind(this, &StageLoadTest::OnCreated));
  }
  void TearDown() override {
    // The callback is bound to this fixture, so it has to be unregistered before the fixture goes
    // away. Bind is called again with the same object and method to name the same callback.
    GameEventManager::UnregisterEvent(GameEventTypes::EntityStageCreate,
                                      GameEventCallback::Bind(this, &StageLoadTest::OnCreated));
    StageWorld::TearDown();
  }
  void OnCreated(GameEventTypes, const engine::ValueList&) { ++created; }
  StageManager& M() { return *StageManager::Instance(); }
  // A type without a list counts as 0, the same as an empty list.
  size_t Count(int32_t type) { return M().List(type) ? M().List(type)->size() : 0; }
  int created = 0;
};

// Reading stops at the first fault and logs a single line with the path to the field. Objects read
// before the fault stay in their lists, but the stage does not count as loaded and look-ups answer
// null.
TEST_F(StageLoadTest, FilesLoadWhole_OrStopAtTheFieldAtFault) {
  // Makes 201 opening brackets and no closing one. The limit of 32 levels is reached before the
  // end of the text, so the error is about nesting and not about truncation.
  std::string deep = "[";
  for (int i = 0; i < 200; ++i) deep += "[";
  const std::string monster = "[" + Element(3) + "]";
  struct Case {
    const char* what;
    std::string text;
    bool ok;
    std::string error;             // the error line ("" when none)
    std::vector<int32_t> nonEmpty;  // types whose lists hold objects afterwards
  } cases[] = {
      {"minimal", Root({}), true, "", {}},
      {"objects", Root({{"monster", monster}, {"trigger", "[" + Element(8) + "]"}}), true, "", {3, 15}},
      {"missing trap", Root({{"monster", monster}, {"trigger", "[" + Element(8) + "]"}}, "trap"), false,
       "dict_stage_12: trap: expected the key \"trap\"", {3, 15}},
      {"trap null", Root({{"trap", "null"}}), true, "", {}},
      {"trap empty", Root({{"trap", "[]"}}), true, "", {}},
      {"trap one", Root({{"trap", "[" + Element(1) + "]"}}), true, "", {17}},
      {"text id", Root({{"monster", monster}}, "", "\"7\""), false, "dict_stage_12: id: expected a whole number", {}},
      {"float id", Root({{"monster", "[" + Element(3).replace(7, 1, "3.5") + "]"}}), false,
       "dict_stage_12: monster[0].id: expected a whole number", {}},
      {"short pos", Root({{"unlock", "[" + Element(1) + "]"}, {"monster", "[" + Element(2) + "," + Element(3, "", "[1, 2]") + "]"}}),
       false, "dict_stage_12: monster[1].pos: expected 3 numbers", {2, 3}},
      {"pos not a number", Root({{"monster", "[" + Element(3, "", "[1, \"x\", 3]") + "]"}}), false,
       "dict_stage_12: monster[0].pos[1]: expected a finite decimal number", {}},
      {"rotation a number",
       Root({{"monster", "[{\"id\": 1, \"pos\": [0,0,0], \"select\": 0, \"orientation\": 0, \"rotation\": 5, \"scale\": \"1\"}]"}}),
       false, "dict_stage_12: monster[0].rotation: expected a string", {}},
      {"scale null", Root({{"boss", "[" + std::string("{\"id\": 1, \"pos\": [0,0,0], \"select\": 0, \"orientation\": 0, "
                                                       "\"rotation\": \"\", \"scale\": null}") + "]"}}),
       false, "dict_stage_12: boss[0].scale: expected a string", {}},
      {"list not an array", Root({{"item", "{}"}}), false, "dict_stage_12: item: expected an array or null", {}},
      {"deep nesting", Root({{"item", deep}}), false, "dict_stage_12: nesting deeper than 32 levels", {}},
      {"truncated", Root({{"monster", monster}}).substr(0, 120), false, "dict_stage_12: byte ", {}},
      {"not an object", "[1]", false, "dict_stage_12: (root): expected an object", {}},
  };
  // Every case loads stage 5 with a trigger of id 9 first, then stage 12 over it. That trigger
  // must be gone from type 15 afterwards, whether or not the second load succeeds.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A sound stage first: a bad file must not leave its objects answering.
    ASSERT_TRUE(M().LoadText("dict_stage_5", Root({{"trigger", "[" + Element(9) + "]"}}, "", "5")));
    // The good load may have logged and announced too, so both records are reset to cover only the
    // load under test.
    console().Clear();
    created = 0;
    EXPECT_EQ(M().LoadText("dict_stage_12", c.text), c.ok);
    Step(1);
    EXPECT_EQ(created, c.ok ? 1 : 0);
    EXPECT_EQ(M().loaded(), c.ok);
    // The stage file's own refusals (the stage tables log their missing rows apart).
    std::vector<std::string> errors;
    for (const auto& e : console().Texts(Channel::Error))
      if (e.rfind("dict_stage", 0) == 0) errors.push_back(e);
    if (c.ok) {
      EXPECT_TRUE(errors.empty()) << console().Dump();
      EXPECT_EQ(M().defalutStage().stageId, 12);
      EXPECT_EQ(M().defalutStage().sceneId, 40);
    } else {
      ASSERT_EQ(errors.size(), 1u) << console().Dump();
      // Only the start of the line is compared. The truncated case relies on this: it gives "byte
      // " and leaves the position open.
      EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
      // The stage id falls back to 0 instead of keeping 5 from the sound stage. In the "missing
      // trap" case monster 3 is still in its list, yet looking it up under stage 12 gives null.
      EXPECT_EQ(M().defalutStage().stageId, 0);
      EXPECT_EQ(M().GetBaseStageData(9), nullptr);
      EXPECT_EQ(M().GetBaseStage(12, 3, 3), nullptr);
    }
    // Goes through all types, so objects that turn up in a list the case does not name fail as
    // well. In the "short pos" case types 2 and 3 both hold objects: monster 2 was kept before
    // monster 3 failed.
    for (const auto& k : StageManager::TypeKeys()) {
      const bool expectObjects = std::find(c.nonEmpty.begin(), c.nonEmpty.end(), k.type) != c.nonEmpty.end();
      EXPECT_EQ(Count(k.type) > 0, expectObjects) << k.key;
    }
  }
}

TEST_F(StageLoadTest, ElementsCarryActsActionsAndLinks) {
  const std::string full = Element(
      7,
      ", \"funcId\": 2005, \"animator\": 3.5, \"group\": true, \"area\": \"north\", \"die\": \"2,9\","
      " \"action\": [{\"dialogueId\": \"101,1\"}, {\"animationId\": \"12\"}, {\"other\": 1}],"
      " \"triggerLink\": [\"2,15\", \"1,4,2\", \"\"],"
      " \"selfFuncAct\": [{\"act\": \"1,idle,0;3,77,1;2,hello;1,run,1\"}, {\"time\": \"2.5\", \"detectRage\": 8},"
      "                   {\"detectRage\": \"4\"}],"
      " \"lastFuncAct\": [{\"time\": 1}]");
  ASSERT_TRUE(M().LoadText("dict_stage_12", Root({{"monster", "[" + full + "]"}}))) << console().Dump();
  // The two-argument form takes the type and then the object id.
  BaseStagePtr s = M().GetBaseStageData(3, 7);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->funcType, 3);
  EXPECT_EQ(s->funcId, 2005);
  EXPECT_EQ(s->pos, (engine::Vector3{1, 2.5f, 3}));
  // These fields are kept as text even when the file gives a JSON number or boolean: 3.5 becomes
  // "3.5" and true becomes "true".
  EXPECT_EQ(s->animator, "3.5");
  EXPECT_EQ(s->group, "true");
  EXPECT_EQ(s->area, "north");
  EXPECT_EQ(s->die, "2,9");
  // The element does not give this field, so 1 is the value it has when absent.
  EXPECT_EQ(s->npcNameType, 1);

  ASSERT_EQ(s->actionDataList.size(), 3u);
  // Expected results in file order. The index counts from 1, and maxCount is the length of the
  // whole list, 3. "101,1" splits into id 101 and condition 1, while the animationId entry has
  // type 2 and leaves both at 0. An entry with an unknown key stays in the list as type 0 and is
  // over from the start.
  struct A {
    int32_t index, type, id, condition;
    bool over;
  } actions[] = {{1, 1, 101, 1, false}, {2, 2, 0, 0, false}, {3, 0, 0, 0, true}};
  for (size_t i = 0; i < 3; ++i) {
    const ActionData& a = s->actionDataList[i];
    EXPECT_EQ(a.index, actions[i].index);
    EXPECT_EQ(a.maxCount, 3);
    EXPECT_EQ(a.type, actions[i].type);
    EXPECT_EQ(a.id, actions[i].id);
    EXPECT_EQ(a.condition, actions[i].condition);
    EXPECT_EQ(a.isOver(), actions[i].over);
  }
  // An empty link string still takes a slot, as type 0 and already over. "2,15" has no third
  // piece, so its func is 0; "1,4,2" sets func to 2.
  ASSERT_EQ(s->triggerLinkDataList.size(), 3u);
  const TriggerLinkData& link = s->triggerLinkDataList[0];
  EXPECT_EQ(link.type, 2);
  EXPECT_EQ(link.id, 15);
  EXPECT_EQ(link.func, 0);
  EXPECT_EQ(s->triggerLinkDataList[1].func, 2);
  EXPECT_EQ(s->triggerLinkDataList[2].type, 0);
  EXPECT_TRUE(s->triggerLinkDataList[2].isOver());

  // Acts: the repeated kind 1 replaces in place, the two-piece act is skipped; "time" shadows
  // "detectRage" in its object, and a later object sets it.
  const StageActFuncData* self = s->GetStageActFuncData(1);
  ASSERT_NE(self, nullptr);
  // Four acts are given and two remain. "1,idle,0" takes the first slot, "3,77,1" the second,
  // "2,hello" is skipped, and "1,run,1" overwrites the first slot instead of adding a third.
  ASSERT_EQ(self->actDataList.size(), 2u);
  EXPECT_EQ(self->actDataList[0].funcType, 1);
  EXPECT_EQ(self->actDataList[0].param, "run");
  EXPECT_EQ(self->actDataList[0].timeType, 1);
  EXPECT_EQ(self->actDataList[1].funcType, 3);
  EXPECT_EQ(self->actDataList[1].param, "77");
  // The time of 1 in lastFuncAct does not reach this record, which keeps its own 2.5.
  EXPECT_FLOAT_EQ(self->time, 2.5f);
  EXPECT_FLOAT_EQ(self->detectRage, 4);
  EXPECT_TRUE(s->IsExits(3));
  // Kind 2 appeared only in the skipped two-piece act, so it does not count as present.
  EXPECT_FALSE(s->IsExits(2));

  // The last argument is the action's index counted from 1, so 2 is the animationId entry and 4
  // lies past the end of the three. Type 16 has no list and also gives null.
  const ActionData* second = M().GetActionData(3, 7, 2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->type, 2);
  EXPECT_EQ(M().GetActionData(3, 7, 4), nullptr);
  EXPECT_EQ(M().GetActionData(16, 7, 1), nullptr);
}

// An act with too few pieces is skipped, but a three-piece act whose kind is not a number fails
// the whole load. The same holds for a time that is not a number. The error path names the list,
// the element and the entry inside it.
TEST_F(StageLoadTest, ActPiecesThatAreNotNumbersAreRefused) {
  const std::string bad = Element(7, ", \"selfFuncAct\": [{\"act\": \"x,idle,0\"}]");
  EXPECT_FALSE(M().LoadText("dict_stage_12", Root({{"monster", "[" + bad + "]"}})));
  EXPECT_TRUE(console().Has(Channel::Error, "dict_stage_12: monster[0].selfFuncAct[0].act[0]: expected a whole number"));
  const std::string badTime = Element(7, ", \"preFuncAct\": [{\"time\": \"soon\"}]");
  EXPECT_FALSE(M().LoadText("dict_stage_12", Root({{"monster", "[" + badTime + "]"}})));
  EXPECT_TRUE(console().Has(Channel::Error, "dict_stage_12: monster[0].preFuncAct[0].time: expected a finite decimal"));
}

TEST_F(StageLoadTest, LookUpsByStageIndex) {
  // Id 7 is in both the monster and the points list, so the funcType of the object returned tells
  // which list was searched.
  ASSERT_TRUE(M().LoadText("dict_stage_12", Root({{"monster", "[" + Element(7) + "]"},
                                                  {"points", "[" + Element(6) + "," + Element(7) + "]"}})));
  // Three parts: the type's list.
  BaseStagePtr monster = M().GetBaseStage("12_3_7");
  // "12_3_7" reads as stage 12, type 3, id 7.
  ASSERT_NE(monster, nullptr);
  EXPECT_EQ(monster->funcType, 3);
  // Four parts: the spawn point of that id, whatever the type says; its index data is recorded.
  BaseStagePtr spawned = M().GetBaseStage("12_3_2005_7");
  ASSERT_NE(spawned, nullptr);
  // "12_3_2005_7" reads as stage, type, func id, then object id. The object is from the points
  // list, type 13, while its stageIndexData keeps the type 3 that the index asked for.
  EXPECT_EQ(spawned->funcType, 13);
  EXPECT_EQ(spawned->stageIndexData.stageID, 12);
  EXPECT_EQ(spawned->stageIndexData.funcType, 3);
  EXPECT_EQ(spawned->stageIndexData.id, 7);
  EXPECT_EQ(spawned->stageIndexData.funcID, 2005);
  EXPECT_EQ(spawned->stageIndexData.isRefresh, 1);
  // Another stage: null and one line each.
  console().Clear();
  // Both forms check the stage number against the loaded stage before answering. The two messages
  // differ, and the four-part one also ends with the func id.
  EXPECT_EQ(M().GetBaseStage("13_3_7"), nullptr);
  EXPECT_TRUE(console().Has("StageManager GetBaseStage not Data 13,3,7"));
  EXPECT_EQ(M().GetBaseStage("13_3_2005_7"), nullptr);
  EXPECT_TRUE(console().Has("StageManager GetBaseStage not Data!13,3,7,2005"));
  // Two parts fit neither form, and type 16 has no list, so both give null.
  EXPECT_EQ(M().GetBaseStage("12_3"), nullptr);
  EXPECT_EQ(M().GetBaseStage("12_16_7"), nullptr);
  // By id alone: the lists in type order.
  EXPECT_EQ(M().GetBaseStageData(7)->funcType, 3);
  // Id 6 is only among the points, so the search has to pass the monster list before it finds it.
  // Id 7 is in both, and the lower type answers.
  EXPECT_EQ(M().GetBaseStageData(6)->funcType, 13);
  EXPECT_EQ(M().GetBaseStageData(99), nullptr);
}

TEST_F(StageLoadTest, LoadLevelReadsTheBundleAndGivesItBack) {
  // LoadLevel finds its text by stage number: 12 means bundle "stage/dict_stage_12" with asset
  // "dict_stage_12". Stage 13 lacks the trap key, so its bundle opens but its text is refused.
  StartPackage({TextBundle("stage/dict_stage_12", "dict_stage_12", Root({{"monster", "[" + Element(7) + "]"}})),
                TextBundle("stage/dict_stage_13", "dict_stage_13", Root({}, "trap", "13"))});
  M().LoadLevel(12);
  EXPECT_TRUE(M().loaded());
  EXPECT_EQ(M().defalutStage().stageId, 12);
  // The stage is loaded and its bundle is already released, so later look-ups must not depend on
  // the bundle.
  EXPECT_EQ(ResourceManager::SyncReferenceCount("stage/dict_stage_12"), 0);
  M().LoadLevel(13);  // malformed: still given back
  EXPECT_FALSE(M().loaded());
  EXPECT_EQ(ResourceManager::SyncReferenceCount("stage/dict_stage_13"), 0);
  console().Clear();
  M().LoadLevel(14);  // no such stage: nothing changes
  // The requested id is recorded even though the package has no bundle for stage 14.
  EXPECT_EQ(M().requestedStageId(), 14);
  EXPECT_FALSE(M().loaded());
  // Stage 0 is ignored altogether: the requested id stays 14.
  M().LoadLevel(0);
  EXPECT_EQ(M().requestedStageId(), 14);
}

TEST_F(StageLoadTest, TheSampleStageDressesTheStageScenariosObjects) {
  // The path is a macro set outside this source. If the file cannot be opened the text is empty
  // and the load below fails.
  std::ifstream in(GC_SAMPLE_STAGE);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_TRUE(M().LoadText("dict_stage_3", text)) << console().Dump();
  // The scenario's stage indices, each to its object.
  for (const char* index : {"3_2_17", "3_11_18", "3_17_19", "3_15_20", "3_6_21", "3_3_22"})
    EXPECT_NE(M().GetBaseStage(index), nullptr) << index;
  // Beyond being present, these two objects must carry acts of kinds 1 and 3.
  EXPECT_TRUE(M().GetBaseStage("3_2_17")->IsExits(1));
  EXPECT_TRUE(M().GetBaseStage("3_3_22")->IsExits(3));
  EXPECT_EQ(M().defalutStage().stageId, 3);
  EXPECT_EQ(M().defalutStage().sceneId, 3) << "the sample's walk-around scene row";
  EXPECT_EQ(M().GetBaseStage("3_15_20")->funcId, 1) << "the sample's fog trigger row";
}

TEST_F(StageLoadTest, TheSkeletonNameIsTheMainPlayersRoleRows) {
  // Names, types and names again come before the data, so the only role row is id 5 with the
  // skeleton "knight".
  Pellon::TDRoleTable::ParseText("Id\tSkeleton\nint\tstring\nId\tSkeleton\n5\tknight\n");
  NetObjectManager::Instance();
  EXPECT_EQ(StageManager::GetSkeletonName(), "") << "no main player";
  // The scene is added before the object placed in it, and the main player id is set last, when
  // the object with id 9 is already there.
  NetObjectManager::AddScene(0, std::make_shared<NetScene>());
  auto me = std::make_shared<NetObject>(9);
  NetObjectManager::AddSceneObject(0, me);
  NetObjectManager::SetMainPlayerID(9);
  EXPECT_EQ(StageManager::GetSkeletonName(), "") << "no RoleKey";
  // The property is given as an int32_t and matched against the Id column. Each missing link on
  // the way, be it player, property or row, yields an empty name.
  me->SetProperty("RoleKey", engine::Value(int32_t{5}));
  EXPECT_EQ(StageManager::GetSkeletonName(), "knight");
  me->SetProperty("RoleKey", engine::Value(int32_t{6}));
  EXPECT_EQ(StageManager::GetSkeletonName(), "") << "no such row";
  // The id was set through a static call, so the test clears it at its end instead of leaving 9 as
  // the main player.
  NetObjectManager::SetMainPlayerID(0);
}

}  // namespace
}  // namespace city_stages_test
