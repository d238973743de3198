// The unit views' script surface driven from Lua: a factory with the built-in soldier models,
// a set-up battle whose troops are its views, their animators, bars and numbers.
#include <gtest/gtest.h>

#include <memory>

#include "battle_view/driver/battle_updater.h"
#include "core/current.h"
#include "fixture.h"
#include "fx/audio.h"
#include "tables/table_testing.h"

namespace bridge_test {
namespace {

// Held as a std::string so the tests can append to it with plus, as in "/melee_5v5.json" for a
// battle or "/trees" for the behaviour trees.
const std::string kSamples = GC_SAMPLE_BATTLES;

// The battle tests run in two halves around the frames stepped from C++. V.Start builds everything
// and leaves the battle, factory and driver in the table V, the test steps until the driver's
// thread has finished, and V.Finish then reads the same views back through V. Both join their
// results with single spaces, so a change to the order or number of values in either script must
// be matched in the expected strings.
class UnitViewsSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // Makes state_ the current driver state before any script can create a BattleUpdater. TearDown
    // ends the scope after the driver and the domain are gone.
    scope_ = std::make_unique<Tolvane::CurrentScope<BattleDriverState>>(state_);
    Tolvane::Audio::AudioManager::Initialize(sound);
    // V.Start wires the driver in order: manager, tick cap, manual pump, then Attach for the
    // factory. In V.Finish the deaths and the bars below full are counted before view 0 is
    // changed, because the later Play, SetMaxHp and SetHp calls act on that view's own animator
    // and bar and would otherwise disturb what the battle left there.
    MakeDomain(std::string(kNotes) + R"lua(
class("V")
function V.Start(path)
  local factory = GameUnitFactory.Create()
  GameUnitFactory.UseSampleModels(factory)
  GameUnitFactory.set_isShowEffect(factory, true)
  local battle = Quarrin.SetupBattle.NewWithViews(path, 7, factory)
  V.battle = battle
  local driver = BattleUpdater.Create()
  BattleUpdater.HookUp(driver, Quarrin.SetupBattle.manager(battle))
  BattleUpdater.SetTickCap(driver, Quarrin.SetupBattle.tickCap(battle))
  BattleUpdater.UseManualPump(driver, true)
  GameUnitFactory.Attach(factory, driver)
  V.factory, V.driver = factory, driver
  local first = GameUnitFactory.view(factory, 0)
  local a = ArmyUnit.animator(first)
  local dies = 0
  ArmyUnit.SetDieCallBack(first, function() dies = dies + 1 end)
  V.dies = function() return dies end
  return table.concat({GameUnitFactory.viewCount(factory), GpuAnimator.currentAnimation(a),
    GpuAnimator.GetStateTime(a, "attack"), tostring(GpuAnimator.GetStateTime(a, "nope")),
    GpuAnimatorManager.count(GpuAnimatorManager.Instance()), BattleAnimationName.DIE(),
    ArmyUnit.Height(first)}, " ")
end

function V.Finish()
  local d, f = V.driver, V.factory
  local died, bars = 0, 0
  for i = 0, GameUnitFactory.viewCount(f) - 1 do
    local v = GameUnitFactory.view(f, i)
    if ArmyUnit.isDie(v) then died = died + 1 end
    local bar = ArmyUnit.hpBar(v)
    if HpBar.fill(bar) < 1 then bars = bars + 1 end
  end
  local a = ArmyUnit.animator(GameUnitFactory.view(f, 0))
  GpuAnimator.Play(a, "die", 1)
  GpuAnimator.UpdateTime(a, 0.5)
  local frame = GpuAnimator.curFrame(a)
  local bar = ArmyUnit.hpBar(GameUnitFactory.view(f, 0))
  HpBar.SetShow(bar, true)
  HpBar.SetMaxHp(bar, 100)
  HpBar.SetHp(bar, 50)
  return table.concat({BattleUpdater.hash(d), died, bars, frame, tostring(HpBar.isShow(bar))}, " ")
end
)lua");
  }
  // The driver goes first, while the domain and the state scope it was created under still exist,
  // then the domain, then the scope. The null check covers tests that make no driver and the one
  // that destroys its drivers itself.
  void TearDown() override {
    if (auto* u = BattleUpdater::Instance()) engine::DestroyNow(u->owner());
    domain.reset();
    scope_.reset();
    BridgeFixture::TearDown();
  }
  // Declared before scope_, which is built over it: members are destroyed in reverse order, so the
  // state outlives the scope even if TearDown has not reset it.
  BattleDriverState state_;
  std::shared_ptr<Tolvane::Audio::RecordingSoundEngine> sound = std::make_shared<Tolvane::Audio::RecordingSoundEngine>();
  std::unique_ptr<Tolvane::CurrentScope<BattleDriverState>> scope_;
};

