#pragma once
// A cursor over one table file: header lines give the column types and names, then a row
// class steps through the data cells with typed reads.
//
// Cells are found by column name (the first column bearing the current column's name), so a
// repeated column name always reads the first such column. A data line too short for the cell
// being read marks the row as faulty; the read gives the type's neutral value.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "tables/txt_reader.h"

namespace Pellon {

class DataStreamReader {
 public:
  enum class FieldType : int32_t { Unkown = 0, Int = 1, Float = 2, String = 3, Vector2 = 4, Vector3 = 5, Bool = 6 };

  static constexpr int32_t FILETYPE_ROW = 1;
  static constexpr int32_t FIELDNAME_ROW = 2;
  static constexpr int32_t SCHEME_ROW_LEN = 3;

  // Decodes the bytes as UTF-8 and splits them. `valid()` is false for a text without a
  // column-name line.
  explicit DataStreamReader(std::string_view bytes);

  bool valid() const { return m_Valid; }
  const std::vector<FieldType>& fieldTypes() const { return m_FieldTypes; }
  int32_t GetRowCount() const { return m_TxtReader.GetRows() - SCHEME_ROW_LEN; }
  const std::vector<std::string_view>& GetSchemeName() const { return m_SchemeNames; }
  int32_t GetColCount() const { return m_Col; }

  // For each file column, the member index the map holds for its name, or -1.
  template <class Map>
  std::vector<int32_t> GetFieldIndex(const Map& fieldSourceMap) const {
    std::vector<int32_t> out(static_cast<size_t>(m_Col), -1);
    for (int32_t i = 0; i < m_Col && static_cast<size_t>(i) < m_SchemeNames.size(); ++i) {
      auto it = fieldSourceMap.find(m_SchemeNames[i]);
      if (it != fieldSourceMap.end()) out[i] = static_cast<int32_t>(it->second);
    }
    return out;
  }

  // The current column while the row has cells left; at the end moves to the next row, -1.
  int32_t MoreFieldOnRow();
  FieldType NextFiledType() const;
  void SkipField() { ++m_CurCol; }

  int32_t ReadInt();
  float ReadFloat();
  bool ReadBool();
  std::string ReadString();
  engine::Vector2 ReadVector2();
  engine::Vector3 ReadVector3();

  // File line of the current data row (0-based, header lines counted).
  int32_t CurrentLine() const { return m_CurRow; }
  // The first column that the row's line was too short for, or -1; after MoreFieldOnRow ended
  // a row, that row's answer until the next row starts.
  int32_t RowFaultColumn() const { return m_RowFault; }
  const TxtReader& txt() const { return m_TxtReader; }

  static FieldType ParseFieldType(std::string_view typeName);
  // Backslash-n becomes a line feed and a doubled backslash one backslash; others stay.
  static std::string Unescape(std::string_view cell);

 private:
  // The current cell, or null (and the row marked faulty) when the line lacks it.
  const std::string_view* Cell();

  TxtReader m_TxtReader;
  std::vector<std::string_view> m_SchemeNames;
  std::vector<int32_t> m_FirstOfName;  // per column: first column with the same name
  int32_t m_Col = 0;
  int32_t m_CurRow = SCHEME_ROW_LEN;
  int32_t m_CurCol = 0;
  int32_t m_RowFault = -1;
  bool m_Valid = false;
  std::vector<FieldType> m_FieldTypes;
};

}  // namespace Pellon
