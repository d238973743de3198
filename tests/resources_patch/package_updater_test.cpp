// Package downloads: what counts as on the device, whole-file verification with its sidecar,
// refused downloads, one URL per resource server.
#include <gtest/gtest.h>

#include "patch_test_util.h"
#include "resources/fake_transport.h"
#include "resources/package_updater.h"

namespace Tolvane {
namespace {

using namespace patchtest;
using SD = SegmentedDownloader;

// Runs PackageUpdater against a fake transport, a scratch directory and a hand-driven clock, so no
// test needs a network or real waiting. A test describes a package from raw bytes, installs the
// server's answer, queues the package and then lets Run turn the client and the updater until the
// work is over. Results are read from three sides: the listener events in rec_, the requests the
// transport saw, and the files left on disk. Queueing comes after SetUp has given the updater its
// environment and servers.
class PackageUpdaterTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    dir_ = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    box_ = FileSandbox(dir_);
    transport_ = std::make_shared<FakeTransport>();
    // The client reads time from now_, so timeouts and retry waits pass only when a test moves
    // that number.
    client_ = HttpClient::Create(transport_, [this] { return now_; });
    SD::Environment env;
    env.client = client_;
    env.random = [] { return 0u; };
    env.sandboxRoot = dir_;
    updater_.SetEnvironment(env);
    updater_.Initialize({"http://s0/res/1.0/en", "http://s1/res/1.0/en", "http://s2/res/1.0/en"}, "7", &rec_);
  }
  // Makes the list entry for these bytes but writes nothing to disk; a test puts files at Path
  // itself when it needs them. SegCrc gets one decimal checksum per started segment, so 100 bytes
  // give one entry.
  PackagePtr Pkg(const std::string& name, const std::string& bytes, int32_t autoFlag = 1) {
    auto p = std::make_shared<Package>();
    p->Name = name;
    p->Size = static_cast<uint32_t>(bytes.size());
    p->Crc = Crc(bytes);
    p->Auto = autoFlag;
    for (size_t off = 0; off < bytes.size(); off += SD::SEGMENT_SIZE)
      p->SegCrc.push_back(std::to_string(Crc(bytes.substr(off, SD::SEGMENT_SIZE))));
    p->Path = (dir_ / "packages" / name).string();
    return p;
  }
  // The handler holds its own copy of the bytes, so the caller's string may go away while
  // transfers run.
  void Serve(const std::string& bytes) {
    transport_->SetHandler([bytes](const HttpRequestParams& p) { return std::optional(RangeAnswer(bytes, p)); });
  }
  // Each frame is 20 ms of simulated time, so the default 2000 frames allow 40 seconds. False
  // means the updater was still busy when the frames ran out.
  bool Run(int frames = 2000) {
    for (int i = 0; i < frames; ++i) {
      client_->Pump();
      updater_.Step();
      now_ += 20;
      if (updater_.isDone()) return true;
    }
    return false;
  }

  fs::path dir_;
  FileSandbox box_;
  int64_t now_ = 0;
  std::shared_ptr<FakeTransport> transport_;
  std::shared_ptr<HttpClient> client_;
  Recorder rec_;
  // Declared last so that it is destroyed first, while the listener, the client and the transport
  // still exist.
  PackageUpdater updater_;
};

// The four packages share one content, so only the Auto flag and what lies on disk can tell them
// apart.
TEST_F(PackageUpdaterTest, WhatAPassMustFetch) {
  const std::string bytes = RandomBytes(3000, 1);
  auto onDemand = Pkg("extra.pkg", bytes, 0);
  auto shortOne = Pkg("main.pkg", bytes);
  auto unverified = Pkg("ui_1.pkg", bytes);
  auto verified = Pkg("ui_2.pkg", bytes);
  // 2999 bytes where the list says 3000.
  WriteFile(shortOne->Path, bytes.substr(1));
  LeaveSegments(shortOne->Path, bytes, {{100, false}});
  WriteFile(unverified->Path, bytes);
  WriteFile(verified->Path, bytes);
  // Vouch for one file the way a finished download does.
  Serve(bytes);
  updater_.AddDownLoadTask(verified);
  ASSERT_TRUE(Run());
  ASSERT_TRUE(PackageUpdater::IsVerified(*verified, box_));
  EXPECT_TRUE(transport_->Requests().empty());  // complete already: only re-hashed

  const auto need = PackageUpdater::BuildNeedDownloadList({onDemand, shortOne, unverified, verified}, box_);
  // The on-demand package is left out because Auto is 0, the verified one because it is complete;
  // the rest keep their input order.
  ASSERT_EQ(need.size(), 2u);
  EXPECT_EQ(need[0], shortOne);
  EXPECT_EQ(need[1], unverified);
  EXPECT_FALSE(onDemand->IsNew);
  EXPECT_FALSE(verified->IsNew);
  EXPECT_FALSE(fs::exists(shortOne->Path));        // the wrong length is deleted ...
  EXPECT_TRUE(fs::exists(shortOne->Path + ".seg"));  // ... its working files stay for resuming
  // Asked directly, the missing on-demand package does need a download; its Auto flag only keeps
  // it out of the list above.
  EXPECT_TRUE(PackageUpdater::NeedDownload(*onDemand, box_));
  // Bytes still to fetch: all of main.pkg but its 100 partial bytes; none of ui_1.pkg.
  EXPECT_EQ(PackageUpdater::GetNeedDownloadSize(need, box_), 3000 - 100);

  // A file changed after it was vouched for is no longer trusted.
  WriteFile(verified->Path, RandomBytes(3000, 9));
  // The new content also has 3000 bytes, so comparing lengths alone would not notice the change.
  EXPECT_FALSE(PackageUpdater::IsVerified(*verified, box_));
}

