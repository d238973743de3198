// Segmented downloads: argument checks, resume from every kind of file left on disk (and after a
// kill), mirror rotation, slow requests, a corrupt mirror, a server that ignores Range, and the
// faults that persist: growing waits, a bad mirror set aside, a full disk.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

#include "cdn/cdn_peer.h"
#include "patch_test_util.h"
#include "resources/curl_transport.h"
#include "resources/fake_transport.h"
#include "resources/segmented_downloader.h"

namespace Tolvane {
namespace {

using namespace patchtest;
using namespace std::chrono_literals;
using SD = SegmentedDownloader;
// The tests below also write byte positions as plain numbers, such as 8388607 for the last byte of
// segment 0 and 16777215 for that of segment 1. They hold only while a segment is 8388608 bytes,
// so a change of the size means changing them too.
constexpr int64_t kSeg = SD::SEGMENT_SIZE;

// Turns listener calls into strings that a test can compare as a whole sequence. Progress is
// merely counted, because how often it comes depends on how the transfer is cut up. The same index
// in errorTypes and errorCodes means the same error. StartDownload gets the plain address of a
// recorder, so it has to stay alive while the download can still call it.
struct DlRecorder : SD::IListener {
  std::vector<std::string> events;
  std::vector<SD::ErrorType> errorTypes;
  std::vector<int64_t> errorCodes;
  int progress = 0;
  // Optional hook, skipped when empty. It runs inside the error callback, after the error was
  // recorded, so a test can repair the server or look at the downloader at the very moment of the
  // failure.
  std::function<void(SD::ErrorType)> onError;
  void OnDownloadStart(const std::string& f) override { events.push_back("start " + f); }
  void OnDownloadFinish(const std::string& f, uint32_t size) override {
    events.push_back("finish " + f + " " + std::to_string(size));
  }
  void OnDownloadError(const std::string&, SD::ErrorType type, int64_t code, const std::string&) override {
    events.push_back(std::string("error ") + SD::ErrorTypeName(type));
    errorTypes.push_back(type);
    errorCodes.push_back(code);
    if (onError) onError(type);
  }
  void OnDownloadProgress(const std::string&, float, int64_t, int64_t, int64_t) override { ++progress; }
  int Count(SD::ErrorType t) const { return static_cast<int>(std::count(errorTypes.begin(), errorTypes.end(), t)); }
};

// Cuts the file the way the downloader does, one checksum per segment. substr clamps at the end,
// so the last piece may be short: kSeg + 1000 bytes give two checksums, the second over 1000
// bytes. Exactly 2 * kSeg bytes give two and no empty third, and an empty file gives none.
std::vector<uint32_t> SegmentCrcs(const std::string& file) {
  std::vector<uint32_t> out;
  for (size_t off = 0; off < file.size(); off += kSeg) out.push_back(Crc(file.substr(off, kSeg)));
  return out;
}

class SegmentedFakeTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    dir_ = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    transport_ = std::make_shared<FakeTransport>();
    // The client reads now_ through the fixture at each call, so its time stands still until Frame
    // moves it and the tests need no real waiting.
    client_ = HttpClient::Create(transport_, [this] { return now_; });
  }
  // The random source always gives the same number, which makes the mirror of the first request
  // predictable: with 1 and three URLs the first request goes to the second URL. Output paths must
  // lie below dir_, the sandbox root.
  std::shared_ptr<SD> Make(uint32_t firstMirror = 0) {
    SD::Environment env;
    env.client = client_;
    env.random = [firstMirror] { return firstMirror; };
    env.sandboxRoot = dir_;
    return SD::Create(env);
  }
  // One frame: transfers move one step, then the downloader; the clock moves by `ms`.
  void Frame(SD& dl, int64_t ms = 10) {
    client_->Pump();
    dl.Step();
    now_ += ms;
  }
  // The frame limit turns a download that hangs into a failed assertion. The defaults cover 5000 *
  // 10 ms = 50 s of simulated time; a test that has to sit through retry waits passes a longer
  // step, for example 2000 frames of 100 ms for 200 s.
  bool RunUntilDone(SD& dl, int frames = 5000, int64_t ms = 10) {
    for (int i = 0; i < frames && !dl.isDone(); ++i) Frame(dl, ms);
    return dl.isDone();
  }
  std::string Out() const { return (dir_ / "pkgs" / "big.pkg").string(); }

  fs::path dir_;
  int64_t now_ = 1000;
  std::shared_ptr<FakeTransport> transport_;
  std::shared_ptr<HttpClient> client_;
};

