#pragma once
// Interface and presentation tables: quality colours, notices, push settings, attribute tips,
// window descriptions, texture sizes and battle sounds.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "tables/gen/interface-and-presentation-tables.h"
#include "tables/query_helpers.h"

namespace Pellon {

class TDQuality : public TDQualityCols {
 public:
  const engine::Color& color() const { return m_color; }
  // Parses HtmlColor; a text that is no colour gives opaque black.
  void Reset();

 private:
  engine::Color m_color{0, 0, 0, 1};
};

class TDQualityTable : public GeneratedTable<TDQualityTable, TDQuality, TDQualityTraits> {};

class TDNotice : public TDNoticeCols {
 public:
  // TimePara split at ";" (a piece that is no integer is 0), built on first read.
  const std::vector<int32_t>& timeParamList() const;

 private:
  Lazy<std::vector<int32_t>> m_timeParamList;
};

class TDNoticeTable : public GeneratedTable<TDNoticeTable, TDNotice, TDNoticeTraits> {};

class TDPushTable : public GeneratedTable<TDPushTable, TDPush, TDPushTraits> {
 public:
  using TypeMap = std::map<int32_t, std::vector<RowPtr>>;
  // Type -> its rows in file order (the live map, rebuilt by every parse). Made on the first
  // call: a large table nobody groups pays nothing for it.
  static const TypeMap& mapData() {
    auto& e = Ext();
    if (!e.live.load(std::memory_order_acquire)) {
      std::lock_guard<std::mutex> lock(e.making);
      if (!e.live.load(std::memory_order_relaxed))
        ForEachAddedRow([&](const RowPtr& row) { e.s_mapData[row->type()].push_back(row); });
      e.live.store(true, std::memory_order_release);
    }
    return e.s_mapData;
  }
  static void ClearExtend() { Ext().s_mapData.clear(); }
  static void CompleteRowAdd(const RowPtr& row) {
    if (auto& e = Ext(); e.live.load(std::memory_order_relaxed)) e.s_mapData[row->type()].push_back(row);
  }

 private:
 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    TypeMap s_mapData;
    std::atomic<bool> live{false};  // mapData() was asked for: later rows go in as they come
    std::mutex making;  // of the map, on the first ask
  };

 private:
};

class TDAttributeTipsTable : public GeneratedTable<TDAttributeTipsTable, TDAttributeTips, TDAttributeTipsTraits> {
 public:
  static RowPtr GetDataByAttrType(int32_t attrType, int32_t attrID);
};

class TDUIInterfaceTable : public GeneratedTable<TDUIInterfaceTable, TDUIInterface, TDUIInterfaceTraits> {
 public:
  // The row (not its id) of the window name, compared exactly.
  static RowPtr GetIdByUIWindowName(std::string_view windowName);
};

class TDTextureSizeTable : public GeneratedTable<TDTextureSizeTable, TDTextureSize, TDTextureSizeTraits> {
 public:
  static RowPtr GetTextureSize(std::string_view texturePath);
};

class TDAudio : public TDAudioCols {
 public:
  // EventID as an unsigned 32-bit number, set while loading.
  uint32_t SoundID = 0;
  // Strict: an EventID that is no unsigned 32-bit number stops the parse at this row.
  void Reset();
};

class TDAudioTable : public GeneratedTable<TDAudioTable, TDAudio, TDAudioTraits> {};

}  // namespace Pellon
