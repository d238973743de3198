/*
 * Builds a battle in memory and counts what the code under test calls on it. UnitBattle registers
 * its trees first, Add then collects units into squads inside info, Begin hands info to the battle
 * logic, and Tick advances the resulting manager. Units, skills and buffs are created with a
 * pointer to the fixture's trees, and info points at its finder, so the fixture has to stay in
 * place while they are in use.
 */
#pragma once
// Small battles for the unit tests: units made by hand, a grid path finder (the real one, or a
// scripted stand-in), trees as lambdas.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../battle_manager/fixture.h"
#include "battle_sim/battle/move_agent.h"
#include "battle_sim/path_finder.h"
#include "platform_astar/bind.h"

namespace unit_test {

using namespace Quarrin;
using battle_test::F;

// A unit whose nearest-target choice is counted.
class TestUnit : public Unit {
 public:
  using Unit::Unit;
  int nearestChoices = 0;
  // Counts without choosing, so a test that needs a target has to set one itself.
  void FindNearestSingeTarget() override { ++nearestChoices; }
};

class TestBuff : public Buff {
 public:
  using Buff::Buff;
  // Called after runs is raised, so the first call sees 1. It cannot change the status: Run
  // reports Success regardless.
  std::function<void(TestBuff&)> onRun;
  int runs = 0;
  TreeStatus Run() override {
    ++runs;
    if (onRun) onRun(*this);
    return TreeStatus::Success;
  }
};

class TestSkill : public Skill {
 public:
  using Skill::Skill;
  // Called from the "skill" tree that UnitBattle registers, and its return value becomes the
  // tree's status; when empty, the tree succeeds.
  std::function<TreeStatus(TestSkill&)> onRun;
  int runs = 0;
  int hurtBuffAttaches = 0;
  // Replaces the base behaviour, so no hurt buff is attached here; only the call is recorded.
  void AttachHurtBuffs(Unit&, bool) override { ++hurtBuffAttaches; }
};

// Forwards to the real grid finder, counts the block calls, and can answer scripted paths and
// blocked cells instead.
class CountingFinder : public PathFinder {
 public:
  CountingFinder() : PathFinder(astar::Bind<AstarLibrary>()) {}
  int adds = 0;
  int removes = 0;
  int searches = 0;
  std::vector<double> scripted;  // x, z pairs; used when not empty
  std::vector<std::pair<double, double>> blocked;
  // Negative means off, so 0 can be claimed too. It applies only while scripted is not empty.
  int32_t claimedCount = -1;  // a point count to answer instead of the true one

  int32_t AddBlockByPos(int32_t h, double x, double z, double r) override {
    ++adds;
    return PathFinder::AddBlockByPos(h, x, z, r);
  }
  int32_t RemoveBlockByPos(int32_t h, double x, double z, double r) override {
    ++removes;
    return PathFinder::RemoveBlockByPos(h, x, z, r);
  }
  int32_t Scripted(std::span<double> path, int32_t& count) {
    // Four numbers make two points. The copy below does not check the span's size, so path must
    // have room for all of scripted.
    count = static_cast<int32_t>(scripted.size() / 2);
    for (size_t i = 0; i < scripted.size(); ++i) path[i] = scripted[i];
    if (claimedCount >= 0) count = claimedCount;
    return 0;
  }
  int32_t FindPath(int32_t h, double sx, double sz, double tx, double tz, std::span<double> path, int32_t n,
                   int32_t& count) override {
    ++searches;
    if (!scripted.empty()) return Scripted(path, count);
    return PathFinder::FindPath(h, sx, sz, tx, tz, path, n, count);
  }
  int32_t FindPathWithRange(int32_t h, double sx, double sz, double tx, double tz, std::span<double> path, int32_t n,
                            int32_t& count, double range) override {
    ++searches;
    if (!scripted.empty()) return Scripted(path, count);
    return PathFinder::FindPathWithRange(h, sx, sz, tx, tz, path, n, count, range);
  }
  int32_t GetBlockByPos(int32_t h, double x, double z) override {
    for (const auto& [bx, bz] : blocked) {
      // Compares exact doubles, not cells: an entry of (3, 2) does not match a query at (3.5, 2).
      // Other positions go to the real grid.
      if (bx == x && bz == z) return 1;
    }
    return PathFinder::GetBlockByPos(h, x, z);
  }
};

struct UnitBattle {
  battle_test::FakeTrees trees;
  std::unique_ptr<BattleInfo> info = std::make_unique<BattleInfo>();
  std::unique_ptr<BattleManager> manager;
  CountingFinder finder;
  int32_t h = 0;

