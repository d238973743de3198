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

// Gives every test the script class B, whose functions cover the ways to a battle: fought inline,
// run by the frame driver, read and filled through the scripted layer, or built from records.
// B.battle and B.driver keep the objects of Drive alive until Outcome is called.
class BattleSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // Must be current before a driver is created, and stays so until the driver is gone.
    scope_ = std::make_unique<Tolvane::CurrentScope<BattleDriverState>>(state_);
    Tolvane::Audio::AudioManager::Initialize(sound);
    // Seed 7 is passed wherever a function builds a battle for comparison, so that its hash can be
    // held against PinnedHash. Drive sets the sound player, tick cap, pump, speed and time handler
    // before the first frame is stepped, so the handler also hears the first time change.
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

-- A battle of the file's squads as records choose and place them: {id, camp, index, units}
-- per group (units 0: all of the squad's).
function B.FromRecords(path, groups)
  local I, G, A = Quarrin.BattleInfo, Quarrin.ArmyGroupData, Quarrin.ArmyData
  local info = I.New()
  I.set_randomSeed(info, 7)
  for _, row in ipairs(groups) do
    local g = G.New()
    G.set_id(g, row[1])
    G.set_camp(g, row[2])
    G.set_index(g, row[3])
    G.set_groupRow(g, 1)
    G.set_rowNum(g, 1)
    G.set_columnNum(g, 5)
    for _ = 1, row[4] do G.AddData(g, A.New()) end
    I.AddArmyGroup(info, g)
  end
  local battle = Quarrin.SetupBattle.FromInfo(path, info)
  local units = #Quarrin.BattleManager.logicUnits(Quarrin.SetupBattle.manager(battle))
  return units .. "|" .. Quarrin.SetupBattle.RunInline(battle)
end

-- Fills every field of the four set-up records, reads each back, and answers the mismatches
-- and the filled record.
function B.Records()
  local I, H, G, A = Quarrin.BattleInfo, Quarrin.HeroData, Quarrin.ArmyGroupData, Quarrin.ArmyData
  local out = {}
  local function fill(C, rec, fields)
    for _, f in ipairs(fields) do
      C["set_" .. f[1]](rec, f[2])
      local back = C[f[1]](rec)
      if back ~= f[2] then out[#out + 1] = f[1] .. "=" .. tostring(back) end
    end
  end
  local info, hero, group, army = I.New(), H.New(), G.New(), A.New()
  fill(I, info, {{"randomSeed", 11}, {"battleType", 4}, {"subBattleType", 5}, {"isPlayBack", true},
    {"DefParameter", 3}, {"battleID", 1 << 40}, {"dungeonID", 9}, {"atkRguid", 77}, {"defRguid", 78},
    {"bossMinDamage", 100}, {"maxSliverPlunder", 1}, {"maxWoodPlunder", 2}, {"maxFoodPlunder", 3},
    {"maxIronMinePlunder", 4}, {"maxCrystalPlunder", 5}, {"maxDragonCrystalPlunder", 6}})
  fill(H, hero, {{"camp", 1}, {"index", 2}, {"id", 1001}, {"ai", "squad/hero"}, {"row", 3}, {"column", 4},
    {"rowNum", 2}, {"columnNum", 2}, {"star", 5}})
  fill(G, group, {{"camp", 1}, {"groupRow", 6}, {"groupColumn", 7}, {"rowNum", 3}, {"columnNum", 4},
    {"aiType", 2}, {"ai", "squad/shooter"}, {"id", 5}, {"index", 1}})
  fill(A, army, {{"camp", 1}, {"row", 2}, {"column", 3}, {"rowNum", 4}, {"colNum", 5}})
  G.AddData(group, army)
  I.AddHero(info, hero)
  I.AddArmyGroup(info, group)
  return {table.concat(out, ","), info}
end
)lua");
  }
  void TearDown() override {
    // The driver is destroyed at once and not at the end of a frame, since no further frame is
    // stepped before the battle under it goes.
    if (auto* u = BattleUpdater::Instance()) engine::DestroyNow(u->owner());
    domain.reset();  // the script-held battle goes with the domain, after its driver
    // Facades are kept per class and not per test, so what scripts left there has to be cleared
    // for the next test.
    Mevric::Patterns::Facade::ResetClassState();
    scope_.reset();
    BridgeFixture::TearDown();
  }

  // Fights the 5v5 sample with seed 7 in compiled code, without Lua, and returns the hash as text.
  // The tests compare with this fresh result and not with a stored number, so they check that both
  // ways agree and stay valid when the battle rules change.
  std::string PinnedHash() {
    battle_view::SetupBattle b(kSamples + "/melee_5v5.json", 7);
    battle_headless::DriverOptions o;
    // Uses the battle's own tick limit, the same one that Drive hands to its driver.
    o.maxTicks = b.tickCap();
    // An empty log function keeps the driver's messages out of the test output.
    o.log = [](std::string_view) {};
    return battle_headless::StateHash::Text(battle_headless::InlineDriver(b.manager(), o).Run().hash);
  }

  // Shared with the audio manager, so sounds played during the battle end up here and not on a
  // device.
  std::shared_ptr<Tolvane::Audio::RecordingSoundEngine> sound = std::make_shared<Tolvane::Audio::RecordingSoundEngine>();

 private:
  // Declared before the scope so that it is destroyed after it.
  BattleDriverState state_;
  std::unique_ptr<Tolvane::CurrentScope<BattleDriverState>> scope_;
};

