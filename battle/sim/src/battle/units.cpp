#include <algorithm>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/unit.h"

namespace Quarrin {

void SortUnitsByIndex(UnitList& list) {
  std::stable_sort(list.begin(), list.end(), [](const UnitPtr& a, const UnitPtr& b) { return a->index < b->index; });
}

void SortActorsByIndex(ActorList& list) {
  std::stable_sort(list.begin(), list.end(), [](const ActorPtr& a, const ActorPtr& b) { return a->index < b->index; });
}

const Fix Unit::LAND_HEIGHT = Fix::FromFraction(6, 10);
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
    u->actor = this;
    if (battle) {
      u->pf = battle->pf;
      u->h = battle->h;
      battle->AddLogicUnit(u);
    }
    u->SetActive(unitsActive);
    u->manager = battle;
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
  Avoidance& sim = isHero ? *manager->heroRVO : *manager->armyRVO;
  for (const UnitPtr& u : units) {
    if (u->isStation) continue;
    u->y = Unit::LAND_HEIGHT;
    u->rvoID = ++manager->rvoID;
    sim.AddAgent(u->rvoID, u->pos, u->unitSpace, u->radius, u->speed);
  }
}

void Actor::BeginUnitBehavior() {
  if (!manager) return;
  for (const UnitPtr& u : units) manager->AddUnit(u);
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

void UnitCollisionDetection::Detect(const UnitList& list) {
  (void)m_area;
  for (const UnitPtr& u : list) {
    if (u->isRushing) return;
  }
  m_manager.checkRush = false;
}

}  // namespace Quarrin
