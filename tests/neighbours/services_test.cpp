// Effects and sound sources, the world overlay facade, server objects, the entity manager's
// hand-overs, custom messages and the scene table.
#include <gtest/gtest.h>

#include "battle_view/battle_sound_manager.h"
#include "core/current.h"
#include "core/game_event_manager.h"
#include "core/mvc/mvc.h"
#include "engine/scene_object.h"
#include "engine_testing/testing.h"
#include "fx/audio.h"
#include "fx/effect_manager.h"
#include "net/network_manager.h"
#include "entities/entity_manager.h"
#include "objects/net_object.h"
#include "objects/object_services.h"
#include "tables/td_scene.h"
#include "world/world_ui.h"
#include "tables/table_set.h"

namespace {

using Tolvane::Audio::AudioManager;
using Tolvane::Audio::GlobalAudioSourceType;

// Stands in for a sound engine that cannot play anything: PostEvent returns 0, which the audio
// source reports as a failure.
class FailingSound : public Tolvane::Audio::ISoundEngine {
 public:
  void RegisterSceneObj(uint64_t) override {}
  uint32_t PostEvent(uint32_t, uint64_t) override { return 0; }
  void StopAll(uint64_t) override {}
};

class ServicesTest : public engine::testing::WorldFixture {
 protected:
  // As a member it is in place before SetUp runs and goes away after TearDown, so the world is
  // built and taken down with the tables installed.
  Pellon::ScopedTableSet tableSet_;  // the tables this test loads, installed on this thread

 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    GameEventManager::Instance();
  }
  void TearDown() override {
    Mevric::Patterns::Facade::ResetClassState();
    WorldFixture::TearDown();
  }
};

TEST_F(ServicesTest, GlobalSoundSourcesAndTheirLogLines) {
  // Asking before Initialize gives null without an error line, unlike asking for an invalid type
  // later on.
  EXPECT_EQ(AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::SCENE_MUSIC), nullptr);
  EXPECT_EQ(console().Count(engine::Channel::Error), 0);
  AudioManager::Initialize(std::make_shared<FailingSound>());
  auto* music = AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::SCENE_MUSIC);
  ASSERT_NE(music, nullptr);
  EXPECT_NE(music, AudioManager::GetGlobalAudioSource(GlobalAudioSourceType::UI_MUSIC));
  EXPECT_EQ(AudioManager::GetGlobalAudioSource(4), nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "Value 4 is not a valid global audio source type."));
  music->PostEvent(0);
  // Event 0 is passed over without a log line. This has to be checked before event 12, whose
  // failure logs the very text looked for.
  EXPECT_FALSE(console().Has("PostEvent("));
  music->PostEvent(12);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "PostEvent(12) failed."));
}

TEST_F(ServicesTest, EffectsAreClearedOnSceneExitAlsoAfterARestart) {
  // Creates the manager first, since its event handlers must be registered before ExitScene is
  // raised.
  EffectManager::Instance();
  // Puts one effect in the active list and one in the pool, so that clearing is checked for both,
  // and returns the active one.
  auto add = [] {
    auto e = std::make_shared<EffectObject>();
    e->sceneObject = &engine::SceneObject::Create("1");
    EffectManager::Instance()->activeEffects.push_back(e);
    auto pooled = std::make_shared<EffectObject>();
    pooled->sceneObject = &engine::SceneObject::Create("2");
    EffectManager::Instance()->pool.push_back(pooled);
    return e;
  };
  auto first = add();
  GameEventManager::RaiseEvent(GameEventTypes::ExitScene, {});
  EXPECT_TRUE(EffectManager::Instance()->activeEffects.empty());
  EXPECT_TRUE(EffectManager::Instance()->pool.empty());
  EXPECT_FALSE(first->sceneObject);

  GameEventManager::Instance()->ClearOldGameEvent();  // a restart drops the game-level handlers
  // GameRestart is what makes the manager register its handlers again; without that, the
  // ClearEffectAll below would reach nobody.
  GameEventManager::RaiseEvent(GameEventTypes::GameRestart, {});
  add();
  GameEventManager::RaiseEvent(GameEventTypes::ClearEffectAll, {});
  EXPECT_TRUE(EffectManager::Instance()->activeEffects.empty());
  // Exactly one handler: registering again after the restart has not left a double.
  EXPECT_EQ(GameEventManager::HandlerCount(GameEventTypes::ExitScene), 1u);
}