TEST_F(SegmentedFakeTest, UnusableArgumentsEndAtOnceWithoutListenerCalls) {
  // The flags say whether an argument is given or left empty, so a refused row differs from a good
  // call in a single respect and its name tells which.
  struct Case {
    const char* name;
    uint32_t size;
    size_t crcs;
    bool urls, listener, path;
    uint32_t concurrency;
    bool ok;
  };
  // The number of checksums must be the size divided by 8388608, rounded up: 8388608 needs 1,
  // 8388609 needs 2, and 100 with 2 is refused. Size 0 with no checksums would satisfy that sum,
  // yet it is refused as well.
  const std::vector<Case> cases = {
      {"exactly one segment", 8388608, 1, true, true, true, 10, true},
      {"one byte more needs two", 8388609, 1, true, true, true, 10, false},
      {"one byte more with two", 8388609, 2, true, true, true, 10, true},
      {"too many checksums", 100, 2, true, true, true, 10, false},
      {"no checksum", 0, 0, true, true, true, 10, false},
      {"no URL", 100, 1, false, true, true, 10, false},
      {"no listener", 100, 1, true, false, true, 10, false},
      {"no output path", 100, 1, true, true, false, 10, false},
      {"no concurrency", 100, 1, true, true, true, 0, false},
  };
  for (const auto& c : cases) {
    DlRecorder rec;
    auto dl = Make();
    std::vector<std::string> urls;
    if (c.urls) urls.push_back("http://m0/big.pkg?v=1");
    const bool ok = dl->StartDownload(urls, std::vector<uint32_t>(c.crcs, 1), c.size, c.path ? Out() : "",
                                      c.listener ? &rec : nullptr, c.concurrency);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (!c.ok) {
      EXPECT_TRUE(dl->isDone()) << c.name;
      EXPECT_TRUE(rec.events.empty()) << c.name;
    } else {
      // Nothing has been pumped or stepped yet, so the start event and the segment list must both
      // come from StartDownload itself. The name in the event is the last part of the URL with its
      // query.
      EXPECT_EQ(rec.events, std::vector<std::string>{"start big.pkg?v=1"}) << c.name;
      EXPECT_EQ(dl->Segments().size(), c.crcs) << c.name;
    }
    // Accepted downloads are still open here; they are ended before the next row brings a new
    // recorder.
    dl->StopDownload();
  }
  // An output path outside the data directory is refused too.
  DlRecorder rec;
  auto dl = Make();
  EXPECT_FALSE(dl->StartDownload({"http://m0/x.pkg"}, {1}, 10, (dir_.parent_path() / "x.pkg").string(), &rec));
  EXPECT_TRUE(rec.events.empty());
}

TEST_F(SegmentedFakeTest, CompleteFileFinishesAtOnceWithoutRequests) {
  const std::string file = RandomBytes(5000, 1);
  WriteFile(Out(), file);
  DlRecorder rec;
  auto dl = Make();
  // The file already stands under its final name and matches its checksum. No frame is run in this
  // test, so start and finish both have to be reported from within StartDownload.
  ASSERT_TRUE(dl->StartDownload({"http://m0/big.pkg?v=3"}, SegmentCrcs(file), 5000, Out(), &rec));
  EXPECT_EQ(rec.events, (std::vector<std::string>{"start big.pkg?v=3", "finish big.pkg?v=3 5000"}));
  EXPECT_TRUE(dl->isDone());
  EXPECT_TRUE(transport_->Requests().empty());
  EXPECT_EQ(SD::GetDownloadedSize(Out(), FileSandbox(dir_)), 5000);
}

// Every segment on disk and complete, the working file never renamed (a kill between the last
// write and the rename): nothing is fetched again, whether or not the last check was recorded.
TEST_F(SegmentedFakeTest, CompleteWorkingFileIsNotFetchedAgain) {
  const std::string file = RandomBytes(2 * kSeg, 9);  // ends exactly on a segment boundary
  // With false, segment 1 has all its bytes but no recorded check, so its checksum must be settled
  // from the bytes on disk instead of by a new request.
  for (bool verified : {true, false}) {
    SCOPED_TRACE(verified ? "checked" : "not checked");
    // Without this the second round would find the finished file of the first and never reach the
    // working file.
    fs::remove_all(dir_ / "pkgs");
    LeaveSegments(Out(), file, {{kSeg, true}, {kSeg, verified}});
    transport_->ClearRequests();
    DlRecorder rec;
    auto dl = Make();
    ASSERT_TRUE(dl->StartDownload({"http://m0/big.pkg"}, SegmentCrcs(file), static_cast<uint32_t>(file.size()), Out(),
                                  &rec));
    ASSERT_TRUE(RunUntilDone(*dl)) << console().Dump();
    EXPECT_TRUE(transport_->Requests().empty());
    EXPECT_EQ(ReadFile(Out()), file);
    EXPECT_TRUE(rec.errorTypes.empty());
  }
}

