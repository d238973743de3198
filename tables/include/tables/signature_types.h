#pragma once
// Rows that the script bridge names in registered comparison and filter signatures; the unit and
// lord tables and the city and event tables fill them in.

#include "tables/td_items.h"  // TDItem with its nested ItemParam

namespace Pellon {

// Unit and lord tables.
class TDRoleEquip;
class TDRoleEquipValue;
class TDRoleEquipSlot;
class TDHeroInst;
class TDArmyInst;

// City and event tables.
class TDBuilding;
class TDAccelerateItem;
class TDItem;
class TDMainTask;
class TDReputationTask;

}  // namespace Pellon
