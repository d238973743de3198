/*
 * Stores a cell in a row's field cache under the type its column declares, and keeps the count of
 * skipped rows per file in the current TableSet.
 */
#include "tables/table_helper.h"

#include "tables/table_set.h"

namespace Pellon {

void TableHelper::CacheNewField(DataStreamReader& dataR, std::string_view fieldName, FieldCache& fieldCacheDict) {
  // The first column of a repeated name wins. The repeat must still be skipped, so that the reader
  // moves past its cell.
  if (fieldCacheDict.find(fieldName) != fieldCacheDict.end()) {
    dataR.SkipField();
    return;
  }
  using T = DataStreamReader::FieldType;
  TDUniversally::FieldData value;
  switch (dataR.NextFiledType()) {
    case T::Int: value = TDUniversally::FieldData(dataR.ReadInt()); break;
    case T::Float: value = TDUniversally::FieldData(dataR.ReadFloat()); break;
    case T::String: value = TDUniversally::FieldData(dataR.ReadString()); break;
    case T::Vector2: value = TDUniversally::FieldData(dataR.ReadVector2()); break;
    case T::Vector3: value = TDUniversally::FieldData(dataR.ReadVector3()); break;
    case T::Bool: value = TDUniversally::FieldData(dataR.ReadBool()); break;
    default: dataR.SkipField(); return;
  }
  fieldCacheDict.emplace(std::string(fieldName), std::move(value));
}

void TableHelper::MarkDegraded(std::string_view fileName, int32_t skippedRows) {
  // A second report for the same file replaces the earlier count.
  TableSet::Require().degraded()[std::string(fileName)] = skippedRows;
}
const std::map<std::string, int32_t, std::less<>>& TableHelper::Degraded() {
  // Static, so the returned reference stays valid when there is no current set.
  static const std::map<std::string, int32_t, std::less<>> none;
  TableSet* set = TableSet::Current();
  return set ? set->degraded() : none;
}
void TableHelper::ClearDegraded() {
  if (TableSet* set = TableSet::Current()) set->degraded().clear();
}

}  // namespace Pellon
