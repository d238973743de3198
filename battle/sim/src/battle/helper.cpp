/*
 * Implements the battle's shared helpers, most of which only read the objects passed in. The
 * exception is ClacAngularVelocity, which writes a unit's rush bend and limits and also moves
 * enemy rectangles to their current positions. The range and facing tests build on each other: the
 * sector test checks distance first and then facing, and the front test is the facing test with a
 * fixed half angle.
 */
#include "battle/helper.h"

#include <string>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/math/mathf.h"
#include "battle_sim/math/rect.h"

namespace Quarrin {

const Fix Helper::TenPercent = Fix::FromFraction(1, 10);
const Fix Helper::OnePercent = Fix::FromFraction(1, 100);
const Fix Helper::Thousand = Fix::FromInt(1000);
const Fix Helper::LineLength = Fix::FromInt(300);

// Compares squares, which spares a square root; a unit exactly at the range counts as inside.
bool Helper::IsUnitInRange(const Vector2& from, const Unit& unit, Fix range) {
  return Vector2::SqrMagnitude(from - unit.pos) <= range * range;
}

bool Helper::FacingWithin(const Unit& from, const Unit& to, int32_t haflSectorAngle) {
  Vector2 v = to.pos - from.pos;
  v.Normalize();
  // Without a direction to compare, because both units share a position or the first has no
  // facing, the test passes.
  if (v == Vector2::Zero) return true;
  if (from.dir == Vector2::Zero) return true;
  const Fix a = Mathf::Atan2(v.y, v.x);
  const Fix b = Mathf::Atan2(from.dir.y, from.dir.x);
  // Not folded into -180..180: across the negative x axis the difference is near 360.
  const Fix deg = ((a - b) * 180) / Mathf::PI;
  return Mathf::Abs(deg) <= haflSectorAngle;
}

bool Helper::IsInSectorRange(const Unit& from, const Unit& to, Fix range, int32_t haflSectorAngle) {
  // The target's radius widens the range: with range 5 and radius 1, a centre 6 away still passes.
  if (!IsUnitInRange(from.pos, to, range + to.radius)) return false;
  return FacingWithin(from, to, haflSectorAngle);
}

bool Helper::IsInFront(const Unit& from, const Unit& to) { return FacingWithin(from, to, 90); }

int32_t Helper::Crosscheck(const std::vector<Vector2>& pol, Vector2 point) {
  const size_t n = pol.size();
  for (size_t j = 0; j < n; ++j) {
    const Vector2 A = pol[j];
    // The last point pairs with the first to close the polygon; in a triangle, j = 2 gives the
    // edge from point 2 to point 0.
    const Vector2 B = j + 1 < n ? pol[j + 1] : pol[0];
    const Fix c = Vector2::Cross(point, A, B);
    if (c > 0) return 0;
    if (c == 0) return 1;
  }
  return 2;
}

bool Helper::IsActorOverlapsAtColumn(const Actor& actor1, const Actor& actor2) {
  // Counted in 64 bits: column spans come from set-up records.
  const int64_t end1 = int64_t{actor1.column} + actor1.columnNum;
  const int64_t end2 = int64_t{actor2.column} + actor2.columnNum;
  for (int64_t c = actor1.column; c < end1; ++c) {
    if (actor2.column <= c && c <= end2) return true;
  }
  return false;
}

int32_t Helper::SortUnit(const Unit& unit1, const Unit& unit2) {
  // Compared rather than subtracted, so distant indexes cannot overflow.
  return unit1.index > unit2.index ? 1 : (unit1.index < unit2.index ? -1 : 0);
}

int32_t Helper::SortActor(const Actor& actor1, const Actor& actor2) {
  return actor1.index > actor2.index ? 1 : (actor1.index < actor2.index ? -1 : 0);
}

bool Helper::IsLongRangeAtk(ArmyType armyType) { return armyType == ArmyType::Shooter || armyType == ArmyType::Master; }

int32_t Helper::CalcSummonLevel(const Unit& performer) {
  const Fix half = performer.level / 2;
  // Half the level rounded down, but at least 1: level 7 gives 3, and level 1 gives 0, raised to
  // 1.
  return std::max(1, half.ToIntFloor());
}

bool Helper::IsMainCityBossBattleWin(const BattleManager& battleManager) {
  if (!battleManager.statistics || !battleManager.battleInfo) return true;
  for (const auto& group : battleManager.statistics->defGroup) {
    // Each hero group has to reach the minimum by itself, and damage equal to it is enough. Null
    // and non-hero groups are skipped, so a list without heroes counts as won.
    if (group && group->isHero && group->damage < battleManager.battleInfo->bossMinDamage) return false;
  }
  return true;
}

void Helper::LogSkill(const Skill& skill) {
  // The config row's texts and buffs come with the skill configs; what the skill itself holds
  // is written here.
  const std::string line = std::to_string(skill.performer ? skill.performer->index : 0) + "技能" +
                           std::to_string(skill.configId) + " 类型" +
                           std::to_string(static_cast<int32_t>(skill.skillType));
  skill.Log(line);
}

bool Helper::IsLeft(const Actor& actor, const Unit& unit) {
  // Judged by the squad's first unit alone; an empty squad is never to the left.
  return !actor.units.empty() && actor.units.front()->pos.x < unit.pos.x;
}

void Helper::ClacAngularVelocity(Unit& unit) {
  BattleManager* m = unit.manager;
  if (!m) return;
  Rect lane(Fix::Zero, Fix::Zero, unit.rect.width, LineLength);
  lane.SetPos(unit.pos);
  const ActorList& enemies = unit.camp == Camp::Attacker ? m->defActors : m->atkActors;
  for (const ActorPtr& squad : enemies) {
    for (const UnitPtr& u : squad->units) {
      // The rectangle is brought to the unit's position first, or the overlap would be tested
      // against wherever it was last placed.
      u->rect.SetPos(u->pos);
      if (lane.Overlaps(u->rect)) return;  // an enemy in the lane: the rush stays straight
    }
  }
  const Actor* nearest = unit.leader ? m->FindNearestActor(*unit.leader, enemies, false) : nullptr;
  if (!nearest || nearest->units.empty()) return;
  const Rect& area = m->battleArea;
  // A third of the half width, so a sixth of the area: with x = 0 and width 60 it is 10, making
  // the limit 10 for a squad on the left and 50 otherwise.
  const Fix third = area.halfWidth / 3;
  const Fix band = area.halfHeight - area.halfHeight * Fix::FromFraction(3, 10);
  if (IsLeft(*nearest, unit)) {
    unit.rushAngle = Fix::FromFraction(-1, 800);
    unit.minRuashX = area.x + third;
  } else {
    unit.rushAngle = Fix::FromFraction(1, 800);
    unit.maxRushX = area.x + area.width - third;
  }
  // Only one limit per axis is written, chosen by squad side for X and by camp for Y; the opposite
  // limits keep their earlier values.
  if (unit.camp != Camp::Attacker) {
    unit.minRushY = area.center().y - band;
  } else {
    unit.maxRushY = area.center().y + band;
  }
}

}  // namespace Quarrin