TEST_F(SegmentedFakeTest, ResumesPartialSegmentAndRotatesMirrors) {
  const std::string file = RandomBytes(kSeg + 1000, 2);
  // A pair holds the bytes present in a segment and whether its checksum was already verified. 3
  // << 20 is 3145728, the offset at which the first request below has to start.
  LeaveSegments(Out(), file, {{3 << 20, false}, {0, false}});  // 3 MiB of segment 0
  EXPECT_EQ(SD::GetDownloadedSize(Out(), FileSandbox(dir_)), 3 << 20);

  // Mirror 1 answers 503, mirror 2 breaks off after 4 KiB, mirror 0 serves.
  transport_->SetHandler([&](const HttpRequestParams& p) -> std::optional<FakeTransport::Response> {
    FakeTransport::Response r = RangeAnswer(file, p);
    if (p.url.find("//m1/") != std::string::npos) {
      FakeTransport::Response busy;
      busy.status = 503;
      return busy;
    }
    if (p.url.find("//m2/") != std::string::npos) {
      // The 4096 bytes that arrive before the break are kept. The next request therefore starts at
      // 3145728 + 4096 = 3149824, although it goes to another mirror.
      r.failWith = "connection reset";
      r.failAfterBytes = 4096;
    }
    return r;
  });
  DlRecorder rec;
  auto dl = Make(/*firstMirror=*/1);
  // Concurrency 1 keeps the two segments from mixing their requests, so the first three in the
  // list belong to segment 0 and can be checked by index.
  ASSERT_TRUE(dl->StartDownload({"http://m0/big.pkg?v=1", "http://m1/big.pkg?v=1", "http://m2/big.pkg?v=1"},
                                SegmentCrcs(file), static_cast<uint32_t>(file.size()), Out(), &rec, 1));
  ASSERT_TRUE(RunUntilDone(*dl, 2000, 100));
  EXPECT_EQ(ReadFile(Out()), file);
  EXPECT_FALSE(fs::exists(Out() + ".seg"));
  EXPECT_EQ(rec.events.back(), "finish big.pkg?v=1 " + std::to_string(file.size()));

  // Segment 0's task: mirrors 1, 2, 0, starting 3 MiB into the segment and then 4 KiB further.
  const auto& reqs = transport_->Requests();
  // At least three, because segment 1 adds requests of its own after these.
  ASSERT_GE(reqs.size(), 3u);
  EXPECT_NE(reqs[0].url.find("//m1/"), std::string::npos);
  EXPECT_EQ(reqs[0].headers.Get("Range").value_or(""), "bytes=3145728-8388607");
  // The fallback "?" tells a missing header from an empty one: the check passes only if
  // Accept-Encoding was set, and set to nothing.
  EXPECT_EQ(reqs[0].headers.Get("Accept-Encoding").value_or("?"), "");
  EXPECT_NE(reqs[1].url.find("//m2/"), std::string::npos);
  EXPECT_EQ(reqs[1].headers.Get("Range").value_or(""), "bytes=3145728-8388607");
  EXPECT_NE(reqs[2].url.find("//m0/"), std::string::npos);
  EXPECT_EQ(reqs[2].headers.Get("Range").value_or(""), "bytes=" + std::to_string((3 << 20) + 4096) + "-8388607");
  ASSERT_FALSE(rec.errorTypes.empty());
  // A refused status and a broken connection are both reported as WebRequestError. For the 503 the
  // code is the HTTP status itself.
  EXPECT_EQ(rec.Count(SD::ErrorType::WebRequestError), static_cast<int>(rec.errorTypes.size()));
  EXPECT_EQ(rec.errorCodes[0], 503);
}

TEST_F(SegmentedFakeTest, SlowRequestIsAbortedAfterFiveSlowSecondsEvenWithFastOnesBetween) {
  const std::string file = RandomBytes(200000, 3);
  // One chunk per frame and one frame per second: 1 byte, 20000 bytes, 1 byte, ... so the slow
  // seconds alternate with fast ones.
  int requests = 0;
  transport_->SetHandler([&](const HttpRequestParams& p) -> std::optional<FakeTransport::Response> {
    auto r = RangeAnswer(file, p);
    // Only the first answer trickles; the retry is served without these chunk sizes and can
    // finish. The fifth one-byte chunk comes after four of 20000 bytes, so by then at least 80000
    // bytes have arrived.
    if (++requests == 1) r.chunkSizes = {1, 20000, 1, 20000, 1, 20000, 1, 20000, 1, 1};
    return r;
  });
  DlRecorder rec;
  // Stays at -1 if no low-speed error ever comes, which the comparison with 80000 below would then
  // catch.
  int64_t onDeviceAtAbort = -1;
  std::shared_ptr<SD> dl = Make();
  rec.onError = [&](SD::ErrorType t) {
    if (t == SD::ErrorType::LowSpeedError) onDeviceAtAbort = dl->currentSize();
  };
  ASSERT_TRUE(dl->StartDownload({"http://m0/big.pkg?v=1"}, SegmentCrcs(file), 200000, Out(), &rec, 1));
  // A frame of 1001 ms is just over a second, so two chunks never share one second.
  ASSERT_TRUE(RunUntilDone(*dl, 200, 1001));
  EXPECT_EQ(ReadFile(Out()), file);
  ASSERT_EQ(rec.Count(SD::ErrorType::LowSpeedError), 1);
  EXPECT_EQ(rec.errorCodes[0], 0);
  // If a fast second reset the count, alternating chunks could never add up to five slow ones. The
  // size is read inside the error callback, and the second request must continue from exactly that
  // byte.
  EXPECT_GE(onDeviceAtAbort, 4 * 20000);  // the fast seconds did not clear the count
  EXPECT_EQ(requests, 2);
  // The second request asks for the rest only.
  EXPECT_EQ(transport_->Requests()[1].headers.Get("Range").value_or(""),
            "bytes=" + std::to_string(onDeviceAtAbort) + "-199999");
}

