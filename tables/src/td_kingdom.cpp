/*
 * Gives the kingdom rows their parsed forms: army slots with positions, monster ids, site points,
 * unlock conditions and week days. Most of it is parsed when first read and then kept, but the
 * relic's condition is split in Reset.
 */
#include "tables/td_kingdom.h"

#include <stdexcept>

#include "core/helper_parse.h"
#include "tables/td_dungeons.h"

namespace Pellon {

// Fills both lists in one pass so that entry i of each describes the same army. Ids 5,0,7 in the
// first three slots give ids {5,7} with the positions of slots 1 and 3.
void TDKingdomLineSpecial::ParseList() const {
  const int32_t ids[] = {m_ArmyId1, m_ArmyId2, m_ArmyId3, m_ArmyId4, m_ArmyId5};
  const CellText* pos[] = {&m_Pos1, &m_Pos2, &m_Pos3, &m_Pos4, &m_Pos5};
  std::vector<int32_t> idList;
  std::vector<engine::Vector2> posList;
  for (size_t i = 0; i < 5; ++i) {
    if (ids[i] < 1) continue;  // an empty slot, whatever its position says
    idList.push_back(ids[i]);
    posList.push_back(Helper::String2Vector2(*pos[i]));
  }
  // Assigned only after the whole loop, so an exception while parsing leaves neither list half
  // filled.
  m_idList = std::move(idList);
  m_posList = std::move(posList);
}

const std::vector<int32_t>& TDKingdomLineSpecial::idList() const {
  if (!m_idList) ParseList();
  return *m_idList;
}

const std::vector<engine::Vector2>& TDKingdomLineSpecial::posList() const {
  if (!m_posList) ParseList();
  return *m_posList;
}

const std::vector<int32_t>& TDKingdomMonster::monsterIds() const {
  return m_monsterIds.Get([this] {
    // The ids come from the dungeon team's row, so that table must be loaded before the first
    // call: an empty answer is cached too.
    auto team = TDDungeonTeamTable::GetData(m_DungeonId);
    if (!team || team->monsterModle().empty()) return std::vector<int32_t>{};
    return Helper::String2IntArray(team->monsterModle(), ",");
  });
}

TDKingdomMonsterTable::RowPtr TDKingdomMonsterTable::GetFirstTdData() {
  if (dataList().empty()) throw std::out_of_range("TDKingdomMonster: the table is empty");
  return dataList().front();
}

const std::vector<engine::Vector2>& TDKingdomMonsterSite::Positions() const {
  return m_Positions.Get([this] {
    std::vector<engine::Vector2> points;
    Helper::String2Vector2List(m_Site, points);
    return points;
  });
}

void TDKingdomRelic::Reset() {
  std::vector<int32_t> p = Helper::String2IntArray(m_UnlockCond, ",");
  // Only an exact pair counts. "12,3" gives id 12 and level 3; other counts of numbers give 0 for
  // both.
  const bool pair = p.size() == 2;
  m_UnlockId = pair ? p[0] : 0;
  m_UnlockLv = pair ? p[1] : 0;
}

const std::vector<int32_t>& TDKingdomSearch::OpneWeekDays() const {
  return m_OpneWeekDays.Get([this] { return Helper::String2ListInt(m_Days, ";"); });
}

}  // namespace Pellon
