// The start-up step ids as script constants (Tolvane.StartupContants.game_start is 1000) and
// their names.
#include <string>
#include <utility>

#include "client_script/bindings.h"
#include "core/startup_contants.h"

namespace Tolvane::Script {

// Publishes the start-up steps to the scripts as plain number fields on a class table, by building
// a small script and running it in the domain. The class is declared first because the script
// starts by reading that table. Each pair in the list then yields one assignment line and one note
// to the domain with the same name and value. A failed load is logged and not thrown, so the
// caller carries on without the constants.
void RegisterStartupConstants(const std::shared_ptr<AppDomain>& domain) {
  using C = Tolvane::StartupContants;
  BindingTable t(domain);
  t.Class("Tolvane.StartupContants").Function("Name", [](int32_t id) { return std::string(C::Name(id)); });
  // The names are written out by hand because C++ cannot list a class's constants. A step added to
  // the class needs a line here as well, or scripts read nil for it and nothing reports it.
  static constexpr std::pair<const char*, int32_t> kSteps[] = {
      {"game_start", C::game_start},
      {"send_w001", C::send_w001},
      {"receive_w001", C::receive_w001},
      {"parse_w001_success", C::parse_w001_success},
      {"CG_start", C::CG_start},
      {"CG_end", C::CG_end},
      {"before_show_bulletin", C::before_show_bulletin},
      {"before_init_sdk", C::before_init_sdk},
      {"before_app_update", C::before_app_update},
      {"before_res_update", C::before_res_update},
      {"update_check_patches", C::update_check_patches},
      {"update_check_patches_error", C::update_check_patches_error},
      {"update_no_patch", C::update_no_patch},
      {"update_breakpoint_download", C::update_breakpoint_download},
      {"update_download_patch", C::update_download_patch},
      {"update_stop", C::update_stop},
      {"update_download_success", C::update_download_success},
      {"update_download_error", C::update_download_error},
      {"update_check_crc_valid", C::update_check_crc_valid},
      {"update_check_crc_invalid", C::update_check_crc_invalid},
      {"update_restart_download_patch", C::update_restart_download_patch},
      {"update_mount_patch_failed", C::update_mount_patch_failed},
      {"update_success", C::update_success},
      {"before_serverlist_update", C::before_serverlist_update},
      {"update_serverlist_success", C::update_serverlist_success},
      {"update_no_serverlist", C::update_no_serverlist},
      {"update_serverlist_error", C::update_serverlist_error},
      {"wait_for_login_gui", C::wait_for_login_gui},
      {"game_defined_step_min", C::game_defined_step_min},
  };
  std::string chunk = "local t = Tolvane.StartupContants\n";
  for (const auto& [name, id] : kSteps) {
    // The pair for game_start, whose id is 1000, adds the line t.game_start = 1000. The names go
    // into the script unquoted, so they must be valid identifiers.
    chunk += std::string("t.") + name + " = " + std::to_string(id) + "\n";
    domain->NoteBinding(std::string("Tolvane.StartupContants.") + name, {" = " + std::to_string(id)});
  }
  script::CallResult r = domain->domain().Load(chunk, "Tolvane.StartupContants");
  if (!r.ok()) AppDomain::LogFailure("Could not define Tolvane.StartupContants", r);
}

}  // namespace Tolvane::Script
