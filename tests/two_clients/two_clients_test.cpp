// Two clients in one process, each with its own game context on its own thread: each connects
// to one local game server, logs in as its own account, chooses its role (creating one when it
// has none) and enters its scene. Their event buses, sessions, server clocks, single-instance
// managers, config tables and their ports, server-object services, resource and start-up
// settings and logs stay apart.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client_game/game_context.h"
#include "client_startup/app_config_manager.h"
#include "core/game_event_manager.h"
#include "core/logger.h"
#include "engine_testing/testing.h"
#include "gameserver/game_server.h"
#include "net/network_manager.h"
#include "net/server_time_manager.h"
#include "objects/object_services.h"
#include "resources/resource_manager.h"
#include "resources/web_request.h"
#include "tables/table_config.h"
#include "tables/table_testing.h"
#include "tables/table_services.h"
#include "tables/td_hero.h"
#include "tables/td_lord.h"
#include "tables/td_universally.h"

namespace {

namespace qv = QVEngineProtocol;
using namespace std::chrono_literals;
using E = GameEventTypes;

// The server objects of one client, as far as the network front hands them over.
struct RecordedObjects final : INetObjectMessageHandler {
  std::vector<int64_t> enteredAs;  // the main player of each scene entry
  std::vector<int64_t> added;
  void HandleDeclarePropertyTable(const qv::DeclareAttrDictMsg&) override {}
  void HandleDeclareRecordTable(const qv::DeclareRecDictMsg&) override {}
  void HandleEnterScene(const qv::EnterSceneMsg& m) override { enteredAs.push_back(m.objid()); }
  void HandleLeaveScene(const qv::LeaveSceneMsg&) override {}
  void HandleAddSceneObject(const qv::AddSceneObjectMsg& m) override { added.push_back(m.objid()); }
  void HandleRemoveSceneObject(const qv::RemoveSceneObjectMsg&) override {}
  void HandleSetSceneProperty(const qv::SetSceneAttrMsg&) override {}
  void HandleSetObjectProperty(const qv::SetObjectAttrMsg&) override {}
  void HandleCreateView(const qv::CreateCViewMsg&) override {}
  void HandleDeleteView(const qv::DeleteCViewMsg&) override {}
  void HandleSetViewPropery(const qv::SetViewAttrMsg&) override {}
  void HandleViewAdd(const qv::CViewAddMsg&) override {}
  void HandleViewRemove(const qv::CViewRemoveMsg&) override {}
  void HandleViewChange(const qv::ObjInCViewPosChangeMsg&) override {}
  void HandleRecordAddRow(const qv::RecAddRowMsg&) override {}
  void HandleRecordRemoveRow(const qv::RecRmRowMsg&) override {}
  void HandleRecordSetValue(const qv::RecChangeMsg&) override {}
  void HandleRecordClear(const qv::ClearRecMsg&) override {}
  void HandleSetMultiObjectProp(const qv::SetMultiObjAttrsMsg&) override {}
  void HandleAddMultiSceneObject(const qv::AddMoreObjectMsg&) override {}
  void HandleRemoveMultiSceneObject(const qv::RemoveMoreObjectMsg&) override {}
  void HandleSyncVisualDataEnd(const qv::SyncVisualDataEndMsg&) override {}
  void ResetAllSceneSyncEnd() override {}
};

// What one client saw, read by the test thread after the client's thread ended.
struct Outcome {
  bool entered = false;
  int64_t role = 0;
  std::string token;
  int64_t utcOffset = 0;
  size_t timeHandlers = 0;
  RecordedObjects objects;
  std::vector<std::string> lines;
  bool ownBus = false;
  bool ownSession = false;
  uintptr_t networkManager = 0;  // its single instance, as an address
  bool ownTables = false;
  bool ownObjects = false;
  int32_t heroQuality = 0;  // hero 1's quality as its own tables read it after the login
  bool ownResources = false;
  bool ownStartup = false;
  bool ownTableServices = false;
  // What its tables' main-player reader answered after the login (each installs its own).
  std::optional<int32_t> lordLevel;
  bool ownSchemaLessTable = false;  // the schema-less table of its name is its own
  // The settings it gave its resource and start-up managers, read back after the login.
  std::string channel, locale, bundleLocale;
};

// One client: its context, the managers the scripts would make, the login the scripts would
// walk (log in, create the role when there is none, choose it) and the scene entry.
void RunClient(const std::string& account, int32_t quality, int port, std::barrier<>& bothMade, Outcome& out) {
  engine::World::Options options;
  options.echoConsole = false;
  GameContext context(options, {nullptr, &out.objects});
  engine::World& world = context.world();
  world.console().AddSink([&out](const engine::ConsoleEntry& e) { out.lines.push_back(e.text); });
  out.ownBus = Tolvane::Current<GameEventBus>::Get() == &context.events();
  out.ownSession = &NetworkManager::Session() == &context.network();
  out.ownTables = Tolvane::Current<Pellon::TableSet>::Get() == &context.tables();
  out.ownObjects = ObjectServices::Get() == &context.objects();
  out.ownResources = Tolvane::Current<Tolvane::ResourceServices>::Get() == &context.resources();
  out.ownStartup = Tolvane::Current<Tolvane::StartupServices>::Get() == &context.startup();
  out.ownTableServices = Tolvane::Current<Pellon::TableServices>::Get() == &context.tableServices();
  Pellon::MainPlayerProps::Install([quality](std::string_view, int32_t) -> std::optional<int32_t> { return quality; });
  Pellon::TDUniversallyTable misc("Misc");
  Pellon::LoadOneRowTable("Hero", {{"Id", "1"}, {"Quality", std::to_string(quality)}});
  Tolvane::AppConfigManager::ChannelCode() = "channel-" + account;
  Tolvane::WebRequestUtil::Locale() = "locale-" + account;
  Tolvane::ResourceManager::SetLocale("bundles-" + account);

  GameEventManager::CreateInstance();
  NetworkManager::CreateInstance();
  ServerTimeManager::CreateInstance();
  out.networkManager = reinterpret_cast<uintptr_t>(NetworkManager::Instance());
  GameEventManager::RegisterEvent(E::ConnectedToServer, [account](E, const engine::ValueList&) {
    Tolvane::Logger::Log("[client] connected as " + account);
    NetworkManager::SendLoginWithSessionRequest(account, 1, "session-" + account, "", 0);
  });
  GameEventManager::RegisterEvent(E::EngineLoginSuccess, [account, &out](E, const engine::ValueList& a) {
    const auto& m = a[0].As<qv::LoginSuccessMsg>();
    ServerTimeManager::SetServerTime(m.servertime(), m.servertimezone());
    if (m.players_size() > 0) {
      out.role = m.players(0).rguid();
      NetworkManager::ChooseRole(out.role);
    } else {
      NetworkManager::CreateRole(0, "Role " + account, 1);
    }
  });
  GameEventManager::RegisterEvent(E::EngineCreateRoleACK, [&out](E, const engine::ValueList& a) {
    const auto& m = a[0].As<qv::CreateRoleAckMsg>();
    out.role = m.rguid();
    NetworkManager::ChooseRole(m.rguid());
  });
  GameEventManager::RegisterEvent(E::EngineEnterScene, [account](E, const engine::ValueList&) {
    Tolvane::Logger::Log("[client] " + account + " entered its scene");
  });

  // Both worlds live from here: each step below runs beside the other client's.
  bothMade.arrive_and_wait();
  NetworkManager::Connect("127.0.0.1", port);
  out.entered = engine::testing::StepUntil(
      world, [&] { return !out.objects.enteredAs.empty() && !out.objects.added.empty(); }, 20000, 0.001f, 1ms);
  out.token = NetworkManager::LoginString();
  if (auto hero = Pellon::TDHeroTable::GetData(1)) out.heroQuality = hero->quality();
  out.utcOffset = ServerTimeManager::ServerUtcOffset();
  out.channel = Tolvane::AppConfigManager::ChannelCode();
  out.locale = Tolvane::WebRequestUtil::Locale().value_or("");
  out.bundleLocale = Tolvane::ResourceManager::Locale();
  out.lordLevel = Pellon::MainPlayerProps::GetInt("Level", 0);
  out.ownSchemaLessTable = Pellon::TDUniversallyTable::Find("Misc") == &misc;
  out.timeHandlers = NetworkManager::HandlerCount(static_cast<int32_t>(SERVER_CUSTOM_MESSAGE_ENUM::SERVER_CUSTOMMSG_SEND_SERVER_TIME));
  NetworkManager::Disconnect();
  // Neither tears down while the other still steps.
  bothMade.arrive_and_wait();
}

TEST(TwoClients, EachLogsInAndEntersItsOwnSceneApart) {
  // The standard flow: any account logs in, creates a role and enters the scene with it.
  gameserver::GameServer::Options o;
  o.scenario.world().serverTimeZone = 3600;
  std::mutex logMutex;
  std::vector<std::string> serverLog;
  o.verbosity = 1;
  o.log = [&](const std::string& line) {
    std::lock_guard lock(logMutex);
    serverLog.push_back(line);
  };
  gameserver::GameServer server(std::move(o));
  ASSERT_TRUE(server.Start());

  Outcome north, south;
  std::barrier<> both(2);
  std::thread a(RunClient, "north", 3, server.Port(), std::ref(both), std::ref(north));
  std::thread b(RunClient, "south", 5, server.Port(), std::ref(both), std::ref(south));
  a.join();
  b.join();
  server.Stop();
  std::string log;
  for (const auto& l : serverLog) log += l + "\n";

  struct Case {
    const char* account;
    const char* other;
    int32_t quality;
    Outcome* out;
    Outcome* otherOut;
  };
  for (const Case& c : {Case{"north", "south", 3, &north, &south}, Case{"south", "north", 5, &south, &north}}) {
    SCOPED_TRACE(c.account);
    const Outcome& o = *c.out;
    EXPECT_TRUE(o.ownBus);
    EXPECT_TRUE(o.ownSession);
    EXPECT_TRUE(o.ownTables);
    EXPECT_TRUE(o.ownObjects);
    EXPECT_TRUE(o.ownResources);
    EXPECT_TRUE(o.ownStartup);
    EXPECT_TRUE(o.ownTableServices);
    EXPECT_EQ(o.lordLevel, c.quality);
    EXPECT_TRUE(o.ownSchemaLessTable);
    // Its own settings: the other client's, given while both ran, did not replace them.
    EXPECT_EQ(o.channel, std::string("channel-") + c.account);
    EXPECT_EQ(o.locale, std::string("locale-") + c.account);
    EXPECT_EQ(o.bundleLocale, std::string("bundles-") + c.account);
    // Its own rows: the other client's load of the same table did not reach it.
    EXPECT_EQ(o.heroQuality, c.quality);
    // Each made its own single instances.
    EXPECT_NE(o.networkManager, 0u);
    EXPECT_NE(o.networkManager, c.otherOut->networkManager);
    ASSERT_TRUE(o.entered) << log;
    // Its own role, and only its own, came back as its main player.
    EXPECT_NE(o.role, 0);
    EXPECT_NE(o.role, c.otherOut->role);
    EXPECT_EQ(o.objects.enteredAs, std::vector<int64_t>{o.role});
    EXPECT_EQ(o.objects.added.front(), o.role);
    for (int64_t id : o.objects.added) EXPECT_NE(id, c.otherOut->role);
    // Its own login token and server clock; the server-time answer registered once, on its bus.
    EXPECT_FALSE(o.token.empty());
    EXPECT_NE(o.token, c.otherOut->token);
    EXPECT_EQ(o.utcOffset, 3600000);
    EXPECT_EQ(o.timeHandlers, 1u);
    // Its log holds its own lines and none of the other client's.
    bool connected = false, entered = false;
    for (const auto& line : o.lines) {
      connected |= line == std::string("[client] connected as ") + c.account;
      entered |= line == std::string("[client] ") + c.account + " entered its scene";
      EXPECT_EQ(line.find(c.other), std::string::npos) << line;
    }
    EXPECT_TRUE(connected);
    EXPECT_TRUE(entered);
  }
}

}  // namespace
