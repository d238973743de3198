// The built-in SDK: key values, answers given at once, the simulated expansion file, stored
// credentials, and the configuration-address rotation.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/application.h"
#include "fixture.h"
#include "platform_sdk/protected_storage.h"
#include "resources/simple_sdk.h"

namespace Tolvane::testing {
namespace {

namespace fs = std::filesystem;

// Writes the "simplesdk" asset into the built-in resources before the world loads anything.
class SimpleSdkTest : public SdkFixture {
 protected:
  // Runs the built-in SDK, which serves when no native layer is installed, from an asset written
  // to disk before the world starts. With PCUseParamType 0 events are answered locally, without
  // HTTP. With 1 an init first fetches a configuration from the listed addresses in turn, then
  // calls the account service named in it, all through the scripted transport. Derived fixtures
  // choose the mode by changing these two strings before the base SetUp, because Configure writes
  // them into the asset.
  std::string paramType = "0";
  // JSON text, placed in the asset as it stands. It must be a valid array, or the whole asset
  // becomes unreadable.
  std::string domains = R"(["a.test", "b.test", "c.test"])";

  void Configure(engine::World::Options& o) override {
    const fs::path res = dataDir() / "res";
    // Opening an output file does not create its directory, so this has to come first.
    fs::create_directories(res);
    // The stream is a temporary: it closes at the end of the statement, so the file is complete
    // before anything loads it. ActiveConfigIndex counts from 0, so 1 selects the second entry,
    // and "unused" would show up if the index were ignored.
    std::ofstream(res / "simplesdk.data.json") << R"({"type":"Tolvane.SimpleSDKConfig","fields":{
      "ActiveConfigIndex": 1,
      "Configs": [
        {"ProductCode": "unused"},
        {"ProductCode": "qv01", "ProductId": 3001, "PCUseParamType": )" + paramType + R"(,
         "paramAndroid": {"channelCode": "gp", "appID": "app7", "appKey": "ak", "platformFlag": "android", "ADCode": "ad9"},
         "domainlist": )" + domains + R"(, "SDKChannelCode": "ch", "YCDomain": "yc.test"}]}})";
    o.resourcesPath = res;
    // Reported by the "resolution" key as "1920*1080".
    o.app.screenWidth = 1920;
    o.app.screenHeight = 1080;
  }

  // A failed assertion here returns from Start only; the calling test carries on.
  void Start() {
    SDKProxyManager::Initialize();
    ASSERT_EQ(SDKProxyManager::Get("IsSimpleSDK"), "1");
  }
  void SendEvent(std::string_view name) { SDKProxyManager::Send(name, EmptyEventData{}); }
};

class PcModeTest : public SimpleSdkTest {};

TEST_F(PcModeTest, AnswersAtOnceWithoutTheAccountService) {
  Start();
  SDKProxyManager::Set("Passport", "player@example.com");
  SDKProxyManager::Set("Password", "s3cret pass");
  for (auto name : {ProxyEvent::SDK_INIT, ProxyEvent::SDK_UPDATE, ProxyEvent::SDK_LOGOUT,
                    ProxyEvent::SDK_CHECK_REQUISITE_PERMISSIONS}) {
    // Cleared for each event so that exactly one answer can be counted. No Step runs in between,
    // so the answer must come from inside Send.
    received.clear();
    SendEvent(name);
    auto answers = Answers(name);
    ASSERT_EQ(answers.size(), 1u) << name;
    EXPECT_EQ(answers[0].code, "100") << name;
  }
  received.clear();
  // A register request is answered as a login: the one message is named doLogin and carries the
  // stored account name and password, and nothing arrives under the register name.
  SendEvent(ProxyEvent::SDK_REGISTER);
  ASSERT_EQ(received.size(), 1u);
  auto login = sdkjson::Read<ProxyEventObject<SDKLoginResultObject>>(received[0]);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->eventName, "doLogin");
  EXPECT_EQ(login->eventData.code, "100");
  EXPECT_EQ(login->eventData.obj.pport, "player@example.com");
  EXPECT_EQ(login->eventData.obj.pword, "s3cret pass");
  EXPECT_TRUE(transport->Requests().empty());
  EXPECT_TRUE(Answers(ProxyEvent::SDK_REGISTER).empty());
}