TEST_F(ServicesTest, WorldOverlayFacadeSetsItselfUp) {
  // The first call builds the facade and registers it, with its proxy and mediator, under their
  // names; later calls return the same object.
  auto facade = WorldUIFacade::Instance();
  EXPECT_EQ(Mevric::Patterns::Facade::GetInstance("WorldUIFacade"), facade);
  EXPECT_EQ(WorldUIFacade::Instance(), facade);
  EXPECT_NE(facade->RetrieveProxy<WorldUIProxy>("WorldUIProxy"), nullptr);
  auto mediator = facade->RetrieveMediator<WorldUIMediator>("WorldUIMediator");
  ASSERT_NE(mediator, nullptr);
  EXPECT_EQ(mediator->ListNotificationInterests(),
            (std::vector<std::string>{"CreateBubbleWorldUI", "RemoveBubbleWorldUI", "CreateBubbleMainPlayer"}));
  EXPECT_EQ(Mevric::Patterns::Facade::GetMediatorType("WorldUIMediator"),
            Mevric::Patterns::Facade::MediatorType::Permanent);
  // A permanent mediator does not count as an open popup, so the overlay alone leaves this false.
  EXPECT_FALSE(Mevric::Patterns::Facade::IsExitPopup());
  Mevric::Patterns::Facade::ClearAll();
  WorldUIFacade::ClearInstance();
  // The test still holds the old facade, so its address cannot be reused and a different pointer
  // really means a new object.
  EXPECT_NE(WorldUIFacade::Instance(), facade);
}

TEST_F(ServicesTest, NetObjectPropertiesAndCallbacks) {
  // Object 9 with config ID 3; the config defaults further down are looked up with that 3.
  NetObject obj(9, 3);
  std::vector<std::string> seen;
  auto cb = NetObjectPropChangeCallback([&](NetObject* o, const std::string& key, const engine::Value& oldV,
                                            const engine::Value& newV) {
    seen.push_back(std::to_string(o->ID()) + " " + key + " " + oldV.ToString() + "->" + newV.ToString());
  });
  obj.RegisterPropertyChange(cb);
  obj.RegisterPropertyChange(cb);  // once only
  obj.SetProperty("Hp", engine::Value(int32_t{5}));
  // Kept in a variable so that the same value object can be set twice. The second call is
  // recognised by the object and raises no callback.
  NetValue seven = NetValue::Of(int32_t{7});
  obj.SetProperty("Hp", seven);
  obj.SetProperty("Hp", seven);  // the very same value object: nothing
  // A first int32 reports the old value 0.
  EXPECT_EQ(seen, (std::vector<std::string>{"9 Hp 0->5", "9 Hp 5->7"}));

  // Supplies defaults by config ID and key. An empty result means there is none, and the default
  // passed to GetProperty is used instead: Level gives 12 rather than 1, SceneGroup gives the
  // caller's 4.
  ObjectServices::Ensure().SetConfigDefaults([](int32_t configID, const std::string& key) -> std::optional<engine::Value> {
    if (configID == 3 && key == "Level") return engine::Value(int32_t{12});
    return std::nullopt;
  });
  EXPECT_EQ(obj.GetProperty<int32_t>("Level", 1), 12);
  EXPECT_EQ(obj.GetProperty<int32_t>("SceneGroup", 4), 4);
  EXPECT_TRUE(obj.HasProperty("SceneGroup"));  // the default was stored
  EXPECT_EQ(seen.size(), 2u);                   // without notification
  obj.SetProperty("Name", engine::Value("x"));
  // The stored text is not converted: asking for it as a number gives the caller's 3.
  EXPECT_EQ(obj.GetProperty<int32_t>("Name", 3), 3);  // another kind: the default

  // With 255 slots the last valid index is 254, so 255 logs an error. Index 0 is valid but still
  // empty and also gives null.
  EXPECT_EQ(NetObjectManager::GetNetScene(255), nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[NetObjectManager] Scene index 255 is outside the 255 scene slots"));
  EXPECT_EQ(NetObjectManager::GetNetScene(0), nullptr);
  NetObjectManager::AddScene(0, std::make_shared<NetScene>());
  auto me = std::make_shared<NetObject>(5);
  NetObjectManager::AddSceneObject(0, me);
  // Being in a scene does not make an object the main player. It is found by its ID, so the answer
  // stays null until SetMainPlayerID names object 5.
  EXPECT_EQ(NetObjectManager::MainPlayer(), nullptr);
  NetObjectManager::SetMainPlayerID(5);
  EXPECT_EQ(NetObjectManager::MainPlayer(), me.get());
}

TEST_F(ServicesTest, EntityManagerStopsThePlayerWhenAPopupOpens) {
  // The manager has to exist before the mediators are created, as it is the one that turns a popup
  // into RpgStopMove.
  EntityManager::Instance();
  int stops = 0;
  GameEventManager::RegisterEvent(GameEventTypes::RpgStopMove, [&](GameEventTypes, const engine::ValueList&) { ++stops; });
  auto f = std::make_shared<Mevric::Patterns::Facade>();
  f->Init("F");
  f->BindMediator("Perm", Mevric::Type::Of<Mevric::Patterns::Mediator>("Perm"));
  // The type is set before the mediator is created, because creation is the moment at which the
  // player would be stopped.
  f->SetMediatorType("Perm", Mevric::Patterns::Facade::MediatorType::Permanent);
  f->CreateMediator("Perm");
  EXPECT_EQ(stops, 0);
  // Pop is given no type of its own and is treated as a popup, so creating it raises the single
  // stop.
  f->BindMediator("Pop", Mevric::Type::Of<Mevric::Patterns::Mediator>("Pop"));
  f->CreateMediator("Pop");
  EXPECT_EQ(stops, 1);
}

TEST_F(ServicesTest, CustomMessagesAndTheirRegistry) {
  // Records each argument of a sent message as text: strings as they are, other kinds through
  // their integer value.
  struct Sink : IClientMessageSink {
    std::vector<std::string> items;
    void Send(const google::protobuf::Message& m) override {
      for (auto& a : dynamic_cast<const QVEngineProtocol::ClientCustomMsg&>(m).customargs().args())
        items.push_back(a.type() == QVEngineProtocol::STRING ? a.stringval() : std::to_string(a.intval()));
    }
  };
  auto sink = std::make_shared<Sink>();
  NetworkManager::SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM::CLIENT_CUSTOMMSG_STAGEMO_POSITION, {engine::Value(int32_t{1})});
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "[NetworkManager] No game socket: custom message 595 dropped"));
  // A session of its own, whose messages leave through the recorder.
  NetworkSession withSink(sink);
  // Makes the session with the recorder the current one for the rest of the test, so the static
  // SendCustom goes through it.
  Tolvane::CurrentScope<NetworkSession> onSink(withSink);
  NetworkManager::SendCustom(CLIENT_CUSTOM_MESSAGE_ENUM::CLIENT_CUSTOMMSG_STAGEMO_POSITION,
                             {engine::Value(int32_t{7}), engine::Value("7_x_0")});
  // The message number travels as the first argument, ahead of the caller's two.
  EXPECT_EQ(sink->items, (std::vector<std::string>{"595", "7", "7_x_0"}));

  auto id = static_cast<SERVER_CUSTOM_MESSAGE_ENUM>(621);
  NetworkManager::RegisterServerCustom(id, [](SERVER_CUSTOM_MESSAGE_ENUM, const QuickList<engine::Value>&) {});
  // Queues a message without letting it be delivered, so that UnregisterAllCustom has both a
  // handler and a waiting message to drop.
  NetworkManager::QueueReceived(621, {});
  NetworkManager::UnregisterAllCustom();
  EXPECT_EQ(NetworkManager::HandlerCount(621), 0u);
  EXPECT_EQ(NetworkManager::QueuedCount(), 0u);
}