TEST_F(SegmentedFakeTest, BadSegmentIsFetchedAgainAndDownloadedSizeCountsEveryFile) {
  const std::string file = RandomBytes(kSeg + 5, 4);
  std::string wrong = file;
  wrong[7] ^= 1;  // partial bytes already on disk are corrupt
  // The flipped bit lies in byte 7, inside the 1 MiB that is kept. The download appends good bytes
  // to a bad start, and the damage shows only when the checksum of the whole segment is taken.
  LeaveSegments(Out(), wrong, {{1 << 20, false}, {5, true}});  // segment 1 verified already
  FileSandbox box(dir_);
  EXPECT_EQ(SD::GetDownloadedSize(Out(), box), (1 << 20) + 5);
  EXPECT_EQ(SD::GetDownloadedSize((dir_ / "none.pkg").string(), box), 0);
  transport_->SetHandler([&](const HttpRequestParams& p) { return std::optional(RangeAnswer(file, p)); });
  DlRecorder rec;
  auto dl = Make();
  ASSERT_TRUE(dl->StartDownload({"http://m0/big.pkg?v=1"}, SegmentCrcs(file), static_cast<uint32_t>(file.size()),
                                Out(), &rec));
  ASSERT_TRUE(RunUntilDone(*dl));
  EXPECT_EQ(ReadFile(Out()), file);
  // A failed checksum does not tell which bytes were wrong, so the whole segment is dropped and
  // the second request starts at 0 instead of at 1048576.
  EXPECT_EQ(rec.Count(SD::ErrorType::SegmentCRCError), 1);
  // The rest of segment 0, then all of it again; segment 1 was never asked for.
  ASSERT_EQ(transport_->Requests().size(), 2u);
  EXPECT_EQ(transport_->Requests()[0].headers.Get("Range").value_or(""), "bytes=1048576-8388607");
  EXPECT_EQ(transport_->Requests()[1].headers.Get("Range").value_or(""), "bytes=0-8388607");
}

TEST_F(SegmentedFakeTest, WorkingFilesThatCannotBeTrustedStartOver) {
  const std::string file = RandomBytes(kSeg + 300, 8);
  const std::string progress = SD::ProgressPath(Out());
  // A valid record for the files that LeaveSegments writes below: 4096 bytes of segment 0 and
  // nothing of segment 1. The damage functions start from this text.
  const std::string good = SD::FormatProgress({static_cast<uint32_t>(file.size()), {{4096, false}, {0, false}}});
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  const std::vector<Case> cases = {
      {"record torn", [&] { WriteFile(progress, good.substr(0, good.size() / 2)); }},
      {"record altered", [&] {
         std::string t = good;
         // The search relies on the count being written with leading zeros. The altered count
         // reads 1004096, still less than a segment, so a range check alone would accept it; the
         // record has to be recognised as changed in itself.
         t[t.find("0004096")] = '1';
         WriteFile(progress, t);
       }},
      {"record of another size", [&] {
         // This record is well formed and differs from the download by one byte of total size, so
         // it must be compared with the size asked for as well as checked for damage.
         WriteFile(progress, SD::FormatProgress({static_cast<uint32_t>(file.size() + 1), {{4096, false}, {0, false}}}));
       }},
      {"working file of another length", [&] { WriteFile(SD::DataPath(Out()), file.substr(0, 5000)); }},
      {"no record", [&] { fs::remove(progress); }},
  };
  transport_->SetHandler([&](const HttpRequestParams& p) { return std::optional(RangeAnswer(file, p)); });
  for (const auto& c : cases) {
    // Each case ends with a finished file, which would let the next one complete without a
    // request, so the directory is emptied first.
    fs::remove_all(dir_ / "pkgs");
    LeaveSegments(Out(), file, {{4096, false}, {0, false}});
    c.damage();
    // The size query has to reject the same files as the download does; otherwise it would count
    // 4096 bytes that are then fetched again.
    EXPECT_EQ(SD::GetDownloadedSize(Out(), FileSandbox(dir_)), 0) << c.name;
    transport_->ClearRequests();
    DlRecorder rec;
    auto dl = Make();
    ASSERT_TRUE(dl->StartDownload({"http://m0/big.pkg?v=1"}, SegmentCrcs(file), static_cast<uint32_t>(file.size()),
                                  Out(), &rec, 1));
    ASSERT_TRUE(RunUntilDone(*dl)) << c.name;
    EXPECT_EQ(ReadFile(Out()), file) << c.name;
    ASSERT_FALSE(transport_->Requests().empty()) << c.name;
    // A download that still believed the record would ask for bytes=4096-8388607 here.
    EXPECT_EQ(transport_->Requests()[0].headers.Get("Range").value_or(""), "bytes=0-8388607") << c.name;
  }
}

