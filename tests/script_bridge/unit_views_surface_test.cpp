// The unit views' script surface driven from Lua: a factory with the built-in soldier models,
// a set-up battle whose troops are its views, their animators, bars and numbers.
#include <gtest/gtest.h>

#include <memory>

#include "battle_view/driver/battle_updater.h"
#include "core/current.h"
#include "fixture.h"
#include "fx/audio.h"

namespace bridge_test {
namespace {

const std::string kSamples = GC_SAMPLE_BATTLES;

class UnitViewsSurfaceTest : public BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    scope_ = std::make_unique<Tolvane::CurrentScope<BattleDriverState>>(state_);
    Tolvane::Audio::AudioManager::Initialize(sound);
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
  void TearDown() override {
    if (auto* u = BattleUpdater::Instance()) engine::DestroyNow(u->owner());
    domain.reset();
    scope_.reset();
    BridgeFixture::TearDown();
  }
  std::string Str(const script::CallResult& r) {
    EXPECT_TRUE(r.ok()) << r.error;
    return r.value.ToString();
  }
  BattleDriverState state_;
  std::shared_ptr<Tolvane::Audio::RecordingSoundEngine> sound = std::make_shared<Tolvane::Audio::RecordingSoundEngine>();
  std::unique_ptr<Tolvane::CurrentScope<BattleDriverState>> scope_;
};

TEST_F(UnitViewsSurfaceTest, ScriptsBuildViewsAndReadTheirAnimatorsAndBars) {
  const std::string start =
      Str(domain->domain().InvokeStatic("V", "Start", engine::ValueList{engine::Value(kSamples + "/melee_5v5.json")}));
  EXPECT_EQ(start, "10 idle 0.5 nil 10 die 3.0") << start;
  auto* u = BattleUpdater::Instance();
  ASSERT_NE(u, nullptr);
  ASSERT_TRUE(StepUntil([&] { return u->threadFinished(); }, 20000));
  Step(3);
  const std::string out = Str(domain->domain().InvokeStatic("V", "Finish", {}));
  EXPECT_EQ(out.substr(0, 16), "6aba821077352159") << out;
  EXPECT_EQ(out.substr(16), " 5 10 16 true") << out;
}

TEST_F(UnitViewsSurfaceTest, WrongArgumentsNameTheOperation) {
  struct Case {
    const char* statement;
    const char* message;
  } cases[] = {
      {"GpuAnimator.Play(nil, 'idle', 1)", "the animator is null"},
      {"ArmyUnit.obj(5)", "ArmyUnit expected"},
      {"HpBar.SetHp(nil, 3)", "the bar is null"},
      {"GameUnitFactory.set_isShowEffect(GameUnitFactory.Create(), 'yes')", "bad argument #2 to 'GameUnitFactory.set_isShowEffect'"},
  };
  for (const auto& c : cases) {
    script::CallResult r = Run(c.statement);
    EXPECT_EQ(r.status, script::CallStatus::ScriptError) << c.statement;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace bridge_test
