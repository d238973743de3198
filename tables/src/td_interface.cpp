/*
 * Finds interface rows by name or attribute and turns text cells into usable values. The colour
 * and the sound id are converted in Reset, while the notice parameters are parsed on first use.
 */
#include "tables/td_interface.h"

#include "core/helper_parse.h"
#include "engine/math/html_color.h"
#include "tables/td_stage_common.h"

namespace Pellon {

void TDQuality::Reset() {
  engine::Color c;
  // A cell that is not a readable HTML colour gives opaque black instead of an error.
  m_color = engine::TryParseHtmlColor(m_HtmlColor, c) ? c : engine::Color(0, 0, 0, 1);
}

const std::vector<int32_t>& TDNotice::timeParamList() const {
  return m_timeParamList.Get([this] { return Helper::String2ListInt(m_TimePara, ";"); });
}

// The id alone is not enough as a key; type and id must both match.
TDAttributeTipsTable::RowPtr TDAttributeTipsTable::GetDataByAttrType(int32_t attrType, int32_t attrID) {
  return FindFirst(dataList(), [&](const TDAttributeTips& r) { return r.attrType() == attrType && r.attrId() == attrID; });
}

TDUIInterfaceTable::RowPtr TDUIInterfaceTable::GetIdByUIWindowName(std::string_view windowName) {
  return FindFirst(dataList(), [&](const TDUIInterface& r) { return r.uIInterfaceName() == windowName; });
}

TDTextureSizeTable::RowPtr TDTextureSizeTable::GetTextureSize(std::string_view texturePath) {
  return FindFirst(dataList(), [&](const TDTextureSize& r) { return r.name() == texturePath; });
}

void TDAudio::Reset() { SoundID = Strict::UInt32(m_EventID, "EventID"); }

}  // namespace Pellon
