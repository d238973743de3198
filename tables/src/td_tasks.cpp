/*
 * Answers lookups over the task, sign-in, reputation, score reward and purchase price tables. Row
 * methods turn a text cell into a list or a small struct on first use and keep it, while table
 * methods scan dataList() in order, so where several rows match the first one wins. A lookup
 * without a match gives null, zero or an empty list. The price lookup also depends on the main
 * player's purchase count.
 */
#include "tables/td_tasks.h"

#include "tables/city_cells.h"

#include <algorithm>

#include "engine/console.h"
#include "engine/format.h"
#include "tables/td_lord.h"

namespace Pellon {

std::vector<int32_t> ConditionArray(const std::string& cell) {
  return cell.empty() ? std::vector<int32_t>{} : Helper::String2IntArray(cell, ",");
}

// Entries that are not a pair are left out and counted, and the good ones around them survive:
// "1001,5;1002" gives one item and one error line. As the parsed list is kept, the cell is not
// reported again on later calls.
const std::vector<TDActiveTask::Item>& TDActiveTask::RewardItems() const {
  return m_RewardItems.Get([&] {
    std::vector<Item> out;
    int32_t bad = 0;
    for (const auto& entry : Helper::StringSplit2(m_ItemId, ';', ',')) {
      if (entry.size() != 2) {
        ++bad;
        continue;
      }
      out.push_back(Item{Helper::String2Int(entry[0]), Helper::String2Int(entry[1])});
    }
    // One line per cell: a line per bad entry, each quoting the cell, grows with the square of its length.
    if (bad == 1)
      engine::Console::Current().Write(
          engine::Channel::Error,
          engine::Format("TDActiveTask {0}: ItemId '{1}' has an entry that is not an item id and a count; skipped",
                         m_TaskId, m_ItemId.str()));
    else if (bad > 1)
      engine::Console::Current().Write(
          engine::Channel::Error,
          engine::Format("TDActiveTask {0}: ItemId '{1}' has {2} entries that are not an item id and a count; skipped",
                         m_TaskId, m_ItemId.str(), bad));
    return out;
  });
}

// A row covers one month and a list of days, so both have to match.
TDSignHolidayTable::RowPtr TDSignHolidayTable::GetData(int32_t month, int32_t day) {
  return FindFirst(dataList(), [&](const TDSignHoliday& r) {
    const auto& days = r.GetDayList();
    return r.month() == month && std::find(days.begin(), days.end(), day) != days.end();
  });
}

TDSignMakeupTable::RowPtr TDSignMakeupTable::GetSignMakeupByNum(int32_t count) {
  // Both ends of the range belong to it. Where ranges overlap, the earlier row decides.
  return FindFirst(dataList(), [&](const TDSignMakeup& r) { return r.timesMin() <= count && count <= r.timesMax(); });
}

const std::vector<int32_t>& TDSignRuler::GetSignMakeUpItem(int32_t day) const {
  // The result is a reference, so the empty answer needs an object that outlives the call.
  static const std::vector<int32_t> kNone;
  const auto& entries = m_signMakeUpList.Get([&] { return IntListsOf(m_SignMakeup); });
  if (entries.empty()) return kNone;
  const size_t n = entries.size();
  // Days outside the list use its nearest end: with 3 entries, day 0 reads index 0, day 2 index 1
  // and day 9 index 2. Days below 1 are caught before the cast, since a negative day would become
  // a huge size and pick the last entry.
  const size_t index = day < 1 ? 0 : std::min(static_cast<size_t>(day), n) - 1;
  return entries[index];
}

// The unlock cell takes precedence, and the item cell is read only when the former yields no
// numbers. Unlock "3,20" gives type 3 and id 20 and leaves the count at its default; item "501,2"
// gives id 501 and count 2.
const TDReputationLevel::UnlockVO& TDReputationLevel::UnlockData() const {
  return unlockData.Get([&] {
    UnlockVO vo;
    if (auto u = Helper::String2ListInt(m_Unlock, ","); !u.empty()) {
      vo.type = static_cast<UnlockType>(u[0]);
      vo.id = u.size() > 1 ? u[1] : 0;
    } else if (auto i = Helper::String2ListInt(m_Item, ","); !i.empty()) {
      vo.type = UnlockType::item;
      vo.id = i[0];
      vo.count = i.size() > 1 ? i[1] : 0;
    }
    return vo;
  });
}

int32_t TDReputationLevelTable::GetExpByTypeAndLevel(int32_t type, int32_t level) {
  auto row = GetTdData(type, level);
  return row ? row->exp() : 0;
}

TDReputationLevelTable::RowPtr TDReputationLevelTable::GetTdData(int32_t type, int32_t level) {
  return FindFirst(dataList(), [&](const TDReputationLevel& r) { return r.type() == type && r.level() == level; });
}

std::vector<TDReputationLevelTable::RowPtr> TDReputationLevelTable::GetTdData(int32_t type) {
  return FindAll(dataList(), [&](const TDReputationLevel& r) { return r.type() == type; });
}

int32_t TDReputationLevelTable::CurrentLimitExp(int32_t type, int32_t reputationLevel) {
  // Adds the experience of all levels up to and including the given one. The sum is kept in 64
  // bits and clamped at the end, so large tables stop at the int limits.
  int64_t sum = 0;
  for (const auto& r : dataList())
    if (r->type() == type && r->level() <= reputationLevel) sum += r->exp();
  return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int32_t TDReputationLevelTable::GetUnlockCount(int32_t type) {
  return static_cast<int32_t>(std::count_if(dataList().begin(), dataList().end(), [&](const RowPtr& r) {
    // Tests the raw cells, so a row counts once even when both are filled, and nothing has to be
    // parsed.
    return r->type() == type && (!r->item().empty() || !r->unlock().empty());
  }));
}

// Types come in the order they first appear in the table. The list is built on the first call and
// then served from Ext(), so rows added later do not show up while it is kept.
const std::vector<int32_t>& TDReputationLevelTable::TypeList() {
  if (!Ext().typeList) {
    auto& list = Ext().typeList.emplace();
    for (const auto& r : dataList())
      if (std::find(list.begin(), list.end(), r->type()) == list.end()) list.push_back(r->type());
  }
  return *Ext().typeList;
}

int32_t TDDaySevenScoreRewardTable::GetMaxScore() {
  auto best = MaxAboveZero(dataList(), [](const TDDaySevenScoreReward&) { return true; },
                           [](const TDDaySevenScoreReward& r) { return r.score(); });
  return best ? best->score() : 0;
}

// Null means that there is no table data or no main player; the second case is also logged.
TDPowerTimesTable::RowPtr TDPowerTimesTable::GetCurPowerTimesPrice() {
  if (dataList().empty()) return nullptr;
  const std::optional<int32_t> bought = MainPlayerProps::GetInt("PowerUpShopBuyCount", 0);
  if (!bought) {
    engine::Console::Current().Write(engine::Channel::Warning,
                                     "TDPowerTimesTable.GetCurPowerTimesPrice: no main player");
    return nullptr;
  }
  // The price wanted is that of the next purchase: after 4 purchases, the row with time 5. The
  // 64-bit sum keeps the highest int from wrapping.
  const int64_t next = static_cast<int64_t>(*bought) + 1;
  auto row = FindFirst(dataList(), [&](const TDPowerTimes& r) { return r.time() == next; });
  // A purchase number without a row of its own takes the last row in table order, so buying past
  // the end of the table keeps the final price.
  return row ? row : dataList().back();
}

bool TDProactiveTable::IsExits(int32_t itemId) {
  return FindFirst(dataList(), [&](const TDProactive& r) { return r.itemId() == itemId; }) != nullptr;
}

}  // namespace Pellon
