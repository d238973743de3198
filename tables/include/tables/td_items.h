#pragma once
// The "Item" table: items with their channel and award lists, the resource item of each
// sub-class, and the item-and-count records read from parameter cells. "ItemChannels" and
// "ItemRes" are plain tables in no load list.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "tables/gen/items.h"

namespace Pellon {

class TDItem : public TDItemCols, public std::enable_shared_from_this<TDItem> {
 public:
  // An item row and an amount; the row is null when the id names no item.
  class ItemParam {
   public:
    ItemParam() = default;
    ItemParam(std::shared_ptr<const TDItem> i, int32_t n) : item(std::move(i)), num(n) {}
    std::shared_ptr<const TDItem> item;
    int32_t num = 0;
  };

  // The Channels and AwardExhibition cells as numbers, set when the row is loaded.
  const std::vector<int32_t>& Channels() const { return m_ChannelList; }
  const std::vector<int32_t>& Awards() const { return m_AwardList; }

  // One record from the Parameter cell: (this row, 1) for an empty cell, (this row, digit) for
  // a one-character cell, else (item of the first number, second number).
  ItemParam GetParameter() const;
  // One record per ";" piece of the Parameter cell; empty pieces are skipped.
  std::vector<ItemParam> GetSpecialParams() const;

  void Reset();

 private:
  std::vector<int32_t> m_ChannelList;
  std::vector<int32_t> m_AwardList;
};

class TDItemTable : public GeneratedTable<TDItemTable, TDItem, TDItemTraits> {
 public:
  // Rows of that type and sub-class, in file order (a new list).
  static std::vector<RowPtr> GetItemList(int32_t type, int32_t subclass);
  // The id of the sub-class's resource item (its first row of Type 1); 107101001 and a warning
  // when it has none.
  static int32_t GetResID(int32_t subclass);

  static void ClearExtend() { Ext().m_resMap.clear(); }
  static void CompleteRowAdd(const RowPtr& row);

 private:
  static void FillRes(const RowPtr& row);
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::map<int32_t, RowPtr> m_resMap;
  };

 private:
};

}  // namespace Pellon
