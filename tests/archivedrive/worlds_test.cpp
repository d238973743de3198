// Each world has its own package file system: two worlds on two threads mount, read and end
// their own, a worker serving a world reads that world's mounts, and a world's end closes its
// files and removes its mounts without touching the other's.
#include <barrier>
#include <thread>

#include "engine/world.h"
#include "fixture.h"

namespace archivedrive_test {
namespace {

using WorldsTest = ArchiveDriveTest;

engine::World::Options Quiet() {
  engine::World::Options o;
  o.echoConsole = false;
  return o;
}

// What one world's thread saw while the other world lived beside it.
struct Seen {
  std::optional<std::string> own, others;
  std::vector<std::string> searchPath;
  std::optional<std::string> fromWorker;   // its own entry, read by a worker serving it
  bool workerInitialised = false;
  int workerInitAgain = -1;                // the worker's init: refused, this world already runs one
  bool unservedSeesIt = true;              // a thread serving neither world
  int initAgain = -1;
};

void Walk(const fs::path& zip, const std::string& own, const std::string& other, std::barrier<>& both,
          engine::World*& mine, Seen& out) {
  engine::World world(Quiet());
  mine = &world;
  EXPECT_EQ(ARCHIVEDRIVE_init(""), 1);
  out.initAgain = ARCHIVEDRIVE_init("");
  EXPECT_EQ(Mount(zip), 1) << Error();
  // Both have mounted before either reads.
  both.arrive_and_wait();
  out.own = ReadEntry(own);
  out.others = ReadEntry(other);
  out.searchPath = TakeList(ARCHIVEDRIVE_getSearchPath());
  std::thread worker([&] {
    engine::World::ThreadScope serve(&world);
    out.workerInitialised = ARCHIVEDRIVE_isInit() != 0;
    out.fromWorker = ReadEntry(own);
    out.workerInitAgain = ARCHIVEDRIVE_init("");
  });
  worker.join();
  std::thread unserved([&] { out.unservedSeesIt = ARCHIVEDRIVE_exists(own.c_str()) != 0; });
  unserved.join();
  // Neither ends while the other still reads.
  both.arrive_and_wait();
}

TEST_F(WorldsTest, TwoWorldsOnTwoThreadsKeepTheirMountsApart) {
  MakeZip(Path("east.zip"), {{"east.txt", "sunrise"}});
  MakeZip(Path("west.zip"), {{"west.txt", "sunset"}});
  // The test thread runs no world: its own file system (started by the fixture) stays empty.
  Seen east, west;
  engine::World* eastWorld = nullptr;
  engine::World* westWorld = nullptr;
  std::barrier<> both(2);
  std::thread a(Walk, Path("east.zip"), "east.txt", "west.txt", std::ref(both), std::ref(eastWorld), std::ref(east));
  std::thread b(Walk, Path("west.zip"), "west.txt", "east.txt", std::ref(both), std::ref(westWorld), std::ref(west));
  a.join();
  b.join();

  struct Case {
    const char* name;
    const Seen* seen;
    const char* text;
    const char* zip;
  };
  for (const Case& c : {Case{"east", &east, "sunrise", "east.zip"}, Case{"west", &west, "sunset", "west.zip"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.seen->initAgain, 0);
    EXPECT_EQ(c.seen->own, std::optional<std::string>(c.text));
    EXPECT_EQ(c.seen->others, std::nullopt);
    EXPECT_EQ(c.seen->searchPath, std::vector<std::string>{Path(c.zip).string()});
    EXPECT_TRUE(c.seen->workerInitialised);
    EXPECT_EQ(c.seen->fromWorker, std::optional<std::string>(c.text));
    EXPECT_EQ(c.seen->workerInitAgain, 0);
    // With two worlds live, a thread that serves neither has the file system of no world.
    EXPECT_FALSE(c.seen->unservedSeesIt);
  }
  EXPECT_TRUE(TakeList(ARCHIVEDRIVE_getSearchPath()).empty());
  EXPECT_EQ(ARCHIVEDRIVE_exists("east.txt"), 0);
}

TEST_F(WorldsTest, AWorldsEndClosesItsFilesAndRemovesItsMounts) {
  MakeZip(Path("a.zip"), {{"a.txt", "alpha"}});
  ASSERT_EQ(Mount(Path("a.zip")), 1);  // the file system of no world
  ARCHIVEDRIVE_File* open = nullptr;
  ARCHIVEDRIVE_File* outside = ARCHIVEDRIVE_openRead("a.txt");
  ASSERT_NE(outside, nullptr);
  {
    engine::World world(Quiet());
    // A new world starts without a file system: the one of no world is not its own.
    EXPECT_EQ(ARCHIVEDRIVE_isInit(), 0);
    EXPECT_EQ(ARCHIVEDRIVE_exists("a.txt"), 0);
    EXPECT_EQ(Mount(Path("a.zip")), 0);
    EXPECT_EQ(Error(), "file system is not initialised");
    ASSERT_EQ(ARCHIVEDRIVE_init(""), 1);
    ASSERT_EQ(Mount(Path("a.zip")), 1);
    open = ARCHIVEDRIVE_openRead("a.txt");
    ASSERT_NE(open, nullptr);
    // Handle ids are never shared between file systems, and a handle reads from any thread.
    EXPECT_NE(open, outside);
    int64_t length = -1;
    std::thread([&] { length = ARCHIVEDRIVE_fileLength(outside); }).join();
    EXPECT_EQ(length, 5);
  }
  // Its file was closed with it; the file of no world stays open, its mounts stay.
  EXPECT_EQ(ARCHIVEDRIVE_fileLength(open), -1);
  EXPECT_EQ(Error(), "invalid or closed file handle");
  EXPECT_EQ(ARCHIVEDRIVE_fileLength(outside), 5);
  EXPECT_EQ(ARCHIVEDRIVE_close(outside), 1);
  EXPECT_EQ(ARCHIVEDRIVE_exists("a.txt"), 1);

  // The next world, even at the same address, starts with nothing of the last one's.
  engine::World next(Quiet());
  EXPECT_EQ(ARCHIVEDRIVE_isInit(), 0);
  ASSERT_EQ(ARCHIVEDRIVE_init(""), 1);
  EXPECT_TRUE(TakeList(ARCHIVEDRIVE_getSearchPath()).empty());
}

TEST_F(WorldsTest, AWorkerCannotStartItsWorldsFileSystem) {
  engine::World world(Quiet());
  int started = -1;
  std::string why;
  std::thread([&] {
    engine::World::ThreadScope serve(&world);
    started = ARCHIVEDRIVE_init("");
    why = Error();
  }).join();
  EXPECT_EQ(started, 0);
  EXPECT_EQ(why, "the file system starts on its world's own thread");
  EXPECT_EQ(ARCHIVEDRIVE_isInit(), 0);
  // Its own thread can.
  EXPECT_EQ(ARCHIVEDRIVE_init(""), 1);
}

}  // namespace
}  // namespace archivedrive_test
