// The start-up walked headless against local peers (configuration server and CDN on
// 127.0.0.1) with the built-in SDK.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "cdn/cdn_peer.h"
#include "configserver/config_server.h"
#include "core/app_config.h"
#include "core/game_event_manager.h"
#include "core/updater.h"
#include "client_startup/app_config_manager.h"
#include "client_startup/default_startup.h"
#include "client_startup/headless_player.h"
#include "client_startup/startup.h"
#include "client_startup/startup_loader.h"
#include "client_startup/startup_screen.h"
#include "engine/camera.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/ui_canvas.h"
#include "engine_testing/testing.h"
#include "packer_lib/packer.h"
#include "platform_native/native.h"
#include "platform_widgets/widgets.h"
#include "resources/archive_drive.h"
#include "resources/native_bridges.h"
#include "resources/resource_manager.h"
#include "resources/simple_sdk.h"

namespace {
namespace fs = std::filesystem;
using namespace Tolvane;

class StartupScenario : public engine::testing::WorldFixture {
 protected:
  std::string appVersion = "0.1.0";
  packer::SiteOptions site;
  std::string nodesBefore;  // CDN nodes listed before the working one ("label$address,")

  void Configure(engine::World::Options& o) override {
    o.resourcesPath = fs::path(GC_SOURCE_DIR) / "sample" / "resources";
    o.app.dataPath = GC_SAMPLE_APP_PACKAGE;
    o.app.version = appVersion;
  }

  void Launch(bool withPlayer = true) {
    cdn::CdnPeer::Options co;
    co.root = dataDir() / "site" / "cdn";
    fs::create_directories(co.root);
    cdn_ = std::make_unique<cdn::CdnPeer>(co);
    ASSERT_TRUE(cdn_->Start());
    site.cdnNode = nodesBefore + "local$127.0.0.1:" + std::to_string(cdn_->Port());
    configserver::ConfigServer::Options so;
    so.root = dataDir() / "site" / "config";
    fs::create_directories(so.root);
    config_ = std::make_unique<configserver::ConfigServer>(so);
    ASSERT_TRUE(config_->Start());
    site.configHost = config_->Host();
    std::string error;
    ASSERT_TRUE(packer::BuildSite(fs::path(GC_SOURCE_DIR) / "sample" / "peers", dataDir() / "site", site, &error)) << error;
    Boot(withPlayer);
  }

  // A world start (first run, or the next run over the same data directory).
  void Boot(bool withPlayer) {
    auto& w = world();
    auto& types = w.types();
    RegisterStartupTypes(types);
    RegisterResourcesTypes(types);
    RegisterSimpleSdkTypes(types);
    RegisterSettingsTypes(types);
    RegisterNativeBridgeTypes(types);
    widgets::RegisterWidgetTypes(types);
    native::RegisterNativeTypes(types);
    AddStartupScreens(w.resources());
    w.scenes().Register(0, "startup", engine::SceneDesc::FromBuilder([] {
                          engine::SceneObject::Create("StartupLoader").AddComponent<StartupLoader>();
                        }));
    w.scenes().Register(1, "empty", {});
    const std::string host = config_->Host();
    w.scenes().BeforeFirstScene([host] {
      Startup::BeforeSceneLoad();
      AppConfig::Instance()->DomainList = {host};
    });
    GameEventManager::CreateInstance();
    Updater::Instance();
    if (withPlayer) player_ = &HeadlessPlayer::Create();
    w.Boot();
  }

  bool Walk(const std::function<bool()>& until, int frames = 3000) {
    return engine::testing::StepUntil(world(), until, frames, 1.0f / 30, std::chrono::milliseconds(1));
  }
  bool WalkToGame() { return Walk([&] { return player_ && player_->done(); }) && world().scenes().active().name() == "lobby"; }

