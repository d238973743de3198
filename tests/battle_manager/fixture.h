/*
 * Builds and drives a battle in memory for the tests. Squads and heroes are added to info, Begin
 * turns it into a manager and hooks the callbacks, and Tick or RunToEnd then moves the battle on.
 * FakeTrees runs the agents' trees by name, so a test can swap in its own behaviour. Whatever
 * changes info has to come before Begin, which gives it away.
 */
#pragma once
// A battle built from code: trees are lambdas by name, units and squads made by hand.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/logic_main.h"
#include "battle/avoidance.h"

namespace battle_test {

using namespace Quarrin;

class FakeTrees : public TreeWorkspace {
 public:
  using Tree = std::function<TreeStatus(TreeAgent&)>;
  std::map<std::string, Tree> trees;
  Random* random = nullptr;
  int cleanups = 0;

  struct State : TreeState {
    std::string current;
  };

  // Only this call makes the state, and the casts in SetCurrentTree and Exec rely on that. An
  // unknown name is refused without touching the agent, which is how a test can provoke a load
  // error.
  bool LoadTree(TreeAgent& agent, std::string_view name) override {
    if (!trees.count(std::string(name))) return false;
    if (!agent.treeState) agent.treeState = std::make_unique<State>();
    return true;
  }
  bool SetCurrentTree(TreeAgent& agent, std::string_view name) override {
    if (!agent.treeState || !trees.count(std::string(name))) return false;
    static_cast<State&>(*agent.treeState).current = name;
    return true;
  }
  TreeStatus Exec(TreeAgent& agent) override {
    if (!agent.treeState) return TreeStatus::Invalid;
    auto it = trees.find(static_cast<State&>(*agent.treeState).current);
    return it == trees.end() ? TreeStatus::Invalid : it->second(agent);
  }
  void ResetTree(TreeAgent&) override {}
  void SetRandom(Random* r) override { random = r; }
  void Cleanup() override { ++cleanups; }
};

inline Fix F(int32_t v) { return Fix::FromInt(v); }

struct BattleFixture {
  // Units and info are given raw pointers to trees; as the first member it is destroyed last.
  FakeTrees trees;
  std::unique_ptr<BattleInfo> info = std::make_unique<BattleInfo>();
  std::unique_ptr<BattleManager> manager;
  int gameOvers = 0;
  std::vector<int32_t> timeUpdates;

  BattleFixture() {
    // manager is read when the tree runs, not here, since Begin fills it later. The captured this
    // means the fixture must stay where it was built.
    trees.trees["BattleManager"] = [this](TreeAgent&) {
      if (manager->IsGameOver() == TreeStatus::Success) manager->NotifyResult();
      return TreeStatus::Success;
    };
    trees.trees["idle"] = [](TreeAgent&) { return TreeStatus::Success; };
    info->battleArea = Rect(F(0), F(0), F(40), F(30));
    info->battleTime = F(10);
    info->battleType = BattleType::Monster;
  }

  static UnitPtr MakeUnit(FakeTrees& trees, int32_t index, Camp camp) {
    auto u = std::make_shared<Unit>(&trees);
    u->index = index;
    u->camp = camp;
    u->hp = 100;
    // Loading comes first, because SetCurrentTree refuses an agent that has no state yet.
    u->LoadTree("idle");
    u->SetCurrentTree("idle");
    return u;
  }

  // The returned reference points into info->armyGroups, so use it before the next AddSquad, which
  // may move the elements.
  ArmyGroupData& AddSquad(int32_t index, Camp camp, std::vector<int32_t> unitIndexes, std::string ai = "idle") {
    ArmyGroupData g;
    g.index = index;
    g.id = 100 + index;
    g.camp = camp;
    g.ai = std::move(ai);
    for (int32_t ui : unitIndexes) {
      ArmyData d;
      d.unit = MakeUnit(trees, ui, camp);
      g.datas.push_back(d);
    }
    info->armyGroups.push_back(std::move(g));
    return info->armyGroups.back();
  }

  std::shared_ptr<HeroUnit> AddHero(int32_t index, Camp camp, int32_t unitIndex, int32_t configID) {
    HeroData d;
    d.index = index;
    d.id = 500 + index;
    d.camp = camp;
    d.ai = "idle";
    d.unit = std::make_shared<HeroUnit>(&trees);
    d.unit->index = unitIndex;
    d.unit->camp = camp;
    d.unit->hp = 100;
    d.unit->configID = configID;
    info->heros.push_back(d);
    return d.unit;
  }

  BattleManager& Begin() {
    info->workspace = &trees;
    manager = LogicMain::BeginBattle(std::move(info));
    manager->gameOver = [this](Statistics&) { ++gameOvers; };
    manager->timeUpdate = [this](int32_t secs) { timeUpdates.push_back(secs); };
    manager->BeginBattle();
    manager->Begin();
    return *manager;
  }

  // The drivers' cadence: trees before frames 1, 6, 11 ...
  void Tick() {
    if (manager->frame % 5 == 0) manager->BehaviorUpdate();
    manager->LogicUpdate();
  }

  // Ticks until the game-over callback ran and its pass is done; the number of ticks.
  int RunToEnd(int limit = 100000) {
    int n = 0;
    // The limit keeps a battle that does not end from hanging the test; in that case gameOvers is
    // still 0 and the return value equals limit.
    while (gameOvers == 0 && n < limit) {
      Tick();
      ++n;
    }
    return n;
  }
};

}  // namespace battle_test
