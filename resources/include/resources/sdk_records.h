#pragma once
// The messages on the SDK channel: every one is a JSON object {"eventName", "eventData"} whose
// data record is written with its field names as keys, in declaration order, without
// indentation; nested records are nested objects and a record without fields is {}. All values
// are texts. Readers take what they know: a missing key keeps the field's default, an unreadable
// text gives no record.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace Tolvane {

// Event names, answer codes and attribution step names.
struct ProxyEvent {
  static constexpr std::string_view SDK_CLOSE_SPLASH = "doCloseSplash";
  static constexpr std::string_view SDK_SET_LANGUAGE = "setLanguage";
  static constexpr std::string_view SDK_INIT = "doInit";
  static constexpr std::string_view SDK_UPDATE = "doCheckUpdate";
  static constexpr std::string_view SDK_LOGIN = "doLogin";
  static constexpr std::string_view SDK_REGISTER = "doRegister";
  static constexpr std::string_view SDK_LOGOUT = "doLogout";
  static constexpr std::string_view SDK_SHARE = "doShare";
  static constexpr std::string_view SDK_PAY = "doPay";
  static constexpr std::string_view SDK_EXIT = "doExit";
  static constexpr std::string_view SDK_CHECK_REQUISITE_PERMISSIONS = "doCheckRequisitePermissions";
  static constexpr std::string_view SDK_OPEN_PERMISSION_SETTING = "doOpenPermissionSetting";
  static constexpr std::string_view SDK_CHECK_OBB = "doCheckObb";
  static constexpr std::string_view SDK_SHOW_REALNAME_REGISTER = "doShowRealNameRegister";
  static constexpr std::string_view SDK_SORVIK_TRACK_SELF_DEFINE = "doSorvikTrackSelfDefine";
  static constexpr std::string_view SDK_COLLECT_STARTUP = "collectGameStart";
  static constexpr std::string_view SDK_COLLECT_PATCH = "collectGameDownload";
  static constexpr std::string_view SDK_COLLECT_EXCEPTION = "doNetworkError";
  static constexpr std::string_view SDK_COLLECT_PAGE = "doPageEvent";
  static constexpr std::string_view SDK_COLLECT_FULL = "collectGameBehaviour";

  static constexpr std::string_view CODE_SUCCESS = "100";
  static constexpr std::string_view CODE_ERROR = "101";
  // The same text as CODE_ERROR: a receiver cannot tell a cancel from a failure.
  static constexpr std::string_view CODE_CANCEL = "101";
  static constexpr std::string_view CODE_REALNAME_ADULT = "200";
  static constexpr std::string_view CODE_REALNAME_NONAGE = "201";
  static constexpr std::string_view CODE_REALNAME_UNAUTHOR = "202";

  static constexpr std::string_view SK_UPDATE_START = "update_1";
  static constexpr std::string_view SK_UPDATE_COMPLETE = "update_2";
  static constexpr std::string_view SK_UPDATE_EXP_START = "update_exp_start";
  static constexpr std::string_view SK_UPDATE_EXP_END = "update_exp_end";
  static constexpr std::string_view SK_EVENT_OPEN = "event_open";
};

// Records list their fields once, for writing and reading:
//   template <class S, class V> static void VisitFields(S& self, V&& v) { v("code", self.code); ... }

struct EmptyEventData {
  template <class S, class V> static void VisitFields(S&, V&&) {}
};

struct SDKSetLanguageEventData {
  std::string language;
  template <class S, class V> static void VisitFields(S& s, V&& v) { v("language", s.language); }
};

struct SDKInitEventData {
  std::string is_use_https, is_in_sh_state, is_use_sh_url, isMainLand, is_preStatus, is_showInitView,
      twitter_redirect_url, FBPermissions, customer_email, open_third_login, clientConfig, qv_sdk_type;
  template <class S, class V> static void VisitFields(S& s, V&& v) {
    v("is_use_https", s.is_use_https);
    v("is_in_sh_state", s.is_in_sh_state);
    v("is_use_sh_url", s.is_use_sh_url);
    v("isMainLand", s.isMainLand);
    v("is_preStatus", s.is_preStatus);
    v("is_showInitView", s.is_showInitView);
    v("twitter_redirect_url", s.twitter_redirect_url);
    v("FBPermissions", s.FBPermissions);
    v("customer_email", s.customer_email);
    v("open_third_login", s.open_third_login);
    v("clientConfig", s.clientConfig);
    v("qv_sdk_type", s.qv_sdk_type);
  }
};

