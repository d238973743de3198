/*
 * Checks text layout by filling a generator through Populate and reading back its vertices,
 * characters and lines, then checks the vertex effects on hand-made quads. Expected numbers come
 * from simple metrics: a Latin letter advances half the font size and a line is 1.25 times as
 * tall. Populate may be called again on the same generator, and its results then describe the
 * latest text.
 */
#include "engine/text_generator.h"

#include <gtest/gtest.h>

#include "engine/mesh_modifiers.h"

namespace engine {
namespace {

TextGenerationSettings Settings(float w, float h, int size = 10) {
  TextGenerationSettings s;
  s.fontSize = size;
  s.generationExtents = {w, h};
  s.pivot = {0, 1};  // positions from the top-left corner
  return s;
}

TEST(TextGenerator, FourVerticesPerCharacterWithTagsAsZeroAreaQuads) {
  TextGenerator g;
  const std::string text = "a<color=#ff0000>b</color>";
  g.Populate(text, Settings(500, 100));
  ASSERT_EQ(g.verts().size(), 4u * 25);
  // "b" is red and sits after "a"; the tag's characters have no area.
  const size_t b = 16;
  // Vertices are indexed by source character, tags included: "a" is 0, the opening tag takes 1 to
  // 15, so "b" is 16 and its quad starts at vertex 64.
  EXPECT_EQ(g.verts()[4 * b].color, Rgba8(255, 0, 0, 255));
  EXPECT_FLOAT_EQ(g.verts()[4 * b].position.x, 5);
  EXPECT_FLOAT_EQ(g.verts()[4 * b + 2].position.x, 10);
  for (size_t k = 1; k < 16; ++k) {
    EXPECT_EQ(g.verts()[4 * k].position.x, g.verts()[4 * k + 2].position.x) << k;
    EXPECT_EQ(g.verts()[4 * k].position.y, g.verts()[4 * k + 2].position.y) << k;
  }
  // Corner order: top-left, top-right, bottom-right, bottom-left.
  EXPECT_FLOAT_EQ(g.verts()[0].position.y, 0);
  EXPECT_FLOAT_EQ(g.verts()[1].position.x, 5);
  EXPECT_FLOAT_EQ(g.verts()[2].position.y, -10);
  EXPECT_FLOAT_EQ(g.verts()[3].position.x, 0);
}

TEST(TextGenerator, AdvanceBySizeScriptAndStyle) {
  EXPECT_FLOAT_EQ(TextGenerator::Advance(U'a', 20, false), 10);
  EXPECT_FLOAT_EQ(TextGenerator::Advance(0x4E2D, 20, false), 20);
  // Bold widens a Latin letter by a tenth: 10 becomes 11 here, and 5 becomes 5.5 at size 10 below.
  EXPECT_FLOAT_EQ(TextGenerator::Advance(U'a', 20, true), 11);
  TextGenerator g;
  g.Populate(std::string("<size=40>a</size><b>a</b><quad size=32/>a"), Settings(1000, 100));
  const auto& c = g.characters();
  EXPECT_FLOAT_EQ(c[9].charWidth, 20);                    // sized "a"
  EXPECT_FLOAT_EQ(c[20].charWidth, 5.5f);                 // bold "a"
  EXPECT_FLOAT_EQ(c[25].charWidth, 32);                   // the quad's first character
  EXPECT_FLOAT_EQ(c.back().cursorPos.x, 20 + 5.5f + 32);  // the last "a"
  // The tallest item sets the line height: size 40 outweighs the quad's 32 and the plain size 10,
  // giving 50.
  EXPECT_FLOAT_EQ(g.lines()[0].height, 40 * 1.25f);
}

TEST(TextGenerator, WrapsAtBlanksAndLineFeedsNeverAtNoBreakSpace) {
  struct Case { const char* text; std::vector<int32_t> starts; };
  const Case cases[] = {
      {"aa bb cc", {0, 6}},
      {"aa bb\u00A0cc", {0, 3}},       // the no-break space holds "bb cc" together
      {"aa\nbb", {0, 3}},
      {"abcdefgh", {0, 6}},            // a word longer than the line breaks where it overflows
      {"aa <b>bb</b> cc", {0, 13}},    // tags do not take width
  };
  for (const auto& c : cases) {
    TextGenerator g;
    // Width 30 holds six letters of 5. In "aa bb cc" the first line takes "aa bb " and the next
    // starts at 6. Starts are source indices, so in the tagged case "cc" begins at 13 although
    // just six visible characters precede it.
    g.Populate(std::string(c.text), Settings(30, 1000));
    std::vector<int32_t> starts;
    for (const auto& l : g.lines()) starts.push_back(l.startCharIdx);
    EXPECT_EQ(starts, c.starts) << c.text;
  }
}

TEST(TextGenerator, ALineThatDoesNotFitIsDroppedWhole) {
  TextGenerator g;
  // Two lines need 25 of the 26 available; a third would need 37.5. The line feeds have quads too,
  // which makes six characters.
  g.Populate(std::string("ab\ncd\nef"), Settings(100, 26));  // two lines of 12.5 fit
  EXPECT_EQ(g.lineCount(), 2);
  EXPECT_EQ(g.verts().size(), 4u * 6);  // "ab\n" and "cd\n"
  // The preferred height still counts the dropped third line, so a caller can learn how much room
  // the whole text needs.
  EXPECT_FLOAT_EQ(g.preferredHeight(), 3 * 12.5f);
  g.Populate(std::string("ab"), Settings(100, 5));
  EXPECT_TRUE(g.verts().empty());
  auto s = Settings(100, 5);
  // With Overflow the same 12.5 line is kept in a rect only 5 high.
  s.verticalOverflow = VerticalWrapMode::Overflow;
  g.Populate(std::string("ab"), s);
  EXPECT_EQ(g.verts().size(), 8u);
}

TEST(TextGenerator, AlignmentPlacesLinesInTheRect) {
  auto s = Settings(100, 50);
  s.textAnchor = TextAnchor::MiddleCenter;
  TextGenerator g;
  g.Populate(std::string("ab"), s);
  // "ab" is 10 wide, so centring leaves (100 - 10) / 2 = 45 on the left; vertically the 12.5 line
  // leaves 18.75 above it.
  EXPECT_FLOAT_EQ(g.verts()[0].position.x, 45);
  EXPECT_FLOAT_EQ(g.verts()[0].position.y, -(50 - 12.5f) / 2);
}

TEST(TextGenerator, HostileTextGetsADefinedLayout) {
  TextGenerator g;
  bool malformed = false;
  // A broken sequence becomes one replacement character and decoding resumes at the first byte
  // that cannot belong to it, so "(" survives after the stray lead byte. The cut-off pair at the
  // end gives a single replacement.
  EXPECT_EQ(DecodeUtf8("a\xC3\x28\xE2\x82", &malformed), std::u32string(U"a\uFFFD(\uFFFD"));
  EXPECT_TRUE(malformed);
  // An overlong form and an encoded surrogate are both refused, with one replacement for each
  // sequence, not for each byte.
  EXPECT_EQ(DecodeUtf8("\xC0\xAF\xED\xA0\x80"), std::u32string(U"\uFFFD\uFFFD"));
  // False reports the malformed input, yet the layout is still made: three characters, twelve
  // vertices.
  EXPECT_FALSE(g.Populate(std::string("x\xFFy"), Settings(100, 100)));
  EXPECT_EQ(g.verts().size(), 12u);
  EXPECT_EQ(EncodeUtf8(DecodeUtf8("\xE4\xB8\xAD\xF0\x9F\x98\x80")), "\xE4\xB8\xAD\xF0\x9F\x98\x80");

  // A long run of tag openers that never close must still be laid out in full, at four vertices
  // each.
  const std::string many(100000, '<');
  EXPECT_TRUE(g.Populate(many, Settings(1e9f, 1e9f)));
  EXPECT_EQ(g.verts().size(), 400000u);
  g.Populate(std::string("<size=99999999999>a<size=-3>b<color=#zz>c"), Settings(1e9f, 1e9f));
  EXPECT_EQ(g.characterCount(), 41);
  EXPECT_FLOAT_EQ(g.characters()[0].charWidth, 0.5f * 10);  // a size too long to read is text
  // A readable but huge size is clamped to kMaxFontSize; the tag fills indices 0 to 12, so the
  // letter is at 13.
  g.Populate(std::string("<size=999999>a"), Settings(1e9f, 1e9f));
  EXPECT_FLOAT_EQ(g.characters()[13].charWidth, TextGenerator::kMaxFontSize * 0.5f);
}

TEST(MeshModifiers, ShadowAndOutlineCopyAndMove) {
  std::vector<UiVertex> verts(4);
  for (int i = 0; i < 4; ++i) verts[i] = {{float(i), 0}, Rgba8(255, 255, 255, 128), {}};
  auto shadowed = verts;
  // The shadow copies go in front of the originals in the list, so vertex 1 is a moved copy (1 + 2
  // = 3) and vertex 5 the untouched one. The last argument makes the effect use the vertex alpha.
  Shadow{Color(1, 0, 0, 1), {2, -3}, true}.Modify(shadowed);
  ASSERT_EQ(shadowed.size(), 8u);
  EXPECT_FLOAT_EQ(shadowed[1].position.x, 3);
  EXPECT_FLOAT_EQ(shadowed[1].position.y, -3);
  EXPECT_EQ(shadowed[1].color, Rgba8(255, 0, 0, 128));  // effect alpha × vertex alpha
  EXPECT_EQ(shadowed[5].color, verts[1].color);          // the unchanged copy on top
  EXPECT_FLOAT_EQ(shadowed[5].position.x, 1);

  auto outlined = verts;
  Outline{Color(0, 0, 0, 1), {1, 2}, false}.Modify(outlined);
  ASSERT_EQ(outlined.size(), 20u);
  // Outline makes four copies, one for each sign pair of the distance, then the original: 5 × 4 =
  // 20 vertices. The first vertex lies at the origin, so its copies sit exactly at these offsets.
  const float want[4][2] = {{1, 2}, {1, -2}, {-1, 2}, {-1, -2}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(outlined[4 * k].position.x, want[k][0]) << k;
    EXPECT_FLOAT_EQ(outlined[4 * k].position.y, want[k][1]) << k;
    // Without vertex alpha the effect's own alpha stays at 255 instead of dropping to 128.
    EXPECT_EQ(outlined[4 * k].color, Rgba8(0, 0, 0, 255)) << k;
  }
  EXPECT_EQ(outlined[16].color, verts[0].color);
  EXPECT_FLOAT_EQ(outlined[16].position.x, 0);
}

}  // namespace
}  // namespace engine
