#pragma once
// World map tables with derived members: map colours and marching NPCs.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/math/color.h"
#include "tables/gen/world-map-tables.h"

namespace Pellon {

class TDMapColor : public TDMapColorCols {
 public:
  class MapColorVO {
   public:
    // Each text "#RRGGBB" (the first character is skipped, later ones ignored); "" is opaque
    // black. A short or non-hex text throws (out_of_range / invalid_argument).
    MapColorVO(std::string_view cityColor, std::string_view blockColor, std::string_view outlineColor);
    engine::Color cityColor, blockColor, outlineColor;
  };
  // Built on the first successful read and kept; a bad cell fails every read.
  const MapColorVO& MapColor() const;

 private:
  mutable std::optional<MapColorVO> m_mapColor;
};

class TDMapColorTable : public GeneratedTable<TDMapColorTable, TDMapColor, TDMapColorTraits> {};

class TDMarchNpc : public TDMarchNpcCols {
 public:
  bool IsBack() const { return m_ReturnLine == 1; }
};

class TDMarchNpcTable : public GeneratedTable<TDMarchNpcTable, TDMarchNpc, TDMarchNpcTraits> {};

}  // namespace Pellon
