#pragma once
// Pictures written as text, which the packer turns into PNG textures ("*.pixels.txt"), so that
// small pieces of art (font glyphs, marks) live in the tree as sources anyone can edit:
//
//   pixels 12 3              width and height
//   . 00000000               one palette line per character: RRGGBB or RRGGBBAA in hex
//   # ffffffff
//   rows                     then exactly `height` rows of `width` palette characters, top first
//   ..##....##..
//   .#..#..#..#.
//   ..##....##..
//
// Palette characters are printable ASCII other than space. Blank lines are not allowed among
// the rows; trailing carriage returns are ignored.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace packer {

// The largest side a picture may have (the engine's texture limit).
inline constexpr uint32_t kMaxPixelTextSide = 8192;

struct PixelPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;  // width × height × 4, rows bottom first (as PNG pictures are kept)
};

// Reads a picture; false with `error` naming `file`, the line and why
// ("font.pixels.txt: line 5: 'x' is not in the palette").
bool ReadPixelText(std::string_view file, std::string_view text, PixelPicture* out, std::string* error);

}  // namespace packer
