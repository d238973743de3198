#include "resources/simple_sdk.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "core/app_config.h"
#include "core/logger.h"
#include "core/singleton.h"
#include "core/time_util.h"
#include "core/world_owned.h"
#include "engine/world.h"
#include "platform_sdk/protected_storage.h"
#include "resources/http_frame_pump.h"
#include "resources/protocol_fix.h"
#include "resources/resource_services.h"
#include "resources/web_request.h"

namespace Tolvane {

namespace sdkutil {

std::string Escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string Md5Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1)
    throw std::runtime_error("MD5 digest failed");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0F];
  }
  return out;
}

std::string WithoutQuery(std::string_view url) {
  const size_t cut = url.find_first_of("?#");
  return std::string(url.substr(0, cut));
}

}  // namespace sdkutil

namespace {

using sdkutil::Escape;
using sdkutil::Md5Hex;
using sdkutil::WithoutQuery;

engine::World& W() { return engine::World::Current(); }
std::string Key(std::string_view name) { return std::string(SimpleSDKObject::PREFS_KEY) + std::string(name); }

SDKCommonResult Result(std::string_view code, std::string msg = {}) {
  SDKCommonResult r;
  r.code = std::string(code);
  r.msg = std::move(msg);
  return r;
}

void AnswerInit(std::string_view code, std::string msg = {}) {
  SDKProxyManager::Receive(ProxyEvent::SDK_INIT, Result(code, std::move(msg)));
}

void LoginFailed(std::string msg) { SDKProxyManager::Receive(ProxyEvent::SDK_LOGIN, Result(ProxyEvent::CODE_ERROR, std::move(msg))); }

void LoginSucceeded(const SDKLoginObject& obj) {
  SDKLoginResultObject r;
  r.code = std::string(ProxyEvent::CODE_SUCCESS);
  r.obj = obj;
  SDKProxyManager::Receive(ProxyEvent::SDK_LOGIN, r);
}

// One GET of the account service, set up as every framework request.
std::shared_ptr<WebRequest> StartGet(const std::string& url) {
  HttpFramePump::Ensure();
  std::shared_ptr<WebRequest> request = WebRequest::Get(url);
  WebRequestUtil::BasicSetup(*request);
  request->SetTimeout(SimpleSDKObject::kTimeoutSeconds);
  request->Send();
  return request;
}

bool Failed(const WebRequest& r) { return r.Result() != WebRequestResult::Success; }

// What a routine waits on for a request. Awaited as a named object: g++ 12 destroys some
// temporaries of a co_await operand twice.
struct RequestDone {
  const std::shared_ptr<WebRequest>& request;
  bool done() const { return request->IsDone(); }
};

template <class T>
std::optional<T> ReadReply(std::string_view body, const char* what) {
  auto out = sdkjson::Read<T>(body);
  if (!out)
    Logger::LogException(std::make_exception_ptr(std::runtime_error(std::string("Unreadable ") + what + " reply")));
  return out;
}

// A login step's answer when the request succeeded with a readable reply of code "0";
// otherwise nothing, with the message the failure reports (empty unless the server gave one).
std::optional<SDKLoginResult> AcceptedLogin(const WebRequest& r, std::string& failure) {
  if (Failed(r)) return std::nullopt;
  auto reply = SDKLoginResult::FromJson(r.Text());
  if (!reply) return std::nullopt;
  if (reply->code != "0") {
    failure = reply->msg;
    return std::nullopt;
  }
  return reply;
}

std::string Settings(std::string AppConfig::*field) {
  const AppConfig* settings = AppConfig::Instance();
  return settings ? settings->*field : std::string();
}

}  // namespace

const char* PCUseSDKTypeName(PCUseSDKType type) {
  switch (type) {
    case PCUseSDKType::PC: return "PC";
    case PCUseSDKType::Android: return "Android";
    case PCUseSDKType::IOS: return "IOS";
  }
  return "";
}

// ---- records ----

