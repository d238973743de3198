// The script surface of the start-up and resources libraries, driven from Lua: each bound
// operation called with good arguments and its effect read from the recording stand-ins, and
// a table of wrong arguments that must come back as script errors naming the operation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "client_startup/app_config_manager.h"
#include "client_startup/client_config.h"
#include "client_startup/serverlist_manager.h"
#include "client_startup/startup.h"
#include "client_startup/startup_loader.h"
#include "engine/prefs.h"
#include "engine/scene_object.h"
#include "fixture.h"
#include "platform_native/native.h"
#include "platform_sdk/fake_sdk_proxy.h"
#include "resources/archive_drive.h"
#include "resources/collection_manager.h"
#include "resources/load_operation.h"
#include "resources/native_bridges.h"
#include "resources/sdk_proxy_manager.h"
#include "resources/webview_behaviour.h"
#include "ui/native_edit_box.h"

namespace bridge_test {
namespace {

using engine::Value;
using engine::ValueList;
using Tolvane::AppConfigManager;
using Tolvane::CollectionManager;
using Tolvane::SDKProxyManager;

// Calls the bound start-up, resource, SDK and native operations from Lua and checks what reached
// the C++ side. SetUp registers the component types, installs the recording SDK proxy, runs the
// start-up hook and loads the script class S. The main test then walks kCases on one shared world:
// a case calls an S function through Call, lets it report by return value and notes, and compares
// those with the state of the C++ classes. Values kept in S, such as S.op and S.handler, link a
// first call with a later one.
constexpr std::string_view kSurface = R"lua(
class("S")
-- The bindings come after the assembly's load: looked up when the functions run.
local function RM() return Tolvane.ResourceManager end

function S.Activity(path)
  local A = Tolvane.ActivityManager
  A.set_ReqUrl("http://127.0.0.1:9/activity.pkg")
  A.set_LocalPath(path)
  A.set_ActiveCacheHome("activity-cache")
  A.add_onMsgFromActivity(function(r) T.Note("activity " .. r) end)
  A.Initialize()
  A.UpdateActivity(false)
  return A.ReqUrl() .. "|" .. A.ActiveCacheHome() .. "|" .. tostring(A.LocalPath() == path)
end

function S.Restart() Tolvane.Startup.Restart() end

function S.Config(cfg)
  local A, C = Tolvane.AppConfigManager, Tolvane.ClientConfig
  return table.concat({A.ChannelCode(), A.FixProtocol("http://x.y/z"), tostring(A.IsFirstActivationDay()),
    tostring(A.IsPreStatus()), tostring(A.GetIsInReviewState()), A.GetCurrentVersion(),
    tostring(A.GameCacheHomePath() ~= ""), tostring(A.ClientConfig() == nil),
    C.domain_proxy(cfg), C.server_list_sid(cfg), C.content(cfg)}, "|")
end

function S.Helper(bytes)
  local once = Helper.Decrypt(bytes, "key")
  T.Note(Helper.Decrypt(once, "key") == bytes)
  T.Note(Helper.GetOSCode())
  T.Note(Helper.IsInWifi())
  Helper.MobileLog("a line from the scripts")
  Tolvane.AppRepair.RequestRepairOnRestart(2)
  Helper.QuitApp()
  return once
end

function S.Files(dir)
  local RM, FS = RM(), Tolvane.ArchiveDriveFileStream
  T.Note(RM.Mount(dir, 0, 0, "scripts"))
  local s = FS.New("notes/hello.txt", 0)
  T.Note(FS.Length(s))
  FS.Seek(s, 1)
  T.Note(FS.Read(s, 2) .. FS.Position(s))
  FS.Seek(s, 0)
  local text = FS.Read(s, 64)
  FS.Close(s)
  T.Note(Helper.LoadFileFromVFS("notes/hello.txt"))
  T.Note(RM.Unmount(dir, "scripts"))
  return text
end

function S.Bundles(holder)
  local RM, Op = RM(), Tolvane.LoadOperation
  T.Note(RM.LoadAsset("assets/hello.txt", 1) ~= nil)
  LoadedObj.set_abName(holder, "assets/hello.txt")
  LoadedObj.set_onDestroy(holder, function() T.Note("holder gone") end)
  T.Note(LoadedObj.abName(holder))
  T.Note(RM.LoadAsset("text/hello", "hello", 1) ~= nil)
  RM.UnloadSyncLoadedBundle("text/hello")
  S.op = RM.LoadAssetAsync("text/hello", "hello", 1, function(a) T.Note("async " .. tostring(a ~= nil)) end, 0)
  S.level = RM.LoadLevelAsync("levels/none", true, nil)
  T.Note(RM.GetLoadingOperationCount())
  T.Note(Op.IsAllDone(S.op))
end
function S.BundlesDone()
  local Op = Tolvane.LoadOperation
  T.Note(Op.IsAllDone(S.op))
  T.Note(Op.IsAllDone(S.level))
  T.Note(Op.GetAsset(S.op) ~= nil)
  Op.Unload(S.op)
  Op.Unload(S.level)
end

function S.Sdk()
  local P = Tolvane.SDKProxyManager
  P.Set("ProjectId", "p7")
  T.Note(P.Get("ProjectId"))
  P.Send('{"eventName":"doLogin","eventData":{}}')
  P.Send("doSorvikTrackSelfDefine", {selfEventName = "update_1", values = "v"})
  S.handler = function(msg) T.Note(msg) end
  P.add_onMsgFromSDKProxy(S.handler)
end
function S.SdkOff() Tolvane.SDKProxyManager.remove_onMsgFromSDKProxy(S.handler) end

function S.Telemetry()
  local C = Tolvane.CollectionManager
  Tolvane.StartupCollection.Report(C.StartupCollection(), 20001)
  local E, e = Tolvane.ExceptionCollection, C.ExceptionCollection()
  E.ErrorCode(e, 4) E.ErrorInfo(e, "login refused") E.ErrorUrl(e, "http://login") E.Report(e)
  local P, p = Tolvane.PageEventCollection, C.PageEventCollection()
  P.PageId(p, "7") P.ButtonId(p, "8") P.ExtraParam(p, "x") P.Report(p)
end

function S.Web(w)
  Tolvane.WebviewBehaviour.LoadUrl(w, "https://pages/notice.html")
  Tolvane.WebviewBehaviour.SetVisible(w, false)
  return Tolvane.TolvaneWebViewBridge.getTolvaneWebViewBridge_JS()
end

function S.Native(picker)
  local V = Tolvane.Voice
  V.RecordEnableSoundTouch(true)
  V.RecordSetParam(1, 2)
  T.Note(V.RecordGetVolume())
  T.Note(V.PlayStart("voice/2.amr", 1))
  T.Note(V.PlayGetVolume())
  T.Note(V.RecordStart("voice/1.amr"))
  V.RecordCancel()
  T.Note(V.RecordStop())
  V.PlayStop()
  T.Note(V.IsPlaying())
  Tolvane.ImagePicker.set_onResult(picker, function(r) T.Note("picked " .. r) end)
  Tolvane.ImagePicker.Open(picker, "{\"max\":1}")
  return Tolvane.NativeEditBox.KeyboardHeight()
end
)lua";

class SurfaceTest : public BridgeFixture {
 protected:
  // Makes the keyboard height easy to follow: a reported 0.4 of the screen becomes 400.
  void Configure(engine::World::Options& o) override { o.app.screenHeight = 1000; }
  // The order matters: the archive state is shared by the process and is reset before use, the
  // types are registered before the script and the cases need them, and the fake SDK is installed
  // before the start-up hook runs, so that the hook already finds it.
  void SetUp() override {
    BridgeFixture::SetUp();
    ARCHIVEDRIVE_resetForTests();
    Tolvane::RegisterResourcesTypes(world().types());
    Tolvane::RegisterStartupTypes(world().types());
    Tolvane::RegisterNativeBridgeTypes(world().types());
    native::RegisterNativeTypes(world().types());
    sdk = std::make_shared<sdk::FakeSdkProxy>();
    sdk::AndroidPlatform::Install(sdk);
    // The start-up hook, as the engine runs it before the first scene.
    Tolvane::Startup::BeforeSceneLoad();
    MakeDomain(std::string(kNotes) + std::string(kSurface));
  }
  // Both events are static and may still hold Lua functions of this test's domain, for example the
  // one S.Activity adds and never removes, so they are cleared before the base teardown.
  void TearDown() override {
    Tolvane::ActivityManager::onMsgFromActivity().Clear();
    SDKProxyManager::onMsgFromSDKProxy().Clear();
    BridgeFixture::TearDown();
    ARCHIVEDRIVE_resetForTests();
  }

