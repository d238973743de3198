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
  // column-name line. Valid UTF-8 is read in place: the bytes must stay unchanged while the
  // reader lives. A temporary string is kept by the reader instead.
  explicit DataStreamReader(std::string_view bytes);
  explicit DataStreamReader(std::string&& bytes);
  template <size_t N>
  explicit DataStreamReader(const char (&literal)[N]) : DataStreamReader(std::string_view(literal, N - 1)) {}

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
  int32_t MoreFieldOnRow() {
    if (m_CurCol < m_Col) {
      if (m_CurCol == 0) m_RowFault = -1;  // a new row starts clean
      return m_CurCol;
    }
    ++m_CurRow;
    m_CurCol = 0;
    return -1;
  }
  FieldType NextFiledType() const;
  void SkipField() { ++m_CurCol; }

  int32_t ReadInt() {
    const std::string_view* c = Cell();
    if (!c) return 0;
    int32_t v;
    return ShortInt(*c, v) ? v : SlowInt(*c);
  }
  float ReadFloat();
  bool ReadBool();
  std::string ReadString();
  // The same text without a copy where the cell needs no unescaping (else unescaped into
  // `scratch`); valid until the next read or `scratch` changes.
  std::string_view ReadStringView(std::string& scratch);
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
  const std::string_view* Cell() {
    const int32_t col = m_CurCol++;
    if (m_CellsRow != m_CurRow) [[unlikely]] SplitRow();
    const std::string_view* cell = nullptr;
    if (col >= 0 && col < m_Col) {
      const int32_t at = m_FirstOfName[static_cast<size_t>(col)];
      if (at >= 0 && static_cast<size_t>(at) < m_Cells.size()) cell = &m_Cells[static_cast<size_t>(at)];
    }
    if (!cell && m_RowFault < 0) m_RowFault = col;
    return cell;
  }
  void SplitRow();
  void Init(std::string_view text);

  // Up to nine digits with an optional minus: always in range, the value the full conversion
  // gives. Anything else takes the full conversion.
  static bool ShortInt(std::string_view s, int32_t& out) {
    const char* p = s.data();
    size_t n = s.size();
    const bool neg = n != 0 && p[0] == '-';
    if (neg) ++p, --n;
    if (n == 0 || n > 9) return false;
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) {
      const auto d = static_cast<uint32_t>(static_cast<unsigned char>(p[i])) - '0';
      if (d > 9) return false;
      v = v * 10 + d;
    }
    out = neg ? -static_cast<int32_t>(v) : static_cast<int32_t>(v);
    return true;
  }
  static int32_t SlowInt(std::string_view s);

  std::string m_Owned;  // the text when it had to be decoded or was handed over

  TxtReader m_TxtReader;
  std::vector<std::string_view> m_SchemeNames;
  std::vector<int32_t> m_FirstOfName;  // per column: first column with the same name
  int32_t m_Col = 0;
  int32_t m_CurRow = SCHEME_ROW_LEN;
  int32_t m_CurCol = 0;
  int32_t m_RowFault = -1;
  bool m_Valid = false;
  std::vector<FieldType> m_FieldTypes;
  // The cells of the current row, split once per row.
  std::vector<std::string_view> m_Cells;
  int32_t m_CellsRow = -1;
};

}  // namespace Pellon
