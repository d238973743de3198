#pragma once
// The lord's equipment tables: attribute and material lists from numbered column pairs, id
// lists from ";"-separated cells (built when the row loads), the quality from the item table
// (looked up on first read, main thread) and the suit attributes sorted by suit and pieces.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tables/gen/lord-equipment-tables.h"

namespace Pellon {

class TDRoleEquip : public TDRoleEquipCols {
 public:
  struct AttrVo {
    int32_t id = 0;
    int32_t value = 0;
    bool operator==(const AttrVo&) const = default;
  };
  // The pairs 1 to 5 whose attribute id is 1 or more, in column order.
  const std::vector<AttrVo>& attrs() const { return m_Attrs; }
  // The item row's Quality, 0 without an item row; looked up once.
  int32_t quliaty() const;
  void Reset();

 private:
  std::vector<AttrVo> m_Attrs;
  mutable int32_t m_Quality = -1;
};

class TDRoleEquipTable : public GeneratedTable<TDRoleEquipTable, TDRoleEquip, TDRoleEquipTraits> {};

class TDRoleEquipAttribute : public TDRoleEquipAttributeCols {
 public:
  struct AttrVo {
    int32_t id = 0;
    int32_t value = 0;
    bool operator==(const AttrVo&) const = default;
  };
  const std::vector<AttrVo>& attrs() const { return m_Attrs; }
  void Reset();

 private:
  std::vector<AttrVo> m_Attrs;
};

class TDRoleEquipAttributeTable
    : public GeneratedTable<TDRoleEquipAttributeTable, TDRoleEquipAttribute, TDRoleEquipAttributeTraits> {
 public:
  // dataList itself, sorted on first read by suit id, then more pieces first; the order of
  // rows equal in both is not defined.
  static const std::vector<RowPtr>& SortList();
  static void ClearExtend() { Ext().s_Sorted = false; }

 private:
  static bool AttrCompare(const RowPtr& a, const RowPtr& b);
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    bool s_Sorted = false;
  };

 private:
};

class TDRoleEquipFormula : public TDRoleEquipFormulaCols {
 public:
  struct Material {
    int32_t id = 0;
    int32_t num = 0;
    bool operator==(const Material&) const = default;
  };
  const std::vector<Material>& materials() const { return m_Materials; }
  void Reset();

 private:
  std::vector<Material> m_Materials;
};

class TDRoleEquipFormulaTable
    : public GeneratedTable<TDRoleEquipFormulaTable, TDRoleEquipFormula, TDRoleEquipFormulaTraits> {};

class TDRoleEquipQuality : public TDRoleEquipQualityCols {
 public:
  // Quality split at ";", each piece an integer (0 where it is not one); empty for "".
  const std::vector<int32_t>& qualityEquipIds() const { return m_QualityEquipIds; }
  void Reset();

 private:
  std::vector<int32_t> m_QualityEquipIds;
};

class TDRoleEquipQualityTable
    : public GeneratedTable<TDRoleEquipQualityTable, TDRoleEquipQuality, TDRoleEquipQualityTraits> {};

class TDRoleSuit : public TDRoleSuitCols {
 public:
  // EquipIdList read as qualityEquipIds is.
  const std::vector<int32_t>& effectEquipIds() const { return m_EffectEquipIds; }
  void Reset();

 private:
  std::vector<int32_t> m_EffectEquipIds;
};

class TDRoleSuitTable : public GeneratedTable<TDRoleSuitTable, TDRoleSuit, TDRoleSuitTraits> {};

}  // namespace Pellon
