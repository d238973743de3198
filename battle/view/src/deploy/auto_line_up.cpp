/*
 * Pairs the army types of a line-up with table rows and turns a row into the rectangle of cells it
 * asks for. The matches are plain pointers that own nothing, so the rows must outlive them.
 */
#include "battle_view/deploy/auto_line_up.h"

#include <limits>

namespace battle_view {

std::vector<const Pellon::TDAutoDeploy*> MatchAutoDeployRows(const std::vector<Pellon::TDAutoDeployTable::RowPtr>& rows,
                                                            const std::vector<int32_t>& armyTypes, int32_t round) {
  std::vector<const Pellon::TDAutoDeploy*> out(armyTypes.size(), nullptr);
  std::vector<bool> taken(rows.size(), false);
  for (size_t a = 0; a < armyTypes.size(); ++a)
    for (size_t r = 0; r < rows.size(); ++r) {
      // A row serves one entry at most: with types {5, 5} and a single row of type 5, the first
      // entry gets it and the second stays null.
      if (taken[r] || !rows[r] || rows[r]->GetArmyType(round) != armyTypes[a]) continue;
      taken[r] = true;
      out[a] = rows[r].get();
      break;
    }
  return out;
}

std::optional<AreaRect> AutoDeployOrigin(const Pellon::TDAutoDeploy& row, int32_t rowNum, int32_t columnNum,
                                         int32_t totalRow, bool frontIsLastRow) {
  if (row.position() < 0 || row.rowType() < 0 || rowNum < 1 || columnNum < 1 || totalRow < 1) return std::nullopt;
  // Wide enough for any two table values: RowType near the int limit must not wrap.
  const int64_t origin = frontIsLastRow ? int64_t{totalRow} - rowNum - row.rowType() : int64_t{row.rowType()};
  // With totalRow 10, rowNum 2 and rowType 3, counting from the last row gives 10 - 2 - 3 = 5;
  // rowType 9 gives -1 and so no origin.
  if (origin < 0 || origin > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return AreaRect{static_cast<int32_t>(origin), row.position(), rowNum, columnNum};
}

}  // namespace battle_view
