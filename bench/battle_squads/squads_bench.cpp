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
#include "bench/army_field.h"
#include "bench/no_trees.h"

namespace {

using namespace Quarrin;

using bench::ArmyLayout;
using bench::NoTrees;

struct Field {
  NoTrees trees;
  std::unique_ptr<BattleManager> manager;

  explicit Field(int units) {
    ArmyLayout layout;
    layout.squadsPerSide = units / 20;
    layout.unitsPerSquad = 10;
    layout.width = 200;
    layout.pos = [half = layout.squadsPerSide](bool atk, int s, int k) {
      const int col = s % half;
      return std::pair(2 + (col * 4 + k % 4) % 196, atk ? 10 + k / 4 : 90 - k / 4);
    };
    auto info = bench::NewBattleInfo(layout, trees);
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
