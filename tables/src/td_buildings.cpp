/*
 * Looks buildings up by map position, lists the ones that are not there from the start, and reads
 * the building animation, function unlock and hall animation tables. Most answers come from a
 * fresh scan of the rows. The exceptions are the buildable list, which is made on first request
 * and kept until ClearExtend, and the animation rows, which are found through a map keyed by text.
 */
#include "tables/td_buildings.h"

#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"
#include "tables/td_language_table.h"

namespace Pellon {

const std::vector<int32_t>& TDBuilding::functions() const {
  // Split on first use and kept; later calls return the same list.
  return m_functions.Get([&] { return Helper::String2IntArray(m_Function, ","); });
}

// The language key is the prefix followed by the row id, so building 12 reads "BuildName12".
std::string TDBuilding::buildName() const { return TDLanguageTable::Get(engine::Format("BuildName{0}", m_Id)); }

const std::shared_ptr<TDBuildingTable::RowList>& TDBuildingTable::CanBuildBuildings() {
  // The pointer is tested, not the length, so an empty result is kept as well. The returned
  // reference is to the kept pointer itself, which ClearExtend sets to null.
  if (!Ext().tDBuildings) Ext().tDBuildings = std::make_shared<RowList>(FindAll(dataList(), [](const TDBuilding& r) {
    return r.initial() == 0;
  }));
  return Ext().tDBuildings;
}

TDBuildingTable::RowPtr TDBuildingTable::GetTDBuilding(int32_t pos) {
  return FindFirst(dataList(), [&](const TDBuilding& r) { return r.position() == pos; });
}

// The same lookup as GetTDBuilding, for callers to whom a miss is an error. It logs the position
// but still returns null, so the result has to be checked.
TDBuildingTable::RowPtr TDBuildingTable::GetTDBuildingByPostId(int32_t position) {
  RowPtr r = GetTDBuilding(position);
  if (!r)
    engine::Console::Current().Write(engine::Channel::Error,
                                     engine::Format("Could not find TDBuilding of position {0}", position));
  return r;
}

// Applies the same test as CanBuildBuildings but returns ids in a vector of the caller's own,
// which ClearExtend does not touch.
std::vector<int32_t> TDBuildingTable::NeedBuildidList() {
  std::vector<int32_t> out;
  for (const auto& r : dataList())
    if (r->initial() == 0) out.push_back(r->id());
  return out;
}

// Goes by whether the Function cell is empty, not by its numbers: a cell holding "0" keeps a
// building off this list.
std::vector<int32_t> TDBuildingTable::NoRingBuildIdList() {
  std::vector<int32_t> out;
  for (const auto& r : dataList())
    if (r->function().empty()) out.push_back(r->id());
  return out;
}

void TDBuildingTable::ClearExtend() {
  // Callers that kept the list see it emptied.
  if (Ext().tDBuildings) Ext().tDBuildings->clear();
  // A null pointer is what makes CanBuildBuildings build the list again.
  Ext().tDBuildings.reset();
}

TDBuildingCgTable::RowPtr TDBuildingCgTable::GetBuildingCgData(std::string_view key) {
  auto it = Ext().cacheMap.find(key);
  return it == Ext().cacheMap.end() ? nullptr : it->second;
}

TDBuildingCgTable::RowPtr TDBuildingCgTable::GetBuildingCgData(int32_t build_id, int32_t ani_type) {
  // Build id 3 with animation type 2 is looked up as "3_2", so the keys in cacheMap must have that
  // same form.
  return GetBuildingCgData(engine::Format("{0}_{1}", build_id, ani_type));
}

bool TDBuildingFunctionUnlockTable::ContainUnlockInfo(int32_t buildId, int32_t level) {
  // The same test as in GetUnlockInfoList, so this is true exactly when that list has rows; the
  // two conditions have to stay alike.
  return FindFirst(dataList(), [&](const TDBuildingFunctionUnlock& r) {
           return r.unlockingBuildingID() == buildId && r.unlockingBuildingLevel() == level;
         }) != nullptr;
}

std::vector<TDBuildingFunctionUnlockTable::RowPtr> TDBuildingFunctionUnlockTable::GetUnlockInfoList(int32_t buildId,
                                                                                                   int32_t level) {
  return FindAll(dataList(), [&](const TDBuildingFunctionUnlock& r) {
    return r.unlockingBuildingID() == buildId && r.unlockingBuildingLevel() == level;
  });
}

TDHallAnimationTable::RowPtr TDHallAnimationTable::GetDataAtPrefabId(std::string_view name) {
  return FindFirst(dataList(), [&](const TDHallAnimation& r) { return r.prefabId() == name; });
}

}  // namespace Pellon
