#pragma once
// Bitmap fonts: glyphs cut from one atlas texture, each with its rectangle, its offset from the
// pen and its advance, and the font's size and line height. A font asset is a ".font.json":
//   {"texture": "fightwhitefont_glyphs", "size": 16, "lineHeight": 18,
//    "glyphs": [{"char": "0", "rect": [0, 0, 10, 14], "offset": [1, 0], "advance": 12}, ...]}
// Rectangles are texture pixels, origin bottom left (as for sprites); the offset (optional, 0 0)
// places the glyph's lower left corner from the pen on the baseline; "char" is one character
// (UTF-8). Every glyph must lie inside the texture, and no character may be listed twice.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector4.h"
#include "engine/resources.h"
#include "engine/texture.h"

namespace engine {

class Font final : public Asset {
 public:
  // Sizes, line heights and advances beyond this are a broken file.
  static constexpr float kMaxMetric = 4096;

  struct Glyph {
    char32_t code = 0;
    Rect rect;        // texture pixels
    Vector2 offset;   // lower left corner from the pen
    float advance = 0;
    Vector4 uv;       // the rect over the texture's size: xMin, yMin, xMax, yMax
  };
  // One glyph laid out on a line: where it goes (from the line's start, baseline at y 0) and
  // what part of the texture it shows.
  struct Quad {
    char32_t code = 0;
    Rect rect;
    Vector4 uv;
  };

  AssetKind kind() const override { return AssetKind::Font; }
  AssetRef<Texture2D> texture;
  float fontSize = 0;
  float lineHeight = 0;

  // Null when the font lacks the character.
  const Glyph* Find(char32_t code) const;
  const std::vector<Glyph>& glyphs() const { return glyphs_; }

  // Lays `text` (UTF-8) out on one line from the pen at x 0, every metric times `scale`: one
  // quad per character the font has, appended to `quads` (optional). Characters the font lacks
  // take no room and are counted in `missing` (optional). Returns the line's width.
  float Layout(std::string_view text, float scale, std::vector<Quad>* quads, int* missing = nullptr) const;

  // Glyphs in any order; they are kept sorted by character. Used by the reader and by tests.
  void SetGlyphs(std::vector<Glyph> glyphs);

 private:
  std::vector<Glyph> glyphs_;                // sorted by code
  std::array<int16_t, 128> ascii_{};         // index + 1 into glyphs_ for the ASCII range
};

// Resolves the atlas texture by asset name (the bundle's, then the built-in resources).
// A ".font.json" text; null with `error` naming `file` and the field
// ("fightwhitefont.font.json: glyphs[3].rect: leaves the texture").
std::shared_ptr<Font> FontFromJson(std::string_view file, std::string_view text, const TextureResolver& textures,
                                   std::string* error);

class BuiltinResources;
// ".font.json" bitmap fonts.
void RegisterFontLoaders(BuiltinResources& resources);

}  // namespace engine
