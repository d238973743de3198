/*
 * Answers queries over activity, score-phase and completion-condition tables, turning their
 * delimited cells into numbers and rewards. Score phases are grouped by pool type as rows are
 * added, whereas the strongest-lord rule lists are built on first request and then kept. Exp
 * totals run over the table on each call through SumExp. GetDescript also draws on the language
 * and const tables, so its text depends on what those hold at the time of the call.
 */
#include "tables/td_events.h"

#include "tables/city_cells.h"

#include <algorithm>

#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"
#include "tables/td_const_table.h"
#include "tables/td_language_table.h"

namespace Pellon {

namespace {
std::vector<int32_t> IntPieces(std::string_view cell, char sep) {
  return Helper::StringSplit(cell, [](std::string_view p) { return Helper::String2Int(p); }, sep);
}

// "1001,5;1002" gives 5 of item 1001 and 0 of item 1002: a missing count reads 0, and an entry
// without numbers is skipped.
std::vector<Reward> RewardsOf(std::string_view cell) {
  std::vector<Reward> out;
  for (const std::string& piece : Helper::String2ListString(cell, ";")) {
    std::vector<int32_t> n = Helper::String2ListInt(piece, ",");
    if (n.empty()) continue;
    Reward r;
    r.ItemId = n[0];
    r.Count = n.size() > 1 ? n[1] : 0;
    out.push_back(r);
  }
  return out;
}

// Both ends count: with a band of 10 to 20, levels 10 and 20 are inside.
bool InBand(int32_t lvMin, int32_t lvMax, int32_t level) { return lvMin <= level && level <= lvMax; }
}  // namespace

// ---- activity centre ----

TDActivityCenterTabsTable::RowPtr TDActivityCenterTabsTable::GetActivityCenterTabsByPos(int32_t pos) {
  // An empty table is reported as an error; a pos that no tab has is not.
  if (dataList().empty()) {
    engine::Console::Current().Write(engine::Channel::Error, "TDActivityCenterTabs: the table has no rows");
    return nullptr;
  }
  return FindFirst(dataList(), [&](const TDActivityCenterTabs& r) { return r.tabsId() == pos; });
}

namespace {
// Sums in 64 bits and saturates: a table of large values must not overflow.
template <class Pred>
int32_t SumExp(Pred pred) {
  int64_t sum = 0;
  for (const auto& r : TDActivityExchangeItemExpTable::dataList())
    if (pred(*r)) sum += r->exp();
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}
}  // namespace

// Totals the exp up to and including the level after levle. With 100, 200 and 300 for levels 1 to
// 3, level 1 gives 300 and level 0 gives 100.
int32_t TDActivityExchangeItemExpTable::GetNeedExpByActivityIdAndLevel(int32_t ActivityId, int32_t levle) {
  // Level 0 reads the level 1 row directly, which keeps rows at level 0 or below out of the
  // result; if level 1 occurs twice, the last row counts.
  if (levle == 0) {
    int32_t exp = 0;
    for (const auto& r : dataList())
      if (r->activityId() == ActivityId && r->level() == 1) exp = r->exp();
    return exp;
  }
  // Widened before adding, because levle + 1 would overflow at INT32_MAX.
  const int64_t limit = static_cast<int64_t>(levle) + 1;
  return SumExp([&](const TDActivityExchangeItemExp& r) { return r.activityId() == ActivityId && r.level() <= limit; });
}

// Stops at levle itself: with 100, 200 and 300 for levels 1 to 3, level 2 gives 300.
int32_t TDActivityExchangeItemExpTable::GetCurrentExpByActivityIdAndLevel(int32_t ActivityId, int32_t levle) {
  if (levle == 0) return 0;
  return SumExp([&](const TDActivityExchangeItemExp& r) { return r.activityId() == ActivityId && r.level() <= levle; });
}

int32_t TDActivityExchangeItemExpTable::GetMaxLevel(int32_t ActivityId) {
  auto best = MaxAboveZero(
      dataList(), [&](const TDActivityExchangeItemExp& r) { return r.activityId() == ActivityId; },
      [](const TDActivityExchangeItemExp& r) { return r.level(); });
  return best ? best->level() : 0;
}

// ---- activity rules ----

const std::vector<int32_t>& TDActivityRuleCondComplete::condList() const {
  return m_condList.Get([&] { return IntPieces(m_CondGroup, ','); });
}

const std::vector<int32_t>& TDActivityRuleExchange::exchangeList() const {
  return m_exchangeList.Get([&] { return IntPieces(m_ExchangeGroup, ';'); });
}

TDActivityRuleScoreTable::RowPtr TDActivityRuleScoreTable::GetDataByRule(int32_t id) {
  return FindFirst(dataList(), [&](const TDActivityRuleScore& r) { return r.ruleId() == id; });
}

std::shared_ptr<const TDActivityRuleStrongestLordTable::RowList> TDActivityRuleStrongestLordTable::GetDataByRule(
    int32_t id) {
  auto it = Ext().map_data.find(id);
  if (it != Ext().map_data.end()) return it->second;
  auto list = std::make_shared<RowList>(
      FindAll(dataList(), [&](const TDActivityRuleStrongestLord& r) { return r.ruleId() == id; }));
  // Ids without rows share one list and are not cached: a script asking for arbitrary ids
  // must not grow the cache beyond the rules the table has.
  if (list->empty()) return NoRules();
  // Sorted before it enters the cache, so later calls get the finished order.
  std::sort(list->begin(), list->end(), [](const RowPtr& a, const RowPtr& b) { return a->id() < b->id(); });
  Ext().map_data.emplace(id, list);
  return list;
}

// ---- score phases ----

TDScorePhaseTable::RowList TDScorePhaseTable::GetListByPoolType(int32_t type, int32_t level) {
  return GetListByPoolList({type}, level);
}

TDScorePhaseTable::RowList TDScorePhaseTable::GetListByPoolList(const std::vector<int32_t>& type_list, int32_t level) {
  RowList out;
  // The result follows type_list, then the order within each group; a type listed twice yields its
  // rows twice, and an unknown one is skipped.
  for (int32_t type : type_list) {
    auto it = Ext().map_data.find(type);
    if (it == Ext().map_data.end()) continue;
    for (const auto& r : *it->second)
      if (InBand(r->lvMin(), r->lvMax(), level)) out.push_back(r);
  }
  return out;
}

std::shared_ptr<const TDScorePhaseTable::RowList> TDScorePhaseTable::GetListByPoolType(std::string_view str) {
  int32_t type = 0;
  if (!Helper::TryParseInt32(str, type)) {
    // A script's bad argument: answered like an unknown pool rather than thrown at it.
    engine::Console::Current().Write(
        engine::Channel::Warning,
        engine::Format("TDScorePhaseTable.GetListByPoolType: '{0}' is not a pool type", std::string(str)));
    return nullptr;
  }
  // No level band is applied here, unlike in the overload that takes a number.
  return FindGroup(Ext().map_data, type);
}

void TDScorePhaseTable::CompleteRowAdd(const RowPtr& row) {
  // The pool queries read map_data and not dataList(), so they see just the rows that were grouped
  // here.
  AppendToGroup(Ext().map_data, row->poolType(), row);
}

std::vector<TDStronggestLordPhaseTable::RowPtr> TDStronggestLordPhaseTable::GetListByPoolList(
    const std::vector<int32_t>& type_list) {
  std::vector<RowPtr> out;
  for (int32_t pool : type_list)
    if (auto row = Ext().map_data.Find(pool)) out.push_back(std::move(row));
  return out;
}

std::string TDScoreCondTxt::GetDescript() const {
  // Only row 10 has its text filled in as a format; the argument comes from the const table, or is
  // 0 if that row is absent.
  if (m_Id == 10)
    return TDLanguageTable::GetFormat(m_Describe, {engine::Value(TDConstTable::QueryInt(ConstType::LawSecretPointScore, 0))});
  return TDLanguageTable::Get(m_Describe);
}

// ---- completion conditions ----

const std::vector<std::vector<int32_t>>& TDCondComplete::getList() const {
  return m_getList.Get([&] { return IntListsOf(m_Reward); });
}

const std::vector<int32_t>& TDCondComplete::finishParams() const {
  return m_FinishParams.Get([&] { return Helper::String2IntArray(m_CompleteCond, ","); });
}

std::vector<Reward> TDCondCompleteTable::GetRewards(int32_t Id) {
  auto row = GetData(Id);
  return row ? RewardsOf(row->reward()) : std::vector<Reward>{};
}

std::vector<Reward> TDCondCompleteTable::GetMoreRewards(int32_t Id) {
  auto row = GetData(Id);
  return row ? RewardsOf(row->rewardMore()) : std::vector<Reward>{};
}

}  // namespace Pellon
