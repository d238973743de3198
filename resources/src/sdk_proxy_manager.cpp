/*
 * Carries keys, values and JSON messages between the program and an SDK backend held behind one
 * proxy pointer. Initialize tries the Android proxy and falls back to the built-in SDK if that one
 * does not start. Outgoing calls check that a proxy is set before using it, and incoming messages
 * go through Raise to the subscribers.
 */
#include "resources/sdk_proxy_manager.h"

#include "core/logger.h"
#include "core/singleton.h"
#include "core/world_owned.h"
#include "engine/world.h"
#include "resources/resource_services.h"
#include "resources/simple_sdk.h"

namespace Tolvane {

namespace sdkjson {
std::optional<Json> Parse(std::string_view text) {
  // Parsing without exceptions yields a discarded value on bad text. Valid JSON that is not an
  // object, such as [1,2], is turned down as well.
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}
}  // namespace sdkjson

// ---- AndroidSDKProxy ----

bool AndroidSDKProxy::InitializeHandler() {
  if (!sdk::AndroidJavaClass(kMainActivityClass).CallStaticBool("hasSDKProxyManager")) return false;
  // Set only once the activity reports a proxy manager; until then Get answers an empty string,
  // and Set and Send do nothing.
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
  if (S().s_go) return;
  auto& obj = engine::SceneObject::Create(kObjectName);
  obj.AddComponent<SDKProxyManager>();
  S().s_go = &obj;
  PersistentRoot::Add(&obj);

  auto android = std::make_shared<AndroidSDKProxy>();
  S().m_SDKProxy = android;
  // On failure the pointer is replaced, so later calls reach only the built-in SDK.
  if (android->InitializeHandler()) return;
  Logger::Log("[SDKProxyManager] No native SDK proxy, using the built-in SDK");
  S().m_SDKProxy = SimpleSDKConfig::Load();
  S().m_SDKProxy->InitializeHandler();
}

void SDKProxyManager::Deinitialize() {
  if (auto* obj = S().s_go.get()) engine::Destroy(*obj);
  S().s_go = {};
  S().onMsgFromSDKProxy.Clear();
  // The proxy is finalized before its pointer is reset; after that, calls log an error until
  // Initialize runs again.
  if (S().m_SDKProxy) S().m_SDKProxy->FinalizeHandler();
  S().m_SDKProxy.reset();
}

// Guards the forwarding calls: without a proxy they log the call's name and do nothing, and Get
// returns an empty string.
bool SDKProxyManager::Ready(std::string_view what) {
  if (S().m_SDKProxy) return true;
  Logger::LogError("[SDKProxyManager] " + std::string(what) + " before Initialize");
  return false;
}

std::string SDKProxyManager::Get(std::string_view key) {
  if (!Ready("Get")) return {};
  return S().m_SDKProxy->Get(std::string(key));
}

void SDKProxyManager::Set(std::string_view key, std::string_view value) {
  if (Ready("Set")) S().m_SDKProxy->Set(std::string(key), std::string(value));
}

void SDKProxyManager::Send(std::string_view strJson) {
  if (Ready("Send")) S().m_SDKProxy->Send(std::string(strJson));
}

void SDKProxyManager::FinalizeHandler() {
  if (Ready("FinalizeHandler")) S().m_SDKProxy->FinalizeHandler();
}

void SDKProxyManager::Raise(const std::string& json) { S().onMsgFromSDKProxy.Invoke(json); }

void SDKProxyManager::OnMsgFromSDKProxy(std::string strMsg) { Raise(strMsg); }

void SDKProxyManager::OnDestroyed() { S().onMsgFromSDKProxy.Clear(); }

SDKProxyManager::State& SDKProxyManager::S() { return CurrentOrWorld<ResourceServices>().sdkProxy; }

}  // namespace Tolvane