struct SorvikEventData {
  std::string selfEventName;
  std::string values;
  SorvikEventData() = default;
  explicit SorvikEventData(std::string_view eventName) : selfEventName(eventName) {}
  template <class S, class V> static void VisitFields(S& s, V&& v) {
    v("selfEventName", s.selfEventName);
    v("values", s.values);
  }
};

struct SDKCommonResultObj {
  std::string totalSize, currentSize, speed, percent, msg, status, code, neverNotify;
  template <class S, class V> static void VisitFields(S& s, V&& v) {
    v("totalSize", s.totalSize);
    v("currentSize", s.currentSize);
    v("speed", s.speed);
    v("percent", s.percent);
    v("msg", s.msg);
    v("status", s.status);
    v("code", s.code);
    v("neverNotify", s.neverNotify);
  }
};

struct SDKCommonResult {
  std::string code;
  std::string msg;
  SDKCommonResultObj obj;
  template <class S, class V> static void VisitFields(S& s, V&& v) {
    v("code", s.code);
    v("msg", s.msg);
    v("obj", s.obj);
  }
};

struct SDKLoginObject {
  std::string token, pp, uid, passport, pport, pword, userId;
  template <class S, class V> static void VisitFields(S& s, V&& v) {
    v("token", s.token);
    v("pp", s.pp);
    v("uid", s.uid);
    v("passport", s.passport);
    v("pport", s.pport);
    v("pword", s.pword);
    v("userId", s.userId);
  }
};

struct SDKLoginResultObject {
  std::string code;
  std::string msg;
  SDKLoginObject obj;
  template <class S, class V> static void VisitFields(S& s, V&& v) {
    v("code", s.code);
    v("msg", s.msg);
    v("obj", s.obj);
  }
};

// The envelope of every message in both directions.
template <class T>
struct ProxyEventObject {
  std::string eventName;
  T eventData{};
  template <class S, class V> static void VisitFields(S& s, V&& v) {
    v("eventName", s.eventName);
    v("eventData", s.eventData);
  }
};

namespace sdkjson {

using Json = nlohmann::ordered_json;

template <class T> struct IsVector : std::false_type {};
template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T> Json ToJson(const T& record);

template <class F> Json FieldToJson(const F& f) {
  if constexpr (std::is_same_v<F, std::string>) return Json(f);
  else if constexpr (IsVector<F>::value) {
    Json a = Json::array();
    for (const auto& e : f) a.push_back(FieldToJson(e));
    return a;
  } else return ToJson(f);
}

template <class T> Json ToJson(const T& record) {
  Json j = Json::object();
  T::VisitFields(record, [&](const char* name, const auto& field) { j[name] = FieldToJson(field); });
  return j;
}

// Compact text; bytes that are not UTF-8 are replaced rather than refused.
inline std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

template <class T> bool FromJson(const Json& j, T& record);

template <class F> void FieldFromJson(const Json& j, F& f) {
  if constexpr (std::is_same_v<F, std::string>) {
    if (j.is_string()) f = j.get<std::string>();
    else if (j.is_number() || j.is_boolean()) f = Dump(j);  // a number where a text belongs
  } else if constexpr (IsVector<F>::value) {
    if (!j.is_array()) return;
    F out;
    out.reserve(j.size());
    for (const auto& e : j) {
      typename F::value_type item{};
      FieldFromJson(e, item);
      out.push_back(std::move(item));
    }
    f = std::move(out);
  } else {
    FromJson(j, f);
  }
}

// False (record untouched) when `j` is not an object.
template <class T> bool FromJson(const Json& j, T& record) {
  if (!j.is_object()) return false;
  T::VisitFields(record, [&](const char* name, auto& field) {
    auto it = j.find(name);
    if (it != j.end()) FieldFromJson(*it, field);
  });
  return true;
}

// Null for text that is not a JSON object.
std::optional<Json> Parse(std::string_view text);

template <class T> std::optional<T> Read(std::string_view text) {
  auto j = Parse(text);
  if (!j) return std::nullopt;
  T out{};
  if (!FromJson(*j, out)) return std::nullopt;
  return out;
}

template <class T> std::string Write(const T& record) { return Dump(ToJson(record)); }

// {"eventName": name, "eventData": data}.
template <class T> std::string Envelope(std::string_view eventName, const T& eventData) {
  ProxyEventObject<T> e;
  e.eventName = std::string(eventName);
  e.eventData = eventData;
  return Write(e);
}

}  // namespace sdkjson
}  // namespace Tolvane
