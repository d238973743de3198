/*
 * Answers questions about talents from the text cells of their rows: the value and cost of a
 * level, which talents another one opens, and what a race talent node demands. Rows parse a cell
 * on first use and keep the list in a lazy field. While a table loads, CompleteRowAdd files rows
 * in the Ext() dictionaries by type and position. For race talents, conditions() merges node,
 * reputation and item demands into one list, and SortCondition orders it by keys that configIndex
 * must have set first.
 */
#include "tables/td_talent.h"

#include <algorithm>
#include <limits>

#include "core/helper_parse.h"
#include "tables/td_language_table.h"

namespace Pellon {

namespace {

// Point sums of absurd level ranges stay at the int range's ends instead of wrapping.
int32_t Saturate(__int128 v) {
  // The clamp runs in 128 bits, before narrowing, so a sum of 3000000000 becomes 2147483647 and
  // not a negative number.
  constexpr __int128 lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(v, lo, hi));
}

// "a,b;a,b" cut into integer entries (an empty cell gives none).
std::vector<std::vector<int32_t>> IntEntries(std::string_view cell) {
  return Helper::StringSplit(
      cell, [](std::string_view piece) { return Helper::String2ListInt(piece, ","); }, ';');
}

}  // namespace

// ---- Talent ----

int32_t TDTalent::GetValue(int32_t level) const {
  // Level 1 and anything below it read the first entry, and a level past the end gives 0. With
  // "10;20;30", level 2 gives 20 and level 4 gives 0. The subtraction is done in 64 bits so that
  // the lowest int cannot overflow.
  std::vector<int32_t> values = Helper::String2ListInt(m_Value, ";");
  int64_t index = std::max<int64_t>(int64_t{level} - 1, 0);
  return index < static_cast<int64_t>(values.size()) ? values[static_cast<size_t>(index)] : 0;
}

int32_t TDTalent::GetValueMaxLevel() const {
  // The top level is the number of pieces in the value cell, so a talent gains a level by gaining
  // an entry there.
  return m_Value.empty() ? 0 : static_cast<int32_t>(Helper::CountPieces(m_Value, ';'));
}

const std::vector<int32_t>& TDTalent::costList() const {
  return _costList.Get([this] { return Helper::String2ListInt(m_TalentCost, ";"); });
}

int32_t TDTalent::GetCostDot(int32_t level) const {
  const auto& costs = costList();
  // Unlike GetValue, a level below 1 is not raised to the first entry: it costs nothing.
  if (level < 1 || static_cast<size_t>(level) > costs.size()) return 0;
  return costs[static_cast<size_t>(level) - 1];
}

int32_t TDTalent::GetUpLevelNeedDot(int32_t targetLevel, int32_t curLevel) const {
  // Only the levels that have a cost add anything, so the walk stays within the cost list.
  const auto& costs = costList();
  // The level already held is paid for, so the sum starts one above it. With costs "1;2;3;4",
  // going from 1 to 3 adds 2 + 3 = 5. A target at or below the current level leaves the loop empty
  // and gives 0.
  int64_t from = std::max<int64_t>(int64_t{curLevel} + 1, 1);
  int64_t to = std::min<int64_t>(targetLevel, static_cast<int64_t>(costs.size()));
  __int128 sum = 0;
  for (int64_t k = from; k <= to; ++k) sum += costs[static_cast<size_t>(k - 1)];
  return Saturate(sum);
}

// Entries that are not exactly two numbers are dropped, so "101,3;7" yields one condition built
// from 101 and 3.
const std::vector<UnlockContion>& TDTalent::preConditions() const {
  return _preCondition.Get([this] {
    std::vector<UnlockContion> list;
    for (const auto& e : IntEntries(m_Precondition))
      if (e.size() == 2) list.emplace_back(e[0], e[1]);
    return list;
  });
}

// Drops the lists derived from the precondition and cost cells. Call it when those cells change,
// or the getters go on answering from the old text.
void TDTalent::Reset() {
  _preCondition.Reset();
  _costList.Reset();
}

// CompleteRowAdd appends, so a reload without this step would leave the previous load's rows in
// the lists beside the new ones.
void TDTalentTable::ClearExtend() {
  Ext().m_DevelopTalentDict.clear();
  Ext().m_WarTalentDict.clear();
  Ext().m_TalentDic.clear();
}

