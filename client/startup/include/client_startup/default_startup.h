#pragma once
// The controller of the start-up screen: walks the start-up from the closing of the splash to
// the game scene load (permissions, expansion file, services, remote configuration, bulletin,
// SDK initialisation, version check, one patch pass over the CDN nodes, mounting the
// downloaded archives, server list). Each step ends by starting the next service, whose
// listener call starts the step after it; dialogs wait for the player's buttons. Main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client_startup/client_config.h"
#include "client_startup/serverlist_manager.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/type_registry.h"
#include "platform_native/native.h"
#include "platform_widgets/widgets.h"
#include "resources/load_operation.h"
#include "resources/update_manager.h"

namespace Tolvane {

// "{0:N}MB" of size / 1 MiB above 1 MiB, "{0:N}KB" of size / 1024 from 1025 bytes, else "{0:N}B".
std::string FormatSize(int64_t size);

class DefaultStartup : public engine::Component,
                       public IClientConfigListener,
                       public IServerlistListener,
                       public IUpdateListener {
  ENGINE_COMPONENT(DefaultStartup, "Tolvane.DefaultStartup", engine::Component)

 public:
  enum class UpdateType : int32_t { None = 0, Force = 1, Optional = 2 };

  static void Describe(engine::TypeBuilder<DefaultStartup>& t);

  // ---- screen references ----
  engine::Ref<engine::SceneObject> resUpdate;
  engine::Ref<widgets::Label> resSpeedText, resSizeText;
  engine::Ref<widgets::ScrollBar> resProgressBar;
  engine::Ref<engine::SceneObject> obbUpdate;
  engine::Ref<widgets::Label> obbSpeedText, obbSizeText;
  engine::Ref<widgets::ScrollBar> obbProgressBar;
  engine::Ref<engine::SceneObject> obbErrorDialog;
  engine::Ref<widgets::Label> obbErrorMsg;
  engine::Ref<engine::SceneObject> appUpdateForceDialog, appUpdateOptionalDialog, bulletin, node,
      remoteConfigErrorDialog, updateErrorDialog, shouldDownloadDialog;
  engine::Ref<widgets::Button> cdnBtn;
  engine::Ref<engine::SceneObject> selectNodeDialog, sdkInitErrorDialog, permissionsDialog, permissionsDialogWithRetry,
      permissionsDialogWithSetting, goPreStatus, adBanner;
  engine::Ref<widgets::Label> msgInfo, sdkInitErrorMsg, updateErrorText, shouldDownloadText;
  engine::Ref<native::WebView> webview;
  engine::Ref<widgets::Label> maxVersionText, curVersionText;
  std::string startScene;
  int32_t autoSwitchCDNOnErrorCount = 3;

  // ---- texts ----
  std::string getClientConfigString = "正在获取服务器配置...";
  std::string getClientConfigSuccessString = "获取服务器配置成功！";
  std::string getClientConfigFailedString = "获取客户端配置失败！";
  std::string checkAppUpdateString = "正在检测游戏版本更新...";
  std::string checkResUpdateString = "正在检测游戏资源更新...";
  std::string checkServerListUpdateString = "正在更新服务器列表...";
  std::string loadingGameSceneString = "正在加载游戏场景...";
  std::string patchDownloadingString = "更新文件({0})下载中{1}({2})";
  std::string checkPatchesErrorString = "获取补丁描述文件失败！";
  std::string crcInvalidString = "补丁校验失败！";
  std::string downloadErrorString = "补丁下载失败！";
  std::string networkErrorString = "补丁下载失败，请检查您的网络设置！";
  std::string fileWriteErrorString = "补丁下载失败，请检查是否有足够的磁盘空间！";
  std::string shouldDownloadString = "有新资源包（{0}），是否下载？";
  std::string shouldDownloadViaCarrierDataNetworkString = "有新资源包（{0}），是否下载？";
  std::string shouldDownloadViaLocalAreaNetworkString = "有新资源包（{0}），是否下载？";

  // ---- state ----
  float resProgressReportTimer = 0;
  int32_t resProgressReportCounter = 0;
  std::string lastPatchName;
  int64_t lastPatchSize = 0;
  int32_t currPatchErrorCount = 0;
  std::shared_ptr<LoadLevelOperation> loadLevelOperation;
  int32_t cdnNodeIndex = -1;
  std::string currentCDN;
  bool obbCheckDone = false;
  bool permissionCheckDone = false;
  bool shouldStartDownload = false;
  std::string currAppVersion;

  // ---- public operations (dialog buttons and sequence steps) ----
  void InitSDK();
  void RetryInitSDK();
  void RequestRequisitePermissions();
  void OpenPermissionsSetting();
  void Exit();
  void RetryCheckOBB();
  void OnOBBDownloadProgress(const std::string& curBytesStr, const std::string& totalBytesStr,
                             const std::string& speedStr);
  void RetryRemoteClientConfig();
  void CheckBuiltinAppUpdate();
  void OpenURLForUpdate();
  void SkipAppUpdate();
  void CheckResUpdate();
  void ShowSelectNodeDialog();
  void HideSelectNodeDialog();
  void RetryUpdate();
  void ResetAndRetryUpdate();
  void GoOnDownload();
  void ServerlistUpdate();
  UpdateType CheckUpdateVersion();

  // ---- overridable ----
  virtual void EnterGameScene();
  virtual void CloseSplash();
  virtual void UpdateServerlistComplete();
  virtual void ShowADBanner() {}

  // ---- IClientConfigListener ----
  void OnLoadRemoteAppCfgFailed(std::string errorInfo) override;
  void OnLoadRemoteAppCfgSuccess() override;
  void OnShowBulletin(std::string strUrl) override;
  void OnShowBulletinEnd() override;
  // ---- IServerlistListener ----
  void OnDownloadServerlistSuccess() override;
  void OnDownloadServerlistFailed(std::string errorInfo) override;
  void OnDownloadServerlistNoUpdate() override;
  // ---- IUpdateListener ----
  void OnCheckPatches() override;
  void OnCheckPatchesError(const std::string& error) override;
  void OnUpdateLocalResVersion(int32_t version) override;
  void OnUpdateMaxResVersion(int32_t version) override;
  std::function<bool()> OnShouldStartDownload(int64_t packageBytes, int64_t patchBytes) override;
  void OnPkgStartUpdate() override;
  void OnPkgCompleteUpdate() override;
  void OnNoPatch() override;
  void OnPatchReceiveData(const std::string& patch, int64_t size) override;
  void OnPatchDownloadStart(const std::string& patch, const std::string& url) override;
  void OnPatchDownloadFromBreakPoint(const std::string& patch, int64_t startBytes) override;
  void OnPatchDownloadProgress(const std::string& patch, int64_t curBytes, int64_t totalBytes, int64_t speed) override;
  void OnPatchDownloadError(const std::string& patch, bool notifyUser, UpdateError error,
                            const std::string& errorDesc) override;
  void OnPatchDownloadFinish(const std::string& patch, int64_t size) override;
  void OnPatchCrcInvalid(const std::string& patch, uint32_t crc) override;
  void OnPatchCrcFinish(const std::string& patch) override;
  void OnPatchUpdateSuccess(const std::vector<ResPkgPtr>& pathes) override;
  void OnUpdateStop() override;
  // ---- package updater listener ----
  void OnNodePkgDownloadStart(const std::string& pkg) override;
  void OnNodePkgDownloadProgress(const std::string& pkg, int64_t curBytes, int64_t totalBytes, int64_t speed) override;
  void OnNodePkgDownloadError(const std::string& pkg, SegmentedDownloader::ErrorType errorType, int64_t code,
                              const std::string& error) override;
  void OnNodePkgDownloadFinish(const std::string& pkg, int64_t size) override;

  // The last download failure of an archive not yet downloaded since, with how many failed tries
  // that archive has had: "WebRequestError 503 on base.pkg after 4 failed tries"; empty when none.
  std::string LastDownloadFault() const;

  // The node list of the configuration: (label, address), entries without "$" skipped.
  static std::vector<std::pair<std::string, std::string>> ParseCdnList(const std::string& cdnList);
  // "velmo" shown as "audio".
  static std::string DisplayName(const std::string& name);
  const std::vector<std::pair<std::string, std::string>>& nodes() const { return nodes_; }
  // The node entries made by BuildCDNDialog, in list order.
  const std::vector<engine::Ref<engine::SceneObject>>& nodeEntries() const { return nodeEntries_; }

  void BuildCDNDialog();
  std::string NextPatchCDNUrl();
  void UpdateResDownloadProgress(int32_t type, const std::string& name, int64_t curBytes, int64_t totalBytes,
                                 int64_t speed);

 protected:
  void OnEnabled() override;
  void OnStarted() override;
  void OnDestroyed() override;
  void OnPauseChanged(bool paused) override;

 private:
  engine::Routine StartRoutineBody();
  engine::Routine Init();
  engine::Routine PermissionStep();
  engine::Routine ObbStep();
  engine::Routine WebViewPlacement();
  void PlaceWebView();
  void OnMsgFromSDKProxy(const std::string& str);
  void SorvikReportUpdateStatus(std::string_view status);
  void ShowMsgInfo(const std::string& info);
  void ReportStep(int32_t step);
  void SwitchNode();
  static void SetActive(const engine::Ref<engine::SceneObject>& obj, bool on);

  std::vector<std::pair<std::string, std::string>> nodes_;
  std::vector<engine::Ref<engine::SceneObject>> nodeEntries_;
  void NoteDownloadFault(const std::string& archive, std::string kind);
  void EndDownloadFaults(const std::string& archive);

  double lastProgressLog_ = -1;
  std::map<std::string, int32_t> downloadFailures_;  // failed tries by archive, until it arrives
  std::string lastFaultArchive_;
  std::string lastFaultKind_;
  bool subscribed_ = false;
  engine::Ref<DefaultStartup> self_;

 public:
  static std::function<void()>& onBeforeEnterGame() { return S().onBeforeEnterGame; }
  // Tests: the random choice of BuildCDNDialog (else the engine's random).
  static std::function<int32_t(int32_t count)>& NodeChooser() { return S().NodeChooser; }

 public:
  // One client's start-up hooks.
  struct State {
    std::function<void()> onBeforeEnterGame;
    std::function<int32_t(int32_t count)> NodeChooser;
  };

 private:
  static State& S();
};

// The start-up banner; not driven by the controller.
class ADBanner final : public engine::Component {
  ENGINE_COMPONENT(ADBanner, "Tolvane.ADBanner", engine::Component)
 public:
  static void Describe(engine::TypeBuilder<ADBanner>& t) { t.Field("targetUrl", &ADBanner::targetUrl); }
  std::string targetUrl;
  void OpenURLForAD();
  void CloseADBanner();
};

}  // namespace Tolvane
