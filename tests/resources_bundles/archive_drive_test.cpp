// The package file system front: precedence, the direct-file query, streams, names, the
// built-in package and its location.
#include <gtest/gtest.h>

#include "fixture.h"
#include "resources/archive_drive.h"

namespace resources_test {
namespace {

using Tolvane::ArchiveDrive;
using Tolvane::ArchiveDriveException;
using Tolvane::ArchiveDriveFileMode;
using Tolvane::ArchiveDriveFileState;
using Tolvane::ArchiveDriveFileStream;

// Reads an entry through the stream in one call, with a buffer of exactly its length; a short read
// fails the test. The bytes are returned unchanged, so a deflated entry must come out unpacked.
std::string ReadAll(const std::string& name) {
  ArchiveDriveFileStream s(name, ArchiveDriveFileMode::Read);
  std::vector<uint8_t> buf(static_cast<size_t>(s.Length()));
  EXPECT_EQ(s.Read(buf, 0, buf.size()), static_cast<int64_t>(buf.size()));
  return {buf.begin(), buf.end()};
}

// Turns an exception into its text so that a test can compare messages. It catches by the standard
// base class, so the type is not checked, and a call that succeeds gives a marker no real message
// is expected to equal.
template <class F>
std::string ThrownBy(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "<nothing thrown>";
}

class ArchiveDriveFrontTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // Runs after the base set-up has reset the file system, so each test begins with an empty
    // search path.
    ArchiveDrive::Initialize();
  }
};

TEST_F(ArchiveDriveFrontTest, TheNewestMountWinsUntilItIsRemoved) {
  fs::path a = Package("a.pkg", {{"x", "from a"}, {"only-a", "a"}});
  fs::path b = Package("b.pkg", {{"x", "from b"}});
  ASSERT_TRUE(ResourceManager::Mount(a.string(), 0, 0, ""));
  ASSERT_TRUE(ResourceManager::Mount(b.string(), 0, 0, ""));
  EXPECT_EQ(ReadAll("x"), "from b");
  EXPECT_EQ(ArchiveDrive::GetRealDir("x"), b.string());
  // The search path lists the newest mount first, which is the order lookups follow: both archives
  // hold x, and b.pkg answers for it.
  EXPECT_EQ(ArchiveDrive::GetSearchPath(), (std::vector<std::string>{b.string(), a.string()}));
  EXPECT_TRUE(ResourceManager::Unmount(b.string(), ""));
  EXPECT_EQ(ReadAll("x"), "from a");
  // The path is no longer mounted, so a second removal reports false instead of passing silently.
  EXPECT_FALSE(ResourceManager::Unmount(b.string(), ""));
  EXPECT_FALSE(ResourceManager::Mount((dataDir() / "missing.pkg").string(), 0, 0, ""));
  EXPECT_TRUE(console().Has(Channel::Error, "[ResourceManager] Failed to mount: " + (dataDir() / "missing.pkg").string()));
}

