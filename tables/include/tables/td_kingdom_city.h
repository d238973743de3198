#pragma once
// Kingdom-map city sites with their soldier-figure placements, kingdom-city buildings with
// their cost and collection speed, city-battle join rewards by level band, and expressions.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/vector3.h"
#include "tables/gen/kingdom-city-city-battle-and-expression-tables.h"

namespace Pellon {

class TDCollider : public TDColliderCols {
 public:
  // GainScale1 as floats, the surrounding quotes stripped.
  std::vector<float> SoliderDetailTextureScale() const;
  // Vector-list cells: "x,y,z" pieces separated by ";", the cell possibly quoted. A piece with
  // fewer than three numbers has its missing ones at 0.
  std::vector<engine::Vector3> SoliderDetailPos() const { return Vectors(m_RecruitPos1); }
  std::vector<engine::Vector3> SoliderDetailArmyRotation() const { return Vectors(m_RecruitRotation1); }
  std::vector<engine::Vector3> SoliderDetailArmyScale() const { return Vectors(m_RecruitScale1); }
  std::vector<engine::Vector3> SoliderDetailScale() const { return Vectors(m_RecruitScale2); }
  std::vector<engine::Vector3> SoliderDetailBasePos() const { return Vectors(m_BasePos); }
  std::vector<engine::Vector3> SoliderDetailBaseRotation() const { return Vectors(m_BaseRotation); }
  std::vector<engine::Vector3> SoliderDetailBaseScale() const { return Vectors(m_BaseScale); }

  static constexpr char SpecialChar[] = {'"'};

 private:
  static std::vector<engine::Vector3> Vectors(const std::string& cell);
};

class TDColliderTable : public GeneratedTable<TDColliderTable, TDCollider, TDColliderTraits> {};

class TDCityBuilding : public TDCityBuildingCols {
 public:
  // Consume "id,value"; both 0 (after one error line per row) for any other form.
  int32_t ConsumeId() const;
  int32_t ConsumeValue() const;
  // Collectspeed "a,b" as a / b; 0 (after one error line per row) for any other form, a
  // divisor of 0 included.
  float CollectSpeed() const;

  void Reset() {
    m_Consumes.reset();
    m_CollectSpeeds.reset();
  }

 private:
  void MakeConsume() const;
  void MakeCollectSpeed() const;
  mutable std::optional<std::vector<int32_t>> m_Consumes;
  mutable std::optional<std::vector<int32_t>> m_CollectSpeeds;
  mutable int32_t m_ConsumeId = 0;
  mutable int32_t m_ConsumeValue = 0;
  mutable float m_CollectSpeed = 0;
};

class TDCityBuildingTable : public GeneratedTable<TDCityBuildingTable, TDCityBuilding, TDCityBuildingTraits> {
 public:
  // The rows named by the BuildMine cell of that kingdom building, in cell order (repeats
  // kept, ids without a row skipped).
  static std::vector<RowPtr> GetCityBuildingList(int32_t TDKingdomBuild);
};

class TDCityBattleJoinRewardTable
    : public GeneratedTable<TDCityBattleJoinRewardTable, TDCityBattleJoinReward, TDCityBattleJoinRewardTraits> {
 public:
  // The first row whose band LvMin..LvMax holds the level; null, silently.
  static RowPtr GetDataByLevel(int32_t level);
};

class TDExpressionTable : public GeneratedTable<TDExpressionTable, TDExpression, TDExpressionTraits> {
 public:
  using RowList = std::vector<RowPtr>;
  // The rows with an atlas, kept until the next parse, which empties this same list.
  static const std::shared_ptr<RowList>& AvailableDataList();

  static void ClearExtend() {
    if (Ext().m_AvailableDataList) Ext().m_AvailableDataList->clear();
    Ext().m_AvailableDataList.reset();
  }

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::shared_ptr<RowList> m_AvailableDataList;
  };

 private:
};

}  // namespace Pellon