// Type 1 goes to the develop dictionary and any other type to the war dictionary. Rows that share
// a display index pile up in the order they were added.
void TDTalentTable::CompleteRowAdd(const RowPtr& row) {
  (row->type() == 1 ? Ext().m_DevelopTalentDict : Ext().m_WarTalentDict)[row->displayIndex()].push_back(row);
  Ext().m_TalentDic[row->type()][row->displayIndex()].push_back(row);
}

int32_t TDTalentTable::GetTalentLevelUpMaxLevel(int32_t talentID) {
  auto row = GetData(talentID);
  return row ? row->GetValueMaxLevel() : 0;
}

TDTalentTable::RowPtr TDTalentTable::GetTalentToGraceSkill(int32_t graceSkillId) {
  return FindFirst(dataList(), [&](const TDTalent& r) { return r.graceSkillId() == graceSkillId; });
}

// Looks the link up backwards: it scans the table for rows whose precondition names this talent's
// id. A row naming it in two entries is listed twice, and a null talent gives an empty list.
std::vector<TDTalentTable::RowPtr> TDTalentTable::GetTalentUnLockTalentList(const RowPtr& tdTalent) {
  std::vector<RowPtr> out;
  if (!tdTalent) return out;
  for (const auto& row : dataList()) {
    if (!Helper::IsConfigStringValid(row->precondition())) continue;
    for (const auto& e : IntEntries(row->precondition()))
      if (e.size() == 2 && e[0] == tdTalent->id()) out.push_back(row);
  }
  return out;
}

// ---- Talent slots and types ----

const std::vector<int32_t>& TDTalentSlot::ScienceResearch() const {
  return _scienceResearch.Get([this] { return Helper::String2IntArray(m_Parameter, ","); });
}

// The slot's type doubles as the key of its language text. An unknown plan gives an empty name.
std::string TDTalentSlotTable::GetTalentPlanName(int32_t planID) {
  auto row = FindFirst(dataList(), [&](const TDTalentSlot& r) { return r.id() == planID; });
  return row ? TDLanguageTable::Get(row->type()) : std::string();
}

const std::vector<int32_t>& TDTalentType::UnLockArray() const {
  return _UnlockArray.Get([this] { return Helper::String2IntArray(m_Unlock, ","); });
}

// ---- Race talents ----

const std::vector<UnlockContion>& TDRaceMystic::preConditions() const {
  // Keeps just the three-number entries of the node kind and drops the leading kind, so the result
  // has the same shape as TDTalent's preconditions.
  return _preCondition.Get([this] {
    std::vector<UnlockContion> list;
    for (const auto& e : IntEntries(m_PreCondition))
      if (e.size() == 3 && e[0] == kPreNodeKind) list.emplace_back(e[1], e[2]);
    return list;
  });
}

const std::vector<TDRaceMystic::TalentCondition>& TDRaceMystic::Conditions() const {
  return _Conditions.Get([this] {
    // A "0" or "-1" cell (no requirement) gives entries too short to mean anything.
    std::vector<TalentCondition> list;
    for (const auto& e : IntEntries(m_PreCondition))
      if (e.size() >= 3) list.emplace_back(e[0], e[1], e[2]);
    return list;
  });
}

// The list is built once and handed out by mutable reference, so a caller's changes to an entry
// persist for later callers.
std::vector<ConditionVo>& TDRaceMystic::conditions() const {
  if (_conditions) return *_conditions;
  std::vector<ConditionVo> list;
  for (const auto& c : Conditions()) {
    // A condition that is not a prerequisite node is taken as a reputation demand; there is no
    // third case.
    ConditionVo& vo = list.emplace_back();
    (c.isPreNode() ? vo.isTalent : vo.isReputation) = true;
    vo.id = c.conditionId();
    vo.count = c.conditionLevel();
  }
  if (!m_ConsumeItems.empty())
    for (const auto& parts : Helper::StringSplit2(m_ConsumeItems, ';', ','))
      if (parts.size() == 2) {
        ConditionVo& vo = list.emplace_back();
        vo.id = Helper::String2Int(parts[0]);
        vo.count = Helper::String2Int(parts[1]);
        vo.isNeedItem = true;
      }
  // The list must be stored before sorting. SortCondition calls back here when nothing is stored,
  // which would recurse without end.
  _conditions.emplace(std::move(list));
  SortCondition();
  return *_conditions;
}

