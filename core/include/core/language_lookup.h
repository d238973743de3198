#pragma once
// Localised texts for core's own formatting (duration words, amount units).
//
// The language table lives in `tables`, above core; core asks through this port and the
// table installs itself as the provider when it initialises (dependency inverted on purpose).
// With no provider the answers are those of an empty table: "" for a none marker
// ("", "-1", "0", "null", "Null", "NULL"), otherwise the key itself.
#include <functional>
#include <string>
#include <string_view>

#include "engine/value.h"

namespace Tolvane {

class LanguageLookup {
 public:
  using Provider = std::function<std::string(std::string_view key)>;

  LanguageLookup() = delete;

  static void SetProvider(Provider provider);
  static bool HasProvider();

  static std::string Get(std::string_view key);
  // The text of the key filled by Helper::SafeFormat; an empty text is returned unformatted.
  static std::string GetFormat(std::string_view key, const engine::ValueList& args);

  // Back to no provider (world teardown between tests).
  static void ResetClassState();
};

}  // namespace Tolvane
