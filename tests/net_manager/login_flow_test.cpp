// The network front against the scripted local game server, one connection after the other:
// login, declarations held back until applied, scene entry, the main player and its ready
// frame, records, the idle check, the server clock, and a reconnect that logs in with the
// token of the first login.
#include <algorithm>
#include <thread>

#include "engine/transform.h"
#include "net_manager_test_util.h"

namespace {

constexpr int64_t kPlayer = 100001;
constexpr int64_t kServerTime = 1700000000000;
constexpr int64_t kAnsweredTime = 1700000100000;

// Both connections' scripts. The declarations, the scene entry and the objects go out in one
// write; connection 2 waits for a GM command before it shows the scene again.
constexpr const char* kScenario = R"({
  "connections": [
    {"steps": [
      {"expect": "LoginRequestWithSessionMsg",
       "fields": {"Account": "ayla", "DistinctSrvId": 3, "OprId": 9, "SessionId": "s-1", "ReconnectToken": ""}},
      {"send": "LoginTokenMsg", "fields": {"Token": "tok-1"}},
      {"send": "LoginSuccessMsg", "fields": {"Players": [{"PlayerIndex": 0, "PlayerName": "Ayla", "Rguid": "100001"}],
                                             "ServerTime": "1700000000000", "ServerTimeZone": 3600}},
      {"expect": "ChooseRoleRequestMsg", "fields": {"RGuid": 100001, "CustomArgs": null}},
      {"batch": [
        {"send": "DeclareAttrDictMsg", "fields": {"AttrTable": [
          {"AttrName": "Name", "AttrType": "STRING"}, {"AttrName": "Level", "AttrType": "DWORD"},
          {"AttrName": "StageId", "AttrType": "DWORD"}, {"AttrName": "FirstRoundState", "AttrType": "DWORD"}]}},
        {"send": "DeclareRecDictMsg", "fields": {"RecDict": [
          {"RecName": "Items", "RecColCnt": 2, "RecColTypes": ["DWORD", "STRING"]}]}},
        {"send": "EnterSceneMsg", "fields": {"ObjId": "100001", "SceneCfgId": 101,
                                             "ObjAttrs": [{"AttrIdx": 1, "AttrData": {"intVal": 7}}]}},
        {"send": "AddSceneObjectMsg", "compress": true, "level": 3, "fields": {
          "ObjId": "100001", "ObjCfgId": 0, "ObjPos": {"x": 1, "z": 2, "o": 1.5707964},
          "ObjAttrs": [{"AttrIdx": 0, "AttrData": {"stringVal": "Ayla"}}, {"AttrIdx": 1, "AttrData": {"intVal": 3}}],
          "ObjRecs": [{"RecIndex": 0, "RowCount": 2, "RowValues": {"args": [
            {"intVal": 1001}, {"stringVal": "a"}, {"intVal": 1002}, {"stringVal": "b"}]}}]}},
        {"send": "AddSceneObjectMsg", "fields": {"ObjId": "9001", "ObjCfgId": 2001001, "ObjPos": {"x": 4, "z": 6}}},
        {"send": "CreateCViewMsg", "fields": {"CViewId": 2, "Cap": 8}},
        {"send": "CViewAddMsg", "compress": true, "fields": {"CViewId": 2, "ObjIndex": 1, "ConfigId": 5001}},
        {"send": "SyncPlayerDataEndMsg"},
        {"send": "SyncPlayerDataEndMsg"},
        {"send": "SyncVisualDataEndMsg"}
      ]},
      {"expect": "ClientReadyMsg"},
      {"send": "TimeChkMsg"},
      {"expect": "AckSrvTimeChkMsg"},
      {"expect": "ClientCustomMsg", "command": 2, "args": ["records"]},
      {"send": "RecChangeMsg", "fields": {
        "Rec": {"SyncDataDomainType": 0, "ObjIdType": "SceneObject", "ObjId": "100001", "RecIndex": 0},
        "Data": [{"Row": 1, "Column": 1, "AttrValue": {"stringVal": "b2"}}]}},
      {"expect": "ClientCustomMsg", "command": 4, "args": [{"type": "QWORD"}]},
      {"send": "ServerCustomMsg", "compress": true, "command": 302, "args": ["$arg1", {"QWORD": "1700000100000"}]},
      {"expect": "ClientCustomMsg", "command": 4, "timeout_ms": 20000},
      {"close": true}
    ]},
    {"steps": [
      {"expect": "LoginRequestWithSessionMsg", "fields": {"Account": "ayla", "SessionId": "", "ReconnectToken": "tok-1"}},
      {"send": "LoginTokenMsg", "fields": {"Token": "tok-2"}},
      {"expect": "ClientCustomMsg", "command": 2, "args": ["objects"], "timeout_ms": 20000},
      {"batch": [
        {"send": "EnterSceneMsg", "fields": {"ObjId": "100001", "SceneCfgId": 100}},
        {"send": "AddSceneObjectMsg", "fields": {"ObjId": "9001", "ObjCfgId": 2001001, "ObjPos": {"x": 5, "z": 6}}},
        {"send": "AddSceneObjectMsg", "compress": true, "fields": {"ObjId": "100001", "ObjCfgId": 0}},
        {"send": "SyncPlayerDataEndMsg"}
      ]},
      {"expect": "ClientReadyMsg"}
    ]}
  ]
})";

