#pragma once
// Buildings of the main city, their camera animations by "building_type" key, the functions a
// building level unlocks, and the scale of hall-animation models.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tables/gen/buildings-building-animations-and-function-unlocks.h"
#include "tables/query_helpers.h"

namespace Pellon {

class TDBuilding : public TDBuildingCols {
 public:
  class LimitVO {
   public:
    int32_t buildId = 0;
    int32_t buildLevel = 0;
    int32_t kingLevel = 0;
    int32_t chapterid = 0;
  };

  // The Function cell as numbers (an empty cell gives one 0), built once.
  const std::vector<int32_t>& functions() const;
  // The language text of "BuildName<Id>".
  std::string buildName() const;

  void Reset() { m_functions.Reset(); }

 private:
  Lazy<std::vector<int32_t>> m_functions;
};

class TDBuildingTable : public GeneratedTable<TDBuildingTable, TDBuilding, TDBuildingTraits> {
 public:
  using RowList = std::vector<RowPtr>;

  // The rows with Initial 0, kept until the next parse, which empties this same list.
  static const std::shared_ptr<RowList>& CanBuildBuildings();
  // The first row at that position; null, silently.
  static RowPtr GetTDBuilding(int32_t pos);
  // As GetTDBuilding, logging a miss.
  static RowPtr GetTDBuildingByPostId(int32_t position);
  static std::vector<int32_t> NeedBuildidList();
  // Ids of the buildings without a Function cell.
  static std::vector<int32_t> NoRingBuildIdList();

  static void ClearExtend();

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::shared_ptr<RowList> tDBuildings;
  };

 private:
};

class TDBuildingCg : public TDBuildingCgCols {};

class TDBuildingCgTable : public GeneratedTable<TDBuildingCgTable, TDBuildingCg, TDBuildingCgTraits> {
 public:
  // The row of that Condition text (the later of two); null, silently.
  static RowPtr GetBuildingCgData(std::string_view key);
  static RowPtr GetBuildingCgData(int32_t build_id, int32_t ani_type);

  static void ClearExtend() { Ext().cacheMap.clear(); }
  static void CompleteRowAdd(const RowPtr& row) { Ext().cacheMap[std::string(row->condition())] = row; }

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::unordered_map<std::string, RowPtr, TransparentStringHash, std::equal_to<>> cacheMap;
  };

 private:
};

class TDBuildingFunctionUnlock : public TDBuildingFunctionUnlockCols {};

class TDBuildingFunctionUnlockTable
    : public GeneratedTable<TDBuildingFunctionUnlockTable, TDBuildingFunctionUnlock, TDBuildingFunctionUnlockTraits> {
 public:
  static bool ContainUnlockInfo(int32_t buildId, int32_t level);
  static std::vector<RowPtr> GetUnlockInfoList(int32_t buildId, int32_t level);
  static std::vector<RowPtr> GetNearUnlockInfoList(int32_t buildId, int32_t level) {
    return GetUnlockInfoList(buildId, level);
  }
};

class TDHallAnimation : public TDHallAnimationCols {};

class TDHallAnimationTable : public GeneratedTable<TDHallAnimationTable, TDHallAnimation, TDHallAnimationTraits> {
 public:
  // The first row whose PrefabId is exactly that name; null, silently.
  static RowPtr GetDataAtPrefabId(std::string_view name);
};

}  // namespace Pellon