TEST_F(ServicesTest, SceneTableRowsAndMisses) {
  Pellon::TDScene::Init row;
  row.Id = 3;
  // A part that is not a number reads as 0, so this gives (1.5, 0, -2). Parts left out are 0 as
  // well: "7" gives (7, 0, 0).
  row.CameraPos = "1.5,x,-2";
  row.CameraAngle = "7";
  Pellon::TDSceneTable::AddRow(row);
  auto found = Pellon::TDSceneTable::GetData(3);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetCameraPos(), (engine::Vector3{1.5f, 0, -2}));
  EXPECT_EQ(found->GetCameraAngle(), (engine::Vector3{7, 0, 0}));
  // A missing row gives null and an error naming the key and the table, so callers have to check
  // the result.
  EXPECT_EQ(Pellon::TDSceneTable::GetData(5), nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "Can't find key 5 in TDScene"));
}

TEST_F(ServicesTest, BattleSoundPlayerIsLiveOnceCreated) {
  auto& go = engine::SceneObject::Create("VelmoBattleSoundManager");
  auto& player = go.AddComponent<VelmoBattleSoundManager>();
  // Adding the component is enough to make it the instance; no step is needed.
  EXPECT_EQ(VelmoBattleSoundManager::Instance(), &player);
  player.AddEvents("bgm", 77);
  EXPECT_EQ(player.GetSoundID("bgm"), 77u);
  // A name that was not added gives 0 instead of an error.
  EXPECT_EQ(player.GetSoundID("other"), 0u);
}

}  // namespace
