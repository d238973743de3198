// The battle's script surface driven from Lua: a set-up fought on the inline driver, the same
// battle on the client's driver (pumped by the frames) with its sound player and callbacks,
// the scripted layer's fields, queries and records, and wrong arguments.
#include <gtest/gtest.h>

#include <memory>

#include "battle_headless/battle_run.h"
#include "battle_view/driver/battle_updater.h"
#include "battle_view/setup_battle.h"
#include "core/current.h"
#include "core/mvc/facade.h"
#include "fixture.h"
#include "fx/audio.h"

namespace bridge_test {
namespace {

const std::string kSamples = GC_SAMPLE_BATTLES;

class BattleSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    scope_ = std::make_unique<Tolvane::CurrentScope<BattleDriverState>>(state_);
    Tolvane::Audio::AudioManager::Initialize(sound);
    MakeDomain(std::string(kNotes) + R"lua(
class("B")
function B.Probe()
  local S = Quarrin.BattleSample
  if not S.HasBattle() then return "false" end
  local battle = Quarrin.SetupBattle.New(S.setup(), S.seed(), TreeDebugger.New())
  S.Started(battle)
  S.Notice("BattleOver")
  S.Notice("VictoryInfoMediator")
  S.ResultShown()
  S.Refuse("")
  return table.concat({tostring(S.HasBattle()), S.speed(), tostring(S.stepped()), tostring(S.seed()),
                       "seed " .. Quarrin.SetupBattle.seed(battle)}, " ")
end
function B.Inline(path)
  local battle = Quarrin.SetupBattle.New(path, 7)
  return Quarrin.SetupBattle.RunInline(battle)
end

function B.Drive(path)
  local battle = Quarrin.SetupBattle.New(path, 7)
  B.battle = battle
  local manager = Quarrin.SetupBattle.manager(battle)
  VelmoBattleSoundManager.Initialize()
  local player = VelmoBattleSoundManager.Instance()
  VelmoBattleSoundManager.AddEvents(player, "hit", 123)
  VelmoBattleSoundManager.set_heroSkillVoiceID(player, 900)
  BattleUpdater.set_isManualBattle(false)
  local driver = BattleUpdater.Create()
  BattleUpdater.HookUp(driver, manager)
  BattleUpdater.set_soundManager(driver, player)
  BattleUpdater.NewActionUnits(driver)
  BattleUpdater.SetTickCap(driver, Quarrin.SetupBattle.tickCap(battle))
  BattleUpdater.UseManualPump(driver, true)
  BattleUpdater.SetPlaySpeed(driver, 4)
  BattleUpdater.set_timeUpdateHandler(driver, function(s) T.Note("time " .. s) end)
  B.driver = driver
  return BattleUpdater.logicInterval(driver)
end

function B.Outcome()
  local d = B.driver
  local s = BattleUpdater.statisics(d)
  return table.concat({tostring(BattleUpdater.isOver(d)), tostring(BattleUpdater.failed(d)),
    BattleUpdater.frameCount(d), Quarrin.Statistics.frameCount(s), Quarrin.Statistics.defenderDieNum(s),
    BattleUpdater.hash(d)}, " ")
end

function B.Layer(path)
  local battle = Quarrin.SetupBattle.New(path, 7)
  local m = Quarrin.SetupBattle.manager(battle)
  local units = Quarrin.BattleManager.logicUnits(m)
  local top = Quarrin.BattleManager.FindMaximumGroup(m, 0)
  local s = Quarrin.BattleManager.statistics(m)
  Quarrin.Statistics.set_pvpData(s, "pvp")
  Quarrin.Statistics.set_battleReport(s, 42)
  local over, times = 0, 0
  Quarrin.BattleManager.set_gameOver(m, function(st) over = Quarrin.Statistics.frameCount(st) + 1 end)
  Quarrin.BattleManager.set_timeUpdate(m, function(t) times = times + 1 end)
  local outcome = Quarrin.SetupBattle.RunInline(battle)
  local info = Quarrin.BattleInfo.New()
  Quarrin.BattleInfo.set_randomSeed(info, 11)
  Quarrin.BattleInfo.set_battleType(info, 4)
  Quarrin.BattleInfo.set_isPlayBack(info, true)
  Quarrin.BattleInfo.set_debuger(info, TreeDebugger.New())
  local hero = Quarrin.HeroData.New()
  Quarrin.HeroData.set_id(hero, 1001)
  Quarrin.HeroData.set_camp(hero, 1)
  Quarrin.HeroData.set_row(hero, 2)
  Quarrin.HeroData.set_column(hero, 3)
  Quarrin.HeroData.set_ai(hero, "squad/hero")
  Quarrin.BattleInfo.AddHero(info, hero)
  local group = Quarrin.ArmyGroupData.New()
  Quarrin.ArmyGroupData.set_id(group, 5)
  Quarrin.ArmyGroupData.set_camp(group, 0)
  Quarrin.ArmyGroupData.set_ai(group, "squad/fighter")
  local army = Quarrin.ArmyData.New()
  Quarrin.ArmyData.set_row(army, 4)
  Quarrin.ArmyData.set_column(army, 1)
  Quarrin.ArmyData.set_camp(army, 0)
  Quarrin.ArmyGroupData.AddData(group, army)
  Quarrin.BattleInfo.AddArmyGroup(info, group)
  return table.concat({#units, tostring(#Quarrin.BattleManager.actors(m) > 0), Quarrin.Unit.camp(top),
    tostring(Quarrin.BattleManager.IsManualBattle(m)), Quarrin.BattleManager.battleType(m),
    Quarrin.Statistics.pvpData(s), Quarrin.Statistics.battleReport(s), tostring(over > 0), tostring(times > 0),
    Quarrin.BattleInfo.randomSeed(info), Quarrin.BattleInfo.battleType(info), tostring(Quarrin.BattleInfo.isPlayBack(info)),
    Quarrin.BattleInfo.heroCount(info), Quarrin.HeroData.id(hero), Quarrin.BattleInfo.armyGroupCount(info),
    Quarrin.ArmyGroupData.dataCount(group), Quarrin.ArmyData.row(army),
    tostring(Quarrin.BattleManager.hasSoundPlayer(m)), tostring(Quarrin.BattleManager.hasEffectObjectFactory(m))}, " ")
    .. "|" .. outcome
end
)lua");
  }
  void TearDown() override {
    if (auto* u = BattleUpdater::Instance()) engine::DestroyNow(u->owner());
    domain.reset();  // the script-held battle goes with the domain, after its driver
    Mevric::Patterns::Facade::ResetClassState();
    scope_.reset();
    BridgeFixture::TearDown();
  }

