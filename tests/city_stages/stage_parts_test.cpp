// The arrow-guide volumes' model load and re-entry, the authoring components' export texts and
// the guide hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "city/stage_authoring.h"
#include "city/stage_support.h"
#include "city/trigger_manager.h"
#include "core/game_event_manager.h"
#include "engine/physics.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui_graphics.h"
#include "fx/effect_manager.h"
#include "stage_fixture.h"
#include "tables/table_config.h"
#include "tables/td_lord.h"

namespace city_stages_test {
namespace {

// Runs trigger volumes built from guide table rows, authoring components that turn their fields
// into export text, and the guide hook that raises AddGuideUI, all in a world the tests step by
// hand. The volume fixture fills the tables before CreateTrigger runs, because the volumes are
// made from those rows. Model loads end only while the world is stepped, so tests wait with
// StepUntil before looking at a model. The template below is the content of the bundle that two of
// the volume tests mount.
constexpr const char* kVolumeModel = R"({"format":"engine-scene/1","kind":"template","objects":[
  {"id":1,"parent":0,"name":"volume","components":[{"type":"engine.BoxCollider","fields":{"size":[2,2,2],"trigger":true}}]}]})";

class VolumeTest : public StageWorld {
 protected:
  void SetUp() override {
    StageWorld::SetUp();
    GameEventManager::Instance();
    // Only StageId is answered here; other properties fall back to the caller's default. The hook
    // is global, so TearDown replaces it with an empty one to keep stage 12 out of later tests.
    Pellon::MainPlayerProps::Install(
        [](std::string_view name, int32_t def) -> std::optional<int32_t> { return name == "StageId" ? 12 : def; });
    // Stage 12: group 5 (guides 1 and 3), group 3 (guide 2), all with the model "Gate_Box".
    for (const auto& e : Pellon::TableCatalog()) {
      // Table text starts with three header lines (names, types, names again) before the first
      // data row. Guide 1 carries the placement the first test checks: position 1,0,2, angle 90
      // and scale 2,1,1.
      if (e.file == "RpgArrowGuide")
        e.parseText("Id\tStageId\tGroupId\tPrefab\tTriggerPos\tTriggerAngle\tTriggerScale\tArrowEffectId\n"
                    "int\tint\tint\tstring\tstring\tfloat\tstring\tint\n"
                    "Id\tStageId\tGroupId\tPrefab\tTriggerPos\tTriggerAngle\tTriggerScale\tArrowEffectId\n"
                    "1\t12\t5\tGate_Box\t1,0,2\t90\t2,1,1\t900\n2\t12\t3\tGate_Box\t0,0,0\t0\t1,1,1\t900\n"
                    "3\t12\t5\t\t0,0,0\t0\t1,1,1\t900\n");
      if (e.file == "Effect") e.parseText("Id\tPriority\nint\tint\nId\tPriority\n900\t2\n");
    }
  }
  void TearDown() override {
    Pellon::MainPlayerProps::Install({});
    StageWorld::TearDown();
  }
  // Returns the first volume of the group, or null if the group has none. Empty slots in the
  // manager's list are skipped, and the pointer does not own the volume.
  static TriggerObject* Volume(int32_t group) {
    for (const auto& t : TriggerManager::triggerObjects())
      if (t && t->GetGroupId() == group) return t.get();
    return nullptr;
  }
};

TEST_F(VolumeTest, AVolumesModelLoadsDetachedFromTheBundleManagerAndStillCompletes) {
  // The table spells the model Gate_Box while the bundle is characters/gate_box, so the load must
  // lower the name and put the folder in front of it.
  StartPackage({TemplateBundle("characters/gate_box", "gate_box", kVolumeModel)});
  EffectManager::CreateInstance();
  TriggerManager::CreateInstance();
  TriggerManager::Instance()->CreateTrigger();
  TriggerObject* g5 = Volume(5);
  ASSERT_NE(g5, nullptr);
  ASSERT_TRUE(g5->modelLoading());
  // Detached at once: the manager keeps no active operation for it, yet steps it to the end.
  EXPECT_EQ(ResourceManager::ActiveAsyncLoadOperationsCount(), 0);
  // The limit of 60 steps turns a load that never ends into a failure with the console text, not a
  // hang.
  ASSERT_TRUE(StepUntil([&] { return !g5->modelLoading(); }, 60)) << console().Dump();
  ASSERT_NE(g5->model(), nullptr);
  const engine::Transform& t = g5->model()->transform();
  EXPECT_EQ(t.parent(), &g5->transform());
  // The row's placement lands on the model's local transform, below the volume. The single
  // TriggerAngle is a turn about y, so 90 becomes a local y angle of 90.
  EXPECT_EQ(t.localPosition(), (engine::Vector3{1, 0, 2}));
  EXPECT_EQ(t.localScale(), (engine::Vector3{2, 1, 1}));
  EXPECT_NEAR(t.localEulerAngles().y, 90, 1e-3);
  // The body sits on the volume's own object and the collider on the model's. The next test relies
  // on this split when contacts with the child's shape reach the volume.
  EXPECT_NE(g5->owner().GetComponent<engine::RigidBody>(), nullptr);
  EXPECT_NE(g5->model()->GetComponent<engine::BoxCollider>(), nullptr);
  EXPECT_EQ(ResourceManager::GetLoadingOperationCount(), 0);
}

