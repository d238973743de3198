/*
 * Turns a tab-separated table text into typed cell reads. Init hands the text to the TxtReader,
 * then copies out the column names and works out a type for each column. SplitRow fills the cells
 * of the current row, and the Read methods take theirs through Cell(), giving zero, false or empty
 * text when there is none. String and vector reads undo backslash escapes first, while floats and
 * bools are parsed from the raw cell.
 */
#include "tables/data_stream_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "core/helper_parse.h"

namespace Pellon {

// Case is ignored and "byte" shares Int. A name not listed gives Unkown, which
// TableHelper::CacheNewField answers by skipping the cell.
DataStreamReader::FieldType DataStreamReader::ParseFieldType(std::string_view typeName) {
  std::string lower(typeName);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "int" || lower == "byte") return FieldType::Int;
  if (lower == "float") return FieldType::Float;
  if (lower == "string") return FieldType::String;
  if (lower == "vector2") return FieldType::Vector2;
  if (lower == "vector3") return FieldType::Vector3;
  if (lower == "bool") return FieldType::Bool;
  return FieldType::Unkown;
}

// Only a doubled backslash and backslash-n are escapes; before any other character the backslash
// is kept. So a\nb gets a real line feed, a\tb stays as written, and a\\nb becomes a\nb with a
// literal backslash.
std::string DataStreamReader::Unescape(std::string_view cell) {
  if (cell.find('\\') == std::string_view::npos) return std::string(cell);
  std::string out;
  out.reserve(cell.size());
  bool pending = false;
  for (char c : cell) {
    if (c == '\\') {
      if (pending) out += '\\';
      pending = !pending;
      continue;
    }
    if (pending) {
      if (c == 'n') {
        out += '\n';
        pending = false;
        continue;
      }
      out += '\\';
      pending = false;
    }
    out += c;
  }
  // A backslash at the very end has nothing to escape, so it is kept as text.
  if (pending) out += '\\';
  return out;
}

DataStreamReader::DataStreamReader(std::string_view bytes) { Init(bytes); }

DataStreamReader::DataStreamReader(std::string&& bytes) {
  // The bytes must reach m_Owned before Init runs, because the reader keeps views into them
  // instead of a copy.
  m_Owned = std::move(bytes);
  Init(m_Owned);
}

void DataStreamReader::Init(std::string_view bytes) {
  // Valid text (nearly every file) is read where it is; else its decoded copy. A text of 4 GiB
  // or more is no table (lines are indexed by 32-bit offsets).
  const bool tooLarge = bytes.size() > UINT32_MAX;
  if (!tooLarge && !m_TxtReader.ParseView(bytes, 0, FIELDNAME_ROW, true)) {
    // `bytes` may itself be a view of m_Owned. That works because DecodeUtf8 builds its whole
    // result before the assignment replaces the old text.
    m_Owned = DecodeUtf8(bytes);
    m_TxtReader.ParseView(m_Owned, 0, FIELDNAME_ROW);
  }
  m_Col = m_TxtReader.GetCols();
  m_SchemeNames = m_TxtReader.GetColName();
  // No complete line reads as no rows; one or two lines lack the column-name line.
  m_Valid = !tooLarge && (m_TxtReader.GetRows() == 0 || m_TxtReader.GetRows() >= SCHEME_ROW_LEN);
  m_FirstOfName.assign(static_cast<size_t>(m_Col), -1);
  m_FieldTypes.assign(static_cast<size_t>(m_Col), FieldType::Unkown);
  for (int32_t i = 0; i < m_Col && static_cast<size_t>(i) < m_SchemeNames.size(); ++i) {
    m_FirstOfName[i] = m_TxtReader.GetColIndex(m_SchemeNames[i]);
    // The type line is read by name too, so a repeated name takes the first column's type.
    if (auto* t = m_TxtReader.GetField(FILETYPE_ROW, m_FirstOfName[i])) m_FieldTypes[i] = ParseFieldType(*t);
  }
}

DataStreamReader::FieldType DataStreamReader::NextFiledType() const {
  if (m_CurCol < 0 || m_CurCol >= m_Col) return FieldType::Unkown;
  return m_FieldTypes[m_CurCol];
}

void DataStreamReader::SplitRow() {
  m_TxtReader.SplitLine(m_CurRow, m_Cells);
  m_CellsRow = m_CurRow;
}

int32_t DataStreamReader::SlowInt(std::string_view s) { return Helper::String2Int(s); }
float DataStreamReader::ReadFloat() {
  auto* c = Cell();
  return c ? Helper::String2Float(*c) : 0.0f;
}
bool DataStreamReader::ReadBool() {
  auto* c = Cell();
  return c ? Helper::String2Bool(*c) : false;
}
std::string DataStreamReader::ReadString() {
  auto* c = Cell();
  return c ? Unescape(*c) : std::string();
}
// The view points into the table text when the cell has no backslash, else into `scratch`. The
// caller must keep `scratch` alive and unchanged while it uses the view.
std::string_view DataStreamReader::ReadStringView(std::string& scratch) {
  auto* c = Cell();
  if (!c) return {};
  if (c->find('\\') == std::string_view::npos) return *c;
  scratch = Unescape(*c);
  return scratch;
}
engine::Vector2 DataStreamReader::ReadVector2() {
  auto* c = Cell();
  return c ? Helper::String2Vector2(Unescape(*c)) : engine::Vector2{};
}
engine::Vector3 DataStreamReader::ReadVector3() {
  auto* c = Cell();
  return c ? Helper::String2Vector3(Unescape(*c)) : engine::Vector3{};
}

}  // namespace Pellon
