// Whole patch passes against the local CDN, serving what the packer wrote.
#include <gtest/gtest.h>

#include <sstream>

#include "cdn/cdn_peer.h"
#include "packer_lib/packer.h"
#include "patch_test_util.h"
#include "resources/curl_transport.h"
#include "core/current.h"
#include "resources/resource_services.h"
#include "resources/update_manager.h"

namespace Tolvane {
namespace {

using namespace patchtest;
using namespace std::chrono_literals;

class UpdateManagerTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    dir_ = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    res_ = dir_ / "cdn" / "res" / "1.0.0" / "en";
    fs::create_directories(res_);
    cdn::CdnPeer::Options o;
    o.root = dir_ / "cdn";
    peer_ = std::make_unique<cdn::CdnPeer>(o);
    ASSERT_TRUE(peer_->Start());
    client_ = HttpClient::Create(std::make_shared<CurlTransport>(), [this] { return clock_.Now(); });

    updater_ = std::make_unique<ResourceServices>();
    updaterScope_ = std::make_unique<CurrentScope<ResourceServices>>(*updater_);
    home_ = (dir_ / "data" / "patches").string() + "/";
    auto& s = UpdateManager::settings() = patchtest::UpdaterSettings(home_, "1.0.0");
    s.Client = client_;
    s.MirrorRandom = [] { return 0u; };
    s.Domains = {peer_->MirrorUrl(0), peer_->MirrorUrl(1), peer_->MirrorUrl(2)};
    s.PatchesUrl = peer_->BaseUrl();
    s.ResCDNUrl = peer_->BaseUrl();
    s.UpdateListener = &rec_;
    UpdateManager::Initialize();
    UpdateManager::UpdaterInitialize();
  }
  void TearDown() override {
    updaterScope_.reset();  // the services' end stops the updater
    updater_.reset();
    client_.reset();
    peer_.reset();
    ConsoleTest::TearDown();
  }

  // Writes the archives into the CDN folder and lets the packer write the list.
  void Publish(const std::vector<std::pair<std::string, std::string>>& archives, std::vector<std::string> extra = {}) {
    for (const auto& e : fs::directory_iterator(res_)) fs::remove(e.path());
    for (const auto& [name, bytes] : archives) WriteFile(res_ / name, bytes);
    std::vector<std::string> args = {"patchlist", res_.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    ASSERT_EQ(packer::Run(args, out, err), 0) << err.str();
  }
  // Files placed before the first pass must survive it: the device already ran this version.
  void AsIfInstalled() {
    WriteFile(home_ + "en_cache.json", R"({"LastAppVersion":"1.0.0"})");
    UpdateManager::Initialize();
    UpdateManager::UpdaterInitialize();
  }
  std::string Local(const std::string& name) const { return home_ + "1.0.0/en/patches/" + name; }

  // Frames until `done`, pumping like the frame loop; idle waits are skipped on the clock.
  bool Loop(const std::function<bool()>& done, std::chrono::seconds guard = 60s) {
    const auto end = std::chrono::steady_clock::now() + guard;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      client_->Pump();
      UpdateManager::Step();
      if (client_->ActiveCount() == 0) clock_.Skip(50);
      else client_->Wait(5);
    }
    return true;
  }
  // One pass; the events it produced.
  std::vector<std::string> Pass() {
    rec_.events.clear();
    peer_->ClearRequests();
    UpdateManager::StartUpdate();
    EXPECT_TRUE(Loop([&] { return rec_.Ended(); })) << rec_.Dump() << console().Dump();
    return rec_.events;
  }
  // GET requests for one archive name (any mirror), after the peer has logged them.
  int Fetches(const std::string& name) {
    int n = 0;
    for (const auto& r : peer_->Requests())
      if (r.path.size() >= name.size() && r.path.compare(r.path.size() - name.size(), name.size(), name) == 0) ++n;
    return n;
  }

