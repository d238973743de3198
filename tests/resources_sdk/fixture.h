// Shared set-up of the SDK bridge tests: a fresh world, a scripted HTTP transport as the default
// client, and a recorder of every message raised to the bridge's subscribers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/logger.h"
#include "engine/world.h"
#include "engine_testing/testing.h"
#include "platform_sdk/android.h"
#include "platform_sdk/fake_sdk_proxy.h"
#include "resources/fake_transport.h"
#include "resources/http_client.h"
#include "resources/sdk_proxy_manager.h"
#include "resources/sdk_records.h"

namespace Tolvane::testing {

class SdkFixture : public engine::testing::WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    Attach();
  }
  void TearDown() override {
    SDKProxyManager::onMsgFromSDKProxy().Clear();
    HttpClient::ResetClassState();
    Logger::ResetClassState();
    WorldFixture::TearDown();
  }
  // After a Restart the new world needs its transport and recorder again.
  void Attach() {
    transport = std::make_shared<FakeTransport>();
    HttpClient::SetDefault(HttpClient::Create(transport));
    SubscribeRecorder();
  }
  void SubscribeRecorder() {
    SDKProxyManager::onMsgFromSDKProxy() += [this](const std::string& json) { received.push_back(json); };
  }
  std::shared_ptr<sdk::FakeSdkProxy> InstallNative() {
    auto fake = std::make_shared<sdk::FakeSdkProxy>();
    sdk::AndroidPlatform::Install(fake);
    return fake;
  }
  // The answers raised so far for one event, read as common results.
  std::vector<SDKCommonResult> Answers(std::string_view eventName) const {
    std::vector<SDKCommonResult> out;
    for (const auto& json : received) {
      auto e = sdkjson::Read<ProxyEventObject<SDKCommonResult>>(json);
      if (e && e->eventName == eventName) out.push_back(e->eventData);
    }
    return out;
  }

  std::shared_ptr<FakeTransport> transport;
  std::vector<std::string> received;
};

}  // namespace Tolvane::testing
