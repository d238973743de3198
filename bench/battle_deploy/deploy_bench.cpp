// The push-aside search of a drag: 10 groups of 2 x 2 on the 12 x 20 player grid, one of them
// dragged over the others (60 drag events a second), each event searching the nearest free
// area of every overlapped group. Against a brute force that builds and sorts every candidate
// origin on each search.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "battle_view/deploy/deploy_grids.h"
#include "battle_view/deploy/deploy_state.h"
#include "battle_view/rpg_army_group.h"
#include "bench/ratio.h"
#include "core/mvc/facade.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace {

constexpr int kEvents = 600;  // ten seconds of dragging at 60 events a second

struct Scene {
  std::unique_ptr<engine::World> world;
  std::shared_ptr<Mevric::Patterns::Facade> facade;
  RpgDeployGridGroup* grid = nullptr;
  std::vector<RpgArmyGroup*> groups;

  Scene() {
    engine::World::Options o;
    o.echoConsole = false;
    world = std::make_unique<engine::World>(o);
    facade = std::make_shared<Mevric::Patterns::Facade>();
    facade->Init("BattleFacade");
    auto& gridObj = engine::SceneObject::Create("PlayerGrids");
    gridObj.SetTag("PlayerGrids");
    grid = &gridObj.AddComponent<RpgDeployGridGroup>();
    auto& cell = engine::SceneObject::Create("Cell");
    cell.AddComponent<RpgDeployGrid>();
    cell.SetActive(false);
    grid->gridPrefab = &cell;
    grid->Create();
    for (int i = 0; i < 10; ++i) {
      RpgArmyGroup& g = *RpgArmyGroup::Create();
      g.InitPlayerGroup();
      g.rect.rowNum = g.rect.columnNum = 2;
      const int row = 8 + (i / 5) * 2, column = (i % 5) * 4;
      g.SetPos(row, column);
      g.Init(grid->FindSpecialGrid(row, column, 2, 2));
      groups.push_back(&g);
    }
    groups[0]->SetAreaUse(false);
  }
  ~Scene() {
    if (Mevric::Patterns::Facade::HasCore("BattleFacade")) Mevric::Patterns::Facade::RemoveCore("BattleFacade");
  }
  // The dragged group's preview at event i: sweeping along the front rows over the others.
  void Preview(int i) {
    RpgArmyGroup& d = *groups[0];
    d.SetTempAreaUse(false);
    d.m_TempArea.clear();
    const int column = (i / 6) % 19, row = 8 + (i / 114) % 3;
    grid->GetArea(row, column, 2, 2, d.m_TempArea);
  }
};

// The brute force the grid's search replaces: every candidate origin listed with its distance
// in a fresh list, sorted, then tested in that order.
void BruteForceNearest(RpgDeployGridGroup& grid, const AreaRect& rect, GridList& area) {
  struct Candidate {
    int64_t d;
    int32_t row, column;
  };
  std::vector<Candidate> list;
  area.clear();
  for (int32_t r = 0; r <= grid.totalRow - rect.rowNum; ++r)
    for (int32_t c = 0; c <= grid.totalColumn - rect.columnNum; ++c) {
      const int64_t dr = r - rect.row, dc = c - rect.column;
      list.push_back({dr * dr + dc * dc, r, c});
    }
  std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) { return a.d < b.d; });
  for (const auto& c : list)
    if (grid.FindEmptyArea(c.row, c.column, rect.rowNum, rect.columnNum, area)) return;
}

template <bool kGrid>
void RunDrag(benchmark::State& state) {
  Scene s;
  int64_t searches = 0;
  for (auto _ : state) {
    for (int i = 0; i < kEvents; ++i) {
      s.Preview(i);
      RpgArmyGroup& d = *s.groups[0];
      d.SetTempAreaUse(true);
      for (size_t k = 1; k < s.groups.size(); ++k) {
        RpgArmyGroup& g = *s.groups[k];
        bool overlap = false;
        for (const auto& a : *g.m_Area)
          for (const auto& b : d.m_TempArea) overlap = overlap || (a->row == b->row && a->column == b->column);
        if (!overlap) continue;
        g.SetAreaUse(false);
        g.m_TempArea.clear();
        if constexpr (kGrid)
          s.grid->FindNearestEmptyArea(g.rect, g.m_TempArea);
        else
          BruteForceNearest(*s.grid, g.rect, g.m_TempArea);
        benchmark::DoNotOptimize(g.m_TempArea.data());
        g.SetAreaUse(true);
        ++searches;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
  state.counters["us_per_event"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kEvents), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["searches_per_event"] = static_cast<double>(searches) / static_cast<double>(state.iterations() * kEvents);
}

void BM_NearestAreaGrid(benchmark::State& state) { RunDrag<true>(state); }
void BM_NearestAreaBruteForce(benchmark::State& state) { RunDrag<false>(state); }

BENCHMARK(BM_NearestAreaBruteForce)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_NearestAreaGrid)->Unit(benchmark::kMillisecond)->Repetitions(5);
GC_BENCH_RATIO(BM_NearestAreaGrid, BM_NearestAreaBruteForce, "<=", 0.5);

}  // namespace
