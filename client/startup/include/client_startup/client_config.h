#pragma once
// The remote client configuration: one JSON object of text fields, published per product and
// distribution channel, fetched at start-up and kept for the rest of the run.
#include <memory>
#include <string>
#include <string_view>

namespace Tolvane {

// The start-up controller's side of the configuration service, in slot order.
class IClientConfigListener {
 public:
  virtual ~IClientConfigListener() = default;
  virtual void OnLoadRemoteAppCfgFailed(std::string errorInfo) = 0;
  virtual void OnLoadRemoteAppCfgSuccess() = 0;
  virtual void OnShowBulletin(std::string strUrl) = 0;
  virtual void OnShowBulletinEnd() = 0;
};

enum class ResNotifyMode : int32_t { Never = 0, CarrierDataNetworkOnly = 1, LocalAreaNetworkOnly = 2, AnyNetworkType = 3 };
enum class ResNotifyType : int32_t { Never = 0, PackageOnly = 1, PatchOnly = 2, AnyAssetType = 3 };

class ClientConfig {
 public:
  std::string app_comment_url;
  std::string app_download_url;
  std::string app_version;
  std::string bulletin_date;        // "start_end" local date-times
  std::string version_bulletin;
  std::string cdn_list;             // "label$address,label$address"
  std::string res_url;
  std::string res_version;
  std::string update_range;         // "oldest-newest"
  std::string res_notify_size;      // KiB, decimal
  std::string res_notify_mode;      // ResNotifyMode number
  std::string res_notify_type;      // ResNotifyType number
  std::string domain_dyn_conf;      // base address of the bulletin pages
  std::string domain_gam;
  std::string domain_proxy;
  std::string backup_domain_list;
  std::string domain_login_record;
  std::string report_start;         // "0" switches a telemetry collection off
  std::string report_patch;
  std::string report_exception;
  std::string report_page_event;
  std::string sh_version_list;      // versions in store review, "," separated
  std::string tj_version_list;      // versions in the recommendation state
  std::string review_open_state;
  std::string review_cdn_list;
  std::string review_domain_proxy;
  std::string mainland_status;
  std::string serverlist_group;
  std::string server_list_sid;
  std::string server_list_version;
  std::string open_sid_poll;
  std::string auto_select_server;
  std::string url_kefu;
  std::string website_url;
  std::string sdk_type;
  std::string open_https;           // "1": HTTPS from the moment the configuration is parsed
  std::string enable_pay;
  std::string voice_state;
  std::string twitter_callback_url;
  std::string fb_permissions;
  std::string func_open;
  std::string pre_status;
  std::string customer_email;
  std::string open_third_login = "0";
  std::string content;              // the whole document (not read from it)

  // Every field but `content`, in order.
  template <class S, class V> static void VisitFields(S& s, V&& v) {
    v("app_comment_url", s.app_comment_url);
    v("app_download_url", s.app_download_url);
    v("app_version", s.app_version);
    v("bulletin_date", s.bulletin_date);
    v("version_bulletin", s.version_bulletin);
    v("cdn_list", s.cdn_list);
    v("res_url", s.res_url);
    v("res_version", s.res_version);
    v("update_range", s.update_range);
    v("res_notify_size", s.res_notify_size);
    v("res_notify_mode", s.res_notify_mode);
    v("res_notify_type", s.res_notify_type);
    v("domain_dyn_conf", s.domain_dyn_conf);
    v("domain_gam", s.domain_gam);
    v("domain_proxy", s.domain_proxy);
    v("backup_domain_list", s.backup_domain_list);
    v("domain_login_record", s.domain_login_record);
    v("report_start", s.report_start);
    v("report_patch", s.report_patch);
    v("report_exception", s.report_exception);
    v("report_page_event", s.report_page_event);
    v("sh_version_list", s.sh_version_list);
    v("tj_version_list", s.tj_version_list);
    v("review_open_state", s.review_open_state);
    v("review_cdn_list", s.review_cdn_list);
    v("review_domain_proxy", s.review_domain_proxy);
    v("mainland_status", s.mainland_status);
    v("serverlist_group", s.serverlist_group);
    v("server_list_sid", s.server_list_sid);
    v("server_list_version", s.server_list_version);
    v("open_sid_poll", s.open_sid_poll);
    v("auto_select_server", s.auto_select_server);
    v("url_kefu", s.url_kefu);
    v("website_url", s.website_url);
    v("sdk_type", s.sdk_type);
    v("open_https", s.open_https);
    v("enable_pay", s.enable_pay);
    v("voice_state", s.voice_state);
    v("twitter_callback_url", s.twitter_callback_url);
    v("fb_permissions", s.fb_permissions);
    v("func_open", s.func_open);
    v("pre_status", s.pre_status);
    v("customer_email", s.customer_email);
    v("open_third_login", s.open_third_login);
  }

  // The configuration of a document (keys missing from it keep their defaults), `content`
  // holding the text. Null, with an exception line and an error line, when it is not a JSON
  // object.
  static std::shared_ptr<ClientConfig> FromJson(std::string_view text);
};

}  // namespace Tolvane
