#pragma once
// The auto-deployment table: layouts of automatic deployment by battle kind, deploy type and
// hero count, with the army type of each of six rounds.
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "tables/gen/auto-deployment-table.h"
#include "tables/query_helpers.h"

namespace Pellon {

class TDAutoDeploy : public TDAutoDeployCols {
 public:
  // FightType as battle kinds (decimal, ","); built on the first call that succeeds. A piece
  // that is not a number (an empty one included) throws CellFormatError on every call.
  const std::vector<int32_t>& GetFightTypes() const;
  bool IsFightType(int32_t type) const;
  // Round1..Round6 for round 1..6; 0 for any other round.
  int32_t GetArmyType(int32_t round) const;

 private:
  Lazy<std::vector<int32_t>> fightTypes;
};

class TDAutoDeployTable : public GeneratedTable<TDAutoDeployTable, TDAutoDeploy, TDAutoDeployTraits> {
 public:
  using Group = std::shared_ptr<const std::vector<RowPtr>>;
  // The battle kind of gather battles.
  static constexpr int32_t kGatherBattle = 2;

  // The rows of the battle kind (a battle type value), deploy type and hero count, in file
  // order; cached per argument set, so callers of one set share the list. Never null.
  static Group GetGroup(int32_t fightType, int32_t deployType, int32_t heroNum);
  // The gather rows (deploy type 3) of the hero count whose first round uses the army type.
  static Group GetGatherGroup(int32_t heroNum, int32_t armyType);

  static void ClearExtend();

 private:
  // Keyed by the whole argument set: no two sets share a list.
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::map<std::tuple<int32_t, int32_t, int32_t>, Group> dataGroups;
    std::map<std::tuple<int32_t, int32_t>, Group> gatherGroups;
  };

 private:
};

}  // namespace Pellon
