/*
 * Collects the units of turret and army groups into flat lists and empties a battle's records.
 * BattleInfo::Clear works from the inside out: each group is cleared before the list that holds it
 * is dropped, which lets go of its members' records, turret groups and hpBar first. Everything is
 * left empty or null afterwards, so a second call finds nothing to do.
 */
#include "battle_sim/battle/records.h"

namespace Quarrin {

namespace {
template <class Data>
UnitList UnitsOf(const std::vector<Data>& datas) {
  UnitList out;
  out.reserve(datas.size());
  for (const Data& d : datas) out.push_back(d.unit);
  return out;
}
}  // namespace

UnitList TurretGroupData::GetUnits() const { return UnitsOf(datas); }
UnitList ArmyGroupData::GetUnits() const { return UnitsOf(datas); }

void TurretGroupData::Clear() {
  for (const ArmyData& d : datas) {
    ArmyData copy = d;  // clearing a copy empties the shared sub-unit points too
    copy.Clear();
  }
  datas.clear();
  hpBar = nullptr;
}

void ArmyGroupData::Clear() {
  datas.clear();
  if (turretGroups) {
    for (TurretGroupData& g : *turretGroups) g.Clear();
    turretGroups.reset();
  }
  hpBar = nullptr;
}

void BattleInfo::Clear() {
  for (ArmyGroupData& g : armyGroups) g.Clear();
  armyGroups.clear();
  for (HeroData& d : heros) d.Clear();
  heros.clear();
  // The loop goes over the addresses of the two lists so that reset acts on the members
  // themselves; a list that was never made is null and is skipped.
  for (auto* list : {&wallArmies, &wallStationArmies}) {
    if (*list) {
      for (ArmyGroupData& g : **list) g.Clear();
      list->reset();
    }
  }
  pf = nullptr;
  debuger = nullptr;
  workspace = nullptr;
  atkBarrackDeplop.reset();
  defBarrackDeplop.reset();
  atkArmyDevelopDatas.reset();
  defArmyDevelopDatas.reset();
  rageSkillCastInfos.clear();
}

}  // namespace Quarrin
