// Skill target searches: a reference unit by the row's search, then the shape around it by the
// row's range type, filtered by the skill's target type. Every list is walked in stored order.
#include <algorithm>
#include <charconv>
#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle/helper.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/unit.h"

namespace Quarrin {

namespace {

// A decimal integer filling the whole piece.
bool ParseInt(std::string_view text, int32_t& value) {
  // Reads no leading blanks and no plus sign, so an empty piece, " 3" and "3x" all fail. The value
  // may have been written even on failure, as with "3x", so callers must go by the result.
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && p == end;
}

// Gives at least one piece and keeps empty ones: "3,,5" becomes "3", "" and "5". The pieces point
// into the text, which must outlive them.
std::vector<std::string_view> SplitComma(std::string_view text) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    pieces.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return pieces;
}

std::string ParseErrorText(std::string_view piece) { return "\"" + std::string(piece) + "\" is not an integer"; }

}  // namespace

// ---- static finders ----

namespace {

// Decided for a squad as a whole by its isHero flag, not unit by unit.
enum class SquadKind { All, Hero, Army };

// Appends to targets and never clears it, so the caller decides whether searches add up. When
// asked, it also collects the army squads that are covered completely: with four of five units in
// range the four become targets, but the squad does not join leaders.
template <class InRange>
void FindIn(const Unit& from, std::vector<Unit*>& targets, Camp camp, SquadKind kind, InRange inRange,
            bool showBuffTextToLeader = false, std::vector<Actor*>* leaders = nullptr) {
  const BattleManager* battle = from.manager;
  if (!battle) return;
  for (const ActorPtr& a : battle->GetActorsByCamp(camp)) {
    if (!a) continue;
    if (kind == SquadKind::Hero && !a->isHero) continue;
    if (kind == SquadKind::Army && a->isHero) continue;
    bool all = true;
    for (const UnitPtr& u : a->units) {
      // A null unit counts as out of range, so it also keeps its squad from being complete.
      if (u && inRange(*u))
        targets.push_back(u.get());
      else
        all = false;
    }
    if (leaders && showBuffTextToLeader && !a->isHero && all) leaders->push_back(a.get());
  }
}

// Siege walls join the searches of every kind of enemy on the defending side.
template <class WallInRange>
void FindWalls(const Unit& from, std::vector<Unit*>& targets, Camp camp, WallInRange inRange) {
  // Walls hang on the manager's virtual wall actor, apart from the squads FindIn walks. They are
  // added only in a siege and only when the defenders are being searched.
  const BattleManager* battle = from.manager;
  if (!battle || camp != Camp::Defender || battle->subBattleType != SubBattleType::Siege || !battle->virtualWallActor)
    return;
  for (WallUnit* wall : battle->virtualWallActor->walls) {
    if (wall && inRange(*wall)) targets.push_back(wall);
  }
}

void RemoveOrigin(const Unit& from, std::vector<Unit*>& targets, Camp camp, bool containSelf) {
  // When the unit at the centre belongs to the other camp it cannot be among those found, so there
  // is nothing to take out.
  if (containSelf || from.camp != camp) return;
  auto it = std::find(targets.begin(), targets.end(), &from);
  if (it != targets.end()) targets.erase(it);
}

}  // namespace

// The unit's radius is added to the range, so touching the circle is enough: at range 5, a unit of
// radius 1 whose centre is 5.5 away is still found. Walls follow the units in the list.
void SkillLogic::FindAll(const Unit& from, std::vector<Unit*>& targets, Fix range, Camp camp) {
  FindIn(from, targets, camp, SquadKind::All,
         [&](const Unit& u) { return Helper::IsUnitInRange(from.pos, u, range + u.radius); });
  FindWalls(from, targets, camp, [&](const WallUnit& w) { return w.IsInRange(from.pos, range + w.radius); });
}

// Walls take no part in a hero search. Unless containSelf is set, the unit at the centre is taken
// out afterwards.
void SkillLogic::FindHero(const Unit& from, std::vector<Unit*>& targets, Fix range, Camp camp, bool containSelf) {
  FindIn(from, targets, camp, SquadKind::Hero,
         [&](const Unit& u) { return Helper::IsUnitInRange(from.pos, u, range + u.radius); });
  RemoveOrigin(from, targets, camp, containSelf);
}

void SkillLogic::FindArmy(const Unit& from, std::vector<Unit*>& targets, Fix range, Camp camp) {
  FindIn(from, targets, camp, SquadKind::Army,
         [&](const Unit& u) { return Helper::IsUnitInRange(from.pos, u, range + u.radius); });
}

