/*
 * Damages small zip archives byte by byte and checks that mounting or reading them fails with an
 * error. The helpers find a record by its signature and patch little-endian fields at the offsets
 * of the zip format. Damage to structure or names has to be caught at mount, which leaves the
 * search path empty. Damage to an entry's data, or a file cut after mounting, shows up only when
 * that entry is read.
 */
#include <cstring>

#include "fixture.h"

namespace archivedrive_test {
namespace {

using CorruptArchiveTest = ArchiveDriveTest;

// Starts at the highest byte because zip fields are little-endian: bytes 34 12 read as 0x1234.
// at() throws when an offset lies outside the archive.
uint32_t Get(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b.at(at + static_cast<size_t>(i)));
  return v;
}

void Put(std::string& b, size_t at, int bytes, uint32_t v) {
  // Writes the low byte first, the reverse of Get, and never changes the string's length.
  for (int i = 0; i < bytes; ++i) b.at(at + static_cast<size_t>(i)) = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Offset of the central directory record of `name`.
size_t Central(const std::string& zip, const std::string& name) {
  // A central record has 46 fixed bytes before its name, with the name length at offset 28.
  // Comparing that whole length keeps a name from matching a longer one that begins with it.
  for (size_t at = zip.find("PK\x01\x02"); at != std::string::npos; at = zip.find("PK\x01\x02", at + 1))
    if (zip.compare(at + 46, Get(zip, at + 28, 2), name) == 0) return at;
  ADD_FAILURE() << name << " not found";
  // ADD_FAILURE does not stop the test, so the caller goes on with offset 0.
  return 0;
}
// Offset 42 of the central record holds the position of the entry's local header.
size_t Local(const std::string& zip, const std::string& name) { return Get(zip, Central(zip, name) + 42, 4); }
size_t EndRecord(const std::string& zip) { return zip.rfind("PK\x05\x06"); }

// Covers a stored entry, a deflated one and one in a folder; the damage cases below rely on these
// names and methods.
const std::vector<Entry> kGood = {
    {"a.txt", "hello world"},
    {"b.txt", std::string(2000, 'b') + "tail", Method::Deflated},
    {"dir/c.txt", "c"},
};

TEST_F(CorruptArchiveTest, EveryTruncationIsRejected) {
  const std::string zip = MakeZip(Path("good.pkg"), kGood);
  ASSERT_EQ(Mount(Path("good.pkg")), 1) << Error();
  // The intact archive is unmounted so that the last check can expect an empty search path.
  ASSERT_EQ(ARCHIVEDRIVE_removeFromSearchPath(Path("good.pkg").c_str(), ""), 1);
  // Runs from the empty file up to one byte short of the full archive.
  for (size_t len = 0; len < zip.size(); ++len) {
    WriteFile(Path("cut.pkg"), zip.substr(0, len));
    ASSERT_EQ(Mount(Path("cut.pkg")), 0) << "length " << len;
    ASSERT_FALSE(Error().empty());
  }
  EXPECT_TRUE(TakeList(ARCHIVEDRIVE_getSearchPath()).empty());
}

TEST_F(CorruptArchiveTest, DamagedHeadersAreRejected) {
  const std::string good = MakeZip(Path("good.pkg"), kGood);
  struct Case {
    const char* what;
    void (*damage)(std::string&);
  } cases[] = {
      {"local header signature", [](std::string& z) { z[Local(z, "a.txt")] = 'X'; }},
      {"local header offset past the end", [](std::string& z) { Put(z, Central(z, "a.txt") + 42, 4, 0x7FFFFFF0); }},
      {"local header offset onto another entry", [](std::string& z) {
         // The offset is valid and points to a real header, but that header belongs to another
         // name.
         Put(z, Central(z, "a.txt") + 42, 4, static_cast<uint32_t>(Local(z, "dir/c.txt")));
       }},
      {"central directory offset", [](std::string& z) { Put(z, EndRecord(z) + 16, 4, 3); }},
      {"entry count", [](std::string& z) {
         // The end record holds the entry count twice, for this disk and in total; both change so
         // that they still agree.
         Put(z, EndRecord(z) + 8, 2, 900);
         Put(z, EndRecord(z) + 10, 2, 900);
       }},
      {"stored size beyond the archive", [](std::string& z) {
         // Both sizes change alike in the central and the local header, so the headers agree with
         // each other and only the archive's real length contradicts them.
         for (size_t at : {Central(z, "a.txt") + 20, Central(z, "a.txt") + 24, Local(z, "a.txt") + 18, Local(z, "a.txt") + 22})
           Put(z, at, 4, 0x00FFFFFF);
       }},
      {"stored sizes differ", [](std::string& z) {
         // Only the uncompressed size becomes 5; the compressed size stays 11, and a stored entry
         // needs the two to be equal.
         Put(z, Central(z, "a.txt") + 24, 4, 5);
         Put(z, Local(z, "a.txt") + 22, 4, 5);
       }},
      {"impossible inflated size", [](std::string& z) {
         Put(z, Central(z, "b.txt") + 24, 4, 0xFFFFFFF0);
         Put(z, Local(z, "b.txt") + 22, 4, 0xFFFFFFF0);
       }},
      {"encrypted entry", [](std::string& z) {
         // Bit 0 of the general purpose flags marks an encrypted entry; the other flags are kept.
         Put(z, Central(z, "a.txt") + 8, 2, Get(z, Central(z, "a.txt") + 8, 2) | 1);
         Put(z, Local(z, "a.txt") + 6, 2, Get(z, Local(z, "a.txt") + 6, 2) | 1);
       }},
      {"unknown method", [](std::string& z) {
         // Method 12 is neither stored (0) nor deflated (8), the two methods the fixtures use.
         Put(z, Central(z, "b.txt") + 10, 2, 12);
         Put(z, Local(z, "b.txt") + 8, 2, 12);
       }},
      {"name length past the directory", [](std::string& z) { Put(z, Central(z, "dir/c.txt") + 28, 2, 0xFFFF); }},
  };
  int logged = 0;
  // Counts the rejection messages, to prove below that each case logs exactly one.
  const auto sink = engine::Console::Current().AddSink([&](const engine::ConsoleEntry& e) {
    if (e.channel == engine::Channel::Error && e.text.rfind("[ArchiveDrive] Rejected archive ", 0) == 0) ++logged;
  });
  for (const auto& c : cases) {
    std::string z = good;
    c.damage(z);
    // Guards the case itself: damage that changed no byte would test nothing.
    ASSERT_NE(z, good) << c.what;
    WriteFile(Path("bad.pkg"), z);
    EXPECT_EQ(Mount(Path("bad.pkg")), 0) << c.what;
    EXPECT_NE(Error().find("corrupt"), std::string::npos) << c.what << ": " << Error();
  }
  // The sink refers to the local counter, so it has to go before the test returns.
  engine::Console::Current().RemoveSink(sink);
  EXPECT_EQ(logged, static_cast<int>(std::size(cases)));
  EXPECT_TRUE(TakeList(ARCHIVEDRIVE_getSearchPath()).empty());
}

TEST_F(CorruptArchiveTest, HostileOrMalformedNamesAreRejected) {
  // Besides paths that climb, are absolute or have empty or "." parts, the list holds invalid
  // UTF-8 (C0 AF is an overlong "/"), a control character, a duplicate name and "x" used as both
  // file and folder.
  const std::vector<std::vector<Entry>> cases = {
      {{"../evil.txt", "x"}},       {{"a/../../evil.txt", "x"}}, {{"/etc/passwd", "x"}},
      {{"a\\b.txt", "x"}},          {{"C:/x.txt", "x"}},         {{"a//b.txt", "x"}},
      {{"./a.txt", "x"}},           {{"bad\xFF.txt", "x"}},      {{"over\xC0\xAF.txt", "x"}},
      {{"ctl\x01.txt", "x"}},       {{"x", "1"}, {"x", "2"}},    {{"x", "1"}, {"x/y", "2"}},
      {{"dir/", "data in a directory entry"}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string file = "n" + std::to_string(i) + ".pkg";
    MakeZip(Path(file), cases[i]);
    EXPECT_EQ(Mount(Path(file)), 0) << cases[i][0].name;
    EXPECT_NE(Error().find("corrupt"), std::string::npos) << cases[i][0].name << ": " << Error();
  }
  EXPECT_TRUE(TakeList(ARCHIVEDRIVE_getSearchPath()).empty());
  // This is where "../evil.txt" would land if it were resolved against the scratch folder.
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "evil.txt"));
}

TEST_F(CorruptArchiveTest, DamagedEntryDataFailsTheReadNotTheProcess) {
  std::string z = MakeZip(Path("good.pkg"), kGood);
  // The data follows the local header's 30 fixed bytes, the name (length at 26) and the extra
  // field (length at 28).
  const size_t data = Local(z, "b.txt") + 30 + Get(z, Local(z, "b.txt") + 26, 2) + Get(z, Local(z, "b.txt") + 28, 2);
  {
    std::string bad = z;
    // Inverts six bytes from the third byte of the deflated data on; the headers stay intact, so
    // the mount still succeeds.
    for (size_t i = 0; i < 6; ++i) bad[data + 2 + i] = static_cast<char>(~bad[data + 2 + i]);
    WriteFile(Path("data.pkg"), bad);
  }
  {
    std::string bad = z;
    // The checksum changes alike in both headers, so they agree and only the unpacked data can
    // show the mismatch.
    const uint32_t crc = Get(bad, Central(bad, "b.txt") + 16, 4) ^ 0x1;
    Put(bad, Central(bad, "b.txt") + 16, 4, crc);
    Put(bad, Local(bad, "b.txt") + 14, 4, crc);
    WriteFile(Path("crc.pkg"), bad);
  }
  for (const char* file : {"data.pkg", "crc.pkg"}) {
    SCOPED_TRACE(file);
    ASSERT_EQ(Mount(Path(file)), 1) << Error();
    EXPECT_EQ(ReadEntry("a.txt"), "hello world") << "other entries stay readable";
    ARCHIVEDRIVE_File* f = ARCHIVEDRIVE_openRead("b.txt");
    ASSERT_NE(f, nullptr) << Error();
    // The buffer is larger than the entry's 2004 bytes, so the read covers the whole entry, as a
    // checksum over all of it needs.
    std::string buf(3000, '\0');
    EXPECT_EQ(ARCHIVEDRIVE_read(f, buf.data(), 1, static_cast<uint32_t>(buf.size())), -1);
    EXPECT_FALSE(Error().empty());
    EXPECT_EQ(ARCHIVEDRIVE_read(f, buf.data(), 1, 10), -1) << "stays failed";
    EXPECT_EQ(ARCHIVEDRIVE_close(f), 1);
    ASSERT_EQ(ARCHIVEDRIVE_removeFromSearchPath(Path(file).c_str(), ""), 1);
  }
}

TEST_F(CorruptArchiveTest, ArchiveTruncatedAfterMountFailsReads) {
  const std::string z = MakeZip(Path("p.pkg"), {{"big", std::string(100000, 'x')}});
  ASSERT_EQ(Mount(Path("p.pkg")), 1);
  // The 5000 bytes left still hold the local header and the start of the stored data, so opening
  // works and the read runs out of bytes.
  fs::resize_file(Path("p.pkg"), 5000);
  ARCHIVEDRIVE_File* f = ARCHIVEDRIVE_openRead("big");
  ASSERT_NE(f, nullptr);
  std::string buf(100000, '\0');
  EXPECT_EQ(ARCHIVEDRIVE_read(f, buf.data(), 1, 100000), -1);
  EXPECT_NE(Error().find("truncated"), std::string::npos) << Error();
  EXPECT_EQ(ARCHIVEDRIVE_close(f), 1);
}

}  // namespace
}  // namespace archivedrive_test
