/*
 * Indexes building levels by building and level, and turns a level's cost and prerequisite cells
 * into one list of condition records. CompleteRowAdd fills both indexes as rows arrive, and
 * GetData and GetLevels read them. A row builds its condition list on first use and keeps it,
 * SortCondition then orders that same list in place, and Reset drops it. Army cure rows make their
 * cost records with the same helper.
 */
#include "tables/td_building_levels.h"

#include <algorithm>

#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"
#include "tables/td_const_table.h"

namespace Pellon {

namespace {
// The separator keeps pairs apart that would otherwise run together: building 1 level 12 is "1_12"
// and building 11 level 2 is "11_2". Writer and reader of cacheMap2 both go through here, so they
// have to change together.
std::string LevelKey(int32_t buildId, int32_t level) { return engine::Format("{0}_{1}", buildId, level); }
}  // namespace

// A cost of 0 or less adds no record. If the constant is missing, the record is still added, with
// id 0.
void TDBuildingLevel::AddVirtualCondition(ConditionList& list, ConstType virtualId, int32_t count) {
  if (count <= 0) return;
  auto vo = std::make_shared<ConditionVo>();
  vo->id = TDConstTable::QueryInt(virtualId, 0);
  vo->count = count;
  list.push_back(std::move(vo));
}

TDBuildingLevel::ConditionList& TDBuildingLevel::conditions() const {
  // Callers get the kept list by reference, so a change to it or to its records, including the
  // order set by SortCondition, lasts until Reset.
  if (m_conditions) return *m_conditions;
  ConditionList& list = m_conditions.emplace();
  if (!m_PreBuildingId.empty()) {
    bool reported = false;
    for (const std::string& piece : Helper::StringSplit(m_PreBuildingId, ';')) {
      std::vector<std::string> n = Helper::StringSplit(piece, ',');
      if (n.size() < 3) {
        // A short piece (a trailing ";" makes one) would invent a requirement of building 0.
        if (!reported)
          engine::Console::Current().Write(
              engine::Channel::Error,
              engine::Format("TDBuildingLevel {0}: PreBuildingId '{1}' has a piece without three numbers; skipped",
                             m_Id, m_PreBuildingId.str()));
        reported = true;
        continue;
      }
      auto vo = std::make_shared<ConditionVo>();
      // "1,205,3" reads as unlock type 1, building 205 and count 3; numbers after the third are
      // ignored.
      vo->unLockType = Helper::String2Int(n[0]);
      vo->id = Helper::String2Int(n[1]);
      vo->count = Helper::String2Int(n[2]);
      vo->isBuild = true;
      list.push_back(std::move(vo));
    }
  }
  // A flag of its own, so that a bad PreBuildingId does not hide a bad Resources cell. Each cell
  // logs at most one line, however many short pieces it has.
  bool reported = false;
  for (const auto& n : Helper::StringSplit2(m_Resources, ';', ',')) {
    if (n.size() < 2) {
      if (!reported)
        engine::Console::Current().Write(
            engine::Channel::Error,
            engine::Format("TDBuildingLevel {0}: Resources '{1}' has a piece without two numbers; skipped", m_Id,
                           m_Resources.str()));
      reported = true;
      continue;
    }
    auto vo = std::make_shared<ConditionVo>();
    vo->id = Helper::String2Int(n[0]);
    vo->count = Helper::String2Int(n[1]);
    vo->isNeedResource = true;
    list.push_back(std::move(vo));
  }
  AddVirtualCondition(list, ConstType::Silver, m_Silver);
  AddVirtualCondition(list, ConstType::Wood, m_Wood);
  AddVirtualCondition(list, ConstType::Food, m_Food);
  AddVirtualCondition(list, ConstType::Iron, m_Iron);
  return list;
}

const std::vector<int32_t>& TDBuildingLevel::SpecialAttrType() const {
  return m_specialAttrType.Get([&] {
    std::vector<int32_t> out;
    // The column order is kept and values of 0 or less are dropped: 7, 0, 9 gives 7, 9.
    for (int32_t f : {m_BuildingFunction1, m_BuildingFunction2, m_BuildingFunction3})
      if (f > 0) out.push_back(f);
    return out;
  });
}

void TDBuildingLevel::SortCondition() const {
  ConditionList& list = conditions();
  // A missing resource constant reads 0; it must not lend its weight to records of id 0.
  struct Weight {
    ConstType type;
    int32_t add;
  };
  const Weight weights[] = {{ConstType::Food, 4}, {ConstType::Wood, 3}, {ConstType::Iron, 2}, {ConstType::Silver, 1}};
  int32_t items[4];
  // The item ids are read once, before the loop, since they are the same for every record.
  for (int i = 0; i < 4; ++i) items[i] = TDConstTable::QueryInt(weights[i].type, 0);
  for (auto& vo : list) {
    // The records outlive this call, so without the reset to 0 a second sort would add to the old
    // scores. A needed resource whose id is the food item scores 10 + 4 = 14, while a building
    // requirement starts at 10000 and so stays ahead of it.
    vo->sortIndex = 0;
    if (vo->isBuild) vo->sortIndex += 10000;
    if (vo->isBuildQueue) vo->sortIndex += 100;
    if (vo->isNeedResource) vo->sortIndex += 10;
    for (int i = 0; i < 4; ++i)
      if (items[i] != 0 && vo->id == items[i]) vo->sortIndex += weights[i].add;
  }
  // Highest score first. std::sort promises no order among equal scores, so two building
  // requirements may come out either way round.
  std::sort(list.begin(), list.end(), [](const ConditionPtr& a, const ConditionPtr& b) { return a->sortIndex > b->sortIndex; });
}

// The next read parses the cells again, and any sorting is lost. A reference obtained from
// conditions() must not be used after this.
void TDBuildingLevel::Reset() {
  m_conditions.reset();
  m_specialAttrType.Reset();
}

TDBuildingLevelTable::RowPtr TDBuildingLevelTable::GetData(int32_t buildId, int32_t level) {
  auto it = Ext().cacheMap2.find(LevelKey(buildId, level));
  return it == Ext().cacheMap2.end() ? nullptr : it->second;
}

std::shared_ptr<const TDBuildingLevelTable::RowList> TDBuildingLevelTable::GetLevels(int32_t buildId,
                                                                                     bool exceptZeroLevel) {
  auto it = Ext().levelMap.find(buildId);
  // Without the filter the caller shares the kept list and gets null for an unknown building. With
  // it the caller gets a new list, which may be empty but is never null.
  if (!exceptZeroLevel) return it == Ext().levelMap.end() ? nullptr : it->second;
  auto out = std::make_shared<RowList>();
  if (it != Ext().levelMap.end())
    for (const auto& r : *it->second)
      if (r->level() != 0) out->push_back(r);
  return out;
}

TDBuildingLevelTable::RowPtr TDBuildingLevelTable::GetMaxLevelData(int32_t buildID) {
  // Scans all rows of the table instead of going through levelMap.
  return MaxFirst(dataList(), [&](const TDBuildingLevel& r) { return r.buildId() == buildID; },
                  [](const TDBuildingLevel& r) { return r.level(); });
}

// Has to run before the rows are added again; otherwise levelMap would list them twice.
void TDBuildingLevelTable::ClearExtend() {
  Ext().cacheMap2.clear();
  Ext().levelMap.clear();
}

void TDBuildingLevelTable::CompleteRowAdd(const RowPtr& row) {
  // If two rows share building and level, the later one replaces the earlier here, while levelMap
  // keeps both.
  Ext().cacheMap2[LevelKey(row->buildId(), row->level())] = row;
  auto& list = Ext().levelMap[row->buildId()];
  if (!list) list = std::make_shared<RowList>();
  list->push_back(row);
}

// Built once and kept, like the list of a building level, but from the cost columns alone and with
// two crystal costs on top.
TDBuildingLevel::ConditionList& TDArmyCure::conditions() const {
  if (m_conditions) return *m_conditions;
  auto& list = m_conditions.emplace();
  TDBuildingLevel::AddVirtualCondition(list, ConstType::Silver, m_Silver);
  TDBuildingLevel::AddVirtualCondition(list, ConstType::Wood, m_Wood);
  TDBuildingLevel::AddVirtualCondition(list, ConstType::Food, m_Food);
  TDBuildingLevel::AddVirtualCondition(list, ConstType::Iron, m_Iron);
  TDBuildingLevel::AddVirtualCondition(list, ConstType::Crystal, m_Crystal);
  TDBuildingLevel::AddVirtualCondition(list, ConstType::DragonCrystal, m_DragonCrystal);
  return list;
}

}  // namespace Pellon
