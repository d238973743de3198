/*
 * Checks rich-text markup from raw text to finished vertices. ParseIcons swaps icon tags for
 * invisible quad placeholders, TextInterpreter turns material tags into closed character ranges,
 * and ApplyTags uses those ranges to recolour or add vertices and to emit underline bars and click
 * events. Ranges count UTF-32 characters of the whole string, tags included, so the string that is
 * laid out must be the one that is parsed. The scanners below the parsers are compared with
 * regular expressions on random near-tags, and a last test checks that huge input stays bounded.
 */
#include "ui/rich_text_markup.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

namespace Tolvane {
namespace {

using engine::DecodeUtf8;
using engine::EncodeUtf8;

// Decoding first makes an index count characters and not UTF-8 bytes.
std::u32string U(const std::string& s) { return DecodeUtf8(s); }

// A span is half open: end is one past its last character.
std::string Sub(const std::u32string& s, markup::Span sp) {
  return EncodeUtf8(std::u32string_view(s).substr(sp.begin, sp.end - sp.begin));
}

TEST(RichTextMarkup, IconTagsBecomePlaceholders) {
  std::vector<IconInfo> icons;
  std::vector<RichTextEvent> events;
  ParseIcons(U("<icon name=a/>"), 32, icons, events);
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].name, "a");
  EXPECT_EQ(icons[0].type, "");
  // A missing event or args stays an empty optional, whereas a missing type is an empty string.
  EXPECT_FALSE(icons[0].e.has_value());
  EXPECT_FALSE(icons[0].args.has_value());

  // The same vectors are passed again and hold one icon afterwards, so a parse replaces earlier
  // results and does not append to them.
  const auto parsed = ParseIcons(U("<icon name=a type=b event=c args=d/>"), 32, icons, events);
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].type, "b");
  EXPECT_EQ(icons[0].e, "c");
  EXPECT_EQ(icons[0].args, "d");
  EXPECT_EQ(events[0].name, "c");
  // The fully transparent colour hides the quad, which only reserves room for the icon.
  EXPECT_EQ(EncodeUtf8(parsed), "<color=#00000000><quad size=32 x=32 y=32 width=32 height=32/></color>");

  ParseIcons(U("x<icon name=a/>y<icon name=b/>"), 32, icons, events);
  ASSERT_EQ(icons.size(), 2u);
  // vert is four times the character index of the placeholder in the parsed text. The first
  // follows "x", at index 1. The placeholder is 69 characters long, so after it and "y" the second
  // starts at 1 + 69 + 1 = 71, and 71 * 4 = 284.
  EXPECT_EQ(icons[0].vert, 4);
  EXPECT_EQ(icons[1].vert, 284);  // the first placeholder's growth counts
  EXPECT_EQ(icons[0].size, engine::Vector2(32, 32));
}

TEST(RichTextMarkup, MaterialRanges) {
  // want lists ranges in the order they close, with both ends inclusive. "<material=shadow>" takes
  // indices 0 to 16, so "ab" is 17 to 18. In the nested case the underline closes first with only
  // "b" at 39, while the outline runs from 18 to 50 because the inner tags' own characters count.
  struct Case { const char* text; std::vector<std::pair<TagType, std::pair<int, int>>> want; };
  const Case cases[] = {
      {"<material=shadow>ab</material>", {{TagType::Shadow, {17, 18}}}},
      {"<material=shadow></material>", {}},          // an empty range
      {"<material=blur>x</material>", {}},           // an unknown kind
      {"<material=#ff0000>x</material>", {}},        // a colour
      {"</material>x", {}},                          // a closing tag with nothing open
      {"<material=outline>a<material=underline>b</material></material>",
       {{TagType::Underline, {39, 39}}, {TagType::Outline, {18, 50}}}},
      {"<material=gradient>ab", {}},                 // never closed
  };
  for (const auto& c : cases) {
    TextInterpreter ti;
    ti.Parse(U(c.text));
    std::vector<std::pair<TagType, std::pair<int, int>>> got;
    for (const auto& t : ti.close) got.push_back({t->type(), {t->start, t->end}});
    EXPECT_EQ(got, c.want) << c.text;
  }
}

TEST(RichTextMarkup, AttributesApply) {
  TextInterpreter ti;
  ti.Parse(U("<material=shadow c=#ff0000 x=abc y=2.5>ab</material><material=underline c=red h=3 event=go args=1,2>c</material>"));
  ASSERT_EQ(ti.close.size(), 2u);
  const auto& s = static_cast<const Shadow&>(*ti.close[0]);
  EXPECT_EQ(s.c, engine::Color(1, 0, 0, 1));
  // The bad value counts as 0 and does not fall back to the default, which shifts a shadow by 1.
  EXPECT_EQ(s.x, 0);  // not a number
  EXPECT_EQ(s.y, 2.5f);
  const auto& u = static_cast<const Underline&>(*ti.close[1]);
  EXPECT_EQ(u.h, 3);
  EXPECT_EQ(u.e, "go");
  EXPECT_EQ(u.args, "1,2");
  // The whole value must be a finite number that fits: trailing letters, a doubled sign, nan, inf
  // and overflow all give 0.
  for (const char* bad : {"", "nan", "inf", "1e99", "1x", "--1"}) EXPECT_EQ(ParseNumberAttribute(bad), 0) << bad;
}

