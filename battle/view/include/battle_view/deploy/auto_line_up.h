#pragma once
// Where the auto-deployment rows put a side's groups. A row serves one deploy type (1 the
// player's side, 2 the enemy's) and hero count; for each round it names the army type
// (the prototype's ArmyType) of the group standing there. Position is the column of the
// group's origin and RowType how many rows it stands behind the side's front row (the last
// row on the attacking side, row 0 on the defending side).
#include <cstdint>
#include <optional>
#include <vector>

#include "battle_view/deploy/deploy_grids.h"
#include "tables/td_auto_deploy.h"

namespace battle_view {

inline constexpr int32_t kPlayerDeployType = 1;
inline constexpr int32_t kEnemyDeployType = 2;

// For each army type in order, the first row not yet given to another army whose army type
// for `round` is that one; null where no row is left. Rows may be null (skipped).
std::vector<const Pellon::TDAutoDeploy*> MatchAutoDeployRows(const std::vector<Pellon::TDAutoDeployTable::RowPtr>& rows,
                                                            const std::vector<int32_t>& armyTypes, int32_t round);

// The origin the row names for a footprint of rowNum rows on a grid of totalRow rows; none
// when a column or row count is negative or the origin falls below row 0 (the caller still
// checks that the footprint fits and is free).
std::optional<AreaRect> AutoDeployOrigin(const Pellon::TDAutoDeploy& row, int32_t rowNum, int32_t columnNum,
                                         int32_t totalRow, bool frontIsLastRow);

}  // namespace battle_view
