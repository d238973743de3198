// Damage of skills: one hit's number (a single draw, a fixed order of fixed-point products),
// dealing it to lists and areas, executions, and the chance and counter tests of the trees.
#include <cstdint>
#include <vector>

#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/ports.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/math/mathf.h"
#include "battle_sim/math/random.h"

namespace Quarrin {

// The two shares add up to one, so LevelFactor leaves the damage whole against a target of equal
// or lower level and goes no lower than the first share.
const Fix SkillLogic::ThirtyPercent = Fix::FromFraction(3, 10);
const Fix SkillLogic::SeventyPercent = Fix::FromFraction(7, 10);

namespace {

// 32-bit arithmetic that wraps as the rule's integers do, without signed overflow.
int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Each call moves the battle's random sequence on by one, so adding, dropping or reordering calls
// changes later results. The chances compared with it are in ten-thousandths: 2500 is a quarter.
// Manager and random must be present; CanDraw or the caller checks that.
int32_t Draw(BattleManager& battle) { return battle.random->Next(0, 10000); }

bool CanDraw(const Skill& skill) { return skill.manager && skill.manager->random; }

// The hit of both forms; `callMiss` is the skill form's miss reaction.
int32_t HitDamage(Fix sf, Skill& skill, Unit& target, bool callMiss) {
  // Leaving here uses no random number and keeps skill.isCritical from the previous hit.
  if (!skill.performer || !CanDraw(skill)) return 0;
  Unit& performer = *skill.performer;
  // One draw decides both critical and dodge. With c = 2000, dodge 1500 and hit 500, a normal
  // attack is critical below 2000, misses from 2000 to 2999 and lands plainly from 3000 up.
  const int32_t r = Draw(*skill.manager);
  // May be negative when tenacity is high. Then nothing is critical and the miss band shrinks too:
  // c = -500 with a dodge surplus of 1000 misses only below 500.
  const int32_t c =
      Wrap32(int64_t{skill.extraCriticalFactor} + int64_t{performer.critical} - int64_t{target.tenacity});
  skill.isCritical = r < c;
  if (!skill.isCritical && skill.skillType == SkillType::NormalAttack) {
    const int32_t dodgeOverHit = Wrap32(int64_t{target.dodge} - int64_t{performer.hit});
    if (r < Wrap32(int64_t{c} + (dodgeOverHit > 0 ? dodgeOverHit : 0))) {
      // Zero is how a miss is told to the callers; a hit that lands gives at least 1 before the
      // straight damage is added.
      if (callMiss) target.MissAction();
      return 0;
    }
  }
  // The reduction grows with defense but is capped at drParam. Level 10, defParameter 100 and
  // defense 500 give 500 / 1500, a third, if the cap allows it.
  const Fix dr =
      Mathf::Min(target.defense / (performer.battleLevel * skill.manager->config.defParameter + target.defense), Skill::drParam);
  const Fix lf = SkillLogic::LevelFactor(performer, target);
  // Each product is rounded to the precision of Fix before the next one, so merging or reordering
  // these steps can change the integer taken at the end.
  Fix a = performer.attack * sf;
  a = a * (Fix::One - dr);
  a = a * (Fix::One - target.selfDrFactor);
  a = a * (Fix::One - (target.attribute ? target.attribute->drPer : Fix::Zero));
  // A unit without an attribute record counts as neutral in this factor and the one before.
  // AoeDamage2 works by exchanging daPer while its hits run.
  a = a * (Fix::One + (performer.attribute ? performer.attribute->daPer : Fix::Zero));
  a = a * skill.DamageFactor(target);
  if (skill.isCritical) a = a * Skill::criDamageFactor;
  a = a * lf;
  int32_t n = a.ToInt();
  if (n < 2) n = 1;
  // Straight damage is lowered by realDefense alone and added after every factor, the critical
  // included: n = 120 with realDamage 50 and realDefense 20 gives 150.
  const int32_t straight = Mathf::Max(performer.realDamage - target.realDefense, Fix::Zero).ToInt();
  return Wrap32(int64_t{n} + straight);
}

// Reads isCritical from the skill, so it has to follow the CalcDamage of the same unit; the next
// calculation overwrites the flag. The reaction runs before Hurt is applied.
void SkillHit(Skill& skill, Unit& unit, int32_t& damage) {
  unit.SkillHitAction(damage, skill.isCritical, skill.performer);
  unit.Hurt(damage, skill.performer, &skill);
}

void HitEffect(const Skill& skill, Unit& unit, int32_t effect) {
  if (effect > 0 && skill.manager && skill.manager->effectObjectFactory)
    skill.manager->effectObjectFactory->SpawnHitEffect(&unit, effect);
}

}  // namespace

// Only a higher target lowers the factor: half a level above gives 0.3 + 0.7 * 0.5 = 0.65, and one
// level or more gives the floor of 0.3.
Fix SkillLogic::LevelFactor(const Unit& attakcer, const Unit& target) {
  const Fix above = Mathf::Max(target.level - attakcer.level, Fix::Zero);
  return ThirtyPercent + SeventyPercent * Mathf::Max(Fix::One - above, Fix::Zero);
}

int32_t SkillLogic::CalcDamage(Fix skillFactor, Skill& skill, Unit& target) {
  return HitDamage(skillFactor, skill, target, false);
}

int32_t Skill::CalcDamage(Unit& target) { return HitDamage(SkillFactor(), *this, target, true); }

void Skill::calcSkillDamage(int32_t hitEffect) {
  const size_t n = targets.size();
  // Bounded by the starting size and by the current one: units added to the list during the hits
  // are not struck, and a list that shrinks ends the loop. IsAlive is asked at each turn because
  // an earlier hit may have killed the unit.
  for (size_t i = 0; i < n && i < targets.size(); ++i) {
    Unit* u = targets[i];
    if (!u || !u->IsAlive()) continue;
    int32_t d = CalcDamage(*u);
    if (d <= 0) continue;
    SkillHit(*this, *u, d);
    HitEffect(*this, *u, hitEffect);
  }
}

void Skill::CalcDamageN(SkillValueType factorType, bool isSkill) {
  const int32_t* v = Value(factorType);
  if (!v) return;
  // One factor serves the whole list, while each target still gets its own draw. Without the
  // configured value the method has already left, with no draw made.
  const Fix sf = SkillLogic::Share(*v);
  const size_t n = targets.size();
  for (size_t i = 0; i < n && i < targets.size(); ++i) {
    Unit* u = targets[i];
    if (!u || !u->IsAlive()) continue;
    int32_t d = SkillLogic::CalcDamage(sf, *this, *u);
    if (d <= 0) continue;
    if (isSkill)
      u->SkillHitAction(d, isCritical, performer);
    else
      u->HitAction(d, true, isCritical, performer, false);
    u->Hurt(d, performer, this);
  }
}

void Skill::CalcNormalAttackDamage(int32_t hitEffect) {
  if (performer && performer->target) SkillLogic::CalcNormalAtkDamage(*this, performer->target, false, hitEffect);
}

void SkillLogic::CalcNormalAtkDamage(Skill& skill, Unit* target, bool isBallistic, int32_t hitEffect) {
  if (!target || !target->IsAlive()) return;
  // Unlike the list forms, a miss is still passed on to HitAction and Hurt with 0; only the hit
  // effect needs at least 1.
  int32_t d = skill.CalcDamage(*target);
  target->HitAction(d, true, skill.isCritical, skill.performer, isBallistic);
  target->Hurt(d, skill.performer, &skill);
  if (hitEffect >= 1 && d >= 1) HitEffect(skill, *target, hitEffect);
}

void Skill::AoeDamageFromPerformer() {
  targets.clear();
  if (!performer || !manager) return;
  manager->FindTargetsByRange(performer->enemyCamp(), performer->pos, range, targets);
  const size_t n = targets.size();
  for (size_t i = 0; i < n && i < targets.size(); ++i) {
    Unit* u = targets[i];
    if (!u) continue;
    int32_t d = CalcDamage(*u);
    if (d > 0) SkillHit(*this, *u, d);
  }
}

// Works on the caller's list instead of skill.targets, so CalcAOEDamage can hand over a local one
// that searches started by the hits do not touch.
void SkillLogic::AoeDamage(Skill& skill, const std::vector<Unit*>& list) {
  if (!skill.manager) return;
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Unit* u = list[i];
    if (!u) continue;
    int32_t d = skill.CalcDamage(*u);
    if (d > 0) SkillHit(skill, *u, d);
  }
}

