// A buff-heavy battle: 2 x 100 units standing, three tick buffs on each (a damage over time, a
// shield refresh and an attack change with its undo), every buff's tree run as a direct call.
//   tick: us per LogicUpdate of the whole battle; the p50/p99 counters are percentiles of the
//   ticks of one run. Report only (target: p99 at most 0.5 ms); battle_melee_bench pairs a
//   buff-heavy battle with its trees against the melee one.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/buff_logic.h"
#include "battle_sim/battle/logic_main.h"
#include "battle_sim/battle/unit_attribute_access.h"
#include "battle_sim/path_finder.h"
#include "bench/army_field.h"
#include "platform_astar/bind.h"
#include "../../tests/battle_sim/test_buff_config.h"

namespace {

using namespace Quarrin;

class BuffTrees : public TreeWorkspace {
 public:
  struct State : TreeState {
    std::string tree;
  };
  bool LoadTree(TreeAgent& a, std::string_view name) override {
    if (!a.treeState) a.treeState = std::make_unique<State>();
    static_cast<State&>(*a.treeState).tree = name;
    return true;
  }
  bool SetCurrentTree(TreeAgent&, std::string_view) override { return true; }
  TreeStatus Exec(TreeAgent& a) override {
    auto* b = dynamic_cast<Buff*>(&a);
    if (!b) return TreeStatus::Success;
    const std::string& tree = static_cast<State&>(*a.treeState).tree;
    if (b->status != BuffStatus::OnTick) return TreeStatus::Success;
    if (tree == "dot") {
      b->ReduceHpFromProperty();
    } else if (tree == "shield") {
      b->CalcBuffHp();
    } else {
      b->ChangeAtk(true);
      b->ChangeAtk(false);
    }
    return TreeStatus::Success;
  }
  void ResetTree(TreeAgent&) override {}
  void SetRandom(Random*) override {}
  void Cleanup() override {}
};

// The tests' plain config, with a tick trigger and a long duration.
std::shared_ptr<buff_test::TestConfig> NewConfig() {
  auto c = std::make_shared<buff_test::TestConfig>();
  c->triggerType = 4;
  c->time = 3600000;
  return c;
}

struct Field {
  BuffTrees trees;
  PathFinder finder{astar::Bind<AstarLibrary>()};
  std::unique_ptr<BattleManager> manager;
  std::vector<BuffConfigPtr> configs;

  Field() {
    bench::ArmyLayout layout;  // 4 squads of 25 a side
    layout.squadsPerSide = 4;
    layout.unitsPerSquad = 25;
    layout.battleSeconds = 100000;
    layout.pos = [](bool atk, int s, int k) { return std::pair((s % 4) * 20 + (k % 5) * 2 + 5, (atk ? 10 : 60) + (k / 5) * 2); };
    auto info = bench::NewBattleInfo(layout, trees, [](Unit& u) {
      u.hp = 1000000;
      u.attribute->baseHp = 1000000;
      u.attack = Fix::FromInt(50);
      u.attribute->baseAttack = Fix::FromInt(50);
    });
    info->pf = &finder;
    info->h = finder.Create(1, 100, 100, 0, 0);
    manager = LogicMain::BeginBattle(std::move(info));
    manager->BeginBattle();
    manager->Begin();
    const char* names[] = {"dot", "shield", "atk"};
    for (int i = 0; i < 3; ++i) {
      auto c = NewConfig();
      c->id = 10 + i;
      c->behavior = names[i];
      c->interval = 0;  // every tick
      c->valueTypes.Add(i == 2 ? SkillValueType::AtkPer : SkillValueType::MaxHpPer, i == 0 ? 1 : 500);
      configs.push_back(c);
    }
    for (const UnitPtr& u : manager->logicUnits)
      for (const auto& c : configs) BuffLogic::AttachBuff(u.get(), u.get(), c, nullptr, false);
  }
};

void BM_BuffHeavyTick(benchmark::State& state) {
  Field field;
  bench::TickTimes ticks;
  for (auto _ : state) ticks.Add("", bench::TimeUs([&field] { field.manager->LogicUpdate(); }));
  for (const auto& [name, value] : ticks.Counters()) state.counters[name] = value;
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuffHeavyTick)->Unit(benchmark::kMicrosecond);

}  // namespace
