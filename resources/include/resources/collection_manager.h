#pragma once
// Telemetry collections: each kind of report is a small object with an on/off switch kept in the
// player preferences, a few fields that callers fill, and a Report that turns them into one SDK
// event message for SDKProxyManager::Send. The start-up step collection sends each step once per
// installed application version. Collections live as long as the client's resource services (a
// restart keeps them). Main thread only; Send is not reentrant.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tolvane {

struct CollectionPrefKeys {
  static constexpr std::string_view prefs_switch_report_startup = "prefs_switch_report_startup";
  static constexpr std::string_view prefs_switch_report_patch = "prefs_switch_report_patch";
  static constexpr std::string_view prefs_switch_report_exception = "prefs_switch_report_exception";
  static constexpr std::string_view prefs_switch_report_pageevent = "prefs_switch_report_pageevent";
  static constexpr std::string_view prefs_switch_report_behaviour_full = "prefs_switch_report_behaviour_full";
  // The application version, then "|" and the id of every sent start-up step, in sending order.
  static constexpr std::string_view prefs_record_collection_step = "prefs_record_collection_step";
};

struct PatchCollectionContants {
  static constexpr int32_t type_event_patch = 1;
  static constexpr int32_t type_event_package = 2;

  static constexpr int32_t patch_download_start = 1;
  static constexpr int32_t patch_download_status = 2;
  static constexpr int32_t patch_download_finsh = 3;
  static constexpr int32_t patch_check_success = 4;
  static constexpr int32_t patch_mount_success = 5;
  static constexpr int32_t patch_breakpoint_start = 6;
  static constexpr int32_t patch_line_switch = 7;
  static constexpr int32_t patch_download_retry = 8;
  static constexpr int32_t patch_download_failed = 9;
  static constexpr int32_t patch_check_failed = 10;
  static constexpr int32_t patch_code_11 = 11;
  static constexpr int32_t patch_code_12 = 12;
  static constexpr int32_t patch_mount_failed = 13;
};

struct ExceptionErrorCodes {
  static constexpr int32_t w001 = 1;
  static constexpr int32_t server_list = 2;
  static constexpr int32_t patches = 3;
  static constexpr int32_t proxy_login = 4;
  static constexpr int32_t create_role = 5;
  static constexpr int32_t role_name = 6;
  static constexpr int32_t login_histroy = 7;
  static constexpr int32_t activity = 8;
  static constexpr int32_t upload = 9;
  static constexpr int32_t download = 10;
  static constexpr int32_t socket = 11;
};

class BaseCollection {
 public:
  virtual ~BaseCollection() = default;

  // Whether reports go out.
  bool bSwitch = false;
  // Whether SetSwitch applies at once; otherwise a new value takes effect at the next process.
  bool bImmediateEffect = false;

  // Stores 1 or 0 under the collection's key (not flushed) and, for immediate-effect
  // collections, applies it.
  void SetSwitch(bool isOpen);
  virtual std::string_view GetPrefKey() const = 0;

  // Text keys with text values in insertion order; none is written as null.
  using Data = std::vector<std::pair<std::string, std::optional<std::string>>>;

 protected:
  // The switch from the preferences when stored (0 off, anything else on), else the default.
  void InitSwitch(bool defaultSwitch, bool immediateEffect);
  static void Send(std::string_view eventName, const Data& data);
};

class StartupCollection final : public BaseCollection {
 public:
  StartupCollection();
  std::string_view GetPrefKey() const override { return CollectionPrefKeys::prefs_switch_report_startup; }
  // Sends {"eventId": id} unless switched off or already sent for this application version.
  void Report(int32_t eventId);

  std::vector<std::string> s_eventsRecorded;  // loaded on first use

 private:
  void LoadRecord();
  bool loaded_ = false;
};

class PatchCollection final : public BaseCollection {
 public:
  PatchCollection();
  std::string_view GetPrefKey() const override { return CollectionPrefKeys::prefs_switch_report_patch; }
  void EventType(int32_t v) { s_event_type = v; }
  void PatchId(std::string v) { s_patch_id = std::move(v); }
  void PatchUrl(std::string v) { s_url = std::move(v); }
  void ExtraParam(std::string v) { s_extra_param = std::move(v); }
  // The extra parameter is emptied after a report.
  void Report(int32_t processState);

  int32_t s_event_type = 0;
  std::string s_patch_id, s_url, s_extra_param;
};

class ExceptionCollection final : public BaseCollection {
 public:
  ExceptionCollection();
  std::string_view GetPrefKey() const override { return CollectionPrefKeys::prefs_switch_report_exception; }
  void ErrorCode(int32_t v) { s_errorcode = v; }
  void ErrorInfo(std::string v) { s_errorinfo = std::move(v); }
  void ErrorUrl(std::string v) { s_errorurl = std::move(v); }
  // Code, text and url are reset after a report.
  void Report();

  int32_t s_errorcode = 0;
  std::string s_errorinfo, s_errorurl;
};

class PageEventCollection final : public BaseCollection {
 public:
  PageEventCollection();
  std::string_view GetPrefKey() const override { return CollectionPrefKeys::prefs_switch_report_pageevent; }
  void PageId(std::string v) { s_pages_id = std::move(v); }
  void ButtonId(std::string v) { s_button_id = std::move(v); }
  void ExtraParam(std::string v) { s_extra_param = std::move(v); }
  void PPI(std::string v) { s_ppi = std::move(v); }
  void Url(std::string v) { s_au = std::move(v); }
  // Page and button ids are emptied after a report; the others stay.
  void Report();

  std::optional<std::string> s_pages_id, s_button_id, s_extra_param, s_ppi, s_au;
};

class FullCollection final : public BaseCollection {
 public:
  FullCollection();
  std::string_view GetPrefKey() const override { return CollectionPrefKeys::prefs_switch_report_behaviour_full; }
  void ModuleId(std::string v) { s_module_id = std::move(v); }
  void PageId(std::string v) { s_page_id = std::move(v); }
  void ButtonId(std::string v) { s_button_id = std::move(v); }
  void ExtraParam(std::string v) { s_extra_param = std::move(v); }
  // All four are emptied after a report.
  void Report();

  std::optional<std::string> s_module_id, s_page_id, s_button_id, s_extra_param;
};

class CollectionManager {
 public:
  CollectionManager() = delete;

  // Made on first access, kept for the client.
  static Tolvane::StartupCollection& StartupCollection();
  static Tolvane::PatchCollection& PatchCollection();
  static Tolvane::ExceptionCollection& ExceptionCollection();
  static Tolvane::PageEventCollection& PageEventCollection();
  static Tolvane::FullCollection& FullCollection();

  // One client's collections.
  struct State {
    std::unique_ptr<Tolvane::StartupCollection> m_StartupCollection;
    std::unique_ptr<Tolvane::PatchCollection> m_PatchCollection;
    std::unique_ptr<Tolvane::ExceptionCollection> m_ExceptionCollection;
    std::unique_ptr<Tolvane::PageEventCollection> m_PageEventCollection;
    std::unique_ptr<Tolvane::FullCollection> m_FullCollection;
  };

 private:
  static State& S();
};

}  // namespace Tolvane
