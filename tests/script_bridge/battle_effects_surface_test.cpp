// The effect factory and the battle camera driven from Lua: a sample battle with views fights
// with the real factory as its effect port and keeps its result.
#include <gtest/gtest.h>

#include <memory>

#include "battle_view/driver/battle_updater.h"
#include "battle_view/effects/battle_effect_factory.h"
#include "core/current.h"
#include "fixture.h"
#include "fx/audio.h"
#include "platform_pool/pool.h"

namespace bridge_test {
namespace {

const std::string kSamples = GC_SAMPLE_BATTLES;

// Runs a battle with views in which the script wires everything: units, effects and driver. Start
// stores battle, driver and effects in fields of E, which keeps them from being garbage collected
// during the frames between Start and Finish.
class BattleEffectsSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // Makes state_ the current driver state for this test before any driver exists. state_ is
    // declared ahead of scope_, so it outlives the scope that refers to it.
    scope_ = std::make_unique<Tolvane::CurrentScope<BattleDriverState>>(state_);
    // The recording engine takes the place of real audio output.
    Tolvane::Audio::AudioManager::Initialize(sound);
    // Start attaches the effect factory before the driver is hooked to the manager, so effects are
    // in place from the first tick. The manual pump ties the battle's progress to the frames the
    // test steps.
    MakeDomain(std::string(kNotes) + R"lua(
class("E")
function E.Start(path)
  local units = GameUnitFactory.Create()
  GameUnitFactory.UseSampleModels(units)
  local battle = Quarrin.SetupBattle.NewWithViews(path, 7, units)
  local manager = Quarrin.SetupBattle.manager(battle)
  local effects = BattleEffectFactory.Create()
  BattleEffectFactory.Attach(effects, manager)
  BattleEffectFactory.UseTextsOf(effects, units)
  BattleEffectFactory.ShakeCamera(effects, 2, 0.5)
  local driver = BattleUpdater.Create()
  BattleUpdater.HookUp(driver, manager)
  BattleUpdater.SetTickCap(driver, Quarrin.SetupBattle.tickCap(battle))
  BattleUpdater.UseManualPump(driver, true)
  GameUnitFactory.Attach(units, driver)
  E.battle, E.driver, E.effects = battle, driver, effects
  return table.concat({BattleEffectFactory.POOL_NAME(), tostring(Quarrin.BattleManager.hasEffectObjectFactory(manager)),
    tostring(BattleEffectFactory.enabled(effects))}, " ")
end

function E.Finish()
  local f = E.effects
  local shake = BattleEffectFactory.shakeTime(f)
  local live = 0
  for t = 0, 13 do live = live + BattleEffectFactory.liveCount(f, t) end
  BattleEffectFactory.set_enabled(f, false)
  local off = BattleEffectFactory.enabled(f)
  BattleEffectFactory.Clear(f)
  return table.concat({BattleUpdater.hash(E.driver), tostring(shake <= 0), tostring(live >= 0), tostring(off)}, " ")
end

function E.Camera()
  local c = BattleCameraController.Create()
  BattleCameraController.SetCanDrage(c, false)
  BattleCameraController.EnableDrag(c, true)
  BattleCameraController.set_isRpgMode(c, true)
  BattleCameraController.set_beginDragAction(c, function() end)
  BattleCameraController.set_endDragAction(c, function() end)
  BattleCameraController.Follow(c, false, nil)
  BattleCameraController.BeginBattle(c)
  return tostring(BattleCameraController.movement(c))
end
)lua");
  }
  void TearDown() override {
    // The driver goes first, as it works on a battle that the script holds. Dropping the domain
    // then releases battle and effects, and the current state and the pools follow once nothing
    // uses them.
    if (auto* u = BattleUpdater::Instance()) engine::DestroyNow(u->owner());
    domain.reset();
    scope_.reset();
    pool::PoolManager::ResetClassState();
    BridgeFixture::TearDown();
  }
  BattleDriverState state_;
  std::shared_ptr<Tolvane::Audio::RecordingSoundEngine> sound = std::make_shared<Tolvane::Audio::RecordingSoundEngine>();
  std::unique_ptr<Tolvane::CurrentScope<BattleDriverState>> scope_;
};

TEST_F(BattleEffectsSurfaceTest, ABattleWithTheRealFactoryKeepsItsResult) {
  const std::string start =
      Str(domain->domain().InvokeStatic("E", "Start", engine::ValueList{engine::Value(kSamples + "/melee_5v5.json")}));
  // In order: the name of the effects' pool, whether the manager has an effect factory, and
  // whether effects are enabled.
  EXPECT_EQ(start, "Battle true true");
  auto* u = BattleUpdater::Instance();
  ASSERT_NE(u, nullptr);
  // The frame limit turns a battle that does not end into a failed test instead of an endless
  // loop.
  ASSERT_TRUE(StepUntil([&] { return u->threadFinished(); }, 20000));
  Step(3);
  // The hash stands for the course of the battle, so effects that influenced the fight would
  // change it. The flags say that the half-second shake has run out, that counting live effects of
  // types 0 to 13 works, and that switching effects off is read back as false.
  EXPECT_EQ(Str(domain->domain().InvokeStatic("E", "Finish", {})), "6aba821077352159 true true false");
  // Finish calls Clear, which has to remove the pool as well as the effects in it.
  EXPECT_FALSE(pool::PoolManager::Contains("Battle"));
}

TEST_F(BattleEffectsSurfaceTest, TheCameraControllerTakesItsSettingsFromScripts) {
  // The controller gets no camera to move, so it has no movement to report. Getting an answer at
  // all means that each setter before it accepted its arguments.
  EXPECT_EQ(Str(domain->domain().InvokeStatic("E", "Camera", {})), "nil");
}

TEST_F(BattleEffectsSurfaceTest, WrongArgumentsNameTheOperation) {
  // Effect type 14 is the first value past the valid range. The 5 given to TurnOnStoneEffect is a
  // plain number where a view object is needed.
  const WrongCall cases[] = {
      {"BattleEffectFactory.Clear(nil)", "the factory is null"},
      {"BattleEffectFactory.liveCount(BattleEffectFactory.Create(), 14)", "effect type 0 to 13"},
      {"BattleEffectUtil.TurnOnStoneEffect(5, true)", "a unit view expected"},
      {"BattleCameraController.Init(BattleCameraController.Create(), nil, nil)", "is null"},
  };
  ExpectScriptErrors(cases);
}

}  // namespace
}  // namespace bridge_test