void SDKParam::Describe(engine::TypeBuilder<SDKParam>& t) {
  t.Field("channelCode", &SDKParam::channelCode)
      .Field("appID", &SDKParam::appID)
      .Field("appKey", &SDKParam::appKey)
      .Field("platformFlag", &SDKParam::platformFlag)
      .Field("ADCode", &SDKParam::ADCode);
}

std::optional<SDKInitResult> SDKInitResult::FromJson(std::string_view text) {
  return ReadReply<SDKInitResult>(text, "SDKInitResult");
}

std::optional<SDKLoginResult> SDKLoginResult::FromJson(std::string_view text) {
  auto r = ReadReply<SDKLoginResult>(text, "SDKLoginResult");
  if (r) {
    r->obj.pword = r->obj.token;
    r->obj.userId = r->obj.uid;
  }
  return r;
}

// ---- SimpleSDKConfig ----

void SimpleSDKConfig::Describe(engine::TypeBuilder<SimpleSDKConfig>& t) {
  t.Field("ActiveConfigIndex", &SimpleSDKConfig::ActiveConfigIndex).Field("Configs", &SimpleSDKConfig::Configs);
}

void RegisterSimpleSdkTypes(engine::TypeRegistry& registry) { registry.Add<SimpleSDKConfig>(); }

std::shared_ptr<SimpleSDK> SimpleSDKConfig::Load() {
  auto& world = W();
  if (!world.types().Find(StaticType().fullName)) RegisterSimpleSdkTypes(world.types());
  auto asset = world.resources().Load<SimpleSDKConfig>(kAssetName, engine::AssetKind::Data);
  if (!asset) {
    Logger::LogError("[SimpleSDKConfig] Asset simplesdk not found, using a default entry");
    return std::make_shared<SimpleSDK>();
  }
  const int32_t index = asset->ActiveConfigIndex;
  if (index < 0 || static_cast<size_t>(index) >= asset->Configs.size()) {
    Logger::LogError("[SimpleSDKConfig] ActiveConfigIndex " + std::to_string(index) + " outside the " +
                     std::to_string(asset->Configs.size()) + " entries, using a default entry");
    return std::make_shared<SimpleSDK>();
  }
  return std::make_shared<SimpleSDK>(asset->Configs[static_cast<size_t>(index)]);
}

// ---- SimpleSDK ----

void SimpleSDK::Describe(engine::TypeBuilder<SimpleSDK>& t) {
  t.Field("ProductCode", &SimpleSDK::ProductCode)
      .Field("ProductId", &SimpleSDK::ProductId)
      .Field("paramAndroid", &SimpleSDK::paramAndroid)
      .Field("paramIOS", &SimpleSDK::paramIOS)
      .Field("paramPC", &SimpleSDK::paramPC)
      .Field("PCUseParamType", &SimpleSDK::PCUseParamType)
      .Field("domainlist", &SimpleSDK::domainlist)
      .Field("SDKChannelCode", &SimpleSDK::SDKChannelCode)
      .Field("YCDomain", &SimpleSDK::YCDomain);
}

bool SimpleSDK::InitializeHandler() {
  SimpleSDKObject::Initialize(*this);
  return true;
}

void SimpleSDK::FinalizeHandler() { SimpleSDKObject::DeInitialize(); }

std::string SimpleSDK::DeviceLanguage() {
  using L = engine::SystemLanguage;
  switch (W().app().language) {
    case L::Chinese:
    case L::ChineseSimplified: return "zh-Hans";
    case L::ChineseTraditional: return "zh-Hant";
    case L::English: return "en-US";
    case L::French: return "fr-FR";
    case L::German: return "de-DE";
    case L::Japanese: return "ja-JP";
    case L::Korean: return "ko-KR";
    case L::Thai: return "th-TH";
    case L::Vietnamese: return "vi-VN";
    default: return "";
  }
}

