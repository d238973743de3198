#pragma once
// The built-in SDK that stands in for the native layer when the platform has none: key values
// from its configuration, the device and the preferences; SDK initialisation, login and
// registration done by itself against the account service; the other answered events answered
// at once or simulated. Every answer goes through SDKProxyManager::Receive, so subscribers see
// it as they would the native layer's. Main thread only.
//
// Requests keep the forms the account service speaks (GET with query strings), with every value
// percent-encoded. Addresses are logged without their query, so passwords, tokens, identifiers
// and signatures never reach a log line. The signing keys are settings of the application
// settings asset, read when a request is signed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/type_registry.h"
#include "resources/sdk_proxy_manager.h"
#include "resources/sdk_records.h"

namespace Tolvane {

enum class PCUseSDKType : int32_t { PC = 0, Android = 1, IOS = 2 };
const char* PCUseSDKTypeName(PCUseSDKType type);

struct SDKParam {
  std::string channelCode, appID, appKey, platformFlag, ADCode;
  static void Describe(engine::TypeBuilder<SDKParam>& t);
};

// One entry of the "simplesdk" configuration asset.
class SimpleSDK final : public ISDKProxy {
 public:
  static void Describe(engine::TypeBuilder<SimpleSDK>& t);

  std::string ProductCode;
  int32_t ProductId = 0;
  SDKParam paramAndroid, paramIOS, paramPC;  // the Android set is the one used
  // PC: init and login answered at once, without the account service.
  PCUseSDKType PCUseParamType = PCUseSDKType::PC;
  std::vector<std::string> domainlist;  // SDK configuration service, tried in turn
  std::string SDKChannelCode;
  std::string YCDomain;

  bool InitializeHandler() override;
  void FinalizeHandler() override;
  std::string Get(const std::string& key) override;
  std::string GetWithParam(const std::string& key, const std::string& param) override;
  void Set(const std::string& key, const std::string& value) override;
  void Send(const std::string& strJson) override;

  // Locale tag of the engine's system language ("zh-Hans", "en-US" ...); "" for others.
  static std::string DeviceLanguage();
};

class SimpleSDKConfig final : public engine::DataAsset {
  ENGINE_DATA_ASSET(SimpleSDKConfig, "Tolvane.SimpleSDKConfig", engine::DataAsset)

 public:
  static constexpr const char* kAssetName = "simplesdk";
  static void Describe(engine::TypeBuilder<SimpleSDKConfig>& t);

  int32_t ActiveConfigIndex = 0;
  std::vector<SimpleSDK> Configs;

  // A copy of the active entry of the asset. A missing asset or an index outside the list gives
  // an error line and a default entry (answers at once, no account service).
  static std::shared_ptr<SimpleSDK> Load();
};

// Records read from the account service.
struct SDKConfig {
  std::string service_sdk_domain;
  template <class S, class V> static void VisitFields(S& s, V&& v) { v("service_sdk_domain", s.service_sdk_domain); }
};

struct AreaInfo {
  std::string id, name;
  template <class S, class V> static void VisitFields(S& s, V&& v) {
    v("id", s.id);
    v("name", s.name);
  }
};

struct AreaData {
  std::string currAreaId;
  std::vector<AreaInfo> areaList;
  template <class S, class V> static void VisitFields(S& s, V&& v) {
    v("currAreaId", s.currAreaId);
    v("areaList", s.areaList);
  }
};

struct SDKInitResultObj {
  std::string uuid, omCode, time, currAreaId;
  std::vector<AreaInfo> areaList;
  template <class S, class V> static void VisitFields(S& s, V&& v) {
    v("uuid", s.uuid);
    v("omCode", s.omCode);
    v("time", s.time);
    v("currAreaId", s.currAreaId);
    v("areaList", s.areaList);
  }
};

struct SDKInitResult {
  std::string code = "0";
  std::string msg;
  SDKInitResultObj obj;
  template <class S, class V> static void VisitFields(S& s, V&& v) {
    v("code", s.code);
    v("msg", s.msg);
    v("obj", s.obj);
  }
  static std::optional<SDKInitResult> FromJson(std::string_view text);
};

struct SDKLoginResult {
  std::string code = "0";
  std::string msg;
  SDKLoginObject obj;
  template <class S, class V> static void VisitFields(S& s, V&& v) {
    v("code", s.code);
    v("msg", s.msg);
    v("obj", s.obj);
  }
  // pword becomes the token and userId the uid.
  static std::optional<SDKLoginResult> FromJson(std::string_view text);
};

// The hidden persistent component whose routines do the built-in SDK's HTTP work.
class SimpleSDKObject final : public engine::Component {
  ENGINE_COMPONENT(SimpleSDKObject, "Tolvane.SimpleSDKObject", engine::Component)