TEST_F(PackageUpdaterTest, DamagedCompleteFileIsRehashedDeletedAndFetchedAgain) {
  const std::string bytes = RandomBytes(20000, 2);
  auto pkg = Pkg("main.pkg", bytes);
  std::string damaged = bytes;
  damaged[12345] ^= 0x40;  // same length, wrong content, no sidecar
  WriteFile(pkg->Path, damaged);
  Serve(bytes);
  ASSERT_TRUE(PackageUpdater::NeedDownload(*pkg, box_));
  updater_.AddDownLoadTask(pkg);
  // Queued work counts as unfinished even before the first Step.
  EXPECT_FALSE(updater_.isDone());
  ASSERT_TRUE(Run());
  EXPECT_EQ(ReadFile(pkg->Path), bytes);
  EXPECT_TRUE(PackageUpdater::IsVerified(*pkg, box_));
  // The first start and error belong to hashing the local file, the second start to the real
  // download. That is why four events go with a single request.
  EXPECT_EQ(rec_.events, (std::vector<std::string>{
                             "OnNodePkgDownloadStart(main.pkg?v=7)",
                             "OnNodePkgDownloadError(main.pkg?v=7,FileCRCError)",
                             "OnNodePkgDownloadStart(main.pkg?v=7)",
                             "OnNodePkgDownloadFinish(main.pkg?v=7,20000)",
                         }));
  ASSERT_EQ(transport_->Requests().size(), 1u);
  EXPECT_EQ(transport_->Requests()[0].url, "http://s0/res/1.0/en/main.pkg?v=7");
}

// Each segment passes its own checksum, so only the check over the whole file can refuse the
// result. Two errors are expected, then the updater must come to an end instead of fetching
// forever.
TEST_F(PackageUpdaterTest, PackageThatNeverMatchesItsChecksumFailsOnce) {
  const std::string bytes = RandomBytes(5000, 3);
  auto pkg = Pkg("main.pkg", bytes);
  pkg->Crc ^= 1;  // the list's whole-file checksum disagrees with its segments
  Serve(bytes);
  updater_.AddDownLoadTask(pkg);
  ASSERT_TRUE(Run());
  EXPECT_EQ(rec_.Count("OnNodePkgDownloadError(main.pkg?v=7,FileCRCError)"), 2);
  EXPECT_FALSE(rec_.Has("OnNodePkgDownloadFinish"));
  EXPECT_FALSE(fs::exists(pkg->Path));
  EXPECT_FALSE(PackageUpdater::IsVerified(*pkg, box_));
}

TEST_F(PackageUpdaterTest, RefusedDownloadsAreReported) {
  auto wrongCount = Pkg("a.pkg", RandomBytes(100, 4));
  // 100 bytes need one segment checksum; a second one contradicts the size.
  wrongCount->SegCrc.push_back("1");
  auto notNumber = Pkg("b.pkg", RandomBytes(100, 5));
  notNumber->SegCrc[0] = "12x";
  updater_.AddDownLoadTask(std::vector<PackagePtr>{wrongCount, notNumber});
  // Both errors arrive during AddDownLoadTask itself, before any Step.
  EXPECT_EQ(rec_.events, (std::vector<std::string>{"OnNodePkgDownloadError(a.pkg?v=7,ArgumentsError)",
                                                   "OnNodePkgDownloadError(b.pkg?v=7,ArgumentsError)"}));
  updater_.Step();
  EXPECT_TRUE(updater_.isDone());
  EXPECT_TRUE(transport_->Requests().empty());
}

TEST_F(PackageUpdaterTest, OneUrlPerServerInServerOrderAndStopKeepsFiles) {
  const std::string bytes = RandomBytes(50000, 6);
  auto pkg = Pkg("main.pkg", bytes);
  // s0 and s1 fail; s2 hangs, so the download is still running when it is stopped.
  transport_->SetHandler([](const HttpRequestParams& p) -> std::optional<FakeTransport::Response> {
    FakeTransport::Response r;
    if (p.url.find("//s2/") != std::string::npos) r.hang = true;
    else r.status = 500;
    return r;
  });
  updater_.AddDownLoadTask(pkg);
  // Stops at the third request, or after 200 frames of 100 ms if a server is never tried.
  for (int i = 0; i < 200 && transport_->Requests().size() < 3; ++i) {
    client_->Pump();
    updater_.Step();
    now_ += 100;
  }
  ASSERT_EQ(transport_->Requests().size(), 3u);
  EXPECT_EQ(transport_->Requests()[0].url, "http://s0/res/1.0/en/main.pkg?v=7");
  EXPECT_EQ(transport_->Requests()[1].url, "http://s1/res/1.0/en/main.pkg?v=7");
  EXPECT_EQ(transport_->Requests()[2].url, "http://s2/res/1.0/en/main.pkg?v=7");
  // One error each for s0 and s1; the hanging s2 has reported nothing yet.
  EXPECT_EQ(rec_.Count("OnNodePkgDownloadError(main.pkg?v=7,WebRequestError)"), 2);
  EXPECT_EQ(updater_.ActiveDownloads(), 1u);
  updater_.ForceStop();
  // Stopping ends the open transfer, yet the .seg file must remain so that a later download can
  // resume.
  EXPECT_EQ(transport_->ActiveCount(), 0u);
  EXPECT_TRUE(fs::exists(pkg->Path + ".seg"));
}

}  // namespace
}  // namespace Tolvane
