#pragma once
// One buff of a skill: the 17-field buff text of a skill's buff slot joined with the buff's
// row. Built per skill and performer; the rows it reads stay untouched.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "battle_sim/battle/config_ports.h"

namespace Pellon {

class TDBuff;
class TDSkillValueType;

// The Buff and SkillValueType rows of one table load, which buff texts are read against: a
// later load of the tables leaves a taken set as it was, so battles built from different loads,
// on any threads, each join their own rows.
struct BuffRows {
  std::map<int32_t, std::shared_ptr<const TDBuff>> buffs;
  std::map<int32_t, std::shared_ptr<const TDSkillValueType>> valueTypes;
  // The ids of the ArmyInst (monster) and ArmyPro (player) rows, which a summoning buff's
  // ArmyID1 is looked up in.
  std::set<int32_t> monsterArmies;
  std::set<int32_t> playerArmies;

  // The rows the tables hold now. The tables are process-wide: load and take them on one
  // thread at a time.
  static std::shared_ptr<const BuffRows> Take();
};

// A buff text or a skill's buff slots that cannot be built; the message names what.
class BuffConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class BuffConfig : public Quarrin::IBuffConfig {
 public:
  static constexpr int32_t kFieldCount = 17;
  static constexpr int32_t kMaxTime = 500000;
  static constexpr int32_t kUnlimitedRange = 999;

  // A description argument: the value itself, or a percentage text such as "15%".
  using DescArg = std::variant<int32_t, std::string>;

  // Fills the object from one buff text and the Buff and SkillValueType tables. Fields
  // missing at the end read 0 (counted in missingFields). Throws BuffConfigError (fields read
  // so far stay) for a bad or repeated value type in field 15, or a value type or buff id the
  // tables lack. Without `rows`, the tables as loaded now.
  void ReadDatas(std::string_view data, const BuffRows* rows = nullptr);
  // How many of the 17 fields the text lacked.
  int32_t missingFields() const { return m_MissingFields; }

  int32_t preBuff() const { return m_PreBuff; }
  // One entry per value pair; none when field 15 is empty.
  const std::optional<std::vector<DescArg>>& descArgs() const { return m_DescArgs; }

 private:
  int32_t m_PreBuff = 0;
  int32_t m_MissingFields = 0;
  std::optional<std::vector<DescArg>> m_DescArgs;
};

}  // namespace Pellon
