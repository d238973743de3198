#pragma once
// The scene switch's test bed: scene rows, engine scenes registered for the default loader, a
// recording loading page, a recording sound engine and the switch's game events, all in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle_view/battle_sound_manager.h"
#include "core/game_event_manager.h"
#include "core/mvc/mvc.h"
#include "client_game/scene_manager.h"
#include "engine/camera.h"
#include "engine/scene_object.h"
#include "engine_testing/testing.h"
#include "fx/audio.h"
#include "net/network_manager.h"
#include "tables/table_set.h"

namespace client_game_test {

using Mevric::Patterns::Facade;
using Mevric::Patterns::Mediator;

// What happened, in order: "P0.1" for progress, notification and event names otherwise.
inline std::vector<std::string>& Seq() {
  static std::vector<std::string> s;
  return s;
}

class LoadingRecorder : public Mediator {
 public:
  LoadingRecorder() { m_Notifications = {"LoadingProgress", "CloseLoading", "SceneLoadFailed"}; }
  void HandleNotification(const Mevric::INotificationPtr& n) override {
    if (n->Name() == "LoadingProgress") {
      float p = n->Body().As<float>();
      Seq().push_back("P" + engine::Format("{0}", p));
      if (onProgress) onProgress(p);
    } else if (n->Name() == "SceneLoadFailed") {
      Seq().push_back("SceneLoadFailed " + n->Body().ToString());
    } else {
      Seq().push_back(n->Name());
    }
  }
  static inline std::function<void(float)> onProgress;
};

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
    sent.push_back(dynamic_cast<const QVEngineProtocol::ClientCustomMsg&>(m));
  }
};

inline Pellon::TDScene::Init Row(int32_t id, int32_t type, std::string res) {
  Pellon::TDScene::Init r;
  r.Id = id;
  r.Type = type;
  r.Res = std::move(res);
  return r;
}

inline void RecordEvent(GameEventTypes type, const engine::ValueList& args) {
  std::string s = type == GameEventTypes::EnterScene ? "EnterScene" : type == GameEventTypes::ExitScene ? "ExitScene"
                  : type == GameEventTypes::OnCloseLoading ? "OnCloseLoading" : "Event" + std::to_string(static_cast<int>(type));
  if (!args.empty()) s += " " + args[0].ToString();
  Seq().push_back(s);
}

class SceneSwitchTest : public engine::testing::WorldFixture {
 protected:
  Pellon::ScopedTableSet tableSet_;  // the tables this test loads, installed on this thread

 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Seq().clear();
    LoadingRecorder::onProgress = nullptr;
    auto& scenes = world().scenes();
    scenes.Register("empty", engine::SceneDesc::FromBuilder([] {}));
    auto withCamera = engine::SceneDesc::FromBuilder([] {
      auto& cam = engine::SceneObject::Create("Main Camera");
      cam.SetTag("MainCamera");
      cam.AddComponentByName("engine.Camera");  // the camera constructor is not open to AddComponent
    });
    for (const char* res : {"city", "battle", "kingdom", "stage"})
      scenes.Register(std::string("assets/scenes/game/") + res + ".scene", withCamera);

    auto city = Row(10, 4, "city");
    city.Music = "city_bgm";
    city.CameraPos = "1,2,3";
    city.CameraAngle = "10,20,0";
    city.CameraFieldOfView = 50;
    Pellon::TDSceneTable::AddRow(city);
    auto battle = Row(20, 2, "battle");
    battle.Music = "city_bgm";
    Pellon::TDSceneTable::AddRow(battle);
    Pellon::TDSceneTable::AddRow(Row(30, 3, "kingdom"));
    Pellon::TDSceneTable::AddRow(Row(40, 0, "stage"));
    Pellon::TDSceneTable::AddRow(Row(99, 4, "nowhere"));

    sound = std::make_shared<RecordingSound>();
    Tolvane::Audio::AudioManager::Initialize(sound);
    auto& player = engine::SceneObject::Create("VelmoBattleSoundManager");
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

  bool Finish(int frames = 400) { return StepUntil([] { return !SceneManager::isLoading(); }, frames); }
  void Switch(int32_t id) {
    SceneManager::LoadLevel(id);
    ASSERT_TRUE(Finish()) << console().Dump();
  }
  static int Count(const std::string& entry) { return static_cast<int>(std::count(Seq().begin(), Seq().end(), entry)); }
  std::vector<std::string> Progress() const {
    std::vector<std::string> out;
    for (auto& s : Seq())
      if (s[0] == 'P') out.push_back(s);
    return out;
  }

  std::shared_ptr<RecordingSound> sound;
  std::shared_ptr<Facade> loading;
};

}  // namespace client_game_test
