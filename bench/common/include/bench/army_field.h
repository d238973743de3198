#pragma once
// The battle benchmarks' field: two camps of equal squads laid out by the benchmark, as a
// BattleInfo for benchmarks that drive the simulation from C++, or as the squads of a set-up
// file for those that run the headless battle with its trees and skill rows. Header-only: only
// battle benchmarks include it.
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/logic_main.h"

namespace bench {

struct ArmyLayout {
  int squadsPerSide = 1;
  int unitsPerSquad = 1;
  // Units of squad s when the squads differ in size (unset: unitsPerSquad each).
  std::function<int(int s)> unitsIn;
  // Whole world units; the battle area starts at (0, 0).
  int width = 100;
  int height = 100;
  int32_t seed = 3;
  int battleSeconds = 600;
  // Where unit k of squad s (0 to 2 * squadsPerSide - 1, attackers first) stands.
  std::function<std::pair<int, int>(bool attacker, int s, int k)> pos;
};

inline bool IsAttacker(const ArmyLayout& layout, int s) { return s < layout.squadsPerSide; }
inline int UnitsIn(const ArmyLayout& layout, int s) { return layout.unitsIn ? layout.unitsIn(s) : layout.unitsPerSquad; }

// Squads of plain units (hp 100, radius 0.4, unit space 1, a 1 x 1 rect); `stats` changes them.
inline std::unique_ptr<Quarrin::BattleInfo> NewBattleInfo(const ArmyLayout& layout, Quarrin::TreeWorkspace& trees,
                                                          const std::function<void(Quarrin::Unit&)>& stats = {}) {
  using namespace Quarrin;
  auto info = std::make_unique<BattleInfo>();
  info->battleArea = Rect(Fix::Zero, Fix::Zero, Fix::FromInt(layout.width), Fix::FromInt(layout.height));
  info->battleTime = Fix::FromInt(layout.battleSeconds);
  info->battleType = BattleType::Monster;
  info->randomSeed = layout.seed;
  info->workspace = &trees;
  int32_t index = 0;  // unit indexes run on from squad to squad
  for (int s = 0; s < 2 * layout.squadsPerSide; ++s) {
    const bool atk = IsAttacker(layout, s);
    ArmyGroupData g;
    g.index = s + 1;
    g.id = 100 + s;
    g.camp = atk ? Camp::Attacker : Camp::Defender;
    g.ai = "idle";
    for (int k = 0; k < UnitsIn(layout, s); ++k) {
      auto u = std::make_shared<Unit>(&trees);
      u->index = ++index;
      u->camp = g.camp;
      u->hp = 100;
      u->radius = Fix::FromFraction(4, 10);
      u->unitSpace = Fix::One;
      u->rect = Rect(Fix::Zero, Fix::Zero, Fix::One, Fix::One);
      const auto [x, y] = layout.pos(atk, s, k);
      u->pos = Vector2(Fix::FromInt(x), Fix::FromInt(y));
      if (stats) stats(*u);
      ArmyData d;
      d.unit = u;
      g.datas.push_back(d);
    }
    info->armyGroups.push_back(std::move(g));
  }
  return info;
}

// The "squads" of a set-up file for the same field: every unit of type `unitType`.
inline nlohmann::ordered_json SetupSquads(const ArmyLayout& layout, const std::string& unitType, const std::string& squadTree,
                                          const std::string& aiType) {
  nlohmann::ordered_json squads = nlohmann::ordered_json::array();
  for (int s = 0; s < 2 * layout.squadsPerSide; ++s) {
    const bool atk = IsAttacker(layout, s);
    nlohmann::ordered_json units = nlohmann::ordered_json::array();
    for (int k = 0; k < layout.unitsPerSquad; ++k) {
      const auto [x, y] = layout.pos(atk, s, k);
      units.push_back({{"type", unitType}, {"index", s * layout.unitsPerSquad + k + 1},
                       {"pos", {std::to_string(x), std::to_string(y)}}});
    }
    squads.push_back({{"camp", atk ? "Attacker" : "Defender"}, {"index", s + 1}, {"id", 100 + s}, {"aiType", aiType},
                      {"ai", squadTree}, {"units", std::move(units)}});
  }
  return squads;
}

// Tick times in microseconds, by kind of tick (none: counted in "all" only).
class TickTimes {
 public:
  void Add(const std::string& kind, double us) {
    if (!kind.empty()) m_byKind[kind].push_back(us);
    m_all.push_back(us);
  }
  // p50_<kind>_us and p99_<kind>_us for every kind, and for all ticks together.
  std::map<std::string, double> Counters() {
    std::map<std::string, double> out;
    Percentiles("all", m_all, out);
    for (auto& [kind, times] : m_byKind) Percentiles(kind, times, out);
    return out;
  }

 private:
  static void Percentiles(const std::string& kind, std::vector<double>& t, std::map<std::string, double>& out) {
    if (t.empty()) return;
    std::sort(t.begin(), t.end());
    out["p50_" + kind + "_us"] = t[t.size() / 2];
    out["p99_" + kind + "_us"] = t[std::min(t.size() - 1, t.size() * 99 / 100)];
  }
  std::map<std::string, std::vector<double>> m_byKind;
  std::vector<double> m_all;
};

// Microseconds one call of `f` takes.
template <class F>
double TimeUs(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace bench