  DefaultStartup* Controller() {
    for (auto* s : world().scenes().loaded())
      for (auto* r : s->roots())
        if (auto* c = r->GetComponentBelow<DefaultStartup>()) return c;
    return nullptr;
  }

  std::vector<std::string> Steps() {
    std::vector<std::string> out;
    std::stringstream in(world().prefs().String("prefs_record_collection_step"));
    for (std::string piece; std::getline(in, piece, '|');) out.push_back(piece);
    if (!out.empty()) out.erase(out.begin());  // the application version
    return out;
  }

  void TearDown() override {
    WorldFixture::TearDown();
    config_.reset();
    cdn_.reset();
  }

  std::unique_ptr<cdn::CdnPeer> cdn_;
  std::unique_ptr<configserver::ConfigServer> config_;
  HeadlessPlayer* player_ = nullptr;
};

TEST_F(StartupScenario, WalksToTheGameSceneAndMountsInListOrder) {
  Launch();
  ASSERT_TRUE(WalkToGame()) << console().Dump();

  const auto steps = Steps();
  const std::vector<std::string> head{"1000", "2000", "3000", "4000", "5000", "6000", "7000", "8000", "8010"};
  const std::vector<std::string> tail{"8110", "9000", "9010", "10000"};
  ASSERT_GE(steps.size(), head.size() + tail.size());
  EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 9), head);
  EXPECT_EQ(std::vector<std::string>(steps.end() - 4, steps.end()), tail);
  for (auto it = steps.begin() + 9; it != steps.end() - 4; ++it) EXPECT_TRUE(*it > "8010" && *it < "8110") << *it;

  // Newest mount first: the server list, then the patch, then the package, the built-in last;
  // the sound bank (a typed archive) is not mounted.
  std::vector<std::string> names;
  for (const auto& p : ArchiveDrive::GetSearchPath()) names.push_back(fs::path(p).filename().string());
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
            (std::vector<std::string>{"server_list.pkg", "0_2.pkg", "base.pkg"}));
  EXPECT_EQ(std::count(names.begin(), names.end(), "velmo_bank.pkg"), 0);
  int loads = 0;
  for (const auto& t : console().Texts(engine::Channel::Plain)) loads += t.find("Loading the game scene") != std::string::npos;
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(config_->CountRequests("/dev.html"), 1u);  // the bulletin page was fetched

  // A second run over the same data directory downloads nothing.
  Restart();
  const size_t served = cdn_->RequestCount();
  Boot(true);
  ASSERT_TRUE(WalkToGame()) << console().Dump();
  EXPECT_EQ(cdn_->RequestCount(), served);
}

// A node that refuses every connection is left for the next node of the list, where the patch
// stage goes on.
TEST_F(StartupScenario, AFailingCdnNodeGivesWayToTheNextOne) {
  uint16_t refused = 0;
  {
    cdn::CdnPeer probe(cdn::CdnPeer::Options{});
    ASSERT_TRUE(probe.Start());
    refused = static_cast<uint16_t>(probe.Port());
  }
  nodesBefore = "dead$127.0.0.1:" + std::to_string(refused) + ",";
  DefaultStartup::NodeChooser() = [](int32_t) { return 0; };
  Launch();
  // Only the second node answers: its first request shows that the stage moved on to it.
  const bool switched = Walk([&] { return cdn_->RequestCount() > 0; });
  DefaultStartup::NodeChooser() = nullptr;
  ASSERT_TRUE(switched) << console().Dump();
}

