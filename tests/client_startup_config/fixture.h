// The configuration service on a fresh world: settings with three configuration servers, the
// native SDK stand-in recording telemetry, the package file system, and a scripted transport.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/app_config.h"
#include "core/logger.h"
#include "client_startup/app_config_manager.h"
#include "engine_testing/testing.h"
#include "packer_lib/zip_writer.h"
#include "platform_archivedrive/archivedrive.h"
#include "platform_sdk/android.h"
#include "platform_sdk/fake_sdk_proxy.h"
#include "resources/collection_manager.h"
#include "resources/fake_transport.h"
#include "resources/http_client.h"
#include "resources/sdk_proxy_manager.h"
#include "resources/sdk_records.h"

namespace Tolvane::testing {

namespace fs = std::filesystem;

// The key the settings below give: product code, "#", the SDK's project id, "k9z".
inline constexpr const char* kConfigKey = "qv01#3001k9z";

struct RecordingListener : IClientConfigListener {
  std::vector<std::string> calls;
  void OnLoadRemoteAppCfgFailed(std::string errorInfo) override { calls.push_back("failed:" + errorInfo); }
  void OnLoadRemoteAppCfgSuccess() override { calls.push_back("success"); }
  void OnShowBulletin(std::string strUrl) override { calls.push_back("bulletin:" + strUrl); }
  void OnShowBulletinEnd() override { calls.push_back("end"); }
};

class ConfigFixture : public engine::testing::WorldFixture {
 protected:
  std::string version = "1.0.2";
  std::vector<std::string> domains{"cfg0.test", "cfg1.test", "cfg2.test"};
  bool internalStorage = false;
  bool useHttps = false;

  void Configure(engine::World::Options& o) override {
    const fs::path res = dataDir() / "res";
    fs::create_directories(res);
    nlohmann::json fields = {{"SupportedLocales", {"cn", "en"}},
                             {"DomainList", domains},
                             {"UseHttps", useHttps},
                             {"AndroidUseInternalStorage", internalStorage},
                             {"ClientConfigKeySeparator", "#"},
                             {"ClientConfigKeySuffix", "k9z"}};
    std::ofstream(res / "appconfig.data.json") << nlohmann::json{{"type", "Tolvane.AppConfig"}, {"fields", fields}}.dump();
    o.resourcesPath = res;
    o.app.version = version;
  }

  void SetUp() override {
    WorldFixture::SetUp();
    ASSERT_TRUE(ARCHIVEDRIVE_init(""));
    transport = std::make_shared<FakeTransport>();
    HttpClient::SetDefault(HttpClient::Create(transport));
    sdk = std::make_shared<sdk::FakeSdkProxy>();
    sdk->SetValue("ProductCode", "qv01");
    sdk->SetValue("ProjectId", "3001");
    sdk::AndroidPlatform::Install(sdk);
    SDKProxyManager::Initialize();
    AppConfig::Initialize(SDKProxyManager::Get("ProductCode"), "en-US");
    AppConfigManager::Initialize();
    AppConfigManager::ClientListener() = &listener;
    AppConfigManager::ChannelCode() = "gp";
  }
  void TearDown() override {
    AppConfigManager::ClientListener() = nullptr;
    ARCHIVEDRIVE_resetForTests();
    HttpClient::ResetClassState();
    Logger::ResetClassState();
    WorldFixture::TearDown();
  }

  // A package archive holding the given entries, as bytes.
  std::string Archive(const std::vector<std::pair<std::string, std::string>>& entries) {
    const fs::path file = dataDir() / ("archive" + std::to_string(++archives_) + ".pkg");
    packer::ZipWriter zip;
    std::string error;
    EXPECT_TRUE(zip.Open(file, &error)) << error;
    for (const auto& [name, data] : entries) EXPECT_TRUE(zip.Add(name, data, archivedrive::Method::Stored, &error)) << error;
    EXPECT_TRUE(zip.Close(&error)) << error;
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static std::string Scramble(std::string_view text, std::string_view key = kConfigKey) {
    auto out = AppConfigManager::Decrypt(std::vector<uint8_t>(text.begin(), text.end()), key);
    return std::string(out.begin(), out.end());
  }
  // The published archive of a configuration document.
  std::string ConfigArchive(std::string_view json) { return Archive({{"cc.json", Scramble(json)}}); }

  void Serve(const std::string& host, std::string body, int64_t status = 200, int times = -1) {
    FakeTransport::Response r;
    r.status = status;
    r.body = std::move(body);
    transport->Script(host, r, times);
  }
  // Loads and steps until the listener hears the outcome; answers it.
  std::string Load() {
    listener.calls.clear();
    AppConfigManager::LoadRemoteClientConfig();
    EXPECT_TRUE(StepUntil([&] { return !listener.calls.empty(); }, 200));
    return listener.calls.empty() ? std::string() : listener.calls.back();
  }
  // Loads a configuration document from the first server.
  void LoadDocument(std::string_view json) {
    transport->ClearScripts();
    Serve("cfg", ConfigArchive(json));
    ASSERT_EQ(Load(), "success");
  }
  std::vector<std::string> Hosts() { return transport->TakeRequestHosts(); }
  std::vector<nlohmann::json> SentData(std::string_view eventName) const {
    std::vector<nlohmann::json> out;
    for (const auto& text : sdk->Sent()) {
      auto j = nlohmann::json::parse(text, nullptr, false);
      if (j.is_object() && j.value("eventName", "") == eventName) out.push_back(j["eventData"]);
    }
    return out;
  }

  std::shared_ptr<FakeTransport> transport;
  std::shared_ptr<sdk::FakeSdkProxy> sdk;
  RecordingListener listener;

 private:
  int archives_ = 0;
};

}  // namespace Tolvane::testing
