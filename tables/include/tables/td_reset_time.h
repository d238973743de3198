#pragma once
// Named reset times, built like the constant table: rows keyed by Name, typed queries for the
// slots of ResetTimeType. The row list stays empty; look-ups go by name or slot.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tables/gen/reminder-and-reset-time-tables.h"

namespace Pellon {

enum class ResetTimeType : int32_t { TransportReset = 0, Max = 1 };

class TDResetTime : public TDResetTimeCols {
 public:
  int32_t IntVal() const { return m_IntVal; }
  float FloatVal() const { return m_FloatVal; }
  std::string_view StringVal() const { return m_ShowTime; }
  // ShowTime as an integer and as a number, 0 where it is not one.
  void Reset();

 private:
  int32_t m_IntVal = 0;
  float m_FloatVal = 0;
};

class TDResetTimeTable : public GeneratedTable<TDResetTimeTable, TDResetTime, TDResetTimeTraits> {
 public:
  // The family's parse (a repeated name keeps the first row), then InitArrays.
  static void Parse(const engine::AssetPtr& data);
  static void Reload(const engine::AssetPtr& data) { Parse(data); }
  static void ParseText(std::string_view bytes);

  // The slot's row value, else the default; an out-of-range type logs
  // "Can't find key {0} in TDResetTime".
  static int32_t QueryInt(ResetTimeType type, int32_t defaultValue);
  static float QueryFloat(ResetTimeType type, float defaultValue);
  static std::string QueryString(ResetTimeType type, std::string defaultValue);
  // The first row of that name, or null; logs nothing.
  static RowPtr GetDateByName(std::string_view name);
  // Refills every slot with the row named like its enumeration value.
  static void InitArrays();

  static int32_t count() { return 0; }
  static const std::vector<RowPtr>& dataList() {
    static const std::vector<RowPtr> none;
    return none;
  }

  static void ClearExtend();
  static void CompleteRowAdd(const RowPtr& row);

 private:
  static RowPtr GetData(ResetTimeType type);

 public:
  // Derived indexes, kept beside the rows in the current TableSet.
  struct Extra {
    std::unordered_map<std::string, RowPtr, TransparentStringHash, std::equal_to<>> s_DataMap;
    std::array<RowPtr, static_cast<size_t>(ResetTimeType::Max)> s_DataArray;
  };

 private:
};

}  // namespace Pellon
