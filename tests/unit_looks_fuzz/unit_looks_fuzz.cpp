// Any text gives either looks whose ids are all from 1 to 2^31 - 1 and an empty error, or one
// error line naming the file and the map untouched. Never a crash or hang.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "battle_view/units/game_unit_factory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  battle_view::UnitLooks looks{{"kept", 7}};
  std::string error;
  if (battle_view::ReadUnitLooks(text, "melee.looks.json", looks, error)) {
    if (!error.empty()) std::abort();
    for (const auto& [name, id] : looks)
      if (id < 1) std::abort();
  } else {
    if (error.rfind("melee.looks.json: ", 0) != 0) std::abort();
    if (looks.size() != 1 || looks.at("kept") != 7) std::abort();
  }
  return 0;
}
