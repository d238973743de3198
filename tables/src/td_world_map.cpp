/*
 * Parses a row's three map colours from hexadecimal text into one value object, built on the first
 * request and then reused.
 */
#include "tables/td_world_map.h"

#include <stdexcept>
#include <string>

#include "core/helper_parse.h"

namespace Pellon {

namespace {
// Strict, unlike Helper::ColorConvertFor16 (which gives black with a warning): the map must
// not draw a wrong colour silently.
engine::Color StrictColor16(std::string_view text) {
  // An empty cell is accepted as opaque black; only non-empty text can throw.
  if (text.empty()) return engine::Color(0, 0, 0, 1);
  if (text.size() < 7) throw std::out_of_range("colour '" + std::string(text) + "' is shorter than #RRGGBB");
  float c[3];
  for (size_t i = 0; i < 3; ++i) {
    // Character 0 is skipped and each channel takes two digits, so "#FF8000" gives 1, 128/255 and
    // 0. Characters after the seventh are ignored.
    int hi = Helper::HexDigit(text[1 + 2 * i]), lo = Helper::HexDigit(text[2 + 2 * i]);
    if (hi < 0 || lo < 0) throw std::invalid_argument("colour '" + std::string(text) + "' is not hexadecimal");
    c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return engine::Color(c[0], c[1], c[2], 1);
}
}  // namespace

TDMapColor::MapColorVO::MapColorVO(std::string_view city, std::string_view block, std::string_view outline)
    : cityColor(StrictColor16(city)), blockColor(StrictColor16(block)), outlineColor(StrictColor16(outline)) {}

const TDMapColor::MapColorVO& TDMapColor::MapColor() const {
  // If a colour throws here, the cache stays empty and the next call parses again.
  if (!m_mapColor) m_mapColor.emplace(m_CityColor, m_TerritoryColor, m_OutlineColor);
  return *m_mapColor;
}

}  // namespace Pellon