class LoginFlowTest : public NetManagerFixture {};

TEST_F(LoginFlowTest, LoginSceneObjectsClockAndReconnect) {
  StartServer(kScenario);
  StartNetwork();
  ServerEngineDataManager::BindEntityType(2001001, EntityClasses::NpcEntity);
  for (auto e : {GameEventTypes::MainPlayerCreated, GameEventTypes::SyncPlayerDataEnd,
                 GameEventTypes::SyncPlayerDataEndAfter, GameEventTypes::SyncVisualDataEnd,
                 GameEventTypes::CreateView, GameEventTypes::NetworkReconnect, GameEventTypes::DisconnectedFromServer})
    Count(e);
  // What the scripts do between the messages: log in once connected, take the clock, choose
  // the listed role.
  GameEventManager::RegisterEvent(GameEventTypes::ConnectedToServer, [](GameEventTypes, const engine::ValueList&) {
    if (NetworkManager::LoginString().empty())
      NetworkManager::SendLoginWithSessionRequest("ayla", 3, "s-1", "", 9);
    else
      NetworkManager::SendLoginWithSessionRequest("ayla", 3, "", NetworkManager::LoginString(), 9);
  });
  bool chose = false;
  GameEventManager::RegisterEvent(GameEventTypes::EngineLoginSuccess, [&](GameEventTypes, const engine::ValueList& a) {
    const auto& m = a[0].As<qv::LoginSuccessMsg>();
    ServerTimeManager::SetServerTime(m.servertime(), m.servertimezone());
    NetworkManager::ChooseRole(m.players(0).rguid());
    chose = true;
  });
  int declaredAtSceneEntry = -1;
  GameEventManager::RegisterEvent(GameEventTypes::EngineEnterScene, [&](GameEventTypes, const engine::ValueList&) {
    declaredAtSceneEntry = NetObject::PropertyDeclarationCount();
  });

  // 1. Login: the server checks the fields; the token becomes the login string. The token and
  // the login answer are separate writes, which may arrive in separate frames.
  NetworkManager::Connect("127.0.0.1", server->Port());
  ASSERT_TRUE(Pump([&] { return NetworkManager::LoginString() == "tok-1" && chose; })) << ServerLog();
  EXPECT_EQ(ServerTimeManager::ServerUtcOffset(), 3600000);
  EXPECT_NEAR(static_cast<double>(ServerTimeManager::GetServerTime()), static_cast<double>(kServerTime), 1000.0);

  // 2. The burst after the role choice: the receive thread holds the rest back until the main
  // thread has applied the first declaration.
  // No frame runs after the role choice until the declaration is queued.
  for (int i = 0; i < 10000 && GameEventManager::QueuedCount() == 0; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(GameEventManager::QueuedCount(), 1u) << "nothing behind the declaration is decoded yet";
  EXPECT_EQ(NetObject::PropertyDeclarationCount(), 0);
  ASSERT_TRUE(Pump([] { return EntityManager::GetEntity<PlayerEntity>(kPlayer) != nullptr; })) << ServerLog();
  EXPECT_EQ(declaredAtSceneEntry, 4);
  EXPECT_EQ(scenes.levels, std::vector<int32_t>{101});
  EXPECT_EQ(NetObjectManager::MainPlayerID(), kPlayer);
  EXPECT_EQ(NetObjectManager::GetNetScene(0)->GetProperty<int32_t>("Level", 0), 7);

  // 3. The compressed main player: ready frame, entity placed and turned, records in place.
  NetObject* me = NetObjectManager::MainPlayer();
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(me->GetProperty<std::string>("Name", ""), "Ayla");
  EXPECT_EQ(me->GetRecordRowNum("Items"), 2);
  auto* entity = EntityManager::GetEntity<PlayerEntity>(kPlayer);
  EXPECT_EQ(entity->Position(), (engine::Vector3{1, 0, 2}));
  EXPECT_EQ(entity->owner().name(), "0 - 100001");
  ASSERT_TRUE(EntityManager::IsExits(9001));
  // The guard of a bound config id is a scene entity with its avatar root.
  BaseEntity* guardEntity = EntityManager::GetEntity(9001);
  EXPECT_EQ(guardEntity->owner().name(), "2001001 - 9001");
  EXPECT_NE(guardEntity->owner().transform().FindChild("avatar"), nullptr);
  EXPECT_EQ(counts[GameEventTypes::MainPlayerCreated], 1);
  EXPECT_EQ(lastArgs[GameEventTypes::MainPlayerCreated][0].As<int32_t>(), 2);
  auto ready = server->WaitForType("ClientReadyMsg", 10s);
  ASSERT_TRUE(ready) << ServerLog();
  EXPECT_EQ(ready->opcode, 5);
  EXPECT_TRUE(ready->body.empty());
  EXPECT_TRUE(NetworkManager::IsRead());
  ASSERT_TRUE(Pump([] { return NetObjectManager::GetView(2) != nullptr && NetObjectManager::GetView(2)->GetViewObject(1); }));
  EXPECT_EQ(NetObjectManager::GetView(2)->GetViewObject(1)->ConfigID(), 5001);
  EXPECT_EQ(counts[GameEventTypes::CreateView], 1);
  // The second end of the player-data sync raises nothing.
  ASSERT_TRUE(Pump([] { return NetObjectManager::GetNetScene(0)->SyncVisualDataEnd; }));
  EXPECT_EQ(counts[GameEventTypes::SyncPlayerDataEnd], 1);
  EXPECT_EQ(counts[GameEventTypes::SyncPlayerDataEndAfter], 1);
  EXPECT_TRUE(NetworkManager::SyncPlayerDataEnd());

  // 4. The idle check is answered at once.
  std::optional<gameserver::ClientMessage> ack;
  ASSERT_TRUE(Pump([&] { return (ack = server->WaitForType("AckSrvTimeChkMsg", 0ms)).has_value(); })) << ServerLog();
  EXPECT_EQ(ack->opcode, 9);

  // 5. A record change reaches its callback once.
  int changes = 0;
  NetObjectRecordChangeCallback onItems = [&](NetObject*, const std::string&, NetObjectRecordChangeTypes type,
                                              int32_t row, int32_t column, const NetValue&) {
    ++changes;
    EXPECT_EQ(type, NetObjectRecordChangeTypes::SetValue);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 1);
  };
  me->RegisterRecordChange("Items", onItems);
  NetworkManager::SendGMCommand("records");
  ASSERT_TRUE(Pump([&] { return changes > 0; })) << ServerLog();
  Step(3);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(me->GetRecordValue<std::string>("Items", 1, 1), "b2");

  // 6. The clock: the first query once 5 s of game time have passed, the answer (204) taken,
  // the next query 5 s after the first.
  ASSERT_TRUE(Pump([] { return ServerTimeManager::LastQueryTime() > 0; }, 0.1f, 200));
  const double firstQuery = ServerTimeManager::LastQueryTime();
  EXPECT_GT(firstQuery, 5.0);
  ASSERT_TRUE(Pump([] { return ServerTimeManager::GetServerTime() >= kAnsweredTime; })) << ServerLog();
  StepToGameTime(firstQuery + 4.9, 0.1f);
  EXPECT_EQ(ServerTimeManager::LastQueryTime(), firstQuery);
  const size_t before = server->ReceivedCount();
  StepToGameTime(firstQuery + 5.1, 0.1f);
  EXPECT_GT(ServerTimeManager::LastQueryTime(), firstQuery);
  auto second = server->WaitForCustom(4, 10s, before);
  ASSERT_TRUE(second) << ServerLog();
  const auto& args = dynamic_cast<const qv::ClientCustomMsg&>(*second->message).customargs().args();
  ASSERT_EQ(args.size(), 2);
  EXPECT_EQ(args[0].type(), qv::DWORD);
  EXPECT_EQ(args[1].type(), qv::QWORD);

  // 7. The server closes: the loss events, then a reconnect that logs in with the token.
  ASSERT_TRUE(Pump([&] { return counts[GameEventTypes::NetworkReconnect] > 0; })) << ServerLog();
  EXPECT_EQ(counts[GameEventTypes::DisconnectedFromServer], 1);
  EXPECT_EQ(lastArgs[GameEventTypes::NetworkReconnect][0].As<int32_t>(), GameSocket::SERVER_CLOSED);
  EXPECT_FALSE(NetworkManager::Connected());
  BaseEntity* guardBefore = EntityManager::GetEntity(9001);
  NetworkManager::Reconnect();
  EXPECT_TRUE(NetworkManager::IsReconnected());
  EXPECT_FALSE(NetworkManager::IsRead());
  EXPECT_FALSE(NetworkManager::SyncPlayerDataEnd());
  EXPECT_FALSE(NetObjectManager::GetNetScene(0)->SyncVisualDataEnd);
  ASSERT_TRUE(Pump([] { return NetworkManager::LoginString() == "tok-2"; })) << ServerLog();
  // Connected but not ready again: more than 5 s pass without a clock query.
  StepToGameTime(world().time().gameTime() + 5.5, 0.1f);
  NetworkManager::SendGMCommand("objects");
  ASSERT_TRUE(Pump([&] { return counts[GameEventTypes::MainPlayerCreated] == 2; })) << ServerLog();
  EXPECT_EQ(lastArgs[GameEventTypes::MainPlayerCreated][0].As<int32_t>(), 1);
  EXPECT_FALSE(NetworkManager::IsReconnected());
  EXPECT_EQ(scenes.levels, std::vector<int32_t>{101}) << "scene 100 switches nothing";
  // The object that came first took the normal road and replaced its old entity.
  BaseEntity* guard = EntityManager::GetEntity(9001);
  ASSERT_NE(guard, nullptr);
  EXPECT_NE(guard, guardBefore);
  EXPECT_EQ(guard->Position().x, 5.0f);
  ASSERT_TRUE(server->WaitForType("ClientReadyMsg", 10s, before));
  ASSERT_TRUE(Pump([] { return NetworkManager::SyncPlayerDataEnd(); }));
  EXPECT_EQ(counts[GameEventTypes::SyncPlayerDataEnd], 2);
  bool readyYet = false;
  for (const auto& m : server->Received()) {
    if (m.connection != 2) continue;
    if (m.type == "ClientReadyMsg") readyYet = true;
    EXPECT_FALSE(!readyYet && m.command == 4) << "clock query before the ready message";
  }
  EXPECT_TRUE(server->Failures().empty()) << ServerLog();
}

}  // namespace

