// The actions of Quarrin::Buff that tree files call: attribute changes, control states, damage,
// shields, knocks, areas, summons, follow-up buffs, counters and presentation.
#include <algorithm>

#include "battle_sim/battle/actor.h"
#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/buff.h"
#include "battle/buff_bridge.h"
#include "battle_sim/battle/buff_logic.h"
#include "battle_sim/battle/ports.h"
#include "battle_sim/battle/skill.h"
#include "battle_sim/battle/unit.h"
#include "battle_sim/battle/unit_attribute_access.h"
#include "battle_sim/math/mathf.h"
#include "buff_math.h"

namespace Quarrin {

using buffmath::Pct;
using buffmath::Sec;
using buffmath::Share;
using buffmath::WrapAdd;
using buffmath::WrapMul;
using buffmath::WrapNeg;
using T = SkillValueType;

namespace {

// With isAdd false the amount is negated, so calling the same action with the opposite flag takes
// back what it gave, as long as the config value and the stack count have not changed in between.
int32_t Signed(bool isAdd, int32_t v) { return isAdd ? v : WrapNeg(v); }
// Counts come from config limits too; their differences wrap rather than overflow.
int32_t Sub(int32_t a, int32_t b) { return WrapAdd(a, WrapNeg(b)); }
Fix Signed(bool isAdd, Fix v) { return isAdd ? v : -v; }

// Null for a missing unit, a unit without a manager or a battle without a factory, so callers test
// a single pointer before showing anything.
IEffectObjectFactory* FactoryOf(const Unit* u) { return u && u->manager ? u->manager->effectObjectFactory : nullptr; }

// The result points at a list reached through c. Callers hold their own BuffConfigPtr while they
// loop over it, because an attach may run trees that reach this buff.
const BuffConfigList* FollowUps(const BuffConfigPtr& c) { return c && c->seriesBuffs ? &*c->seriesBuffs : nullptr; }

}  // namespace

// Any value source other than BuffPerformer picks the owner, unknown numbers included. The result
// can be null, so callers test it.
Unit* Buff::GetAttribuSource() const {
  if (!config) return nullptr;
  return config->valueSource != static_cast<int32_t>(BuffValueSourceType::BuffPerformer) ? owner : performer;
}

// Null means the key is absent, which is not the same as a configured 0. The pointer leads into
// the config's map and must not outlive the config.
const int32_t* Buff::Param(SkillValueType type) const { return config ? config->valueTypes.Find(type) : nullptr; }

// The entries are tried in map order and the first one the getter accepts wins; later ones are
// ignored. ReaderSum adds them all instead.
bool Buff::FirstReaderValue(const Unit& unit, Fix& value) const {
  if (!config) return false;
  for (const auto& [type, v] : config->valueTypes) {
    if (UnitAttributeGetter::GetAttributeValue(unit, type, v, value)) return true;
  }
  return false;
}

// Entries the getter does not accept add nothing, so the sum is zero without a config or when no
// entry is readable.
Fix Buff::ReaderSum(const Unit& unit) const {
  Fix sum;
  if (!config) return sum;
  for (const auto& [type, v] : config->valueTypes) {
    Fix part;
    if (UnitAttributeGetter::GetAttributeValue(unit, type, v, part)) sum += part;
  }
  return sum;
}

// Writes every configured pair multiplied by times; a negative times takes earlier writes back. A
// value of 50 with times -2 is written as -100.
void Buff::WriteAll(Unit& target, int32_t times) {
  if (!config) return;
  // Holding the config keeps the map alive through the loop even if a write leads to this buff
  // losing its config.
  BuffConfigPtr keep = config;
  for (const auto& [type, v] : keep->valueTypes)
    UnitAttributeSetter::SetAttribute(target, type, Fix::FromInt(WrapMul(v, times)));
}

// The circle is centred on the owner, but the camp is taken from the performer's side. The result
// replaces the shared targets list, which is emptied even when the search cannot run.
void Buff::FindInRange(bool ownCamp, Fix range) {
  targets.clear();
  if (!owner || !performer) return;
  buffbridge::FindUnitsInRange(*owner, ownCamp ? performer->camp : performer->enemyCamp(), owner->pos, range, targets);
}

// ---- attribute changes by value type ----

template <class Flat, class Per>
void Buff::ChangeByKeys(bool, SkillValueType flatKey, SkillValueType perKey, Flat flat, Per per) {
  // A source without an attribute is skipped for both keys, although only the per-cent forms read
  // the base values.
  Unit* s = GetAttribuSource();
  if (!s || !s->attribute) return;
  // The flat key wins: when a config carries both keys, the per-cent one is not looked at.
  if (const int32_t* v = Param(flatKey)) {
    flat(*s, *v);
  } else if (const int32_t* p = Param(perKey)) {
    per(*s, *p);
  }
}

// The per-cent form takes its share of the unit's base value, not of the current stat, so other
// buffs on the same stat do not alter the amount and a removal at the same stack count subtracts
// what was added. A flat 30 at two stacks gives +60 on add and -60 on removal.
void Buff::ChangeStat(bool isAdd, SkillValueType flatKey, SkillValueType perKey, Fix Unit::*stat,
                      Fix UnitAttribute::*base) {
  // The amount depends on the count at the time of the call. That is why stacking runs the remove
  // tree before it raises the count.
  const int32_t n = superpositionCount;
  ChangeByKeys(
      isAdd, flatKey, perKey, [&](Unit& s, int32_t v) { s.*stat += Signed(isAdd, Fix::FromInt(WrapMul(v, n))); },
      [&](Unit& s, int32_t v) { s.*stat += Signed(isAdd, Share((*s.attribute).*base, v, n)); });
}

namespace {
// No per-cent key for an action.
constexpr SkillValueType kNone = static_cast<SkillValueType>(0);
}  // namespace

void Buff::ChangeAtk(bool isAdd) {
  ChangeStat(isAdd, T::Atk, T::AtkPer, &Unit::attack, &UnitAttribute::baseAttack);
}

void Buff::ChangeDefense(bool isAdd) {
  ChangeStat(isAdd, T::Def, T::DefPer, &Unit::defense, &UnitAttribute::baseDefense);
}

void Buff::ChangeAtkRange(bool isAdd) {
  ChangeStat(isAdd, T::AtkRang, T::AtkRangPer, &Unit::attackRange, &UnitAttribute::baseAttackRange);
}

void Buff::ChangeSpeed(bool isAdd) {
  ChangeStat(isAdd, T::MoveSpd, T::MoveSpdPer, &Unit::speed, &UnitAttribute::baseSpd);
}

void Buff::ChangeRealDamage(bool isAdd) {
  ChangeStat(isAdd, T::StraightDamage, T::StraightDamagePer, &Unit::realDamage, &UnitAttribute::baseRealDamage);
}

void Buff::ChangeRealDefense(bool isAdd) {
  ChangeStat(isAdd, T::StraightDefence, T::StraightDefencePer, &Unit::realDefense, &UnitAttribute::baseRealDefense);
}

// attackSpeed is the time between attacks: "add" makes it shorter.
void Buff::ChangeAtkSpeed(bool isAdd) {
  // Both forms subtract the signed amount: adding shortens the time between attacks, and removing
  // subtracts a negative, which lengthens it again.
  const int32_t n = superpositionCount;
  ChangeByKeys(
      isAdd, T::AtkSpd, T::AtkSpdPer, [&](Unit& s, int32_t v) { s.attackSpeed -= Signed(isAdd, Sec(v) * n); },
      [&](Unit& s, int32_t v) { s.attackSpeed -= Signed(isAdd, Share(s.attribute->baseAttackSpeed, v, n)); });
}

// The flat value goes through Pct before it is added, unlike the flat form of ChangeStat, which
// takes the number as a whole amount.
void Buff::ChangeAdTakeCure(bool isAdd) {
  const int32_t n = superpositionCount;
  ChangeByKeys(
      isAdd, T::AdTakeCure, T::AdTakeCurePer, [&](Unit& s, int32_t v) { s.adTakeCure += Signed(isAdd, Pct(v) * n); },
      [&](Unit& s, int32_t v) { s.adTakeCure += Signed(isAdd, Share(s.attribute->baseAdTakeCure, v, n)); });
}

// Dodge is an integer, so both forms add with wrapping arithmetic instead of going through
// ChangeStat, which works on Fix members.
void Buff::ChangeDodge(bool isAdd) {
  const int32_t n = superpositionCount;
  ChangeByKeys(
      isAdd, T::Dod, T::DodPer, [&](Unit& s, int32_t v) { s.dodge = WrapAdd(s.dodge, Signed(isAdd, WrapMul(v, n))); },
      [&](Unit& s, int32_t v) { s.dodge = WrapAdd(s.dodge, Signed(isAdd, Share(s.attribute->baseDodge, v, n))); });
}

// Writes baseHp, the value that the per-cent threshold in ChangeSkillDamageFactorByHp reads, and
// leaves the unit's hp as it is.
void Buff::ChangeHpMax(bool isAdd) {
  const int32_t n = superpositionCount;
  ChangeByKeys(
      isAdd, T::HpLim, T::HpLimPer,
      [&](Unit& s, int32_t v) { s.attribute->baseHp = WrapAdd(s.attribute->baseHp, Signed(isAdd, WrapMul(v, n))); },
      [&](Unit& s, int32_t v) {
        s.attribute->baseHp = WrapAdd(s.attribute->baseHp, Signed(isAdd, Share(s.attribute->baseHp, v, n)));
      });
}

// CrtPer is passed as the flat key, so the configured number itself, times the stacks, is added to
// critical. There is no share of a base here, and the second callback is empty.
void Buff::ChangeCritical(bool isAdd) {
  const int32_t n = superpositionCount;
  ChangeByKeys(
      isAdd, T::CrtPer, kNone, [&](Unit& s, int32_t v) { s.critical = WrapAdd(s.critical, Signed(isAdd, WrapMul(v, n))); },
      [](Unit&, int32_t) {});
}

void Buff::ChangeHitRate(bool isAdd) {
  const int32_t n = superpositionCount;
  ChangeByKeys(
      isAdd, T::HitRatePer, kNone, [&](Unit& s, int32_t v) { s.hit = WrapAdd(s.hit, Signed(isAdd, WrapMul(v, n))); },
      [](Unit&, int32_t) {});
}

void Buff::ChangeTenacity(bool isAdd) {
  const int32_t n = superpositionCount;
  ChangeByKeys(
      isAdd, T::RedCrtPer, kNone,
      [&](Unit& s, int32_t v) { s.tenacity = WrapAdd(s.tenacity, Signed(isAdd, WrapMul(v, n))); }, [](Unit&, int32_t) {});
}

// No cap and no death check.
void Buff::ChangeHp(bool isAdd) {
  const int32_t n = superpositionCount;
  ChangeByKeys(
      isAdd, T::Hp, kNone, [&](Unit& s, int32_t v) { s.hp = WrapAdd(s.hp, Signed(isAdd, WrapMul(v, n))); },
      [](Unit&, int32_t) {});
}

// Reads the same RedDamPer key as ChangeSelfDrFactor, but writes drPer on the attribute; the other
// writes selfDrFactor on the unit. The tree's choice of action decides which one moves.
void Buff::ChangeDr(bool isAdd) {
  const int32_t n = superpositionCount;
  ChangeByKeys(
      isAdd, T::RedDamPer, kNone, [&](Unit& s, int32_t v) { s.attribute->drPer += Signed(isAdd, Pct(v) * n); },
      [](Unit&, int32_t) {});
}

void Buff::ChangeDa(bool isAdd) {
  const int32_t n = superpositionCount;
  ChangeByKeys(
      isAdd, T::DamPer, kNone, [&](Unit& s, int32_t v) { s.attribute->daPer += Signed(isAdd, Pct(v) * n); },
      [](Unit&, int32_t) {});
}

void Buff::ChangeSelfDrFactor(bool isAdd) {
  const int32_t n = superpositionCount;
  ChangeByKeys(
      isAdd, T::RedDamPer, kNone, [&](Unit& s, int32_t v) { s.selfDrFactor += Signed(isAdd, Pct(v) * n); },
      [](Unit&, int32_t) {});
}

// Rage goes through RageChange rather than a direct write, and the stack count is not applied: a
// value of 20 gives 20 at any number of stacks.
void Buff::ChangeRage(bool isAdd) {
  ChangeByKeys(
      isAdd, T::Rage, kNone, [&](Unit& s, int32_t v) { s.RageChange(Signed(isAdd, v)); }, [](Unit&, int32_t) {});
}

// Works on the owner whatever the value source says, and only when the owner is a hero; the cast
// gives null for other units and for a missing owner. The stack count is not applied.
void Buff::ChangeTimeAddRage(bool isAdd) {
  auto* hero = dynamic_cast<HeroUnit*>(owner);
  const int32_t* v = Param(T::RageIncrease);
  if (hero && v) hero->timeAddRage += Signed(isAdd, Fix::FromInt(*v));
}

// The id is compared with the owner, while ChangeAtk changes the unit that GetAttribuSource picks,
// so with a BuffPerformer source the performer's attack is what moves.
void Buff::ChangeAtkByProID(bool isAdd) {
  const int32_t* id = Param(T::ArmyID1);
  if (id && owner && *id == owner->proID) ChangeAtk(isAdd);
}

// ---- attribute writes through the writer table ----

void Buff::ChangeAttribute(bool isAdd) {
  // One write of the configured values per call, whatever superpositionCount is.
  Unit* s = GetAttribuSource();
  if (s) WriteAll(*s, isAdd ? 1 : -1);
}

// Keeps the written bonus in step with how many units in the battle, of either camp, carry the
// given buff, by writing only the difference since the last call. With MaxCount 5 and a last count
// of 3, seven carriers are capped to 5 and the values are written twice; a later drop to 4 writes
// them once negatively.
void Buff::ChangeAttributeByBuffCount() {
  const int32_t* id = Param(T::StatisticBuffID);
  Unit* s = GetAttribuSource();
  if (!id || !s || !owner || !owner->manager) return;
  int32_t count = 0;
  for (const UnitPtr& u : owner->manager->logicUnits)
    if (u->HasBuff(*id)) ++count;
  // The cap comes before the comparison, so changes above it cause no write and a later fall is
  // measured from the capped count.
  if (const int32_t* max = Param(T::MaxCount); max && *max < count) count = *max;
  if (count == m_LastBuffCount) return;
  const int32_t d = Sub(count, m_LastBuffCount);
  // Stored before the write, so a nested call during WriteAll does not apply the same difference
  // again.
  m_LastBuffCount = count;
  WriteAll(*s, d);
}

// Writes the values once for each new death of the given type, up to MaxCount in total. With
// MaxCount 5, three already written and a count that rises from 3 to 7, the difference of 4 is cut
// to 2; after that the total is 5 and further calls return early.
void Buff::ChangeAttributeByUnitDieNum(int32_t type) {
  const int32_t* max = Param(T::MaxCount);
  Unit* s = GetAttribuSource();
  if (!s || !owner || !owner->manager || !owner->manager->statistics) return;
  if (max && m_TotalDieCount >= *max) return;
  const int32_t count = owner->manager->statistics->GetUnitDieNum(*owner, type);
  if (count == m_LastUnitDieCount) return;
  int32_t d = Sub(count, m_LastUnitDieCount);
  // The baseline takes the full count, not the part that was written, so deaths cut off by the cap
  // are not offered again.
  m_LastUnitDieCount = count;
  if (max && *max > 0) {
    d = std::min(d, Sub(*max, m_TotalDieCount));
    m_TotalDieCount = WrapAdd(m_TotalDieCount, d);
  }
  WriteAll(*s, d);
}

// Gives the configured rage once per call in which the count has changed: a rise from 2 to 5
// deaths still gives one portion. It shares m_LastUnitDieCount with ChangeAttributeByUnitDieNum,
// so within one buff whichever runs first uses up the change for the other.
void Buff::ChangeRageByUnitDieNum(bool isAdd, int32_t type) {
  Unit* s = GetAttribuSource();
  if (!owner || !owner->manager || !owner->manager->statistics) return;
  const int32_t count = owner->manager->statistics->GetUnitDieNum(*owner, type);
  if (count == m_LastUnitDieCount) return;
  m_LastUnitDieCount = count;
  const int32_t* rage = Param(T::Rage);
  if (dynamic_cast<HeroUnit*>(s) && rage) s->RageChange(Signed(isAdd, *rage));
}

// Counts the units in the source's own camp whose squad matches one of the four ArmyID keys, then
// writes the difference from the last count. With MaxCount 15, ten already written and a count
// that goes from 10 to 18, the difference of 8 is cut to 5.
void Buff::CalcArmyProNumChangeAttribute() {
  const int32_t* max = Param(T::MaxCount);
  Unit* s = GetAttribuSource();
  if (!s || !s->manager || !config) return;
  if (max && m_TotalArmyProCount >= *max) return;
  const ActorList& side = s->camp == Camp::Attacker ? s->manager->atkActors : s->manager->defActors;
  int32_t c = 0;
  for (const auto& [type, v] : config->valueTypes) {
    if (type != T::ArmyID1 && type != T::ArmyID2 && type != T::ArmyID3 && type != T::ArmyID4) continue;
    for (const ActorPtr& squad : side) {
      // The first unit's proID stands for the whole squad. Empty squads are tested first because
      // front() on an empty list is undefined.
      if (!squad->units.empty() && !squad->isHero && squad->units.front()->proID == v)
        c = WrapAdd(c, static_cast<int32_t>(squad->units.size()));
    }
  }
  if (c == 0) return;
  int32_t d = Sub(c, m_LastArmyProCount);
  m_LastArmyProCount = c;
  if (max && *max > 0) {
    // Only the upper side is limited. A negative difference passes through and lowers the total,
    // which leaves room for later growth.
    d = std::min(d, Sub(*max, m_TotalArmyProCount));
    m_TotalArmyProCount = WrapAdd(m_TotalArmyProCount, d);
  }
  WriteAll(*s, d);
}

// ---- control states and taunts (on the owner) ----

void Buff::Freeze(bool isFreeze) {
  if (!owner || !owner->attribute) return;
  isFreeze ? owner->attribute->AddStatus(UnitStatus::Freeze) : owner->attribute->RemoveStatus(UnitStatus::Freeze);
}

void Buff::Dizzy(bool isDizzy) {
  if (!owner || !owner->attribute) return;
  isDizzy ? owner->attribute->AddStatus(UnitStatus::Dizzy) : owner->attribute->RemoveStatus(UnitStatus::Dizzy);
}

void Buff::Twine(bool isAdd) {
  if (!owner || !owner->attribute) return;
  isAdd ? owner->attribute->AddStatus(UnitStatus::Twine) : owner->attribute->RemoveStatus(UnitStatus::Twine);
}

void Buff::Stone(bool isStone) {
  if (!owner || !owner->attribute) return;
  isStone ? owner->attribute->AddStatus(UnitStatus::Stone) : owner->attribute->RemoveStatus(UnitStatus::Stone);
  // The hook runs after the status has changed, so it sees the new state.
  owner->OnStoneEffect(isStone);
}

void Buff::Invincible(bool isAdd) {
  if (owner) owner->OnInvisibility(isAdd);
}

// The hook runs while isSuperArmor still has its old value; the flag is set afterwards, so the
// final value is isAdd whatever the hook does to it.
void Buff::SuperArmorEffect(bool isAdd, bool showEffect) {
  if (!owner) return;
  owner->OnSuprtArmorEffect(isAdd, showEffect);
  owner->isSuperArmor = isAdd;
}

// Searches the owner's enemy camp, not the performer's as FindInRange does, because the found
// units are made to target the owner.
void Buff::TauntEnemy() {
  const int32_t* range = Param(T::TauntRange);
  if (!range || !owner) return;
  targets.clear();
  buffbridge::FindUnitsInRange(*owner, owner->enemyCamp(), owner->pos, Fix::FromInt(*range), targets);
  Unit* self = owner;
  // Indexing against the current size, with the owner saved beforehand, keeps the loop valid if
  // SetTarget leads back to this buff and changes targets.
  for (size_t i = 0; i < targets.size(); ++i) targets[i]->SetTarget(self);
}

// A dead performer is not made a target; the owner then keeps the one it has.
void Buff::TauntFromPerfomer() {
  if (owner && performer && performer->IsAlive()) owner->SetTarget(performer);
}

// ---- damage, healing and shields ----

void Buff::AoeDamage() {
  // Hits the performer's enemies around the owner, with the owner as the source of the damage. The
  // amount is summed once from the value source, so every unit starts from the same number.
  if (!config) return;
  BuffConfigPtr keep = config;
  FindInRange(false, keep->affectRange);
  if (targets.empty()) return;
  Unit* s = GetAttribuSource();
  if (!s) return;
  const Fix sum = ReaderSum(*s);
  // A zero sum ends the action before any hit hook runs.
  if (sum == Fix::Zero) return;
  Unit* self = owner;
  const std::vector<Unit*> hit = targets;  // hooks of the hit units may reach this buff
  for (Unit* u : hit) {
    // Rebuilt for each unit, so a change made to it during one hit does not carry over to the
    // next.
    int32_t d = sum.ToInt();
    u->SkillHitAction(d, false, self);
    u->Hurt(d, self, nullptr);
  }
}

// Here the amount is read from each hit unit's own attributes, so it differs per target. Unlike
// AoeDamage, a zero sum still calls the hit hook and Hurt.
void Buff::AoeDamageByTargetProperty() {
  if (!config) return;
  BuffConfigPtr keep = config;
  FindInRange(false, keep->affectRange);
  Unit* self = owner;
  const std::vector<Unit*> hit = targets;
  for (Unit* u : hit) {
    int32_t d = 0;
    Fix sum;
    // Loops over the held config instead of calling ReaderSum, which reads the member that an
    // earlier hit may have changed.
    for (const auto& [type, v] : keep->valueTypes) {
      Fix part;
      if (UnitAttributeGetter::GetAttributeValue(*u, type, v, part)) sum += part;
    }
    d = sum.ToInt();
    u->SkillHitAction(d, false, self);
    u->Hurt(d, self, nullptr);
  }
}

// Sends part of the received damage back to the attacker; ballistic damage is not returned. A
// ReturnDamage value is in ten-thousandths: 2500 with 800 damage returns 200. Without that key the
// first readable attribute value is used.
void Buff::ReturnDamage() {
  if (!attacker || damageIsBallistic || !config) return;
  Fix r = Fix::One;
  if (const int32_t* v = Param(T::ReturnDamage)) {
    r = damage * Fix::FromFraction(*v, 10000);
  } else {
    // A non-zero value source means the attacker here, not the owner as in GetAttribuSource.
    Unit* from = config->valueSource != 0 ? attacker : performer;
    Fix w;
    if (from && FirstReaderValue(*from, w)) r = w;
  }
  // At least 1 is returned: 3 damage at 1000 ten-thousandths is 0.3 and becomes 1.
  if (r < Fix::One) r = Fix::One;
  Unit* target = attacker;
  // Cleared before AddHp, so if the returned damage leads back into this action, the check at the
  // top stops it.
  attacker = nullptr;  // once per hit
  target->AddHp((Fix::Zero - Mathf::Abs(r)).ToInt(), owner);
}

// Works on damage as it stands now, so the order within a tree counts: after DamageDecution only
// the part the shield let through is converted.
void Buff::DamageToHp() {
  const int32_t* v = Param(T::ActDam);
  Unit* s = GetAttribuSource();
  if (damage == Fix::Zero || !v || !s) return;
  s->AddHp((damage * Pct(*v)).ToInt(), performer);
}

// The amount is read from the value source, but the owner receives it and the performer is passed
// as its origin.
void Buff::CalcHpFromProperty() {
  Unit* s = GetAttribuSource();
  Fix w;
  if (s && owner && FirstReaderValue(*s, w)) owner->AddHp(w.ToInt(), performer);
}

void Buff::CalcHpFromPropertyToPerformer() {
  Unit* s = GetAttribuSource();
  Fix w;
  if (performer && s && FirstReaderValue(*s, w)) performer->AddHp(w.ToInt(), performer);
}

void Buff::ReduceHpFromProperty() {
  Unit* s = GetAttribuSource();
  Fix w;
  // Same reading as the healing form, negated with wrapping so that the smallest integer does not
  // overflow.
  if (s && owner && FirstReaderValue(*s, w)) owner->AddHp(WrapNeg(w.ToInt()), performer);
}

// Sets the buff's own hp, the pool that DamageDecution spends. It overwrites rather than adds, so
// running it again refills the pool.
void Buff::CalcBuffHp() {
  Unit* s = GetAttribuSource();
  Fix w;
  if (s && FirstReaderValue(*s, w)) hp = w.ToInt();
}

// The pool absorbs damage first. With hp 100, damage 120 leaves 20 damage and hp 0; damage 70
// leaves hp 30 and no damage. Equal amounts empty both. A spent buff is not removed here.
void Buff::DamageDecution() {
  const Fix shield = Fix::FromInt(hp);
  if (damage > shield) {
    damage -= shield;
    hp = 0;
  } else {
    hp = WrapAdd(hp, WrapNeg(damage.ToInt()));
    damage = Fix::Zero;
  }
}

// Multiplies this buff's damage when the owner's target is below an hp threshold. The skill type
// only has to exist on the owner; the skill itself is not changed.
void Buff::ChangeSkillDamageFactorByHp(SkillType skillType) {
  if (!owner || !owner->target || !owner->GetSkill(skillType)) return;
  Unit& target = *owner->target;
  int32_t threshold;
  if (const int32_t* v = Param(T::Hp)) {
    threshold = *v;
  } else if (const int32_t* p = Param(T::HpPer); p && target.attribute) {
    // The share is taken for one layer, so stacks do not raise the threshold.
    threshold = Share(target.attribute->baseHp, *p, 1);
  } else {
    return;
  }
  const int32_t* mult = Param(T::MultipleDamage);
  // The comparison is strict: with a threshold of 300, a target at 299 takes the multiplied damage
  // and one at 300 does not.
  if (target.hp < threshold && mult) damage = damage * Pct(*mult);
}

void Buff::AddDamageFactorByTime() {
  const int32_t* times = Param(T::NtkDamageAddTime);
  const int32_t* per = Param(T::AtkPer);
  if (!times || !per || !owner || !owner->attribute) return;
  // Attack is raised only while the counter is 0; later calls just restart the counter, so
  // repeated triggers prolong the bonus without adding to it.
  if (m_RemainDamageAddTime == 0) owner->attack += Share(owner->attribute->baseAttack, *per, superpositionCount);
  m_RemainDamageAddTime = *times;
}

// Counts down one step per call. With NtkDamageAddTime 3, the third call reaches 0, takes the
// bonus back and removes the buff. Run it only after AddDamageFactorByTime, and keep
// superpositionCount unchanged between the two, since the amount is computed afresh here.
void Buff::CheckAddDamageFactorTime() {
  m_RemainDamageAddTime = WrapAdd(m_RemainDamageAddTime, -1);
  if (m_RemainDamageAddTime > 0) return;
  const int32_t* per = Param(T::AtkPer);
  if (per && owner && owner->attribute) owner->attack -= Share(owner->attribute->baseAttack, *per, superpositionCount);
  Remove();
}

// ---- skill changes ----

void Buff::ChangeSkillParam(SkillType skillType, int32_t paramType, int32_t value) {
  Skill* skill = owner ? owner->GetSkill(skillType) : nullptr;
  if (skill) buffbridge::SetExtendParam(*skill, paramType, value);
}

// Writes into the performer's skill, overwriting keys it already has, and does not keep the old
// values for a later undo.
void Buff::ChangeSkillDamageParam(SkillType skillType) {
  Skill* skill = performer ? performer->GetSkill(skillType) : nullptr;
  if (skill && config) buffbridge::MergeValueTypes(*skill, config->valueTypes);
}

// ---- knocks (move S away from the performer) ----

void Buff::KnockFly(bool isReadDisFromNode, int32_t dis) {
  // The draw happens on every call, used or not.
  int32_t drawn = UnitAttribute::kncokFlyMinDistance;
  // The draw comes before the checks and the choice of distance. Moving it behind them would shift
  // the battle's later random results.
  Random* random = owner && owner->manager ? owner->manager->random.get() : nullptr;
  if (random) drawn = random->Next(5, 9);
  Unit* s = GetAttribuSource();
  if (!s || !performer) return;
  const int32_t* fly = Param(T::KnockFlyDis);
  // The tree's own distance comes first, then the configured one, then the drawn one.
  const int32_t distance = isReadDisFromNode ? dis : (fly ? *fly : drawn);
  s->KnockflyAction(Fix::FromInt(distance), performer->pos);
}

void Buff::KnockBack(bool isReadDisFromNode, int32_t dis) {
  Unit* s = GetAttribuSource();
  if (!s || !performer) return;
  const int32_t* off = Param(T::KnockOffDis);
  const int32_t distance = isReadDisFromNode ? dis : (off ? *off : 4);
  s->KnockbackAction(Fix::FromInt(distance), performer->pos);
}

// ---- areas and summons ----

void Buff::MakeArea() {
  BuffConfigPtr keep = config;
  const BuffConfigList* next = FollowUps(keep);
  if (!next || !owner) return;
  // An area is built for the buff's skill, so a buff attached without one reports the problem
  // instead.
  if (!fromSkill) {
    owner->Report("MakeArea: buff " + std::to_string(id) + " has no skill to build an area from");
    return;
  }
  // Copied once, so every area of the list lands on the same spot even if building one moves the
  // owner.
  const Vector2 pos = owner->pos;
  for (const BuffConfigPtr& c : *next) {
    // Only Area entries are built here. The chance form of BuffLogic::AttachBuff skips exactly
    // those, so the two can share one series list.
    if (c && c->attachType == static_cast<int32_t>(BuffAttachType::Area)) buffbridge::MakeAreaUnit(*this, c, pos);
  }
}

void Buff::SummonUnit(int32_t effect) { BuffLogic::DoSummon(*this, effect); }

void Buff::AddBuffInArea(bool isFriendly) {
  BuffConfigPtr keep = config;
  if (!keep) return;
  FindInRange(isFriendly, keep->affectRange);
  const BuffConfigList* next = FollowUps(keep);
  if (targets.empty() || !next) return;
  // List, performer and skill are copied first, because an attached buff runs its tree at once and
  // may reach this buff.
  const std::vector<Unit*> found = targets;
  Unit* by = performer;
  Skill* skill = fromSkill;
  for (const BuffConfigPtr& c : *next) {
    // A direct attach: no probability draw and no filter on the unit. The flag suppresses the text
    // over each single unit.
    for (Unit* u : found) BuffLogic::AttachBuff(by, u, c, skill, true);
  }
}

// ---- attaching further buffs ----

void Buff::AttachBuffToOwner() {
  BuffConfigPtr keep = config;
  const BuffConfigList* next = FollowUps(keep);
  if (!next || !owner) return;
  Unit* self = owner;
  Skill* skill = fromSkill;
  // The owner counts as the performer of the new buff, not the performer of this one, so a
  // BuffPerformer value source in it reads the owner.
  for (const BuffConfigPtr& c : *next) BuffLogic::AttachBuff(self, self, c, skill, false);
}

void Buff::AttachBuffToTargets() {
  BuffConfigPtr keep = config;
  const BuffConfigList* next = FollowUps(keep);
  if (!next || !owner) return;
  // Uses whatever an earlier search of this buff left in targets, so a search has to run first in
  // the tree.
  const std::vector<Unit*> found = targets;
  Unit* self = owner;
  Skill* skill = fromSkill;
  for (Unit* u : found) {
    for (const BuffConfigPtr& c : *next) BuffLogic::AttachBuff(self, u, c, skill, false);
  }
}

// Uses the chance form: each config makes its own draw, picks its own targets and applies its
// filters.
void Buff::AttachSeriesBuff() {
  BuffConfigPtr keep = config;
  const BuffConfigList* next = FollowUps(keep);
  if (!next) return;
  Unit* by = performer;
  Skill* skill = fromSkill;
  for (const BuffConfigPtr& c : *next) BuffLogic::AttachBuff(c, by, skill);
}

// ---- checks ----

void Buff::IsTrigger() { isTrigger = config && static_cast<int32_t>(status) == config->triggerType; }

// The counter is not reset here, so with AttackTime 3 the condition is false on calls one and two
// and true from the third on. Without the key the flag keeps its last value.
void Buff::CheckAtkTime() {
  const int32_t* v = Param(T::AttackTime);
  if (!v) return;
  isReachCondition = false;
  m_attackNum = WrapAdd(m_attackNum, 1);
  if (m_attackNum >= *v) isReachCondition = true;
}

// Counts checks in a row without a critical. With AttackTime 3, the third miss in a row sets the
// extra factor and restarts the count; a critical restarts it too and attaches the follow-up
// buffs.
void Buff::CheckNormalAtkCritical() {
  const int32_t* v = Param(T::AttackTime);
  if (!owner || !owner->IsAlive() || !v) return;
  Skill* normal = owner->GetSkill(SkillType::NormalAttack);
  if (!normal) return;  // nothing to count without a normal attack
  // Takes back the factor set by an earlier call, so it lasts only from one check to the next.
  buffbridge::SetExtraCriticalFactor(*normal, 0);
  if (buffbridge::IsCritical(*normal)) {
    m_CheckCriticalNum = 0;
    BuffConfigPtr keep = config;
    if (const BuffConfigList* next = FollowUps(keep)) {
      Unit* by = performer;
      Skill* skill = fromSkill;
      for (const BuffConfigPtr& c : *next) BuffLogic::AttachBuff(c, by, skill);
    }
    return;
  }
  m_CheckCriticalNum = WrapAdd(m_CheckCriticalNum, 1);
  if (m_CheckCriticalNum == *v) {
    m_CheckCriticalNum = 0;
    buffbridge::SetExtraCriticalFactor(*normal, 10000);
  }
}

// ---- presentation ----

void Buff::PlaySound(std::string_view sound) {
  if (owner && owner->manager && owner->manager->soundPlayer) owner->manager->soundPlayer->PlaySound(sound);
}

void Buff::StopSound(std::string_view sound) {
  if (owner && owner->manager && owner->manager->soundPlayer) owner->manager->soundPlayer->StopSound(sound);
}

void Buff::PlayEffectToOwner(int32_t effect, bool isBind) {
  IEffectObjectFactory* f = FactoryOf(owner);
  if (!f) return;
  if (isBind) {
    f->SpawnBindEffect(owner, effect);
  } else {
    // The unbound form also passes the performer, which may be null here, whereas
    // PlayEffectToPerformer requires a living one.
    f->SpawnWorldEffect(owner, performer, effect, false, true, 0);
  }
}

void Buff::PlayEffectToPerformer(int32_t effect, bool isBind) {
  IEffectObjectFactory* f = FactoryOf(owner);
  if (!f || !performer || !performer->IsAlive()) return;
  if (isBind) {
    f->SpawnBindEffect(performer, effect);
  } else {
    f->SpawnWorldEffect(performer, performer, effect, false, true, 0);
  }
}

void Buff::AttachMaterialEffect(std::string_view name) {
  // Both material actions store into effectObject, so a second call replaces the handle of the
  // first.
  if (IEffectObjectFactory* f = FactoryOf(owner)) effectObject = f->SpawnMaterialEffect(owner, name);
}

void Buff::ChangeMaterialAlphaEffect(int32_t index, std::string_view paramName, int32_t value) {
  if (IEffectObjectFactory* f = FactoryOf(owner))
    effectObject = f->SpawnChangeMetarialAlphaEffect(owner, index, paramName, value);
}

}  // namespace Quarrin
