/*
 * Checks how a stored entry is located as a byte range of a real file, so that a reader can open
 * the archive directly. One lookup answers the real path and offset for an entry of a mounted
 * archive; the other finds a package inside an application package without mounting it. The range
 * from the second can be passed to Mount, after which the first gives offsets into the outer file.
 * The tests confirm offsets by reading the real file at that place and comparing bytes.
 */
#include "fixture.h"
#include "packer_lib/packer.h"

namespace archivedrive_test {
namespace {

using DirectFileTest = ArchiveDriveTest;

TEST_F(DirectFileTest, StoredEntryGivesRealPathAndOffsetOfItsBytes) {
  const std::string payload = "EBND\x01\x00 a stored bundle's bytes";
  // The deflated entry in front moves the payload away from the start of the archive, so its
  // offset has to be worked out from the real layout.
  MakeZip(Path("p.pkg"), {{"lead.txt", std::string(300, 'l'), Method::Deflated},
                          {"bundles/ui/main", payload},
                          {"packed.txt", std::string(4000, 'q'), Method::Deflated}});
  ASSERT_EQ(Mount(Path("p.pkg")), 1) << Error();

  char real[1024];
  uint64_t offset = 0;
  ASSERT_EQ(ARCHIVEDRIVE_getDirectFile("bundles/ui/main", real, sizeof real, &offset), ARCHIVEDRIVE_DIRECT_ACCESS)
      << Error();
  EXPECT_EQ(fs::path(real), Path("p.pkg"));
  EXPECT_EQ(ReadFile(real).substr(offset, payload.size()), payload);

  // A deflated entry exists but has no plain bytes to point to, so it gets an answer of its own.
  EXPECT_EQ(ARCHIVEDRIVE_getDirectFile("packed.txt", real, sizeof real, &offset), ARCHIVEDRIVE_COMPRESSED);
  EXPECT_EQ(ARCHIVEDRIVE_getDirectFile("missing", real, sizeof real, &offset), ARCHIVEDRIVE_NOT_EXISTS);
  // A folder is not a file, so it answers the same as a missing name.
  EXPECT_EQ(ARCHIVEDRIVE_getDirectFile("bundles/ui", real, sizeof real, &offset), ARCHIVEDRIVE_NOT_EXISTS);
  // The archive does lie in the scratch folder, yet a name with ".." must not reach it.
  EXPECT_EQ(ARCHIVEDRIVE_getDirectFile("../p.pkg", real, sizeof real, &offset), ARCHIVEDRIVE_NOT_EXISTS);
}

TEST_F(DirectFileTest, TooSmallBufferAnswersTheSizeNeededThenSucceeds) {
  // A real path longer than the bundle manager's first buffer of 256 characters.
  const fs::path deep = Path(std::string(150, 'd')) / std::string(150, 'e') / "p.pkg";
  fs::create_directories(deep.parent_path());
  MakeZip(deep, {{"b", "bytes"}});
  ASSERT_EQ(Mount(deep), 1) << Error();

  std::vector<char> buf(256, 'x');
  // An arbitrary start value, to show that a call that only answers a size leaves the offset
  // alone.
  uint64_t offset = 12345;
  const int32_t needed = ARCHIVEDRIVE_getDirectFile("b", buf.data(), static_cast<int32_t>(buf.size()), &offset);
  // The size counts the terminator: a path of 400 characters would answer 401.
  ASSERT_EQ(needed, static_cast<int32_t>(deep.string().size() + 1));
  EXPECT_EQ(offset, 12345u) << "untouched";
  // A null buffer of size 0 works as a plain size query.
  EXPECT_EQ(ARCHIVEDRIVE_getDirectFile("b", nullptr, 0, &offset), needed);
  // One byte less would hold the path but not its terminator, so the size is answered again.
  EXPECT_EQ(ARCHIVEDRIVE_getDirectFile("b", buf.data(), needed - 1, &offset), needed) << "terminator counts";

  buf.resize(static_cast<size_t>(needed));
  // Exactly the answered size is enough, and 0 now means success rather than a size.
  ASSERT_EQ(ARCHIVEDRIVE_getDirectFile("b", buf.data(), needed, &offset), 0);
  EXPECT_EQ(std::string(buf.data()), deep.string());
  EXPECT_EQ(ReadFile(deep).substr(offset, 5), "bytes");
}

// The built-in package inside the application package: its stored "main.pkg" is mounted in
// place by byte range under "main", and the direct-file offsets point into the application
// package itself.
TEST_F(DirectFileTest, MainPackageInsideApplicationPackage) {
  WriteFile(Path("content/main"), "manifest bundle");
  WriteFile(Path("content/config/building"), "building table");
  WriteFile(Path("other/classes.dex"), std::string(2000, 'c'));
  std::string error;
  // The inner package has to be built first, because the application package takes it as input.
  ASSERT_TRUE(packer::BuildArchive(Path("content"), Path("main.pkg"), {}, &error)) << error;
  ASSERT_TRUE(packer::BuildAppPackage(Path("main.pkg"), Path("app.apk"), Path("other"), &error)) << error;

  uint32_t offset = 0, length = 0;
  ASSERT_EQ(ZIP_get_file_offset_length(Path("app.apk").c_str(), "main.pkg", &offset, &length), 1) << Error();
  EXPECT_EQ(length, fs::file_size(Path("main.pkg")));
  // Equal bytes prove that the package is embedded uncompressed, which mounting it by range
  // depends on.
  EXPECT_EQ(ReadFile(Path("app.apk")).substr(offset, length), ReadFile(Path("main.pkg")));

  // The offset and length found above limit the mount to the inner package.
  ASSERT_EQ(Mount(Path("app.apk"), false, offset, length, "main"), 1) << Error();
  EXPECT_EQ(ReadEntry("config/building"), "building table");
  EXPECT_EQ(ARCHIVEDRIVE_exists("classes.dex"), 0) << "only the built-in package is mounted";

  char real[1024];
  uint64_t at = 0;
  ASSERT_EQ(ARCHIVEDRIVE_getDirectFile("main", real, sizeof real, &at), 0);
  EXPECT_EQ(fs::path(real), Path("app.apk"));
  // The offset counts from the start of the outer file. It is greater than the package's own
  // offset because a local header precedes the entry's data.
  EXPECT_GT(at, offset);
  EXPECT_EQ(ReadFile(real).substr(at, 15), "manifest bundle");
}

// A missing, compressed or empty "main.pkg" is an error (the whole application package must not
// stand in for it); the outputs stay untouched.
TEST_F(DirectFileTest, MainPackageLookupFailures) {
  const std::string pkg = MakeZip(Path("inner.pkg"), {{"x", "1"}});
  MakeZip(Path("missing.apk"), {{"classes.dex", "dex"}});
  MakeZip(Path("compressed.apk"), {{"main.pkg", pkg, Method::Deflated}});
  MakeZip(Path("empty.apk"), {{"main.pkg", ""}});
  // The same file name inside a folder must not match, since the lookup takes the full entry name.
  MakeZip(Path("nested.apk"), {{"assets/main.pkg", pkg}});
  WriteFile(Path("notzip.apk"), "this is not an archive");
  struct Case {
    const char* file;
    const char* error;
  } cases[] = {
      {"missing.apk", "is not in"},     {"compressed.apk", "compressed"}, {"empty.apk", "empty"},
      {"nested.apk", "is not in"},      {"notzip.apk", "corrupt"},        {"absent.apk", "cannot open"},
  };
  for (const auto& c : cases) {
    // Neither start value is 0, so an output that was cleared on failure would be noticed too.
    uint32_t offset = 7, length = 9;
    EXPECT_EQ(ZIP_get_file_offset_length(Path(c.file).c_str(), "main.pkg", &offset, &length), 0) << c.file;
    EXPECT_NE(Error().find(c.error), std::string::npos) << c.file << ": " << Error();
    EXPECT_EQ(offset, 7u) << c.file;
    EXPECT_EQ(length, 9u) << c.file;
  }
  uint32_t o, l;
  // A null archive path has to fail like the other cases, without a crash.
  EXPECT_EQ(ZIP_get_file_offset_length(nullptr, "main.pkg", &o, &l), 0);
}

TEST_F(DirectFileTest, LookupWorksBeforeInit) {
  // The inner MakeZip writes its archive and returns the bytes, which become the stored entry of
  // the outer one.
  MakeZip(Path("app.apk"), {{"main.pkg", MakeZip(Path("m.pkg"), {{"x", "1"}})}});
  // SetUp has already called init, so the reset is repeated here and no new init follows before
  // the lookup.
  ARCHIVEDRIVE_resetForTests();
  uint32_t offset = 0, length = 0;
  EXPECT_EQ(ZIP_get_file_offset_length(Path("app.apk").c_str(), "main.pkg", &offset, &length), 1) << Error();
  EXPECT_GT(length, 0u);
}

}  // namespace
}  // namespace archivedrive_test
