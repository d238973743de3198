// Projectiles at scale: two ranged squads of 200 shoot arrows (one per 1.5 s each, staggered)
// at two melee squads of 100 standing 8 units away, in one battle.
//   ticks/s:          LogicUpdate calls per second with the shooting in each tick;
//   effects_per_tick: live projectile records per tick, on average.
// Report only; the driver's tick budget is 32 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/logic_main.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/path_finder.h"
#include "bench/army_field.h"
#include "bench/no_trees.h"
#include "platform_astar/bind.h"

namespace {

using namespace Quarrin;

using bench::NoTrees;

struct Range {
  NoTrees trees;
  PathFinder finder{astar::Bind<AstarLibrary>()};
  std::unique_ptr<BattleManager> manager;
  std::vector<std::shared_ptr<Skill>> bows;  // one per shooter
  std::vector<Unit*> melee;

  Range() {
    // Squads 1, 2: 200 shooters each in 20 x 10 blocks; squads 3, 4: 100 melee each in 10 x 10.
    bench::ArmyLayout layout;
    layout.squadsPerSide = 2;
    layout.unitsIn = [](int s) { return s < 2 ? 200 : 100; };
    layout.width = 120;
    layout.height = 60;
    layout.seed = 5;
    layout.battleSeconds = 3600;
    layout.pos = [](bool ranged, int s, int k) {
      const int cols = ranged ? 20 : 10;
      return std::pair(10 + (s % 2) * 50 + (k % cols) * 2, ranged ? 5 + (k / cols) * 2 : 33 + (k / cols) * 2);
    };
    auto info = bench::NewBattleInfo(layout, trees, [](Unit& u) {
      u.hp = 1000000;
      u.speed = Fix::FromInt(3);
      u.attack = Fix::FromInt(10);
    });
    info->pf = &finder;
    info->h = finder.Create(1, layout.width, layout.height, 0, 0);
    manager = LogicMain::BeginBattle(std::move(info));
    manager->BeginBattle();
    manager->Begin();
    for (const UnitPtr& u : manager->logicUnits) {
      if (u->camp == Camp::Defender) melee.push_back(u.get());
    }
    size_t next = 0;
    for (const UnitPtr& u : manager->logicUnits) {
      if (u->camp != Camp::Attacker) continue;
      auto bow = std::make_shared<Skill>(&trees);
      bow->performer = u.get();
      bow->manager = manager.get();
      bow->range = Fix::FromInt(1);
      u->target = melee[next++ % melee.size()];
      bows.push_back(bow);
    }
  }

  // Every shooter fires every 45 ticks (1.5 s), shooter i in tick i mod 45.
  void Shoot(int32_t tick) {
    for (size_t i = 0; i < bows.size(); ++i) {
      if ((static_cast<int32_t>(i) + tick) % 45 == 0) bows[i]->Ballistic(2001, false, false, 12, 3001, Fix::One);
    }
  }
};

void RangedAgainstMelee(benchmark::State& state) {
  Range r;
  int32_t tick = 0;
  int64_t live = 0;
  for (auto _ : state) {
    r.Shoot(tick++);
    r.manager->LogicUpdate();
    live += static_cast<int64_t>(r.manager->effects.size());
  }
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["effects_per_tick"] = static_cast<double>(live) / static_cast<double>(state.iterations());
  r.manager->Cleanup();
}
BENCHMARK(RangedAgainstMelee)->Unit(benchmark::kMicrosecond);

}  // namespace
