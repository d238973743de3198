// The SDK bridge: proxy choice, the JSON envelope, the native layer's calls and answers.
#include <thread>

#include "core/singleton.h"
#include "fixture.h"

namespace Tolvane::testing {
namespace {

// Drives the bridge in both directions, with and without a fake native layer behind it. Initialize
// asks the main activity whether a native proxy exists and settles which proxy serves, so a test
// installs and scripts its fake before that call. Send then hands JSON envelopes to the fake.
// Answers travel back through a main-thread step to the fixture's subscriber, which collects them
// in received. The last test reads and writes the records alone, with no world.
constexpr const char* kMain = "com.tolvane.core.MainActivity";
constexpr const char* kProxy = "com.QV.framework.SDKProxyManager";

class BridgeTest : public SdkFixture {};

// With no fake installed the probe is still made once, but InitSDKProxy is not called, and
// IsSimpleSDK answering "1" shows that the built-in SDK was chosen.
TEST_F(BridgeTest, WithoutNativeLayerTheBuiltInSdkServesAndASecondInitializeProbesNothing) {
  SDKProxyManager::Initialize();
  ASSERT_NE(SDKProxyManager::go(), nullptr);
  EXPECT_EQ(SDKProxyManager::go()->name(), "SDKProxyManager");
  EXPECT_EQ(SDKProxyManager::Get("IsSimpleSDK"), "1");
  EXPECT_EQ(sdk::AndroidPlatform::CountCalls(kMain, "hasSDKProxyManager"), 1u);
  EXPECT_EQ(sdk::AndroidPlatform::CountCalls(kProxy, "InitSDKProxy"), 0u);

  // Both pointers are kept so that the second Initialize can be shown to leave the same objects in
  // place.
  auto* proxy = SDKProxyManager::proxy();
  auto* object = SDKProxyManager::go();
  // The call log is emptied first, so an empty log afterwards means the second Initialize made no
  // platform call.
  sdk::AndroidPlatform::ClearCalls();
  SDKProxyManager::Initialize();
  EXPECT_TRUE(sdk::AndroidPlatform::Calls().empty());
  EXPECT_EQ(SDKProxyManager::proxy(), proxy);
  EXPECT_EQ(SDKProxyManager::go(), object);
}

TEST_F(BridgeTest, NativeLayerThatFailsToStartFallsBack) {
  auto fake = InstallNative();
  // The native layer is present but refuses to start: it gets its one init call, and then the
  // built-in SDK takes over.
  fake->initResult = false;
  SDKProxyManager::Initialize();
  EXPECT_EQ(fake->InitCalls(), 1);
  EXPECT_EQ(SDKProxyManager::Get("IsSimpleSDK"), "1");
}

TEST_F(BridgeTest, NativeProxyGetsExactEnvelopesAndValueCalls) {
  auto fake = InstallNative();
  fake->SetValue("ProductCode", "qv01");
  // The fake files a value with a parameter under key, newline, parameter. GetWithParam("Channel",
  // "extra") below reads this entry.
  fake->SetValue("Channel\nextra", "with-param");
  SDKProxyManager::Initialize();
  ASSERT_EQ(fake->InitCalls(), 1);

  SDKProxyManager::Send(ProxyEvent::SDK_CLOSE_SPLASH, EmptyEventData{});
  SDKProxyManager::Send(ProxyEvent::SDK_SET_LANGUAGE, SDKSetLanguageEventData{"en"});
  SDKProxyManager::Send(ProxyEvent::SDK_SORVIK_TRACK_SELF_DEFINE, SorvikEventData(ProxyEvent::SK_EVENT_OPEN));
  // Fields left unset are written as empty strings, not left out. clientConfig is itself JSON
  // text, so it goes out as a string with its quotes escaped and not as a nested object.
  SDKInitEventData init;
  init.is_use_https = "1";
  init.is_showInitView = "1";
  init.clientConfig = "{\"a\":\"b\"}";
  SDKProxyManager::Send(ProxyEvent::SDK_INIT, init);
  const auto sent = fake->Sent();
  // An assertion that stops the test, since the lines below index four elements.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0], R"({"eventName":"doCloseSplash","eventData":{}})");
  EXPECT_EQ(sent[1], R"({"eventName":"setLanguage","eventData":{"language":"en"}})");
  EXPECT_EQ(sent[2], R"({"eventName":"doSorvikTrackSelfDefine","eventData":{"selfEventName":"event_open","values":""}})");
  EXPECT_EQ(sent[3],
            R"({"eventName":"doInit","eventData":{"is_use_https":"1","is_in_sh_state":"","is_use_sh_url":"",)"
            R"("isMainLand":"","is_preStatus":"","is_showInitView":"1","twitter_redirect_url":"","FBPermissions":"",)"
            R"("customer_email":"","open_third_login":"","clientConfig":"{\"a\":\"b\"}","qv_sdk_type":""}})");

