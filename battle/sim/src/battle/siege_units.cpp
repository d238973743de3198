// Turrets and bullets, wall units with their sub-units and plunder, stationed soldiers.
#include "battle_sim/battle/siege_units.h"

#include <algorithm>
#include <string>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/buff_logic.h"
#include "battle/helper.h"
#include "battle_sim/battle/move_agent.h"
#include "battle_sim/battle/records.h"
#include "buff_math.h"

namespace Quarrin {

using buffmath::WrapAdd;
using buffmath::WrapNeg;

// ---- Bullet ----

void Bullet::SetManager(BattleManager* manager) {
  if (!skill) return;
  skill->manager = manager;
  // With the flag off, Skill::OnDelayOver ends the wait without running the tree again;
  // TurretUnit::Shoot drives each execution itself.
  skill->needExecuteWhenDelayOver = false;
}

TreeStatus Bullet::Fire() { return skill ? skill->Exec() : TreeStatus::Invalid; }

// Puts the higher priority first: -1 places a before b, and 0 is a tie. Comparing instead of
// subtracting cannot overflow.
int32_t Bullet::SortByPriority(const Bullet& a, const Bullet& b) {
  if (a.priority > b.priority) return -1;
  return a.priority < b.priority ? 1 : 0;
}

void Bullet::Log() const {
  if (skill)
    skill->Log("子弹" + std::to_string(id) + " 数量" + std::to_string(num) + " 优先级" + std::to_string(priority));
  if (skill) Helper::LogSkill(*skill);
}

// A second call finds skill null and does nothing. TurretUnit::Cleanup relies on this, because it
// can reach the same bullet twice.
void Bullet::Destory() {
  if (skill) skill->Destroy();
  skill.reset();
}

// ---- TurretUnit ----

void TurretUnit::SetManager(BattleManager* battle) {
  manager = battle;
  InitMover();
  for (const BulletPtr& b : bullets) {
    if (!b) continue;
    b->SetManager(battle);
    if (b->skill) b->skill->performer = this;
  }
  // Runs after the loop so that the chosen bullet's skill already has its manager and performer.
  ChangeBullet();
}

// Takes the first bullet in list order that still holds a full volley. With bulletNumOnceAtk 3 and
// counts 2, 5 and 9 the second is chosen, and the 2 rounds left in the first are passed over. If
// none has enough, curBullet and normalAttack both end up null.
void TurretUnit::ChangeBullet() {
  curBullet = nullptr;
  for (const BulletPtr& b : bullets) {
    if (b && b->num >= bulletNumOnceAtk) {
      curBullet = b;
      break;
    }
  }
  // normalAttack is a plain pointer to the bullet's skill, so it has to change together with
  // curBullet.
  normalAttack = curBullet ? curBullet->skill.get() : nullptr;
  if (normalAttack) normalAttack->performer = this;
}

// Answers whether the turret can fire, and switches to another bullet on the way when the current
// one is short. The attack limit is tested first: after canAtkTime attacks the answer is Failure
// whatever ammunition is left.
TreeStatus TurretUnit::CheckCanAtk() {
  if (attackCount >= canAtkTime) return TreeStatus::Failure;
  if (!curBullet) {
    ChangeBullet();
    if (!curBullet) return TreeStatus::Failure;
  }
  if (curBullet->num >= bulletNumOnceAtk) return TreeStatus::Success;
  ChangeBullet();
  return curBullet ? TreeStatus::Success : TreeStatus::Failure;
}

TreeStatus TurretUnit::Shoot() {
  // Having nothing to shoot at or with counts as a finished attack; no rounds are spent and
  // attackCount stays.
  if (!target || !normalAttack) {
    normalAttackStatus = TreeStatus::Success;
    return TreeStatus::Success;
  }
  const TreeStatus previous = normalAttackStatus;
  const TreeStatus answer = normalAttack->Exec();
  normalAttackStatus = answer;
  // Rounds are paid once per attack, not once per call: when the status changes to Running, or
  // goes from Failure straight to Success. For the answers Failure, Running, Running, Success the
  // payment falls on the first Running; the closing Success follows a Running and costs nothing.
  const bool started = answer == TreeStatus::Running;
  const bool doneAtOnce = previous == TreeStatus::Failure && answer == TreeStatus::Success;
  if (answer != previous && (started || doneAtOnce)) {
    // The tree may have swapped the normal attack; without a bullet there are no rounds to spend.
    if (curBullet) {
      // A tree that shoots without asking CheckCanAtk can drive the count below zero: wrap, never overflow.
      curBullet->num = WrapAdd(curBullet->num, WrapNeg(bulletNumOnceAtk));
      if (turretInfo) {
        turretInfo->useBulletNum = WrapAdd(turretInfo->useBulletNum, bulletNumOnceAtk);
        turretInfo->updateBulletUseNum(curBullet->id, bulletNumOnceAtk);
      }
    }
    BulletNumChangeAction();
    ++attackCount;
  }
  return answer;
}

void TurretUnit::Die(Unit* attacker) {
  if (isClear) return;
  // Set before anything else, so that a call below that leads back to Die returns at once.
  isClear = true;
  isAlive = false;
  RemoveBlockPos();
  SetActive(false);
  if (leader) leader->RemoveUnit(*this, attacker);
  if (attribute) {
    attribute->canAttack = false;
    attribute->canSkill = false;
    attribute->canMove = false;
    attribute->canKnockback = false;
    attribute->canKnockfly = false;
  }
  moving = false;
  // The removal refuses a cleared unit, so the buffs stay until the clean-up; the calls are
  // kept for their order should that rule change.
  for (size_t i = allBuffs.size(); i-- > 0;) {
    // Should one removal shorten the list by more than one entry, this test keeps the index inside
    // it.
    if (i < allBuffs.size()) BuffLogic::RemoveBuffFromUnit(this, allBuffs[i].get());
  }
  // The target keeps a count of its attackers, so a dying turret has to take itself off.
  if (target) target->DecAttackerCount();
  OnDestroy();
}

void TurretUnit::Log() {
  Unit::Log();
  for (const BulletPtr& b : bullets) {
    if (b) b->Log();
  }
}

void TurretUnit::Cleanup() {
  if (!workspace()) return;
  Unit::Cleanup();
  for (const BulletPtr& b : bullets) {
    if (b) b->Destory();
  }
  bullets.clear();
  bullets.shrink_to_fit();
  // ChangeBullet picks curBullet out of bullets, so its skill is normally gone by now; this covers
  // a bullet that is held only here.
  if (curBullet) curBullet->Destory();
  curBullet.reset();
  turretInfo = nullptr;
  wall = nullptr;
}

// ---- VirtualUnit ----

VirtualUnit::VirtualUnit(Unit* parent_, TreeWorkspace* workspace) : Unit(workspace), parent(parent_) {
  attribute->unit = this;
}

// A sub-unit is a point to aim at, and the hit itself belongs to the wall, whose Hurt keeps the
// damage record and the plunder. damage goes on by reference, so the caller sees any change the
// wall makes to it.
void VirtualUnit::Hurt(int32_t& damage, Unit* attacker, Skill* skill) {
  if (parent) parent->Hurt(damage, attacker, skill);
}

void VirtualUnit::HitAction(int32_t& damage, bool isNormalAttack, bool isCritical, Unit* attacker, bool isBallistic) {
  if (parent) parent->HitAction(damage, isNormalAttack, isCritical, attacker, isBallistic);
}

void VirtualUnit::SkillHitAction(int32_t& damage, bool isCritical, Unit* attacker) {
  if (parent) parent->SkillHitAction(damage, isCritical, attacker);
}

// Marks the point as dead and leaves everything else alone. WallUnit::SecondLife turns canDie off,
// after which this does nothing.
void VirtualUnit::Die(Unit* attacker) {
  (void)attacker;
  if (!canDie) return;
  isAlive = false;
  hp = 0;
}

// ---- WallUnit ----

WallUnit::WallUnit(TreeWorkspace* workspace) : Unit(workspace) { rejectAllBuff = true; }

// Makes one sub-unit for each configured point and moves the wall to their centre. The sub-units
// copy the wall's values as they are now, so camp, leader, manager and the combat values have to
// be set before this call; later changes to the wall do not reach them.
void WallUnit::InitVirtualUnits(const std::vector<std::vector<double>>* config) {
  armyType = ArmyType::Wall;
  y = LAND_HEIGHT;
  Vector2 sum;
  if (config) {
    for (const std::vector<double>& point : *config) {
      auto sub = std::make_shared<VirtualUnit>(this, workspace());
      sub->rejectAllBuff = true;
      // A point with missing numbers is filled up with zeros: {3.5} becomes (3.5, 0).
      const double x = point.size() > 0 ? point[0] : 0.0;
      const double z = point.size() > 1 ? point[1] : 0.0;
      sub->pos = Vector2(Fix::FromDouble(x), Fix::FromDouble(z));
      sub->camp = camp;
      sub->y = y;
      sub->leader = leader;
      sub->armyType = ArmyType::Wall;
      sub->manager = manager;
      if (manager) {
        sub->pf = manager->pf;
        sub->h = manager->h;
        sub->index = ++manager->virtualIndex;
      }
      sub->attack = attack;
      sub->defense = defense;
      sub->level = level;
      sub->quality = quality;
      sub->selfDrFactor = selfDrFactor;
      sub->dodge = dodge;
      sub->critical = critical;
      sub->attackRange = attackRange;
      sub->attackSpeed = attackSpeed;
      sub->speed = speed;
      sub->tenacity = tenacity;
      units.push_back(sub);
      sum = sum + sub->pos;
    }
  }
  // The manager's counter rises with each sub-unit, and the stable sort leaves those with equal
  // indexes in the order they were made.
  std::stable_sort(units.begin(), units.end(), [](const VirtualUnitPtr& a, const VirtualUnitPtr& b) { return a->index < b->index; });
  if (units.empty()) {
    // Nothing to aim at along the wall: the wall answers for itself and keeps its position.
    Report("wall " + std::to_string(configID) + "-" + std::to_string(index) +
           " has no wallHitPos points; attackers aim at the wall unit itself");
    return;
  }
  // The average of the points: (0, 0), (4, 0) and (8, 0) put the wall at (4, 0). The return above
  // keeps the divisor from being zero.
  pos = sum / Fix::FromInt(static_cast<int32_t>(units.size()));
}

// Hands out the sub-units in turn, which spreads attackers along the wall. With three of them and
// nextIndex at 0, nextIndex becomes 1, 2, 3, 1 and the positions returned are 1, 2, 0, 1.
Unit* WallUnit::GetAttackUnit() {
  if (units.empty()) return this;
  // Kept below the count so that the turn never overflows; the sequence is the same.
  const auto n = static_cast<int32_t>(units.size());
  nextIndex = (nextIndex % n) + 1;
  return units[static_cast<size_t>(nextIndex % n)].get();
}

// Adds the hit to the wall's total and to a tally by configID, so attackers with the same configID
// share one entry. Without an attacker only the total grows.
void WallUnit::setDamage(const Unit* attacker, int32_t damage) {
  if (info) info->hpReduce = WrapAdd(info->hpReduce, damage);
  if (!attacker) return;
  // emplace leaves an existing entry as it is, so the damage is added by hand only then; a first
  // hit is stored by the insertion itself.
  auto [it, inserted] = m_DamageInfo.emplace(attacker->configID, damage);
  if (!inserted) it->second = WrapAdd(it->second, damage);
}

int32_t WallUnit::getDamage(int32_t configId) const {
  auto it = m_DamageInfo.find(configId);
  return it == m_DamageInfo.end() ? 0 : it->second;
}

void WallUnit::Hurt(int32_t& damage, Unit* attacker, Skill* skill) {
  // The record and the plunder come before Unit::Hurt because they need the damage as it arrived
  // and the hit points from before the hit.
  setDamage(attacker, damage);
  if (manager && manager->battleType == BattleType::Siege && attacker) Plunder(damage, *attacker);
  Unit::Hurt(damage, attacker, skill);
}

namespace {

// Adds one hit's share to a total and caps it; at least 1 per hit until the cap.
void Pay(Fix base, Fix rate, Fix factor, int32_t cap, int32_t& total) {
  // A base of 2 with rate and factor 0.5 gives 0.5, which is raised to 1. With total 99 and cap
  // 100 that hit brings the total to 100, where it stays. The sum is made in 64 bits so that it
  // cannot overflow before the cap applies.
  const Fix share = std::max(base * rate * factor, Fix::One);
  const int64_t sum = int64_t{total} + share.ToInt();
  total = static_cast<int32_t>(std::min<int64_t>(sum, cap));
}

}  // namespace

void WallUnit::Plunder(int32_t damage, const Unit& attacker) {
  if (!manager || !manager->statistics || !manager->battleInfo) return;
  const BattleInfo& in = *manager->battleInfo;
  Statistics& s = *manager->statistics;
  // The hit points before this hit choose the factor.
  const Fix base = (hp >= 1 ? manager->wallDamageFactor1 : manager->wallDamageFactor2) * damage;
  Pay(base, attacker.silverPlunder, in.sliverPlunderFactor, in.maxSliverPlunder, s.plunderSliver);
  Pay(base, attacker.woodPlunder, in.woodPlunderFactor, in.maxWoodPlunder, s.plunderWood);
  Pay(base, attacker.foodPlunder, in.foodPlunderFactor, in.maxFoodPlunder, s.plunderFood);
  Pay(base, attacker.ironPlunder, in.ironPlunderFactor, in.maxIronMinePlunder, s.plunderIron);
  // Pay grants at least 1 per hit, so without this test attackers with no crystal rate would
  // collect crystals too. The four goods above have no such test and are paid even at rate zero.
  if (attacker.crystalPlunder > Fix::Zero) {
    Pay(base, attacker.crystalPlunder, in.crystalPlunderFactor, in.maxCrystalPlunder, s.plunderCrystal);
    Pay(base, attacker.dragoncrystalPlunder, in.dragonCrystalPlunderFactor, in.maxDragonCrystalPlunder,
        s.plunderDragonCrystal);
  }
}

// One point within range is enough, so a long wall can be reached at its end while its centre is
// far off. Squared distances spare the square root, and a distance equal to range counts as
// inside.
bool WallUnit::IsInRange(Vector2 point, Fix range) const {
  const Fix r2 = range * range;
  if (units.empty()) return Vector2::SqrMagnitude(pos - point) <= r2;
  return std::any_of(units.begin(), units.end(),
                     [&](const VirtualUnitPtr& u) { return Vector2::SqrMagnitude(u->pos - point) <= r2; });
}

bool WallUnit::IsInSectorRange(const Unit& from, Fix range, int32_t haflSectorAngle) const {
  if (units.empty()) return Helper::IsInSectorRange(from, *this, range, haflSectorAngle);
  return std::any_of(units.begin(), units.end(), [&](const VirtualUnitPtr& u) {
    return Helper::IsInSectorRange(from, *u, range, haflSectorAngle);
  });
}

void WallUnit::Die(Unit* attacker) {
  // A wall in its second life no longer dies, and m_IsDie lets the rest run only once per fall. It
  // is set before the calls below, so one that leads back here stops at this line.
  if (secondLife || m_IsDie) return;
  m_IsDie = true;
  isAlive = false;
  for (const VirtualUnitPtr& u : units) {
    u->hp = 0;
    u->Die(attacker);
  }
  // A soldier's death may change nothing of these lists, but a copy costs little at a wall's fall.
  const UnitList soldiers = stationUnits;
  for (const UnitPtr& u : soldiers) {
    if (!u || !u->IsAlive()) continue;
    u->hp = 0;
    u->Die(attacker);
  }
  // Turrets are not killed with the wall but leave through ExitBattleAction; the copy keeps the
  // loop valid if that call changes the list.
  const auto guns = turrets;
  for (const auto& t : guns) {
    if (t) t->ExitBattleAction();
  }
}

// Brings the wall back in a state that cannot die: secondLife stops WallUnit::Die and canDie stops
// the sub-units'. Their hit points stay as they are, and their defense becomes destoryDefense.
void WallUnit::SecondLife() {
  secondLife = true;
  m_IsDie = false;
  isAlive = true;
  for (const VirtualUnitPtr& u : units) {
    u->canDie = false;
    u->isAlive = true;
    u->defense = Fix::FromInt(destoryDefense);
  }
}

void WallUnit::Cleanup() {
  if (!workspace()) return;
  Unit::Cleanup();
  m_DamageInfo.clear();
  info = nullptr;
}

}  // namespace Quarrin
