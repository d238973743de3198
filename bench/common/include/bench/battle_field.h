#pragma once
// Bench battles built by hand: the set-up record of a Monster battle on an empty field, and
// plain units for its squads. Header-only; the bench links battle_sim and platform_astar.
#include <cstdint>
#include <memory>
#include <utility>

#include "battle_sim/battle/records.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/path_finder.h"

namespace bench {

// A Monster battle on a width x height field with a grid finder of cell 1 and the workspace.
inline std::unique_ptr<Quarrin::BattleInfo> FieldInfo(Quarrin::TreeWorkspace& trees, Quarrin::PathFinder& finder,
                                                      int32_t width, int32_t height, int32_t seed, int32_t seconds) {
  using Quarrin::Fix;
  auto info = std::make_unique<Quarrin::BattleInfo>();
  info->battleArea = Quarrin::Rect(Fix::Zero, Fix::Zero, Fix::FromInt(width), Fix::FromInt(height));
  info->battleTime = Fix::FromInt(seconds);
  info->battleType = Quarrin::BattleType::Monster;
  info->randomSeed = seed;
  info->pf = &finder;
  info->h = finder.Create(1, width, height, 0, 0);
  info->workspace = &trees;
  return info;
}

// An empty squad record with the "idle" tree; id = 100 + index - 1.
inline Quarrin::ArmyGroupData Squad(int32_t index, Quarrin::Camp camp) {
  Quarrin::ArmyGroupData g;
  g.index = index;
  g.id = 100 + index - 1;
  g.camp = camp;
  g.ai = "idle";
  return g;
}

// A one-cell unit (radius 0.4, spacing 1, speed 3) at (x, y), added to the squad record.
inline std::shared_ptr<Quarrin::Unit> AddUnit(Quarrin::TreeWorkspace& trees, Quarrin::ArmyGroupData& squad,
                                              int32_t index, int32_t hp, int32_t x, int32_t y) {
  using Quarrin::Fix;
  auto u = std::make_shared<Quarrin::Unit>(&trees);
  u->index = index;
  u->camp = squad.camp;
  u->hp = hp;
  u->speed = Fix::FromInt(3);
  u->radius = Fix::FromFraction(4, 10);
  u->unitSpace = Fix::FromInt(1);
  u->rect = Quarrin::Rect(Fix::Zero, Fix::Zero, Fix::FromInt(1), Fix::FromInt(1));
  u->pos = Quarrin::Vector2(Fix::FromInt(x), Fix::FromInt(y));
  Quarrin::ArmyData d;
  d.unit = u;
  squad.datas.push_back(std::move(d));
  return u;
}

}  // namespace bench
