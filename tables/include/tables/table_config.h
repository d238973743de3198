#pragma once
// The load lists of the table engine and the catalogue of every generated table (both
// generated from the schemas).
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "tables/table_helper.h"

namespace Pellon {

class TableConfig {
 public:
  TableConfig() = delete;
  // "Language", then "const".
  static const std::vector<const TDTableMetaData*>& preLoadTableArray();
  // Every other listed table in load order ("CondComplete" stands in it twice).
  static const std::vector<const TDTableMetaData*>& delayLoadTableArray();
};

struct TableColumnInfo {
  std::string_view name;
  std::string_view type;  // int, float, string or vector3
};

// One generated table, for tests and tools that go over all of them.
struct TableCatalogEntry {
  std::string_view file;
  std::string_view family;
  std::string_view keyColumn;
  bool keyIsString;
  bool hasData;
  bool event;
  bool pending;  // only the key column declared so far
  std::string_view list;  // "preload", "delay" or "none"
  std::vector<TableColumnInfo> columns;
  void (*parseText)(std::string_view bytes);
  int32_t (*count)();
};

std::span<const TableCatalogEntry> TableCatalog();

}  // namespace Pellon
