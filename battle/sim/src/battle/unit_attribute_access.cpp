// The reader and writer tables by parameter kind.
#include "battle_sim/battle/unit_attribute_access.h"

#include <map>

#include "battle_sim/battle/skill.h"

#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/unit.h"
#include "buff_math.h"

namespace Quarrin {

using buffmath::WrapAdd;

namespace {

// Shares are given in ten-thousandths: 2500 means 0.25. P divides first, and its result is already
// cut to the precision of Fix before it is multiplied, so regrouping these products can change the
// last digits.
const Fix kDenominator = Fix::FromInt(10000);  // the skills' DENOMINATOR

// Reader share: the int value over the Fix 10000.
Fix P(int32_t v) { return v / kDenominator; }
// Writer share: the Fix value over the Fix 10000.
Fix P(Fix v) { return v / kDenominator; }

}  // namespace

// ---- readers ----

Fix UnitAttributeGetter::GetAtk(const Unit& u, int32_t) { return u.attack; }
// The plain share works on the unit's current attack, the Max form below on the base in its
// attribute: with attack 120, base 100 and value 5000 they give 60 and 50. The defence, hp,
// critical, dodge, tenacity, speed and range pairs follow the same split.
Fix UnitAttributeGetter::GetAtkPer(const Unit& u, int32_t v) { return u.attack * P(v); }
Fix UnitAttributeGetter::GetMaxAtkPer(const Unit& u, int32_t v) { return u.attribute->baseAttack * P(v); }
Fix UnitAttributeGetter::GetDef(const Unit& u, int32_t) { return u.defense; }
Fix UnitAttributeGetter::GetDefPer(const Unit& u, int32_t v) { return u.defense * P(v); }
Fix UnitAttributeGetter::GetMaxDefPer(const Unit& u, int32_t v) { return u.attribute->baseDefense * P(v); }
Fix UnitAttributeGetter::GetHp(const Unit& u, int32_t) { return Fix::FromInt(u.hp); }
Fix UnitAttributeGetter::GetHpPer(const Unit& u, int32_t v) { return P(v) * u.hp; }
Fix UnitAttributeGetter::GetMaxHpPer(const Unit& u, int32_t v) { return P(v) * u.attribute->baseHp; }
Fix UnitAttributeGetter::GetCrt(const Unit& u, int32_t) { return Fix::FromInt(u.critical); }
Fix UnitAttributeGetter::GetCrtPer(const Unit& u, int32_t v) { return P(v) * u.critical; }
Fix UnitAttributeGetter::GetMaxCrtPer(const Unit& u, int32_t v) { return P(v) * u.attribute->baseCritical; }
Fix UnitAttributeGetter::GetDod(const Unit& u, int32_t) { return Fix::FromInt(u.dodge); }
Fix UnitAttributeGetter::GetDodPer(const Unit& u, int32_t v) { return P(v) * u.dodge; }
Fix UnitAttributeGetter::GetMaxDodPer(const Unit& u, int32_t v) { return P(v) * u.attribute->baseDodge; }
// Returns the stored share itself, where 1 is the whole, and ignores the value; GetDamPer does the
// same. SetRedDamPer takes ten-thousandths, so writing 2500 raises what is read here by 0.25.
Fix UnitAttributeGetter::GetRedDamPer(const Unit& u, int32_t) { return u.attribute->drPer; }
Fix UnitAttributeGetter::GetRedCrtPer(const Unit& u, int32_t v) { return P(v) * u.tenacity; }
Fix UnitAttributeGetter::GetMaxRedCrtPer(const Unit& u, int32_t v) { return P(v) * u.attribute->baseTenacity; }
Fix UnitAttributeGetter::GetDamPer(const Unit& u, int32_t) { return u.attribute->daPer; }
Fix UnitAttributeGetter::GetMoveSpd(const Unit& u, int32_t) { return u.speed; }
Fix UnitAttributeGetter::GetMoveSpdPer(const Unit& u, int32_t v) { return u.speed * P(v); }
Fix UnitAttributeGetter::GetMaxMoveSpdPer(const Unit& u, int32_t v) { return u.attribute->baseSpd * P(v); }
Fix UnitAttributeGetter::GetAtkSpd(const Unit& u, int32_t) { return u.attackSpeed; }
Fix UnitAttributeGetter::GetAtkSpdPer(const Unit& u, int32_t v) { return u.attackSpeed * P(v); }
Fix UnitAttributeGetter::GetMaxAtkSpdPer(const Unit& u, int32_t v) { return u.attribute->baseAttackSpeed * P(v); }
// Despite the Per in the name, hit is returned as whole points and the value plays no part; the
// Max form does the same with baseHit.
Fix UnitAttributeGetter::GetHitRatePer(const Unit& u, int32_t) { return Fix::FromInt(u.hit); }
Fix UnitAttributeGetter::GetMaxHitRatePer(const Unit& u, int32_t) { return Fix::FromInt(u.attribute->baseHit); }
Fix UnitAttributeGetter::GetAtkRang(const Unit& u, int32_t) { return u.attackRange; }
Fix UnitAttributeGetter::GetAtkRangPer(const Unit& u, int32_t v) { return u.attackRange * P(v); }
Fix UnitAttributeGetter::GetMaxAtkRangPer(const Unit& u, int32_t v) { return u.attribute->baseAttackRange * P(v); }
// The hp limit is baseHp itself, so this follows the changes made by SetHpLim and SetHpLimPer, and
// HpLimPer reads the same amount as MaxHpPer.
Fix UnitAttributeGetter::GetHpLim(const Unit& u, int32_t) { return Fix::FromInt(u.attribute->baseHp); }
Fix UnitAttributeGetter::GetHpLimPer(const Unit& u, int32_t v) { return P(v) * u.attribute->baseHp; }
Fix UnitAttributeGetter::GetRealDamage(const Unit& u, int32_t) { return u.realDamage; }
// Takes its share of the base real damage, not of the current one that GetRealDamage returns; real
// defence below works the same way.
Fix UnitAttributeGetter::GetRealDamagePer(const Unit& u, int32_t v) { return u.attribute->baseRealDamage * P(v); }
Fix UnitAttributeGetter::GetRealDefense(const Unit& u, int32_t) { return u.realDefense; }
Fix UnitAttributeGetter::GetRealDefensePer(const Unit& u, int32_t v) { return u.attribute->baseRealDefense * P(v); }

namespace {

// Built on first use (thread-safe) and only read afterwards: every battle thread shares it.
const std::map<SkillValueType, UnitAttributeGetter::Reader>& Readers() {
  using G = UnitAttributeGetter;
  using T = SkillValueType;
  // The readers share one signature so that they fit this table, which is why the flat ones carry
  // an int they do not use. A new kind needs an entry here, or GetAttributeValue returns false for
  // it.
  static const std::map<SkillValueType, G::Reader> readers{
      {T::Atk, G::GetAtk},
      {T::AtkPer, G::GetAtkPer},
      {T::MaxAtkPer, G::GetMaxAtkPer},
      {T::Def, G::GetDef},
      {T::DefPer, G::GetDefPer},
      {T::MaxDefPer, G::GetMaxDefPer},
      {T::Hp, G::GetHp},
      {T::HpPer, G::GetHpPer},
      {T::MaxHpPer, G::GetMaxHpPer},
      {T::Crt, G::GetCrt},
      {T::CrtPer, G::GetCrtPer},
      {T::MaxCrtPer, G::GetMaxCrtPer},
      {T::Dod, G::GetDod},
      {T::DodPer, G::GetDodPer},
      {T::MaxDodPer, G::GetMaxDodPer},
      {T::RedDamPer, G::GetRedDamPer},
      {T::RedCrtPer, G::GetRedCrtPer},
      {T::MaxRedCrtPer, G::GetMaxRedCrtPer},
      {T::DamPer, G::GetDamPer},
      {T::MoveSpd, G::GetMoveSpd},
      {T::MoveSpdPer, G::GetMoveSpdPer},
      {T::MaxMoveSpdPer, G::GetMaxMoveSpdPer},
      {T::AtkSpd, G::GetAtkSpd},
      {T::AtkSpdPer, G::GetAtkSpdPer},
      {T::MaxAtkSpdPer, G::GetMaxAtkSpdPer},
      {T::HitRatePer, G::GetHitRatePer},
      {T::MaxHitRatePer, G::GetMaxHitRatePer},
      {T::AtkRang, G::GetAtkRang},
      {T::AtkRangPer, G::GetAtkRangPer},
      {T::MaxAtkRangPer, G::GetMaxAtkRangPer},
      {T::HpLim, G::GetHpLim},
      {T::HpLimPer, G::GetHpLimPer},
      {T::StraightDamage, G::GetRealDamage},
      {T::StraightDamagePer, G::GetRealDamagePer},
      {T::StraightDefence, G::GetRealDefense},
      {T::StraightDefencePer, G::GetRealDefensePer},
  };
  return readers;
}

}  // namespace


// attributeValue is written only when true is returned; on false the caller's variable keeps what
// it held.
bool UnitAttributeGetter::GetAttributeValue(const Unit& unit, SkillValueType valueType, int32_t value,
                                            Fix& attributeValue) {
  // Many readers go through unit.attribute without a check of their own, so this test has to come
  // before the call.
  if (!unit.attribute) return false;
  const auto& readers = Readers();
  auto it = readers.find(valueType);
  if (it == readers.end()) return false;
  attributeValue = it->second(unit, value);
  return true;
}

bool ReadUnitAttribute(const Unit& source, SkillValueType type, int32_t value, Fix& amount) {
  return UnitAttributeGetter::GetAttributeValue(source, type, value, amount);
}

// ---- writers ----

void UnitAttributeSetter::SetAtk(Unit& u, Fix v) { u.attack += v; }
// Adds a share of the base, so repeated boosts add up instead of compounding: with base 100 and
// attack 150, two calls with 2500 give 175, then 200.
void UnitAttributeSetter::SetAtkPer(Unit& u, Fix v) { u.attack += u.attribute->baseAttack * P(v); }
void UnitAttributeSetter::SetDef(Unit& u, Fix v) { u.defense += v; }
// A share of the current defence, so applying and undoing do not cancel exactly.
void UnitAttributeSetter::SetDefPer(Unit& u, Fix v) { u.defense += u.defense * P(v); }
// Only whole points reach hp, since ToInt runs before the addition. This step does not hold the
// result to baseHp.
void UnitAttributeSetter::SetHp(Unit& u, Fix v) { u.hp = WrapAdd(u.hp, v.ToInt()); }
// The share is of baseHp, while the reader for the same kind uses current hp. With baseHp 400, a
// value of -2500 takes off 100 however much hp is left.
void UnitAttributeSetter::SetHpPer(Unit& u, Fix v) { u.hp = WrapAdd(u.hp, (P(v) * u.attribute->baseHp).ToInt()); }
void UnitAttributeSetter::SetCrt(Unit& u, Fix v) { u.critical = WrapAdd(u.critical, v.ToInt()); }
void UnitAttributeSetter::SetCrtPer(Unit& u, Fix v) {
  u.critical = WrapAdd(u.critical, (P(v) * u.attribute->baseCritical).ToInt());
}
void UnitAttributeSetter::SetDod(Unit& u, Fix v) { u.dodge = WrapAdd(u.dodge, v.ToInt()); }
void UnitAttributeSetter::SetDodPer(Unit& u, Fix v) {
  u.dodge = WrapAdd(u.dodge, (P(v) * u.attribute->baseDodge).ToInt());
}
void UnitAttributeSetter::SetRedDamPer(Unit& u, Fix v) { u.attribute->drPer += P(v); }
// Adds flat tenacity points, although the reader for this kind treats its value as a share of
// tenacity. SetHitRatePer likewise adds points to hit.
void UnitAttributeSetter::SetRedCrtPer(Unit& u, Fix v) { u.tenacity = WrapAdd(u.tenacity, v.ToInt()); }
void UnitAttributeSetter::SetDamPer(Unit& u, Fix v) { u.attribute->daPer += P(v); }
void UnitAttributeSetter::SetMoveSpd(Unit& u, Fix v) { u.speed += v; }
void UnitAttributeSetter::SetMoveSpdPer(Unit& u, Fix v) { u.speed += u.attribute->baseSpd * P(v); }
// Milliseconds to seconds; a positive value makes attacks come sooner.
void UnitAttributeSetter::SetAtkSpd(Unit& u, Fix v) { u.attackSpeed -= v / 1000; }
// Subtracts because a smaller attackSpeed means attacks come sooner: base 2 and value 2500 shorten
// it by 0.5.
void UnitAttributeSetter::SetAtkSpdPer(Unit& u, Fix v) { u.attackSpeed -= u.attribute->baseAttackSpeed * P(v); }
void UnitAttributeSetter::SetHitRatePer(Unit& u, Fix v) { u.hit = WrapAdd(u.hit, v.ToInt()); }
void UnitAttributeSetter::SetAtkRang(Unit& u, Fix v) { u.attackRange += v; }
void UnitAttributeSetter::SetAtkRangPer(Unit& u, Fix v) { u.attackRange += u.attribute->baseAttackRange * P(v); }
// Moves the limit alone and leaves current hp as it is. Because SetHpPer takes its share of
// baseHp, a limit change made first alters how much a later hp share gives.
void UnitAttributeSetter::SetHpLim(Unit& u, Fix v) { u.attribute->baseHp = WrapAdd(u.attribute->baseHp, v.ToInt()); }
void UnitAttributeSetter::SetHpLimPer(Unit& u, Fix v) {
  // The share is of the limit as it stands, so calls compound: from 800, a value of 2500 gives
  // 1000, and a second one 1250. Applying -2500 at 1000 gives 750, not 800.
  u.attribute->baseHp = WrapAdd(u.attribute->baseHp, (P(v) * u.attribute->baseHp).ToInt());
}
void UnitAttributeSetter::SetRealDamage(Unit& u, Fix v) { u.realDamage += v; }
void UnitAttributeSetter::SetRealDamagePer(Unit& u, Fix v) { u.realDamage += u.attribute->baseRealDamage * P(v); }
void UnitAttributeSetter::SetRealDefense(Unit& u, Fix v) { u.realDefense += v; }
void UnitAttributeSetter::SetRealDefensePer(Unit& u, Fix v) {
  u.realDefense += u.attribute->baseRealDefense * P(v);
}

namespace {

// Built once on the first call and only read afterwards, like the reader table, so several threads
// can look things up in it without a lock.
const std::map<SkillValueType, UnitAttributeSetter::Writer>& Writers() {
  using S = UnitAttributeSetter;
  using T = SkillValueType;
  // The Max kinds that Readers lists have no entry here: they can be read as amounts, but
  // SetAttribute leaves the unit unchanged for them and reports nothing.
  static const std::map<SkillValueType, S::Writer> writers{
      {T::Atk, S::SetAtk},
      {T::AtkPer, S::SetAtkPer},
      {T::Def, S::SetDef},
      {T::DefPer, S::SetDefPer},
      {T::Hp, S::SetHp},
      {T::HpPer, S::SetHpPer},
      {T::Crt, S::SetCrt},
      {T::CrtPer, S::SetCrtPer},
      {T::Dod, S::SetDod},
      {T::DodPer, S::SetDodPer},
      {T::RedDamPer, S::SetRedDamPer},
      {T::RedCrtPer, S::SetRedCrtPer},
      {T::DamPer, S::SetDamPer},
      {T::MoveSpd, S::SetMoveSpd},
      {T::MoveSpdPer, S::SetMoveSpdPer},
      {T::AtkSpd, S::SetAtkSpd},
      {T::AtkSpdPer, S::SetAtkSpdPer},
      {T::HitRatePer, S::SetHitRatePer},
      {T::AtkRang, S::SetAtkRang},
      {T::AtkRangPer, S::SetAtkRangPer},
      {T::HpLim, S::SetHpLim},
      {T::HpLimPer, S::SetHpLimPer},
      {T::StraightDamage, S::SetRealDamage},
      {T::StraightDamagePer, S::SetRealDamagePer},
      {T::StraightDefence, S::SetRealDefense},
      {T::StraightDefencePer, S::SetRealDefensePer},
  };
  return writers;
}

}  // namespace


// Adjusts the present value rather than replacing it. The writers add, except that the two
// attack-speed kinds subtract; a negative value goes the other way through the same writer.
void UnitAttributeSetter::SetAttribute(Unit& unit, SkillValueType valueType, Fix value) {
  // Many writers use unit.attribute unchecked, so a unit without one is left untouched, even for
  // flat kinds that would not need it.
  if (!unit.attribute) return;
  const auto& writers = Writers();
  auto it = writers.find(valueType);
  if (it != writers.end()) it->second(unit, value);
}

}  // namespace Quarrin
