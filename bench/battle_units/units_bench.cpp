// Battle units at scale: 1,000 units of which 50 rush, on a 200 x 100 field.
//   collision pass: us per DetectionEnemy over all units (the tick runs one while anyone rushes);
//   walking tick:   us per LogicUpdate of one walking unit (movement agent and buff tick).
// Report only; the tick budget they feed is the driver's 32 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/logic_main.h"
#include "bench/army_field.h"
#include "bench/no_trees.h"
#include "battle_sim/battle/move_agent.h"
#include "battle_sim/path_finder.h"
#include "platform_astar/bind.h"

namespace {

using namespace Quarrin;

using bench::ArmyLayout;
using bench::NoTrees;

struct Field {
  static constexpr int kUnits = 1000;
  static constexpr int kRushers = 50;
  NoTrees trees;
  PathFinder finder{astar::Bind<AstarLibrary>()};
  std::unique_ptr<BattleManager> manager;
  std::vector<Unit*> rushers;

  Field() {
    // 20 squads a side of 25 units, in 5 x 5 blocks.
    ArmyLayout layout;
    layout.squadsPerSide = 20;
    layout.unitsPerSquad = 25;
    layout.width = 200;
    layout.pos = [](bool atk, int s, int k) {
      return std::pair((s % 20) * 10 + (k % 5) * 2, (atk ? 10 : 60) + (k / 5) * 2 + (s % 2) * 12);
    };
    auto info = bench::NewBattleInfo(layout, trees, [](Unit& u) { u.speed = Fix::FromInt(3); });
    info->pf = &finder;
    info->h = finder.Create(1, 200, 100, 0, 0);
    manager = LogicMain::BeginBattle(std::move(info));
    manager->BeginBattle();
    for (const UnitPtr& u : manager->logicUnits) {
      if (u->camp == Camp::Attacker && static_cast<int>(rushers.size()) < kRushers && u->index % 10 == 1) {
        rushers.push_back(u.get());
      }
    }
  }
};

void CollisionPass(benchmark::State& state) {
  Field f;
  for (Unit* u : f.rushers) u->EnterRush(5000, 0, 1000);
  for (const UnitPtr& u : f.manager->logicUnits) u->rect.SetPos(u->pos);
  for (auto _ : state) {
    for (Unit* u : f.rushers) u->attribute->isRush = true;
    f.manager->collisionDetection->DetectionEnemy(f.manager->logicUnits);
  }
  state.counters["us_per_pass"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(CollisionPass)->Unit(benchmark::kMicrosecond);

void WalkingLogicUpdate(benchmark::State& state) {
  Field f;
  const UnitList& units = f.manager->logicUnits;
  for (const UnitPtr& u : units) {
    u->targetPos = Vector2(u->pos.x, Fix::FromInt(50));
    u->MoveAction();
  }
  int64_t steps = 0;
  for (auto _ : state) {
    for (const UnitPtr& u : units) u->LogicUpdate();
    steps += static_cast<int64_t>(units.size());
  }
  state.counters["us_per_unit"] =
      benchmark::Counter(static_cast<double>(steps) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(WalkingLogicUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
