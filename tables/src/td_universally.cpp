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
// One load's rows and cells. Every cell of a column takes its type's width (an int, float or
// text 1 word, a vector 2 or 3, other types none: they read as no value), and a row keeps the
// words of its line up to its last such cell, so a wide header over short lines costs no more
// than the lines. A row's cells start at its entry in `firsts` and end where the next row's do.
class TDUniversallyCells {
 public:
  using FieldType = DataStreamReader::FieldType;
  using FieldData = TDUniversally::FieldData;
  std::vector<TDUniversally> rows;  // reserved once: rows never move
  std::vector<uint32_t> firsts;  // per row
  std::vector<uint32_t> words;
  TextWords text;
  std::string scratch;
  uint32_t columns = 0;  // cells a row's list shows
  std::vector<FieldType> types;  // each column's
  std::vector<uint32_t> offsets;  // each column's first word in a row, and the row's full width
  std::shared_ptr<const TDUniversallySchemeHeader> header;

  static uint32_t Width(FieldType t) {
    switch (t) {
      case FieldType::Int:
      case FieldType::Float:
      case FieldType::String: return 1;
      case FieldType::Vector2: return 2;
      case FieldType::Vector3: return 3;
      default: return 0;  // bool and unknown columns are not kept
    }
  }
  void SetColumns(const std::vector<FieldType>& fileTypes, int32_t count) {
    columns = static_cast<uint32_t>(std::max(count, 0));
    types.assign(columns, FieldType::Unkown);
    for (size_t c = 0; c < columns && c < fileTypes.size(); ++c) types[c] = fileTypes[c];
    offsets.assign(columns + 1, 0);
    for (size_t c = 0; c < columns; ++c) offsets[c + 1] = offsets[c] + Width(types[c]);
  }

  size_t Index(const TDUniversally& row) const { return static_cast<size_t>(&row - rows.data()); }
  uint32_t First(size_t i) const { return firsts[i]; }
  uint32_t End(size_t i) const { return i + 1 < firsts.size() ? firsts[i + 1] : static_cast<uint32_t>(words.size()); }
  // Columns a row holds: those that start before the end of its words.
  size_t Count(size_t i) const {
    const uint32_t width = End(i) - First(i);
    return static_cast<size_t>(std::lower_bound(offsets.begin(), offsets.begin() + columns, width) - offsets.begin());
  }

  // Reads the reader's current data row as the next row; false (nothing kept) when the cells
  // would pass what 32-bit offsets reach.
  bool Read(DataStreamReader& r) {
    // Cells past the end of the line are not stored: they read as their column's empty value.
    const auto present = static_cast<uint32_t>(std::min<int64_t>(r.txt().CellCount(r.CurrentLine()), columns));
    uint32_t width = offsets[present];
    if (words.size() + width > UINT32_MAX) {
      while (r.MoreFieldOnRow() != -1) r.SkipField();
      return false;
    }
    const auto first = static_cast<uint32_t>(words.size());
    words.resize(first + width);
    for (int32_t c; (c = r.MoreFieldOnRow()) != -1;) {
      if (static_cast<uint32_t>(c) >= present) {
        r.SkipField();
        continue;
      }
      uint32_t* w = words.data() + first + offsets[static_cast<size_t>(c)];
      switch (types[static_cast<size_t>(c)]) {
        case FieldType::Int: w[0] = static_cast<uint32_t>(r.ReadInt()); break;
        case FieldType::Float: w[0] = std::bit_cast<uint32_t>(r.ReadFloat()); break;
        case FieldType::String: w[0] = text.Keep(r.ReadStringView(scratch)); break;
        case FieldType::Vector2: {
          const auto v = r.ReadVector2();
          w[0] = std::bit_cast<uint32_t>(v.x), w[1] = std::bit_cast<uint32_t>(v.y);
          break;
        }
        case FieldType::Vector3: {
          const auto v = r.ReadVector3();
          w[0] = std::bit_cast<uint32_t>(v.x), w[1] = std::bit_cast<uint32_t>(v.y), w[2] = std::bit_cast<uint32_t>(v.z);
          break;
        }
        default: r.SkipField(); break;
      }
    }
    rows.emplace_back().m_Cells = this;
    firsts.push_back(first);
    return true;
  }
  // Forgets the last row read (a repeated key).
  void DropLast() {
    words.resize(firsts.back());
    firsts.pop_back();
    rows.pop_back();
  }

