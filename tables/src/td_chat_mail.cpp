/*
 * Reads the chat limits strictly as pairs of numbers, finds chat rows through a channel index, and
 * lists the mail subtypes that belong to a tab.
 */
#include "tables/td_chat_mail.h"

#include "core/helper_parse.h"
#include "tables/td_stage_common.h"

namespace Pellon {

namespace {
// Both pieces are required and a third is ignored: "1,60" gives first 1 and second 60. The column
// name is passed along for the error.
void StrictPair(const std::string& cell, const char* column, int32_t& first, int32_t& second) {
  std::vector<std::string> p = Helper::StringSplit(cell, ',');
  first = Strict::Int32(Strict::Piece(p, 0, column), column);
  second = Strict::Int32(Strict::Piece(p, 1, column), column);
}
}  // namespace

void TDChat::Reset() {
  StrictPair(m_RecordingTime, "RecordingTime", limitMinTime, limitMaxTime);
  StrictPair(m_CharacterUpperLimit, "CharacterUpperLimit", minWords, maxWords);
}

TDChatTable::RowPtr TDChatTable::GetDataByChannel(int32_t channel) {
  // Find returns a pointer to the stored row pointer, null for an unknown channel, so it is tested
  // before being copied out.
  const RowPtr* row = Ext().s_channels.Find(channel);
  return row ? *row : nullptr;
}

const std::vector<int32_t>& TDMail::ShowBtns() const {
  return mShowBtns.Get([this] { return Helper::String2IntArray(m_ShowButtons, ","); });
}

// Tabs count from 0 and page types from 1, so tab 0 collects the rows of page type 1. Subtypes
// keep table order and repeats stay in.
std::vector<int32_t> TDMailTable::GetSubTypeList(int32_t tabIndex) {
  std::vector<int32_t> out;
  // In 64 bits: the page of the last index would not fit.
  const int64_t page = static_cast<int64_t>(tabIndex) + 1;
  for (const auto& r : dataList())
    if (r->pageType() == page) out.push_back(r->subType());
  return out;
}

std::string TDMailTable::GetSubTypes(int32_t tabIndex) { return Helper::ListInt2String(GetSubTypeList(tabIndex), ','); }

}  // namespace Pellon
