// Whole battles with their trees and skill rows: melee 2 x 100 (ten squads of ten spearmen a
// side, the sample trees, the normal melee row) fought to its end or 900 ticks, and the same
// battle with three tick buffs on every unit (damage-over-time trees running every tick, at
// values too small to change the fight).
//   real time: us per tick of the whole battle (the headless loop: trees every fifth tick, the
//   state hash included); ticks_per_s; p50/p99 of the behaviour ticks, the hero-avoidance and
//   the army-avoidance ticks, and of all. The buff-heavy battle is paired with the melee one.
// Report only (target: p99 at most 0.5 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "../../tests/battle_sim/test_buff_config.h"
#include "battle_headless/battle_run.h"
#include "battle_headless/driver.h"
#include "battle_headless/setup.h"
#include "battle_headless/tree_runtime.h"
#include "battle_sim/battle/buff_logic.h"
#include "battle_sim/battle/unit_attribute_access.h"
#include "bench/army_field.h"
#include "bench/ratio.h"

namespace {

using namespace Quarrin;
using nlohmann::ordered_json;

constexpr int kMaxTicks = 900;

ordered_json MeleeSetup() {
  bench::ArmyLayout layout;
  layout.squadsPerSide = 10;
  layout.unitsPerSquad = 10;
  layout.width = 60;
  layout.height = 40;
  layout.pos = [](bool atk, int s, int k) { return std::pair((s % 10) * 6 + k % 5, (atk ? 8 : 30) + k / 5); };
  const ordered_json none = {nullptr, nullptr, nullptr, nullptr, nullptr};
  ordered_json strike = {{"id", 1001}, {"name", "Strike"}, {"behavior", "skill/normal_melee"}, {"subBehavior", ""},
                         {"range", 1}, {"targetType", 0}, {"cd", 1000}, {"skillType", 0}, {"findTarget", 2},
                         {"findValue", ""}, {"rangeType", 0}, {"damamgeFrom", 0}, {"valueTypes", ordered_json::array()},
                         {"buffs", none}, {"hurtBuffs", none}};
  return {{"format", 1},
          {"battle", {{"type", "Monster"}, {"time", "120"}, {"area", {"0", "0", "60", "40"}}, {"cell", "1"}, {"seed", 7}}},
          {"trees", std::string(GC_SAMPLE_BATTLES) + "/trees"},
          {"unitTypes",
           {{"spearman",
             {{"ai", "unit/melee"}, {"armyType", "Fighter"}, {"hp", 100}, {"unitType", 0}, {"attack", "8"},
              {"attackSpeed", "1"}, {"attackRange", "1"}, {"speed", "3"}, {"radius", "0.4"}, {"unitSpace", "1"},
              {"width", "0.8"}, {"height", "0.8"}, {"skills", {1001}}}}}},
          {"squads", bench::SetupSquads(layout, "spearman", "squad/fighter", "Figher")},
          {"resolvedTables", {{"skills", {strike}}, {"valueTypes", ordered_json::array()}}}};
}

void RunBattle(benchmark::State& state, bool tickBuffs) {
  const battle_headless::Setup setup = battle_headless::ParseSetup(MeleeSetup().dump(), "melee_2x100", ".");
  battle_headless::TreeLibrary trees(setup.trees, [](std::string_view) {});
  std::vector<BuffConfigPtr> buffs;
  for (int i = 0; i < 3; ++i) {
    auto c = std::make_shared<buff_test::TestConfig>();
    c->id = 900 + i;
    c->behavior = "buff/dot";
    c->triggerType = 4;
    c->interval = 0;  // every tick
    c->time = 3600000;
    c->valueTypes.Add(SkillValueType::MaxHpPer, 1);  // rounds to no damage on 100 hit points
    buffs.push_back(c);
  }
  bench::TickTimes times;
  int64_t ticks = 0;
  double totalUs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto battle = std::make_unique<battle_headless::Battle>(setup, trees, 7);
    BattleManager& m = battle->manager();
    if (tickBuffs) {
      for (const UnitPtr& u : m.logicUnits)
        for (const auto& c : buffs) BuffLogic::AttachBuff(u.get(), u.get(), c, nullptr, false);
    }
    battle_headless::DriverOptions o = battle->Options();
    o.log = [](std::string_view) {};
    battle_headless::BattleLoop loop(m, o);
    loop.Begin();
    state.ResumeTiming();
    double us = 0;
    int n = 0;
    for (; n < kMaxTicks && !loop.Done(); ++n) {
      const char* kind = n % 5 == 0 ? "behaviour" : (m.frame + 1) % 2 != 0 ? "heroRVO" : "armyRVO";
      const double t = bench::TimeUs([&loop] { loop.Tick(); });
      times.Add(kind, t);
      us += t;
    }
    state.PauseTiming();
    loop.Finish();
    battle.reset();
    state.ResumeTiming();
    ticks += n;
    totalUs += us;
    state.SetIterationTime(us * 1e-6 / n);
  }
  for (const auto& [name, value] : times.Counters()) state.counters[name] = value;
  state.counters["ticks_per_battle"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
  state.counters["ticks_per_s"] = static_cast<double>(ticks) / (totalUs * 1e-6);
}

void BM_Melee2x100(benchmark::State& state) { RunBattle(state, false); }
void BM_BuffHeavy2x100(benchmark::State& state) { RunBattle(state, true); }
// A fixed count of whole battles: the manual time is per tick, so a time budget would run on.
BENCHMARK(BM_Melee2x100)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuffHeavy2x100)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);
// Three tick buffs per unit against none: what the buff run-down costs a tick.
GC_BENCH_RATIO(BM_BuffHeavy2x100, BM_Melee2x100, "<=", 2.0);

}  // namespace
