#pragma once
// Typed cell values, and the schema-less table that reads any table file by its type line.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "tables/data_stream_reader.h"

namespace Pellon {

class TDUniversallySchemeHeader;
class TDUniversallyCells;

class TDUniversally {
 public:
  // One typed cell: the tag and, in its own member, the value; other members stay neutral.
  struct FieldData {
    using FieldType = DataStreamReader::FieldType;
    FieldType fieldType = FieldType::Unkown;
    int32_t intVal = 0;
    float floatVal = 0;
    engine::Vector2 vector2Val{};
    engine::Vector3 vector3Val{};
    std::string stringVal;

    FieldData() = default;
    // A bool keeps its value in intVal (1 or 0); only the tag is read back.
    FieldData(bool v) : fieldType(FieldType::Bool), intVal(v ? 1 : 0) {}
    FieldData(int32_t v) : fieldType(FieldType::Int), intVal(v) {}
    FieldData(float v) : fieldType(FieldType::Float), floatVal(v) {}
    FieldData(std::string v) : fieldType(FieldType::String), stringVal(std::move(v)) {}
    FieldData(const char* v) : FieldData(std::string(v ? v : "")) {}
    FieldData(engine::Vector2 v) : fieldType(FieldType::Vector2), vector2Val(v) {}
    FieldData(engine::Vector3 v) : fieldType(FieldType::Vector3), vector3Val(v) {}

    explicit operator int32_t() const { return intVal; }
    explicit operator float() const { return floatVal; }
    explicit operator std::string() const { return stringVal; }
    explicit operator engine::Vector2() const { return vector2Val; }
    explicit operator engine::Vector3() const { return vector3Val; }
  };

  // The row's cells, one per column of its file, as values.
  std::vector<FieldData> listData() const;
  // Cells the row holds: up to its line's last cell of a kept type.
  size_t CellCount() const;
  // Cell i as a value; a neutral cell past the last.
  FieldData Cell(size_t i) const;
  DataStreamReader::FieldType GetFieldTypeInNew(std::string_view fieldName) const;

 private:
  friend class TDUniversallyTable;
  friend class TDUniversallyCells;
  // The load that read the row keeps its cells (4 bytes for a number or text, 8 or 12 for a
  // vector) and the column header it was read with; the table's row handles share that load.
  const TDUniversallyCells* m_Cells = nullptr;
};

class TDUniversallySchemeHeader {
 public:
  std::map<std::string, int32_t, std::less<>> fieldTypeIndex;
  std::vector<DataStreamReader::FieldType> fieldTypes;
  std::string tableName;

  // The column of that name, 0 (the first column) when there is none.
  int32_t GetFieldTypeIndex(std::string_view fieldName) const;
};

// Reads any table file: columns typed by the file's type line, rows keyed by "Id".
class TDUniversallyTable {
 public:
  explicit TDUniversallyTable(std::string tableName);
  ~TDUniversallyTable();
  TDUniversallyTable(const TDUniversallyTable&) = delete;
  TDUniversallyTable& operator=(const TDUniversallyTable&) = delete;

  static void ClearRegisterTableClassDict();
  // The first table registered under the name, or null.
  static TDUniversallyTable* Find(std::string_view tableName);

  // Replaces the rows; false (table left empty, error logged) when the file repeats a column name.
  bool Parse(std::string_view fileData);
  bool Reload(std::string_view fileData) { return Parse(fileData); }
  int32_t Count() const;
  std::shared_ptr<const TDUniversally> GetDataByIndex(int32_t index) const;
  std::shared_ptr<const TDUniversally> GetData(int32_t id) const;

 private:
  bool BuildFieldTypeIndex(const std::vector<std::string_view>& fieldSchemeName);
  // The position of the row of that id, or -1.
  int64_t Find(int32_t id) const;
  int64_t Find(int32_t id, const TDUniversallyCells& load) const;

  // Row positions + 1 by id, open addressing (0: free).
  std::vector<uint32_t> m_Slots;
  std::shared_ptr<TDUniversallyCells> m_Load;  // the rows of the last parse, in file order
  std::shared_ptr<TDUniversallySchemeHeader> m_SchemeHeader;
  size_t m_IdColumn = 0;  // the key column of the last parse
};

}  // namespace Pellon