 public:
  // What the cases below use.
  using engine::testing::WorldFixture::console;
  using engine::testing::WorldFixture::dataDir;
  using engine::testing::WorldFixture::Step;
  using engine::testing::WorldFixture::StepUntil;
  using engine::testing::WorldFixture::world;

  script::CallResult Call(const std::string& fn, ValueList args = {}) {
    return domain->domain().InvokeStatic("S", fn, args);
  }
  std::string Sent() const {
    std::string out;
    for (const auto& s : sdk->Sent()) out += s + "\n";
    return out;
  }

  std::shared_ptr<sdk::FakeSdkProxy> sdk;
};

struct SurfaceCase {
  const char* name;
  // Runs the script's side (and whatever the stand-ins must answer), then checks the effect.
  std::function<void(SurfaceTest&)> run;
};

// The folders are made first, since ofstream does not create them. The stream is a temporary, so
// the file is closed by the end of the statement and can be opened or mounted right after. Binary
// mode keeps line ends as given.
void Write(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A failed ASSERT returns from the enclosing function, so this works only where that returns void.
// In a case it ends that case alone, and the loop goes on to the next.
#define OK_CALL(r) ASSERT_TRUE((r).ok()) << (r).error

// The cases share one world and one domain, so they run in this order and what one sets can stay
// for the next.
const SurfaceCase kCases[] = {
    {"activity package", [](SurfaceTest& t) {
       const auto path = t.dataDir() / "activity.pkg";
       Write(path, "not an archive");
       auto r = t.Call("Activity", {Value(path.string())});
       OK_CALL(r);
       EXPECT_EQ(r.value.ToString(), "http://127.0.0.1:9/activity.pkg|activity-cache|true");
       EXPECT_EQ(Tolvane::ActivityManager::localPath(), path.string());
       EXPECT_EQ(Noted(*t.domain), "activity false");  // a present package is mounted and reported
     }},
    {"configuration service", [](SurfaceTest& t) {
       AppConfigManager::ChannelCode() = "gp";
       // With this on, FixProtocol must turn the http address it gets into https and keep the
       // rest.
       AppConfigManager::UseHttps() = true;
       AppConfigManager::CurVersion("1.2.3");
       const std::string json = R"({"domain_proxy":"proxy.example","server_list_sid":"12"})";
       auto cfg = Tolvane::ClientConfig::FromJson(json);
       ASSERT_TRUE(cfg);
       auto r = t.Call("Config", {Value::Payload(cfg)});
       OK_CALL(r);
       // The activation-day part depends on the state of the run, so it is asked from C++ and not
       // fixed here. The second "true" after the version says that AppConfigManager has no
       // configuration of its own; the one passed in is a separate object whose content() must
       // return the JSON unchanged.
       EXPECT_EQ(r.value.ToString(), "gp|https://x.y/z|" + std::string(AppConfigManager::IsFirstActivationDay() ? "true" : "false") +
                                         "|false|false|1.2.3|true|true|proxy.example|12|" + json);
     }},
    {"helper application calls and repair request", [](SurfaceTest& t) {
       // The length is given because of the zero byte: 9 + 1 + 5 = 15. Without it the string would
       // end after "scrambled", and the passage of a zero byte through Lua would go untested.
       const std::string bytes = std::string("scrambled\0bytes", 15);
       auto r = t.Call("Helper", {Value(bytes)});
       OK_CALL(r);
       const auto want = AppConfigManager::Decrypt(std::vector<uint8_t>(bytes.begin(), bytes.end()), "key");
       EXPECT_EQ(r.value.ToString(), std::string(want.begin(), want.end()));
       // The first "true" is the round trip: decrypting twice with the same key gives the first
       // bytes again. Then follow the OS code 3 and the Wi-Fi state.
       EXPECT_EQ(Noted(*t.domain), "true,3,true");
       EXPECT_TRUE(t.console().Has(engine::Channel::Error, "a line from the scripts")) << t.console().Dump();
       EXPECT_EQ(t.world().prefs().Int(Tolvane::AppRepair::REPAIR_PREFS_KEY, 0), 2);
       EXPECT_TRUE(t.world().app().quitRequested());
     }},
    {"package file stream and whole-file read", [](SurfaceTest& t) {
       Tolvane::ArchiveDrive::Initialize();
       const auto dir = t.dataDir() / "mounted";
       Write(dir / "notes" / "hello.txt", "hello");
       auto r = t.Call("Files", {Value(dir.string())});
       OK_CALL(r);
       EXPECT_EQ(r.value.ToString(), "hello");
       // Mount succeeds, the length is 5, then a seek to 1 and a read of 2 give "el" and position
       // 3. The whole-file read and the unmount close the list. The script's last Read asked for
       // 64 and got the 5 bytes there are.
       EXPECT_EQ(Noted(*t.domain), "true,5,el3,hello,true");
     }},
    {"bundle manager and load operations", [](SurfaceTest& t) {
       // A row gives the bundle, the asset's name in it, its kind and its content. The level the
       // script asks for is not among them.
       StartBuiltinPackage(t.dataDir() / "main.pkg", {{"assets/hello.txt", "assets/hello.txt", engine::AssetKind::Text, "hi"},
                                                      {"text/hello", "hello", engine::AssetKind::Text, "hello"}});
       auto& holder = engine::SceneObject::Create("Holder").AddComponent<LoadedObj>();
       OK_CALL(t.Call("Bundles", {Value(&holder)}));
       EXPECT_EQ(Noted(*t.domain), "true,assets/hello.txt,true,2,false");
       EXPECT_EQ(holder.abName, "assets/hello.txt");
       // One reference is left from LoadAsset, and the holder answers for it through its abName.
       // Destroying the holder gives it back, which is checked after a Step. The text/hello bundle
       // has no holder; the script unloaded it itself.
       EXPECT_EQ(Tolvane::ResourceManager::SyncReferenceCount("assets/hello.txt"), 1);
       engine::Destroy(holder.owner());
       t.Step();
       EXPECT_EQ(Noted(*t.domain), "holder gone");
       EXPECT_EQ(Tolvane::ResourceManager::SyncReferenceCount("assets/hello.txt"), 0);
       EXPECT_EQ(Tolvane::ResourceManager::SyncReferenceCount("text/hello"), 0);
       // Waits for both operations, the level that is not in the package included: it too ends as
       // done instead of hanging.
       ASSERT_TRUE(t.StepUntil([] { return Tolvane::ResourceManager::GetLoadingOperationCount() == 0; }, 30));
       OK_CALL(t.Call("BundlesDone"));
       EXPECT_EQ(Noted(*t.domain), "async true,true,true,true");
       EXPECT_EQ(Tolvane::ResourceManager::ActiveAsyncLoadOperationsCount(), 0);
     }},
    {"SDK proxy values, messages and answers", [](SurfaceTest& t) {
       OK_CALL(t.Call("Sdk"));
       EXPECT_EQ(Noted(*t.domain), "p7");
       const std::string sent = t.Sent();
       EXPECT_NE(sent.find(R"({"eventName":"doLogin","eventData":{}})"), std::string::npos) << sent;
       // Send has two forms: a full JSON text goes out as it stands, while a name with a table is
       // wrapped in eventName and eventData.
       EXPECT_NE(sent.find(R"({"eventName":"doSorvikTrackSelfDefine","eventData":{"selfEventName":"update_1","values":"v"}})"),
                 std::string::npos)
           << sent;
       // The answer is not expected in the same frame, hence the Step before the notes are read.
       sdk::FakeSdkProxy::Answer(R"({"eventName":"doLogin","eventData":{"code":"100"}})");
       t.Step(2);
       EXPECT_EQ(Noted(*t.domain), R"({"eventName":"doLogin","eventData":{"code":"100"}})");
       // The handler to remove is the function that was added, which is why the script kept it in
       // S.handler. The next answer must then leave no note.
       OK_CALL(t.Call("SdkOff"));
       sdk::FakeSdkProxy::Answer(R"({"eventName":"doLogout","eventData":{}})");
       t.Step(2);
       EXPECT_EQ(Noted(*t.domain), "");
     }},
    {"telemetry collections", [](SurfaceTest& t) {
       // A doPageEvent is expected below, so the page collection is switched on before the script
       // reports.
       CollectionManager::PageEventCollection().SetSwitch(true);
       OK_CALL(t.Call("Telemetry"));
       const std::string sent = t.Sent();
       EXPECT_NE(sent.find(R"("collectGameStart","eventData":{"eventId":"20001"})"), std::string::npos) << sent;
       EXPECT_NE(sent.find(R"("doNetworkError")"), std::string::npos) << sent;
       EXPECT_NE(sent.find("login refused"), std::string::npos) << sent;
       EXPECT_NE(sent.find("http://login"), std::string::npos) << sent;
       EXPECT_NE(sent.find(R"("doPageEvent")"), std::string::npos) << sent;
     }},
    {"web view", [](SurfaceTest& t) {
       auto& go = engine::SceneObject::Create("Notice");
       auto& view = go.AddComponent<native::WebView>();
       auto& behaviour = go.AddComponent<Tolvane::WebviewBehaviour>();
       behaviour.webview = engine::Ref<native::WebView>(&view);
       auto r = t.Call("Web", {Value(&behaviour)});
       OK_CALL(r);
       EXPECT_EQ(view.loadedUrls, std::vector<std::string>{"https://pages/notice.html"});
       EXPECT_FALSE(view.visible);
       EXPECT_NE(r.value.ToString().find("TolvaneJavaScriptBridge"), std::string::npos);
     }},
    {"voice, image picker and keyboard height", [](SurfaceTest& t) {
       // Both are single instances for the process, so calls left by an earlier user are cleared
       // before the exact lists are compared.
       auto& recorder = native::AudioEncoder::getInstance();
       auto& player = native::AudioDecoder::getInstance();
       recorder.calls.clear();
       player.calls.clear();
       // Distinct numbers show in the notes which getter answered: 7 for the recording volume, 12
       // for the stop result, 5 for the playing volume.
       recorder.volume = 7;
       recorder.stopResult = 12;
       player.volume = 5;
       // The listener has to be in place before the keyboard change, as it is what passes the
       // height on to the edit box.
       Tolvane::NativeEditBox::SetupGlobalListener();
       native::SoftKeyboard::Change("0.4");
       t.Step(2);
       auto& picker = engine::SceneObject::Create("Picker").AddComponent<Tolvane::ImagePicker>();
       auto r = t.Call("Native", {Value(&picker)});
       OK_CALL(r);
       EXPECT_EQ(r.value.ToString(), "400");  // the listener's height, through the edit box
       // There are two stops because RecordCancel and RecordStop both end the recorder.
       // RecordSetParam(1, 2) arrives as the pitch call.
       EXPECT_EQ(recorder.calls, (std::vector<std::string>{"enableSoundTouch(true)", "setPitchSemiTones(2.000000)",
                                                           "start(voice/1.amr)", "stop()", "stop()"}));
       EXPECT_EQ(player.calls, (std::vector<std::string>{"start(voice/2.amr)", "stop()"}));
       ASSERT_FALSE(native::ImagePickerNative::opened.empty());
       // The native side knows the picker by its object's name, and the answer is sent back under
       // that name.
       EXPECT_EQ(native::ImagePickerNative::opened.back().objectName, picker.owner().name());
       native::ImagePickerNative::Answer(picker.owner().name(), "img.png");
       t.Step(2);
       const std::string noted = Noted(*t.domain);
       // In order: recording volume, 0 from starting to play, playing volume, 0 from starting to
       // record, stop result 12, not playing after PlayStop, and the picked file.
       EXPECT_EQ(noted, "7,0,5,0,12,false,picked img.png");
     }},
    // Last: the restart routine takes the services down at the next frame.
    {"restart", [](SurfaceTest& t) {
       OK_CALL(t.Call("Restart"));
       // No frame is run here, so the Startup object must exist as soon as the call returns.
       EXPECT_NE(engine::SceneObject::FindByName("Startup"), nullptr);
     }},
};

TEST_F(SurfaceTest, EveryBoundOperationReachesItsClass) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    c.run(*this);
    // Reading the notes also empties them, so a case that ended half-way cannot leak its notes
    // into the next.
    Noted(*domain);
  }
  // An error inside a callback need not fail the call that led to it and may show only as a logged
  // exception; hence this final look at the console.
  EXPECT_FALSE(console().Has(engine::Channel::Exception, "[ScriptDomain]")) << console().Dump();
}

