// Two clients in one process take their settings at once, each in its own game context on
// its own thread: each reads its own copy of the product's settings, chooses its locale from
// its own device language and stores it in its own preferences, and a locale switch in one
// reaches only its own subscribers.
#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "client_game/game_context.h"
#include "client_startup/startup.h"
#include "core/app_config.h"
#include "engine/world.h"
#include "resources/native_bridges.h"
#include "resources/resource_services.h"
#include "resources/simple_sdk.h"
#include "ui/native_edit_box.h"

namespace {

namespace fs = std::filesystem;
using namespace Tolvane;

// What one client saw, read by the test thread after the client's thread ended.
struct Settings {
  const AppConfig* settings = nullptr;
  std::string locale, stored, switchedTo;
  int localeChanges = 0;
  bool keyboardProvider = false;
  std::vector<std::string> lines;
};

void TakeSettings(const fs::path& dir, engine::SystemLanguage language, const char* switchTo, std::barrier<>& both,
                  Settings& out) {
  engine::World::Options o;
  o.echoConsole = false;
  o.app.persistentDataPath = dir / "persistent";
  o.app.temporaryCachePath = dir / "cache";
  o.app.language = language;
  o.resourcesPath = fs::path(GC_SOURCE_DIR) / "sample" / "resources";
  GameContext context(std::move(o));
  engine::World& w = context.world();
  w.console().AddSink([&out](const engine::ConsoleEntry& e) { out.lines.push_back(e.text); });
  RegisterResourcesTypes(w.types());
  RegisterSimpleSdkTypes(w.types());
  RegisterSettingsTypes(w.types());
  RegisterNativeBridgeTypes(w.types());

  // Both worlds live from here: each takes its settings beside the other.
  both.arrive_and_wait();
  Startup::BeforeSceneLoad();
  AppConfig::LocaleChanged() += [&out] { ++out.localeChanges; };
  out.settings = AppConfig::Instance();
  out.keyboardProvider = static_cast<bool>(NativeEditBox::KeyboardHeightProvider());
  if (out.settings) out.locale = out.settings->Locale();
  both.arrive_and_wait();
  if (switchTo && AppConfig::Instance()) AppConfig::Instance()->SwitchToLocale(switchTo);
  both.arrive_and_wait();
  if (const AppConfig* c = AppConfig::Instance()) out.switchedTo = c->Locale();
  out.stored = w.prefs().String(std::string(AppConfig::LOCALE_PREFS_KEY), "");
  // Neither tears down while the other still works.
  both.arrive_and_wait();
}

TEST(TwoClients, EachTakesItsOwnSettingsAndLocale) {
  const fs::path root = fs::temp_directory_path() / ("two-clients-settings-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(root, ec);

  Settings east, west;
  std::barrier<> both(2);
  // Only west switches its locale; east must see neither the switch nor its notice.
  std::thread a(TakeSettings, root / "east", engine::SystemLanguage::English, nullptr, std::ref(both), std::ref(east));
  std::thread b(TakeSettings, root / "west", engine::SystemLanguage::ChineseSimplified, "en", std::ref(both),
                std::ref(west));
  a.join();
  b.join();
  fs::remove_all(root, ec);

  ASSERT_NE(east.settings, nullptr);
  ASSERT_NE(west.settings, nullptr);
  EXPECT_NE(east.settings, west.settings);
  EXPECT_TRUE(east.keyboardProvider);
  EXPECT_TRUE(west.keyboardProvider);

  struct Case {
    const char* name;
    const Settings* s;
    const char* chosen;
    const char* after;
    int changes;
  };
  for (const Case& c : {Case{"east", &east, "en", "en", 0}, Case{"west", &west, "cn", "en", 1}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.s->locale, c.chosen);
    EXPECT_EQ(c.s->switchedTo, c.after);
    EXPECT_EQ(c.s->stored, c.after);
    EXPECT_EQ(c.s->localeChanges, c.changes);
    // Its log names its own choice only.
    int chosenLines = 0;
    for (const auto& line : c.s->lines) chosenLines += line.rfind("[AppConfig] Locale : ", 0) == 0;
    EXPECT_EQ(chosenLines, 1);
    bool own = false;
    for (const auto& line : c.s->lines) own |= line == std::string("[AppConfig] Locale : ") + c.chosen;
    EXPECT_TRUE(own);
  }
}

}  // namespace