// ---- against the local CDN ----

class SegmentedPeerTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    dir_ = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    cdn::CdnPeer::Options o;
    o.root = dir_ / "cdn";
    fs::create_directories(o.root);
    peer_ = std::make_unique<cdn::CdnPeer>(o);
    ASSERT_TRUE(peer_->Start());
    // Transfers run over real sockets, but the client takes its time from clock_, which Run can
    // move ahead of real time.
    client_ = HttpClient::Create(std::make_shared<CurlTransport>(), [this] { return clock_.Now(); });
  }
  // The client goes first, so no transfer is left open towards a peer that is being shut down.
  void TearDown() override {
    client_.reset();
    peer_.reset();
    ConsoleTest::TearDown();
  }
  // Hands out the given numbers in turn and then starts again: {0, 1, 2} yields 0, 1, 2, 0 and so
  // on, {0} always yields 0. The list must not be empty, since its size is the divisor. The list
  // and position are shared pointers, so copies of the function continue one common sequence.
  std::shared_ptr<SD> Make(std::vector<uint32_t> mirrors) {
    SD::Environment env;
    env.client = client_;
    env.sandboxRoot = dir_ / "data";
    auto seq = std::make_shared<std::vector<uint32_t>>(std::move(mirrors));
    auto next = std::make_shared<size_t>(0);
    env.random = [seq, next] { return (*seq)[(*next)++ % seq->size()]; };
    return SD::Create(env);
  }
  // Drives the download until it ends, the stop condition holds or 60 s of real time have passed.
  // The limit uses the steady clock because clock_ jumps. A run ended by the stop condition also
  // returns true, so a caller who passes one cannot take true for a finished download.
  bool Run(SD& dl, const std::function<bool()>& stop = nullptr) {
    const auto guard = std::chrono::steady_clock::now() + 60s;
    while (!dl.isDone() && std::chrono::steady_clock::now() < guard && !(stop && stop())) {
      client_->Pump();
      dl.Step();
      // With no transfer in flight the downloader can only be waiting for a retry, so time is
      // skipped: a 30 s wait takes 600 turns of 50 ms instead of half a minute. During a transfer
      // the loop waits on the client instead, so that skipped time does not spoil its measured
      // speed.
      if (client_->ActiveCount() == 0) clock_.Skip(50);
      else client_->Wait(5);
    }
    return dl.isDone() || (stop && stop());
  }
  // URL k belongs to mirror k, so the numbers given to Make, SetCorruptMirror and SetAsideMirrors
  // mean the same mirror.
  std::vector<std::string> Urls(const std::string& name, int mirrors) {
    std::vector<std::string> out;
    for (int k = 0; k < mirrors; ++k) out.push_back(peer_->MirrorUrl(k) + "/" + name + "?v=9");
    return out;
  }
  std::string Out() const { return (dir_ / "data" / "packages" / "pkg.pkg").string(); }

  fs::path dir_;
  SkipClock clock_;
  std::unique_ptr<cdn::CdnPeer> peer_;
  std::shared_ptr<HttpClient> client_;
};

TEST_F(SegmentedPeerTest, ThreeSegmentsOverThreeMirrorsWithOneCorrupt) {
  const std::string file = RandomBytes(2 * kSeg + 12345, 5);
  WriteFile(dir_ / "cdn" / "pkg.pkg", file);
  peer_->SetCorruptMirror(1);
  DlRecorder rec;
  auto dl = Make({0, 1, 2});  // segment i starts on mirror i: only segment 1 meets the bad one
  ASSERT_TRUE(dl->StartDownload(Urls("pkg.pkg", 3), SegmentCrcs(file), static_cast<uint32_t>(file.size()), Out(),
                                &rec));
  ASSERT_TRUE(Run(*dl)) << console().Dump();
  EXPECT_EQ(ReadFile(Out()), file);
  EXPECT_EQ(rec.Count(SD::ErrorType::SegmentCRCError), 1);
  // The checksum failure is the only error of any kind, so segments 0 and 2 came through
  // undisturbed by the corrupt mirror.
  EXPECT_EQ(rec.errorTypes.size(), 1u);
  EXPECT_FALSE(fs::exists(Out() + ".seg"));
  EXPECT_GT(rec.progress, 0);
  // Segment 1 went to mirror 1, failed its checksum, and was fetched whole from mirror 2.
  int seg1OnMirror2 = 0;
  // The range spans the whole of segment 1. A retry that kept part of the bad data would start
  // later and not be counted.
  for (const auto& r : peer_->Requests())
    if (r.Header("Range") == "bytes=8388608-16777215" && r.mirror == 2) ++seg1OnMirror2;
  EXPECT_EQ(seg1OnMirror2, 1);
}

