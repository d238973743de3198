// Fetching the remote client configuration: server rotation, the archive, failure telemetry.
#include <chrono>

#include "cdn/cdn_peer.h"
#include "client_startup/helper_files.h"
#include "client_startup/serverlist_manager.h"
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

// A server-list archive that cannot be written leaves the previous one on disk and on the
// search path, tells the listener and keeps the stored version, so the next start asks again.
struct ServerlistCalls : IServerlistListener {
  std::vector<std::string> calls;
  void OnDownloadServerlistSuccess() override { calls.push_back("success"); }
  void OnDownloadServerlistFailed(std::string errorInfo) override { calls.push_back("failed:" + errorInfo); }
  void OnDownloadServerlistNoUpdate() override { calls.push_back("none"); }
};

TEST_F(LoadTest, AServerListThatCannotBeWrittenKeepsThePreviousArchive) {
  const fs::path local = dataDir() / "gamecache" / "server_list.pkg";
  fs::create_directories(local.parent_path());
  const std::string before = Archive({{"serverlist.json", R"({"servers":[]})"}});
  std::ofstream(local, std::ios::binary) << before;
  fs::create_directories(local.string() + ".tmp");  // where the new archive would be written
  ServerlistCalls calls;
  ServerlistManager::ServerlistListener(&calls);
  ServerlistManager::remoteUrl() = "http://sl.test";
  ServerlistManager::version() = "7";
  ServerlistManager::group() = "gp";
  ServerlistManager::localPath() = local.string();
  ServerlistManager::MountPath();
  Serve("sl.test", Archive({{"serverlist.json", R"({"servers":[{"sid":"9"}]})"}}));
  ServerlistManager::Initialize();
  ServerlistManager::ForceUpdateServerlist();
  ASSERT_TRUE(StepUntil([&] { return !calls.calls.empty(); }, 200));
  ServerlistManager::Deinitialize();
  ServerlistManager::ServerlistListener(nullptr);  // the listener goes before the world

  ASSERT_EQ(calls.calls.size(), 1u);
  EXPECT_EQ(calls.calls[0].rfind("failed:cannot write", 0), 0u) << calls.calls[0];
  std::ifstream in(local, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
  const char* dir = ARCHIVEDRIVE_getRealDir("serverlist.json");
  ASSERT_NE(dir, nullptr) << "the previous archive left the search path";
  EXPECT_EQ(fs::path(dir), local);
  EXPECT_FALSE(world().prefs().Has(ServerlistManager::VERSION_PREFS_KEY));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "the previous server list stays in use"));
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

// An upload sends its file name escaped in the part header, and a server that does not answer
// in time ends the wait with nothing.
TEST_F(PeerLoadTest, UploadsEscapeTheFileNameAndGiveUpAfterTheirTimeOut) {
  const fs::path file = root_ / "report.txt";
  std::ofstream(file, std::ios::binary) << "crash report";
  const std::string name = "a\"b\r\nc.txt";
  cdn::Answer ok;
  ok.body = "stored";
  peer_->Script("/upload", ok);
  const auto answer = Helper::HttpUploadFile(peer_->BaseUrl() + "/upload", file.string(), name, 10);
  ASSERT_TRUE(answer) << console().Dump();
  EXPECT_EQ(*answer, "stored");
  const auto requests = peer_->Requests();
  ASSERT_EQ(requests.size(), 1u);
  std::string sent = requests[0].body;  // the raw body, or the parts as the peer parsed them
  for (const auto& part : requests[0].formParts) sent += "|" + part.fileName + "|" + part.content;
  EXPECT_NE(sent.find("a%22b%0D%0Ac.txt"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("a\"b"), std::string::npos) << sent;
  EXPECT_NE(sent.find("crash report"), std::string::npos);

  peer_->SetDelay(std::chrono::seconds(5));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(Helper::HttpUploadFile(peer_->BaseUrl() + "/upload", file.string(), "r.txt", 1));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[Helper] HttpUploadFile failed"));
  peer_->SetDelay(std::chrono::milliseconds(0));
}

}  // namespace
}  // namespace Tolvane::testing