// Expects a stored list. Talents get 999999999, reputation 988888888 and items their own id, so a
// descending sort puts talents first, then reputation, then items with smaller ids than that,
// higher ids leading.
void TDRaceMystic::configIndex() const {
  for (ConditionVo& vo : *_conditions) {
    // The flags add up if an entry carries several, and talent plus reputation is already
    // 1988888887, so a large item id on top could pass the int range.
    __int128 index = 0;
    if (vo.isTalent) index = 999999999;
    if (vo.isReputation) index += 988888888;
    if (vo.isNeedItem) index += vo.id;
    vo.sortIndex = Saturate(index);
  }
}

// Must stay a strict comparison: the sort requires that equal entries never come before each
// other.
bool TDRaceMystic::SortFunc(const ConditionVo& vo1, const ConditionVo& vo2) { return vo1.sortIndex > vo2.sortIndex; }

void TDRaceMystic::SortCondition() const {
  if (!_conditions) {
    conditions();  // builds and sorts
    return;
  }
  // Keys are recomputed on each sort because entries may have been edited since. The stable sort
  // leaves entries with equal keys in their present order.
  configIndex();
  std::stable_sort(_conditions->begin(), _conditions->end(), SortFunc);
}

void TDRaceMysticTable::CompleteRowAdd(const RowPtr& row) {
  // One row stands for the whole talent here, so higher levels stay out and are reached through
  // GetTDRaceMystic.
  if (row->level() != 1) return;
  Ext().m_TalentDic[row->type()][row->column()].push_back(row);
}

TDRaceMysticTable::RowPtr TDRaceMysticTable::GetBasicTDRaceMystic(int32_t talentId) {
  return GetTDRaceMystic(talentId, 1);
}

TDRaceMysticTable::RowPtr TDRaceMysticTable::GetTDRaceMystic(int32_t talentId, int32_t level) {
  // A race talent spans several rows, one level apiece, so it is identified by raceId together
  // with level and not by the row's own id.
  return FindFirst(dataList(), [&](const TDRaceMystic& r) { return r.raceId() == talentId && r.level() == level; });
}

std::vector<TDRaceMysticTable::RowPtr> TDRaceMysticTable::GetTDRaceMysticList(int32_t talentId) {
  return FindAll(dataList(), [&](const TDRaceMystic& r) { return r.raceId() == talentId; });
}

int32_t TDRaceMysticTable::GetMaxLevel(int32_t talentId) {
  auto row = MaxAboveZero(
      dataList(), [&](const TDRaceMystic& r) { return r.raceId() == talentId; },
      [](const TDRaceMystic& r) { return r.level(); });
  return row ? row->level() : 0;
}

int32_t TDRaceMysticTable::GetUpLevelNeedDot(int32_t targetLevel, int32_t curLevel) {
  if (targetLevel <= curLevel) return 0;
  // Level k costs k points, so this is the sum of curLevel + 1 to targetLevel in closed form. From
  // 2 to 5, n is 3 and 3 * 2 + 3 * 4 / 2 = 12, the same as 3 + 4 + 5.
  const __int128 n = __int128{targetLevel} - curLevel;
  return Saturate(n * curLevel + n * (n + 1) / 2);
}

std::vector<TDRaceMysticTable::RowPtr> TDRaceMysticTable::GetTalentUnLockTalentList(const RowPtr& tdTalent) {
  std::vector<RowPtr> out;
  if (!tdTalent) return out;
  for (const auto& row : dataList()) {
    // Looking at first levels of the same type alone keeps a talent from being listed again for
    // its higher levels.
    if (row->level() != 1 || row->type() != tdTalent->type() || !Helper::IsConfigStringValid(row->preCondition()))
      continue;
    for (const auto& e : IntEntries(row->preCondition()))
      if (e.size() == 3 && e[0] == TDRaceMystic::kPreNodeKind && e[1] == tdTalent->raceId()) out.push_back(row);
  }
  return out;
}

}  // namespace Pellon