  fs::path dir_, res_;
  std::string home_;
  SkipClock clock_;
  std::unique_ptr<cdn::CdnPeer> peer_;
  std::shared_ptr<HttpClient> client_;
  Recorder rec_;
  std::unique_ptr<ResourceServices> updater_;
  std::unique_ptr<CurrentScope<ResourceServices>> updaterScope_;
};

TEST_F(UpdateManagerTest, CleanPassEventsEqualTheGoldenList) {
  const std::string mainPkg = RandomBytes(100000, 1), extra = RandomBytes(3000, 2), full = RandomBytes(70000, 3);
  Publish({{"main.pkg", mainPkg}, {"extra.pkg", extra}, {"0_3.pkg", full}},
          {"--package", "main.pkg", "--on-demand", "extra.pkg"});
  const std::vector<std::string> golden = {
      "OnCheckPatches",
      "OnUpdateLocalResVersion(0)",
      "OnUpdateMaxResVersion(3)",
      "OnShouldStartDownload(100000,70000)",
      "OnPkgStartUpdate",
      "OnNodePkgDownloadStart(main.pkg?v=7)",
      "OnNodePkgDownloadFinish(main.pkg?v=7,100000)",
      "OnPkgCompleteUpdate",
      "OnPatchDownloadStart(0_3.pkg)",
      "OnPatchDownloadFinish(0_3.pkg,70000)",
      "OnPatchCrcFinish(0_3.pkg)",
      "OnUpdateLocalResVersion(3)",
      // The on-demand package is not on the device, so it is not handed over for mounting.
      "OnPatchUpdateSuccess[main.pkg,0_3.pkg]",
  };
  EXPECT_EQ(Pass(), golden);
  EXPECT_EQ(rec_.receivedBytes, 70000);
  EXPECT_EQ(ReadFile(Local("0_3.pkg")), full);
  EXPECT_EQ(ReadFile(home_ + "1.0.0/en/packages/main.pkg"), mainPkg);
  EXPECT_EQ(UpdateManager::Data().LocalResVersion, 3);
  EXPECT_EQ(UpdateManager::Data().PatchesResVersion, "7");
  EXPECT_EQ(ReadFile(home_ + "1.0.0/en/Patches.json"), ReadFile(res_ / "Patches.json"));
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "No patch-signing key"));

  // Everything in place: the local list copy serves, nothing is fetched, the prompt sees zeros.
  EXPECT_EQ(Pass(), (std::vector<std::string>{"OnCheckPatches", "OnUpdateLocalResVersion(3)",
                                              "OnUpdateMaxResVersion(3)", "OnShouldStartDownload(0,0)",
                                              "OnPatchUpdateSuccess[main.pkg,0_3.pkg]"}));
  EXPECT_EQ(peer_->RequestCount(), 0u);

  // On-demand packages: by name from the loaded list.
  EXPECT_FALSE(UpdateManager::DownloadPackage("nope.pkg"));
  EXPECT_FALSE(UpdateManager::DownloadPackage("main.pkg"));  // complete and verified
  ASSERT_TRUE(UpdateManager::DownloadPackage("extra.pkg"));
  rec_.events.clear();
  ASSERT_TRUE(Loop([&] { return rec_.Has("OnNodePkgDownloadFinish"); }));
  EXPECT_EQ(ReadFile(home_ + "1.0.0/en/packages/extra.pkg"), extra);
}