TEST_F(PcModeTest, KeyValuesFollowTheTable) {
  Start();
  struct Case {
    const char* key;
    // ProductId and ProjectId give the same number. Keys without a value and unknown keys both
    // read as empty text, so the caller cannot tell one from the other.
    std::string want;
  } cases[] = {
      {"ProductCode", "qv01"},     {"ProductId", "3001"},       {"ProjectId", "3001"},
      {"ChannelCode", "gp"},       {"AdCode", "ad9"},           {"PCParamType", "PC"},
      {"DeviceID", "headless-0000"}, {"DeviceMac", "headless-0000"}, {"DeviceModel", "headless"},
      {"SystemVersion", "Linux"},  {"resolution", "1920*1080"}, {"IsSimpleSDK", "1"},
      {"HasSelfPermissions", "1"}, {"ServerID", ""},            {"ObbPath", ""},
      {"HasRequisiteSelfPermissions", ""}, {"sendGameAreaData", ""}, {"NoSuchKey", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SDKProxyManager::Get(c.key), c.want) << c.key;
  SDKProxyManager::Set("ServerID", "s12");
  SDKProxyManager::Set("Unknown", "x");
  EXPECT_EQ(SDKProxyManager::Get("ServerID"), "s12");
  // The form with a parameter answers empty even for a key that plain Get serves.
  EXPECT_EQ(SDKProxyManager::proxy()->GetWithParam("ProductCode", "p"), "");

  using L = engine::SystemLanguage;
  const std::pair<L, const char*> languages[] = {
      {L::Chinese, "zh-Hans"}, {L::ChineseSimplified, "zh-Hans"}, {L::ChineseTraditional, "zh-Hant"},
      {L::English, "en-US"},   {L::French, "fr-FR"},             {L::German, "de-DE"},
      {L::Japanese, "ja-JP"},  {L::Korean, "ko-KR"},             {L::Thai, "th-TH"},
      {L::Vietnamese, "vi-VN"}, {L::Spanish, ""},                {L::Unknown, ""},
  };
  // The language is changed while the SDK runs, which shows that it is looked up on each Get and
  // not kept from the start. Languages outside the table give an empty tag.
  for (auto [language, tag] : languages) {
    world().app().language = language;
    EXPECT_EQ(SDKProxyManager::Get("DeviceLanguage"), tag);
  }
}

TEST_F(PcModeTest, ExpansionFileProgressIsTwentyOneAnswersOnePerFrame) {
  Start();
  SendEvent(ProxyEvent::SDK_CHECK_OBB);
  ASSERT_EQ(Answers(ProxyEvent::SDK_CHECK_OBB).size(), 1u);  // the first inside Send
  EXPECT_EQ(Answers(ProxyEvent::SDK_CHECK_OBB)[0].obj.percent, "0");
  Step();
  EXPECT_EQ(Answers(ProxyEvent::SDK_CHECK_OBB).size(), 2u);
  // One answer came inside Send and one from the first Step, so 19 remain. Stepping 30 frames
  // shows that the sequence stops by itself at 21.
  Step(30);
  auto answers = Answers(ProxyEvent::SDK_CHECK_OBB);
  ASSERT_EQ(answers.size(), 21u);
  for (size_t i = 0; i < answers.size(); ++i) {
    EXPECT_EQ(answers[i].code, "100");
    EXPECT_EQ(answers[i].obj.percent, std::to_string(i * 5));
    // One percent is 1024000 bytes. Answer 3 says 15 percent and 15360000 bytes, and answer 20
    // reaches 100 percent and the full 102400000.
    EXPECT_EQ(answers[i].obj.currentSize, std::to_string(i * 5 * 1024000));
    EXPECT_EQ(answers[i].obj.totalSize, "102400000");
    EXPECT_EQ(answers[i].obj.speed, "1024000");
  }
  EXPECT_EQ(answers.back().obj.currentSize, "102400000");
}

TEST_F(PcModeTest, UnservedEventsAreWarnedAndSilent) {
  Start();
  SendEvent(ProxyEvent::SDK_PAY);
  SendEvent(ProxyEvent::SDK_COLLECT_STARTUP);
  SendEvent(ProxyEvent::SDK_CLOSE_SPLASH);
  SendEvent(ProxyEvent::SDK_SORVIK_TRACK_SELF_DEFINE);
  // Text that cannot be parsed is dropped without an answer to the subscribers.
  SDKProxyManager::Send("not json");
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(console().Has(engine::Channel::Warning, "[SimpleSDK] skip doPay"));
  // Tracking is expected to go nowhere in a headless run: an info line.
  EXPECT_TRUE(console().Has(engine::Channel::Plain, "[SimpleSDK] skip doSorvikTrackSelfDefine"));
  EXPECT_FALSE(console().Has(engine::Channel::Warning, "skip doSorvikTrackSelfDefine"));
  // The start-up and splash events are dropped without any line, unlike the payment event, which
  // gets a warning.
  EXPECT_FALSE(console().Has("skip collectGameStart"));
  EXPECT_FALSE(console().Has("skip doCloseSplash"));
}

TEST_F(PcModeTest, PasswordLivesInProtectedStorageAndMovesOutOfPlainPreferences) {
  Start();
  const std::string key = "Tolvane.SimpleSDK.Password";
  // Stands for a password left in plain preferences. The first Get returns it and moves it: the
  // plain key is gone and protected storage holds the value under the same key.
  world().prefs().Put(key, "left-by-old-install");
  EXPECT_EQ(SDKProxyManager::Get("Password"), "left-by-old-install");
  EXPECT_FALSE(world().prefs().Has(key));
  EXPECT_EQ(sdk::ProtectedStorage::Get(key), "left-by-old-install");

  SDKProxyManager::Set("Password", "n3w");
  SDKProxyManager::Set("Passport", "pp");
  const fs::path file = world().app().persistentDataPath / sdk::ProtectedStorage::kFileName;
  // The mask keeps the permission bits of group and others, and none may be set: only the owner
  // may read the file.
  EXPECT_EQ(fs::status(file).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  // The preferences file is read from disk as raw text, so the new password would be found under
  // whatever key it was written.
  std::ifstream prefsFile(world().prefs().file());
  std::stringstream prefsText;
  prefsText << prefsFile.rdbuf();
  EXPECT_EQ(prefsText.str().find("n3w"), std::string::npos);

  // Both survive a second run.
  Restart();
  Attach();
  Start();
  EXPECT_EQ(SDKProxyManager::Get("Password"), "n3w");
  EXPECT_EQ(SDKProxyManager::Get("Passport"), "pp");
}

// Built on SdkFixture directly, so no simplesdk asset is written.
class MissingAssetTest : public SdkFixture {};

TEST_F(MissingAssetTest, ABuildWithoutTheAssetRunsOnADefaultEntry) {
  SDKProxyManager::Initialize();
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[SimpleSDKConfig] Asset simplesdk not found"));
  // The default entry behaves like local mode: init succeeds inside Send, with no address needed.
  SDKProxyManager::Send(ProxyEvent::SDK_INIT, EmptyEventData{});
  ASSERT_EQ(Answers(ProxyEvent::SDK_INIT).size(), 1u);
  EXPECT_EQ(Answers(ProxyEvent::SDK_INIT)[0].code, "100");
}

// Addresses of the SDK configuration service are tried once each per pass, starting after the
// one used last and wrapping round.
class RotationTest : public SimpleSdkTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp, which builds the world and with it the asset.
    paramType = "1";
    SimpleSdkTest::SetUp();
  }
  // Takes the hosts out of the transport's list, so each call returns only the requests made since
  // the last one.
  std::vector<std::string> Hosts() { return transport->TakeRequestHosts(); }
  // Sends one init and steps until it is answered, within a limit of 60. If nothing arrives the
  // test is marked failed and an empty result is returned, so the index into answers stays valid.
  SDKCommonResult InitOnce() {
    received.clear();
    SendEvent(ProxyEvent::SDK_INIT);
    EXPECT_TRUE(StepUntil([&] { return !Answers(ProxyEvent::SDK_INIT).empty(); }, 60));
    auto answers = Answers(ProxyEvent::SDK_INIT);
    return answers.empty() ? SDKCommonResult{} : answers[0];
  }
};

