// A stage index from the server: parsed without overflow or out-of-range reads, and a text that
// parses names three or four numbers that print back to an equal index.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "entities/stage_object_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<int32_t> parts = StageObjectIndex::Parse(text);
  if (parts.empty()) return 0;
  if (parts.size() != 3 && parts.size() != 4) std::abort();
  std::string again;
  for (size_t i = 0; i < parts.size(); ++i) again += (i ? "_" : "") + std::to_string(parts[i]);
  if (StageObjectIndex::Parse(again) != parts) std::abort();
  return 0;
}
