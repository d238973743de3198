// The script surface of the start-up library, one declaration per class: the activity package,
// the restart, the configuration service and its client configuration, the repair request and
// Helper's file and application calls. Byte arrays cross as Lua strings (bytes unchanged).
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "startup_bindings.h"
#include "client_script/bindings.h"
#include "client_startup/app_config_manager.h"
#include "client_startup/client_config.h"
#include "client_startup/helper_files.h"
#include "client_startup/serverlist_manager.h"
#include "client_startup/startup.h"

namespace Tolvane::Script {
// The name given here for the configuration class is the same text BindAppConfigManager opens with
// Class, so the two spellings have to change together.
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::ClientConfig, "Tolvane.ClientConfig")
TOLVANE_SCRIPT_TYPE_NAME(Tolvane::AppRepair::RepairType, "Tolvane.AppRepair.RepairType")
}  // namespace Tolvane::Script

namespace {

using Tolvane::Script::Action;
using Tolvane::Script::BindingTable;
using TextHandler = Tolvane::Delegate<void(const std::string&)>;

// Both converters take their length from the range, not from a terminator, so a zero byte inside
// the data survives: the three bytes 97, 0, 98 stay three. Byte 255 may become a negative char in
// a Lua string, and the conversion back to uint8_t yields 255 again.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Text(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

// The getters have no declared return type, so auto drops any reference and the script receives a
// copy of the text. Changing a setting therefore needs the matching set_ function, which assigns
// through the accessor.
void BindActivityManager(BindingTable& t) {
  using Tolvane::ActivityManager;
  t.Class("Tolvane.ActivityManager")
      .Function("ReqUrl", [] { return ActivityManager::reqUrl(); })
      .Function("set_ReqUrl", [](std::string v) { ActivityManager::reqUrl() = std::move(v); })
      .Function("LocalPath", [] { return ActivityManager::localPath(); })
      .Function("set_LocalPath", [](std::string v) { ActivityManager::localPath() = std::move(v); })
      .Function("ActiveCacheHome", [] { return ActivityManager::activeCacheHome(); })
      .Function("set_ActiveCacheHome", [](std::string v) { ActivityManager::activeCacheHome() = std::move(v); })
      .Function("Initialize", &ActivityManager::Initialize)
      .Function("UpdateActivity", &ActivityManager::UpdateActivity)
      .Function("add_onMsgFromActivity",
                [](Action<std::string> fn) { ActivityManager::onMsgFromActivity().Add(Tolvane::Script::Rekey<TextHandler>(fn)); })
      .Function("remove_onMsgFromActivity", [](Action<std::string> fn) {
        // Removal passes the script function through the same Rekey<TextHandler> as the add above.
        // Both sides need the same conversion, since Remove has to be given the same kind of
        // delegate that Add received.
        ActivityManager::onMsgFromActivity().Remove(Tolvane::Script::Rekey<TextHandler>(fn));
      });
}

// The client configuration's document fields that the scripts read, by their own names.
constexpr std::array kScriptFields = {"version_bulletin", "domain_dyn_conf", "domain_proxy", "review_domain_proxy",
                                      "server_list_sid",  "open_sid_poll",   "auto_select_server"};

void BindAppConfigManager(BindingTable& t) {
  using Tolvane::AppConfigManager;
  t.Class("Tolvane.AppConfigManager")
      .Function("GameCacheHomePath", [] { return AppConfigManager::GameCacheHomePath(); })
      .Function("ChannelCode", [] { return AppConfigManager::ChannelCode(); })
      .Function("ClientConfig", [] { return AppConfigManager::ClientConfig(); })
      .Function("IsFirstActivationDay", &AppConfigManager::IsFirstActivationDay)
      .Function("IsPreStatus", &AppConfigManager::IsPreStatus)
      .Function("GetIsInReviewState", &AppConfigManager::GetIsInReviewState)
      .Function("GetCurrentVersion", [] { return AppConfigManager::GetCurrentVersion(); })
      .Function("FixProtocol", [](std::string url) { return AppConfigManager::FixProtocol(url); });

  // The class handle is kept because its functions are added in two steps, first the named fields
  // and then the whole document.
  auto cfg = t.Class("Tolvane.ClientConfig");
  // Each getter captures the pointer by value. It points at a string literal, which lives as long
  // as the program, so it stays valid after the loop and this function have ended.
  for (const char* name : kScriptFields)
    cfg.Function(name, [name](std::shared_ptr<Tolvane::ClientConfig> c) {
      if (!c) throw script::BindingError("the configuration is null");
      // Stays empty when no visited field has the wanted name, so a script cannot tell a missing
      // field from an empty one.
      std::string out;
      Tolvane::ClientConfig::VisitFields(*c, [&](const char* field, const std::string& v) {
        // Compared as text, because two char pointers to equal names need not be the same address.
        // The visit goes on after a match, so a name reported twice would yield the later value.
        if (std::string_view(field) == name) out = v;
      });
      return out;
    });
  // The whole document, which is not one of its own fields.
  cfg.Function("content", [](std::shared_ptr<Tolvane::ClientConfig> c) {
    if (!c) throw script::BindingError("the configuration is null");
    return c->content;
  });
}

void BindStartup(BindingTable& t) {
  t.Class("Tolvane.Startup").Function("Restart", &Tolvane::Startup::Restart);
  t.Class("Tolvane.AppRepair").Function("RequestRepairOnRestart", [](Tolvane::AppRepair::RepairType type) {
    const auto n = static_cast<int32_t>(type);
    // The enum value comes from a script and could hold another number, so the range is tested
    // before the request is made: 3 passes, while 0 and 4 raise an error that quotes the number.
    if (n < 1 || n > 3) throw script::BindingError("bad argument #1 (repair type 1, 2 or 3 expected, got " +
                                                   std::to_string(n) + ")");
    Tolvane::AppRepair::RequestRepairOnRestart(type);
  });
}

void BindHelper(BindingTable& t) {
  t.Class("Helper")
      // The whole entry as a text (bytes unchanged); none when it cannot be read.
      .Function("LoadFileFromVFS",
                [](std::string path) -> std::optional<std::string> {
                  auto bytes = Helper::LoadFileFromVFS(path);
                  // No value is kept apart from an empty entry, which reaches the script as an
                  // empty string.
                  if (!bytes) return std::nullopt;
                  return Text(*bytes);
                })
      .Function("Decrypt", [](std::string bytes, std::string key) { return Text(Helper::Decrypt(Bytes(bytes), key)); })
      .Function("QuitApp", &Helper::QuitApp)
      .Function("GetOSCode", &Helper::GetOSCode)
      .Function("IsInWifi", &Helper::IsInWifi)
      .Function("MobileLog", [](std::string text) { Helper::MobileLog(text); });
}

}  // namespace

// One table, made for the given domain, is handed to the four binders in turn. They open different
// classes and none reads what another has added, so a new class can go into whichever binder suits
// it.
void RegisterStartupBindings(const std::shared_ptr<Tolvane::Script::AppDomain>& domain) {
  BindingTable t(domain);
  BindActivityManager(t);
  BindAppConfigManager(t);
  BindStartup(t);
  BindHelper(t);
}
