#include "core/language_lookup.h"

#include "core/helper_format.h"
#include "core/helper_parse.h"
#include "core/world_owned.h"

namespace Tolvane {
namespace {

const LanguageLookup::Provider* Installed() {
  const LanguageLookup::Source* source = FindCurrentOrWorld<LanguageLookup::Source>();
  return source && source->provider ? &source->provider : nullptr;
}

}  // namespace

void LanguageLookup::SetProvider(Provider provider) {
  if (Source* source = TryCurrentOrWorld<Source>()) source->provider = std::move(provider);
}

bool LanguageLookup::HasProvider() { return Installed() != nullptr; }

std::string LanguageLookup::Get(std::string_view key) {
  if (const Provider* p = Installed()) return (*p)(key);
  if (!Helper::IsConfigStringValid(key)) return {};
  return std::string(key);
}

std::string LanguageLookup::GetFormat(std::string_view key, const engine::ValueList& args) {
  std::string text = Get(key);
  if (text.empty()) return text;
  return Helper::SafeFormat(text, args);
}

}  // namespace Tolvane