std::string SimpleSDK::Get(const std::string& key) {
  const auto& app = W().app();
  if (key == "ProductCode") return ProductCode;
  if (key == "DeviceLanguage") return DeviceLanguage();
  if (key == "ProductId" || key == "ProjectId") return std::to_string(ProductId);
  if (key == "ChannelCode") return paramAndroid.channelCode;
  if (key == "ServerID") return SimpleSDKObject::ServerID();
  if (key == "AdCode") return paramAndroid.ADCode;
  if (key == "PCParamType") return PCUseSDKTypeName(PCUseParamType);
  if (key == "DeviceMac" || key == "DeviceID") return app.deviceId;
  if (key == "DeviceModel") return app.deviceModel;
  if (key == "SystemVersion") return app.operatingSystem;
  if (key == "Passport") return SimpleSDKObject::Passport();
  if (key == "Password") return SimpleSDKObject::Password();
  if (key == "resolution") return std::to_string(app.screenWidth) + "*" + std::to_string(app.screenHeight);
  if (key == "MD5") return SimpleSDKObject::MD5Key();
  if (key == "IsSimpleSDK") return "1";
  if (key == "OmCode") return SimpleSDKObject::UUID();
  if (key == "sendGameAreaData") return SimpleSDKObject::AreaData();
  if (key == "HasSelfPermissions") return "1";
  return {};
}

std::string SimpleSDK::GetWithParam(const std::string&, const std::string&) { return {}; }

void SimpleSDK::Set(const std::string& key, const std::string& value) {
  if (key == "ServerID") SimpleSDKObject::SetServerID(value);
  else if (key == "Passport") SimpleSDKObject::SetPassport(value);
  else if (key == "Password") SimpleSDKObject::SetPassword(value);
}

void SimpleSDK::Send(const std::string& strJson) {
  auto envelope = sdkjson::Read<ProxyEventObject<EmptyEventData>>(strJson);
  if (!envelope) {
    Logger::LogWarning("[SimpleSDK] skip an unreadable message");
    return;
  }
  const std::string& name = envelope->eventName;
  if (name == ProxyEvent::SDK_SET_LANGUAGE || name == ProxyEvent::SDK_CLOSE_SPLASH) return;
  if (name == ProxyEvent::SDK_INIT) return SimpleSDKObject::StartInit(PCUseParamType);
  if (name == ProxyEvent::SDK_UPDATE) return SimpleSDKObject::StartCheckUpdate();
  if (name == ProxyEvent::SDK_LOGIN) return SimpleSDKObject::StartLogin(PCUseParamType);
  if (name == ProxyEvent::SDK_REGISTER) return SimpleSDKObject::StartRegister(PCUseParamType);
  if (name == ProxyEvent::SDK_LOGOUT) return SimpleSDKObject::DoLogout();
  if (name == ProxyEvent::SDK_CHECK_REQUISITE_PERMISSIONS) return SimpleSDKObject::CheckRequisitePermissions();
  if (name == ProxyEvent::SDK_CHECK_OBB) return SimpleSDKObject::CheckOBB();
  if (name == ProxyEvent::SDK_COLLECT_STARTUP || name == ProxyEvent::SDK_COLLECT_PATCH ||
      name == ProxyEvent::SDK_COLLECT_EXCEPTION || name == ProxyEvent::SDK_COLLECT_PAGE ||
      name == ProxyEvent::SDK_COLLECT_FULL)
    return;
  // Tracking has no service here: an expected gap, not a fault.
  if (name == ProxyEvent::SDK_SORVIK_TRACK_SELF_DEFINE) {
    Logger::Log("[SimpleSDK] skip " + name + " (no tracking service)");
    return;
  }
  Logger::LogWarning("[SimpleSDK] skip " + name);
}

// ---- SimpleSDKObject ----

void SimpleSDKObject::Initialize(const SimpleSDK& sdk) {
  S()._SDKParam = sdk.paramAndroid;
  S()._domianlist = sdk.domainlist;
  S()._SDKChannelCode = sdk.SDKChannelCode;
  S()._ycDomain = sdk.YCDomain;
  if (S().s_object) return;
  auto& obj = engine::SceneObject::Create(kObjectName);
  obj.AddComponent<SimpleSDKObject>();
  S().s_object = &obj;
  PersistentRoot::Add(&obj);
}

