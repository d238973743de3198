// The loader over the bundle manager: two batches, events, progress, and hung or missing files.
#include <gtest/gtest.h>

#include "../resources_bundles/fixture.h"
#include "fixture.h"
#include "tables/td_interface.h"
#include "tables/td_events.h"
#include "tables/table_mgr.h"
#include "tables/td_const_table.h"
#include "tables/td_language_table.h"
#include "tables/table_set.h"

namespace Pellon {
namespace {

using engine::Channel;
using tables_test::TableText;

// Runs the table manager against a simulated bundle world and checks which tables load, in what
// order events arrive, and that loading always ends in these cases. A test calls Start with its
// packages, may replace the two batch lists, calls Init, and then steps frames through RunLoader
// until isLoading() turns false. Table events are appended to one shared list, which serves as the
// record of the order. Replacement lists have to be set before Init.
class LoaderTest : public resources_test::ManagerTest {
 protected:
  Pellon::ScopedTableSet tableSet_;  // the tables this test loads, installed on this thread

 protected:
  // Recording begins before a test can start a load, so the first event is not missed.
  void SetUp() override {
    ManagerTest::SetUp();
    tables_test::RecordTableEvents(events);
  }
  // The name serves as the bundle path's last part, as the asset name and as the table's file
  // name.
  static resources_test::PackageEntry Table(const std::string& name, const std::string& text) {
    return Bundle(resources_test::TextBundle("config/" + name, name, text));
  }
  // Steps until the manager has finished both batches.
  bool RunLoader(TableMgr& mgr, int maxFrames = 2000) {
    std::vector<float> progress;
    bool ok = StepUntil(
        [&] {
          progress.push_back(mgr.tableReadProgress());
          // Preloading is a part of loading: while the first batch runs, both flags must be set.
          if (mgr.isPreLoading()) {
            EXPECT_TRUE(mgr.isLoading());
          }
          return !mgr.isLoading();
        },
        maxFrames);
    // This check does not stop the helper, so the caller still gets the result and can assert on
    // it.
    EXPECT_FLOAT_EQ(mgr.tableReadProgress(), 1.0f);
    return ok;
  }
  std::vector<std::string> events;
};

const std::string kLanguage = TableText({{"Id", "string"}, {"Res", "string"}}).Row({"Unit_Yi", "Y"}).str();
const std::string kConst = TableText({{"Id", "int"}, {"Key", "string"}, {"Value", "string"}}).Row({"1", "Silver", "7"}).str();
const std::string kPush = TableText({{"Id", "int"}, {"Type", "int"}}).Row({"1", "2"}).str();
const std::string kCond = TableText({{"Id", "int"}}).Row({"4"}).str();

TEST_F(LoaderTest, TwoBatchesWithSomeFilesMissing) {
  Start({Manifest({}), Table("language", kLanguage), Table("const", kConst), Table("push", kPush),
         Table("condcomplete", kCond)});
  auto* mgr = TableMgr::Instance();
  // The first list is loaded before the second. Notice has no package, and CondComplete is listed
  // twice on purpose.
  mgr->SetLists({&TDLanguageTable::metaData(), &TDConstTable::metaData()},
                {&TDPushTable::metaData(), &TDCondCompleteTable::metaData(), &TDNoticeTable::metaData(),
                 &TDCondCompleteTable::metaData()});
  mgr->Init();
  // Loading is already reported before a single frame has been stepped, so a caller may poll right
  // after Init.
  EXPECT_TRUE(mgr->isLoading());
  ASSERT_TRUE(RunLoader(*mgr));
  // const raises no event; Notice is missing; CondComplete is parsed twice.
  EXPECT_EQ(events, (std::vector<std::string>{"TableComplete:Language", "TableComplete:Push",
                                              "TableComplete:CondComplete", "TableComplete:CondComplete",
                                              "OnTableComplete"}))
      << console().Dump();
  EXPECT_EQ(TDConstTable::QueryInt(ConstType::Silver, 0), 7);
  // The second parse replaces the rows of the first, so the single row is still counted once.
  EXPECT_EQ(TDCondCompleteTable::count(), 1);
  EXPECT_FALSE(mgr->isPreLoading());
}

TEST_F(LoaderTest, TheGeneratedRegistryLoadsEveryListedTable) {
  // These sizes and positions are tied to the generated lists and must be updated together with
  // them. CondComplete sits at two places, 158 and 171, which is why two completion events are
  // expected below.
  ASSERT_EQ(TableConfig::preLoadTableArray().size(), 2u);
  ASSERT_EQ(TableConfig::delayLoadTableArray().size(), 220u);
  EXPECT_EQ(TableConfig::preLoadTableArray()[1]->tableName(), "const");
  EXPECT_EQ(TableConfig::delayLoadTableArray()[158]->tableName(), "CondComplete");
  EXPECT_EQ(TableConfig::delayLoadTableArray()[171]->tableName(), "CondComplete");
  // The committed world fixture set.
  std::vector<resources_test::PackageEntry> entries{Manifest({})};
  // Directory order is unspecified, so the checks below rely on event counts and on the first and
  // last event, not on the order of the files.
  for (auto& f : std::filesystem::directory_iterator(TABLES_WORLD_DIR))
    if (f.path().extension() == ".txt") entries.push_back(Table(f.path().stem().string(), resources_test::ReadFile(f.path())));
  Start(entries);
  auto* mgr = TableMgr::Instance();
  mgr->Init();
  mgr->Init();  // a second start-up call changes nothing
  ASSERT_TRUE(RunLoader(*mgr));
  EXPECT_EQ(TDPushTable::count(), 3);
  EXPECT_EQ(TDNoticeTable::GetData("maintenance")->timePara(), "1;2;3");
  EXPECT_EQ(TDConstTable::QueryInt(ConstType::Iron, 0), 1004);
  // One event for Push, and one closing event, show that the repeated Init did not queue the
  // batches again.
  EXPECT_EQ(std::count(events.begin(), events.end(), "TableComplete:Push"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "OnTableComplete"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "TableComplete:CondComplete"), 2);
  EXPECT_EQ(events.front(), "TableComplete:Language");
  EXPECT_EQ(events.back(), "OnTableComplete");
}

TEST_F(LoaderTest, AHungLoadTimesOutAndTheBatchStillEnds) {
  Start({Manifest({}), Table("push", kPush)});
  // The delay is set after Start and before Init, so it is in force when the table is requested.
  world().bundles().latency.bundle = 1000000;  // the bundle never arrives
  auto* mgr = TableMgr::Instance();
  // The time limit has to run out within the 400 frames given to RunLoader, so a longer limit may
  // need more frames.
  mgr->loadTimeoutSeconds = 2.0f;
  // An empty first batch must finish by itself and let the second one start.
  mgr->SetLists({}, {&TDPushTable::metaData()});
  mgr->Init();
  ASSERT_TRUE(RunLoader(*mgr, 400));
  EXPECT_TRUE(console().Has(Channel::Error, "[TableMgr] Push: load timed out")) << console().Dump();
  // A table that timed out raises no completion event of its own, but the closing event still
  // arrives.
  EXPECT_EQ(events, (std::vector<std::string>{"OnTableComplete"}));
}

}  // namespace
}  // namespace Pellon
