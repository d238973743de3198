// The updater inside a world: its hidden persistent object, its engine messages, package loaders
// that go with their scene, and a restart that takes it all down.
#include <gtest/gtest.h>

#include <sstream>

#include "cdn/cdn_peer.h"
#include "core/singleton.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "packer_lib/packer.h"
#include "patch_test_util.h"
#include "resources/curl_transport.h"
#include "resources/update_manager.h"

namespace Tolvane {
namespace {

using namespace patchtest;
using namespace std::chrono_literals;

// Drives the updater through the frames of a world, with a local CDN peer serving packed archives
// and a recorder collecting the listener's events. Each test publishes its archives, starts a pass
// and runs Frames until an event or state appears, so the list is in place before the updater asks
// for it. The fixture members are shared state: the client reads its time from the clock, and the
// settings point at the recorder, which must outlive the updater's last event.
class UpdateManagerWorldTest : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    dir_ = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The world's own version names the CDN folder and goes into the settings; the two must agree,
    // or the list would lie where the updater does not look.
    version_ = world().app().version;
    res_ = dir_ / "cdn" / "res" / version_ / "en";
    fs::create_directories(res_);
    cdn::CdnPeer::Options o;
    o.root = dir_ / "cdn";
    peer_ = std::make_unique<cdn::CdnPeer>(o);
    ASSERT_TRUE(peer_->Start());
    client_ = HttpClient::Create(std::make_shared<CurlTransport>(), [this] { return clock_.Now(); });
    home_ = (dir_ / "data" / "patches").string() + "/";
    auto& s = UpdateManager::settings() = patchtest::UpdaterSettings(home_, version_, /*appVersion=*/false);
    s.Client = client_;
    s.Domains = {peer_->MirrorUrl(0)};
    s.PatchesUrl = peer_->BaseUrl();
    s.ResCDNUrl = peer_->BaseUrl();
    s.UpdateListener = &rec_;
    UpdateManager::Initialize();
    UpdateManager::UpdaterInitialize();
  }
  void TearDown() override {
    WorldFixture::TearDown();  // the world's end resets the updater
    // Client and peer go after the world so that they outlast the updater that uses them.
    client_.reset();
    peer_.reset();
  }
  // The folder is not emptied first, so a second call within one test would add to the archives
  // already there.
  void Publish(const std::vector<std::pair<std::string, std::string>>& archives, std::vector<std::string> extra) {
    for (const auto& [name, bytes] : archives) WriteFile(res_ / name, bytes);
    std::vector<std::string> args = {"patchlist", res_.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    ASSERT_EQ(packer::Run(args, out, err), 0) << err.str();
  }
  // World frames with the HTTP client pumped before each, as the frame loop does.
  bool Frames(const std::function<bool()>& done) {
    // The guard runs on real time, because the skips on clock_ would use it up early. A timeout
    // returns false, so callers must assert on the result.
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      client_->Pump();
      Step();
      // With no transfer active only time can move the updater on, so the clock jumps. During a
      // transfer the loop waits for real network data instead, and clock_ is not skipped.
      if (client_->ActiveCount() == 0) clock_.Skip(50);
      else client_->Wait(5);
    }
    return true;
  }

  fs::path dir_, res_;
  std::string version_, home_;
  SkipClock clock_;
  std::unique_ptr<cdn::CdnPeer> peer_;
  std::shared_ptr<HttpClient> client_;
  Recorder rec_;
};

TEST_F(UpdateManagerWorldTest, HiddenObjectRunsPassesAndAnswersMessages) {
  auto* obj = engine::SceneObject::FindByName("UpdateManager");
  ASSERT_NE(obj, nullptr);
  ASSERT_NE(obj->transform().parent(), nullptr);
  EXPECT_EQ(&obj->transform().parent()->owner(), &PersistentRoot::Root());

  const std::string patch = RandomBytes(50000, 1);
  Publish({{"0_1.pkg", patch}}, {});
  obj->CallByName("OnStartUpdate");
  // No frame has run yet: the message starts the pass within the call itself.
  EXPECT_EQ(rec_.events.front(), "OnCheckPatches");
  ASSERT_TRUE(Frames([&] { return rec_.Ended(); })) << rec_.Dump();
  EXPECT_EQ(rec_.events.back(), "OnPatchUpdateSuccess[0_1.pkg]");
  EXPECT_EQ(ReadFile(home_ + version_ + "/en/patches/0_1.pkg"), patch);
  EXPECT_EQ(UpdateManager::Data().LastAppVersion, version_);  // the world's application version

  obj->CallByName("OnStopUpdate");
  // The pass has already ended in success, and a stop is still reported.
  EXPECT_EQ(rec_.events.back(), "OnUpdateStop");
}

TEST_F(UpdateManagerWorldTest, PackageLoaderTakenByTheSceneStopsItsDownload) {
  Publish({{"main.pkg", RandomBytes(400000, 2)}, {"0_1.pkg", RandomBytes(1000, 3)}}, {"--package", "main.pkg"});
  // Slows the 400000-byte package down so that its download is still running when the loader is
  // destroyed.
  peer_->SetThrottle(100000);
  UpdateManager::StartUpdate();
  engine::SceneObject* loader = nullptr;
  // The loader is looked up anew in each frame, as it appears only during the pass. Waiting for a
  // progress call too ensures that the download is under way.
  ASSERT_TRUE(Frames([&] {
    loader = engine::SceneObject::FindByName("PackageLoader");
    return loader && rec_.progressCalls > 0;
  }));
  engine::Destroy(*loader);  // what a scene load does to it
  peer_->SetThrottle(0);
  ASSERT_TRUE(Frames([&] { return rec_.Ended(); })) << rec_.Dump();
  // Losing the loader closes the package phase without a finish event for main.pkg, and the pass
  // goes on to the patch instead of hanging.
  EXPECT_TRUE(rec_.Has("OnPkgCompleteUpdate"));
  EXPECT_FALSE(rec_.Has("OnNodePkgDownloadFinish"));
  // Only the verified patch is handed over; the package's working files wait for the next pass.
  EXPECT_EQ(rec_.events.back(), "OnPatchUpdateSuccess[0_1.pkg]");
  EXPECT_TRUE(fs::exists(home_ + version_ + "/en/packages/main.pkg.seg"));
}

TEST_F(UpdateManagerWorldTest, RestartTakesTheUpdaterDown) {
  Publish({{"0_1.pkg", RandomBytes(400000, 4)}}, {});
  peer_->SetThrottle(100000);
  UpdateManager::StartUpdate();
  ASSERT_TRUE(Frames([&] { return rec_.receivedBytes > 0; }));
  // Taken before the teardown, so the comparison below also rules out a closing OnUpdateStop.
  const size_t events = rec_.events.size();
  PersistentRoot::Destroy();
  Step();
  client_->Pump();
  EXPECT_EQ(engine::SceneObject::FindByName("UpdateManager"), nullptr);
  EXPECT_FALSE(UpdateManager::PassRunning());
  EXPECT_EQ(client_->ActiveCount(), 0u);
  // Further frames give a late callback the chance to show itself as an extra event.
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(rec_.events.size(), events);
  EXPECT_TRUE(fs::exists(home_ + version_ + "/en/patches/0_1.pkg.tmp"));  // kept for resuming
}

}  // namespace
}  // namespace Tolvane
