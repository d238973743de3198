/*
 * Implements ISkillConfig over public fields: a test writes a field and the matching getter hands
 * out that value. Strings, the value map and the buff pointers go out as references into the row,
 * so the row has to outlive their use. The ten buff slots share one array, and a single macro
 * builds their accessors.
 */
#pragma once
// A skill row made by hand, for the skill tests of the simulation and of the headless runtime.
#include <string>
#include <utility>

#include "battle_sim/battle/config_ports.h"

namespace skill_test {

using namespace Quarrin;

class Row : public ISkillConfig {
 public:
  int32_t rid = 1;
  std::string rname = "row", rbehavior = "skill", rsub;
  int32_t rrange = 5, rtarget = 0, rcd = 0, rtype = 1, rfind = 1, rrangeType = 0, rfrom = 0;
  std::string rfindValue;
  ValueTypeMap values;
  BuffConfigPtr slots[10];

  int32_t id() const override { return rid; }
  const std::string& name() const override { return rname; }
  const std::string& behavior() const override { return rbehavior; }
  const std::string& subBehavior() const override { return rsub; }
  int32_t range() const override { return rrange; }
  int32_t targetType() const override { return rtarget; }
  int32_t cd() const override { return rcd; }
  const ValueTypeMap& valueTypes() const override { return values; }
// Each use makes a getter and a setter of the same name over one array element. The hurt buffs
// follow the five plain ones, so hurtBuffConfig1 reads slots[5].
#define SLOT(name, i)                                                 \
  const BuffConfigPtr& name() const override { return slots[i]; }    \
  void name(BuffConfigPtr v) override { slots[i] = std::move(v); }
  SLOT(buffConfig1, 0)
  SLOT(buffConfig2, 1)
  SLOT(buffConfig3, 2)
  SLOT(buffConfig4, 3)
  SLOT(buffConfig5, 4)
  SLOT(hurtBuffConfig1, 5)
  SLOT(hurtBuffConfig2, 6)
  SLOT(hurtBuffConfig3, 7)
  SLOT(hurtBuffConfig4, 8)
  SLOT(hurtBuffConfig5, 9)
#undef SLOT
  int32_t skillType() const override { return rtype; }
  int32_t findTarget() const override { return rfind; }
  const std::string& findValue() const override { return rfindValue; }
  int32_t rangeType() const override { return rrangeType; }
  int32_t damamgeFrom() const override { return rfrom; }
};

}  // namespace skill_test
