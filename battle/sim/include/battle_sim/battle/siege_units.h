#pragma once
// The defending side of a siege: turrets and their bullets, wall segments with the point
// sub-units that stand for them in range tests and targeting, and the soldiers stationed on the
// walls. Battle thread only; the scripts (or the headless set-up) fill the fields before the
// battle starts.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/statistics.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/math/fix.h"

namespace Quarrin {

class BattleManager;
class WallUnit;

// One kind of a turret's ammunition.
class Bullet {
 public:
  int32_t id = 0;
  int32_t num = 0;
  std::shared_ptr<BulletSkill> skill;
  int32_t priority = 0;

  // The skill joins the battle; its tree is not run again when a cast delay ends.
  void SetManager(BattleManager* manager);
  // Runs the skill's tree once.
  TreeStatus Fire();
  // Higher priority first: -1 when a's is higher, 1 when lower, 0 when equal.
  static int32_t SortByPriority(const Bullet& a, const Bullet& b);
  void Log() const;
  void Destory();
};

using BulletPtr = std::shared_ptr<Bullet>;

enum class TurretType : int32_t { None = 0, Figher = 1, Shooter = 2, Master = 3, Rider = 4 };

class TurretUnit : public Unit {
 public:
  explicit TurretUnit(TreeWorkspace* workspace) : Unit(workspace) {}
  std::string_view AgentType() const override { return "TurretUnit"; }

  int32_t bulletNumOnceAtk = 0;
  int32_t canAtkTime = 0;
  int32_t attackCount = 0;
  std::vector<BulletPtr> bullets;
  BulletPtr curBullet;
  WallUnit* wall = nullptr;
  TurretType turretType = TurretType::None;
  // The turret group's result line: only the group's first turret has one.
  Statistics::TurretInfo* turretInfo = nullptr;

  // Unlike a plain unit, only the bullets' skills join the battle; then the first bullet is chosen.
  void SetManager(BattleManager* battle) override;
  // Leaves the battle without a self-die skill, owner-die buffs, corpse or knock.
  void Die(Unit* attacker) override;
  void Log() override;
  void Cleanup() override;

  // The first bullet with rounds for one shot becomes the normal attack (none without one).
  virtual void ChangeBullet();
  // Out of the battle without a killer (also when its wall falls).
  virtual void ExitBattleAction() { Die(nullptr); }
  virtual void ChargeAction() {}
  virtual void BulletNumChangeAction() {}

  // ---- tree vocabulary ----
  TreeStatus CheckCanAtk();
  // One execution of the attack; a shot is paid when an attack starts or finishes at once.
  TreeStatus Shoot();
  void Charge() { ChargeAction(); }
  void ExitBattleScene() { ExitBattleAction(); }
};

// A point of a wall: hits, hit hooks and skill hits pass on to the wall.
class VirtualUnit : public Unit {
 public:
  VirtualUnit(Unit* parent, TreeWorkspace* workspace);
  std::string_view AgentType() const override { return "VirtualUnit"; }

  Unit* parent = nullptr;
  bool canDie = true;

  void Hurt(int32_t& damage, Unit* attacker, Skill* skill) override;
  void HitAction(int32_t& damage, bool isNormalAttack, bool isCritical, Unit* attacker, bool isBallistic) override;
  void SkillHitAction(int32_t& damage, bool isCritical, Unit* attacker) override;
  // Only marks the point dead; it stays in its lists.
  void Die(Unit* attacker) override;
  Vector2 MyTelportPos() override { return pos; }
};

using VirtualUnitPtr = std::shared_ptr<VirtualUnit>;

class WallUnit : public Unit {
 public:
  explicit WallUnit(TreeWorkspace* workspace);
  std::string_view AgentType() const override { return "WallUnit"; }

  int32_t destoryDefense = 0;
  int32_t destoryMagicDefense = 0;
  // Damage taken, by the attacker's config id.
  std::map<int32_t, int32_t> m_DamageInfo;
  bool m_IsDie = false;
  bool secondLife = false;
  std::vector<VirtualUnitPtr> units;
  UnitList stationUnits;
  std::vector<std::shared_ptr<TurretUnit>> turrets;
  int32_t nextIndex = 0;

  // Builds the sub-units from (x, y) pairs and moves the wall to their average.
  void InitVirtualUnits(const std::vector<std::vector<double>>* config);
  // The sub-units in turn, starting with the second; the wall itself when it has none.
  Unit* GetAttackUnit() override;
  void Hurt(int32_t& damage, Unit* attacker, Skill* skill) override;
  void setDamage(const Unit* attacker, int32_t damage);
  int32_t getDamage(int32_t configId) const;
  bool IsInRange(Vector2 point, Fix range) const;
  bool IsInSectorRange(const Unit& from, Fix range, int32_t haflSectorAngle) const;
  // Falls: sub-units and stationed soldiers die, turrets leave. Not again, nor in the second life.
  void Die(Unit* attacker) override;
  void SecondLife();
  void Cleanup() override;

 private:
  // The plunder one hit pays the attacking side (siege battles only).
  void Plunder(int32_t damage, const Unit& attacker);
};

// A soldier stationed on a wall: keeps its path position, is never knocked.
class StationUnit : public Unit {
 public:
  explicit StationUnit(TreeWorkspace* workspace) : Unit(workspace) { isStation = true; }
  std::string_view AgentType() const override { return "StationUnit"; }
  Vector2 PathToPos() override { return pathPos; }
  void KnockbackAction(Fix knockBackDis, Vector2 from) override {
    (void)knockBackDis;
    (void)from;
  }
  void KnockflyAction(Fix flyDis, Vector2 from) override {
    (void)flyDis;
    (void)from;
  }
};

}  // namespace Quarrin
