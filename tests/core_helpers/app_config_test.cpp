/*
 * Checks how an app picks its settings and its locale, and how formatted texts follow that locale.
 * Initialize() finds the settings asset for a product code, works on a copy and settles the
 * locale: a stored choice first, then the device language, then the default. The result goes to
 * the preferences, which survive Restart(), so a test that wants a first run has to clear them.
 * The built-in assets do not survive it and must be added again.
 */
#include <filesystem>
#include <fstream>

#include "core/app_config.h"
#include "core/helper_format.h"
#include "engine/world.h"
#include "world_fixture.h"

namespace {

using engine::Channel;
using Tolvane::AppConfig;

class AppConfigTest : public HelpersTest {
 protected:
  // A built-in settings asset of a product.
  void AddSettings(const std::string& name, std::vector<std::string> supported, std::string defaultLocale = "cn",
                   bool forceDefaultPatch = false) {
    // The name doubles as the product code that Initialize() looks up. An asset named "appconfig"
    // is the fallback for unknown codes.
    auto a = std::make_shared<AppConfig>();
    a->SupportedLocales = std::move(supported);
    a->DefaultLocale = std::move(defaultLocale);
    a->ForcePatchUseDefaultLocale = forceDefaultPatch;
    a->SetName(name);
    world().resources().Add(name, a);
  }
  std::string Stored() { return world().prefs().String(AppConfig::LOCALE_PREFS_KEY, "<none>"); }
  // Looks for the file on disk, so it tells whether the preferences were saved and not merely
  // changed in memory.
  bool PrefsWritten() { return std::filesystem::exists(world().prefs().file()); }
};

TEST_F(AppConfigTest, DeviceLanguageTags) {
  struct Case { const char* tag; const char* code; };
  // An empty code means the tag is not known. A bare language such as "en" is not enough, and case
  // matters, so "EN-us" fails. The zh tags for CN, Hans and CHS give "cn", while TW, Hant and SG
  // give "tw".
  const Case cases[] = {
      {"zh-CN", "cn"},    {"zh-Hans-CN", "cn"}, {"zh-CHS", "cn"}, {"zh-TW", "tw"}, {"zh-Hant-HK", "tw"},
      {"zh-SG", "tw"},    {"en-US", "en"},      {"en-GB", "en"},  {"ja-JP", "jp"}, {"ko-KR", "kr"},
      {"fr-FR", "fr"},    {"de-AT", "de"},      {"vi-VN", "vn"},  {"th-TH", "th"},
      {"en", ""},         {"zh", ""},           {"pt-BR", ""},    {"", ""},       {"EN-us", ""},
  };
  for (auto& c : cases) EXPECT_EQ(AppConfig::MapDeviceLanguage(c.tag), c.code) << c.tag;
}

TEST_F(AppConfigTest, LocaleChoice) {
  struct Case {
    const char* name;
    std::vector<std::string> supported;
    const char* defaultLocale;
    const char* stored;  // nullptr: nothing stored
    const char* device;
    const char* want;
    bool writes;
  };
  // A stored or device locale counts only if it is supported: a stored "jp" with {"cn", "en"} is
  // dropped and the device's "en-US" gives "en". The default is taken without that check, so "th"
  // wins although the list holds just "en".
  const Case cases[] = {
      {"traditional device", {"cn", "tw"}, "cn", nullptr, "zh-TW", "tw", true},
      {"portuguese device", {"cn", "en"}, "en", nullptr, "pt-BR", "en", true},
      {"bare language", {"cn", "en"}, "cn", nullptr, "en", "cn", true},
      {"stored choice wins", {"cn", "fr", "de"}, "cn", "fr", "de-DE", "fr", false},
      {"stored choice dropped", {"cn", "en"}, "cn", "jp", "en-US", "en", true},
      {"device not supported", {"cn", "en"}, "cn", nullptr, "ko-KR", "cn", true},
      {"default outside the list", {"en"}, "th", nullptr, "fr-FR", "th", true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    AddSettings("game", c.supported, c.defaultLocale);
    // Put() alone does not create the file. If the file exists afterwards, Initialize() saved it.
    if (c.stored) world().prefs().Put(AppConfig::LOCALE_PREFS_KEY, c.stored);
    AppConfig::Initialize("game", c.device);
    ASSERT_NE(AppConfig::Instance(), nullptr);
    EXPECT_EQ(AppConfig::Instance()->Locale(), c.want);
    EXPECT_EQ(Stored(), c.want);
    EXPECT_EQ(PrefsWritten(), c.writes);  // saved at once when chosen anew
    EXPECT_TRUE(console().Has(Channel::Plain, std::string("[AppConfig] Locale : ") + c.want));
    // A fresh run with nothing stored.
    Restart();
    // Both the values in memory and the file have to go, or the next case would start with this
    // locale already stored.
    world().prefs().Clear();
    std::filesystem::remove(world().prefs().file());
    console().Clear();
  }
}

TEST_F(AppConfigTest, SettingsAssetPerProductCode) {
  AddSettings("appconfig", {"cn"});
  AddSettings("qv_global", {"en", "cn"}, "en", true);
  AppConfig::Initialize("qv_global", "en-US");
  AppConfig* c = AppConfig::Instance();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ProductCode(), "qv_global");
  EXPECT_EQ(c->Locale(), "en");
  // Default and current locale are both "en" here, so this alone proves little. Changing the
  // default below separates them.
  EXPECT_EQ(c->PatchLocale(), "en");
  c->DefaultLocale = "cn";
  EXPECT_EQ(c->PatchLocale(), "cn");  // forced to the default locale
  auto asset = world().resources().Load<AppConfig>("qv_global");
  EXPECT_EQ(asset->DefaultLocale, "en");  // the copy is changed, never the asset
  EXPECT_TRUE(asset->productCode.empty());

  // A second Initialize keeps the first copy.
  AppConfig::Initialize("other", "fr-FR");
  // The first call wins whole: instance, product code and locale stay until Deinitialize().
  EXPECT_EQ(AppConfig::Instance(), c);
  EXPECT_EQ(c->ProductCode(), "qv_global");

  AppConfig::Deinitialize();
  EXPECT_EQ(AppConfig::Instance(), nullptr);
  AppConfig::Deinitialize();  // nothing to do
  AppConfig::Initialize("unknown_product", "");
  ASSERT_NE(AppConfig::Instance(), nullptr);
  // The settings come from the fallback asset, but the requested code is kept. The empty device
  // tag maps to nothing, so the default locale is used.
  EXPECT_EQ(AppConfig::Instance()->ProductCode(), "unknown_product");
  EXPECT_EQ(AppConfig::Instance()->SupportedLocales, (std::vector<std::string>{"cn"}));
  EXPECT_TRUE(console().Has(Channel::Plain,
                            "[AppConfig] Initialize unknown_product not found, fallback to use appconfig"));
}

TEST_F(AppConfigTest, WithoutAnyAssetTheDefaultsServe) {
  // With neither the product's asset nor the fallback present, an error is logged and the built-in
  // field values are used, so Instance() is still not null.
  AppConfig::Initialize("game", "zh-CN");
  ASSERT_NE(AppConfig::Instance(), nullptr);
  EXPECT_EQ(AppConfig::Instance()->Locale(), "cn");
  EXPECT_EQ(AppConfig::Instance()->StartupFPS, 30);
  EXPECT_TRUE(console().Has(Channel::Error, "[AppConfig] Initialize appconfig not found"));
}

class AppConfigFileTest : public AppConfigTest {
 protected:
  // Writes the settings asset as a real file, in contrast to AddSettings(), so that reading fields
  // from JSON is tested too. The folder has to exist before the stream opens, and the temporary
  // stream closes the file at the end of its statement.
  void Configure(engine::World::Options& o) override {
    o.resourcesPath = dataDir() / "res";
    std::filesystem::create_directories(o.resourcesPath);
    std::ofstream(o.resourcesPath / "appconfig.data.json")
        << R"({"type":"Tolvane.AppConfig","fields":{"DefaultLocale":"en","SupportedLocales":["en","kr"],)"
           R"("UseOBB":true,"StartupFPS":60,"DomainList":["cfg1.example.com","https://cfg2.example.com"],)"
           R"("ResDebugServer":"10.0.0.2:8080"}})";
  }
};

TEST_F(AppConfigFileTest, FieldsReadFromTheBuiltInAsset) {
  AppConfig::Initialize("appconfig", "ko-KR");
  AppConfig* c = AppConfig::Instance();
  ASSERT_NE(c, nullptr);
  // The device's "kr" is in the file's list and so beats the file's default "en".
  EXPECT_EQ(c->Locale(), "kr");
  EXPECT_TRUE(c->UseOBB);
  EXPECT_EQ(c->StartupFPS, 60);
  EXPECT_EQ(c->DomainList, (std::vector<std::string>{"cfg1.example.com", "https://cfg2.example.com"}));
  EXPECT_EQ(c->ResDebugServer, "10.0.0.2:8080");
  EXPECT_TRUE(c->UseAppUpdate);  // not in the file: the default
  EXPECT_EQ(Count(Channel::Warning, "[BuiltinResources]"), 0);
}

TEST_F(AppConfigTest, SwitchToLocale) {
  AddSettings("appconfig", {"cn", "en"});
  AppConfig::Initialize("appconfig", "zh-CN");
  AppConfig* c = AppConfig::Instance();
  int raised = 0;
  AppConfig::LocaleChanged() += [&] { ++raised; };

  // A refused switch returns false and leaves no trace: no event, no log line and no change of
  // locale.
  EXPECT_FALSE(c->SwitchToLocale("de"));  // not supported
  EXPECT_FALSE(c->SwitchToLocale("cn"));  // already current
  EXPECT_FALSE(c->SwitchToLocale(""));
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(c->Locale(), "cn");
  EXPECT_FALSE(console().Has("SwitchToLocale"));

  EXPECT_TRUE(c->SwitchToLocale("en"));
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(c->Locale(), "en");
  EXPECT_TRUE(console().Has(Channel::Plain, "[AppConfig] SwitchToLocale : en"));

  // The choice outlives the run.
  AppConfig::Deinitialize();
  Restart();
  // The device language is still Chinese in this second run, so "en" can only come from the stored
  // choice.
  AddSettings("appconfig", {"cn", "en"});
  AppConfig::Initialize("appconfig", "zh-CN");
  EXPECT_EQ(AppConfig::Instance()->Locale(), "en");
}

TEST_F(AppConfigTest, LocaleDrivenTexts) {
  AddSettings("appconfig", {"cn", "en"});
  AppConfig::Initialize("appconfig", "zh-CN");
  AppConfig* c = AppConfig::Instance();
  Pellon::TDLanguageTable::AddRow("Unit_Wan", "W");
  Pellon::TDLanguageTable::AddRow("Unit_Yi", "Y");
  Pellon::TDLanguageTable::AddRow("Com_Day", "D");

  ASSERT_TRUE(Helper::IsChinese());
  // Chinese amounts count in steps of 10,000, so 1,100,000 is 110 of them. English uses millions,
  // which gives 1.1 below.
  EXPECT_EQ(Helper::FormatAmount(1100000), "110W");
  EXPECT_EQ(Helper::FormatNormalAmount(100000000000), "999.9Y");
  // The time is in milliseconds: 86,400,000 + 3,600,000 + 60,000 + 1,000 is one day, one hour, one
  // minute and one second.
  EXPECT_EQ(DateFormatHelper::FormatTime(90061000), "1D01:01:01");
  c->SwitchToLocale("en");
  EXPECT_FALSE(Helper::IsChinese());
  EXPECT_EQ(Helper::FormatAmount(1100000), "1.1M");
  EXPECT_EQ(Helper::FormatNormalAmount(100000000000), "99.9B");
  EXPECT_EQ(DateFormatHelper::FormatTime(90061000), "1d 01:01:01");

  struct Pick { const char* value; const char* want; };
  // The current locale is "en" and the default is "cn". In the fourth case "en:b:c" splits into
  // three parts and is skipped, so the default applies, and the later "cn:d" replaces "cn:a".
  const Pick picks[] = {
      {"cn:zhong|en:english", "english"},
      {"cn:zhong|jp:nihon", "zhong"},          // no entry for the locale: the default locale's
      {"jp:nihon|kr:hanguk", ""},              // neither
      {"cn:a|en:b:c|cn:d", "d"},               // malformed entries skipped, the last default kept
      {"en:english", "en:english"},            // no "|": unchanged
      {"plain|text", "plain|text"},            // no ":": unchanged
  };
  for (auto& p : picks) EXPECT_EQ(Helper::GetLanguageString(p.value, ":", "|"), p.want) << p.value;
  // Separators may be longer than one character.
  EXPECT_EQ(Helper::GetLanguageString("cn=>zhong||en=>english", "=>", "||"), "english");
}

}  // namespace