namespace {

TEST_F(LoginFlowTest, ALoginLeftUnansweredIsLoggedWithTheServerAndTheWait) {
  struct Case {
    const char* name;
    const char* scenario;
    bool warned;
  };
  const Case cases[] = {
      {"silent server", R"({"steps": [{"expect": "LoginRequestWithSessionMsg"}], "then": "idle"})", true},
      {"answering server", R"({"world": {}})", false},
  };
  StartNetwork();
  GameEventManager::RegisterEvent(GameEventTypes::ConnectedToServer, [](GameEventTypes, const engine::ValueList&) {
    NetworkManager::SendLoginWithSessionRequest("ayla", 1, "s-1", "", 0);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartServer(c.scenario);
    console().Clear();
    NetworkManager::Connect("127.0.0.1", server->Port());
    ASSERT_TRUE(Pump([&] { return server->ReceivedCount() > 0; })) << ServerLog();
    if (!c.warned) {
      ASSERT_TRUE(Pump([] { return !NetworkManager::LoginString().empty(); })) << ServerLog();
    }
    StepToGameTime(world().time().gameTime() + 11, 0.5f);
    const std::string line = "No answer to the login from 127.0.0.1:" + std::to_string(server->Port()) +
                             " within 10 s: the game server is silent";
    EXPECT_EQ(console().Has(engine::Channel::Warning, line), c.warned) << console().Dump();
    NetworkManager::Disconnect();
    server->Stop();
  }
}

}  // namespace
