/*
 * Runs one squad of a battle. Adopting a unit list makes the squad its units' leader, hands them
 * the manager's path finder and registers them with the manager; RemoveUnit undoes this one unit
 * at a time and ends the squad with the last. The squad's target is another squad, and the unit
 * searches then pick one unit inside it by distance or by attacker count. Squad searches measure
 * from m_Center, which is only as fresh as the last UpdateInfo. Tree steps such as RuleMove answer
 * Running until their movement is done.
 */
#include "battle_sim/battle/actor.h"

#include <algorithm>

#include "battle_sim/battle/battle_manager.h"
#include "battle/helper.h"
#include "battle_sim/prefetch.h"
#include "battle_sim/battle/move_agent.h"
#include "battle_sim/battle/unit.h"
#include "nearest.h"

namespace Quarrin {

namespace {

bool Attackable(const Unit& u) { return u.IsAlive(); }

}  // namespace

const Fix Actor::DEFAULT_SUMMON_DELAY = Fix::FromInt(2);

Actor::Actor(UnitList units_, BattleManager* manager_, TreeWorkspace* workspace) : TreeAgent(workspace) {
  Init(std::move(units_), manager_, true);
}

// Swaps the list and nothing else: leader, path finder, hp and the manager's unit registration
// stay as they are, unlike in AdoptUnits.
void Actor::SetSummonUnits(UnitList newUnits) {
  if (manager) manager->SquadsChanged();
  units = std::move(newUnits);
  SortUnitsByIndex(units);
}

void Actor::AdoptUnits(UnitList newUnits, BattleManager* battle) {
  // The manager held so far is told before the pointer changes; the new one is told once the
  // sorted list is in place.
  if (manager) manager->SquadsChanged();
  units = std::move(newUnits);
  SortUnitsByIndex(units);
  manager = battle;
  if (manager) manager->SquadsChanged();
  for (const UnitPtr& u : units) AdoptUnit(u);
}

void Actor::AdoptUnit(const UnitPtr& u) {
  armyType = u->armyType;  // the last unit's kind wins
  u->leader = this;
  if (manager) {
    u->pf = manager->pf;
    u->h = manager->h;
    manager->AddLogicUnit(u);
  }
  // Adds to whatever total the squad already had; UpdateInfo later replaces it with a fresh sum.
  totalHp += u->hp;
}

void Actor::Init(UnitList newUnits, BattleManager* battle, bool unitsActive) {
  AdoptUnits(std::move(newUnits), battle);
  for (const UnitPtr& u : units) {
    u->SetActive(unitsActive);
    u->SetManager(battle);
  }
  // Has to follow AdoptUnits, which sets armyType from the units. An empty list leaves the earlier
  // armyType in force.
  isLongRangeAtk = Helper::IsLongRangeAtk(armyType);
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
    // Stations get neither the land height nor an avoidance agent.
    if (u->isStation) continue;
    u->y = Unit::LAND_HEIGHT;
    if (u->mover) u->mover->AddRVOAgent();
  }
}

void Actor::BeginUnitBehavior() {
  if (!manager) return;
  for (const UnitPtr& u : units) manager->AddUnit(u);
}

void Actor::PrefetchSelf() const {
  // Separate members are named because the object can span several cache lines.
  Prefetch(this);
  Prefetch(&units);
  Prefetch(&totalHp);
  Prefetch(&m_Center);
}

void Actor::PrefetchList() const {
  if (units.empty()) return;
  Prefetch(units.data());
  Prefetch(&units.back());
}

void Actor::PrefetchUnits() const {
  // Reads the pointers that PrefetchList asks for, so it pays off only some time after that call.
  // Taking the address of pos does not itself load the unit.
  for (const UnitPtr& u : units) Prefetch(&u->pos);
}

void Actor::PrefetchTrees() const {
  PrefetchTreeState();
  for (const UnitPtr& u : units) Prefetch(u.get());
}