TEST_F(BattleSurfaceTest, ASetUpFoughtInlineFromLuaGivesBattleCliOutcome) {
  // Worked out before the script starts, so the two battles do not exist at the same time.
  const std::string hash = PinnedHash();
  const std::string out = Str(domain->domain().InvokeStatic("B", "Inline", engine::ValueList{engine::Value(kSamples + "/melee_5v5.json")}));
  EXPECT_NE(out.find("\"result\":\"Win\""), std::string::npos) << out;
  // The quotes and the key are part of the search, so the hash must stand in its own field and not
  // merely somewhere in the text.
  EXPECT_NE(out.find("\"hash\":\"" + hash + "\""), std::string::npos) << out;
}

TEST_F(BattleSurfaceTest, TheDriverThatLuaFillsFightsTheBattleToItsEnd) {
  const std::string hash = PinnedHash();
  // The expected 8 is the logic interval that the driver reports after the script has set play
  // speed 4.
  EXPECT_EQ(Str(domain->domain().InvokeStatic("B", "Drive", engine::ValueList{engine::Value(kSamples + "/melee_5v5.json")})), "8");
  // Waits for both conditions, because the battle can be decided while the worker is still
  // finishing. The first test of Instance guards the calls behind it against a driver that does
  // not exist.
  ASSERT_TRUE(StepUntil([&] { return BattleUpdater::Instance() && BattleUpdater::Instance()->isOver() &&
                                     BattleUpdater::Instance()->threadFinished(); },
                        2000));
  // One more frame lets callbacks still waiting be delivered before the notes are read.
  Step();
  // Over, not failed, 566 frames by the driver's count and by the statistics, and 5 dead
  // defenders, which is their entire squad. The equal hash shows that pumping by frames and at
  // another speed does not alter the fight.
  EXPECT_EQ(Str(domain->domain().InvokeStatic("B", "Outcome", {})), "true false 566 566 5 " + hash);
  const std::string notes = Noted(*domain);
  // The handler reports a falling time: the first note is 29 and the last is 10. Both pieces are
  // exactly 8 characters long, commas included, which is what the substr calls cut out.
  EXPECT_EQ(notes.substr(0, 8), "time 29,") << notes;
  EXPECT_EQ(notes.substr(notes.size() - 8), ",time 10") << notes;
}

TEST_F(BattleSurfaceTest, TheScriptedLayerReadsAndFillsTheBattle) {
  const std::string out = Str(domain->domain().InvokeStatic("B", "Layer", engine::ValueList{engine::Value(kSamples + "/melee_5v5.json")}));
  // The leading 10 is two squads of five. The game-over handler stores the frame count plus one,
  // so `over > 0` proves the call even for a count of 0. The two closing flags are false because
  // this battle was given neither a sound player nor an effect factory.
  EXPECT_EQ(out.substr(0, out.find('|')), "10 true 0 false 3 pvp 42 true true 11 4 true 1 1001 1 1 4 false false") << out;
  EXPECT_NE(out.find("\"result\":\"Win\""), std::string::npos) << out;
}