TEST_F(UnitViewsSurfaceTest, ScriptsBuildViewsAndReadTheirAnimatorsAndBars) {
  const std::string start =
      Str(domain->domain().InvokeStatic("V", "Start", engine::ValueList{engine::Value(kSamples + "/melee_5v5.json")}));
  // Five against five gives 10 views, and the animator manager counts the same 10. A fresh unit
  // plays idle, its attack state lasts 0.5, an unknown state name answers nil instead of raising
  // an error, and the last two values are the die animation's name and the unit's height.
  EXPECT_EQ(start, "10 idle 0.5 nil 10 die 3.0") << start;
  auto* u = BattleUpdater::Instance();
  ASSERT_NE(u, nullptr);
  // The step limit bounds the wait. A battle that never finishes fails here, and the assertion
  // keeps V.Finish from reading a half-run battle.
  ASSERT_TRUE(StepUntil([&] { return u->threadFinished(); }, 20000));
  Step(3);
  const std::string out = Str(domain->domain().InvokeStatic("V", "Finish", {}));
  // The battle hash fills the first 16 characters and is compared apart from the rest, so a
  // changed simulation and a changed view state show up as different failures.
  EXPECT_EQ(out.substr(0, 16), "6aba821077352159") << out;
  // The text after the hash starts with the joining space. It reads as 5 dead views, 10 bars below
  // full, animation frame 16 after half a second of "die" on view 0, and a bar that reports itself
  // shown.
  EXPECT_EQ(out.substr(16), " 5 10 16 true") << out;
}

// Both refusals come back as false and not as script errors: "dragon" is no known kind, while
// "hero" is one but this fixture starts no resource package to load its template from.
TEST_F(UnitViewsSurfaceTest, AKindTemplateIsRefusedForAnUnknownKindOrWithoutAPackage) {
  const std::string out = Str(Eval(R"lua(table.concat({
      tostring(GameUnitFactory.UseKindTemplate(GameUnitFactory.Create(), "dragon", "characters/hero", "hero")),
      tostring(GameUnitFactory.UseKindTemplate(GameUnitFactory.Create(), "hero", "characters/hero", "hero"))}, " "))lua"));
  EXPECT_EQ(out, "false false");
  // Misuse, unlike a refused template, raises an error. The second call leaves out the fourth
  // argument, and the check asks that the message name the operation.
  const WrongCall cases[] = {
      {"GameUnitFactory.UseKindTemplate(nil, 'hero', 'characters/hero', 'hero')", "the factory is null"},
      {"GameUnitFactory.UseKindTemplate(GameUnitFactory.Create(), 'hero', 'characters/hero')",
       "GameUnitFactory.UseKindTemplate"},
  };
  ExpectScriptErrors(cases);
}

// A siege group's bars from Lua: over the views added to it, none without.
TEST_F(UnitViewsSurfaceTest, ScriptsGiveSiegeGroupsBarsOverTheirViews) {
  // The battle is never stepped here. Start is called for the views it leaves in V.factory, two of
  // which become the group's members.
  const std::string start =
      Str(domain->domain().InvokeStatic("V", "Start", engine::ValueList{engine::Value(kSamples + "/melee_5v5.json")}));
  // Views 0 and 1 are used below, so the test stops unless all ten exist.
  ASSERT_EQ(start.substr(0, 3), "10 ") << start;
  // Eval takes an expression, so the statements are wrapped in a function that is called on the
  // spot. The first bar is asked for before AddUnit and must be nil. The same call succeeds once
  // two views have been added.
  const std::string out = Str(Eval(R"lua((function()
    local g = SeigeArmyGroup.Create()
    local empty = tostring(SeigeArmyGroup.CreateArmyHpBar(g, 0, true))
    SeigeArmyGroup.AddUnit(g, GameUnitFactory.view(V.factory, 0))
    SeigeArmyGroup.AddUnit(g, GameUnitFactory.view(V.factory, 1))
    local bar = SeigeArmyGroup.CreateArmyHpBar(g, 0, true)
    local turret = SeigeArmyGroup.CreateTurretHpBar(g, 1, 2, true)
    return table.concat({empty, SeigeArmyGroup.unitCount(g), tostring(bar ~= nil), tostring(turret ~= nil)}, " ")
  end)())lua"));
  EXPECT_EQ(out, "nil 2 true true");
  // The type named for a bad unit is Quarrin.Unit, although the values added above are views: a
  // view is accepted wherever a unit is.
  const WrongCall cases[] = {
      {"SeigeArmyGroup.AddUnit(SeigeArmyGroup.Create(), 5)", "Quarrin.Unit expected"},
      {"SeigeArmyGroup.CreateTurretHpBar(nil, 1, 2, true)", "the group is null"},
  };
  ExpectScriptErrors(cases);
}

