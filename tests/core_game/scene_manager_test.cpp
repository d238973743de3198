// The scene switch against scenes registered with the engine, a recording loading page and a
// recording sound engine.
#include "core_game/scene_manager.h"

#include <gtest/gtest.h>

#include <thread>

#include "battle_view/battle_sound_manager.h"
#include "city/stage_manager.h"
#include "core/game_event_manager.h"
#include "core/mvc/mvc.h"
#include "engine/camera.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine_testing/testing.h"
#include "fx/audio.h"
#include "net/network_manager.h"
#include "objects/entity_manager.h"
#include "objects/net_object.h"

namespace {

using Mevric::Patterns::Facade;
using Mevric::Patterns::Mediator;

// What happened, in order: "P0.1" for progress, notification and event names otherwise.
std::vector<std::string>& Seq() {
  // One log is shared by the loading page, the event callback and the tests, so the order between
  // these sources can be compared. It is static and lasts from test to test, which is why SetUp()
  // clears it.
  static std::vector<std::string> s;
  return s;
}

// Stands in for the loading page and turns the notifications it subscribes to into log entries.
// The body of a progress notification has to hold a float. The formatter drops a trailing ".0", so
// full progress is logged as "P1".
class LoadingRecorder : public Mediator {
 public:
  LoadingRecorder() { m_Notifications = {"LoadingProgress", "CloseLoading", "SceneLoadFailed"}; }
  void HandleNotification(const Mevric::INotificationPtr& n) override {
    if (n->Name() == "LoadingProgress") {
      float p = n->Body().As<float>();
      Seq().push_back("P" + engine::Format("{0}", p));
      // Runs inside the notification, after the entry is logged, so a test can act at an exact
      // point of the switch.
      if (onProgress) onProgress(p);
    } else if (n->Name() == "SceneLoadFailed") {
      Seq().push_back("SceneLoadFailed " + n->Body().ToString());
    } else {
      Seq().push_back(n->Name());
    }
  }
  // The mediator is bound by type and the tests hold no pointer to it, so the hook has to be
  // static. SetUp() resets it, or a hook from one test would run in the next.
  static inline std::function<void(float)> onProgress;
};

// Keeps stops and posts in one list, so a test can check their order as well as their number.
class RecordingSound : public Tolvane::Audio::ISoundEngine {
 public:
  std::vector<std::string> calls;
  void RegisterSceneObj(uint64_t) override {}
  uint32_t PostEvent(uint32_t eventId, uint64_t objectId) override {
    calls.push_back("post " + std::to_string(eventId) + " on " + std::to_string(objectId));
    return eventId == 0 ? 0 : 1;
  }
  void StopAll(uint64_t objectId) override { calls.push_back("stop " + std::to_string(objectId)); }
};

class RecordingSocket : public IClientMessageSink {
 public:
  std::vector<QVEngineProtocol::ClientCustomMsg> sent;
  void Send(const google::protobuf::Message& m) override {
    // The cast to a reference throws std::bad_cast for another message type, so an unexpected
    // message cannot be recorded as a valid one. The message is copied and stays readable after
    // the sender lets go of it.
    sent.push_back(dynamic_cast<const QVEngineProtocol::ClientCustomMsg&>(m));
  }
};

// Fills just the fields that every row here needs. Music and camera values keep their defaults
// unless the caller sets them.
Pellon::TDScene Row(int32_t id, int32_t type, std::string res) {
  Pellon::TDScene r;
  r.Id = id;
  r.Type = type;
  r.Res = std::move(res);
  return r;
}

// Logs the event name and, if there are arguments, the first of them. Entering scene 10 gives
// "EnterScene 10", while an event without arguments gives the bare name.
void RecordEvent(GameEventTypes type, const engine::ValueList& args) {
  std::string s = type == GameEventTypes::EnterScene ? "EnterScene" : type == GameEventTypes::ExitScene ? "ExitScene"
                  : type == GameEventTypes::OnCloseLoading ? "OnCloseLoading" : "Event" + std::to_string(static_cast<int>(type));
  if (!args.empty()) s += " " + args[0].ToString();
  Seq().push_back(s);
}

class SceneSwitchTest : public engine::testing::WorldFixture {
 protected:
  // Builds what a switch relies on: scenes known to the engine, their table rows, the sound
  // engine, the loading page and the event callbacks. The base SetUp() has to come first, since
  // the world is used right after it.
  void SetUp() override {
    WorldFixture::SetUp();
    Seq().clear();
    LoadingRecorder::onProgress = nullptr;
    auto& scenes = world().scenes();
    scenes.Register("empty", engine::SceneDesc::FromBuilder([] {}));
    // One builder serves all four scenes and runs for each load, so every loaded scene gets its
    // own tagged camera.
    auto withCamera = engine::SceneDesc::FromBuilder([] {
      auto& cam = engine::SceneObject::Create("Main Camera");
      cam.SetTag("MainCamera");
      cam.AddComponentByName("engine.Camera");  // the camera constructor is not open to AddComponent
    });
    for (const char* res : {"city", "battle", "kingdom", "stage"})
      scenes.Register(std::string("assets/scenes/game/") + res + ".scene.json", withCamera);

    auto city = Row(10, 4, "city");
    city.Music = "city_bgm";
    // The camera texts are "x,y,z" triples. The first test expects them back as the position (1,
    // 2, 3) and the angles (10, 20, 0).
    city.CameraPos = "1,2,3";
    city.CameraAngle = "10,20,0";
    city.CameraFieldOfView = 50;
    Pellon::TDSceneTable::AddRow(city);
    auto battle = Row(20, 2, "battle");
    // The battle row does name music, so the absence of new sound calls in a battle cannot come
    // from an empty field.
    battle.Music = "city_bgm";
    Pellon::TDSceneTable::AddRow(battle);
    Pellon::TDSceneTable::AddRow(Row(30, 3, "kingdom"));
    Pellon::TDSceneTable::AddRow(Row(40, 0, "stage"));
    // This row has no registered scene behind it, which makes switching to 99 fail at the asset.
    Pellon::TDSceneTable::AddRow(Row(99, 4, "nowhere"));

    sound = std::make_shared<RecordingSound>();
    Tolvane::Audio::AudioManager::Initialize(sound);
    auto& player = engine::SceneObject::Create("VelmoBattleSoundManager");
    // The sound manager has to outlive the scene loads, or the name "city_bgm" could no longer be
    // turned into event 77.
    engine::MarkPersistent(player);
    player.AddComponent<VelmoBattleSoundManager>().AddEvents("city_bgm", 77);

    loading = std::make_shared<Facade>();
    loading->Init("LoadingFacade");
    loading->BindMediator("LoadingMediator", Mevric::Type::Of<LoadingRecorder>("Test.LoadingMediator"));
    GameEventManager::Instance();
    for (auto t : {GameEventTypes::EnterScene, GameEventTypes::ExitScene, GameEventTypes::OnCloseLoading})
      GameEventManager::RegisterEvent(t, &RecordEvent);
    Step(1);
  }

