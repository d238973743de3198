#pragma once
// A native SDK layer for tests: answers the probe and the proxy class's calls, records every
// message the game sends and answers through the engine's delivery of native messages
// (World::PostNativeMessage to "SDKProxyManager"."OnMsgFromSDKProxy"), as the device does.
//
//   auto fake = std::make_shared<sdk::FakeSdkProxy>();
//   sdk::AndroidPlatform::Install(fake);
//   fake->onSend = [&](const std::string& json) { fake->Answer(R"({"eventName":"doInit",...})"); };
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform_sdk/android.h"

namespace sdk {

class FakeSdkProxy final : public NativeLayer {
 public:
  static constexpr const char* kMainActivity = "com.tolvane.core.MainActivity";
  static constexpr const char* kProxyClass = "com.QV.framework.SDKProxyManager";

  bool hasProxy = true;     // answer of MainActivity.hasSDKProxyManager()
  bool initResult = true;   // answer of InitSDKProxy()
  std::string filesDir;     // answer of MainActivity.getFilesDir() (empty: none)
  // Called for every SendToSDKProxy, on the caller's thread, after it is recorded.
  std::function<void(const std::string& json)> onSend;

  engine::Value CallStatic(const std::string& className, const std::string& method,
                           const engine::ValueList& args) override;

  // GetSDKValue answers (key, or key + "\n" + param for the two-argument form).
  void SetValue(const std::string& key, std::string value);
  std::string ValueOf(const std::string& key) const;

  std::vector<std::string> Sent() const;
  int InitCalls() const;
  int CloseCalls() const;

  // Delivers `json` to the game at the next frame; any thread.
  static void Answer(std::string json);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> values_;
  std::vector<std::string> sent_;
  int initCalls_ = 0;
  int closeCalls_ = 0;
};

}  // namespace sdk
