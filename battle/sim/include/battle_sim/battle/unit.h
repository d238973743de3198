#pragma once
// The combatants of a battle: the plain unit and the kinds the skeleton needs to tell apart.
// These carry the set-up stats and the hooks the manager steps; movement, damage, skills and
// the kinds' own rules fill them in.
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "battle_sim/battle/enums.h"
#include "battle_sim/battle/tree_agent.h"
#include "battle_sim/math/fix.h"
#include "battle_sim/math/rect.h"
#include "battle_sim/math/vector2.h"
#include "battle_sim/battle/statistics.h"

namespace Quarrin {

class Actor;
class BattleManager;
class IPathFinder;

// Base values of the stats, kept for buffs that change and restore them.
struct UnitAttribute {
  int32_t baseHp = 0;
  Fix baseSpd;
  Fix baseDefense;
  Fix baseAttack;
  Fix baseAdTakeCure;
  Fix baseAttackSpeed;
  Fix baseAttackRange;
  int32_t baseCritical = 0;
  int32_t baseDodge = 0;
  int32_t baseHit = 0;
  Fix baseSelfDrFactor;
  int32_t baseTenacity = 0;
  bool canKnockback = false;
  bool canKnockfly = false;
};

// The six resources a siege attacker carries off (what the wall's plunder rule reads); squad
// records carry them for their units.
struct PlunderAmounts {
  Fix silverPlunder;
  Fix woodPlunder;
  Fix foodPlunder;
  Fix ironPlunder;
  Fix crystalPlunder;
  Fix dragoncrystalPlunder;
};

class Unit : public TreeAgent, public PlunderAmounts {
 public:
  static const Fix LAND_HEIGHT;  // 0.6, raw 2457

  explicit Unit(TreeWorkspace* workspace) : TreeAgent(workspace) {}
  std::string_view AgentType() const override { return "Unit"; }

  Camp camp = Camp::Attacker;
  int32_t oriHp = 0;
  int32_t configID = 0;
  int32_t proID = 0;
  int32_t hp = 0;
  Fix defense;
  Fix attack;
  Fix battleLevel = Fix::One;
  Fix selfDrFactor;
  int32_t critical = 0;
  int32_t tenacity = 0;
  int32_t dodge = 0;
  int32_t hit = 0;
  Fix adTakeCure;
  Fix level = Fix::One;
  Fix speed;
  Fix attackSpeed;
  Fix attackRange;
  int32_t quality = 0;
  int32_t star = 0;
  int32_t subArmyType = 0;
  Fix attackRangeSquare;
  Fix radius;
  Fix unitSpace;
  Rect rect;
  UnitAttribute attribute;
  int32_t unitType = 0;
  ArmyType armyType = ArmyType::Fighter;
  int32_t phyleType = 0;
  UnitAtkType atkType = UnitAtkType::Fighter;
  IPathFinder* pf = nullptr;
  int32_t h = 0;
  BattleManager* manager = nullptr;
  Fix y;
  Vector2 pos;
  bool haveCorpse = true;
  bool isAlive = true;
  bool isLongRangeAtk = false;
  bool isAirForce = false;
  bool isStation = false;
  bool isRushing = false;
  int32_t index = 0;
  Fix airHeight;
  Fix airTime;

  // The squad the unit belongs to (not owned).
  Actor* actor = nullptr;
  // The squad's result line (not owned).
  Statistics::GroupInfo* info = nullptr;
  // Number of the unit's agent in its avoidance simulator; 0 = none.
  int32_t rvoID = 0;
  // Set once the set-up stats have been turned into base values.
  bool baseAttributeReady = false;

  void SetAttack(Fix value) { attack = value; }
  void SetDefense(Fix value) { defense = value; }

  virtual bool IsAlive() const { return isAlive; }
  // One logic tick of the unit.
  virtual void LogicUpdate() {}
  virtual void ExecutePassiveSkills() {}
  virtual void ExecuteEnemyArmyDieSkill() {}
  virtual void OnArmyNumChange() {}
  // Releases the grid cells the unit's movement agent blocks.
  virtual void RemoveBlockPos() {}
  virtual void Cleanup() { DropWorkspace(); }
};

class HeroUnit : public Unit {
 public:
  using Unit::Unit;
  std::string_view AgentType() const override { return "HeroUnit"; }

  int32_t heroType = 0;
  Fix timeAddRage;

  // The hero's own rage request (rage, preparation and alive checks), then the manager's.
  virtual void BeginRageSkill();
  // Starts a queued rage cast; anything but Failure counts as started.
  virtual TreeStatus BeginCastRage(bool isIgnoreHaveTargets);
};

enum class TurretType : int32_t { None = 0 };

class TurretUnit : public Unit {
 public:
  using Unit::Unit;
  std::string_view AgentType() const override { return "TurretUnit"; }

  TurretType turretType = TurretType::None;
  // Bullet id and count, in the turret's order.
  std::vector<std::pair<int32_t, int32_t>> bullets;
  Statistics::TurretInfo* turretInfo = nullptr;
};

class WallUnit : public Unit {
 public:
  using Unit::Unit;
  std::string_view AgentType() const override { return "WallUnit"; }

  // Builds the wall's virtual sub-units from the points of its first unit record.
  virtual void CreateVirtualUnits(const std::vector<std::vector<double>>* wallHitPos) { (void)wallHitPos; }
};

using UnitPtr = std::shared_ptr<Unit>;
using UnitList = std::vector<UnitPtr>;

}  // namespace Quarrin
