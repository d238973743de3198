#pragma once
// Unit stats addressed by parameter kind: the readers turn (unit, value) into an amount of some
// stat (a heal or damage that is a share of a stat), the writers add an amount to the stat of a
// kind (buffs apply a value and later its negative). Both tables are constant, built on first use
// and only read afterwards, so every battle thread shares them.
#include <cstdint>

#include "battle_sim/battle/config_ports.h"
#include "battle_sim/math/fix.h"

namespace Quarrin {

class Unit;

class UnitAttributeGetter {
 public:
  using Reader = Fix (*)(const Unit& unit, int32_t value);

  UnitAttributeGetter() = delete;
  // True with the reader's result for a kind that has a reader; false (and `attributeValue`
  // untouched) otherwise.
  static bool GetAttributeValue(const Unit& unit, SkillValueType valueType, int32_t value, Fix& attributeValue);

  static Fix GetAtk(const Unit& u, int32_t v);
  static Fix GetAtkPer(const Unit& u, int32_t v);
  static Fix GetMaxAtkPer(const Unit& u, int32_t v);
  static Fix GetDef(const Unit& u, int32_t v);
  static Fix GetDefPer(const Unit& u, int32_t v);
  static Fix GetMaxDefPer(const Unit& u, int32_t v);
  static Fix GetHp(const Unit& u, int32_t v);
  static Fix GetHpPer(const Unit& u, int32_t v);
  static Fix GetMaxHpPer(const Unit& u, int32_t v);
  static Fix GetCrt(const Unit& u, int32_t v);
  static Fix GetCrtPer(const Unit& u, int32_t v);
  static Fix GetMaxCrtPer(const Unit& u, int32_t v);
  static Fix GetDod(const Unit& u, int32_t v);
  static Fix GetDodPer(const Unit& u, int32_t v);
  static Fix GetMaxDodPer(const Unit& u, int32_t v);
  static Fix GetRedDamPer(const Unit& u, int32_t v);
  static Fix GetRedCrtPer(const Unit& u, int32_t v);
  static Fix GetMaxRedCrtPer(const Unit& u, int32_t v);
  static Fix GetDamPer(const Unit& u, int32_t v);
  static Fix GetMoveSpd(const Unit& u, int32_t v);
  static Fix GetMoveSpdPer(const Unit& u, int32_t v);
  static Fix GetMaxMoveSpdPer(const Unit& u, int32_t v);
  static Fix GetAtkSpd(const Unit& u, int32_t v);
  static Fix GetAtkSpdPer(const Unit& u, int32_t v);
  static Fix GetMaxAtkSpdPer(const Unit& u, int32_t v);
  static Fix GetHitRatePer(const Unit& u, int32_t v);
  static Fix GetMaxHitRatePer(const Unit& u, int32_t v);
  static Fix GetAtkRang(const Unit& u, int32_t v);
  static Fix GetAtkRangPer(const Unit& u, int32_t v);
  static Fix GetMaxAtkRangPer(const Unit& u, int32_t v);
  static Fix GetHpLim(const Unit& u, int32_t v);
  static Fix GetHpLimPer(const Unit& u, int32_t v);
  static Fix GetRealDamage(const Unit& u, int32_t v);
  static Fix GetRealDamagePer(const Unit& u, int32_t v);
  static Fix GetRealDefense(const Unit& u, int32_t v);
  static Fix GetRealDefensePer(const Unit& u, int32_t v);
};

class UnitAttributeSetter {
 public:
  using Writer = void (*)(Unit& unit, Fix value);

  UnitAttributeSetter() = delete;
  // Adds `value` to the stat of that kind; nothing for a kind without a writer.
  // No writer caps or checks its result.
  static void SetAttribute(Unit& unit, SkillValueType valueType, Fix value);

  static void SetAtk(Unit& u, Fix v);
  static void SetAtkPer(Unit& u, Fix v);
  static void SetDef(Unit& u, Fix v);
  static void SetDefPer(Unit& u, Fix v);
  static void SetHp(Unit& u, Fix v);
  static void SetHpPer(Unit& u, Fix v);
  static void SetCrt(Unit& u, Fix v);
  static void SetCrtPer(Unit& u, Fix v);
  static void SetDod(Unit& u, Fix v);
  static void SetDodPer(Unit& u, Fix v);
  static void SetRedDamPer(Unit& u, Fix v);
  static void SetRedCrtPer(Unit& u, Fix v);
  static void SetDamPer(Unit& u, Fix v);
  static void SetMoveSpd(Unit& u, Fix v);
  static void SetMoveSpdPer(Unit& u, Fix v);
  static void SetAtkSpd(Unit& u, Fix v);
  static void SetAtkSpdPer(Unit& u, Fix v);
  static void SetHitRatePer(Unit& u, Fix v);
  static void SetAtkRang(Unit& u, Fix v);
  static void SetAtkRangPer(Unit& u, Fix v);
  static void SetHpLim(Unit& u, Fix v);
  static void SetHpLimPer(Unit& u, Fix v);
  static void SetRealDamage(Unit& u, Fix v);
  static void SetRealDamagePer(Unit& u, Fix v);
  static void SetRealDefense(Unit& u, Fix v);
  static void SetRealDefensePer(Unit& u, Fix v);
};

}  // namespace Quarrin
