#include "tables/td_universally.h"

#include <algorithm>
#include <bit>

#include "engine/console.h"
#include "engine/format.h"
#include "engine/world.h"
#include "tables/table_helper.h"
#include "tables/cell_text.h"
#include "tables/table_services.h"

namespace Pellon {
// One load's cells and rows. A cell is 16 bytes: an int or float in a, a text's stored address
// in a and b, a vector's floats in a, b and c. A row keeps only the cells its line has, so a
// wide header over short lines costs no more than the lines.
class TDUniversallyCells {
 public:
  using FieldType = DataStreamReader::FieldType;
  using FieldData = TDUniversally::FieldData;
  struct Bits {
    uint32_t a = 0, b = 0, c = 0;
    FieldType type = FieldType::Unkown;
  };
  std::vector<TDUniversally> rows;  // reserved once: rows never move
  std::vector<Bits> cells;
  TextStore text;
  std::string scratch;
  uint32_t columns = 0;  // cells a row's list shows
  std::vector<FieldType> types;  // each column's

  // Reads the reader's current data row into `row`.
  void Read(DataStreamReader& r, TDUniversally& row) {
    row.m_Cells = this;
    row.m_First = static_cast<uint32_t>(cells.size());
    // Cells past the end of the line are not stored: they read as their column's empty value.
    const int32_t present = r.txt().CellCount(r.CurrentLine());
    for (int32_t c; (c = r.MoreFieldOnRow()) != -1;) {
      if (static_cast<uint32_t>(c) >= columns || c >= present) {
        r.SkipField();
        continue;
      }
      Bits bits;
      switch (r.NextFiledType()) {
        case FieldType::Int: bits.type = FieldType::Int, bits.a = static_cast<uint32_t>(r.ReadInt()); break;
        case FieldType::Float: bits.type = FieldType::Float, bits.a = std::bit_cast<uint32_t>(r.ReadFloat()); break;
        case FieldType::String: {
          const char* kept = text.Keep(r.ReadStringView(scratch));
          bits.type = FieldType::String;
          const uint64_t at = reinterpret_cast<uintptr_t>(kept);
          bits.a = static_cast<uint32_t>(at), bits.b = static_cast<uint32_t>(at >> 32);
          break;
        }
        case FieldType::Vector2: {
          const auto v = r.ReadVector2();
          bits.type = FieldType::Vector2, bits.a = std::bit_cast<uint32_t>(v.x), bits.b = std::bit_cast<uint32_t>(v.y);
          break;
        }
        case FieldType::Vector3: {
          const auto v = r.ReadVector3();
          bits.type = FieldType::Vector3, bits.a = std::bit_cast<uint32_t>(v.x), bits.b = std::bit_cast<uint32_t>(v.y);
          bits.c = std::bit_cast<uint32_t>(v.z);
          break;
        }
        default: r.SkipField(); continue;
      }
      // Columns before this one that the line left out stay neutral.
      const size_t at = row.m_First + static_cast<size_t>(c);
      if (cells.size() <= at) cells.resize(at + 1);
      cells[at] = bits;
    }
    row.m_Count = static_cast<uint32_t>(cells.size() - row.m_First);
  }

