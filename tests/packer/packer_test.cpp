/*
 * Runs the packer's commands in process on a small input tree and checks the results with separate
 * readers: archives are mounted through ARCHIVEDRIVE, and bundles go through the engine's index
 * and PNG readers. Each test starts with its own directory and a fresh ARCHIVEDRIVE state. A run
 * returns 0 on success, 1 when the work fails and 2 for a bad command line, and its messages are
 * kept until the next run. An archive has to be mounted before its entries can be read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "engine/bundle_format.h"
#include "engine/console.h"
#include "engine/texture.h"
#include "packer_lib/packer.h"
#include "platform_archivedrive/archivedrive.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so comparing two files means something only
// once the runs that wrote them are known to have succeeded.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The unnamed stream closes at the end of the statement, so the file is complete before the packer
// reads it. An existing file is replaced.
void WriteFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string ReadEntry(const std::string& name) {
  ARCHIVEDRIVE_File* f = ARCHIVEDRIVE_openRead(name.c_str());
  if (!f) return "<missing>";
  std::string data(static_cast<size_t>(ARCHIVEDRIVE_fileLength(f)), '\0');
  ARCHIVEDRIVE_read(f, data.data(), 1, static_cast<uint32_t>(data.size()));
  ARCHIVEDRIVE_close(f);
  return data;
}

// Gives 0 when the entry's bytes can be read straight from the real file and
// ARCHIVEDRIVE_COMPRESSED when it is deflated. The path and offset are thrown away.
int32_t DirectState(const std::string& name) {
  char real[1024];
  uint64_t offset;
  return ARCHIVEDRIVE_getDirectFile(name.c_str(), real, sizeof real, &offset);
}

class PackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Console::Current().SetEchoToStderr(false);
    // Mounts belong to the process, so any left by an earlier test would answer lookups in this
    // one.
    ARCHIVEDRIVE_resetForTests();
    ASSERT_EQ(ARCHIVEDRIVE_init(""), 1);
    const char* base = std::getenv("GC_TEST_TMP");
    dir_ = fs::path(base ? base : fs::temp_directory_path().string()) /
           (std::string("packer_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    WriteFile(dir_ / "in/main", "manifest");
    WriteFile(dir_ / "in/ui/login.bundle", std::string(3000, 'u'));
    WriteFile(dir_ / "in/config/building.txt", std::string(3000, 't'));
    WriteFile(dir_ / "in/\xC3\xA9t\xC3\xA9/x", "utf8");
  }
  void TearDown() override {
    ARCHIVEDRIVE_resetForTests();
    fs::remove_all(dir_);
    engine::Console::Current().SetEchoToStderr(true);
  }
  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    return packer::Run(args, out_, err_);
  }
  std::string P(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
  std::ostringstream out_, err_;
};

TEST_F(PackerTest, ArchiveStoresEveryEntryByDefaultAndIsReproducible) {
  ASSERT_EQ(Run({"archive", P("in"), P("a.pkg")}), 0) << err_.str();
  EXPECT_NE(out_.str().find("4 entries, 4 stored, 0 deflated"), std::string::npos) << out_.str();
  ASSERT_EQ(ARCHIVEDRIVE_addToSearchPath(P("a.pkg").c_str(), 0, 0, 0, ""), 1) << ARCHIVEDRIVE_getLastError();
  for (const char* name : {"main", "ui/login.bundle", "config/building.txt", "\xC3\xA9t\xC3\xA9/x"}) {
    EXPECT_EQ(ReadEntry(name), ReadFile(dir_ / "in" / name)) << name;
    EXPECT_EQ(DirectState(name), 0) << name;
  }
  ASSERT_EQ(Run({"archive", P("in"), P("b.pkg")}), 0);
  // Packing the same tree twice must give the same bytes, so neither the time of the run nor the
  // order of a directory listing may show in the archive.
  EXPECT_EQ(ReadFile(P("a.pkg")), ReadFile(P("b.pkg")));
  EXPECT_FALSE(fs::exists(P("a.pkg.tmp")));
}

TEST_F(PackerTest, DeflateKeepsStoreGlobsStored) {
  ASSERT_EQ(Run({"archive", P("in"), P("d.pkg"), "--deflate", "--store", "*.bundle", "--store", "main"}), 0)
      << err_.str();
  ASSERT_EQ(ARCHIVEDRIVE_addToSearchPath(P("d.pkg").c_str(), 0, 0, 0, ""), 1);
  EXPECT_EQ(DirectState("ui/login.bundle"), 0);
  EXPECT_EQ(DirectState("main"), 0);
  EXPECT_EQ(DirectState("config/building.txt"), ARCHIVEDRIVE_COMPRESSED);
  EXPECT_EQ(ReadEntry("config/building.txt"), std::string(3000, 't'));
  // The inputs add up to 6012 bytes. With the bundle stored at 3000, the limit holds only if the
  // 3000 equal letters of building.txt shrink and the archive's own records stay small.
  EXPECT_LT(fs::file_size(P("d.pkg")), 4000u);

  ASSERT_EQ(Run({"list", P("d.pkg")}), 0);
  // The deflated size is left open because it depends on the compressor; a stored entry must show
  // the same size twice.
  EXPECT_NE(out_.str().find("deflated 3000 "), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("stored   3000 3000 "), std::string::npos) << out_.str();
}

TEST_F(PackerTest, ApplicationPackageHoldsStoredMainPackage) {
  WriteFile(dir_ / "apk/classes.dex", std::string(500, 'c'));
  ASSERT_EQ(Run({"archive", P("in"), P("main.pkg")}), 0);
  ASSERT_EQ(Run({"apppkg", P("main.pkg"), P("app.apk"), "--with", P("apk")}), 0) << err_.str();
  uint32_t offset = 0, length = 0;
  // main.pkg has to be stored, not deflated, in the outer file: it is mounted in place from its
  // offset and length, with no unpacking. Its own stored entries can then still be read directly.
  ASSERT_EQ(ZIP_get_file_offset_length(P("app.apk").c_str(), "main.pkg", &offset, &length), 1);
  EXPECT_EQ(ReadFile(P("app.apk")).substr(offset, length), ReadFile(P("main.pkg")));
  ASSERT_EQ(ARCHIVEDRIVE_addToSearchPath(P("app.apk").c_str(), 0, offset, length, "main"), 1);
  EXPECT_EQ(ReadEntry("main"), "manifest");
  EXPECT_EQ(DirectState("ui/login.bundle"), 0);

  WriteFile(dir_ / "apk/main.pkg", "clash");
  EXPECT_EQ(Run({"apppkg", P("main.pkg"), P("app2.apk"), "--with", P("apk")}), 1);
  EXPECT_NE(err_.str().find("already holds a main.pkg"), std::string::npos) << err_.str();
  EXPECT_EQ(Run({"apppkg", P("in/main"), P("app3.apk")}), 1) << "not a package archive";
  EXPECT_NE(err_.str().find("is not a package archive"), std::string::npos) << err_.str();
  EXPECT_FALSE(fs::exists(P("app2.apk")));
  EXPECT_FALSE(fs::exists(P("app3.apk")));
}

TEST_F(PackerTest, NamesThePackageFileSystemWouldRefuseAreErrors) {
  // On POSIX systems a backslash is an ordinary character in a file name. The second name ends in
  // a lone E9 byte, which opens a three-byte sequence in UTF-8 and so is not valid by itself.
  for (const std::string bad : {"back\\slash", "latin\xE9"}) {
    // Without this the first bad name would still be there and could be the reason the second run
    // fails.
    fs::remove_all(dir_ / "odd");
    WriteFile(dir_ / "odd" / bad, "x");
    EXPECT_EQ(Run({"archive", P("odd"), P("odd.pkg")}), 1) << bad;
    EXPECT_NE(err_.str().find("entry name"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(P("odd.pkg")));
  }
}

TEST_F(PackerTest, CommandLineErrors) {
  // These stop at the command line: no command, too few paths, or an option without its value. The
  // runs that return 1 further down are well formed and fail on their input instead.
  const std::vector<std::vector<std::string>> usage = {
      {},
      {"bundle"},
      {"archive", P("in")},
      {"archive", P("in"), P("x.pkg"), "--level"},
      {"archive", P("in"), P("x.pkg"), "--store"},
      {"apppkg", P("main.pkg")},
      {"list"},
  };
  for (const auto& args : usage) {
    EXPECT_EQ(Run(args), 2) << (args.empty() ? "" : args[0]);
    EXPECT_NE(err_.str().find("usage: packer"), std::string::npos);
  }
  EXPECT_EQ(Run({"archive", P("none"), P("x.pkg")}), 1);
  EXPECT_EQ(Run({"list", P("in/main")}), 1);
  EXPECT_EQ(Run({"help"}), 0);
  EXPECT_EQ(Run({"--bogus"}), 2);
  EXPECT_NE(err_.str().find("unknown option --bogus"), std::string::npos) << err_.str();
}

TEST_F(PackerTest, PatchListTakesPackageNamesWithOrWithoutTheSuffix) {
  fs::create_directories(dir_ / "cdn");
  ASSERT_EQ(Run({"archive", P("in"), P("cdn/base.pkg")}), 0) << err_.str();
  ASSERT_EQ(Run({"archive", P("in"), P("cdn/extra.pkg")}), 0) << err_.str();
  // One name comes without .pkg and one with it; both have to end up as the full file name, and
  // neither archive may be taken for a patch.
  ASSERT_EQ(Run({"patchlist", P("cdn"), "--package", "base", "--on-demand", "extra.pkg"}), 0) << err_.str();
  const std::string list = ReadFile(dir_ / "cdn/Patches.json");
  EXPECT_NE(list.find("\"Name\": \"base.pkg\""), std::string::npos) << list;
  EXPECT_NE(list.find("\"Name\": \"extra.pkg\""), std::string::npos) << list;
  EXPECT_NE(list.find("\"Patch\": []"), std::string::npos) << "both named archives are packages: " << list;
}

}  // namespace

namespace {

TEST_F(PackerTest, BundlesTexturesAndSpritesAndRefusesABrokenPng) {
  std::vector<uint8_t> px(8 * 4 * 4, 0x80);
  auto png = engine::WritePng(8, 4, px);
  std::string pngText(reinterpret_cast<const char*>(png.data()), png.size());
  WriteFile(dir_ / "ui/icons.png", pngText);
  WriteFile(dir_ / "ui/gold.sprite.json", R"({"texture":"ui/icons","rect":[0,0,4,4]})");
  WriteFile(dir_ / "ui/common.atlas.json", R"({"texture":"ui/icons","sprites":[]})");
  ASSERT_EQ(Run({"bundle", P("ui"), P("ui.bundle"), "--name", "ui"}), 0) << err_.str();
  std::ifstream in(dir_ / "ui.bundle", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  engine::BundleIndex index;
  std::string error;
  ASSERT_TRUE(engine::ReadBundleIndex({reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()}, bytes.size(), &index,
                                      &error))
      << error;
  std::map<std::string, engine::AssetKind> kinds;
  for (const auto& item : index.assets) kinds[item.path] = item.kind;
  EXPECT_EQ(kinds["icons"], engine::AssetKind::Texture);
  EXPECT_EQ(kinds["gold"], engine::AssetKind::Sprite);
  EXPECT_EQ(kinds["common"], engine::AssetKind::SpriteList);

  // The cut takes the closing 12-byte IEND chunk and 18 bytes before it, so the reader runs out of
  // data. The message has to name the source file.
  WriteFile(dir_ / "ui/icons.png", pngText.substr(0, pngText.size() - 30));
  EXPECT_NE(Run({"bundle", P("ui"), P("ui.bundle"), "--name", "ui"}), 0);
  EXPECT_NE(err_.str().find("icons.png: truncated PNG"), std::string::npos) << err_.str();
}

}  // namespace

namespace {

TEST_F(PackerTest, PicturesWrittenAsTextBecomeTexturesBesideTheirFonts) {
  // A palette line gives a character and a colour, where six digits mean full opacity and eight
  // carry the alpha last. The \r checks that a Windows line ending is not taken for a pixel.
  WriteFile(dir_ / "font/digits.pixels.txt", "pixels 3 2\n. 00000000\n# ff000080\nw ffffff\nrows\n#.w\r\nw##\n");
  WriteFile(dir_ / "font/digits.font.json",
            R"({"texture": "digits", "size": 16, "lineHeight": 18, "glyphs": [{"char": "1", "rect": [0, 0, 3, 2], "advance": 4}]})");
  ASSERT_EQ(Run({"bundle", P("font"), P("font.bundle"), "--name", "font/digits"}), 0) << err_.str();
  const std::string bytes = ReadFile(dir_ / "font.bundle");
  engine::BundleIndex index;
  std::string error;
  ASSERT_TRUE(engine::ReadBundleIndex({reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()}, bytes.size(), &index,
                                      &error))
      << error;
  ASSERT_EQ(index.assets.size(), 2u);
  const engine::BundleItem* picture = nullptr;
  for (const auto& item : index.assets)
    if (item.kind == engine::AssetKind::Texture) picture = &item;
    else EXPECT_EQ(item.kind, engine::AssetKind::Font) << item.path;
  ASSERT_NE(picture, nullptr);
  // An item's offset counts from the start of the payload, not of the file, so payloadOffset has
  // to be added.
  std::span<const std::byte> png(reinterpret_cast<const std::byte*>(bytes.data()) + index.payloadOffset + picture->offset,
                                 picture->size);
  engine::PngImage image;
  ASSERT_TRUE(engine::ReadPng("digits.png", png, true, &image, &error)) << error;
  ASSERT_EQ(image.width, 3u);
  ASSERT_EQ(image.height, 2u);
  // Rows are kept bottom first: the text's last row comes first.
  const std::vector<uint8_t> want = {255, 255, 255, 255, 255, 0, 0, 128, 255, 0, 0, 128,
                                     255, 0, 0, 128, 0, 0, 0, 0, 255, 255, 255, 255};
  // The last text row, w##, gives opaque white and twice ff000080, that is 255, 0, 0, 128. Then
  // #.w gives that red, transparent black and white.
  EXPECT_EQ(image.rgba, want);

  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"pixel 3 2\n", "digits.pixels.txt: line 1: expected \"pixels WIDTH HEIGHT\""},
      {"pixels 0 2\n", "digits.pixels.txt: line 1: expected \"pixels WIDTH HEIGHT\" with sides from 1 to 8192"},
      {"pixels 8192 8192\n", "digits.pixels.txt: line 1: the picture is larger than 16,777,216 pixels"},
      {"pixels 2 1\n. 0000\n", "digits.pixels.txt: line 2: expected a palette line \"C RRGGBB\" or \"C RRGGBBAA\""},
      {"pixels 2 1\n. 00000g\n", "digits.pixels.txt: line 2: the colour is not hexadecimal"},
      {"pixels 2 1\n. 000000\n. 000000\n", "digits.pixels.txt: line 3: '.' is in the palette twice"},
      {"pixels 2 1\n. 000000\n", "digits.pixels.txt: line 3: expected a palette line or \"rows\""},
      {"pixels 2 2\n. 000000\nrows\n..\n", "digits.pixels.txt: line 5: expected 2 rows, found 1"},
      {"pixels 2 1\n. 000000\nrows\n...\n", "digits.pixels.txt: line 4: expected a row of 2 pixels, found 3"},
      {"pixels 2 1\n. 000000\nrows\n.x\n", "digits.pixels.txt: line 4: 'x' is not in the palette"},
      {"pixels 2 1\n. 000000\nrows\n..\n..\n", "digits.pixels.txt: line 5: text after the last row"},
  };
  for (const auto& c : cases) {
    WriteFile(dir_ / "font/digits.pixels.txt", c.text);
    err_.str("");
    EXPECT_NE(Run({"bundle", P("font"), P("font.bundle"), "--name", "font/digits"}), 0) << c.text;
    EXPECT_NE(err_.str().find(c.says), std::string::npos) << c.text << " gave: " << err_.str();
  }
}

}  // namespace
