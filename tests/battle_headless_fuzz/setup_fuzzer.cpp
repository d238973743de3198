// The set-up reader on arbitrary bytes: a set-up or a SetupFileError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "battle_headless/setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    battle_headless::ParseSetup(text, "fuzz.json", ".", false);
  } catch (const battle_headless::SetupFileError&) {
  }
  return 0;
}
