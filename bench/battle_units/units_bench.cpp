// Battle units at scale: 1,000 units of which 50 rush, on a 200 x 100 field.
//   collision pass: us per DetectionEnemy over all units (the tick runs one while anyone rushes);
//   walking tick:   us per LogicUpdate of one walking unit (movement agent and buff tick).
// Report only; the tick budget they feed is the driver's 32 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/logic_main.h"
#include "bench/no_trees.h"
#include "battle_sim/battle/move_agent.h"
#include "battle_sim/path_finder.h"
#include "platform_astar/bind.h"

namespace {

using namespace Quarrin;

using bench::NoTrees;

struct Field {
  static constexpr int kUnits = 1000;
  static constexpr int kRushers = 50;
  NoTrees trees;
  PathFinder finder{astar::Bind<AstarLibrary>()};
  std::unique_ptr<BattleManager> manager;
  std::vector<Unit*> rushers;

  Field() {
    auto info = std::make_unique<BattleInfo>();
    info->battleArea = Rect(Fix::FromInt(0), Fix::FromInt(0), Fix::FromInt(200), Fix::FromInt(100));
    info->battleTime = Fix::FromInt(600);
    info->battleType = BattleType::Monster;
    info->randomSeed = 3;
    info->pf = &finder;
    info->h = finder.Create(1, 200, 100, 0, 0);
    info->workspace = &trees;
    // 20 squads a side of 25 units, in 5 x 5 blocks.
    for (int s = 0; s < 40; ++s) {
      const bool atk = s < 20;
      ArmyGroupData g;
      g.index = s + 1;
      g.id = 100 + s;
      g.camp = atk ? Camp::Attacker : Camp::Defender;
      g.ai = "idle";
      for (int k = 0; k < 25; ++k) {
        auto u = std::make_shared<Unit>(&trees);
        u->index = s * 25 + k + 1;
        u->camp = g.camp;
        u->hp = 100;
        u->speed = Fix::FromInt(3);
        u->radius = Fix::FromFraction(4, 10);
        u->unitSpace = Fix::FromInt(1);
        u->rect = Rect(Fix::Zero, Fix::Zero, Fix::FromInt(1), Fix::FromInt(1));
        const int col = (s % 20) * 10 + (k % 5) * 2;
        const int row = (atk ? 10 : 60) + (k / 5) * 2 + (s % 2) * 12;
        u->pos = Vector2(Fix::FromInt(col), Fix::FromInt(row));
        ArmyData d;
        d.unit = u;
        g.datas.push_back(d);
      }
      info->armyGroups.push_back(std::move(g));
    }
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
