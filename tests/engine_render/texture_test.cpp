/*
 * Checks the way from image bytes and JSON text to loaded textures and sprites. The reader tests
 * stay in memory: they write a small PNG or description, spoil one thing at a time and match the
 * error text, which has to name the file and the trouble. The fixture test writes real files into
 * a resources folder before the world exists and loads them by asset name and kind, which also
 * covers how a sprite finds its texture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/resources.h"
#include "engine/texture.h"
#include "engine/world.h"
#include "engine_testing/testing.h"

namespace {

using namespace engine;

// Rows follow each other without padding, four bytes a pixel, and every channel depends on the
// position, so swapped axes or channels show up in a comparison. Pixel (2, 1) is 32, 16, 255, 202.
std::vector<uint8_t> Checker(uint32_t w, uint32_t h) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(x * 16), p[1] = uint8_t(y * 16), p[2] = uint8_t((x + y) & 1 ? 255 : 0), p[3] = uint8_t(200 + x);
    }
  return px;
}

// PNG stores integers high byte first, so the shift runs 24, 16, 8, 0. Nothing here grows the
// vector: four bytes must exist at the offset.
void PutBe32(std::vector<std::byte>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::byte(v >> (24 - 8 * i));
}

TEST(TextureReader, DecodesWhatWasWritten) {
  auto px = Checker(5, 3);
  auto png = WritePng(5, 3, px);
  ASSERT_FALSE(png.empty());
  PngImage img;
  std::string error;
  ASSERT_TRUE(ReadPng("ui/icons.png", png, false, &img, &error)) << error;
  EXPECT_EQ(img.width, 5u);
  EXPECT_EQ(img.height, 3u);
  EXPECT_TRUE(img.rgba.empty()) << "pixels only on request";
  ASSERT_TRUE(ReadPng("ui/icons.png", png, true, &img, &error)) << error;
  EXPECT_EQ(img.rgba, px);
}

TEST(TextureReader, RefusesBrokenFilesNamingThem) {
  const auto good = WritePng(4, 4, Checker(4, 4));
  ASSERT_GT(good.size(), 60u);
  struct Case {
    const char* what;
    std::vector<std::byte> bytes;
    const char* says;
  };
  auto cut = [&](size_t n) { return std::vector<std::byte>(good.begin(), good.begin() + n); };
  auto withSize = [&](uint32_t w, uint32_t h) {
    auto b = good;
    // Width and height sit at bytes 16 and 20: 8 bytes of signature, then 4 of length and 4 of
    // type before the header's data. The header's checksum isn't redone, so the size cases need
    // the size complaint to come ahead of any checksum complaint.
    PutBe32(b, 16, w);
    PutBe32(b, 20, h);
    return b;
  };
  auto trailing = good;
  trailing.push_back(std::byte{0});
  auto badPixels = good;  // the image data's bytes flipped: the header still reads
  size_t idat = 8;
  // Walks the chunks from the first one after the signature. A chunk is 4 bytes of length, 4 of
  // type, the data and 4 of checksum, hence the step of 12 plus the length; the 13-byte header
  // moves it from 8 to 33.
  while (idat + 8 < good.size() && std::memcmp(good.data() + idat + 4, "IDAT", 4) != 0)
    idat += 12 + (size_t(good[idat]) << 24 | size_t(good[idat + 1]) << 16 | size_t(good[idat + 2]) << 8 | size_t(good[idat + 3]));
  ASSERT_LT(idat + 16, good.size());
  for (size_t i = idat + 8; i < idat + 16; ++i) badPixels[i] ^= std::byte{0x5a};
  // The end chunk is 12 bytes with no data: cutting 12 removes exactly it, and cutting 20 also
  // takes 8 bytes from the chunk before. A cut at 20 leaves the header's width but not its height.
  const Case cases[] = {
      {"empty", {}, "bad signature"},
      {"not a png", std::vector<std::byte>(64, std::byte{'x'}), "bad signature"},
      {"cut in the header", cut(20), "truncated PNG"},
      {"cut in the data", cut(good.size() - 20), "truncated PNG"},
      {"no end chunk", cut(good.size() - 12), "truncated PNG"},
      {"bytes after the end", trailing, "after the end chunk"},
      {"too wide", withSize(kMaxTextureSide + 1, 4), "oversized PNG: 8193 x 4"},
      {"too tall", withSize(4, 0x7fffffff), "oversized PNG"},
      {"zero width", withSize(0, 4), "zero width"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PngImage img;
    std::string error;
    EXPECT_FALSE(ReadPng("ui/broken.png", c.bytes, true, &img, &error));
    EXPECT_EQ(error.rfind("ui/broken.png: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // A file whose chunks are whole but whose image data is corrupt passes the size check and
  // fails when its pixels are asked for.
  PngImage img;
  std::string error;
  EXPECT_TRUE(ReadPng("ui/broken.png", badPixels, false, &img, &error)) << error;
  EXPECT_FALSE(ReadPng("ui/broken.png", badPixels, true, &img, &error));
  EXPECT_NE(error.find("ui/broken.png: malformed PNG"), std::string::npos) << error;
}

TEST(SpriteReader, RefusesBadDescriptionsNamingFileAndField) {
  auto tex = Texture2D::Create("ui/icons", 64, 64);
  TextureResolver textures = [&](std::string_view name) { return name == "ui/icons" ? tex : nullptr; };
  struct Case {
    const char* text;
    const char* says;
  };
  // The rect [60,0,8,8] ends at 60 + 8 = 68, past the 64-wide texture; borders of 5 and 5 need 10
  // of the 8 available. 1e300 is beyond a float's range and gets the same message as a missing
  // number.
  const Case cases[] = {
      {"[]", "ui/a.sprite.json: not a JSON object"},
      {R"({"rect":[0,0,8,8]})", "ui/a.sprite.json: texture: expected an asset name"},
      {R"({"texture":"ui/none","rect":[0,0,8,8]})", "texture: no texture \"ui/none\""},
      {R"({"texture":"ui/icons"})", "ui/a.sprite.json: rect: missing"},
      {R"({"texture":"ui/icons","rect":[0,0,8]})", "rect: expected 4 numbers"},
      {R"({"texture":"ui/icons","rect":[60,0,8,8]})", "rect leaves the 64 x 64 texture"},
      {R"({"texture":"ui/icons","rect":[0,0,8,8],"border":[5,0,5,0]})", "border exceeds the rect"},
      {R"({"texture":"ui/icons","rect":[0,0,8,8],"pixelsPerUnit":0})", "pixelsPerUnit must be above 0"},
      {R"({"texture":"ui/icons","rect":[0,0,1e300,8]})", "rect: expected 4 numbers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(SpriteFromJson("ui/a.sprite.json", c.text, textures, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(SpriteListFromJson("ui/b.atlas.json",
                                  R"({"texture":"ui/icons","sprites":[{"name":"a","rect":[0,0,8,8]},{"name":"a","rect":[8,0,8,8]}]})",
                                  textures, &error));
  EXPECT_NE(error.find("ui/b.atlas.json: sprites[1]: name: \"a\" is listed twice"), std::string::npos) << error;
}

class TextureAssetTest : public engine::testing::WorldFixture {
 protected:
  void Configure(World::Options& options) override {
    res_ = dataDir() / "res";
    std::filesystem::create_directories(res_ / "ui");
    auto png = WritePng(32, 16, Checker(32, 16));
    std::ofstream(res_ / "ui/icons.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    std::ofstream(res_ / "ui/cut.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size() / 2);
    std::ofstream(res_ / "ui/gold.sprite.json") << R"({"texture":"ui/icons","rect":[0,0,16,16],"border":[2,2,2,2],"pivot":[0.5,0]})";
    std::ofstream(res_ / "ui/common.atlas.json")
        << R"({"texture":"ui/icons","sprites":[{"name":"a","rect":[0,0,16,16]},{"name":"b","rect":[16,0,16,16]}]})";
    options.resourcesPath = res_;
  }
  std::filesystem::path res_;
};

TEST_F(TextureAssetTest, TexturesSpritesAndListsLoadFromResources) {
  auto tex = world().resources().Load<Texture2D>("ui/icons", AssetKind::Texture);
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 32u);
  EXPECT_EQ(tex->height(), 16u);
  EXPECT_EQ(tex->pixels().size(), 32u * 16 * 4);
  auto sprite = world().resources().Load<Sprite>("ui/gold", AssetKind::Sprite);
  ASSERT_TRUE(sprite);
  // The sprite's texture name goes through the same resources, so it shares the loaded texture
  // instead of holding a second one.
  EXPECT_EQ(sprite->texture.get(), tex.get());
  EXPECT_EQ(sprite->border, Vector4(2, 2, 2, 2));
  EXPECT_EQ(sprite->pivot, Vector2(0.5f, 0));
  auto list = world().resources().Load<SpriteList>("ui/common", AssetKind::SpriteList);
  ASSERT_TRUE(list);
  ASSERT_NE(list->Find("b"), nullptr);
  EXPECT_EQ(list->Find("b")->rect, engine::Rect(16, 0, 16, 16));
  EXPECT_EQ(list->Find("c"), nullptr);
  // The half-length file gives a null result, and the reason goes to the console's error channel,
  // as the call takes no error string.
  EXPECT_FALSE(world().resources().Load<Texture2D>("ui/cut", AssetKind::Texture));
  EXPECT_TRUE(console().Has(Channel::Error, "ui/cut.png: truncated PNG")) << console().Dump();
}

}  // namespace
