#pragma once
// Table files for tests and benchmarks, made from a generated table's own columns, so they keep
// matching its schema as columns come and go.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tables/table_config.h"

namespace Pellon {

// A cell given by column name.
using TableCell = std::pair<std::string_view, std::string>;

// The three header lines and one row: the given cells, "" for another text column, 1 for
// another column of any other type.
std::string OneRowTableText(const TableCatalogEntry& table, std::initializer_list<TableCell> cells);

// Loads that one row into the current table set; false when the catalogue has no such table.
bool LoadOneRowTable(std::string_view file, std::initializer_list<TableCell> cells);
// The same with several rows, in order (replacing what the table held).
bool LoadTableRows(std::string_view file, const std::vector<std::vector<TableCell>>& rows);

}  // namespace Pellon
