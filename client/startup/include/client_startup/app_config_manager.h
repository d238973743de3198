#pragma once
// The start-up configuration service: the local directories of downloaded data and the paths
// in them; the remote client configuration fetched from the settings' configuration servers in
// turn, kept for the run; the switches derived from it; the bulletin decision and address; and
// the first-activation records of the installed version. The state belongs to the client's
// start-up services; one hidden persistent object "AppConfigManager" carries the component whose routine loads. Main thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client_startup/client_config.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/type_registry.h"

namespace Tolvane {

class AppConfigManager final : public engine::Component {
  ENGINE_COMPONENT(AppConfigManager, "Tolvane.AppConfigManager", engine::Component)

 public:
  static constexpr const char* kObjectName = "AppConfigManager";
  static constexpr std::string_view clientConfigJsonName = "cc.json";
  static constexpr std::string_view clientConfigPKGName = "cc.pkg";
  static constexpr int32_t kTimeoutSeconds = 15;

  static void Describe(engine::TypeBuilder<AppConfigManager>& t) {
    t.Method("LoadRemoteClientCfg", &AppConfigManager::LoadRemoteClientCfg)
        .Method("DoShowBulletin", &AppConfigManager::DoShowBulletin);
  }

  // The hidden object, the first server again, HTTPS from the settings, the directories.
  static void Initialize();
  // Destroys the hidden object (a load in flight ends); the class-wide state stays.
  static void Deinitialize();
  static void InitHomePath();

  // Paths under the engine's persistent data path, for the installed version and patch locale.
  static std::string PatchesHomePath();
  static std::string PatchesCacheJsonPath();
  static std::string PatchesJsonPath();
  static std::string PatchesPath();
  static std::string PackagesPath();
  static const std::string& GameCacheHomePath() { return S().gameCacheHomePath; }
  static std::string ServerlistZipPath() { return S().gameCacheHomePath + "server_list.pkg"; }
  static std::string ClientConfigZipPath() { return S().gameCacheHomePath + std::string(clientConfigPKGName); }

  static void CurVersion(std::string version) { S().curVersion = std::move(version); }
  static const std::string& GetCurrentVersion() { return S().curVersion; }
  static bool IsUseHttps() { return S().UseHttps; }
  static bool IsServerListUpdateSuccess() { return S().ServerListUpdateSuccess; }
  static bool FirstActivation() { return S().firstActivation; }
  static bool IsFirstActivationDay() { return S().activationDay; }

  // The configuration last parsed in this process; null before.
  static const std::shared_ptr<Tolvane::ClientConfig>& ClientConfig() { return S().clientConfig; }

  // Records the first launch of an installed version (or an update or downgrade).
  static void SetFirstActivationStatus();
  // 1 when version1 is newer, -1 when older; 0 when equal or either is not three numbers.
  static int32_t CheckVersion(std::string_view version1, std::string_view version2);

  // Fetches the configuration from the next server, going on through the list after failures;
  // the listener hears the outcome once.
  static void LoadRemoteClientConfig();
  // The listener hears OnShowBulletin(address) when a bulletin is due, else OnShowBulletinEnd.
  static void ShowBulletin();

  // Derived switches, from the loaded configuration (an empty one before a load).
  static ResNotifyMode GetResNotifyMode();
  static ResNotifyType GetResNotifyType();
  // Bytes; -1 when unset or not a number.
  static int64_t GetResNotifySize();
  static bool GetIsAllowReportStart();
  static bool GetIsAllowReportPatch();
  static bool GetIsAllowReportException();
  static bool GetIsAllowReportPageEvent();
  static bool IsPreStatus();
  static bool GetIsInReviewState();
  static bool GetIsInCommendState();
  static bool GetIsUseReviewUrl();
  static bool GetIsMainLand();

  static std::string GetCurDomain();
  // The address with the scheme of the current choice, whichever it had.
  static std::string FixProtocol(std::string_view strUrl);
  // Exclusive-or of each byte with a byte of the key's UTF-8 encoding; position i takes key
  // byte (i + i / n) mod n for a key of n bytes, so the pattern shifts on every pass over the
  // key. The publishing side scrambles with the same schedule. Empty bytes or key: unchanged.
  static std::vector<uint8_t> Decrypt(const std::vector<uint8_t>& bytes, std::string_view key);
  // The configuration archive's key: product code, separator, SDK "ProjectId", suffix.
  static std::string ConfigKey();

  static int32_t DomainIndex() { return S().domainIndex; }

  // By-name handlers on the hidden object.
  void LoadRemoteClientCfg();
  void DoShowBulletin();

 protected:
  // A load in flight dies with the object (a restart destroys the persistent root).
  void OnDestroyed() override { S().loading = false; }

 private:
  engine::Routine LoadRoutine();
  static std::string NextDomain();
  static std::string BulletinUrl();
  // The configuration text of a downloaded archive; none after an exception line.
  static std::optional<std::string> ReadConfigText(const std::vector<uint8_t>& body);
  static void ApplyReportSwitches();

 public:
  // Borrowed: the listener clears it before it goes.
  static IClientConfigListener*& ClientListener() { return S().ClientListener; }
  static std::string& ChannelCode() { return S().ChannelCode; }
  static bool& UseHttps() { return S().UseHttps; }
  static bool& ServerListUpdateSuccess() { return S().ServerListUpdateSuccess; }

  // One client's configuration service.
  struct State {
    IClientConfigListener* ClientListener = nullptr;
    std::string ChannelCode;
    bool UseHttps = false;
    bool ServerListUpdateSuccess = false;
    engine::Ref<engine::SceneObject> s_object;
    std::shared_ptr<Tolvane::ClientConfig> clientConfig;
    int32_t domainIndex = -1;
    std::string curVersion;
    bool firstActivation = false;
    bool activationDay = false;
    std::string gameCacheHomePath;
    bool loading = false;
  };

 private:
  static State& S();
};

}  // namespace Tolvane
