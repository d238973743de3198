#include "core/app_config.h"

#include <algorithm>

#include "core/helper_parse.h"
#include "core/logger.h"

namespace Tolvane {

std::shared_ptr<AppConfig> AppConfig::instance;
MulticastDelegate<void()> AppConfig::LocaleChanged;

AppConfig* AppConfig::Instance() { return instance.get(); }

std::string AppConfig::MapDeviceLanguage(std::string_view tag) {
  if (tag.starts_with("zh-")) {
    if (tag.starts_with("zh-CN") || tag.starts_with("zh-Hans") || tag.starts_with("zh-CHS")) return "cn";
    return "tw";
  }
  static constexpr std::pair<std::string_view, std::string_view> kPrefixes[] = {
      {"en-", "en"}, {"ja-", "jp"}, {"ko-", "kr"}, {"fr-", "fr"}, {"de-", "de"}, {"vi-", "vn"}, {"th-", "th"}};
  for (auto [prefix, code] : kPrefixes)
    if (tag.starts_with(prefix)) return std::string(code);
  return {};
}

bool AppConfig::Supports(std::string_view locale) const {
  return std::find(SupportedLocales.begin(), SupportedLocales.end(), locale) != SupportedLocales.end();
}

void AppConfig::ResetClassState() {
  instance.reset();
  LocaleChanged.Clear();
}

}  // namespace Tolvane