TEST_F(SegmentedPeerTest, ResumesAtExactSegmentBoundaries) {
  const std::string file = RandomBytes(3 * kSeg + 777, 6);
  WriteFile(dir_ / "cdn" / "pkg.pkg", file);
  // What a process killed mid-download leaves: segment 0 verified, segment 1 complete but killed
  // before it was checked, 500 bytes of segment 2, nothing of segment 3, which starts exactly
  // where segment 2 ends.
  LeaveSegments(Out(), file, {{kSeg, true}, {kSeg, false}, {500, false}, {0, false}});
  // Unverified bytes count as well as verified ones: 2 * 8388608 + 500 = 16777716.
  EXPECT_EQ(SD::GetDownloadedSize(Out(), FileSandbox(dir_ / "data")), 2 * kSeg + 500);
  DlRecorder rec;
  auto dl = Make({0});
  ASSERT_TRUE(dl->StartDownload(Urls("pkg.pkg", 1), SegmentCrcs(file), static_cast<uint32_t>(file.size()), Out(),
                                &rec, 1));
  // Read before the first step, so the verified state must come from the record on disk.
  EXPECT_EQ(dl->Segments()[0].state, SD::State::Finished);
  ASSERT_TRUE(Run(*dl)) << console().Dump();
  EXPECT_EQ(ReadFile(Out()), file);
  EXPECT_TRUE(rec.errorTypes.empty());
  EXPECT_FALSE(fs::exists(Out() + ".seg"));
  // Waits until the peer has noted both requests before the list is copied.
  peer_->WaitForRequests(2, 5s);
  const auto reqs = peer_->Requests();
  ASSERT_EQ(reqs.size(), 2u);  // segments 0 and 1 are not fetched again
  // In numbers, bytes=16777716-25165823 for the rest of segment 2, then bytes=25165824-25166600
  // for the 777 bytes of segment 3.
  EXPECT_EQ(reqs[0].Header("Range"), "bytes=" + std::to_string(2 * kSeg + 500) + "-" + std::to_string(3 * kSeg - 1));
  EXPECT_EQ(reqs[1].Header("Range"), "bytes=" + std::to_string(3 * kSeg) + "-" + std::to_string(file.size() - 1));
}

TEST_F(SegmentedPeerTest, ServerThatIgnoresRangeIsReportedAndRetried) {
  const std::string file = RandomBytes(300000, 7);
  WriteFile(dir_ / "cdn" / "pkg.pkg", file);
  peer_->SetIgnoreRange(true);
  DlRecorder rec;
  auto dl = Make({0});
  // The server is repaired from inside the first range error, so a later attempt can succeed. The
  // file is one segment, so the full body would have held the very bytes asked for; the answer is
  // refused all the same.
  rec.onError = [&](SD::ErrorType t) {
    if (t == SD::ErrorType::ContentRangeError) peer_->SetIgnoreRange(false);
  };
  ASSERT_TRUE(dl->StartDownload(Urls("pkg.pkg", 1), SegmentCrcs(file), 300000, Out(), &rec));
  ASSERT_TRUE(Run(*dl)) << console().Dump();
  EXPECT_EQ(ReadFile(Out()), file);
  ASSERT_GE(rec.errorTypes.size(), 2u);
  EXPECT_EQ(rec.errorTypes[0], SD::ErrorType::ContentRangeError);
  EXPECT_EQ(rec.errorTypes[1], SD::ErrorType::WebRequestError);  // the aborted transfer
}

