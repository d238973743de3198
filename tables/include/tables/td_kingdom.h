#pragma once
// Kingdom tables with members derived from their cells.
#include <cstdint>
#include <vector>

#include "engine/math/vector2.h"
#include "tables/gen/kingdom-tables.h"
#include "tables/query_helpers.h"

namespace Pellon {

class TDKingdomLineSpecial : public TDKingdomLineSpecialCols {
 public:
  // The armies of the slots whose id is 1 or more, in slot order, and their positions index
  // for index; both built on the first read of either.
  const std::vector<int32_t>& idList() const;
  const std::vector<engine::Vector2>& posList() const;
  void Reset() {
    m_idList.reset();
    m_posList.reset();
  }

 private:
  void ParseList() const;
  mutable std::optional<std::vector<int32_t>> m_idList;
  mutable std::optional<std::vector<engine::Vector2>> m_posList;
};

class TDKingdomLineSpecialTable
    : public GeneratedTable<TDKingdomLineSpecialTable, TDKingdomLineSpecial, TDKingdomLineSpecialTraits> {};

class TDKingdomMonster : public TDKingdomMonsterCols {
 public:
  // The model ids of the monster's dungeon team (its MonsterModle split at ","); empty, after
  // one error line of that table, when the team is missing.
  const std::vector<int32_t>& monsterIds() const;
  void Reset() { m_monsterIds.Reset(); }

 private:
  Lazy<std::vector<int32_t>> m_monsterIds;
};

class TDKingdomMonsterTable : public GeneratedTable<TDKingdomMonsterTable, TDKingdomMonster, TDKingdomMonsterTraits> {
 public:
  // The first row of the file; std::out_of_range on an empty table.
  static RowPtr GetFirstTdData();
};

class TDKingdomMonsterSite : public TDKingdomMonsterSiteCols {
 public:
  const std::vector<engine::Vector2>& Positions() const;
  void Reset() { m_Positions.Reset(); }

 private:
  Lazy<std::vector<engine::Vector2>> m_Positions;
};

class TDKingdomMonsterSiteTable
    : public GeneratedTable<TDKingdomMonsterSiteTable, TDKingdomMonsterSite, TDKingdomMonsterSiteTraits> {};

class TDKingdomRelic : public TDKingdomRelicCols {
 public:
  int32_t UnlockId() const { return m_UnlockId; }
  int32_t UnlockLv() const { return m_UnlockLv; }
  // The two numbers of UnlockCond ("id,level"); any other count of pieces gives 0 and 0.
  void Reset();

 private:
  int32_t m_UnlockId = 0;
  int32_t m_UnlockLv = 0;
};

class TDKingdomRelicTable : public GeneratedTable<TDKingdomRelicTable, TDKingdomRelic, TDKingdomRelicTraits> {};

class TDKingdomSearch : public TDKingdomSearchCols {
 public:
  // Days split at ";" (an empty or bad piece is 0), built on first read.
  const std::vector<int32_t>& OpneWeekDays() const;
  void Reset() { m_OpneWeekDays.Reset(); }

 private:
  Lazy<std::vector<int32_t>> m_OpneWeekDays;
};

class TDKingdomSearchTable : public GeneratedTable<TDKingdomSearchTable, TDKingdomSearch, TDKingdomSearchTraits> {};

}  // namespace Pellon
