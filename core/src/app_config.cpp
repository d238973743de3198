#include "core/app_config.h"

#include <algorithm>

#include "core/helper_parse.h"
#include "core/logger.h"
#include "core/world_owned.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace Tolvane {

namespace {

// Each client has its own world, so its settings and locale live there and end with it.
struct LoadedSettings {
  std::shared_ptr<AppConfig> instance;
  MulticastDelegate<void()> localeChanged;
};

LoadedSettings* FindSettings() { return FindCurrentOrWorld<LoadedSettings>(); }

}  // namespace

void AppConfig::Describe(engine::TypeBuilder<AppConfig>& t) {
  t.Field("DefaultLocale", &AppConfig::DefaultLocale)
      .Field("SupportedLocales", &AppConfig::SupportedLocales)
      .Field("UseAppUpdate", &AppConfig::UseAppUpdate)
      .Field("UseResUpdate", &AppConfig::UseResUpdate)
      .Field("UseServerListUpdate", &AppConfig::UseServerListUpdate)
      .Field("UseHttps", &AppConfig::UseHttps)
      .Field("ForcePatchUseDefaultLocale", &AppConfig::ForcePatchUseDefaultLocale)
      .Field("UseLog", &AppConfig::UseLog)
      .Field("UseOBB", &AppConfig::UseOBB)
      .Field("UseGamePermissionUI", &AppConfig::UseGamePermissionUI)
      .Field("AndroidUseInternalStorage", &AppConfig::AndroidUseInternalStorage)
      .Field("PCUsePreRelease", &AppConfig::PCUsePreRelease)
      .Field("PCSkipMountPatches", &AppConfig::PCSkipMountPatches)
      .Field("EditorSkipUpdate", &AppConfig::EditorSkipUpdate)
      .Field("SkipUpdateForReview", &AppConfig::SkipUpdateForReview)
      .Field("PCSkipUpdateServerList", &AppConfig::PCSkipUpdateServerList)
      .Field("StartupFPS", &AppConfig::StartupFPS)
      .Field("StartupLockScreen", &AppConfig::StartupLockScreen)
      .Field("DomainList", &AppConfig::DomainList)
      .Field("ResDebugServer", &AppConfig::ResDebugServer)
      .Field("ResDebugVFS", &AppConfig::ResDebugVFS)
      .Field("ResDebugAssets", &AppConfig::ResDebugAssets)
      .Field("ClientConfigKeySeparator", &AppConfig::ClientConfigKeySeparator)
      .Field("ClientConfigKeySuffix", &AppConfig::ClientConfigKeySuffix)
      .Field("AccountSignKey", &AppConfig::AccountSignKey)
      .Field("YCLoginSignKey", &AppConfig::YCLoginSignKey)
      .Field("PatchSigningKey", &AppConfig::PatchSigningKey)
      .Field("currentLocale", &AppConfig::currentLocale)
      .Field("productCode", &AppConfig::productCode);
}

void RegisterSettingsTypes(engine::TypeRegistry& registry) { registry.Add<AppConfig>(); }

AppConfig* AppConfig::Instance() {
  LoadedSettings* s = FindSettings();
  return s ? s->instance.get() : nullptr;
}

MulticastDelegate<void()>& AppConfig::LocaleChanged() { return CurrentOrWorld<LoadedSettings>().localeChanged; }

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
  if (LoadedSettings* s = FindSettings()) {
    s->instance.reset();
    s->localeChanged.Clear();
  }
}

void AppConfig::Initialize(std::string_view code, std::string_view deviceLanguage) {
  std::shared_ptr<AppConfig>& instance = CurrentOrWorld<LoadedSettings>().instance;
  if (instance) return;
  auto& world = engine::World::Current();
  if (!world.types().Find(StaticType().fullName)) RegisterSettingsTypes(world.types());
  auto& resources = world.resources();
  auto asset = resources.Load<AppConfig>(code, engine::AssetKind::Data);
  if (!asset) {
    Logger::Log("[AppConfig] Initialize " + std::string(code) + " not found, fallback to use appconfig");
    asset = resources.Load<AppConfig>(APP_CONFIG_NAME, engine::AssetKind::Data);
  }
  if (asset) {
    instance = engine::Instantiate(*asset);
  } else {
    // A build without its settings asset still starts, on the built-in defaults.
    Logger::LogError("[AppConfig] Initialize appconfig not found, using the defaults");
    instance = std::shared_ptr<AppConfig>(new AppConfig());
  }
  instance->productCode = std::string(code);
  instance->ChooseLocale(deviceLanguage);
  Logger::Log("[AppConfig] Locale : " + instance->currentLocale);
}

void AppConfig::Deinitialize() {
  LoadedSettings* s = FindSettings();
  if (!s || !s->instance) return;
  engine::DestroyNow(*s->instance);
  s->instance.reset();
}

void AppConfig::ChooseLocale(std::string_view deviceLanguage) {
  auto& prefs = engine::World::Current().prefs();
  std::string stored = prefs.String(LOCALE_PREFS_KEY, "");
  if (!stored.empty() && Supports(stored)) {
    currentLocale = std::move(stored);
    return;
  }
  std::string mapped = MapDeviceLanguage(deviceLanguage);
  currentLocale = !mapped.empty() && Supports(mapped) ? mapped : DefaultLocale;
  prefs.Put(LOCALE_PREFS_KEY, currentLocale);
  prefs.Flush();
}

bool AppConfig::SwitchToLocale(std::string_view targetLocale) {
  if (targetLocale.empty() || targetLocale == currentLocale || !Supports(targetLocale)) return false;
  currentLocale = std::string(targetLocale);
  auto& prefs = engine::World::Current().prefs();
  prefs.Put(LOCALE_PREFS_KEY, currentLocale);
  prefs.Flush();
  Logger::Log("[AppConfig] SwitchToLocale : " + currentLocale);
  if (auto& changed = LocaleChanged(); changed.HasHandlers()) changed.Invoke();
  return true;
}

}  // namespace Tolvane