// The physics tells the collider's own object, which is the model's: the volume hears the
// player walk in and out of its model's shape, and nothing else that stands there.
TEST_F(VolumeTest, ThePlayerInTheModelsShapeEntersAndLeavesTheVolume) {
  StartPackage({TemplateBundle("characters/gate_box", "gate_box", kVolumeModel)});
  EffectManager::CreateInstance();
  TriggerManager::CreateInstance();
  TriggerManager& m = *TriggerManager::Instance();
  m.CreateTrigger();
  TriggerObject* g5 = Volume(5);
  ASSERT_NE(g5, nullptr);
  ASSERT_TRUE(StepUntil([&] { return !g5->modelLoading(); }, 60)) << console().Dump();
  auto& crate = engine::SceneObject::Create("crate");
  crate.AddComponent<engine::BoxCollider>();
  crate.transform().SetPosition({1, 0, 2});
  auto& player = engine::SceneObject::Create("player");
  player.AddComponent<engine::BoxCollider>();
  player.transform().SetPosition({1, 0, 2});
  Step(2);
  EXPECT_EQ(m.current(), nullptr) << "an untagged collider is no player";
  player.SetTag("MainPlayer");
  // The player already overlaps the shape when it gets its tag. Switching it off for a step ends
  // that contact, so switching it on again gives a fresh entry with the tag in place.
  player.SetActive(false);
  Step(1);
  player.SetActive(true);
  Step(2);
  EXPECT_EQ(m.current(), g5);
  // One arrow for each guide of group 5, which are rows 1 and 3.
  EXPECT_EQ(g5->arrowCount(), 2u);
  player.transform().SetPosition({40, 0, 40});
  Step(2);
  EXPECT_EQ(m.exitedCount(), 1u);
}

TEST_F(VolumeTest, AMissingModelGivesABodyWithoutAShape) {
  StartPackage({});
  EffectManager::CreateInstance();
  TriggerManager::CreateInstance();
  TriggerManager::Instance()->CreateTrigger();
  TriggerObject* g3 = Volume(3);
  ASSERT_NE(g3, nullptr);
  // modelLoading also turns false when the load fails, so it says only that loading has ended.
  // Callers must still check model() for null.
  ASSERT_TRUE(StepUntil([&] { return !g3->modelLoading(); }, 60));
  EXPECT_EQ(g3->model(), nullptr);
  EXPECT_NE(g3->owner().GetComponent<engine::RigidBody>(), nullptr);
}

TEST_F(VolumeTest, ReenteringTheShowingVolumeTakesItOffTheExitListWithoutReplaying) {
  EffectManager::CreateInstance();
  TriggerManager::CreateInstance();
  TriggerManager& m = *TriggerManager::Instance();
  m.CreateTrigger();
  TriggerObject* g5 = Volume(5);
  TriggerObject* g3 = Volume(3);
  ASSERT_TRUE(g5 && g3);
  // Entry and exit are called directly, so this test needs no package, loaded model or physics
  // step.
  g5->PlayerEntered();
  ASSERT_EQ(m.current(), g5);
  const size_t arrows = g5->arrowCount();
  // He steps out of the only volume and back in while its arrows show: nothing replays, but the
  // volume is no longer counted as left, so a lower group entered next does not take over.
  g5->PlayerLeft();
  EXPECT_EQ(m.exitedCount(), 1u);
  EXPECT_EQ(m.current(), g5);
  g5->PlayerEntered();
  EXPECT_EQ(m.exitedCount(), 0u);
  EXPECT_EQ(g5->arrowCount(), arrows);
  g3->PlayerEntered();
  EXPECT_EQ(g3->arrowCount(), 0u);
  EXPECT_EQ(m.current(), g5) << "the higher group he stands in keeps its arrows";
}

class StageAuthoringTest : public StageWorld {};

