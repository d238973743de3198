// Any bytes as a table file: the reader, the schema-less table and the cache of undeclared
// columns must give defined results (no crash, no hang, no out-of-range read).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz_cells.h"
#include "tables/data_stream_reader.h"
#include "tables/table_helper.h"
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
  (void)table.GetDataByIndex(0);
  return 0;
}
