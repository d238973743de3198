#pragma once
// The building function tables: one row per level of a main-city building kind. They share a
// level list (new on every read), an extra-detail list (rows with an effect text, kept until
// the next parse) and scans for one level; a parse empties the kept lists in their callers'
// hands. Also the investigation tower's tip table.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tables/gen/building-function-tables.h"
#include "tables/gen/economy-and-research-building-function-tables.h"
#include "tables/gen/investigation-tower-tables.h"
#include "tables/query_helpers.h"

namespace Pellon {

// LevelOf names the column that plays the level; KeepLevelList says whether the last level
// list handed out is kept (and so emptied by the next parse).
template <class Derived, class Row, class Traits, auto LevelOf, bool KeepLevelList = true>
class BuildingFunctionTable : public GeneratedTable<Derived, Row, Traits> {
  using Base = GeneratedTable<Derived, Row, Traits>;

 public:
  using RowPtr = typename Base::RowPtr;
  using RowList = std::vector<RowPtr>;

  // Rows above level 0 by ascending level; a new list on every read.
  static std::shared_ptr<RowList> dataListLevel() {
    auto list = std::make_shared<RowList>();
    for (const auto& r : Base::dataList())
      if (Level(*r) > 0) list->push_back(r);
    SortByLevel(*list);
    if constexpr (KeepLevelList) Base::Ext().m_dataListLevel = list;
    return list;
  }

  // Rows with an effect text, any level, by ascending level; the same list until a parse.
  static const std::shared_ptr<RowList>& extraDetailList() {
    if (!Base::Ext().m_extraDetailList) {
      Base::Ext().m_extraDetailList = std::make_shared<RowList>();
      for (const auto& r : Base::dataList())
        if (!r->effectDescribe().empty()) Base::Ext().m_extraDetailList->push_back(r);
      SortByLevel(*Base::Ext().m_extraDetailList);
    }
    return Base::Ext().m_extraDetailList;
  }

  static void ClearExtend() {
    if (Base::Ext().m_dataListLevel) Base::Ext().m_dataListLevel->clear();
    Base::Ext().m_dataListLevel.reset();
    if (Base::Ext().m_extraDetailList) Base::Ext().m_extraDetailList->clear();
    Base::Ext().m_extraDetailList.reset();
  }

 protected:
  static int32_t Level(const Row& r) { return std::invoke(LevelOf, r); }
  // The first row of that level in file order; null, silently.
  static RowPtr RowOfLevel(int32_t level) {
    return FindFirst(Base::dataList(), [&](const Row& r) { return Level(r) == level; });
  }
  template <class Value>
  static int32_t ValueOfLevel(int32_t level, Value value) {
    RowPtr r = RowOfLevel(level);
    return r ? value(*r) : 0;
  }

 private:
  static void SortByLevel(RowList& list) {
    std::sort(list.begin(), list.end(), [](const RowPtr& a, const RowPtr& b) { return Level(*a) < Level(*b); });
  }
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::shared_ptr<RowList> m_dataListLevel;
    std::shared_ptr<RowList> m_extraDetailList;
  };

 private:
};

// ---- Wall, warehouse, castle, hospital, command hall ----

class TDWallFunction : public TDWallFunctionCols {
 public:
  // BloodRecovery and Repair as numbers (an empty cell gives one 0), built once.
  const std::vector<int32_t>& RepairBlood() const;
  const std::vector<int32_t>& RepairFly() const;
  void Reset() {
    mRepairBlood.Reset();
    mRepairFly.Reset();
  }

 private:
  Lazy<std::vector<int32_t>> mRepairBlood;
  Lazy<std::vector<int32_t>> mRepairFly;
};

class TDWallFunctionTable : public BuildingFunctionTable<TDWallFunctionTable, TDWallFunction, TDWallFunctionTraits,
                                                         &TDWallFunctionCols::level> {
 public:
  static RowPtr GetTDWallFunction(int32_t level) { return RowOfLevel(level); }
  static int32_t GetOutFireCost(int32_t level) {
    return ValueOfLevel(level, [](const TDWallFunction& r) { return r.fireExtinguishing(); });
  }
};

class TDWarehouseFunctionTable
    : public BuildingFunctionTable<TDWarehouseFunctionTable, TDWarehouseFunction, TDWarehouseFunctionTraits,
                                   &TDWarehouseFunctionCols::level> {
 public:
  static RowPtr GetTDWarehouseFunction(int32_t level) { return RowOfLevel(level); }
  static int32_t GetTDWarehouseProtect(int32_t level) {
    return ValueOfLevel(level, [](const TDWarehouseFunction& r) { return r.protect(); });
  }
};

class TDCastleFunctionTable : public BuildingFunctionTable<TDCastleFunctionTable, TDCastleFunction,
                                                           TDCastleFunctionTraits, &TDCastleFunctionCols::level> {
 public:
  // (level, activation limit) pairs in file order: each limit once, under its first level.
  using LevelLimitMap = std::vector<std::pair<int32_t, int32_t>>;

  static int32_t GethelpFrequency(int32_t level) {
    return ValueOfLevel(level, [](const TDCastleFunction& r) { return r.helpFrequency(); });
  }
  static LevelLimitMap GetActivateLimitLevelList();
};