// The same selection as FindAll, walls included, with the sector test in place of the circle; the
// radius again widens the reach.
void SkillLogic::FindAllInSector(const Unit& from, std::vector<Unit*>& targets, Fix range, int32_t halfAngle,
                                 Camp camp) {
  FindIn(from, targets, camp, SquadKind::All,
         [&](const Unit& u) { return Helper::IsInSectorRange(from, u, range + u.radius, halfAngle); });
  FindWalls(from, targets, camp,
            [&](const WallUnit& w) { return w.IsInSectorRange(from, range + w.radius, halfAngle); });
}

void SkillLogic::FindHeroInSector(const Unit& from, std::vector<Unit*>& targets, Fix range, int32_t halfAngle,
                                  Camp camp, bool containSelf) {
  FindIn(from, targets, camp, SquadKind::Hero,
         [&](const Unit& u) { return Helper::IsInSectorRange(from, u, range + u.radius, halfAngle); });
  RemoveOrigin(from, targets, camp, containSelf);
}

void SkillLogic::FindArmyInSector(const Unit& from, std::vector<Unit*>& targets, Fix range, int32_t halfAngle,
                                  Camp camp) {
  FindIn(from, targets, camp, SquadKind::Army,
         [&](const Unit& u) { return Helper::IsInSectorRange(from, u, range + u.radius, halfAngle); });
}

// FindAll with the list of completely covered squads added. Walls never enter leaders.
void SkillLogic::FindAllForBuffAttach(const Unit& from, std::vector<Unit*>& targets, Fix range, Camp camp,
                                      bool showBuffTextToLeader, std::vector<Actor*>& leaders) {
  FindIn(
      from, targets, camp, SquadKind::All,
      [&](const Unit& u) { return Helper::IsUnitInRange(from.pos, u, range + u.radius); }, showBuffTextToLeader,
      &leaders);
  FindWalls(from, targets, camp, [&](const WallUnit& w) { return w.IsInRange(from.pos, range + w.radius); });
}

void SkillLogic::FindArmyForBuffAttach(const Unit& from, std::vector<Unit*>& targets, Fix range, Camp camp,
                                       bool showBuffTextToLeader, std::vector<Actor*>& leaders) {
  FindIn(
      from, targets, camp, SquadKind::Army,
      [&](const Unit& u) { return Helper::IsUnitInRange(from.pos, u, range + u.radius); }, showBuffTextToLeader,
      &leaders);
}

// ---- the skill's searches ----

void Skill::FindTargets(std::vector<Unit*>& findResult) {
  findResult.clear();
  refTargets.clear();
  // The helpers below use config and performer without testing them, so they rely on this check.
  // Both lists are already empty when it fails.
  if (!config || !performer) return;
  switch (static_cast<SkillFindTargetType>(config->findTarget())) {
    case SkillFindTargetType::FromPerformer:
      refTargets.push_back(performer);
      FindFromPerfromer(findResult);
      break;
    case SkillFindTargetType::FromNormalTarget:
      // Stored untested, so refTargets can hold a null or dead unit; those who walk the list must
      // check its entries.
      refTargets.push_back(performer->target);
      FindFromNormalTarget(findResult);
      break;
    case SkillFindTargetType::FromNormalTargetMultiTarget:
      // Searches first, because here the units found are themselves the references.
      FindMultiNormalTarget(findResult);
      refTargets.insert(refTargets.end(), findResult.begin(), findResult.end());
      break;
    case SkillFindTargetType::FromMaximumGroupCenter:
      FindMaximumGroupCenter(findResult, refTargets);
      break;
    case SkillFindTargetType::HeroPriorityType:
      FindHeroByTypePriority(findResult, refTargets);
      break;
    case SkillFindTargetType::FromAttacker:
      refTargets.push_back(attacker);
      FindFromAttakcer(findResult);
      break;
    default:
      // An unknown search type is logged and leaves both lists empty.
      Log("技能" + RowText() + " 查找目标类型配置错误 当前值" + std::to_string(config->findTarget()));
      break;
  }
}

// The step shared by the searches: with range type None the unit itself is the result, otherwise
// it becomes the centre of the configured shape.
void Skill::Take(Unit* u, std::vector<Unit*>& findResult) {
  if (!u) return;
  if (config->rangeType() == static_cast<int32_t>(SkillRangeType::None))
    findResult.push_back(u);
  else
    FindFromUnit(*u, findResult);
}

