// The reader and writer tables by parameter kind.
#include "battle_sim/battle/unit_attribute_access.h"

#include "battle_sim/battle/skill.h"

#include "battle_sim/battle/battle_manager.h"
#include "battle_sim/battle/unit.h"
#include "buff_math.h"

namespace Quarrin {

using buffmath::WrapAdd;

namespace {

const Fix kDenominator = Fix::FromInt(10000);  // the skills' DENOMINATOR

// Reader share: the int value over the Fix 10000.
Fix P(int32_t v) { return v / kDenominator; }
// Writer share: the Fix value over the Fix 10000.
Fix P(Fix v) { return v / kDenominator; }

}  // namespace

// ---- readers ----

Fix UnitAttributeGetter::GetAtk(const Unit& u, int32_t) { return u.attack; }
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
Fix UnitAttributeGetter::GetHitRatePer(const Unit& u, int32_t) { return Fix::FromInt(u.hit); }
Fix UnitAttributeGetter::GetMaxHitRatePer(const Unit& u, int32_t) { return Fix::FromInt(u.attribute->baseHit); }
Fix UnitAttributeGetter::GetAtkRang(const Unit& u, int32_t) { return u.attackRange; }
Fix UnitAttributeGetter::GetAtkRangPer(const Unit& u, int32_t v) { return u.attackRange * P(v); }
Fix UnitAttributeGetter::GetMaxAtkRangPer(const Unit& u, int32_t v) { return u.attribute->baseAttackRange * P(v); }
Fix UnitAttributeGetter::GetHpLim(const Unit& u, int32_t) { return Fix::FromInt(u.attribute->baseHp); }
Fix UnitAttributeGetter::GetHpLimPer(const Unit& u, int32_t v) { return P(v) * u.attribute->baseHp; }
Fix UnitAttributeGetter::GetRealDamage(const Unit& u, int32_t) { return u.realDamage; }
Fix UnitAttributeGetter::GetRealDamagePer(const Unit& u, int32_t v) { return u.attribute->baseRealDamage * P(v); }
Fix UnitAttributeGetter::GetRealDefense(const Unit& u, int32_t) { return u.realDefense; }
Fix UnitAttributeGetter::GetRealDefensePer(const Unit& u, int32_t v) { return u.attribute->baseRealDefense * P(v); }

void UnitAttributeGetter::Init() {
  if (s_readFuncs) return;
  // Property damage reads its stats through the same table; installed once, with it.
  SkillLogic::propertyGetter = &UnitAttributeGetter::GetAttributeValue;
  using T = SkillValueType;
  // Built whole, then published: a reader never sees a half-filled table.
  s_readFuncs = new const std::map<SkillValueType, Reader>{
      {T::Atk, GetAtk},
      {T::AtkPer, GetAtkPer},
      {T::MaxAtkPer, GetMaxAtkPer},
      {T::Def, GetDef},
      {T::DefPer, GetDefPer},
      {T::MaxDefPer, GetMaxDefPer},
      {T::Hp, GetHp},
      {T::HpPer, GetHpPer},
      {T::MaxHpPer, GetMaxHpPer},
      {T::Crt, GetCrt},
      {T::CrtPer, GetCrtPer},
      {T::MaxCrtPer, GetMaxCrtPer},
      {T::Dod, GetDod},
      {T::DodPer, GetDodPer},
      {T::MaxDodPer, GetMaxDodPer},
      {T::RedDamPer, GetRedDamPer},
      {T::RedCrtPer, GetRedCrtPer},
      {T::MaxRedCrtPer, GetMaxRedCrtPer},
      {T::DamPer, GetDamPer},
      {T::MoveSpd, GetMoveSpd},
      {T::MoveSpdPer, GetMoveSpdPer},
      {T::MaxMoveSpdPer, GetMaxMoveSpdPer},
      {T::AtkSpd, GetAtkSpd},
      {T::AtkSpdPer, GetAtkSpdPer},
      {T::MaxAtkSpdPer, GetMaxAtkSpdPer},
      {T::HitRatePer, GetHitRatePer},
      {T::MaxHitRatePer, GetMaxHitRatePer},
      {T::AtkRang, GetAtkRang},
      {T::AtkRangPer, GetAtkRangPer},
      {T::MaxAtkRangPer, GetMaxAtkRangPer},
      {T::HpLim, GetHpLim},
      {T::HpLimPer, GetHpLimPer},
      {T::StraightDamage, GetRealDamage},
      {T::StraightDamagePer, GetRealDamagePer},
      {T::StraightDefence, GetRealDefense},
      {T::StraightDefencePer, GetRealDefensePer},
  };
}

bool UnitAttributeGetter::GetAttributeValue(const Unit& unit, SkillValueType valueType, int32_t value,
                                            Fix& attributeValue) {
  if (!s_readFuncs) {
    BattleManager::Log("UnitAttributeGetter: read before Init; the parameter is skipped");
    return false;
  }
  if (!unit.attribute) return false;
  auto it = s_readFuncs->find(valueType);
  if (it == s_readFuncs->end()) return false;
  attributeValue = it->second(unit, value);
  return true;
}

// ---- writers ----

void UnitAttributeSetter::SetAtk(Unit& u, Fix v) { u.attack += v; }
void UnitAttributeSetter::SetAtkPer(Unit& u, Fix v) { u.attack += u.attribute->baseAttack * P(v); }
void UnitAttributeSetter::SetDef(Unit& u, Fix v) { u.defense += v; }
// A share of the current defence, so applying and undoing do not cancel exactly.
void UnitAttributeSetter::SetDefPer(Unit& u, Fix v) { u.defense += u.defense * P(v); }
void UnitAttributeSetter::SetHp(Unit& u, Fix v) { u.hp = WrapAdd(u.hp, v.ToInt()); }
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
void UnitAttributeSetter::SetRedCrtPer(Unit& u, Fix v) { u.tenacity = WrapAdd(u.tenacity, v.ToInt()); }
void UnitAttributeSetter::SetDamPer(Unit& u, Fix v) { u.attribute->daPer += P(v); }
void UnitAttributeSetter::SetMoveSpd(Unit& u, Fix v) { u.speed += v; }
void UnitAttributeSetter::SetMoveSpdPer(Unit& u, Fix v) { u.speed += u.attribute->baseSpd * P(v); }
// Milliseconds to seconds; a positive value makes attacks come sooner.
void UnitAttributeSetter::SetAtkSpd(Unit& u, Fix v) { u.attackSpeed -= v / 1000; }
void UnitAttributeSetter::SetAtkSpdPer(Unit& u, Fix v) { u.attackSpeed -= u.attribute->baseAttackSpeed * P(v); }
void UnitAttributeSetter::SetHitRatePer(Unit& u, Fix v) { u.hit = WrapAdd(u.hit, v.ToInt()); }
void UnitAttributeSetter::SetAtkRang(Unit& u, Fix v) { u.attackRange += v; }
void UnitAttributeSetter::SetAtkRangPer(Unit& u, Fix v) { u.attackRange += u.attribute->baseAttackRange * P(v); }
void UnitAttributeSetter::SetHpLim(Unit& u, Fix v) { u.attribute->baseHp = WrapAdd(u.attribute->baseHp, v.ToInt()); }
void UnitAttributeSetter::SetHpLimPer(Unit& u, Fix v) {
  u.attribute->baseHp = WrapAdd(u.attribute->baseHp, (P(v) * u.attribute->baseHp).ToInt());
}
void UnitAttributeSetter::SetRealDamage(Unit& u, Fix v) { u.realDamage += v; }
void UnitAttributeSetter::SetRealDamagePer(Unit& u, Fix v) { u.realDamage += u.attribute->baseRealDamage * P(v); }
void UnitAttributeSetter::SetRealDefense(Unit& u, Fix v) { u.realDefense += v; }
void UnitAttributeSetter::SetRealDefensePer(Unit& u, Fix v) {
  u.realDefense += u.attribute->baseRealDefense * P(v);
}

void UnitAttributeSetter::Init() {
  if (s_setFuncs) return;
  using T = SkillValueType;
  s_setFuncs = new const std::map<SkillValueType, Writer>{
      {T::Atk, SetAtk},
      {T::AtkPer, SetAtkPer},
      {T::Def, SetDef},
      {T::DefPer, SetDefPer},
      {T::Hp, SetHp},
      {T::HpPer, SetHpPer},
      {T::Crt, SetCrt},
      {T::CrtPer, SetCrtPer},
      {T::Dod, SetDod},
      {T::DodPer, SetDodPer},
      {T::RedDamPer, SetRedDamPer},
      {T::RedCrtPer, SetRedCrtPer},
      {T::DamPer, SetDamPer},
      {T::MoveSpd, SetMoveSpd},
      {T::MoveSpdPer, SetMoveSpdPer},
      {T::AtkSpd, SetAtkSpd},
      {T::AtkSpdPer, SetAtkSpdPer},
      {T::HitRatePer, SetHitRatePer},
      {T::AtkRang, SetAtkRang},
      {T::AtkRangPer, SetAtkRangPer},
      {T::HpLim, SetHpLim},
      {T::HpLimPer, SetHpLimPer},
      {T::StraightDamage, SetRealDamage},
      {T::StraightDamagePer, SetRealDamagePer},
      {T::StraightDefence, SetRealDefense},
      {T::StraightDefencePer, SetRealDefensePer},
  };
}

void UnitAttributeSetter::SetAttribute(Unit& unit, SkillValueType valueType, Fix value) {
  if (!s_setFuncs) {
    BattleManager::Log("UnitAttributeSetter: write before Init; nothing changed");
    return;
  }
  if (!unit.attribute) return;
  auto it = s_setFuncs->find(valueType);
  if (it != s_setFuncs->end()) it->second(unit, value);
}

}  // namespace Quarrin
