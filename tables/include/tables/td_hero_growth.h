#pragma once
// The hero growth tables: qualities with their skill holes, equipment and upgrade cost, stars
// with the skills of the six holes, and the catalogue of hero attribute kinds.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tables/gen/hero-growth-tables.h"
#include "tables/query_helpers.h"

namespace Pellon {

class TDHeroQuality : public TDHeroQualityCols {
 public:
  // Set by scripts; no column fills them.
  int32_t itemCostNum1() const { return m_itemCostNum1; }
  void setItemCostNum1(int32_t v) const { m_itemCostNum1 = v; }
  int32_t qualityItemId1() const { return m_qualityItemId1; }
  void setQualityItemId1(int32_t v) const { m_qualityItemId1 = v; }
  int32_t qualityItemId2() const { return m_qualityItemId2; }
  void setQualityItemId2(int32_t v) const { m_qualityItemId2 = v; }

  // SkillHole split at ","; a piece that is not a number is 0.
  const std::vector<int32_t>& SkillHoles() const;
  // The holes opened by the hero's qualities 1 to Quality - 1, in that order, then this row's
  // own; a quality the hero has no row for adds nothing.
  const std::vector<int32_t>& AllSkillHoles() const;
  // The first number of Equip1 to Equip6, in that numeric order.
  const std::vector<int32_t>& EquipIds() const;
  // QualityUpgrade "item,count"; both 0 unless the cell holds exactly two pieces.
  int32_t CostItemId() const;
  int32_t CostItemNum() const;

  void Reset();

 private:
  mutable int32_t m_itemCostNum1 = 0, m_qualityItemId1 = 0, m_qualityItemId2 = 0;
  Lazy<std::vector<int32_t>> m_SkillHoles, m_AllSkillHoles, m_EquipIds;
};

class TDHeroQualityTable : public GeneratedTable<TDHeroQualityTable, TDHeroQuality, TDHeroQualityTraits> {
 public:
  static RowPtr GetTDHeroQuality(int32_t heroId, int32_t quality);
  // The first row of the hero's highest quality above 0; null when none is above 0.
  static RowPtr GetTDHeroMax(int32_t heroId);
  static int32_t GetTDHeroMaxQuality(int32_t heroId);
  // The Quality of the hero's first row in file order whose SkillHoles hold the hole; 0 when none.
  static int32_t GetUnLockQuality(int32_t heroId, int32_t skillHole);
};

class TDHeroStar : public TDHeroStarCols {
 public:
  // Skill1..Skill3, then the first number of Skill4..Skill6.
  const std::array<int32_t, 6>& HoleSkillIds() const;
  // 0, 0, 0, then the second number of Skill4..Skill6 (0 when a cell has none).
  const std::array<int32_t, 6>& RoleValues() const;
  const std::array<float, 3>& BasicGrowAttrs() const;  // HealthGrow, AtkGrow, DefGrow

  void Reset();

 private:
  Lazy<std::array<int32_t, 6>> m_HoleSkillIds, m_RoleValues;
  Lazy<std::array<float, 3>> m_BasicGrowAttrs;
};

class TDHeroStarTable : public GeneratedTable<TDHeroStarTable, TDHeroStar, TDHeroStarTraits> {
 public:
  // Star -> cell text, in the order of the hero's rows.
  using StarTexts = std::vector<std::pair<int32_t, std::string>>;

  static int32_t GetTDHeroMaxStar(int32_t heroId);  // 0 when no star is above 0
  static RowPtr GetDHeroStar(int32_t heroId, int32_t starLevel);
  static std::vector<RowPtr> GetTDHeroStars(int32_t heroId);
  // holeIndex 0..2: Skill1..Skill3 as decimal text; 3..5: the Skill4..Skill6 cells; other
  // indexes give nothing. Two rows of the hero with one star throw std::invalid_argument.
  static StarTexts GetDictSkillId(int32_t heroId, int32_t holeIndex);
  // holeIndex 0..2: the Skill4..Skill6 cells; other indexes give nothing.
  static StarTexts GetDictTalentId(int32_t heroId, int32_t holeIndex);
};

class TDHeroValue : public TDHeroValueCols {};

class TDHeroValueTable : public GeneratedTable<TDHeroValueTable, TDHeroValue, TDHeroValueTraits> {
 public:
  using RowList = std::shared_ptr<const std::vector<RowPtr>>;
  // dataList() is kept in ascending Type (file order among equal types).
  // Rows of Type 1 and 2, and of Type above 2, in dataList order; built on first read. A list
  // handed out before a parse is empty after it.
  static RowList BasicAttrList();
  static RowList AdditiveAttrList();

  static void ClearExtend();
  static void CompleteRowAdd(const RowPtr& row);

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::shared_ptr<std::vector<RowPtr>> m_BasicAttrList;
    std::shared_ptr<std::vector<RowPtr>> m_AdditiveAttrList;
  };

 private:
};

}  // namespace Pellon
