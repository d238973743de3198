#pragma once
// The stage army positions: for a formation group and a soldier count, each soldier's offset
// along x and z from the squad's position, on the ground and on the city wall.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "tables/gen/stage-army-positions.h"
#include "tables/query_helpers.h"
#include "tables/table_cells.h"

namespace Pellon {

class TDRpgArmyPositionTable
    : public GeneratedTable<TDRpgArmyPositionTable, TDRpgArmyPosition, TDRpgArmyPositionTraits> {
 public:
  using Grid = std::vector<std::array<float, 2>>;  // one (x, z) per soldier, a new one per call

  // The formation from Pos ("x,z,x,z,..."); null (logged) when the group or count is missing.
  // A pair count other than num is logged. A bad number is logged and the grid comes back as
  // filled so far; a lone last number is parsed and then logged as missing its partner.
  static std::optional<Grid> GetGroupData(int32_t group, int32_t num);
  // The same from CityWallPos, but a bad number or an odd count throws to the caller.
  static std::optional<Grid> GetWallGroupData(int32_t group, int32_t num);
  // The first row in file order of the group and count; null when none, without a log line.
  static RowPtr GetSpecialRpgArmy(int32_t group, int32_t num);

  static void ClearExtend() { Ext().m_groupData.Clear(); }
  // Fails on a second row of one (Group, Num), which stops the parse.
  static void CompleteRowAdd(const RowPtr& row) { Ext().m_groupData.Add(row); }

 private:
  // Fills `grid` step by step, so a caller that catches an error keeps what was filled.
  static void FillGrid(int32_t group, int32_t num, bool wall, std::optional<Grid>& grid);
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    GroupNumIndex<RowPtr> m_groupData;
  };

 private:
};

}  // namespace Pellon
