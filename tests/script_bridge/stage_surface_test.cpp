// The walk-around stage's run-time manager and arrow-guide volumes, the two-key dictionary
// and ClearList, seen from Lua; the volumes' arbitration as the player walks in and out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "city/rpg_ai_manager.h"
#include "city/stage_manager.h"
#include "city/trigger_manager.h"
#include "fixture.h"
#include "fx/effect_manager.h"
#include "tables/table_config.h"
#include "tables/td_lord.h"

namespace bridge_test {
namespace {

using engine::Value;
using engine::ValueList;

// Runs Lua functions of class ST against the stage, trigger and dictionary classes and compares
// what they return. The longer functions collect their observations in a list, Join flattens it,
// and the expected text is read position by position. The stage number reaches the managers
// through the reader that SetStage installs, and the guide, effect and scene rows through
// LoadGuides, which has to run before volumes are built. Walking in and out is driven from C++
// with PlayerEntered and PlayerLeft, and scene changes with raised events.
constexpr std::string_view kStage = R"lua(
class("ST")

function ST.Runtime()
  local M = RpgAIManager
  local first = M.CreateInstance()
  return {tostring(first), tostring(M.CreateInstance()), M.rpgRuntimeType(M.Instance())}
end

function ST.RuntimeType() return RpgAIManager.rpgRuntimeType(RpgAIManager.Instance()) end
function ST.EnterRpg() RpgAIManager.EnterRpgHandler(RpgAIManager.Instance()) end

function ST.Stage()
  local S = StageManager
  local d = S.defalutStage()
  local out = {DefalutStage.stageId(d), DefalutStage.sceneId(d)}
  local boss = S.GetBaseStageData(12, 4)
  local p = BaseStage.pos(boss)
  out[#out + 1] = Vector3.x(p) .. "/" .. Vector3.y(p) .. "/" .. Vector3.z(p)
  out[#out + 1] = BaseStage.funcType(S.GetBaseStageData(4))
  out[#out + 1] = tostring(S.GetBaseStageData(99))
  local a = S.GetActionData(12, 4, 2)
  out[#out + 1] = ActionData.id(a) .. "," .. ActionData.condition(a) .. "," .. tostring(ActionData.isOver(a))
  out[#out + 1] = tostring(S.GetActionData(12, 4, 3))
  local act = BaseStage.GetStageActFuncData(boss, 1)
  out[#out + 1] = StageActFuncData.time(act) .. "," .. StageActFuncData.actCount(act) .. "," ..
      tostring(StageActFuncData.IsExitsActType(act, 3))
  local mine = StageActFuncData.New()
  StageActFuncData.AddActDataHandler(mine, 2, "hi", 0)
  StageActFuncData.AddActDataHandler(mine, 2, "again", 1)
  out[#out + 1] = StageActFuncData.actCount(mine)
  StageActFuncData.AddActDataHandler(mine, 3, "101", 0)
  local a1 = StageActFuncData.actData(mine, 1)
  out[#out + 1] = table.concat(StageActFuncData.actData(mine, 0), "/") .. "|" .. table.concat(a1, "/") .. "|" ..
      tostring(StageActFuncData.actData(mine, 2)) .. "|" .. tostring(StageActFuncData.actData(mine, -1))
  local body = FuncActDataVO.New(mine, nil)
  out[#out + 1] = StageActFuncData.actCount(FuncActDataVO.stageActfuncData(body))
  S.LoadLevel(0)
  return out
end

function ST.Triggers()
  local out = {}
  local function note(v) out[#out + 1] = tostring(v) end
  local T, G = TriggerManager, Pellon.TDRpgArrowGuideTable
  T.CreateInstance()
  local m = T.Instance()
  T.CreateTrigger(m)
  local list = T.triggerObjects()
  note(#list)
  local groups = {}
  for _, t in ipairs(list) do groups[#groups + 1] = TriggerObject.GetGroupId(t) end
  note(table.concat(groups, "/"))
  note(TriggerObject.GetGroupId(T.GetExits(m, G.GetData(2))))
  note(TriggerObject.GetGroupId(T.GetExits(m, G.GetData(4))))
  note(TriggerObject.IsRun(list[1]))
  local extra = T.CreateTrigger(m, G.GetData(3))
  note(TriggerObject.GetGroupId(extra) .. "," .. #T.triggerObjects())
  T.PlayMax(m, nil)
  note(T.current(m))
  T.ClearTrigger()
  note(#T.triggerObjects())
  return out
end

function ST.Dictionary()
  local out = {}
  local function note(v) out[#out + 1] = tostring(v) end
  local D = TwoKeyDictionary
  local d = D.New()
  local a, b, v1, v2 = {}, {}, {}, {}
  D.Add(d, a, 1, v1)
  D.Add(d, a, 2, v2)
  D.Add(d, b, 1, b)
  note(D.Count(d))
  local ok, v = D.TryGetValue(d, a, 2)
  note(tostring(ok) .. ":" .. tostring(rawequal(v, v2)))
  ok, v = D.TryGetValue(d, b, 1)
  note(rawequal(v, b))
  ok, v = D.TryGetValue(d, {}, 1)
  note(tostring(ok) .. ":" .. tostring(v))
  note(D.ContainsKey(d, a, 1))
  note(D.Remove(d, a, 1))
  note(D.Remove(d, a, 1))
  note(D.ContainsKey(d, a, 1))
  local added, err = pcall(D.Add, d, a, 2, v1)
  note(added)
  note(err:find("An item with the same key has already been added.", 1, true) ~= nil)
  local f = function() end
  D.Add(d, f, 3, f)
  note(rawequal(select(2, D.TryGetValue(d, f, 3)), f))
  D.Clear(d)
  note(D.Count(d))
  return out
end

function ST.ClearList()
  local a, b, c = {}, {}, {}
  local list, will = {a, b, a, c}, {a, c, {}}
  Helper.ClearList(list, will)
  local out = {#list, #will, tostring(rawequal(list[1], b)), tostring(rawequal(list[2], a))}
  Helper.ClearList(list, {})
  out[#out + 1] = #list
  local twice = {a, a, b}
  Helper.ClearList(twice, {a, a})
  out[#out + 1] = #twice .. tostring(rawequal(twice[1], b))
  return out
end
)lua";

// A value that is no list gives an empty string. The separator is added only once something has
// been written, so an empty first item leaves no comma: {"", "a"} becomes "a".
std::string Join(const Value& v) {
  std::string out;
  if (const auto* list = v.TryGet<ValueList>())
    for (const auto& e : *list) out += (out.empty() ? "" : ",") + e.ToString();
  return out;
}

class StageSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    MakeDomain(kStage);
    SetStage(12);
  }
  void TearDown() override {
    Pellon::MainPlayerProps::Install({});  // the reader is one per process
    BridgeFixture::TearDown();
  }
  // Given a stage, the reader answers StageId with it and other names with the caller's default.
  // Given nullopt it answers nothing for any name, which stands for having no main player. The
  // lambda holds its own copy of the number, since it is called after this function has returned.
  void SetStage(std::optional<int32_t> stage) {
    Pellon::MainPlayerProps::Install([stage](std::string_view name, int32_t def) -> std::optional<int32_t> {
      if (!stage) return std::nullopt;
      return name == "StageId" ? *stage : def;
    });
  }
  // Stage 12: group 5 (guides 1 and 3, two arrows), group 3 (guide 2, one arrow); guide 4 of
  // stage 13. Guide 3 shows only while NPC 77 is not cleared.
  static void LoadGuides() {
    for (const auto& e : Pellon::TableCatalog()) {
      // The text has three heading lines, names, types and names again, before the rows. Cells are
      // tab-separated and empty ones still count: row 3 reads stage 12, group 5, no prefab, NPC
      // 77, effect 900.
      if (e.file == "RpgArrowGuide")
        e.parseText("Id\tStageId\tGroupId\tPrefab\tShowNpcId\tArrowEffectId\n"
                    "int\tint\tint\tstring\tstring\tint\n"
                    "Id\tStageId\tGroupId\tPrefab\tShowNpcId\tArrowEffectId\n"
                    "1\t12\t5\tarrow\t\t900\n2\t12\t3\tarrow\t\t900\n3\t12\t5\t\t77\t900\n4\t13\t5\tarrow\t\t900\n");
      if (e.file == "Effect") e.parseText("Id\tPriority\nint\tint\nId\tPriority\n900\t2\n");
      // Scene 5 has type 1 and scene 6 type 2; the arbitration test enters both and expects
      // volumes only for 5.
      if (e.file == "Scene") e.parseText("Id\tType\nint\tint\nId\tType\n5\t1\n6\t2\n");
    }
  }
  // Finds the first volume of the group in the manager's list, or null. The list keeps ownership,
  // so the pointer is only borrowed.
  static TriggerObject* Volume(int32_t group) {
    for (const auto& t : TriggerManager::triggerObjects())
      if (t && t->GetGroupId() == group) return t.get();
    return nullptr;
  }
};

TEST_F(StageSurfaceTest, TheRunTimeTypeFollowsTheEventAndTheStageReloadReadsTheMainPlayer) {
  script::CallResult r = domain->domain().InvokeStatic("ST", "Runtime", {});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(Join(r.value), "true,false,0");

  struct Case {
    ValueList args;
    int32_t expected;
  };
  // The rows run in order on one manager. The first moves the type to 1 and the second back to 0,
  // so a refused event has to leave that 0 in place; {1, 1} would show as 1 if its first item were
  // taken.
  const Case cases[] = {
      {{Value(1)}, 1},
      {{Value(int64_t{0})}, 0},
      {{Value(1), Value(1)}, 0},      // two items: ignored
      {{}, 0},                        // none: ignored
      {{Value(std::string("1"))}, 0},  // not a type: ignored, with an error line
      {{Value(int64_t{1} << 40)}, 0},  // out of range: ignored
  };
  for (const auto& c : cases) {
    GameEventManager::RaiseEvent(GameEventTypes::RpgRuntime, c.args);
    script::CallResult t = domain->domain().InvokeStatic("ST", "RuntimeType", {});
    ASSERT_TRUE(t.ok()) << t.error;
    EXPECT_EQ(t.value.ToString(), std::to_string(c.expected)) << c.args.size();
  }

  ASSERT_TRUE(domain->domain().InvokeStatic("ST", "EnterRpg", {}).ok());
  // EnterRpgHandler is given no stage; the 12 comes from the StageId of the main player.
  EXPECT_EQ(StageManager::Instance()->requestedStageId(), 12);
  SetStage(std::nullopt);  // no main player: nothing loads
  // Requesting 3 first makes a reload visible: without a main player the handler must leave this
  // number as it is.
  StageManager::Instance()->LoadLevel(3);
  ASSERT_TRUE(domain->domain().InvokeStatic("ST", "EnterRpg", {}).ok());
  EXPECT_EQ(StageManager::Instance()->requestedStageId(), 3);
}

TEST_F(StageSurfaceTest, ScriptsReadTheLoadedStage) {
  StageManager::CreateInstance();
  // The position mixes numbers with a numeric string, and Lua reads 1.0/2.5/-3.0 from it. The two
  // selfFuncAct objects end in one record: act "3,hi,0" gives it an act of type 3, the other a
  // time of 2.
  const std::string boss =
      R"({"id": 4, "pos": [1, "2.5", -3], "select": 0, "orientation": 0, "rotation": "", "scale": "1",)"
      R"( "action": [{"dialogueId": "8,0"}, {"dialogueId": "9,1"}], "selfFuncAct": [{"act": "3,hi,0"}, {"time": 2}]})";
  std::string root = R"({"id": 12, "sceneId": 40)";
  // Gives the stage each of these keys, with null for the groups without entries, so only boss
  // holds data.
  for (const char* k : {"recruit", "unlock", "monster", "godSpring", "fortress", "transfer", "godStone", "resourcePoint",
                        "strongHold", "airWall", "item", "boss", "points", "summonBarrack", "trigger", "trap"})
    root += std::string(", \"") + k + "\": " + (std::string(k) == "boss" ? "[" + boss + "]" : "null");
  ASSERT_TRUE(StageManager::Instance()->LoadText("dict_stage_12", root + "}"));
  // Two index bases meet here. GetActionData counts from 1: number 2 is the action "9,1", and 3 is
  // past the end, so nil. actData counts from 0, with nil for 2 and for -1. Adding type 2 a second
  // time replaces "hi" by "again", so the count stays 1 until type 3 makes it 2.
  script::CallResult r = domain->domain().InvokeStatic("ST", "Stage", {});
  ASSERT_TRUE(r.ok()) << r.error;
  // The acts read back in order, the replaced one in place; nil outside the list.
  EXPECT_EQ(Join(r.value), "12,40,1.0/2.5/-3.0,12,nil,9,1,true,nil,2.0,1,true,1,2/again/1|3/101/0|nil|nil,2");
}

TEST_F(StageSurfaceTest, ScriptsBuildFindAndClearTheVolumesOfTheMainPlayersStage) {
  LoadGuides();
  // In the expected line, "2" and "5/3" are the volumes and their groups. Guide 2 finds group 3,
  // and guide 4 finds group 5. The first volume runs because guide 1 has no show list. The volume
  // made from guide 3 is added without merging, hence "5,3" for its group and the new list length.
  // PlayMax with nil leaves no current volume.
  script::CallResult r = domain->domain().InvokeStatic("ST", "Triggers", {});
  ASSERT_TRUE(r.ok()) << r.error;
  // One volume per group of stage 12, from the group's first guide; a guide of another
  // stage with the same group finds that group's volume.
  EXPECT_EQ(Join(r.value), "2,5/3,3,5,true,5,3,nil,0");
}

TEST_F(StageSurfaceTest, TheHighestEnteredGroupShowsItsArrowsAndLeavingHandsOver) {
  LoadGuides();
  EffectManager::CreateInstance();
  TriggerManager::CreateInstance();
  TriggerManager& m = *TriggerManager::Instance();
  m.CreateTrigger();
  TriggerObject* g5 = Volume(5);
  TriggerObject* g3 = Volume(3);
  ASSERT_TRUE(g5 && g3);

  g3->PlayerEntered();
  EXPECT_EQ(m.current(), g3);
  EXPECT_EQ(g3->arrowCount(), 1u);
  g5->PlayerEntered();  // the higher group wins and the others' arrows stop at once
  EXPECT_EQ(m.current(), g5);
  // Guides 1 and 3 both belong to group 5, hence two arrows.
  EXPECT_EQ(g5->arrowCount(), 2u);
  EXPECT_EQ(g3->arrowCount(), 0u);
  g5->PlayerEntered();  // showing arrows: ignored
  EXPECT_EQ(m.enteredCount(), 2u);
  g5->PlayerLeft();  // group 5 is in the exit list: group 3 plays
  EXPECT_EQ(m.current(), g3);
  EXPECT_EQ(g3->arrowCount(), 1u);
  EXPECT_EQ(g5->arrowCount(), 0u);
  EXPECT_EQ(m.enteredCount(), 1u);  // the left volume went with its exit entry
  EXPECT_EQ(m.exitedCount(), 0u);
  g3->PlayerLeft();  // nothing else qualifies: its arrows stay
  EXPECT_EQ(m.current(), g3);
  EXPECT_EQ(g3->arrowCount(), 1u);

  // A second volume of group 5 is not entered beside the first.
  TriggerObject* twin = m.CreateTrigger(Pellon::TDRpgArrowGuideTable::GetData(3));
  // Built from guide 3, so unlike g5 this volume carries a show list, which the IsRun checks
  // further down need.
  g5->PlayerEntered();
  twin->PlayerEntered();
  // The one entry is g5; g3 left earlier and twin was turned away.
  EXPECT_EQ(m.enteredCount(), 1u);
  EXPECT_EQ(m.current(), g5);

  // A show list: runs only while one of its NPCs is not cleared.
  EXPECT_FALSE(twin->IsRun());
  // The first function of the port tells whether a stage is cleared, the second whether an NPC is.
  // Returning false for 77, the one NPC in guide 3's list, lets twin run.
  m.SetStagePort({{}, [](int32_t npc) { return npc != 77; }});
  EXPECT_TRUE(twin->IsRun());

  GameEventManager::RaiseEvent(GameEventTypes::ExitScene, {});
  EXPECT_TRUE(TriggerManager::triggerObjects().empty());
  EXPECT_EQ(m.current(), nullptr);
  EXPECT_EQ(g3->arrowCount(), 0u);

  GameEventManager::RaiseEvent(GameEventTypes::EnterScene, {Value(6)});  // not a walk-around stage
  EXPECT_TRUE(TriggerManager::triggerObjects().empty());
  GameEventManager::RaiseEvent(GameEventTypes::EnterScene, {Value(5)});
  EXPECT_EQ(TriggerManager::triggerObjects().size(), 2u);

  m.SetStagePort({[](int32_t stage) { return stage == 12; }, {}});  // a cleared stage gets none
  // The two volumes of scene 5 must go first, or the empty list at the end would say nothing about
  // CreateTrigger.
  TriggerManager::ClearTrigger();
  m.CreateTrigger();
  EXPECT_TRUE(TriggerManager::triggerObjects().empty());
}

TEST_F(StageSurfaceTest, TheTwoKeyDictionaryKeysScriptObjectsByIdentityAndAnInt) {
  script::CallResult r = domain->domain().InvokeStatic("ST", "Dictionary", {});
  ASSERT_TRUE(r.ok()) << r.error;
  // Read in order: three pairs stored; the value under (a, 2) is the very table v2; a key may be
  // its own value; a new empty table finds nothing although it looks like a; (a, 1) is there, is
  // removed once, and a second Remove gives false. Adding (a, 2) again raises an error instead of
  // overwriting. A function works as a key too, and Clear brings the count to 0.
  EXPECT_EQ(Join(r.value), "3,true:true,true,false:nil,true,true,false,false,false,true,true,0");
}

// The first occurrence of each batch item leaves, the batch empties; an empty batch changes
// nothing; an item twice in the batch takes two occurrences.
TEST_F(StageSurfaceTest, ClearListTakesTheBatchOutOfTheScriptsListInPlace) {
  // {a, b, a, c} less {a, c, {}} leaves {b, a}, and the unknown {} is dropped without effect,
  // hence "2,0" for the list and the batch. In the last item, {a, a, b} less {a, a} leaves b, and
  // "1true" is the length joined to the identity check.
  script::CallResult r = domain->domain().InvokeStatic("ST", "ClearList", {});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(Join(r.value), "2,0,true,true,2,1true");
}

// Pairs a Lua call with text expected in its error. A nil manager, trigger or dictionary is
// reported as null, while a value of another type is a bad argument with its position. The object
// itself is argument 1, so the first key of a dictionary call is #2 and the int #3. A fractional
// 1.5 is refused as an int.
const WrongCall kWrongCalls[] = {
    {"RpgAIManager.rpgRuntimeType(nil)", "RpgAIManager.rpgRuntimeType: the manager is null"},
    {"RpgAIManager.EnterRpgHandler()", "'RpgAIManager.EnterRpgHandler' takes 1 argument(s), got 0"},
    {"TriggerManager.CreateTrigger(TriggerManager.Instance(), nil)", "(TDRpgArrowGuide expected, got nil)"},
    {"TriggerManager.GetExits(TriggerManager.Instance(), 3)", "bad argument #2 to 'TriggerManager.GetExits'"},
    {"TriggerManager.CreateTrigger(nil)", "TriggerManager.CreateTrigger: the manager is null"},
    {"TriggerObject.IsRun(nil)", "TriggerObject.IsRun: the trigger is null"},
    {"TwoKeyDictionary.Add(nil, {}, 1, {})", "TwoKeyDictionary.Add: the dictionary is null"},
    {"TwoKeyDictionary.Add(TwoKeyDictionary.New(), nil, 1, {})", "bad argument #2 to 'TwoKeyDictionary.Add' (key expected, got nil)"},
    {"TwoKeyDictionary.Add(TwoKeyDictionary.New(), {}, 'x', {})", "bad argument #3 to 'TwoKeyDictionary.Add'"},
    {"TwoKeyDictionary.ContainsKey(TwoKeyDictionary.New(), {}, 1.5)", "bad argument #3 to 'TwoKeyDictionary.ContainsKey'"},
    {"TwoKeyDictionary.TryGetValue(TwoKeyDictionary.New(), {})", "TwoKeyDictionary.TryGetValue: takes 3 argument(s), got 2"},
    {"TwoKeyDictionary.TryGetValue({}, {}, 1)", "bad argument #1 to 'TwoKeyDictionary.TryGetValue'"},
    {"TwoKeyDictionary.Add(TwoKeyDictionary.New(), 'text', 1, {})", "bad argument #2 to 'TwoKeyDictionary.Add'"},
    {"TwoKeyDictionary.Add(TwoKeyDictionary.New(), {}, 1, 5)", "bad argument #4 to 'TwoKeyDictionary.Add'"},
    {"TwoKeyDictionary.Count(1)", "bad argument #1 to 'TwoKeyDictionary.Count'"},
    {"Helper.ClearList(nil, {})", "bad argument #1 to 'Helper.ClearList' (table expected, got nil)"},
    {"Helper.ClearList({}, 5)", "bad argument #2 to 'Helper.ClearList'"},
    {"Helper.ClearList({})", "Helper.ClearList: takes 2 argument(s), got 1"},
};

TEST_F(StageSurfaceTest, WrongArgumentsAreScriptErrorsNamingTheOperation) {
  ExpectScriptErrors(kWrongCalls);
}

}  // namespace
}  // namespace bridge_test
