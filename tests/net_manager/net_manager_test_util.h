#pragma once
// A world with the network front, the server objects and the entity registry, a recorded scene
// layer, and a local game server on 127.0.0.1 the test scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/current.h"
#include "core/game_event_manager.h"
#include "engine_testing/testing.h"
#include "gameserver/game_server.h"
#include "game_socket.h"
#include "net/network_manager.h"
#include "net/server_time_manager.h"
#include "entities/entity_manager.h"
#include "objects/net_object.h"
#include "entities/scene_components.h"
#include "objects/server_engine_data_manager.h"
#include "tables/table_set.h"

namespace qv = QVEngineProtocol;
using namespace std::chrono_literals;

// The scene layer as the object handlers see it.
struct RecordedScenes final : ISceneSwitch {
  std::vector<int32_t> levels;
  std::vector<int32_t> stages;
  int32_t type = 0;
  void StartLevel(int32_t sceneID) override { levels.push_back(sceneID); }
  void OnLogout() override {}
  bool IsStageRpg() const override { return type == 0 || type == 1; }
  int32_t SceneType() const override { return type; }
  void LoadStage(int32_t stageID) override { stages.push_back(stageID); }
};

// Client messages sent through the network manager, kept in order.
struct RecordingSink final : IClientMessageSink {
  std::vector<std::string> types;
  std::vector<qv::ClientCustomMsg> customs;
  void Send(const google::protobuf::Message& m) override {
    types.push_back(m.GetTypeName());
    if (auto* c = dynamic_cast<const qv::ClientCustomMsg*>(&m)) customs.push_back(*c);
  }
};

class NetManagerFixture : public engine::testing::WorldFixture {
 protected:
  Pellon::ScopedTableSet tableSet_;  // the tables this test loads, installed on this thread

 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    // The test's own session, with the sink a derived fixture chose (null: the socket).
    session.emplace(messageSink);
    sessionScope.emplace(*session);
    RegisterObjectsTypes(world().types());
    GameEventManager::CreateInstance();
    NetObjectManager::CreateInstance();
    ServerEngineDataManager::CreateInstance();
    EntityManager::CreateInstance();
    EntityServices::Ensure().SetSceneSwitch(&scenes);
  }

  // Starts the network front (and its socket) and the server clock.
  void StartNetwork() {
    NetworkManager::CreateInstance();
    ServerTimeManager::CreateInstance();
  }

  void StartServer(const std::string& json) {
    std::string error;
    auto scenario = gameserver::Scenario::Parse(json, &error);
    ASSERT_TRUE(scenario) << error;
    gameserver::GameServer::Options o;
    o.scenario = std::move(*scenario);
    o.log = [this](const std::string& line) {
      std::lock_guard lock(logMutex);
      serverLog.push_back(line);
    };
    server = std::make_unique<gameserver::GameServer>(std::move(o));
    ASSERT_TRUE(server->Start());
  }

  // Records how often an event was raised and its last arguments.
  void Count(GameEventTypes id) {
    GameEventManager::RegisterEvent(id, [this](GameEventTypes e, const engine::ValueList& args) {
      ++counts[e];
      lastArgs[e] = args;
    });
  }

  // Steps frames of `dt` (little game time per frame by default) with a short real pause, so
  // the socket's and the server's threads get real time, until `pred` holds.
  bool Pump(const std::function<bool()>& pred, float dt = 0.001f, int maxFrames = 20000) {
    return engine::testing::StepUntil(world(), pred, maxFrames, dt, 1ms);
  }
  // Steps frames of `dt` until the game time reaches `t`.
  void StepToGameTime(double t, float dt) {
    while (world().time().gameTime() + 1e-6 < t) Step(1, dt);
  }

  std::string ServerLog() {
    std::lock_guard lock(logMutex);
    std::string out;
    for (auto& l : serverLog) out += l + "\n";
    return out;
  }

  std::shared_ptr<IClientMessageSink> messageSink;  // set before SetUp
  std::optional<NetworkSession> session;
  std::optional<Tolvane::CurrentScope<NetworkSession>> sessionScope;
  RecordedScenes scenes;
  std::unique_ptr<gameserver::GameServer> server;
  std::map<GameEventTypes, int> counts;
  std::map<GameEventTypes, engine::ValueList> lastArgs;
  std::mutex logMutex;
  std::vector<std::string> serverLog;
};
