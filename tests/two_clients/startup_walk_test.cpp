// Two whole clients in one process, each on its own thread with its own data directory, walk
// the start-up at once as game-client builds and runs it: settings, remote configuration, the
// package check, download and mounts, the config tables, the login to the game server of the
// server list, and the scene. Both walk against one set of local peers (configuration server,
// CDN, game server on free ports) and log in as two accounts, which the game server seeds with
// different roles and scene objects, so a client that saw the other's package file system,
// tables, objects or log would show it.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <climits>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cdn/cdn_peer.h"
#include "client_game/game_context.h"
#include "client_game/headless_client.h"
#include "client_startup/headless_player.h"
#include "configserver/config_server.h"
#include "engine/world.h"
#include "gameserver/game_server.h"
#include "core/language_lookup.h"
#include "core/mvc/facade.h"
#include "objects/net_object.h"
#include "packer_lib/packer.h"
#include "resources/archive_drive.h"
#include "tables/td_hero.h"
#include "world/world_ui.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The peers both clients walk against: the configuration server and CDN serve the site built
// for them, whose server list names the game server.
struct Peers {
  std::unique_ptr<cdn::CdnPeer> cdn;
  std::unique_ptr<configserver::ConfigServer> config;
  std::unique_ptr<gameserver::GameServer> game;
  std::mutex logMutex;
  std::vector<std::string> gameLog;
};

void StartPeers(const fs::path& site, gameserver::World world, Peers& p) {
  gameserver::GameServer::Options go;
  go.scenario.world() = std::move(world);
  go.verbosity = 1;
  go.log = [&p](const std::string& line) {
    std::lock_guard lock(p.logMutex);
    p.gameLog.push_back(line);
  };
  p.game = std::make_unique<gameserver::GameServer>(std::move(go));
  ASSERT_TRUE(p.game->Start());
  cdn::CdnPeer::Options co;
  co.root = site / "cdn";
  fs::create_directories(co.root);
  p.cdn = std::make_unique<cdn::CdnPeer>(co);
  ASSERT_TRUE(p.cdn->Start());
  configserver::ConfigServer::Options so;
  so.root = site / "config";
  fs::create_directories(so.root);
  p.config = std::make_unique<configserver::ConfigServer>(so);
  ASSERT_TRUE(p.config->Start());
  packer::SiteOptions options;
  options.cdnNode = "local$127.0.0.1:" + std::to_string(p.cdn->Port());
  options.configHost = p.config->Host();
  options.gameServer = "127.0.0.1:" + std::to_string(p.game->Port());
  std::string error;
  ASSERT_TRUE(packer::BuildSite(fs::path(GC_SOURCE_DIR) / "sample" / "peers", site, options, &error)) << error;
}

