/*
 * Drives the start screen from closing the splash to loading the game scene. The Init routine
 * covers permissions, the optional expansion file, manager setup and the configuration request;
 * from there each stage registers this component as a listener and the callback starts the next
 * one: bulletin, SDK, app version, patches, server list, scene. Most failures open a dialog whose
 * retry method repeats the stage, while a failed server list lets startup go on. The patch stage
 * shares nodes_, cdnNodeIndex and currentCDN between the node dialog, the automatic switch and the
 * updater settings.
 */
#include "client_startup/default_startup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "core/app_config.h"
#include "core/world_owned.h"
#include "client_startup/startup_services.h"
#include "core/helper_format.h"
#include "core/logger.h"
#include "core/startup_contants.h"
#include "client_startup/app_config_manager.h"
#include "engine/format.h"
#include "engine/rect_transform.h"
#include "engine/transform.h"
#include "engine/ui_canvas.h"
#include "engine/world.h"
#include "resources/collection_manager.h"
#include "resources/resource_debug_helper.h"
#include "resources/resource_manager.h"
#include "resources/sdk_proxy_manager.h"
#include "resources/sdk_records.h"
#include "resources/webview_behaviour.h"

namespace Tolvane {
namespace {

// A patch download's status report: after 5 s, 15 s more, 30 s more, then every minute.
constexpr double kPatchReportSeconds[] = {5, 15, 30, 60};

engine::World& W() { return engine::World::Current(); }
AppConfig* Settings() { return AppConfig::Instance(); }
// Falls back to an empty configuration while none is loaded, so callers can read fields without a
// null check and see empty strings.
const ClientConfig& Config() {
  static const ClientConfig empty;
  return AppConfigManager::ClientConfig() ? *AppConfigManager::ClientConfig() : empty;
}
const std::string& Locale() {
  static const std::string none;
  return Settings() ? Settings()->Locale() : none;
}
std::string AppVersion() { return W().app().version; }

// Writes all four fields before reporting, because the collection object keeps its values between
// reports. An argument left out therefore clears what the previous report stored instead of
// sending it again.
void PatchReport(int32_t state, int32_t eventType, const std::string& id = {}, const std::string& url = {},
                 const std::string& extra = {}) {
  auto& c = CollectionManager::PatchCollection();
  c.EventType(eventType);
  c.PatchId(id);
  c.PatchUrl(url);
  c.ExtraParam(extra);
  c.Report(state);
}

std::string F2(double v) { return engine::Format("{0:F2}", v); }

// The whole string must be one decimal number: "12" and "-5" parse, while "", " 5", "12a" and a
// value beyond 64 bits give nullopt.
std::optional<int64_t> ParseI64(std::string_view s) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

const char* ModeName(ResNotifyMode m) {
  switch (m) {
    case ResNotifyMode::Never: return "Never";
    case ResNotifyMode::CarrierDataNetworkOnly: return "CarrierDataNetworkOnly";
    case ResNotifyMode::LocalAreaNetworkOnly: return "LocalAreaNetworkOnly";
    case ResNotifyMode::AnyNetworkType: return "AnyNetworkType";
  }
  // Reached by a value that matches none of the cases above, so the log line still gets a text.
  return "Unknown";
}
const char* TypeName(ResNotifyType t) {
  switch (t) {
    case ResNotifyType::Never: return "Never";
    case ResNotifyType::PackageOnly: return "PackageOnly";
    case ResNotifyType::PatchOnly: return "PatchOnly";
    case ResNotifyType::AnyAssetType: return "AnyAssetType";
  }
  return "Unknown";
}
const char* SegmentErrorName(SegmentedDownloader::ErrorType t) {
  using E = SegmentedDownloader::ErrorType;
  switch (t) {
    case E::ContentRangeError: return "ContentRangeError";
    case E::WriteFileError: return "WriteFileError";
    case E::LowSpeedError: return "LowSpeedError";
    case E::WebRequestError: return "WebRequestError";
    case E::SegmentCRCError: return "SegmentCRCError";
    default: return "Error";
  }
}

}  // namespace

// The limits are exclusive at the lower unit: 1024 bytes still print as bytes and 1025 as KB, and
// exactly 1048576 bytes print as 1024 KB, with MB starting one byte later. Speed labels use the
// same function and append "/s".
std::string FormatSize(int64_t size) {
  if (size > 1048576) return engine::Format("{0:N}MB", static_cast<double>(size) / 1024 / 1024);
  if (size >= 1025) return engine::Format("{0:N}KB", static_cast<double>(size) / 1024);
  return engine::Format("{0:N}B", static_cast<double>(size));
}

// Registers the scene references, texts and tuning values under strings equal to the member names.
// Runtime state such as currentCDN or the progress counters is left out, so a new member that
// needs describing must be added here by hand.
void DefaultStartup::Describe(engine::TypeBuilder<DefaultStartup>& t) {
  t.Field("resUpdate", &DefaultStartup::resUpdate)
      .Field("resSpeedText", &DefaultStartup::resSpeedText)
      .Field("resSizeText", &DefaultStartup::resSizeText)
      .Field("resProgressBar", &DefaultStartup::resProgressBar)
      .Field("obbUpdate", &DefaultStartup::obbUpdate)
      .Field("obbSpeedText", &DefaultStartup::obbSpeedText)
      .Field("obbSizeText", &DefaultStartup::obbSizeText)
      .Field("obbProgressBar", &DefaultStartup::obbProgressBar)
      .Field("obbErrorDialog", &DefaultStartup::obbErrorDialog)
      .Field("obbErrorMsg", &DefaultStartup::obbErrorMsg)
      .Field("appUpdateForceDialog", &DefaultStartup::appUpdateForceDialog)
      .Field("appUpdateOptionalDialog", &DefaultStartup::appUpdateOptionalDialog)
      .Field("bulletin", &DefaultStartup::bulletin)
      .Field("node", &DefaultStartup::node)
      .Field("remoteConfigErrorDialog", &DefaultStartup::remoteConfigErrorDialog)
      .Field("updateErrorDialog", &DefaultStartup::updateErrorDialog)
      .Field("shouldDownloadDialog", &DefaultStartup::shouldDownloadDialog)
      .Field("cdnBtn", &DefaultStartup::cdnBtn)
      .Field("selectNodeDialog", &DefaultStartup::selectNodeDialog)
      .Field("sdkInitErrorDialog", &DefaultStartup::sdkInitErrorDialog)
      .Field("permissionsDialog", &DefaultStartup::permissionsDialog)
      .Field("permissionsDialogWithRetry", &DefaultStartup::permissionsDialogWithRetry)
      .Field("permissionsDialogWithSetting", &DefaultStartup::permissionsDialogWithSetting)
      .Field("goPreStatus", &DefaultStartup::goPreStatus)
      .Field("adBanner", &DefaultStartup::adBanner)
      .Field("msgInfo", &DefaultStartup::msgInfo)
      .Field("sdkInitErrorMsg", &DefaultStartup::sdkInitErrorMsg)
      .Field("updateErrorText", &DefaultStartup::updateErrorText)
      .Field("shouldDownloadText", &DefaultStartup::shouldDownloadText)
      .Field("webview", &DefaultStartup::webview)
      .Field("maxVersionText", &DefaultStartup::maxVersionText)
      .Field("curVersionText", &DefaultStartup::curVersionText)
      .Field("startScene", &DefaultStartup::startScene)
      .Field("autoSwitchCDNOnErrorCount", &DefaultStartup::autoSwitchCDNOnErrorCount)
      .Field("getClientConfigString", &DefaultStartup::getClientConfigString)
      .Field("getClientConfigSuccessString", &DefaultStartup::getClientConfigSuccessString)
      .Field("getClientConfigFailedString", &DefaultStartup::getClientConfigFailedString)
      .Field("checkAppUpdateString", &DefaultStartup::checkAppUpdateString)
      .Field("checkResUpdateString", &DefaultStartup::checkResUpdateString)
      .Field("checkServerListUpdateString", &DefaultStartup::checkServerListUpdateString)
      .Field("loadingGameSceneString", &DefaultStartup::loadingGameSceneString)
      .Field("patchDownloadingString", &DefaultStartup::patchDownloadingString)
      .Field("checkPatchesErrorString", &DefaultStartup::checkPatchesErrorString)
      .Field("crcInvalidString", &DefaultStartup::crcInvalidString)
      .Field("downloadErrorString", &DefaultStartup::downloadErrorString)
      .Field("networkErrorString", &DefaultStartup::networkErrorString)
      .Field("fileWriteErrorString", &DefaultStartup::fileWriteErrorString)
      .Field("shouldDownloadString", &DefaultStartup::shouldDownloadString)
      .Field("shouldDownloadViaCarrierDataNetworkString", &DefaultStartup::shouldDownloadViaCarrierDataNetworkString)
      .Field("shouldDownloadViaLocalAreaNetworkString", &DefaultStartup::shouldDownloadViaLocalAreaNetworkString);
}

// A reference that is unset or whose object is gone is skipped, so a scene may leave out a dialog
// without breaking the stage that opens it.
void DefaultStartup::SetActive(const engine::Ref<engine::SceneObject>& obj, bool on) {
  if (auto* o = obj.get()) o->SetActive(on);
}

void DefaultStartup::ShowMsgInfo(const std::string& info) {
  if (auto* l = msgInfo.get()) l->text = info;
}

void DefaultStartup::ReportStep(int32_t step) {
  CollectionManager::StartupCollection().Report(step);
}

// ---- start ----

void DefaultStartup::OnEnabled() { StartRoutine(WebViewPlacement()); }

void DefaultStartup::OnStarted() {
  // Set before anything else because the callbacks made later (web view, node toggles, scene load)
  // copy this handle and test it, rather than holding a raw pointer to a component that may be
  // destroyed.
  self_ = this;
  AppConfigManager::SetFirstActivationStatus();
  SDKProxyManager::onMsgFromSDKProxy() += Delegate<void(const std::string&)>::Bind(this, &DefaultStartup::OnMsgFromSDKProxy);
  // Remembers that the delegate was added, so OnDestroyed removes it only if OnStarted ran.
  subscribed_ = true;
  CloseSplash();
  StartRoutine(Init());
}

void DefaultStartup::OnDestroyed() {
  AppConfigManager::Deinitialize();
  ServerlistManager::Deinitialize();
  if (subscribed_)
    SDKProxyManager::onMsgFromSDKProxy() -= Delegate<void(const std::string&)>::Bind(this, &DefaultStartup::OnMsgFromSDKProxy);
  // Each listener slot is cleared only while it still points here. If another instance has
  // registered itself in the meantime, its registration stays in place.
  if (AppConfigManager::ClientListener() == this) AppConfigManager::ClientListener() = nullptr;
  if (ServerlistManager::m_ServerListListener() == this) ServerlistManager::m_ServerListListener() = nullptr;
  if (UpdateManager::settings().UpdateListener == this) UpdateManager::settings().UpdateListener = nullptr;
}

void DefaultStartup::CloseSplash() {
  Logger::Log("[DefaultStartup] CloseSplash");
  SDKProxyManager::Send(ProxyEvent::SDK_CLOSE_SPLASH, EmptyEventData{});
}

engine::Routine DefaultStartup::Init() {
  // Permissions come first and hold up everything below, since the routine does not resume until
  // PermissionStep has finished.
  co_await StartRoutine(PermissionStep());
  if (Settings() && Settings()->UseOBB) {
    co_await StartRoutine(ObbStep());
    // The package path is known only after the expansion file step, and it has to be set before
    // ResourceManager::Initialize further down.
    ResourceManager::SetPackagePath(SDKProxyManager::Get("ObbPath"));
  }
  if (Settings()) ResourceDebugHelper::Initialize(Settings()->ResDebugServer, Settings()->ResDebugVFS, Settings()->ResDebugAssets);
  ResourceManager::SetLocale(Locale());
  ResourceManager::Initialize();
  // The updater's locale and paths are filled in before its Initialize call. The download
  // addresses are not known yet; CheckResUpdate adds them once the remote configuration has
  // arrived.
  UpdateManager::settings().Locale = Settings() ? Settings()->PatchLocale() : std::string();
  UpdateManager::settings().HomePath = AppConfigManager::PatchesHomePath();
  UpdateManager::settings().PatchesPath = AppConfigManager::PatchesPath();
  UpdateManager::settings().PackagesPath = AppConfigManager::PackagesPath();
  UpdateManager::settings().PatchesJsonPath = AppConfigManager::PatchesJsonPath();
  UpdateManager::settings().CacheJsonPath = AppConfigManager::PatchesCacheJsonPath();
  UpdateManager::Initialize();
  // Registered before the load starts so that its answer has a receiver. The routine ends after
  // the request, and startup continues in OnLoadRemoteAppCfgSuccess or stops at the dialog of
  // OnLoadRemoteAppCfgFailed.
  AppConfigManager::ClientListener() = this;
  AppConfigManager::ChannelCode() = SDKProxyManager::Get("ChannelCode");
  ShowMsgInfo(getClientConfigString);
  AppConfigManager::LoadRemoteClientConfig();
  SorvikReportUpdateStatus(ProxyEvent::SK_EVENT_OPEN);
}

// Sends each status at most once, and only on the first activation day. The status text itself is
// the preference key, and the mark is flushed before the event goes out, so an app that ends in
// between loses the event rather than sending it twice at the next start.
void DefaultStartup::SorvikReportUpdateStatus(std::string_view status) {
  auto& prefs = W().prefs();
  if (!AppConfigManager::IsFirstActivationDay() || prefs.Int(status, 0) == 1) return;
  prefs.Put(status, 1);
  prefs.Flush();
  SDKProxyManager::Send(ProxyEvent::SDK_SORVIK_TRACK_SELF_DEFINE, SorvikEventData(status));
}

// ---- permissions and expansion file ----

engine::Routine DefaultStartup::PermissionStep() {
  const std::string has = SDKProxyManager::Get("HasRequisiteSelfPermissions");
  Logger::Log("[DefaultStartup] HasRequisiteSelfPermissions:" + (has.empty() ? std::string("(not answered by the SDK)") : has));
  // The exact answer "0" is the one that lets startup go on without asking. Any other answer, an
  // empty one included, leads to the request below.
  if (has == "0") {
    permissionCheckDone = true;
    co_return;
  }
  if (Settings() && Settings()->UseGamePermissionUI) SetActive(permissionsDialog, true);
  else RequestRequisitePermissions();
  // The flag is set by OnMsgFromSDKProxy when the SDK grants the request, or by OnPauseChanged
  // when the player comes back to the app. Until one of them does so, startup stays here.
  co_await engine::Until{[this] { return permissionCheckDone; }};
  // All three are closed because a refusal may have swapped the first dialog for the retry or the
  // settings one before the permission was granted.
  SetActive(permissionsDialog, false);
  SetActive(permissionsDialogWithRetry, false);
  SetActive(permissionsDialogWithSetting, false);
  Logger::Log("[DefaultStartup] WaitForCheckPermissions done!");
}

void DefaultStartup::RequestRequisitePermissions() {
  Logger::Log("[DefaultStartup] doCheckRequisitePermissions");
  SDKProxyManager::Send(ProxyEvent::SDK_CHECK_REQUISITE_PERMISSIONS, EmptyEventData{});
}

void DefaultStartup::OpenPermissionsSetting() {
  Logger::Log("[DefaultStartup] doOpenPermissionSetting");
  SDKProxyManager::Send(ProxyEvent::SDK_OPEN_PERMISSION_SETTING, EmptyEventData{});
}

// Covers a permission granted outside the app, for example in the system settings, where no SDK
// message may follow. On each resume the question is put again until it is answered with "0";
// after that the check is skipped.
void DefaultStartup::OnPauseChanged(bool paused) {
  if (paused || permissionCheckDone) return;
  const std::string has = SDKProxyManager::Get("HasRequisiteSelfPermissions");
  Logger::Log("[DefaultStartup] OnResume, HasRequisiteSelfPermissions:" +
              (has.empty() ? std::string("(not answered by the SDK)") : has));
  if (has == "0") permissionCheckDone = true;
}

void DefaultStartup::Exit() {
  Logger::LogWarning("[DefaultStartup] Quit application...");
  W().app().Quit();
}

engine::Routine DefaultStartup::ObbStep() {
  Logger::Log("[DefaultStartup] doCheckObb");
  SDKProxyManager::Send(ProxyEvent::SDK_CHECK_OBB, EmptyEventData{});
  SetActive(obbUpdate, true);
  // Waiting on a flag rather than on the message itself means an answer that arrives before this
  // line is not lost. The SDK handler sets it when the reported percent is "100".
  co_await engine::Until{[this] { return obbCheckDone; }};
  SetActive(obbUpdate, false);
  Logger::Log("[DefaultStartup] WaitForCheckOBB done!");
}

// Only repeats the request. The ObbStep routine is still waiting on obbCheckDone, so starting it
// again would leave two waits running.
void DefaultStartup::RetryCheckOBB() {
  Logger::Log("[DefaultStartup] RetryCheckOBB doCheckObb");
  SDKProxyManager::Send(ProxyEvent::SDK_CHECK_OBB, EmptyEventData{});
}

void DefaultStartup::OnOBBDownloadProgress(const std::string& curBytesStr, const std::string& totalBytesStr,
                                           const std::string& speedStr) {
  ShowMsgInfo("");
  auto cur = ParseI64(curBytesStr), total = ParseI64(totalBytesStr), speed = ParseI64(speedStr);
  // The sizes arrive as text, and one unreadable number leaves the bar and labels at their last
  // values. This matters because the SDK handler calls this method for every expansion file
  // message, failures included.
  if (!cur || !total || !speed) return;
  const float fraction = Helper::SafeFraction(*cur, *total);
  if (auto* b = obbProgressBar.get()) b->size = fraction;
  if (auto* l = obbSizeText.get())
    l->text = Helper::SafeFormat(patchDownloadingString, std::string("main.obb"), engine::Format("{0:P}", double{fraction}),
                                 FormatSize(*cur) + "/" + FormatSize(*total));
  if (auto* l = obbSpeedText.get()) l->text = FormatSize(*speed) + "/s";
}

// Routes SDK answers by event name. A message that cannot be read, or whose event is none of the
// three handled here, is dropped without effect.
void DefaultStartup::OnMsgFromSDKProxy(const std::string& str) {
  auto msg = sdkjson::Read<ProxyEventObject<SDKCommonResult>>(str);
  if (!msg) return;
  const auto& data = msg->eventData;
  const bool ok = data.code == ProxyEvent::CODE_SUCCESS;
  if (msg->eventName == ProxyEvent::SDK_INIT) {
    if (ok) {
      // A successful SDK start is what opens the version check. On failure the dialog stays up and
      // startup waits for RetryInitSDK.
      CheckBuiltinAppUpdate();
      return;
    }
    SetActive(sdkInitErrorDialog, true);
    if (auto* l = sdkInitErrorMsg.get()) l->text = data.msg;
  } else if (msg->eventName == ProxyEvent::SDK_CHECK_REQUISITE_PERMISSIONS) {
    if (ok) {
      permissionCheckDone = true;
    } else if (Settings() && Settings()->UseGamePermissionUI) {
      SetActive(permissionsDialog, false);
      // With "1" a new request would not be shown to the player, so the dialog leading to the
      // system settings opens. Otherwise the retry dialog does, and exactly one of the two is
      // active.
      const bool never = data.obj.neverNotify == "1";
      SetActive(permissionsDialogWithSetting, never);
      SetActive(permissionsDialogWithRetry, !never);
    } else {
      Logger::LogWarning("[DefaultStartup] UsePermissionUI: false, exit...");
      // Without the game's own permission dialogs there is nothing to offer after a refusal, so
      // the app quits.
      Exit();
    }
  } else if (msg->eventName == ProxyEvent::SDK_CHECK_OBB) {
    OnOBBDownloadProgress(data.obj.currentSize, data.obj.totalSize, data.obj.speed);
    // The percent text doubles as a status: "100" completes the step, a leading minus such as "-1"
    // marks a failure and shows the message, and a value like "42" only moves the progress
    // display.
    if (data.obj.percent == "100") {
      obbCheckDone = true;
    } else if (!data.obj.percent.empty() && data.obj.percent.front() == '-') {
      if (auto* l = obbErrorMsg.get()) l->text = data.msg;
      SetActive(obbErrorDialog, true);
    }
  }
}

// ---- configuration and bulletin ----

void DefaultStartup::OnLoadRemoteAppCfgFailed(std::string) {
  ShowMsgInfo(getClientConfigFailedString);
  // Nothing further is started here. RetryRemoteClientConfig closes this dialog and sends the
  // request again, with this component still registered as listener.
  SetActive(remoteConfigErrorDialog, true);
}

void DefaultStartup::RetryRemoteClientConfig() {
  SetActive(remoteConfigErrorDialog, false);
  AppConfigManager::LoadRemoteClientConfig();
}

void DefaultStartup::OnLoadRemoteAppCfgSuccess() {
  ShowMsgInfo(getClientConfigSuccessString);
  if (AppConfigManager::IsPreStatus()) SetActive(goPreStatus, true);
  ShowADBanner();
  // Startup goes on from the bulletin's end, not from here: OnShowBulletinEnd is the step that
  // calls InitSDK.
  AppConfigManager::ShowBulletin();
}

void DefaultStartup::OnShowBulletin(std::string strUrl) {
  SetActive(bulletin, true);
  Logger::Log("[DefaultStartup] BulletinUrl:" + strUrl);
  auto* v = webview.get();
  // Without a web view nobody could close the bulletin, and InitSDK would not be reached, so the
  // end step runs at once.
  if (!v) {
    OnShowBulletinEnd();
    return;
  }
  PlaceWebView();
  v->SetBackgroundColor({0, 0, 0, 0});
  v->SetOpenLinksExternally(true);
  v->SetBackButtonEnabled(false);
  v->SetZoomEnabled(false);
  v->SetShowToolbar(false);
  v->SetHeaderField("X-QV-Locale", Locale());
  // Handlers of an earlier bulletin are removed first; otherwise each new bulletin would add one
  // more and the view would be shown several times.
  v->onLoadComplete.clear();
  // The view is made visible only once loading has completed, so the player does not watch the
  // page build up. Both the component and its view are checked, as either may be gone by then.
  v->onLoadComplete.push_back([self = self_](bool, int, const std::string&) {
    if (self && self->webview) self->webview->Show(true, 0, 0.4f);
  });
  v->Load(strUrl);
}

void DefaultStartup::OnShowBulletinEnd() {
  SetActive(bulletin, false);
  if (auto* v = webview.get()) {
    // Cleared before the stop so that a load completing late cannot show the view again after it
    // was hidden.
    v->onLoadComplete.clear();
    v->Stop();
    v->Hide(false, 0, 0.4f);
  }
  InitSDK();
}

// Computes the web view's insets from its own rectangle and the root canvas camera. The version
// label serves only as a way to find the canvas above it. If one of these pieces is missing, the
// current insets stay.
void DefaultStartup::PlaceWebView() {
  auto* v = webview.get();
  auto* label = maxVersionText.get();
  if (!v || !label) return;
  auto* canvas = label->owner().GetComponentAbove<engine::Canvas>();
  auto* rect = v->owner().rectTransform();
  if (!canvas || !rect) return;
  auto* cam = canvas->rootCanvas().worldCamera.get();
  if (!cam) return;
  v->SetInsets(InsetsForRect(*rect, *cam, *v));
}

engine::Routine DefaultStartup::WebViewPlacement() {
  // Gives the layout one frame before the canvas is measured for the first time.
  co_await engine::NextFrame{};
  auto rootRect = [this]() -> std::optional<engine::Rect> {
    auto* label = maxVersionText.get();
    auto* canvas = label ? label->owner().GetComponentAbove<engine::Canvas>() : nullptr;
    auto* rect = canvas ? canvas->rootCanvas().owner().rectTransform() : nullptr;
    if (!rect) return std::nullopt;
    return rect->rect();
  };
  auto last = rootRect();
  // Polls the root canvas rectangle each frame and places the view again when it differs, as after
  // a rotation or a window resize. A canvas that appears or vanishes also counts as a change,
  // because nullopt differs from a rectangle. The loop ends with the web view; the first placement
  // is made by OnShowBulletin.
  while (webview) {
    auto now = rootRect();
    if (now != last) {
      last = now;
      PlaceWebView();
    }
    co_await engine::NextFrame{};
  }
}

// ---- SDK and version ----

void DefaultStartup::InitSDK() {
  ReportStep(StartupContants::before_init_sdk);
  SDKSetLanguageEventData lang;
  lang.language = Locale();
  // The language goes out ahead of SDK_INIT, so the SDK has it before it begins its own start.
  SDKProxyManager::Send(ProxyEvent::SDK_SET_LANGUAGE, lang);
  const auto& c = Config();
  // The event carries its switches as text, so each bool becomes "1" or "0".
  auto b = [](bool v) { return std::string(v ? "1" : "0"); };
  SDKInitEventData d;
  d.is_use_https = b(AppConfigManager::IsUseHttps());
  d.is_in_sh_state = b(AppConfigManager::GetIsInReviewState());
  d.is_use_sh_url = b(AppConfigManager::GetIsUseReviewUrl());
  d.isMainLand = b(AppConfigManager::GetIsMainLand());
  d.is_preStatus = b(AppConfigManager::IsPreStatus());
  d.is_showInitView = "1";
  d.twitter_redirect_url = c.twitter_callback_url;
  d.FBPermissions = c.fb_permissions;
  d.customer_email = c.customer_email;
  d.open_third_login = c.open_third_login;
  d.clientConfig = c.content;
  d.qv_sdk_type = c.sdk_type;
  // The answer comes back as an SDK_INIT message in OnMsgFromSDKProxy, which either continues with
  // the version check or opens the error dialog.
  SDKProxyManager::Send(ProxyEvent::SDK_INIT, d);
}

void DefaultStartup::RetryInitSDK() {
  SetActive(sdkInitErrorDialog, false);
  InitSDK();
}

// Reads a range "oldest-newest" and compares the app version with both ends. With "1.2.0-1.5.0",
// app 1.1.9 is forced to update, 1.3.0 gets the optional offer, and 1.5.0 or later gets none. The
// oldest end must be tested first, since a version below it is also below the newest.
DefaultStartup::UpdateType DefaultStartup::CheckUpdateVersion() {
  const std::string& range = Config().update_range;
  const size_t dash = range.find('-');
  // An empty or malformed range skips the check, so a configuration without it does not lock
  // players out.
  if (dash == std::string::npos) {
    Logger::LogWarning("[DefaultStartup] update_range format error, skip update check");
    return UpdateType::None;
  }
  const std::string oldest = range.substr(0, dash);
  const size_t next = range.find('-', dash + 1);
  // Anything after a second dash is ignored: in "1.0-2.0-x" the dashes are at 3 and 7, so three
  // characters, "2.0", are taken.
  const std::string newest = range.substr(dash + 1, next == std::string::npos ? std::string::npos : next - dash - 1);
  if (AppConfigManager::CheckVersion(oldest, AppVersion()) > 0) return UpdateType::Force;
  if (AppConfigManager::CheckVersion(newest, AppVersion()) > 0) return UpdateType::Optional;
  return UpdateType::None;
}

void DefaultStartup::CheckBuiltinAppUpdate() {
  ReportStep(StartupContants::before_app_update);
  ShowMsgInfo(checkAppUpdateString);
  if (Settings() && Settings()->UseAppUpdate) {
    // Both dialogs end the method without starting the patch stage. After the optional one,
    // SkipAppUpdate picks startup up again.
    switch (CheckUpdateVersion()) {
      case UpdateType::Optional: SetActive(appUpdateOptionalDialog, true); return;
      case UpdateType::Force: SetActive(appUpdateForceDialog, true); return;
      case UpdateType::None: break;
    }
  }
  CheckResUpdate();
}

void DefaultStartup::OpenURLForUpdate() { W().app().OpenUrl(Config().app_download_url); }

void DefaultStartup::SkipAppUpdate() {
  SetActive(appUpdateOptionalDialog, false);
  CheckResUpdate();
}

// ---- patch stage ----

std::vector<std::pair<std::string, std::string>> DefaultStartup::ParseCdnList(const std::string& cdnList) {
  // Splits "name$address" entries at commas. "A$x,B$,C" yields the single pair (A, x); "B$" and
  // "C" are logged because they have no address, and empty entries vanish silently. Only the first
  // dollar sign separates, so later ones stay in the address.
  std::vector<std::pair<std::string, std::string>> out;
  size_t start = 0;
  // The bound includes size() itself. The last entry sets comma to size(), start then becomes
  // size() + 1, and the loop ends; an empty list makes one harmless round.
  while (start <= cdnList.size()) {
    size_t comma = cdnList.find(',', start);
    if (comma == std::string::npos) comma = cdnList.size();
    const std::string entry = cdnList.substr(start, comma - start);
    const size_t dollar = entry.find('$');
    if (dollar != std::string::npos && dollar + 1 < entry.size()) out.emplace_back(entry.substr(0, dollar), entry.substr(dollar + 1));
    else if (!entry.empty()) Logger::LogWarning("[DefaultStartup] cdn_list entry without an address: " + entry);
    start = comma + 1;
  }
  return out;
}

std::string DefaultStartup::DisplayName(const std::string& name) {
  std::string out = name;
  // Both words have five letters, so positions do not shift, and the search resumes behind the
  // replacement. "velmo_1.pkg" is shown as "audio_1.pkg". This is for labels and progress logs;
  // reports keep the real name.
  for (size_t at = out.find("velmo"); at != std::string::npos; at = out.find("velmo", at + 5)) out.replace(at, 5, "audio");
  return out;
}

void DefaultStartup::CheckResUpdate() {
  ReportStep(StartupContants::before_res_update);
  ShowMsgInfo(checkResUpdateString);
  // Each way out of the patch stage leads to ServerlistUpdate, so a disabled update or an empty
  // node list still brings the player into the game.
  if (!Settings() || !Settings()->UseResUpdate) {
    ServerlistUpdate();
    return;
  }
  nodes_ = ParseCdnList(Config().cdn_list);
  if (nodes_.empty()) {
    Logger::LogError("[DefaultStartup] ClientConfig cdn_list is empty, skip ResUpdate!");
    ServerlistUpdate();
    return;
  }
  SetActive(resUpdate, true);
  // Has to run before the settings below are filled, because it picks the node and sets
  // currentCDN, which ResCDNUrl is built from.
  BuildCDNDialog();
  // Emptied first so that a second pass through this stage does not append the same addresses
  // again.
  UpdateManager::settings().Domains.clear();
  for (const auto& n : nodes_) UpdateManager::settings().Domains.push_back(AppConfigManager::FixProtocol(n.second));
  UpdateManager::settings().CDNVersion = Config().res_version;
  UpdateManager::settings().PatchesUrl = AppConfigManager::FixProtocol(AppConfigManager::GetCurDomain());
  UpdateManager::settings().ResCDNUrl = AppConfigManager::FixProtocol(currentCDN);
  UpdateManager::settings().ResPath = Config().res_url;
  // Listener and signing key are in place before StartUpdate, whose callbacks drive the rest of
  // this stage.
  UpdateManager::settings().UpdateListener = this;
  UpdateManager::UpdaterInitialize(Settings()->PatchSigningKey);
  UpdateManager::StartUpdate();
}

void DefaultStartup::BuildCDNDialog() {
  const auto count = static_cast<int32_t>(nodes_.size());
  // A random start node spreads players over the list, unless a NodeChooser hook decides. The
  // check below maps any index outside 0 to count - 1 to the first node; the caller has already
  // ruled out an empty list.
  cdnNodeIndex = S().NodeChooser ? S().NodeChooser(count) : W().random().Int(0, count);
  if (cdnNodeIndex < 0 || cdnNodeIndex >= count) cdnNodeIndex = 0;
  widgets::ToggleGroup* group = nullptr;
  if (auto* dialog = selectNodeDialog.get()) group = dialog->GetComponentBelow<widgets::ToggleGroup>(true);
  // Entries of an earlier build are destroyed, so the dialog does not list nodes twice.
  for (auto& e : nodeEntries_)
    if (auto* o = e.get()) engine::Destroy(*o);
  nodeEntries_.clear();
  for (int32_t i = 0; i < count; ++i) {
    // Stands before the checks that skip an entry, so the node address is set even when the scene
    // has no dialog or entry template.
    if (i == cdnNodeIndex) currentCDN = nodes_[static_cast<size_t>(i)].second;
    if (!node || !group) continue;
    auto entry = engine::Instantiate(*node, &group->transform());
    if (!entry) continue;
    if (auto* toggle = entry->GetComponentBelow<widgets::Toggle>(true)) {
      // Set before the listener is added, so marking the initial node does not count as the
      // player's choice.
      toggle->isOn = i == cdnNodeIndex;
      toggle->onValueChanged.AddListener([self = self_, i](bool on) {
        DefaultStartup* s = self.get();
        // Acts only on a toggle switched on while the dialog is visible. NextPatchCDNUrl relies on
        // this: it hides the dialog before it changes the toggles, so an automatic switch does not
        // stop the update a second time.
        if (!on || !s || !s->selectNodeDialog || !s->selectNodeDialog->activeInTree()) return;
        s->cdnNodeIndex = i;
        s->currentCDN = s->nodes_[static_cast<size_t>(i)].second;
        SetActive(s->selectNodeDialog, false);
        PatchReport(PatchCollectionContants::patch_line_switch, PatchCollectionContants::type_event_patch);
        UpdateManager::settings().ResCDNUrl = AppConfigManager::FixProtocol(s->currentCDN);
        // Stopping is how the new address takes effect: OnUpdateStop answers by starting the
        // update again with the changed ResCDNUrl.
        UpdateManager::StopUpdate();
      });
    }
    if (auto* label = entry->GetComponentBelow<widgets::Label>(true)) label->text = nodes_[static_cast<size_t>(i)].first;
    entry->SetActive(true);
    nodeEntries_.push_back(entry);
  }
}

std::string DefaultStartup::NextPatchCDNUrl() {
  const auto count = static_cast<int32_t>(nodes_.size());
  // With no nodes the remainder below would divide by zero, so the current address is returned
  // unchanged.
  if (count == 0) return AppConfigManager::FixProtocol(currentCDN);
  // Walks the list in a circle: with three nodes, index 2 is followed by 0. A single node is
  // simply chosen again.
  cdnNodeIndex = (cdnNodeIndex + 1) % count;
  currentCDN = nodes_[static_cast<size_t>(cdnNodeIndex)].second;
  // Must come before the toggles change, since their handler ignores changes only while the dialog
  // is hidden.
  SetActive(selectNodeDialog, false);
  for (size_t i = 0; i < nodeEntries_.size(); ++i)
    if (auto* e = nodeEntries_[i].get())
      if (auto* toggle = e->GetComponentBelow<widgets::Toggle>(true)) toggle->isOn = static_cast<int32_t>(i) == cdnNodeIndex;
  PatchReport(PatchCollectionContants::patch_line_switch, PatchCollectionContants::type_event_patch);
  return AppConfigManager::FixProtocol(currentCDN);
}

void DefaultStartup::ShowSelectNodeDialog() { SetActive(selectNodeDialog, true); }
void DefaultStartup::HideSelectNodeDialog() { SetActive(selectNodeDialog, false); }

void DefaultStartup::UpdateResDownloadProgress(int32_t type, const std::string& name, int64_t curBytes,
                                               int64_t totalBytes, int64_t speed) {
  ShowMsgInfo("");
  const float fraction = Helper::SafeFraction(curBytes, totalBytes);
  if (auto* b = resProgressBar.get()) b->size = fraction;
  const std::string sizes = FormatSize(curBytes) + "/" + FormatSize(totalBytes);
  const std::string percent = engine::Format("{0:P}", double{fraction});
  if (auto* l = resSizeText.get()) l->text = Helper::SafeFormat(patchDownloadingString, DisplayName(name), percent, sizes);
  if (auto* l = resSpeedText.get()) l->text = FormatSize(speed) + "/s";

  const double now = W().time().realTime();
  // A negative value means nothing was logged yet. Progress may arrive far more often, so the log
  // gets at most one line per second, while the labels above follow each call.
  if (lastProgressLog_ < 0 || now - lastProgressLog_ >= 1.0) {
    lastProgressLog_ = now;
    Logger::Log("[DefaultStartup] Downloading " + DisplayName(name) + " " + percent + " " + sizes + " " +
                FormatSize(speed) + "/s");
  }

  // A new archive starts a new measuring window. Its first call only stores the baseline, because
  // bytes left from an earlier try would otherwise count as speed.
  if (name != lastPatchName) {
    lastPatchName = name;
    lastPatchSize = curBytes;
    resProgressReportTimer = static_cast<float>(now);
    resProgressReportCounter = 0;
    return;
  }
  const double elapsed = now - resProgressReportTimer;
  // Report number 0, 1, 2 waits 5, 15, 30 seconds, and from 3 on the index is held at the last
  // entry, 60. The lower bound keeps a negative counter from becoming a huge index.
  const double interval =
      kPatchReportSeconds[std::min<size_t>(static_cast<size_t>(std::max(resProgressReportCounter, 0)),
                                           std::size(kPatchReportSeconds) - 1)];
  if (elapsed < interval) return;
  // This is the average over the window, not the momentary speed passed in: 5242880 bytes gained
  // in 5 seconds give 1024 KiB per second.
  const double kibPerSecond = elapsed > 0 ? static_cast<double>(curBytes - lastPatchSize) / 1024 / elapsed : 0;
  // Four numbers joined by colons: average speed, percent, KiB received, KiB in total. Continuing
  // the example from a baseline of zero with a 10 MiB archive, the text is
  // "1024.00:50.00:5120.00:10240.00".
  const std::string extra = engine::FormatComposite("{0:F2}:{1:F2}:{2:F2}:{3:F2}",
                                           {engine::Value(static_cast<float>(kibPerSecond)),
                                            engine::Value(fraction * 100),
                                            engine::Value(static_cast<float>(static_cast<double>(curBytes) / 1024)),
                                            engine::Value(static_cast<float>(static_cast<double>(totalBytes) / 1024))});
  PatchReport(PatchCollectionContants::patch_download_status, type, name, {}, extra);
  ReportStep(StartupContants::update_download_patch);
  lastPatchName = name;
  // Moves the baseline to this report, so the next average covers only the bytes that follow.
  lastPatchSize = curBytes;
  resProgressReportTimer = static_cast<float>(now);
  ++resProgressReportCounter;
}

// An empty function tells the updater that no consent is needed. Otherwise the dialog opens and
// the returned function becomes true once GoOnDownload has run.
std::function<bool()> DefaultStartup::OnShouldStartDownload(int64_t packageBytes, int64_t patchBytes) {
  const auto reach = W().app().reachability;
  const int64_t threshold = AppConfigManager::GetResNotifySize();
  const ResNotifyMode mode = AppConfigManager::GetResNotifyMode();
  const ResNotifyType type = AppConfigManager::GetResNotifyType();
  Logger::Log(std::string("[DefaultStartup] ResNotifyMode: ") + ModeName(mode) +
              " NetworkReachability: " + engine::ReachabilityName(reach) + " resNotifyType: " + TypeName(type));
  if (mode == ResNotifyMode::Never || type == ResNotifyType::Never) return {};
  // The two restricted modes ask only on their own kind of network; on any other the download goes
  // ahead without a question.
  if (mode == ResNotifyMode::LocalAreaNetworkOnly && reach != engine::Reachability::ViaLocalAreaNetwork) return {};
  if (mode == ResNotifyMode::CarrierDataNetworkOnly && reach != engine::Reachability::ViaCarrierDataNetwork) return {};
  // Only the bytes the configured type covers count. With 30 MB of packages and 5 MB of patches,
  // AnyAssetType compares 35 MB, PatchOnly 5 MB and PackageOnly 30 MB.
  const int64_t size = type == ResNotifyType::AnyAssetType ? packageBytes + patchBytes
                       : type == ResNotifyType::PatchOnly  ? patchBytes
                       : type == ResNotifyType::PackageOnly ? packageBytes
                                                            : 0;
  // A threshold below 1 switches the question off, and a size equal to the threshold is still let
  // through.
  if (threshold < 1 || size <= threshold) return {};
  // The player already agreed during this screen: no second question.
  if (shouldStartDownload) return {};
  if (auto* l = shouldDownloadText.get()) l->text = Helper::SafeFormat(shouldDownloadString, FormatSize(size));
  SetActive(shouldDownloadDialog, true);
  // Also true once the component is gone, so a waiting updater is not held by a screen that can no
  // longer be answered.
  return [self = self_] { return !self || self->shouldStartDownload; };
}

void DefaultStartup::GoOnDownload() {
  shouldStartDownload = true;
  SetActive(shouldDownloadDialog, false);
}

void DefaultStartup::OnCheckPatches() { ReportStep(StartupContants::update_check_patches); }

void DefaultStartup::OnCheckPatchesError(const std::string& error) {
  // The player sees a fixed text, while the technical error goes only into the report below.
  if (auto* l = updateErrorText.get()) l->text = checkPatchesErrorString;
  SetActive(updateErrorDialog, true);
  PatchReport(PatchCollectionContants::patch_check_failed, PatchCollectionContants::type_event_patch, {}, {}, error);
  ReportStep(StartupContants::update_check_patches_error);
}

void DefaultStartup::OnUpdateLocalResVersion(int32_t version) {
  currAppVersion = AppVersion() + "." + std::to_string(version);
  if (auto* l = curVersionText.get()) l->text = currAppVersion;
}

void DefaultStartup::OnUpdateMaxResVersion(int32_t version) {
  if (auto* l = maxVersionText.get()) l->text = AppVersion() + "." + std::to_string(version);
}

void DefaultStartup::OnPkgStartUpdate() { SorvikReportUpdateStatus(ProxyEvent::SK_UPDATE_EXP_START); }
void DefaultStartup::OnPkgCompleteUpdate() { SorvikReportUpdateStatus(ProxyEvent::SK_UPDATE_EXP_END); }

void DefaultStartup::OnNoPatch() {
  ReportStep(StartupContants::update_no_patch);
  ServerlistUpdate();
}

// Arriving data shows that the download is running again, so the dialog left open by an earlier
// failure is closed without the player's help.
void DefaultStartup::OnPatchReceiveData(const std::string&, int64_t) { SetActive(updateErrorDialog, false); }

void DefaultStartup::OnPatchDownloadStart(const std::string& patch, const std::string& url) {
  // The button for choosing a node appears once a patch download has started.
  if (auto* b = cdnBtn.get()) b->owner().SetActive(true);
  PatchReport(PatchCollectionContants::patch_download_start, PatchCollectionContants::type_event_patch, patch, url);
  SorvikReportUpdateStatus(ProxyEvent::SK_UPDATE_START);
}

void DefaultStartup::OnPatchDownloadFromBreakPoint(const std::string& patch, int64_t startBytes) {
  PatchReport(PatchCollectionContants::patch_breakpoint_start, PatchCollectionContants::type_event_patch, patch, {},
              "StartBytes:" + std::to_string(startBytes));
  ReportStep(StartupContants::update_breakpoint_download);
}

void DefaultStartup::OnPatchDownloadProgress(const std::string& patch, int64_t cur, int64_t total, int64_t speed) {
  UpdateResDownloadProgress(PatchCollectionContants::type_event_patch, patch, cur, total, speed);
}

void DefaultStartup::SwitchNode() {
  // The address is replaced before the start, so the new run begins on the next node.
  UpdateManager::settings().ResCDNUrl = NextPatchCDNUrl();
  UpdateManager::StartUpdate();
}

// ---- download faults ----

void DefaultStartup::NoteDownloadFault(const std::string& archive, std::string kind) {
  // The first fault of an archive creates its entry at zero and raises it to 1. The key is the
  // full download name, so the same archive under another version query is counted separately.
  ++downloadFailures_[archive];
  lastFaultArchive_ = archive;
  lastFaultKind_ = std::move(kind);
}

void DefaultStartup::EndDownloadFaults(const std::string& archive) {
  downloadFailures_.erase(archive);
  // The last fault is forgotten only when it belongs to the archive that just finished; a failure
  // of another one stays available to LastDownloadFault.
  if (archive == lastFaultArchive_) {
    lastFaultArchive_.clear();
    lastFaultKind_.clear();
  }
}

std::string DefaultStartup::LastDownloadFault() const {
  auto it = downloadFailures_.find(lastFaultArchive_);
  // Empty when no fault is on record, which includes the case where the archive that failed last
  // has since been finished.
  if (lastFaultKind_.empty() || it == downloadFailures_.end()) return {};
  // Download names carry the version query ("base.pkg?v=2"); the archive is the part before it.
  // Names come from the patch list: no control characters into the log line.
  std::string name;
  for (char c : lastFaultArchive_.substr(0, lastFaultArchive_.find('?')))
    name += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  // Gives, for example, "LowSpeedError on base.pkg after 2 failed tries", with the singular for a
  // count of 1.
  return lastFaultKind_ + " on " + name + " after " + std::to_string(it->second) +
         (it->second == 1 ? " failed try" : " failed tries");
}

void DefaultStartup::OnPatchDownloadError(const std::string& patch, bool notifyUser, UpdateError error,
                                          const std::string& errorDesc) {
  {
    // The description starts with the kind of a slow download or the answer's status code.
    std::string kind = UpdateErrorName(error);
    if (errorDesc.starts_with("LowSpeedError")) {
      kind = "LowSpeedError";
    } else {
      // Reads the leading digits: "404 Not Found" adds " 404" to the kind, while a text without
      // digits leaves 0 and adds nothing. The limit of four digits keeps the sum far from
      // overflow.
      int code = 0;
      for (size_t i = 0; i < errorDesc.size() && i < 4 && errorDesc[i] >= '0' && errorDesc[i] <= '9'; ++i)
        code = code * 10 + (errorDesc[i] - '0');
      if (code > 0) kind += " " + std::to_string(code);
    }
    NoteDownloadFault(patch, std::move(kind));
  }
  PatchReport(PatchCollectionContants::patch_download_failed, PatchCollectionContants::type_event_patch, patch, {},
              std::string(UpdateErrorName(error)) + " " + errorDesc);
  ReportStep(StartupContants::update_download_error);
  if (notifyUser) {
    if (auto* l = updateErrorText.get())
      l->text = error == UpdateError::NetworkError     ? networkErrorString
                : error == UpdateError::FileWriteError ? fileWriteErrorString
                                                       : downloadErrorString;
    SetActive(updateErrorDialog, true);
    // Switches at once while the dialog is still open; OnPatchReceiveData closes it as soon as the
    // next node delivers.
    SwitchNode();
    return;
  }
  // Errors the player is not told about are counted over all patches together. With a limit of 3
  // the first two return here, and the third resets the counter and moves to the next node. A
  // limit of 1 or less switches on each error.
  if (++currPatchErrorCount < autoSwitchCDNOnErrorCount) return;
  currPatchErrorCount = 0;
  SwitchNode();
}

void DefaultStartup::OnPatchDownloadFinish(const std::string& patch, int64_t size) {
  EndDownloadFaults(patch);
  SetActive(updateErrorDialog, false);
  PatchReport(PatchCollectionContants::patch_download_finsh, PatchCollectionContants::type_event_patch, patch, {},
              F2(static_cast<double>(size) / 1024));
  ReportStep(StartupContants::update_download_success);
}

// Records the fault and opens the dialog, but neither changes the node nor restarts anything. The
// next try comes from RetryUpdate or ResetAndRetryUpdate.
void DefaultStartup::OnPatchCrcInvalid(const std::string& patch, uint32_t crc) {
  NoteDownloadFault(patch, "PatchCrcInvalid");
  if (auto* l = updateErrorText.get()) l->text = DisplayName(patch) + " " + crcInvalidString;
  SetActive(updateErrorDialog, true);
  PatchReport(PatchCollectionContants::patch_check_failed, PatchCollectionContants::type_event_patch, patch, {},
              "PatchCrcInvalid:" + std::to_string(crc));
  ReportStep(StartupContants::update_check_crc_invalid);
}

void DefaultStartup::OnPatchCrcFinish(const std::string& patch) {
  PatchReport(PatchCollectionContants::patch_check_success, PatchCollectionContants::type_event_patch, patch);
  ReportStep(StartupContants::update_check_crc_valid);
}

void DefaultStartup::OnPatchUpdateSuccess(const std::vector<ResPkgPtr>& pathes) {
  ReportStep(StartupContants::update_success);
  SorvikReportUpdateStatus(ProxyEvent::SK_UPDATE_COMPLETE);
  for (const auto& pkg : pathes) {
    // Null entries and those that are not bundle patches are left out of mounting.
    if (!pkg || !pkg->IsBundlePatch()) continue;
    // The fields are filled before the mount, so the failure report and the success report both
    // carry this archive's name and type.
    auto& c = CollectionManager::PatchCollection();
    c.EventType(pkg->IsPackage() ? PatchCollectionContants::type_event_package : PatchCollectionContants::type_event_patch);
    c.PatchId(pkg->Name);
    c.PatchUrl("");
    c.ExtraParam("");
    if (!ResourceManager::Mount(pkg->Path, 0, 0, "")) {
      Logger::LogError("[DefaultStartup] Mount patch failed:" + pkg->Name);
      ReportStep(StartupContants::update_mount_patch_failed);
      c.Report(PatchCollectionContants::patch_mount_failed);
      // One archive that cannot be mounted does not hold up the others, and the server list stage
      // follows in either case.
      continue;
    }
    Logger::Log("[DefaultStartup] Mounted " + pkg->Name);
    // Success is reported only for archives marked new, so those already present do not produce a
    // report at each start.
    if (pkg->IsNew) c.Report(PatchCollectionContants::patch_mount_success);
  }
  ServerlistUpdate();
}

// Completes a manual node change: the toggle handler stored the new address and asked for the
// stop, and this start picks the address up.
void DefaultStartup::OnUpdateStop() {
  ReportStep(StartupContants::update_stop);
  UpdateManager::StartUpdate();
}

void DefaultStartup::RetryUpdate() {
  PatchReport(PatchCollectionContants::patch_download_retry, PatchCollectionContants::type_event_patch);
  ReportStep(StartupContants::update_restart_download_patch);
  SetActive(updateErrorDialog, false);
  UpdateManager::StartUpdate();
}

// Differs from RetryUpdate only in the Reset call, which has to come before the start so that the
// new run begins from the reset updater.
void DefaultStartup::ResetAndRetryUpdate() {
  PatchReport(PatchCollectionContants::patch_download_retry, PatchCollectionContants::type_event_patch);
  ReportStep(StartupContants::update_restart_download_patch);
  SetActive(updateErrorDialog, false);
  UpdateManager::Reset();
  UpdateManager::StartUpdate();
}

void DefaultStartup::OnNodePkgDownloadStart(const std::string& pkg) {
  PatchReport(PatchCollectionContants::patch_download_start, PatchCollectionContants::type_event_package, pkg);
}

void DefaultStartup::OnNodePkgDownloadProgress(const std::string& pkg, int64_t cur, int64_t total, int64_t speed) {
  UpdateResDownloadProgress(PatchCollectionContants::type_event_package, pkg, cur, total, speed);
}

void DefaultStartup::OnNodePkgDownloadError(const std::string& pkg, SegmentedDownloader::ErrorType errorType, int64_t code,
                                            const std::string& error) {
  // Only records and reports; unlike the patch handler it opens no dialog and switches no node. A
  // positive code is appended to the kind, so 503 adds " 503", while 0 adds nothing.
  NoteDownloadFault(pkg, std::string(SegmentedDownloader::ErrorTypeName(errorType)) +
                             (code > 0 ? " " + std::to_string(code) : ""));
  PatchReport(PatchCollectionContants::patch_download_failed, PatchCollectionContants::type_event_package, pkg, {},
              std::string(SegmentErrorName(errorType)) + " " + error);
  ReportStep(StartupContants::update_download_error);
}

void DefaultStartup::OnNodePkgDownloadFinish(const std::string& pkg, int64_t size) {
  EndDownloadFaults(pkg);
  PatchReport(PatchCollectionContants::patch_download_finsh, PatchCollectionContants::type_event_package, pkg, {},
              F2(static_cast<double>(size) / 1024));
  ReportStep(StartupContants::update_download_success);
}

// ---- server list and game scene ----

void DefaultStartup::ServerlistUpdate() {
  ReportStep(StartupContants::before_serverlist_update);
  // The patch panel is closed here because every way out of the patch stage passes through this
  // method.
  SetActive(resUpdate, false);
  ShowMsgInfo(checkServerListUpdateString);
  ServerlistManager::Initialize();
  ServerlistManager::remoteUrl() = AppConfigManager::FixProtocol(AppConfigManager::GetCurDomain());
  // Without a group in the configuration, the channel code read from the SDK in Init is used
  // instead.
  ServerlistManager::group() = Config().serverlist_group.empty() ? AppConfigManager::ChannelCode() : Config().serverlist_group;
  ServerlistManager::version() = Config().server_list_version;
  ServerlistManager::localPath() = AppConfigManager::ServerlistZipPath();
  // Set before the request, since its outcome arrives through one of the three
  // OnDownloadServerlist callbacks. All of them end in UpdateServerlistComplete.
  ServerlistManager::m_ServerListListener() = this;
  ServerlistManager::UpdateServerlist();
}

void DefaultStartup::OnDownloadServerlistSuccess() {
  AppConfigManager::ServerListUpdateSuccess() = true;
  ReportStep(StartupContants::update_serverlist_success);
  UpdateServerlistComplete();
}

void DefaultStartup::OnDownloadServerlistFailed(std::string errorInfo) {
  // A failed download is not fatal: it is logged and reported, the success flag is left untouched,
  // and startup goes on to the scene.
  Logger::LogWarning("[DefaultStartup] Server list update failed: " + errorInfo);
  ReportStep(StartupContants::update_serverlist_error);
  UpdateServerlistComplete();
}

void DefaultStartup::OnDownloadServerlistNoUpdate() {
  ReportStep(StartupContants::update_no_serverlist);
  UpdateServerlistComplete();
}

void DefaultStartup::UpdateServerlistComplete() {
  // The list is mounted while its manager is still initialized; only afterwards is the manager
  // shut down.
  ServerlistManager::MountPath();
  ServerlistManager::Deinitialize();
  EnterGameScene();
}

void DefaultStartup::EnterGameScene() {
  // A load already in progress makes a repeated call do nothing, so the scene is not requested
  // twice.
  if (loadLevelOperation) return;
  ReportStep(StartupContants::wait_for_login_gui);
  ShowMsgInfo(loadingGameSceneString);
  AppConfigManager::CurVersion(currAppVersion);
  // The optional hook runs after the version has been stored and before the scene load begins.
  if (S().onBeforeEnterGame) S().onBeforeEnterGame();
  Logger::Log("[DefaultStartup] Loading the game scene " + startScene);
  std::weak_ptr<LoadLevelOperation>* slot = nullptr;
  (void)slot;
  auto self = self_;
  // The callback goes through the handle because the component may be gone when loading completes.
  // If it is still there, the operation is unloaded before the reference is dropped, which also
  // opens the guard at the top again.
  loadLevelOperation = ResourceManager::LoadLevelAsync(startScene, false, [self](engine::AssetPtr) {
    if (DefaultStartup* s = self.get()) {
      if (s->loadLevelOperation) s->loadLevelOperation->Unload();
      s->loadLevelOperation.reset();
    }
  });
}

void ADBanner::OpenURLForAD() { engine::World::Current().app().OpenUrl(targetUrl); }
// Destroys the object that carries the banner, not just this component.
void ADBanner::CloseADBanner() { engine::Destroy(owner()); }

// The hooks NodeChooser and onBeforeEnterGame live in the startup services rather than in the
// component, so they do not depend on its lifetime.
DefaultStartup::State& DefaultStartup::S() { return CurrentOrWorld<StartupServices>().defaultStartup; }

}  // namespace Tolvane
