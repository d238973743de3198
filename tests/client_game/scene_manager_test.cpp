// The scene switch against scenes registered with the engine (the default loader).
#include "client_game/scene_manager.h"
#include "core/current.h"

#include <gtest/gtest.h>

#include <thread>

#include "city/stage_manager.h"
#include "engine/transform.h"
#include "entities/entity_manager.h"
#include "objects/net_object.h"
#include "scene_switch_fixture.h"

namespace {

using namespace client_game_test;
using Mevric::Patterns::Facade;

// Switches between scenes with the default loader and checks the order of progress, events, sound
// calls and flags. Switch and Finish step the world until a switch has ended, while the recorders
// add entries such as P0.3 or EnterScene 10 to the shared log that Count and Progress read. Event
// firing is turned off during a switch, so a normal end, a failure and the loss of the manager
// must each turn it on again. The tests also cover which scene is remembered for the way back and
// what can hold a switch open.
TEST_F(SceneSwitchTest, SwitchReportsProgressPlacesTheCameraPlaysMusicAndEnters) {
  Switch(10);
  EXPECT_EQ(Progress(), (std::vector<std::string>{"P0.1", "P0.3", "P0.4", "P0.5", "P0.6", "P0.7", "P1"}));
  EXPECT_EQ(Count("EnterScene 10"), 1);
  EXPECT_EQ(Count("CloseLoading"), 1);
  EXPECT_EQ(Count("OnCloseLoading"), 1);
  EXPECT_EQ(SceneManager::sceneId(), 10);
  EXPECT_EQ(SceneManager::scenePreId(), 10);
  auto* manager = SceneManager::Instance();
  EXPECT_TRUE(manager->isMainCity());
  EXPECT_FALSE(manager->isBattle());
  engine::Camera* camera = manager->mainCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->transform().position(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(camera->transform().localEulerAngles(), (engine::Vector3{10, 20, 0}));
  EXPECT_EQ(camera->fieldOfView, 50);
  EXPECT_EQ(manager->sceneCamera(), nullptr);
  EXPECT_EQ(manager->GetCamera(), nullptr);  // not a stage scene: the scene camera, and there is none
  auto music = std::to_string(Tolvane::Audio::AudioManager::GetGlobalAudioSource(3)->ID());
  EXPECT_EQ(sound->calls, (std::vector<std::string>{"stop " + music, "post 77 on " + music}));
  EXPECT_TRUE(GameEventManager::EnableEventFiring);
  EXPECT_EQ(world().scenes().backgroundPriority, engine::LoadPriority::Low);
  EXPECT_EQ(world().scenes().asyncUploadSliceMs, 4);
  EXPECT_EQ(console().Count(engine::Channel::Error), 0) << console().Dump();
}

TEST_F(SceneSwitchTest, ASecondRequestWhileSwitchingIsRefused) {
  SceneManager::LoadLevel(10);
  // No step has run since the first request, so the loading flag must be set inside LoadLevel
  // itself. Otherwise a second call in the same frame would start another switch.
  SceneManager::LoadLevel(20);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[SceneManger][LoadLevel 1] 有场景正在加载中，不能加载其他场景!"));
  SceneManager::LoadLevel(20, 30);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[SceneManger][LoadLevel 2] 有场景正在加载中，不能加载其他场景!"));
  ASSERT_TRUE(Finish());
  EXPECT_EQ(SceneManager::sceneId(), 10);
  EXPECT_EQ(Count("EnterScene 10"), 1);
  EXPECT_EQ(Count("EnterScene 20"), 0);
  // Seven entries are the progress of a single switch, so the refused requests reported nothing.
  EXPECT_EQ(Progress().size(), 7u);
}

TEST_F(SceneSwitchTest, BattleKeepsTheSceneToReturnTo) {
  // With no earlier scene to return to, the call gives false and leaves the loading flag off.
  EXPECT_FALSE(SceneManager::LoadPreLevel());
  EXPECT_FALSE(SceneManager::isLoading());
  Switch(10);
  size_t posts = sound->calls.size();
  Switch(20);
  EXPECT_TRUE(SceneManager::Instance()->isBattle());
  EXPECT_EQ(SceneManager::sceneId(), 20);
  // Entering the battle changes sceneId to 20 but keeps 10 as the scene to return to. LoadPreLevel
  // below uses that, which makes the second EnterScene 10.
  EXPECT_EQ(SceneManager::scenePreId(), 10);
  EXPECT_EQ(sound->calls.size(), posts);  // no scene music in a battle
  EXPECT_TRUE(SceneManager::LoadPreLevel());
  ASSERT_TRUE(Finish());
  EXPECT_EQ(SceneManager::sceneId(), 10);
  EXPECT_EQ(Count("EnterScene 10"), 2);
}

TEST_F(SceneSwitchTest, KingdomSubSceneIsRememberedWithItsMainScene) {
  SceneManager::LoadLevel(10, 30);
  ASSERT_TRUE(Finish());
  EXPECT_EQ(SceneManager::subScenePreId(), 30);
  // The battle must leave both remembered ids alone: 30 for the sub-scene and 10 for the main
  // scene.
  Switch(20);
  SceneManager::LoadLevel(20);  // without a sub-scene: the remembered one stays
  ASSERT_TRUE(Finish());
  EXPECT_EQ(SceneManager::subScenePreId(), 30);
  EXPECT_TRUE(SceneManager::LoadPreLevel());
  ASSERT_TRUE(Finish());
  EXPECT_EQ(SceneManager::sceneId(), 10);
}

TEST_F(SceneSwitchTest, EventsFromOtherThreadsWaitUntilFiringIsBackOn) {
  bool firingWhenDispatched = false;
  GameEventManager::RegisterEvent(GameEventTypes::RpgStopped, [&](GameEventTypes, const engine::ValueList&) {
    // The flag is read inside the handler, because after the switch it would be on in either case.
    firingWhenDispatched = GameEventManager::EnableEventFiring.load();
    Seq().push_back("Worker");
  });
  LoadingRecorder::onProgress = [](float p) {
    // An exact float comparison, which matches only while the switch reports this very value. If
    // that step changed, no worker would start and the count below would be 0.
    if (p != 0.3f) return;
    // Joining makes sure the event was raised before the switch goes on, so it arrives while
    // firing is off.
    std::thread([] { GameEventManager::RaiseEvent(GameEventTypes::RpgStopped, {}); }).join();
  };
  Switch(10);
  // Gives the position in the log, or the log's size for a missing entry. Since a missing Worker
  // would then seem to come last, its count is asserted first.
  auto at = [](const std::string& s) { return std::find(Seq().begin(), Seq().end(), s) - Seq().begin(); };
  ASSERT_EQ(Count("Worker"), 1);
  EXPECT_GT(at("Worker"), at("P0.7"));
  EXPECT_GT(at("Worker"), at("P0.6"));
  EXPECT_TRUE(firingWhenDispatched);
}

TEST_F(SceneSwitchTest, StageSceneWaitsForTheMainPlayerAndSendsItsPosition) {
  auto socket = std::make_shared<RecordingSocket>();
  NetworkSession withSocket(socket, NetworkManager::ObjectMessageHandler());
  // Makes the recording session the current one for the rest of the test, so the message sent by
  // LoadLevel ends up in the socket's list.
  Tolvane::CurrentScope<NetworkSession> onSocket(withSocket);
  StageManager::Instance()->mutableDefalutStage().stageId = 7;
  auto& go = engine::SceneObject::Create("Player");
  // The player has to outlive the change of scene, since the switch waits for it afterwards.
  engine::MarkPersistent(go);
  go.transform().SetPosition({12.34f, 0, -3.46f});
  auto& player = go.AddComponent<PlayerEntity>();
  EntityManager::Instance()->SetMainPlayer(&player);
  auto stage = std::make_shared<NetScene>();
  NetObjectManager::AddScene(0, stage);
  auto me = std::make_shared<NetObject>(5);
  me->SetProperty("SceneGroup", engine::Value(int32_t{2}));
  NetObjectManager::AddSceneObject(0, me);
  NetObjectManager::SetMainPlayerID(5);

  SceneManager::LoadLevel(40);
  // Sent within LoadLevel, before any step has run.
  ASSERT_EQ(socket->sent.size(), 1u);
  const auto& args = socket->sent[0].customargs().args();
  ASSERT_EQ(args.size(), 3);
  EXPECT_EQ(args[0].intval(), 595);
  EXPECT_EQ(args[1].intval(), 7);
  // Stage id, position and scene group joined by underscores. The position is rounded to one
  // decimal, so 12.34 becomes 12.3 and -3.46 becomes -3.5.
  EXPECT_EQ(args[2].stringval(), "7_(12.3, 0.0, -3.5)_2");
  EXPECT_EQ(stage->GetProperty("MainPlayerPos"), engine::Value("(12.3, 0.0, -3.5)"));

  // The switch stops between two reports: EnterScene has been raised, but the last progress step
  // waits for the player to be ready.
  EXPECT_FALSE(Finish(60));  // the main player is not ready
  EXPECT_EQ(Count("EnterScene 40"), 1);
  EXPECT_EQ(Count("P1"), 0);
  player.SetReady(true);
  ASSERT_TRUE(Finish());
  EXPECT_TRUE(player.IsMainPlayerSet());
  // In a stage scene GetCamera gives the main camera, while for scene 10 it gave the scene camera,
  // which was null.
  EXPECT_EQ(SceneManager::Instance()->GetCamera(), SceneManager::Instance()->mainCamera());
}

TEST_F(SceneSwitchTest, PlayAvLeavesClosingTheLoadingPageToTheScripts) {
  SceneManager::LoadLevel(10);
  SceneManager::SetPlayAv(true);
  // Steps are counted out here because Finish would wait for an end that does not come while this
  // flag is set.
  Step(200);
  EXPECT_TRUE(SceneManager::isLoading());
  EXPECT_EQ(Count("P1"), 1);
  EXPECT_EQ(Count("CloseLoading"), 0);
  EXPECT_EQ(Count("OnCloseLoading"), 0);
  // Closing by hand ends the loading state and raises OnCloseLoading, which the switch had left
  // out.
  SceneManager::Instance()->CloseLoading();
  EXPECT_FALSE(SceneManager::isLoading());
  EXPECT_EQ(Count("OnCloseLoading"), 1);
}

TEST_F(SceneSwitchTest, ASwitchStoppedWithItsManagerLeavesEventsFlowing) {
  SceneManager::LoadLevel(10);
  // The manager has to be destroyed in the middle of the switch, after firing went off. The
  // assertion below proves that this point was reached.
  StepUntil([] { return !GameEventManager::EnableEventFiring; }, 20);
  ASSERT_FALSE(GameEventManager::EnableEventFiring);
  // Destroys the manager at once, so no later step of the switch can restore the flags; its
  // removal has to do it.
  engine::DestroyNow(SceneManager::Instance()->owner());
  EXPECT_TRUE(GameEventManager::EnableEventFiring);
  EXPECT_FALSE(SceneManager::isLoading());
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[SceneManager] The switch to scene 10 was stopped before it ended"));
}

// One way for a switch to fail. The arrange function runs after a good switch and just before the
// failing one, and may be empty.
struct FailureCase {
  const char* name;
  int32_t scene;
  std::function<void()> arrange;
  const char* logged;
};

class SceneSwitchFailure : public SceneSwitchTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SceneSwitchFailure, RestoresFlagsClosesTheLoadingPageAndReports) {
  Switch(10);
  Seq().clear();
  const FailureCase& c = GetParam();
  // Calling an empty std::function throws, and MissingSceneAsset has none.
  if (c.arrange) c.arrange();
  SceneManager::LoadLevel(c.scene);
  ASSERT_TRUE(Finish()) << console().Dump();
  EXPECT_TRUE(GameEventManager::EnableEventFiring);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[SceneManager] Failed to switch to scene " + std::to_string(c.scene)));
  EXPECT_TRUE(console().Has(engine::Channel::Error, c.logged)) << console().Dump();
  EXPECT_EQ(Count("CloseLoading"), 1);
  EXPECT_EQ(Count("OnCloseLoading"), 1);
  EXPECT_EQ(Count("SceneLoadFailed " + std::to_string(c.scene)), 1);
  EXPECT_EQ(SceneManager::scenePreId(), 10);
  EXPECT_EQ(SceneManager::Instance()->SceneData(), nullptr);
  // The game can switch again.
  Seq().clear();
  // ThrowingStep leaves an incomplete PopupFacade behind, which would make the next switch fail as
  // well. Clearing the cores removes it.
  Facade::ClearAll();
  Switch(20);
  EXPECT_EQ(Count("EnterScene 20"), 1);
}

// The first case asks for a scene whose asset cannot be found. The second uses scene 10, which
// loaded before, so its failure comes from a later step that looks for MarqueeMediator.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneSwitchFailure,
    ::testing::Values(
        FailureCase{"MissingSceneAsset", 99, nullptr, "assets/scenes/game/nowhere.scene"},
        FailureCase{"ThrowingStep", 10,
                    [] {
                      // Initialised but without the binding the switch asks for.
                      Facade::RemoveCore("PopupFacade");
                      auto f = std::make_shared<Facade>();
                      f->Init("PopupFacade");
                    },
                    "MarqueeMediator"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