// The scanners find what the patterns find, on a corpus of near-tags.
TEST(RichTextMarkup, ScannersMatchThePatterns) {
  const std::regex iconReg(R"(<icon name=([^>\s]+)([^>]*)/>)");
  // A value runs to the next whitespace, so it may itself contain "=", "/" or ">".
  const std::regex itemReg(R"((\w+)=([^\s]+))");
  // The slash may be missing or repeated, so opening tags, "</material>" and "<//material>" all
  // match.
  const std::regex tagReg(R"(</*material[^>]*>)");
  const std::regex openReg(R"(<material=([^>\s]+)([^>]*)>)");
  // Joined at random, these pieces give whole tags, cut-off tags and tags inside tags. They are
  // all ASCII, so the byte-based patterns and the UTF-32 scanners see the same characters.
  const std::vector<std::string> pieces = {"<icon name=", "<material=", "</material>", "<//material", "/>", ">", "<",
                                           " ", "a", "=", "/", "x=1", "type=b", "\t", "shadow", "material"};
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 rng(108);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int n = 1 + static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) text += pieces[rng() % pieces.size()];
    const std::u32string u = U(text);

    std::vector<std::string> want, got;
    for (std::sregex_iterator it(text.begin(), text.end(), iconReg), e; it != e; ++it)
      want.push_back((*it)[0].str() + "|" + (*it)[1].str() + "|" + (*it)[2].str());
    for (const auto& m : markup::FindIconTags(u)) got.push_back(Sub(u, m.whole) + "|" + Sub(u, m.name) + "|" + Sub(u, m.attributes));
    ASSERT_EQ(got, want) << text;

    want.clear(), got.clear();
    for (std::sregex_iterator it(text.begin(), text.end(), itemReg), e; it != e; ++it)
      want.push_back((*it)[1].str() + "|" + (*it)[2].str());
    for (const auto& m : markup::FindItems(u)) got.push_back(Sub(u, m.key) + "|" + Sub(u, m.value));
    ASSERT_EQ(got, want) << text;

    want.clear(), got.clear();
    for (std::sregex_iterator it(text.begin(), text.end(), tagReg), e; it != e; ++it) want.push_back((*it)[0].str());
    for (const auto& m : markup::FindMaterialTags(u)) got.push_back(Sub(u, m));
    ASSERT_EQ(got, want) << text;

    std::smatch sm;
    const bool found = std::regex_search(text, sm, openReg);
    const auto mine = markup::MatchMaterialOpen(u);
    ASSERT_EQ(mine.has_value(), found) << text;
    // The captures and the optional hold values only after a match.
    if (found) {
      ASSERT_EQ(Sub(u, mine->first), sm[1].str()) << text;
      ASSERT_EQ(Sub(u, mine->second), sm[2].str()) << text;
    }
  }
}

// plain is the vertex count before the effects, so vertices from that index on are the ones the
// tags added.
struct Laid {
  std::vector<engine::UiVertex> verts;
  std::vector<UnderlineInfo> underlines;
  std::vector<RichTextEvent> events;
  size_t plain = 0;
};

// Lays out and parses one and the same string, so character i owns vertices 4 * i to 4 * i + 3. At
// this font size each letter advances by 5, which the widths in the underline test rely on.
Laid Lay(const std::string& text, float width = 1000, engine::Color textColor = engine::Color::white) {
  engine::TextGenerator g;
  engine::TextGenerationSettings s;
  s.fontSize = 10;
  s.generationExtents = {width, 1000};
  s.pivot = {0, 1};
  const std::u32string u = U(text);
  g.Populate(std::u32string_view(u), s);
  TextInterpreter ti;
  ti.Parse(u);
  Laid out;
  out.verts = g.verts();
  // Must be taken before ApplyTags, which appends to the same vector.
  out.plain = out.verts.size();
  EffectContext cx;
  cx.fontSize = 10;
  cx.textColor = textColor;
  cx.rectSize = {width, 1000};
  cx.pivot = {0.5f, 0.5f};
  ApplyTags(out.verts, ti.close, cx, out.underlines, out.events);
  return out;
}