TEST_F(RotationTest, AllFailingTriesEachOnceThenStartsOverAtTheFirst) {
  Start();
  FakeTransport::Response down;
  down.failWith = "Couldn't connect to server";
  transport->Script("a.test", down);
  transport->Script("b.test", down);
  // The last address does answer, but with an HTTP error. That counts as a failure like a refused
  // connection, and its status line becomes the message of the whole pass.
  FakeTransport::Response last;
  last.status = 503;
  transport->Script("c.test", last);

  auto first = InitOnce();
  EXPECT_EQ(first.code, "101");
  EXPECT_EQ(first.msg, "HTTP/1.1 503 Service Unavailable");
  EXPECT_EQ(Hosts(), (std::vector<std::string>{"a.test", "b.test", "c.test"}));
  // After a pass in which every address failed, the next one begins at a.test again, and again
  // tries each address once.
  EXPECT_EQ(InitOnce().code, "101");
  EXPECT_EQ(Hosts(), (std::vector<std::string>{"a.test", "b.test", "c.test"}));
}

TEST_F(RotationTest, APassStartingInTheMiddleWrapsToTheEarlierAddresses) {
  Start();
  FakeTransport::Response config;
  config.body = R"({"service_sdk_domain":"acct.test"})";
  // The last argument limits the script to one use, so b.test serves the first pass and fails in
  // the second. a.test has no script and fails in both.
  transport->Script("b.test", config, 1);
  FakeTransport::Response initOk;
  initOk.body = R"({"code":"0","msg":"","obj":{"uuid":""}})";
  // Scripted with its path, so only the account service's init call gets this answer. Its code "0"
  // means success there and reaches the subscriber as "100".
  transport->Script("acct.test/qv/app/sdk/init.do", initOk);
  EXPECT_EQ(InitOnce().code, "100");
  EXPECT_EQ(Hosts(), (std::vector<std::string>{"a.test", "b.test", "acct.test"}));
  // The index stays at the address that worked, counting from 0: 1 is b.test. The next pass
  // therefore starts at 2, c.test, and wraps to 0 and 1.
  EXPECT_EQ(SimpleSDKObject::DomainIndex(), 1);

  // b.test now fails too: the next pass begins after it and still reaches a.test and b.test.
  EXPECT_EQ(InitOnce().code, "101");
  EXPECT_EQ(Hosts(), (std::vector<std::string>{"c.test", "a.test", "b.test"}));
}

