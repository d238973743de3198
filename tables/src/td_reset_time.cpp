/*
 * Keeps reset-time rows in a map by name and mirrors the names known to TypeName into an array
 * indexed by the enum, so a lookup by type needs no string search. The array is built from the
 * map, so both parse entry points run InitArrays only after the base parse. The Query methods go
 * through GetData and use the caller's default when it returns null.
 */
#include "tables/td_reset_time.h"

#include "core/helper_parse.h"
#include "core/logger.h"
#include "engine/format.h"

namespace Pellon {

namespace {

// Gives null for values other than 0 and 1, so check it before making a string; GetData logs the
// bare number then.
const char* TypeName(int32_t v) { return v == 0 ? "TransportReset" : v == 1 ? "Max" : nullptr; }

}  // namespace

void TDResetTime::Reset() {
  m_IntVal = Helper::String2Int(m_ShowTime);
  m_FloatVal = Helper::String2Float(m_ShowTime);
}

void TDResetTimeTable::Parse(const engine::AssetPtr& data) {
  GeneratedTable::Parse(data);
  InitArrays();
}

void TDResetTimeTable::ParseText(std::string_view bytes) {
  GeneratedTable::ParseText(bytes);
  InitArrays();
}

void TDResetTimeTable::ClearExtend() {
  Ext().s_DataMap.clear();
  // The array holds its own row pointers, so clearing the map alone would leave GetData returning
  // old rows.
  Ext().s_DataArray = {};
}

// On a repeated name emplace changes nothing, so the first row stays.
void TDResetTimeTable::CompleteRowAdd(const RowPtr& row) { Ext().s_DataMap.emplace(row->name(), row); }

void TDResetTimeTable::InitArrays() {
  for (int32_t v = 0; v < static_cast<int32_t>(ResetTimeType::Max); ++v)
    Ext().s_DataArray[static_cast<size_t>(v)] = GetDateByName(TypeName(v));
}

TDResetTimeTable::RowPtr TDResetTimeTable::GetData(ResetTimeType type) {
  const int32_t v = static_cast<int32_t>(type);
  // A type whose name had no row comes back as null here without a log; the error below covers
  // only values outside the array.
  if (v >= 0 && v < static_cast<int32_t>(Ext().s_DataArray.size())) return Ext().s_DataArray[static_cast<size_t>(v)];
  const char* name = TypeName(v);
  Tolvane::Debugger::LogError(
      engine::Format("Can't find key {0} in TDResetTime", name ? engine::Value(std::string(name)) : engine::Value(v)));
  return nullptr;
}

int32_t TDResetTimeTable::QueryInt(ResetTimeType type, int32_t defaultValue) {
  auto row = GetData(type);
  return row ? row->IntVal() : defaultValue;
}

float TDResetTimeTable::QueryFloat(ResetTimeType type, float defaultValue) {
  auto row = GetData(type);
  return row ? row->FloatVal() : defaultValue;
}

std::string TDResetTimeTable::QueryString(ResetTimeType type, std::string defaultValue) {
  auto row = GetData(type);
  return row ? std::string(row->showTime()) : std::move(defaultValue);
}

TDResetTimeTable::RowPtr TDResetTimeTable::GetDateByName(std::string_view name) {
  auto it = Ext().s_DataMap.find(name);
  return it == Ext().s_DataMap.end() ? nullptr : it->second;
}

}  // namespace Pellon
