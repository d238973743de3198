// The built-in SDK against a scripted account service: exact request forms and signatures,
// what the replies change, and what never reaches a log line.
#include <filesystem>
#include <fstream>

#include "core/app_config.h"
#include "fixture.h"
#include "resources/simple_sdk.h"

namespace Tolvane::testing {
namespace {

namespace fs = std::filesystem;

// Sends init, login and registration events against canned HTTP replies and compares the URLs
// requested, the answers and the log. Configure writes the asset files, SetUp starts the proxy and
// scripts the config reply that names acct.test as the service host, and Run sends one event and
// steps the world until its answer arrives. Each test runs an init first, which fetches that
// config; a successful login then takes two requests, one to the account service and one to
// yc.test. The clock stands still, so this constant can serve as the expected vtime.
constexpr const char* kT = "1704067200000";  // the fixed clock, in Unix milliseconds

class AccountTest : public SdkFixture {
 protected:
  // The values written here return in the expected URLs: "gp" as platformid, "app7" as appid,
  // "ad9" as adId and channel, "qv01" in the yc.test path and "ch" in the config path. Change one
  // and the expected strings, signatures included, may have to follow. Each temporary stream
  // closes at the end of its statement, so both files are complete before the path is handed to
  // the world.
  void Configure(engine::World::Options& o) override {
    const fs::path res = dataDir() / "res";
    fs::create_directories(res);
    std::ofstream(res / "simplesdk.data.json") << R"({"type":"Tolvane.SimpleSDKConfig","fields":{
      "Configs": [{"ProductCode": "qv01", "ProductId": 3001, "PCUseParamType": 1,
        "paramAndroid": {"channelCode": "gp", "appID": "app7", "appKey": "ak", "platformFlag": "android", "ADCode": "ad9"},
        "domainlist": ["conf.test"], "SDKChannelCode": "ch", "YCDomain": "https://yc.test"}]}})";
    std::ofstream(res / "appconfig.data.json") << R"({"type":"Tolvane.AppConfig","fields":{
      "SupportedLocales": ["cn", "en"], "AccountSignKey": "acct-key", "YCLoginSignKey": "yc-key"}})";
    o.resourcesPath = res;
  }
  void SetUp() override {
    SdkFixture::SetUp();
    // Stepping frames must not move the time, or vtime would depend on how many frames a request
    // took.
    clock().followFrames = false;
    SDKProxyManager::Initialize();
    // Needs the proxy manager initialized first, because the product code is read from it.
    AppConfig::Initialize(SDKProxyManager::Get("ProductCode"), "en-US");
    // The space is deliberate input for the encoder: the init URL must carry it as U%201.
    world().prefs().Put("Tolvane.SimpleSDK.UUID", "U 1");
    Script("conf.test/version/ch/client/android/1/clientConf.json", R"({"service_sdk_domain":"acct.test"})");
  }
  // A reply applies to URLs containing urlPart. With the default of -1 it serves repeatedly; tests
  // pass 1 where the next request to the same address should get a different reply.
  void Script(const std::string& urlPart, std::string body, int times = -1, int64_t status = 200) {
    FakeTransport::Response r;
    r.status = status;
    r.body = std::move(body);
    transport->Script(urlPart, r, times);
  }
  // Sends the event and steps until `answerName` is answered.
  std::string Run(std::string_view eventName, std::string_view answerName) {
    // Both records are emptied before sending. An answer left from an earlier run would end the
    // wait at once, and Urls() would mix the requests of two runs.
    received.clear();
    transport->ClearRequests();
    SDKProxyManager::Send(eventName, EmptyEventData{});
    EXPECT_TRUE(StepUntil([&] { return !Answers(answerName).empty(); }, 60)) << eventName;
    // This is the last message received, whatever its name, or an empty string if none came.
    return received.empty() ? std::string() : received.back();
  }
  std::vector<std::string> Urls() const {
    std::vector<std::string> out;
    for (const auto& r : transport->Requests()) out.push_back(r.url);
    return out;
  }
};

