#pragma once
// The "Language" table: localised texts by key.
//
// Rows come from the table loader; until the table engine reads the file, rows are added
// through AddRow. Get never fails: "" for a none marker, the row's text, else the key itself.
// While initialising, the table installs itself as core's Tolvane::LanguageLookup provider.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/value.h"

namespace Pellon {

class TDLanguage {
 public:
  std::string Id;   // the text key
  std::string Res;  // the localised text, may hold "{0}" placeholders for GetFormat

  const std::string& id() const { return Id; }
  const std::string& res() const { return Res; }
  void Reset() {}
};

class TDLanguageTable {
 public:
  TDLanguageTable() = delete;

  static std::string Get(std::string_view key);
  // Get(key) filled by Helper::SafeFormat; an empty text is returned unformatted.
  static std::string GetFormat(std::string_view key, const engine::ValueList& args);

  static const TDLanguage* GetData(std::string_view key);
  static bool HasData(std::string_view key);
  static int32_t count();
  static const std::vector<std::shared_ptr<TDLanguage>>& dataList();

  // Adds or replaces the row of its key and refreshes the unit words of Helper.
  static void AddRow(std::string id, std::string res);
  static void Clear();

  // Makes this table the language provider of core (idempotent).
  static void Initialize();

  // Empties the table and installs it again (world teardown between tests).
  static void ResetClassState();

 private:
  static void CompleteRowAdd(const TDLanguage& row);
};

}  // namespace Pellon
