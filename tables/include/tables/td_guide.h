#pragma once
// Guide and dialogue tables: tutorial steps, dialogue lines, cutscenes and their texts, and the
// conditions of game events.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tables/gen/guide-and-dialogue-tables.h"
#include "tables/query_helpers.h"

namespace Pellon {

class TDGuideTable : public GeneratedTable<TDGuideTable, TDGuide, TDGuideTraits> {
 public:
  // The one shared list, refilled with the group's steps by rising Order (equal orders keep
  // file order): a caller that keeps it sees the next call's steps.
  static const std::vector<RowPtr>& GetGuideList(int32_t groupId);
  // Every non-empty Goal in file order (repeats kept); collected on first use after a load.
  static const std::vector<std::string>& GetGuideGoals();
  // The step of the highest Order in the highest group holding a task guide (Type 2); null
  // when there is none. Kept once found; with no task guide at all every call looks again.
  static RowPtr GetLastTaskGuide();

  static constexpr int32_t kTaskGuideType = 2;

 private:
  friend class GeneratedTable<TDGuideTable, TDGuide, TDGuideTraits>;
  static void ClearExtend();
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::vector<RowPtr> list;
    std::vector<std::string> GuideGoals;
    std::optional<RowPtr> m_lastTaskGuide;
  };

 private:
};

class TDDialogueTable : public GeneratedTable<TDDialogueTable, TDDialogue, TDDialogueTraits> {
 public:
  // The line of the talk id, or null (no log).
  static RowPtr GetDataByTalkId(int32_t talkId);
  static std::vector<RowPtr> GetDialogueAllData(int32_t dialogueGroupId);

 private:
  friend class GeneratedTable<TDDialogueTable, TDDialogue, TDDialogueTraits>;
  static void ClearExtend() { Ext().s_Map.Clear(); }
  // A TalkId used twice stops the parse at the second row.
  static void CompleteRowAdd(const RowPtr& row) { Ext().s_Map.Add(row->talkId(), row, "TalkId"); }
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    SecondaryIndex<int32_t, RowPtr, IndexRule::FailOnDuplicate> s_Map;
  };

 private:
};

class TDEventParser : public TDEventParserCols {
 public:
  // Cond1..Cond4 in column order, the empty ones left out.
  const std::vector<std::string>& ConditionParams() const;
  void Reset() { m_ConditionParams.Reset(); }

 private:
  static void TryAdd(std::vector<std::string>& list, const std::string& str);
  Lazy<std::vector<std::string>> m_ConditionParams;
};

class TDEventParserTable : public GeneratedTable<TDEventParserTable, TDEventParser, TDEventParserTraits> {};

}  // namespace Pellon