TEST_F(UpdateManagerTest, ChainAcrossPassesAndRebuildWhenAnIncrementIsMissing) {
  const std::string p12 = RandomBytes(40000, 12), p13 = RandomBytes(5000, 13), p14 = RandomBytes(6000, 14);
  // A fresh device at MaxVersion 12.
  Publish({{"0_12.pkg", p12}});
  auto ev = Pass();
  EXPECT_EQ(ev.back(), "OnPatchUpdateSuccess[0_12.pkg]");
  EXPECT_EQ(UpdateManager::Data().LocalResVersion, 12);
  EXPECT_EQ(UpdateManager::Data().MaxResVersionFirstDownload, 12);

  // MaxVersion 14 under a new res_version: the list is fetched again; only 13 and 14 come.
  Publish({{"0_12.pkg", p12}, {"13.pkg", p13}, {"14.pkg", p14}});
  UpdateManager::settings().CDNVersion = "8";
  ev = Pass();
  EXPECT_EQ(ev.back(), "OnPatchUpdateSuccess[0_12.pkg,13.pkg,14.pkg]") << rec_.Dump();
  EXPECT_EQ(rec_.Count("OnUpdateLocalResVersion(13)"), 1);
  EXPECT_EQ(rec_.Count("OnUpdateLocalResVersion(14)"), 1);
  peer_->WaitForRequests(5, 5s);
  EXPECT_EQ(Fetches("Patches.json"), 1);
  EXPECT_EQ(Fetches("0_12.pkg"), 0);
  EXPECT_EQ(Fetches("13.pkg"), 2);  // size probe and body
  EXPECT_EQ(Fetches("14.pkg"), 2);
  EXPECT_EQ(UpdateManager::Data().LocalResVersion, 14);

  // 14.pkg withdrawn, 0_14.pkg published: the chain breaks, the patches go, a full download follows.
  const std::string p0_14 = RandomBytes(41000, 114);
  Publish({{"0_12.pkg", p12}, {"13.pkg", p13}, {"0_14.pkg", p0_14}});
  UpdateManager::settings().CDNVersion = "9";
  ev = Pass();
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[UpdateManager] BuildPatchListError:14.pkg not found"));
  EXPECT_EQ(rec_.Count("OnUpdateLocalResVersion(0)"), 1);
  EXPECT_EQ(ev.back(), "OnPatchUpdateSuccess[0_14.pkg]") << rec_.Dump();
  EXPECT_EQ(ReadFile(Local("0_14.pkg")), p0_14);
  EXPECT_FALSE(fs::exists(Local("0_12.pkg")));
  EXPECT_EQ(UpdateManager::Data().LocalResVersion, 14);
  EXPECT_EQ(UpdateManager::Data().MaxResVersionFirstDownload, 14);
}

TEST_F(UpdateManagerTest, CutOffPatchResumesFromItsPartialFile) {
  const std::string full = RandomBytes(300000, 4);
  AsIfInstalled();
  Publish({{"0_2.pkg", full}});
  WriteFile(Local("0_2.pkg.tmp"), full.substr(0, 1000));
  // The first request for the rest breaks off after 5000 bytes.
  peer_->SetHandler([&](const cdn::RequestRecord& r) -> std::optional<cdn::Answer> {
    if (r.path.find("0_2.pkg") != std::string::npos && r.Header("Range") && *r.Header("Range") == "bytes=1000-")
      peer_->CutBodies(5000, 1);
    return std::nullopt;
  });
  auto ev = Pass();
  EXPECT_EQ(ev.back(), "OnPatchUpdateSuccess[0_2.pkg]") << rec_.Dump();
  EXPECT_EQ(rec_.Count("OnPatchDownloadFromBreakPoint(0_2.pkg,1000)"), 1);
  EXPECT_GE(rec_.Count("OnPatchDownloadError(0_2.pkg,false,NetworkError"), 1);
  EXPECT_EQ(ReadFile(Local("0_2.pkg")), full);
  std::vector<std::string> ranges;
  for (const auto& r : peer_->Requests())
    if (r.path.find("0_2.pkg") != std::string::npos && r.Header("Range")) ranges.push_back(*r.Header("Range"));
  ASSERT_GE(ranges.size(), 2u);
  EXPECT_EQ(ranges[0], "bytes=1000-");
  EXPECT_EQ(ranges[1], "bytes=6000-");
}

