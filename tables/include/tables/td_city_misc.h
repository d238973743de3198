#pragma once
// The smaller city tables: decorations, queues, mystery boxes, exchanges, sell items, rank
// rewards, speed-ups and material qualities.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/const_define.h"
#include "core/helper_parse.h"
#include "tables/gen/decorations.h"
#include "tables/gen/mystery-box-exchange-sell-and-rank-tables.h"
#include "tables/gen/queues-and-minor-city-tables.h"
#include "tables/gen/speed-ups-materials-and-plunder.h"
#include "tables/query_helpers.h"
#include "tables/td_items.h"

namespace Pellon {

// ---- decorations ----

class AttrbuteClass {
 public:
  AttrbuteClass(int32_t id, int32_t value) : Id(id), Value(value) {}
  int32_t Id;
  int32_t Value;
};

class ServiceLifeClass {
 public:
  ServiceLifeClass(int32_t serviceSecond, int32_t itemId) : ServiceSecond(serviceSecond), ItemId(itemId) {}
  int32_t ServiceSecond;
  int32_t ItemId;
};

class TDDecorate : public TDDecorateCols {
 public:
  template <class T>
  using Array = std::shared_ptr<const std::vector<T>>;
  // Null (not cached) for an empty cell; an entry that is not two numbers is left out.
  Array<ServiceLifeClass> ArrayServiceLife() const;
  Array<AttrbuteClass> ArrayUseAttribute() const;
  Array<AttrbuteClass> ArrayOwnAttribute() const;
  void Reset();

 private:
  mutable Array<ServiceLifeClass> _ArrayServiceLife;
  mutable Array<AttrbuteClass> _ArrayUseAttribute;
  mutable Array<AttrbuteClass> _ArrayOwnAttribute;
};

class TDDecorateTable : public GeneratedTable<TDDecorateTable, TDDecorate, TDDecorateTraits> {
 public:
  using RowList = std::vector<RowPtr>;
  // The Type 0 (skin) and Type 1 (name board) rows; kept lists, emptied in place by a parse.
  static std::shared_ptr<const RowList> dataListSkin();
  static std::shared_ptr<const RowList> datatListNameBoard();
  static void ClearExtend();

 private:
  static std::shared_ptr<const RowList> Kept(std::shared_ptr<RowList>& list, int32_t type);
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::shared_ptr<RowList> m_dataListSkin = std::make_shared<RowList>();
    std::shared_ptr<RowList> m_dataListNameBorad = std::make_shared<RowList>();
  };

 private:
};

class TDDecorateLevelTable : public GeneratedTable<TDDecorateLevelTable, TDDecorateLevel, TDDecorateLevelTraits> {
 public:
  // The level comes first.
  static RowPtr GetTDDecorateLevel(int32_t level, int32_t decorateId);
};

// ---- queues ----

class TDQueue : public TDQueueCols {
 public:
  // ScientificResearch split at "," ("" gives [0]).
  const std::vector<int32_t>& ScienceResearch() const {
    return _scienceResearch.Get([&] { return Helper::String2IntArray(m_ScientificResearch, ","); });
  }
  void Reset() { _scienceResearch.Reset(); }

 private:
  Lazy<std::vector<int32_t>> _scienceResearch;
};
class TDQueueTable : public GeneratedTable<TDQueueTable, TDQueue, TDQueueTraits> {
 public:
  static std::vector<RowPtr> GetQueueList(int32_t type);
};

// ---- mystery boxes, exchanges, sell items, rank rewards ----

class RewardSelection {
 public:
  RewardSelection(int32_t minLevel, int32_t maxLevel, int32_t rewardId)
      : m_minLevel(minLevel), m_maxLevel(maxLevel), m_rewardId(rewardId) {}
  int32_t minLevel() const { return m_minLevel; }
  int32_t maxLevel() const { return m_maxLevel; }
  int32_t rewardId() const { return m_rewardId; }

