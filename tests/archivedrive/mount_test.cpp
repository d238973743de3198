/*
 * Exercises mounting through the ARCHIVEDRIVE_ calls: which mount answers for a name, how mounts
 * are added, matched and removed, and which names are refused. A typical test writes small
 * archives or folders under the fixture's directory, mounts them, then checks lookups, listings
 * and the text of the last error. Mounts form one ordered list that every lookup walks from the
 * front, so the order of the Mount calls in a test decides its expected values. Most calls answer
 * 1 for success and 0 for failure, while getDirectFile answers 0 for success.
 */
#include "fixture.h"

namespace archivedrive_test {
namespace {

using MountTest = ArchiveDriveTest;

TEST_F(MountTest, LaterFrontMountWinsAndUnmountRevealsTheEarlierOne) {
  MakeZip(Path("a.pkg"), {{"x.txt", "from a"}, {"only_a.txt", "A"}});
  MakeZip(Path("b.pkg"), {{"x.txt", "from b", Method::Deflated}});
  ASSERT_EQ(Mount(Path("a.pkg")), 1) << Error();
  ASSERT_EQ(Mount(Path("b.pkg")), 1) << Error();

  EXPECT_EQ(ReadEntry("x.txt"), "from b");
  EXPECT_EQ(ReadEntry("only_a.txt"), "A");
  EXPECT_STREQ(ARCHIVEDRIVE_getRealDir("x.txt"), Path("b.pkg").c_str());
  // The list comes back in lookup order, not mount order: b.pkg was mounted second and stands
  // first.
  EXPECT_EQ(TakeList(ARCHIVEDRIVE_getSearchPath()),
            (std::vector<std::string>{Path("b.pkg").string(), Path("a.pkg").string()}));

  ASSERT_EQ(ARCHIVEDRIVE_removeFromSearchPath(Path("b.pkg").c_str(), ""), 1) << Error();
  // The same name now has to resolve to a.pkg, so a winner remembered from before the unmount
  // would fail here.
  EXPECT_EQ(ReadEntry("x.txt"), "from a");
  EXPECT_STREQ(ARCHIVEDRIVE_getRealDir("x.txt"), Path("a.pkg").c_str());

  // Mounted again it goes to the front again; appended it goes behind.
  ASSERT_EQ(Mount(Path("b.pkg")), 1);
  EXPECT_EQ(ReadEntry("x.txt"), "from b");
  ASSERT_EQ(ARCHIVEDRIVE_removeFromSearchPath(Path("b.pkg").c_str(), ""), 1);
  ASSERT_EQ(Mount(Path("b.pkg"), /*append=*/true), 1);
  // Appended, b.pkg stands behind a.pkg, so its x.txt is hidden although it was mounted last.
  EXPECT_EQ(ReadEntry("x.txt"), "from a");
}

TEST_F(MountTest, UnmountMatchesPathAndAlias) {
  MakeZip(Path("a.pkg"), {{"x", "1"}});
  ASSERT_EQ(Mount(Path("a.pkg"), false, 0, 0, "main"), 1);
  ASSERT_EQ(Mount(Path("a.pkg")), 1);  // same file, other alias: a second mount
  EXPECT_EQ(TakeList(ARCHIVEDRIVE_getSearchPath()).size(), 2u);
  // The same path and alias again changes nothing.
  ASSERT_EQ(Mount(Path("a.pkg"), false, 0, 0, "main"), 1);
  EXPECT_EQ(TakeList(ARCHIVEDRIVE_getSearchPath()).size(), 2u);

  // The path is mounted twice, but under neither alias asked for, so a matching path alone must
  // not unmount anything.
  EXPECT_EQ(ARCHIVEDRIVE_removeFromSearchPath(Path("a.pkg").c_str(), "other"), 0);
  EXPECT_NE(Error().find("not mounted"), std::string::npos);
  // Another spelling of the same file unmounts it.
  const std::string other = (dir_ / "sub" / ".." / "a.pkg").string();
  // The "sub/.." pair cancels out, so paths have to be compared in normalised form; comparing the
  // strings as passed would miss the mount.
  EXPECT_EQ(ARCHIVEDRIVE_removeFromSearchPath(other.c_str(), "main"), 1) << Error();
  // The "main" mount is already gone, so this call has to take the second one; the empty search
  // path below proves that both went.
  EXPECT_EQ(ARCHIVEDRIVE_removeFromSearchPath(Path("a.pkg").c_str(), ""), 1);
  EXPECT_TRUE(TakeList(ARCHIVEDRIVE_getSearchPath()).empty());
  EXPECT_EQ(ARCHIVEDRIVE_exists("x"), 0);
}

TEST_F(MountTest, MountFailures) {
  MakeZip(Path("a.pkg"), {{"x", "1"}});
  fs::create_directories(Path("d"));
  // offset and length give the byte range to mount, and error is a fragment that the failure's
  // message must contain. The value 1u << 20 is 1,048,576, far more than the one-entry archive
  // holds, so it lies outside the file both as a length and as an offset.
  struct Case {
    const char* what;
    fs::path path;
    uint32_t offset, length;
    const char* error;
  } cases[] = {
      {"missing file", Path("none.pkg"), 0, 0, "cannot mount"},
      {"range past the end", Path("a.pkg"), 0, 1u << 20, "outside"},
      {"offset past the end", Path("a.pkg"), 1u << 20, 0, "outside"},
      {"directory with a range", Path("d"), 4, 4, "byte range of directory"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Mount(c.path, false, c.offset, c.length), 0) << c.what;
    EXPECT_NE(Error().find(c.error), std::string::npos) << c.what << ": " << Error();
  }
  ASSERT_EQ(Mount(Path("a.pkg"), false, 0, 0, "m"), 1);
  // Repeating a mount exactly is accepted, but the same path and alias with another range is
  // refused, because the existing mount would not serve the bytes asked for.
  EXPECT_EQ(Mount(Path("a.pkg"), false, 0, 10, "m"), 0) << "same mount, other range";
  // One mount is left, so none of the refused calls above added anything to the list.
  EXPECT_EQ(TakeList(ARCHIVEDRIVE_getSearchPath()).size(), 1u);
}

TEST_F(MountTest, ByteRangeMountOfAnArchiveInsideABiggerFile) {
  const std::string zip = MakeZip(Path("inner.pkg"), {{"dir/s.txt", "stored bytes"},
                                                     {"d.txt", std::string(5000, 'z'), Method::Deflated}});
  // The byte 0x50 is the letter P, with which zip signatures begin. The 777 bytes shift every
  // position in the archive, so offsets taken from the start of the real file would miss.
  const std::string prefix(777, '\x50');  // looks like nothing in particular
  // PK\x05\x06 is the signature of zip's end record, which readers look for from the end of the
  // data. The decoy is harmless only while the mounted range stops before it.
  const std::string suffix = "PK\x05\x06 trailing junk that is not part of the archive";
  WriteFile(Path("big.bin"), prefix + zip + suffix);
  ASSERT_EQ(Mount(Path("big.bin"), false, static_cast<uint32_t>(prefix.size()),
                  static_cast<uint32_t>(zip.size()), "main"),
            1)
      << Error();
  EXPECT_EQ(ReadEntry("dir/s.txt"), "stored bytes");
  EXPECT_EQ(ReadEntry("d.txt"), std::string(5000, 'z'));

  // The direct-file offset counts from the start of the real file.
  char real[512];
  uint64_t offset = 0;
  // Zero means success here, unlike in the mount calls.
  ASSERT_EQ(ARCHIVEDRIVE_getDirectFile("dir/s.txt", real, sizeof real, &offset), 0);
  EXPECT_EQ(fs::path(real), Path("big.bin"));
  // This works because the entry is stored uncompressed: its 12 content bytes stand in big.bin as
  // they are, at an offset that includes the 777 bytes of prefix.
  EXPECT_EQ(ReadFile(real).substr(offset, 12), "stored bytes");

  // Length 0 reaches to the end of the file: the trailing junk then breaks the archive.
  EXPECT_EQ(Mount(Path("big.bin"), false, static_cast<uint32_t>(prefix.size()), 0, "other"), 0);
}

TEST_F(MountTest, DirectoryMount) {
  WriteFile(Path("root/a.txt"), "top");
  WriteFile(Path("root/sub/b.txt"), "nested");
  // A real file beside the mounted folder gives the escape attempts below something to hit;
  // without it they would fail merely because nothing is there.
  WriteFile(Path("outside.txt"), "secret");
  ASSERT_EQ(Mount(Path("root")), 1) << Error();

  EXPECT_EQ(ReadEntry("a.txt"), "top");
  EXPECT_EQ(ReadEntry("/sub//b.txt"), "nested");
  EXPECT_EQ(ARCHIVEDRIVE_isDirectory("sub"), 1);
  EXPECT_EQ(ARCHIVEDRIVE_isDirectory("a.txt"), 0);
  EXPECT_EQ(ARCHIVEDRIVE_exists("sub/b.txt"), 1);
  // A listing goes one level deep and gives bare names, so the folder appears as "sub" and its
  // file does not appear.
  EXPECT_EQ(TakeList(ARCHIVEDRIVE_enumerateFiles("")), (std::vector<std::string>{"a.txt", "sub"}));
  EXPECT_EQ(TakeList(ARCHIVEDRIVE_enumerateFiles("sub")), (std::vector<std::string>{"b.txt"}));
  EXPECT_STREQ(ARCHIVEDRIVE_getRealDir("sub/b.txt"), Path("root").c_str());

  // Nothing outside the mounted directory can be reached.
  EXPECT_EQ(ARCHIVEDRIVE_exists("../outside.txt"), 0);
  EXPECT_EQ(ARCHIVEDRIVE_openRead("sub/../../outside.txt"), nullptr);
  // The message names the "..", which shows that the name itself was refused and not just looked
  // up without success.
  EXPECT_NE(Error().find(".."), std::string::npos);
  EXPECT_TRUE(TakeList(ARCHIVEDRIVE_enumerateFiles("..")).empty());

  // A file of a directory mount is a real file: offset 0.
  char real[512];
  // Starts at 99 so that the expected 0 can only come from the call.
  uint64_t offset = 99;
  ASSERT_EQ(ARCHIVEDRIVE_getDirectFile("sub/b.txt", real, sizeof real, &offset), 0);
  EXPECT_EQ(fs::path(real), Path("root/sub/b.txt"));
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(ARCHIVEDRIVE_openRead("sub"), nullptr) << "a directory is not a file";
}

TEST_F(MountTest, EnumerationMergesMountsSortedAndDistinct) {
  // Only "empty/" is a top-level folder with an entry of its own; "z" and "deep" exist solely as
  // prefixes of other names and must still count as directories.
  MakeZip(Path("a.pkg"), {{"b.txt", ""}, {"z/1", "1"}, {"empty/", ""}, {"deep/er/", ""}});
  MakeZip(Path("b.pkg"), {{"a.txt", ""}, {"z/2", "2"}, {"b.txt", "again"}});
  WriteFile(Path("d/c.txt"), "c");
  ASSERT_EQ(Mount(Path("a.pkg")), 1);
  ASSERT_EQ(Mount(Path("b.pkg")), 1);
  // Appended last, yet c.txt is expected between b.txt and deep: listings are sorted by name,
  // whatever the mount order.
  ASSERT_EQ(Mount(Path("d"), true), 1);
  EXPECT_EQ(TakeList(ARCHIVEDRIVE_enumerateFiles("")),
            (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "deep", "empty", "z"}));
  EXPECT_EQ(TakeList(ARCHIVEDRIVE_enumerateFiles("deep")), (std::vector<std::string>{"er"}));
  EXPECT_EQ(ARCHIVEDRIVE_isDirectory("deep/er"), 1);
  EXPECT_EQ(TakeList(ARCHIVEDRIVE_enumerateFiles("/z/")), (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(TakeList(ARCHIVEDRIVE_enumerateFiles("none")).empty());
  EXPECT_EQ(ARCHIVEDRIVE_isDirectory("empty"), 1);
  EXPECT_EQ(ARCHIVEDRIVE_isDirectory(""), 1);
  EXPECT_EQ(ARCHIVEDRIVE_exists("z"), 1);
  EXPECT_EQ(ARCHIVEDRIVE_exists("z/3"), 0);
}

TEST_F(MountTest, NonAsciiNamesRoundTripAsUtf8) {
  // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
  // of "es" would be read as part of \xA9.
  const std::string name = "donn\xC3\xA9" "es/\xE5\x9F\x8E.txt";  // données/城.txt
  MakeZip(Path("u.pkg"), {{name, "utf8"}});
  ASSERT_EQ(Mount(Path("u.pkg")), 1) << Error();
  EXPECT_EQ(ReadEntry(name), "utf8");
  EXPECT_EQ(TakeList(ARCHIVEDRIVE_enumerateFiles("donn\xC3\xA9" "es")),
            (std::vector<std::string>{"\xE5\x9F\x8E.txt"}));
  // In UTF-8 the byte E9 opens a three-byte sequence, and the "e" after it cannot continue one.
  EXPECT_EQ(ARCHIVEDRIVE_exists("donn\xE9" "es"), 0) << "Latin-1 bytes are not a name";
  EXPECT_NE(Error().find("UTF-8"), std::string::npos);
}

TEST_F(MountTest, LifecycleAndUninitialisedCalls) {
  MakeZip(Path("a.pkg"), {{"x", "1"}});
  EXPECT_EQ(ARCHIVEDRIVE_isInit(), 1);
  EXPECT_EQ(ARCHIVEDRIVE_init(""), 0) << "already initialised";
  ASSERT_EQ(Mount(Path("a.pkg")), 1);
  // Left open across the deinit below, to show what becomes of a handle whose file system has
  // ended.
  ARCHIVEDRIVE_File* f = ARCHIVEDRIVE_openRead("x");
  ASSERT_NE(f, nullptr);

  ASSERT_EQ(ARCHIVEDRIVE_deinit(), 1);
  EXPECT_EQ(ARCHIVEDRIVE_isInit(), 0);
  // Deinit closed the handle: it is refused, not used.
  char c;
  EXPECT_EQ(ARCHIVEDRIVE_read(f, &c, 1, 1), -1);
  EXPECT_EQ(ARCHIVEDRIVE_close(f), 0);
  EXPECT_NE(Error().find("handle"), std::string::npos);
  EXPECT_EQ(Mount(Path("a.pkg")), 0);
  EXPECT_NE(Error().find("not initialised"), std::string::npos);
  EXPECT_EQ(ARCHIVEDRIVE_exists("x"), 0);
  EXPECT_EQ(ARCHIVEDRIVE_openRead("x"), nullptr);
  EXPECT_TRUE(TakeList(ARCHIVEDRIVE_getSearchPath()).empty());

  ASSERT_EQ(ARCHIVEDRIVE_init(nullptr), 1);
  EXPECT_TRUE(TakeList(ARCHIVEDRIVE_getSearchPath()).empty()) << "every mount went";
}

}  // namespace
}  // namespace archivedrive_test