// Covers several kinds of refusal: wrong type, wrong number of arguments, null object, a bad field
// in a table and a number out of range. Whole numbers are meant strictly, so 0.5 and 1.5 are
// refused, and -1 fails for an unsigned one. LoadAsset has several forms, so its message says that
// no form takes the count instead of naming one.
const WrongCall kWrongCalls[] = {
    {"Tolvane.Voice.RecordStart(5)", "bad argument #1 to 'Tolvane.Voice.RecordStart' (string expected"},
    {"Tolvane.Voice.RecordStart()", "'Tolvane.Voice.RecordStart' takes 1 argument(s), got 0"},
    {"Tolvane.Voice.RecordSetParam(0, 'fast')", "bad argument #2 to 'Tolvane.Voice.RecordSetParam'"},
    {"Tolvane.Voice.RecordSetParam(0.5, 1)", "bad argument #1 to 'Tolvane.Voice.RecordSetParam'"},
    {"Tolvane.ResourceManager.Mount('p', -1, 0, '')", "bad argument #2 to 'Tolvane.ResourceManager.Mount' (uint"},
    {"Tolvane.ResourceManager.LoadAsset('a')", "Tolvane.ResourceManager.LoadAsset: no form takes 1 argument(s)"},
    {"Tolvane.ResourceManager.LoadAssetAsync('b', 'a', 1, 42, 0)", "bad argument #4 to 'Tolvane.ResourceManager.LoadAssetAsync'"},
    {"Tolvane.LoadOperation.IsAllDone('op')", "bad argument #1 to 'Tolvane.LoadOperation.IsAllDone'"},
    {"Tolvane.LoadOperation.Unload(nil)", "Tolvane.LoadOperation.Unload: the operation is null"},
    {"Tolvane.ArchiveDriveFileStream.New('missing/entry.txt', 0)", "Tolvane.ArchiveDriveFileStream.New:"},
    {"Tolvane.ArchiveDriveFileStream.New('x', 7)", "Invalid FileMode specified"},
    {"Tolvane.SDKProxyManager.Send('e', {selfEventName = 3})", "field 'selfEventName'"},
    {"Tolvane.SDKProxyManager.Send('e', 5)", "bad argument #2 to 'Tolvane.SDKProxyManager.Send'"},
    {"Tolvane.SDKProxyManager.Set('k')", "Tolvane.SDKProxyManager.Set' takes 2 argument(s), got 1"},
    {"Tolvane.SDKProxyManager.add_onMsgFromSDKProxy(nil)", "function expected"},
    {"Tolvane.ExceptionCollection.ErrorCode(nil, 1)", "Tolvane.ExceptionCollection.ErrorCode: the collection is null"},
    {"Tolvane.StartupCollection.Report(Tolvane.CollectionManager.StartupCollection(), 1.5)",
     "bad argument #2 to 'Tolvane.StartupCollection.Report'"},
    {"Tolvane.WebviewBehaviour.LoadUrl(nil, 'u')", "Tolvane.WebviewBehaviour.LoadUrl: the web view is null"},
    {"Tolvane.WebviewBehaviour.LoadUrl({}, 'u')", "bad argument #1 to 'Tolvane.WebviewBehaviour.LoadUrl'"},
    {"Tolvane.ImagePicker.set_onResult(nil, function() end)", "the picker is null"},
    {"Tolvane.ActivityManager.UpdateActivity('yes')", "bad argument #1 to 'Tolvane.ActivityManager.UpdateActivity' (bool"},
    {"Tolvane.ActivityManager.add_onMsgFromActivity(7)", "bad argument #1 to 'Tolvane.ActivityManager.add_onMsgFromActivity'"},
    {"Tolvane.AppConfigManager.FixProtocol()", "'Tolvane.AppConfigManager.FixProtocol' takes 1 argument(s), got 0"},
    {"Tolvane.ClientConfig.content(nil)", "Tolvane.ClientConfig.content: the configuration is null"},
    {"Tolvane.AppRepair.RequestRepairOnRestart(9)", "repair type 1, 2 or 3 expected, got 9"},
    {"Helper.Decrypt('abc')", "'Helper.Decrypt' takes 2 argument(s), got 1"},
    {"Helper.Decrypt('abc', {})", "bad argument #2 to 'Helper.Decrypt'"},
};

