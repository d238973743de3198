// The sample settings load with every field the configuration service and the built-in SDK read.
#include <gtest/gtest.h>

#include "core/app_config.h"
#include "client_startup/app_config_manager.h"
#include "engine_testing/testing.h"
#include "resources/sdk_proxy_manager.h"
#include "resources/simple_sdk.h"

namespace Tolvane {
namespace {

class SampleSettingsTest : public engine::testing::WorldFixture {
 protected:
  void Configure(engine::World::Options& o) override { o.resourcesPath = GC_SAMPLE_RESOURCES; }
};

TEST_F(SampleSettingsTest, LoadWithTheirDevelopmentValues) {
  SDKProxyManager::Initialize();
  EXPECT_EQ(SDKProxyManager::Get("IsSimpleSDK"), "1");
  EXPECT_EQ(SDKProxyManager::Get("ProductCode"), "dev");
  AppConfig::Initialize(SDKProxyManager::Get("ProductCode"), SDKProxyManager::Get("DeviceLanguage"));
  const AppConfig* settings = AppConfig::Instance();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->Locale(), "en");
  EXPECT_EQ(settings->DomainList.size(), 1u);
  EXPECT_FALSE(SimpleSDKObject::MD5Key().empty());
  EXPECT_FALSE(SimpleSDKObject::YCMD5Key().empty());
  EXPECT_EQ(settings->ClientConfigKeySeparator.size(), 1u);
  EXPECT_EQ(settings->ClientConfigKeySuffix.size(), 3u);
  EXPECT_EQ(AppConfigManager::ConfigKey(), "dev-1000dev");
  EXPECT_FALSE(console().Has(engine::Channel::Error, ""));
}

}  // namespace
}  // namespace Tolvane
