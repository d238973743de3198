// What a unit's tree calls: target choices, the attack and its cooldown, the entry and special
// skills, and the small movement steps. The tree decides; these carry the decision out.
#include <string>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle/helper.h"
#include "battle_sim/battle/move_agent.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/unit.h"

namespace Quarrin {

namespace {

// Compares squared lengths, so no square root is taken, and the limit itself counts as inside: an
// offset of (3, 4) with range 5 gives 25 <= 25, which is true.
bool Within(const Unit& from, const Unit& to, Fix range) {
  return Vector2::SqrMagnitude(to.pos - from.pos) <= range * range;
}

}  // namespace

void Unit::FindSingeTarget() {
  if (leader) SetTarget(leader->FindSingleTarget(*this));
}

void Unit::FindNearestSingeTarget() {
  if (manager) SetTarget(manager->FindSingeTarget(*this));
}

// The manager names a single candidate before the range test, so when that one is too far no other
// unit is tried. The target's radius widens the reach, which the special-skill and fixed-range
// searches below do not do.
void Unit::FindTargetInAtkRange() {
  if (!manager) return;
  Unit* t = manager->FindSingeTarget(*this);
  // Out of reach: the old target stays.
  if (t && Within(*this, *t, attackRange + t->radius)) SetTarget(t);
}

void Unit::FindTagetByType(ArmyType type) {
  if (manager) SetTarget(manager->FindTagetByType(type, *this));
}

void Unit::FindTargetInSpecialRange() {
  if (!specialSkill || !manager) return;
  Unit* t = manager->FindSingeTarget(*this);
  if (t && Within(*this, *t, specialSkill->range)) SetTarget(t);
}

void Unit::FindTargetInRange(int32_t range) {
  if (!manager) return;
  Unit* t = manager->FindSingeTarget(*this);
  if (t && Within(*this, *t, Fix::FromInt(range))) SetTarget(t);
}

// rangeFactor counts in ten-thousandths: with attackRange 4, a factor of 15000 searches out to 6.
TreeStatus Unit::FindPriorTargetInAtkRange(ArmyType armyType, bool isContinue, int32_t rangeFactor) {
  const Fix r = attackRange * Fix::FromFraction(rangeFactor, 10000);
  if (Unit* t = manager ? manager->FindATargetInAtkRangeByArmyType(armyType, *this, r) : nullptr) {
    // Set directly: neither the movement agent nor the attacker counts take part.
    target = t;
    return TreeStatus::Success;
  }
  // A failed search with isContinue set reports Failure even if the present target is still good.
  // Otherwise a living, vulnerable target already held counts as success, wherever it stands.
  if (isContinue) return TreeStatus::Failure;
  return target && target->isAlive && !target->invincible ? TreeStatus::Success : TreeStatus::Failure;
}

void Unit::GetNearestUnit() {
  if (leader) SetTarget(leader->GetNearestUnitTarget(*this));
}

void Unit::FaceToTarget() {
  if (attribute->canMove && target) SetDir(target->pos - pos);
}

TreeStatus Unit::IsKiteOn() const { return attribute->kiteAI ? TreeStatus::Success : TreeStatus::Failure; }

// Without a target, a normal attack or leave to attack, nothing runs and Success is stored. That
// also replaces an earlier Running, so IsAtkCooldown goes back to asking the attack itself.
TreeStatus Unit::Fire() {
  TreeStatus status = TreeStatus::Success;
  if (target && attribute->canAttack && normalAttack) status = normalAttack->Exec();
  normalAttackStatus = status;
  return status;
}

TreeStatus Unit::IsAtkCooldown() const {
  // A running attack counts as ready, so that the tree keeps calling Fire.
  if (normalAttackStatus == TreeStatus::Running) return TreeStatus::Success;
  return normalAttack ? normalAttack->isCoolDown() : TreeStatus::Failure;
}

// Only Success sets the flag, so after another result the next call runs the skill again. A unit
// with no entry skill succeeds at once.
TreeStatus Unit::ExecuteEnterSkill() {
  if (isEnterSkillExe || !enterSkill) return TreeStatus::Success;
  const TreeStatus status = enterSkill->Exec();
  if (status == TreeStatus::Success) isEnterSkillExe = true;
  return status;
}

TreeStatus Unit::ExecuteSpecialSkill() { return specialSkill ? specialSkill->Exec() : TreeStatus::Success; }

void Unit::CloseToTarget() {
  if (!mover) return;
  mover->RunTarget();
  mover->Navigate();
}

void Unit::Flee() {
  if (mover) mover->Flee();
}

// Besides life and invincibility this checks whether the unit may fight flyers. Under a hero
// leader only the Fighter type is refused; otherwise, or without a leader, a flying target needs
// an air-force leader or a long-range attack.
TreeStatus Unit::IsTargetAlive() const {
  if (!target) return TreeStatus::Failure;
  const bool flying = target->attribute->isFly;
  if (leader && leader->isHero) {
    if (atkType == UnitAtkType::Fighter && flying) return TreeStatus::Failure;
  } else if (flying && !((leader && leader->isAirForce) || isLongRangeAtk)) {
    return TreeStatus::Failure;
  }
  return target->isAlive && !target->invincible ? TreeStatus::Success : TreeStatus::Failure;
}

TreeStatus Unit::TargetIsPriorType(ArmyType priorType) const {
  const bool ok = target && target->isAlive && !target->invincible && target->armyType == priorType;
  return ok ? TreeStatus::Success : TreeStatus::Failure;
}

TreeStatus Unit::IsTargetInRange(int32_t range) const {
  if (!target) return TreeStatus::Failure;
  return Within(*this, *target, Fix::FromInt(range)) ? TreeStatus::Success : TreeStatus::Failure;
}

void Unit::Log(std::string_view msg) {
  Report(std::to_string(configID) + " " + std::string(EnumName(camp)) + "   " + std::string(msg));
}

BattlePhase Unit::GetBattlePhase() const { return manager ? manager->phase : BattlePhase::LandBattle; }

void Unit::Stand() {
  if (moving) StandAction();
}

// Running needs both not arrived and still moving, so a unit halted short of its motion point also
// ends the motion with Success.
TreeStatus Unit::LinearMotion() {
  if (!IsArriveMotionPos() && moving) return TreeStatus::Running;
  StandAction();
  return TreeStatus::Success;
}

}  // namespace Quarrin
