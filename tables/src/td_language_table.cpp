/*
 * Looks up translated texts by key and serves them to core code through a provider function.
 * Initialize plugs Get in as that provider; adding a row does so as well, so texts can be resolved
 * as soon as rows exist.
 */
#include "tables/td_language_table.h"

#include "core/app_config.h"
#include "core/helper_format.h"
#include "core/helper_parse.h"
#include "core/language_lookup.h"

namespace Pellon {

void TDLanguageTable::Initialize() {
  Tolvane::LanguageLookup::SetProvider([](std::string_view key) { return TDLanguageTable::Get(key); });
}

// An invalid key gives an empty text. A valid key without a row comes back as it is, so a missing
// translation shows up as its key.
std::string TDLanguageTable::Get(std::string_view key) {
  if (!Helper::IsConfigStringValid(key)) return {};
  if (HasData(key)) return std::string(GetData(key)->res());
  return std::string(key);
}

std::string TDLanguageTable::GetFormat(std::string_view key, const engine::ValueList& args) {
  std::string text = Get(key);
  // An empty text has no placeholders to fill, so it is returned before the formatter.
  if (text.empty()) return text;
  return Helper::SafeFormat(text, args);
}

// Gives a space only for the "en" locale; other locales, and a client without a config, get an
// empty text.
std::string TDLanguageTable::GetWhiteSpace() {
  const Tolvane::AppConfig* config = Tolvane::AppConfig::Instance();
  return config && config->currentLocale == "en" ? " " : "";
}

void TDLanguageTable::AddRow(std::string id, std::string res) {
  Initialize();
  PutRow(std::make_shared<TDLanguage>(std::move(id), std::move(res)));
}

void TDLanguageTable::CompleteRowAdd(const std::shared_ptr<const TDLanguage>&) {
  // A client without a game context (a test, a tool) reads core's texts from the rows it loads.
  if (!Tolvane::LanguageLookup::HasProvider()) Initialize();
  Helper::OnLanguageComplete();
}

}  // namespace Pellon