TEST_F(UpdateManagerTest, ResumeAgainstAServerThatIgnoresRangeStartsOver) {
  const std::string full = RandomBytes(200000, 5);
  AsIfInstalled();
  Publish({{"0_2.pkg", full}});
  WriteFile(Local("0_2.pkg.tmp"), std::string(5000, 'z'));  // wrong bytes: would corrupt an append
  peer_->SetIgnoreRange(true);
  auto ev = Pass();
  EXPECT_EQ(ev.back(), "OnPatchUpdateSuccess[0_2.pkg]") << rec_.Dump();
  EXPECT_EQ(ReadFile(Local("0_2.pkg")), full);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "starts over"));

  // A partial file longer than its patch is deleted and the patch fetched from its first byte.
  Publish({{"0_2.pkg", full}, {"3.pkg", RandomBytes(4000, 6)}});
  peer_->SetIgnoreRange(false);
  WriteFile(Local("3.pkg.tmp"), RandomBytes(9000, 7));
  UpdateManager::settings().CDNVersion = "8";
  ev = Pass();
  EXPECT_EQ(ev.back(), "OnPatchUpdateSuccess[0_2.pkg,3.pkg]") << rec_.Dump();
  EXPECT_FALSE(rec_.Has("OnPatchDownloadFromBreakPoint"));
  EXPECT_FALSE(fs::exists(Local("3.pkg.tmp")));
}

TEST_F(UpdateManagerTest, PatchEndingsAndTheirLastEvent) {
  const std::string full = RandomBytes(9000, 8);
  Publish({{"0_2.pkg", full}});
  // A complete file with a wrong checksum is judged damaged, checked once more by the download,
  // deleted, and the pass ends; the next pass fetches it.
  std::string damaged = full;
  damaged[5] ^= 1;
  AsIfInstalled();
  WriteFile(Local("0_2.pkg"), damaged);
  auto ev = Pass();
  EXPECT_EQ(ev.back(), "OnPatchCrcInvalid(0_2.pkg," + std::to_string(Crc(damaged)) + ")");
  EXPECT_FALSE(fs::exists(Local("0_2.pkg")));
  ev = Pass();
  EXPECT_EQ(ev.back(), "OnPatchUpdateSuccess[0_2.pkg]");

  // The server's length disagrees with the list: notifyUser and not a byte fetched.
  Publish({{"0_2.pkg", full}, {"3.pkg", RandomBytes(100, 9)}});
  WriteFile(res_ / "3.pkg", RandomBytes(150, 9));
  UpdateManager::settings().CDNVersion = "8";
  ev = Pass();
  EXPECT_EQ(ev.back().rfind("OnPatchDownloadError(3.pkg,true,NetworkError,Content-Length != patch.Size 150 ", 0),
            0u)
      << ev.back();
  EXPECT_FALSE(fs::exists(Local("3.pkg.tmp")));

  // Nothing published: OnNoPatch.
  Publish({}, {"--max-version", "0"});
  UpdateManager::settings().CDNVersion = "9";
  UpdateManager::Reset();
  EXPECT_FALSE(fs::exists(home_ + "1.0.0/en/patches"));
  EXPECT_EQ(UpdateManager::Data().LocalResVersion, 0);
  ev = Pass();
  EXPECT_EQ(ev.back(), "OnNoPatch");
}

TEST_F(UpdateManagerTest, TraversalNamesInTheListTouchNothing) {
  WriteFile(dir_ / "data" / "victim.pkg", "keep");
  int run = 0;
  for (const std::string name : {"../../victim.pkg", "..\\\\victim.pkg", "sub/0_1.pkg"}) {
    WriteFile(res_ / "Patches.json", R"({"MaxVersion":"1","Package":[{"Name":")" + name +
                                         R"(","Size":"4","Crc":"0","Auto":"1","SegCrc":["0"]}],"Patch":[]})");
    UpdateManager::settings().CDNVersion = std::to_string(++run);  // a fresh list each time
    auto ev = Pass();
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev.back().rfind("OnCheckPatchesError(JsonParseError:", 0), 0u) << name;
    EXPECT_EQ(ReadFile(dir_ / "data" / "victim.pkg"), "keep");
    EXPECT_EQ(peer_->RequestCount(), 1u) << name;  // the list only
  }
}

