// Projectile records: flight time and arrivals. The draws of an arrival are those of the damage
// rules it calls, in target order; a flight itself draws nothing.
#include "battle_sim/battle/battle_effect.h"

#include <algorithm>
#include <cstdint>

#include "battle/area_skill_unit.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/buff_logic.h"
#include "battle_sim/battle/ports.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/unit.h"

namespace Quarrin {

// Takes the same arguments that LeaveArea passes to the battle's area maker.
void LayAreaSkillUnit(Skill& skill, const BuffConfigPtr& buff, Vector2 pos, Fix height) {
  AreaSkillUnit::Create(skill, buff, skill.workspace())->Init(pos, height);
}

namespace {

IEffectObjectFactory* FactoryOf(const Skill* skill) {
  return skill && skill->manager ? skill->manager->effectObjectFactory : nullptr;
}

// Keeps the skill alive while its projectile flies. A skill that no shared pointer owns gives an
// empty hold, and then the caller must keep it alive until the landing.
std::shared_ptr<Skill> Hold(Skill* skill) { return skill ? skill->weak_from_this().lock() : nullptr; }

// The battle plane's y becomes the world's z. A unit at (3, 5) with height 2 has ground point (3,
// 0, 5) and aim point (3, 2, 5).
Vector3 GroundPoint(const Unit& u) { return Vector3(u.pos.x, Fix::Zero, u.pos.y); }

// Takes out one entry at most; a unit that is not listed changes nothing.
void RemoveFirst(std::vector<Unit*>& list, const Unit* unit) {
  const auto it = std::find(list.begin(), list.end(), unit);
  if (it != list.end()) list.erase(it);
}

}  // namespace

Vector3 AimPoint(const Unit& unit) { return Vector3(unit.pos.x, unit.y, unit.pos.y); }

void AddEffectTo(BattleManager* battle, const std::shared_ptr<BattleEffect>& effect) {
  if (battle) battle->AddEffect(effect);
}

// ---- base ----

BattleEffect::BattleEffect(Unit* performer_, IEffectObject* view, Unit* target_, Skill* skill_, bool isSkillDamage_,
                           bool isAoe_, int32_t speed_)
    : performer(performer_),
      effectObject(view),
      skill(skill_),
      isAoe(isAoe_),
      isSkillDamage(isSkillDamage_),
      target(target_),
      speed(Fix::FromInt(speed_)),
      m_skillHold(Hold(skill_)) {}

void BattleEffect::Start() {
  if (effectObject) effectObject->SetEffect(this);
}

// Forgetting the view after ending it makes a second call do nothing.
void BattleEffect::EndView() {
  if (effectObject) effectObject->Over(false);
  effectObject = nullptr;
}

void BattleEffect::OnComplete() {
  isComplete = true;
  if (completeCall) {
    completeCall(0);
    completeCall = nullptr;
  }
  EndView();
}

// ---- ballistic ----

BallisticEffect::BallisticEffect(Unit* performer_, IEffectObject* view, Unit* target_, Vector3 aimPoint, Skill* skill_,
                                 bool isSkillDamage_, bool damage, bool isAoe_, int32_t speed_)
    : BattleEffect(performer_, view, target_, skill_, isSkillDamage_, isAoe_, speed_) {
  offset = Vector3(Fix::Zero, Fix::Two, Fix::Zero);
  targetPos = aimPoint;
  m_IsDamage = damage;
}

// Passes the flight time on to the two that wait for it: a skill that goes on when its delay is
// over, and the view, which has to arrive together with the damage.
void BallisticEffect::FlightTime(Fix t) {
  totalTime = t;
  if (skill && skill->needExecuteWhenDelayOver) skill->delayTime = totalTime;
  if (effectObject) effectObject->totalTime(totalTime);
}

void BallisticEffect::InitSkillParam(int32_t hitEffect, Fix gravity_) {
  gravity = gravity_;
  m_hitEffect = hitEffect;
  if (performer) pos = GroundPoint(*performer);
  // The time is fixed here from the aim point taken at launch and is not worked out again if the
  // target moves. A distance of 12 at speed 4 takes 3.
  const Fix t = Vector3::Distance(pos, targetPos) / speed;  // speed 0: the distance itself
  // The whole way to the aim point, not a unit vector; the curve normalises its own.
  dir = targetPos - pos;
  FlightTime(t);
}

// Time alone decides the landing; a flight of length zero lands on the first update. Stepping must
// stop once isComplete is set, as a further call would land the projectile again.
void BallisticEffect::Update(Fix elapsed) {
  m_Time += elapsed;
  if (m_Time >= totalTime) OnComplete();
}

// Searches around the aim point, not around where the target stands now. The skill's own target
// list is replaced, so later steps on the same skill see the units found here.
void BallisticEffect::FindAreaTargets() {
  skill->CalcAoeTargetsByPos(Vector2(targetPos.x, targetPos.z));
  targets = skill->targets;
}

// Picks one of four ways from isSkillDamage and isAoe. Single hits go to the target wherever it is
// by now, area hits to whoever is near the aim point. worldEffect only chooses how an area hit is
// shown.
void BallisticEffect::ApplyDamage(bool worldEffect) {
  if (!skill) return;
  IEffectObjectFactory* factory = FactoryOf(skill);
  const bool showHit = factory && m_hitEffect > 0;
  // One skill hit on a living unit; true when it dealt damage.
  auto skillHit = [this](Unit& u) {
    // Dead units leave before CalcDamage, so they add none of its random draws.
    if (!u.IsAlive()) return false;
    int32_t d = skill->CalcDamage(u);
    if (d <= 0) return false;
    u.SkillHitAction(d, skill->isCritical, performer);
    u.Hurt(d, performer, skill);
    return true;
  };
  auto areaEffect = [&] {
    if (!showHit || !target) return;
    if (worldEffect)
      factory->SpawnWorldEffect(target, performer, m_hitEffect, true, false, 0);
    else
      factory->SpawnHitEffect(target, m_hitEffect);
  };
  if (!isSkillDamage && !isAoe) {
    SkillLogic::CalcNormalAtkDamage(*skill, target, true, m_hitEffect);
  } else if (!isSkillDamage) {
    FindAreaTargets();
    // Passes 0 as the hit effect for each unit, because the effect is shown once, on the main
    // target, after the loop.
    for (Unit* u : targets) SkillLogic::CalcNormalAtkDamage(*skill, u, true, 0);
    areaEffect();
  } else if (!isAoe) {
    // The effect appears only if damage was dealt; the area case below shows it even when nobody
    // was hurt.
    if (target && skillHit(*target) && showHit) factory->SpawnHitEffect(target, m_hitEffect);
  } else {
    FindAreaTargets();
    for (Unit* u : targets) {
      if (u) skillHit(*u);
    }
    areaEffect();
  }
}

// Lays the skill's first buff as an area at the target's present position and height, which may
// differ from the aim point. A missing buff or area maker is logged and leaves nothing.
void BallisticEffect::LeaveArea() {
  if (!skill || !target) return;
  if (!skill->buffConfig1) {
    if (skill->manager) skill->manager->LogMessage("area projectile: the skill has no first buff, no area is left");
    return;
  }
  const BattleConfig::AreaMaker areaMaker = skill->manager ? skill->manager->config.areaMaker : nullptr;
  if (!areaMaker) {
    if (skill->manager) skill->manager->LogMessage("area projectile: no area maker installed, no area is left");
    return;
  }
  areaMaker(*skill, skill->buffConfig1, target->pos, target->y);
}

void BallisticEffect::OnComplete() {
  isComplete = true;
  if (skill) {
    // Read before the damage so that this arrival can use the factor, and set back to 0 below so
    // that it does not carry over to the skill's next hit. Buffs attach even when the projectile
    // deals no damage.
    if (readExtraCriticalFactor) skill->ReadExtraCriticalFactor();
    if (m_IsDamage) ApplyDamage(true);
    if (attachBuff) SkillBuffLogic::AttachBuffBySeriesType(*skill);
    skill->extraCriticalFactor = 0;
  }
  EndView();
}

void BallisticAreaEffect::OnComplete() {
  // The landing runs in full first, so the units are hit before the new area's buff attaches.
  BallisticEffect::OnComplete();
  LeaveArea();
}

// ---- curve ----

BezierBallisticEffect::BezierBallisticEffect(Unit* performer_, IEffectObject* view, Unit* target_, Vector3 aimPoint,
                                             Skill* skill_, bool isSkillDamage_, bool damage, bool isAoe_,
                                             int32_t speed_)
    : BallisticEffect(performer_, view, target_, aimPoint, skill_, isSkillDamage_, damage, isAoe_, speed_) {}

// Like the straight flight, but the time grows with the angle between the performer's facing and
// the way to the aim point. Gravity is ignored.
void BezierBallisticEffect::InitSkillParam(int32_t hitEffect, Fix) {
  m_hitEffect = hitEffect;
  if (performer) pos = GroundPoint(*performer);
  const Fix t = Vector3::Distance(pos, targetPos) / speed;
  dir = Vector3::Normalize(targetPos - pos);
  const Vector3 facing = performer ? Vector3(performer->dir.x, Fix::Zero, performer->dir.y) : Vector3::zero();
  const Fix a = Vector3::Angle(dir, facing);  // radians
  // Radians over 90: at most about 3.5 % longer behind the performer. The server's rule.
  const Fix q = a / 90;
  // Straight behind the performer the angle is about 3.14, so q is about 0.035 and a flight of 2
  // takes about 2.07.
  FlightTime(t + t * q);
}

void BezierBallisticEffect::OnComplete() {
  isComplete = true;
  // A curve that is only drawn stops here: no damage, buff, area or camera shake. This lets a
  // volley count once.
  if (!calcDamage || !m_IsDamage || !skill) return;
  ApplyDamage(false);
  if (attachBuff) SkillBuffLogic::AttachBuffBySeriesType(*skill);
  if (area) LeaveArea();
  if (shakeCamera) {
    if (IEffectObjectFactory* f = FactoryOf(skill)) f->ShakeCamera(shakeLev, shakeTime.ToFloatNearest());
  }
  // The view got its time and ends by itself.
}

// ---- rebound ----

ReboundBallistic::ReboundBallistic(Unit* performer_, IEffectObject* view, Unit* target_, Vector3 aimPoint,
                                   Skill* skill_, bool isSkillDamage_, bool damage, bool isAoe_, int32_t speed_)
    : BallisticEffect(performer_, view, target_, aimPoint, skill_, isSkillDamage_, damage, isAoe_, speed_) {}

// Each rebound takes the same share of the full damage away. With a factor of 0.25 a hit of 200
// deals 100 at count 2; from count 4 on nothing is left, and the clamp keeps the result from going
// negative.
void ReboundBallistic::CalcDamageDacay(int32_t& damage) const {
  const Fix kept = 1 - decayCount * decayFactor;
  const int32_t d = (damage * kept).ToInt();
  damage = d > 0 ? d : 0;
}

void ReboundBallistic::HitOne(Unit& u) {
  if (!u.IsAlive()) return;
  // The skill's performer, not the record's: after a rebound the record's performer is the unit
  // the projectile bounced off, which must not be credited with the hit.
  Unit* attacker = skill->performer;
  int32_t d = skill->CalcDamage(u);
  CalcDamageDacay(d);
  if (d <= 0) return;
  if (isSkillDamage)
    u.SkillHitAction(d, skill->isCritical, attacker);
  else
    u.HitAction(d, true, skill->isCritical, attacker, false);
  u.Hurt(d, attacker, skill);
}

void ReboundBallistic::BallisticComplete() {
  isComplete = true;
  if (!skill) return;
  if (m_IsDamage) {
    IEffectObjectFactory* factory = FactoryOf(skill);
    const bool showHit = factory && m_hitEffect > 0 && target;
    if (!isAoe) {
      if (target) HitOne(*target);
      // Shown even if the hit dealt nothing, unlike the single skill hit of the plain projectile.
      if (showHit) factory->SpawnHitEffect(target, m_hitEffect);
    } else {
      FindAreaTargets();
      for (Unit* u : targets) {
        if (u) HitOne(*u);
      }
      if (showHit) factory->SpawnWorldEffect(target, performer, m_hitEffect, true, false, 0);
    }
  }
  if (attachBuff) SkillBuffLogic::AttachBuffBySeriesType(*skill);
}

// Finds the nearest living candidate, then checks its range. The strict comparison lets the
// earlier unit in the list win a tie, so the list's order affects the result.
Unit* ReboundBallistic::CalcReboundTarget(const Unit& from) const {
  if (!reboundList) return nullptr;
  Unit* best = nullptr;
  Fix bestSqr = Fix::MaxValue;
  for (Unit* u : *reboundList) {
    if (!u || !u->IsAlive()) continue;
    const Fix sqr = Vector2::SqrMagnitude(u->pos - from.pos);
    if (sqr < bestSqr) {
      bestSqr = sqr;
      best = u;
    }
  }
  if (!best) return nullptr;
  // The square in 32 bits, wrapping as the server's integers do.
  const auto square = static_cast<int32_t>(
      static_cast<uint32_t>(static_cast<int64_t>(reboundRang) * static_cast<int64_t>(reboundRang)));
  // Squares are compared, so no root is needed. A range of 5 gives 25, and a unit exactly 5 away
  // still qualifies.
  return bestSqr > Fix::FromInt(square) ? nullptr : best;
}

void ReboundBallistic::OnComplete() {
  // Damage comes first, so a unit killed by this landing is not picked as the next target.
  BallisticComplete();
  Unit* next = nullptr;
  // Only 0 means no rebounds left: a start of 2 allows up to three landings, while a negative
  // count goes on until no candidate is in range.
  if (reboundTime != 0 && reboundList && !reboundList->empty() && target) {
    // The flights of one throw share this list, so a unit that was the main target is not chosen
    // again.
    RemoveFirst(*reboundList, target);
    next = CalcReboundTarget(*target);
  }
  if (!next) {
    EndView();
    return;
  }
  if (IEffectObjectFactory* f = FactoryOf(skill)) f->ReloadEffect(effectObject);
  BattleManager* battle = skill && skill->performer ? skill->performer->manager : nullptr;
  // The unit just hit becomes the performer of the next flight, so InitSkillParam measures the way
  // from there. The view is handed on instead of a new one being made.
  auto flight = Launch<ReboundBallistic>(battle, target, effectObject, next, AimPoint(*next), skill, isSkillDamage,
                                         true, isAoe, speed.ToInt());
  flight->effect = effect;
  flight->decayFactor = decayFactor;
  flight->reboundRang = reboundRang;
  flight->decayCount = decayCount + 1;
  --reboundTime;
  flight->reboundTime = reboundTime;
  flight->reboundList = reboundList;
  flight->InitSkillParam(m_hitEffect, gravity);
  flight->Start();
  effectObject = nullptr;  // the next flight holds the view now
}

// ---- rectilinear ----

RectilinearEffect::RectilinearEffect(Unit* performer_, IEffectObject* view, Unit* target_, Vector3 aimPoint,
                                     Skill* skill_, bool isSkillDamage_, bool damage, bool isAoe_, int32_t speed_)
    : BattleEffect(performer_, view, target_, skill_, isSkillDamage_, isAoe_, speed_) {
  targetPos = aimPoint;
  m_IsDamage = damage;
}

void RectilinearEffect::InitSkillParam(int32_t hitEffect, Fix gravity_) {
  gravity = gravity_;
  endEffect = hitEffect;
  if (m_IsDamage && skill) {
    // The callback holds a plain pointer; m_skillHold in the record keeps a shared skill alive
    // until it runs. Without damage no callback is set, and the landing just ends the view.
    Skill* s = skill;
    if (isSkillDamage)
      completeCall = [s](int32_t effect) { s->calcSkillDamage(effect); };
    else
      completeCall = [s](int32_t effect) { s->CalcNormalAttackDamage(effect); };
  }
  if (performer) pos = GroundPoint(*performer);
  totalTime = Vector3::Distance(pos, targetPos) / speed;
  dir = targetPos - pos;
  if (skill && skill->needExecuteWhenDelayOver) skill->delayTime = totalTime;
}

void RectilinearEffect::Update(Fix elapsed) {
  m_Time += elapsed;
  if (m_Time >= totalTime) OnComplete();
}

void RectilinearEffect::OnComplete() {
  isComplete = true;
  if (completeCall) {
    // Targets are looked up at landing and before the callback, so the skill's damage step finds
    // the units near the aim point now, not those from the launch.
    if (isAoe && skill) skill->CalcAoeTargetsByPos(Vector2(targetPos.x, targetPos.z));
    completeCall(endEffect);
    completeCall = nullptr;
  }
  EndView();
}

}  // namespace Quarrin
