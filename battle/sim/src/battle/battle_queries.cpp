// The questions that need the whole field: units in range, the nearest enemy squad or unit, the
// largest squad, the weakest hero, and the siege fallbacks (wall stations, then the wall) for
// attackers whose enemy troops are gone. Lists are walked in stored order; a nearer, larger or
// lower candidate replaces the best only when strictly so, so the first of equals wins.
#include <algorithm>
#include <limits>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle/helper.h"
#include "battle/script_calls.h"
#include "battle_sim/battle/unit.h"
#include "nearest.h"
#include "nearest_index.h"

namespace Quarrin {

namespace {

using nearest::kFar;

// The unit's radius extends the range, and squares are compared to avoid a root. Range 5 and
// radius 1 reach a centre exactly 6 away, as 36 >= 36.
bool InRange(const Unit& u, Vector2 point, Fix range) {
  const Fix r = range + u.radius;
  return r * r >= Vector2::SqrMagnitude(point - u.pos);
}

// The squad's unit nearest to the point, living or not.
Unit* NearestUnit(const Actor& squad, Vector2 from) { return nearest::OfUnits(squad.units, from, nearest::Any); }

template <class Pred>
Actor* NearestActor(const ActorList& list, Vector2 from, Pred keep) {
  return nearest::Squad(list, from, keep);
}

template <class Pred>
Actor* LargestActor(const ActorList& list, Pred keep) {
  Actor* best = nullptr;
  // Starts below zero so that even a squad with an empty unit list can be chosen. The size counts
  // listed units without asking whether they live.
  int64_t most = std::numeric_limits<int32_t>::min();
  for (const ActorPtr& a : list) {
    if (!keep(*a)) continue;
    const auto n = static_cast<int64_t>(a->units.size());
    if (n > most) {
      best = a.get();
      most = n;
    }
  }
  return best;
}

using nearest::AnyActor;

}  // namespace

// Appends the living units in range to `targets` without clearing it, so several calls can build
// up one list.
void BattleManager::FindActorsUnitsInRange(const ActorList& list, Fix range, Vector2 point, TargetList& targets) {
  for (const ActorPtr& a : list) {
    for (const UnitPtr& u : a->units) {
      if (u->isAlive && InRange(*u, point, range)) targets.push_back(u.get());
    }
  }
}

// `camp` is the side being searched, not the side asking. For defenders in a siege, walls and then
// wall stations follow the ordinary squads, because neither is entered in a camp list.
void BattleManager::FindTargetsByRange(Camp camp, Vector2 point, Fix range, TargetList& targets) const {
  FindActorsUnitsInRange(GetActorsByCamp(camp), range, point, targets);
  if (camp != Camp::Defender || subBattleType != SubBattleType::Siege) return;
  // Walls: in range when any of their sub-units is.
  if (virtualWallActor) {
    for (WallUnit* wall : virtualWallActor->walls) {
      if (wall->IsInRange(point, range + wall->radius)) targets.push_back(wall);
    }
  }
  FindActorsUnitsInRange(wallStationActors, range, point, targets);
}

// Collects living units around the main target, leaving out that target itself. `n` limits the
// total size of `targets`, not the number added: with n = 3 and one entry already present, two
// more are taken. Zero or a negative `n` means no limit.
void BattleManager::FindSecondaryTargetsByRange(Fix range, TargetList& targets, const Unit& mainTarget,
                                                int32_t n) const {
  for (const ActorList* list : {&GetActorsByCamp(mainTarget.camp), &wallStationActors}) {
    for (const ActorPtr& a : *list) {
      for (const UnitPtr& u : a->units) {
        if (u.get() == &mainTarget || !u->isAlive || !InRange(*u, mainTarget.pos, range)) continue;
        targets.push_back(u.get());
        if (n > 0 && targets.size() == static_cast<size_t>(n)) return;
      }
    }
  }
}

// Measures between squad centres, not units. Without `findAir`, air squads and squads whose units
// all fly are passed over.
Actor* BattleManager::FindNearestActor(const Actor& from, const ActorList& list, bool findAir) const {
  Actor* best = nullptr;
  Fix bestDistance = kFar;
  const Vector2 origin = from.Center();
  for (const ActorPtr& a : list) {
    if (!a->isAlive || (!findAir && (a->isAirForce || a->IsAllFlying()))) continue;
    const Fix d = Vector2::SqrMagnitude(a->Center() - origin);
    // Asked only of a strictly nearer squad.
    if (d < bestDistance && a->CanAttack()) {
      best = a.get();
      bestDistance = d;
    }
  }
  return best;
}

// Long-range squads may pick flyers. In a siege, attackers left without an enemy squad turn to the
// wall, and shooters try the wall stations before it. Others get null.
Actor* BattleManager::FindNearestEnemy(const Actor& actor) {
  if (Actor* a = FindNearestActor(actor, GetEnemyActors(actor.camp), actor.isLongRangeAtk)) return a;
  if (subBattleType != SubBattleType::Siege || actor.camp != Camp::Attacker) return nullptr;
  if (actor.aiType == AIType::Shooter) {
    if (Actor* a = FindNearestActor(actor, wallStationActors, false)) return a;
  }
  return virtualWallActor.get();
}

Actor* BattleManager::FindNearest3Column(const Actor& actor) const {
  return NearestActor(GetEnemyActors(actor.camp), actor.Center(), [&](const Actor& a) {
    // Widened to 64 bits so the subtraction cannot overflow. For column 4, squads in columns 3, 4
    // and 5 qualify.
    const int64_t d = int64_t{a.column} - actor.column;
    return d >= -1 && d <= 1;
  });
}

Actor* BattleManager::FindSameColumnEnemy(const Actor& actor) const {
  return NearestActor(GetEnemyActors(actor.camp), actor.Center(),
                      [&](const Actor& a) { return a.column == actor.column; });
}

namespace {

// For heroes the attack type alone decides, and fighters skip flyers. Other units can reach flyers
// if they belong to an air squad or attack at long range; a unit without a leader is judged by its
// range flag alone.
bool SkipsFlyers(const Unit& from) {
  const Actor* own = from.leader;
  if (own && own->isHero) return from.atkType == UnitAtkType::Fighter;
  return !((own && own->isAirForce) || from.isLongRangeAtk);
}

}  // namespace

Unit* BattleManager::GetNearestSingleTarget(const Unit& from, const ActorList& list) const {
  // The list is recognised by its address, so pass the member list itself: a copy, or
  // wallStationActors, gets -1 and is scanned.
  const int part = &list == &atkActors ? 0 : &list == &defActors ? 1 : -1;
  if (part >= 0) {
    bool answered = false;
    Unit* u = m_nearest->Nearest(part, list, m_squadVersion, battleArea, from.pos, SkipsFlyers(from), answered);
    // `answered` is tested rather than `u`, because null can be a valid answer meaning no target.
    // The index and the scan have to agree on the result, ties included, or battles would depend
    // on which of them replied.
    if (answered) return u;
  }
  return ScanNearestSingleTarget(from, list);
}

void BattleManager::SquadUnitLeft(Unit& unit) { m_nearest->Forget(unit.pos); }

uint64_t BattleManager::NearestIndexAnswers() const { return m_nearest->answered(); }

// The plain search behind GetNearestSingleTarget, used when the index does not cover the list or
// declines to answer.
Unit* BattleManager::ScanNearestSingleTarget(const Unit& from, const ActorList& list) const {
  const bool skipFlyers = SkipsFlyers(from);
  Unit* best = nullptr;
  Fix bestDistance = kFar;
  const Vector2 at = from.pos;
  for (const ActorPtr& a : list) {
    // The squad's nearest living unit, the first of equals; whether the squad flies is asked
    // only of a squad that would win, since asking reads every unit's attributes.
    Unit* near = nullptr;
    // Starting from the best distance so far means a squad yields a candidate only when strictly
    // nearer. With a best of 25, units at 30 and 25 give none, and IsAllFlying is not asked.
    Fix nearDistance = bestDistance;
    for (const UnitPtr& u : a->units) {
      if (!u->isAlive) continue;
      const Fix d = Vector2::SqrMagnitude(u->pos - at);
      if (d < nearDistance) {
        near = u.get();
        nearDistance = d;
      }
    }
    if (near && !(skipFlyers && a->IsAllFlying())) {
      best = near;
      bestDistance = nearDistance;
    }
  }
  return best;
}

// Tries ordinary enemies first; only siege attackers go on to the stations and the wall. Null
// means nothing was left to attack.
Unit* BattleManager::FindSingeTarget(Unit& from) {
  if (Unit* u = GetNearestSingleTarget(from, GetEnemyActors(from.camp))) return u;
  if (subBattleType != SubBattleType::Siege || from.camp != Camp::Attacker) return nullptr;
  const Actor* own = from.leader;
  const bool heroShooter = own && own->isHero && from.atkType == UnitAtkType::Shooter;
  if ((own && own->aiType == AIType::Shooter && !own->isHero) || heroShooter) {
    // A lasting change to the asking unit, made before the stations are searched and therefore
    // kept even when the search ends at the wall. Shooters that are not heroes keep their setting.
    if (heroShooter) from.findFullPath = true;
    if (Unit* u = GetNearestSingleTarget(from, wallStationActors)) return u;
  }
  return virtualWallActor ? virtualWallActor->GetNearestOne(from) : nullptr;
}

// Picks the nearest squad of the type first and tests only that squad's nearest unit, so the
// result is null when this unit is out of range, even if another squad has one within it.
Unit* BattleManager::FindATargetInAtkRangeByArmyType(ArmyType armyType, const Unit& from, Fix range) const {
  const auto ofType = [&](const Actor& a) { return a.armyType == armyType; };
  Actor* squad = NearestActor(GetEnemyActors(from.camp), from.pos, ofType);
  if (!squad && subBattleType == SubBattleType::Siege && from.camp == Camp::Attacker) {
    squad = NearestActor(wallStationActors, from.pos, ofType);
  }
  if (!squad) return nullptr;
  Unit* u = NearestUnit(*squad, from.pos);
  return u && Helper::IsUnitInRange(from.pos, *u, range + u->radius) ? u : nullptr;
}

// Has neither the range test nor the station fallback of FindATargetInAtkRangeByArmyType.
Unit* BattleManager::FindTagetByType(ArmyType armyType, const Unit& from) const {
  Actor* squad =
      NearestActor(GetEnemyActors(from.camp), from.pos, [&](const Actor& a) { return a.armyType == armyType; });
  return squad ? NearestUnit(*squad, from.pos) : nullptr;
}

// Returns the unit nearest to the centre of the largest squad. The siege fallback applies only
// when the camp has no squads listed at all; stations then come before the wall.
Unit* BattleManager::FindMaximumGroup(Camp camp) const {
  const ActorList& list = GetActorsByCamp(camp);
  Actor* squad = nullptr;
  if (!list.empty()) {
    squad = LargestActor(list, AnyActor);
  } else if (subBattleType == SubBattleType::Siege) {
    squad = wallStationActors.empty() ? virtualWallActor.get() : LargestActor(wallStationActors, AnyActor);
  }
  return squad ? NearestUnit(*squad, squad->Center()) : nullptr;
}

// Without a squad of this type the answer is null; walls and stations are not considered here.
Unit* BattleManager::FindMaximumGroup(Camp camp, ArmyType armyType) const {
  Actor* squad = LargestActor(GetActorsByCamp(camp), [&](const Actor& a) { return a.armyType == armyType; });
  return squad ? NearestUnit(*squad, squad->Center()) : nullptr;
}

// Compares absolute hp, not a share of the maximum: 300 of 3000 wins over 400 of 400. Null when no
// hero lives.
Unit* BattleManager::FindHpLowestHero(Camp camp) const {
  Unit* best = nullptr;
  int32_t lowest = std::numeric_limits<int32_t>::max();
  for (const ActorPtr& a : GetActorsByCamp(camp)) {
    if (!a->isHero) continue;
    for (const UnitPtr& u : a->units) {
      if (u->isAlive && u->hp < lowest) {
        best = u.get();
        lowest = u->hp;
      }
    }
  }
  return best;
}

// The order of heroTypes outranks the order of squads: with types 3, 1 and enemy heroes of types
// 1, 3, the hero of type 3 is returned. If none matches, the ordinary target search decides.
Unit* BattleManager::FindHeroByTypePriority(const std::vector<int32_t>& heroTypes, Unit& from) {
  std::vector<HeroUnit*> heroes;
  for (const ActorPtr& a : GetEnemyActors(from.camp)) {
    // A hero squad is represented by its first unit, so it is skipped when that unit is dead.
    if (!a->isHero || a->units.empty() || !a->units.front()->isAlive) continue;
    if (auto* hero = dynamic_cast<HeroUnit*>(a->units.front().get())) heroes.push_back(hero);
  }
  for (int32_t type : heroTypes) {
    for (HeroUnit* hero : heroes) {
      if (hero->heroType == type) return hero;
    }
  }
  return FindSingeTarget(from);
}

// The first unit's phyleType stands for the whole squad, and squads without units are left out.
ActorList BattleManager::FindActorsByPhyle(Camp camp, int32_t phyle) const {
  ActorList out;
  for (const ActorPtr& a : GetActorsByCamp(camp)) {
    if (!a->units.empty() && a->units.front()->phyleType == phyle) out.push_back(a);
  }
  return out;
}

// Returns a reference to a list that the next call rebuilds, so don't hold it across calls. In a
// siege battle with no wall standing, every wall is given its second life and the full list is
// returned; other battles get an empty list.
const ActorList& BattleManager::GetAliveWallActors() {
  m_AliveWallActors.clear();
  for (const ActorPtr& w : wallActors) {
    if (!w->IsDieOff()) m_AliveWallActors.push_back(w);
  }
  if (m_AliveWallActors.empty() && battleType == BattleType::Siege) {
    for (const ActorPtr& w : wallActors) w->SetSecoundLife();
    return wallActors;
  }
  return m_AliveWallActors;
}

// The first wall with the lowest attackCount wins, which spreads attackers when the counts are
// kept current. An empty list gives null.
Actor* BattleManager::GetMinAttackerWall(const ActorList& list) {
  Actor* best = nullptr;
  int32_t lowest = std::numeric_limits<int32_t>::max();
  for (const ActorPtr& a : list) {
    if (a->attackCount < lowest) {
      best = a.get();
      lowest = a->attackCount;
    }
  }
  return best;
}

bool BattleManager::HasAirforce(Camp camp) const {
  const ActorList& list = GetActorsByCamp(camp);
  return std::any_of(list.begin(), list.end(), [](const ActorPtr& a) { return a->aiType == AIType::AirForce; });
}

int32_t BattleManager::SortActorsByUnitNum(const Actor& a, const Actor& b) {
  const size_t x = a.units.size(), y = b.units.size();
  // Compares instead of subtracting, as the sizes are unsigned and 2 - 3 would wrap.
  return x < y ? -1 : (x > y ? 1 : 0);
}

void BattleManager::RandomSortUnits(UnitList& list) {
  const auto n = static_cast<int32_t>(list.size());
  // Each position swaps with one drawn from the whole list; always n draws, in this order.
  for (int32_t i = 0; i < n; ++i) {
    // Drawn from the battle's seeded generator, so one draw more or less here would shift every
    // later random result of the battle.
    const int32_t j = random->Next(0, n);
    std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
  }
}

// Takes from all logic units, whatever their camp. With 50 units, n = 60 uses no draw, n = 1 uses
// one and n = 5 uses 50 for the shuffle; the cases are not interchangeable, since the later random
// sequence depends on that number.
void BattleManager::FindRandomTargets(TargetList& targets, int32_t n) {
  const auto m = static_cast<int32_t>(logicUnits.size());
  if (n >= m) {
    for (const UnitPtr& u : logicUnits) targets.push_back(u.get());
  } else if (n == 1) {
    targets.push_back(logicUnits[static_cast<size_t>(random->Next(0, m))].get());
  } else {
    // The new order stays: units are then stepped in it until the list is next sorted.
    RandomSortUnits(logicUnits);
    for (int32_t i = 0; i < n; ++i) targets.push_back(logicUnits[static_cast<size_t>(i)].get());
  }
}

// The query runs inside LogicUpdate, where RunAll works through the queue. The thread that drives
// LogicUpdate must therefore not wait on the future, or it would block the very step that answers
// it.
std::future<Unit*> BattleManager::RequestMaximumGroup(Camp camp) {
  return m_scriptCalls->Ask<Unit*>([camp](BattleManager& battle) { return battle.FindMaximumGroup(camp); });
}

// The types are moved into the queued call, which then owns them, but `from` stays a plain pointer
// and must remain valid until the call runs. A null `from` yields null.
std::future<Unit*> BattleManager::RequestHeroByTypePriority(std::vector<int32_t> heroTypes, Unit* from) {
  return m_scriptCalls->Ask<Unit*>([types = std::move(heroTypes), from](BattleManager& battle) -> Unit* {
    return from ? battle.FindHeroByTypePriority(types, *from) : nullptr;
  });
}

}  // namespace Quarrin