// Faults that persist are retried with growing waits, capped: the times between the failures of
// one task double from one second up to thirty and stay there; the cause is logged once.
TEST_F(SegmentedPeerTest, PersistentFaultsAreRetriedWithGrowingCappedWaits) {
  struct Case {
    const char* name;
    std::function<void(cdn::CdnPeer&)> fault;
    SD::ErrorType type;
    const char* warning;
  };
  const std::vector<Case> cases = {
      {"server ignores Range", [](cdn::CdnPeer& p) { p.SetIgnoreRange(true); }, SD::ErrorType::ContentRangeError,
       "ContentRangeError for pkg.pkg?v=9"},
      {"only mirror corrupt", [](cdn::CdnPeer& p) { p.SetCorruptMirror(0); }, SD::ErrorType::SegmentCRCError,
       "SegmentCRCError for pkg.pkg?v=9"},
  };
  const std::string file = RandomBytes(200000, 9);
  WriteFile(dir_ / "cdn" / "pkg.pkg", file);
  for (const auto& c : cases) {
    fs::remove_all(dir_ / "data");
    peer_->ResetBehaviour();
    c.fault(*peer_);
    console().Clear();
    DlRecorder rec;
    std::vector<int64_t> times;
    rec.onError = [&](SD::ErrorType t) {
      // Other types are left out on purpose. A range error is followed by the error of the aborted
      // transfer, and counting both would put gaps of almost nothing between the real waits.
      if (t == c.type) times.push_back(clock_.Now());
    };
    auto dl = Make({0});
    ASSERT_TRUE(dl->StartDownload(Urls("pkg.pkg", 1), SegmentCrcs(file), 200000, Out(), &rec, 1));
    // Nine failures give eight gaps, about 1, 2, 4, 8, 16, 30, 30 and 30 s. That is some two
    // minutes on clock_, nearly all of it skipped.
    Run(*dl, [&] { return times.size() >= 9; });
    // The fault is still in place, so the download would go on retrying; it has to be stopped by
    // hand.
    dl->StopDownload();
    ASSERT_EQ(times.size(), 9u) << c.name << "\n" << console().Dump();
    std::vector<int64_t> gaps;
    for (size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
    // The 300 ms leave room for the transfers themselves and for the 50 ms steps in which time is
    // skipped.
    for (size_t i = 1; i < gaps.size(); ++i) EXPECT_GE(gaps[i], gaps[i - 1] - 300) << c.name << " gap " << i;
    EXPECT_LT(gaps.front(), 1500) << c.name;
    EXPECT_GE(gaps.back(), 29000) << c.name;
    EXPECT_LT(gaps.back(), 32000) << c.name;
    // The last two gaps are both near 30 s. A wait that went on doubling would make the last one
    // about twice as long as the one before.
    EXPECT_GE(gaps[gaps.size() - 2], 29000) << c.name << ": the wait stops growing at its cap";
    EXPECT_EQ(CountLines(console().Texts(engine::Channel::Warning), c.warning), 1) << c.name << "\n"
                                                                                  << console().Dump();
  }
}

TEST_F(SegmentedPeerTest, MirrorThatServedABadSegmentIsSetAsideWhileAnotherWorks) {
  const std::string file = RandomBytes(kSeg + 1000, 10);
  WriteFile(dir_ / "cdn" / "pkg.pkg", file);
  peer_->SetCorruptMirror(0);
  DlRecorder rec;
  auto dl = Make({0});  // every task starts on the corrupt mirror
  // Concurrency 1 matters: with two tasks, segment 1 could already be loading from mirror 0 before
  // the checksum of segment 0 had failed.
  ASSERT_TRUE(dl->StartDownload(Urls("pkg.pkg", 2), SegmentCrcs(file), static_cast<uint32_t>(file.size()), Out(),
                                &rec, 1));
  ASSERT_TRUE(Run(*dl)) << console().Dump();
  EXPECT_EQ(ReadFile(Out()), file);
  EXPECT_EQ(rec.Count(SD::ErrorType::SegmentCRCError), 1);
  EXPECT_EQ(dl->SetAsideMirrors(), std::vector<size_t>{0});
  int onBad = 0;
  for (const auto& r : peer_->Requests()) onBad += r.mirror == 0 ? 1 : 0;
  EXPECT_EQ(onBad, 1);  // segment 1 went straight to the good mirror
  EXPECT_EQ(CountLines(console().Texts(engine::Channel::Warning), "/mirror/0/pkg.pkg?v=9 set aside for pkg.pkg?v=9"),
            1)
      << console().Dump();
}

TEST_F(SegmentedPeerTest, CutBodiesFromTwoMirrorsWithOneCorruptStillFinish) {
  const std::string file = RandomBytes(kSeg + 1000, 11);
  WriteFile(dir_ / "cdn" / "pkg.pkg", file);
  peer_->SetCorruptMirror(1);
  // Bodies break off after 1 MiB, so a segment of 8 MiB has to be put together from several
  // answers, and retries that change mirrors mix good and bad pieces in it.
  peer_->CutBodies(1 << 20, -1);
  DlRecorder rec;
  std::vector<size_t> setAside;
  std::shared_ptr<SD> dl = Make({1});
  // Overwritten at each error, so after the run it holds the mirrors that were set aside when the
  // last error was reported.
  rec.onError = [&](SD::ErrorType) { setAside = dl->SetAsideMirrors(); };
  ASSERT_TRUE(dl->StartDownload(Urls("pkg.pkg", 2), SegmentCrcs(file), static_cast<uint32_t>(file.size()), Out(),
                                &rec, 2));
  ASSERT_TRUE(Run(*dl)) << console().Dump();
  EXPECT_EQ(ReadFile(Out()), file);
  // Pieces from both mirrors cannot say which one was bad; the segment then comes whole from one
  // mirror, so the bad one shows and is set aside.
  EXPECT_LE(rec.Count(SD::ErrorType::SegmentCRCError), 2);
  EXPECT_EQ(setAside, std::vector<size_t>{1});
}

// A file-size limit stands in for a full disk: reserving the working file fails at once.
TEST_F(SegmentedPeerTest, FullDiskStopsTheDownloadWithAWriteError) {
  const std::string file = RandomBytes(3 << 20, 12);
  WriteFile(dir_ / "cdn" / "pkg.pkg", file);
  DlRecorder rec;
  auto dl = Make({0});
  bool started = false;
  {
    // The limit of 1 MiB, against a file of 3 MiB, covers this block alone. The result is kept in
    // a variable and asserted afterwards, when normal limits apply again and the test's own output
    // cannot run into it.
    FileSizeLimit limit(1 << 20);
    started = dl->StartDownload(Urls("pkg.pkg", 1), SegmentCrcs(file), static_cast<uint32_t>(file.size()), Out(), &rec);
    Run(*dl);
  }
  ASSERT_TRUE(started);
  EXPECT_TRUE(dl->isDone());
  EXPECT_TRUE(dl->WriteFailed());
  // The start succeeds and returns true even so; the failure arrives through the listener, and no
  // finish event follows. Space is reserved before anything is fetched, which is why the peer sees
  // no request.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"start pkg.pkg?v=9", "error WriteFileError"}));
  EXPECT_EQ(peer_->RequestCount(), 0u);
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "download of pkg.pkg?v=9 stopped")) << console().Dump();
}

