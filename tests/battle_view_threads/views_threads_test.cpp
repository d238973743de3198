// Unit views and squad bars while a battle thread runs: the main thread reads only what the
// thread published between ticks (ThreadSanitizer sees any other read).
#include <atomic>
#include <cstdio>
#include <thread>

#include "battle_sim/battle/actor.h"
#include "battle_view/hud/hp_bar.h"
#include "battle_view/units/army_unit.h"
#include "battle_view/units/game_unit_factory.h"
#include "driver_fixture.h"
#include "engine/world.h"
#include "units_fixture.h"

namespace driver_test {
namespace {

class ViewThreads : public DriverFixture {};

TEST_F(ViewThreads, ViewsStepBesideARunningBattleAndKeepItsHash) {
  auto& factory = engine::SceneObject::Create("GameUnitFactory").AddComponent<GameUnitFactory>();
  auto cams = units_test::MakeCameras(false, {});
  factory.deployCamera = cams.world;
  factory.uiCamera = cams.ui;
  factory.damageTexts().isShowEffect = true;
  factory.modelSource = [](const battle_headless::UnitTypeDef&) { return &units_test::MakeSoldier(); };
  battles.push_back(std::make_unique<battle_view::SetupBattle>(kSamples / "summon_3v3.json", 7, nullptr, factory.Maker()));
  BattleUpdater& u = BattleUpdater::Create();
  u.HookUp(battles.back()->manager());
  u.soundManager = player;
  u.SetTickCap(battles.back()->tickCap());
  factory.Attach(u);
  updaters.push_back(&u);
  ASSERT_TRUE(StepUntilBattle([&] { return u.threadFinished(); }));
  Step(3);
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(u.driveResult().hash));
  EXPECT_STREQ(hash, "1965640a914dc545");
  int died = 0;
  for (ArmyUnit* v : factory.views()) died += v->isDie() ? 1 : 0;
  EXPECT_GT(died, 0);
}

TEST_F(ViewThreads, ASquadBarNeverShowsLessThanTheTrueTotal) {
  // A fake simulation lowers a squad's hit points step by step and recomputes the total from
  // zero, slowly, each time; the bar must never see a partial sum.
  auto cams = units_test::MakeCameras(true, {});
  Quarrin::Actor squad(nullptr);
  squad.camp = Quarrin::Camp::Attacker;
  auto snap = std::make_shared<battle_view::SquadSnapshot>();
  constexpr int kUnits = 30, kStart = 1000, kSteps = 400;
  squad.totalHp = int64_t{kUnits} * kStart;
  snap->Publish(squad);
  auto* bar = ArmyHpBar::CreateSummonHpBar(squad, {}, snap, true, false);
  bar->m_MainCamera = cams.world;
  bar->m_UICamera = cams.ui;
  bar->SetMaxHp(kUnits * kStart);
  std::atomic<int64_t> trueMin{int64_t{kUnits} * kStart};
  std::atomic<bool> done{false};
  std::thread sim([&] {
    std::vector<int64_t> hp(kUnits, kStart);
    for (int s = 0; s < kSteps; ++s) {
      hp[static_cast<size_t>(s % kUnits)] -= 2;
      int64_t total = 0;  // the simulation's own recomputation: partial sums stay local
      for (int64_t h : hp) {
        total += h;
        std::this_thread::yield();
      }
      trueMin.store(total, std::memory_order_relaxed);
      squad.totalHp = total;
      snap->Publish(squad);  // between ticks: whole values only
    }
    done = true;
  });
  int64_t lowestSeen = INT64_MAX;
  StepUntilBattle([&] {
    lowestSeen = std::min<int64_t>(lowestSeen, bar->hp());
    EXPECT_GE(bar->hp(), trueMin.load(std::memory_order_relaxed) - 0) << "a partial sum reached the bar";
    return done.load();
  });
  sim.join();
  Step();
  EXPECT_EQ(bar->hp(), trueMin.load());
  EXPECT_GE(lowestSeen, trueMin.load());
}

}  // namespace
}  // namespace driver_test
