// The development resource sync against a local server on 127.0.0.1: conditional requests with
// the weak tag, 304 answers, stored modification times, refused names and failing answers.
#include <gtest/gtest.h>

#include <httplib.h>

#include <cinttypes>
#include <map>
#include <mutex>
#include <thread>

#include "fixture.h"
#include "resources/resource_debug_helper.h"

namespace resources_test {
namespace {

using Tolvane::ResourceDebugHelper;

// Lowercase hex without leading zeros. Tags are compared as text, so padding or capitals here
// would make equal values differ.
std::string Hex(uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%" PRIx64, v);
  return buf;
}

// Serves /PC/main/<path> with a weak tag of (length, modification time) and answers 304 when
// the request's tag matches.
class DevServer {
 public:
  // One served file. The tag is worked out from these two values at each request, so replacing the
  // entry is enough to change it.
  struct File {
    std::string body;
    int64_t mtime;
  };
  struct Request {
    std::string path;
    std::string ifNoneMatch;
  };

  DevServer() {
    // The handler runs on the server's threads while the test calls Put and requests(), hence the
    // lock for the whole answer.
    server_.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      // Recorded before any branch, so 304 and 404 answers count as requests too. A missing header
      // reads as an empty string.
      requests_.push_back({req.path, req.get_header_value("If-None-Match")});
      // Answers with a good body but a tag that lacks the length and time pair. A client that
      // stored the body before checking the tag would overwrite its cached file.
      if (req.path == "/PC/main/notag") {
        res.set_header("ETag", "W/\"abc\"");
        res.set_content("x", "application/octet-stream");
        return;
      }
      auto it = files_.find(req.path);
      if (it == files_.end()) {
        res.status = 404;
        res.set_content("no such file", "text/plain");
        return;
      }
      // A body of 10 bytes with time 1700000123456 gives W/"a-18bcfe74a40".
      std::string tag = "W/\"" + Hex(it->second.body.size()) + "-" + Hex(static_cast<uint64_t>(it->second.mtime)) + "\"";
      res.set_header("ETag", tag);
      if (req.get_header_value("If-None-Match") == tag) {
        res.status = 304;
        return;
      }
      res.set_content(it->second.body, "application/octet-stream");
    });
    // The port is chosen and bound before the thread starts, so port_ is fixed by the time
    // address() can be called. The constructor then waits until the server is running, so that
    // neither a request nor stop() can come too early.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~DevServer() {
    // Stopping makes listen_after_bind return, which lets the join finish. Without the join,
    // destroying a running std::thread would end the process.
    server_.stop();
    thread_.join();
  }
  void Put(const std::string& path, std::string body, int64_t mtime) {
    std::lock_guard lock(mutex_);
    // Putting the same path again replaces body and time together under the lock, so no answer
    // mixes old and new.
    files_["/PC/main/" + path] = {std::move(body), mtime};
  }
  std::vector<Request> requests() {
    // Hands out a copy, which the test can read without the lock while the server goes on.
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // Guards files_ and requests_, which the server's threads share with the test.
  std::mutex mutex_;
  std::map<std::string, File> files_;
  std::vector<Request> requests_;
};

class DebugSyncTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // Initialize leaves the sync off when this folder is missing, so it must exist before any test
    // turns the sync on.
    fs::create_directories(world().app().temporaryCachePath);
  }
  // Built with the fixture, so each test gets its own port, no files and an empty request list.
  DevServer server;
};

TEST_F(DebugSyncTest, AFileIsFetchedOnceThenAnsweredWith304UntilItChanges) {
  ResourceDebugHelper::Initialize(server.address(), true, false);
  ASSERT_TRUE(ResourceDebugHelper::DebugVFS());
  EXPECT_EQ(ResourceDebugHelper::Server(), "http://" + server.address() + "/");
  const fs::path cache = dataDir() / "cache" / "DebugCacheVFS" / "PC" / "main";
  EXPECT_EQ(ResourceDebugHelper::VFSCacheDir(), cache.string());
  server.Put("ui/login", "first body", 1700000123456);

  std::string local = ResourceDebugHelper::SyncVFS("ui/login");
  EXPECT_EQ(local, (cache / "ui/login").string());
  EXPECT_EQ(ReadFile(local), "first body");
  EXPECT_EQ(ResourceDebugHelper::ReadModificationTime(local), 1700000123456);

  // The server answers 304 here, with no body, so the file and its stored time must both stay as
  // they were.
  ResourceDebugHelper::SyncVFS("ui/login");
  EXPECT_EQ(ReadFile(local), "first body");
  EXPECT_EQ(ResourceDebugHelper::ReadModificationTime(local), 1700000123456);

  server.Put("ui/login", "second, longer body", 1700000999001);
  ResourceDebugHelper::SyncVFS("ui/login");
  EXPECT_EQ(ReadFile(local), "second, longer body");
  EXPECT_EQ(ResourceDebugHelper::ReadModificationTime(local), 1700000999001);
  // The temporary file beside the target must be gone once the new body is in place.
  EXPECT_FALSE(fs::exists(local + ".tmp"));

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].path, "/PC/main/ui/login");
  EXPECT_EQ(requests[0].ifNoneMatch, "") << "nothing cached yet";
  EXPECT_EQ(requests[1].ifNoneMatch, "W/\"a-18bcfe74a40\"");
  // The third request still carries the first tag: it describes the cached copy, which is the old
  // body until the answer arrives. The server's new tag differs, so it sends the full file.
  EXPECT_EQ(requests[2].ifNoneMatch, "W/\"a-18bcfe74a40\"");
  EXPECT_EQ(console().Count(Channel::Exception), 0) << console().Dump();
}

