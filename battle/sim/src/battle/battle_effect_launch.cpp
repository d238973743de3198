// The skill actions that throw projectiles, and their builders. Each asks the battle's effect
// factory for a view (none without a factory), builds a record, sets it up and starts it; the
// record deals the damage when it lands. Nothing here draws a random number.
#include <cstdint>
#include <memory>
#include <vector>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_effect.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/ports.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/unit.h"

namespace Quarrin {

namespace {

IEffectObjectFactory* FactoryOf(const Skill& skill) {
  return skill.manager ? skill.manager->effectObjectFactory : nullptr;
}

// The view of the performer's battle for an asset, or none.
IEffectObject* ViewFor(const Skill& skill, EffectType type, int32_t asset) {
  // Goes through the performer's battle, while FactoryOf uses the skill's own manager. A null view
  // is fine for the record, which checks before each use.
  const BattleManager* battle = skill.performer ? skill.performer->manager : nullptr;
  IEffectObjectFactory* f = battle ? battle->effectObjectFactory : nullptr;
  return f ? f->SpawnEffect(type, asset) : nullptr;
}

// Read when the action runs; a later change of the performer's target does not redirect a
// projectile already launched.
Unit* NormalTarget(const Skill& skill) { return skill.performer ? skill.performer->target : nullptr; }

// The targets as they were when the action began: a launch never hurts anyone, but the list
// is copied so that the walk never depends on it.
std::vector<Unit*> TargetsOf(const Skill& skill) { return skill.targets; }

}  // namespace

// ---- builders ----

std::shared_ptr<BallisticEffect> SkillLogic::InstanceBallistic(Skill& skill, Unit& target, int32_t asset, bool damage,
                                                               bool isAoe, int32_t speed, int32_t hitEffect,
                                                               Fix gravity) {
  IEffectObject* view = ViewFor(skill, EffectType::BALLISTIC, asset);
  // The false marks the hit as a normal attack, so on landing it goes through CalcNormalAtkDamage
  // and not through the skill damage branch.
  auto e = Launch<BallisticEffect>(skill.manager, skill.performer, view, &target, AimPoint(target), &skill, false,
                                   damage, isAoe, speed);
  // Setup comes before Start, so the view receives a record whose flight time and direction are
  // already worked out. The other builders keep the same order.
  e->InitSkillParam(hitEffect, gravity);
  e->Start();
  return e;
}

void SkillLogic::InstanceBallisticAOEEffect(Skill& skill, Unit& target, int32_t asset, bool isSkill, int32_t speed,
                                            int32_t hitEffect, Fix gravity) {
  IEffectObject* view = ViewFor(skill, EffectType::BALLISTIC, asset);
  // Both literals are true: the projectile deals damage and hits an area. The caller chooses only
  // between skill and normal damage.
  auto e = Launch<BallisticEffect>(skill.manager, skill.performer, view, &target, AimPoint(target), &skill, isSkill,
                                   true, true, speed);
  e->InitSkillParam(hitEffect, gravity);
  e->Start();
}

std::shared_ptr<BezierBallisticEffect> SkillLogic::InstanceBezierBallsticEffect(Skill& skill, Unit& target,
                                                                                int32_t asset, bool isSkill, bool,
                                                                                int32_t speed, int32_t hitEffect,
                                                                                bool shakeCamera) {
  IEffectObject* view = ViewFor(skill, EffectType::BEZIRE, asset);
  // Every curve hits the area around its aim point, whatever the caller asked.
  auto e = Launch<BezierBallisticEffect>(skill.manager, skill.performer, view, &target, AimPoint(target), &skill,
                                         isSkill, true, true, speed);
  e->InitSkillParam(hitEffect, Fix::Zero);
  e->Start();
  // Setting these after Start is early enough, as they are read when the curve lands.
  e->shakeCamera = shakeCamera;
  e->shakeLev = 3;
  e->shakeTime = Fix::FromFraction(2, 10);
  return e;
}

// ---- actions ----

TreeStatus Skill::Ballistic(int32_t effect, bool, bool isAoe, int32_t speed, int32_t hitEffect, Fix gravity) {
  // The second argument is ignored, and so is a missing target: the tree gets Success either way
  // and goes on.
  if (Unit* t = NormalTarget(*this)) SkillLogic::InstanceBallistic(*this, *t, effect, true, isAoe, speed, hitEffect, gravity);
  return TreeStatus::Success;
}

TreeStatus Skill::Ballistic2(int32_t effect, bool, bool isAoe, int32_t speed, int32_t hitEffect, bool attachBuff,
                             Fix gravity) {
  if (Unit* t = NormalTarget(*this)) {
    // The flag is read on arrival, so it can still be set on the record the builder returns.
    SkillLogic::InstanceBallistic(*this, *t, effect, true, isAoe, speed, hitEffect, gravity)->attachBuff = attachBuff;
  }
  return TreeStatus::Success;
}

// Throws one projectile per listed target, and each one lands by itself. With isAoe set, three
// targets standing close together can each be hit three times, once by every projectile.
void Skill::MultiBallistic(int32_t effect, bool, bool isAoe, int32_t speed, int32_t hitEffect, Fix gravity) {
  for (Unit* t : TargetsOf(*this)) {
    if (t) SkillLogic::InstanceBallistic(*this, *t, effect, true, isAoe, speed, hitEffect, gravity);
  }
}

void Skill::MultiBallistic2(int32_t effect, bool, bool isAoe, int32_t speed, int32_t hitEffect, bool attachBuff,
                            Fix gravity) {
  for (Unit* t : TargetsOf(*this)) {
    if (t) SkillLogic::InstanceBallistic(*this, *t, effect, true, isAoe, speed, hitEffect, gravity)->attachBuff = attachBuff;
  }
}

// Unlike Ballistic, passes isSkill through to the damage rules. After the hit the record leaves an
// area made from the skill's first buff.
void Skill::BallisticArea(int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, Fix gravity) {
  Unit* t = NormalTarget(*this);
  if (!t) return;
  IEffectObject* view = ViewFor(*this, EffectType::BALLISTIC, effect);
  auto e = Launch<BallisticAreaEffect>(manager, performer, view, t, AimPoint(*t), this, isSkill, true, isAoe, speed);
  e->InitSkillParam(hitEffect, gravity);
  e->Start();
}

// The effect for the main target is shown once when the projectile lands; the other units hit by
// the area get none of their own.
void Skill::BallisticAOE(int32_t effect, bool isSkill, int32_t speed, int32_t effectToMainTarget, Fix gravity) {
  if (Unit* t = NormalTarget(*this))
    SkillLogic::InstanceBallisticAOEEffect(*this, *t, effect, isSkill, speed, effectToMainTarget, gravity);
}

// Combines the variants above for each target: area chooses the record type, and attachBuff and
// critical are kept in the record for the landing. Damage always follows the normal attack rules.
void Skill::NewBallistic(int32_t effect, int32_t speed, int32_t hitEffect, Fix gravity, bool aoe, bool attachBuff,
                         bool area, bool critical) {
  for (Unit* t : TargetsOf(*this)) {
    if (!t) continue;
    IEffectObject* view = ViewFor(*this, EffectType::BALLISTIC, effect);
    std::shared_ptr<BallisticEffect> e;
    if (area)
      e = Launch<BallisticAreaEffect>(manager, performer, view, t, AimPoint(*t), this, false, true, aoe, speed);
    else
      e = Launch<BallisticEffect>(manager, performer, view, t, AimPoint(*t), this, false, true, aoe, speed);
    e->InitSkillParam(hitEffect, gravity);
    e->attachBuff = attachBuff;
    // The extra critical factor is read from the skill when this projectile lands, not now, and is
    // cleared again after that landing.
    e->readExtraCriticalFactor = critical;
    e->Start();
  }
}

void Skill::BezierBallistic(int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect,
                            bool shakeCamera, int32_t, Fix) {
  // The level and time of the tree are not used: a shaking curve shakes at level 3 for 0.2 s.
  if (Unit* t = NormalTarget(*this))
    SkillLogic::InstanceBezierBallsticEffect(*this, *t, effect, isSkill, isAoe, speed, hitEffect, shakeCamera);
}

void Skill::MultiBezierBallistic(int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect,
                                 bool shakeCamera, int32_t, Fix) {
  for (Unit* t : TargetsOf(*this)) {
    if (t) SkillLogic::InstanceBezierBallsticEffect(*this, *t, effect, isSkill, isAoe, speed, hitEffect, shakeCamera);
  }
}

// Throws num curves at each target. With num 3 and two targets six curves fly and two of them deal
// damage, each to the area around its aim point. A num of 0 or less throws none.
void Skill::SingleTargetMultiBezierBallistic(int32_t effect, bool isAoe, int32_t speed, int32_t hitEffect,
                                             bool shakeCamera, int32_t num, bool area, bool attachBuff) {
  for (Unit* t : TargetsOf(*this)) {
    if (!t) continue;
    for (int32_t i = 0; i < num; ++i) {
      auto e = SkillLogic::InstanceBezierBallsticEffect(*this, *t, effect, false, isAoe, speed, hitEffect, shakeCamera);
      e->isRandom = true;
      e->attachBuff = attachBuff;
      // Runs from 0 to num - 1 and starts again for the next target, so each target's volley has
      // exactly one curve with index 0.
      e->index = i;
      e->total = num;
      // Only the first curve of a volley lands for real; the others are drawn.
      e->calcDamage = i == 0;
      // Set on the whole volley, but the landing stops before the area and buff steps when
      // calcDamage is false, so one area per target is left at most.
      e->area = area;
    }
  }
}

// Throws at the performer's target and gives the record what it needs to bounce on: candidates,
// number of rebounds, range and decay. The record launches the later flights itself.
void Skill::ReboundBallistic(int32_t effect, bool isSkill, bool isAoe, int32_t speed, int32_t hitEffect, Fix gravity,
                             int32_t reboundRang, int32_t decayFactor) {
  Unit* t = NormalTarget(*this);
  if (!t || !performer) return;
  IEffectObject* view = ViewFor(*this, EffectType::REBOUND_BALLISTIC, effect);
  auto candidates = std::make_shared<std::vector<Unit*>>();
  if (performer->manager) {
    // The candidates are the enemy units present at launch; those who join later are not
    // considered. Dead units and the first target may be listed, since the record skips the dead
    // when it chooses and removes each target as it lands.
    for (const ActorPtr& squad : performer->manager->GetActorsByCamp(performer->enemyCamp())) {
      if (!squad) continue;
      for (const UnitPtr& u : squad->units) candidates->push_back(u.get());
    }
  }
  // The namespace is needed: inside this method the plain name means the method itself, not the
  // record type.
  auto e = Launch<Quarrin::ReboundBallistic>(performer->manager, performer, view, t, AimPoint(*t), this, isSkill, true,
                                             isAoe, speed);
  e->effect = effect;
  const int32_t* times = Value(SkillValueType::MultipleBetweenTime);
  // A skill without this value does not rebound: the projectile lands once and its view ends.
  e->reboundTime = times ? *times : 0;
  e->decayFactor = decayFactor / DENOMINATOR;
  e->reboundRang = reboundRang;
  // Handed over as a shared pointer, because each rebound passes the same list on to the next
  // flight.
  e->reboundList = std::move(candidates);
  e->InitSkillParam(hitEffect, gravity);
  e->Start();
}

// Only asks the factory for an effect: no record is launched, so this action by itself brings no
// landing and no damage. Without a factory it does nothing.
void Skill::ShuttleBallistic(int32_t effect, int32_t speed) {
  IEffectObjectFactory* f = FactoryOf(*this);
  if (!f || !performer) return;
  const bool rectangle = config && config->rangeType() == static_cast<int32_t>(SkillRangeType::NormalRectangle);
  // Rectangular skills reach as far as the performer's attack range, others as far as the skill's
  // own range. From (2, 0) facing (1, 0) with reach 6 the effect ends at (8, 0).
  const Fix reach = rectangle ? performer->attackRange : range;
  f->SpawnShuttleEffect(performer, performer->pos + performer->dir * reach, effect, speed);
}

// Asks for one beam per target, directly from the factory. As no record is made, there is no
// flight time to wait for, and hitEffect goes to the view instead of a landing.
void Skill::LaserEffect(int32_t effect, int32_t hitEffect) {
  IEffectObjectFactory* f = FactoryOf(*this);
  if (!f) return;
  for (Unit* u : TargetsOf(*this)) f->SpawnLaserEffect(u, performer, effect, hitEffect);
}

}  // namespace Quarrin
