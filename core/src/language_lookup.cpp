#include "core/language_lookup.h"

#include "core/helper_format.h"
#include "core/helper_parse.h"

namespace Tolvane {
namespace {

LanguageLookup::Provider& Current() {
  static LanguageLookup::Provider provider;
  return provider;
}

}  // namespace

void LanguageLookup::SetProvider(Provider provider) { Current() = std::move(provider); }

bool LanguageLookup::HasProvider() { return static_cast<bool>(Current()); }

std::string LanguageLookup::Get(std::string_view key) {
  if (auto& p = Current()) return p(key);
  if (!Helper::IsConfigStringValid(key)) return {};
  return std::string(key);
}

std::string LanguageLookup::GetFormat(std::string_view key, const engine::ValueList& args) {
  std::string text = Get(key);
  if (text.empty()) return text;
  return Helper::SafeFormat(text, args);
}

void LanguageLookup::ResetClassState() { Current() = nullptr; }

}  // namespace Tolvane
