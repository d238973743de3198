#pragma once
// Stores, goods, recharge offers and platforms; VIP privileges, levels and login points.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/const_define.h"
#include "tables/gen/store-and-recharge-tables.h"
#include "tables/gen/vip-tables.h"
#include "tables/query_helpers.h"
#include "tables/td_items.h"
#include "tables/unique_row_index.h"

namespace Pellon {

using IntLists = std::vector<std::vector<int32_t>>;

class TDStore : public TDStoreCols {
 public:
  // ResetExpend by ";" then ","; null (not cached) for an empty or blank cell.
  std::shared_ptr<const IntLists> resetExpendList() const;

 private:
  mutable std::shared_ptr<const IntLists> m_reset_list;
};
class TDStoreTable : public GeneratedTable<TDStoreTable, TDStore, TDStoreTraits> {};

class TDStoreItem : public TDStoreItemCols {
 public:
  // Unlock by ";" then ","; null for an empty cell (a blank one gives [[0]]).
  std::shared_ptr<const IntLists> unlockList() const;

 private:
  mutable std::shared_ptr<const IntLists> m_unlock_list;
};
class TDStoreItemTable : public GeneratedTable<TDStoreItemTable, TDStoreItem, TDStoreItemTraits> {};

enum class ShopStateType : int32_t { None = 1, Discount = 2, LimitTime = 3, ShowOrgin = 4, ShowMust = 5 };

class TDRechargeTable : public GeneratedTable<TDRechargeTable, TDRecharge, TDRechargeTraits> {
 public:
  static std::vector<RowPtr> GetRechargeList(int32_t recharge_type);
};

// One kind of goods. Prices, limits and states are read from the cells on first use; a cell
// outside the expected forms reads 0 (with a log line), never a crash.
class TDStoreDrop : public TDStoreDropCols {
 public:
  // The item of DropId, cached once found.
  std::shared_ptr<const TDItem> item() const;
  int32_t originalPriceNum() const;
  int32_t priceNum() const;
  // The cost item: the first number of Price (for a recharge offer, the Recharge id);
  // 107108001 when both price cells are empty.
  int32_t resCostId() const;
  // Condition entries by their first number (the first entry of a kind wins).
  const std::map<int32_t, std::vector<int32_t>>& condMap() const;
  int32_t limitBuyCount() const { return CondValue(1); }
  int32_t limitBuyTime() const { return CondValue(2); }
  // floor(float(Id) / 100) in single precision.
  int32_t packageId() const;
  // The Discount state's value, 0 without one.
  float rebate() const;
  bool CheckInState(ShopStateType state) const { return stateMap().count(static_cast<int32_t>(state)) != 0; }
  // (item of the first number, second number), new on every call; none for an empty Bounus.
  std::optional<TDItem::ItemParam> GetBounusData() const;

  void Reset();

 private:
  int32_t CondValue(int32_t kind) const;
  int32_t ItemPrice(const std::string& cell, int32_t& cache) const;
  const std::vector<std::string>& condStrList() const;
  const std::map<int32_t, float>& stateMap() const;

  mutable std::shared_ptr<const TDItem> m_item;
  mutable int32_t m_OriginalPriceNum = 0;
  mutable int32_t m_PriceNum = 0;
  mutable std::shared_ptr<const TDRecharge> m_Recharge;
  mutable int32_t m_resCostId = 0;
  mutable int32_t m_PackageId = 0;
  mutable float m_rebate = -1.0f;
  Lazy<std::map<int32_t, std::vector<int32_t>>> m_cond_map;
  Lazy<std::vector<std::string>> m_condStrList;
  Lazy<std::map<int32_t, float>> m_state_map;
};
class TDStoreDropTable : public GeneratedTable<TDStoreDropTable, TDStoreDrop, TDStoreDropTraits> {};

class TDRechargeGifts : public TDRechargeGiftsCols {
 public:
  const IntLists& Rewards() const;

 private:
  Lazy<IntLists> m_rewards;
};
class TDRechargeGiftsTable : public GeneratedTable<TDRechargeGiftsTable, TDRechargeGifts, TDRechargeGiftsTraits> {};

class TDRechargePlatformTable
    : public GeneratedTable<TDRechargePlatformTable, TDRechargePlatform, TDRechargePlatformTraits> {
 public:
  using RowList = std::vector<RowPtr>;
  // The index's own list of the platform's rows, null when it has none.
  static std::shared_ptr<const RowList> GetShopListByPlatform(const std::string& platform);
  static RowPtr GetShopByItemId(const std::string& platform, int32_t item_id);
  static RowPtr GetShopByShopId(const std::string& shop_id) { return Ext().shop_map.Find(shop_id); }

  static void ClearExtend();
  static void CompleteRowAdd(const RowPtr& row);

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::map<std::string, std::shared_ptr<RowList>> platform_map;
    UniqueRowIndex<std::string, RowPtr> shop_map;
  };

 private:
};

// ---- VIP ----

class TDVip : public TDVipCols {
 public:
  bool OpenAttr() const { return m_OpenUse == 1; }
  // VipN for N in 0..15, else 0.
  int32_t GetValueByLevel(int32_t level) const;
  std::vector<int32_t> VipDataList() const;
  // The lowest level with a value other than 0; 0 when none.
  int32_t GetAttrOpenLevel() const;
  int32_t GetAttrValue(int32_t vipLevel) const { return GetValueByLevel(vipLevel); }
};

class TDVipTable : public GeneratedTable<TDVipTable, TDVip, TDVipTraits> {
 public:
  class VipAttrVO {
   public:
    int32_t arrtId = 0;
    ConstDefine::VipAttr vipAttrType = ConstDefine::VipAttr::None;
    int32_t sortIndex = 0;
    ConstDefine::VipAttrType type = ConstDefine::VipAttrType::Close;
    int32_t value = 0;
    int32_t vipLevel = 0;
    bool isNewAdd = false;
  };
  // The open privileges with a value at the level: the ones the level adds first, then Sort.
  static std::vector<VipAttrVO> GetAttrbyLevel(int32_t vipLevel);
  // The kind of a fixed row id; AlliancePackageGot for any other id (100202006 included).
  static ConstDefine::VipAttr SetVipAttr(int32_t id);
  // The row id of a kind 1..30; 0 otherwise.
  static int32_t GetIdByVipAttr(ConstDefine::VipAttr vipAttr);
  // The privileges of the lowest level whose arena purchase cap beats the current level's.
  static std::vector<VipAttrVO> GetNextArenaData(int32_t currentVipLevel);
};

class TDVipLevelTable : public GeneratedTable<TDVipLevelTable, TDVipLevel, TDVipLevelTraits> {
 public:
  static RowPtr GetTDVipLevel(int32_t level);
  // The first row of the highest VipLevel; null for an empty table.
  static RowPtr MaxLevelTDVipLevel();
};

class TDVipPointTable : public GeneratedTable<TDVipPointTable, TDVipPoint, TDVipPointTraits> {
 public:
  static RowPtr GetTDVipPointByDay(int32_t day);
  static int32_t MaxLoginDay();
};

}  // namespace Pellon