void SimpleSDKObject::DeInitialize() {
  if (auto* obj = S().s_object.get()) engine::Destroy(*obj);
  S().s_object = {};
  S().m_Instance = nullptr;
}

void SimpleSDKObject::OnStarted() { S().m_Instance = this; }

void SimpleSDKObject::OnDestroyed() {
  if (S().m_Instance == this) S().m_Instance = nullptr;
}

SimpleSDKObject::State& SimpleSDKObject::S() { return CurrentOrWorld<ResourceServices>().simpleSdk; }

// Routines need the component; one made this frame has not started yet but can run them.
SimpleSDKObject* SimpleSDKObject::Runner() {
  if (S().m_Instance) return S().m_Instance;
  if (auto* obj = S().s_object.get())
    if (auto* c = obj->GetComponent<SimpleSDKObject>()) return c;
  Logger::LogError("[SimpleSDKObject] The SDK object is gone; request not sent");
  return nullptr;
}

std::string SimpleSDKObject::UUID() { return W().prefs().String(Key("UUID"), ""); }

void SimpleSDKObject::SetUUID(std::string_view uuid) {
  W().prefs().Put(Key("UUID"), uuid);
  W().prefs().Flush();
}

std::string SimpleSDKObject::Passport() { return W().prefs().String(Key("Passport"), ""); }

void SimpleSDKObject::SetPassport(std::string_view passport) {
  W().prefs().Put(Key("Passport"), passport);
  W().prefs().Flush();
}

std::string SimpleSDKObject::Password() {
  auto& prefs = W().prefs();
  const std::string key = Key("Password");
  if (prefs.Has(key)) {
    // Left in plain preferences by an older install: moved to the protected storage.
    std::string legacy = prefs.String(key, "");
    if (sdk::ProtectedStorage::Put(key, legacy)) {
      prefs.Erase(key);
      prefs.Flush();
    }
    return legacy;
  }
  return sdk::ProtectedStorage::Get(key).value_or("");
}

void SimpleSDKObject::SetPassword(std::string_view password) {
  const std::string key = Key("Password");
  if (!sdk::ProtectedStorage::Put(key, password)) return;
  auto& prefs = W().prefs();
  if (prefs.Has(key)) {
    prefs.Erase(key);
    prefs.Flush();
  }
}

std::string SimpleSDKObject::MD5Key() { return Settings(&AppConfig::AccountSignKey); }
std::string SimpleSDKObject::YCMD5Key() { return Settings(&AppConfig::YCLoginSignKey); }

std::string SimpleSDKObject::AreaData() { return S()._areaData ? sdkjson::Write(*S()._areaData) : std::string(); }

void SimpleSDKObject::StartInit(PCUseSDKType useType) {
  if (useType == PCUseSDKType::PC) return AnswerInit(ProxyEvent::CODE_SUCCESS);
  auto* runner = Runner();
  if (!runner) return AnswerInit(ProxyEvent::CODE_ERROR, "SDK object missing");
  runner->StartRoutine(runner->InitRoutine());
}

void SimpleSDKObject::StartCheckUpdate() {
  SDKProxyManager::Receive(ProxyEvent::SDK_UPDATE, Result(ProxyEvent::CODE_SUCCESS));
}

void SimpleSDKObject::StartLogin(PCUseSDKType useType) {
  if (useType == PCUseSDKType::PC) {
    SDKLoginObject obj;
    obj.pport = Passport();
    obj.pword = Password();
    return LoginSucceeded(obj);
  }
  auto* runner = Runner();
  if (!runner) return LoginFailed("SDK object missing");
  runner->StartRoutine(runner->LoginRoutine(false));
}

