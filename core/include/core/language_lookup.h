#pragma once
// Localised texts for core's own formatting (duration words, amount units).
//
// The language table lives in `tables`, above core; core asks through this port and the
// table plugs itself in (dependency inverted on purpose). The port belongs to a client: the
// source installed on the thread (a game context's, a test's scope), else the one the current
// world keeps for code without a context, gone with that world. With no provider the answers
// are those of an empty table: "" for a none marker ("", "-1", "0", "null", "Null", "NULL"),
// otherwise the key itself.
#include <functional>
#include <string>
#include <string_view>

#include "engine/value.h"

namespace Tolvane {

class LanguageLookup {
 public:
  using Provider = std::function<std::string(std::string_view key)>;

  // One client's port (main thread of its client).
  struct Source {
    Provider provider;
  };

  LanguageLookup() = delete;

  // Plugs the provider into this thread's source; nothing when there is neither a source nor
  // a world.
  static void SetProvider(Provider provider);
  static bool HasProvider();

  static std::string Get(std::string_view key);
  // The text of the key filled by Helper::SafeFormat; an empty text is returned unformatted.
  static std::string GetFormat(std::string_view key, const engine::ValueList& args);
};

}  // namespace Tolvane
