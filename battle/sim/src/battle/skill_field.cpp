// The skill actions that change the battlefield directly: areas, summons,
// knocks, movement and turning, taunts, rush damage and heals. Battle thread
// only.
#include <string>

#include "battle_sim/battle/actor.h"
#include "battle/area_skill_unit.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle/helper.h"
#include "battle_sim/battle/ports.h"
#include "battle_sim/battle/records.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/battle/unit_attribute_access.h"
#include "battle_sim/math/mathf.h"
#include "buff_math.h"

namespace Quarrin {

namespace {

using T = SkillValueType;

const std::string kNoAreaBuff = "领域未配置BUFF";

// One counter serves the whole battle, so the order of the calls decides which summoned unit gets
// which index.
int32_t NewUnitIndex(BattleManager& battle) {
  battle.unitIndex = buffmath::WrapAdd(battle.unitIndex, 1);
  return battle.unitIndex;
}

// Summons: the squad, when the factory made one, joins the summoner's side on
// the next ticks.
Actor* Request(Skill& skill, SummonData& data) {
  // Needs a manager, which the callers have tested. A missing factory is thrown as an error
  // instead of being passed over.
  BattleManager& battle = *skill.manager;
  if (!battle.armyFactory) {
    throw BattleError("skill " + std::to_string(skill.configId) + " summons, but the battle has no army factory");
  }
  // The factory answers through data.actor, which AdoptSummon reads, so this call must come first.
  battle.armyFactory->SummonArmy(data);
  return SkillLogic::AdoptSummon(battle, skill.performer, data);
}

// Fills what both forms of DoSummon share. Positions, indexes and soliderNum are left to the
// caller, and both manager and performer must be present.
SummonData NewSummon(Skill& skill, int32_t effect) {
  SummonData data;
  if (skill.valueTypes) {
    for (const auto& [type, value] : *skill.valueTypes) data.valueTypes.emplace_back(static_cast<int32_t>(type), value);
  }
  data.battleType = skill.manager->battleType;
  data.subBattleType = skill.manager->subBattleType;
  data.camp = skill.performer->camp;
  // Summon and LimitNumSummon rule out a missing ArmyID1 through CanSummon; a direct call of
  // DoSummon goes on with summonID 0.
  const int32_t* army = skill.Value(T::ArmyID1);
  data.summonID = army ? *army : 0;
  data.manager = skill.manager;
  data.effect = effect;
  return data;
}

// A missing manager or performer is refused silently, a missing ArmyID1 with a log line; the
// action name tells which node asked.
bool CanSummon(const Skill& skill, const char* action) {
  if (!skill.manager || !skill.performer) return false;
  if (!skill.Value(T::ArmyID1)) {
    skill.Log(std::string(action) + ": skill " + std::to_string(skill.configId) + " has no ArmyID1; nothing summoned");
    return false;
  }
  return true;
}

// The skill's area buffs; none is a configuration fault worth a log line.
BuffConfigList AreaBuffs(const Skill& skill) {
  BuffConfigList buffs = skill.GetBuffConfigsByAttachType(static_cast<int32_t>(BuffAttachType::Area));
  if (buffs.empty()) skill.Log(kNoAreaBuff);
  return buffs;
}

Fix FixOr(const int32_t* value, int32_t fallback) { return Fix::FromInt(value ? *value : fallback); }

void Face(Unit& performer, const Unit& to) { performer.SetDir(to.pos - performer.pos); }

}  // namespace

// ---- areas ----

void Skill::MakeArea(const BuffConfigPtr& buff, Vector2 position, Fix height) {
  std::shared_ptr<AreaSkillUnit> area = AreaSkillUnit::Create(*this, buff, workspace());
  area->Init(position, height);
}

void Skill::MakeAreaToTarget() {
  if (!performer) return;
  const BuffConfigList buffs = AreaBuffs(*this);
  if (buffs.empty()) return;
  // At the performer, whatever the name says.
  for (const BuffConfigPtr& b : buffs) {
    if (b) MakeArea(b, performer->pos, performer->y);
  }
}

void Skill::MakeAreasAt(const std::vector<Unit*>& units) {
  if (!performer) return;
  // The buffs are looked up before the units are tested, so a skill without area buffs is logged
  // even when there is no unit to place one at.
  const BuffConfigList buffs = AreaBuffs(*this);
  if (buffs.empty()) return;
  if (!workspace() || units.empty()) return;
  const std::vector<Unit*> at = units;  // a buff's attach run may search again
  for (Unit* u : at) {
    if (!u) continue;
    // One area for each pair of unit and buff: three units and two buffs make six areas.
    for (const BuffConfigPtr& b : buffs) {
      if (b) MakeArea(b, u->pos, u->y);
    }
  }
}

void Skill::MakeAreaToRefTargets() { MakeAreasAt(refTargets); }
void Skill::MakeAreaToSkillTargets() { MakeAreasAt(targets); }

// Spreads num areas evenly on a circle around the performer, for each buff. With num 4 and radius
// 3 the step is 90 degrees and the points lie at (3, 0), (0, 3), (-3, 0) and (0, -3) from the
// performer.
void Skill::MakeAreaFromPerformer(int32_t num, int32_t radius) {
  if (!performer) return;
  const BuffConfigList buffs = AreaBuffs(*this);
  if (buffs.empty()) return;
  for (const BuffConfigPtr& b : buffs) {
    const Fix step = Fix::FromInt(360) / num;
    if (num < 1 || !b) continue;
    for (int32_t i = 0; i < num; ++i) {
      const Fix radians = step * i * Mathf::PI / 180;
      const Vector2 point(performer->pos.x + radius * Mathf::Cos(radians),
                          performer->pos.y + radius * Mathf::Sin(radians));
      // Placed at landing height even when the performer is in the air, unlike MakeAreaToTarget,
      // which uses the performer's own height.
      MakeArea(b, point, Unit::LAND_HEIGHT);
    }
  }
}

// ---- summons ----

Actor* SkillLogic::AdoptSummon(BattleManager& battle, Unit* performer, SummonData& data) {
  // No actor means the factory made no squad; leaving here uses up no actor index.
  if (!data.actor) return nullptr;
  battle.actorIndex = buffmath::WrapAdd(battle.actorIndex, 1);
  data.actor->index = battle.actorIndex;
  data.actor->isSummon = true;  // not counted in the statistics
  // The squad takes the info of the performer's leader when there is one, otherwise the
  // performer's own.
  if (performer) data.actor->info = performer->leader ? performer->leader->info : performer->info;
  battle.summonActors.push_back(data.actor);
  // The caller gets a plain pointer that owns nothing; the shared one stays in summonActors.
  return data.actor.get();
}

Actor* SkillLogic::DoSummon(Skill& skill, int32_t effect) {
  if (!skill.manager || !skill.performer) return nullptr;
  const int32_t count = static_cast<int32_t>(skill.targets.size());
  const int32_t* num = skill.Value(T::Num);
  int32_t n = num ? *num : count;
  // At most one unit per target: Num 5 with three targets summons three. Without Num there is one
  // for every target.
  if (n > count) n = count;
  if (n <= 0) return nullptr;
  SummonData data = NewSummon(skill, effect);
  data.soliderNum = n;
  const std::vector<Unit*> at(skill.targets.begin(), skill.targets.begin() + n);
  for (Unit* u : at) {
    // A null target falls back to the performer's position instead of being skipped, so positions,
    // indexes and soliderNum keep the same length.
    data.postions.push_back(u ? u->pos : skill.performer->pos);
    data.indexs.push_back(NewUnitIndex(*skill.manager));
  }
  return Request(skill, data);
}

// The form without targets: it looks for free cells near the performer, one search per unit.
Actor* SkillLogic::DoSummon(Skill& skill, int32_t num, int32_t effect) {
  if (num == 0 || !skill.manager || !skill.performer) return nullptr;
  BattleManager& battle = *skill.manager;
  SummonData data = NewSummon(skill, effect);
  if (battle.pf) {
    const double cx = skill.performer->pos.x.ToDouble(), cy = skill.performer->pos.y.ToDouble();
    for (int32_t i = 0; i < num; ++i) {
      double fx = 0, fy = 0;
      // A search that finds nothing skips this unit before anything is stored, so positions and
      // indexes stay paired.
      if (battle.pf->GetRangeNearFreePos(battle.h, cx, cy, 50.0, fx, fy) <= 0) continue;
      // Rounded to Fix first, and the block is then set from the rounded value. The removal below
      // converts the same stored point, so both name the same position.
      const Vector2 point(Fix::FromDouble(fx), Fix::FromDouble(fy));
      data.postions.push_back(point);
      data.indexs.push_back(NewUnitIndex(battle));
      // Summons block with radius 0 (kept: the next search must still find
      // another cell).
      battle.pf->AddBlockByPos(battle.h, point.x.ToDouble(), point.y.ToDouble(), 0);
    }
    // The blocks only keep the searches apart. They are lifted once all points are chosen, before
    // the factory is asked for the squad.
    for (const Vector2& p : data.postions) battle.pf->RemoveBlockByPos(battle.h, p.x.ToDouble(), p.y.ToDouble(), 0);
  } else {
    skill.Log("summon: the battle has no path finder; no free cell for any unit");
  }
  data.soliderNum = num;
  return Request(skill, data);
}

void Skill::Summon(int32_t effect) {
  // The targets supply the positions of this form, so without them there is nothing to place.
  if (targets.empty() || !CanSummon(*this, "Summon")) return;
  SkillLogic::DoSummon(*this, effect);
}

void Skill::LimitNumSummon(int32_t effect, bool isLimit, int32_t maxNum) {
  const int32_t* num = Value(T::Num);
  int32_t n = num ? *num : 0;
  if (n == 0 || !CanSummon(*this, "LimitNumSummon")) return;
  // Units are recorded on unlimited calls as well, so a later limited call counts them too.
  if (!summonUnits) summonUnits = std::make_unique<std::vector<Unit*>>();
  if (isLimit) {
    // Walks backwards so that an erase does not move entries still to be visited. The dead leave
    // the list before counting and free their places.
    for (size_t i = summonUnits->size(); i-- > 0;) {
      if ((*summonUnits)[i]->IsDead()) summonUnits->erase(summonUnits->begin() + static_cast<std::ptrdiff_t>(i));
    }
    const int32_t c = static_cast<int32_t>(summonUnits->size());
    if (c >= maxNum) return;
    // With maxNum 5, three alive and Num 4, only two are summoned. At the limit the method has
    // already returned.
    if (n > maxNum - c) n = maxNum - c;
  }
  if (Actor* squad = SkillLogic::DoSummon(*this, n, effect)) {
    for (const UnitPtr& u : squad->units) summonUnits->push_back(u.get());
  }
}

// ---- knocks ----

void Skill::KnockFlyTargets(bool isReadDisFromNode, int32_t dis) {
  // One draw on every call, whatever the distance source.
  int32_t drawn = UnitAttribute::kncokFlyMinDistance;
  // Drawn before the performer is tested, and used only when neither the node nor KnockFlyDis
  // gives a distance.
  if (manager && manager->random) drawn = manager->random->Next(5, 9);
  if (!performer) return;
  const Fix distance = isReadDisFromNode ? Fix::FromInt(dis) : FixOr(Value(T::KnockFlyDis), drawn);
  // A distance of zero or less is logged but not refused; the targets still get the action with
  // it.
  if (distance <= Fix::Zero) Log("击飞目标节点未配置正确击飞距离 当前值" + distance.ToString());
  // A copy, because the reactions may run trees that search again and refill targets.
  const std::vector<Unit*> list = targets;
  for (Unit* u : list) {
    if (u) u->KnockflyAction(distance, performer->pos);
  }
}

void Skill::KnockBackTargets(bool isReadDisFromNode, int32_t dis) {
  if (!performer) return;
  // The node's distance comes first, then the configured one, then 4. No random number is drawn
  // here, unlike in KnockFlyTargets.
  const Fix distance = isReadDisFromNode ? Fix::FromInt(dis) : FixOr(Value(T::KnockOffDis), 4);
  const std::vector<Unit*> list = targets;
  for (Unit* u : list) {
    if (u) u->KnockbackAction(distance, performer->pos);
  }
}

void Skill::KnockbackTarget() {
  if (!performer) return;
  // Reads the knock-flight distance, as the game does.
  const Fix distance = FixOr(Value(T::KnockFlyDis), 4);
  const std::vector<Unit*> list = targets;
  for (Unit* u : list) {
    if (u) u->KnockbackAction(distance, performer->pos);
  }
}

void Skill::RemoveKnockStatus() {
  if (!performer) return;
  performer->ExitKnockback();
  performer->ExitKnockfly();
}

// ---- movement and turning ----

void Skill::TeleportToRefTarget() {
  if (!performer) return;
  // Takes the first entry that is not null and ignores the rest. TeleportToTarget looks at the
  // front entry alone and gives up when that is null.
  for (Unit* u : refTargets) {
    if (!u) continue;
    performer->TelportTo(u->MyTelportPos());
    performer->SetTarget(u);
    return;
  }
}

void Skill::TeleportToTarget() {
  if (!performer || targets.empty() || !targets.front()) return;
  Unit* u = targets.front();
  performer->TelportTo(u->MyTelportPos());
  performer->SetTarget(u);
}

void Skill::TakeOff(int32_t height, int32_t timeMs) {
  if (!performer) return;
  performer->attribute->airHeight = Fix::FromInt(height);
  // Height and time are in the attribute record before BeginTakeOff runs.
  performer->attribute->airTime = timeMs / Helper::Thousand;
  performer->BeginTakeOff();
}

void Skill::Landfall(int32_t timeMs) {
  if (!performer) return;
  UnitAttribute& a = *performer->attribute;
  a.isDive = true;
  const Fix t = Fix::FromInt(timeMs) / 1000;
  // Height still to lose divided by seconds, as an integer: 6 above landing height in 2000 ms
  // gives 3.
  a.diveSpeed = ((performer->y - Unit::LAND_HEIGHT) / t).ToInt();
}

void Skill::DiveToTarget(int32_t speed) {
  if (!performer || !performer->isAirForce) return;
  // The flying unit's dive: towards its landing place, coming down at its step from here on.
  if (auto* flyer = dynamic_cast<AirForceUnit*>(performer)) flyer->DiveAction();
  // Written after DiveAction, so this flag and speed are the ones that stand.
  performer->attribute->isDive = true;
  performer->attribute->diveSpeed = speed;
}

TreeStatus Skill::WaitDiveComplete() const {
  if (!performer || !performer->isAirForce) return TreeStatus::Success;
  const UnitAttribute& a = *performer->attribute;
  // Running keeps the tree waiting while either flag is set; a performer that does not fly has
  // succeeded above.
  return (a.isDive || a.isFly) ? TreeStatus::Running : TreeStatus::Success;
}

void Skill::FaceToAttakcer() {
  if (performer && attacker) Face(*performer, *attacker);
}

void Skill::FaceToTarget() {
  if (performer && performer->target) Face(*performer, *performer->target);
}

void Skill::FaceToWhoKnockMe() {
  if (!performer || !whoKnockMe) return;
  Face(*performer, *whoKnockMe);
  // Cleared once used, so one knock turns the performer only once.
  whoKnockMe = nullptr;
}

// ---- taunt, rush damage, heals ----

void Skill::TauntEnemy() {
  const int32_t* range = Value(T::TauntRange);
  // Tested before the clear, so a skill without TauntRange keeps its earlier targets.
  if (!range || !performer || !manager) return;
  targets.clear();
  manager->FindTargetsByRange(performer->enemyCamp(), performer->pos, Fix::FromInt(*range), targets);
  const std::vector<Unit*> list = targets;
  for (Unit* u : list) u->SetTarget(performer);
}

void Skill::RushDamage(int32_t hitEffect) {
  if (targets.empty() || !performer || !manager) return;
  Unit* first = targets.front();
  targets.clear();
  // The area lies around the first target, not around the performer.
  if (first) manager->FindTargetsByRange(performer->enemyCamp(), first->pos, range, targets);
  // When the search finds nobody, the first target is put back and can still be hit. If it was
  // null, the loop below skips it.
  if (targets.empty()) targets.push_back(first);
  const std::vector<Unit*> list = targets;  // hits may run trees that search again
  for (Unit* u : list) {
    if (!u || !u->IsAlive()) continue;
    int32_t d = CalcDamage(*u);
    if (d <= 0) continue;
    u->OnRushHit(d);
    u->Hurt(d, performer, this);
    if (hitEffect > 0 && manager && manager->effectObjectFactory)
      manager->effectObjectFactory->SpawnHitEffect(u, hitEffect);
  }
}

void Skill::HpRecoveryToPerformer() {
  if (!performer || !valueTypes) return;
  // A copy, so that anything a heal sets off cannot change the map during the walk.
  const ValueTypeMap entries = *valueTypes;
  for (const auto& [type, value] : entries) {
    Fix amount;
    // Each recognised entry is a heal of its own.
    if (UnitAttributeGetter::GetAttributeValue(*performer, type, value, amount))
      performer->AddHp(amount.ToInt(), performer);
  }
}

void Skill::HpRecovery() {
  if (!performer || !valueTypes) return;
  int32_t sum = 0;
  for (const auto& [type, value] : *valueTypes) {
    Fix amount;
    // The amounts come from the performer's attributes, so every target gains the same. Each entry
    // becomes an integer before it is added, not the total at the end.
    if (UnitAttributeGetter::GetAttributeValue(*performer, type, value, amount))
      sum = buffmath::WrapAdd(sum, amount.ToInt());
  }
  // A zero total makes no AddHp call at all.
  if (sum == 0) return;
  const std::vector<Unit*> list = targets;
  for (Unit* u : list) {
    if (u) u->AddHp(sum, performer);
  }
}

}  // namespace Quarrin