void SimpleSDKObject::StartRegister(PCUseSDKType useType) {
  if (useType == PCUseSDKType::PC) return StartLogin(useType);
  auto* runner = Runner();
  if (!runner) return LoginFailed("SDK object missing");
  runner->StartRoutine(runner->LoginRoutine(true));
}

void SimpleSDKObject::DoLogout() {
  SDKProxyManager::Receive(ProxyEvent::SDK_LOGOUT, Result(ProxyEvent::CODE_SUCCESS));
}

void SimpleSDKObject::CheckRequisitePermissions() {
  SDKProxyManager::Receive(ProxyEvent::SDK_CHECK_REQUISITE_PERMISSIONS, Result(ProxyEvent::CODE_SUCCESS));
}

void SimpleSDKObject::CheckOBB() {
  if (auto* runner = Runner()) runner->StartRoutine(runner->ObbRoutine());
}

engine::Routine SimpleSDKObject::InitRoutine() {
  // Each address is tried once per pass, starting after the one used last and wrapping.
  const int32_t count = static_cast<int32_t>(S()._domianlist.size());
  if (count == 0) {
    AnswerInit(ProxyEvent::CODE_ERROR, "No SDK configuration address");
    co_return;
  }
  std::string body;
  std::string lastError;
  bool received = false;
  std::shared_ptr<WebRequest> request;  // outside the loop: locals of a loop body do not live
                                        // safely across a suspension with g++ 12
  for (int32_t tried = 0; tried < count && !received; ++tried) {
    S()._domainIndex = S()._domainIndex < 0 || S()._domainIndex + 1 >= count ? 0 : S()._domainIndex + 1;
    const std::string url = ProtocolFix::Apply(S()._domianlist[static_cast<size_t>(S()._domainIndex)]) + "/version/" +
                            Escape(S()._SDKChannelCode) + "/client/" + Escape(S()._SDKParam.platformFlag) +
                            "/1/clientConf.json?v=" + std::to_string(TimeUtil::GetCurUnixTime());
    Logger::Log("[SimpleSDKObject] SDKConfigUrl : " + WithoutQuery(url));
    request = StartGet(url);
    RequestDone configDone{request};
    co_await configDone;
    if (Failed(*request)) {
      lastError = request->Error();
    } else {
      body = request->Text();
      received = true;
    }
  }
  if (!received) {
    AnswerInit(ProxyEvent::CODE_ERROR, lastError);
    co_return;
  }
  auto config = ReadReply<SDKConfig>(body, "SDKConfig");
  if (!config) {
    AnswerInit(ProxyEvent::CODE_ERROR);
    co_return;
  }
  S()._SDKCfg = *config;

  const std::string t = std::to_string(TimeUtil::GetCurUnixTime());
  const std::string uuid = UUID();
  const std::string sign = Md5Hex(uuid + S()._SDKParam.appID + t + S()._SDKParam.appKey + MD5Key());
  const std::string url = ProtocolFix::Apply(S()._SDKCfg.service_sdk_domain) + "/qv/app/sdk/init.do?uuid=" +
                          Escape(uuid) + "&appid=" + Escape(S()._SDKParam.appID) + "&platformid=" +
                          Escape(S()._SDKParam.channelCode) + "&version=1.0.0&sign=" + sign + "&vtime=" + t;
  Logger::Log("[SimpleSDKObject] SDKInitUrl : " + WithoutQuery(url));
  request = StartGet(url);
  RequestDone initDone{request};
  co_await initDone;
  if (Failed(*request)) {
    AnswerInit(ProxyEvent::CODE_ERROR, request->Error());
    co_return;
  }
  auto reply = SDKInitResult::FromJson(request->Text());
  if (!reply) {
    AnswerInit(ProxyEvent::CODE_ERROR);
    co_return;
  }
  if (reply->code != "0") {
    AnswerInit(ProxyEvent::CODE_ERROR, reply->msg);
    co_return;
  }
  if (!reply->obj.uuid.empty()) SetUUID(reply->obj.uuid);
  if (!reply->obj.areaList.empty()) {
    if (!S()._areaData) S()._areaData.emplace();
    S()._areaData->currAreaId = reply->obj.currAreaId;
    S()._areaData->areaList = reply->obj.areaList;
  }
  AnswerInit(ProxyEvent::CODE_SUCCESS);
}

