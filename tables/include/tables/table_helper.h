#pragma once
// Shared pieces of every table: the cache of undeclared columns, the table descriptor, the
// error a strict hook raises, and the record of degraded loads.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/resources.h"
#include "tables/data_stream_reader.h"
#include "tables/td_universally.h"

namespace Pellon {

using FieldCache = std::map<std::string, TDUniversally::FieldData, std::less<>>;

class TableHelper {
 public:
  TableHelper() = delete;
  // Consumes one cell: caches it under the name by the column's declared type, unless the
  // name is cached already (the first value stays) or the type is unknown.
  static void CacheNewField(DataStreamReader& dataR, std::string_view fieldName, FieldCache& fieldCacheDict);

  // Tables of the current set whose last parse skipped rows (file name -> skipped rows), for
  // the loader's report.
  static void MarkDegraded(std::string_view fileName, int32_t skippedRows);
  static const std::map<std::string, int32_t, std::less<>>& Degraded();
  static void ClearDegraded();
};

class TDTableMetaData {
 public:
  using ParseCallback = std::function<void(engine::AssetPtr)>;
  TDTableMetaData(ParseCallback onParse, std::string tName) : m_OnParse(std::move(onParse)), m_TableName(std::move(tName)) {}

  const ParseCallback& onParse() const { return m_OnParse; }
  const std::string& tableName() const { return m_TableName; }
  void setTableName(std::string name) { m_TableName = std::move(name); }

 private:
  ParseCallback m_OnParse;
  std::string m_TableName;
};

// Raised by a hook's strict parse; stops the table's parse at the row. The column, when
// given, goes into the log line.
class TableParseError : public std::runtime_error {
 public:
  explicit TableParseError(const std::string& what, std::string column = {})
      : std::runtime_error(what), m_Column(std::move(column)) {}
  const std::string& column() const { return m_Column; }

 private:
  std::string m_Column;
};

}  // namespace Pellon
