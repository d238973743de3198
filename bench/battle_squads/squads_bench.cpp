// Battle-wide target queries at 200 and 1,000 units (squads of 10, half a side each, on a
// 200 x 100 field):
//   FindNearestActor:       ns per nearest-squad search over the enemy squads;
//   GetNearestSingleTarget: ns per nearest-unit search over every enemy unit;
//   FindTargetsByRange:     ns per units-in-range search (range 5) over one camp.
// Each unit's tree asks one single-target search per behaviour tick and each squad one squad
// search, so a tick costs about units x GetNearestSingleTarget + squads x FindNearestActor.
// Report only.
#include <benchmark/benchmark.h>

#include <memory>

#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/logic_main.h"
#include "bench/no_trees.h"

namespace {

using namespace Quarrin;

using bench::NoTrees;

struct Field {
  NoTrees trees;
  std::unique_ptr<BattleManager> manager;

  explicit Field(int units) {
    auto info = std::make_unique<BattleInfo>();
    info->battleArea = Rect(Fix::FromInt(0), Fix::FromInt(0), Fix::FromInt(200), Fix::FromInt(100));
    info->battleTime = Fix::FromInt(600);
    info->battleType = BattleType::Monster;
    info->randomSeed = 3;
    info->workspace = &trees;
    const int squads = units / 10;
    for (int s = 0; s < squads; ++s) {
      const bool atk = s < squads / 2;
      ArmyGroupData g;
      g.index = s + 1;
      g.id = 100 + s;
      g.camp = atk ? Camp::Attacker : Camp::Defender;
      g.ai = "idle";
      const int col = s % (squads / 2);
      for (int k = 0; k < 10; ++k) {
        auto u = std::make_shared<Unit>(&trees);
        u->index = s * 10 + k + 1;
        u->camp = g.camp;
        u->hp = 100;
        u->radius = Fix::FromFraction(4, 10);
        u->pos = Vector2(Fix::FromInt(2 + (col * 4 + k % 4) % 196), Fix::FromInt(atk ? 10 + k / 4 : 90 - k / 4));
        ArmyData d;
        d.unit = u;
        g.datas.push_back(d);
      }
      info->armyGroups.push_back(std::move(g));
    }
    manager = LogicMain::BeginBattle(std::move(info));
  }
};

void BM_FindNearestActor(benchmark::State& state) {
  Field f(static_cast<int>(state.range(0)));
  BattleManager& m = *f.manager;
  size_t i = 0;
  for (auto _ : state) {
    const Actor& from = *m.atkActors[i++ % m.atkActors.size()];
    benchmark::DoNotOptimize(m.FindNearestActor(from, m.defActors, false));
  }
}
BENCHMARK(BM_FindNearestActor)->Arg(200)->Arg(1000);

void BM_GetNearestSingleTarget(benchmark::State& state) {
  Field f(static_cast<int>(state.range(0)));
  BattleManager& m = *f.manager;
  size_t i = 0;
  for (auto _ : state) {
    const Unit& from = *m.atkActors[i++ % m.atkActors.size()]->units[0];
    benchmark::DoNotOptimize(m.GetNearestSingleTarget(from, m.defActors));
  }
}
BENCHMARK(BM_GetNearestSingleTarget)->Arg(200)->Arg(1000);

void BM_FindTargetsByRange(benchmark::State& state) {
  Field f(static_cast<int>(state.range(0)));
  BattleManager& m = *f.manager;
  BattleManager::TargetList found;
  size_t i = 0;
  for (auto _ : state) {
    found.clear();
    const Unit& at = *m.defActors[i++ % m.defActors.size()]->units[0];
    m.FindTargetsByRange(Camp::Defender, at.pos, Fix::FromInt(5), found);
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_FindTargetsByRange)->Arg(200)->Arg(1000);

}  // namespace
