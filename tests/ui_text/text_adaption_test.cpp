/*
 * Checks how text is measured and how a text box and its background are sized from the result.
 * MeasureText turns decoded text into a changed text, line sizes and totals, and TagChar finds the
 * tags and icon sizes inside it. TextAdaption.OnStart joins the two sides: it returns the text to
 * show, sizes its own box and resizes the background by the difference from its first size. The
 * numbers rest on font size 20, where a character measures 10 wide and a line of text 20 high.
 */
#include "ui/text_adaption.h"

#include <gtest/gtest.h>

#include "engine/ui_controls.h"
#include "engine/ui_layout.h"

#include "engine/rect_transform.h"
#include "engine/text_generator.h"
#include "engine/ui_graphics.h"
#include "engine_testing/testing.h"

namespace Tolvane {
namespace {

using engine::DecodeUtf8;

TEST(TextAdaptionMeasure, BreaksBeforeAnOverflowingIconAndKeepsBlanksTogether) {
  const std::string icon = "<icon name=x size=30/>";
  // The 22 letters take 220 of the 230 allowed, and the 30 wide icon would bring the line to 250,
  // so the break has to go in front of the icon.
  const std::u32string text = DecodeUtf8(std::string(22, 'a') + icon + " b c");
  const AdaptionResult r = MeasureText(text, 20, 230, 200, 1);
  // Only the two characters of the break add length. Each blank is swapped one for one with a
  // no-break space.
  ASSERT_EQ(r.text.size(), text.size() + 2);
  EXPECT_EQ(r.text.substr(22, 2), U"\r\n");                   // at the icon's index + 0
  EXPECT_EQ(r.text.substr(24, icon.size()), DecodeUtf8(icon));
  EXPECT_EQ(r.text[24 + icon.size()], U'\u00A0');              // blanks at index + 2
  EXPECT_EQ(r.text[26 + icon.size()], U'\u00A0');
  ASSERT_EQ(r.lines.size(), 2u);
  // Each line's width carries 2 extra: 22 × 10 + 2 = 222 here, and 30 for the icon plus 4 × 10 + 2
  // = 72 on the next line. An icon taller than the text raises its line to 30.
  EXPECT_FLOAT_EQ(r.lines[0].lineWidth, 220 + 2);
  EXPECT_FLOAT_EQ(r.lines[0].lineHeight, 20);
  EXPECT_FLOAT_EQ(r.lines[1].lineWidth, 30 + 40 + 2);
  EXPECT_FLOAT_EQ(r.lines[1].lineHeight, 30);
  EXPECT_FLOAT_EQ(r.totalHeight, (20 + 30) * 1.15f);
}

TEST(TextAdaptionMeasure, LinesAndTotals) {
  // The width and height are the expected totals: the widest counted line at 10 per character plus
  // 2, and 20 × 1.15 = 23 for each counted line. In the fourth case the second line passes the
  // limit of 30, so the 12 letters of the third still make a line but leave the totals at 22 and
  // 46.
  struct Case { const char* text; float maxHeight; float spacing; size_t lines; float width; float height; };
  const Case cases[] = {
      {"ab\ncd", 200, 1, 2, 22, 46},
      {"ab\n", 200, 1, 2, 22, 46},                  // the last line is 2 wide
      {"ab\ncd", 200, 2, 2, 22, 69},                // spacing adds the previous line's height
      {"a\nbb\ncccccccccccc", 30, 1, 3, 22, 46},  // the line that passes the height counts, later ones do not widen
      {"<color=#f00>ab</color>", 200, 1, 1, 22, 23},  // tags measure nothing
  };
  for (const auto& c : cases) {
    const AdaptionResult r = MeasureText(DecodeUtf8(c.text), 20, 230, c.maxHeight, c.spacing);
    EXPECT_EQ(r.lines.size(), c.lines) << c.text;
    EXPECT_FLOAT_EQ(r.totalWidth, c.width) << c.text;
    EXPECT_FLOAT_EQ(r.totalHeight, c.height) << c.text;
  }
}

TEST(TextAdaptionMeasure, IconSizes) {
  struct Case { const char* tag; float w, h; };
  const Case cases[] = {
      {"<icon name=a width=10 height=12 size=5/>", 5, 5},  // "size=" wins
      {"<icon name=a width=10 height=12/>", 10, 12},
      {"<icon name=a width=10/>", 0, 0},
      {"<icon name=a size=big/>", 0, 0},  // not a number: 0, logged
      {"<icon name=a/>", 0, 0},
      {"<icon name=a size=1e30/>", 4096, 4096},  // bounded
      {"<icon name=a size=-5/>", 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<CharInfo> tags;
    // The leading x puts the icon at index 1. The opening and closing colour tags are entries of
    // their own, which makes three.
    TextAdaptionIns::TagChar(tags, DecodeUtf8(std::string("x") + c.tag + "<color=#fff>y</color>"));
    ASSERT_EQ(tags.size(), 3u) << c.tag;
    EXPECT_EQ(tags[0].type, CharType::Icon);
    EXPECT_EQ(tags[0].index, 1);
    EXPECT_FLOAT_EQ(tags[0].width, c.w) << c.tag;
    EXPECT_FLOAT_EQ(tags[0].height, c.h) << c.tag;
    EXPECT_EQ(tags[1].type, CharType::Color);
  }
  std::vector<CharInfo> none;
  TextAdaptionIns::TagChar(none, U"plain");
  // Text without tags still gives one entry, and its index of -1 marks that there is no tag.
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].index, -1);
}

class TextAdaptionTest : public engine::testing::WorldFixture {};

TEST_F(TextAdaptionTest, SizesItsBoxAndTheBackground) {
  auto& bg = engine::SceneObject::CreateWithRect("Bg");
  bg.GetComponent<engine::RectTransform>()->SetSizeOnAxis(engine::RectAxis::Horizontal, 50);
  bg.GetComponent<engine::RectTransform>()->SetSizeOnAxis(engine::RectAxis::Vertical, 40);
  auto& o = engine::SceneObject::CreateWithRect("Text");
  o.AddComponent<engine::Text>().fontSize = 20;
  auto& adaption = o.AddComponent<TextAdaption>();
  adaption.bgImage = engine::Ref<engine::SceneObject>(&bg);
  // The longest line, "a b", gives 3 × 10 + 2 = 32, and two lines of 23 give 46.
  const std::string shown = adaption.OnStart("a b\ncd");
  EXPECT_EQ(shown, "a\u00A0b\ncd");
  EXPECT_EQ(adaption.totalWidth, 0);  // reset after sizing
  const engine::Vector2 size = o.GetComponent<engine::RectTransform>()->rect().size();
  EXPECT_FLOAT_EQ(size.x, 32);
  EXPECT_FLOAT_EQ(size.y, 46);
  // The background grows by what the text adds over its own first size (100 × 100).
  const engine::Vector2 bgSize = bg.GetComponent<engine::RectTransform>()->rect().size();
  EXPECT_FLOAT_EQ(bgSize.x, 0);  // 50 + 32 - 100 is clamped
  EXPECT_FLOAT_EQ(bgSize.y, 40 + 46 - 100.0f < 0 ? 0 : 40 + 46 - 100.0f);
  // The background is now 0 wide, yet the result is 50 + 202 - 100 = 152, so each call counts from
  // the first sizes and not from the last result. Four breaks make five lines, 5 × 23 = 115, which
  // leaves a height of 55.
  adaption.OnStart(std::string(20, 'a') + "\n\n\n\n");
  const engine::Vector2 grown = bg.GetComponent<engine::RectTransform>()->rect().size();
  EXPECT_FLOAT_EQ(grown.x, 50 + 202 - 100.0f);
  EXPECT_FLOAT_EQ(grown.y, 40 + 5 * 23 - 100.0f);
}

TEST_F(TextAdaptionTest, BoxesWithALayoutElementAreSizedThroughIt) {
  auto& bubble = engine::SceneObject::CreateWithRect("Bubble");
  auto& le = bubble.AddComponent<engine::LayoutElement>();
  le.preferredWidthValue = 120;
  le.preferredHeightValue = 60;
  auto& o = engine::SceneObject::CreateWithRect("Text");
  o.AddComponent<engine::Text>().fontSize = 20;
  auto& self = o.AddComponent<engine::LayoutElement>();
  // These preferred sizes are the text's first size, the 100 that is taken off when the bubble is
  // resized: 120 + 32 - 100 = 52 wide and 60 + 46 - 100 = 6 high.
  self.preferredWidthValue = 100;
  self.preferredHeightValue = 100;
  auto& adaption = o.AddComponent<TextAdaption>();
  adaption.bgImage = engine::Ref<engine::SceneObject>(&bubble);
  const engine::Vector2 rectBefore = bubble.GetComponent<engine::RectTransform>()->rect().size();
  adaption.OnStart("a b\ncd");
  // Base sizes come from the layout elements; the rects are left to the layout.
  EXPECT_FLOAT_EQ(self.preferredWidthValue, 32);
  EXPECT_FLOAT_EQ(self.preferredHeightValue, 46);
  EXPECT_FLOAT_EQ(le.preferredWidthValue, 120 + 32 - 100.0f);
  EXPECT_FLOAT_EQ(le.preferredHeightValue, 60 + 46 - 100.0f);
  EXPECT_EQ(bubble.GetComponent<engine::RectTransform>()->rect().size(), rectBefore);
}

}  // namespace
}  // namespace Tolvane