engine::Routine SimpleSDKObject::LoginRoutine(bool registration) {
  const auto& app = W().app();
  const std::string t = std::to_string(TimeUtil::GetCurUnixTime());
  const std::string uuid = UUID();
  const std::string sign = Md5Hex(uuid + S()._SDKParam.appID + t + S()._SDKParam.appKey + MD5Key());
  std::string url = ProtocolFix::Apply(S()._SDKCfg.service_sdk_domain) +
                    (registration ? "/qv/pp/sdk/register.do?version=1.0.0&uuid=" : "/qv/pp/sdk/login.do?version=1.0.0&uuid=") +
                    Escape(uuid) + "&appid=" + Escape(S()._SDKParam.appID) + "&platformid=" +
                    Escape(S()._SDKParam.channelCode) + "&pp=" + Escape(Passport()) + "&pwd=" + Escape(Password()) +
                    "&mac=" + Escape(app.deviceId) + "&device=" + Escape(app.deviceId) +
                    "&model=" + Escape(app.deviceModel + "|" + app.operatingSystem) + "&sign=" + sign;
  if (registration) url += "&email=&channel=" + Escape(S()._SDKParam.ADCode);
  url += "&vtime=" + t;
  Logger::Log(std::string(registration ? "[SimpleSDKObject] BuildSDKRegisterUrl : "
                                       : "[SimpleSDKObject] BuildSDKLoginUrl : ") +
              WithoutQuery(url));
  auto request = StartGet(url);
  RequestDone accountDone{request};
  co_await accountDone;
  std::string failure;
  auto account = AcceptedLogin(*request, failure);
  if (!account) {
    LoginFailed(failure);
    co_return;
  }

  // The YC login with the account's login object; registration ends here too, as a login.
  const std::string productCode = AppConfig::Instance() ? AppConfig::Instance()->ProductCode() : std::string();
  const std::string& channel = S()._SDKParam.channelCode;
  const std::string& uid = account->obj.uid;
  const std::string& token = account->obj.token;
  const std::string ycSign = Md5Hex(channel + productCode + "v1.0.0" + uid + token + YCMD5Key());
  const std::string ycUrl = ProtocolFix::Apply(S()._ycDomain) + "/rest/" + Escape(channel) + "/v1.0.0/" +
                            Escape(productCode) + "/login.do?pport=" + Escape(uid) + "&pword=" + Escape(token) +
                            "&adId=" + Escape(S()._SDKParam.ADCode) + "&mac=" + Escape(app.deviceId) +
                            "&device=" + Escape(app.deviceId) + "&sysVersion=" + Escape(app.operatingSystem) +
                            "&model=" + Escape(app.deviceModel) + "&screen=&netType=WIFI&sid=&ycVersion=" +
                            Escape("1.0.0") + "&auditState=&sign=" + ycSign;
  auto yc = StartGet(ycUrl);
  RequestDone ycDone{yc};
  co_await ycDone;
  auto login = AcceptedLogin(*yc, failure);
  if (!login) {
    LoginFailed(failure);
    co_return;
  }
  LoginSucceeded(login->obj);
}

engine::Routine SimpleSDKObject::ObbRoutine() {
  for (int32_t percent = 0;; percent += 5) {
    SDKCommonResult r = Result(ProxyEvent::CODE_SUCCESS);
    r.obj.totalSize = "102400000";
    r.obj.currentSize = std::to_string(int64_t{percent} * 1024000);
    r.obj.speed = "1024000";
    r.obj.percent = std::to_string(percent);
    SDKProxyManager::Receive(ProxyEvent::SDK_CHECK_OBB, r);
    if (percent >= 100) co_return;
    co_await engine::NextFrame{};
  }
}

}  // namespace Tolvane
