// After a warm-up, a battle's ticks allocate nothing apart from new casts, effects, buffs and
// summons; deaths and first engagements do not either. The first battle here has none of
// those (its units cannot die), the second retires hundreds of units while it is counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/counting_new.h"
#include "tables.h"
#include "battle_headless/battle_run.h"
#include "battle_headless/driver.h"
#include "battle_headless/scenario_gen.h"
#include "battle_headless/setup.h"

namespace battle_headless {
namespace {

// Spearmen and archers a side that fight for the whole battle (too many hit points to fall).
constexpr const char* kEndless = R"({
  "format": 1,
  "battle": {"type": "Monster", "subType": "Normal", "time": "20", "area": ["0", "0", "40", "30"], "cell": "1", "seed": 5},
  "trees": "trees",
  "tables": "tables",
  "unitTypes": {
    "spearman": {"ai": "unit/melee", "armyType": "Fighter", "hp": 1000000, "unitType": 0, "attack": "8",
                 "attackSpeed": "1", "attackRange": "1", "speed": "3", "radius": "0.4", "unitSpace": "1",
                 "width": "0.8", "height": "0.8", "skills": [1001]},
    "archer": {"ai": "unit/ranged", "armyType": "Shooter", "hp": 1000000, "unitType": 0, "attack": "6",
               "attackSpeed": "1", "attackRange": "5", "speed": "2.5", "radius": "0.4", "unitSpace": "1",
               "width": "0.8", "height": "0.8", "skills": [1002]}
  },
  "squads": [
    {"camp": "Attacker", "index": 1, "id": 11, "aiType": "Figher", "ai": "squad/fighter", "columnNum": 4,
     "units": [{"type": "spearman", "index": 1, "pos": ["12", "8"]}, {"type": "spearman", "index": 2, "pos": ["13", "8"]},
               {"type": "spearman", "index": 3, "pos": ["14", "8"]}, {"type": "spearman", "index": 4, "pos": ["15", "8"]}]},
    {"camp": "Attacker", "index": 2, "id": 12, "aiType": "Shooter", "ai": "squad/shooter", "columnNum": 2,
     "units": [{"type": "archer", "index": 5, "pos": ["24", "5"]}, {"type": "archer", "index": 6, "pos": ["25", "5"]}]},
    {"camp": "Defender", "index": 3, "id": 21, "aiType": "Figher", "ai": "squad/fighter", "columnNum": 4,
     "units": [{"type": "spearman", "index": 7, "pos": ["12", "22"]}, {"type": "spearman", "index": 8, "pos": ["13", "22"]},
               {"type": "spearman", "index": 9, "pos": ["14", "22"]}, {"type": "spearman", "index": 10, "pos": ["15", "22"]}]},
    {"camp": "Defender", "index": 4, "id": 22, "aiType": "Shooter", "ai": "squad/shooter", "columnNum": 2,
     "units": [{"type": "archer", "index": 11, "pos": ["24", "25"]}, {"type": "archer", "index": 12, "pos": ["25", "25"]}]}
  ]
})";

TEST(BattleAllocations, NoneInTheTicksAfterWarmUp) {
  const battle_headless::Setup setup = ParseSetup(kEndless, "endless.json", GC_SAMPLE_BATTLES);
  TreeLibrary trees(setup.trees, [](std::string_view) {});
  Battle battle(setup, trees, *setup.battle.seed, SkillSourceFor(setup, TableLoader()));
  DriverOptions options = battle.Options();
  options.log = [](std::string_view) {};
  BattleLoop loop(battle.manager(), options);
  loop.Begin();
  // Ten seconds to engage: squads pick targets, units start their trees and skills.
  constexpr int kWarmUp = 300;
  for (int i = 0; i < kWarmUp && !loop.Done(); ++i) loop.Tick();
  ASSERT_FALSE(loop.Done());
  std::vector<std::string> allocating;
  int counted = 0;
  int64_t damageBefore = 0;
  for (const auto& g : battle.manager().statistics->atkGroup) damageBefore += g->damage;
  while (!loop.Done()) {
    alloc_count::Start();
    loop.Tick();
    const alloc_count::Counts c = alloc_count::Stop();
    // The tick that ends the battle builds its result record.
    if (loop.Done()) break;
    ++counted;
    if (c.news > 0) {
      allocating.push_back("frame " + std::to_string(battle.manager().frame) + ": " + std::to_string(c.news) +
                           " allocations, " + std::to_string(c.bytes) + " bytes");
    }
  }
  EXPECT_GT(counted, 250);
  // The counted ticks were fighting ones.
  int64_t damageAfter = 0;
  for (const auto& g : battle.manager().statistics->atkGroup) damageAfter += g->damage;
  EXPECT_GT(damageAfter, damageBefore);
  EXPECT_EQ(battle.manager().statistics->attackerDieNum + battle.manager().statistics->defenderDieNum, 0);
  std::string report;
  for (size_t i = 0; i < allocating.size() && i < 10; ++i) report += allocating[i] + "\n";
  EXPECT_TRUE(allocating.empty()) << allocating.size() << " of " << counted << " ticks allocated:\n" << report;
}

// A large generated battle where squads die, retire and pick new targets: deaths, the path
// searches of a thousand units and their avoidance steps allocate nothing either.
TEST(BattleAllocations, NoneInALargeBattleWithDeaths) {
  ScenarioOptions o;
  o.mix = ScenarioMix::Melee;
  o.units = 1000;
  o.seconds = 25;
  o.seed = 7;
  const battle_headless::Setup setup = ScenarioSetup(o, GC_SAMPLE_BATTLES);
  TreeLibrary trees(setup.trees, [](std::string_view) {});
  Battle battle(setup, trees, *setup.battle.seed, SkillSourceFor(setup, TableLoader()));
  DriverOptions options = battle.Options();
  options.log = [](std::string_view) {};
  BattleLoop loop(battle.manager(), options);
  loop.Begin();
  constexpr int kWarmUp = 300;
  for (int i = 0; i < kWarmUp && !loop.Done(); ++i) loop.Tick();
  ASSERT_FALSE(loop.Done());
  const auto deaths = [&] {
    return battle.manager().statistics->attackerDieNum + battle.manager().statistics->defenderDieNum;
  };
  const auto deathsBefore = deaths();
  int counted = 0;
  std::vector<std::string> allocating;
  while (!loop.Done()) {
    alloc_count::Start();
    loop.Tick();
    const alloc_count::Counts c = alloc_count::Stop();
    if (loop.Done()) break;  // the result record
    ++counted;
    if (c.news > 0) {
      allocating.push_back("frame " + std::to_string(battle.manager().frame) + ": " + std::to_string(c.news) +
                           " allocations, " + std::to_string(c.bytes) + " bytes");
    }
  }
  EXPECT_GT(counted, 300);
  EXPECT_GT(deaths(), deathsBefore + 50) << "the counted ticks must retire units";
  std::string report;
  for (size_t i = 0; i < allocating.size() && i < 10; ++i) report += allocating[i] + "\n";
  EXPECT_TRUE(allocating.empty()) << allocating.size() << " of " << counted << " ticks allocated:\n" << report;
}

}  // namespace
}  // namespace battle_headless
