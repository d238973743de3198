#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "battle_view/units/army_unit.h"
#include "battle_view/units/game_unit_factory.h"
#include "driver_fixture.h"
#include "units_fixture.h"

namespace {

using driver_test::kSamples;

std::string Hex(uint64_t h) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

class BattleViews : public driver_test::DriverFixture {
 protected:
  // A driver over the set-up whose troops are views made by a factory with soldier models.
  BattleUpdater& StartWithViews(const std::string& file, bool threaded = false) {
    factory = &engine::SceneObject::Create("GameUnitFactory").AddComponent<GameUnitFactory>();
    auto cams = units_test::MakeCameras(false, {});
    factory->deployCamera = cams.world;
    factory->uiCamera = cams.ui;
    factory->modelSource = [](const battle_headless::UnitTypeDef& t) { return &units_test::MakeSoldier("soldier_" + t.name); };
    battles.push_back(std::make_unique<battle_view::SetupBattle>(kSamples / file, 7, nullptr, factory->Maker()));
    BattleUpdater& u = BattleUpdater::Create();
    u.HookUp(battles.back()->manager());
    u.soundManager = player;
    u.SetTickCap(battles.back()->tickCap());
    if (!threaded) u.UseManualPump(pumpClock, true);
    factory->Attach(u);
    updaters.push_back(&u);
    return u;
  }
  GameUnitFactory* factory = nullptr;
};

TEST_F(BattleViews, ViewsKeepTheHeadlessHashAtBothFrameRates) {
  struct Case {
    const char* setup;
    const char* hash;
  } cases[] = {{"melee_5v5.json", "6aba821077352159"}, {"summon_3v3.json", "1965640a914dc545"}};
  for (const auto& c : cases) {
    for (float fps : {30.0f, 60.0f}) {
      BattleUpdater& u = StartWithViews(c.setup);
      ASSERT_FALSE(factory->views().empty());
      ASSERT_TRUE(StepUntil([&] { return u.threadFinished(); }, 20000, 1.0f / fps)) << c.setup;
      Step(3, 1.0f / fps);  // the last frame's deaths
      EXPECT_EQ(Hex(u.driveResult().hash), c.hash) << c.setup << " at " << fps;
      int died = 0, withModels = 0;
      for (ArmyUnit* v : factory->views()) {
        if (v->obj()) ++withModels;
        if (v->isDie()) {
          ++died;
          EXPECT_TRUE(v->dieFlag()) << c.setup;
          EXPECT_TRUE(v->curAnimation() == "die" || v->curAnimation() == "flownend") << v->curAnimation();
        }
      }
      EXPECT_EQ(withModels, static_cast<int>(factory->views().size()));
      EXPECT_GT(died, 0) << c.setup;
      if (std::string(c.setup) == "summon_3v3.json") {
        EXPECT_GT(factory->loadsDone(), 0);
      }
      Destroy(u);
      engine::DestroyNow(factory->owner());
      battles.clear();
    }
  }
}

TEST_F(BattleViews, SoldiersWalkFightAndShowTheirBars) {
  BattleUpdater& u = StartWithViews("melee_5v5.json");
  factory->damageTexts().isShowEffect = true;
  ArmyUnit* first = factory->views().front();
  const engine::Vector3 start = first->obj()->transform().position();
  bool ran = false, attacked = false, barShown = false;
  ASSERT_TRUE(StepUntil(
      [&] {
        for (ArmyUnit* v : factory->views()) {
          if (auto* a = v->animator()) {
            ran = ran || a->currentAnimation() == "run";
            attacked = attacked || a->currentAnimation() == "attack";
          }
          if (auto* bar = v->hpBar()) barShown = barShown || bar->owner().active();
        }
        return notices->resultOpened();
      },
      20000));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(attacked);
  EXPECT_TRUE(barShown);
  EXPECT_NE(first->obj()->transform().position(), start);
  (void)u;
}

}  // namespace