// What one client saw, read by the test thread after the client's thread ended.
struct Walked {
  bool reachedGame = false;
  bool enteredScene = false;
  std::vector<std::string> lines;
  std::vector<std::string> searchPath;
  int32_t heroQuality = 0;
  int64_t mainPlayer = 0;
  std::vector<int64_t> sceneObjects;  // the seeded objects (of either server) its object manager holds
  uintptr_t overlays = 0;          // its world overlay facade, as an address
  bool overlaysRegistered = false; // ... and the one its MVC registry names
  uintptr_t language = 0;          // the port core's texts read its language table through
  std::string unitWord;            // a text core read through it
};

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Steps with the real time that passed (the start-up waits on real peers), until `pred` holds
// or the real-time limit runs out.
bool StepInRealTime(engine::World& world, const std::function<bool()>& pred, std::chrono::seconds limit) {
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  while (!pred()) {
    const auto now = std::chrono::steady_clock::now();
    if (now - start > limit) return false;
    const float dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.001f, 0.1f);
    last = now;
    world.Step(dt);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// One client as game-client builds it, logged in as `account` and walked until its scripts have
// entered the scene.
void WalkClient(const std::string& configHost, const std::string& account, const fs::path& dataDir,
                const std::vector<int64_t>& own, const std::vector<int64_t>& others, std::barrier<>& both, Walked& out) {
  engine::World::Options options;
  options.echoConsole = false;
  options.app.persistentDataPath = dataDir;
  options.app.temporaryCachePath = dataDir / "cache";
  options.app.dataPath = GC_SAMPLE_APP_PACKAGE;
  options.resourcesPath = fs::path(GC_SOURCE_DIR) / "sample" / "resources";
  GameContext context(options);
  engine::World& world = context.world();
  world.console().AddSink([&out](const engine::ConsoleEntry& e) { out.lines.push_back(e.text); });
  HeadlessClientSetup setup;
  setup.configServer = configHost;
  setup.run.account = account;
  setup.battles = fs::path(GC_SOURCE_DIR) / "sample" / "battles";
  HeadlessClient client(context, std::move(setup));
  client.player().onDone = [&out](bool reached, const std::string&) { out.reachedGame = reached; };

  // Both worlds live from here: each walks beside the other.
  both.arrive_and_wait();
  world.Boot();
  // The scripts fight their sample battle once in the scene: both battles run at once too.
  // The scene's objects come over the frames after the entry.
  auto allOwn = [&] {
    return std::all_of(own.begin(), own.end(), [](int64_t id) { return NetObjectManager::GetSceneObject(id) != nullptr; });
  };
  out.enteredScene = StepInRealTime(
      world, [&] { return Has(out.lines, "[MainRoot] sample battle melee_5v5: ") && allOwn(); }, 240s);
  out.searchPath = Tolvane::ArchiveDrive::GetSearchPath();
  if (auto hero = Pellon::TDHeroTable::GetData(1001)) out.heroQuality = hero->quality();
  out.mainPlayer = NetObjectManager::MainPlayerID();
  for (const auto* ids : {&own, &others})
    for (int64_t id : *ids)
      if (NetObjectManager::GetSceneObject(id)) out.sceneObjects.push_back(id);
  auto overlays = WorldUIFacade::Instance();
  out.overlays = reinterpret_cast<uintptr_t>(overlays.get());
  out.overlaysRegistered = Mevric::Patterns::Facade::GetInstance(WorldUIFacade::NAME) == overlays;
  out.language = reinterpret_cast<uintptr_t>(Tolvane::Current<Tolvane::LanguageLookup::Source>::Get());
  out.unitWord = Tolvane::LanguageLookup::Get("Unit_Wan");
  // Neither tears down while the other still steps.
  both.arrive_and_wait();
}

// An account's own role and scene objects, numbered from `firstObject`.
gameserver::AccountSeed SeededAccount(const char* role, int64_t firstObject) {
  gameserver::AccountSeed a;
  a.roles = {{0, role, 1}};
  a.objects = gameserver::World().objects;
  for (auto& o : a.objects) o.id = firstObject++;
  return a;
}

std::vector<int64_t> Ids(const gameserver::AccountSeed& a) {
  std::vector<int64_t> ids;
  for (const auto& o : a.objects) ids.push_back(o.id);
  return ids;
}

TEST(TwoClients, EachWalksTheWholeStartUpToItsOwnScene) {
  const char* base = std::getenv("GC_TEST_TMP");
  const fs::path root = fs::path(base ? base : fs::temp_directory_path().string()) /
                        ("two-clients-walk-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(root, ec);

  // One game server for both, each account with its own role and scene objects.
  gameserver::World served;
  served.accounts.emplace("north-player", SeededAccount("Ayla", 9001));
  served.accounts.emplace("south-player", SeededAccount("Brin", 9101));
  const std::vector<int64_t> northIds = Ids(served.accounts.at("north-player"));
  const std::vector<int64_t> southIds = Ids(served.accounts.at("south-player"));
  Peers peers;
  ASSERT_NO_FATAL_FAILURE(StartPeers(root / "site", served, peers));

  Walked north, south;
  std::barrier<> both(2);
  std::thread a(WalkClient, peers.config->Host(), "north-player", root / "north", northIds, southIds, std::ref(both),
                std::ref(north));
  std::thread b(WalkClient, peers.config->Host(), "south-player", root / "south", southIds, northIds, std::ref(both),
                std::ref(south));
  a.join();
  b.join();
  peers.game->Stop();
  peers.config.reset();
  peers.cdn.reset();
  std::vector<std::string> gameLog;
  {
    std::lock_guard lock(peers.logMutex);
    gameLog = peers.gameLog;
  }

  struct Case {
    const char* name;
    const Walked* w;
    const Walked* other;
    const char* account;
    const char* otherAccount;
    const char* role;
    const char* otherRole;
    fs::path dataDir, otherDir;
    std::vector<int64_t> own;
  };
  for (const Case& c : {Case{"north", &north, &south, "north-player", "south-player", "Ayla", "Brin", root / "north",
                             root / "south", northIds},
                        Case{"south", &south, &north, "south-player", "north-player", "Brin", "Ayla", root / "south",
                             root / "north", southIds}}) {
    SCOPED_TRACE(c.name);
    std::string log;
    for (const auto& l : c.w->lines) log += l + "\n";
    ASSERT_TRUE(c.w->reachedGame) << log;
    ASSERT_TRUE(c.w->enteredScene) << log;
    // It downloaded and mounted its own packages: every mount but the built-in package lies in
    // its own data directory.
    EXPECT_TRUE(Has(c.w->lines, "Mounted base.pkg")) << log;
    ASSERT_GE(c.w->searchPath.size(), 4u);
    for (const auto& p : c.w->searchPath) {
      if (p == GC_SAMPLE_APP_PACKAGE) continue;
      EXPECT_EQ(p.rfind(c.dataDir.string(), 0), 0u) << p;
    }
    // Its tables loaded, it logged in as its own account, chose that account's role and entered
    // its scene; the server saw the login.
    EXPECT_TRUE(Has(c.w->lines, "[MainRoot] Loading the config tables"));
    EXPECT_NE(c.w->heroQuality, 0);
    EXPECT_TRUE(Has(c.w->lines, std::string("[MainRoot] Connected: logging in as ") + c.account)) << log;
    EXPECT_TRUE(Has(gameLog, std::string("account \"") + c.account + "\" logged in with"));
    EXPECT_FALSE(Has(c.w->lines, c.otherAccount)) << log;
    EXPECT_TRUE(Has(c.w->lines, std::string("[MainRoot] Choosing role ") + c.role)) << log;
    EXPECT_FALSE(Has(c.w->lines, c.otherRole)) << log;
    // Its log names its own files only (the bank search paths name its packages).
    EXPECT_TRUE(Has(c.w->lines, c.dataDir.string()));
    EXPECT_FALSE(Has(c.w->lines, c.otherDir.string())) << log;
    EXPECT_NE(c.w->mainPlayer, 0);
    EXPECT_TRUE(Has(c.w->lines, "[MainRoot] scene entered: main player " + std::to_string(c.w->mainPlayer)));
    EXPECT_TRUE(Has(c.w->lines, "[MainRoot] sample battle melee_5v5: Win after 566 frames, hash 6aba821077352159"));
    EXPECT_NE(c.w->mainPlayer, c.other->mainPlayer);
    // Its objects are its own account's, all of them and none of the other's.
    EXPECT_EQ(c.w->sceneObjects, c.own);
    // Its overlays are its own, registered with its own MVC registry.
    EXPECT_NE(c.w->overlays, 0u);
    EXPECT_NE(c.w->overlays, c.other->overlays);
    EXPECT_TRUE(c.w->overlaysRegistered);
    // Core's texts come from its own context's port, which reads its own tables.
    EXPECT_NE(c.w->language, 0u);
    EXPECT_NE(c.w->language, c.other->language);
    EXPECT_EQ(c.w->unitWord, "\xE4\xB8\x87");  // the sample language table's "Unit_Wan"
    // No error on the way.
    for (const auto& l : c.w->lines) EXPECT_EQ(l.find("Failed to mount"), std::string::npos) << l;
  }
  // Their packages did not mix: neither mounted a path of the other's data directory.
  for (const auto& p : north.searchPath) EXPECT_EQ(p.find((root / "south").string()), std::string::npos) << p;
  for (const auto& p : south.searchPath) EXPECT_EQ(p.find((root / "north").string()), std::string::npos) << p;
  fs::remove_all(root, ec);
}

}  // namespace
