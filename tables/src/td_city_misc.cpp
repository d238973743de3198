/*
 * Serves decorations, queues, mystery boxes, exchanges, sell items, rank rewards, speed-ups and
 * material qualities. List cells are parsed on first use and kept on the row, with shared pointers
 * for the decoration arrays and cached values for the others. The table queries scan the rows,
 * apart from rank rewards, which CompleteRowAdd groups as rows are added, and the skin and name
 * board lists, which are kept in Ext() until ClearExtend.
 */
#include "tables/td_city_misc.h"

#include "tables/city_cells.h"

#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"

namespace Pellon {

namespace {
// Entries of two strict numbers; a bad entry is left out with one line per cell, so the array
// never holds an empty slot.
template <class T, class Make>
std::shared_ptr<const std::vector<T>> Pairs(int32_t id, const char* column, const std::string& cell, Make make) {
  auto out = std::make_shared<std::vector<T>>();
  bool reported = false;
  for (const std::string& piece : Helper::StringSplit(cell, ';')) {
    std::vector<std::string> n = Helper::StringSplit(piece, ',');
    int32_t a = 0, b = 0;
    // The size is tested first because n[0] and n[1] are read right after. "5,100;x;7,200" gives
    // two elements and one log line.
    if (n.size() < 2 || !Helper::TryParseInt32(n[0], a) || !Helper::TryParseInt32(n[1], b)) {
      if (!reported)
        engine::Console::Current().Write(
            engine::Channel::Error,
            engine::Format("TDDecorate {0}: {1} '{2}' has an entry that is not two numbers; left out", id, column, cell));
      reported = true;
      continue;
    }
    out->push_back(make(a, b));
  }
  return out;
}
}  // namespace

// ---- decorations ----

TDDecorate::Array<ServiceLifeClass> TDDecorate::ArrayServiceLife() const {
  // The cell names the item before the seconds, while ServiceLifeClass takes the seconds first, so
  // the lambda swaps them: "501,3600" becomes ServiceLifeClass(3600, 501). An empty cell leaves
  // the result null, but a cell with only bad entries gives an empty list, which is kept and so
  // not logged again before Reset.
  if (!_ArrayServiceLife && !m_ServiceLife.empty())
    _ArrayServiceLife = Pairs<ServiceLifeClass>(m_Id, "ServiceLife", m_ServiceLife,
                                                [](int32_t item, int32_t seconds) { return ServiceLifeClass(seconds, item); });
  return _ArrayServiceLife;
}

TDDecorate::Array<AttrbuteClass> TDDecorate::ArrayUseAttribute() const {
  // Null means that the cell is empty, so callers have to test the pointer before they walk the
  // list.
  if (!_ArrayUseAttribute && !m_UseAttribute.empty())
    _ArrayUseAttribute = Pairs<AttrbuteClass>(m_Id, "UseAttribute", m_UseAttribute,
                                              [](int32_t a, int32_t v) { return AttrbuteClass(a, v); });
  return _ArrayUseAttribute;
}

TDDecorate::Array<AttrbuteClass> TDDecorate::ArrayOwnAttribute() const {
  if (!_ArrayOwnAttribute && !m_OwnedAttribute.empty())
    _ArrayOwnAttribute = Pairs<AttrbuteClass>(m_Id, "OwnedAttribute", m_OwnedAttribute,
                                              [](int32_t a, int32_t v) { return AttrbuteClass(a, v); });
  return _ArrayOwnAttribute;
}

void TDDecorate::Reset() {
  // Arrays already handed out live on with their holders; the next request parses the cell again.
  _ArrayServiceLife.reset();
  _ArrayUseAttribute.reset();
  _ArrayOwnAttribute.reset();
}

std::shared_ptr<const TDDecorateTable::RowList> TDDecorateTable::Kept(std::shared_ptr<RowList>& list, int32_t type) {
  // Emptiness stands for "not built yet", so a type without rows is scanned for on each call. list
  // is a reference to the slot in Ext(), which is how the new list gets kept, and it must not be
  // null.
  if (list->empty())
    list = std::make_shared<RowList>(FindAll(dataList(), [&](const TDDecorate& r) { return r.type() == type; }));
  return list;
}

// Type 0 rows are the skins and type 1 rows the name boards.
std::shared_ptr<const TDDecorateTable::RowList> TDDecorateTable::dataListSkin() { return Kept(Ext().m_dataListSkin, 0); }
std::shared_ptr<const TDDecorateTable::RowList> TDDecorateTable::datatListNameBoard() {
  return Kept(Ext().m_dataListNameBorad, 1);
}

void TDDecorateTable::ClearExtend() {
  // Emptied in place instead of reset, because Kept dereferences the pointers. Callers that still
  // hold one of these lists see it go empty.
  Ext().m_dataListSkin->clear();
  Ext().m_dataListNameBorad->clear();
}

TDDecorateLevelTable::RowPtr TDDecorateLevelTable::GetTDDecorateLevel(int32_t level, int32_t decorateId) {
  return FindFirst(dataList(), [&](const TDDecorateLevel& r) { return r.level() == level && r.decorateId() == decorateId; });
}

std::vector<TDQueueTable::RowPtr> TDQueueTable::GetQueueList(int32_t type) {
  return FindAll(dataList(), [&](const TDQueue& r) { return r.queueType() == type; });
}

// ---- mystery boxes, exchanges, sell items, rank rewards ----

const std::vector<RewardSelection>& TDMysteryBox::RewardSelections() const {
  return rewardSelections.Get([&] {
    std::vector<RewardSelection> out;
    // Each of the six cells yields one selection, even an empty one, so the position in the list
    // always tells which section it came from.
    for (const CellText* cell : {&m_RewardSection1, &m_RewardSection2, &m_RewardSection3, &m_RewardSection4,
                                    &m_RewardSection5, &m_RewardSection6}) {
      std::vector<int32_t> n = Helper::String2IntArray(*cell, ",");
      // Padding with zeros makes the three reads below valid: "10,2" becomes 10, 2, 0. Longer
      // cells are not cut, and their extra numbers are ignored.
      n.resize(std::max<size_t>(n.size(), 3), 0);
      out.emplace_back(n[0], n[1], n[2]);
    }
    return out;
  });
}

int32_t TDMysteryBoxTable::GetNextMagnificationBoxId(int32_t willGetId, int32_t& magnification) {
  // Set first, so that each return without a box leaves the caller with 0.
  magnification = 0;
  // The counter has 64 bits so that stepping past INT32_MAX ends the loop instead of overflowing.
  for (int64_t id = willGetId; id <= INT32_MAX; ++id) {
    auto box = GetData(static_cast<int32_t>(id));  // a gap logs its key and ends the scan
    if (!box) return 0;
    // The starting box itself counts. From id 4, with boxes 4, 5 and 6 at magnifications 1, 1 and
    // 3, the result is box 6 and magnification 3.
    if (box->magnification() >= 2) {
      magnification = box->magnification();
      return box->boxId();
    }
  }
  return 0;
}

const std::vector<int32_t>& TDExchange::condList() const {
  return m_condList.Get([&] { return Helper::String2ListInt(m_CondID, ","); });
}
const std::vector<std::vector<int32_t>>& TDExchange::consumeList() const {
  // IntListsOf makes a list of number lists from the cell; getList below does the same for what is
  // received.
  return m_consumeList.Get([&] { return IntListsOf(m_ItemConsume); });
}
const std::vector<std::vector<int32_t>>& TDExchange::getList() const {
  return m_getList.Get([&] { return IntListsOf(m_ItemGet); });
}

std::vector<int32_t> TDSellItemTable::GetGiftIdListByType(int32_t type) {
  std::vector<int32_t> out;
  for (const auto& r : dataList())
    if (r->type() == type) out.push_back(r->itemId());
  return out;
}

const std::vector<TDItem::ItemParam>& TDRankReward::rewardList() const {
  return m_RewardList.Get([&] {
    std::vector<TDItem::ItemParam> out;
    for (const std::string& piece : Helper::StringSplit(m_Reward, ';')) {
      if (piece.empty()) continue;  // a trailing ";" would otherwise look up item 0
      std::vector<int32_t> n = Helper::String2IntArray(piece, ",");
      // A piece without a second number gets a count of 0: "701" is item 701 with count 0, "701,5"
      // is five of it.
      out.emplace_back(TDItemTable::GetData(n[0]), n.size() > 1 ? n[1] : 0);
    }
    return out;
  });
}

std::shared_ptr<const TDRankRewardTable::RowList> TDRankRewardTable::GetRewardListById(int32_t id) {
  // The id is a group id, the key that CompleteRowAdd files rows under, not the id of a single
  // reward row.
  return FindGroup(Ext().map_data, id);
}

void TDRankRewardTable::CompleteRowAdd(const RowPtr& row) {
  AppendToGroup(Ext().map_data, row->groupId(), row);
}

// ---- speed-ups and materials ----

std::vector<TDAccelerateItemTable::RowPtr> TDAccelerateItemTable::GetByType(int32_t type) {
  return FindAll(dataList(), [&](const TDAccelerateItem& r) { return r.type() == type; });
}

std::vector<TDAccelerateItemTable::RowPtr> TDAccelerateItemTable::GetByType2(int32_t type1, int32_t type2) {
  // One pass with both tests keeps the rows of the two types in table order, and equal types do
  // not list a row twice.
  return FindAll(dataList(), [&](const TDAccelerateItem& r) { return r.type() == type1 || r.type() == type2; });
}

std::optional<std::vector<TDAcceleratedValueTable::RowPtr>> TDAcceleratedValueTable::GetTDdataByType(
    ConstDefine::AcceConditionType type) {
  auto rows = FindAll(dataList(), [&](const TDAcceleratedValue& r) { return r.type() == static_cast<int32_t>(type); });
  // Having no rows is told by an empty optional, never by an empty vector, and GetValueByType
  // passes that on.
  if (rows.empty()) return std::nullopt;
  return rows;
}

std::optional<std::vector<TDAcceleratedValueTable::AcceValueVO>> TDAcceleratedValueTable::GetValueByType(
    ConstDefine::AcceConditionType type) {
  auto rows = GetTDdataByType(type);
  if (!rows) return std::nullopt;
  std::vector<AcceValueVO> out;
  for (const auto& r : *rows) {
    AcceValueVO vo;
    vo.minTime = r->minimum();
    vo.maxTime = r->maximum();
    vo.value = r->parameter();
    vo.extraValue = r->extraValue();
    out.push_back(vo);
  }
  return out;
}

const std::vector<int32_t>& TDMaterialQuality::qualityItemIds() const {
  // This cell is split at semicolons, unlike the comma lists elsewhere in these tables.
  return _qualityItemIds.Get(
      [&] { return Helper::StringSplit(m_Quality, [](std::string_view p) { return Helper::String2Int(p); }, ';'); });
}

}  // namespace Pellon
