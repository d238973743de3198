#pragma once
// Ids of the start-up steps reported to telemetry; the scripts number their own from
// game_defined_step_min up.
#include <cstdint>

namespace Tolvane {

struct StartupContants {
  static constexpr int32_t game_start = 1000;
  static constexpr int32_t send_w001 = 2000;
  static constexpr int32_t receive_w001 = 3000;
  static constexpr int32_t parse_w001_success = 4000;
  static constexpr int32_t CG_start = 4100;
  static constexpr int32_t CG_end = 4101;
  static constexpr int32_t before_show_bulletin = 5000;
  static constexpr int32_t before_init_sdk = 6000;
  static constexpr int32_t before_app_update = 7000;
  static constexpr int32_t before_res_update = 8000;
  static constexpr int32_t update_check_patches = 8010;
  static constexpr int32_t update_check_patches_error = 8021;
  static constexpr int32_t update_no_patch = 8030;
  static constexpr int32_t update_breakpoint_download = 8040;
  static constexpr int32_t update_download_patch = 8050;
  static constexpr int32_t update_stop = 8060;
  static constexpr int32_t update_download_success = 8070;
  static constexpr int32_t update_download_error = 8071;
  static constexpr int32_t update_check_crc_valid = 8080;
  static constexpr int32_t update_check_crc_invalid = 8081;
  static constexpr int32_t update_restart_download_patch = 8090;
  static constexpr int32_t update_mount_patch_failed = 8101;
  static constexpr int32_t update_success = 8110;
  static constexpr int32_t before_serverlist_update = 9000;
  static constexpr int32_t update_serverlist_success = 9010;
  static constexpr int32_t update_no_serverlist = 9020;
  static constexpr int32_t update_serverlist_error = 9031;
  static constexpr int32_t wait_for_login_gui = 10000;
  static constexpr int32_t game_defined_step_min = 20000;
};

}  // namespace Tolvane
