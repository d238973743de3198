// Whole battles built from generated set-ups (battle-cli gen), driven as the battle thread
// drives them, back to back (skipping).
//   Realtime100:   a 100-unit melee battle: simulated battle time over wall time (sim_x_real).
//                  Target: at least 200x real time on one core.
//   Large/1000, Large/5000: the same for melee battles of 1,000 and 5,000 units (targets 100x
//                  and 10x), with the p99 and maximum of the behaviour ticks (1,000 units:
//                  8 ms and 32 ms) and the mean tick time.
//   Growth:        the mean tick time of the 5,000-unit battle over that of the 1,000-unit one
//                  (target at most 8), and its exponent in the unit count.
//   TickTypes/...: the scenarios of the performance plan that can be set up now, one battle per
//                  iteration: tick time p50/p99/max in microseconds for each tick type, and
//                  allocations per tick after a 300-tick warm-up (counted by a replaced
//                  operator new). The tick types: "bt" (behaviour trees, before frames 1, 6,
//                  11 ...; its avoidance step is the hero or army one by parity), "hero" (the
//                  hero simulator steps: odd frames) and "army" (the army simulator: even
//                  frames). Never compare means across scenarios: their mixes differ.
// Report only: CI never runs it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/counting_new.h"
#include "tables.h"
#include "battle_headless/battle_run.h"
#include "battle_headless/driver.h"
#include "battle_headless/scenario_gen.h"

