/*
 * Gives start-up steps fixed numeric ids and turns an id back into text for reading. The ids are
 * plain int32_t constants, so a script's own number can be passed to Name as well. Name is a pure
 * compile-time-capable lookup with no state, and its switch must be kept in step with the
 * constants by hand.
 */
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
  // The numbering has gaps and follows no fixed offset: this error is 8021 while its step is 8010,
  // whereas the download pair is 8070 and 8071. Use the constants rather than computing one id
  // from another.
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
  // Inclusive lower bound of the script range. Constants added above must stay below it, or a
  // script could report the same number for a different step.
  static constexpr int32_t game_defined_step_min = 20000;

  // The name of a step id above, "game step" for the scripts' own, "" for an unknown id.
  static constexpr const char* Name(int32_t id) {
    // Two constants with the same value would be duplicate case labels and fail to compile, so the
    // switch also keeps the listed ids distinct. A constant added without a case still compiles,
    // but its name comes back as the empty text. The results are string literals, so callers may
    // keep the pointer and need not free it.
    switch (id) {
      case game_start: return "game_start";
      case send_w001: return "send_w001";
      case receive_w001: return "receive_w001";
      case parse_w001_success: return "parse_w001_success";
      case CG_start: return "CG_start";
      case CG_end: return "CG_end";
      case before_show_bulletin: return "before_show_bulletin";
      case before_init_sdk: return "before_init_sdk";
      case before_app_update: return "before_app_update";
      case before_res_update: return "before_res_update";
      case update_check_patches: return "update_check_patches";
      case update_check_patches_error: return "update_check_patches_error";
      case update_no_patch: return "update_no_patch";
      case update_breakpoint_download: return "update_breakpoint_download";
      case update_download_patch: return "update_download_patch";
      case update_stop: return "update_stop";
      case update_download_success: return "update_download_success";
      case update_download_error: return "update_download_error";
      case update_check_crc_valid: return "update_check_crc_valid";
      case update_check_crc_invalid: return "update_check_crc_invalid";
      case update_restart_download_patch: return "update_restart_download_patch";
      case update_mount_patch_failed: return "update_mount_patch_failed";
      case update_success: return "update_success";
      case before_serverlist_update: return "before_serverlist_update";
      case update_serverlist_success: return "update_serverlist_success";
      case update_no_serverlist: return "update_no_serverlist";
      case update_serverlist_error: return "update_serverlist_error";
      case wait_for_login_gui: return "wait_for_login_gui";
      // Reached by ids with no case: 20000 and 20005 give "game step", while 8022, 10001 and
      // negative ids give "". The result is never null.
      default: return id >= game_defined_step_min ? "game step" : "";
    }
  }
};

}  // namespace Tolvane
