// The patch updater driven from Lua against a local CDN peer: a table of callbacks as its
// listener, the quick check's answer, on-demand packages, and the updater outliving the domain.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "../resources_patch/patch_test_util.h"
#include "cdn/cdn_peer.h"
#include "fixture.h"
#include "packer_lib/packer.h"
#include "resources/curl_transport.h"
#include "resources/update_manager.h"

namespace bridge_test {
namespace {

using namespace patchtest;
using namespace std::chrono_literals;
using Tolvane::UpdateManager;

constexpr std::string_view kUpdater = R"lua(
class("UP")
UP.log = {}
local function note(s) UP.log[#UP.log + 1] = s end
local U = setmetatable({}, {__index = function(_, k) return Tolvane.UpdateManager[k] end})

function UP.Log() local out = UP.log; UP.log = {}; return out end

function UP.Listen()
  local L = {}
  function L:OnCheckPatches() note("check"); error("listener broke") end
  function L:OnUpdateMaxResVersion(v) note("max " .. v) end
  function L:OnShouldStartDownload(packageBytes, patchBytes)
    note("ask " .. packageBytes .. " " .. patchBytes)
    local polls = 0
    return function() polls = polls + 1; return polls >= 3 end
  end
  function L:OnPatchDownloadFinish(patch, size) note("patch " .. patch .. " " .. size) end
  L.OnPatchCrcFinish = 5  -- not a function: the updater goes on without it
  function L:OnPatchUpdateSuccess(archives)
    local names = {}
    for _, a in ipairs(archives) do names[#names + 1] = Tolvane.ResPkg.Name(a) .. ":" .. Tolvane.ResPkg.Size(a) end
    note("success " .. table.concat(names, ","))
    -- A listener replacing itself from inside its own call.
    U.set_UpdateListener({OnNodePkgDownloadFinish = function(self, pkg, size) note("pkg " .. pkg .. " " .. size) end})
  end
  U.set_UpdateListener(L)
  U.set_CheckPatchesDelegate(function(has, msg) note("quick " .. tostring(has) .. " " .. msg) end)
end

function UP.BeforeAnyPass()
  U.CheckPatches()
  return {tostring(U.GetPackageInfo("extra.pkg")), tostring(U.DownloadPackage("extra.pkg"))}
end

function UP.Packages()
  local p = U.GetPackageInfo("extra.pkg")
  return {Tolvane.Package.Name(p), Tolvane.Package.Size(p), Tolvane.Package.Auto(p), tostring(U.GetPackageInfo("nope.pkg")),
          tostring(U.DownloadPackage("nope.pkg")), tostring(U.DownloadPackage(p))}
end

function UP.AfterDownload()
  U.CheckPatches()
  return {tostring(U.DownloadPackage("extra.pkg"))}
end

function UP.Stop()
  U.Deinitialize()
  local p = U.GetPackageInfo("extra.pkg")
  return {tostring(U.IsInitialized()), Tolvane.Package.Name(p), tostring(U.DownloadPackage(p))}
end

function UP.Errors()
  local out = {}
  local cases = {
    function() U.set_UpdateListener(5) end,
    function() U.set_CheckPatchesDelegate("later") end,
    function() U.DownloadPackage(true) end,
    function() U.GetPackageInfo() end,
    function() Tolvane.Package.Name(nil) end,
  }
  for _, f in ipairs(cases) do
    local ok, err = pcall(f)
    out[#out + 1] = ok and "no error" or tostring(err)
  end
  return out
end
)lua";

// Anything but a list gives an empty vector, as for Listen, which returns nothing. Items are
// turned into text, so a size of 60000 is compared as "60000".
std::vector<std::string> Texts(const engine::Value& v) {
  std::vector<std::string> out;
  if (const auto* list = v.TryGet<engine::ValueList>())
    for (const auto& item : *list) out.push_back(item.ToString());
  return out;
}

// Each test publishes archives into a directory served by an in-process peer, starts the updater
// on it and drives both from Frame. The script side is reached through Call, and what its listener
// heard is read with FramesUntil.
class UpdaterSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // The directory carries the test's name, so tests do not share published archives or
    // downloads.
    dir_ = FreshDir(std::string("script_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    version_ = world().app().version;
    res_ = dir_ / "cdn" / "res" / version_ / "en";
    fs::create_directories(res_);
    cdn::CdnPeer::Options o;
    o.root = dir_ / "cdn";
    peer_ = std::make_unique<cdn::CdnPeer>(o);
    // A failed assertion in SetUp makes googletest skip the test body but still run TearDown,
    // which copes with a client that was never created.
    ASSERT_TRUE(peer_->Start()) << peer_->StartError();
    // The client reads time from clock_, which Frame can move forward, and not from the system.
    // The lambda holds this, so the client must not outlive the fixture.
    client_ = Tolvane::HttpClient::Create(std::make_shared<Tolvane::CurlTransport>(), [this] { return clock_.Now(); });
    // The trailing slash is needed because the tests append the version directly, as in home_ +
    // version_ + "/en/packages/extra.pkg".
    home_ = (dir_ / "data" / "patches").string() + "/";
    // The assignment comes first and s then refers to the stored settings, so the lines below
    // change the live settings and not a copy. They must be complete before Initialize.
    auto& s = UpdateManager::settings() = UpdaterSettings(home_, version_, /*appVersion=*/false);
    s.Client = client_;
    s.Domains = {peer_->MirrorUrl(0)};
    s.PatchesUrl = peer_->BaseUrl();
    s.ResCDNUrl = peer_->BaseUrl();
    UpdateManager::Initialize();
    UpdateManager::UpdaterInitialize();
    MakeDomain(kUpdater);
  }
  // The order follows who uses whom: the updater ends with the world, then the client it was
  // given, then the peer the client talks to, and last the files the peer serves.
  void TearDown() override {
    BridgeFixture::TearDown();  // the world's end resets the updater
    client_.reset();
    peer_.reset();
    fs::remove_all(dir_);
  }
  // Writes the archives and runs the packer's patchlist command over their directory, so the list
  // matches the bytes on disk. It has to come before StartUpdate. A failed assertion leaves this
  // helper but not the calling test.
  void Publish(const std::vector<std::pair<std::string, std::string>>& archives, std::vector<std::string> extra) {
    for (const auto& [name, bytes] : archives) WriteFile(res_ / name, bytes);
    std::vector<std::string> args = {"patchlist", res_.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    ASSERT_EQ(packer::Run(args, out, err), 0) << err.str();
  }
  // A script error is recorded as a failure under the function's name and the test goes on with
  // whatever value came back.
  std::vector<std::string> Call(std::string_view fn) {
    script::CallResult r = domain->domain().InvokeStatic("UP", fn, {});
    EXPECT_TRUE(r.ok()) << fn << ": " << r.error;
    return Texts(r.value);
  }
  // Frames until the script's log holds a line starting with `prefix`; the log read so far.
  bool FramesUntil(const std::string& prefix) {
    // The limit is real time, since clock_ can jump ahead while a transfer still needs real
    // milliseconds.
    const auto end = std::chrono::steady_clock::now() + 60s;
    for (;;) {
      // The log is read before the first frame, so a line that is already there is found at once.
      // Log hands over its lines and clears them, so any that follow the match in the same batch
      // are not added to log_.
      for (const auto& line : Call("Log")) {
        log_.push_back(line);
        if (line.rfind(prefix, 0) == 0) return true;
      }
      if (std::chrono::steady_clock::now() > end) return false;
      Frame();
    }
  }
  void Frame() {
    client_->Pump();
    Step();
    // With no transfer active there is nothing to wait for, so the clock is moved on by 50 and
    // timed pauses pass quickly. Otherwise the client gets a short wait for network activity.
    if (client_->ActiveCount() == 0) clock_.Skip(50);
    else client_->Wait(5);
  }

  fs::path dir_, res_;
  std::string version_, home_;
  // Declared before client_, whose time function reads it, so it is destroyed after the client.
  SkipClock clock_;
  std::unique_ptr<cdn::CdnPeer> peer_;
  std::shared_ptr<Tolvane::HttpClient> client_;
  std::vector<std::string> log_;
};

TEST_F(UpdaterSurfaceTest, ScriptsListenCheckAndFetchPackagesOnDemand) {
  Call("Listen");
  // Before a pass has read a list there is no package to describe or fetch: nil and false, with no
  // script error.
  EXPECT_EQ(Call("BeforeAnyPass"), (std::vector<std::string>{"nil", "false"}));
  // No frame has run since the check was asked for, so an updater that is not started answers
  // within the call itself.
  EXPECT_EQ(Call("Log"), std::vector<std::string>{"quick false UpdateManager not started"});

  const std::string patch = RandomBytes(30000, 1), extra = RandomBytes(60000, 2);
  // Marking extra.pkg as on demand keeps its 60000 bytes out of the pass. That is why the listener
  // is asked about "0 30000", no package bytes and the one patch.
  Publish({{"0_1.pkg", patch}, {"extra.pkg", extra}}, {"--on-demand", "extra.pkg"});
  UpdateManager::StartUpdate();
  ASSERT_TRUE(FramesUntil("success")) << ::testing::PrintToString(log_) << console().Dump();
  // The failing callback is logged and the pass goes on; the download waited for the script's poll.
  EXPECT_EQ(log_, (std::vector<std::string>{"check", "max 1", "ask 0 30000", "patch 0_1.pkg 30000",
                                            "success 0_1.pkg:30000"}));
  // The number in the message is the line inside kUpdater, so it moves whenever lines are added
  // above that callback.
  EXPECT_TRUE(console().Has(engine::Channel::Error, "update listener OnCheckPatches: script error: quarrin:11: listener broke")) << console().Dump();

  // On demand, by name or by the package itself; the replacement listener hears the package.
  EXPECT_EQ(Call("Packages"), (std::vector<std::string>{"extra.pkg", "60000", "0", "nil", "false", "true"}));
  // This line can come only from the listener installed inside OnPatchUpdateSuccess, as the first
  // one has no OnNodePkgDownloadFinish. Seeing it proves that the replacement made during a
  // callback took effect.
  ASSERT_TRUE(FramesUntil("pkg ")) << ::testing::PrintToString(log_) << console().Dump();
  EXPECT_EQ(log_.back().rfind("pkg extra.pkg", 0), 0u);
  EXPECT_EQ(ReadFile(home_ + version_ + "/en/packages/extra.pkg"), extra);

  // False here means there is nothing to fetch, the same answer an unknown name gets. The quick
  // check started by the same call replies later, so it is awaited with frames.
  EXPECT_EQ(Call("AfterDownload"), std::vector<std::string>{"false"});  // complete now
  ASSERT_TRUE(FramesUntil("quick")) << ::testing::PrintToString(log_);
  EXPECT_EQ(log_.back(), "quick false MaxVersion same:1");

  // Stopped: the list is still read, but nothing is fetched any more.
  EXPECT_EQ(Call("Stop"), (std::vector<std::string>{"false", "extra.pkg", "false"}));
  Frame();
  EXPECT_EQ(engine::SceneObject::FindByName("UpdateManager"), nullptr);
}

// The listener and delegate are registered first and their domain is then removed, leaving the
// updater with callbacks it can no longer call.
TEST_F(UpdaterSurfaceTest, TheListenerOutlivesItsDomainQuietly) {
  Call("Listen");
  Publish({{"0_1.pkg", RandomBytes(20000, 3)}}, {});
  domain.reset();
  // The shared application domain is cleared as well as the fixture's own handle, and both before
  // StartUpdate, so the entire pass runs without scripts.
  Mevric::Extend::MevricAppDomain::appdomain() = nullptr;
  UpdateManager::StartUpdate();
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (UpdateManager::PassRunning() && std::chrono::steady_clock::now() < end) Frame();
  EXPECT_FALSE(UpdateManager::PassRunning());
  // The script's poll can no longer give its permission, yet the patch arrives in full: a listener
  // that is gone does not hold the download back.
  EXPECT_EQ(ReadFile(home_ + version_ + "/en/patches/0_1.pkg").size(), 20000u);
  UpdateManager::CheckPatches();  // the answer goes to a domain that is gone
  // The frames give the check's answer time to be delivered. Nothing is asserted after them, so
  // getting through them is the test.
  for (int i = 0; i < 20; ++i) Frame();
}

TEST_F(UpdaterSurfaceTest, WrongArgumentsNameTheOperationAndArgument) {
  const std::vector<std::string> errors = Call("Errors");
  // Pairs of operation and message part, in the order of the cases table in UP.Errors. A case that
  // raises nothing returns "no error", which lacks the operation's name and so fails the first
  // search.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Tolvane.UpdateManager.set_UpdateListener", "table of callbacks or nil expected, got int32"},
      {"Tolvane.UpdateManager.set_CheckPatchesDelegate", "function or nil expected, got string"},
      {"Tolvane.UpdateManager.DownloadPackage", "package name or Tolvane.Package expected, got bool"},
      {"Tolvane.UpdateManager.GetPackageInfo", ""},
      {"Tolvane.Package.Name", ""},
  };
  // Stops on a length mismatch, because the loop indexes both lists together.
  ASSERT_EQ(errors.size(), expected.size());
  for (size_t i = 0; i < errors.size(); ++i) {
    SCOPED_TRACE(errors[i]);
    EXPECT_NE(errors[i].find(expected[i].first), std::string::npos);
    EXPECT_NE(errors[i].find(expected[i].second), std::string::npos);
  }
}

}  // namespace
}  // namespace bridge_test