void Actor::UpdateInfo() {
  // An empty squad keeps its last centre and hp, which also avoids dividing by zero. Otherwise the
  // centre is the plain mean: units at (0, 0) and (4, 2) give (2, 1).
  if (units.empty()) return;
  Vector2 sum;
  int64_t hp = 0;  // a squad of large units would overflow 32 bits
  for (const UnitPtr& u : units) {
    sum = sum + u->pos;
    hp += u->hp;
  }
  m_Center = sum / Fix::FromInt(static_cast<int32_t>(units.size()));
  totalHp = hp;
}

void Actor::RemoveUnit(Unit& unit, Unit* attacker) {
  auto it = std::find_if(units.begin(), units.end(), [&](const UnitPtr& u) { return u.get() == &unit; });
  if (it == units.end()) return;
  // Holds a reference of its own, because erase drops the list's and the manager calls below still
  // need the unit.
  const UnitPtr keep = *it;
  units.erase(it);
  if (manager) manager->SquadUnitLeft(*keep);
  if (manager) {
    manager->RemoveLogicUnit(keep, true);
    manager->RemoveUnit(keep);
  }
  if (info && !isSummon) ++info->dieNum;
  // Everything below runs only when the last unit has gone, so KillEnemyAction rewards the kill
  // that empties the squad, not each single kill.
  if (!units.empty()) return;
  isAlive = false;
  SetActive(false);
  if (manager) {
    for (const ActorPtr& a : manager->actors) {
      if (a.get() == this) {
        manager->RemoveActor(a);
        // Stops at once, as the loop must not go on over a list that RemoveActor may have changed.
        break;
      }
    }
    manager->ArmyDie(*this);
    if (isHero) {
      const ActorList& enemies = *EnemyList();
      // Walking by index with a copied pointer keeps this outer loop valid and the squad alive
      // should a skill change the enemy list.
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

bool Actor::IsDieOff() const { return units.empty(); }

int32_t Actor::GetStar() const { return units.empty() ? 0 : units.front()->star; }

bool Actor::CanAttack() const {
  return std::any_of(units.begin(), units.end(), [](const UnitPtr& u) { return u->IsAlive(); });
}

// An empty squad answers true, since no unit contradicts it; CanAttack answers false for the same
// squad.
bool Actor::IsAllFlying() const {
  return std::all_of(units.begin(), units.end(), [](const UnitPtr& u) { return u->attribute->isFly; });
}

void Actor::Destory() {
  // Without a workspace there is nothing left to do. The units are cleaned up and the manager told
  // before the pointers to them are dropped.
  if (!workspace()) return;
  for (const UnitPtr& u : units) u->Cleanup();
  if (manager) manager->SquadsChanged();
  info = nullptr;
  hpBar = nullptr;
  manager = nullptr;
  units.clear();
  units.shrink_to_fit();
  DropWorkspace();
  target = nullptr;
}

BattlePhase Actor::GetBattlePhase() const { return manager ? manager->phase : BattlePhase::LandBattle; }

// Null only without a manager, so callers check for that. Any camp other than Attacker is given
// the attackers as its enemies.
const ActorList* Actor::EnemyList() const {
  if (!manager) return nullptr;
  return camp == Camp::Attacker ? &manager->defActors : &manager->atkActors;
}

// ---- targets ----

void Actor::SelectUnitTarget(Unit& unit) {
  if (!target) return;
  const int32_t max = GetTargetMaxAttackerCount();
  // The candidates: every unit when nobody is attacked yet; else those below the highest
  // count, or, when there are none, those at it. Walked in place, without lists (this runs
  // for every unit that comes in reach).
  const bool anyBelow =
      max != 0 && std::any_of(target->units.begin(), target->units.end(),
                              [max](const UnitPtr& u) { return u->attackerCount != max; });
  // Since max is the highest count, "not max" means "below max". Counts 2, 2, 1 leave only the
  // third unit; counts 2, 2 leave both; counts 0, 0 leave both.
  const auto candidate = [max, anyBelow](const Unit& u) {
    return max == 0 || (anyBelow ? u.attackerCount != max : u.attackerCount == max);
  };
  Unit* best = nullptr;
  Fix bestDistance;
  for (const UnitPtr& u : target->units) {
    if (!candidate(*u)) continue;
    const Fix d = Vector2::SqrMagnitude(u->pos - unit.pos);
    // The strict comparison gives a tie to the earlier unit in the list, so the choice depends on
    // the list order being stable.
    if (!best || d < bestDistance) {
      best = u.get();
      bestDistance = d;
    }
  }
  // Reached only when the target squad has no units, because a squad with units has at least one
  // candidate.
  if (!best) {
    unit.target = nullptr;
    return;
  }
  unit.target = best;
  // Counted immediately, so the next unit choosing in the same RuleMove pass already sees this
  // attacker and the squad spreads out.
  best->IncAttackerCount();
}

Unit* Actor::FindSingleTarget(Unit& unit) {
  // A squad target is kept until it has no units left, even if a nearer squad turns up meanwhile.
  if (!target || target->IsDieOff()) target = FindNearestEnemy();
  if (!target || target->units.empty()) return nullptr;
  return nearest::OfUnits(target->units, unit.pos, Attackable);
}

Actor* Actor::FindNearestEnemy() const { return manager ? manager->FindNearestEnemy(*this) : nullptr; }

Actor* Actor::FindNearestTarget(ArmyType excludeType) const {
  const ActorList* enemies = EnemyList();
  return enemies ? nearest::Squad(*enemies, m_Center, [&](const Actor& a) { return a.armyType != excludeType; })
                 : nullptr;
}

Actor* Actor::FindNearestTargetOnlyType(ArmyType type) const {
  const ActorList* enemies = EnemyList();
  return enemies ? nearest::Squad(*enemies, m_Center, [&](const Actor& a) { return a.armyType == type; }) : nullptr;
}

Unit* Actor::FindNearestUnit(const Unit& from, const Actor& actor) { return nearest::OfUnits(actor.units, from.pos, nearest::Any); }

Unit* Actor::FindNoneShooterTarget(const Unit& from) {
  // Only a target of the wrong kind is dropped; a fitting one is kept without a new distance
  // check. FindShooterTarget works the same way with the test reversed.
  if (target && target->armyType == ArmyType::Shooter) target = nullptr;
  if (!target) target = FindNearestTarget(ArmyType::Shooter);
  return target ? FindNearestUnit(from, *target) : nullptr;
}

Unit* Actor::FindShooterTarget(const Unit& from) {
  if (target && target->armyType != ArmyType::Shooter) target = nullptr;
  if (!target) target = FindNearestTargetOnlyType(ArmyType::Shooter);
  return target ? FindNearestUnit(from, *target) : nullptr;
}

Actor* Actor::FindStationTarget() const {
  return manager ? nearest::Squad(manager->wallStationActors, m_Center, nearest::AnyActor) : nullptr;
}

Unit* Actor::FindStationTarget(const Unit& from) {
  // Any target already set is kept, whatever its kind, so a squad must have its target cleared
  // before it turns to the stations.
  if (!target) target = FindStationTarget();
  return target ? FindNearestUnit(from, *target) : nullptr;
}

Unit* Actor::GetNearestOne(const Unit& from) {
  Unit* best = nearest::OfUnits(units, from.pos, Attackable);
  // The caller gets what GetAttackUnit of the nearest living unit names, which need not be that
  // unit itself.
  return best ? best->GetAttackUnit() : nullptr;
}

Unit* Actor::GetNearestUnitTarget(const Unit& unit) { return target ? target->GetNearestOne(unit) : nullptr; }

Unit* Actor::FindMinAttackerUnit() {
  if (units.empty()) return nullptr;
  Unit* best = units.front().get();
  for (const UnitPtr& u : units) {
    // Nothing can beat a count of zero, so the walk ends at the first one. Otherwise ties go to
    // the earlier unit: counts 3, 1, 1 pick the second.
    if (u->attackerCount == 0) {
      best = u.get();
      break;
    }
    if (u->attackerCount < best->attackerCount) best = u.get();
  }
  return best->GetAttackUnit();
}

Unit* Actor::GetMinAttackerTarget() { return target ? target->FindMinAttackerUnit() : nullptr; }

int32_t Actor::GetTargetMaxAttackerCount() const {
  int32_t max = 0;
  if (!target) return max;
  for (const UnitPtr& u : target->units) max = std::max(max, u->attackerCount);
  return max;
}

// ---- formation and movement ----

void Actor::CalcIsFirstRow() {
  isFirstRow = true;
  if (!manager) return;
  const bool attacker = camp == Camp::Attacker;
  const ActorList& side = attacker ? manager->atkActors : manager->defActors;
  // Attackers stand before a squad with a greater row; defenders mirror it.
  auto behind = [&](const Actor& other) { return attacker ? other.row > row : other.row < row; };
  auto before = [&](const Actor& other) { return attacker ? other.row < row : other.row > row; };
  bool anyBefore = false;
  for (const ActorPtr& other : side) {
    if (other.get() == this || !Helper::IsActorOverlapsAtColumn(*this, *other)) continue;
    if (behind(*other)) {
      isFirstRow = false;
      return;
    }
    if (before(*other)) anyBefore = true;
  }
  // With attackers in rows 1, 2 and 3 of overlapping columns, row 3 ends true, while rows 1 and 2
  // have already returned false on meeting a greater row. A squad with no overlapping squad in
  // another row ends false.
  isFirstRow = anyBefore;
}

TreeStatus Actor::IsTargetDieOff() const {
  // Success means the target is of no use: missing, empty, without a living unit or, below, out of
  // reach in the air.
  if (!target || target->IsDieOff() || !target->CanAttack()) return TreeStatus::Success;
  // Flyers reach flyers; only a ground melee squad cannot.
  if (!isLongRangeAtk && !isAirForce && target->IsAllFlying()) return TreeStatus::Success;
  return TreeStatus::Failure;
}

TreeStatus Actor::RuleMove() {
  if (!target || IsTargetDieOff() == TreeStatus::Success || !target->CanAttack()) return TreeStatus::Success;
  if (units.empty()) return TreeStatus::Success;
  UpdateInfo();
  target->UpdateInfo();
  // The first unit's range stands for the whole squad. It is squared, so the pair test below needs
  // no root.
  const Fix reach = units.front()->attackRangeSquare;
  for (const UnitPtr& own : units) {
    for (const UnitPtr& enemy : target->units) {
      if (Vector2::SqrMagnitude(enemy->pos - own->pos) > reach) continue;
      // One pair in reach halts the whole squad, and each unit then picks its own target, even
      // those still out of range.
      for (const UnitPtr& u : units) {
        u->LeaveLineMove();
        SelectUnitTarget(*u);
      }
      return TreeStatus::Success;
    }
  }
  // Every unit shifts by the same vector, which keeps the formation. With centres (0, 0) and (0,
  // 10) the offset is (0, -10), and a unit at (2, 0) heads for (2, 10).
  const Vector2 offset = m_Center - target->Center();
  for (const UnitPtr& u : units) {
    u->targetPos = u->pos - offset;
    u->SetDir(u->targetPos - u->pos);
    u->EnterLineMove();
  }
  return TreeStatus::Running;
}

void Actor::AverageDistribution() {
  if (!target) return;
  // The search is repeated for each unit, so it sees any attacker count that the previous
  // SetTarget changed.
  for (const UnitPtr& u : units) u->SetTarget(target->FindMinAttackerUnit());
}

void Actor::CalcLinearMotionPos() {
  if (units.empty()) return;
  const Fix seven = Fix::FromInt(7);
  Fix d = seven;
  const Fix range = units.front()->attackRange;
  // Kept as the battle server has it: a range just under 7 walks almost nothing.
  if (range < seven) d = seven - range;
  if (d < Fix::Zero) d = Fix::Zero;
  const Vector2 walk(Fix::Zero, camp == Camp::Attacker ? d : -d);
  for (const UnitPtr& u : units) u->LinearMotion(walk);
}

TreeStatus Actor::LinearMotion() {
  if (units.empty()) return TreeStatus::Success;
  // The first unit answers for the squad, as CalcLinearMotionPos gave all units the same walk.
  return units.front()->IsArriveMotionPos() ? TreeStatus::Success : TreeStatus::Running;
}

void Actor::StopBehavior() {
  for (const UnitPtr& u : units) {
    if (u->moving) u->StandAction();
  }
}

}  // namespace Quarrin
