// Any bytes as a table file: the reader, the schema-less table and a generated table with its
// cells of undeclared columns must give defined results (no crash, no hang, no out-of-range
// read), and every kept cell reads back.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

#include "fuzz_cells.h"
#include "tables/data_stream_reader.h"
#include "tables/table_helper.h"
#include "tables/td_interface.h"
#include "tables/td_universally.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tables_fuzz::QuietWorld();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Pellon::DataStreamReader reader(bytes);
  if (reader.valid()) {
    int32_t rows = reader.GetRowCount();
    for (int32_t i = 0; i < rows; ++i) {
      Pellon::FieldCache cache;
      for (int32_t c; (c = reader.MoreFieldOnRow()) != -1;)
        Pellon::TableHelper::CacheNewField(reader, reader.GetSchemeName().empty() ? "" : reader.GetSchemeName()[0], cache);
    }
  }
  Pellon::TDUniversallyTable table("Fuzz");
  table.Parse(bytes);
  size_t sum = 0;
  for (int32_t i = 0; i < table.Count() && i < 64; ++i) {
    auto row = table.GetDataByIndex(i);
    sum += row->CellCount();
    for (const auto& cell : row->listData()) sum += cell.stringVal.size();
    if (const auto key = row->Cell(0); key.fieldType == Pellon::DataStreamReader::FieldType::Int)
      sum += table.GetData(key.intVal) ? 1 : 0;
  }
  // A generated table over the same bytes: the columns it does not declare are kept per row.
  try {
    Pellon::TDPushTable::ParseText(bytes);
  } catch (const std::exception&) {
  }
  const auto& names = reader.GetSchemeName();
  const auto& rows = Pellon::TDPushTable::dataList();
  for (size_t i = 0; i < rows.size() && i < 64; ++i)
    for (size_t c = 0; c < names.size() && c < 64; ++c)
      if (auto cell = rows[i]->m_DataCacheNoGenerate.find(names[c])) sum += cell->stringVal.size() + 1;
  Pellon::TDPushTable::ClearTable();
  volatile size_t sink = sum;
  (void)sink;
  return 0;
}
