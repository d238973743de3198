// Patch downloads against the scripted transport, where time is stepped exactly.
#include <gtest/gtest.h>

#include "patch_test_util.h"
#include "resources/fake_transport.h"
#include "core/current.h"
#include "resources/resource_services.h"
#include "resources/update_manager.h"

namespace Tolvane {
namespace {

using namespace patchtest;

class UpdateManagerFakeTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    dir_ = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    transport_ = std::make_shared<FakeTransport>();
    client_ = HttpClient::Create(transport_, [this] { return now_; });
    updater_ = std::make_unique<ResourceServices>();
    updaterScope_ = std::make_unique<CurrentScope<ResourceServices>>(*updater_);
    const std::string home = (dir_ / "patches").string() + "/";
    // The assignment yields the stored settings, so s refers to them and the lines below change
    // the live values, not a copy. All of them are filled in before Initialize is called.
    auto& s = UpdateManager::settings() = patchtest::UpdaterSettings(home, "1.0");
    s.Client = client_;
    s.PatchesUrl = "http://list";
    s.ResCDNUrl = "http://cdn";
    // The updater gets the plain address of rec_, which is a member of the fixture and so outlives
    // the services that TearDown destroys.
    s.UpdateListener = &rec_;
    s.FailureReporter = [this](const std::string& url, int32_t code, const std::string& text) {
      reports_.push_back(url + " " + std::to_string(code) + " " + text);
    };
    UpdateManager::Initialize();
    UpdateManager::UpdaterInitialize();
  }
  void TearDown() override {
    // The scope was built on *updater_, so it has to go before the object it refers to.
    updaterScope_.reset();  // the services' end stops the updater
    updater_.reset();
    ConsoleTest::TearDown();
  }
  // Returns as soon as the recorder has seen an end, or false after max frames. Time moves after
  // the step, so the client and the updater see the same moment within a frame.
  bool Frames(int max, int64_t ms) {
    for (int i = 0; i < max && !rec_.Ended(); ++i) {
      client_->Pump();
      UpdateManager::Step();
      now_ += ms;
    }
    return rec_.Ended();
  }

  fs::path dir_;
  int64_t now_ = 0;
  std::shared_ptr<FakeTransport> transport_;
  std::shared_ptr<HttpClient> client_;
  Recorder rec_;
  std::unique_ptr<ResourceServices> updater_;
  std::unique_ptr<CurrentScope<ResourceServices>> updaterScope_;
  std::vector<std::string> reports_;
};

TEST_F(UpdateManagerFakeTest, EveryTenthSlowSampleIsALowSpeedError) {
  const std::string patch = RandomBytes(45, 1);
  FakeTransport::Response list;
  list.body = R"({"MaxVersion":"1","Package":[],"Patch":[{"Name":"0_1.pkg","Size":"45","Crc":")" +
              std::to_string(Crc(patch)) + R"("}]})";
  transport_->Script("Patches.json", list);
  transport_->SetHandler([&](const HttpRequestParams& p) -> std::optional<FakeTransport::Response> {
    // An empty result leaves the request to the scripted answers, here the one for Patches.json.
    if (p.url.find("0_1.pkg") == std::string::npos) return std::nullopt;
    FakeTransport::Response r;
    r.body = patch;
    if (auto range = p.headers.Get("Range")) {
      EXPECT_EQ(*range, "bytes=0-");
      r.status = 206;
      r.headers.Add("Content-Range", "bytes 0-44/45");
      // At 250 ms a frame this is 4 bytes a second, so the 45 bytes give a long row of slow
      // samples.
      r.chunkSizes = {1};  // a byte a frame
    }
    return r;
  });
  UpdateManager::StartUpdate();
  ASSERT_TRUE(Frames(500, 250)) << rec_.Dump();  // a speed sample every frame
  EXPECT_EQ(rec_.events.back(), "OnPatchUpdateSuccess[0_1.pkg]");
  ASSERT_GE(rec_.progressCalls, 40);
  const int errors = rec_.Count("OnPatchDownloadError(0_1.pkg,false,NetworkError,LowSpeedError speed ");
  // For example, 45 progress calls mean 4 errors, at samples 10, 20, 30 and 40. They do not end
  // the download, which still finishes with success, and they are not passed to the failure
  // reporter.
  EXPECT_EQ(errors, rec_.progressCalls / 10);
  EXPECT_TRUE(rec_.Has("OnPatchDownloadError(0_1.pkg,false,NetworkError,LowSpeedError speed 0.00K/s url "
                       "http://cdn/res/1.0/en/0_1.pkg?v=7)"));
  EXPECT_TRUE(reports_.empty());
}

TEST_F(UpdateManagerFakeTest, ListFailuresReachTheListenerAndTheTelemetry) {
  FakeTransport::Response notFound;
  notFound.status = 404;
  // Each script answers once, so the first update meets the 404 and the second the broken JSON.
  transport_->Script("Patches.json", notFound, 1);
  FakeTransport::Response bad;
  bad.body = "{oops";
  transport_->Script("Patches.json", bad, 1);

  UpdateManager::StartUpdate();
  ASSERT_TRUE(Frames(20, 10));
  const std::string url = "http://list/res/1.0/en/Patches.json?v=7";
  EXPECT_EQ(rec_.events.back(), "OnCheckPatchesError(RequestError:404 " + url + " HTTP/1.1 404 Not Found)");
  // Cleared so that the last event checked below can come only from the second run. reports_ is
  // left alone and ends up with the failures of both.
  rec_.events.clear();
  UpdateManager::StartUpdate();
  ASSERT_TRUE(Frames(20, 10));
  EXPECT_EQ(rec_.events.back(), "OnCheckPatchesError(JsonParseError:{oops)");
  EXPECT_EQ(reports_, (std::vector<std::string>{url + " 3 RequestError:404 " + url + " HTTP/1.1 404 Not Found",
                                                url + " 3 JsonParseError:{oops"}));
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "[UpdateManager] GET Error RequestError:404"));
}

}  // namespace
}  // namespace Tolvane