void Skill::FindFromPerfromer(std::vector<Unit*>& findResult) { Take(performer, findResult); }

void Skill::FindFromNormalTarget(std::vector<Unit*>& findResult) {
  // A dead target yields no result, although FindTargets has already listed it as the reference.
  if (performer->target && performer->target->IsAlive()) Take(performer->target, findResult);
}

void Skill::FindFromAttakcer(std::vector<Unit*>& findResult) {
  if (attacker) Take(attacker, findResult);
}

void Skill::FindHeroByTypePriority(std::vector<Unit*>& findResult, std::vector<Unit*>& refs) {
  if (!manager) return;
  std::vector<int32_t> types;
  for (HeroType t : PriorityHeroList()) types.push_back(static_cast<int32_t>(t));
  // Without a hero of a wanted kind the search falls back to the nearest single target.
  Unit* h = manager->FindHeroByTypePriority(types, *performer);
  // Without any hero both lists stay empty.
  if (!h) return;
  refs.push_back(h);
  Take(h, findResult);
}

void Skill::FindMultiNormalTarget(std::vector<Unit*>& findResult) {
  Unit* target = performer->target;
  if (!target) {
    Log("技能" + RowText() + " 多个普攻目标无当前目标,查找失败");
    return;
  }
  if (!m_ReadMultiNormalFindValue) {
    // Set before parsing, so the text is read once per skill and a faulty one is logged once
    // instead of at every search.
    m_ReadMultiNormalFindValue = true;
    const std::string& text = config->findValue();
    if (text.empty()) {
      Log("技能" + RowText() + " 多个普攻目标类型未配置参考值,采用默认1个");
    } else if (text.find(',') == std::string::npos) {
      Log("技能" + RowText() + " 多个普攻目标类型配置错误,采用默认1个  当前配置" + text);
    } else {
      const std::vector<std::string_view> pieces = SplitComma(text);
      int32_t v = 0;
      if (!ParseInt(pieces[0], v)) {
        Log("技能" + RowText() + " 多个普攻目标类型配置错误,采用默认1个  " + ParseErrorText(pieces[0]));
      } else {
        // The text has the form "front,number": "1,3" keeps only units in front of the performer
        // and asks for 3. This half stands even when the number after the comma cannot be read.
        m_MultiNormalFront = v == 1;
        if (!ParseInt(pieces[1], v))
          Log("技能" + RowText() + " 多个普攻目标类型配置错误,采用默认1个  " + ParseErrorText(pieces[1]));
        else
          m_MultiNormalNum = v;
      }
    }
  }
  // With a number of 1 only the current target is taken and the battle is not searched.
  if (m_MultiNormalNum != 1 && manager) {
    manager->FindSecondaryTargetsByRange(performer->attackRange, findResult, *target,
                                              m_MultiNormalNum);
    if (m_MultiNormalFront) {
      // Runs backwards so that an erase does not move entries still to be tested.
      for (size_t i = findResult.size(); i-- > 0;)
        if (!Helper::IsInFront(*performer, *findResult[i])) findResult.erase(findResult.begin() + static_cast<long>(i));
    }
  }
  // Added after the filter, so the current target stays even when it is not in front, and comes
  // last in the list.
  findResult.push_back(target);
}

void Skill::FindMaximumGroupCenter(std::vector<Unit*>& findResult, std::vector<Unit*>& refs) {
  if (!manager) return;
  Camp camp = performer->enemyCamp();
  const int32_t tt = config->targetType();
  // Only the two whole-camp target types fit here. Another value is logged, and the search goes on
  // among the enemies.
  if (tt == static_cast<int32_t>(TargetType::FriendlyAll)) {
    camp = performer->camp;
  } else if (tt != static_cast<int32_t>(TargetType::EnemyAll)) {
    Log("技能" + RowText() + " 查找人数最大编组 目标类型只能配置为0或者3");
  }
  // Records the centre as a reference and then searches the shape around it, so both lists grow
  // together.
  auto use = [&](Unit* c) {
    refs.push_back(c);
    Take(c, findResult);
  };
  const std::string& text = config->findValue();
  if (!text.empty()) {
    std::vector<int32_t> types;
    bool parsed = true;
    if (text.find(',') != std::string::npos) {
      for (std::string_view piece : SplitComma(text)) {
        int32_t v = 0;
        // In a list, pieces that are no number are dropped without a log. A single faulty value is
        // logged and leads to the search without an army type below.
        if (ParseInt(piece, v)) types.push_back(v);
      }
    } else {
      int32_t v = 0;
      parsed = ParseInt(text, v);
      if (parsed)
        types.push_back(v);
      else
        Log("技能" + RowText() + " 查找人数最大编组 当前配置:" + text + "  " + ParseErrorText(text));
    }
    if (parsed) {
      // Tried in the configured order, and the first type that has a group wins: with "2,1", type
      // 1 is asked for only when type 2 has none.
      for (int32_t t : types) {
        if (Unit* c = manager->FindMaximumGroup(camp, static_cast<ArmyType>(t))) {
          use(c);
          return;
        }
      }
      // None of the wanted types has a group, so the hero with the lowest health serves as centre;
      // larger groups of other types are not considered.
      if (Unit* c = manager->FindHpLowestHero(camp)) use(c);
      return;
    }
  }
  Unit* c = manager->FindMaximumGroup(camp);
  if (!c) return;
  use(c);
  // The shape around the group's centre can come up empty. The second attempt then adds its own
  // reference, leaving both centres in refs.
  if (findResult.empty())
    if (Unit* c2 = manager->FindHpLowestHero(camp)) use(c2);
}

