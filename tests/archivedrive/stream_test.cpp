/*
 * Exercises file handles: reading, seeking, buffering, writing and appending, and how long a
 * handle lives. Read tests mount an archive or folder, open an entry and compare its bytes with
 * known content; the write test sets a write directory first and checks the result on disk. Read
 * and write calls count whole objects rather than bytes and answer -1 on misuse. The last tests
 * change the mounts while entries are being read, since a handle must not depend on its mount
 * staying in the list.
 */
#include <atomic>
#include <thread>

#include "fixture.h"

namespace archivedrive_test {
namespace {

using StreamTest = ArchiveDriveTest;

// Builds repeatable test bytes. The product alone would repeat every 256 bytes; adding i / 7
// breaks that, so byte 0 is 0 while byte 256 is 36, and a read from the wrong block is noticed.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return s;
}

// Reads `name` in a fixed pattern of seeks and reads, with and without a buffer, and checks
// every byte against the expected content.
void CheckRandomAccess(const std::string& name, const std::string& expected, uint64_t bufsize) {
  SCOPED_TRACE(name + " buffer " + std::to_string(bufsize));
  ARCHIVEDRIVE_File* f = ARCHIVEDRIVE_openRead(name.c_str());
  ASSERT_NE(f, nullptr) << Error();
  ASSERT_EQ(ARCHIVEDRIVE_setBuffer(f, bufsize), 1);
  EXPECT_EQ(ARCHIVEDRIVE_fileLength(f), static_cast<int64_t>(expected.size()));
  // Steps mix continuing (0 to 10, then on from 10), jumping ahead and going back. With 100000
  // bytes, the fourth starts at 99997 and gets 3 of 100, and the sixth gets 50000 of 70000. The
  // content must be at least 50000 bytes long, or substr below throws.
  const struct {
    uint64_t at;
    uint32_t n;
  } steps[] = {{0, 10}, {10, 5000}, {100, 1}, {expected.size() - 3, 100}, {7, 30000}, {50000, 70000}, {1, 2}};
  for (const auto& s : steps) {
    ASSERT_EQ(ARCHIVEDRIVE_seek(f, s.at), 1) << Error();
    EXPECT_EQ(ARCHIVEDRIVE_tell(f), static_cast<int64_t>(s.at));
    std::string got(s.n, '\0');
    const int64_t r = ARCHIVEDRIVE_read(f, got.data(), 1, s.n);
    // substr clips at the end of the content, just as a read must, so its size is also the count
    // expected from the read.
    const std::string want = expected.substr(s.at, s.n);
    ASSERT_EQ(r, static_cast<int64_t>(want.size()));
    got.resize(want.size());
    EXPECT_EQ(got, want) << "at " << s.at;
    EXPECT_EQ(ARCHIVEDRIVE_tell(f), static_cast<int64_t>(s.at + want.size()));
  }
  // At the end: 0, not an error; past the end no seek.
  ASSERT_EQ(ARCHIVEDRIVE_seek(f, expected.size()), 1);
  char c;
  EXPECT_EQ(ARCHIVEDRIVE_read(f, &c, 1, 1), 0);
  EXPECT_EQ(ARCHIVEDRIVE_seek(f, expected.size() + 1), 0);
  EXPECT_EQ(ARCHIVEDRIVE_close(f), 1);
}

TEST_F(StreamTest, ReadsSeeksAndBuffersOverEveryKindOfEntry) {
  const std::string data = Pattern(100000);
  MakeZip(Path("p.pkg"), {{"stored.bin", data}, {"deflated.bin", data, Method::Deflated}});
  WriteFile(Path("dir/real.bin"), data);
  ASSERT_EQ(Mount(Path("p.pkg")), 1) << Error();
  ASSERT_EQ(Mount(Path("dir")), 1) << Error();
  // Twelve runs in all. The largest buffer, 1 MiB, exceeds the whole entry, while 1 byte is
  // smaller than nearly every read.
  for (const char* name : {"stored.bin", "deflated.bin", "real.bin"})
    for (uint64_t buf : {0u, 1u, 4096u, 1u << 20}) CheckRandomAccess(name, data, buf);
}

TEST_F(StreamTest, CountsWholeObjects) {
  MakeZip(Path("p.pkg"), {{"ten", "0123456789"}});
  ASSERT_EQ(Mount(Path("p.pkg")), 1);
  ARCHIVEDRIVE_File* f = ARCHIVEDRIVE_openRead("ten");
  ASSERT_NE(f, nullptr);
  char buf[16] = {};
  // Ten bytes hold two objects of four. The position stops at 8, so the two spare bytes are not
  // lost: too few for another object, they are still there for the byte-wise read.
  EXPECT_EQ(ARCHIVEDRIVE_read(f, buf, 4, 3), 2) << "two whole objects of four bytes";
  EXPECT_EQ(ARCHIVEDRIVE_tell(f), 8);
  EXPECT_EQ(std::string(buf, 8), "01234567");
  EXPECT_EQ(ARCHIVEDRIVE_read(f, buf, 4, 1), 0);
  EXPECT_EQ(ARCHIVEDRIVE_read(f, buf, 1, 4), 2);
  EXPECT_EQ(ARCHIVEDRIVE_read(f, buf, 0, 4), 0);
  EXPECT_EQ(ARCHIVEDRIVE_read(f, nullptr, 1, 4), -1);
  EXPECT_EQ(ARCHIVEDRIVE_write(f, buf, 1, 1), -1) << "a read handle does not write";
  EXPECT_EQ(ARCHIVEDRIVE_setBuffer(f, uint64_t{1} << 40), 0) << "no unbounded buffers";
  EXPECT_EQ(ARCHIVEDRIVE_close(f), 1);
  EXPECT_EQ(ARCHIVEDRIVE_close(f), 0) << "closed twice";
  EXPECT_EQ(ARCHIVEDRIVE_tell(f), -1);
  EXPECT_EQ(ARCHIVEDRIVE_fileLength(nullptr), -1);
}

TEST_F(StreamTest, OpeningMissingEntryFailsWithAMessage) {
  MakeZip(Path("p.pkg"), {{"x", "1"}});
  ASSERT_EQ(Mount(Path("p.pkg")), 1);
  EXPECT_EQ(ARCHIVEDRIVE_openRead("nothing.txt"), nullptr);
  EXPECT_NE(Error().find("nothing.txt"), std::string::npos);
  EXPECT_EQ(ARCHIVEDRIVE_exists("nothing.txt"), 0);
  EXPECT_EQ(ARCHIVEDRIVE_getRealDir("nothing.txt"), nullptr);
}

TEST_F(StreamTest, WriteAndAppendIntoTheWriteDirectory) {
  // Has to run before setWriteDir, as it checks the refusal when no write directory is set.
  EXPECT_EQ(ARCHIVEDRIVE_openWrite("log.txt"), nullptr);
  EXPECT_NE(Error().find("write directory"), std::string::npos);
  fs::create_directories(Path("w/sub"));
  ASSERT_EQ(ARCHIVEDRIVE_setWriteDir(Path("w").c_str()), 1);

  ARCHIVEDRIVE_File* f = ARCHIVEDRIVE_openWrite("sub/log.txt");
  ASSERT_NE(f, nullptr) << Error();
  // Eight bytes hold "abc", which therefore stays out of the file; the next nine bytes bring the
  // total to 12, more than the buffer takes.
  ASSERT_EQ(ARCHIVEDRIVE_setBuffer(f, 8), 1);
  EXPECT_EQ(ARCHIVEDRIVE_write(f, "abc", 1, 3), 3);
  EXPECT_EQ(ARCHIVEDRIVE_tell(f), 3);
  EXPECT_EQ(ReadFile(Path("w/sub/log.txt")), "") << "still buffered";
  // Three objects of three bytes each, so the answer is 3 and not 9.
  EXPECT_EQ(ARCHIVEDRIVE_write(f, "defghijkl", 3, 3), 3);
  EXPECT_EQ(ARCHIVEDRIVE_flush(f), 1);
  EXPECT_EQ(ReadFile(Path("w/sub/log.txt")), "abcdefghijkl");
  EXPECT_EQ(ARCHIVEDRIVE_fileLength(f), 12);
  // Seeking back overwrites in place: only the "b" changes and the length stays 12.
  ASSERT_EQ(ARCHIVEDRIVE_seek(f, 1), 1);
  EXPECT_EQ(ARCHIVEDRIVE_write(f, "B", 1, 1), 1);
  char c;
  EXPECT_EQ(ARCHIVEDRIVE_read(f, &c, 1, 1), -1) << "a write handle does not read";
  ASSERT_EQ(ARCHIVEDRIVE_close(f), 1);
  EXPECT_EQ(ReadFile(Path("w/sub/log.txt")), "aBcdefghijkl");

  f = ARCHIVEDRIVE_openAppend("sub/log.txt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ARCHIVEDRIVE_tell(f), 12);
  EXPECT_EQ(ARCHIVEDRIVE_write(f, "!", 1, 1), 1);
  ASSERT_EQ(ARCHIVEDRIVE_close(f), 1);

  // Written files read back through a directory mount of the write directory.
  ASSERT_EQ(Mount(Path("w")), 1);
  EXPECT_EQ(ReadEntry("sub/log.txt"), "aBcdefghijkl!");

  f = ARCHIVEDRIVE_openWrite("sub/log.txt");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(ARCHIVEDRIVE_close(f), 1);
  EXPECT_EQ(ReadFile(Path("w/sub/log.txt")), "") << "write truncates";

  EXPECT_EQ(ARCHIVEDRIVE_openWrite("../escape.txt"), nullptr);
  EXPECT_FALSE(fs::exists(Path("escape.txt")));
  // Opening for writing does not create missing parent folders.
  EXPECT_EQ(ARCHIVEDRIVE_openWrite("missing/dir/x"), nullptr);
  EXPECT_EQ(ARCHIVEDRIVE_setWriteDir(Path("nope").c_str()), 0);
}

TEST_F(StreamTest, HandlesReadFromSeveralThreadsWhileMountsChange) {
  const std::string data = Pattern(20000);
  MakeZip(Path("p.pkg"), {{"s", data}, {"d", data, Method::Deflated}});
  MakeZip(Path("q.pkg"), {{"other", "o"}});
  ASSERT_EQ(Mount(Path("p.pkg")), 1);
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the thread starts. The rest is
    // captured by reference, which holds only because the threads are joined before those locals
    // go.
    readers.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        auto got = ReadEntry(t % 2 ? "s" : "d");
        if (got != data) ++bad;
        char real[512];
        uint64_t at;
        if (ARCHIVEDRIVE_getDirectFile("s", real, sizeof real, &at) != 0) ++bad;
      }
    });
  }
  // q.pkg keeps entering and leaving at the front of the list while the readers look up names that
  // only p.pkg holds.
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(Mount(Path("q.pkg")), 1);
    EXPECT_EQ(ARCHIVEDRIVE_removeFromSearchPath(Path("q.pkg").c_str(), ""), 1);
  }
  // Joining comes before bad is judged, and a std::thread destroyed while still joinable would end
  // the program.
  for (auto& r : readers) r.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST_F(StreamTest, OpenHandleOutlivesItsMount) {
  MakeZip(Path("p.pkg"), {{"x", "still readable"}});
  ASSERT_EQ(Mount(Path("p.pkg")), 1);
  ARCHIVEDRIVE_File* f = ARCHIVEDRIVE_openRead("x");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(ARCHIVEDRIVE_removeFromSearchPath(Path("p.pkg").c_str(), ""), 1);
  // With both the mount and the file's name gone, the 14 bytes can only come from what the open
  // handle holds.
  fs::remove(Path("p.pkg"));
  std::string buf(14, '\0');
  EXPECT_EQ(ARCHIVEDRIVE_read(f, buf.data(), 1, 14), 14);
  EXPECT_EQ(buf, "still readable");
  EXPECT_EQ(ARCHIVEDRIVE_close(f), 1);
}

}  // namespace
}  // namespace archivedrive_test
