// The hero unit: rage over time, the rage cast from request to last step, and a tick of its
// own that moves it through knocks without its movement agent.
#include <string>

#include "battle_sim/battle/battle_manager.h"
#include "battle/helper.h"
#include "battle_sim/battle/move_agent.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/math/vector3.h"

namespace Quarrin {

// ---- the cast ----

void HeroUnit::BeginRageSkill() {
  if (!manager || rage < Fix::FromInt(MAX_RAGE) || isRagePrepare || !IsAlive()) return;
  isRagePrepare = true;
  manager->BeginRageSkill(*this);
}

TreeStatus HeroUnit::BeginCastRage(bool isIgnoreHaveTargets) {
  if (isCastRageing || !workspace()) return TreeStatus::Failure;
  if (!rageSkill) {
    // Trees test IsHaveRageSkill first; a hero without one simply never casts.
    isRagePrepare = false;
    return TreeStatus::Failure;
  }
  rageSkill->isIgnoreHaveTargets = isIgnoreHaveTargets;
  const TreeStatus status = rageSkill->Exec();
  if (status == TreeStatus::Running) {
    ResetTree();
    if (normalAttack) {
      normalAttack->ResetTree();
      normalAttack->addCD();
    }
    isCastRageing = true;
    return status;
  }
  isRagePrepare = false;
  isCastRageing = false;
  return status;
}

TreeStatus HeroUnit::RageSkill() {
  if (!rageSkill) return TreeStatus::Failure;
  if (isBeginCast) {
    isBeginCast = false;
    BeginCastRageSkill();
  }
  const TreeStatus status = rageSkill->Exec();
  // A tree failing after its first step ends the cast as well, or the hero would cast for ever.
  if (status == TreeStatus::Success || status == TreeStatus::Failure) {
    isBeginCast = true;
    isRagePrepare = false;
    isCastRageing = false;
  }
  return status;
}

void HeroUnit::DeductRage(int32_t num) { RageChange(static_cast<int32_t>(-static_cast<int64_t>(num))); }

TreeStatus HeroUnit::IsRageFull() {
  checkRage = false;
  if (manager && manager->IsManualBattle() && camp == Camp::Attacker &&
      (!manager->isAutoCastRageSkill() || (manager->battleInfo && manager->battleInfo->isPlayBack))) {
    return TreeStatus::Failure;  // the player casts these by hand
  }
  if (rage < Fix::FromInt(MAX_RAGE) || isRagePrepare) return TreeStatus::Failure;
  return attribute && attribute->canSkill ? TreeStatus::Success : TreeStatus::Failure;
}

// ---- per tick ----

void HeroUnit::OnInterval() {
  Unit::OnInterval();
  m_deltaTime = m_deltaTime + BattleManager::INTERVAL;
  if (m_deltaTime >= Fix::One) {
    m_deltaTime = m_deltaTime - Fix::One;
    AddRage(timeAddRage);
  }
}

void HeroUnit::LogicUpdate() {
  if (!attribute) return;
  UnitAttribute& a = *attribute;
  if (a.isTakeoff) {
    if (!a.canMove) {
      if (mover) mover->Update();
      OnInterval();
      return;
    }
    bool tweenOver = true;  // an instant take-off leaves no tween
    if (tweenDescr) {
      tweenDescr->Update();
      y = tweenDescr->result.y;
      tweenOver = tweenDescr->passed >= tweenDescr->time;
    }
    // Unlike the plain unit: done on reaching the height, not on coming near it. A tween with
    // an odd climb ends one raw unit short of the height, so its end counts as arrival too;
    // the hero would otherwise stay in the climb for the rest of the battle.
    if (y >= a.airHeight || tweenOver) {
      y = a.airHeight;
      a.isTakeoff = false;
    }
    return;
  }
  if (a.isDive) {
    DiveStep();
    return;
  }
  if (a.isKnockback) {
    pos = Vector2::MoveTowards(pos, a.knockPos, a.knockSpeed * BattleManager::INTERVAL);
    if (Vector2::DistanceSquared(pos, a.knockPos) < Helper::OnePercent) ExitKnockback();
  } else if (a.isKnockfly) {
    pos = Vector2::MoveTowards(pos, a.knockPos, a.knockSpeed * BattleManager::INTERVAL);
    const Fix elapsed = (manager ? manager->battleTime : Fix::Zero) - a.knockBeginTime;
    if (a.knockFlyStep == 0) {
      if (elapsed > a.knockFlyTime) {
        a.knockFlyStep = 1;
        FlownupAction();
      }
    } else if (elapsed >= a.knockEndTime) {
      ExitKnockfly();
    }
  } else if (mover) {
    mover->Update();
  }
  OnInterval();
}

// ---- hooks ----

void HeroUnit::EndJump() {
  y = LAND_HEIGHT;
  if (attribute) attribute->jumping = false;
}

void HeroUnit::TelportTo(Vector2 position) { pos = position; }

void HeroUnit::Log() {
  auto i = [](int64_t v) { return std::to_string(v); };
  std::string s = i(index) + " " + i(configID) + " " + i(proID) + " (" + pos.ToString() + "," + y.ToString() + ") " +
                  i(hp) + " " + attack.ToString() + " " + defense.ToString() + " " + level.ToString() + "-" +
                  battleLevel.ToString() + " " + selfDrFactor.ToString() + " " + i(dodge) + " " + i(critical) + " " +
                  radius.ToString() + " " + unitSpace.ToString() + " " + i(phyleType) + " " + battleLevel.ToString() +
                  " " + attackSpeed.ToString() + " " + speed.ToString() + " " + attackRange.ToString() + " " +
                  adTakeCure.ToString() + " " + i(tenacity) + " " + i(hit) + " " + rect.ToString() + " " +
                  i(restrainArmyType) + " " + i(quality) + " " + std::string(EnumName(armyType)) + " " +
                  i(static_cast<int32_t>(unitType)) + "  " + timeAddRage.ToString() + " " +
                  i(static_cast<int32_t>(atkType)) + "  " + i(heroType);
  Report(s);
  if (isMultiRestrain) {
    std::string m = "multi Restrain ";
    for (size_t k = 0; k < restrainArmyTypes.size(); ++k) {
      m += i(restrainArmyTypes[k]) + "," + (k < restrainVals.size() ? restrainVals[k] : Fix::Zero).ToString() + ";";
    }
    Report(m);
  }
  if (attribute) attribute->Log();
  if (skills) {
    for (const Skill* sk : *skills) {
      if (sk) Helper::LogSkill(*sk);
    }
  }
}

}  // namespace Quarrin