// Two styles of message are fixed here. Animators, bars and players report a null handle as null,
// while the unit views name the type they expected, for nil (WallUnit) as well as for a number
// (ArmyUnit, HeroUnit). Argument positions count the object itself as the first, so 'yes' is
// argument #2.
TEST_F(UnitViewsSurfaceTest, WrongArgumentsNameTheOperation) {
  const WrongCall cases[] = {
      {"GpuAnimator.Play(nil, 'idle', 1)", "the animator is null"},
      {"ArmyUnit.obj(5)", "ArmyUnit expected"},
      {"HpBar.SetHp(nil, 3)", "the bar is null"},
      {"GameUnitFactory.set_isShowEffect(GameUnitFactory.Create(), 'yes')", "bad argument #2 to 'GameUnitFactory.set_isShowEffect'"},
      {"HeroUnit.set_dieCall(5, nil)", "HeroUnit expected"},
      {"WallUnit.set_hurtAction(nil, nil)", "WallUnit expected"},
      {"TurretHpBar.AddBullet(nil, 1, 10, 2, 5)", "the bar is null"},
      {"AnimationPlayer.isRunning(nil)", "the player is null"},
  };
  ExpectScriptErrors(cases);
}

// Heroes, walls, turrets and stations from Lua: their kinds, the heroes' callbacks and the
// walls' damage reports over a whole battle, and an animation player that finds no clip.
TEST_F(UnitViewsSurfaceTest, ScriptsReachTheHeroAndSiegeViewsAndTheirCallbacks) {
  // T_Start sets its callbacks before C++ steps a frame, so reports from the whole battle are
  // counted. T is replaced on every call, which puts the counters back to zero for the second
  // setup. The kind names are sorted because pairs gives no fixed order.
  ASSERT_TRUE(Run(R"lua(
function T_Start(path)
  local factory = GameUnitFactory.Create()
  GameUnitFactory.UseSampleModels(factory)
  local battle = Quarrin.SetupBattle.NewWithViews(path, 7, factory)
  local driver = BattleUpdater.Create()
  BattleUpdater.HookUp(driver, Quarrin.SetupBattle.manager(battle))
  BattleUpdater.SetTickCap(driver, Quarrin.SetupBattle.tickCap(battle))
  BattleUpdater.UseManualPump(driver, true)
  BattleUpdater.NewActionUnits(driver)
  T = {battle = battle, kinds = {}, hurt = 0, hpCalls = 0, dies = 0}
  for i = 0, GameUnitFactory.otherViewCount(factory) - 1 do
    local v = GameUnitFactory.otherView(factory, i)
    local kind = GameUnitFactory.ViewKind(v)
    T.kinds[kind] = (T.kinds[kind] or 0) + 1
    if kind == "HeroUnit" then
      HeroUnit.set_hpChangeCall(v, function() T.hpCalls = T.hpCalls + 1 end)
      HeroUnit.set_dieCall(v, function() T.dies = T.dies + 1 end)
    elseif kind == "WallUnit" then
      WallUnit.set_hurtAction(v, function(d) T.hurt = T.hurt + d end)
    end
  end
  GameUnitFactory.Attach(factory, driver)
  local missing = AnimationPlayer.PlayOn(GameUnitFactory.uiFollowObj(factory), "animations/battle/none")
  local names = {}
  for k, n in pairs(T.kinds) do names[#names + 1] = k .. "=" .. n end
  table.sort(names)
  return table.concat(names, " ") .. " " .. tostring(missing)
end
function T_Finish() return table.concat({T.hurt > 0 and "hurt" or "none", T.hpCalls > 0 and "hp" or "nohp", T.dies}, " ") end
)lua").ok());
  // The trailing "nil" in kinds is the animation player that found no clip. The siege has a wall
  // but no hero, so damage is reported and no hero callback runs. The manual battle has four
  // heroes and no wall, giving "none", then "hp" and 2 deaths.
  struct Case {
    const char* setup;
    const char* kinds;
    const char* after;  // wall reports, hero callbacks, hero deaths
  } cases[] = {{"/siege.json", "StationUnit=2 TurretUnit=2 WallUnit=1 nil", "hurt nohp 0"},
               {"/manual_2v2.json", "HeroUnit=4 nil", "none hp 2"}};
  for (const auto& c : cases) {
    const std::string start = Str(Eval("T_Start('" + kSamples + c.setup + "')"));
    EXPECT_EQ(start, c.kinds) << c.setup;
    auto* u = BattleUpdater::Instance();
    ASSERT_NE(u, nullptr);
    ASSERT_TRUE(StepUntil([&] { return u->threadFinished(); }, 40000));
    Step(3);
    EXPECT_EQ(Str(Eval("T_Finish()")), c.after) << c.setup;
    // Each round creates its own driver, so this one is destroyed before the next T_Start and
    // Instance() cannot still be the finished one.
    engine::DestroyNow(u->owner());
  }
}

// Units made from table rows by the scripts: the fills in raw fixed point, the row's skills,
// and the rows the factory cannot find named.
TEST_F(UnitViewsSurfaceTest, ScriptsMakeUnitsFromTableRows) {
  // The rows refer to one another by id: Army 1203 and ArmyInst 5001 both name prototype 2001, and
  // the Army row's Skill1 names Skill 1001. All must be loaded before T_Make runs.
  ASSERT_TRUE(Pellon::LoadOneRowTable("ArmyPro", {{"Id", "2001"}, {"UnitAI", "unit/melee"}, {"Ai", "squad/fighter"},
                                                  {"AiType", "1"}, {"Width", "0.8"}, {"Height", "1.5"},
                                                  {"AvoidRadii", "0.4"}, {"Distance", "1"}, {"Phyle", "2"}, {"MoveAudioId", "0"}}));
  // Skill slots holding 0 add nothing, which is why the unit ends with a skill count of 1 and not
  // 6.
  ASSERT_TRUE(Pellon::LoadOneRowTable("Army", {{"Id", "1203"}, {"Prototype", "2001"}, {"Attack", "8"},
                                               {"Defense", "3"}, {"Hp", "120"}, {"AttackSpeed", "1.25"},
                                               {"AttackRange", "1.5"}, {"Speed", "3"}, {"BattleLevel", "2"},
                                               {"Skill1", "1001"}, {"Skill2", "0"}, {"Skill3", "0"}, {"Skill4", "0"},
                                               {"Skill5", "0"}, {"Skill6", "0"}}));
  ASSERT_TRUE(Pellon::LoadOneRowTable("ArmyInst", {{"Id", "5001"}, {"Prototype", "2001"}, {"Hp", "300"}}));
  ASSERT_TRUE(Pellon::LoadOneRowTable("Skill", {{"Id", "1001"}, {"Behavior", ""}, {"SubBehavior", ""}}));
  // Skills are loaded by a separate call after the unit is made. Health is read as a plain number,
  // 120 and 300, while the values read through raw are scaled.
  ASSERT_TRUE(Run(R"lua(
function T_Make(trees)
  local f = GameUnitFactory.Create()
  GameUnitFactory.UseTrees(f, trees)
  local u = GameUnitFactory.CreateArmyUnit(f, 1203)
  GameUnitFactory.LoadArmyUnitSkill(f, u, 1203, false)
  local i = GameUnitFactory.CreateArmyInstUnit(f, 5001)
  local R = Quarrin.Unit.raw
  return table.concat({Quarrin.Unit.configID(u), Quarrin.Unit.proID(u), Quarrin.Unit.hp(u), R(u, "attackSpeed"),
    R(u, "attackRange"), R(u, "speed"), R(u, "radius"), R(u, "battleLevel"), R(u, "attack"),
    Quarrin.Unit.skillCount(u), Quarrin.Unit.configID(i), Quarrin.Unit.hp(i), GameUnitFactory.viewCount(f)}, " ")
end
)lua").ok());
  const std::string made =
      Str(Eval("T_Make('" + kSamples + "/trees')"));
  // 1.25, 1.5, 3, 0.4 (truncated), 2 and 8 in raw fixed point; one skill; both units are views.
  EXPECT_EQ(made, "1203 2001 120 5120 6144 12288 1638 8192 32768 1 5001 300 2") << made;

  // The rows loaded above are still in place, so the last call does make its unit and fails on the
  // stat name alone. That factory was given no trees, which shows that making a unit from a row
  // does not need them.
  const WrongCall cases[] = {
      {"GameUnitFactory.CreateArmyUnit(GameUnitFactory.Create(), 99)", "TDArmy 99: no such row or prototype"},
      {"GameUnitFactory.CreateArmyInstUnit(GameUnitFactory.Create(), 98)", "TDArmyInst 98: no such row"},
      {"GameUnitFactory.LoadArmyUnitSkill(GameUnitFactory.Create(), 5, 1203, false)", "Quarrin.Unit expected"},
      {"Quarrin.Unit.raw(GameUnitFactory.CreateArmyUnit(GameUnitFactory.Create(), 1203), 'luck')",
       "no fixed-point stat \"luck\""},
  };
  ExpectScriptErrors(cases);
}

}  // namespace
}  // namespace bridge_test
