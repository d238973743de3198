/*
 * Turns a formation cell, a flat comma list of x and z numbers, into a grid of points for a group
 * and soldier count. FillGrid serves both the Pos and the CityWallPos column. GetGroupData logs an
 * exception and returns what was filled so far, while GetWallGroupData lets it reach the caller.
 * An unknown group or count is logged and leaves the optional empty.
 */
#include "tables/td_rpg_army_position.h"

#include <exception>
#include <stdexcept>
#include <string_view>

#include "core/helper_format.h"
#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"
#include "tables/table_cells.h"

namespace Pellon {
namespace {
void LogError(const std::string& text) { engine::Console::Current().Write(engine::Channel::Error, text); }
}  // namespace

void TDRpgArmyPositionTable::FillGrid(int32_t group, int32_t num, bool wall, std::optional<Grid>& grid) {
  if (!Ext().m_groupData.HasGroup(group)) {
    LogError(Helper::SafeFormat("RpgArmyPosition: formation group {0} is not configured", group));
    return;
  }
  const RowPtr* row = Ext().m_groupData.Find(group, num);
  if (!row) {
    LogError(Helper::SafeFormat("RpgArmyPosition: formation group {0} has no formation for {1} soldiers", group, num));
    return;
  }
  const std::string_view cell = wall ? (*row)->cityWallPos() : (*row)->pos();
  std::vector<std::string_view> parts;
  Helper::ForEachPiece(cell, ',', [&](std::string_view p) { parts.push_back(p); });
  const size_t n = parts.size();
  // A mismatch is only logged, and the grid takes its size from the cell: 6 numbers for 4 soldiers
  // give 3 points. An odd count can pass this test, since 7 / 2 is 3, and is caught in the loop.
  if (static_cast<int64_t>(n / 2) != num)
    LogError(Helper::SafeFormat("RpgArmyPosition: formation group {0} for {1} soldiers holds {2} numbers", group, num,
                                static_cast<int32_t>(n)));
  const char* column = wall ? "CityWallPos" : "Pos";
  grid.emplace(n / 2, std::array<float, 2>{0, 0});
  for (size_t j = 0; j < n; j += 2) {
    const float x = StrictFloat(parts[j], column);
    // For "1,2,3" the grid has one point, so at j = 2 this throws before a write to index 1, which
    // would be past the end.
    if (j + 1 >= n)
      throw std::out_of_range(engine::Format("RpgArmyPosition: formation group {0} for {1} soldiers: {2} '{3}' ends "
                                             "with an x without its z",
                                             group, num, column, cell));
    const float z = StrictFloat(parts[j + 1], column);
    (*grid)[j / 2] = {x, z};
  }
}

std::optional<TDRpgArmyPositionTable::Grid> TDRpgArmyPositionTable::GetGroupData(int32_t group, int32_t num) {
  std::optional<Grid> grid;
  try {
    FillGrid(group, num, false, grid);
  } catch (const std::exception& e) {
    // The grid may already hold points: if the fourth number is bad, the first pair is filled, the
    // others stay at 0,0, and that grid is still returned.
    LogError(e.what());
  }
  return grid;
}

std::optional<TDRpgArmyPositionTable::Grid> TDRpgArmyPositionTable::GetWallGroupData(int32_t group, int32_t num) {
  std::optional<Grid> grid;
  FillGrid(group, num, true, grid);
  return grid;
}

TDRpgArmyPositionTable::RowPtr TDRpgArmyPositionTable::GetSpecialRpgArmy(int32_t group, int32_t num) {
  return FindFirst(dataList(), [&](const TDRpgArmyPosition& r) { return r.group() == group && r.num() == num; });
}

}  // namespace Pellon
