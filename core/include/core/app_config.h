#pragma once
// Build-time settings of one product (a distribution named by the SDK's product code) and
// the locale the whole client uses.
//
// The settings are a built-in data asset per product code, "appconfig" for codes without one.
// Initialize copies the asset (later changes never touch it) and chooses the locale: the
// stored choice when still supported, else the device language's code when supported, else
// DefaultLocale; the choice is stored under LOCALE_PREFS_KEY.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/delegate.h"
#include "engine/resources.h"
#include "engine/type_registry.h"

namespace Tolvane {

class AppConfig : public engine::DataAsset {
  ENGINE_DATA_ASSET(AppConfig, "Tolvane.AppConfig", engine::DataAsset)

 public:
  AppConfig() = default;
  static void Describe(engine::TypeBuilder<AppConfig>& t);

  static constexpr std::string_view APP_CONFIG_NAME = "appconfig";
  static constexpr std::string_view LOCALE_PREFS_KEY = "Tolvane.AppConfig.CurrentLocale";
  // Every locale the client knows; the first is the one Helper::IsChinese compares with.
  static constexpr std::array<std::string_view, 9> ALL_SUPPORTED_LOCALES = {"cn", "tw", "en", "jp", "kr",
                                                                           "fr", "de", "vn", "th"};

  // Serialised fields, in asset order.
  std::string DefaultLocale = "cn";
  std::vector<std::string> SupportedLocales{"cn"};
  bool UseAppUpdate = true;
  bool UseResUpdate = true;
  bool UseServerListUpdate = true;
  bool UseHttps = false;
  bool ForcePatchUseDefaultLocale = false;
  bool UseLog = true;
  bool UseOBB = false;
  bool UseGamePermissionUI = false;
  bool AndroidUseInternalStorage = true;
  bool PCUsePreRelease = true;
  bool PCSkipMountPatches = true;
  bool EditorSkipUpdate = false;
  bool SkipUpdateForReview = false;
  bool PCSkipUpdateServerList = false;
  int32_t StartupFPS = 30;
  bool StartupLockScreen = true;
  std::vector<std::string> DomainList;
  std::string ResDebugServer = "127.0.0.1:8866";
  bool ResDebugVFS = false;
  bool ResDebugAssets = false;
  // Secrets shared with the publishing side and the account services; each build's settings
  // asset carries them, the code none. The configuration archive's key is the product code,
  // ClientConfigKeySeparator (one character), the SDK's "ProjectId" and ClientConfigKeySuffix
  // (three characters); the built-in SDK signs its account requests with AccountSignKey and
  // its YC login with YCLoginSignKey.
  std::string ClientConfigKeySeparator;
  std::string ClientConfigKeySuffix;
  std::string AccountSignKey;
  std::string YCLoginSignKey;
  // Public key (PEM) of the patch-list signer; empty: patch lists are taken unverified.
  std::string PatchSigningKey;

  // Set on the loaded copy at run time.
  std::string currentLocale;
  std::string productCode;

  // The loaded copy; null before Initialize and after Deinitialize.
  static AppConfig* Instance();
  // Loads and copies the product's settings from the built-in resources and chooses the
  // locale; nothing when loaded. A build without even "appconfig" runs on the defaults above
  // (one error line).
  static void Initialize(std::string_view productCode, std::string_view deviceLanguage);
  static void Deinitialize();

  const std::string& Locale() const { return currentLocale; }
  const std::string& ProductCode() const { return productCode; }
  // DefaultLocale when ForcePatchUseDefaultLocale, else the current locale.
  const std::string& PatchLocale() const { return ForcePatchUseDefaultLocale ? DefaultLocale : currentLocale; }

  // False, changing nothing, for a none marker, the current locale or an unsupported one.
  // Otherwise stores the choice, logs it and raises LocaleChanged. Only this object and the
  // stored preference change: request headers, bundle variants and patches keep the locale
  // of the start-up until it runs again.
  bool SwitchToLocale(std::string_view targetLocale);

  // Locale code of a device language tag ("zh-TW" -> "tw", "en-GB" -> "en"); "" for a tag it
  // does not know, a bare language ("en") included.
  static std::string MapDeviceLanguage(std::string_view tag);

  // Raised after a successful switch; one list per world (main thread), like the loaded copy.
  static MulticastDelegate<void()>& LocaleChanged();

  // Drops the copy and the subscribers (the world's end does too).
  static void ResetClassState();

 private:
  bool Supports(std::string_view locale) const;
  void ChooseLocale(std::string_view deviceLanguage);
};

// Registers the settings asset type (AppConfig::Initialize also does when it is missing).
void RegisterSettingsTypes(engine::TypeRegistry& registry);

}  // namespace Tolvane