TEST_F(DebugSyncTest, FailingAnswersNeverReplaceTheCachedFile) {
  ResourceDebugHelper::Initialize(server.address(), true, false);
  const fs::path cache = dataDir() / "cache" / "DebugCacheVFS" / "PC" / "main";
  struct Case {
    const char* path;
    const char* reason;
  } cases[] = {{"notag", "Malformed ETag"}, {"missing", "status 404"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    console().Clear();
    fs::create_directories(cache);
    std::ofstream(cache / c.path) << "good cached bytes";
    // The path of the cached file comes back even though the sync failed, so a caller goes on with
    // the old bytes.
    EXPECT_EQ(ResourceDebugHelper::SyncVFS(c.path), (cache / c.path).string());
    // One exception is logged for each attempt. The count is exact only because the console is
    // cleared for each case.
    EXPECT_EQ(console().Count(Channel::Exception), ResourceDebugHelper::kMaxRetry);
    EXPECT_TRUE(console().Has(Channel::Exception, c.reason)) << console().Dump();
    EXPECT_EQ(ReadFile(cache / c.path), "good cached bytes");
  }
}

TEST_F(DebugSyncTest, NamesThatCouldLeaveTheCacheAreRefused) {
  ResourceDebugHelper::Initialize(server.address(), true, true);
  // A climb at the start, a climb in the middle, an absolute path and a backslash. Each gives an
  // empty path, and the empty request list below shows that the refusal comes before anything is
  // sent.
  for (const char* name : {"../escape", "ui/../../x", "/abs", "a\\b"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ResourceDebugHelper::SyncAssets(name), "");
  }
  EXPECT_TRUE(server.requests().empty());
  EXPECT_TRUE(console().Has(Channel::Error, "[ResourceDebugHelper] Refused to sync"));
}

TEST_F(DebugSyncTest, AMissingScratchFolderLeavesTheSyncOff) {
  // Undoes the set-up's folder. Both switches are on, so only the missing folder can keep the sync
  // off.
  fs::remove_all(world().app().temporaryCachePath);
  ResourceDebugHelper::Initialize(server.address(), true, true);
  EXPECT_FALSE(ResourceDebugHelper::DebugVFS());
  EXPECT_TRUE(console().Has(Channel::Error, "[ResourceDebugHelper] Host.scratchFolder not exists"));
}

TEST_F(DebugSyncTest, BothSwitchesOffLeaveTheSyncOff) {
  ResourceDebugHelper::Initialize(server.address(), false, false);
  EXPECT_FALSE(ResourceDebugHelper::DebugVFS());
  EXPECT_FALSE(ResourceDebugHelper::DebugAssets());
  EXPECT_EQ(ResourceDebugHelper::Server(), "");
}

TEST(DebugSyncTimes, ModificationTimesRoundTripThroughTheTimestamps) {
  const char* base = std::getenv("GC_TEST_TMP");
  // This test runs without a world and so without its data folder; the process id keeps parallel
  // runs from sharing a file.
  fs::path file = fs::path(base ? base : fs::temp_directory_path().string()) / ("mtime-" + std::to_string(::getpid()));
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
  // The values sit on and just below multiples of 1000, such as 999 and 1000, where rounding or
  // cutting off the last three digits would show.
  for (int64_t t : {int64_t{0}, int64_t{999}, int64_t{1000}, int64_t{1700000000000}, int64_t{1700000123456},
                    int64_t{1699999999999}}) {
    ASSERT_TRUE(ResourceDebugHelper::StoreModificationTime(file, t));
    EXPECT_EQ(ResourceDebugHelper::ReadModificationTime(file), t);
    EXPECT_EQ(ReadFile(file), "x");  // reading the file (which may touch its access time) changes nothing
    EXPECT_EQ(ResourceDebugHelper::ReadModificationTime(file), t);
  }
  fs::remove(file);
}

TEST_F(DebugSyncTest, TheBundleManagerTakesItsPackageFromTheServer) {
  // The manifest is itself a bundle named main, so it is asked for as /PC/main/main: first the
  // folder, then the bundle.
  server.Put("main", AsText(engine::testing::ManifestBundle({{"ui/login", "", {}}})), 1700000000000);
  server.Put("ui/login", AsText(TextBundle("ui/login", "ui/login", "from the server")), 1700000000500);
  // The sync must be on before the manager starts, because the manager then takes the sync's cache
  // folder as its package path.
  ResourceDebugHelper::Initialize(server.address(), true, false);
  ResourceManager::Initialize();
  EXPECT_EQ(ResourceManager::PackagePath(), ResourceDebugHelper::VFSCacheDir());
  EXPECT_EQ(TextOf(ResourceManager::LoadAsset("ui/login", AssetKind::Text)), "from the server");
  auto requests = server.requests();
  // The manifest and the one bundle are each fetched once; the whole load costs two requests.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/PC/main/main");
  EXPECT_EQ(requests[1].path, "/PC/main/ui/login");
  EXPECT_EQ(console().Count(Channel::Error), 0) << console().Dump();
}

}  // namespace
}  // namespace resources_test
