// The walk-around stage's behaviours on the main player: the fog sequences, the self act's
// volume, the follow camera and the safety volume.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "control_fixture.h"
#include "core/current.h"
#include "core/mvc/mvc.h"
#include "core/updater.h"
#include "entities/stage_behaviours.h"
#include "net/network_manager.h"
#include "platform_tween/tween.h"
#include "tables/td_const_table.h"
#include "tables/td_scene.h"
#include "tables/td_walk_stage_objects.h"

namespace entities_test {
namespace {

using Mevric::Patterns::Facade;
using Mevric::Patterns::Mediator;

// One list shared by the recorders below, so the order between input, camera and HUD can be
// checked as well as each one alone. It is a static that outlives a test, which is why SetUp
// empties it.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class HudRecorder : public Mediator {
 public:
  HudRecorder() { m_Notifications = {"HideUI", "ShowUI"}; }
  void HandleNotification(const Mevric::INotificationPtr& n) override { Log().push_back(n->Name()); }
};

class ActRecorder : public Mediator {
 public:
  ActRecorder() { m_Notifications = {"RpgSelfFuncActEvent"}; }
  void HandleNotification(const Mevric::INotificationPtr& n) override { Log().push_back(n->Name()); }
};

// The player's input and follow camera, recording when they are switched.
class LoggedInput final : public engine::Component, public IMainPlayerInput {
  // Takes the name MainPlayerController, so once SetUp has registered the type, SetMainPlayer
  // attaches this recorder; the tests do not add it themselves.
  ENGINE_COMPONENT(LoggedInput, "MainPlayerController", engine::Component)
 public:
  LoggedInput() = default;
  void Initialize(engine::Camera*, PlayerEntity*) override {}
  void ClickObjectDown(BaseEntity*) override {}
  void ClickObjectDown(engine::Vector3, std::function<void()>) override {}
  void LockMove() override {}
  void StopMove() override {}
  void ShowSelectEffect(bool) override {}
  void OnEnabled() override { Log().push_back("input on"); }
  void OnDisabled() override { Log().push_back("input off"); }
};
class LoggedCamera final : public engine::Component, public IFollowCamera {
  // Registered by name in the same way. Its Initialize is empty, so this recorder leaves the
  // camera's position to the fog's flight.
  ENGINE_COMPONENT(LoggedCamera, "ArpgCameraController", engine::Component)
 public:
  LoggedCamera() = default;
  void Initialize(engine::Camera*, engine::Transform*) override {}
  void OnEnabled() override { Log().push_back("camera on"); }
  void OnDisabled() override { Log().push_back("camera off"); }
};

struct RecordingSink final : IClientMessageSink {
  std::vector<QVEngineProtocol::ClientCustomMsg> customs;
  void Send(const google::protobuf::Message& m) override {
    // The session may send other kinds of message; the cast drops them. A kept one is copied,
    // because only a reference is passed in.
    if (auto* c = dynamic_cast<const QVEngineProtocol::ClientCustomMsg*>(&m)) customs.push_back(*c);
  }
};

class FogSequenceTest : public ControlFixture {
 protected:
  static std::string Table(const std::string& names, const std::string& types, const std::string& rows) {
    // The table text has three header lines, the names, the types and here the names again, before
    // the data rows begin.
    return names + "\n" + types + "\n" + names + "\n" + rows;
  }
  void SetUp() override {
    ControlFixture::SetUp();
    Log().clear();
    tween::RegisterTweenTypes(world().types());
    RegisterStageBehaviours(world().types());
    world().types().Add<LoggedInput>();
    world().types().Add<LoggedCamera>();
    sink = std::make_shared<RecordingSink>();
    session = std::make_unique<NetworkSession>(sink);
    // Makes the test's session the current one, so what the behaviours send ends up in the sink.
    sessionScope = std::make_unique<Tolvane::CurrentScope<NetworkSession>>(*session);
    hud = std::make_shared<Facade>();
    hud->Init("MainHudFacade");
    hud->RegisterMediator("HudRecorder", std::make_shared<HudRecorder>());
    Pellon::TDConstTable::ParseText(
        Table("Id\tKey\tValue", "int\tstring\tstring", "1\tRpgViewMoveSpeed\t8\n"));
    // Both rows stop for 1 second; their camera targets differ, one giving a flight longer than
    // the shortest allowed and one not.
    Pellon::TDTriggerTable::ParseText(Table("Id\tStopTime\tCameraPos", "int\tfloat\tstring",
                                            "21\t1\t12,30,0\n22\t1\t2,30,0\n"));
    player = &Player({MovementMode::AStarAuto});
    player->SetMainPlayer();
    // Making the player the main one switches the recorders on. Those entries are dropped so that
    // a test sees only what its own steps cause.
    Log().clear();
  }
  // The scope goes before the session it points to, and both go before the base fixture is taken
  // down.
  void TearDown() override {
    sessionScope.reset();
    session.reset();
    ControlFixture::TearDown();
  }

