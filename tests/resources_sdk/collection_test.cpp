// Telemetry collections: switches, exact messages, once-per-version start-up steps.
#include "core/logger.h"
#include "engine/prefs.h"
#include "fixture.h"
#include "resources/collection_manager.h"

namespace Tolvane::testing {
namespace {

// Checks which telemetry reports reach the native layer and with what exact text. Each collection
// is a shared object with its own switch; its setters fill fields that Report sends through the
// bridge to the fake. TakeSent returns what is new since the last look. NextRun replays a start
// over the same stored preferences, so the start-up record and the stored switches can be seen to
// outlive a run or to reset with a new version.
class CollectionTest : public SdkFixture {
 protected:
  std::string version = "1.2.0";
  std::shared_ptr<sdk::FakeSdkProxy> fake;

  // Runs while the world is being built, so version has to be set before SetUp or Restart to have
  // any effect.
  void Configure(engine::World::Options& o) override { o.app.version = version; }
  void SetUp() override {
    SdkFixture::SetUp();
    StartBridge();
  }
  // Each start gets a new fake whose list of messages is empty, so seen_ goes back to 0 with it. A
  // count left from the earlier fake would make TakeSent erase past the end.
  void StartBridge() {
    fake = InstallNative();
    seen_ = 0;
    SDKProxyManager::Initialize();
  }
  // A second process over the same data, possibly after an application update.
  void NextRun(std::string newVersion) {
    // The version comes first because Restart builds the new world from it. Attach then gives that
    // world its transport and recorder before the bridge starts.
    version = std::move(newVersion);
    Restart();
    Attach();
    StartBridge();
  }
  // The fake keeps its whole history, so the part already returned is cut from a copy. With 2 seen
  // and 3 sent in all, it erases 2, returns 1 and moves seen_ to 3.
  std::vector<std::string> TakeSent() {
    auto sent = fake->Sent();
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(seen_));
    seen_ += sent.size();
    return sent;
  }

 private:
  size_t seen_ = 0;
};

TEST_F(CollectionTest, FreshInstallReportsStartupStepsAndSkipsTheOthers) {
  CollectionManager::StartupCollection().Report(1000);
  // With nothing stored, the start-up and exception collections are on, while the patch, page and
  // full ones are off and only log the skip.
  CollectionManager::PatchCollection().Report(PatchCollectionContants::patch_download_start);
  CollectionManager::PageEventCollection().Report();
  CollectionManager::FullCollection().Report();
  CollectionManager::ExceptionCollection().Report();
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], R"({"eventName":"collectGameStart","eventData":{"eventId":"1000"}})");
  // An exception report with nothing set is still sent, with code "0" and empty texts.
  EXPECT_EQ(sent[1], R"({"eventName":"doNetworkError","eventData":{"errorCode":"0","errorInfo":"","errorUrl":""}})");
  // The raw telemetry goes to the debug level only.
  EXPECT_EQ(console().Has("[CollectionManager] " + sent[0]), Logger::kDebugEnabled);
  EXPECT_TRUE(console().Has("[CollectionManager] PatchCollection switch off, report skipped:1"));
  EXPECT_TRUE(console().Has("[CollectionManager] PageEventCollection switch off, report skipped"));
  EXPECT_TRUE(console().Has("[CollectionManager] FullCollection switch off, report skipped"));
}

TEST_F(CollectionTest, StartupStepGoesOncePerVersionAndAgainAfterAnUpdate) {
  CollectionManager::StartupCollection().Report(1000);
  CollectionManager::StartupCollection().Report(2000);
  // The repeat of 1000 is dropped, so three calls give two messages.
  CollectionManager::StartupCollection().Report(1000);
  EXPECT_EQ(TakeSent().size(), 2u);
  EXPECT_EQ(console().Has("[CollectionManager] StartupCollection already sended, report skipped:1000"),
            Logger::kDebugEnabled);
  // The step itself shows every time, by id and name.
  EXPECT_TRUE(console().Has("[Startup] step 1000 game_start"));
  EXPECT_TRUE(console().Has("[Startup] step 2000 send_w001"));
  // The record is the version followed by the reported step ids in the order they were reported,
  // joined by bars.
  EXPECT_EQ(world().prefs().String("prefs_record_collection_step"), "1.2.0|1000|2000");

  // Same version: the step is known from the stored record alone, since the fake and the bridge
  // are both new.
  NextRun("1.2.0");
  CollectionManager::StartupCollection().Report(1000);
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_TRUE(console().Has("[CollectionManager] StartupCollection Recorded Events:1.2.0|1000|2000"));

  // A new version discards the old ids, so both steps go out again and the record is rebuilt in
  // this run's order, 2000 before 1000.
  NextRun("1.3.0");
  CollectionManager::StartupCollection().Report(2000);
  CollectionManager::StartupCollection().Report(1000);
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], R"({"eventName":"collectGameStart","eventData":{"eventId":"1000"}})");
  EXPECT_EQ(world().prefs().String("prefs_record_collection_step"), "1.3.0|2000|1000");
}