// The Normal shapes reach as far as the performer's attack range, the Skill shapes as far as the
// skill's own. Rectangles ignore the given unit: they run from the performer towards its current
// target.
void Skill::FindFromUnit(Unit& from, std::vector<Unit*>& findResult) {
  switch (static_cast<SkillRangeType>(config->rangeType())) {
    case SkillRangeType::NormalCircle:
      FindInCircle(from, performer->attackRange, findResult);
      break;
    case SkillRangeType::NormalSector:
      FindInSector(from, performer->attackRange, findResult);
      break;
    case SkillRangeType::SkillCircle:
      FindInCircle(from, range, findResult);
      break;
    case SkillRangeType::SkillSector:
      FindInSector(from, range, findResult);
      break;
    case SkillRangeType::NormalRectangle:
      FindInRectangle(performer->attackRange, findResult);
      break;
    case SkillRangeType::SkillRectangle:
      FindInRectangle(range, findResult);
      break;
    default: {
      // A code without a name in the enum is logged as its number.
      auto named = [](std::string_view name, int32_t code) {
        return name.empty() ? std::to_string(code) : std::string(name);
      };
      Log(RowText() + " 无正确范围类型 " +
          named(EnumName(static_cast<SkillFindTargetType>(config->findTarget())), config->findTarget()) + " " +
          std::to_string(config->range()) + " " +
          named(EnumName(static_cast<SkillRangeType>(config->rangeType())), config->rangeType()));
      break;
    }
  }
}

void Skill::FindInCircle(Unit& from, Fix findRange, std::vector<Unit*>& findResult) {
  // Camps are seen from the performer, even when the search is centred on another unit.
  const Camp own = performer->camp;
  const Camp enemy = performer->enemyCamp();
  switch (targetType) {
    case TargetType::EnemyAll: SkillLogic::FindAll(from, findResult, findRange, enemy); break;
    // Leaves out the centre unit: when the search is centred on an enemy hero, that hero is not in
    // its own result.
    case TargetType::EnemyHero: SkillLogic::FindHero(from, findResult, findRange, enemy, false); break;
    case TargetType::EnemyArmy: SkillLogic::FindArmy(from, findResult, findRange, enemy); break;
    case TargetType::FriendlyAll: SkillLogic::FindAll(from, findResult, findRange, own); break;
    // Differs from FriendlyHeroBufSelf only in keeping the centre unit in the result.
    case TargetType::FriendlyHero: SkillLogic::FindHero(from, findResult, findRange, own, true); break;
    case TargetType::FriendlyHeroBufSelf: SkillLogic::FindHero(from, findResult, findRange, own, false); break;
    case TargetType::FriendlyArmy: SkillLogic::FindArmy(from, findResult, findRange, own); break;
    default: Log("技能" + RowText() + " 范围类型+目标类型配置错误"); break;
  }
}