TEST_F(UpdateManagerTest, EveryTypeMustBuildItsChain) {
  auto writeList = [&](int maxVersion, const std::vector<std::pair<std::string, std::string>>& patches) {
    std::string items;
    for (const auto& [name, bytes] : patches) {
      WriteFile(res_ / name, bytes);
      items += std::string(items.empty() ? "" : ",") + R"({"Name":")" + name + R"(","Size":")" +
               std::to_string(bytes.size()) + R"(","Crc":")" + std::to_string(Crc(bytes)) + R"("})";
    }
    WriteFile(res_ / "Patches.json", R"({"MaxVersion":")" + std::to_string(maxVersion) +
                                         R"(","Package":[],"Patch":[)" + items + "]}");
  };
  const std::string ui2 = RandomBytes(100, 1), b2 = RandomBytes(200, 2), b3 = RandomBytes(300, 3);
  writeList(2, {{"ui_0_2.pkg", ui2}, {"0_2.pkg", b2}});
  EXPECT_EQ(Pass().back(), "OnPatchUpdateSuccess[ui_0_2.pkg,0_2.pkg]");

  // Version 3 has the untyped increment but not ui_3.pkg, and no full patches at 3 for ui:
  // the pass must not install a half chain.
  writeList(3, {{"ui_0_2.pkg", ui2}, {"0_2.pkg", b2}, {"3.pkg", b3}, {"0_3.pkg", b3}});
  UpdateManager::settings().CDNVersion = "8";
  EXPECT_EQ(Pass().back(), "OnCheckPatchesError(BuildPatchListError:ui_0_3.pkg not found)") << rec_.Dump();
  EXPECT_EQ(UpdateManager::Data().LocalResVersion, 0);
  EXPECT_FALSE(fs::exists(Local("3.pkg")));
}

TEST_F(UpdateManagerTest, SignedListsFailClosed) {
  const fs::path priv = dir_ / "dev.pem", pub = dir_ / "dev.pub";
  std::ostringstream out, err;
  ASSERT_EQ(packer::Run({"keygen", priv.string(), pub.string()}, out, err), 0) << err.str();
  UpdateManager::UpdaterInitialize(ReadFile(pub));
  const std::string full = RandomBytes(3000, 10);

  Publish({{"0_1.pkg", full}}, {"--sign", priv.string()});
  EXPECT_EQ(Pass().back(), "OnPatchUpdateSuccess[0_1.pkg]") << rec_.Dump();
  EXPECT_FALSE(console().Has("No patch-signing key"));
  EXPECT_EQ(Pass().back(), "OnPatchUpdateSuccess[0_1.pkg]");  // the local copy verifies too
  EXPECT_EQ(peer_->RequestCount(), 0u);

  // A list changed after signing, or a list without its signature: nothing is downloaded.
  Publish({{"0_1.pkg", full}, {"0_2.pkg", RandomBytes(100, 11)}}, {"--sign", priv.string()});
  WriteFile(res_ / "Patches.json", ReadFile(res_ / "Patches.json") + " ");
  UpdateManager::settings().CDNVersion = "8";
  auto ev = Pass();
  EXPECT_EQ(ev.back().rfind("OnCheckPatchesError(SignatureError:signature does not match", 0), 0u) << ev.back();
  fs::remove(res_ / "Patches.json.sig");
  UpdateManager::settings().CDNVersion = "9";
  ev = Pass();
  EXPECT_EQ(ev.back().rfind("OnCheckPatchesError(SignatureError:RequestError:404", 0), 0u) << ev.back();
  EXPECT_FALSE(fs::exists(Local("0_2.pkg")));
  EXPECT_EQ(Fetches("0_2.pkg"), 0);

  // A local copy whose signature no longer verifies is not used.
  WriteFile(home_ + "1.0.0/en/Patches.json.sig", std::string(64, 'x'));
  Publish({{"0_1.pkg", full}}, {"--sign", priv.string()});
  UpdateManager::settings().CDNVersion = "7";
  EXPECT_EQ(Pass().back(), "OnPatchUpdateSuccess[0_1.pkg]");
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "Local patch list not used"));

  // A key that is not a key fails closed as well.
  UpdateManager::UpdaterInitialize("garbage");
  EXPECT_EQ(Pass().back(), "OnCheckPatchesError(SignatureError:the patch-signing key is not usable)");
}

