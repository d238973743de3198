#include "tables/td_items.h"

#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"

namespace Pellon {

namespace {
constexpr int32_t kDefaultResItem = 107101001;

// (item of the first number, second number); a missing second number counts 0.
TDItem::ItemParam ParamOfPiece(std::string_view piece) {
  std::vector<int32_t> n = Helper::String2IntArray(piece, ",");
  return TDItem::ItemParam(TDItemTable::GetData(n[0]), n.size() > 1 ? n[1] : 0);
}
}  // namespace

void TDItem::Reset() {
  m_ChannelList = Helper::String2ListInt(m_Channels, ",");
  m_AwardList = Helper::String2ListInt(m_AwardExhibition, ",");
}

TDItem::ItemParam TDItem::GetParameter() const {
  // Rows live in shared pointers (the loader makes them so); a row on the stack has no self.
  std::shared_ptr<const TDItem> self = weak_from_this().lock();
  if (m_Parameter.empty()) return ItemParam(self, 1);
  if (m_Parameter.size() == 1) {
    char c = m_Parameter[0];
    // A lone character that is not a digit stands for no amount.
    return ItemParam(self, c >= '0' && c <= '9' ? c - '0' : 0);
  }
  return ParamOfPiece(m_Parameter);
}

std::vector<TDItem::ItemParam> TDItem::GetSpecialParams() const {
  std::vector<ItemParam> out;
  for (const std::string& piece : Helper::StringSplit(m_Parameter, ';')) {
    // A trailing ";" would otherwise look up item 0.
    if (piece.empty()) continue;
    out.push_back(ParamOfPiece(piece));
  }
  return out;
}

std::vector<TDItemTable::RowPtr> TDItemTable::GetItemList(int32_t type, int32_t subclass) {
  std::vector<RowPtr> out;
  for (const auto& r : dataList())
    if (r->type() == type && r->subclass() == subclass) out.push_back(r);
  return out;
}

int32_t TDItemTable::GetResID(int32_t subclass) {
  auto it = Ext().m_resMap.find(subclass);
  if (it != Ext().m_resMap.end()) return it->second->id();
  engine::Console::Current().Write(engine::Channel::Warning,
                                   engine::Format("TDItem: no resource item of sub-class {0}", subclass));
  return kDefaultResItem;
}

void TDItemTable::CompleteRowAdd(const RowPtr& row) {
  if (row->type() == 1) FillRes(row);
}

void TDItemTable::FillRes(const RowPtr& row) { Ext().m_resMap.try_emplace(row->subclass(), row); }

}  // namespace Pellon