  FieldData Value(size_t row, size_t c) const {
    const uint32_t* w = words.data() + First(row) + offsets[c];
    switch (types[c]) {
      case FieldType::Int: return FieldData(static_cast<int32_t>(w[0]));
      case FieldType::Float: return FieldData(std::bit_cast<float>(w[0]));
      case FieldType::String: return FieldData(std::string(text.View(w[0])));
      case FieldType::Vector2: return FieldData(engine::Vector2{std::bit_cast<float>(w[0]), std::bit_cast<float>(w[1])});
      case FieldType::Vector3:
        return FieldData(engine::Vector3{std::bit_cast<float>(w[0]), std::bit_cast<float>(w[1]), std::bit_cast<float>(w[2])});
      default: return FieldData();
    }
  }
  // Cell i of a row whose line ends before it: what reading a missing cell gives.
  FieldData Missing(size_t i) const {
    switch (types[i]) {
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
    const size_t at = Index(row);
    return i < Count(at) ? Value(at, i) : Missing(i);
  }
  // Row i's id cell as a key: an int cell's value, else 0.
  int32_t Key(size_t i, size_t column) const {
    if (column >= columns || types[column] != FieldType::Int || column >= Count(i)) return 0;
    return static_cast<int32_t>(words[First(i) + offsets[column]]);
  }
};

std::vector<TDUniversally::FieldData> TDUniversally::listData() const {
  std::vector<FieldData> out(m_Cells ? m_Cells->columns : 0);
  for (size_t i = 0; i < out.size(); ++i) out[i] = m_Cells->At(*this, i);
  return out;
}

size_t TDUniversally::CellCount() const { return m_Cells ? m_Cells->Count(m_Cells->Index(*this)) : 0; }

TDUniversally::FieldData TDUniversally::Cell(size_t i) const {
  return m_Cells ? m_Cells->At(*this, i) : FieldData();
}

DataStreamReader::FieldType TDUniversally::GetFieldTypeInNew(std::string_view fieldName) const {
  const TDUniversallySchemeHeader* header = m_Cells ? m_Cells->header.get() : nullptr;
  if (!header) return DataStreamReader::FieldType::Unkown;
  auto it = header->fieldTypeIndex.find(fieldName);
  if (it == header->fieldTypeIndex.end() || static_cast<size_t>(it->second) >= header->fieldTypes.size())
    return DataStreamReader::FieldType::Unkown;
  return header->fieldTypes[it->second];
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
  m_Load.reset();
  DataStreamReader reader(fileData);
  const int32_t n = std::max(reader.GetRowCount(), 0);
  // Rows keep the header they were read with; a new parse gets a new one.
  auto header = std::make_shared<TDUniversallySchemeHeader>();
  header->tableName = m_SchemeHeader->tableName;
  m_SchemeHeader = header;
  if (!BuildFieldTypeIndex(reader.GetSchemeName())) return false;
  m_SchemeHeader->fieldTypes = reader.fieldTypes();
  auto load = std::make_shared<TDUniversallyCells>();
  load->header = m_SchemeHeader;
  load->SetColumns(reader.fieldTypes(), reader.GetColCount());
  load->rows.reserve(static_cast<size_t>(n));
  load->firsts.reserve(static_cast<size_t>(n));
  // Room for every line whole, within what the text can hold (a cell takes a byte at least);
  // a wide header over short lines grows as it goes.
  load->words.reserve(std::min<size_t>(static_cast<size_t>(n) * load->offsets.back(), fileData.size() / 2 + 16));
  size_t cap = 8;
  while (cap * 3 < static_cast<size_t>(n) * 4) cap *= 2;
  m_Slots.assign(cap, 0);
  m_IdColumn = static_cast<size_t>(m_SchemeHeader->GetFieldTypeIndex("Id"));
  try {
    for (int32_t i = 0; i < n; ++i) {
      if (!load->Read(reader)) {
        engine::Console::Current().Write(
            engine::Channel::Error,
            engine::Format("TD{0}: more cells than a table may hold at line {1}; table left empty",
                           m_SchemeHeader->tableName, reader.CurrentLine()));
        m_Slots.clear();
        return false;
      }
      const size_t at = load->rows.size() - 1;
      const int32_t key = load->Key(at, m_IdColumn);
      if (Find(key, *load) >= 0) {
        // A repeated key keeps the first row; the later one is given back.
        engine::Console::Current().Write(
            engine::Channel::Error,
            engine::Format("Invaild,  TD{0}Table Id already exists {1}", m_SchemeHeader->tableName, key));
        load->DropLast();
        continue;
      }
      const size_t mask = m_Slots.size() - 1;
      size_t slot = SlotOf(key, mask);
      while (m_Slots[slot] != 0) slot = (slot + 1) & mask;
      m_Slots[slot] = static_cast<uint32_t>(at + 1);
    }
  } catch (const std::length_error& e) {
    engine::Console::Current().Write(engine::Channel::Error,
                                     engine::Format("TD{0}: {1}; table left empty", m_SchemeHeader->tableName, e.what()));
    m_Slots.clear();
    return false;
  }
  load->text.Done();
  m_Load = std::move(load);
  engine::Console::Current().Write(engine::Channel::Plain, engine::Format("Parse Success {0}", m_SchemeHeader->tableName));
  return true;
}

int32_t TDUniversallyTable::Count() const { return m_Load ? static_cast<int32_t>(m_Load->rows.size()) : 0; }

int64_t TDUniversallyTable::Find(int32_t id) const { return m_Load ? Find(id, *m_Load) : -1; }

int64_t TDUniversallyTable::Find(int32_t id, const TDUniversallyCells& load) const {
  if (m_Slots.empty()) return -1;
  const size_t mask = m_Slots.size() - 1;
  for (size_t i = SlotOf(id, mask);; i = (i + 1) & mask) {
    if (m_Slots[i] == 0) return -1;
    if (load.Key(m_Slots[i] - 1, m_IdColumn) == id) return m_Slots[i] - 1;
  }
}

std::shared_ptr<const TDUniversally> TDUniversallyTable::GetDataByIndex(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return std::shared_ptr<const TDUniversally>(m_Load, &m_Load->rows[static_cast<size_t>(index)]);
}

std::shared_ptr<const TDUniversally> TDUniversallyTable::GetData(int32_t id) const {
  if (const int64_t at = Find(id); at >= 0) return GetDataByIndex(static_cast<int32_t>(at));
  engine::Console::Current().Write(engine::Channel::Error,
                                   engine::Format("Can't find key {0} in TD{1}", id, m_SchemeHeader->tableName));
  return nullptr;
}

}  // namespace Pellon
