#pragma once
// Chat channels with their limits, and mail sub-types with their pages and buttons.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tables/gen/chat-and-mail-tables.h"
#include "tables/query_helpers.h"

namespace Pellon {

class TDChat : public TDChatCols {
 public:
  // From RecordingTime and CharacterUpperLimit ("min,max"), set while loading.
  int32_t limitMinTime = 0;
  int32_t limitMaxTime = 0;
  int32_t maxWords = 0;
  int32_t minWords = 0;
  // Strict: a cell without two integers stops the parse at this row.
  void Reset();
};

class TDChatTable : public GeneratedTable<TDChatTable, TDChat, TDChatTraits> {
 public:
  static RowPtr GetDataByChannel(int32_t channel);
  static void ClearExtend() { Ext().s_channels.Clear(); }
  // A repeated ChannelType stops the parse.
  static void CompleteRowAdd(const RowPtr& row) { Ext().s_channels.Add(row->channelType(), row, "ChannelType"); }

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    SecondaryIndex<int32_t, RowPtr, IndexRule::FailOnDuplicate> s_channels;
  };

 private:
};

class TDMail : public TDMailCols {
 public:
  // ShowButtons split at "," (an empty cell gives one 0), built on first read.
  const std::vector<int32_t>& ShowBtns() const;

 private:
  Lazy<std::vector<int32_t>> mShowBtns;
};

class TDMailTable : public GeneratedTable<TDMailTable, TDMail, TDMailTraits> {
 public:
  // The sub-types listed on page tabIndex + 1, in file order.
  static std::vector<int32_t> GetSubTypeList(int32_t tabIndex);
  static std::string GetSubTypes(int32_t tabIndex);
};

}  // namespace Pellon