// A process killed mid-download (here a child of the test, killed by the signal) leaves files
// from which the next start resumes, fetches only what is missing and ends byte for byte right.
TEST_F(SegmentedPeerTest, KilledMidDownloadResumesByteIdentical) {
  // In this style the child is a fresh run of the test program instead of a bare fork, which would
  // copy the process without its other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string file = RandomBytes(3 * kSeg + 4321, 13);
  WriteFile(dir_ / "cdn" / "pkg.pkg", file);
  fs::create_directories(dir_ / "data");
  // The child runs this test again from its start: it keeps the directory it inherited.
  ::setenv("GC_KILLED_DOWNLOAD_DIR", (dir_ / "data").c_str(), 0);
  EXPECT_EXIT(
      {
        // The re-run child has a directory of its own; it writes into the parent's.
        const fs::path data = std::getenv("GC_KILLED_DOWNLOAD_DIR");
        peer_->SetThrottle(32 << 20);
        SD::Environment env;
        env.client = client_;
        env.sandboxRoot = data;
        auto dl = SD::Create(env);
        struct Killer : DlRecorder {
          void OnDownloadProgress(const std::string&, float, int64_t cur, int64_t, int64_t) override {
            // The kill comes at 12582912 bytes, one and a half segments. SIGKILL cannot be caught,
            // so no destructor or final write runs and the disk holds just what had been written
            // by then.
            if (cur >= kSeg + kSeg / 2) ::raise(SIGKILL);
          }
        } killer;
        // One segment at a time: the kill comes inside segment 1, after segment 0 was verified.
        dl->StartDownload(Urls("pkg.pkg", 1), SegmentCrcs(file), static_cast<uint32_t>(file.size()),
                          (data / "packages" / "pkg.pkg").string(), &killer, 1);
        Run(*dl);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  ::unsetenv("GC_KILLED_DOWNLOAD_DIR");
  const int64_t kept = SD::GetDownloadedSize(Out(), FileSandbox(dir_ / "data"));
  EXPECT_GE(kept, kSeg);
  // The final name must not exist yet: it appears when the download is complete, so whoever finds
  // it never sees half a file.
  EXPECT_FALSE(fs::exists(Out()));
  DlRecorder rec;
  auto dl = Make({0});
  ASSERT_TRUE(dl->StartDownload(Urls("pkg.pkg", 1), SegmentCrcs(file), static_cast<uint32_t>(file.size()), Out(),
                                &rec));
  ASSERT_TRUE(Run(*dl)) << console().Dump();
  EXPECT_EQ(ReadFile(Out()), file);
  EXPECT_TRUE(rec.errorTypes.empty());
  // Adds up the lengths of the requested ranges, whose ends are inclusive: bytes=8388608-16777215
  // counts 8388608. The 6 skips "bytes=". A request without a Range header would count as one byte
  // and upset the total.
  int64_t asked = 0;
  for (const auto& r : peer_->Requests()) {
    const std::string range = r.Header("Range").value_or("bytes=0-0");
    const size_t dash = range.find('-');
    asked += std::stoll(range.substr(dash + 1)) - std::stoll(range.substr(6, dash - 6)) + 1;
  }
  // Equality works both ways: a larger sum would mean that kept bytes were fetched again, a
  // smaller one that some were never asked for. The child talked to a peer of its own, so this
  // list holds the resumed download alone.
  EXPECT_EQ(asked, static_cast<int64_t>(file.size()) - kept);
}

}  // namespace
}  // namespace Tolvane