  FieldData Value(const Bits& c) const {
    switch (c.type) {
      case FieldType::Int: return FieldData(static_cast<int32_t>(c.a));
      case FieldType::Float: return FieldData(std::bit_cast<float>(c.a));
      case FieldType::String: {
        const uintptr_t at = static_cast<uintptr_t>(c.a) | static_cast<uintptr_t>(uint64_t{c.b} << 32);
        return FieldData(CellText::Kept(reinterpret_cast<const char*>(at)).str());
      }
      case FieldType::Vector2: return FieldData(engine::Vector2{std::bit_cast<float>(c.a), std::bit_cast<float>(c.b)});
      case FieldType::Vector3:
        return FieldData(engine::Vector3{std::bit_cast<float>(c.a), std::bit_cast<float>(c.b), std::bit_cast<float>(c.c)});
      default: return FieldData();
    }
  }
  // Cell i of a row whose line ends before it: what reading a missing cell gives.
  FieldData Missing(size_t i) const {
    switch (i < types.size() ? types[i] : FieldType::Unkown) {
      case FieldType::Int: return FieldData(int32_t{0});
      case FieldType::Float: return FieldData(0.0f);
      case FieldType::String: return FieldData(std::string());
      case FieldType::Vector2: return FieldData(engine::Vector2{});
      case FieldType::Vector3: return FieldData(engine::Vector3{});
      default: return FieldData();
    }
  }
  FieldData At(const TDUniversally& row, size_t i) const {
    if (i >= columns) return FieldData();
    return i < row.m_Count ? Value(cells[row.m_First + i]) : Missing(i);
  }
  // The row's id cell as a key: an int cell's value, else 0.
  int32_t Key(const TDUniversally& row, size_t column) const {
    if (column >= row.m_Count) return 0;
    const Bits& c = cells[row.m_First + column];
    return c.type == FieldType::Int ? static_cast<int32_t>(c.a) : 0;
  }
};

std::vector<TDUniversally::FieldData> TDUniversally::listData() const {
  std::vector<FieldData> out(m_Cells ? m_Cells->columns : 0);
  for (size_t i = 0; i < out.size(); ++i) out[i] = m_Cells->At(*this, i);
  return out;
}

TDUniversally::FieldData TDUniversally::Cell(size_t i) const {
  return m_Cells ? m_Cells->At(*this, i) : FieldData();
}

DataStreamReader::FieldType TDUniversally::GetFieldTypeInNew(std::string_view fieldName) const {
  if (!m_SchemeHeader) return DataStreamReader::FieldType::Unkown;
  auto it = m_SchemeHeader->fieldTypeIndex.find(fieldName);
  if (it == m_SchemeHeader->fieldTypeIndex.end() || static_cast<size_t>(it->second) >= m_SchemeHeader->fieldTypes.size())
    return DataStreamReader::FieldType::Unkown;
  return m_SchemeHeader->fieldTypes[it->second];
}

int32_t TDUniversallySchemeHeader::GetFieldTypeIndex(std::string_view fieldName) const {
  auto it = fieldTypeIndex.find(fieldName);
  return it == fieldTypeIndex.end() ? 0 : it->second;
}

TDUniversallyTable::TDUniversallyTable(std::string tableName) : m_SchemeHeader(std::make_shared<TDUniversallySchemeHeader>()) {
  m_SchemeHeader->tableName = tableName;
  // Without a context or world (a tool reading one file) the table is simply not listed.
  if (TableServices* services = TableServices::TryEnsure()) services->universally.try_emplace(std::move(tableName), this);
}

TDUniversallyTable::~TDUniversallyTable() {
  TableServices* services = TableServices::Find();
  if (!services) return;
  auto& registry = services->universally;
  auto it = registry.find(m_SchemeHeader->tableName);
  if (it != registry.end() && it->second == this) registry.erase(it);
}

void TDUniversallyTable::ClearRegisterTableClassDict() {
  if (TableServices* services = TableServices::Find()) services->universally.clear();
}

TDUniversallyTable* TDUniversallyTable::Find(std::string_view tableName) {
  TableServices* services = TableServices::Find();
  if (!services) return nullptr;
  auto it = services->universally.find(tableName);
  return it == services->universally.end() ? nullptr : it->second;
}

bool TDUniversallyTable::BuildFieldTypeIndex(const std::vector<std::string_view>& names) {
  m_SchemeHeader->fieldTypeIndex.clear();
  for (size_t i = 0; i < names.size(); ++i) {
    if (!m_SchemeHeader->fieldTypeIndex.try_emplace(std::string(names[i]), static_cast<int32_t>(i)).second) {
      engine::Console::Current().Write(
          engine::Channel::Error,
          engine::Format("TD{0}: column {1} is named twice; table left empty", m_SchemeHeader->tableName, names[i]));
      return false;
    }
  }
  return true;
}

namespace {
size_t SlotOf(int32_t id, size_t mask) {
  uint64_t h = static_cast<uint32_t>(id);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return static_cast<size_t>(h) & mask;
}
}  // namespace

bool TDUniversallyTable::Parse(std::string_view fileData) {
  m_Slots.clear();
  m_Keys.clear();
  m_DataList.clear();
  DataStreamReader reader(fileData);
  int32_t n = std::max(reader.GetRowCount(), 0);
  // Rows keep the header they were read with; a new parse gets a new one.
  auto header = std::make_shared<TDUniversallySchemeHeader>();
  header->tableName = m_SchemeHeader->tableName;
  m_SchemeHeader = header;
  if (!BuildFieldTypeIndex(reader.GetSchemeName())) return false;
  m_SchemeHeader->fieldTypes = reader.fieldTypes();
  auto block = std::make_shared<TDUniversallyCells>();
  block->columns = static_cast<uint32_t>(std::max(reader.GetColCount(), 0));
  block->types = reader.fieldTypes();
  block->rows.reserve(static_cast<size_t>(n));
  m_DataList.reserve(static_cast<size_t>(n));
  m_Keys.reserve(static_cast<size_t>(n));
  size_t cap = 8;
  while (cap * 3 < static_cast<size_t>(n) * 4) cap *= 2;
  m_Slots.assign(cap, 0);
  const size_t idColumn = static_cast<size_t>(m_SchemeHeader->GetFieldTypeIndex("Id"));
  for (int32_t i = 0; i < n; ++i) {
    TDUniversally& row = block->rows.emplace_back();
    block->Read(reader, row);
    row.SetSchemeHeader(m_SchemeHeader);
    OnAddRow(std::shared_ptr<TDUniversally>(block, &row), block->Key(row, idColumn));
  }
  block->text.Done();
  engine::Console::Current().Write(engine::Channel::Plain, engine::Format("Parse Success {0}", m_SchemeHeader->tableName));
  return true;
}

int64_t TDUniversallyTable::Find(int32_t id) const {
  if (m_Slots.empty()) return -1;
  const size_t mask = m_Slots.size() - 1;
  for (size_t i = SlotOf(id, mask);; i = (i + 1) & mask) {
    if (m_Slots[i] == 0) return -1;
    if (m_Keys[m_Slots[i] - 1] == id) return m_Slots[i] - 1;
  }
}

void TDUniversallyTable::OnAddRow(const std::shared_ptr<TDUniversally>& row, int32_t key) {
  if (Find(key) >= 0) {
    engine::Console::Current().Write(
        engine::Channel::Error,
        engine::Format("Invaild,  TD{0}Table Id already exists {1}", m_SchemeHeader->tableName, key));
    return;
  }
  m_DataList.push_back(row);
  m_Keys.push_back(key);
  const size_t mask = m_Slots.size() - 1;
  size_t i = SlotOf(key, mask);
  while (m_Slots[i] != 0) i = (i + 1) & mask;
  m_Slots[i] = static_cast<uint32_t>(m_DataList.size());
}

std::shared_ptr<const TDUniversally> TDUniversallyTable::GetDataByIndex(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_DataList.size()) return nullptr;
  return m_DataList[index];
}

std::shared_ptr<const TDUniversally> TDUniversallyTable::GetData(int32_t id) const {
  if (const int64_t at = Find(id); at >= 0) return m_DataList[static_cast<size_t>(at)];
  engine::Console::Current().Write(engine::Channel::Error,
                                   engine::Format("Can't find key {0} in TD{1}", id, m_SchemeHeader->tableName));
  return nullptr;
}

}  // namespace Pellon
