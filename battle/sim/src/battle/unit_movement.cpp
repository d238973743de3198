// Quarrin::Unit: facing, running, straight motion, grid paths, rush, knocks, take-off, dive and
// teleports. The forced moves themselves are stepped by the movement agent.
#include <span>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/collision_detection.h"
#include "battle/helper.h"
#include "battle_sim/battle/move_agent.h"
#include "battle_sim/battle/ports.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/math/mathf.h"
#include "battle_sim/math/vector3.h"

namespace Quarrin {

namespace {

// Path buffers are a flat run of doubles, x then z for each point; z becomes the y of the ground
// vector.
Vector2 FromPathPoint(double x, double z) { return Vector2(Fix::FromDouble(x), Fix::FromDouble(z)); }

}  // namespace

void Unit::MoveAction() {
  if (mover) mover->RunTarget();
}

void Unit::StandAction() {
  if (mover) mover->Stop();
}

// With a mover the raw vector is handed over and dir is not written here; without one it is
// normalized first.
void Unit::SetDir(Vector2 d) {
  if (mover) {
    mover->SetDirt(d);
  } else {
    dir = Vector2::Normalize(d);
  }
}

void Unit::SetCanMove(bool canMove) {
  // Only a ban acts at once, by halting the unit. Allowing movement again does not restart it.
  attribute->canMove = canMove;
  if (!canMove) StandAction();
}

// ---- straight motion ----

void Unit::LinearMotion(Vector2 vector) {
  moving = true;
  // The goal is fixed once from the current position, so ContinueLinearMotion can re-aim at the
  // same point without adding the vector again.
  targetPos = pos + vector;
  SetDir(targetPos - pos);
  MoveAction();
}

// The distance is squared, so 4 means closer than 2; exactly 2 away has not arrived yet.
bool Unit::IsArriveMotionPos() const { return Vector2::DistanceSquared(pos, targetPos) < Fix::FromInt(4); }

void Unit::ContinueLinearMotion() {
  moving = true;
  SetDir(targetPos - pos);
  MoveAction();
}

// ---- grid paths ----

bool Unit::IsInAttackRange() const {
  return target && Helper::IsUnitInRange(pos, *target, attackRange + target->radius);
}

namespace {

// One search through the port; the point count is held to what the buffer can take, since the
// finder is outside code.
int32_t Search(Unit& u, Vector2 goal, bool full, int32_t& pointCount) {
  pointCount = 0;
  // Callers treat any nonzero answer as failure, so a unit without a finder or buffer takes the
  // same route as a failed search.
  if (!u.pf || !u.path) return -1;
  std::span<double> buffer(u.path->data(), u.path->size());
  const int32_t r =
      full ? u.pf->FindPath(u.h, u.pos.x.ToDouble(), u.pos.y.ToDouble(), goal.x.ToDouble(), goal.y.ToDouble(), buffer,
                            Unit::PATH_LEN, pointCount)
           : u.pf->FindPathWithRange(u.h, u.pos.x.ToDouble(), u.pos.y.ToDouble(), goal.x.ToDouble(),
                                     goal.y.ToDouble(), buffer, Unit::PATH_LEN, pointCount,
                                     (u.attackRange - 1).ToDouble());
  // Each point takes two doubles, so PATH_LEN doubles hold at most PATH_LEN / 2 points. A larger
  // count would let TakeNewPath and Navigate index past the buffer.
  if (r == 0 && (pointCount < 0 || pointCount > Unit::PATH_LEN / 2)) {
    u.Report("path finder answered " + std::to_string(pointCount) + " points; the search counts as failed");
    return -1;
  }
  return r;
}

}  // namespace

// Starts the unit on the path just written to the buffer and returns whether it has at least two
// points. pathLen counts doubles, not points, and pathIndex marks the waypoint being walked to.
// Three points give pathLen 6, pathIndex 2 and a goal of p[2], p[3]; Navigate then takes p[4],
// p[5] and stops once pathIndex is 4.
bool Unit::TakeNewPath(int32_t pointCount) {
  pathIndex = 0;
  pathLen = 2 * pointCount;
  const auto& p = *path;
  const bool twoOrMore = pointCount >= 2;
  if (twoOrMore) pathIndex = 2;
  targetPos = twoOrMore ? FromPathPoint(p[2], p[3]) : FromPathPoint(p[0], p[1]);
  SetDir(targetPos - pos);
  MoveAction();
  return twoOrMore;
}

void Unit::InnerFindPath(Vector2 goal) {
  if (!manager) return;
  // The time is stamped before the search, so a failed one also waits for its delay before
  // FindPath repeats it.
  lastFindPathTime = manager->battleTime;
  // The upper bound is exclusive, so the delay runs from 0.5 to 1.499. The random part keeps units
  // that searched together from all searching again together. The draw comes before the search, so
  // its outcome does not change how many numbers this step uses.
  const int32_t d = manager->random->Next(500, 1500);
  lastDelta = d / Fix::FromInt(1000);
  m_CurTargetPos = goal;
  int32_t pointCount = 0;
  if (Search(*this, goal, findFullPath, pointCount) != 0) {
    // A zero length makes Navigate report failure instead of following points left from an older
    // path.
    pathLen = 0;
    StandAction();
    FindNearestSingeTarget();
    return;
  }
  // A one-point path leaves a target out of reach to a new choice.
  if (!TakeNewPath(pointCount) && target && !IsInAttackRange()) FindNearestSingeTarget();
}

// Unlike InnerFindPath, this ignores findFullPath and never looks for another target: a failed
// search just stops the unit.
void Unit::InnerFindFullPath(Vector2 goal) {
  if (!manager) return;
  lastFindPathTime = manager->battleTime;
  const int32_t d = manager->random->Next(500, 1500);
  lastDelta = d / Helper::Thousand;
  m_CurTargetPos = goal;
  int32_t pointCount = 0;
  if (Search(*this, goal, true, pointCount) != 0) {
    pathLen = 0;
    StandAction();
    return;
  }
  // A one-point path drops a target out of reach (its attacker count is left alone).
  if (!TakeNewPath(pointCount) && target && !IsInAttackRange()) target = nullptr;
}

void Unit::FindPath() {
  if (!target || !target->IsActive() || !attribute->canMove || attribute->isRush || !manager) return;
  // Once the delay has run out, the search repeats toward the remembered goal. Before that, a
  // target that has moved more than 1 away from that goal triggers a search to its new place.
  if (manager->battleTime - lastFindPathTime >= lastDelta) {
    InnerFindPath(m_CurTargetPos);
  } else if (Vector2::DistanceSquared(target->PathToPos(), m_CurTargetPos) > 1) {
    InnerFindPath(target->PathToPos());
  }
}

// Steps along the stored path. Success means the unit is still on its way or has a free next
// waypoint; Failure means the path has ended or the next waypoint is blocked.
TreeStatus Unit::Navigate() {
  if (Vector2::DistanceSquared(pos, targetPos) >= 1) return TreeStatus::Success;
  // The last waypoint starts at pathLen - 2, so past this test the two reads at pathIndex + 2 and
  // + 3 stay inside the path.
  if (pathIndex >= pathLen - 2 || !path) {
    if (moving) StandAction();
    return TreeStatus::Failure;
  }
  const double x = (*path)[static_cast<size_t>(pathIndex) + 2];
  const double z = (*path)[static_cast<size_t>(pathIndex) + 3];
  targetPos = FromPathPoint(x, z);
  SetDir(targetPos - pos);
  // Values below 1 count as free. Without a finder the waypoint counts as blocked.
  if (pf && pf->GetBlockByPos(h, x, z) < 1) {
    pathIndex += 2;
    return TreeStatus::Success;
  }
  // Every second blocked waypoint searches again; free ones do not reset the count.
  if (++m_FindPathRetry >= 2) {
    m_FindPathRetry = 0;
    InnerFindPath(target ? target->PathToPos() : m_CurTargetPos);
    return TreeStatus::Failure;
  }
  if (moving) StandAction();
  return TreeStatus::Failure;
}

// ---- rush ----

void Unit::EnterRush(int32_t speedFactor, int32_t rushEffect, int32_t targetNum) {
  if (!manager) return;
  UnitAttribute& a = *attribute;
  manager->checkRush = true;
  a.isRush = true;
  a.rushTargetNum = targetNum;
  // speedFactor is a bonus in ten-thousandths: 5000 gives 0.5 + 1, so 1.5 times the base speed.
  speed = a.baseSpd * (speedFactor / Fix::FromInt(10000) + 1);
  Helper::ClacAngularVelocity(*this);
  if (rushEffect > 0 && manager->effectObjectFactory) {
    a.rushEffect = manager->effectObjectFactory->SpawnBuffEffect(this, rushEffect, nullptr, false);
  }
  MoveAction();
  targetPos = manager->GetRushPos(pos, camp == Camp::Attacker);
  SetDir(Vector2::Normalize(targetPos - pos));
  // Runs last, when the rush flag, speed, goal and facing are already in place.
  if (beginRushSkill) beginRushSkill->Exec();
}

// Handles one unit met during a rush. Even when the hit ends the rush, the enemy still gets the
// rush skill and the knock, except on the two early returns.
void Unit::CheckRush(Unit* other) {
  if (!other) return;
  UnitAttribute& a = *attribute;
  if (isPierce) {
    // A piercing rush passes through first-row squads without touching them and ends on the first
    // unit of another kind.
    if (other->leader && other->leader->isFirstRow) return;
    ExitRush();
  } else {
    ++a.rushNum;
    // With rushTargetNum 3, the first two hits let the rush go on, the third ends it but still
    // lands, and a fourth is ignored. An enemy that cannot be knocked into the air ends it at
    // once.
    if (a.rushNum > a.rushTargetNum) {
      ExitRush();
      return;
    }
    if (!other->attribute->canKnockfly || a.rushNum == a.rushTargetNum) ExitRush();
  }
  OnRushEnemy(other);
  other->Beknock(this, true);
}

void Unit::OnRushEnemy(Unit* enemy) {
  // Each hit removes the share decay from the current speed, not the base speed: with 0.2, a speed
  // of 10 drops to 8, then 6.4.
  speed = speed - speed * decay;
  if (speed <= 0) ExitRush();
  if (rushSkill) {
    rushSkill->targets.assign(1, enemy);
    // The status is kept because Rush goes on executing a skill that is still running after the
    // rush itself has ended.
    m_RushSkillStatus = rushSkill->Exec();
  }
}

void Unit::Beknock(Unit* enemy, bool isKnockFly) {
  if (!enemy || !attribute || !manager) return;
  if (beKonckSkill) {
    // The skill must know who struck and whom to aim at before Exec runs.
    beKonckSkill->whoKnockMe = enemy;
    beKonckSkill->targets.assign(1, enemy);
    beKonckSkill->Exec();
    // Only the skill moves the unit; the knock below is refused by the flag it tests.
    if (isKnockFly) {
      if (attribute->isKnockfly) KnockflyAction(Fix::FromInt(manager->random->Next(5, 9)), enemy->pos);
    } else if (attribute->isKnockback) {
      KnockbackAction(Fix::FromInt(4), enemy->pos);
    }
    return;
  }
  if (isKnockFly) {
    // The upper bound is exclusive, so the flight distance is a whole number from 5 to 8; a
    // knockback is a fixed 4.
    KnockflyAction(Fix::FromInt(manager->random->Next(5, 9)), enemy->pos);
  } else {
    KnockbackAction(Fix::FromInt(4), enemy->pos);
  }
}

bool Unit::CheckRushOver() const {
  if (manager && manager->collisionDetection) {
    const UnitCollisionDetection& d = *manager->collisionDetection;
    // Attackers advance toward larger y and defenders toward smaller y, so passing the far bound
    // ends a rush at any angle.
    if (camp == Camp::Attacker ? pos.y > d.atkerMaxY : pos.y < d.deferMinY) return true;
  }
  // A straight rush ends near its goal. An angled one ends on crossing a limit instead: the sign
  // of the angle picks the x limit and the camp picks the y limit.
  if (rushAngle == 0) return Vector2::DistanceSquared(pos, targetPos) < Helper::TenPercent;
  if (rushAngle > 0 ? pos.x > maxRushX : pos.x < minRuashX) return true;
  return camp == Camp::Attacker ? pos.y > maxRushY : pos.y < minRushY;
}

void Unit::ExitRush() {
  UnitAttribute& a = *attribute;
  a.isRush = false;
  speed = a.baseSpd;
  if (a.rushEffect) {
    a.rushEffect->Over(false);
    // Cleared so that a second exit during the same hit does not end the effect twice.
    a.rushEffect = nullptr;
  }
  StandAction();
  // The size is read again on each round, so the loop stays in bounds if a buff changes the list
  // while it runs.
  for (size_t i = 0; i < exitRushTriggerBuffs.size(); ++i) exitRushTriggerBuffs[i]->RunWith(BuffStatus::ExitRush);
}

// Reports Running for the whole rush, then keeps executing an unfinished rush skill. Success comes
// on the call after the skill has finished.
TreeStatus Unit::Rush() {
  if (attribute->isRush && CheckRushOver()) ExitRush();
  if (attribute->isRush) return TreeStatus::Running;
  if (m_RushSkillStatus != TreeStatus::Running) return TreeStatus::Success;
  m_RushSkillStatus = rushSkill ? rushSkill->Exec() : TreeStatus::Success;
  return TreeStatus::Running;
}

// ---- knocks ----

bool Unit::m_knockRefused(bool canKnock) const {
  const UnitAttribute& a = *attribute;
  return invincible || isSuperArmor || a.isKnockback || a.isKnockfly || !canKnock;
}

void Unit::BeginKnock(Vector2 from) {
  // Two equal positions give no direction, so the old facing stays.
  if (!(from == pos)) SetDir(from - pos);
  if (mover) mover->RemoveBlockPos();
  attribute->knockSpeed = Fix::FromInt(4);
}

void Unit::KnockbackAction(Fix knockBackDis, Vector2 from) {
  if (!attribute || m_knockRefused(attribute->canKnockback)) return;
  BeginKnock(from);
  attribute->CalcKnockbackPos(knockBackDis);
  moving = false;
  attribute->AddStatus(UnitStatus::KnockBack);
}

void Unit::KnockflyAction(Fix flyDis, Vector2 from) {
  if (!attribute || m_knockRefused(attribute->canKnockfly)) return;
  BeginKnock(from);
  attribute->CalcKnockflyPos(flyDis);
  moving = false;
  attribute->AddStatus(UnitStatus::KnockFly);
}

void Unit::ExitKnockback() { attribute->RemoveStatus(UnitStatus::KnockBack); }
void Unit::ExitKnockfly() { attribute->RemoveStatus(UnitStatus::KnockFly); }

// ---- take-off and dive ----

void Unit::BeginTakeOff() {
  UnitAttribute& a = *attribute;
  a.isTakeoff = true;
  a.airSpeed = a.airHeight / a.airTime;
  a.isFly = true;
  if (a.airTime <= 0) {
    // Without a climb time the tween would never arrive and the unit would wait for ever.
    y = a.airHeight;
    a.isTakeoff = false;
    tweenDescr.reset();
    return;
  }
  // Only the height differs between the two ends, and ClimbStep reads only y, so the climb does
  // not overwrite ground movement.
  tweenDescr.emplace(Vector3(pos.x, y, pos.y), Vector3(pos.x, a.airHeight, pos.y), a.airTime, EaseType::EaseInOutQuart);
}

void Unit::ClimbStep() {
  UnitAttribute& a = *attribute;
  if (!tweenDescr) {
    y = a.airHeight;
    a.isTakeoff = false;
    return;
  }
  tweenDescr->Update();
  y = tweenDescr->result.y;
  // An eased climb closes in gradually, so a small remainder is snapped to the exact height.
  if (Mathf::Abs(y - a.airHeight) <= Helper::TenPercent) {
    y = a.airHeight;
    a.isTakeoff = false;
  }
}

void Unit::DiveStep() {
  UnitAttribute& a = *attribute;
  if (a.diveSpeed <= 0) {
    // No speed would never come down (a negative one would climb): it lands at once.
    y = LAND_HEIGHT;
    a.isDive = false;
    a.isFly = false;
    Landed();
    return;
  }
  // Height sits in the middle component here; the ground y travels as z and is unpacked the same
  // way below.
  const Vector3 before(pos.x, y, pos.y);
  const Vector3 land(pos.x, LAND_HEIGHT, pos.y);
  const Vector3 next = Vector3::MoveTowards(before, land, a.diveSpeed * BattleManager::INTERVAL);
  y = next.y;
  pos = Vector2(next.x, next.z);
  // The test uses the position before this step, so a unit that touches down now is marked as
  // landed on the next call.
  if (Vector3::SqrMagnitude(before - land) <= Helper::TenPercent) {
    y = LAND_HEIGHT;
    a.isDive = false;
    a.isFly = false;
    Landed();
  }
}

void Unit::Landed() {
  // The last flyer down makes its squad a ground squad for the target searches.
  if (auto* air = dynamic_cast<AirForce*>(leader)) air->CheckIsFly();
}

// ---- teleport ----

Vector2 Unit::MyTelportPos() { return pos + dir * (radius * -1); }

void Unit::TelportTo(Vector2 telportPos) {
  pos = telportPos;
  // The mover is told too, so that its position and the unit's agree.
  if (mover) mover->SetPos(telportPos);
}

}  // namespace Quarrin