void SkillLogic::CalcAOEDamage(Skill& skill) {
  if (!skill.manager || skill.targets.empty()) return;
  const size_t n = skill.targets.size();
  // Every entry is a centre of its own, searched in its own camp. A unit within range of two
  // entries is hit twice, with separate draws.
  for (size_t i = 0; i < n && i < skill.targets.size(); ++i) {
    Unit* entry = skill.targets[i];
    if (!entry) continue;
    std::vector<Unit*> around;
    skill.manager->FindTargetsByRange(entry->camp, entry->pos, skill.range, around);
    AoeDamage(skill, around);
  }
}

void Skill::AoeDamage() { SkillLogic::CalcAOEDamage(*this); }

void Skill::AoeDamage2() {
  const int32_t* v = Value(SkillValueType::DamPer);
  if (!v || !performer || !performer->attribute) {
    SkillLogic::CalcAOEDamage(*this);
    return;
  }
  const Fix saved = performer->attribute->daPer;
  // Replaces daPer rather than adding to it. HitDamage reads it from the performer, so all hits of
  // the run see the new share until the saved value is put back.
  performer->attribute->daPer = SkillLogic::Share(*v);
  SkillLogic::CalcAOEDamage(*this);
  // The performer may have left the battle during the hits; its record stays until cleanup.
  if (performer && performer->attribute) performer->attribute->daPer = saved;
}