 private:
  int32_t m_minLevel, m_maxLevel, m_rewardId;
};

class TDMysteryBox : public TDMysteryBoxCols {
 public:
  // RewardSection1..6 as (min level, max level, reward); missing numbers read 0.
  const std::vector<RewardSelection>& RewardSelections() const;
  void Reset() { rewardSelections.Reset(); }

 private:
  Lazy<std::vector<RewardSelection>> rewardSelections;
};
class TDMysteryBoxTable : public GeneratedTable<TDMysteryBoxTable, TDMysteryBox, TDMysteryBoxTraits> {
 public:
  // From willGetId upwards, the first box of Magnification 2 or more. The scan stops at the
  // first id without a row: 0, with magnification 0.
  static int32_t GetNextMagnificationBoxId(int32_t willGetId, int32_t& magnification);
};

class TDExchange : public TDExchangeCols {
 public:
  const std::vector<int32_t>& condList() const;
  const std::vector<std::vector<int32_t>>& consumeList() const;
  const std::vector<std::vector<int32_t>>& getList() const;

 private:
  Lazy<std::vector<int32_t>> m_condList;
  Lazy<std::vector<std::vector<int32_t>>> m_consumeList;
  Lazy<std::vector<std::vector<int32_t>>> m_getList;
};
class TDExchangeTable : public GeneratedTable<TDExchangeTable, TDExchange, TDExchangeTraits> {};

class TDSellItemTable : public GeneratedTable<TDSellItemTable, TDSellItem, TDSellItemTraits> {
 public:
  static std::vector<int32_t> GetGiftIdListByType(int32_t type);
};

class TDRankReward : public TDRankRewardCols {
 public:
  // Reward entries as (item, count); an empty entry is skipped, a missing count reads 0.
  const std::vector<TDItem::ItemParam>& rewardList() const;

 private:
  Lazy<std::vector<TDItem::ItemParam>> m_RewardList;
};
class TDRankRewardTable : public GeneratedTable<TDRankRewardTable, TDRankReward, TDRankRewardTraits> {
 public:
  using RowList = std::vector<RowPtr>;
  // The index's own list of the group, null when it has no rows.
  static std::shared_ptr<const RowList> GetRewardListById(int32_t id);
  static void ClearExtend() { Ext().map_data.clear(); }
  static void CompleteRowAdd(const RowPtr& row);

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::map<int32_t, std::shared_ptr<RowList>> map_data;
  };

 private:
};

// ---- speed-ups and materials ----

class TDAccelerateItemTable : public GeneratedTable<TDAccelerateItemTable, TDAccelerateItem, TDAccelerateItemTraits> {
 public:
  static std::vector<RowPtr> GetByType(int32_t type);
  // Rows of either type, each once.
  static std::vector<RowPtr> GetByType2(int32_t type1, int32_t type2);
  static bool HasItem(int32_t id) { return HasData(id); }
};

class TDAcceleratedValueTable
    : public GeneratedTable<TDAcceleratedValueTable, TDAcceleratedValue, TDAcceleratedValueTraits> {
 public:
  class AcceValueVO {
   public:
    int32_t minTime = 0;
    int32_t maxTime = 0;
    float value = 0;
    int32_t extraValue = 0;
  };
  // None (not an empty list) when no row has the type.
  static std::optional<std::vector<RowPtr>> GetTDdataByType(ConstDefine::AcceConditionType type);
  static std::optional<std::vector<AcceValueVO>> GetValueByType(ConstDefine::AcceConditionType type);
};

class TDMaterialQuality : public TDMaterialQualityCols {
 public:
  // Quality split at ";" (0 for a piece that is not a number; "" gives none).
  const std::vector<int32_t>& qualityItemIds() const;

 private:
  Lazy<std::vector<int32_t>> _qualityItemIds;
};
class TDMaterialQualityTable
    : public GeneratedTable<TDMaterialQualityTable, TDMaterialQuality, TDMaterialQualityTraits> {};

}  // namespace Pellon
