#include <algorithm>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/move_agent.h"
#include "battle_sim/battle/unit.h"

namespace Quarrin {

void SortUnitsByIndex(UnitList& list) {
  std::stable_sort(list.begin(), list.end(), [](const UnitPtr& a, const UnitPtr& b) { return a->index < b->index; });
}

void SortActorsByIndex(ActorList& list) {
  std::stable_sort(list.begin(), list.end(), [](const ActorPtr& a, const ActorPtr& b) { return a->index < b->index; });
}

const Fix Actor::DEFAULT_SUMMON_DELAY = Fix::FromInt(2);

void HeroUnit::BeginRageSkill() {
  if (manager && IsAlive()) manager->BeginRageSkill(*this);
}

TreeStatus HeroUnit::BeginCastRage(bool isIgnoreHaveTargets) {
  (void)isIgnoreHaveTargets;
  return TreeStatus::Success;
}

Actor::Actor(UnitList units_, BattleManager* manager_, TreeWorkspace* workspace) : TreeAgent(workspace) {
  Init(std::move(units_), manager_, true);
}

void Actor::SetSummonUnits(UnitList newUnits) {
  units = std::move(newUnits);
  SortUnitsByIndex(units);
}

void Actor::Init(UnitList newUnits, BattleManager* battle, bool unitsActive) {
  units = std::move(newUnits);
  SortUnitsByIndex(units);
  manager = battle;
  for (const UnitPtr& u : units) {
    armyType = u->armyType;  // the last unit's kind wins
    u->leader = this;
    if (battle) {
      u->pf = battle->pf;
      u->h = battle->h;
      battle->AddLogicUnit(u);
    }
    u->SetActive(unitsActive);
    u->SetManager(battle);
  }
}

void Actor::InitArmyData(const ArmyGroupData& data) {
  id = data.id;
  camp = data.camp;
  row = data.groupRow;
  column = data.groupColumn;
  rowNum = data.rowNum;
  columnNum = data.columnNum;
}

void Actor::InitTurretGroupData(const TurretGroupData& data) {
  id = data.id;
  camp = data.camp;
  row = data.groupRow;
  column = data.groupColumn;
}

void Actor::InitRVO() {
  if (!manager) return;
  for (const UnitPtr& u : units) {
    if (u->isStation) continue;
    u->y = Unit::LAND_HEIGHT;
    if (u->mover) u->mover->AddRVOAgent();
  }
}

void Actor::BeginUnitBehavior() {
  if (!manager) return;
  for (const UnitPtr& u : units) manager->AddUnit(u);
}

void Actor::RemoveUnit(Unit& unit, Unit* attacker) {
  auto it = std::find_if(units.begin(), units.end(), [&](const UnitPtr& u) { return u.get() == &unit; });
  if (it == units.end()) return;
  const UnitPtr keep = *it;
  units.erase(it);
  if (manager) {
    manager->RemoveLogicUnit(keep, true);
    manager->RemoveUnit(keep);
  }
  if (info && !isSummon) ++info->dieNum;
  if (!units.empty()) return;
  isAlive = false;
  SetActive(false);
  if (manager) {
    for (const ActorPtr& a : manager->actors) {
      if (a.get() == this) {
        manager->RemoveActor(a);
        break;
      }
    }
    manager->ArmyDie(*this);
    if (isHero) {
      const ActorList& enemies = camp == Camp::Defender ? manager->atkActors : manager->defActors;
      for (size_t i = 0; i < enemies.size(); ++i) {
        const ActorPtr squad = enemies[i];
        for (const UnitPtr& u : squad->units) {
          if (u->IsAlive()) u->ExecuteEnemyHeroDieSkill();
        }
      }
    }
  }
  if (attacker && attacker->IsAlive()) attacker->KillEnemyAction();
}

Vector2 Actor::GetCenter() const {
  if (units.empty()) return Vector2::Zero;
  Vector2 sum;
  for (const UnitPtr& u : units) sum = sum + u->pos;
  return sum / Fix::FromInt(static_cast<int32_t>(units.size()));
}

bool Actor::IsDieOff() const {
  for (const UnitPtr& u : units) {
    if (u->IsAlive()) return false;
  }
  return true;
}

void Actor::Destory() {
  for (const UnitPtr& u : units) u->Cleanup();
  DropWorkspace();
}

BattlePhase Actor::GetBattlePhase() const { return manager ? manager->phase : BattlePhase::LandBattle; }

AirForce::AirForce(TreeWorkspace* workspace) : Actor(workspace) { isAirForce = true; }

AirForce::AirForce(UnitList units_, BattleManager* manager_, TreeWorkspace* workspace)
    : Actor(std::move(units_), manager_, workspace) {
  isAirForce = true;
  for (const UnitPtr& u : units) u->isAirForce = true;
}

void VirtualWallActor::AddWall(WallActor& wall) {
  for (const UnitPtr& u : wall.units) units.push_back(u);
}

}  // namespace Quarrin
