#pragma once
// Pieces shared by the stage and world tables: strict cell parses that stop a parse (or fail a
// query) with a clear error, a by-name read of any column of a generated row, and the model
// lookup of stage object references.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tables/cell_text.h"
#include "tables/table_helper.h"

namespace Pellon {

namespace Strict {
// Decimal 32-bit integer, blanks around and one sign allowed; anything else throws
// TableParseError naming the column.
int32_t Int32(std::string_view text, std::string_view column);
// Unsigned 32-bit decimal; a leading plus sign is allowed, a minus sign is not.
uint32_t UInt32(std::string_view text, std::string_view column);
// A finite decimal number; an infinite or NaN text is refused (it could not become a position).
double Double(std::string_view text, std::string_view column);
// pieces[index], or a TableParseError ("missing piece") when the list is shorter.
const std::string& Piece(const std::vector<std::string>& pieces, size_t index, std::string_view column);
}  // namespace Strict

// The text of a column of a generated row: a declared column by its member, else the cached
// undeclared cell of that name; "" when the row has neither. Numbers are written in decimal.
template <class Row>
std::string ColumnText(const Row& row, std::string_view name) {
  for (const auto& col : Row::Columns()) {
    if (col.name != name) continue;
    return std::visit(
        [&](auto member) -> std::string {
          const auto& v = row.*member;
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, CellText>) return v.str();
          else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, float>) return std::to_string(v);
          else return std::string();
        },
        col.member);
  }
  const auto cell = row.m_DataCacheNoGenerate.find(name);
  if (!cell) return std::string();
  const auto& f = *cell;
  using FT = DataStreamReader::FieldType;
  if (f.fieldType == FT::String) return f.stringVal;
  if (f.fieldType == FT::Int || f.fieldType == FT::Bool) return std::to_string(f.intVal);
  return std::string();
}

// Model names of stage object references: 1 hero prototype, 2 army prototype, 3 build NPC,
// 4 hero instance (through its prototype), 5 the army prototype's enemy model. Any other type
// or a missing row gives "" (a missing row logs its table's missing-key line).
class StageModelLookup {
 public:
  StageModelLookup() = delete;
  static std::string GetModel(int32_t objectType, int32_t objectId);
};

}  // namespace Pellon
