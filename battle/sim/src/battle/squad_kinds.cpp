// The squad kinds the set-up makes from heroes and army groups, and the wall-side rules the
// target queries fall back on.
#include <algorithm>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle/helper.h"
#include "battle_sim/battle/unit.h"
#include "nearest.h"

namespace Quarrin {

namespace {

// Among the usable units of the list, the nearest to `from` (first of equals), as the unit to
// aim at.
Unit* GetAttackTarget(const UnitList& list, const Unit& from) {
  Unit* best = nearest::OfUnits(list, from.pos, [](const Unit& u) { return u.IsAlive(); });
  return best ? best->GetAttackUnit() : nullptr;
}

// Unusable sub-units first, then fewer attackers first.
int32_t SortByAttackerCount(const Unit& a, const Unit& b) {
  const bool aDead = a.IsDead(), bDead = b.IsDead();
  if (aDead != bDead) return aDead ? -1 : 1;
  if (aDead) return 0;
  return a.attackerCount < b.attackerCount ? -1 : (a.attackerCount > b.attackerCount ? 1 : 0);
}

}  // namespace

// ---- Hero ----

Hero::Hero(UnitList units_, BattleManager* manager_, TreeWorkspace* workspace)
    : Actor(std::move(units_), manager_, workspace) {
  isHero = true;
}

void Hero::InitData(const HeroData& data) {
  id = data.id;
  camp = data.camp;
  row = data.row;
  column = data.column;
  rowNum = data.rowNum;
  columnNum = data.columnNum;
}

// ---- Fighter and Shooter ----

Actor* Fighter::FindSameColumnEnemy() const { return manager ? manager->FindSameColumnEnemy(*this) : nullptr; }

Shooter::Shooter(UnitList units_, BattleManager* manager_, TreeWorkspace* workspace)
    : Actor(std::move(units_), manager_, workspace) {
  if (manager && manager->subBattleType == SubBattleType::Siege) {
    for (const UnitPtr& u : units) u->findFullPath = true;
  }
}

Actor* Shooter::FindNearest3Column() const { return manager ? manager->FindNearest3Column(*this) : nullptr; }

// ---- AirForce ----

AirForce::AirForce(TreeWorkspace* workspace) : Actor(workspace) { isAirForce = true; }

AirForce::AirForce(UnitList units_, BattleManager* manager_, TreeWorkspace* workspace) : Actor(workspace) {
  isAirForce = true;
  // Unlike Init, the units' agents keep their active switch.
  AdoptUnits(std::move(units_), manager_);
  for (const UnitPtr& u : units) {
    u->isAirForce = true;
    u->SetManager(manager_);
  }
  isLongRangeAtk = Helper::IsLongRangeAtk(armyType);
}

void AirForce::SetSummonUnits(UnitList newUnits) {
  Actor::SetSummonUnits(std::move(newUnits));
  isAirForce = true;
  // Summoned flyers appear in the air.
  for (const UnitPtr& u : units) {
    u->isAirForce = true;
    u->y = u->attribute->airHeight;
    u->attribute->isFly = true;
  }
}

void AirForce::RemoveUnit(Unit& unit, Unit* attacker) {
  Actor::RemoveUnit(unit, attacker);
  // The last flyer falling leaves a squad of landed units.
  if (!units.empty()) CheckIsFly();
}

void AirForce::TakeOff() {
  for (const UnitPtr& u : units) u->BeginTakeOff();
}

void AirForce::CheckIsFly() {
  if (IsFlying() == TreeStatus::Success) return;
  isDiving = false;
  isAirForce = false;
}

TreeStatus AirForce::IsFlying() const {
  const bool any = std::any_of(units.begin(), units.end(), [](const UnitPtr& u) { return u->attribute->isFly; });
  return any ? TreeStatus::Success : TreeStatus::Failure;
}

TreeStatus AirForce::FindNearestAirForce() {
  // The previous target is kept when no flying enemy is found.
  if (const ActorList* enemies = EnemyList()) {
    if (Actor* flyer = nearest::Squad(*enemies, m_Center, [](const Actor& a) { return a.isAirForce; })) target = flyer;
  }
  return target ? TreeStatus::Success : TreeStatus::Failure;
}

void AirForce::FindNearestEnemyActor() {
  if (FindNearestAirForce() == TreeStatus::Success) return;
  FindNearestLandTarget();
  if (camp == Camp::Defender) return;
  if (!target) FindNearestStationTarget();
  if (!target) FindNearestWall();
}

void AirForce::FindNearestLandTarget() {
  if (const ActorList* enemies = EnemyList()) target = manager->FindNearestActor(*this, *enemies, true);
}

void AirForce::FindNearestStationTarget() {
  if (camp == Camp::Defender || !manager) return;
  target = manager->FindNearestActor(*this, manager->wallStationActors, true);
}

void AirForce::FindNearestWall() {
  if (camp == Camp::Defender || !manager) return;
  const ActorList& walls = manager->GetAliveWallActors();
  target = manager->FindNearestActor(*this, walls, false);
}

// ---- walls ----

WallActor::WallActor(UnitList units_, BattleManager* manager_, TreeWorkspace* workspace) : Actor(workspace) {
  manager = manager_;
  camp = Camp::Defender;
  // Kept in the order given: the first unit is the wall unit.
  units = std::move(units_);
  Vector2 sum;
  for (const UnitPtr& u : units) {
    AdoptUnit(u);
    u->camp = Camp::Defender;
    sum = sum + u->pos;
    u->SetManager(manager);
  }
  isLongRangeAtk = Helper::IsLongRangeAtk(armyType);
  if (!units.empty()) m_Center = sum / Fix::FromInt(static_cast<int32_t>(units.size()));
}

bool WallActor::IsDieOff() const { return units.empty() || units.front()->IsDead(); }

void WallActor::SetSecoundLife() {
  Actor::SetSecoundLife();
  for (const UnitPtr& u : units) {
    if (auto* wall = dynamic_cast<WallUnit*>(u.get())) wall->SecondLife();
  }
}

WallStationActor::WallStationActor(UnitList units_, BattleManager* manager_, TreeWorkspace* workspace)
    : Actor(workspace) {
  camp = Camp::Defender;
  AdoptUnits(std::move(units_), manager_);
  for (const UnitPtr& u : units) {
    u->camp = Camp::Defender;
    u->SetManager(manager_);
  }
  isLongRangeAtk = Helper::IsLongRangeAtk(armyType);
}

void VirtualWallActor::AddWallActor(WallActor& actor) {
  wallActors.push_back(&actor);
  for (const UnitPtr& u : actor.units) {
    auto* wall = dynamic_cast<WallUnit*>(u.get());
    if (!wall) continue;
    walls.push_back(wall);
    for (const VirtualUnitPtr& sub : wall->units) units.push_back(sub);
  }
}

void VirtualWallActor::Destory() {
  if (!workspace()) return;
  Actor::Destory();
  wallActors.clear();
  walls.clear();
}

Unit* VirtualWallActor::GetNearestOne(const Unit& from) {
  // Equal keys are the normal case here and the first of equally near sub-units wins, so the
  // sort must be stable to give the same answer on every device.
  std::stable_sort(units.begin(), units.end(),
                   [](const UnitPtr& a, const UnitPtr& b) { return SortByAttackerCount(*a, *b) < 0; });
  m_PriorityList.clear();
  if (!units.empty()) {
    const int32_t first = units.front()->attackerCount;
    m_PriorityList.push_back(units.front());
    for (size_t i = 1; i < units.size() && units[i]->attackerCount == first; ++i) m_PriorityList.push_back(units[i]);
  }
  if (Unit* t = m_PriorityList.empty() ? nullptr : GetAttackTarget(m_PriorityList, from)) return t;
  return GetAttackTarget(units, from);
}

}  // namespace Quarrin