TEST_F(StartupScenario, ARepairBeforeARestartEmptiesPatchesAndCacheFirst) {
  Launch();
  ASSERT_TRUE(WalkToGame()) << console().Dump();
  const fs::path patches = AppConfigManager::PatchesPath(), cache = AppRepair::GameCacheDir();
  ASSERT_TRUE(fs::exists(fs::path(patches) / "0_2.pkg"));
  std::ofstream(fs::path(cache) / "marker") << "x";

  AppRepair::RequestRepairOnRestart(AppRepair::RepairType::RepairPatches);
  Startup::Restart();
  Startup::Restart();  // ignored while the first runs
  bool checked = false;
  ASSERT_TRUE(Walk([&] {
    if (!checked && Controller()) {
      checked = true;
      EXPECT_FALSE(fs::exists(fs::path(patches) / "0_2.pkg"));
      EXPECT_FALSE(fs::exists(fs::path(cache) / "marker"));
    }
    return checked;
  })) << console().Dump();
  EXPECT_FALSE(world().prefs().Has(AppRepair::REPAIR_PREFS_KEY));
  EXPECT_EQ(engine::SceneObject::FindByName("Startup") != nullptr, Startup::Restarting());

  // A value no repair knows is left stored and deletes nothing.
  world().prefs().Put(AppRepair::REPAIR_PREFS_KEY, 4);
  std::ofstream(fs::path(cache) / "marker") << "x";
  AppRepair::RepairImmediateIfNeeded();
  EXPECT_EQ(world().prefs().Int(AppRepair::REPAIR_PREFS_KEY), 4);
  EXPECT_TRUE(fs::exists(fs::path(cache) / "marker"));
}

// A package the CDN keeps refusing: the start-up goes on retrying, and what it would stop with
// names the last fault, the archive (without the download's version query) and its failed
// tries; the fault ends once the archive comes.
class DownloadFault : public StartupScenario {
 protected:
  void RefuseUntilNamed(const std::string& archive) {
    Launch();
    cdn_->SetHandler([this, archive](const cdn::RequestRecord& r) -> std::optional<cdn::Answer> {
      if (!refuse_ || r.path.find(archive) == std::string::npos) return std::nullopt;
      cdn::Answer a;
      a.status = 503;
      a.body = "busy";
      return a;
    });
    // "WebRequestError 503 on base.pkg after N failed tries", N at least 2.
    const std::string head = "WebRequestError 503 on " + archive + " after ", tail = " failed tries";
    auto named = [&] {
      const std::string& f = player_->lastDownloadFault();
      if (!f.starts_with(head) || !f.ends_with(tail) || f.size() <= head.size() + tail.size()) return false;
      const std::string n = f.substr(head.size(), f.size() - head.size() - tail.size());
      return n.find_first_not_of("0123456789") == std::string::npos && std::stoi(n) >= 2;
    };
    ASSERT_TRUE(Walk(named, 6000))
        << player_->lastDownloadFault() << "\n" << console().Dump();
    EXPECT_FALSE(player_->done());
    refuse_ = false;
    ASSERT_TRUE(WalkToGame()) << console().Dump();
    EXPECT_EQ(player_->lastDownloadFault(), "");
  }
  std::atomic<bool> refuse_{true};
};

TEST_F(DownloadFault, APackageRefusedIsNamedWithItsTries) { RefuseUntilNamed("base.pkg"); }

// A patch whose size cannot be read stops the start-up at the error dialog at once; the line
// that says so names the fault too.
TEST_F(DownloadFault, ThePatchErrorDialogNamesTheFault) {
  Launch();
  cdn_->SetHandler([](const cdn::RequestRecord& r) -> std::optional<cdn::Answer> {
    if (r.path.find("0_2.pkg") == std::string::npos) return std::nullopt;
    cdn::Answer a;
    a.status = 503;
    return a;
  });
  ASSERT_TRUE(Walk([&] { return player_->done(); })) << console().Dump();
  EXPECT_TRUE(console().Has(engine::Channel::Error,
                            "The start-up waits at UpdateErrorDialog; last download fault: NetworkError on 0_2.pkg "
                            "after 1 failed try"))
      << console().Dump();
}

class ForcedUpdate : public StartupScenario {
 protected:
  void SetUp() override {
    appVersion = "0.9.9";
    StartupScenario::SetUp();
  }
};