  std::string Str(const script::CallResult& r) {
    EXPECT_TRUE(r.ok()) << r.error;
    return r.value.ToString();
  }
  std::string PinnedHash() {
    battle_view::SetupBattle b(kSamples + "/melee_5v5.json", 7);
    battle_headless::DriverOptions o;
    o.maxTicks = b.tickCap();
    o.log = [](std::string_view) {};
    return battle_headless::StateHash::Text(battle_headless::InlineDriver(b.manager(), o).Run().hash);
  }

  std::shared_ptr<Tolvane::Audio::RecordingSoundEngine> sound = std::make_shared<Tolvane::Audio::RecordingSoundEngine>();

 private:
  BattleDriverState state_;
  std::unique_ptr<Tolvane::CurrentScope<BattleDriverState>> scope_;
};

TEST_F(BattleSurfaceTest, ASetUpFoughtInlineFromLuaGivesBattleCliOutcome) {
  const std::string hash = PinnedHash();
  const std::string out = Str(domain->domain().InvokeStatic("B", "Inline", engine::ValueList{engine::Value(kSamples + "/melee_5v5.json")}));
  EXPECT_NE(out.find("\"result\":\"Win\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"hash\":\"" + hash + "\""), std::string::npos) << out;
}

TEST_F(BattleSurfaceTest, TheDriverThatLuaFillsFightsTheBattleToItsEnd) {
  const std::string hash = PinnedHash();
  EXPECT_EQ(Str(domain->domain().InvokeStatic("B", "Drive", engine::ValueList{engine::Value(kSamples + "/melee_5v5.json")})), "8");
  ASSERT_TRUE(StepUntil([&] { return BattleUpdater::Instance() && BattleUpdater::Instance()->isOver() &&
                                     BattleUpdater::Instance()->threadFinished(); },
                        2000));
  Step();
  EXPECT_EQ(Str(domain->domain().InvokeStatic("B", "Outcome", {})), "true false 566 566 5 " + hash);
  const std::string notes = Noted(*domain);
  EXPECT_EQ(notes.substr(0, 8), "time 29,") << notes;
  EXPECT_EQ(notes.substr(notes.size() - 8), ",time 10") << notes;
}