namespace {

using namespace battle_headless;
using Clock = std::chrono::steady_clock;

battle_headless::Setup Generated(ScenarioMix mix, int32_t units, int32_t seconds, int32_t seed) {
  ScenarioOptions o;
  o.mix = mix;
  o.units = units;
  o.seconds = seconds;
  o.seed = seed;
  return ScenarioSetup(o, GC_SAMPLE_BATTLES);
}

DriverOptions Quiet(const Battle& battle) {
  DriverOptions o = battle.Options();
  o.log = [](std::string_view) {};
  return o;
}

void Realtime100(benchmark::State& state) {
  const battle_headless::Setup setup = Generated(ScenarioMix::Melee, 100, 60, 7);
  const TreeLibrary trees(setup.trees, [](std::string_view) {});
  const SkillSource skills = SkillSourceFor(setup, TableLoader());
  double simulated = 0;
  double wall = 0;
  int64_t ticks = 0;
  for (auto _ : state) {
    Battle battle(setup, trees, *setup.battle.seed, skills);
    const DriverOptions options = Quiet(battle);
    const auto t0 = Clock::now();
    const DriveResult r = InlineDriver(battle.manager(), options).Run();
    const double run = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(run);  // the tick loop only: not the set-up or the teardown
    wall += run;
    simulated += static_cast<double>(r.frameCount) * Quarrin::BattleManager::INTERVAL.ToDouble();
    ticks += r.frameCount;
  }
  state.counters["sim_x_real"] = simulated / wall;
  state.counters["target_min"] = 200;
  state.counters["us_per_tick"] = wall * 1e6 / static_cast<double>(ticks);
  state.counters["ticks"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
}
BENCHMARK(Realtime100)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

struct LargeRun {
  double simXReal = 0;
  double usPerTick = 0;
  double btP99Us = 0;
  double btMaxUs = 0;
  double meanLogicUnits = 0;  // units the tick loop walks, averaged over the ticks
};

// One battle of `units` melee units, tick by tick: wall time of the loop only.
LargeRun RunLarge(int32_t units) {
  const battle_headless::Setup setup = Generated(ScenarioMix::Melee, units, 60, 7);
  const TreeLibrary trees(setup.trees, [](std::string_view) {});
  Battle battle(setup, trees, *setup.battle.seed, SkillSourceFor(setup, TableLoader()));
  BattleLoop loop(battle.manager(), Quiet(battle));
  loop.Begin();
  std::vector<double> bt;
  double wall = 0;
  int64_t ticks = 0;
  double logicUnits = 0;
  while (!loop.Done()) {
    const int32_t next = battle.manager().frame + 1;
    const auto t0 = Clock::now();
    loop.Tick();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    wall += us * 1e-6;
    ++ticks;
    logicUnits += static_cast<double>(battle.manager().logicUnits.size());
    if ((next - 1) % 5 == 0) bt.push_back(us);
  }
  loop.Finish();
  LargeRun r;
  r.simXReal = static_cast<double>(ticks) * Quarrin::BattleManager::INTERVAL.ToDouble() / wall;
  r.usPerTick = wall * 1e6 / static_cast<double>(ticks);
  r.meanLogicUnits = logicUnits / static_cast<double>(ticks);
  std::sort(bt.begin(), bt.end());
  if (!bt.empty()) {
    r.btP99Us = bt[std::min(bt.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(bt.size() - 1) + 0.5))];
    r.btMaxUs = bt.back();
  }
  return r;
}

void Large(benchmark::State& state) {
  const int32_t units = static_cast<int32_t>(state.range(0));
  LargeRun sum;
  double worstP99 = 0, worstMax = 0;
  for (auto _ : state) {
    const LargeRun r = RunLarge(units);
    state.SetIterationTime(r.usPerTick * 1e-6);
    sum.simXReal += r.simXReal;
    sum.usPerTick += r.usPerTick;
    worstP99 = std::max(worstP99, r.btP99Us);
    worstMax = std::max(worstMax, r.btMaxUs);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["sim_x_real"] = sum.simXReal / n;
  state.counters["target_min"] = units >= 5000 ? 10 : 100;
  state.counters["us_per_tick"] = sum.usPerTick / n;
  state.counters["bt_p99_us"] = worstP99;
  state.counters["bt_max_us"] = worstMax;
  if (units < 5000) {
    state.counters["bt_p99_target_us"] = 8000;
    state.counters["bt_max_target_us"] = 32000;
  }
}
BENCHMARK(Large)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

// 1,000 and 5,000 units in turns, so that both see the same machine.
void Growth(benchmark::State& state) {
  double small = 0, large = 0, smallUnits = 0, largeUnits = 0;
  for (auto _ : state) {
    const LargeRun a = RunLarge(1000);
    const LargeRun b = RunLarge(5000);
    small += a.usPerTick;
    large += b.usPerTick;
    smallUnits += a.meanLogicUnits;
    largeUnits += b.meanLogicUnits;
    state.SetIterationTime(1);
  }
  const double ratio = large / small;
  state.counters["ratio"] = ratio;
  // The two battles lose units at different rates, so the cost per unit still walked tells
  // how much of the growth is the per-unit cost rather than the head count.
  state.counters["units_ratio"] = largeUnits / smallUnits;
  state.counters["ratio_per_unit"] = ratio / (largeUnits / smallUnits);
  state.counters["target_max"] = 8;
  state.counters["exponent"] = std::log(ratio) / std::log(5.0);
}
BENCHMARK(Growth)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

struct Scenario {
  const char* name;
  ScenarioMix mix;
  int32_t units;
};

// The performance plan's scenarios; siege runs as the closest mix that can be generated
// (battle-cli gen says which).
constexpr Scenario kScenarios[] = {
    {"melee_2x100", ScenarioMix::Melee, 200}, {"ranged_2x200", ScenarioMix::Ranged, 400},
    {"air_100", ScenarioMix::Air, 100},       {"buffs_200", ScenarioMix::Buffs, 200},
    {"siege_as_mixed_200", ScenarioMix::Siege, 200}, {"stress_1000", ScenarioMix::Melee, 1000},
};

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

void TickTypes(benchmark::State& state) {
  const Scenario& sc = kScenarios[state.range(0)];
  state.SetLabel(sc.name);
  const battle_headless::Setup setup = Generated(sc.mix, sc.units, 60, 7);
  const TreeLibrary trees(setup.trees, [](std::string_view) {});
  const SkillSource skills = SkillSourceFor(setup, TableLoader());
  std::vector<double> bt, hero, army;
  int64_t counted = 0;
  int64_t allocations = 0;
  constexpr int kWarmUp = 300;
  for (auto _ : state) {
    Battle battle(setup, trees, *setup.battle.seed, skills);
    BattleLoop loop(battle.manager(), Quiet(battle));
    loop.Begin();
    double run = 0;
    int tick = 0;
    while (!loop.Done()) {
      const int32_t next = battle.manager().frame + 1;
      const bool counting = tick >= kWarmUp;
      if (counting) alloc_count::Start();
      const auto t0 = Clock::now();
      loop.Tick();
      const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
      if (counting) {
        allocations += alloc_count::Stop().news;
        ++counted;
      }
      run += us * 1e-6;
      ++tick;
      ((next - 1) % 5 == 0 ? bt : next % 2 != 0 ? hero : army).push_back(us);
    }
    state.SetIterationTime(run);
    loop.Finish();
  }
  const auto put = [&](const char* type, std::vector<double>& v) {
    state.counters[std::string(type) + "_p50_us"] = Percentile(v, 0.5);
    state.counters[std::string(type) + "_p99_us"] = Percentile(v, 0.99);
    state.counters[std::string(type) + "_max_us"] = v.empty() ? 0 : v.back();
  };
  put("bt", bt);
  put("hero", hero);
  put("army", army);
  state.counters["allocs_per_tick"] = counted ? static_cast<double>(allocations) / static_cast<double>(counted) : 0;
  state.counters["ticks"] = static_cast<double>(bt.size() + hero.size() + army.size()) /
                            static_cast<double>(state.iterations());
}
BENCHMARK(TickTypes)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace
