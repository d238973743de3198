/*
 * Builds bitmap fonts from JSON and checks layout, error texts and loading from a bundle.
 * FontFromJson gets the texture through a lookup function and returns either a font or null with a
 * message that names file and field. Layout then turns text into quads whose positions are scaled
 * and whose texture coordinates are fractions of the atlas. The bundle test runs the same parsing
 * with a real PNG, where the message goes to the console.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bundle_format.h"
#include "engine/bundles.h"
#include "engine/font.h"
#include "engine/texture.h"
#include "engine/world.h"
#include "engine_testing/testing.h"

namespace {

using namespace engine;

// Glyph rects are in atlas pixels, and the last one ends at 20 + 12 = 32, exactly the atlas width.
// Two glyphs leave out "offset", which then counts as zero.
constexpr const char* kDigits = R"({"texture": "atlas", "size": 16, "lineHeight": 18, "glyphs": [
  {"char": "1", "rect": [0, 0, 8, 14], "offset": [1, 0], "advance": 10},
  {"char": ",", "rect": [8, 0, 4, 14], "advance": 5},
  {"char": "2", "rect": [12, 0, 8, 14], "offset": [1, 2], "advance": 10},
  {"char": "万", "rect": [20, 0, 12, 14], "advance": 14}]})";

// The size matters: the expected texture coordinates below divide by 32 and 16.
std::shared_ptr<Texture2D> Atlas() { return Texture2D::Create("atlas", 32, 16); }

TEST(BitmapFont, LaysOutGlyphsFromItsAtlas) {
  auto atlas = Atlas();
  std::string error;
  // The lookup turns the texture name in the JSON into a texture; null means there is no such
  // texture.
  auto font = FontFromJson("fonts/digits.font.json", kDigits, [&](std::string_view n) { return n == "atlas" ? atlas : nullptr; },
                           &error);
  ASSERT_TRUE(font) << error;
  // The name is the path without its folder and without ".font.json".
  EXPECT_EQ(font->name(), "digits");
  EXPECT_EQ(font->texture.get(), atlas.get());
  EXPECT_EQ(font->fontSize, 16);
  EXPECT_EQ(font->lineHeight, 18);

  std::vector<Font::Quad> quads;
  int missing = 0;
  // "x" and the cut UTF-8 byte are not in the font: they take no room.
  const float width = font->Layout("12,x2万\xE4", 2, &quads, &missing);
  EXPECT_EQ(missing, 2);
  // The width is the sum of the advances times the scale: 49 * 2 = 98.
  EXPECT_FLOAT_EQ(width, 2 * (10 + 10 + 5 + 10 + 14));
  ASSERT_EQ(quads.size(), 5u);
  const char32_t codes[] = {U'1', U'2', U',', U'2', U'万'};
  // Pen positions at scale 2: each advance of 10 adds 20, and the comma's 5 adds 10, which gives
  // 50. The missing "x" leaves no gap before the second "2".
  const float pens[] = {0, 20, 40, 50, 70};
  for (size_t i = 0; i < quads.size(); ++i) {
    SCOPED_TRACE(i);
    const Font::Glyph* g = font->Find(codes[i]);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(quads[i].code, codes[i]);
    // The offset shifts the drawn quad but not the pen, so it does not affect the glyphs that
    // follow.
    EXPECT_FLOAT_EQ(quads[i].rect.x, pens[i] + 2 * g->offset.x);
    EXPECT_FLOAT_EQ(quads[i].rect.y, 2 * g->offset.y);
    EXPECT_FLOAT_EQ(quads[i].rect.width, 2 * g->rect.width);
    EXPECT_FLOAT_EQ(quads[i].rect.height, 2 * g->rect.height);
    EXPECT_FLOAT_EQ(quads[i].uv.x, g->rect.x / 32);
    // uv.x is the near edge and uv.w the far one in y. For a glyph 14 pixels high that is 14 / 16
    // = 0.875, whatever the layout scale.
    EXPECT_FLOAT_EQ(quads[i].uv.w, g->rect.yMax() / 16);
  }
  EXPECT_FLOAT_EQ(font->Find(U'万')->uv.z, 1.0f);
  EXPECT_EQ(font->Find(U'3'), nullptr);
}

TEST(BitmapFont, RefusesBrokenFontsNamingFileAndField) {
  auto atlas = Atlas();
  auto textures = [&](std::string_view n) { return n == "atlas" ? atlas : nullptr; };
  // Wraps glyph text in an otherwise valid font, so a refusal can only come from the glyphs. The
  // text may hold several entries separated by commas.
  auto glyph = [](const char* g) {
    return std::string(R"({"texture": "atlas", "size": 16, "lineHeight": 18, "glyphs": [)") + g + "]}";
  };
  struct Case {
    std::string text;
    const char* says;
  } cases[] = {
      {"[1, 2]", "f.font.json: not a JSON object"},
      {R"({"texture": "atlas", "size": 16, "lineHeight": 18, "glyphs": [)", "f.font.json: not a JSON object"},
      {R"({"size": 16, "lineHeight": 18, "glyphs": []})", "f.font.json: texture: expected an asset name"},
      {R"({"texture": "none", "size": 16, "lineHeight": 18, "glyphs": []})", "f.font.json: texture: no texture \"none\""},
      {R"({"texture": "atlas", "size": "16", "lineHeight": 18, "glyphs": []})", "f.font.json: size: expected a number"},
      {R"({"texture": "atlas", "size": 0, "lineHeight": 18, "glyphs": []})", "f.font.json: size: expected a number from 1 to 4096"},
      {R"({"texture": "atlas", "size": 16, "lineHeight": 1e300, "glyphs": []})",
       "f.font.json: lineHeight: expected a number from 1 to 4096"},
      {R"({"texture": "atlas", "size": 16, "glyphs": []})", "f.font.json: lineHeight: missing"},
      {R"({"texture": "atlas", "size": 16, "lineHeight": 18, "glyphs": []})", "f.font.json: glyphs: expected a list of glyphs"},
      {glyph(R"(3)"), "f.font.json: glyphs[0]: expected an object"},
      {glyph(R"({"char": "12", "rect": [0, 0, 1, 1], "advance": 1})"), "f.font.json: glyphs[0]: char: expected one character"},
      {glyph(R"({"char": "\u00ff", "rect": [0, 0, 1, 1], "advance": 1}, {"char": 7})"),
       "f.font.json: glyphs[1]: char: expected one character"},
      {glyph(R"({"char": "1", "rect": [0, 0, 1], "advance": 1})"), "f.font.json: glyphs[0]: rect: expected 4 numbers"},
      {glyph(R"({"char": "1", "rect": [0, 0, 1, 1]})"), "f.font.json: glyphs[0]: advance: missing"},
      {glyph(R"({"char": "1", "rect": [0, 0, 1, 1], "advance": -1})"),
       "f.font.json: glyphs[0]: advance: expected a number from 0 to 4096"},
      {glyph(R"({"char": "1", "rect": [0, 0, 1, 1], "offset": [1], "advance": 1})"),
       "f.font.json: glyphs[0]: offset: expected 2 numbers"},
      {glyph(R"({"char": "1", "rect": [30, 0, 3, 1], "advance": 1})"),
       "f.font.json: glyphs[0]: rect: leaves the texture \"atlas\" (32 x 16)"},
      {glyph(R"({"char": "1", "rect": [-1, 0, 3, 1], "advance": 1})"),
       "f.font.json: glyphs[0]: rect: leaves the texture \"atlas\" (32 x 16)"},
      {glyph(R"({"char": "1", "rect": [0, 0, 1, 1], "advance": 1}, {"char": "1", "rect": [1, 0, 1, 1], "advance": 1})"),
       "f.font.json: glyphs[1]: char: \"1\" is listed twice"},
  };
  for (const auto& c : cases) {
    // A fresh string for each case, so a message left from the case before cannot pass for this
    // one.
    std::string error;
    EXPECT_EQ(FontFromJson("f.font.json", c.text, textures, &error), nullptr) << c.text;
    EXPECT_EQ(error, c.says) << c.text;
  }
}

class BitmapFontBundle : public engine::testing::WorldFixture {};

TEST_F(BitmapFontBundle, LoadsWithItsAtlasAndLogsABrokenOne) {
  // Four bytes per pixel, 2048 in all.
  std::vector<uint8_t> px(32 * 16 * 4, 0xff);
  const auto png = WritePng(32, 16, px);
  std::string font = kDigits;
  // The 7 is the length of "atlas" with its quotes. Searching with the quotes finds the value as a
  // whole, and the new name must match the texture entry added below.
  font.replace(font.find("\"atlas\""), 7, "\"digits_atlas\"");
  BundleWriter writer("font/digits");
  // The writer takes text, so the PNG bytes are viewed as characters. The length is passed along
  // because binary data may contain zero bytes.
  writer.Add("digits_atlas", AssetKind::Texture, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  writer.Add("digits", AssetKind::Font, font);
  // Valid JSON without "lineHeight": the entry can be stored, and it fails only when loaded.
  writer.Add("broken", AssetKind::Font, R"({"texture": "digits_atlas", "size": 16})");
  auto bundle = world().bundles().OpenBytes(writer.Finish());
  ASSERT_TRUE(bundle);
  auto loaded = bundle->Load<Font>("digits", AssetKind::Font);
  ASSERT_TRUE(loaded);
  // The test never loads the texture itself; the font has to find it in the bundle by name.
  ASSERT_TRUE(loaded->texture);
  EXPECT_EQ(loaded->texture->width(), 32u);
  EXPECT_EQ(loaded->glyphs().size(), 4u);
  // A broken font gives null for itself alone, and the bundle goes on serving other assets.
  EXPECT_EQ(bundle->Load<Font>("broken", AssetKind::Font), nullptr);
  EXPECT_TRUE(console().Has(Channel::Error, "[Font] broken.font.json: lineHeight: missing")) << console().Dump();
}

}  // namespace
