#pragma once
// The one front to the platform's SDK layer: values read and written by key, and JSON event
// messages both ways (sdk_records.h). On the device the layer is the native proxy; where the
// platform has none, or it does not start, the built-in SimpleSDK serves behind the same
// interface. Answers arrive on `onMsgFromSDKProxy()`: from the native layer through the engine's
// delivery to the object "SDKProxyManager", method "OnMsgFromSDKProxy"; from the built-in SDK
// inside the call that caused them or later on the main thread. Main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "core/delegate.h"
#include "engine/component.h"
#include "engine/ref.h"
#include "engine/scene_object.h"
#include "platform_sdk/android.h"
#include "resources/sdk_records.h"

namespace Tolvane {

// An SDK layer.
class ISDKProxy {
 public:
  virtual ~ISDKProxy() = default;
  // True when this proxy is usable.
  virtual bool InitializeHandler() = 0;
  virtual void FinalizeHandler() = 0;
  virtual std::string Get(const std::string& key) = 0;
  virtual std::string GetWithParam(const std::string& key, const std::string& param) = 0;
  virtual void Set(const std::string& key, const std::string& value) = 0;
  // Hands one JSON message to the layer.
  virtual void Send(const std::string& strJson) = 0;
};

// The native proxy: static calls of the platform classes.
class AndroidSDKProxy final : public ISDKProxy {
 public:
  static constexpr const char* kMainActivityClass = "com.tolvane.core.MainActivity";
  static constexpr const char* kProxyClass = "com.QV.framework.SDKProxyManager";

  bool InitializeHandler() override;
  void FinalizeHandler() override;
  std::string Get(const std::string& key) override;
  std::string GetWithParam(const std::string& key, const std::string& param) override;
  void Set(const std::string& key, const std::string& value) override;
  void Send(const std::string& strJson) override;


 private:
  // Made the first time the probe succeeds; kept for the life of this proxy.
  std::shared_ptr<sdk::AndroidJavaClass> smAndroid;
};

class SDKProxyManager final : public engine::Component {
  ENGINE_COMPONENT(SDKProxyManager, "Tolvane.SDKProxyManager", engine::Component)

 public:
  static constexpr const char* kObjectName = "SDKProxyManager";

  static void Describe(engine::TypeBuilder<SDKProxyManager>& t) {
    t.Method("OnMsgFromSDKProxy", &SDKProxyManager::OnMsgFromSDKProxy);
  }

  // Sets the bridge up once per start: the persistent object, then the native proxy when the
  // platform has one that starts, else the built-in SDK.
  static void Initialize();
  // Destroys the object, drops every subscriber, finalises and forgets the proxy.
  static void Deinitialize();

  // Before Initialize (or after Deinitialize) these log an error and do nothing ("" for Get).
  static std::string Get(std::string_view key);
  static void Set(std::string_view key, std::string_view value);
  static void Send(std::string_view strJson);
  template <class T> static void Send(std::string_view eventName, const T& eventData) {
    Send(sdkjson::Envelope(eventName, eventData));
  }
  // Raises the message on onMsgFromSDKProxy at once, inside this call (the built-in SDK's answers).
  template <class T> static void Receive(std::string_view eventName, const T& eventData) {
    Raise(sdkjson::Envelope(eventName, eventData));
  }
  static void FinalizeHandler();

  // The persistent object; null before Initialize and once destroyed.
  static engine::SceneObject* go() { return S().s_go.get(); }
  static ISDKProxy* proxy() { return S().m_SDKProxy.get(); }

  // Every JSON message from the SDK layer. A message raised while nobody listens is dropped.
  static MulticastDelegate<void(const std::string&)>& onMsgFromSDKProxy() { return S().onMsgFromSDKProxy; }

  // By-name target of the native layer's answers.
  void OnMsgFromSDKProxy(std::string strMsg);

  // One client's bridge.
  struct State {
    engine::Ref<engine::SceneObject> s_go;
    std::shared_ptr<ISDKProxy> m_SDKProxy;
    MulticastDelegate<void(const std::string&)> onMsgFromSDKProxy;
  };

 protected:
  void OnDestroyed() override;

 private:
  static State& S();
  static void Raise(const std::string& json);
  static bool Ready(std::string_view what);
};

}  // namespace Tolvane
