/*
 * Serves shop goods, recharge offers and VIP levels. Many goods values come from text cells that
 * are worked out on first use and kept in cache fields, which TDStoreDrop::Reset returns to their
 * unset marks. Price reading depends on the price type: type 2 uses recharge data or a plain
 * number, the others a cell pair or the item's own value. VIP rows carry one value for each level
 * from 0 to 15, from which the VIP table builds sorted attribute lists.
 */
#include "tables/td_store.h"

#include "tables/city_cells.h"

#include <algorithm>
#include <cmath>

#include "core/helper_parse.h"
#include "engine/console.h"
#include "engine/format.h"

namespace Pellon {

namespace {
constexpr int32_t kDefaultCostItem = 107108001;

bool Blank(std::string_view text) { return Helper::TrimBlanks(text).empty(); }

void Warn(const std::string& text) { engine::Console::Current().Write(engine::Channel::Error, text); }
// Adds the total only from two repeats on, since the message already names the first.
std::string RepeatsNote(int32_t repeats) {
  return repeats > 1 ? engine::Format(" ({0} repeated entries in all)", repeats) : std::string();
}
}  // namespace

std::shared_ptr<const IntLists> TDStore::resetExpendList() const {
  if (m_reset_list) return m_reset_list;
  // A blank cell gives null, not an empty list, so callers must check the pointer.
  if (Blank(m_ResetExpend)) return nullptr;
  m_reset_list = std::make_shared<const IntLists>(IntListsOf(m_ResetExpend));
  return m_reset_list;
}

std::shared_ptr<const IntLists> TDStoreItem::unlockList() const {
  if (m_Unlock.empty()) return nullptr;
  if (!m_unlock_list) m_unlock_list = std::make_shared<const IntLists>(IntListsOf(m_Unlock));
  return m_unlock_list;
}

std::vector<TDRechargeTable::RowPtr> TDRechargeTable::GetRechargeList(int32_t recharge_type) {
  return FindAll(dataList(), [&](const TDRecharge& r) { return r.rechargeType() == recharge_type; });
}

// ---- goods ----

std::shared_ptr<const TDItem> TDStoreDrop::item() const {
  // A failed lookup leaves m_item null, so the next call looks again.
  if (!m_item) m_item = TDItemTable::GetData(m_DropId);
  return m_item;
}

// The amount is the second piece of the cell: "5,250" gives 250 and "5" alone gives 0. An empty
// cell falls back to the item's own value. The cache is the caller's field for that column; 0 in
// it means not worked out yet, so a price that really is 0 is worked out again on each call.
int32_t TDStoreDrop::ItemPrice(const std::string& cell, int32_t& cache) const {
  if (cache != 0) return cache;
  if (cell.empty()) {
    auto it = item();  // a missing item has logged its key
    cache = it ? it->value() : 0;
  } else {
    std::vector<std::string> parts = Helper::StringSplit(cell, ',');
    cache = parts.size() > 1 ? Helper::String2Int(parts[1]) : 0;
  }
  return cache;
}

namespace {
int32_t WholeInt(const std::string& cell, int32_t id, const char* column) {
  int32_t v = 0;
  if (!Helper::TryParseInt32(cell, v))
    Warn(engine::Format("TDStoreDrop {0}: {1} '{2}' is not a whole number; read as 0", id, column, cell));
  return v;
}
}  // namespace

int32_t TDStoreDrop::originalPriceNum() const {
  // For this price type the cell is one whole number, not an id and amount pair, so ItemPrice
  // cannot read it.
  if (m_PriceType == 2) return WholeInt(m_OriginalPrice, m_Id, "OriginalPrice");
  return ItemPrice(m_OriginalPrice, m_OriginalPriceNum);
}

int32_t TDStoreDrop::priceNum() const {
  if (m_PriceType == 2) {
    // A Price naming no recharge offer prices the goods at 0 (the look-up logs the key).
    if (!m_Recharge) m_Recharge = TDRechargeTable::GetData(WholeInt(m_Price, m_Id, "Price"));
    return m_Recharge ? m_Recharge->rechargePrice() : 0;
  }
  return ItemPrice(m_Price, m_PriceNum);
}

// The first piece of Price names the item paid with, while ItemPrice reads the second: "5,250"
// means 250 of item 5. The default item applies only when both price cells are empty.
int32_t TDStoreDrop::resCostId() const {
  if (m_resCostId != 0) return m_resCostId;
  if (m_Price.empty() && m_OriginalPrice.empty()) m_resCostId = kDefaultCostItem;
  else m_resCostId = Helper::String2IntArray(m_Price, ",")[0];
  return m_resCostId;
}

// Maps each kind to its whole piece, kind included: "1,10;2,5" gives 1 to {1, 10} and 2 to {2, 5}.
// That is why CondValue reads index 1.
const std::map<int32_t, std::vector<int32_t>>& TDStoreDrop::condMap() const {
  return m_cond_map.Get([&] {
    std::map<int32_t, std::vector<int32_t>> out;
    int32_t repeats = 0, firstRepeat = 0;
    for (const std::string& piece : Helper::StringSplit(m_Condition, ';')) {
      if (piece.empty()) continue;
      std::vector<int32_t> n = Helper::String2IntArray(piece, ",");
      // try_emplace leaves an existing entry alone, so the first piece wins. The counter moves
      // only on a failed insert, and the first such kind is remembered for the message.
      if (!out.try_emplace(n[0], n).second && repeats++ == 0) firstRepeat = n[0];
    }
    // One line per cell: a line per repeat, each quoting the cell, grows with the square of its length.
    if (repeats > 0)
      Warn(engine::Format("TDStoreDrop {0}: Condition '{1}' names kind {2} twice; the first is kept{3}", m_Id,
                          m_Condition.str(), firstRepeat, RepeatsNote(repeats)));
    return out;
  });
}

// 0 covers both a kind that is absent and one given without a value.
int32_t TDStoreDrop::CondValue(int32_t kind) const {
  auto it = condMap().find(kind);
  return it != condMap().end() && it->second.size() > 1 ? it->second[1] : 0;
}

int32_t TDStoreDrop::packageId() const {
  // Drops the last two digits of the id: 12345 gives 123.
  if (m_PackageId == 0) m_PackageId = static_cast<int32_t>(std::floor(static_cast<float>(m_Id) / 100.0f));
  return m_PackageId;
}

const std::vector<std::string>& TDStoreDrop::condStrList() const {
  return m_condStrList.Get([&] { return Helper::StringSplit(m_StateType, ';'); });
}

// A piece is either a bare state or a state with a value: "3;2,0.8" maps 3 to 0 and 2 to 0.8. The
// whole piece is tried as an integer first, and one that is neither an integer nor exactly two
// parts is skipped without a message.
const std::map<int32_t, float>& TDStoreDrop::stateMap() const {
  return m_state_map.Get([&] {
    std::map<int32_t, float> out;
    int32_t repeats = 0, firstRepeat = 0;
    for (const std::string& piece : condStrList()) {
      int32_t state = 0;
      float value = 0;
      if (!Helper::TryParseInt32(piece, state)) {
        std::vector<std::string> parts = Helper::StringSplit(piece, ',');
        if (parts.size() != 2) continue;
        state = Helper::String2Int(parts[0]);
        value = Helper::String2Float(parts[1]);
      }
      if (!out.try_emplace(state, value).second && repeats++ == 0) firstRepeat = state;
    }
    if (repeats > 0)
      Warn(engine::Format("TDStoreDrop {0}: StateType '{1}' names state {2} twice; the first is kept{3}", m_Id,
                          m_StateType.str(), firstRepeat, RepeatsNote(repeats)));
    return out;
  });
}

float TDStoreDrop::rebate() const {
  // The unset mark is -1 because 0 is a real result here, meaning that no discount state is
  // listed.
  if (m_rebate == -1.0f) {
    auto it = stateMap().find(static_cast<int32_t>(ShopStateType::Discount));
    m_rebate = it == stateMap().end() ? 0.0f : it->second;
  }
  return m_rebate;
}

// "7,3" gives item 7 with 3, and "7" alone gives it with 0; an empty cell gives no value.
std::optional<TDItem::ItemParam> TDStoreDrop::GetBounusData() const {
  if (m_Bounus.empty()) return std::nullopt;
  std::vector<int32_t> n = Helper::String2IntArray(m_Bounus, ",");
  return TDItem::ItemParam(TDItemTable::GetData(n[0]), n.size() > 1 ? n[1] : 0);
}

// The getters rely on a filled cache without checking the cells again, so a new cache field needs
// its own line here, or old results would outlive the cells they came from.
void TDStoreDrop::Reset() {
  m_item.reset();
  m_OriginalPriceNum = m_PriceNum = m_resCostId = m_PackageId = 0;
  m_Recharge.reset();
  m_rebate = -1.0f;
  m_cond_map.Reset();
  m_condStrList.Reset();
  m_state_map.Reset();
}

const IntLists& TDRechargeGifts::Rewards() const {
  return m_rewards.Get([&] { return IntListsOf(m_GiftsItem); });
}

std::shared_ptr<const TDRechargePlatformTable::RowList> TDRechargePlatformTable::GetShopListByPlatform(
    const std::string& platform) {
  return FindGroup(Ext().platform_map, platform);
}

// Null means either that the platform has no list or that the item is not in it.
TDRechargePlatformTable::RowPtr TDRechargePlatformTable::GetShopByItemId(const std::string& platform, int32_t item_id) {
  auto list = GetShopListByPlatform(platform);
  return list ? FindFirst(*list, [&](const TDRechargePlatform& r) { return r.itemId() == item_id; }) : nullptr;
}

// CompleteRowAdd adds to both maps, so both must be emptied, or a reload would add its rows to the
// old ones.
void TDRechargePlatformTable::ClearExtend() {
  Ext().platform_map.clear();
  Ext().shop_map.Clear();
}

void TDRechargePlatformTable::CompleteRowAdd(const RowPtr& row) {
  AppendToGroup(Ext().platform_map, std::string(row->platform()), row);
  Ext().shop_map.Add(std::string(row->shopId()), row, "TDRechargePlatformTable", "ShopId");
}

// ---- VIP ----

int32_t TDVip::GetValueByLevel(int32_t level) const {
  const int32_t values[16] = {m_Vip0, m_Vip1, m_Vip2,  m_Vip3,  m_Vip4,  m_Vip5,  m_Vip6,  m_Vip7,
                              m_Vip8, m_Vip9, m_Vip10, m_Vip11, m_Vip12, m_Vip13, m_Vip14, m_Vip15};
  // A level outside 0 to 15 gives 0, the same as an attribute with no value at that level.
  return level >= 0 && level < 16 ? values[level] : 0;
}

std::vector<int32_t> TDVip::VipDataList() const {
  std::vector<int32_t> out;
  for (int32_t l = 0; l < 16; ++l) out.push_back(GetValueByLevel(l));
  return out;
}

// 0 is returned both when the attribute opens at level 0 and when it has no value at any level.
int32_t TDVip::GetAttrOpenLevel() const {
  for (int32_t l = 0; l < 16; ++l)
    if (GetValueByLevel(l) != 0) return l;
  return 0;
}

namespace {
using Attr = ConstDefine::VipAttr;
// Kind 1..30 in order; 100202006 stands for AlliancePackageGot but only the fallback maps it back.
constexpr int32_t kVipIds[30] = {100201001, 100202001, 100202002, 100201002, 100201003, 100201004, 100201005,
                                 100201006, 100201007, 100201008, 100201009, 100201010, 100201011, 100201012,
                                 100202003, 100202004, 100201013, 100201014, 100201015, 100201016, 100201017,
                                 100201018, 100202005, 100202006, 100201019, 100202007, 100202008, 100202009,
                                 100201020, 100202011};
constexpr int32_t kArenaRow = 100201020;
}  // namespace

// The kind is the id's place in kVipIds plus one: 100202001 sits at index 1 and gives kind 2. An
// unknown id also gets a kind, the fallback, so the result does not prove that the id is listed.
Attr TDVipTable::SetVipAttr(int32_t id) {
  for (int32_t k = 0; k < 30; ++k)
    if (kVipIds[k] == id) return static_cast<Attr>(k + 1);
  return Attr::AlliancePackageGot;
}

// Reads the same array the other way, so its order must match the enum: kind 2 gives 100202001.
// Kinds outside 1 to 30 give 0.
int32_t TDVipTable::GetIdByVipAttr(Attr vipAttr) {
  const int32_t k = static_cast<int32_t>(vipAttr);
  return k >= 1 && k <= 30 ? kVipIds[k - 1] : 0;
}

std::vector<TDVipTable::VipAttrVO> TDVipTable::GetAttrbyLevel(int32_t vipLevel) {
  std::vector<VipAttrVO> out;
  for (const auto& r : dataList()) {
    if (r->openUse() != 1) continue;
    VipAttrVO vo;
    vo.arrtId = r->id();
    vo.vipAttrType = SetVipAttr(r->id());
    vo.sortIndex = r->sort();
    vo.type = static_cast<ConstDefine::VipAttrType>(r->type());
    vo.value = r->GetValueByLevel(vipLevel);
    vo.vipLevel = vipLevel;
    // New means that the level below had no value. With 0, 0, 5, 8 for levels 0 to 3, the
    // attribute is new at level 2 but not at level 3, where it only grows. Below level 1 there is
    // nothing to compare with, so it counts as new.
    vo.isNewAdd = vipLevel < 1 || r->GetValueByLevel(vipLevel - 1) == 0;
    // Attributes without a value are left out, so a level outside 0 to 15 gives an empty list.
    if (vo.value != 0) out.push_back(vo);
  }
  // New attributes come first, then the sort index decides. std::sort is not stable, so rows equal
  // in both have no fixed order.
  std::sort(out.begin(), out.end(), [](const VipAttrVO& a, const VipAttrVO& b) {
    if (a.isNewAdd != b.isNewAdd) return a.isNewAdd;
    return a.sortIndex < b.sortIndex;
  });
  return out;
}

// Finds the lowest level whose arena value beats the current one and returns all attributes of
// that level, not just the arena one. With 2, 2, 3, 5 and a current value of 2, that is level 2.
// The list is empty when no level is higher or the arena row is missing.
std::vector<TDVipTable::VipAttrVO> TDVipTable::GetNextArenaData(int32_t currentVipLevel) {
  auto arena = GetData(kArenaRow);
  if (!arena) return {};
  const int32_t current = arena->GetAttrValue(currentVipLevel);
  for (int32_t l = 0; l < 16; ++l)
    if (arena->GetValueByLevel(l) > current) return GetAttrbyLevel(l);
  return {};
}

TDVipLevelTable::RowPtr TDVipLevelTable::GetTDVipLevel(int32_t level) {
  return FindFirst(dataList(), [&](const TDVipLevel& r) { return r.vipLevel() == level; });
}

TDVipLevelTable::RowPtr TDVipLevelTable::MaxLevelTDVipLevel() {
  return MaxFirst(dataList(), [](const TDVipLevel&) { return true; }, [](const TDVipLevel& r) { return r.vipLevel(); });
}

TDVipPointTable::RowPtr TDVipPointTable::GetTDVipPointByDay(int32_t day) {
  return FindFirst(dataList(), [&](const TDVipPoint& r) { return r.days() == day; });
}

int32_t TDVipPointTable::MaxLoginDay() {
  int32_t best = 0;
  // The test for 0 lets the first row in whatever its value; an empty table gives 0.
  for (const auto& r : dataList())
    if (best == 0 || best < r->days()) best = r->days();
  return best;
}

}  // namespace Pellon
