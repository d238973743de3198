#pragma once
// Tasks, sign-in, reputation levels, the seven-day event and power purchases.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/helper_parse.h"
#include "tables/gen/reputation-seven-day-and-power-purchase-tables.h"
#include "tables/gen/sign-in-tables.h"
#include "tables/gen/task-tables.h"
#include "tables/query_helpers.h"

namespace Pellon {

// The task type (main, sub) and finish parameters shared by the rows with a TaskType cell.
template <class Cols>
class TaskCells : public Cols {
 public:
  int32_t MainType() const { return Types()[0]; }
  // 0 when the cell holds a single number.
  int32_t SubType() const { return Types().size() > 1 ? Types()[1] : 0; }
  // FinishTheTask split at "," ("" gives [0], "1,,2" gives 1,0,2).
  const std::vector<int32_t>& FinishParams() const {
    return m_FinishParams.Get([&] { return Helper::String2IntArray(this->m_FinishTheTask, ","); });
  }
  void Reset() {
    m_types.Reset();
    m_FinishParams.Reset();
  }

 private:
  const std::vector<int32_t>& Types() const {
    return m_types.Get([&] { return Helper::String2IntArray(this->m_TaskType, ","); });
  }
  Lazy<std::vector<int32_t>> m_types;
  Lazy<std::vector<int32_t>> m_FinishParams;
};

// An int array of a condition cell: [] for an empty cell, else String2IntArray at ",".
std::vector<int32_t> ConditionArray(const std::string& cell);

class TDMainTask : public TaskCells<TDMainTaskCols> {
 public:
  // Elements 0..2 of DisplayCondition when it holds exactly three numbers, else 0.
  int32_t DiaplayCondition1() const { return Display(0); }
  int32_t DiaplayCondition2() const { return Display(1); }
  int32_t DiaplayCondition3() const { return Display(2); }
  void Reset() {
    TaskCells::Reset();
    m_DisplayConditions.Reset();
  }

 private:
  int32_t Display(size_t i) const {
    const auto& d = m_DisplayConditions.Get([&] { return ConditionArray(m_DisplayCondition); });
    return d.size() == 3 ? d[i] : 0;
  }
  Lazy<std::vector<int32_t>> m_DisplayConditions;
};
class TDMainTaskTable : public GeneratedTable<TDMainTaskTable, TDMainTask, TDMainTaskTraits> {};

class TDActiveTask : public TaskCells<TDActiveTaskCols> {
 public:
  class Item {
   public:
    int32_t itemId = 0;
    int32_t itemNum = 0;
  };
  // ItemId entries of exactly two numbers; any other entry is logged (once) and skipped.
  const std::vector<Item>& RewardItems() const;
  const std::vector<int32_t>& ActivationConditions() const {
    return m_ActivationConditions.Get([&] { return ConditionArray(m_ActivationCondition); });
  }
  void Reset() {
    TaskCells::Reset();
    m_RewardItems.Reset();
    m_ActivationConditions.Reset();
  }

 private:
  Lazy<std::vector<Item>> m_RewardItems;
  Lazy<std::vector<int32_t>> m_ActivationConditions;
};
class TDActiveTaskTable : public GeneratedTable<TDActiveTaskTable, TDActiveTask, TDActiveTaskTraits> {};

class TDReputationTask : public TaskCells<TDReputationTaskCols> {};
class TDReputationTaskTable : public GeneratedTable<TDReputationTaskTable, TDReputationTask, TDReputationTaskTraits> {};

// ---- sign-in ----

class TDSignHoliday : public TDSignHolidayCols {
 public:
  const std::vector<int32_t>& GetDayList() const {
    return m_dayList.Get([&] { return Helper::String2ListInt(m_Day, ","); });
  }

