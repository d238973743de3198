#pragma once
// Shared pieces of the patching tests: scratch directories, files, a clock that skips idle time,
// a console capture, and a recording update listener.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/current.h"
#include "engine/console.h"
#include "engine_testing/testing.h"
#include "resources/crc32.h"
#include "resources/fake_transport.h"
#include "resources/resource_services.h"
#include "resources/segmented_downloader.h"
#include "resources/update_manager.h"

namespace patchtest {

namespace fs = std::filesystem;

// Answers "bytes=a-b" and "bytes=a-" ranges of `file` the way a CDN does; no range: the whole file.
inline Tolvane::FakeTransport::Response RangeAnswer(const std::string& file, const Tolvane::HttpRequestParams& p) {
  Tolvane::FakeTransport::Response r;
  const std::string range = p.headers.Get("Range").value_or("");
  if (range.rfind("bytes=", 0) != 0) {
    r.body = file;
    return r;
  }
  const size_t dash = range.find('-');
  const int64_t a = std::stoll(range.substr(6, dash - 6));
  const std::string last = range.substr(dash + 1);
  const int64_t b = last.empty() ? static_cast<int64_t>(file.size()) - 1 : std::stoll(last);
  r.status = 206;
  r.body = file.substr(static_cast<size_t>(a), static_cast<size_t>(b - a + 1));
  r.headers.Add("Content-Range",
                "bytes " + std::to_string(a) + "-" + std::to_string(b) + "/" + std::to_string(file.size()));
  return r;
}

inline fs::path FreshDir(const std::string& name) {
  const char* base = std::getenv("GC_TEST_TMP");
  fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) /
                 ("patch_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen());
  return s;
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline uint32_t Crc(const std::string& s) {
  return Tolvane::CRC32::GetCRC32(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Leaves what an interrupted segmented download of `file` to `out` leaves on disk: the working
// file with the recorded bytes of each segment in place (zeros elsewhere) and the progress record.
inline void LeaveSegments(const std::string& out, const std::string& file,
                          const std::vector<Tolvane::SegmentedDownloader::SegmentRecord>& segments) {
  using SD = Tolvane::SegmentedDownloader;
  std::string data(file.size(), '\0');
  for (size_t i = 0; i < segments.size(); ++i) {
    const size_t at = i * SD::SEGMENT_SIZE;
    data.replace(at, static_cast<size_t>(segments[i].bytes), file, at, static_cast<size_t>(segments[i].bytes));
  }
  WriteFile(SD::DataPath(out), data);
  WriteFile(SD::ProgressPath(out), SD::FormatProgress({static_cast<uint32_t>(file.size()), segments}));
}

// A file-size limit for this process while it lives: writes beyond it fail as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);  // the failing call answers EFBIG instead
    rlimit small = old_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t oldHandler_ = SIG_DFL;
};

// Lines of a channel that contain `text`.
// The updater's settings as the start-up fills them for locale "en": the home folder `home`
// (ending in "/") with the folders of application version `version`, list version "7" and
// resource path "/res/". `appVersion` false leaves the version to the world's application.
// Callers add the client, the servers and the listener.
inline Tolvane::UpdateManager::Settings UpdaterSettings(const std::string& home, const std::string& version,
                                                       bool appVersion = true) {
  Tolvane::UpdateManager::Settings s;
  s.Locale = "en";
  if (appVersion) s.AppVersion = version;
  s.HomePath = home;
  s.PatchesPath = home + version + "/en/patches/";
  s.PackagesPath = home + version + "/en/packages/";
  s.PatchesJsonPath = home + version + "/en/Patches.json";
  s.CacheJsonPath = home + "en_cache.json";
  s.CDNVersion = "7";
  s.ResPath = "/res/";
  return s;
}

inline int CountLines(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const auto& l : lines) n += l.find(text) != std::string::npos ? 1 : 0;
  return n;
}

// Monotonic milliseconds that follow real time while transfers run and can jump over idle waits
// (retry timers), so tests against a local peer need no real sleeps.
struct SkipClock {
  int64_t offset = 0;
  int64_t Now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           offset;
  }
  void Skip(int64_t ms) { offset += ms; }
};

// A console of our own, made current, with its entries captured.
class ConsoleTest : public ::testing::Test {
 protected:
  // The resources of the client under test (its request set-up); each test gets its own.
  Tolvane::ResourceServices services_;
  Tolvane::CurrentScope<Tolvane::ResourceServices> servicesScope_{services_};

  void SetUp() override {
    console_.SetEchoToStderr(std::getenv("GC_ECHO_CONSOLE") != nullptr);
    engine::Console::SetCurrent(&console_);
    capture_ = std::make_unique<engine::testing::ConsoleCapture>(console_);
  }
  void TearDown() override {
    capture_.reset();
    engine::Console::SetCurrent(nullptr);
  }
  engine::testing::ConsoleCapture& console() { return *capture_; }

