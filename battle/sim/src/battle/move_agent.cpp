/*
 * Carries one unit through each tick and keeps its avoidance agent in step with it. Init must come
 * before AddRVOAgent, which needs the unit and its manager. Update lets a knock take the tick
 * first, then a rush, then ordinary movement, and only the last depends on the moving flag that
 * RunTarget and Stop switch. A standing unit is registered as an obstacle with the path finder and
 * the simulator, and m_blocking remembers this. The air force variant leaves out rushing and the
 * simulator and flies directly to its target position.
 */
#include "battle_sim/battle/move_agent.h"

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle/avoidance.h"
#include "battle/helper.h"
#include "battle_sim/prefetch.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/path_finder.h"
#include "battle_sim/rvo/rvo_math.h"
#include "battle_sim/rvo/simulator.h"

namespace Quarrin {

const Fix UnitMoveAgent::MaxRushAngle = Fix::FromFraction(2, 10);

void UnitMoveAgent::Init(Unit* u) {
  unit = u;
  manager = u ? u->manager : nullptr;
}

void UnitMoveAgent::AddRVOAgent() {
  if (!unit || !manager) return;
  // Both simulators draw from the manager's one counter, so a number is not shared between a
  // hero's agent and an army agent. It is used up even when no simulator exists.
  m_agentNo = ++manager->rvoID;
  Avoidance* sim = (unit->leader && unit->leader->isHero) ? manager->heroRVO.get() : manager->armyRVO.get();
  if (!sim) return;
  simulator = &sim->simulator();
  // The agent's top speed is the unit's speed at this moment; later changes do not reach it.
  sim->AddAgent(m_agentNo, unit->pos, unit->unitSpace, unit->radius, unit->speed);
}

Fix UnitMoveAgent::TickRun() const { return unit->speed * BattleManager::INTERVAL; }

void UnitMoveAgent::RunTarget() {
  if (!unit || !unit->attribute || !unit->attribute->canMove) return;
  unit->moving = true;
  RemoveBlockPos();
}

void UnitMoveAgent::Stop() {
  if (!unit || !unit->attribute) return;
  // A knocked unit is still being displaced by UpdateKnock, so it must not become an obstacle yet,
  // and its moving flag is left as it was.
  if (unit->attribute->isKnockback || unit->attribute->isKnockfly) return;
  unit->moving = false;
  AddBlockPos();
}

void UnitMoveAgent::AddBlockPos() {
  // Dead, invincible and stationed units never start blocking. The m_blocking test stops a second
  // call from adding the same obstacle twice.
  if (!unit || !unit->isAlive || unit->invincible || unit->isStation || m_blocking) return;
  m_blocking = true;
  if (unit->pf) unit->pf->AddBlockByPos(unit->h, unit->pos.x.ToDouble(), unit->pos.y.ToDouble(), unit->radius.ToDouble());
  if (simulator) {
    simulator->setAgentPosition(m_agentNo, unit->pos);
    simulator->setAgentBlocked(m_agentNo, true);
  }
}

void UnitMoveAgent::RemoveBlockPos() {
  // Checks only m_blocking, so a unit that died or turned invincible while blocking can still be
  // taken out.
  if (!m_blocking || !unit) return;
  m_blocking = false;
  if (unit->pf) {
    unit->pf->RemoveBlockByPos(unit->h, unit->pos.x.ToDouble(), unit->pos.y.ToDouble(), unit->radius.ToDouble());
  }
  if (simulator) simulator->setAgentBlocked(m_agentNo, false);
}

void UnitMoveAgent::SetDirt(Vector2 d) {
  if (!unit) return;
  unit->dir = d;
  unit->dir.Normalize();
}

void UnitMoveAgent::SetTarget(Unit* target) {
  if (!unit) return;
  if (!target) {
    unit->target = nullptr;
    return;
  }
  if (unit->target) unit->target->DecAttackerCount();
  target->IncAttackerCount();
  unit->target = target->GetAttackUnit();
}

void UnitMoveAgent::Navigate() {
  if (!unit) return;
  unit->FindPath();
  unit->Navigate();
}

void UnitMoveAgent::SetPos(Vector2 p) {
  // Moves only the agent; unit->pos stays, and RealMove then walks the unit towards the agent's
  // position.
  if (simulator) simulator->setAgentPosition(m_agentNo, p);
}

Vector2 UnitMoveAgent::CalcFleePos() {
  const Vector2 pos = unit->pos;
  const Vector2 enemy = unit->target ? unit->target->pos : pos;
  const Vector2 away = Vector2::Normalize(enemy - pos);
  // The direction points at the enemy and the negative length turns it round: for a unit at (10,
  // 10) and an enemy at (13, 10) the point lies FleeLen to the left.
  const Vector2 candidate = pos + away * Fix::FromInt(-FleeLen);
  if (!manager || manager->battleArea.ContainsPoint(candidate)) return candidate;
  const Vector2 c = manager->battleArea.center();
  // The straight escape leaves the battle area here. If the enemy stands on the same vertical side
  // as the centre, heading there along y would lead towards it, so the unit sidesteps along x;
  // otherwise it goes along y.
  if ((c.y > pos.y && enemy.y > pos.y) || (c.y <= pos.y && enemy.y < pos.y)) {
    return Vector2(c.x > pos.x ? pos.x + FleeLen : pos.x - FleeLen, pos.y);
  }
  return Vector2(pos.x, c.y > pos.y ? pos.y + FleeLen : pos.y - FleeLen);
}

void UnitMoveAgent::Flee() {
  if (!unit || !unit->attribute || !unit->attribute->canMove) return;
  // Squared distances: a new point is picked on arrival, within 1, or when the old one is more
  // than 30 away. At distance 10 the value is 100 and the point is kept, so the course does not
  // change on every call.
  const Fix d = Vector2::DistanceSquared(unit->pos, fleePos);
  // Without a target there is nothing to flee from: the previous flee point stays.
  if ((d < 1 || d > 900) && unit->target) fleePos = CalcFleePos();
  unit->InnerFindFullPath(fleePos);
  unit->Navigate();
  RunTarget();
}

void UnitMoveAgent::Destory() {
  manager = nullptr;
  unit = nullptr;
}

// Returns true when a knock used up this tick, including the tick on which it ends. Knockback
// takes precedence over knockfly.
bool UnitMoveAgent::UpdateKnock() {
  UnitAttribute& a = *unit->attribute;
  if (a.isKnockback) {
    unit->pos = Vector2::MoveTowards(unit->pos, a.knockPos, a.knockSpeed * BattleManager::INTERVAL);
    if (Vector2::DistanceSquared(unit->pos, a.knockPos) < Helper::OnePercent) unit->ExitKnockback();
    return true;
  }
  if (a.isKnockfly) {
    unit->pos = Vector2::MoveTowards(unit->pos, a.knockPos, a.knockSpeed * BattleManager::INTERVAL);
    const Fix elapsed = (manager ? manager->battleTime : Fix::Zero) - a.knockBeginTime;
    // Both limits count from knockBeginTime. With knockFlyTime 1 and knockEndTime 1.5,
    // FlownupAction runs once on the first tick past 1, and the exit comes on a later tick at 1.5
    // or after.
    if (a.knockFlyStep != 0) {
      if (elapsed >= a.knockEndTime) unit->ExitKnockfly();
    } else if (elapsed > a.knockFlyTime) {
      a.knockFlyStep += 1;
      unit->FlownupAction();
    }
    return true;
  }
  return false;
}

void UnitMoveAgent::Update() {
  if (!unit || !unit->attribute) return;
  UnitAttribute& a = *unit->attribute;
  if (UpdateKnock()) {
    // Without this the agent would stay at the old place and RealMove would pull the unit back to
    // it.
    if (simulator) simulator->setAgentPosition(m_agentNo, unit->pos);
    return;
  }
  if (a.isRush) {
    if (unit->rushAngle == 0) {
      unit->pos = Vector2::MoveTowards(unit->pos, unit->targetPos, TickRun());
    } else {
      const Vector2 moved = Vector2::MoveTowards(unit->pos, unit->pos + unit->dir * Fix::FromInt(Num100), TickRun());
      Fix newX = moved.x;
      // The limit is tested before adding, so the total can pass it by one step: with steps of
      // 0.15 it goes 0, 0.15, 0.3 and then stops turning. The step is added to x, not applied as a
      // rotation.
      if (Mathf::Abs(unit->totalRushAngle) < MaxRushAngle) {
        unit->totalRushAngle = unit->totalRushAngle + unit->rushAngle;
        newX = newX + unit->rushAngle;
        unit->dir = Vector2::Normalize(Vector2(newX, moved.y) - unit->pos);
      }
      unit->pos = Vector2(newX, moved.y);
    }
    if (simulator) simulator->setAgentPosition(m_agentNo, unit->pos);
    if (unit->CheckRushOver()) unit->ExitRush();
    return;
  }
  if (unit->moving && a.canMove) RealMove();
}

void UnitMoveAgent::PrefetchUpdate() const {
  if (simulator) simulator->prefetchAgent(m_agentNo);
}

void UnitMoveAgent::RealMove() {
  // The agent's position already includes avoidance, so the unit follows it by at most one tick's
  // run. The velocity set at the end is the wish for the simulator's next step.
  const Vector2 goal = simulator ? simulator->getAgentPosition(m_agentNo) : unit->targetPos;
  unit->pos = Vector2::MoveTowards(unit->pos, goal, TickRun());
  if (!unit->target || !unit->target->IsAlive()) unit->FindNearestSingeTarget();
  if (simulator) simulator->setAgentPrefVelocity(m_agentNo, RVO::RVOMath::normalize(unit->targetPos - unit->pos) * unit->speed);
}

void AirForceUnitMoveAgent::Init(Unit* u) {
  airForceUnit = u;
  UnitMoveAgent::Init(u);
}

void AirForceUnitMoveAgent::RunTarget() {
  if (!unit || !unit->attribute) return;
  // A flying unit never touches the obstacle records; one that is not flying uses the ground
  // rules.
  if (!unit->attribute->isFly) {
    UnitMoveAgent::RunTarget();
    return;
  }
  unit->moving = true;
}

void AirForceUnitMoveAgent::RealMove() { unit->pos = Vector2::MoveTowards(unit->pos, unit->targetPos, TickRun()); }

void AirForceUnitMoveAgent::Update() {
  if (!unit || !unit->attribute) return;
  if (UpdateKnock()) return;
  if (unit->moving && unit->attribute->canMove) RealMove();
}

}  // namespace Quarrin
