#pragma once
// Quarrin::BattleEffect and its kinds: the records of projectiles in flight. The simulation
// only keeps their time: each record is stepped once per logic tick by the battle manager and
// applies the skill's damage, hit effect, buffs, area and camera shake when its flight time is
// up. Its view (if any) draws the path from the record's fields; the record tells the view
// when it starts, how long it flies, and (except a curve) when it ends.
//
// A record is made through Launch<Kind>(...), which adds it to the battle's effect list before
// the launcher sets it up, so the list holds it from construction until the tick it lands in.
// Units are referenced, not owned; the skill is kept alive by the record (a sub-skill may be
// gone before its projectile lands). Battle thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle_sim/battle/config_ports.h"
#include "battle_sim/math/fix.h"
#include "battle_sim/math/vector2.h"
#include "battle_sim/math/vector3.h"

namespace Quarrin {

class BattleManager;
class IEffectObject;
class Skill;
class Unit;

class BattleEffect {
 public:
  BattleEffect() = default;
  BattleEffect(Unit* performer, IEffectObject* view, Unit* target, Skill* skill, bool isSkillDamage, bool isAoe,
               int32_t speed);
  virtual ~BattleEffect() = default;
  BattleEffect(const BattleEffect&) = delete;
  BattleEffect& operator=(const BattleEffect&) = delete;

  // Hands the record to its view.
  virtual void Start();
  virtual void Update(Fix elapsed) { (void)elapsed; }
  virtual void OnComplete();
  bool IsComplete() const { return isComplete; }

  Unit* performer = nullptr;
  Vector3 pos;
  bool isComplete = false;
  IEffectObject* effectObject = nullptr;
  std::function<void(int32_t)> completeCall;
  Skill* skill = nullptr;
  bool isAoe = false;
  bool isSkillDamage = false;
  Unit* target = nullptr;
  Fix speed;
  Vector3 offset;

 protected:
  // The skill kept alive for the flight.
  std::shared_ptr<Skill> m_skillHold;
  // Ends the view at once and lets it go.
  void EndView();
};

class BallisticEffect : public BattleEffect {
 public:
  BallisticEffect() = default;
  BallisticEffect(Unit* performer, IEffectObject* view, Unit* target, Vector3 aimPoint, Skill* skill,
                  bool isSkillDamage, bool damage, bool isAoe, int32_t speed);

  void Start() override { BattleEffect::Start(); }
  void Update(Fix elapsed) override;
  void OnComplete() override;
  // Flight set-up: launch point, flight time, direction, the skill's delay and the view's time.
  // `gravity` is raw fixed-point; only the view reads it.
  virtual void InitSkillParam(int32_t hitEffect, Fix gravity);

  Vector3 targetPos;
  Vector3 dir;
  Fix totalTime;
  Fix m_Time;
  bool m_IsDamage = false;
  int32_t m_hitEffect = 0;
  std::vector<Unit*> targets;
  Fix gravity;
  bool attachBuff = false;
  bool readExtraCriticalFactor = false;

 protected:
  // The hit of one ballistic arrival (the ballistic and the curve kinds); `worldEffect` picks
  // the area cases' effect at the target: a world effect, else a hit effect.
  void ApplyDamage(bool worldEffect);
  // The skill's area targets around the aim point, copied into `targets`.
  void FindAreaTargets();
  void FlightTime(Fix t);
  // The area of the skill's first buff where the target stands now.
  void LeaveArea();
};

class BallisticAreaEffect : public BallisticEffect {
 public:
  using BallisticEffect::BallisticEffect;
  void OnComplete() override;
};

class BezierBallisticEffect : public BallisticEffect {
 public:
  BezierBallisticEffect(Unit* performer, IEffectObject* view, Unit* target, Vector3 aimPoint, Skill* skill,
                        bool isSkillDamage, bool damage, bool isAoe, int32_t speed);
  void InitSkillParam(int32_t hitEffect, Fix gravity) override;
  void OnComplete() override;

  bool shakeCamera = true;
  int32_t shakeLev = 3;
  Fix shakeTime = Fix::FromFraction(2, 10);  // seconds
  bool calcDamage = true;
  bool isRandom = false;
  int32_t index = 0;
  int32_t total = 0;
  bool area = false;
};

class ReboundBallistic : public BallisticEffect {
 public:
  ReboundBallistic(Unit* performer, IEffectObject* view, Unit* target, Vector3 aimPoint, Skill* skill,
                   bool isSkillDamage, bool damage, bool isAoe, int32_t speed);
  void OnComplete() override;

  int32_t reboundTime = 0;
  int32_t effect = 0;
  int32_t decayCount = 0;
  Fix decayFactor;
  int32_t reboundRang = 0;
  // One list for every flight of a chain.
  std::shared_ptr<std::vector<Unit*>> reboundList;

  // The next unit of the chain from `from`, or none.
  Unit* CalcReboundTarget(const Unit& from) const;
  void CalcDamageDacay(int32_t& damage) const;

 private:
  void BallisticComplete();
  void HitOne(Unit& unit);
};

class RectilinearEffect : public BattleEffect {
 public:
  RectilinearEffect(Unit* performer, IEffectObject* view, Unit* target, Vector3 aimPoint, Skill* skill,
                    bool isSkillDamage, bool damage, bool isAoe, int32_t speed);
  void Start() override { BattleEffect::Start(); }
  void Update(Fix elapsed) override;
  void OnComplete() override;
  void InitSkillParam(int32_t hitEffect, Fix gravity);

  Vector3 targetPos;
  Vector3 dir;
  Fix m_Time;
  Fix totalTime;
  bool m_IsDamage = false;
  Fix gravity;
  int32_t endEffect = 0;
};

// The aim point of a unit: ground x, height, ground y.
Vector3 AimPoint(const Unit& unit);

// Makes a record of kind E and adds it to `battle`'s effect list (none: the record is not
// stepped and lands never).
template <class E, class... Args>
std::shared_ptr<E> Launch(BattleManager* battle, Args&&... args);

void AddEffectTo(BattleManager* battle, const std::shared_ptr<BattleEffect>& effect);

template <class E, class... Args>
std::shared_ptr<E> Launch(BattleManager* battle, Args&&... args) {
  auto e = std::make_shared<E>(std::forward<Args>(args)...);
  AddEffectTo(battle, e);
  return e;
}

}  // namespace Quarrin
