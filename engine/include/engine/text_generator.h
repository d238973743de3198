#pragma once
// The headless font and text generator: deterministic metrics (no rasteriser), four vertices
// per character of the given text (mark-up included), the engine's own rich-text tags hidden
// as zero-area quads, word wrap, vertical truncation, and the laid-out lines and characters.
// A character is one Unicode code point; UTF-8 is decoded once on entry.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/ui_graphics.h"

namespace engine {

struct UiVertex {
  Vector3 position;
  Rgba8 color{255, 255, 255, 255};
  Vector2 uv0;
};

// Decodes UTF-8 into code points; each malformed sequence (overlong, surrogate, out of range,
// truncated) becomes U+FFFD. `malformed` (optional) is set when any was found.
std::u32string DecodeUtf8(std::string_view text, bool* malformed = nullptr);
std::string EncodeUtf8(std::u32string_view text);

struct TextGenerationSettings {
  int32_t fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1;
  bool richText = true;
  TextAnchor textAnchor = TextAnchor::UpperLeft;
  Color color = Color::white;
  Vector2 generationExtents{0, 0};  // the rect's size
  Vector2 pivot{0.5f, 0.5f};        // positions are relative to this point of the rect
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
};

struct UiLineInfo {
  int32_t startCharIdx = 0;
  float height = 0;
  float topY = 0;
};

struct UiCharInfo {
  Vector2 cursorPos;  // left edge and line top
  float charWidth = 0;
};

class TextGenerator {
 public:
  // Sizes above this are clamped (a hostile "<size=...>" cannot make a line astronomically tall).
  static constexpr int32_t kMaxFontSize = 4096;

  // The advance of one character: half the size below U+0250, the size above; bold × 1.1.
  static float Advance(char32_t c, float size, bool bold);
  static float LineHeight(float size, float lineSpacing) { return size * 1.25f * lineSpacing; }

  // Lays out `text` (UTF-8). Returns false only for a text that needed repair (malformed UTF-8),
  // which is still laid out with U+FFFD in place of each bad sequence.
  bool Populate(std::string_view text, const TextGenerationSettings& settings);
  bool Populate(std::u32string_view text, const TextGenerationSettings& settings);

  const std::vector<UiVertex>& verts() const { return verts_; }
  const std::vector<UiLineInfo>& lines() const { return lines_; }
  // One per character of the text, laid out or not (the ones past the last visible line keep
  // a zero cursor).
  const std::vector<UiCharInfo>& characters() const { return chars_; }
  int32_t characterCount() const { return static_cast<int32_t>(chars_.size()); }
  // Characters on the visible lines.
  int32_t characterCountVisible() const { return static_cast<int32_t>(verts_.size() / 4); }
  int32_t lineCount() const { return static_cast<int32_t>(lines_.size()); }
  // The widest line and the height of all lines, before truncation.
  float preferredWidth() const { return preferredWidth_; }
  float preferredHeight() const { return preferredHeight_; }

  // The width the text needs on one line (no wrap), and its height.
  static float PreferredWidth(std::string_view text, const TextGenerationSettings& settings);

 private:
  std::vector<UiVertex> verts_;
  std::vector<UiLineInfo> lines_;
  std::vector<UiCharInfo> chars_;
  float preferredWidth_ = 0;
  float preferredHeight_ = 0;
};

}  // namespace engine
