// A 256 MiB package over loopback: the segmented downloader with 4 and with 10 concurrent
// segments against `curl -o` of the same file from the same local CDN process (libcurl's easy
// interface when the curl program is absent), one after the other in each repetition. Counters:
// seg_MBps and curl_MBps (wall time, until the file is in place), ratio = seg / curl speed
// (target_min 0.8), peak_rss_MiB of this process, which holds the downloader and not the server
// (target_max 32), and verify_ms, the package updater's whole-file checksum of the result.
// Five repetitions; read the medians.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "resources/crc32.h"
#include "resources/curl_transport.h"
#include "resources/segmented_downloader.h"
#include "sliced_crc.h"

// POSIX leaves this declaration to the program; it is passed on so that the spawned server
// inherits this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using SD = Tolvane::SegmentedDownloader;

// 268,435,456 bytes, which still fits the 32-bit size that StartDownload is given.
constexpr uint64_t kSize = 256ull << 20;

// Writes the package, computes the checksums the downloads are held against, and runs the server
// as a child process for the life of the fixture. A port of 0 means that the server never reported
// itself, and a server of -1 that there is no child to stop.
struct Fixture {
  fs::path dir;
  std::vector<uint32_t> crcs;
  uint32_t fileCrc = 0;
  pid_t server = -1;
  int port = 0;

