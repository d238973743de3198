// The stage scenario of the local game server: view 1's objects become stage entities of their
// kinds while their "Show" is 1, a stage object with a last act leaves only once its act has
// played, and the entities' own effects play the sample's effect templates.
#include <fstream>
#include <sstream>

#include "fx/effect_manager.h"
#include "fx/fx_types.h"
#include "gameserver/catalogue.h"
#include "gameserver/stage_scenario.h"
#include "net_manager_test_util.h"
#include "engine/render.h"
#include "entities/base_entity.h"
#include "entities/selection_define.h"
#include "entities/stage_behaviours.h"
#include "entities/stage_object_index.h"
#include "platform_archivedrive/archivedrive.h"
#include "resources/resource_manager.h"
#include "tables/gen/buff.h"
#include "tables/td_guide.h"
#include "tables/td_stage_objects.h"
#include "tables/td_walk_stage_objects.h"

namespace {

using E = GameEventTypes;
namespace stage = gameserver::stage;

// Runs the client against a game server in the same process that plays a stage script, and checks
// which entities and effects result. The fixture fills the tables and the stage index, starts the
// server and connects; event handlers then log in and choose the role, so a test body begins by
// pumping until the entities exist. From there a test broadcasts a change with Send and pumps
// until the client shows it. Table builds the text the table parsers take: column names, types,
// the names again, then the rows.
std::string Table(const std::string& names, const std::string& types, const std::string& rows) {
  return names + "\n" + types + "\n" + names + "\n" + rows;
}

class StageScenarioTest : public NetManagerFixture {
 protected:
  void SetUp() override {
    NetManagerFixture::SetUp();
    Pellon::TDDropTable::ParseText(Table("Id\tObjectId", "int\tint", "5\t601\n"));
    Pellon::TDBuildNpcTable::ParseText(Table("Id\tType", "int\tint", "501\t2\n"));
    Pellon::TDTriggerTable::ParseText(Table("Id\tObjectId", "int\tint", "1\t602\n"));
    Pellon::TDTransferTable::ParseText(Table("Id\tObjectId", "int\tint", "1\t603\n"));
    ServerEngineDataManager::BindEntityType(2001, EntityClasses::NpcEntity);
    // Each index ends in the object's type and id, so "3_11_18" is type 11, id 18. The id doubles
    // as the x position, which lets a test tell from an entity's place which stage object it was
    // built from.
    for (auto [index, funcType, id, lastAct] :
         {std::tuple{"3_2_17", 2, 17, false}, {"3_11_18", 11, 18, false}, {"3_17_19", 17, 19, false},
          {"3_15_20", 15, 20, false}, {"3_6_21", 6, 21, false}, {"3_3_22", 3, 22, true}}) {
      auto s = std::make_shared<BaseStage>();
      s->funcType = funcType;
      s->id = id;
      s->pos = engine::Vector3(static_cast<float>(id), 0, 0);
      // Only object 22 gets an act of type 3. It is the one whose net object later reports
      // IsLastFuncAct, so its removal is held back while the others go at once.
      if (lastAct) s->actFuncDataGroup.actFuncDataList.emplace_back().funcActType = 3;
      if (funcType == 2) npcStage = s;
      stages.Add(index, s);
    }
    // EntityServices receives a pointer to this fixture's own index, so TearDown has to take it
    // back before the index is destroyed.
    EntityServices::Ensure().SetStages(&stages);
    std::string error;
    auto scenario = gameserver::Scenario::Load(GC_SCENARIO_DIR "/stage.json", &error);
    ASSERT_TRUE(scenario) << error;
    gameserver::GameServer::Options o;
    o.scenario = std::move(*scenario);
    server = std::make_unique<gameserver::GameServer>(std::move(o));
    ASSERT_TRUE(server->Start());
    StartNetwork();
    // Both handlers are registered before Connect, so neither event can arrive unheard. They chain
    // the start-up: connected leads to the login request, and a successful login leads to the
    // choice of role.
    GameEventManager::RegisterEvent(E::ConnectedToServer, [](GameEventTypes, const engine::ValueList&) {
      NetworkManager::SendLoginWithSessionRequest("ayla", 1, "s", "", 0);
    });
    // The script lists one role and sends the stage once it is chosen.
    GameEventManager::RegisterEvent(E::EngineLoginSuccess, [](GameEventTypes, const engine::ValueList&) {
      NetworkManager::ChooseRole(stage::kMainPlayerId);
    });
    NetworkManager::Connect("127.0.0.1", server->Port());
  }
  void TearDown() override {
    // Clears the pointer to the stages member, which would dangle once the fixture is gone.
    EntityServices::Ensure().SetStages(nullptr);
    NetManagerFixture::TearDown();
    ARCHIVEDRIVE_resetForTests();
  }
  template <class M>
  void Send(const M& m) {
    // The opcode is looked up by the message's type name, so a test passes only the message.
    // ASSERT_TRUE returns from the function it stands in, which is why Send must return void; a
    // failure here ends Send but not the calling test.
    auto opcode = gameserver::ServerOpcode(m.GetDescriptor()->name(), false);
    ASSERT_TRUE(opcode) << m.GetDescriptor()->name();
    server->Broadcast(*opcode, m);
  }
  StageObjectIndex stages;
  // Shares ownership with the index, so a test can change the NPC's stage data after SetUp but
  // before the NPC is shown.
  std::shared_ptr<BaseStage> npcStage;  // slot 1, the NPC shown later
};

TEST_F(StageScenarioTest, ViewObjectsBecomeStageEntitiesOfTheirKinds) {
  // The index holds six objects, but the NPC stays without an entity until its "Show" becomes 1,
  // which leaves five.
  ASSERT_TRUE(Pump([] { return EntityManager::EntityCount() == 5; })) << ServerLog();
  EXPECT_NE(EntityManager::GetEntity<ItemEntity>(stage::StageId(stage::kItem)), nullptr);
  EXPECT_NE(EntityManager::GetEntity<TrapEntity>(stage::StageId(stage::kTrap)), nullptr);
  EXPECT_NE(EntityManager::GetEntity<TriggerEntity>(stage::StageId(stage::kTrigger)), nullptr);
  EXPECT_NE(EntityManager::GetEntity<TransferEntity>(stage::StageId(stage::kTransfer)), nullptr);
  BaseEntity* item = EntityManager::GetEntity(stage::StageId(stage::kItem));
  EXPECT_EQ(item->GetNetObject()->GetProperty<int32_t>("DropItemId", 0), 5);
  EXPECT_FLOAT_EQ(item->Position().x, 18);

  // "Show" 0 -> 1 -> 0 creates and removes the NPC.
  const int64_t npc = stage::StageId(stage::kNpc);
  EXPECT_FALSE(EntityManager::IsExits(npc));
  Send(stage::SetShow(stage::kNpc, 1));
  ASSERT_TRUE(Pump([&] { return EntityManager::IsExits(npc); })) << ServerLog();
  NpcEntity* shown = EntityManager::GetEntity<NpcEntity>(npc);
  ASSERT_NE(shown, nullptr);
  // The net object carries the stage object's own numbers: id 17 and type 2, from index "3_2_17".
  EXPECT_EQ(shown->GetNetObject()->GetProperty<int32_t>("NpcId", 0), 17);
  EXPECT_EQ(shown->GetNetObject()->GetProperty<int32_t>("RpgFuncType", 0), 2);
  Send(stage::SetShow(stage::kNpc, 0));
  ASSERT_TRUE(Pump([&] { return !EntityManager::IsExits(npc); })) << ServerLog();
  EXPECT_NE(NetObjectManager::GetView(int64_t{1})->GetViewObject(stage::kNpc), nullptr) << "the object stays in the view";
}

TEST_F(StageScenarioTest, AFogSequenceTellsTheServerItsTriggersObjectId) {
  const int64_t id = stage::StageId(stage::kTrigger);
  ASSERT_TRUE(Pump([&] { return EntityManager::IsExits(id); })) << ServerLog();
  // The table is parsed again with a StopTime of 0.05, so the fog sequence is short. This has to
  // happen before GetData below, which takes the row handed to the component.
  Pellon::TDTriggerTable::ParseText(Table("Id\tObjectId\tStopTime", "int\tint\tfloat", "1\t602\t0.05\n"));
  // Taken before the effect starts and passed to the wait below, so messages received during login
  // and stage loading are not mistaken for the answer.
  const size_t before = server->ReceivedCount();
  auto& fog = EntityManager::GetEntity(id)->owner().AddComponent<TriggerDenseFog>();
  fog.id = id;
  fog.tdTrigger = Pellon::TDTriggerTable::GetData(1);
  fog.PlayBeginEffect();
  std::optional<gameserver::ClientMessage> got;
  ASSERT_TRUE(Pump([&] {
    // The wait is 0 ms because Pump must keep the client running: blocking here would stop the
    // very steps that send the message.
    got = server->WaitForCustom(272, std::chrono::milliseconds(0), before);
    return got.has_value();
  })) << ServerLog();
  const auto& args = dynamic_cast<const qv::ClientCustomMsg&>(*got->message).customargs().args();
  ASSERT_EQ(args.size(), 2) << "the command and exactly one item";
  EXPECT_EQ(args[1].type(), qv::QWORD);
  EXPECT_EQ(args[1].int64val(), id);
  EXPECT_TRUE(server->Failures().empty()) << ServerLog();
}

TEST_F(StageScenarioTest, ALastActHoldsTheRemovalUntilTheScriptsReportIt) {
  const int64_t id = stage::StageId(stage::kLastAct);
  ASSERT_TRUE(Pump([&] { return EntityManager::IsExits(id); })) << ServerLog();
  auto view = NetObjectManager::GetView(int64_t{1});
  // Holding the net object lets the test read IsDie after the removal request and later prove that
  // the view still has this same object, not a new one.
  NetObjectPtr held = view->GetViewObject(stage::kLastAct);
  ASSERT_TRUE(held->GetProperty<bool>("IsLastFuncAct", false));

  Send(stage::Remove(stage::kLastAct));
  ASSERT_TRUE(Pump([&] { return held->GetProperty<bool>("IsDie", false); })) << ServerLog();
  Send(stage::Remove(stage::kLastAct));  // asked again: still one entry
  // It also marks progress: it is sent after the repeated request, so once the item is gone that
  // request has been handled too, and the checks below really see its outcome.
  Send(stage::Remove(stage::kItem));     // a plain object goes at once
  ASSERT_TRUE(Pump([&] { return !EntityManager::IsExits(stage::StageId(stage::kItem)); })) << ServerLog();
  EXPECT_TRUE(EntityManager::IsExits(id));
  EXPECT_EQ(view->GetViewObject(stage::kLastAct), held);
  EXPECT_EQ(EntityManager::Instance()->delayNetObjects().size(), 1u);

  BaseEntity* entity = EntityManager::GetEntity(id);
  // Nothing is pumped between this call and the checks, so the held removal must be finished by
  // the time RaiseEvent returns: the entity, the view object and the waiting entry are all gone.
  GameEventManager::RaiseEvent(E::RpgRemoveStageObj, {engine::Value(entity)});
  EXPECT_FALSE(EntityManager::IsExits(id));
  EXPECT_EQ(view->GetViewObject(stage::kLastAct), nullptr);
  EXPECT_TRUE(EntityManager::Instance()->delayNetObjects().empty());
}

// The guide marker over the guided NPC and the selection ring on it come from the sample's
// effect rows and load the sample's template through the effect player's bundle; both stop
// when the NPC leaves the view.
TEST_F(StageScenarioTest, GuideAndSelectionEffectsShowTheSampleTemplateAndStopWithTheirNpc) {
  Tolvane::RegisterResourcesTypes(world().types());
  RegisterFxTypes(world().types());
  ARCHIVEDRIVE_resetForTests();
  Tolvane::ResourceManager::SetPackagePath(GC_SAMPLE_PACKAGE);
  Tolvane::ResourceManager::Initialize();
  ASSERT_TRUE(Tolvane::ResourceManager::IsInitialized());
  std::ifstream rows(GC_SAMPLE_CONTENT "/config/effect/effect.txt", std::ios::binary);
  std::stringstream text;
  text << rows.rdbuf();
  Pellon::TDEffectTable::ParseText(text.str());
  EffectManager::CreateInstance();
  Pellon::TDGuideTable::ParseText(Table("Id\tNpcId", "int\tint", "1\t17\n"));
  // Guide row 1 names NPC 17, the id of npcStage. The row is set before the NPC is shown, so the
  // marker can start along with its entity.
  EntityManager::Instance()->tdGuideData = Pellon::TDGuideTable::GetData(1);
  ASSERT_TRUE(npcStage);
  npcStage->modelName = "2001001";  // a sample character: only a modelled entity shows a ring
  npcStage->select = static_cast<int32_t>(SelectionDefine::SelectionEnum::Opponent);
  const int32_t ringId = SelectionDefine::GetSelectionEffectId(SelectionDefine::SelectionEnum::Opponent);

  ASSERT_TRUE(Pump([] { return EntityManager::EntityCount() == 5; })) << ServerLog();
  // The other five entities are present by now, so a missing marker shows that it waits for the
  // guided NPC and not merely for the stage.
  EXPECT_EQ(EffectManager::Find(BaseEntity::kGuideEffectId), nullptr) << "no guided NPC yet";
  Send(stage::SetShow(stage::kNpc, 1));
  EffectObjectPtr guide, ring;
  auto playing = [](const EffectObjectPtr& e) { return e && e->State() == EffectObject::EffectStates::Playing; };
  // Both effects are looked up again on each pass, since they may not exist yet on the first ones,
  // and finding one is not enough: it must also have reached Playing.
  ASSERT_TRUE(Pump([&] {
    guide = EffectManager::Find(BaseEntity::kGuideEffectId);
    ring = EffectManager::Find(ringId);
    return playing(guide) && playing(ring);
  })) << ServerLog();
  NpcEntity* npc = EntityManager::GetEntity<NpcEntity>(stage::StageId(stage::kNpc));
  ASSERT_NE(npc, nullptr);
  for (const EffectObjectPtr& e : {guide, ring}) {
    SCOPED_TRACE(e->EffectID);
    EXPECT_EQ(e->AssetBundlePath(), "effect/fx_ring");
    ASSERT_TRUE(e->IsLoaded());
    EXPECT_NE(e->Model->GetComponent<engine::Renderer>(), nullptr) << "the template's own renderer";
    EXPECT_TRUE(e->sceneObject->activeInTree());
  }
  // Compares addresses: the ring must follow this NPC's own transform, not just stand at the same
  // position.
  EXPECT_EQ(ring->Target().root.get(), &npc->transform());
  EXPECT_GT(guide->sceneObject->transform().position().y, npc->Position().y) << "the marker floats above";

  Send(stage::SetShow(stage::kNpc, 0));
  // The two pointers taken earlier keep the effects readable after they expire. Find is checked
  // only after two more steps, which give the manager time to drop them.
  ASSERT_TRUE(Pump([&] { return guide->Expired() && ring->Expired(); })) << ServerLog();
  EXPECT_FALSE(guide->sceneObject->active());
  EXPECT_FALSE(ring->sceneObject->active());
  Step(2);
  EXPECT_EQ(EffectManager::Find(BaseEntity::kGuideEffectId), nullptr);
  EXPECT_EQ(EffectManager::Find(ringId), nullptr);
}

}  // namespace
