#pragma once
// Building levels with their upgrade requirements, and army-cure costs. The requirement record
// (ConditionVo) is the city's shared one: research, armies and scripts build it too.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tables/const_type.h"
#include "tables/gen/building-levels-and-upgrade-conditions.h"
#include "tables/query_helpers.h"

namespace Pellon {

class TDBuildingLevel : public TDBuildingLevelCols {
 public:
  // One requirement: a building at a level, a queue, a resource or item amount, a spell, a
  // talent or a reputation. Records are shared through the lists that hold them.
  class ConditionVo {
   public:
    bool isBuild = false;
    bool isBuildQueue = false;
    bool isResearchQueue = false;
    std::string buildObjID;
    int32_t researchQueueId = 0;
    bool isNeedResource = false;
    int32_t unLockType = 0;
    int32_t id = 0;
    int32_t count = 0;
    int32_t sortIndex = 0;  // set by the sorts, not by callers
    bool isSpell = false;
    bool isTalent = false;
    bool isReputation = false;
    bool isNeedItem = false;
  };
  using ConditionPtr = std::shared_ptr<ConditionVo>;
  using ConditionList = std::vector<ConditionPtr>;

  // Pre-buildings, Resources entries, then the silver, wood, food and iron costs. Built on the
  // first read and kept: callers may add records, and SortCondition orders this same list.
  ConditionList& conditions() const;
  // BuildingFunction1..3, each only when above 0.
  const std::vector<int32_t>& SpecialAttrType() const;
  // Weighs the requirement list (building 10000, queue 100, Resources entry 10, plus 4/3/2/1
  // for the food, wood, iron and silver items) and orders it heaviest first.
  void SortCondition() const;

  void Reset();

  // Appends a record for a resource cost above 0, naming the resource's item id.
  static void AddVirtualCondition(ConditionList& list, ConstType virtualId, int32_t count);

 private:
  mutable std::optional<ConditionList> m_conditions;
  Lazy<std::vector<int32_t>> m_specialAttrType;
};

class TDBuildingLevelTable : public GeneratedTable<TDBuildingLevelTable, TDBuildingLevel, TDBuildingLevelTraits> {
 public:
  using RowList = std::vector<RowPtr>;

  // The row of that building and level (the later of two with the same pair); null, silently.
  static RowPtr GetData(int32_t buildId, int32_t level);
  using GeneratedTable::GetData;
  // Without the flag: the building's own row list (shared, read only), null when it has none.
  // With it: a new list without the level-0 rows (empty when the building has none).
  static std::shared_ptr<const RowList> GetLevels(int32_t buildId, bool exceptZeroLevel);
  // The building's row of the highest level; the first of equal levels wins.
  static RowPtr GetMaxLevelData(int32_t buildID);

  static void ClearExtend();
  static void CompleteRowAdd(const RowPtr& row);

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::unordered_map<std::string, RowPtr> cacheMap2;
    std::map<int32_t, std::shared_ptr<RowList>> levelMap;
  };

 private:
};

class TDArmyCure : public TDArmyCureCols {
 public:
  // Silver, wood, food, iron, crystal and dragon-crystal amounts above 0, built once.
  TDBuildingLevel::ConditionList& conditions() const;

 private:
  mutable std::optional<TDBuildingLevel::ConditionList> m_conditions;
};

class TDArmyCureTable : public GeneratedTable<TDArmyCureTable, TDArmyCure, TDArmyCureTraits> {};

// The requirement record under its short name, for the other tables that list requirements.
using ConditionVo = TDBuildingLevel::ConditionVo;

}  // namespace Pellon