  // The id and the row must be set before PlayBeginEffect, which starts nothing when it has no
  // row.
  template <class Fog>
  Fog& Start(int32_t row, int64_t id) {
    auto& go = engine::SceneObject::Create("trigger");
    auto& fog = go.AddComponent<Fog>();
    fog.id = id;
    fog.tdTrigger = Pellon::TDTriggerTable::GetData(row);
    fog.PlayBeginEffect();
    return fog;
  }
  // The stage events sent, each as its argument count and first argument.
  std::vector<std::string> StageEvents() const {
    std::vector<std::string> out;
    for (const auto& c : sink->customs) {
      const auto& a = c.customargs().args();
      if (a.empty() || a[0].intval() != 272) continue;
      std::string s = std::to_string(a.size() - 1);
      // The arguments 272 and an int64 of 44 give 1:44. Another type puts "not int64" into the
      // text, so the comparison fails even if the number agrees.
      if (a.size() > 1) s += (a[1].type() == QVEngineProtocol::QWORD ? ":" : ":not int64 ") + std::to_string(a[1].int64val());
      out.push_back(s);
    }
    return out;
  }

  std::shared_ptr<RecordingSink> sink;
  std::unique_ptr<NetworkSession> session;
  std::unique_ptr<Tolvane::CurrentScope<NetworkSession>> sessionScope;
  std::shared_ptr<Facade> hud;
  PlayerEntity* player = nullptr;
};

TEST(FogFlightTime, DistanceOverSpeedWithAFloorAndAnUnsetSpeed) {
  // 12 over 8 is 1.5, while 2 over 8 is 0.25 and is raised to the floor of 0.5. A zero or negative
  // speed, or NaN on either side, gives the floor too.
  struct Case {
    float distance, speed, seconds;
  } cases[] = {{12, 8, 1.5f}, {2, 8, 0.5f}, {0, 8, 0.5f}, {12, 0, 0.5f}, {12, -3, 0.5f}, {NAN, 8, 0.5f}, {12, NAN, 0.5f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(FogFlightTime(c.distance, c.speed), c.seconds) << c.distance << "/" << c.speed;
}

TEST_F(FogSequenceTest, TheInPlaceFogLocksThePlayerForTheStopTimeThenTellsTheServer) {
  // This id does not fit in 32 bits, so it arrives whole only when sent as an int64.
  Start<TriggerDenseFog>(21, 9000000001);
  EXPECT_EQ(Log(), (std::vector<std::string>{"input off", "HideUI"}));
  Step(20);  // 0.67 s
  EXPECT_TRUE(StageEvents().empty());
  // 35 steps in all, about 1.17 s at 30 steps a second, which is past the stop time of 1.
  Step(15);
  EXPECT_EQ(Log(), (std::vector<std::string>{"input off", "HideUI", "input on", "ShowUI"}));
  EXPECT_EQ(StageEvents(), (std::vector<std::string>{"1:9000000001"}));
}

TEST_F(FogSequenceTest, TheMovingFogFliesOutAndBackAndReleasesTheCameraBeforeTheInput) {
  engine::Camera* cam = engine::Camera::Main();
  ASSERT_NE(cam, nullptr);
  const engine::Vector3 start = cam->transform().position();
  auto& fog = Start<TriggerMoveDenseFog>(21, 44);
  EXPECT_FLOAT_EQ(fog.moveTime(), 1.5f);  // 12 units at speed 8
  EXPECT_EQ(Log(), (std::vector<std::string>{"camera off", "input off", "HideUI"}));
  Step(46);  // past 1.5 s: at the target, the animation time running
  EXPECT_NEAR(cam->transform().position().x, 12, 1e-3);
  // 76 steps are about 2.53 s, just past the 1.5 s flight and the 1 s stop.
  Step(30);  // past the stop time: flying back
  EXPECT_TRUE(StageEvents().empty());
  EXPECT_EQ(Log().size(), 3u) << "the HUD stays hidden and the input locked throughout";
  // 122 steps are about 4.07 s; flight out, stop and flight back take 1.5 + 1 + 1.5 = 4.
  Step(46);
  EXPECT_NEAR((cam->transform().position() - start).magnitude(), 0, 1e-3);
  EXPECT_EQ(Log(), (std::vector<std::string>{"camera off", "input off", "HideUI", "camera on", "input on", "ShowUI"}));
  EXPECT_EQ(StageEvents(), (std::vector<std::string>{"1:44"}));
  EXPECT_FLOAT_EQ(Start<TriggerMoveDenseFog>(22, 45).moveTime(), 0.5f);  // 2 units
}

TEST_F(FogSequenceTest, ASequenceDestroyedMidRunGivesControlBackAndSendsNothing) {
  auto& moving = Start<TriggerMoveDenseFog>(21, 44);
  Step(10);
  engine::DestroyNow(moving.owner());
  auto& still = Start<TriggerDenseFog>(21, 45);
  engine::DestroyNow(still.owner());
  // Four seconds, enough for either sequence to have run to its end, so a timer or tween left
  // behind would show as a further log entry or a stage event.
  Step(120);
  // Six entries come from the moving fog and four from the in-place one, which leaves the camera
  // alone. Destruction gives control back in the same order as a normal end.
  EXPECT_EQ(Log(), (std::vector<std::string>{"camera off", "input off", "HideUI", "camera on", "input on", "ShowUI",
                                             "input off", "HideUI", "input on", "ShowUI"}));
  EXPECT_TRUE(StageEvents().empty());
  // Without a row nothing starts and the player keeps control.
  auto& go = engine::SceneObject::Create("bare");
  go.AddComponent<TriggerDenseFog>().PlayBeginEffect();
  EXPECT_EQ(Log().size(), 10u);
}

class SelfActTest : public FogSequenceTest {
 protected:
  void SetUp() override {
    FogSequenceTest::SetUp();
    acts = std::make_shared<Facade>();
    // The act's notification goes through the facade of this name, so the recorder is registered
    // there.
    acts->Init("RpgFacade");
    acts->RegisterMediator("ActRecorder", std::make_shared<ActRecorder>());
  }
  SelfFuncAct& Act(bool withSphere, float time) {
    auto& go = engine::SceneObject::Create("selfObj");
    if (withSphere) go.AddComponent<engine::SphereCollider>();
    // Kept inactive while the component is added and filled, so that the activation at the end
    // finds its data complete. The range of 3 then becomes the sphere's radius.
    go.SetActive(false);
    auto& act = go.AddComponent<SelfFuncAct>();
    act.stageActfuncData.funcActType = 1;
    act.stageActfuncData.time = time;
    act.stageActfuncData.detectRage = 3;
    go.SetActive(true);
    return act;
  }
  // Counts over the whole log, so the expected numbers add up in the course of a test.
  int Fired() const { return static_cast<int>(std::count(Log().begin(), Log().end(), "RpgSelfFuncActEvent")); }
  std::shared_ptr<Facade> acts;
};

TEST_F(SelfActTest, ThePlayerFiresTheActOncePerTimeAndEntry) {
  SelfFuncAct& act = Act(true, 1);
  Step(1);
  EXPECT_FLOAT_EQ(act.owner().GetComponent<engine::SphereCollider>()->radius, 3);
  EXPECT_TRUE(act.owner().GetComponent<engine::SphereCollider>()->trigger);
  // Another object walking in does nothing; the player does, with the volume's own physics.
  auto& stranger = engine::SceneObject::Create("stranger");
  stranger.AddComponent<engine::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
  Step(2);
  EXPECT_EQ(Fired(), 0);
  auto& body = engine::SceneObject::Create("player body");
  body.SetTag("MainPlayer");
  body.AddComponent<engine::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
  // Moved away before the next step, so physics sees no overlap until the player is brought in.
  body.transform().SetPosition({20, 0, 0});
  Step(2);
  body.transform().SetPosition({0, 0, 0});
  Step(2);
  EXPECT_EQ(Fired(), 1);
  EXPECT_TRUE(act.running());
  // Out and in again within the time: still once.
  body.transform().SetPosition({20, 0, 0});
  // These few steps stay well under the act's 1 second, so it is still running at the second
  // entry.
  Step(2);
  body.transform().SetPosition({0, 0, 0});
  Step(2);
  EXPECT_EQ(Fired(), 1);
  // The time passes while he stays inside: nothing until he leaves and enters again.
  Step(40);
  EXPECT_FALSE(act.running());
  EXPECT_EQ(Fired(), 1);
  body.transform().SetPosition({20, 0, 0});
  Step(2);
  body.transform().SetPosition({0, 0, 0});
  Step(2);
  EXPECT_EQ(Fired(), 2);
  // Destroyed while running: its pending completion goes with it.
  engine::Ref<SelfFuncAct> ref(&act);
  engine::DestroyNow(act.owner());
  Step(40);
  EXPECT_FALSE(ref);
  // Without a sphere it never fires.
  SelfFuncAct& bare = Act(false, 1);
  // Called by hand, since without a sphere there is no volume to report the entry.
  bare.PlayerEntered();
  EXPECT_FALSE(bare.hasVolume());
  EXPECT_EQ(Fired(), 2);
}

TEST_F(FogSequenceTest, TheFollowCameraEasesOutFromEightToTheFarthestDistance) {
  auto& go = engine::SceneObject::Create("follow");
  auto& c = go.AddComponent<ArpgCameraController>();
  c.Initialize(engine::Camera::Main(), &player->transform());
  EXPECT_FLOAT_EQ(c.distance, 60);
  EXPECT_FLOAT_EQ(c.yRotation, 0) << "no scene row: the defaults stay";
  EXPECT_FLOAT_EQ(c.xRotation, 40);
  // The pinch value is static and not part of this controller, so it is cleared here and again at
  // the end.
  MainPlayerController::PinchValue() = 0;
  std::vector<float> seen;
  for (int i = 0; i < 5; ++i) {
    c.Follow(0.1f);
    seen.push_back(c.realDistance);
  }
  // The gap from 8 to 60 is 52 and a step of 0.1 s closes 0.3 of it, which gives 23.6. Later steps
  // bring it closer to 60.
  EXPECT_NEAR(seen[0], 8 + 52 * 0.3f, 1e-4);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
  for (int i = 0; i < 200; ++i) c.Follow(0.1f);
  EXPECT_NEAR(c.realDistance, 60, 1e-3);
  // The camera stands on the sphere at pitch 40 and looks at the player's head height.
  const engine::Vector3 offset = engine::Camera::Main()->transform().position() - player->Position();
  EXPECT_NEAR(offset.magnitude(), 60, 1e-2);
  // Height is the distance times the sine of the pitch, 60 x 0.643 or about 38.6; the small factor
  // turns degrees into radians.
  EXPECT_NEAR(offset.y, 60 * std::sin(40 * 0.017453292f), 1e-2);
  // A pinch pulls the target in, never past the nearest distance.
  MainPlayerController::PinchValue() = 100;
  c.Follow(0.1f);
  EXPECT_FLOAT_EQ(c.distance, 50);
  MainPlayerController::PinchValue() = 0;
}

TEST_F(FogSequenceTest, TheSafetyVolumePutsThePlayerBackOnTheFloor) {
  Pellon::TDSceneTable::AddRow([] {
    Pellon::TDScene::Init r;
    r.Id = 40;
    r.Type = 0;
    r.BornPos = "7,1,7";
    return r;
  }());
  auto& ledge = engine::SceneObject::Create("ledge");
  ledge.SetLayer(8);
  ledge.AddComponent<engine::BoxCollider>().size = {4, 1, 4};
  ledge.transform().SetPosition({100, 2.5f, 0});  // top at 3
  // The inputs are the place the player fell to, the current stage, his saved position text and
  // the id of the scene row that holds the born position. An empty result means he is not moved.
  struct Case {
    engine::Vector3 player;
    int32_t stage;
    const char* saved;
    int32_t scene;
    std::optional<engine::Vector3> to;
  } cases[] = {
      {{100, -5, 0}, 12, "", 40, engine::Vector3(100, 3, 0)},       // a floor at 3
      {{0, -5, 0}, 12, "", 40, std::nullopt},                       // the fixture's floor at 0
      {{300, -5, 0}, 12, "12_4,0.5,9", 40, engine::Vector3(4, 0.5f, 9)},  // this stage's saved place
      {{300, -5, 0}, 13, "12_4,0.5,9", 40, engine::Vector3(7, 1, 7)},     // another stage's: born
      {{300, -5, 0}, 12, "12_4,x,9", 40, engine::Vector3(7, 1, 7)},       // a malformed place: born
      {{300, -5, 0}, 12, "", 99, std::nullopt},                     // no scene row: stays
      {{300, -5, 0}, 12, "x_4,0.5,9", 40, std::nullopt},            // no stage id: stays, logged
  };
  // A floor found at his x and z comes first, as on the ledge. At x 300 there is none, so the
  // saved place of the same stage is tried, then the born position.
  for (const auto& c : cases) {
    auto to = RpgCheckPos::PlaceFor(c.player, c.stage, c.saved, c.scene);
    // Ends the test on a mismatch, so the expected value is present whenever the result is read
    // below.
    ASSERT_EQ(to.has_value(), c.to.has_value()) << c.saved << " " << c.player.x;
    if (to) {
      EXPECT_NEAR((*to - *c.to).magnitude(), 0, 1e-4) << c.saved;
    }
  }
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[RpgCheckPos] RpgPosition \"x_4,0.5,9\""));
}

}  // namespace
}  // namespace entities_test