TEST_F(ArchiveDriveFrontTest, DirectFileAnswersARealPathWhoseBytesAreTheEntry) {
  fs::path deep = dataDir() / "a-folder-with-a-rather-long-name" / "and-another-one";
  fs::create_directories(deep);
  // The 777 bytes in front push the wanted entry away from the start of the archive, so an offset
  // that ignored earlier entries would read the wrong bytes. The third entry is the deflated one.
  fs::path pkg = Package("a-folder-with-a-rather-long-name/and-another-one/p.pkg",
                         {{"lead", std::string(777, 'l')}, {"ui/login", "stored bytes"}, {"zipped", std::string(5000, 'z'), true}});
  ASSERT_TRUE(ResourceManager::Mount(pkg.string(), 0, 0, ""));
  Tolvane::TextBuffer buffer(16);  // shorter than the path: the query grows it once
  uint64_t offset = 0;
  ASSERT_EQ(ArchiveDrive::GetDirectFile("ui/login", buffer, offset), ArchiveDriveFileState::DirectAccess);
  EXPECT_EQ(buffer.ToString(), pkg.string());
  // The capacity ends at exactly the path's length plus one, which shows growth to the size needed
  // and not by repeated doubling.
  EXPECT_EQ(buffer.Capacity(), pkg.string().size() + 1);
  // Reads the archive as a plain file at the reported offset; "stored bytes" is 12 characters
  // long. The offset must therefore point at the entry's data and not at its header.
  EXPECT_EQ(ReadFile(buffer.ToString()).substr(offset, 12), "stored bytes");

  EXPECT_EQ(ArchiveDrive::GetDirectFile("zipped", buffer, offset), ArchiveDriveFileState::Compressed);
  // The buffer still held the path from the query before; an answer without direct access must
  // clear it, or a caller could open a stale path.
  EXPECT_EQ(buffer.Length(), 0u);
  EXPECT_EQ(ArchiveDrive::GetDirectFile("nothing", buffer, offset), ArchiveDriveFileState::NotExists);
  EXPECT_EQ(buffer.Length(), 0u);
  EXPECT_EQ(ReadAll("zipped"), std::string(5000, 'z'));
}

TEST_F(ArchiveDriveFrontTest, StreamFailuresAreExceptionsOfThisLayer) {
  fs::path pkg = Package("p.pkg", {{"data", "0123456789"}});
  ASSERT_TRUE(ResourceManager::Mount(pkg.string(), 0, 0, ""));
  EXPECT_FALSE(ArchiveDrive::Exists("nothing"));
  std::string missing = ThrownBy([] { ArchiveDriveFileStream s("nothing", ArchiveDriveFileMode::Read); });
  EXPECT_NE(missing, "<nothing thrown>");
  EXPECT_FALSE(missing.empty()) << "the component's text";
  // The entry exists, so the refusal can only come from the mode, a value outside those the enum
  // names.
  EXPECT_EQ(ThrownBy([] { ArchiveDriveFileStream s("data", static_cast<ArchiveDriveFileMode>(7)); }),
            "Invalid FileMode specified");

  ArchiveDriveFileStream s("data", ArchiveDriveFileMode::Read, 4096);
  // A refused seek or resize leaves the stream usable: the reads below go on with the same object.
  EXPECT_EQ(ThrownBy([&] { s.Seek(2, Tolvane::SeekOrigin::Current); }), "Only seek origin of \"Begin\" is supported");
  EXPECT_EQ(ThrownBy([&] { s.SetLength(3); }), "SetLength method not supported in ArchiveDriveFileStream objects.");
  s.SetPosition(6);
  EXPECT_EQ(s.Position(), 6);
  std::vector<uint8_t> buf(8, 0);
  // The entry has 10 bytes and the position is 6, so a request for 7 gets the last 4, written to
  // buf[1] through buf[4]. The next read starts at the end and returns 0 without throwing.
  EXPECT_EQ(s.Read(buf, 1, 7), 4) << "short at the end";
  EXPECT_EQ(std::string(buf.begin() + 1, buf.begin() + 5), "6789");
  EXPECT_EQ(s.Read(buf, 0, 8), 0);
  s.Close();
  EXPECT_TRUE(s.Closed());
  s.Close();  // closing twice does nothing
}