 private:
  engine::Console console_;
  std::unique_ptr<engine::testing::ConsoleCapture> capture_;
};

// Records every listener call as text; progress and receive calls are counted, not listed, since
// their number depends on timing.
class Recorder : public Tolvane::IUpdateListener {
 public:
  std::vector<std::string> events;
  int progressCalls = 0;
  int64_t receivedBytes = 0;
  std::function<bool()> shouldStart;  // what OnShouldStartDownload answers
  std::function<void(const std::string&)> onEvent;  // called after each listed event

  bool Ended() const {
    if (events.empty()) return false;
    const std::string& e = events.back();
    for (const char* end : {"OnCheckPatchesError", "OnNoPatch", "OnPatchCrcInvalid", "OnPatchUpdateSuccess",
                            "OnUpdateStop"})
      if (e.rfind(end, 0) == 0) return true;
    return e.rfind("OnPatchDownloadError", 0) == 0 && e.find(",true,") != std::string::npos;
  }
  bool Has(const std::string& prefix) const {
    for (const auto& e : events)
      if (e.rfind(prefix, 0) == 0) return true;
    return false;
  }
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& e : events) n += e.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  std::string Dump() const {
    std::string out;
    for (const auto& e : events) out += e + "\n";
    return out;
  }

  void OnCheckPatches() override { Add("OnCheckPatches"); }
  void OnCheckPatchesError(const std::string& error) override { Add("OnCheckPatchesError(" + error + ")"); }
  void OnUpdateLocalResVersion(int32_t v) override { Add("OnUpdateLocalResVersion(" + std::to_string(v) + ")"); }
  void OnUpdateMaxResVersion(int32_t v) override { Add("OnUpdateMaxResVersion(" + std::to_string(v) + ")"); }
  std::function<bool()> OnShouldStartDownload(int64_t pkgBytes, int64_t patchBytes) override {
    Add("OnShouldStartDownload(" + std::to_string(pkgBytes) + "," + std::to_string(patchBytes) + ")");
    return shouldStart;
  }
  void OnPkgStartUpdate() override { Add("OnPkgStartUpdate"); }
  void OnPkgCompleteUpdate() override { Add("OnPkgCompleteUpdate"); }
  void OnNoPatch() override { Add("OnNoPatch"); }
  void OnPatchReceiveData(const std::string&, int64_t size) override { receivedBytes += size; }
  void OnPatchDownloadStart(const std::string& patch, const std::string&) override {
    Add("OnPatchDownloadStart(" + patch + ")");
  }
  void OnPatchDownloadFromBreakPoint(const std::string& patch, int64_t start) override {
    Add("OnPatchDownloadFromBreakPoint(" + patch + "," + std::to_string(start) + ")");
  }
  void OnPatchDownloadProgress(const std::string&, int64_t, int64_t, int64_t) override { ++progressCalls; }
  void OnPatchDownloadError(const std::string& patch, bool notifyUser, Tolvane::UpdateError error,
                            const std::string& desc) override {
    Add("OnPatchDownloadError(" + patch + "," + (notifyUser ? "true" : "false") + "," +
        Tolvane::UpdateErrorName(error) + "," + desc + ")");
  }
  void OnPatchDownloadFinish(const std::string& patch, int64_t size) override {
    Add("OnPatchDownloadFinish(" + patch + "," + std::to_string(size) + ")");
  }
  void OnPatchCrcInvalid(const std::string& patch, uint32_t crc) override {
    Add("OnPatchCrcInvalid(" + patch + "," + std::to_string(crc) + ")");
  }
  void OnPatchCrcFinish(const std::string& patch) override { Add("OnPatchCrcFinish(" + patch + ")"); }
  void OnPatchUpdateSuccess(const std::vector<Tolvane::ResPkgPtr>& list) override {
    std::string names;
    for (const auto& p : list) names += (names.empty() ? "" : ",") + p->Name;
    Add("OnPatchUpdateSuccess[" + names + "]");
  }
  void OnUpdateStop() override { Add("OnUpdateStop"); }
  void OnNodePkgDownloadStart(const std::string& pkg) override { Add("OnNodePkgDownloadStart(" + pkg + ")"); }
  void OnNodePkgDownloadProgress(const std::string&, int64_t, int64_t, int64_t) override { ++progressCalls; }
  void OnNodePkgDownloadError(const std::string& pkg, Tolvane::SegmentedDownloader::ErrorType type, int64_t,
                              const std::string&) override {
    Add("OnNodePkgDownloadError(" + pkg + "," + Tolvane::SegmentedDownloader::ErrorTypeName(type) + ")");
  }
  void OnNodePkgDownloadFinish(const std::string& pkg, int64_t size) override {
    Add("OnNodePkgDownloadFinish(" + pkg + "," + std::to_string(size) + ")");
  }

 private:
  void Add(std::string e) {
    events.push_back(std::move(e));
    if (onEvent) onEvent(events.back());
  }
};

}  // namespace patchtest
