#pragma once
// The "Language" table: localised texts by key.
//
// Get never fails: "" for a none marker, the row's text, else the key itself. The game context
// plugs the table into core's Tolvane::LanguageLookup; without one, the first row added or
// loaded plugs it into the current world's.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/value.h"
#include "tables/gen/language.h"

namespace Pellon {

class TDLanguage : public TDLanguageCols {
 public:
  TDLanguage() = default;
  TDLanguage(std::string id, std::string res) {
    m_Id = std::move(id);
    m_Res = std::move(res);
  }
};

class TDLanguageTable : public GeneratedTable<TDLanguageTable, TDLanguage, TDLanguageTraits> {
 public:
  static std::string Get(std::string_view key);
  // Get(key) filled by Helper::SafeFormat; an empty text is returned unformatted.
  static std::string GetFormat(std::string_view key, const engine::ValueList& args);
  // " " for the locale "en", else "".
  static std::string GetWhiteSpace();
  static void Reload() {}
  using GeneratedTable::Reload;

  // Adds or replaces the row of its key (fixtures in code) and refreshes the unit words.
  static void AddRow(std::string id, std::string res);
  static void Clear() { ClearTable(); }

  // Makes this table the language provider of core on this thread's client (idempotent).
  static void Initialize();

  static void CompleteRowAdd(const std::shared_ptr<const TDLanguage>& row);
};

}  // namespace Pellon