TEST_F(ArchiveDriveFrontTest, NamesComeBackAsUtf8) {
  const std::string name = "\xC3\xA9t\xC3\xA9/\xE6\xB5\x8B.txt";  // été/测.txt
  fs::path pkg = Package("u.pkg", {{name, "x"}});
  ASSERT_TRUE(ResourceManager::Mount(pkg.string(), 0, 0, ""));
  // The archive holds a single file entry and no entry for its folder, so the folder is derived
  // from the file's name. Listing gives direct children only, without the parent's path.
  EXPECT_EQ(ArchiveDrive::EnumerateFiles(""), std::vector<std::string>{"\xC3\xA9t\xC3\xA9"});
  EXPECT_EQ(ArchiveDrive::EnumerateFiles("\xC3\xA9t\xC3\xA9"), std::vector<std::string>{"\xE6\xB5\x8B.txt"});
  EXPECT_TRUE(ArchiveDrive::IsDirectory("\xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(ArchiveDrive::GetRealDir(name), pkg.string());
  // An unknown name gives an empty optional, not an empty string.
  EXPECT_FALSE(ArchiveDrive::GetRealDir("nothing").has_value());
}

// ---------------------------------------------------------------------------------------------
// The built-in package

TEST_F(ManagerTest, ASetPackagePathIsMountedWholeAsMain) {
  Start({Manifest({}), Text("hello", "hi")});
  // Offset and size both 0 stand for the whole file; a byte range is only set when the package
  // lies inside another archive.
  EXPECT_EQ(ResourceManager::PackageOffset(), 0u);
  EXPECT_EQ(ResourceManager::PackageSize(), 0u);
  EXPECT_EQ(ArchiveDrive::GetSearchPath(), std::vector<std::string>{(dataDir() / "main.pkg").string()});
  EXPECT_EQ(TextOf(ResourceManager::LoadAsset("hello", AssetKind::Text)), "hi");
  ResourceManager::Initialize();  // a second start changes nothing
  EXPECT_EQ(ArchiveDrive::GetSearchPath().size(), 1u);
}

// The application package as the data path: main.pkg inside it, mounted by byte range.
class AppPackageTest : public ManagerTest {
 protected:
  // Only the path is set here. The archive does not exist until a test calls WriteAppPackage,
  // which has to come before Initialize.
  void Configure(engine::World::Options& o) override { o.app.dataPath = dataDir() / "client.apk"; }
  // Writes the inner package as a file first, then packs its bytes as the main.pkg entry. The
  // inner.pkg file stays in the folder, so a test can compare its size with the mounted range.
  void WriteAppPackage(bool storedMainPkg, bool withMainPkg = true) {
    fs::path inner = Package("inner.pkg", {Manifest({}), Text("hello", "from the app package")});
    std::vector<PackageEntry> entries{{"classes.dex", std::string(3000, 'd'), true}};
    if (withMainPkg) entries.push_back({"main.pkg", ReadFile(inner), !storedMainPkg});
    Package("client.apk", entries);
  }
};

TEST_F(AppPackageTest, TheStoredMainPkgIsMountedInPlace) {
  WriteAppPackage(true);
  ResourceManager::Initialize();
  EXPECT_GT(ResourceManager::PackageOffset(), 0u);
  // The range covers the inner package exactly, with none of the outer archive's headers or
  // neighbouring entries.
  EXPECT_EQ(ResourceManager::PackageSize(), ReadFile(dataDir() / "inner.pkg").size());
  EXPECT_EQ(TextOf(ResourceManager::LoadAsset("hello", AssetKind::Text)), "from the app package");
  EXPECT_EQ(console().Count(Channel::Error), 0) << console().Dump();
}

TEST_F(AppPackageTest, AMissingOrCompressedMainPkgIsAnErrorAndNothingIsMounted) {
  // The first round leaves main.pkg out, the second packs it deflated. A compressed entry has no
  // run of plain bytes in the outer file that could be mounted by range, so both must end in the
  // same error.
  for (bool present : {false, true}) {
    SCOPED_TRACE(present ? "compressed" : "missing");
    WriteAppPackage(false, present);
    console().Clear();
    ResourceManager::Initialize();
    EXPECT_TRUE(console().Has(Channel::Error, "[ResourceManager] No stored main.pkg in the application package"))
        << console().Dump();
    EXPECT_TRUE(ArchiveDrive::GetSearchPath().empty()) << "the whole application package is never mounted as main";
    EXPECT_FALSE(ResourceManager::LoadAsset("hello", AssetKind::Text));
    // Needed before the next round, since Initialize does nothing while the manager is already
    // started.
    ResourceManager::Deinitialize();
  }
}

}  // namespace
}  // namespace resources_test
