#include "resources/sdk_proxy_manager.h"

#include "core/logger.h"
#include "core/singleton.h"
#include "engine/world.h"
#include "resources/simple_sdk.h"

namespace Tolvane {

ENGINE_RESET_HOOK(&SDKProxyManager::ResetClassState);
ENGINE_RESET_HOOK(&AndroidSDKProxy::ResetClassState);

namespace sdkjson {
std::optional<Json> Parse(std::string_view text) {
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}
}  // namespace sdkjson

// ---- AndroidSDKProxy ----

bool AndroidSDKProxy::InitializeHandler() {
  if (!sdk::AndroidJavaClass(kMainActivityClass).CallStaticBool("hasSDKProxyManager")) return false;
  if (!smAndroid) smAndroid = std::make_shared<sdk::AndroidJavaClass>(kProxyClass);
  return smAndroid->CallStaticBool("InitSDKProxy");
}

void AndroidSDKProxy::FinalizeHandler() {
  if (smAndroid) smAndroid->CallStatic("CloseSDKProxy");
}

std::string AndroidSDKProxy::Get(const std::string& key) {
  return smAndroid ? smAndroid->CallStaticString("GetSDKValue", {key}) : std::string();
}

std::string AndroidSDKProxy::GetWithParam(const std::string& key, const std::string& param) {
  return smAndroid ? smAndroid->CallStaticString("GetSDKValue", {key, param}) : std::string();
}

void AndroidSDKProxy::Set(const std::string& key, const std::string& value) {
  if (smAndroid) smAndroid->CallStatic("SetSDKValue", {key, value});
}

void AndroidSDKProxy::Send(const std::string& strJson) {
  if (smAndroid) smAndroid->CallStatic("SendToSDKProxy", {strJson});
}

// ---- SDKProxyManager ----

void SDKProxyManager::Initialize() {
  if (s_go) return;
  auto& obj = engine::SceneObject::Create(kObjectName);
  obj.AddComponent<SDKProxyManager>();
  s_go = &obj;
  PersistentRoot::Add(&obj);

  auto android = std::make_shared<AndroidSDKProxy>();
  m_SDKProxy = android;
  if (android->InitializeHandler()) return;
  Logger::Log("[SDKProxyManager] No native SDK proxy, using the built-in SDK");
  m_SDKProxy = SimpleSDKConfig::Load();
  m_SDKProxy->InitializeHandler();
}

void SDKProxyManager::Deinitialize() {
  if (auto* obj = s_go.get()) engine::Destroy(*obj);
  s_go = {};
  onMsgFromSDKProxy.Clear();
  if (m_SDKProxy) m_SDKProxy->FinalizeHandler();
  m_SDKProxy.reset();
}

bool SDKProxyManager::Ready(std::string_view what) {
  if (m_SDKProxy) return true;
  Logger::LogError("[SDKProxyManager] " + std::string(what) + " before Initialize");
  return false;
}

std::string SDKProxyManager::Get(std::string_view key) {
  if (!Ready("Get")) return {};
  return m_SDKProxy->Get(std::string(key));
}

void SDKProxyManager::Set(std::string_view key, std::string_view value) {
  if (Ready("Set")) m_SDKProxy->Set(std::string(key), std::string(value));
}

void SDKProxyManager::Send(std::string_view strJson) {
  if (Ready("Send")) m_SDKProxy->Send(std::string(strJson));
}

void SDKProxyManager::FinalizeHandler() {
  if (Ready("FinalizeHandler")) m_SDKProxy->FinalizeHandler();
}

void SDKProxyManager::Raise(const std::string& json) { onMsgFromSDKProxy.Invoke(json); }

void SDKProxyManager::OnMsgFromSDKProxy(std::string strMsg) { Raise(strMsg); }

void SDKProxyManager::OnDestroyed() { onMsgFromSDKProxy.Clear(); }

void SDKProxyManager::ResetClassState() {
  s_go = {};
  m_SDKProxy.reset();
  onMsgFromSDKProxy.Clear();
}

}  // namespace Tolvane
