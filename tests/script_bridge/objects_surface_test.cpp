// Server objects and scene entities driven from Lua: objects scripts make and keep, client
// records, property and record callbacks, the entity kinds' own operations, the scene parts of
// prepared objects, the entity manager's stage view and tutorial step, and a last act's body.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/animation.h"
#include "entities/base_entity.h"
#include "entities/entity_kinds.h"
#include "entities/entity_manager.h"
#include "entities/entity_services.h"
#include "entities/scene_components.h"
#include "entities/stage_object_index.h"
#include "fixture.h"
#include "objects/net_object.h"
#include "tables/td_guide.h"

namespace bridge_test {
namespace {

using engine::Value;
using engine::ValueList;

// Script side of the tests below. The C++ tests call these functions by class and name through
// InvokeStatic. Several functions collect tostring'd notes in a list, and the order of the notes
// is the order of the expected text, so moving or adding a note call means changing that text as
// well. The local named kept belongs to the whole chunk, which is how Keep and ReadKept share one
// object across two separate calls.
constexpr std::string_view kObjects = R"lua(
class("OS")
local kept

function OS.Records()
  local out = {}
  local function note(v) out[#out + 1] = tostring(v) end
  local o = NetObject.New(7, 3001)
  note(NetObject.ID(o) .. "/" .. NetObject.ConfigID(o) .. "/" .. NetObject.ViewId(o))
  local seen = {}
  local function onProp(obj, name, old, new)
    seen[#seen + 1] = NetObject.ID(obj) .. ":" .. name .. ":" .. tostring(old) .. ">" .. tostring(new)
  end
  NetObject.RegisterPropertyChange(o, onProp)
  NetObject.RegisterPropertyChange(o, onProp)
  NetObject.SetProperty(o, "Hp", 5)
  NetObject.SetProperty(o, "Hp", 6)
  NetObject.UnregisterPropertyChange(o, onProp)
  NetObject.SetProperty(o, "Hp", 7)
  note(table.concat(seen, "/"))
  local changes = {}
  local function onRecord(obj, name, change, row, column, old)
    changes[#changes + 1] = name .. ":" .. tostring(change) .. ":" .. row .. ":" .. column
  end
  NetObject.RegisterRecordChange(o, "Bag", onRecord)
  NetObject.AddRecordRow(o, "Bag", 0, {101, "sword", 2})
  NetObject.AddRecordRow(o, "Bag", 1, {102, "shield", 1})
  NetObject.UnregisterRecordChange(o, "Bag", onRecord)
  NetObject.AddRecordRow(o, "Bag", 0, {100, "axe", 3})
  note(table.concat(changes, "/"))
  note(NetObject.GetRecordRowNum(o, "Bag"))
  note(NetObject.GetRecordValue(o, "Bag", 1, 1))
  note(math.type(NetObject.GetRecordValue(o, "Bag", 2, 2, 0)) .. " " .. NetObject.GetRecordValue(o, "Bag", 2, 2, 0))
  note(NetObject.GetRecordValue(o, "Bag", 9, 0, 0))
  note(NetObject.GetRecordValue(o, "Bag", 9, 0, ""))
  note(NetObject.GetRecordValue(o, "Bag", 9, 0))
  note(table.concat(NetObject.GetRecordRow(o, "Bag", 2), ","))
  note(NetObject.GetRecordRow(o, "Bag", 5))
  local copy = NetObject.New()
  NetObject.CopyProperties(copy, o)
  note(NetObject.GetProperty(copy, "Hp"))
  note(NetObject.ConfigID(NetObject.WithConfigID(42)) .. "/" .. NetObject.ID(NetObject.New(9)))
  return out
end

-- Keeps the main player and later reads it.
function OS.Keep() kept = NetObjectManager.MainPlayer() end
function OS.ReadKept() return NetObject.ID(kept) .. "/" .. NetObject.GetProperty(kept, "Name") end

-- A callback that the compiled code's change reaches.
function OS.Watch(o)
  local heard = {}
  NetObject.RegisterPropertyChange(o, function(obj, name, old, new) heard[#heard + 1] = name .. "=" .. tostring(new) end)
  OS.heard = heard
end
function OS.Heard() return table.concat(OS.heard, "/") end

function OS.Parts(group, pos, holder, obj, wall, trap, trigger, player)
  local out = {}
  local function note(v) out[#out + 1] = tostring(v) end
  local list = ArrayObj.objectArray(group)
  note(#list)
  ArrayObj.Hide(group)
  note(ArrayPos.GetShowNpcName(pos))
  note(ArrayPos.GetPos(pos) ~= nil)
  LocalSceneObject.SetNetObject(holder, obj)
  AnimatorAirWall.Play(wall, "Open")
  local opened = 0
  TrapEntity.PlayOpen(trap, function() opened = opened + 1 end)
  note(opened)
  TriggerEntity.PlayEffect(trigger)
  PlayerEntity.ActivationController(player, false)
  return out
end

function OS.ShowAgain(group) ArrayObj.Show(group) end

function OS.Stage(stage, row)
  local M = EntityManager.Instance()
  local out = {}
  local o = EntityManager.GetNetObject(M, stage)
  out[1] = o and NetObject.ID(o) or "none"
  EntityManager.BattleResultSaveData(M, "3_2_17")
  out[2] = tostring(EntityManager.tdGuideData(M))
  EntityManager.set_tdGuideData(M, row)
  out[3] = tostring(rawequal(EntityManager.tdGuideData(M), row))
  return out
end

function OS.Act(body)
  local act = FuncActDataVO.stageActfuncData(body)
  return StageActFuncData.funcActType(act) .. "/" .. BaseEntity.ID(FuncActDataVO.baseEntity(body))
end
)lua";

// Flattens a returned list into one line of text. A value that is not a list gives an empty
// string. The comma depends on whether any text has been written yet, so an empty element in the
// middle still shows: "0", "" and "nil" join as "0,,nil". An empty element at the very front would
// leave no mark.
std::string Join(const Value& v) {
  std::string out;
  if (const auto* list = v.TryGet<ValueList>())
    for (const auto& e : *list) out += (out.empty() ? "" : ",") + e.ToString();
  return out;
}

// Wraps a scene object or component for a script call as an engine reference. The net objects,
// stages and rows below are held by shared pointers and go in through Value::Payload instead, so
// the two forms must not be swapped.
Value Handle(engine::EngineObject* o) { return Value(engine::Ref<engine::EngineObject>(o)); }

// GoogleTest builds a new fixture for each test, so SetUp gives every test its own script domain
// and nothing kept by one script run reaches the next test.
class ObjectsSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // Both script texts are joined into one string before the domain is made, with the shared
    // notes first so that their definitions are in place when this file's text runs.
    MakeDomain(std::string(kNotes) + std::string(kObjects));
  }
};

// The Bag rows trace like this: sword goes in at 0, shield at 1, then axe at 0 pushes them to 1
// and 2. That gives three rows, sword at row 1 column 1, the integer 1 at row 2 column 2, and
// "102,shield,1" for the whole of row 2. Row 9 does not exist, so the read returns the fallback
// given by the caller: 0, an empty string, or nil when there is none.
TEST_F(ObjectsSurfaceTest, ScriptsMakeObjectsFillClientRecordsAndHearChanges) {
  // The change texts also fix what callbacks receive: the first write to Hp reports an old value
  // of 0, and an added row reports column -1. Hp is set to 7 after the callback is removed, so 7
  // is missing from the heard changes but is still what the copied object returns.
  script::CallResult r = domain->domain().InvokeStatic("OS", "Records", {});
  ASSERT_TRUE(r.ok()) << r.error;
  // An equal callback is added once; a removed one hears nothing more. Rows are numbered
  // from 0 and a later insert at 0 moves the others down.
  EXPECT_EQ(Join(r.value),
            "7/3001/0,7:Hp:0>5/7:Hp:5>6,Bag:0:0:-1/Bag:0:1:-1,3,sword,integer 1,0,,nil,102,shield,1,nil,7,42/9");
}

// Ownership is taken away step by step: the scene's entry goes, then the main player id, then the
// test's own pointer. Whatever still keeps the object alive after that must be the value held in
// the script.
TEST_F(ObjectsSurfaceTest, AScriptKeepsTheObjectItHoldsAfterTheSceneDropsIt) {
  NetObjectManager::Instance();
  auto me = std::make_shared<NetObject>(5, 3001);
  me->SetProperty("Name", Value(std::string("Ana")));
  NetObjectManager::AddSceneObject(0, me);
  NetObjectManager::SetMainPlayerID(5);
  ASSERT_TRUE(domain->domain().InvokeStatic("OS", "Keep", {}).ok());
  NetObjectManager::RemoveSceneObject(0, int64_t{5});
  NetObjectManager::SetMainPlayerID(0);
  // A weak pointer does not own the object, so watching it cannot keep it alive and spoil the
  // check. It has to be taken before the reset below, while me still points at the object.
  std::weak_ptr<NetObject> watch = me;
  me.reset();
  EXPECT_FALSE(watch.expired()) << "the script's value holds the object";
  // This call must go to the same domain as Keep, because the kept object lives in a local of that
  // loaded chunk. Reading the id and name shows the object is still usable and not merely
  // allocated.
  script::CallResult r = domain->domain().InvokeStatic("OS", "ReadKept", {});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "5/Ana");
}

// The script registers its callback and returns, and the changes are then made from C++. No frame
// is stepped between the writes and Heard, so the callback has to run inside SetProperty itself.
// OS.heard and the table the callback appends to are the same table, which lets a later call read
// the result.
TEST_F(ObjectsSurfaceTest, ACompiledChangeReachesTheScriptsCallback) {
  auto o = std::make_shared<NetObject>(8);
  const Value arg[] = {Value::Payload(o)};
  ASSERT_TRUE(domain->domain().InvokeStatic("OS", "Watch", arg).ok());
  o->SetProperty("Gold", Value(int32_t{12}));
  o->SetProperty("Name", Value(std::string("Bo")));
  script::CallResult r = domain->domain().InvokeStatic("OS", "Heard", {});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "Gold=12/Name=Bo");
}

TEST_F(ObjectsSurfaceTest, EntityKindsAndSceneParts) {
  auto& holderObject = engine::SceneObject::Create("holder");
  auto& group = holderObject.AddComponent<ArrayObj>();
  auto& a = engine::SceneObject::Create("a");
  // One object in the group gives the script a list of length 1, and this same object shows
  // whether Hide and Show reach the group's members.
  group.m_ObjectArray = {engine::Ref<engine::SceneObject>(&a)};
  auto& pos = holderObject.AddComponent<ArrayPos>();
  pos.m_ShowNpcName = "Old Tom";
  pos.m_ObjectPos = {1, 0, 2};
  auto& local = holderObject.AddComponent<LocalSceneObject>();
  auto obj = std::make_shared<NetObject>(3);
  obj->SetProperty("Hp", Value(int32_t{8}));

  // The controller has two named states so that the script's Play call has a state to select by
  // name. The animator sits on its own object and the wall reaches it only through its m_Animator
  // list.
  auto controller = engine::AnimatorController::FromJson(
      R"({"format":"engine-controller/1","layers":[{"states":[{"name":"Closed"},{"name":"Open"}]}]})", "gate");
  auto& wall = engine::SceneObject::Create("gate").AddComponent<AnimatorAirWall>();
  auto& animator = engine::SceneObject::Create("leaf").AddComponent<engine::Animator>();
  animator.SetController(controller);
  wall.m_Animator.emplace_back(&animator);

  auto& trap = engine::SceneObject::Create("trap").AddComponent<TrapEntity>();
  auto& trigger = engine::SceneObject::Create("trigger").AddComponent<TriggerEntity>();
  auto& player = engine::SceneObject::Create("player").AddComponent<PlayerEntity>();

  // The order must match the parameters of OS.Parts: group, pos, holder, obj, wall, trap, trigger,
  // player. The net object is the one payload among engine references.
  const Value args[] = {Handle(&group), Handle(&pos),  Handle(&local),   Value::Payload(obj),
                        Handle(&wall),  Handle(&trap), Handle(&trigger), Handle(&player)};
  script::CallResult r = domain->domain().InvokeStatic("OS", "Parts", args);
  ASSERT_TRUE(r.ok()) << r.error;
  // A trap with nothing to animate is open at once, so its callback has run.
  EXPECT_EQ(Join(r.value), "1,Old Tom,true,1");
  // Parts hides the group and leaves it hidden, so the state can be checked here before ShowAgain
  // turns it back on in a separate call.
  EXPECT_FALSE(a.active());
  EXPECT_TRUE(animator.CurrentState(0).IsName("Open"));
  // Hp was set on the net object before the script attached it, so the holder must pick up
  // properties that already exist and not just later changes.
  ASSERT_EQ(local.arrayDict().count("Hp"), 1u);
  EXPECT_EQ(local.netObject(), obj);
  const Value show[] = {Handle(&group)};
  ASSERT_TRUE(domain->domain().InvokeStatic("OS", "ShowAgain", show).ok());
  EXPECT_TRUE(a.active());
}

// Two objects with different StageIndex values are placed in one view. The one for another stage
// goes in first, so a lookup that simply took the first object would return 400 instead of 500.
TEST_F(ObjectsSurfaceTest, TheManagersStageViewAndTutorialStep) {
  StageObjectIndex stages;
  EntityServices::Ensure().SetStages(&stages);
  auto stage = std::make_shared<BaseStage>();
  stage->id = 17;
  // The stage is filed under the same text that object 500 carries as its StageIndex, and the
  // script passes that text again to BattleResultSaveData. The three must agree for the lookups to
  // meet.
  ASSERT_TRUE(stages.Add("3_2_17", stage));
  NetObjectManager::Instance();
  auto view = NetView::Create(1, 4);
  NetObjectManager::AddView(view);
  auto other = std::make_shared<NetObject>(400);
  other->SetProperty("StageIndex", Value(std::string("3_2_9")));
  view->AddViewObject(1, other);
  auto o = std::make_shared<NetObject>(500);
  o->SetProperty("StageIndex", Value(std::string("3_2_17")));
  view->AddViewObject(2, o);

  auto row = std::make_shared<Pellon::TDGuide>();
  const Value args[] = {Value::Payload(stage), Value::Payload(row)};
  script::CallResult r = domain->domain().InvokeStatic("OS", "Stage", args);
  // The index is a local of this test while the services hold its plain address. It is detached
  // before the first assertion after the call, because a failing ASSERT returns at once and would
  // leave the services pointing at a dead object.
  EntityServices::Ensure().SetStages(nullptr);
  ASSERT_TRUE(r.ok()) << r.error;
  // The three parts are the id of the object found for the stage, the tutorial row before one is
  // set, and whether reading the row back gives the very same script value that was stored.
  EXPECT_EQ(Join(r.value), "500,nil,true");
  EXPECT_EQ(EntityManager::Instance()->delayLastObject(), o);
  // Shared pointers compare by address, so this also shows that the row passed through the script
  // without being copied.
  EXPECT_EQ(EntityManager::Instance()->tdGuideData, row);
}

// The entity is a PlayerEntity stored in the body as a plain component reference, and the script
// reads its id through BaseEntity. The result therefore depends on the entity being recognised as
// its base kind: act type 3 and id 61 give "3/61".
TEST_F(ObjectsSurfaceTest, ALastActsBodyGivesItsActAndEntity) {
  auto& e = engine::SceneObject::Create("npc").AddComponent<PlayerEntity>();
  e.SetID(61);
  StageActFuncData last;
  last.funcActType = 3;
  auto body = std::make_shared<FuncActDataVO>(FuncActDataVO{last, engine::Ref<engine::Component>(&e)});
  const Value args[] = {Value::Payload(body)};
  script::CallResult r = domain->domain().InvokeStatic("OS", "Act", args);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.value.ToString(), "3/61");
}

// Each entry pairs a Lua expression with the error text expected from it. Argument numbers count
// from 1 and include the object itself, so the callback is argument 2 for a property and 3 for a
// record. The row cases use an empty record: row 0 would be accepted there, while -1 and 1 << 30
// lie outside it. Entries build their own objects inline, so they can be added or reordered
// freely.
const WrongCall kWrongCalls[] = {
    {"NetObject.New('x')", "bad argument #1 to 'NetObject.New'"},
    {"NetObject.ViewId(nil)", "NetObject.ViewId: the object is null"},
    {"NetObject.CopyProperties(NetObject.New(), nil)", "NetObject.CopyProperties: the object is null"},
    {"NetObject.RegisterPropertyChange(NetObject.New(), nil)", "bad argument #2 to 'NetObject.RegisterPropertyChange' (a function expected, got nil)"},
    {"NetObject.RegisterPropertyChange(NetObject.New(), 5)", "bad argument #2 to 'NetObject.RegisterPropertyChange'"},
    {"NetObject.RegisterRecordChange(NetObject.New(), 'Bag', nil)", "bad argument #3 to 'NetObject.RegisterRecordChange' (a function expected, got nil)"},
    {"NetObject.AddRecordRow(NetObject.New(), 'Bag', -1, {})", "row -1 outside the record"},
    {"NetObject.AddRecordRow(NetObject.New(), 'Bag', 1 << 30, {})", "outside the record"},
    {"NetObject.AddRecordRow(NetObject.New(), 'Bag', 0, 5)", "bad argument #4 to 'NetObject.AddRecordRow'"},
    {"NetObject.GetRecordValue(NetObject.New(), 'Bag', 0, 0, {})", "bad argument #5 to 'NetObject.GetRecordValue' (a number, bool or string expected)"},
    {"NetObject.GetRecordRow(nil, 'Bag', 0)", "NetObject.GetRecordRow: the object is null"},
    {"TrapEntity.PlayOpen(nil, function() end)", "TrapEntity.PlayOpen: the entity is null"},
    {"PlayerEntity.ActivationController(nil, true)", "PlayerEntity.ActivationController: the entity is null"},
    {"ArrayObj.Show(nil)", "ArrayObj.Show: the component is null"},
    {"LocalSceneObject.SetNetObject(nil, NetObject.New())", "the component is null"},
    {"EntityManager.GetNetObject(nil, nil)", "EntityManager.GetNetObject: the manager is null"},
    {"EntityManager.GetNetObject(EntityManager.Instance(), nil)", "bad argument #2 to 'EntityManager.GetNetObject' (BaseStage expected, got nil)"},
    {"EntityManager.set_tdGuideData(EntityManager.Instance(), NetObject.New())", "bad argument #2 to 'EntityManager.set_tdGuideData'"},
    {"FuncActDataVO.baseEntity(nil)", "FuncActDataVO.baseEntity: the body is null"},
};

TEST_F(ObjectsSurfaceTest, WrongArgumentsAreScriptErrorsNamingTheOperation) {
  ExpectScriptErrors(kWrongCalls);
}

}  // namespace
}  // namespace bridge_test