 private:
  Lazy<std::vector<int32_t>> m_dayList;
};
class TDSignHolidayTable : public GeneratedTable<TDSignHolidayTable, TDSignHoliday, TDSignHolidayTraits> {
 public:
  using GeneratedTable::GetData;
  // The first row of the month whose day list holds the day; null, silently.
  static RowPtr GetData(int32_t month, int32_t day);
};

class TDSignMakeupTable : public GeneratedTable<TDSignMakeupTable, TDSignMakeup, TDSignMakeupTraits> {
 public:
  // The first band TimesMin <= count <= TimesMax; null when none.
  static RowPtr GetSignMakeupByNum(int32_t count);
};

class TDSignRuler : public TDSignRulerCols {
 public:
  // Day7, Day14, Day21, Day28.
  const std::vector<int32_t>& GetContinueList() const {
    return m_continueList.Get([&] { return std::vector<int32_t>{m_Day7, m_Day14, m_Day21, m_Day28}; });
  }
  // Entry `day` (from 1) of SignMakeup; a day past the last gets the last, a day below 1 the
  // first, and a row without entries an empty list.
  const std::vector<int32_t>& GetSignMakeUpItem(int32_t day) const;

 private:
  Lazy<std::vector<int32_t>> m_continueList;
  Lazy<std::vector<std::vector<int32_t>>> m_signMakeUpList;
};
class TDSignRulerTable : public GeneratedTable<TDSignRulerTable, TDSignRuler, TDSignRulerTraits> {};

// ---- reputation, seven-day, power purchase ----

class TDReputationLevel : public TDReputationLevelCols {
 public:
  enum class UnlockType : int32_t { item = 0, buidld = 1, armyPro = 2 };
  class UnlockVO {
   public:
    UnlockType type = UnlockType::item;
    int32_t id = 0;
    int32_t count = 0;
  };
  // Unlock (type, id) when it holds numbers, else Item (item, id, count), else all 0. A
  // missing second number reads 0.
  const UnlockVO& UnlockData() const;

 private:
  Lazy<UnlockVO> unlockData;
};

class TDReputationLevelTable : public GeneratedTable<TDReputationLevelTable, TDReputationLevel, TDReputationLevelTraits> {
 public:
  using GeneratedTable::GetData;
  static int32_t GetExpByTypeAndLevel(int32_t type, int32_t level);
  static RowPtr GetTdData(int32_t type, int32_t level);
  static std::vector<RowPtr> GetTdData(int32_t type);
  // The sum of Exp over the type's rows with Level <= reputationLevel.
  static int32_t CurrentLimitExp(int32_t type, int32_t reputationLevel);
  // Rows of the type whose Item or Unlock cell is not empty.
  static int32_t GetUnlockCount(int32_t type);
  // Distinct types in first-seen order, cached until the next parse.
  static const std::vector<int32_t>& TypeList();

  static void ClearExtend() { Ext().typeList.reset(); }

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::optional<std::vector<int32_t>> typeList;
  };

 private:
};

class TDDaySevenCond : public TDDaySevenCondCols {
 public:
  const std::vector<int32_t>& FinishParams() const {
    return m_FinishParams.Get([&] { return Helper::String2IntArray(m_CompleteCond, ","); });
  }

 private:
  Lazy<std::vector<int32_t>> m_FinishParams;
};
class TDDaySevenCondTable : public GeneratedTable<TDDaySevenCondTable, TDDaySevenCond, TDDaySevenCondTraits> {};

class TDDaySevenScoreRewardTable
    : public GeneratedTable<TDDaySevenScoreRewardTable, TDDaySevenScoreReward, TDDaySevenScoreRewardTraits> {
 public:
  // The largest Score above 0; 0 when none.
  static int32_t GetMaxScore();
};

class TDPowerTimesTable : public GeneratedTable<TDPowerTimesTable, TDPowerTimes, TDPowerTimesTraits> {
 public:
  // The row of Time = the main player's "PowerUpShopBuyCount" + 1, else the last row. Null
  // for an empty table, and null after a warning while there is no main player.
  static RowPtr GetCurPowerTimesPrice();
};

class TDProactiveTable : public GeneratedTable<TDProactiveTable, TDProactive, TDProactiveTraits> {
 public:
  static bool IsExits(int32_t itemId);
};

}  // namespace Pellon
