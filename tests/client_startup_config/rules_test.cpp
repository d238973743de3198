// Paths, the scheme fix, version comparison, derived switches, the bulletin decision, the
// first-activation records and the archive scrambling, as tables.
#include "client_startup/helper_files.h"
#include "core/time_util.h"
#include "fixture.h"

namespace Tolvane::testing {
namespace {

class RulesTest : public ConfigFixture {};

TEST_F(RulesTest, PathsFollowVersionAndPatchLocale) {
  const std::string p = world().app().persistentDataPath.string();
  EXPECT_EQ(AppConfigManager::PatchesHomePath(), p + "/patches/");
  EXPECT_EQ(AppConfigManager::PatchesCacheJsonPath(), p + "/patches/en_cache.json");
  EXPECT_EQ(AppConfigManager::PatchesJsonPath(), p + "/patches/1.0.2/en/Patches.json");
  EXPECT_EQ(AppConfigManager::PatchesPath(), p + "/patches/1.0.2/en/patches/");
  EXPECT_EQ(AppConfigManager::PackagesPath(), p + "/patches/1.0.2/en/packages/");
  EXPECT_EQ(AppConfigManager::GameCacheHomePath(), p + "/gamecache/");
  EXPECT_EQ(AppConfigManager::ServerlistZipPath(), p + "/gamecache/server_list.pkg");
  EXPECT_EQ(AppConfigManager::ClientConfigZipPath(), p + "/gamecache/cc.pkg");
  EXPECT_TRUE(fs::is_directory(AppConfigManager::PatchesHomePath()));
  EXPECT_TRUE(fs::is_directory(AppConfigManager::GameCacheHomePath()));
}

class InternalStorageTest : public ConfigFixture {
 protected:
  void SetUp() override {
    internalStorage = true;
    ConfigFixture::SetUp();
  }
};

TEST_F(InternalStorageTest, GameCacheGoesToTheInternalFilesDirectoryWhenThePlatformGivesOne) {
  // Without an answer from the platform: an exception line, the persistent data path.
  EXPECT_TRUE(console().Has(engine::Channel::Exception, "internal files directory is unavailable"));
  EXPECT_EQ(AppConfigManager::GameCacheHomePath(), world().app().persistentDataPath.string() + "/gamecache/");
  const fs::path files = dataDir() / "files";
  sdk->filesDir = files.string();
  AppConfigManager::InitHomePath();
  EXPECT_EQ(AppConfigManager::GameCacheHomePath(), files.string() + "/gamecache/");
  EXPECT_TRUE(fs::is_directory(files / "gamecache"));
}

TEST_F(RulesTest, FixProtocolPutsTheCurrentScheme) {
  struct Case {
    bool https;
    const char* in;
    const char* want;
  } cases[] = {
      {false, "https://a.test/x", "http://a.test/x"}, {false, "http://a.test", "http://a.test"},
      {false, "a.test:8080/p", "http://a.test:8080/p"}, {true, "http://a.test", "https://a.test"},
      {true, "https://a.test", "https://a.test"},     {true, "", "https://"},
      {false, "https://http://a", "http://a"},          {false, "ftp://a", "http://ftp://a"},
  };
  for (const auto& c : cases) {
    AppConfigManager::UseHttps() = c.https;
    EXPECT_EQ(AppConfigManager::FixProtocol(c.in), c.want) << c.in;
  }
}

TEST(CheckVersion, ComparesThreeNumbersLeftToRight) {
  struct Case {
    const char* a;
    const char* b;
    int want;
  } cases[] = {
      {"1.10.0", "1.9.9", 1}, {"1.9.9", "1.10.0", -1}, {"1.2.0", "1.2.0", 0}, {"1.2", "1.2.0", 0},
      {"1.2.0.1", "1.2.0", 0}, {"0.0.0", "1.0.0", -1}, {"2.0.0", "10.0.0", -1}, {"1.2.x", "1.2.0", 0},
      {"", "", 0},             {"1..0", "1.0.0", 0},   {"1.0.99999999999", "1.0.0", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(AppConfigManager::CheckVersion(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

TEST_F(RulesTest, SwitchesBeforeAnyLoadReadAnEmptyConfiguration) {
  EXPECT_EQ(AppConfigManager::ClientConfig(), nullptr);
  EXPECT_EQ(AppConfigManager::GetResNotifySize(), -1);
  EXPECT_EQ(AppConfigManager::GetResNotifyMode(), ResNotifyMode::Never);
  EXPECT_TRUE(AppConfigManager::GetIsAllowReportStart());
  EXPECT_TRUE(AppConfigManager::GetIsMainLand());
  EXPECT_FALSE(AppConfigManager::GetIsInReviewState());
}

TEST_F(RulesTest, DerivedSwitchesFromTheDocument) {
  struct Case {
    const char* json;
    int64_t size;
    ResNotifyMode mode;
    ResNotifyType type;
  } sizes[] = {
      {R"({})", -1, ResNotifyMode::Never, ResNotifyType::Never},
      {R"({"res_notify_size":"2048","res_notify_mode":"1","res_notify_type":"2"})", 2097152,
       ResNotifyMode::CarrierDataNetworkOnly, ResNotifyType::PatchOnly},
      {R"({"res_notify_size":"10240","res_notify_mode":"3","res_notify_type":"3"})", 10485760,
       ResNotifyMode::AnyNetworkType, ResNotifyType::AnyAssetType},
      // Past 2 GiB in bytes: no overflow.
      {R"({"res_notify_size":"2147483647"})", int64_t{2147483647} * 1024, ResNotifyMode::Never, ResNotifyType::Never},
      {R"({"res_notify_size":"2147483648","res_notify_mode":"x"})", -1, ResNotifyMode::Never, ResNotifyType::Never},
      {R"({"res_notify_size":"ten","res_notify_mode":"2 ","res_notify_type":" 1"})", -1,
       ResNotifyMode::LocalAreaNetworkOnly, ResNotifyType::PackageOnly},
      {R"({"res_notify_size":"-5"})", -5120, ResNotifyMode::Never, ResNotifyType::Never},
  };
  for (const auto& c : sizes) {
    LoadDocument(c.json);
    EXPECT_EQ(AppConfigManager::GetResNotifySize(), c.size) << c.json;
    EXPECT_EQ(AppConfigManager::GetResNotifyMode(), c.mode) << c.json;
    EXPECT_EQ(AppConfigManager::GetResNotifyType(), c.type) << c.json;
  }

  LoadDocument(R"({"report_start":"0","report_patch":"","report_exception":"1","report_page_event":"0",
    "pre_status":"1","review_open_state":"1","mainland_status":"0",
    "sh_version_list":"1.0.1,1.0.2","tj_version_list":"1.0.20"})");
  EXPECT_FALSE(AppConfigManager::GetIsAllowReportStart());
  EXPECT_TRUE(AppConfigManager::GetIsAllowReportPatch());
  EXPECT_TRUE(AppConfigManager::GetIsAllowReportException());
  EXPECT_FALSE(AppConfigManager::GetIsAllowReportPageEvent());
  EXPECT_TRUE(AppConfigManager::IsPreStatus());
  EXPECT_TRUE(AppConfigManager::GetIsUseReviewUrl());
  EXPECT_FALSE(AppConfigManager::GetIsMainLand());
  EXPECT_TRUE(AppConfigManager::GetIsInReviewState());   // 1.0.2 is listed
  EXPECT_FALSE(AppConfigManager::GetIsInCommendState());  // 1.0.20 is not 1.0.2
  // The switches reached the collections: start-up at the next run, the others at once.
  EXPECT_TRUE(CollectionManager::StartupCollection().bSwitch);
  EXPECT_EQ(world().prefs().Int("prefs_switch_report_startup", -1), 0);
  EXPECT_TRUE(CollectionManager::PatchCollection().bSwitch);
  EXPECT_FALSE(CollectionManager::PageEventCollection().bSwitch);

  LoadDocument(R"({"pre_status":"true","mainland_status":"","review_open_state":"01"})");
  EXPECT_FALSE(AppConfigManager::IsPreStatus());
  EXPECT_TRUE(AppConfigManager::GetIsMainLand());
  EXPECT_FALSE(AppConfigManager::GetIsUseReviewUrl());
}

TEST_F(RulesTest, BulletinIsDueOnlyInsideItsPeriod) {
  clock().followFrames = false;
  clock().SetUtc(1717243200000);  // 2024-06-01 12:00:00 (the zone is UTC)
  struct Case {
    const char* period;
    bool due;
  } cases[] = {
      {"2024-06-01 00:00:00_2024-06-02 00:00:00", true},
      {"2024/5/31 8:00_2024/6/1 12:00:01", true},
      {"2024-05-01 00:00:00_2024-06-01 11:59:59", false},  // ended a second ago
      {"2024-06-01 12:00:00_2024-06-02 00:00:00", false},  // starts now: not after it
      {"2024-06-02 00:00:00_2024-06-03 00:00:00", false},
      {"", false},
      {"2024-06-01 00:00:00", false},
      {"2024-06-01_2024-06-02_2024-06-03", false},
      {"yesterday_tomorrow", false},
  };
  for (const auto& c : cases) {
    LoadDocument(std::string(R"({"domain_dyn_conf":"https://dyn.test/b","bulletin_date":")") + c.period + "\"}");
    listener.calls.clear();
    AppConfigManager::ShowBulletin();
    ASSERT_EQ(listener.calls.size(), 1u) << c.period;
    if (c.due)
      EXPECT_EQ(listener.calls[0], "bulletin:http://dyn.test/b/GameConfig/qv01/bulletin/start/en/gp.html?v=1717243200000")
          << c.period;
    else
      EXPECT_EQ(listener.calls[0], "end") << c.period;
  }
  EXPECT_EQ(transport->Requests().size(), 9u);  // only the configuration loads

  // In store review there is no bulletin, whatever the period.
  LoadDocument(R"({"bulletin_date":"2024-06-01 00:00:00_2024-06-02 00:00:00","tj_version_list":"1.0.2"})");
  listener.calls.clear();
  AppConfigManager::ShowBulletin();
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"end"}));
  EXPECT_TRUE(console().Has("[AppConfigManager] Inreview, skip bulletin"));
}

class ActivationTest : public ConfigFixture {
 protected:
  void NextLaunch(int64_t utcMillis) {
    Restart();
    clock().followFrames = false;
    clock().SetUtc(utcMillis);
    AppConfigManager::SetFirstActivationStatus();
  }
};

TEST_F(ActivationTest, FirstLaunchThenSameDayThenAnotherDayThenAnUpdate) {
  const int64_t day = 86400000;
  const int64_t midnight = 1717200000000;  // 2024-06-01 00:00 UTC
  NextLaunch(midnight + 3600000);
  EXPECT_TRUE(AppConfigManager::FirstActivation());
  EXPECT_TRUE(AppConfigManager::IsFirstActivationDay());
  EXPECT_EQ(world().prefs().String("INSTALL_VERSION"), "1.0.2");
  EXPECT_EQ(world().prefs().String("INSTALL_TIME"), std::to_string(midnight));

  NextLaunch(midnight + 20 * 3600000);
  EXPECT_FALSE(AppConfigManager::FirstActivation());
  EXPECT_TRUE(AppConfigManager::IsFirstActivationDay());

  NextLaunch(midnight + day + 60000);
  EXPECT_FALSE(AppConfigManager::FirstActivation());
  EXPECT_FALSE(AppConfigManager::IsFirstActivationDay());
  EXPECT_EQ(world().prefs().String("INSTALL_TIME"), std::to_string(midnight));

  version = "1.1.0";
  NextLaunch(midnight + 2 * day);
  EXPECT_TRUE(AppConfigManager::FirstActivation());
  EXPECT_EQ(world().prefs().String("INSTALL_VERSION"), "1.1.0");
  EXPECT_EQ(world().prefs().String("INSTALL_TIME"), std::to_string(midnight + 2 * day));
}

TEST(Decrypt, FixedScheduleAndItsEdges) {
  // Key "ab" over zero bytes shows the schedule: a b | b a | a b ...
  const std::vector<uint8_t> zeros(6, 0);
  const auto out = AppConfigManager::Decrypt(zeros, "ab");
  EXPECT_EQ(std::string(out.begin(), out.end()), "abbaab");
  const std::vector<uint8_t> text{'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(AppConfigManager::Decrypt(AppConfigManager::Decrypt(text, kConfigKey), kConfigKey), text);
  EXPECT_NE(AppConfigManager::Decrypt(text, kConfigKey), text);
  EXPECT_EQ(AppConfigManager::Decrypt(text, ""), text);
  EXPECT_TRUE(AppConfigManager::Decrypt({}, "k").empty());
}

TEST_F(RulesTest, TheConfigurationKeyIsBuiltFromSettingsAndTheSdk) {
  EXPECT_EQ(AppConfigManager::ConfigKey(), kConfigKey);
}

TEST_F(RulesTest, ClientConfigFromJsonKeepsDefaultsAndTheWholeText) {
  const std::string text = R"({"app_version":"9","open_third_login":"1","content":"ignored","extra":{"x":1},"sdk_type":7})";
  auto c = ClientConfig::FromJson(text);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->app_version, "9");
  EXPECT_EQ(c->open_third_login, "1");
  EXPECT_EQ(c->content, text);
  EXPECT_EQ(c->sdk_type, "7");
  EXPECT_EQ(c->cdn_list, "");
  auto d = ClientConfig::FromJson("{}");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->open_third_login, "0");
  EXPECT_EQ(ClientConfig::FromJson("[1]"), nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Exception, "not a JSON object"));
}

TEST_F(RulesTest, ApplicationCalls) {
  EXPECT_EQ(Helper::GetOSCode(), 3);
  struct Case {
    engine::Reachability network;
    bool wifi;
  };
  for (const Case& c : {Case{engine::Reachability::ViaLocalAreaNetwork, true},
                        Case{engine::Reachability::ViaCarrierDataNetwork, false},
                        Case{engine::Reachability::NotReachable, true}}) {
    world().app().reachability = c.network;
    EXPECT_EQ(Helper::IsInWifi(), c.wifi) << engine::ReachabilityName(c.network);
  }
  Helper::MobileLog("from the scripts");
  EXPECT_TRUE(console().Has(engine::Channel::Error, "from the scripts"));
  EXPECT_FALSE(world().app().quitRequested());
  Helper::QuitApp();
  EXPECT_TRUE(world().app().quitRequested());
}

}  // namespace
}  // namespace Tolvane::testing
