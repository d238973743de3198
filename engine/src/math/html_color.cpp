/*
 * Parses a colour written as a name or as # followed by 3, 4, 6 or 8 hex digits. Both routes end
 * in one 32-bit value with red in the top byte and alpha in the lowest, which FromRgba turns into
 * float channels. On failure the output colour is left untouched.
 */
#include "engine/math/html_color.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine {
namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Named {
  std::string_view name;
  uint32_t rgba;
};
// Names must be lower case here, because the parser lowers its input before comparing. Some
// colours appear under two names, such as grey and gray.
constexpr std::array<Named, 23> kNames{{
    {"red", 0xff0000ff},      {"cyan", 0x00ffffff},      {"blue", 0x0000ffff},   {"darkblue", 0x0000a0ff},
    {"lightblue", 0xadd8e6ff}, {"purple", 0x800080ff},    {"yellow", 0xffff00ff}, {"lime", 0x00ff00ff},
    {"fuchsia", 0xff00ffff},  {"white", 0xffffffff},     {"silver", 0xc0c0c0ff}, {"grey", 0x808080ff},
    {"gray", 0x808080ff},     {"black", 0x000000ff},     {"orange", 0xffa500ff}, {"brown", 0xa52a2aff},
    {"maroon", 0x800000ff},   {"green", 0x008000ff},     {"olive", 0x808000ff},  {"navy", 0x000080ff},
    {"teal", 0x008080ff},     {"aqua", 0x00ffffff},      {"magenta", 0xff00ffff},
}};

Color FromRgba(uint32_t v) {
  // Orange, 0xffa500ff, becomes 1, 165 / 255 (about 0.647), 0 and 1.
  return Color((v >> 24 & 0xff) / 255.0f, (v >> 16 & 0xff) / 255.0f, (v >> 8 & 0xff) / 255.0f, (v & 0xff) / 255.0f);
}

}  // namespace

bool TryParseHtmlColor(std::string_view text, Color& out) {
  if (text.empty()) return false;
  if (text[0] != '#') {
    std::string lower(text);
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const auto& n : kNames)
      if (n.name == lower) {
        out = FromRgba(n.rgba);
        return true;
      }
    return false;
  }
  std::string_view digits = text.substr(1);
  const size_t n = digits.size();
  // The length limit also means that the digits fit in 32 bits.
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  uint32_t v = 0;
  for (char c : digits) {
    int h = Hex(c);
    if (h < 0) return false;
    // Shifts in four bits per digit, so the first digit ends up highest.
    v = v << 4 | static_cast<uint32_t>(h);
  }
  if (n <= 4) {  // one digit per channel: #F80 is #FF8800
    uint32_t wide = 0;
    for (size_t i = 0; i < n; ++i) {
      uint32_t d = v >> (4 * (n - 1 - i)) & 0xf;
      // Repeating the digit maps 0 to 0x00 and f to 0xff, so both ends of the range are kept.
      // #F808 becomes 0xFF880088, with its own alpha.
      wide = wide << 8 | (d << 4 | d);
    }
    v = wide;
  }
  // Forms without alpha become opaque. By now the short form is widened, so both hold 24 bits and
  // the shift makes room for the alpha byte.
  if (n == 3 || n == 6) v = v << 8 | 0xff;
  out = FromRgba(v);
  return true;
}

}  // namespace engine