TEST_F(StageAuthoringTest, ExportTextsKeepTheFormTheStageReaderExpects) {
  Tolvane::TriggerLinkData link{Tolvane::TriggerObjType::Scene, 40, Tolvane::TriggerFuncType::Trigger};
  // Enums are written as their numbers around the id: Scene gives 2, then 40, then Trigger gives
  // 2.
  EXPECT_EQ(link.ToString(), "2,40,2");
  // The text puts the type before the id, the reverse of the member order: {9, Effect} becomes
  // 2,9.
  EXPECT_EQ((Tolvane::DieData{9, Tolvane::DieType::Effect}).ToString(), "2,9");

  auto& go = engine::SceneObject::Create("npc_5");
  auto& done = go.AddComponent<Tolvane::CompleteBehaviour>();
  EXPECT_TRUE(done.Value().IsNone()) << "an empty list exports null";
  auto& unlock = go.AddComponent<Tolvane::UnlockAction>();
  // A comma joins the two numbers of an entry and a semicolon joins entries, so {5,1} and {6,0}
  // become 5,1;6,0.
  unlock.unlock = {{5, 1}, {6, 0}};
  auto& state = go.AddComponent<Tolvane::StateAction>();
  state.state = Tolvane::StateEnum::Unlock;
  done.complete = {engine::Ref<Tolvane::CompleteActionBase>(&unlock), engine::Ref<Tolvane::CompleteActionBase>(&state)};
  EXPECT_EQ(done.Key(), "complete");
  // Each action adds one key with a string value, even for the numeric state. The keys follow the
  // list order and are not sorted by name, as unlock stands before state.
  EXPECT_EQ(done.Value().ToString(), R"({"unlock":"5,1;6,0","state":"2"})");

  auto& owner = go.AddComponent<Tolvane::OwnerBehaviour>();
  EXPECT_TRUE(owner.Value().IsNone());
  owner.owner_ = engine::Ref<engine::SceneObject>(&go);
  EXPECT_EQ(owner.Value().ToString(), "npc_5");

  Tolvane::ActionData a;
  // Parsing splits the text at the comma: 101 becomes the id and 1 the action type Condition.
  a.dialogueId = "101,1";
  a.StringToFormat();
  EXPECT_EQ(a.id, 101);
  EXPECT_EQ(a.actionType, Tolvane::ActionType::Condition);
  // A missing second part, an id that is no number and an empty text are each refused with an
  // exception.
  for (const char* bad : {"101", "x,1", ""}) {
    a.dialogueId = bad;
    EXPECT_THROW(a.StringToFormat(), std::invalid_argument) << bad;
  }
}

class GuideGoalTest : public StageWorld {};

TEST_F(GuideGoalTest, AnnouncesItsParentOncePerEnablingAfterATenthOfASecond) {
  GameEventManager::Instance();
  std::vector<std::string> seen;
  GameEventManager::RegisterEvent(GameEventTypes::AddGuideUI, [&](GameEventTypes, const engine::ValueList& args) {
    // A wrong argument count is recorded as a question mark, so it fails the name comparison
    // below.
    seen.push_back(args.size() == 2 ? args[0].ToString() : "?");
  });
  auto& button = engine::SceneObject::Create("BtnRecruit");
  auto& hook = engine::SceneObject::Create("hook");
  hook.transform().SetParent(&button.transform(), false);
  auto& goal = hook.AddComponent<GuideGoal>();
  Step(2);  // 2/30 s
  EXPECT_TRUE(seen.empty());
  // Four steps make 4/30 s, about 0.133 s, which is past the delay; the first two reached only
  // 0.067 s.
  Step(2);
  EXPECT_EQ(seen, std::vector<std::string>{"BtnRecruit"});
  Step(10);
  EXPECT_EQ(seen.size(), 1u);
  // Enabling again restarts the delay, and the five steps that follow last about 0.167 s, enough
  // for a second announcement.
  goal.SetEnabled(false);
  goal.SetEnabled(true);
  Step(5);
  EXPECT_EQ(seen.size(), 2u);
  // Without a parent nothing is announced.
  auto& lone = engine::SceneObject::Create("lone");
  lone.AddComponent<GuideGoal>();
  Step(5);
  EXPECT_EQ(seen.size(), 2u);
}

// The second way: buttons below a root named after the guide table's goals, depth first, at once.
TEST_F(GuideGoalTest, RegisterGuideGoalAnnouncesTheGoalButtonsBelowARoot) {
  GameEventManager::Instance();
  for (const auto& e : Pellon::TableCatalog())
    if (e.file == "Guide")
      e.parseText("Id\tGoal\nint\tstring\nId\tGoal\n1\tBtnRecruit\n2\tBtnMail\n3\t\n");
  std::vector<std::string> seen;
  GameEventManager::RegisterEvent(GameEventTypes::AddGuideUI, [&](GameEventTypes, const engine::ValueList& args) {
    seen.push_back(args.size() == 2 ? args[0].ToString() : "?");
  });
  auto make = [](const char* name, engine::SceneObject* parent, bool button) -> engine::SceneObject& {
    auto& o = engine::SceneObject::Create(name);
    if (parent) o.transform().SetParent(&parent->transform(), false);
    if (button) o.AddComponent<engine::Button>();
    return o;
  };
  // The root is a button too, but its name is no goal in the table, so it stays out of the result.
  auto& root = make("Hud", nullptr, true);
  auto& bar = make("Bar", &root, false);
  make("BtnMail", &bar, true);
  make("BtnRecruit", &bar, false);  // a goal's name without a button
  make("BtnRecruit", &root, true);
  make("BtnShop", &root, true);     // a button that is no goal
  // No step follows this call, so the events must be raised inside it. BtnMail comes first because
  // Bar's children are visited before the root's next child.
  GuideGoal::RegisterGuideGoal(root.transform());
  EXPECT_EQ(seen, (std::vector<std::string>{"BtnMail", "BtnRecruit"}));
}

}  // namespace
}  // namespace city_stages_test