TEST_F(UpdateManagerTest, NoKeyWarnsOncePerPass) {
  Publish({{"0_1.pkg", RandomBytes(100, 1)}});
  Pass();
  Pass();
  int warnings = 0;
  for (const auto& t : console().Texts(engine::Channel::Warning))
    warnings += t.find("No patch-signing key") != std::string::npos ? 1 : 0;
  EXPECT_EQ(warnings, 2);
}

TEST_F(UpdateManagerTest, NewPassDuringADownloadResumesIt) {
  const std::string full = RandomBytes(400000, 12);
  Publish({{"0_1.pkg", full}});
  peer_->SetThrottle(200000);
  rec_.events.clear();
  UpdateManager::StartUpdate();
  ASSERT_TRUE(Loop([&] { return rec_.receivedBytes >= 20000; }));
  const size_t before = rec_.events.size();
  UpdateManager::StartUpdate();  // e.g. the listener switched servers
  // Nothing more from the old pass; the new one reads its list from the local copy and takes the
  // patch up again at once.
  ASSERT_EQ(rec_.events.size(), before + 5) << rec_.Dump();
  EXPECT_EQ(rec_.events[before], "OnCheckPatches");
  EXPECT_EQ(rec_.events[before + 4], "OnPatchDownloadStart(0_1.pkg)");
  peer_->SetThrottle(0);
  ASSERT_TRUE(Loop([&] { return rec_.Ended(); })) << rec_.Dump();
  EXPECT_EQ(rec_.events.back(), "OnPatchUpdateSuccess[0_1.pkg]");
  EXPECT_EQ(rec_.Count("OnPatchDownloadStart(0_1.pkg)"), 2);
  EXPECT_EQ(rec_.Count("OnPatchDownloadFromBreakPoint(0_1.pkg"), 1);
  EXPECT_EQ(ReadFile(Local("0_1.pkg")), full);

  // StopUpdate: OnUpdateStop and nothing after it.
  UpdateManager::StopUpdate();
  EXPECT_EQ(rec_.events.back(), "OnUpdateStop");
}

// A patch server that keeps failing is asked again after growing waits, capped at 30 s, and the
// cause is logged once; the listener still hears every failure.
TEST_F(UpdateManagerTest, FailingPatchRequestsBackOff) {
  AsIfInstalled();
  Publish({{"0_2.pkg", RandomBytes(5000, 16)}});
  peer_->SetHandler([](const cdn::RequestRecord& r) -> std::optional<cdn::Answer> {
    if (!r.Header("Range")) return std::nullopt;  // the size probe is answered
    cdn::Answer busy;
    busy.status = 503;
    return busy;
  });
  std::vector<int64_t> times;
  rec_.onEvent = [&](const std::string& e) {
    if (e.rfind("OnPatchDownloadError(0_2.pkg,false,NetworkError,503 ", 0) == 0) times.push_back(clock_.Now());
  };
  rec_.events.clear();
  UpdateManager::StartUpdate();
  ASSERT_TRUE(Loop([&] { return times.size() >= 8 || rec_.Ended(); })) << rec_.Dump();
  UpdateManager::StopUpdate();
  ASSERT_EQ(times.size(), 8u) << rec_.Dump();
  std::vector<int64_t> gaps;
  for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
  EXPECT_LT(gaps.front(), 1500);
  for (size_t i = 1; i < gaps.size(); ++i) EXPECT_GE(gaps[i], gaps[i - 1] - 300) << "gap " << i;
  EXPECT_GE(gaps[gaps.size() - 2], 29000);
  EXPECT_LT(gaps.back(), 32000);
  EXPECT_EQ(CountLines(console().Texts(engine::Channel::Warning), "[UpdateManager] GET Error 503 "), 1)
      << console().Dump();
}