// Two checks in one: the script reads each field back right after setting it, and the compiled
// side then looks at the record itself, which would reveal a setter and getter that agree on the
// wrong field.
TEST_F(BattleSurfaceTest, ScriptsFillEveryFieldOfTheSetUpRecords) {
  script::CallResult r = domain->domain().InvokeStatic("B", "Records", {});
  ASSERT_TRUE(r.ok()) << r.error;
  const auto& list = r.value.As<engine::ValueList>();
  ASSERT_EQ(list.size(), 2u);
  // The first entry lists the fields that came back different, as name=value, so a failure names
  // them directly.
  EXPECT_EQ(list[0].ToString(), "");
  auto info = list[1].PayloadShared<Quarrin::BattleInfo>();
  ASSERT_TRUE(info);
  // 1 << 40 does not fit in 32 bits, so a narrowing anywhere on the way would change it.
  EXPECT_EQ(info->battleID, int64_t{1} << 40);
  // The script passed the plain number 5. Camp 1 and AI type 2 below are likewise turned into
  // their enum values.
  EXPECT_EQ(info->subBattleType, Quarrin::SubBattleType::PVP_Player);
  EXPECT_EQ(info->maxDragonCrystalPlunder, 6);
  // The script fills the hero, the army and the group first, and adds the army to its group before
  // the group goes into the battle record, so the contents are complete whenever a record is
  // added.
  ASSERT_EQ(info->heros.size(), 1u);
  EXPECT_EQ(info->heros[0].camp, Quarrin::Camp::Defender);
  EXPECT_EQ(info->heros[0].star, 5);
  EXPECT_EQ(info->heros[0].ai, "squad/hero");
  ASSERT_EQ(info->armyGroups.size(), 1u);
  EXPECT_EQ(info->armyGroups[0].aiType, Quarrin::AIType::Shooter);
  EXPECT_EQ(info->armyGroups[0].groupColumn, 7);
  ASSERT_EQ(info->armyGroups[0].datas.size(), 1u);
  EXPECT_EQ(info->armyGroups[0].datas[0].colNum, 5);
}

TEST_F(BattleSurfaceTest, ABattleFromRecordsTheScriptFilled) {
  // Runs FromRecords and returns the number of units, a bar and the outcome. The function sets
  // seed 7 in the record, which makes its hash comparable with PinnedHash.
  auto run = [&](const engine::ValueList& groups) {
    return Str(domain->domain().InvokeStatic(
        "B", "FromRecords", engine::ValueList{engine::Value(kSamples + "/melee_5v5.json"), engine::Value(groups)}));
  };
  // One row in the order the script expects: id, camp, index, units. With units 0 no army record
  // is added, and the squad keeps all of its soldiers.
  auto group = [](int id, int camp, int index, int units) {
    return engine::Value(engine::ValueList{engine::Value(id), engine::Value(camp), engine::Value(index), engine::Value(units)});
  };
  // Records that place the squads as the file does fight the file's battle, hash for hash.
  const std::string same = run({group(11, 0, 1, 0), group(21, 1, 2, 0)});
  // Two full squads of five.
  EXPECT_EQ(same.substr(0, same.find('|')), "10") << same;
  EXPECT_NE(same.find("\"hash\":\"" + PinnedHash() + "\""), std::string::npos) << same;
  // Three of each squad's five, and the same records twice fight the same battle.
  const std::string fewer = run({group(11, 0, 1, 3), group(21, 1, 2, 3)});
  // Three army records per squad make 3 + 3 units.
  EXPECT_EQ(fewer.substr(0, fewer.find('|')), "6") << fewer;
  EXPECT_NE(fewer.find("\"result\":"), std::string::npos) << fewer;
  // Compares the entire text, so unit count, result and hash must all repeat.
  EXPECT_EQ(run({group(11, 0, 1, 3), group(21, 1, 2, 3)}), fewer);
}