TEST_F(AccountTest, InitSignsTheRequestAndKeepsUuidAndAreas) {
  Script("acct.test/qv/app/sdk/init.do",
         R"({"code":"0","msg":"","obj":{"uuid":"U-2","currAreaId":"9","areaList":[{"id":"9","name":"East"}]}})", 1);
  Run(ProxyEvent::SDK_INIT, ProxyEvent::SDK_INIT);
  EXPECT_EQ(Answers(ProxyEvent::SDK_INIT).at(0).code, "100");
  // The first request fetches the client config, the second is the init call on the host found
  // there.
  ASSERT_EQ(Urls().size(), 2u);
  EXPECT_EQ(Urls()[1], std::string("http://acct.test/qv/app/sdk/init.do?uuid=U%201&appid=app7&platformid=gp"
                                   "&version=1.0.0&sign=7d69535a6dc26f5f87ad9025e9499df2&vtime=") + kT);
  EXPECT_EQ(transport->Requests()[1].timeoutSeconds, 15);
  EXPECT_EQ(SDKProxyManager::Get("OmCode"), "U-2");
  // The stored area data is the reply's obj without its uuid, which is kept separately under
  // OmCode.
  const std::string areas = R"({"currAreaId":"9","areaList":[{"id":"9","name":"East"}]})";
  EXPECT_EQ(SDKProxyManager::Get("sendGameAreaData"), areas);
  EXPECT_TRUE(console().Has("[SimpleSDKObject] SDKInitUrl : http://acct.test/qv/app/sdk/init.do"));

  // An empty uuid and no areas keep what is stored.
  Script("acct.test/qv/app/sdk/init.do", R"({"code":"0","obj":{"uuid":""}})", 1);
  Run(ProxyEvent::SDK_INIT, ProxyEvent::SDK_INIT);
  EXPECT_EQ(Answers(ProxyEvent::SDK_INIT).at(0).code, "100");
  // The reply's empty uuid must not overwrite "U-2", although the init itself succeeds with code
  // 100.
  EXPECT_EQ(SDKProxyManager::Get("OmCode"), "U-2");
  EXPECT_EQ(SDKProxyManager::Get("sendGameAreaData"), areas);

  // A refusal carries the service's text; an unreadable body an empty one.
  Script("acct.test/qv/app/sdk/init.do", R"({"code":"7","msg":"app disabled"})", 1);
  Run(ProxyEvent::SDK_INIT, ProxyEvent::SDK_INIT);
  EXPECT_EQ(Answers(ProxyEvent::SDK_INIT).at(0).code, "101");
  EXPECT_EQ(Answers(ProxyEvent::SDK_INIT).at(0).msg, "app disabled");
  Script("acct.test/qv/app/sdk/init.do", "<html>", 1);
  Run(ProxyEvent::SDK_INIT, ProxyEvent::SDK_INIT);
  EXPECT_EQ(Answers(ProxyEvent::SDK_INIT).at(0).code, "101");
  EXPECT_EQ(Answers(ProxyEvent::SDK_INIT).at(0).msg, "");
  // The count covers all four runs, so the refusal with code 7 cannot have logged an exception in
  // addition to the unreadable body.
  EXPECT_EQ(console().Count(engine::Channel::Exception), 1);
}

