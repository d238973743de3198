#include "tables/td_universally.h"

#include "engine/console.h"
#include "engine/format.h"
#include "engine/world.h"
#include "tables/table_helper.h"

namespace Pellon {
namespace {

std::map<std::string, TDUniversallyTable*, std::less<>>& Registry() {
  static std::map<std::string, TDUniversallyTable*, std::less<>> r;
  return r;
}

}  // namespace
ENGINE_RESET_HOOK(&TDUniversallyTable::ClearRegisterTableClassDict);

void TDUniversally::ReadRow(DataStreamReader& dataR) {
  m_ListData.assign(static_cast<size_t>(std::max(dataR.GetColCount(), 0)), FieldData{});
  using T = DataStreamReader::FieldType;
  for (int32_t c; (c = dataR.MoreFieldOnRow()) != -1;) {
    switch (dataR.NextFiledType()) {
      case T::Int: m_ListData[c] = FieldData(dataR.ReadInt()); break;
      case T::Float: m_ListData[c] = FieldData(dataR.ReadFloat()); break;
      case T::String: m_ListData[c] = FieldData(dataR.ReadString()); break;
      case T::Vector2: m_ListData[c] = FieldData(dataR.ReadVector2()); break;
      case T::Vector3: m_ListData[c] = FieldData(dataR.ReadVector3()); break;
      default: dataR.SkipField(); break;
    }
  }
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
  Registry().try_emplace(std::move(tableName), this);
}

TDUniversallyTable::~TDUniversallyTable() {
  auto it = Registry().find(m_SchemeHeader->tableName);
  if (it != Registry().end() && it->second == this) Registry().erase(it);
}

void TDUniversallyTable::ClearRegisterTableClassDict() { Registry().clear(); }

TDUniversallyTable* TDUniversallyTable::Find(std::string_view tableName) {
  auto it = Registry().find(tableName);
  return it == Registry().end() ? nullptr : it->second;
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

bool TDUniversallyTable::Parse(std::string_view fileData) {
  m_DataCache.clear();
  m_DataList.clear();
  DataStreamReader reader(fileData);
  int32_t n = reader.GetRowCount();
  // Rows keep the header they were read with; a new parse gets a new one.
  auto header = std::make_shared<TDUniversallySchemeHeader>();
  header->tableName = m_SchemeHeader->tableName;
  m_SchemeHeader = header;
  if (!BuildFieldTypeIndex(reader.GetSchemeName())) return false;
  m_SchemeHeader->fieldTypes = reader.fieldTypes();
  for (int32_t i = 0; i < n; ++i) {
    auto row = std::make_shared<TDUniversally>();
    row->ReadRow(reader);
    OnAddRow(row);
    row->SetSchemeHeader(m_SchemeHeader);
  }
  engine::Console::Current().Write(engine::Channel::Plain, engine::Format("Parse Success {0}", m_SchemeHeader->tableName));
  return true;
}

void TDUniversallyTable::OnAddRow(const std::shared_ptr<TDUniversally>& row) {
  size_t idx = static_cast<size_t>(m_SchemeHeader->GetFieldTypeIndex("Id"));
  int32_t key = idx < row->listData().size() ? row->listData()[idx].intVal : 0;
  if (!m_DataCache.try_emplace(key, row).second) {
    engine::Console::Current().Write(
        engine::Channel::Error,
        engine::Format("Invaild,  TD{0}Table Id already exists {1}", m_SchemeHeader->tableName, key));
    return;
  }
  m_DataList.push_back(row);
}

std::shared_ptr<const TDUniversally> TDUniversallyTable::GetDataByIndex(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_DataList.size()) return nullptr;
  return m_DataList[index];
}

std::shared_ptr<const TDUniversally> TDUniversallyTable::GetData(int32_t id) const {
  auto it = m_DataCache.find(id);
  if (it != m_DataCache.end()) return it->second;
  engine::Console::Current().Write(engine::Channel::Error,
                                   engine::Format("Can't find key {0} in TD{1}", id, m_SchemeHeader->tableName));
  return nullptr;
}

}  // namespace Pellon