  explicit UnitBattle(int32_t seed = 11) {
    trees.trees["BattleManager"] = [](TreeAgent&) { return TreeStatus::Success; };
    trees.trees["idle"] = [](TreeAgent&) { return TreeStatus::Success; };
    // The cast is unchecked, so only a TestSkill may run this tree.
    trees.trees["skill"] = [](TreeAgent& a) {
      auto& s = static_cast<TestSkill&>(a);
      ++s.runs;
      return s.onRun ? s.onRun(s) : TreeStatus::Success;
    };
    info->battleArea = Rect(F(0), F(0), F(40), F(30));
    info->battleTime = F(60);
    info->battleType = BattleType::Monster;
    info->randomSeed = seed;
    // Same 40 by 30 as battleArea above; change them together.
    h = finder.Create(1, 40, 30, 0, 0);
  }

  // A unit of a new one-unit squad (or of squad `squadIndex` when it exists).
  template <class U = TestUnit>
  std::shared_ptr<U> Add(int32_t index, Camp camp, Vector2 pos, int32_t squadIndex = 0) {
    auto u = std::make_shared<U>(&trees);
    u->index = index;
    u->camp = camp;
    u->hp = 100;
    u->pos = pos;
    u->radius = Fix::FromFraction(4, 10);
    u->unitSpace = F(1);
    u->speed = F(3);
    u->attackRange = F(1);
    u->rect = Rect(F(0), F(0), F(1), F(1));
    u->LoadTree("idle");
    u->SetCurrentTree("idle");
    ArmyData d;
    d.unit = u;
    for (ArmyGroupData& g : info->armyGroups) {
      // Index 0 means no squad was asked for. Add(3, ...) makes squad 3 with id 103, and a later
      // Add(4, ..., 3) joins it; camp then applies to the unit alone, since the squad keeps its
      // own.
      if (squadIndex != 0 && g.index == squadIndex) {
        g.datas.push_back(d);
        return u;
      }
    }
    ArmyGroupData g;
    g.index = squadIndex != 0 ? squadIndex : index;
    g.id = 100 + g.index;
    g.camp = camp;
    g.ai = "idle";
    g.datas.push_back(d);
    info->armyGroups.push_back(std::move(g));
    return u;
  }

  std::shared_ptr<TestSkill> MakeSkill(SkillType type, int32_t configId = 1) {
    auto s = std::make_shared<TestSkill>(&trees);
    s->skillType = type;
    s->configId = configId;
    s->LoadTree("skill");
    s->SetCurrentTree("skill");
    return s;
  }

  std::shared_ptr<TestBuff> MakeBuff(int32_t id = 1) {
    auto b = std::make_shared<TestBuff>(&trees);
    b->id = id;
    b->time = F(100);
    return b;
  }

  BattleManager& Begin(bool withFinder = true) {
    // Without the finder, pf and h in info are left as they were, though the fixture's grid still
    // exists.
    if (withFinder) {
      info->pf = &finder;
      info->h = h;
    }
    info->workspace = &trees;
    // Gives info away, so all Add calls must come before Begin, and Begin can run only once per
    // fixture.
    manager = LogicMain::BeginBattle(std::move(info));
    manager->BeginBattle();
    manager->Begin();
    return *manager;
  }

  // Needs Begin first, as manager is null until then.
  void Tick() { manager->LogicUpdate(); }
};

// The generator's whole state, to tell whether a step drew from it.
inline std::vector<int64_t> RandomState(const Random& r) {
  std::vector<int64_t> out;
  // The cast brings every visited value to one type, so two snapshots can be compared as plain
  // vectors.
  r.VisitState([&](auto v) { out.push_back(static_cast<int64_t>(v)); });
  return out;
}

}  // namespace unit_test
