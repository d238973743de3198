// The progress record of an interrupted segmented download: whatever a damaged disk leaves must
// parse to nothing or to a record that fits its own file size, and a parsed record must format
// back to the same text.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "resources/segmented_downloader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using SD = Tolvane::SegmentedDownloader;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto record = SD::ParseProgress(text);
  if (!record) return 0;
  const int64_t count = (int64_t{record->fileSize} + SD::SEGMENT_SIZE - 1) / SD::SEGMENT_SIZE;
  if (static_cast<int64_t>(record->segments.size()) != count) std::abort();
  for (size_t i = 0; i < record->segments.size(); ++i) {
    const int64_t total = std::min<int64_t>(SD::SEGMENT_SIZE, int64_t{record->fileSize} - static_cast<int64_t>(i) * SD::SEGMENT_SIZE);
    if (record->segments[i].bytes < 0 || record->segments[i].bytes > total) std::abort();
  }
  if (SD::FormatProgress(*record) != text) std::abort();
  return 0;
}