  EXPECT_EQ(SDKProxyManager::Get("ProductCode"), "qv01");
  EXPECT_EQ(SDKProxyManager::proxy()->GetWithParam("Channel", "extra"), "with-param");
  SDKProxyManager::Set("ServerID", "7");
  EXPECT_EQ(fake->ValueOf("ServerID"), "7");
  // The overload taking finished JSON passes the text on unchanged, with no second envelope around
  // it.
  SDKProxyManager::Send(R"({"eventName":"doPay","eventData":{"x":"1"}})");
  EXPECT_EQ(fake->Sent().back(), R"({"eventName":"doPay","eventData":{"x":"1"}})");
}

TEST_F(BridgeTest, NativeAnswersArriveOnTheMainThreadAndStopWithTheComponent) {
  auto fake = InstallNative();
  SDKProxyManager::Initialize();
  const std::string answer = R"({"eventName":"doInit","eventData":{"code":"101","msg":"cancelled"}})";
  // The thread is joined before the check, so an empty received shows that delivery waits for the
  // main thread's Step and not merely that the thread was slow.
  std::thread([&] { sdk::FakeSdkProxy::Answer(answer); }).join();
  EXPECT_TRUE(received.empty());
  Step();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], answer);
  const auto results = Answers(ProxyEvent::SDK_INIT);
  ASSERT_EQ(results.size(), 1u);
  // Cancel and error share one code text, "101", so a subscriber cannot tell them apart by code
  // alone.
  EXPECT_EQ(results[0].code, ProxyEvent::CODE_CANCEL);
  EXPECT_EQ(results[0].code, ProxyEvent::CODE_ERROR);

  // A restart destroys the persistent root with the bridge: earlier subscribers hear nothing more.
  PersistentRoot::Destroy();
  Step();
  EXPECT_EQ(SDKProxyManager::go(), nullptr);
  // The fake can still answer after the root is gone. The count staying at 1 shows that the answer
  // reaches no earlier subscriber.
  sdk::FakeSdkProxy::Answer(answer);
  Step();
  EXPECT_EQ(received.size(), 1u);

  // The next start builds the bridge again, with a new probe.
  sdk::AndroidPlatform::ClearCalls();
  SDKProxyManager::Initialize();
  EXPECT_EQ(sdk::AndroidPlatform::CountCalls(kMain, "hasSDKProxyManager"), 1u);
}

TEST_F(BridgeTest, DeinitializeFinalisesTheProxyAndDropsSubscribers) {
  auto fake = InstallNative();
  SDKProxyManager::Initialize();
  SDKProxyManager::Deinitialize();
  EXPECT_EQ(fake->CloseCalls(), 1);
  EXPECT_EQ(SDKProxyManager::proxy(), nullptr);
  // The recorder was subscribed in SetUp, before Deinitialize, so nothing arriving here shows that
  // the subscriber list was emptied too.
  SDKProxyManager::Receive(ProxyEvent::SDK_LOGOUT, SDKCommonResult{});
  EXPECT_TRUE(received.empty());
  // Without a proxy the calls are refused with a line, not a crash.
  EXPECT_EQ(SDKProxyManager::Get("ProductCode"), "");
  EXPECT_TRUE(console().Has(engine::Channel::Error, "[SDKProxyManager] Get before Initialize"));
}

TEST(SdkRecords, ReadingTakesKnownTextsAndRefusesNonObjects) {
  // The numeric code 100 is read as the text "100", the missing msg stays empty, and the fields
  // extra and unknown are passed over.
  auto r = sdkjson::Read<ProxyEventObject<SDKCommonResult>>(
      R"({"eventName":"doCheckObb","eventData":{"code":100,"obj":{"percent":"-1","extra":[1,2]},"unknown":{}}})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->eventName, "doCheckObb");
  EXPECT_EQ(r->eventData.code, "100");
  EXPECT_EQ(r->eventData.msg, "");
  EXPECT_EQ(r->eventData.obj.percent, "-1");

  // Besides empty and cut-off text, the list holds valid JSON that is no object, a whole object
  // followed by one brace too many, and a broken literal.
  for (const char* bad : {"", "[]", "\"text\"", "{\"eventName\":", "{\"eventName\":\"a\"}}", "nul"})
    EXPECT_FALSE(sdkjson::Read<ProxyEventObject<SDKCommonResult>>(bad)) << bad;

  // A data field of the wrong shape keeps its default.
  auto odd = sdkjson::Read<ProxyEventObject<SDKCommonResult>>(R"({"eventName":["x"],"eventData":"text"})");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->eventName, "");
  EXPECT_EQ(odd->eventData.code, "");

  // Bytes that are not UTF-8 are written replaced, never thrown.
  EXPECT_EQ(sdkjson::Envelope("x", SDKSetLanguageEventData{std::string("a\xff", 2)}),
            "{\"eventName\":\"x\",\"eventData\":{\"language\":\"a\xef\xbf\xbd\"}}");
}

}  // namespace
}  // namespace Tolvane::testing