TEST_F(AccountTest, LoginAndRegistrationEncodeEveryValueAndEndWithALoginAnswer) {
  Script("acct.test/qv/app/sdk/init.do", R"({"code":"0","obj":{"uuid":"U-2"}})");
  // Stores "U-2", which both requests below then send as their uuid.
  Run(ProxyEvent::SDK_INIT, ProxyEvent::SDK_INIT);
  SDKProxyManager::Set("Passport", "player@example.com");
  SDKProxyManager::Set("Password", "p&ss word");
  // The prefix matches login.do as well as register.do, so both rounds of the loop get this reply.
  // Its uid and token go into the second request as pport=u77 and pword=tok%2F1, and the token
  // returned by that one, tok2, is what the final answer carries.
  Script("acct.test/qv/pp/sdk/", R"({"code":"0","obj":{"uid":"u77","token":"tok/1"}})");
  Script("yc.test/rest/", R"({"code":"0","obj":{"uid":"u77","token":"tok2","passport":"pp"}})");

  // One value serves both requests: register.do adds email and channel without changing the
  // signature.
  const std::string signed_ = "&sign=00c9bb65f334b5640d1df93249de1205";
  // The configured "https://" gives way to the scheme of the current choice (HTTPS off).
  const std::string yc = "http://yc.test/rest/gp/v1.0.0/qv01/login.do?pport=u77&pword=tok%2F1&adId=ad9"
                         "&mac=headless-0000&device=headless-0000&sysVersion=Linux&model=headless&screen="
                         "&netType=WIFI&sid=&ycVersion=1.0.0&auditState=&sign=35719b83bccc51490189b8afb700ab32";
  // Raw, the "&" in "p&ss word" would end the pwd parameter after "p"; encoded, the password
  // arrives whole as p%26ss%20word. The "|" joining model and system becomes %7C for the same kind
  // of reason.
  const std::string query = "uuid=U-2&appid=app7&platformid=gp&pp=player%40example.com&pwd=p%26ss%20word"
                            "&mac=headless-0000&device=headless-0000&model=headless%7CLinux";

  for (bool registration : {false, true}) {
    // Registration is awaited under the login event's name, since a successful one logs the player
    // in and sends no answer of its own.
    const std::string answer = Run(registration ? ProxyEvent::SDK_REGISTER : ProxyEvent::SDK_LOGIN, ProxyEvent::SDK_LOGIN);
    EXPECT_TRUE(Answers(ProxyEvent::SDK_REGISTER).empty());
    auto login = sdkjson::Read<ProxyEventObject<SDKLoginResultObject>>(answer);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->eventData.code, "100");
    EXPECT_EQ(login->eventData.obj.pword, "tok2");
    EXPECT_EQ(login->eventData.obj.userId, "u77");
    EXPECT_EQ(login->eventData.obj.passport, "pp");
    const std::string first =
        registration ? "http://acct.test/qv/pp/sdk/register.do?version=1.0.0&" + query + signed_ + "&email=&channel=ad9&vtime=" + kT
                     : "http://acct.test/qv/pp/sdk/login.do?version=1.0.0&" + query + signed_ + "&vtime=" + kT;
    // Comparing the whole list fixes the order and shows that the config is not fetched again
    // after init.
    EXPECT_EQ(Urls(), (std::vector<std::string>{first, yc})) << registration;
  }
  EXPECT_TRUE(console().Has("[SimpleSDKObject] BuildSDKLoginUrl : http://acct.test/qv/pp/sdk/login.do"));
  EXPECT_TRUE(console().Has("[SimpleSDKObject] BuildSDKRegisterUrl : http://acct.test/qv/pp/sdk/register.do"));
  // No password, token, identifier or signature in any log line.
  for (const auto& entry : console().entries())
    for (const char* secret : {"p&ss", "p%26ss", "tok", "sign=", "U-2", "player", "acct-key", "yc-key"})
      EXPECT_EQ(entry.text.find(secret), std::string::npos) << entry.text;
}

TEST_F(AccountTest, LoginFailuresAnswerWithTheServiceText) {
  Script("acct.test/qv/app/sdk/init.do", R"({"code":"0","obj":{}})");
  Run(ProxyEvent::SDK_INIT, ProxyEvent::SDK_INIT);

  Script("acct.test/qv/pp/sdk/login.do", R"({"code":"3","msg":"wrong password"})", 1);
  Run(ProxyEvent::SDK_LOGIN, ProxyEvent::SDK_LOGIN);
  EXPECT_EQ(Answers(ProxyEvent::SDK_LOGIN).at(0).code, "101");
  EXPECT_EQ(Answers(ProxyEvent::SDK_LOGIN).at(0).msg, "wrong password");
  // A refused first step ends the login there, so yc.test is not asked.
  EXPECT_EQ(Urls().size(), 1u);

  // Left in place for both remaining runs, so that only the second step decides how they end.
  Script("acct.test/qv/pp/sdk/login.do", R"({"code":"0","obj":{"uid":"u","token":"t"}})");
  Script("yc.test", "oops", 1, 500);
  Run(ProxyEvent::SDK_LOGIN, ProxyEvent::SDK_LOGIN);
  EXPECT_EQ(Answers(ProxyEvent::SDK_LOGIN).at(0).code, "101");
  // The body "oops" holds no service text to pass on, so the answer fails with an empty message.
  EXPECT_EQ(Answers(ProxyEvent::SDK_LOGIN).at(0).msg, "");

  Script("yc.test", R"({"code":"9","msg":"yc says no"})", 1);
  Run(ProxyEvent::SDK_LOGIN, ProxyEvent::SDK_LOGIN);
  // A refusal from the second service reaches the caller with that service's own text.
  EXPECT_EQ(Answers(ProxyEvent::SDK_LOGIN).at(0).msg, "yc says no");
}

}  // namespace
}  // namespace Tolvane::testing
