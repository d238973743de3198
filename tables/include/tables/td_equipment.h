#pragma once
// Equipment tables: equipment levels, decomposition, equipment menus and treasure equipment.
// Only the scripts read them. The look-ups walk the rows in file order, first match wins.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tables/gen/equipment-tables.h"
#include "tables/query_helpers.h"
#include "tables/table_records.h"

namespace Pellon {

class TDEquip : public TDEquipCols {
 public:
  // No column fills these; they always read 0 and false.
  int32_t menuId() const { return m_menuId; }
  int32_t levelNeed() const { return m_levelNeed; }
  bool IsComposeType() const { return false; }
  bool IsUpQuality() const { return m_IsUpgrade == 1; }

  // Three zeros on first use; callers may write into them, the table never does.
  std::array<int32_t, 3>& PotentialAttrs() const;
  std::array<int32_t, 3>& BasicAttrs() const;
  // The potential then the basic values as they are at the first call; later writes into the
  // two short arrays do not reach it.
  const std::vector<int32_t>& Attrs() const;

  // From "id,number;id,number": an entry with fewer than two numbers (an empty one too, as
  // after a trailing ";") throws std::out_of_range on every call, nothing half-built is kept.
  const std::vector<ComposeMaterial>& Materials() const;
  const std::vector<HeroAttributes>& EquipAttributes() const;

  void Reset();

 private:
  int32_t m_menuId = 0;
  int32_t m_levelNeed = 0;
  mutable std::optional<std::array<int32_t, 3>> _PotentialAttrs;
  mutable std::optional<std::array<int32_t, 3>> _BasicAttrs;
  Lazy<std::vector<int32_t>> mAttrs;
  Lazy<std::vector<ComposeMaterial>> _Materials;
  Lazy<std::vector<HeroAttributes>> _Attributes;
};

class TDEquipTable : public GeneratedTable<TDEquipTable, TDEquip, TDEquipTraits> {
 public:
  static RowPtr GetTDEquip(int32_t equipId);
  static RowPtr GetTDEquip(int32_t equipId, int32_t equipLevel);
  // The first row of the equipment that can be upgraded (IsUpgrade 1) at or above the level.
  static RowPtr GetComposeTDEquip(int32_t equipId, int32_t equipLevel);
  static std::vector<RowPtr> GetTDEquips(int32_t equipId);
  // EquipLevel of GetComposeTDEquip's row, or 0.
  static int32_t GetMaxUpgradeLevel(int32_t equipId, int32_t equipLevel);
  // The highest level or quality of the equipment; never below 0.
  static int32_t GetLimitLevel(int32_t equipId);
  static int32_t GetLimitQuality(int32_t equipId);
};

class TDEquipDeComp : public TDEquipDeCompCols {
 public:
  struct Resol {
    Resol(int32_t id, int32_t v) : ResolventId(id), value(v) {}
    int32_t ResolventId = 0;
    int32_t value = 0;
  };
  // The four (resolvent, number) groups whose resolvent id is above 0, in column order.
  const std::vector<Resol>& resolvents() const;

 private:
  static void AppendResolvent(std::vector<Resol>& list, int32_t id, int32_t value);
  Lazy<std::vector<Resol>> _resolvents;
};

class TDEquipDeCompTable : public GeneratedTable<TDEquipDeCompTable, TDEquipDeComp, TDEquipDeCompTraits> {};

class TDEquipMenu : public TDEquipMenuCols {
 public:
  // The five (material, number) pairs whose material id is not 0, in column order.
  const std::vector<ComposeMaterial>& Materials() const;
  void Reset() { _Materials.Reset(); }

 private:
  Lazy<std::vector<ComposeMaterial>> _Materials;
};

class TDEquipMenuTable : public GeneratedTable<TDEquipMenuTable, TDEquipMenu, TDEquipMenuTraits> {
 public:
  static RowPtr GetTDEquipMenu(int32_t menuId);
};

class TDTreasureEquip : public TDTreasureEquipCols {
 public:
  // The Occupation cell cut at ",": a blank part reads 0, an empty cell gives none.
  const std::vector<int32_t>& Occupations() const;
  void Reset() { m_Occupations.Reset(); }

 private:
  Lazy<std::vector<int32_t>> m_Occupations;
};

class TDTreasureEquipTable : public GeneratedTable<TDTreasureEquipTable, TDTreasureEquip, TDTreasureEquipTraits> {};

class TDTreasureEquipSuit : public TDTreasureEquipSuitCols {
 public:
  // The TreasureList cell cut at ",", as Occupations.
  const std::vector<int32_t>& suitEquipIds() const;
  void Reset() { _suitEquipIds.Reset(); }

 private:
  Lazy<std::vector<int32_t>> _suitEquipIds;
};

class TDTreasureEquipSuitTable
    : public GeneratedTable<TDTreasureEquipSuitTable, TDTreasureEquipSuit, TDTreasureEquipSuitTraits> {};

}  // namespace Pellon