TEST_F(ForcedUpdate, AnOldApplicationStopsAtTheForcedUpdateDialog) {
  site.configFields = {{"update_range", "1.0.0-1.2.0"}};
  Launch();
  ASSERT_TRUE(Walk([&] { return player_->done(); })) << console().Dump();
  DefaultStartup* c = Controller();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->appUpdateForceDialog->activeInTree());
  EXPECT_EQ(c->CheckUpdateVersion(), DefaultStartup::UpdateType::Force);
  EXPECT_EQ(cdn_->RequestCount(), 0u);
}

TEST_F(StartupScenario, ALargePatchOnACarrierNetworkWaitsForThePlayer) {
  site.configFields = {{"res_notify_mode", "1"}, {"res_notify_type", "2"}, {"res_notify_size", "10240"}};
  site.fillerArchive = "0_2";
  site.fillerBytes = 12'000'000 - 320;
  world().app().reachability = engine::Reachability::ViaCarrierDataNetwork;
  Launch(/*withPlayer=*/false);
  DefaultStartup* c = nullptr;
  ASSERT_TRUE(Walk([&] { return (c = Controller()) && c->bulletin->activeInTree(); })) << console().Dump();
  // The bulletin's web view lies over its 1000 × 600 rect in the middle of the 1334 × 750 screen,
  // seen through the root canvas's camera (within a pixel: the insets are cut toward zero, and
  // the 1334 × 750 projection is not exact in floats); it is placed again when the root canvas's
  // rect changes.
  native::WebView& view = *c->webview;
  auto expectCentred = [&] {
    EXPECT_NEAR(view.insets.top, 75, 1);
    EXPECT_NEAR(view.insets.left, 167, 1);
    EXPECT_NEAR(view.insets.bottom, 75, 1);
    EXPECT_NEAR(view.insets.right, 167, 1);
  };
  expectCentred();
  auto* canvas = c->maxVersionText->owner().GetComponentAbove<engine::Canvas>();
  ASSERT_NE(canvas, nullptr);
  ASSERT_EQ(canvas->rootCanvas().worldCamera.get(), engine::SceneObject::FindByTag("MainUICamera")->GetComponent<engine::Camera>());
  const int placed = view.insetUpdates;
  Step(2);
  EXPECT_EQ(view.insetUpdates, placed);
  canvas->rootCanvas().owner().rectTransform()->SetSizeDelta({1334, 700});
  Step(2);
  EXPECT_EQ(view.insetUpdates, placed + 1);
  expectCentred();
  c->webview->CompleteLoad(true);
  c->OnShowBulletinEnd();
  ASSERT_TRUE(Walk([&] { return c->shouldDownloadDialog->activeInTree(); })) << console().Dump();
  EXPECT_NE(c->shouldDownloadText->text.find("11.44MB"), std::string::npos) << c->shouldDownloadText->text;
  Step(60);
  for (const auto& r : cdn_->Requests()) EXPECT_EQ(r.path.find("0_2.pkg"), std::string::npos);
  c->GoOnDownload();
  EXPECT_FALSE(c->shouldDownloadDialog->activeInTree());  // hidden once the player agrees
  ASSERT_TRUE(Walk([&] { return world().scenes().active().name() == "lobby"; })) << console().Dump();
}

// The configuration's node list: "label$address" entries; one without an address is skipped.
TEST(CdnList, EntriesWithoutAnAddressAreSkipped) {
  using Nodes = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* list;
    Nodes want;
  };
  const Case cases[] = {
      {"a$http://1,b$http://2", {{"a", "http://1"}, {"b", "http://2"}}},
      {"a$,b$http://2", {{"b", "http://2"}}},
      {"a$", {}},
      {"plain,b$http://2,", {{"b", "http://2"}}},
      {"$http://3", {{"", "http://3"}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultStartup::ParseCdnList(c.list), c.want) << c.list;
}

}  // namespace