void Skill::CalcBuffDamage() {
  if (!performer || !manager) return;
  std::vector<Unit*> around;
  manager->FindTargetsByRange(performer->enemyCamp(), performer->pos, range, around);
  for (Unit* u : around) {
    // A fixed amount: no draw, defense, level factor or miss applies, and it is reported as not
    // critical.
    int32_t d = buffDamage.ToInt();
    u->SkillHitAction(d, false, performer);
    u->Hurt(d, performer, this);
  }
}

void Skill::CalcPropertyDamage() {
  if (!config) return;
  const size_t n = targets.size();
  for (size_t i = 0; i < n && i < targets.size(); ++i) {
    Unit* t = targets[i];
    if (!t) continue;
    // With Target as the source each victim's own properties set its damage; otherwise the
    // performer's set it for all.
    const Unit* source = config->damamgeFrom() == static_cast<int32_t>(SkillValueSourceType::Target) ? t : performer;
    Fix s;
    const BattleConfig::PropertyGetter getter = manager ? manager->config.propertyGetter : nullptr;
    if (source && getter) {
      for (const auto& [type, value] : config->valueTypes()) {
        Fix got;
        // Entries the getter does not recognise add nothing. The sum stays in fixed point until
        // the end, so two entries of 0.5 make 1.
        if (getter(*source, type, value, got)) s = s + got;
      }
    }
    int32_t d = s.ToInt();
    // Reported with the victim as its own attacker and without a skill, as the rule has it.
    t->SkillHitAction(d, false, t);
    t->Hurt(d, t, nullptr);
  }
}

