// Quarrin::AirForceUnit: the flyer's tree vocabulary, its landing-place search and its three
// strike skills. The climb and the descent themselves are the unit's steps (unit_movement.cpp).
#include "battle/avoidance.h"
#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/move_agent.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/math/mathf.h"
#include "battle_sim/path_finder.h"

namespace Quarrin {

const Fix AirForceUnit::Four = Fix::FromInt(4);

namespace {

TreeStatus StatusOf(bool condition) { return condition ? TreeStatus::Success : TreeStatus::Failure; }

}  // namespace

// ---- set-up and skills ----

void AirForceUnit::SetManager(BattleManager* battle) {
  Unit::SetManager(battle);
  // Slots still empty are passed over, so a skill added after this call does not get the battle
  // from here.
  for (Skill* s : {airStrikeSkill, diveSkill, attackStationSkill}) {
    if (s) s->manager = battle;
  }
}

void AirForceUnit::AddSkill(SkillType skillType, Skill* skill) {
  Unit::AddSkill(skillType, skill);
  switch (skillType) {
    case SkillType::AttackStation: attackStationSkill = skill; break;
    case SkillType::Dive: diveSkill = skill; break;
    case SkillType::AirStrike: airStrikeSkill = skill; break;
    default: break;
  }
}

Skill* AirForceUnit::GetSkill(SkillType skillType) const {
  // Only the air strike is answered from its own field; dive and attack-station lookups go through
  // the base class.
  return skillType == SkillType::AirStrike ? airStrikeSkill : Unit::GetSkill(skillType);
}

void AirForceUnit::DropAirSkills() {
  // Walks the addresses of the fields so that each can be emptied after Destroy. Both OnDestroy
  // and Cleanup come here, and the second call finds nothing to destroy.
  for (Skill** slot : {&airStrikeSkill, &diveSkill, &attackStationSkill}) {
    if (*slot) {
      (*slot)->Destroy();
      *slot = nullptr;
    }
  }
}

void AirForceUnit::OnDestroy() {
  Unit::OnDestroy();
  DropAirSkills();
}

void AirForceUnit::Cleanup() {
  // The base clean-up depends on the workspace, but the air skills are dropped either way.
  if (workspace()) Unit::Cleanup();
  DropAirSkills();
}

// ---- movement and states ----

void AirForceUnit::StandAction() {
  if (!attribute || !attribute->isFly) {
    Unit::StandAction();
    return;
  }
  // A flyer never stops its agent.
  moving = false;
}

void AirForceUnit::FlyToTarget() {
  if (!target) return;
  // The aim is refreshed on every call to follow a moving target, while MoveAction is started only
  // once.
  targetPos = target->pos;
  SetDir(targetPos - pos);
  if (!moving) MoveAction();
}

void AirForceUnit::DiveAction() {
  // Uses the place stored by the last successful FindDivePos, so that search has to come first.
  targetPos = divePos;
  if (attribute) attribute->isDive = true;
}

void AirForceUnit::Landfall(int32_t speed) {
  DiveAction();
  if (!attribute) return;
  attribute->isDive = true;
  attribute->diveSpeed = speed;
}

// Both flags must be down. A flyer that has not begun its dive also has isDive false, and only
// isFly tells the two apart.
bool AirForceUnit::IsDiveComplete() const { return attribute && !attribute->isDive && !attribute->isFly; }

void AirForceUnit::EnableRVO() {
  // The flag lets the agent be added only once from here, however often the method is called.
  if (m_IsRvoEnable) return;
  m_IsRvoEnable = true;
  if (mover) mover->AddRVOAgent();
}

void AirForceUnit::BeginAirStrike() {
  isAirStrikeStatus = true;
  target = nullptr;
}

void AirForceUnit::ClearTarget() {
  target = nullptr;
  // The squad's target goes too. The leader's searches keep a fitting target, so clearing only the
  // unit's would lead straight back to the same squad.
  if (leader) leader->target = nullptr;
}

// ---- tree tests ----

TreeStatus AirForceUnit::IsFlying() const { return StatusOf(attribute && attribute->isFly); }
TreeStatus AirForceUnit::AirStrikeStatus() const { return StatusOf(isAirStrikeStatus); }
TreeStatus AirForceUnit::IsAttackStationStatus() const { return StatusOf(isAttackStationStatus); }
TreeStatus AirForceUnit::IsTakeoffStatus() const { return StatusOf(attribute && attribute->isTakeoff); }
TreeStatus AirForceUnit::HasDiveSkill() const { return StatusOf(diveSkill != nullptr); }
TreeStatus AirForceUnit::HasAirStrikeSkill() const { return StatusOf(airStrikeSkill != nullptr); }
TreeStatus AirForceUnit::IsSiegeBattle() const {
  return StatusOf(manager && manager->subBattleType == SubBattleType::Siege);
}
TreeStatus AirForceUnit::IsAttaker() const { return StatusOf(camp == Camp::Attacker); }

TreeStatus AirForceUnit::IsInAttackStationSkillRange() const {
  if (!target || !attackStationSkill) return TreeStatus::Failure;
  // Measured to the target's edge: range 5 and radius 2 reach 7, so a squared distance of up to 49
  // passes.
  const Fix reach = attackStationSkill->range + target->radius;
  return StatusOf(Vector2::DistanceSquared(target->pos, pos) <= reach * reach);
}

TreeStatus AirForceUnit::IsInAirStrikeRange() const {
  if (!target || !airStrikeSkill) return TreeStatus::Failure;
  // Measured to the target's centre, without its radius: with range 5, a target 6 away fails
  // however large it is.
  return StatusOf(Vector2::DistanceSquared(target->pos, pos) <= airStrikeSkill->range * airStrikeSkill->range);
}

// ---- targets and skills ----

TreeStatus AirForceUnit::FindNoneShooterTarget() {
  target = leader ? leader->FindNoneShooterTarget(*this) : nullptr;
  if (!target) return TreeStatus::Failure;
  // A copy of the position at search time; it does not follow the target afterwards.
  targetPos = target->pos;
  return TreeStatus::Success;
}

TreeStatus AirForceUnit::FindShooterTarget() {
  target = leader ? leader->FindShooterTarget(*this) : nullptr;
  if (!target) return TreeStatus::Failure;
  targetPos = target->pos;
  return TreeStatus::Success;
}

TreeStatus AirForceUnit::FindStationTarget() {
  // Unlike the two searches above, this one leaves targetPos as it was.
  target = leader ? leader->FindStationTarget(*this) : nullptr;
  return StatusOf(target != nullptr);
}

TreeStatus AirForceUnit::FireStationTarget() {
  // A fallen target ends the step with Success. So does having no target or not being able to
  // attack, in which case nothing is fired. Failure from this method itself means the skill is
  // missing.
  if (target && !target->IsAlive()) {
    target = nullptr;
    return TreeStatus::Success;
  }
  if (target && attribute && attribute->canAttack) {
    if (!attackStationSkill) {
      Report("FireStationTarget: the unit has no attack-station skill");
      return TreeStatus::Failure;
    }
    return attackStationSkill->Exec();
  }
  return TreeStatus::Success;
}

TreeStatus AirForceUnit::ExecuteDiveSkill() {
  if (diveSkill) return diveSkill->Exec();
  Report("ExecuteDiveSkill: the unit has no dive skill");
  return TreeStatus::Failure;
}

TreeStatus AirForceUnit::ExecuteAirStrikeSkill() {
  if (airStrikeSkill) return airStrikeSkill->Exec();
  Report("ExecuteAirStrikeSkill: the unit has no air-strike skill");
  return TreeStatus::Failure;
}

// ---- the landing place ----

bool AirForceUnit::FindDivePos() {
  if (!manager) return false;
  // Worked out once per unit and then reused: half sizes 3 and 4 give a radius of 5. A later
  // change of the battle area is not picked up.
  if (!m_IsInitDiveArea) {
    // Half the diagonal of the battle area.
    const Fix halfH = manager->battleArea.halfHeight;
    const Fix halfW = manager->battleArea.halfWidth;
    m_DiveAreaRadius = Mathf::Sqrt(halfH * halfH + halfW * halfW);
    m_IsInitDiveArea = true;
  }
  if (!pf) return false;
  double fx = 0;
  double fy = 0;
  if (pf->GetRangeNearFreePos(manager->h, targetPos.x.ToDouble(), targetPos.y.ToDouble(), m_DiveAreaRadius.ToDouble(),
                              fx, fy) < 1) {
    return false;
  }
  // Written only after a successful search, so a failed one leaves the previous divePos in place.
  divePos = Vector2(Fix::FromDoubleTowardZero(fx), Fix::FromDoubleTowardZero(fy));
  return true;
}

TreeStatus AirForceUnit::CalcDivePos() {
  if (auto* squad = dynamic_cast<AirForce*>(leader)) squad->isDiving = true;
  // Running makes the tree try again later. The squad is already marked as diving by then, even
  // though no place has been found.
  if (!FindDivePos()) return TreeStatus::Running;
  targetPos = divePos;
  if (mover) mover->blocking(true);
  moving = false;
  // The agent has to exist before the simulator calls below, because the simulator's setters
  // ignore unknown agent numbers.
  EnableRVO();
  // Marks the landing place as occupied on the grid while the unit is still in the air. pf and
  // manager need no check here, since FindDivePos succeeds only with both.
  pf->AddBlockByPos(manager->h, divePos.x.ToDouble(), divePos.y.ToDouble(), radius.ToDouble());
  if (manager->armyRVO && mover) {
    RVO::Simulator& sim = manager->armyRVO->simulator();
    sim.setAgentBlocked(mover->agentNo(), true);
    // The agent waits at the landing place ahead of the unit. Being blocked, it stays put but
    // remains in the tree, so other agents steer around the spot.
    sim.setAgentPosition(mover->agentNo(), divePos);
  }
  return TreeStatus::Success;
}

}  // namespace Quarrin
