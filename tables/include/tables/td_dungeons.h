#pragma once
// Dungeons, their battle teams (id and position lists), the advice offered after a defeat,
// and exploration points.
#include <cstdint>
#include <string>
#include <vector>

#include "tables/gen/dungeon-and-exploration-tables.h"
#include "tables/query_helpers.h"

namespace Pellon {

class TDDungeonTeam : public TDDungeonTeamCols {
 public:
  // Each call makes a new list. A piece that is no number reads 0, a position pair missing
  // its second number has 0 there; such a cell is logged once per row.
  std::vector<int32_t> GetHeros() const { return Ids(m_HeroId, "HeroId"); }
  std::vector<std::vector<int32_t>> GetHeroPos() const { return Pairs(m_HeroPos, "HeroPos"); }
  std::vector<int32_t> GetArmies() const { return Ids(m_ArmyId, "ArmyId"); }
  std::vector<std::vector<int32_t>> GetArmiesPos() const { return Pairs(m_ArmyPos, "ArmyPos"); }
  std::vector<int32_t> GetStationArmies() const { return Ids(m_GarrisonId, "GarrisonId"); }
  std::vector<int32_t> GetStationPos() const { return Ids(m_GarrisonPos, "GarrisonPos"); }

 private:
  std::vector<int32_t> Ids(const std::string& cell, const char* column) const;
  std::vector<std::vector<int32_t>> Pairs(const std::string& cell, const char* column) const;
  void ReportMalformed(const char* column, const std::string& cell) const;
  mutable bool m_reported = false;
};

class TDDungeonTeamTable : public GeneratedTable<TDDungeonTeamTable, TDDungeonTeam, TDDungeonTeamTraits> {};

class TDDefeatPromoteMethod : public TDDefeatPromoteMethodCols {
 public:
  // Whether FightType names the battle type (parsed on the first call and kept).
  bool IsContainBattleType(int32_t battleType) const;

 private:
  Lazy<std::vector<int32_t>> battleTypes;
};

class TDDefeatPromoteMethodTable
    : public GeneratedTable<TDDefeatPromoteMethodTable, TDDefeatPromoteMethod, TDDefeatPromoteMethodTraits> {
 public:
  // The rows naming the battle type, lowest SortId first (equal ones in no fixed order).
  static std::vector<RowPtr> GetSortedDatas(int32_t battleType);
};

class TDExploreTable : public GeneratedTable<TDExploreTable, TDExplore, TDExploreTraits> {
 public:
  // Points of the stage whose FuncType is 4.
  static int32_t GetBossCount(int32_t stageGroupId);
};

}  // namespace Pellon
