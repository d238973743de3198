#pragma once
// Rush contacts. The battle area is cut into a fixed 4 x 4 grid; on every tick while the
// manager's checkRush is on, each rushing unit is tested against the enemies whose rectangles
// overlap its own inside the same grid rectangle (a pair lying in two grid rectangles is tested
// in both). Also keeps the two lines past which a rush ends.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle_sim/math/fix.h"
#include "battle_sim/math/rect.h"

namespace Quarrin {

class BattleManager;
class Unit;

class UnitCollisionDetection {
 public:
  static constexpr int32_t columnNum = 4;
  static constexpr int32_t rowNum = 4;

  explicit UnitCollisionDetection(BattleManager* manager);
  void Init(const Rect& area);
  void DetectionEnemy(const std::vector<std::shared_ptr<Unit>>& units);
  void UpdateRushBorder();

  BattleManager* manager = nullptr;
  std::vector<Rect> m_Rects;
  std::vector<Unit*> m_RushList;
  std::vector<Unit*> m_TestList;
  Fix atkerMaxY;
  Fix deferMinY;
};

}  // namespace Quarrin