 public:
  static constexpr const char* kObjectName = "SimpleSDKObject";
  static constexpr std::string_view PREFS_KEY = "Tolvane.SimpleSDK.";
  static constexpr int32_t kTimeoutSeconds = 15;

  // Makes the persistent object and copies the entry's channel parameters and addresses.
  static void Initialize(const SimpleSDK& sdk);
  static void DeInitialize();

  static void StartInit(PCUseSDKType useType);
  static void StartCheckUpdate();
  static void StartLogin(PCUseSDKType useType);
  static void StartRegister(PCUseSDKType useType);
  static void DoLogout();
  static void CheckRequisitePermissions();
  static void CheckOBB();

  // Stored across runs: passport and UUID in the preferences, the password in the protected
  // credential storage (a password left in the preferences by an older install moves there).
  static std::string UUID();
  static void SetUUID(std::string_view uuid);
  static std::string Passport();
  static void SetPassport(std::string_view passport);
  static std::string Password();
  static void SetPassword(std::string_view password);

  static const std::string& ServerID() { return S()._serverId; }
  static void SetServerID(std::string id) { S()._serverId = std::move(id); }
  static const SDKParam& ChannelParam() { return S()._SDKParam; }
  static const std::vector<std::string>& DomainList() { return S()._domianlist; }
  static const std::string& SDKChannelCode() { return S()._SDKChannelCode; }
  static std::string MD5Key();    // the settings' account-service signing key
  static std::string YCMD5Key();  // the settings' YC login signing key
  static const std::string& YCDomain() { return S()._ycDomain; }
  static const std::string& PlatformFlag() { return S()._SDKParam.platformFlag; }
  // {"currAreaId", "areaList": [{"id", "name"}]} of the last init that delivered areas; "" before.
  static std::string AreaData();

  static SimpleSDKObject* Instance() { return S().m_Instance; }
  static int32_t DomainIndex() { return S()._domainIndex; }

  // One client's built-in SDK.
  struct State {
    engine::Ref<engine::SceneObject> s_object;
    SimpleSDKObject* m_Instance = nullptr;
    int32_t _domainIndex = -1;
    SDKConfig _SDKCfg;
    std::optional<Tolvane::AreaData> _areaData;
    std::string _ycDomain;
    SDKParam _SDKParam;
    std::vector<std::string> _domianlist;
    std::string _SDKChannelCode;
    std::string _serverId;
  };

 protected:
  void OnStarted() override;
  void OnDestroyed() override;

 private:
  engine::Routine InitRoutine();
  engine::Routine LoginRoutine(bool registration);
  engine::Routine ObbRoutine();
  // The component the routines run on; null (and an error) when the object is gone.
  static SimpleSDKObject* Runner();

  static State& S();
};

namespace sdkutil {
// Percent-encoding of a URI data string: every byte but A-Z a-z 0-9 - _ . ~ as %XX.
std::string Escape(std::string_view text);
// MD5 of the bytes as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view text);
// The address without its query (and fragment), for log lines.
std::string WithoutQuery(std::string_view url);
}  // namespace sdkutil

void RegisterSimpleSdkTypes(engine::TypeRegistry& registry);

}  // namespace Tolvane
