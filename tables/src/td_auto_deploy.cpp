/*
 * Finds auto-deploy rows by fight type, deploy type and hero count, and narrows the gather
 * battle's rows further by their first-round army. Results are kept in Ext() under their keys and
 * handed out as shared read-only lists, so a repeated query costs a map lookup. ClearExtend has to
 * run when the rows change, or the kept groups go on pointing at old rows.
 */
#include "tables/td_auto_deploy.h"

#include <algorithm>

#include "core/helper_parse.h"
#include "tables/table_cells.h"

namespace Pellon {

const std::vector<int32_t>& TDAutoDeploy::GetFightTypes() const {
  return fightTypes.Get([&] {
    return Helper::StringSplit(m_FightType, [](std::string_view p) { return StrictInt32(p, "FightType"); }, ',');
  });
}

bool TDAutoDeploy::IsFightType(int32_t type) const {
  const auto& types = GetFightTypes();
  return std::find(types.begin(), types.end(), type) != types.end();
}

// A round outside 1 to 6 gives 0 instead of an error.
int32_t TDAutoDeploy::GetArmyType(int32_t round) const {
  switch (round) {
    case 1: return m_Round1;
    case 2: return m_Round2;
    case 3: return m_Round3;
    case 4: return m_Round4;
    case 5: return m_Round5;
    case 6: return m_Round6;
    default: return 0;
  }
}

void TDAutoDeployTable::ClearExtend() {
  // Only the maps let go of the lists; a caller still holding a Group keeps it unchanged.
  Ext().dataGroups.clear();
  Ext().gatherGroups.clear();
}

TDAutoDeployTable::Group TDAutoDeployTable::GetGroup(int32_t fightType, int32_t deployType, int32_t heroNum) {
  const auto key = std::make_tuple(fightType, deployType, heroNum);
  if (auto it = Ext().dataGroups.find(key); it != Ext().dataGroups.end()) return it->second;
  // The cheap tests first: FightType is parsed only for rows of the deploy type and count.
  auto rows = FindAll(dataList(), [&](const TDAutoDeploy& r) {
    return r.arrayType() == deployType && r.heroNumber() == heroNum && r.IsFightType(fightType);
  });
  Group group = std::make_shared<const std::vector<RowPtr>>(std::move(rows));
  // An empty result is kept too, so a combination without rows is scanned for only once.
  Ext().dataGroups.emplace(key, group);
  return group;
}

TDAutoDeployTable::Group TDAutoDeployTable::GetGatherGroup(int32_t heroNum, int32_t armyType) {
  // The deploy type is fixed at 3 here, which is why the key below needs only the army type and
  // hero count.
  Group all = GetGroup(kGatherBattle, 3, heroNum);
  const auto key = std::make_tuple(armyType, heroNum);
  if (auto it = Ext().gatherGroups.find(key); it != Ext().gatherGroups.end()) return it->second;
  auto rows = FindAll(*all, [&](const TDAutoDeploy& r) { return r.round1() == armyType; });
  Group group = std::make_shared<const std::vector<RowPtr>>(std::move(rows));
  Ext().gatherGroups.emplace(key, group);
  return group;
}

}  // namespace Pellon
