// Fetching the remote client configuration: server rotation, the archive, failure telemetry.
#include <chrono>

#include "cdn/cdn_peer.h"
#include "fixture.h"
#include "resources/curl_transport.h"
#include "resources/protocol_fix.h"

namespace Tolvane::testing {
namespace {

const char* kDoc = R"({"cdn_list":"main$cdn.test/res","open_https":"0","report_patch":"1","res_notify_size":"2048"})";

class LoadTest : public ConfigFixture {};

TEST_F(LoadTest, ArchiveOfTheFirstServerGivesTheConfiguration) {
  clock().followFrames = false;
  Serve("cfg0.test/version/qv01/client/gp/1/cc.pkg?v=", ConfigArchive(kDoc));
  EXPECT_EQ(Load(), "success");
  ASSERT_EQ(transport->Requests().size(), 1u);
  const auto& request = transport->Requests()[0];
  EXPECT_EQ(request.url,
            "http://cfg0.test/version/qv01/client/gp/1/cc.pkg?v=" + std::to_string(world().clock().UtcMillis()));
  EXPECT_EQ(request.timeoutSeconds, 15);
  EXPECT_EQ(request.headers.Get("X-QV-Locale"), std::nullopt);  // no locale set in this test
  const auto& config = AppConfigManager::ClientConfig();
  ASSERT_TRUE(config);
  EXPECT_EQ(config->cdn_list, "main$cdn.test/res");
  EXPECT_EQ(config->content, kDoc);
  EXPECT_EQ(config->open_third_login, "0");
  EXPECT_TRUE(console().Has("[AppConfigManager] RemoteConfigUrl:http://cfg0.test/version/qv01/client/gp/1/cc.pkg?v="));

  // The archive stays mounted in the game cache, behind everything else.
  EXPECT_TRUE(fs::exists(AppConfigManager::ClientConfigZipPath()));
  EXPECT_STREQ(ARCHIVEDRIVE_getRealDir("cc.json"), AppConfigManager::ClientConfigZipPath().c_str());

  // Steps 2000, 3000, 4000 and the telemetry switches of the document.
  std::vector<std::string> steps;
  for (const auto& d : SentData("collectGameStart")) steps.push_back(d["eventId"]);
  EXPECT_EQ(steps, (std::vector<std::string>{"2000", "3000", "4000"}));
  EXPECT_TRUE(CollectionManager::PatchCollection().bSwitch);
  EXPECT_EQ(AppConfigManager::GetResNotifySize(), 2097152);
}

TEST_F(LoadTest, FailuresGoOnToTheNextServerAndTheRetryWrapsToTheFirst) {
  Serve("cfg0.test", "down", 500);
  FakeTransport::Response refused;
  refused.failWith = "Couldn't connect to server";
  transport->Script("cfg1.test", refused);
  Serve("cfg2.test", "down", 503);
  EXPECT_EQ(Load(), "failed:HTTP/1.1 503 Service Unavailable");
  EXPECT_EQ(Hosts(), (std::vector<std::string>{"cfg0.test", "cfg1.test", "cfg2.test"}));
  const auto failures = SentData("doNetworkError");
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_EQ(failures[0]["errorCode"], "1");
  EXPECT_EQ(failures[0]["errorInfo"], "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(failures[1]["errorInfo"], "Couldn't connect to server");
  EXPECT_EQ(std::string(failures[2]["errorUrl"]).rfind("http://cfg2.test/version/qv01/client/gp/1/cc.pkg?v=", 0), 0u);

  // The player's retry starts again at the first server.
  transport->ClearScripts();
  Serve("cfg1.test", ConfigArchive(kDoc));
  EXPECT_EQ(Load(), "success");
  EXPECT_EQ(Hosts(), (std::vector<std::string>{"cfg0.test", "cfg1.test"}));
  EXPECT_EQ(AppConfigManager::GetCurDomain(), "cfg1.test");
}

TEST_F(LoadTest, AnArchiveWithoutTheDocumentIsThatServersFailure) {
  LoadDocument(kDoc);
  const auto earlier = AppConfigManager::ClientConfig();

  // A later load whose servers all answer archives without "cc.json" fails, though a
  // configuration from earlier in the process exists; that configuration stays.
  transport->ClearScripts();
  Serve("cfg", Archive({{"other.json", "{}"}}));
  EXPECT_EQ(Load(), "failed:Client Config invalid");
  EXPECT_EQ(AppConfigManager::ClientConfig(), earlier);
  EXPECT_TRUE(console().Has(engine::Channel::Exception, "holds no cc.json"));

  // With a good server after it, that one is asked.
  transport->ClearScripts();
  transport->ClearRequests();
  Serve("cfg0.test", Archive({{"other.json", "{}"}}));
  Serve("cfg1.test", "not an archive at all");
  Serve("cfg2.test", ConfigArchive(R"({"res_version":"7"})"));
  EXPECT_EQ(Load(), "success");
  EXPECT_EQ(Hosts(), (std::vector<std::string>{"cfg0.test", "cfg1.test", "cfg2.test"}));
  EXPECT_EQ(AppConfigManager::ClientConfig()->res_version, "7");
}

TEST_F(LoadTest, ADocumentThatDoesNotParseClearsTheConfiguration) {
  LoadDocument(kDoc);
  transport->ClearScripts();
  Serve("cfg", ConfigArchive("{\"cdn_list\":"));
  EXPECT_EQ(Load(), "failed:Client Config invalid");
  EXPECT_EQ(AppConfigManager::ClientConfig(), nullptr);
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[AppConfigManager] ClientConfig FromJson:{\"cdn_list\":"));
  // Scrambled with another key, the text is no JSON either.
  Serve("cfg0.test", Archive({{"cc.json", Scramble(kDoc, "wrong-key")}}));
  EXPECT_EQ(Load(), "failed:Client Config invalid");
}

TEST_F(LoadTest, OpenHttpsSwitchesTheSchemeForTheRestOfTheRun) {
  LoadDocument(R"({"open_https":"1","domain_dyn_conf":"http://dyn.test"})");
  EXPECT_TRUE(AppConfigManager::IsUseHttps());
  EXPECT_EQ(AppConfigManager::FixProtocol("http://h.test/a"), "https://h.test/a");
  EXPECT_EQ(ProtocolFix::Apply("srv.test/list"), "https://srv.test/list");
  // The next start takes the settings' choice again.
  AppConfigManager::Deinitialize();
  AppConfigManager::Initialize();
  EXPECT_FALSE(AppConfigManager::IsUseHttps());
}

class NoServersTest : public ConfigFixture {
 protected:
  void SetUp() override {
    domains.clear();
    ConfigFixture::SetUp();
  }
};

TEST_F(NoServersTest, AnEmptyServerListFailsTheLoad) {
  const std::string outcome = Load();
  EXPECT_EQ(outcome.rfind("failed:", 0), 0u) << outcome;
  ASSERT_EQ(transport->Requests().size(), 1u);
  EXPECT_EQ(transport->Requests()[0].url.rfind("http:///version/qv01/client/gp/1/cc.pkg?v=", 0), 0u);
}

// Over real HTTP against a local peer on 127.0.0.1 that stands for three configuration servers.
class PeerLoadTest : public ConfigFixture {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("GC_TEST_TMP");
    root_ = fs::path(tmp ? tmp : fs::temp_directory_path().string()) / ("cfgpeer-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    cdn::CdnPeer::Options options;
    options.root = root_;
    peer_ = std::make_unique<cdn::CdnPeer>(options);
    ASSERT_TRUE(peer_->Start());
    domains = {peer_->MirrorUrl(0), peer_->MirrorUrl(1), peer_->MirrorUrl(2)};
    ConfigFixture::SetUp();
    HttpClient::SetDefault(HttpClient::Create(std::make_shared<CurlTransport>()));
  }
  void TearDown() override {
    ConfigFixture::TearDown();  // drops the client before the peer stops
    peer_->Stop();
    fs::remove_all(root_);
  }
  std::string LoadOverNetwork() {
    listener.calls.clear();
    AppConfigManager::LoadRemoteClientConfig();
    EXPECT_TRUE(engine::testing::StepUntil(world(), [&] { return !listener.calls.empty(); }, 3000, 1.0f / 30,
                                           std::chrono::milliseconds(2)));
    return listener.calls.empty() ? std::string() : listener.calls.back();
  }

  fs::path root_;
  std::unique_ptr<cdn::CdnPeer> peer_;
};

TEST_F(PeerLoadTest, TwoServersAnswering500AndTheThirdAskedInTheSameStart) {
  const std::string archive = ConfigArchive(kDoc);
  fs::create_directories(root_ / "version/qv01/client/gp/1");
  std::ofstream(root_ / "version/qv01/client/gp/1/cc.pkg", std::ios::binary) << archive;
  cdn::Answer error;
  error.status = 500;
  error.body = "boom";
  peer_->Script("/mirror/0/version/qv01/client/gp/1/cc.pkg", error);
  peer_->Script("/mirror/1/version/qv01/client/gp/1/cc.pkg", error);

  EXPECT_EQ(LoadOverNetwork(), "success");
  const auto requests = peer_->Requests();
  ASSERT_EQ(requests.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(requests[static_cast<size_t>(k)].mirror, k);
    EXPECT_EQ(requests[static_cast<size_t>(k)].path, "/mirror/" + std::to_string(k) + "/version/qv01/client/gp/1/cc.pkg");
  }
  const auto failures = SentData("doNetworkError");
  ASSERT_EQ(failures.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(failures[static_cast<size_t>(k)]["errorCode"], "1");
    EXPECT_EQ(failures[static_cast<size_t>(k)]["errorInfo"], "HTTP/1.1 500 Internal Server Error");
    EXPECT_NE(std::string(failures[static_cast<size_t>(k)]["errorUrl"]).find("/mirror/" + std::to_string(k) + "/"),
              std::string::npos);
  }
  ASSERT_TRUE(AppConfigManager::ClientConfig());
  EXPECT_EQ(AppConfigManager::ClientConfig()->cdn_list, "main$cdn.test/res");
}

}  // namespace
}  // namespace Tolvane::testing