TEST_F(BattleSurfaceTest, TheScriptedLayerReadsAndFillsTheBattle) {
  const std::string out = Str(domain->domain().InvokeStatic("B", "Layer", engine::ValueList{engine::Value(kSamples + "/melee_5v5.json")}));
  EXPECT_EQ(out.substr(0, out.find('|')), "10 true 0 false 3 pvp 42 true true 11 4 true 1 1001 1 1 4 false false") << out;
  EXPECT_NE(out.find("\"result\":\"Win\""), std::string::npos) << out;
}

struct WrongCall {
  const char* statement;
  const char* message;
};

const WrongCall kWrongCalls[] = {
    {"BattleUpdater.SetPlaySpeed(nil, 2)", "the driver is null"},
    {"BattleUpdater.SetPlaySpeed(BattleUpdater.Create(), 'fast')", "bad argument #2 to 'BattleUpdater.SetPlaySpeed'"},
    {"BattleUpdater.set_timeUpdateHandler(BattleUpdater.Create(), 5)", "bad argument #2 to 'BattleUpdater.set_timeUpdateHandler'"},
    {"Quarrin.SetupBattle.New('/no/such.json')", "/no/such.json: (top): expected a readable file"},
    {"Quarrin.SetupBattle.New(7, 7)", "bad argument #1 to 'Quarrin.SetupBattle.New'"},
    {"VelmoBattleSoundManager.Initialize(); local p = VelmoBattleSoundManager.Instance(); "
     "VelmoBattleSoundManager.AddEvents(p, 'a', 1); VelmoBattleSoundManager.AddEvents(p, 'a', 2)",
     "An item with the same key has already been added. Key: a"},
    {"VelmoBattleSoundManager.AddEvents(nil, 'a', 1)", "the sound player is null"},
    {"VelmoBattleSoundManager.Initialize(); VelmoBattleSoundManager.PlaySound(VelmoBattleSoundManager.Instance(), {})",
     "a sound name or id expected"},
    {"Quarrin.BattleManager.FindMaximumGroup(nil, 0)", "the manager is null"},
    {"Quarrin.HeroUnit.BeginRageSkill(nil, 5)", "Quarrin.HeroUnit expected"},
    {"Quarrin.Statistics.pvpData(nil)", "the statistics is null"},
    {"Quarrin.BattleInfo.set_randomSeed(Quarrin.BattleInfo.New(), 'x')", "bad argument #2 to 'Quarrin.BattleInfo.set_randomSeed'"},
    {"Quarrin.SetupBattle.New('/no/such.json', 1 << 40, TreeDebugger.New())", "seed out of the 32-bit range"},
    {"Quarrin.SetupBattle.New('/no/such.json', 'x', TreeDebugger.New())", "a seed or nil expected"},
    {"Quarrin.SetupBattle.New('/no/such.json', nil, TreeDebugger.New())", "/no/such.json: (top): expected a readable file"},
    {"Quarrin.BattleSample.setup()", "this run has no sample battle"},
    {"Quarrin.BattleSample.Notice('BattleOver')", "this run has no sample battle"},
};

// The run's battle as the scripts read and fill it: nil seed means the set-up's own.
TEST_F(BattleSurfaceTest, TheRunsSampleBattleIsReadAndFilledByTheScripts) {
  EXPECT_EQ(Str(domain->domain().InvokeStatic("B", "Probe", {})), "false");
  battle_view::BattleSampleRun run;
  run.setup = kSamples + "/melee_5v5.json";
  run.speed = 4;
  run.stepped = true;
  Tolvane::CurrentScope<battle_view::BattleSampleRun> scope(run);
  EXPECT_EQ(Str(domain->domain().InvokeStatic("B", "Probe", {})), "true 4 true nil seed 7");
  ASSERT_TRUE(run.battle);
  EXPECT_EQ(run.battle->seed(), 7);  // the set-up's own
  EXPECT_EQ(run.notices, (std::vector<std::string>{"BattleOver", "VictoryInfoMediator"}));
  EXPECT_TRUE(run.resultShown);
  EXPECT_EQ(run.refused, "the battle could not be built");
}

TEST_F(BattleSurfaceTest, WrongArgumentsAreScriptErrorsNamingTheOperation) {
  for (const auto& c : kWrongCalls) {
    SCOPED_TRACE(c.statement);
    script::CallResult r = Run(c.statement);
    EXPECT_EQ(r.status, script::CallStatus::ScriptError);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
    if (auto* u = BattleUpdater::Instance()) engine::DestroyNow(u->owner());
  }
}

}  // namespace
}  // namespace bridge_test