  // Returns false if the switch is still running after the given number of frames. A test can use
  // that to show that a switch is held up.
  bool Finish(int frames = 400) { return StepUntil([] { return !SceneManager::isLoading(); }, frames); }
  // Starts a switch and waits for its end. A failed ASSERT leaves just this helper, not the
  // calling test, so the checks after the call still run.
  void Switch(int32_t id) {
    SceneManager::LoadLevel(id);
    ASSERT_TRUE(Finish()) << console().Dump();
  }
  // Compares whole entries: "OnCloseLoading" does not count as "CloseLoading".
  static int Count(const std::string& entry) { return static_cast<int>(std::count(Seq().begin(), Seq().end(), entry)); }
  // Picks out the progress entries by their first letter. Any new kind of log entry must not begin
  // with "P", or it would be taken for progress.
  std::vector<std::string> Progress() const {
    std::vector<std::string> out;
    for (auto& s : Seq())
      if (s[0] == 'P') out.push_back(s);
    return out;
  }

  std::shared_ptr<RecordingSound> sound;
  std::shared_ptr<Facade> loading;
};

TEST_F(SceneSwitchTest, SwitchReportsProgressPlacesTheCameraPlaysMusicAndEnters) {
  Switch(10);
  // The whole list is compared, so a missing, repeated or reordered step fails the test.
  EXPECT_EQ(Progress(), (std::vector<std::string>{"P0.1", "P0.3", "P0.4", "P0.5", "P0.6", "P0.7", "P1"}));
  EXPECT_EQ(Count("EnterScene 10"), 1);
  EXPECT_EQ(Count("CloseLoading"), 1);
  EXPECT_EQ(Count("OnCloseLoading"), 1);
  EXPECT_EQ(SceneManager::sceneId(), 10);
  // Entering the city makes it the scene to return to as well. A battle leaves this value alone.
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
  // Scene music belongs to global audio source 3. The source is stopped first and event 77 is
  // posted on it once.
  auto music = std::to_string(Tolvane::Audio::AudioManager::GetGlobalAudioSource(3)->ID());
  EXPECT_EQ(sound->calls, (std::vector<std::string>{"stop " + music, "post 77 on " + music}));
  // A finished switch must leave event firing on and the loading settings at these values.
  EXPECT_TRUE(GameEventManager::EnableEventFiring);
  EXPECT_EQ(world().scenes().backgroundPriority, engine::LoadPriority::Low);
  EXPECT_EQ(world().scenes().asyncUploadSliceMs, 4);
  EXPECT_EQ(console().Count(engine::Channel::Error), 0) << console().Dump();
}

TEST_F(SceneSwitchTest, ASecondRequestWhileSwitchingIsRefused) {
  SceneManager::LoadLevel(10);
  // The refusal is immediate: the error is in the console before a frame has run. Both overloads
  // refuse, each with its own message.
  SceneManager::LoadLevel(20);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[SceneManger][LoadLevel 1] 有场景正在加载中，不能加载其他场景!"));
  SceneManager::LoadLevel(20, 30);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[SceneManger][LoadLevel 2] 有场景正在加载中，不能加载其他场景!"));
  ASSERT_TRUE(Finish());
  EXPECT_EQ(SceneManager::sceneId(), 10);
  EXPECT_EQ(Count("EnterScene 10"), 1);
  EXPECT_EQ(Count("EnterScene 20"), 0);
  // Seven entries are the steps of a single switch, so the refused requests did not restart the
  // progress.
  EXPECT_EQ(Progress().size(), 7u);
}

TEST_F(SceneSwitchTest, BattleKeepsTheSceneToReturnTo) {
  // With no scene entered yet there is nothing to go back to. The call returns false and starts no
  // switch.
  EXPECT_FALSE(SceneManager::LoadPreLevel());
  EXPECT_FALSE(SceneManager::isLoading());
  Switch(10);
  size_t posts = sound->calls.size();
  Switch(20);
  EXPECT_TRUE(SceneManager::Instance()->isBattle());
  EXPECT_EQ(SceneManager::sceneId(), 20);
  // The battle becomes the current scene while the city stays the one to return to, and
  // LoadPreLevel() relies on this.
  EXPECT_EQ(SceneManager::scenePreId(), 10);
  EXPECT_EQ(sound->calls.size(), posts);  // no scene music in a battle
  EXPECT_TRUE(SceneManager::LoadPreLevel());
  ASSERT_TRUE(Finish());
  EXPECT_EQ(SceneManager::sceneId(), 10);
  EXPECT_EQ(Count("EnterScene 10"), 2);
}

TEST_F(SceneSwitchTest, KingdomSubSceneIsRememberedWithItsMainScene) {
  // The second argument is the sub-scene. It is remembered beside the main scene and does not
  // replace it.
  SceneManager::LoadLevel(10, 30);
  ASSERT_TRUE(Finish());
  EXPECT_EQ(SceneManager::subScenePreId(), 30);
  Switch(20);
  SceneManager::LoadLevel(20);  // without a sub-scene: the remembered one stays
  ASSERT_TRUE(Finish());
  EXPECT_EQ(SceneManager::subScenePreId(), 30);
  EXPECT_TRUE(SceneManager::LoadPreLevel());
  ASSERT_TRUE(Finish());
  // Even after two battle switches the way back leads to main scene 10, not to sub-scene 30.
  EXPECT_EQ(SceneManager::sceneId(), 10);
}

// An event raised by a worker thread in the middle of a switch has to wait in a queue and reach
// its handler once firing is on again.
TEST_F(SceneSwitchTest, EventsFromOtherThreadsWaitUntilFiringIsBackOn) {
  bool firingWhenDispatched = false;
  GameEventManager::RegisterEvent(GameEventTypes::RpgStopped, [&](GameEventTypes, const engine::ValueList&) {
    firingWhenDispatched = GameEventManager::EnableEventFiring.load();
    Seq().push_back("Worker");
  });
  LoadingRecorder::onProgress = [](float p) {
    if (p != 0.3f) return;
    // Joining at once means the event is raised before the switch can go on from 0.3, which fixes
    // its place in the order.
    std::thread([] { GameEventManager::RaiseEvent(GameEventTypes::RpgStopped, {}); }).join();
  };
  Switch(10);
  // Gives the index of the first match, or the size of the log if there is none. A missing entry
  // would therefore pass the "greater than" checks, so the count is asserted first.
  auto at = [](const std::string& s) { return std::find(Seq().begin(), Seq().end(), s) - Seq().begin(); };
  ASSERT_EQ(Count("Worker"), 1);
  EXPECT_GT(at("Worker"), at("P0.7"));
  EXPECT_GT(at("Worker"), at("P0.6"));
  EXPECT_TRUE(firingWhenDispatched);
}

TEST_F(SceneSwitchTest, StageSceneWaitsForTheMainPlayerAndSendsItsPosition) {
  auto socket = std::make_shared<RecordingSocket>();
  NetworkManager::SetMessageSink(socket);
  StageManager::Instance()->mutableDefalutStage().stageId = 7;
  auto& go = engine::SceneObject::Create("Player");
  engine::MarkPersistent(go);
  // The position is sent with one decimal: 12.34 becomes 12.3 and -3.46 becomes -3.5.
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
  // No frame has run yet, so the message leaves inside LoadLevel() itself.
  ASSERT_EQ(socket->sent.size(), 1u);
  const auto& args = socket->sent[0].customargs().args();
  ASSERT_EQ(args.size(), 3);
  EXPECT_EQ(args[0].intval(), 595);
  EXPECT_EQ(args[1].intval(), 7);
  // The text joins the stage id 7, the rounded position and the player's SceneGroup 2 with
  // underscores.
  EXPECT_EQ(args[2].stringval(), "7_(12.3, 0.0, -3.5)_2");
  EXPECT_EQ(stage->GetProperty("MainPlayerPos"), engine::Value("(12.3, 0.0, -3.5)"));

  // The scene is entered during these 60 frames, but the last progress step waits until the player
  // reports ready.
  EXPECT_FALSE(Finish(60));  // the main player is not ready
  EXPECT_EQ(Count("EnterScene 40"), 1);
  EXPECT_EQ(Count("P1"), 0);
  player.SetReady(true);
  ASSERT_TRUE(Finish());
  EXPECT_TRUE(player.IsMainPlayerSet());
  // In a stage scene GetCamera() gives the main camera. In the city it gives the scene camera,
  // which is null there.
  EXPECT_EQ(SceneManager::Instance()->GetCamera(), SceneManager::Instance()->mainCamera());
}

TEST_F(SceneSwitchTest, PlayAvLeavesClosingTheLoadingPageToTheScripts) {
  SceneManager::LoadLevel(10);
  // The flag is set after the switch has begun and is still honoured when it reaches the end.
  SceneManager::SetPlayAv(true);
  Step(200);
  // Progress is complete, yet the switch counts as running until CloseLoading() is called, so a
  // new LoadLevel() would be refused until then.
  EXPECT_TRUE(SceneManager::isLoading());
  EXPECT_EQ(Count("P1"), 1);
  EXPECT_EQ(Count("CloseLoading"), 0);
  EXPECT_EQ(Count("OnCloseLoading"), 0);
  SceneManager::Instance()->CloseLoading();
  EXPECT_FALSE(SceneManager::isLoading());
  EXPECT_EQ(Count("OnCloseLoading"), 1);
}

TEST_F(SceneSwitchTest, ASwitchStoppedWithItsManagerLeavesEventsFlowing) {
  SceneManager::LoadLevel(10);
  // Stops at the first frame where the switch has turned event firing off, the state that has to
  // be undone.
  StepUntil([] { return !GameEventManager::EnableEventFiring; }, 20);
  ASSERT_FALSE(GameEventManager::EnableEventFiring);
  // The manager goes at once, with no frame in between, so the flags have to be restored by the
  // destruction itself. If firing stayed off, queued events would be held back for good.
  engine::DestroyNow(SceneManager::Instance()->owner());
  EXPECT_TRUE(GameEventManager::EnableEventFiring);
  EXPECT_FALSE(SceneManager::isLoading());
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[SceneManager] The switch to scene 10 was stopped before it ended"));
}

// One way for a switch to fail: the scene to load, an optional step that prepares the failure, and
// a text that must appear in the error log.
struct FailureCase {
  const char* name;
  int32_t scene;
  std::function<void()> arrange;
  const char* logged;
};

class SceneSwitchFailure : public SceneSwitchTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SceneSwitchFailure, RestoresFlagsClosesTheLoadingPageAndReports) {
  // A good switch comes first, so there is a scene to return to that the failure must not
  // overwrite. The log is then cleared so that just the failing switch is counted.
  Switch(10);
  Seq().clear();
  const FailureCase& c = GetParam();
  if (c.arrange) c.arrange();
  SceneManager::LoadLevel(c.scene);
  ASSERT_TRUE(Finish()) << console().Dump();
  EXPECT_TRUE(GameEventManager::EnableEventFiring);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[SceneManager] Failed to switch to scene " + std::to_string(c.scene)));
  EXPECT_TRUE(console().Has(engine::Channel::Error, c.logged)) << console().Dump();
  // A failed switch still closes the loading page once, or the player would be left behind it.
  EXPECT_EQ(Count("CloseLoading"), 1);
  EXPECT_EQ(Count("OnCloseLoading"), 1);
  EXPECT_EQ(Count("SceneLoadFailed " + std::to_string(c.scene)), 1);
  EXPECT_EQ(SceneManager::scenePreId(), 10);
  EXPECT_EQ(SceneManager::Instance()->SceneData(), nullptr);
  // The game can switch again.
  Seq().clear();
  // Removes the incomplete facade a case may have left behind, since the next switch would trip
  // over it too. The EnterScene entry checked below comes through the event manager, not through a
  // facade.
  Facade::ClearAll();
  Switch(20);
  EXPECT_EQ(Count("EnterScene 20"), 1);
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneSwitchFailure,
    ::testing::Values(
        FailureCase{"MissingSceneAsset", 99, nullptr, "assets/scenes/game/nowhere.scene.json"},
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