// Bad calls and the text each error must contain, mostly the operation and the argument or field
// at fault. The seed entries also fix an order: with a path that does not exist, a bad seed is
// reported first, and the file is complained about only when the seed is acceptable. The record
// with six armies is one over the five soldiers of squad 11. The BattleSample entries rely on no
// sample run being current.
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
    {"Quarrin.BattleInfo.set_battleID(Quarrin.BattleInfo.New(), 1.5)", "bad argument #2 to 'Quarrin.BattleInfo.set_battleID'"},
    {"Quarrin.HeroData.set_star(nil, 1)", "Quarrin.HeroData.set_star: the hero is null"},
    {"local i = Quarrin.BattleInfo.New(); local g = Quarrin.ArmyGroupData.New(); Quarrin.ArmyGroupData.set_id(g, 99); "
     "Quarrin.BattleInfo.AddArmyGroup(i, g); Quarrin.SetupBattle.FromInfo('" GC_SAMPLE_BATTLES "/melee_5v5.json', i)",
     "armyGroups[0].id: expected the id of a squad of the file, got 99"},
    {"local i = Quarrin.BattleInfo.New(); local g = Quarrin.ArmyGroupData.New(); Quarrin.ArmyGroupData.set_id(g, 11); "
     "Quarrin.ArmyGroupData.set_camp(g, 5); Quarrin.BattleInfo.AddArmyGroup(i, g); "
     "Quarrin.SetupBattle.FromInfo('" GC_SAMPLE_BATTLES "/melee_5v5.json', i)",
     "armyGroups[0].camp: expected 0 (Attacker) or 1 (Defender), got 5"},
    {"local i = Quarrin.BattleInfo.New(); local g = Quarrin.ArmyGroupData.New(); Quarrin.ArmyGroupData.set_id(g, 11); "
     "for _ = 1, 6 do Quarrin.ArmyGroupData.AddData(g, Quarrin.ArmyData.New()) end; Quarrin.BattleInfo.AddArmyGroup(i, g); "
     "Quarrin.SetupBattle.FromInfo('" GC_SAMPLE_BATTLES "/melee_5v5.json', i)",
     "armyGroups[0].datas: expected at most 5 army records, got 6"},
    {"Quarrin.SetupBattle.FromInfo('x.json', nil)", "Quarrin.SetupBattle.FromInfo: the record is null"},
    {"Quarrin.ArmyGroupData.aiType(nil)", "Quarrin.ArmyGroupData.aiType: the group is null"},
    {"Quarrin.ArmyData.set_colNum(Quarrin.ArmyData.New(), {})", "bad argument #2 to 'Quarrin.ArmyData.set_colNum'"},
};

// The run's battle as the scripts read and fill it: nil seed means the set-up's own.
TEST_F(BattleSurfaceTest, TheRunsSampleBattleIsReadAndFilledByTheScripts) {
  // Without a current run the probe stops after HasBattle. Its other queries would raise an error,
  // as the table of wrong calls shows.
  EXPECT_EQ(Str(domain->domain().InvokeStatic("B", "Probe", {})), "false");
  battle_view::BattleSampleRun run;
  run.setup = kSamples + "/melee_5v5.json";
  run.speed = 4;
  run.stepped = true;
  // From here to the end of the test the scripts see this run. It is declared before the scope, so
  // it is still there when the scope ends.
  Tolvane::CurrentScope<battle_view::BattleSampleRun> scope(run);
  // The nil is the seed of the run, which was not set. The script passes it on to SetupBattle.New,
  // which then takes the 7 of the set-up file.
  EXPECT_EQ(Str(domain->domain().InvokeStatic("B", "Probe", {})), "true 4 true nil seed 7");
  // Filled by S.Started, through which the script hands over the battle it built.
  ASSERT_TRUE(run.battle);
  EXPECT_EQ(run.battle->seed(), 7);  // the set-up's own
  // Notices are kept in the order in which the script sent them.
  EXPECT_EQ(run.notices, (std::vector<std::string>{"BattleOver", "VictoryInfoMediator"}));
  EXPECT_TRUE(run.resultShown);
  EXPECT_EQ(run.refused, "the battle could not be built");
}

TEST_F(BattleSurfaceTest, WrongArgumentsAreScriptErrorsNamingTheOperation) {
  // Several of the calls create a driver before they fail. The function passed here destroys it,
  // so that it does not stay behind as the current instance.
  ExpectScriptErrors(kWrongCalls, [] {
    if (auto* u = BattleUpdater::Instance()) engine::DestroyNow(u->owner());
  });
}

}  // namespace
}  // namespace bridge_test
