/*
 * Builds a running battle from a set-up record, which the new manager takes over. BeginBattle
 * first creates the squads, then sorts them by index, then finishes the steps that need all of
 * them in place: avoidance, walls, base attributes, statistics and the battle's own tree. The
 * Create methods each build one kind of squad, fill it from its record and register it with the
 * manager. Bad input ends the set-up with a SetupError. Recorded skill casts are queued last,
 * because they look heroes up in the finished camp lists.
 */
#include "battle_sim/battle/logic_main.h"

#include <algorithm>
#include <cassert>
#include <map>

#include "battle_sim/battle/ports.h"

namespace Quarrin {

std::unique_ptr<BattleManager> LogicMain::BeginBattle(std::unique_ptr<BattleInfo> infoPtr) {
  if (!infoPtr) throw SetupError("no set-up record");
  // The workspace is read out before infoPtr is given away in the constructor call. The record
  // then holds null, and the Create methods ask the manager for the workspace.
  TreeWorkspace* workspace = infoPtr->workspace;
  infoPtr->workspace = nullptr;
  auto manager = std::make_unique<BattleManager>(std::move(infoPtr), workspace);
  BattleInfo& info = *manager->battleInfo;

  for (HeroData& d : info.heros) CreateHero(*manager, d);
  for (ArmyGroupData& d : info.armyGroups) CreateArmyGroup(*manager, d);
  if (info.wallArmies) {
    for (ArmyGroupData& d : *info.wallArmies) CreateWall(*manager, d);
  }
  if (info.wallStationArmies) {
    for (ArmyGroupData& d : *info.wallStationArmies) CreateWallStation(*manager, d);
  }

  SortActorsByIndex(manager->actors);
  for (const ActorPtr& a : manager->actors) {
    a->CalcIsFirstRow();
    // Air squads skip InitRVO: a flying unit's move agent heads straight for targetPos and does
    // not follow a simulator.
    if (a->isAirForce) {
      for (const UnitPtr& u : a->units) u->y = Unit::LAND_HEIGHT;
    } else {
      a->InitRVO();
    }
  }
  // Order matters beyond tidiness: the nearest searches keep the first of equally distant
  // candidates, so list order decides ties.
  SortActorsByIndex(manager->atkActors);
  SortActorsByIndex(manager->defActors);
  // Sorting changes neither a list's address nor its size, so NearestIndex can notice the new
  // order only through the squad version.
  manager->SquadsChanged();
  SortActorsByIndex(manager->wallActors);
  SortActorsByIndex(manager->wallStationActors);
  SortUnitsByIndex(manager->logicUnits);
  SortUnitsByIndex(manager->units);

  for (const ActorPtr& w : manager->wallActors) {
    auto& wall = static_cast<WallActor&>(*w);
    CreateVirtualWall(wall);
    manager->virtualWallActor->AddWallActor(wall);
  }
  // Runs after all squads exist because it derives values from armyType, which CreateTurret
  // overwrites.
  for (const UnitPtr& u : manager->logicUnits) InitBaseAttribute(*u);

  manager->statistics = std::make_shared<Statistics>(*manager, manager->battleInfo);
  // A manager tree that does not load is not reported: the battle then never ends by itself.
  manager->LoadTree("BattleManager");
  manager->SetCurrentTree("BattleManager");
  if (manager->IsManualBattle() && info.isPlayBack) ReadSkillCastInfo(*manager, info);
  return manager;
}

void LogicMain::CreateHero(BattleManager& manager, HeroData& data) {
  if (!data.unit) throw SetupError("hero squad " + std::to_string(data.id) + " has no unit");
  // A hero squad holds exactly one unit. HeroesByConfigID relies on this when it looks only at the
  // front unit.
  auto squad = std::make_shared<Hero>(UnitList{data.unit}, &manager, manager.workspace());
  squad->isHero = true;
  squad->index = data.index;
  squad->InitData(data);
  manager.AddActor(squad);
  // Assigning through the base reference copies just the plunder amounts and leaves the rest of
  // the unit alone.
  static_cast<PlunderAmounts&>(*data.unit) = data;
  if (!squad->LoadTree(data.ai)) throw SetupError("无法加载英雄的行为" + data.ai);
  squad->SetCurrentTree(data.ai);
  if (data.hpBar) data.hpBar->SetActor(squad.get());
}

void LogicMain::CreateArmyGroup(BattleManager& manager, ArmyGroupData& data) {
  UnitList list = data.GetUnits();
  // Checked before the list is moved into the squad, since the loop over squad->units below
  // dereferences each unit.
  for (const UnitPtr& u : list) {
    if (!u) throw SetupError("squad " + std::to_string(data.id) + " has a record without unit");
  }
  ActorPtr squad = CreateActor(manager, data.aiType, std::move(list));
  squad->index = data.index;
  squad->InitArmyData(data);
  manager.AddActor(squad);
  for (const UnitPtr& u : squad->units) static_cast<PlunderAmounts&>(*u) = data;
  if (!squad->LoadTree(data.ai)) {
    throw SetupError("无法加载部队的行为 " + std::string(EnumName(data.aiType)) + " " + data.ai + " " +
                     std::to_string(data.id));
  }
  squad->SetCurrentTree(data.ai);
  if (data.hpBar) data.hpBar->SetActor(squad.get());
}

// The AI type picks the squad class. An unlisted type throws, so the returned pointer is never
// null.
ActorPtr LogicMain::CreateActor(BattleManager& manager, AIType aiType, UnitList list) {
  ActorPtr squad;
  switch (aiType) {
    case AIType::AirForce:
      squad = std::make_shared<AirForce>(std::move(list), &manager, manager.workspace());
      break;
    case AIType::Shooter:
      squad = std::make_shared<Shooter>(std::move(list), &manager, manager.workspace());
      break;
    case AIType::Figher:
      squad = std::make_shared<Fighter>(std::move(list), &manager, manager.workspace());
      break;
    default:
      throw SetupError("unknown AI type " + std::to_string(static_cast<int32_t>(aiType)));
  }
  squad->aiType = aiType;
  return squad;
}

void LogicMain::CreateWall(BattleManager& manager, ArmyGroupData& data) {
  auto wall = std::make_shared<WallActor>(data.GetUnits(), &manager, manager.workspace());
  wall->index = data.index;
  wall->InitArmyData(data);
  // Only the first record becomes the wall's own data; CreateVirtualWall later takes wallHitPos
  // from it.
  if (!data.datas.empty()) wall->data = data.datas.front();
  manager.AddWallActor(wall);
  if (data.turretGroups) CreateTurret(manager, *data.turretGroups);
}

void LogicMain::CreateWallStation(BattleManager& manager, ArmyGroupData& data) {
  auto station = std::make_shared<WallStationActor>(data.GetUnits(), &manager, manager.workspace());
  station->index = data.index;
  station->InitArmyData(data);
  manager.AddStationActor(station);
  // Stations load no tree by name here, unlike heroes and army groups; their units' behaviour is
  // started once the station is registered.
  station->BeginUnitBehavior();
  if (data.hpBar) data.hpBar->SetActor(station.get());
}

void LogicMain::CreateTurret(BattleManager& manager, std::vector<TurretGroupData>& groups) {
  for (TurretGroupData& g : groups) {
    UnitList list = g.GetUnits();
    // Set before InitBaseAttribute reads it. A turret not led by a hero then gets the Shooter
    // attack type, yet isLongRangeAtk stays false, as that flag accepts only Shooter and Master.
    for (const UnitPtr& u : list) u->armyType = ArmyType::Turret;
    auto station = std::make_shared<WallStationActor>(std::move(list), &manager, manager.workspace());
    station->index = g.index;
    station->InitTurretGroupData(g);
    manager.AddStationActor(station);
    station->BeginUnitBehavior();
    if (g.hpBar) g.hpBar->SetActor(station.get());
  }
}

void LogicMain::CreateVirtualWall(WallActor& wall) {
  if (wall.units.empty()) return;
  if (auto* unit = dynamic_cast<WallUnit*>(wall.units.front().get())) unit->InitVirtualUnits(wall.data.wallHitPos.get());
}

void LogicMain::InitBaseAttribute(Unit& unit) {
  // A second run would add the radius again.
  assert(!unit.baseAttributeReady && "InitBaseAttribute runs once per unit");
  // The assert disappears in builds with NDEBUG, so this test keeps a second call from changing
  // the range there.
  if (unit.baseAttributeReady) return;
  unit.baseAttributeReady = true;
  // Range is measured from the unit's centre from here on. With range 5 and radius 1 it becomes 6,
  // its square 36, and baseAttackRange below also stores 6, radius included.
  unit.attackRange = unit.attackRange + unit.radius;
  unit.attackRangeSquare = unit.attackRange * unit.attackRange;
  UnitAttribute& a = *unit.attribute;
  a.baseHp = unit.hp;
  a.baseSpd = unit.speed;
  a.baseDefense = unit.defense;
  a.baseAttack = unit.attack;
  a.baseAdTakeCure = unit.adTakeCure;
  a.baseAttackSpeed = unit.attackSpeed;
  a.baseAttackRange = unit.attackRange;
  a.baseCritical = unit.critical;
  a.baseDodge = unit.dodge;
  a.baseHit = unit.hit;
  a.baseSelfDrFactor = unit.selfDrFactor;
  a.baseTenacity = unit.tenacity;
  // The offset keeps stationed units apart from field units of the same army type: type 3 gives 3
  // in the field and 103 on a station.
  unit.subArmyType = static_cast<int32_t>(unit.armyType) + (unit.isStation ? 100 : 0);
  // Units led by a hero keep the attack type they already have.
  if (!(unit.leader && unit.leader->isHero)) {
    switch (unit.armyType) {
      case ArmyType::Fighter:
      case ArmyType::Rider:
      case ArmyType::Summon:
        unit.atkType = UnitAtkType::Fighter;
        break;
      default:
        unit.atkType = UnitAtkType::Shooter;
        break;
    }
  }
  unit.isLongRangeAtk = unit.armyType == ArmyType::Shooter || unit.armyType == ArmyType::Master;
}

std::map<int32_t, HeroUnit*> LogicMain::HeroesByConfigID(const BattleManager& manager) {
  std::map<int32_t, HeroUnit*> heroes;
  for (const ActorList* list : {&manager.atkActors, &manager.defActors}) {
    for (const ActorPtr& a : *list) {
      if (!a->isHero || a->units.empty()) continue;
      auto* hero = dynamic_cast<HeroUnit*>(a->units.front().get());
      if (!hero) continue;
      // Records name a hero by config id alone, so the same id twice, even in opposite camps,
      // would leave a cast without a clear owner.
      if (!heroes.emplace(hero->configID, hero).second) {
        throw SetupError("two heroes with config id " + std::to_string(hero->configID));
      }
    }
  }
  return heroes;
}

void LogicMain::ReadSkillCastInfo(BattleManager& manager, const BattleInfo& info) {
  // With nothing recorded the hero map is not built, so duplicate config ids raise no error in
  // that case.
  if (info.rageSkillCastInfos.empty()) return;
  const std::map<int32_t, HeroUnit*> heroes = HeroesByConfigID(manager);
  // Records are in firing order and casts of one frame fire last queued first: queued from the
  // last record back, they fire in the recorded order.
  for (auto record = info.rageSkillCastInfos.rbegin(); record != info.rageSkillCastInfos.rend(); ++record) {
    // Records A then B of one frame are queued as B then A, and A, queued last, fires first.
    auto it = heroes.find(record->heroID);
    if (it == heroes.end()) throw SetupError("recorded hero " + std::to_string(record->heroID) + " is not on the field");
    RageSkillCastInfo cast;
    cast.hero = it->second;
    cast.frame = record->frame;
    cast.isIgnoreHaveTargets = record->isIgnoreHaveTargets;
    manager.AddSkillCastInfo(cast);
  }
}

}  // namespace Quarrin