TEST_F(RotationTest, ConfigurationRequestHasTheServiceLayout) {
  Start();
  InitOnce();
  ASSERT_FALSE(transport->Requests().empty());
  const auto& r = transport->Requests()[0];
  // rfind with start position 0 tests for a prefix. The value after "v=" is left out of the
  // comparison.
  EXPECT_EQ(r.url.rfind("http://a.test/version/ch/client/android/1/clientConf.json?v=", 0), 0u) << r.url;
  EXPECT_EQ(r.timeoutSeconds, 15);
  // The address is logged without its query, and the line after the next makes sure that the full
  // form is not logged as well.
  EXPECT_TRUE(console().Has("[SimpleSDKObject] SDKConfigUrl : http://a.test/version/ch/client/android/1/clientConf.json"));
  EXPECT_FALSE(console().Has("clientConf.json?v="));
}

class EmptyDomainListTest : public RotationTest {
 protected:
  void SetUp() override {
    // An empty but valid array, set before the base SetUp writes the asset.
    domains = "[]";
    RotationTest::SetUp();
  }
};

TEST_F(EmptyDomainListTest, InitFailsAtOnceWithoutAnAddress) {
  Start();
  // No Step follows: with no address to try, the failure is answered inside Send and does not wait
  // for a request.
  SendEvent(ProxyEvent::SDK_INIT);
  auto answers = Answers(ProxyEvent::SDK_INIT);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].code, "101");
  EXPECT_EQ(answers[0].msg, "No SDK configuration address");
}

TEST(SdkUtil, EscapeAndDigest) {
  // Letters, digits and "-_.~" stay as they are. A space becomes %20 and not a plus sign, and each
  // byte of a UTF-8 character is escaped on its own in upper-case hex.
  EXPECT_EQ(sdkutil::Escape("aZ09-_.~ /?&=+%\xe4\xb8\xad"), "aZ09-_.~%20%2F%3F%26%3D%2B%25%E4%B8%AD");
  EXPECT_EQ(sdkutil::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(sdkutil::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(sdkutil::WithoutQuery("http://h/p/a.do?pwd=x&y=1#f"), "http://h/p/a.do");
  // The cut is at whichever of "?" and "#" comes first. Looking for "?" alone would leave "#frag"
  // in the result.
  EXPECT_EQ(sdkutil::WithoutQuery("http://h/p#frag?x"), "http://h/p");
}

}  // namespace
}  // namespace Tolvane::testing