int32_t Skill::DeathByHP(int32_t effect) {
  struct Pass {
    SkillValueType type;
    int32_t boss;  // -1 any unit, 0 not a boss, 1 a boss
  };
  // Each pass has its own threshold and runs over the whole list before the next; one whose value
  // is not configured is skipped.
  static constexpr Pass passes[] = {{SkillValueType::ExcuteNormalHp, -1},
                                    {SkillValueType::ExcuteHeroHp, 0},
                                    {SkillValueType::ExcuteBossHp, 1}};
  int32_t executed = 0;
  for (const Pass& pass : passes) {
    const int32_t* v = Value(pass.type);
    if (!v) continue;
    const Fix share = SkillLogic::Share(*v);
    const size_t n = targets.size();
    for (size_t i = 0; i < n && i < targets.size(); ++i) {
      Unit* u = targets[i];
      if (!u) continue;
      const bool boss = u->phyleType == static_cast<int32_t>(PhyleType::Boss);
      if (pass.boss == 0 && boss) continue;
      if (pass.boss == 1 && !boss) continue;
      const int32_t baseHp = u->attribute ? u->attribute->baseHp : 0;
      // Strictly below the threshold: with a share of 0.25 and baseHp 1000, 249 is executed and
      // 250 is not. Without an attribute record the threshold is 0.
      if (!(Fix::FromInt(u->hp) < share * baseHp)) continue;
      u->hp = 0;
      u->Die(performer);
      if (effect > 0 && manager && manager->effectObjectFactory)
        manager->effectObjectFactory->SpawnWorldEffect(u, performer, effect, false, false, 0);
      ++executed;
    }
  }
  return executed;
}

// ---- chance and counter tests ----

TreeStatus Skill::CheckProbability() {
  const int32_t* p = Value(SkillValueType::Probability);
  if (!p || !manager || !manager->random) return TreeStatus::Failure;
  // The limit itself succeeds: with 2500 configured, a draw of 2500 passes and 2501 fails. A
  // missing value fails before any draw.
  return *p >= Draw(*manager) ? TreeStatus::Success : TreeStatus::Failure;
}

TreeStatus Skill::CheckAoeSwitch() const {
  const int32_t* v = Value(SkillValueType::NtkAoeSwitch);
  return v && *v == 1 ? TreeStatus::Success : TreeStatus::Failure;
}

// Steps 1 and 2 of both forms. True when the answer is decided (in `answer`).
bool Skill::ContinueAoeRun(TreeStatus& answer) {
  // Wraps by hand because signed overflow is undefined in C++.
  attackCount = attackCount == INT32_MAX ? INT32_MIN : attackCount + 1;
  const int32_t* on = extendParams.Find(SkillParam::IsNtkAoe);
  if (!on) {
    SetExtendParam(SkillParam::IsNtkAoe, 0);
    return false;
  }
  if (*on != 1) return false;
  const int32_t* rate = Value(SkillValueType::NtkRate);
  // With NtkRate 3, the call that starts a run resets the count to 0, the next two succeed here at
  // 1 and 2, and the third ends the run with Failure, without testing for a new start.
  if (attackCount < (rate ? *rate : 0)) {
    answer = TreeStatus::Success;
    return true;
  }
  SetExtendParam(SkillParam::IsNtkAoe, 0);
  attackCount = 0;
  answer = TreeStatus::Failure;
  return true;
}

TreeStatus Skill::CheckAOEProb() {
  TreeStatus answer = TreeStatus::Failure;
  // The draw is reached only outside a run, so calls within one use no random number.
  if (ContinueAoeRun(answer)) return answer;
  const int32_t* p = Value(SkillValueType::NtkAoeProb);
  if (!p || !manager || !manager->random) return TreeStatus::Failure;
  if (*p < Draw(*manager)) return TreeStatus::Failure;
  attackCount = 0;
  SetExtendParam(SkillParam::IsNtkAoe, 1);
  return TreeStatus::Success;
}

TreeStatus Skill::CheckAOERate() {
  TreeStatus answer = TreeStatus::Failure;
  if (ContinueAoeRun(answer)) return answer;
  const int32_t* n = Value(SkillValueType::NtkAoeRate);
  // The counted form needs no draw. From a count of 0 and NtkAoeRate 4, three calls fail and the
  // fourth starts the run.
  if (!n || attackCount < *n) return TreeStatus::Failure;
  attackCount = 0;
  SetExtendParam(SkillParam::IsNtkAoe, 1);
  return TreeStatus::Success;
}

}  // namespace Quarrin
