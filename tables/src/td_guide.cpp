/*
 * Answers guide and dialogue lookups, keeping derived results in the shared Ext() state. The goal
 * list and the last task guide are kept once found, so ClearExtend has to run when the rows
 * change. The guide list is instead rebuilt on every call.
 */
#include "tables/td_guide.h"

#include <algorithm>

namespace Pellon {

void TDGuideTable::ClearExtend() {
  Ext().list.clear();
  Ext().GuideGoals.clear();
  Ext().m_lastTaskGuide.reset();
}

// Every call refills the same vector, so a reference from an earlier call then shows the new
// group.
const std::vector<TDGuideTable::RowPtr>& TDGuideTable::GetGuideList(int32_t groupId) {
  Ext().list.clear();
  for (const auto& row : dataList())
    if (row->groupId() == groupId) Ext().list.push_back(row);
  std::stable_sort(Ext().list.begin(), Ext().list.end(), [](const RowPtr& a, const RowPtr& b) { return a->order() < b->order(); });
  return Ext().list;
}

const std::vector<std::string>& TDGuideTable::GetGuideGoals() {
  if (Ext().GuideGoals.empty())
    for (const auto& row : dataList())
      if (!row->goal().empty()) Ext().GuideGoals.emplace_back(row->goal());
  return Ext().GuideGoals;
}

TDGuideTable::RowPtr TDGuideTable::GetLastTaskGuide() {
  if (Ext().m_lastTaskGuide) return *Ext().m_lastTaskGuide;
  int32_t group = 0;
  // With task guides in groups 3 and 7, group 7 is chosen, then its row of highest order, whatever
  // that row's type. Groups of 0 or below do not count.
  for (const auto& row : dataList())
    if (row->type() == kTaskGuideType && row->groupId() > group) group = row->groupId();
  if (group == 0) return nullptr;
  Ext().m_lastTaskGuide = MaxAboveZero(
      dataList(), [&](const TDGuide& r) { return r.groupId() == group; }, [](const TDGuide& r) { return r.order(); });
  return *Ext().m_lastTaskGuide;
}

TDDialogueTable::RowPtr TDDialogueTable::GetDataByTalkId(int32_t talkId) {
  const RowPtr* row = Ext().s_Map.Find(talkId);
  return row ? *row : nullptr;
}

std::vector<TDDialogueTable::RowPtr> TDDialogueTable::GetDialogueAllData(int32_t dialogueGroupId) {
  return FindAll(dataList(), [&](const TDDialogue& r) { return r.groupId() == dialogueGroupId; });
}

void TDEventParser::TryAdd(std::vector<std::string>& list, const std::string& str) {
  if (!str.empty()) list.push_back(str);
}

const std::vector<std::string>& TDEventParser::ConditionParams() const {
  return m_ConditionParams.Get([this] {
    std::vector<std::string> list;
    // Empty cells are skipped, so "a", "", "b", "" gives {"a", "b"} and a position does not tell
    // the column.
    for (const CellText* cond : {&m_Cond1, &m_Cond2, &m_Cond3, &m_Cond4}) TryAdd(list, *cond);
    return list;
  });
}

}  // namespace Pellon
