/*
 * Splits the battle area into a grid and, cell by cell, offers each rushing unit the enemies its
 * rectangle overlaps, through CheckRush. Init has to run first, because DetectionEnemy walks the
 * cells it builds. With a manager set, each pass ends by recomputing the two Y limits from where
 * the squads now stand. The working lists borrow plain pointers from the caller's units and are
 * refilled per cell.
 */
#include "battle_sim/battle/collision_detection.h"

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/unit.h"

namespace Quarrin {

UnitCollisionDetection::UnitCollisionDetection(BattleManager* battle) : manager(battle) {}

void UnitCollisionDetection::Init(const Rect& area) {
  m_Rects.clear();
  const Fix cellW = area.width / columnNum;
  const Fix cellH = area.height / rowNum;
  for (int32_t i = 0; i < columnNum; ++i) {
    for (int32_t j = 0; j < rowNum; ++j) m_Rects.emplace_back(i * cellW + area.x, j * cellH + area.y, cellW, cellH);
  }
  // Seven tenths of the half height: a half height of 100 puts the limits about 70 either side of
  // the centre, until UpdateRushBorder replaces them.
  const Fix d = area.halfHeight - area.halfHeight * Fix::FromFraction(3, 10);
  atkerMaxY = area.center().y + d;
  deferMinY = area.center().y - d;
  m_RushList.reserve(64);
  m_TestList.reserve(64);
}

void UnitCollisionDetection::DetectionEnemy(const std::vector<std::shared_ptr<Unit>>& units) {
  const size_t n = units.size();
  for (const Rect& cell : m_Rects) {
    m_TestList.clear();
    m_RushList.clear();
    for (size_t i = 0; i < n && i < units.size(); ++i) {
      Unit* u = units[i].get();
      if (!u || !u->attribute) continue;
      const UnitAttribute& a = *u->attribute;
      if (a.isKnockback || a.isKnockfly || u->isAirForce || !u->rect.Overlaps(cell)) continue;
      m_TestList.push_back(u);
      if (a.isRush) m_RushList.push_back(u);
    }
    // Not refilled during the pass: a rusher whose rush just ended still meets the rest.
    for (Unit* rusher : m_RushList) {
      for (Unit* other : m_TestList) {
        // A pair that shares several cells gets here once per shared cell, so CheckRush can run
        // more than once for it in a pass.
        if (other->camp != rusher->camp && rusher->rect.Overlaps(other->rect)) rusher->CheckRush(other);
      }
    }
  }
  if (n > 0) {
    int32_t rushing = 0;
    for (size_t i = 0; i < n && i < units.size(); ++i) {
      Unit* u = units[i].get();
      if (!u || !u->attribute) continue;
      UnitAttribute& a = *u->attribute;
      if (a.isRush && (a.isKnockback || a.isKnockfly)) u->ExitRush();
      if (a.isRush) ++rushing;
    }
    // While a rush is still counted, checkRush is left as it is; a pass that counts none clears
    // it.
    if (rushing != 0) {
      UpdateRushBorder();
      return;
    }
  }
  m_TestList.clear();
  m_RushList.clear();
  if (manager) manager->checkRush = false;
  UpdateRushBorder();
}

void UnitCollisionDetection::UpdateRushBorder() {
  if (!manager) return;
  Fix top = Fix::MinValue;
  for (const auto& squad : manager->defActors) {
    for (const auto& u : squad->units) {
      if (u->pos.y > top) top = u->pos.y;
    }
  }
  atkerMaxY = top + 5;
  Fix bottom = Fix::MaxValue;
  for (const auto& squad : manager->atkActors) {
    for (const auto& u : squad->units) {
      if (u->pos.y < bottom) bottom = u->pos.y;
    }
  }
  deferMinY = bottom - 5;
}

}  // namespace Quarrin