// A full disk (a file-size limit here) ends the pass with the write error instead of retrying:
// mid-way through a patch, or when a package's working file is reserved.
TEST_F(UpdateManagerTest, FullDiskEndsThePassWithTheWriteError) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> archives;
    std::vector<std::string> extra;
    std::string archive;
    const char* before;  // an event on the way
  };
  const std::string big = RandomBytes(3 << 20, 14);
  const std::vector<Case> cases = {
      {"patch", {{"0_2.pkg", big}}, {}, "0_2.pkg", "OnPatchDownloadStart(0_2.pkg)"},
      {"package", {{"main.pkg", big}, {"0_2.pkg", RandomBytes(100, 15)}}, {"--package", "main.pkg"}, "main.pkg",
       "OnNodePkgDownloadError(main.pkg?v=7,WriteFileError)"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_ / "data");
    AsIfInstalled();
    Publish(c.archives, c.extra);
    console().Clear();
    std::vector<std::string> ev;
    {
      FileSizeLimit limit(1 << 20);
      ev = Pass();
    }
    ASSERT_FALSE(ev.empty()) << c.name;
    EXPECT_EQ(ev.back().rfind("OnPatchDownloadError(" + c.archive + ",true,FileWriteError,", 0), 0u)
        << c.name << "\n" << rec_.Dump();
    EXPECT_TRUE(rec_.Has(c.before)) << c.name << "\n" << rec_.Dump();
    EXPECT_FALSE(rec_.Has("OnPatchDownloadError(" + c.archive + ",false")) << c.name << ": no retries\n" << rec_.Dump();
    int ranged = 0;
    for (const auto& r : peer_->Requests()) ranged += r.Header("Range") ? 1 : 0;
    EXPECT_LE(ranged, 1) << c.name;
    EXPECT_TRUE(console().Has(engine::Channel::Warning, "download of " + c.archive)) << c.name << console().Dump();
  }
}

TEST_F(UpdateManagerTest, QuickCheck) {
  std::vector<std::string> answers;
  UpdateManager::settings().CheckPatchesDelegate = [&](bool has, const std::string& msg) {
    answers.push_back((has ? "true:" : "false:") + msg);
  };
  UpdateManager::CheckPatches();
  ASSERT_EQ(answers, std::vector<std::string>{"false:UpdateManager not started"});

  Publish({{"0_3.pkg", RandomBytes(100, 1)}});
  Pass();
  UpdateManager::CheckPatches();
  ASSERT_TRUE(Loop([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers[1], "false:MaxVersion same:3");
  Publish({{"0_3.pkg", RandomBytes(100, 1)}, {"4.pkg", RandomBytes(10, 2)}});
  UpdateManager::CheckPatches();
  ASSERT_TRUE(Loop([&] { return answers.size() == 3; }));
  EXPECT_EQ(answers[2], "true:");
  peer_->WaitForRequests(1, 5s);
  EXPECT_EQ(peer_->Requests().back().target.rfind("/res/1.0.0/en/Patches.json?v=", 0), 0u);
}

}  // namespace
}  // namespace Tolvane
