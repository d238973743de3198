// The replay file reader on arbitrary bytes: a replay or a SetupFileError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "battle_headless/replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    battle_headless::ParseReplay(text, "fuzz.json", ".", false);
  } catch (const battle_headless::SetupFileError&) {
  }
  // The hand-cast option text goes through the same kind of reader.
  (void)battle_headless::ParseHandCast(text.substr(0, 32));
  return 0;
}