TEST(RichTextMarkup, EffectsAddVertices) {
  const Laid shadow = Lay("<material=shadow>ab</material>");
  // Two characters of four vertices are copied once. The originals at index 17 turn into the
  // shadow, and the appended copies carry the text, so it draws on top.
  EXPECT_EQ(shadow.verts.size() - shadow.plain, 8u);
  EXPECT_EQ(shadow.verts[4 * 17].color, engine::Rgba8(0, 0, 0, 255));  // the shadow in place
  EXPECT_FLOAT_EQ(shadow.verts[4 * 17].position.x, shadow.verts[shadow.plain].position.x + 1);
  const Laid outline = Lay("<material=outline>ab</material>");
  // Five extra copies of two characters: 5 * 2 * 4 = 40.
  EXPECT_EQ(outline.verts.size() - outline.plain, 40u);
  const std::string flatText = "<material=gradient x=0 y=0 from=#ff0000 to=#0000ff>ab</material>";
  // The index just after the opening tag is that of "a", the first character in the range.
  const size_t a = flatText.find('>') + 1;
  const Laid flat = Lay(flatText);
  for (size_t k = 4 * a; k < 4 * (a + 2); ++k) EXPECT_EQ(flat.verts[k].color, engine::Rgba8(255, 0, 0, 255)) << k;
  const std::string downText = "<material=gradient from=#ff0000 to=#0000ff>ab</material>";
  const size_t d = downText.find('>') + 1;
  const Laid down = Lay(downText);
  EXPECT_EQ(down.verts[4 * d].color, engine::Rgba8(255, 0, 0, 255));      // top
  // Vertex 0 of a character is at its top and vertex 3 at its bottom; without x and y the gradient
  // runs downwards.
  EXPECT_EQ(down.verts[4 * d + 3].color, engine::Rgba8(0, 0, 255, 255));  // bottom
}

TEST(RichTextMarkup, UnderlineBarsPerLine) {
  // "aaaa bbbb" wraps after the blank at width 30: two bars, two click rectangles.
  const Laid wrapped = Lay("<material=underline event=go>aaaa bbbb</material>", 30);
  // Six letters of 5 fit in 30, so the nine characters break at the blank. The first bar covers
  // "aaaa " with 5 * 5 = 25 and the second "bbbb" with 4 * 5 = 20.
  ASSERT_EQ(wrapped.underlines.size(), 2u);
  ASSERT_EQ(wrapped.events.size(), 2u);
  EXPECT_FLOAT_EQ(wrapped.underlines[0].size.x, 25);  // through the blank that ends the first line
  EXPECT_FLOAT_EQ(wrapped.underlines[1].size.x, 20);
  EXPECT_EQ(wrapped.events[1].name, "go");
  // A range whose last character starts a new line gives that character a bar of its own.
  const Laid lastOnNewLine = Lay("<material=underline>aaaaab</material>", 25);
  ASSERT_EQ(lastOnNewLine.underlines.size(), 2u);
  EXPECT_FLOAT_EQ(lastOnNewLine.underlines[1].size.x, 5);
  // No event: no click rectangle. Exactly white takes the text's colour.
  const Laid white = Lay("<material=underline c=#FFFFFFFF>ab</material>", 1000, engine::Color(0, 1, 0, 1));
  ASSERT_EQ(white.underlines.size(), 1u);
  EXPECT_TRUE(white.events.empty());
  EXPECT_EQ(white.underlines[0].color, engine::Color(0, 1, 0, 1));
}

TEST(RichTextMarkup, HostileTextStaysDefined) {
  std::vector<IconInfo> icons;
  std::vector<RichTextEvent> events;
  const std::string many = std::string(50000, '<') + std::string(50000, '>');
  ParseIcons(U(many), 32, icons, events);
  EXPECT_TRUE(icons.empty());
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<material=shadow>";
  deep += "x";
  for (int i = 0; i < 20000; ++i) deep += "</material>";
  TextInterpreter ti;
  ti.Parse(U(deep));
  // Parsing keeps every nested range; the limit applies only when effects are added.
  EXPECT_EQ(ti.close.size(), 20000u);
  engine::TextGenerator g;
  engine::TextGenerationSettings s;
  // Huge extents keep wrapping and clipping out of the layout.
  s.generationExtents = {1e9f, 1e9f};
  const std::u32string u = U(deep);
  g.Populate(std::u32string_view(u), s);
  auto verts = g.verts();
  std::vector<UnderlineInfo> bars;
  // The innermost range is one character, and each one further out adds 17 + 11 = 28. Over 20000
  // ranges that sums to about 5.6 billion characters, so ApplyTags stops at its limit and returns
  // false.
  EXPECT_FALSE(ApplyTags(verts, ti.close, {}, bars, events));  // bounded, not billions of copies
  EXPECT_LE(verts.size(), g.verts().size() + static_cast<size_t>(kMaxEffectWork));
}

}  // namespace
}  // namespace Tolvane
