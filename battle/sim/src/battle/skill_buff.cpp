// The skill side of buff attachment: one chance draw per buff, the target pick, the filters and
// the leader texts; and the skill's buff-slot members.
#include <algorithm>

#include "battle_sim/battle/battle_manager.h"
#include "battle/buff_bridge.h"
#include "battle_sim/battle/buff_logic.h"
#include "battle_sim/battle/ports.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/unit.h"

namespace Quarrin {

namespace {

// The row's target type for which a buff goes to the performer's current target instead of the
// skill's own target list.
constexpr int32_t kNormalAttackTarget = 7;

// Prefers the skill's own manager and falls back on the performer's. With neither the result is
// null, and Draw then refuses the buff.
BattleManager* BattleOf(const Skill& skill) {
  if (skill.manager) return skill.manager;
  return skill.performer ? skill.performer->manager : nullptr;
}

// Area buffs are turned away before the draw, so they use up no random number.
bool IsArea(const IBuffConfig& c) { return c.attachType == static_cast<int32_t>(BuffAttachType::Area); }

// One chance draw; false when the buff is not attached.
bool Draw(const Skill& skill, const IBuffConfig& c) {
  BattleManager* battle = BattleOf(skill);
  if (!battle || !battle->random) return false;
  // The battle's random source moves on with each draw, so adding, dropping or reordering draws
  // shifts the results of later ones. A probability of 10000 succeeds on any draw.
  return c.probability >= battle->random->Next(0, 10000);
}

}  // namespace

// Appends to targets without emptying it. A row with an attachTargetType picks from the
// performer's side and ignores hurtTarget; otherwise a hurt target comes first, and only without
// one does the skill's target type choose between its list and the performer's target.
void SkillBuffLogic::CalcBuffTargets(Skill& skill, const IBuffConfig& buffConfig, std::vector<Unit*>& targets,
                                     Unit* hurtTarget, bool showBuffTextToLeader, std::vector<Actor*>* leaders) {
  if (buffConfig.attachTargetType != 0) {
    if (skill.performer) BuffLogic::CalcBuffTargets(*skill.performer, buffConfig, targets, showBuffTextToLeader, leaders);
  } else if (hurtTarget) {
    targets.push_back(hurtTarget);
  } else if (buffbridge::RowTargetType(skill) != kNormalAttackTarget) {
    targets.insert(targets.end(), skill.targets.begin(), skill.targets.end());
  } else if (skill.performer && skill.performer->target) {
    targets.push_back(skill.performer->target);
  }
}

bool SkillBuffLogic::AttachBuff(Skill& skill, const BuffConfigPtr& buffConfig, Unit* hurtTarget) {
  if (!buffConfig || IsArea(*buffConfig)) return false;
  // One draw stands for the whole pick: the targets share its result.
  if (!Draw(skill, *buffConfig)) return false;
  BattleManager* battle = BattleOf(skill);
  // battle needs no test here, because Draw succeeds only when there is one.
  const bool toLeaders = battle->effectObjectFactory && BuffLogic::IsShowBuffTextToLeader(*buffConfig, &skill);
  std::vector<Actor*> leaders;
  std::vector<Unit*> targets;
  CalcBuffTargets(skill, *buffConfig, targets, hurtTarget, toLeaders, &leaders);
  return BuffLogic::AttachToPicked(skill.performer, buffConfig, &skill, targets, toLeaders, leaders);
}

bool SkillBuffLogic::AttachBuffBySeriesType(Skill& skill) {
  bool any = false;
  for (const BuffConfigPtr* slot : skill.SkillBuffSlots()) {
    if (AttachBuff(skill, *slot, nullptr)) any = true;  // every slot makes its draw
  }
  return any;
}

// Gives a buff to one known target, so attachTargetType plays no part. The draw comes before the
// filters, and a target that is filtered out has still used one up.
void SkillBuffLogic::AttachSkillBuff(Skill& skill, const BuffConfigPtr& buffConfig, Unit& target) {
  if (!buffConfig || IsArea(*buffConfig)) return;
  if (!Draw(skill, *buffConfig)) return;
  if (!BuffLogic::PassesFilters(*buffConfig, target)) return;
  BuffLogic::AttachBuff(skill.performer, &target, buffConfig, &skill, false);
}

void SkillBuffLogic::AttachSkillBuffToTarget(Skill& skill, Unit& target) {
  for (const BuffConfigPtr* slot : skill.SkillBuffSlots()) AttachSkillBuff(skill, *slot, target);
}

void SkillBuffLogic::AttachHurtBuffs(Skill& skill, Unit& target, bool criticalHit) {
  for (const BuffConfigPtr* slot : skill.HurtBuffSlots()) {
    const BuffConfigPtr& c = *slot;
    if (!c) continue;
    // Buffs of the Critical type need a critical hit; the others are tried on any hit, critical
    // ones included.
    if (criticalHit || c->attachType != static_cast<int32_t>(BuffAttachType::Critical)) AttachBuff(skill, c, &target);
  }
}

// ---- Skill members ----

std::array<const BuffConfigPtr*, 5> Skill::SkillBuffSlots() const {
  // Points at the members themselves, so the result shows later changes to the slots and must not
  // outlive the skill. The order is also the order of the draws.
  return {&buffConfig1, &buffConfig2, &buffConfig3, &buffConfig4, &buffConfig5};
}

std::array<const BuffConfigPtr*, 5> Skill::HurtBuffSlots() const {
  return {&hurtBuffConfig1, &hurtBuffConfig2, &hurtBuffConfig3, &hurtBuffConfig4, &hurtBuffConfig5};
}

void Skill::AttachBuff(int32_t effectToPerformer, bool isBind, int32_t rotateType) {
  // Comes before the tests below, so the buffs are attached even when no effect can be shown. The
  // effect appears once, however many buffs took hold.
  const bool attached = SkillBuffLogic::AttachBuffBySeriesType(*this);
  BattleManager* battle = BattleOf(*this);
  IEffectObjectFactory* factory = battle ? battle->effectObjectFactory : nullptr;
  if (!factory || effectToPerformer <= 0 || !attached || !performer) return;
  if (isBind) {
    factory->SpawnBindEffect(performer, effectToPerformer);
  } else {
    factory->SpawnWorldEffect(performer, performer, effectToPerformer, false, true, rotateType);
  }
}

void Skill::AttachBuffToTargets() {
  // Goes by index and reads the size anew each round, so the loop stays valid if attaching a buff
  // changes the list. Each target gets its own draws, unlike in AttachBuff.
  for (size_t i = 0; i < targets.size(); ++i) {
    if (targets[i]) SkillBuffLogic::AttachSkillBuffToTarget(*this, *targets[i]);
  }
}

// Overwrites both sets of slots, empty ones included: a buff the other skill had is lost where
// this one has none. The trees and value maps stay as they are.
void Skill::ChangeSkillBuff(SkillType type) {
  Skill* other = performer ? performer->GetSkill(type) : nullptr;
  if (!other) return;
  other->buffConfig1 = buffConfig1;
  other->buffConfig2 = buffConfig2;
  other->buffConfig3 = buffConfig3;
  other->buffConfig4 = buffConfig4;
  other->buffConfig5 = buffConfig5;
  other->hurtBuffConfig1 = hurtBuffConfig1;
  other->hurtBuffConfig2 = hurtBuffConfig2;
  other->hurtBuffConfig3 = hurtBuffConfig3;
  other->hurtBuffConfig4 = hurtBuffConfig4;
  other->hurtBuffConfig5 = hurtBuffConfig5;
}

// Looks through the skill slots only, not the hurt slots, and makes no draw.
BuffConfigList Skill::GetBuffConfigsByAttachType(int32_t attachType) const {
  BuffConfigList out;
  for (const BuffConfigPtr* slot : SkillBuffSlots()) {
    if (*slot && (*slot)->attachType == attachType) out.push_back(*slot);
  }
  return out;
}

// A hit on the target gives it the skill's hurt buffs.
void Skill::AttachHurtBuffs(Unit& target, bool criticalHit) {
  SkillBuffLogic::AttachHurtBuffs(*this, target, criticalHit);
}

}  // namespace Quarrin