void Skill::FindInSector(Unit& from, Fix findRange, std::vector<Unit*>& findResult) {
  // Read from the same configured text that other searches use as a number, a width or a list of
  // types; its meaning depends on the row's search and shape.
  const int32_t half = SectorAngle();
  const Camp own = performer->camp;
  const Camp enemy = performer->enemyCamp();
  switch (targetType) {
    case TargetType::EnemyAll: SkillLogic::FindAllInSector(from, findResult, findRange, half, enemy); break;
    case TargetType::EnemyHero: SkillLogic::FindHeroInSector(from, findResult, findRange, half, enemy, false); break;
    case TargetType::EnemyArmy: SkillLogic::FindArmyInSector(from, findResult, findRange, half, enemy); break;
    case TargetType::FriendlyAll: SkillLogic::FindAllInSector(from, findResult, findRange, half, own); break;
    case TargetType::FriendlyHero: SkillLogic::FindHeroInSector(from, findResult, findRange, half, own, true); break;
    case TargetType::FriendlyHeroBufSelf:
      SkillLogic::FindHeroInSector(from, findResult, findRange, half, own, false);
      break;
    case TargetType::FriendlyArmy: SkillLogic::FindArmyInSector(from, findResult, findRange, half, own); break;
    default: Log("技能" + RowText() + " 范围类型+目标类型配置错误"); break;
  }
}

void Skill::FindInRectangle(Fix findRange, std::vector<Unit*>& findResult) {
  Unit* target = performer->target;
  // The target gives the direction and the camp, so without one there is no rectangle.
  if (!target) return;
  int32_t width = 0;
  if (!ParseInt(config->findValue(), width)) {
    Log(RowText() + "未正确配置矩形宽度   config.findValue:" + config->findValue());
    return;
  }
  // d points from performer to target, p lies at a right angle to it, and h is half the configured
  // width.
  Vector2 d = target->pos - performer->pos;
  d.Normalize();
  Vector2 p(d.y, -d.x);
  p.Normalize();
  const Fix h = Fix::FromInt(width) / Fix::Two;
  const Vector2 L = d * findRange;
  if (!manager) return;
  // Searches the target's camp whatever the skill's target type is, and walls are not included.
  for (const ActorPtr& a : manager->GetActorsByCamp(target->camp)) {
    if (!a) continue;
    for (const UnitPtr& u : a->units) {
      if (!u || !u->isAlive) continue;
      // Widened by the unit's radius, so a body touching the long side counts; the length is not
      // extended. Width 4 and radius 1 give 3 to each side.
      const Fix g = h + u->radius;
      const Vector2 A = performer->pos + (p * Fix::FromInt(-1)) * g;
      const Vector2 B = performer->pos + p * g;
      // The corners must follow the outline in turn, or the sides would cross. With the performer
      // at (0, 0), the target along x, range 10 and g = 3, they are (0, 3), (10, 3), (10, -3) and
      // (0, -3).
      const std::vector<Vector2> polygon = {A, A + L, B + L, B};
      const int32_t at = Helper::Crosscheck(polygon, u->pos);
      if (at == 1 || at == 2) findResult.push_back(u.get());
    }
  }
}

int32_t Skill::SectorAngle() {
  if (!m_IsReadHalfSectorAngle) {
    // Set before parsing, so a faulty text is logged once and the member keeps its earlier value
    // from then on.
    m_IsReadHalfSectorAngle = true;
    const std::string text = config ? config->findValue() : std::string();
    int32_t v = 0;
    if (ParseInt(text, v))
      m_HalfSectorAngle = v;
    else
      Log("技能" + RowText() + " 扇形角度配置错误  配置值:" + text + "  " + ParseErrorText(text));
  }
  return m_HalfSectorAngle;
}

const std::vector<HeroType>& Skill::PriorityHeroList() {
  // Built once and kept for the life of the skill; later calls return the same list, even if it
  // came out empty.
  if (typePriority) return *typePriority;
  typePriority = std::make_unique<std::vector<HeroType>>();
  const std::string text = config ? config->findValue() : std::string();
  if (text.empty()) {
    Log("优先类型查找英雄未配置优先顺序，使用用默认顺序");
    // Without a configured order the hero types 0 to 5 are asked for in rising order.
    for (int32_t t = 0; t <= 5; ++t) typePriority->push_back(static_cast<HeroType>(t));
    return *typePriority;
  }
  for (std::string_view piece : SplitComma(text)) {
    int32_t v = 0;
    // A piece that is no number is skipped (logged) rather than read as some hero type.
    if (ParseInt(piece, v))
      typePriority->push_back(static_cast<HeroType>(v));
    else
      Log("技能" + RowText() + " 英雄优先类型配置错误 " + ParseErrorText(piece));
  }
  return *typePriority;
}

void Skill::CalcAoeTargetsByPos(Vector2 from) {
  // Replaces the earlier targets even when the search cannot run. It takes enemies within the
  // skill's range of the point, whatever the row's target type says.
  targets.clear();
  if (!performer || !manager) return;
  manager->FindTargetsByRange(performer->enemyCamp(), from, range, targets);
}

}  // namespace Quarrin