class TDHospitalFunctionTable
    : public BuildingFunctionTable<TDHospitalFunctionTable, TDHospitalFunction, TDHospitalFunctionTraits,
                                   &TDHospitalFunctionCols::level> {
 public:
  static int32_t GetLimitInjuredArmy(int32_t level) {
    return ValueOfLevel(level, [](const TDHospitalFunction& r) { return r.upInjuredArmy(); });
  }
};

class TDCommandHallFunctionTable
    : public BuildingFunctionTable<TDCommandHallFunctionTable, TDCommandHallFunction, TDCommandHallFunctionTraits,
                                   &TDCommandHallFunctionCols::level> {
 public:
  static int32_t GetLimiArmy(int32_t level) {
    return ValueOfLevel(level, [](const TDCommandHallFunction& r) { return r.populationLimit(); });
  }
};

// ---- Exchange, sage book, law-secret college, gold room, courier station ----

class TDExchangeFunctionTable
    : public BuildingFunctionTable<TDExchangeFunctionTable, TDExchangeFunction, TDExchangeFunctionTraits,
                                   &TDExchangeFunctionCols::level> {};

class TDSageBookFunctionTable
    : public BuildingFunctionTable<TDSageBookFunctionTable, TDSageBookFunction, TDSageBookFunctionTraits,
                                   &TDSageBookFunctionCols::level> {};

class TDLawSecretCollegeFunctionTable
    : public BuildingFunctionTable<TDLawSecretCollegeFunctionTable, TDLawSecretCollegeFunction,
                                   TDLawSecretCollegeFunctionTraits, &TDLawSecretCollegeFunctionCols::level> {};

class TDGoldRoomFunctionTable
    : public BuildingFunctionTable<TDGoldRoomFunctionTable, TDGoldRoomFunction, TDGoldRoomFunctionTraits,
                                   &TDGoldRoomFunctionCols::buildingLevel> {
 public:
  // The row of that level above 0 when it belongs to that building; null otherwise.
  static RowPtr DataByLvId(int32_t level, int32_t buildId);
};

class TDCourierStationFunction : public TDCourierStationFunctionCols {
 public:
  // The six resource limits summed, computed on a read while the sum is 0.
  int32_t TotalResLimit() const;

 private:
  mutable int32_t totalResLimit = 0;
};

// Keyed by Id, which plays the level; its level list is never kept.
class TDCourierStationFunctionTable
    : public BuildingFunctionTable<TDCourierStationFunctionTable, TDCourierStationFunction,
                                   TDCourierStationFunctionTraits, &TDCourierStationFunctionCols::id, false> {
 public:
  static std::shared_ptr<RowList> DataListLevel() { return dataListLevel(); }
  static RowPtr GetTdData(int32_t level) { return RowOfLevel(level); }
};

// ---- Investigation tower ----

enum class InvestigationType : int32_t { Investigate = 1, BeInvestigate = 2 };

enum class InfomationType : int32_t {
  Player = 1,
  RobleResource = 2,
  Solider = 3,
  HelperSolider = 4,
  Hero = 5,
  CityWall = 6,
  Ordance = 7,
  MagicDefenseShadow = 8,
  FightBuff = 9,
  Destination = 10,
};
// The enumerator's name, or the number when the value has none.
std::string InfomationTypeName(InfomationType type);

class TDInvestigationTowerTable
    : public GeneratedTable<TDInvestigationTowerTable, TDInvestigationTower, TDInvestigationTowerTraits> {
 public:
  static std::string GetNnlockTip(InfomationType infomationType, int32_t infoSubType) {
    return GetTip(InvestigationType::Investigate, infomationType, infoSubType);
  }
  static std::string GetBeInvestigateNnlockTip(InfomationType infomationType, int32_t infoSubType) {
    return GetTip(InvestigationType::BeInvestigate, infomationType, infoSubType);
  }

 private:
  // The first matching row's tip, formatted with FuzzyDisplay (or AccurateDisplay when that
  // is below 0); "" when no row matches.
  static std::string GetTip(InvestigationType investigationType, InfomationType infomationType, int32_t infoSubType);
};

// Resets its kept lists on a parse like every other function table, so a reload never serves
// the rows of the previous load.
class TDInvestigationTowerFunctionTable
    : public BuildingFunctionTable<TDInvestigationTowerFunctionTable, TDInvestigationTowerFunction,
                                   TDInvestigationTowerFunctionTraits, &TDInvestigationTowerFunctionCols::level> {
 public:
  static std::shared_ptr<RowList> DataListLevel() { return dataListLevel(); }
  static RowPtr GetDataByLevel(int32_t level) { return RowOfLevel(level); }
};

}  // namespace Pellon
