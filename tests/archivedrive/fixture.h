/*
 * Gives the archive tests their helpers and a fixture that resets the library around each test.
 * Tests build archives with MakeZip or WriteFile below the scratch folder, mount them with Mount
 * and read them back through ReadEntry. The library state and the console are shared by the whole
 * process, which is why SetUp and TearDown both reset the library.
 */
#pragma once
// Shared set-up of the package file system tests: a clean file system per test, a scratch
// folder, and zip fixtures written with minizip's writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/console.h"
#include "packer_lib/zip_writer.h"
#include "platform_archivedrive/archivedrive.h"

namespace archivedrive_test {

namespace fs = std::filesystem;
using archivedrive::Method;

struct Entry {
  std::string name;
  std::string data;
  Method method = Method::Stored;
};

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened reads as an empty string, with no failure reported.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& p, const std::string& bytes) {
  // Creates missing folders, so a test can write "content/config/building" directly. An existing
  // file is replaced.
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes a zip at `path` and answers its bytes.
inline std::string MakeZip(const fs::path& path, const std::vector<Entry>& entries) {
  packer::ZipWriter w;
  std::string error;
  EXPECT_TRUE(w.Open(path, &error)) << error;
  for (const auto& e : entries) EXPECT_TRUE(w.Add(e.name, e.data, e.method, &error)) << error;
  EXPECT_TRUE(w.Close(&error)) << error;
  // Read only after Close, because a zip's central directory is written at the end.
  return ReadFile(path);
}

inline std::string Error() { return ARCHIVEDRIVE_getLastError(); }

// The whole entry as the bundle manager reads it: length, one read, close.
inline std::optional<std::string> ReadEntry(const std::string& name) {
  ARCHIVEDRIVE_File* f = ARCHIVEDRIVE_openRead(name.c_str());
  if (!f) return std::nullopt;
  const int64_t len = ARCHIVEDRIVE_fileLength(f);
  // A negative length counts as 0 here, since the cast would otherwise ask for a huge string.
  std::string data(static_cast<size_t>(len < 0 ? 0 : len), '\0');
  const int64_t got = ARCHIVEDRIVE_read(f, data.data(), 1, static_cast<uint32_t>(data.size()));
  // The file is closed before the results are judged, so a failed or short read does not leave it
  // open.
  EXPECT_EQ(ARCHIVEDRIVE_close(f), 1);
  if (len < 0 || got != len) return std::nullopt;
  return data;
}

// Takes over the list: copies the strings up to the null that ends it, then frees it. A null list
// gives an empty result.
inline std::vector<std::string> TakeList(char** list) {
  std::vector<std::string> out;
  for (char** p = list; p && *p; ++p) out.emplace_back(*p);
  ARCHIVEDRIVE_freeList(list);
  return out;
}

inline int Mount(const fs::path& p, bool append = false, uint32_t offset = 0, uint32_t length = 0,
                 const char* alias = "") {
  return ARCHIVEDRIVE_addToSearchPath(p.c_str(), append ? 1 : 0, offset, length, alias);
}

class ArchiveDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Console::Current().SetEchoToStderr(false);
    ARCHIVEDRIVE_resetForTests();
    const char* base = std::getenv("GC_TEST_TMP");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The suite and test names keep the folders of different tests apart, and a folder left by an
    // interrupted run is removed before use.
    dir_ = fs::path(base ? base : fs::temp_directory_path().string()) /
           (std::string("archivedrive_") + info->test_suite_name() + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // A fatal failure in SetUp makes the test framework skip the test body.
    ASSERT_EQ(ARCHIVEDRIVE_init(""), 1);
  }
  void TearDown() override {
    ARCHIVEDRIVE_resetForTests();
    fs::remove_all(dir_);
    // The console outlives the test, so the echo that SetUp turned off is turned on again.
    engine::Console::Current().SetEchoToStderr(true);
  }
  fs::path Path(const std::string& name) const { return dir_ / name; }

  fs::path dir_;
};

}  // namespace archivedrive_test
