#pragma once
// Wall tables: station and hit positions of the city wall in battle, the wall's armies and
// values by level, its colour list and the levels that unlock its groups.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "battle_sim/math/vector3.h"
#include "engine/math/color.h"
#include "tables/gen/wall-tables.h"
#include "tables/query_helpers.h"

namespace Pellon {

class TDWall : public TDWallCols {
 public:
  using PosPair = std::vector<double>;  // two numbers, as the battle set-up's wallHitPos holds them
  using PairList = std::vector<PosPair>;
  using PointList = std::vector<Quarrin::Vector3>;

  // Pairs of WallBlock, parsed on every call.
  PairList GetWallBlock() const;
  // The hit points of wall index + 1 (0 to 4). The five cells are parsed together on the first
  // call and kept only when all five parse; a bad cell fails every index.
  const PairList& GetWallHitPos(int32_t index) const;
  // The station points of slot index (0 to 4), kept like the hit points.
  const PointList& GetStationPos(int32_t index) const;

 private:
  static PairList GetPosInfo(std::string_view source, std::string_view column);
  static PointList GetStationPosInfo(std::string_view source, std::string_view column);

  mutable std::optional<std::array<PairList, 5>> m_hitPos;
  mutable std::optional<std::array<PointList, 5>> m_stationPos;
};

class TDWallTable : public GeneratedTable<TDWallTable, TDWall, TDWallTraits> {};

class TDWallArmyTable : public GeneratedTable<TDWallArmyTable, TDWallArmy, TDWallArmyTraits> {
 public:
  static std::vector<RowPtr> GetArmyListByLevel(int32_t wallLevel);
  // The index-th row (from 1) of that level; an index outside the level's rows throws
  // std::out_of_range.
  static RowPtr GetSpecialArmy(int32_t index, int32_t level);
};

class TDWallArmyBloodTable : public GeneratedTable<TDWallArmyBloodTable, TDWallArmyBlood, TDWallArmyBloodTraits> {
 public:
  // One colour per row in file order, RGB bytes split at ",".
  static std::vector<engine::Color> GetColorList();
};

class TDWallUnlockTable : public GeneratedTable<TDWallUnlockTable, TDWallUnlock, TDWallUnlockTraits> {
 public:
  // The first row of the group and sub-group; null after one error line.
  static RowPtr GetTDWallUnlock(int32_t group, int32_t subGroup);
};

}  // namespace Pellon
