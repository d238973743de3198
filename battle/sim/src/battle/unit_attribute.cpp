/*
 * Keeps a unit's list of control states, turns them into blocks on moving, attacking and using
 * skills, and works out where and for how long a knocked unit travels. Adding a state runs its
 * handler through StatusOn, which sets flags here and calls back into the unit to stop it, pause
 * its action or end a rush. The flags are plain booleans shared by the states, not counters, so
 * lifting one state can open what another still holds shut; RemoveStatus therefore applies the
 * remaining states again.
 */
#include "battle_sim/battle/unit_attribute.h"

#include <algorithm>
#include <string>

#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/ports.h"
#include "battle_sim/battle/unit.h"

namespace Quarrin {

// 2.16 s, truncated as FromDouble would: raw 8847.
const Fix UnitAttribute::ExtTime = Fix::FromRaw(8847);

// The same state may be listed more than once. RemoveStatus takes out one entry at a time, so a
// state added twice must be removed twice before it ends.
void UnitAttribute::AddStatus(UnitStatus s) {
  m_StatusList.push_back(s);
  StatusOn(s);
}

void UnitAttribute::RemoveStatus(UnitStatus s) {
  auto it = std::find(m_StatusList.begin(), m_StatusList.end(), s);
  if (it == m_StatusList.end()) return;
  m_StatusList.erase(it);
  // The entry is already gone here, so the loop below does not apply it again. With Freeze and
  // Twine listed, removing Freeze first opens everything, then Twine shuts moving and attacking
  // again while skills stay open.
  switch (s) {
    case UnitStatus::Freeze: OffFrezzStatus(); break;
    case UnitStatus::Dizzy: OffDizzyStatus(); break;
    case UnitStatus::Stone: OffStoneStatus(); break;
    case UnitStatus::Twine: OffTwineStatus(); break;
    case UnitStatus::KnockFly: ExitKonckfly(); break;
    case UnitStatus::KnockBack: ExitKnockback(); break;
    case UnitStatus::Normal: break;
  }
  // Every state still in force blocks again; a KnockFly among them restarts its clock.
  for (size_t i = 0, n = m_StatusList.size(); i < n && i < m_StatusList.size(); ++i) StatusOn(m_StatusList[i]);
}

bool UnitAttribute::HasStatus(UnitStatus s) const {
  return std::find(m_StatusList.begin(), m_StatusList.end(), s) != m_StatusList.end();
}

void UnitAttribute::StatusOn(UnitStatus s) {
  switch (s) {
    case UnitStatus::Freeze: OnFreezeStatus(); break;
    case UnitStatus::Dizzy: OnDizzyStatus(); break;
    case UnitStatus::Stone: OnStoneStatus(); break;
    case UnitStatus::Twine: OnTwineStatus(); break;
    case UnitStatus::KnockFly: EnterKnockfly(); break;
    case UnitStatus::KnockBack: EnterKnockback(); break;
    case UnitStatus::Normal: break;
  }
}

void UnitAttribute::EndRush() {
  if (isRush && unit) unit->ExitRush();
}

void UnitAttribute::BlockAll(bool pause) {
  if (unit) unit->SetCanMove(false);
  if (pause && unit) unit->PauseAction();
  canAttack = false;
  canSkill = false;
  EndRush();
}

void UnitAttribute::UnblockAll(bool resume) {
  if (unit) unit->SetCanMove(true);
  if (resume && unit) unit->ResumeAction();
  canAttack = true;
  canSkill = true;
}

void UnitAttribute::OnFreezeStatus() { BlockAll(true); }
void UnitAttribute::OnDizzyStatus() { BlockAll(false); }
void UnitAttribute::OnStoneStatus() { BlockAll(true); }

// canSkill is left alone, so being twined does not by itself stop the unit's skills.
void UnitAttribute::OnTwineStatus() {
  if (unit) unit->SetCanMove(false);
  canAttack = false;
  EndRush();
}

void UnitAttribute::EnterKnockfly() {
  isKnockfly = true;
  if (unit) unit->SetCanMove(false);
  canAttack = false;
  canSkill = false;
  if (unit && unit->manager) knockBeginTime = unit->manager->battleTime;
  EndRush();
}

void UnitAttribute::EnterKnockback() {
  isKnockback = true;
  BlockAll(false);
}

void UnitAttribute::OffFrezzStatus() { UnblockAll(true); }
void UnitAttribute::OffDizzyStatus() { UnblockAll(false); }
void UnitAttribute::OffStoneStatus() { UnblockAll(true); }

void UnitAttribute::OffTwineStatus() {
  if (unit) unit->SetCanMove(true);
  canAttack = true;
}

void UnitAttribute::ExitKonckfly() {
  isKnockfly = false;
  UnblockAll(false);
}

void UnitAttribute::ExitKnockback() {
  isKnockback = false;
  UnblockAll(false);
}

// Holds the landing point at least 1 inside the edges of the battle area: with x from 0 to 20, 25
// becomes 19 and -3 becomes 1.
void UnitAttribute::ClampKnockPos() {
  if (!unit || !unit->manager) return;
  const Rect& area = unit->manager->battleArea;
  if (knockPos.x < area.xMin() + 1) {
    knockPos.x = area.xMin() + 1;
  } else if (knockPos.x > area.xMax() - 1) {
    knockPos.x = area.xMax() - 1;
  }
  if (knockPos.y > area.yMax() - 1) {
    knockPos.y = area.yMax() - 1;
  } else if (knockPos.y < area.yMin() + 1) {
    knockPos.y = area.yMin() + 1;
  }
}

void UnitAttribute::CalcKnockbackPos(Fix knockBackDis) {
  if (!unit) return;
  knockPos = unit->pos + (unit->dir * Fix::FromInt(-1)) * knockBackDis;
  ClampKnockPos();
}

// The unused draw has to stay: without it, later draws from the same generator would be shifted
// and the battle could run differently.
void UnitAttribute::CalcKnockflyPos(Fix flyDis) {
  if (!unit) return;
  knockFlyStep = 0;
  Vector2 v = unit->dir * (flyDis * Fix::FromInt(-1));
  // The draw only advances the battle's generator.
  if (unit->manager && unit->manager->random) (void)unit->manager->random->Next(-23, 23);
  knockflyDistance = flyDis;
  v.Normalize();
  knockPos = unit->pos + v * knockflyDistance;
  // Worked out before the clamp, so a landing point pulled in from the edge still gets the flight
  // time of the full distance.
  knockFlyTime = Vector2::Distance(unit->pos, knockPos) / knockSpeed;
  // A duration, not a point on the battle clock: distance 6 at knockSpeed 3 gives 2 s of flight
  // and about 4.16 s in all.
  knockEndTime = knockFlyTime + ExtTime;
  ClampKnockPos();
}

void UnitAttribute::Log() const {
  auto b = [](bool v) { return std::string(v ? "True" : "False"); };
  std::string text = "__ " + baseAttack.ToString() + " " + baseDefense.ToString() + " " + std::to_string(baseHp) + " " +
                     std::to_string(baseCritical) + " " + std::to_string(baseDodge) + " " +
                     std::to_string(baseTenacity) + " " + std::to_string(baseHit) + " " + baseSelfDrFactor.ToString() +
                     " " + baseSpd.ToString() + " " + baseAttackSpeed.ToString() + " ";
  text += baseAttackRange.ToString() + " " + baseAdTakeCure.ToString() + " " + drPer.ToString() + " " +
          daPer.ToString() + " " + b(kiteAI) + " " + b(isTakeoff) + " " + airHeight.ToString() + " " +
          airSpeed.ToString() + " " + std::to_string(diveSpeed);
  if (unit && unit->manager) unit->manager->LogMessage(text);
}

// The list is dropped without running the Off handlers, so the blocks are not lifted. With unit
// null, handlers called later change only this object's own flags.
void UnitAttribute::Destory() {
  rushEffect = nullptr;
  m_StatusList.clear();
  unit = nullptr;
}

}  // namespace Quarrin
