#pragma once
// Activities and their rules, score and strongest-lord phases, and completion conditions.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tables/gen/activity-centre-tables.h"
#include "tables/gen/activity-rule-tables.h"
#include "tables/gen/completion-conditions-and-rewards.h"
#include "tables/gen/score-event-phase-tables.h"
#include "tables/query_helpers.h"
#include "tables/unique_row_index.h"

namespace Pellon {

// ---- activity centre ----

class TDActivityCenter : public TDActivityCenterCols {
 public:
  bool ShowShortCut() const { return m_ShortcutButton == 1; }
  // The raw OccurrenceTime: dates are the scripts' business.
  int32_t ShortCutTime() const { return m_OccurrenceTime; }
};

class TDActivityCenterTable : public GeneratedTable<TDActivityCenterTable, TDActivityCenter, TDActivityCenterTraits> {};

class TDActivityCenterTabsTable
    : public GeneratedTable<TDActivityCenterTabsTable, TDActivityCenterTabs, TDActivityCenterTabsTraits> {
 public:
  // The first tab of that TabsId; null (and an error line when the table is empty).
  static RowPtr GetActivityCenterTabsByPos(int32_t pos);
};

class TDActivityExchangeItemExpTable
    : public GeneratedTable<TDActivityExchangeItemExpTable, TDActivityExchangeItemExp, TDActivityExchangeItemExpTraits> {
 public:
  // Level 0: the Exp of the last Level-1 row. Else the sum of Exp over Level <= levle + 1.
  static int32_t GetNeedExpByActivityIdAndLevel(int32_t ActivityId, int32_t levle);
  // Level 0: 0. Else the sum of Exp over Level <= levle.
  static int32_t GetCurrentExpByActivityIdAndLevel(int32_t ActivityId, int32_t levle);
  // The highest Level above 0; 0 when none.
  static int32_t GetMaxLevel(int32_t ActivityId);
};

// ---- activity rules ----

class TDActivityRuleCondComplete : public TDActivityRuleCondCompleteCols {
 public:
  // CondGroup split at "," (0 for a piece that is not a number; "" gives none).
  const std::vector<int32_t>& condList() const;
  void Reset() { m_condList.Reset(); }

 private:
  Lazy<std::vector<int32_t>> m_condList;
};
class TDActivityRuleCondCompleteTable
    : public GeneratedTable<TDActivityRuleCondCompleteTable, TDActivityRuleCondComplete, TDActivityRuleCondCompleteTraits> {};

class TDActivityRuleExchange : public TDActivityRuleExchangeCols {
 public:
  // ExchangeGroup split at ";" (0 for a piece that is not a number; "" gives none).
  const std::vector<int32_t>& exchangeList() const;
  void Reset() { m_exchangeList.Reset(); }

 private:
  Lazy<std::vector<int32_t>> m_exchangeList;
};
class TDActivityRuleExchangeTable
    : public GeneratedTable<TDActivityRuleExchangeTable, TDActivityRuleExchange, TDActivityRuleExchangeTraits> {};

class TDActivityRuleScoreTable
    : public GeneratedTable<TDActivityRuleScoreTable, TDActivityRuleScore, TDActivityRuleScoreTraits> {
 public:
  static RowPtr GetDataByRule(int32_t id);
};

class TDActivityRuleSignTable
    : public GeneratedTable<TDActivityRuleSignTable, TDActivityRuleSign, TDActivityRuleSignTraits> {
 public:
  static RowPtr GetSignRule(int32_t act_id) { return Ext().rule_map.Find(act_id); }
  static void ClearExtend() { Ext().rule_map.Clear(); }
  static void CompleteRowAdd(const RowPtr& row) { Ext().rule_map.Add(row->ruleId(), row, "TDActivityRuleSignTable", "RuleId"); }

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    UniqueRowIndex<int32_t, RowPtr> rule_map;
  };

 private:
};