TEST_F(SurfaceTest, WrongArgumentsAreScriptErrorsNamingTheOperation) {
  ExpectScriptErrors(kWrongCalls);
  // Refused before anything ran.
  EXPECT_TRUE(native::AudioEncoder::getInstance().calls.empty());
  // Repair type 9 is among the refused calls; had it been stored, this would not be 0.
  EXPECT_EQ(world().prefs().Int(Tolvane::AppRepair::REPAIR_PREFS_KEY, 0), 0);
}

TEST_F(SurfaceTest, TheListingNamesEachOperationWithItsForms) {
  const std::string list = Tolvane::Script::ListBindings(*domain);
  // The texts end with a line break so that the signature is matched to its end, result included.
  // A form is one line, so LoadAsset appears twice, and an operation without a result has no
  // arrow.
  for (const char* line : {"Tolvane.Voice.RecordStart(string) -> int\n", "Tolvane.ResourceManager.LoadAsset(string, Type) -> Object\n",
                           "Tolvane.ResourceManager.LoadAsset(string, string, Type) -> Object\n",
                           "Tolvane.SDKProxyManager.Send(string, Tolvane.SorvikEventData)\n", "Tolvane.Startup.Restart()\n",
                           "Helper.Decrypt(string, string) -> string\n", "Tolvane.NativeEditBox.KeyboardHeight() -> float\n"})
    EXPECT_NE(list.find(line), std::string::npos) << line << "\n" << list;
}

}  // namespace
}  // namespace bridge_test
