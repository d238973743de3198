/*
 * Serves the barracks and bullet manufacture tables. A row spreads three unlock choices over
 * numbered columns, and UnlockTypes and UnlockVOs gather them into one list, built on first use,
 * that can be walked in a loop. Table methods filter dataList() by building, level, type or slot;
 * those returning several rows sort them, and those returning one take the first in table order.
 */
#include "tables/td_training.h"

#include <algorithm>

#include "row_cells.h"
#include "tables/td_battle_scene.h"

namespace Pellon {

const std::vector<TDBarracks::TrainUnlockVO>& TDBarracks::UnlockTypes() const {
  return m_unlockTypes.Get([&] {
    // The values are matched to the struct's fields by position, so their order must follow its
    // declaration. The plain number is the column group, 1 to 3.
    return std::vector<TrainUnlockVO>{{m_ArmyID1, m_Jump1, m_Condition1, 1, m_Type1},
                                      {m_ArmyID2, m_Jump2, m_Condition2, 2, m_Type2},
                                      {m_ArmyID3, m_Jump3, m_Condition3, 3, m_Type3}};
  });
}

// A building without barracks gives nullopt, never an empty list, so a caller holding a list may
// read its first row.
std::optional<std::vector<TDBarracksTable::RowPtr>> TDBarracksTable::GetTDBarracks(int32_t buildId) {
  auto out = FindAll(dataList(), [&](const TDBarracks& r) { return r.barrackId() == buildId; });
  if (out.empty()) return std::nullopt;
  std::sort(out.begin(), out.end(), [](const RowPtr& a, const RowPtr& b) { return a->id() < b->id(); });
  return out;
}

TDBarracksTable::RowPtr TDBarracksTable::GetDBarrack(int32_t buildId) {
  // Takes the first match in table order, which need not be the lowest id that GetTDBarracks puts
  // first.
  return FindFirst(dataList(), [&](const TDBarracks& r) { return r.barrackId() == buildId; });
}

std::vector<TDBarracksFunctionTable::RowPtr> TDBarracksFunctionTable::DataListLevel(int32_t buildId) {
  // Rows at level 0 or below are kept out, and DataByLvId applies the same rule, so asking it for
  // level 0 finds nothing.
  auto out = FindAll(dataList(), [&](const TDBarracksFunction& r) { return r.buildId() == buildId && r.level() > 0; });
  std::sort(out.begin(), out.end(), [](const RowPtr& a, const RowPtr& b) { return a->level() < b->level(); });
  return out;
}

TDBarracksFunctionTable::RowPtr TDBarracksFunctionTable::DataByLvId(int32_t level, int32_t buildId) {
  return FindFirst(dataList(), [&](const TDBarracksFunction& r) {
    return r.level() > 0 && r.level() == level && r.buildId() == buildId;
  });
}

const std::vector<TDBulletManufacture::BulletUnlockVO>& TDBulletManufacture::UnlockVOs() const {
  return m_unlockVOs.Get([&] {
    return std::vector<BulletUnlockVO>{{m_BulletID1, m_Jump1, m_JumpParams1, 1, m_Condition1},
                                       {m_BulletID2, m_Jump2, m_JumpParams2, 2, m_Condition2},
                                       {m_BulletID3, m_Jump3, m_JumpParams3, 3, m_Condition3}};
  });
}

// The pointer leads into the list this row keeps, so it must not be used after the row is gone.
// Null means that none of the three bullets has the quality.
const TDBulletManufacture::BulletUnlockVO* TDBulletManufacture::FindUnlockVOByQuality(int32_t quality) const {
  for (const auto& vo : UnlockVOs()) {
    auto bullet = TDBulletArmyTable::GetData(vo.bulletId);  // logs a missing row
    // A bullet without a row is passed over and the search goes on with the next choice. If two
    // share the quality, the lower column group wins.
    if (bullet && PELLON_ROW_INT(*bullet, quality, "Quality") == quality) return &vo;
  }
  return nullptr;
}

TDBulletManufactureTable::RowPtr TDBulletManufactureTable::GetTDManuByType(int32_t type) {
  return FindFirst(dataList(), [&](const TDBulletManufacture& r) { return r.bulletType() == type; });
}

TDBulletManufactureTable::RowPtr TDBulletManufactureTable::FindTDManuBySlot(int32_t slotPosition) {
  return FindFirst(dataList(), [&](const TDBulletManufacture& r) { return r.slotPosition() == slotPosition; });
}

}  // namespace Pellon