class TDActivityRuleStrongestLordTable
    : public GeneratedTable<TDActivityRuleStrongestLordTable, TDActivityRuleStrongestLord,
                            TDActivityRuleStrongestLordTraits> {
 public:
  using RowList = std::vector<RowPtr>;
  // The rule's rows by ascending Id, cached per rule until the next parse (shared; read only).
  // Every id without rows gets the same empty list.
  static std::shared_ptr<const RowList> GetDataByRule(int32_t id);
  static void ClearExtend() { Ext().map_data.clear(); }

 private:
  static const std::shared_ptr<const RowList>& NoRules() {
    static const std::shared_ptr<const RowList> none = std::make_shared<const RowList>();
    return none;
  }
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::map<int32_t, std::shared_ptr<const RowList>> map_data;
  };

 private:
};

// ---- score phases ----

class TDScorePhaseTable : public GeneratedTable<TDScorePhaseTable, TDScorePhase, TDScorePhaseTraits> {
 public:
  using RowList = std::vector<RowPtr>;
  // Rows of the pool type whose band LvMin..LvMax holds the level, in file order.
  static RowList GetListByPoolType(int32_t type, int32_t level);
  static RowList GetListByPoolList(const std::vector<int32_t>& type_list, int32_t level);
  // The index's own list of a pool type given as text; null for a type without rows, and
  // null after a warning for a text that is not a number.
  static std::shared_ptr<const RowList> GetListByPoolType(std::string_view str);

  static void ClearExtend() { Ext().map_data.clear(); }
  static void CompleteRowAdd(const RowPtr& row);

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::map<int32_t, std::shared_ptr<RowList>> map_data;
  };

 private:
};

class TDStronggestLordPhaseTable
    : public GeneratedTable<TDStronggestLordPhaseTable, TDStronggestLordPhase, TDStronggestLordPhaseTraits> {
 public:
  static RowPtr GetTDStronggestLordPhase(int32_t poolId) { return Ext().map_data.Find(poolId); }
  // The row of each pool id in order (repeats kept, pools without a row skipped).
  static std::vector<RowPtr> GetListByPoolList(const std::vector<int32_t>& type_list);

  static void ClearExtend() { Ext().map_data.Clear(); }
  static void CompleteRowAdd(const RowPtr& row) {
    Ext().map_data.Add(row->poolId(), row, "TDStronggestLordPhaseTable", "PoolId");
  }

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    UniqueRowIndex<int32_t, RowPtr> map_data;
  };

 private:
};

class TDScoreCondTxt : public TDScoreCondTxtCols {
 public:
  // The localised Describe; row 10 formats it with the law-secret point constant.
  std::string GetDescript() const;
};
class TDScoreCondTxtTable : public GeneratedTable<TDScoreCondTxtTable, TDScoreCondTxt, TDScoreCondTxtTraits> {};

// ---- completion conditions ----

class Reward {
 public:
  int32_t ItemId = 0;
  int32_t Count = 0;
};

class TDCondComplete : public TDCondCompleteCols {
 public:
  // One list per ";" piece of Reward with every number of the piece (an empty piece gives []).
  const std::vector<std::vector<int32_t>>& getList() const;
  // CompleteCond split at "," ("" gives [0]).
  const std::vector<int32_t>& finishParams() const;

 private:
  Lazy<std::vector<std::vector<int32_t>>> m_getList;
  Lazy<std::vector<int32_t>> m_FinishParams;
};

class TDCondCompleteTable : public GeneratedTable<TDCondCompleteTable, TDCondComplete, TDCondCompleteTraits> {
 public:
  // New records from the Reward (RewardMore) cell: pieces without numbers are passed over, a
  // piece of one number counts 0. Empty for a missing row (after the look-up's line).
  static std::vector<Reward> GetRewards(int32_t Id);
  static std::vector<Reward> GetMoreRewards(int32_t Id);
};

}  // namespace Pellon
