// Generated battles of every mix, stepped tick by tick: at each tick every unit asks for its
// nearest enemy both through the manager (the cell index) and by the plain scan, and the two
// must name the same unit. Units move, die, are knocked and take off between the asks.
#include <gtest/gtest.h>

#include <string>

#include "tables.h"
#include "battle_headless/battle_run.h"
#include "battle_headless/driver.h"
#include "battle_headless/scenario_gen.h"

namespace battle_headless {
namespace {

struct Case {
  const char* name;
  ScenarioMix mix;
  int32_t units;
  int32_t seconds;
  int32_t every;  // ticks between checks
};

TEST(NearestIndexBattles, EveryAnswerIsTheScans) {
  const Case cases[] = {
      {"melee", ScenarioMix::Melee, 600, 40, 3}, {"ranged", ScenarioMix::Ranged, 300, 40, 1},
      {"air", ScenarioMix::Air, 200, 30, 1},     {"buffs", ScenarioMix::Buffs, 200, 30, 1},
      {"siege", ScenarioMix::Siege, 200, 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioOptions o;
    o.mix = c.mix;
    o.units = c.units;
    o.seconds = c.seconds;
    o.seed = 7;
    const battle_headless::Setup setup = ScenarioSetup(o, GC_SAMPLE_BATTLES);
    const TreeLibrary trees(setup.trees, [](std::string_view) {});
    Battle battle(setup, trees, *setup.battle.seed, SkillSourceFor(setup, TableLoader()));
    DriverOptions options = battle.Options();
    options.log = [](std::string_view) {};
    BattleLoop loop(battle.manager(), options);
    loop.Begin();
    Quarrin::BattleManager& m = battle.manager();
    int64_t asked = 0, found = 0, differing = 0;
    int32_t deaths = 0;
    for (int tick = 0; !loop.Done(); ++tick) {
      loop.Tick();
      if (tick % c.every != 0) continue;
      deaths = m.statistics->attackerDieNum + m.statistics->defenderDieNum;
      for (const Quarrin::UnitPtr& u : m.logicUnits) {
        if (!u->isAlive) continue;
        const Quarrin::ActorList& enemies = m.GetEnemyActors(u->camp);
        const Quarrin::Unit* indexed = m.GetNearestSingleTarget(*u, enemies);
        const Quarrin::Unit* scanned = m.ScanNearestSingleTarget(*u, enemies);
        ++asked;
        if (scanned) ++found;
        if (indexed != scanned && ++differing <= 5) {
          ADD_FAILURE() << "frame " << m.frame << ": unit " << u->index << " got "
                        << (indexed ? indexed->index : -1) << ", the scan " << (scanned ? scanned->index : -1);
        }
      }
    }
    loop.Finish();
    EXPECT_EQ(differing, 0);
    EXPECT_GT(m.NearestIndexAnswers(), static_cast<uint64_t>(asked / 2));
    EXPECT_GT(asked, 10000);
    EXPECT_GT(found, asked / 2);
    // The lists changed under the index while it was asked.
    EXPECT_GT(deaths, 10);
  }
}

}  // namespace
}  // namespace battle_headless