TEST_F(CollectionTest, RecordPiecesAreSplitAtBarsDroppingEmptyOnes) {
  // Dropping the empty pieces leaves "1.2.0" and "1000". The first is read as the version, which
  // matches, so 1000 counts as reported and only 3000 is sent.
  world().prefs().Put("prefs_record_collection_step", "||1.2.0||1000|");
  CollectionManager::StartupCollection().Report(1000);
  CollectionManager::StartupCollection().Report(3000);
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], R"({"eventName":"collectGameStart","eventData":{"eventId":"3000"}})");
}

TEST_F(CollectionTest, SwitchesTakeEffectAtOnceOrAtTheNextRun) {
  // The start-up switch is stored now but obeyed from the next run, so step 1000 below still goes
  // out. The exception switch works at once and stops its report.
  CollectionManager::StartupCollection().SetSwitch(false);
  CollectionManager::ExceptionCollection().SetSwitch(false);
  CollectionManager::PatchCollection().SetSwitch(true);
  CollectionManager::StartupCollection().Report(1000);
  CollectionManager::ExceptionCollection().ErrorCode(ExceptionErrorCodes::w001);
  CollectionManager::ExceptionCollection().Report();
  EXPECT_EQ(TakeSent().size(), 1u);  // the start-up step only
  EXPECT_EQ(CollectionManager::ExceptionCollection().s_errorcode, ExceptionErrorCodes::w001);  // kept when skipped
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(world().prefs().Int("prefs_switch_report_startup", -1), 0);

  NextRun("1.2.0");
  CollectionManager::StartupCollection().Report(2000);
  CollectionManager::PatchCollection().Report(PatchCollectionContants::patch_mount_success);
  EXPECT_TRUE(console().Has("[CollectionManager] StartupCollection switch off, report skipped:2000"));
  EXPECT_EQ(TakeSent().size(), 1u);  // the patch report
  // A step skipped while off is not recorded.
  EXPECT_EQ(world().prefs().String("prefs_record_collection_step"), "1.2.0|1000");
}

TEST_F(CollectionTest, ReportsWriteTheirKeysInOrderAndResetWhatTheySay) {
  auto& page = CollectionManager::PageEventCollection();
  page.SetSwitch(true);
  // Fields never set go out as null, while modleID is "game" without being set.
  page.Report();
  page.PageId("p1");
  page.ButtonId("b1");
  page.ExtraParam("x");
  page.PPI("326");
  page.Url("au1");
  page.Report();
  // Sending resets the page and button ids to empty strings, not back to null. The extra text, ppi
  // and au stay for the next report.
  page.Report();

  auto& patch = CollectionManager::PatchCollection();
  patch.SetSwitch(true);
  patch.EventType(PatchCollectionContants::type_event_package);
  patch.PatchId("audio_3.pkg");
  patch.PatchUrl("http://cdn/p");
  // The extra text belongs to one report: the second patch message has it empty, while the event
  // type, patch id and URL carry over.
  patch.ExtraParam("StartBytes:10");
  patch.Report(PatchCollectionContants::patch_breakpoint_start);
  patch.Report(PatchCollectionContants::patch_download_finsh);

  auto& full = CollectionManager::FullCollection();
  full.SetSwitch(true);
  full.ModuleId("m");
  full.Report();

  auto& exception = CollectionManager::ExceptionCollection();
  exception.ErrorCode(ExceptionErrorCodes::server_list);
  exception.ErrorInfo("HTTP/1.1 500 Internal Server Error");
  exception.ErrorUrl("http://h/x");
  exception.Report();
  // All three exception fields were reset by the first report, so the second says "0" with empty
  // texts.
  exception.Report();

  const auto sent = TakeSent();
  // Whole messages are compared, so key order, spelling and the difference between null and an
  // empty string all count.
  const std::vector<std::string> want = {
      R"({"eventName":"doPageEvent","eventData":{"modleID":"game","pagesID":null,"buttonID":null,"extraParams":null,"ppi":null,"au":null}})",
      R"({"eventName":"doPageEvent","eventData":{"modleID":"game","pagesID":"p1","buttonID":"b1","extraParams":"x","ppi":"326","au":"au1"}})",
      R"({"eventName":"doPageEvent","eventData":{"modleID":"game","pagesID":"","buttonID":"","extraParams":"x","ppi":"326","au":"au1"}})",
      R"({"eventName":"collectGameDownload","eventData":{"eventType":"2","processState":"6","patchId":"audio_3.pkg","url":"http://cdn/p","extraParams":"StartBytes:10"}})",
      R"({"eventName":"collectGameDownload","eventData":{"eventType":"2","processState":"3","patchId":"audio_3.pkg","url":"http://cdn/p","extraParams":""}})",
      R"({"eventName":"collectGameBehaviour","eventData":{"moduleId":"m","pageId":null,"buttonId":null,"extraParams":null}})",
      R"({"eventName":"doNetworkError","eventData":{"errorCode":"2","errorInfo":"HTTP/1.1 500 Internal Server Error","errorUrl":"http://h/x"}})",
      R"({"eventName":"doNetworkError","eventData":{"errorCode":"0","errorInfo":"","errorUrl":""}})",
  };
  EXPECT_EQ(sent, want);
  // The module id is cleared after sending, as the other collections clear theirs.
  EXPECT_EQ(full.s_module_id, "");
}

}  // namespace
}  // namespace Tolvane::testing
