/*
 * Builds colour constants at compile time from two notations, byte channels and "#RRGGBB" text,
 * through one path: hexadecimal digits become bytes, bytes become an engine colour. The class only
 * holds the results, so reading a colour costs no parsing and has no initialisation order to
 * respect. The map opacities are kept apart from the map colours, which are opaque themselves, so
 * code that draws with them has to combine the two.
 */
#pragma once
// The game's named colour palette: text and dialogue colours, item quality colours, the
// kingdom minimap colours and alpha levels. Bytes are stored over 255; hexadecimal codes are
// read as Helper::ColorConvertFor16 reads them (opaque).
#include <array>

#include "engine/math/color.h"

namespace color_helper_detail {

// Digits are tested first, then lower case; whatever is left is taken as upper case without a
// check, so 'G' would yield 16 rather than an error.
constexpr int Nibble(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c - 'A' + 10;
}
// "#RRGGBB", opaque.
constexpr engine::Color Hex(const char (&s)[8]) {
  return engine::Color(engine::Rgba8(static_cast<uint8_t>(Nibble(s[1]) * 16 + Nibble(s[2])),
                                     static_cast<uint8_t>(Nibble(s[3]) * 16 + Nibble(s[4])),
                                     static_cast<uint8_t>(Nibble(s[5]) * 16 + Nibble(s[6])), 255));
}
constexpr engine::Color Bytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return engine::Color(engine::Rgba8(r, g, b, a));
}

}  // namespace color_helper_detail

class ColorHelper {
 public:
  using Color = engine::Color;

  ColorHelper() = default;

 private:
  // Aliases of functions outside the class, because a class's own static member functions cannot
  // be called in its constant initialisers while the class is still incomplete.
  static constexpr auto Hex = color_helper_detail::Hex;
  static constexpr auto Bytes = color_helper_detail::Bytes;

 public:
  static constexpr Color white{1, 1, 1, 1};
  static constexpr Color gray = Bytes(119, 119, 119, 255);
  static constexpr Color red = Bytes(162, 50, 55, 255);
  static constexpr Color green = Bytes(5, 105, 10, 255);
  static constexpr Color blue = Bytes(24, 177, 253, 255);
  static constexpr Color poltGray = Bytes(47, 46, 46, 255);
  static constexpr Color blackAlpha = Bytes(0, 0, 0, 225);
  // Already on the 0 to 1 scale: 50/255 is about 0.19607843.
  static constexpr Color textBlack{0.19607843f, 0.19607843f, 0.19607843f, 1};
  static constexpr Color renameTextColor = Bytes(114, 108, 105, 255);
  static constexpr Color dialogNormalColor = Bytes(240, 240, 240, 255);
  // By item quality 0 to 6.
  static constexpr std::array<Color, 7> itemQualityColor = {Hex("#312e2e"), Hex("#193719"), Hex("#253446"),
                                                            Hex("#372a44"), Hex("#4a3c24"), Hex("#442d23"),
                                                            Hex("#472727")};
  static constexpr Color avatarShowColor = Bytes(222, 222, 222, 0);
  static constexpr Color redAC3538 = Bytes(172, 53, 56, 255);
  static constexpr Color Godcolor = Bytes(241, 233, 203, 255);
  static constexpr Color yellowFFC36C = Hex("#FFC36C");
  static constexpr Color redC94649 = Hex("#C94649");
  static constexpr Color redFF2C2B = Hex("#FF2C2B");
  static constexpr Color grayAAAAAA = Hex("#AAAAAA");
  static constexpr Color green1BBD00 = Hex("#1BBD00");
  static constexpr Color green24DA2F = Hex("#24DA2F");
  static constexpr Color blue40b2e8 = Hex("#40b2e8");
  static constexpr Color kingdomMiniMap_Color_NpcBlock = Hex("#b9b9b9");
  static constexpr Color kingdomMiniMap_Color_NpcLine = Hex("#d7d7d7");
  static constexpr Color kingdomMiniMap_Color_self = Hex("#00ff00");
  static constexpr Color kingdomMiniMap_Color_selfLine = Hex("#46ff46");
  static constexpr std::array<Color, 6> kingdomMiniMap_Color_RaceInitBlock = {
      Bytes(0, 0, 0, 255), Hex("#b9b9b9"), Hex("#cc800c"), Hex("#b9b9b9"), Hex("#ea491d"), Hex("#b9b9b9")};
  // Parallel to the block array, same index for both. Entries 1, 3 and 5 are lighter than their
  // block; 0, 2 and 4 equal it.
  static constexpr std::array<Color, 6> kingdomMiniMap_Color_RaceInitLine = {
      Bytes(0, 0, 0, 255), Hex("#d7d7d7"), Hex("#cc800c"), Hex("#d7d7d7"), Hex("#ea491d"), Hex("#d7d7d7")};
  static constexpr float leagueCity_NPC_alpha = 0.3f;
  static constexpr float kingdomMinimap_NPC_alpha = 0.3f;
  static constexpr float kingdomMinimap_raca_alpha = 0.4f;
  static constexpr float kingdomMinimap_Self_alpha = 0.5f;
  static constexpr float kingdomMinimap_Other_alpha = 0.4f;
  static constexpr float kingdomMinimap_chooseInit_alpha = 0.3f;
  static constexpr float kingdomMinimap_max_alpha = 0.6f;
  static constexpr float leagueCity_chooseInit_alpha = 0.4f;
  static constexpr float leagueCity_max_alpha = 0.7f;
};
