#pragma once
// Reading a column of another family's row whether or not its schema declares it yet: a
// declared column through its getter, else the cell the row kept as undeclared.
#include <cstdint>
#include <string>
#include <string_view>

namespace Pellon {

template <class Row>
std::string UndeclaredString(const Row& row, std::string_view column) {
  auto cell = row.m_DataCacheNoGenerate.find(column);
  return cell ? std::move(cell->stringVal) : std::string();
}

template <class Row>
int32_t UndeclaredInt(const Row& row, std::string_view column) {
  auto cell = row.m_DataCacheNoGenerate.find(column);
  return cell ? cell->intVal : 0;
}

}  // namespace Pellon

// The cell of `column` through `getter` when the row class has it, else the undeclared cell.
#define PELLON_ROW_STRING(row, getter, column)                          \
  [](const auto& r_) -> std::string {                                   \
    if constexpr (requires { r_.getter(); }) return std::string(r_.getter()); \
    else return ::Pellon::UndeclaredString(r_, column);                 \
  }(row)
#define PELLON_ROW_INT(row, getter, column)                             \
  [](const auto& r_) -> int32_t {                                       \
    if constexpr (requires { r_.getter(); }) return r_.getter();        \
    else return ::Pellon::UndeclaredInt(r_, column);                    \
  }(row)
