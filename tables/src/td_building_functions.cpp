/*
 * Serves the per-building function tables: wall repair lists, castle activation limits, gold room
 * rows, courier station capacity and investigation tower tips. Wall lists and the courier total
 * are worked out on demand and kept on the row, while the other answers are scanned for on each
 * call. A tip is found by its three type numbers and then formatted through the language table.
 */
#include "tables/td_building_functions.h"

#include <algorithm>

#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"
#include "tables/td_language_table.h"

namespace Pellon {

const std::vector<int32_t>& TDWallFunction::RepairBlood() const {
  return mRepairBlood.Get([&] { return Helper::String2IntArray(m_BloodRecovery, ","); });
}

const std::vector<int32_t>& TDWallFunction::RepairFly() const {
  return mRepairFly.Get([&] { return Helper::String2IntArray(m_Repair, ","); });
}

TDCastleFunctionTable::LevelLimitMap TDCastleFunctionTable::GetActivateLimitLevelList() {
  LevelLimitMap out;
  for (const auto& r : dataList()) {
    if (r->level() == 0) continue;
    int32_t limit = r->activationLimi();
    // Only the first row in table order that brings a new limit is listed. Rows with level and
    // limit (1,2), (2,2), (3,4) give 1 with 2 and 3 with 4, so the result shows where each limit
    // begins.
    if (std::any_of(out.begin(), out.end(), [&](const auto& e) { return e.second == limit; })) continue;
    out.emplace_back(r->level(), limit);
  }
  return out;
}

TDGoldRoomFunctionTable::RowPtr TDGoldRoomFunctionTable::DataByLvId(int32_t level, int32_t buildId) {
  return FindFirst(dataList(), [&](const TDGoldRoomFunction& r) {
    // The test for a level above 0 keeps a query for level 0 from matching rows that hold 0.
    return r.buildingLevel() > 0 && r.buildingLevel() == level && r.buildId() == buildId;
  });
}

int32_t TDCourierStationFunction::TotalResLimit() const {
  // 0 doubles as "not worked out yet", so a station whose limits add up to 0 is summed again on
  // each call.
  if (totalResLimit == 0) {
    // Summed wide and wrapped back, as a 32-bit sum would: no overflow on hostile limits.
    int64_t sum = int64_t{m_WoodMaxLimit} + m_FoodMaxLimit + m_MineMaxLimit + m_CoinMaxLimit + m_CrystalMaxLimit +
                  m_DragonCrystalMaxLimit;
    totalResLimit = static_cast<int32_t>(static_cast<uint32_t>(sum));
  }
  return totalResLimit;
}

std::string InfomationTypeName(InfomationType type) {
  switch (type) {
    case InfomationType::Player: return "Player";
    case InfomationType::RobleResource: return "RobleResource";
    case InfomationType::Solider: return "Solider";
    case InfomationType::HelperSolider: return "HelperSolider";
    case InfomationType::Hero: return "Hero";
    case InfomationType::CityWall: return "CityWall";
    case InfomationType::Ordance: return "Ordance";
    case InfomationType::MagicDefenseShadow: return "MagicDefenseShadow";
    case InfomationType::FightBuff: return "FightBuff";
    case InfomationType::Destination: return "Destination";
  }
  // Reached by a value cast from a number that has no enumerator; it comes back as that number in
  // text.
  return std::to_string(static_cast<int32_t>(type));
}

std::string TDInvestigationTowerTable::GetTip(InvestigationType investigationType, InfomationType infomationType,
                                              int32_t infoSubType) {
  RowPtr row = FindFirst(dataList(), [&](const TDInvestigationTower& r) {
    return r.investigationType() == static_cast<int32_t>(investigationType) &&
           r.informationType() == static_cast<int32_t>(infomationType) && r.informationSubtypes() == infoSubType;
  });
  if (!row) return {};
  // The empty cell is only reported; the lookup below still runs with it. The type name is there
  // to make the log line readable.
  if (row->noDisplayTips().empty())
    engine::Console::Current().Write(
        engine::Channel::Error,
        engine::Format("{0} has no NnlockTip,id:{1}", InfomationTypeName(infomationType), row->id()));
  // A fuzzyDisplay of 0 or more wins, and a negative one hands over to accurateDisplay: 0 and 7
  // show 0, while -1 and 7 show 7.
  int32_t arg = row->fuzzyDisplay() >= 0 ? row->fuzzyDisplay() : row->accurateDisplay();
  return TDLanguageTable::GetFormat(row->noDisplayTips(), {engine::Value(arg)});
}

}  // namespace Pellon