  Fixture() {
    dir = fs::temp_directory_path() / ("download_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "cdn");
    fs::create_directories(dir / "data");
    // Written a block at a time, so this process never holds the file.
    std::ofstream out(dir / "cdn" / "big.pkg", std::ios::binary);
    std::mt19937_64 gen(7);
    // One mebibyte held as 131,072 words of 64 bits, refilled for each block.
    std::vector<uint64_t> block((1u << 20) / 8);
    Tolvane::CRC32 whole, seg;
    for (uint64_t off = 0; off < kSize; off += 1u << 20) {
      for (auto& w : block) w = gen();
      const auto* p = reinterpret_cast<const uint8_t*>(block.data());
      out.write(reinterpret_cast<const char*>(p), 1 << 20);
      whole.Update(p, 1 << 20);
      seg.Update(p, 1 << 20);
      // Closes a segment's checksum when the end of the block falls on a segment boundary. This
      // needs a SEGMENT_SIZE that is a multiple of the 1 MiB block and divides the file evenly;
      // otherwise boundaries would be missed or the tail would get no checksum. With segments of 4
      // MiB, for example, the blocks at 3, 7 and 11 MiB would each close one.
      if ((off + (1u << 20)) % SD::SEGMENT_SIZE == 0) {
        crcs.push_back(seg.Final());
        seg.Reset();
      }
    }
    fileCrc = whole.Final();
    // Flushes the last bytes before the server starts and can hand out the file.
    out.close();
    const std::string portFile = (dir / "port").string();
    const std::string root = (dir / "cdn").string();
    std::vector<std::string> args = {GC_CDN_SERVER, "--root", root, "--port-file", portFile};
    std::vector<char*> argv;
    // These pointers refer into the strings in args, which must stay unchanged until the spawn has
    // returned. The list ends with a null pointer, as posix_spawn requires.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the server's standard output to /dev/null, so it cannot mix with the benchmark's
    // report; its error output stays visible.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&server, GC_CDN_SERVER, &actions, nullptr, argv.data(), environ) != 0) server = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Polls for the port file for about 5 seconds at most, 500 tries of 10 ms. A file that is
    // missing or still empty leaves the port at 0 and leads to another try.
    for (int i = 0; i < 500 && port == 0; ++i) {
      std::ifstream in(portFile);
      if (!(in >> port)) port = 0;
      if (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~Fixture() {
    // The check matters because kill with -1 would signal every process this user may signal.
    // Waiting afterwards reaps the child and ensures it has gone before its directory is deleted.
    if (server > 0) {
      ::kill(server, SIGTERM);
      ::waitpid(server, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/big.pkg"; }
};

Fixture& F() {
  static Fixture f;
  return f;
}

// Returns wall time in seconds, or -1 when the transfer fails. The old output is removed before
// the clock starts; looking for the curl program and starting it fall inside the measured time.
double CurlSeconds(const std::string& url, const fs::path& out) {
  fs::remove(out);
  const auto t0 = Clock::now();
  if (std::system("command -v curl >/dev/null 2>&1") == 0) {
    const std::string cmd = "curl -s -o '" + out.string() + "' '" + url + "'";
    if (std::system(cmd.c_str()) != 0) return -1;
  } else {
    CURL* easy = curl_easy_init();
    FILE* f = std::fopen(out.c_str(), "wb");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    // With no write callback set, libcurl writes to this FILE itself. It is closed before the time
    // is taken, so flushing the stream counts, too.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, f);
    const CURLcode rc = curl_easy_perform(easy);
    std::fclose(f);
    curl_easy_cleanup(easy);
    if (rc != CURLE_OK) return -1;
  }
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Ignores all events except errors, which are counted and end up in the "errors" counter.
struct Quiet : SD::IListener {
  int errors = 0;
  void OnDownloadStart(const std::string&) override {}
  void OnDownloadFinish(const std::string&, uint32_t) override {}
  void OnDownloadError(const std::string&, SD::ErrorType, int64_t, const std::string&) override { ++errors; }
  void OnDownloadProgress(const std::string&, float, int64_t, int64_t, int64_t) override {}
};

// On Linux ru_maxrss is in KiB. It is a high-water mark for the whole process and does not fall,
// so a later repetition also reports the peaks of those before it.
int64_t PeakRssKiB() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

void SegmentedVersusCurl(benchmark::State& state) {
  Fixture& f = F();
  if (f.port == 0) {
    state.SkipWithError("the local CDN did not start");
    return;
  }
  auto client = Tolvane::HttpClient::Create(std::make_shared<Tolvane::CurlTransport>());
  const fs::path out = f.dir / "data" / "big.pkg";
  double segSecs = 0, curlSecs = 0, verifyMs = 0, fetchSecs = 0;
  int errors = 0;
  for (auto _ : state) {
    curlSecs += CurlSeconds(f.Url(), f.dir / "curl.pkg");
    // Starts each download from an empty directory, so nothing left by an earlier one can shorten
    // it.
    fs::remove_all(f.dir / "data");
    fs::create_directories(f.dir / "data");
    SD::Environment env;
    env.client = client;
    env.sandboxRoot = f.dir / "data";
    auto dl = SD::Create(env);
    Quiet listener;
    const auto t0 = Clock::now();
    // The last argument is the number of concurrent segments, 4 or 10 from the registration below.
    // The listener is a local that outlives the loop driving the download.
    dl->StartDownload({f.Url() + "?v=1"}, f.crcs, static_cast<uint32_t>(kSize), out.string(), &listener,
                      static_cast<uint32_t>(state.range(0)));
    bool fetched = false;
    // The download advances only through this loop: wait briefly for the transport, pump the
    // client, then let the downloader take its step.
    while (!dl->isDone()) {  // frames as fast as data comes
      client->Wait(1);
      client->Pump();
      dl->Step();
      // Notes the first pass on which all bytes have arrived. What segSecs holds beyond this is
      // the work left until the downloader reports itself done.
      if (!fetched) {
        if (dl->isDone() || dl->currentSize() >= static_cast<int64_t>(kSize)) {
          fetched = true;
          fetchSecs += std::chrono::duration<double>(Clock::now() - t0).count();
        }
      }
    }
    segSecs += std::chrono::duration<double>(Clock::now() - t0).count();
    errors += listener.errors;
    Tolvane::FileSandbox box(f.dir / "data");
    const auto v0 = Clock::now();
    Tolvane::SlicedFileCrc crc(box, out, [] { return int64_t{0}; });
    // Checks the file on disk against the checksum taken while it was generated. The download time
    // was already taken above, so this pass counts only towards verify_ms.
    if (crc.RunToEnd() != f.fileCrc) state.SkipWithError("downloaded file differs");
    verifyMs += std::chrono::duration<double, std::milli>(Clock::now() - v0).count();
  }
  const double n = static_cast<double>(state.iterations());
  // 256, so the speeds are in MiB per second: one download in 0.5 s gives 512.
  const double mb = static_cast<double>(kSize) / (1 << 20);
  state.counters["seg_MBps"] = mb * n / segSecs;
  state.counters["curl_MBps"] = mb * n / curlSecs;
  // Both sides move the same bytes, so the ratio of speeds is the inverse ratio of times: 0.5 s
  // for curl against 0.4 s for the segments is 1.25.
  state.counters["ratio"] = curlSecs / segSecs;
  state.counters["target_min"] = 0.8;
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakRssKiB()) / 1024.0;
  state.counters["target_max_rss"] = 32;
  state.counters["verify_ms"] = verifyMs / n;
  state.counters["fetched_ms"] = fetchSecs * 1000 / n;  // every byte received
  state.counters["errors"] = errors;
}
// Each repetition is a single download per side. Real time is used because much of the work is
// waiting on the network and on another process.
BENCHMARK(SegmentedVersusCurl)
    ->Arg(4)
    ->Arg(10)
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
