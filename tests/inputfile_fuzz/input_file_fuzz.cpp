// Any text either gives entries ordered by frame, each a key or a touch within its ranges, or a
// refusal naming the file. Never a crash, hang or unbounded allocation.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform_inputfile/input_file.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<inputfile::Entry> entries;
  std::string error;
  if (!inputfile::Parse("fuzz.json", text, &entries, &error)) {
    Check(error.rfind("fuzz.json", 0) == 0);
    return 0;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    Check(entries[i].frame >= 1);
    if (i > 0) Check(entries[i - 1].frame <= entries[i].frame);
    if (entries[i].isKey) Check(entries[i].key != engine::KeyCode::None);
    else Check(entries[i].touch.fingerId >= 0 && entries[i].touch.fingerId <= 9);
  }
  return 0;
}
